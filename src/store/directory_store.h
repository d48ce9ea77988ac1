// The binding of a record to its table directory and the save that goes with
// it: rename on a changed key, create-new probing for a record without a key,
// and the field-by-field merge with the file under its lock. Used by Record;
// one thread per record, any number of processes per file.
#ifndef ZENTIL_STORE_DIRECTORY_STORE_H_
#define ZENTIL_STORE_DIRECTORY_STORE_H_

#include <string>

#include "platform/status.h"

namespace zentil {

class Record;

class RecordStore {
 public:
  virtual ~RecordStore() = default;
  virtual Status Save(Record& record) = 0;
};

// The table-directory store used by every table.
class DirectoryStore : public RecordStore {
 public:
  explicit DirectoryStore(std::string directory) : directory_(std::move(directory)) {}
  Status Save(Record& record) override;
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

}  // namespace zentil

#endif  // ZENTIL_STORE_DIRECTORY_STORE_H_
