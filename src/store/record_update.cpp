#include "store/record_update.h"

#include "platform/shared_file.h"
#include "store/table.h"

namespace zentil {

bool UpdateRecord(const std::string& directory, const std::string& key,
                  const std::function<bool(Record& record)>& change) {
  if (!IsValidKey(key) || !Record::Exists(directory, key)) return false;
  const std::string path = RecordPath(directory, key);
  FileHandle handle = OpenShared(path, FileAccess::kReadWrite, kRecordBudgetMs);
  if (!handle.valid()) return false;
  std::string bytes;
  if (!ReadAll(handle.fd(), &bytes)) return false;
  // A file that vanished between the check and the lock was created empty by
  // the open; it is not a record to change.
  if (bytes.empty()) return false;
  Record record;
  record.LoadFields(DecodeFields(bytes));
  if (!change(record) || !record.modified()) return false;
  return ReplaceFileContents(path, EncodeFields(record.mutable_fields()), DurableWrites());
}

}  // namespace zentil
