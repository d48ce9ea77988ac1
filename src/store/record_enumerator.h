// Walks the <key>.dat files of one table directory in file-system order,
// loading each into a Record. One thread; other processes may change the
// table meanwhile (a record saved during the walk may or may not be seen).
#ifndef ZENTIL_STORE_RECORD_ENUMERATOR_H_
#define ZENTIL_STORE_RECORD_ENUMERATOR_H_

#include <string>

#include "store/record.h"

namespace zentil {

// Changes to the record must be flushed before the next step, which drops
// them. Empty files are no records and are skipped.
class RecordEnumerator {
 public:
  RecordEnumerator(const std::string& directory, Record& record);
  ~RecordEnumerator();
  RecordEnumerator(const RecordEnumerator&) = delete;
  RecordEnumerator& operator=(const RecordEnumerator&) = delete;
  // Loads the next record; false (and the record closed) when none is left.
  bool Next();

 private:
  std::string directory_;
  Record& record_;
  void* dir_ = nullptr;  // DIR*
};

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_ENUMERATOR_H_
