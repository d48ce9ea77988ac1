// Walks the <key>.dat files of one table directory in file-system order,
// loading each into a Record. One thread; other processes may change the
// table meanwhile (a record saved during the walk may or may not be seen).
#ifndef ZENTIL_STORE_RECORD_ENUMERATOR_H_
#define ZENTIL_STORE_RECORD_ENUMERATOR_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "store/record.h"

namespace zentil {

// Changes to the record must be flushed before the next step, which drops
// them. Empty files are no records and are skipped.
class RecordEnumerator {
 public:
  RecordEnumerator(const std::string& directory, Record& record);
  // Walks only the record files named in `names` ("<key>.dat", as
  // ListRecordFiles gives them), in that order; one removed meanwhile is
  // skipped.
  RecordEnumerator(const std::string& directory, Record& record,
                   std::span<const std::string> names);
  ~RecordEnumerator();
  RecordEnumerator(const RecordEnumerator&) = delete;
  RecordEnumerator& operator=(const RecordEnumerator&) = delete;
  // Loads the next record; false (and the record closed) when none is left.
  bool Next();

 private:
  std::string directory_;
  Record& record_;
  void* dir_ = nullptr;  // DIR*
  int dir_fd_ = -1;      // the folder of a walk of named files
  std::span<const std::string> names_;
  size_t next_name_ = 0;

  bool Load(int dir_fd, const char* name);
};

// The record files of a table ("<key>.dat") in the order a walk meets them.
std::vector<std::string> ListRecordFiles(const std::string& directory);

// Walks the table in up to `parts` consecutive runs of that order, each on a
// thread of its own (part 0 on the caller's): `visit(part, record)` is called
// on the part's thread. Part 0 holds the first records a one-thread walk
// meets, part 1 the next, and so on, so results gathered per part and joined
// in part order are those of one walk. A small table is one part. Returns the
// number of parts walked.
size_t ForEachRecordInParts(const std::string& directory, size_t parts,
                            const std::function<void(size_t part, const Record&)>& visit);
// The same over the record files named in `names` ("<key>.dat"), in that
// order; one removed meanwhile is skipped.
size_t ForEachRecordInParts(const std::string& directory, const std::vector<std::string>& names,
                            size_t parts,
                            const std::function<void(size_t part, const Record&)>& visit);
// The parts worth splitting a walk into on this machine.
size_t WalkParts();

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_ENUMERATOR_H_
