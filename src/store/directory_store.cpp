#include "store/directory_store.h"

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/shared_file.h"
#include "store/change_log.h"
#include "store/record.h"
#include "store/record_access.h"
#include "store/record_file.h"

namespace zentil {

Status DirectoryStore::Save(Record& record) {
  std::string& key = RecordAccess::key(record);
  std::string& stored_key = RecordAccess::stored_key(record);
  std::vector<RecordField>& fields = RecordAccess::fields(record);
  // 1. A changed key renames the file first; when the move fails the data goes
  //    to the old name and the next save tries again.
  if (!stored_key.empty() && stored_key != key) {
    std::string from, to;
    if (RecordFilePath(directory_, stored_key, &from) && RecordFilePath(directory_, key, &to) &&
        MoveShared(from, to, kRenameBudgetMs)) {
      NoteRecordChanged(directory_, stored_key);
      NoteRecordChanged(directory_, key);
      stored_key = key;
    }
  }
  const std::string& target = stored_key.empty() ? key : stored_key;
  std::string path;

  if (target.empty()) {
    // 2. A record without a key takes the lowest free number; the file appears
    //    whole under it or not at all.
    bool created = false;
    for (int n = 1; n < INT_MAX && !created; ++n) {
      std::string number = std::to_string(n);
      Status cause;
      switch (CreateRecordFile(directory_, number, fields, &cause)) {
        case CreateResult::kCreated:
          key = number;
          stored_key = number;
          created = true;
          break;
        case CreateResult::kExists:
          break;
        case CreateResult::kFailed:
          return cause;
      }
    }
    if (!created) return Status::Failed("no free record number in " + directory_);
  } else {
    if (!RecordFilePath(directory_, target, &path)) {
      return Status::Failed("\"" + target + "\" is not a usable record name");
    }
    // A replacement of this file still waiting in this thread's batch is
    // made first, so the merge reads it.
    SyncBatch::Settle(path);
    for (;;) {
      // 3. Merge with the file under its exclusive lock: fields another writer
      //    added or changed survive, the fields changed here win.
      int error = 0;
      FileHandle handle = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs, &error);
      if (!handle.valid()) {
        if (error != ENOENT) return Status::FileError(path, error);
        // 4. A new record is created whole; when another writer created it
        //    meanwhile, merge with theirs.
        Status cause;
        CreateResult created = CreateRecordFile(directory_, target, fields, &cause);
        if (created == CreateResult::kFailed) return cause;
        if (created == CreateResult::kExists) continue;
        if (stored_key.empty()) stored_key = target;
        break;
      }
      std::string bytes;
      if (!ReadAll(handle.fd(), &bytes)) return Status::FileError(path, errno);
      std::vector<RecordField> on_file;
      DecodeFieldsInto(bytes, &on_file);
      // Only the first occurrence of a name on file merges, as only it is read.
      std::vector<char> merged(fields.size(), 0);
      for (RecordField& field : on_file) {
        ptrdiff_t i = RecordAccess::IndexOf(record, field.name);
        if (i < 0) {
          RecordAccess::AppendField(record, std::move(field));
          merged.push_back(1);
        } else if (!merged[static_cast<size_t>(i)]) {
          merged[static_cast<size_t>(i)] = 1;
          RecordField& mine = fields[static_cast<size_t>(i)];
          if (!mine.changed) mine.value = std::move(field.value);
        }
      }
      if (stored_key.empty()) stored_key = target;
      // The new text replaces the file while the lock on the old one is held;
      // a merge that changed nothing leaves the file as it is.
      std::string text = EncodeFields(fields);
      if (text != bytes) {
        if (SyncBatch::Active() && DurableWrites() && !KeepsChangeLog(directory_)) {
          // In a batch (an import, a downloaded list) the file is replaced
          // only once the batch's sync put the new text on the disk: renamed
          // before, a power cut could leave it empty on a file system that
          // does not order data before names.
          if (!SyncBatch::ReplaceAfterSync(path, text, std::move(handle))) {
            return Status::FileError(path, errno);
          }
          break;
        }
        if (Status replaced = ReplaceFileContents(path, text, DurableWrites()); !replaced.ok()) {
          return replaced;
        }
        NoteRecordChanged(directory_, target);
      }
      handle.CloseInBackground();
      break;
    }
  }

  // A deleted field that has been left out is gone: it comes back only when
  // set again or when the file read at a later save holds it.
  size_t before = fields.size();
  std::erase_if(fields, [](const RecordField& f) { return f.deleted; });
  if (fields.size() != before) RecordAccess::FieldsRemoved(record);
  for (RecordField& field : fields) field.changed = false;
  return Status();
}

}  // namespace zentil
