/*
 * Reads, changes and rewrites one record while the FileHandle from OpenShared stays open until
 * return, so the replace happens under its lock.
 */
#include "store/record_update.h"

#include "platform/shared_file.h"
#include "store/table.h"

namespace zentil {

bool UpdateRecord(const std::string& directory, const std::string& key,
                  const std::function<bool(Record& record)>& change) {
  const std::string path = RecordPath(directory, key);
  if (path.empty()) return false;
  FileHandle handle = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs);
  if (!handle.valid()) return false;
  std::string bytes;
  if (!ReadAll(handle.fd(), &bytes)) return false;
  // An empty file is no record.
  if (bytes.empty()) return false;
  Record record;
  record.LoadFields(DecodeFields(bytes));
  // A change that accepts but sets nothing leaves the file alone and still returns false.
  if (!change(record) || !record.modified()) return false;
  return ReplaceFileContents(path, EncodeFields(record.raw_fields()), DurableWrites()).ok();
}

}  // namespace zentil
