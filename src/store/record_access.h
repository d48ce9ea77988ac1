// The one door to a Record's insides, for the store's own parts (the
// directory store's save, the enumerator). Same thread rule as Record.
#ifndef ZENTIL_STORE_RECORD_ACCESS_H_
#define ZENTIL_STORE_RECORD_ACCESS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/directory_store.h"
#include "store/record.h"

namespace zentil {

class RecordAccess {
 public:
  // Every field, deleted ones included, in file order.
  static std::vector<RecordField>& fields(Record& record) { return record.fields_; }
  static std::string& key(Record& record) { return record.key_; }
  static std::string& stored_key(Record& record) { return record.stored_key_; }
  static ptrdiff_t IndexOf(const Record& record, std::string_view name) {
    return record.IndexOf(name);
  }
  static void AppendField(Record& record, RecordField field) {
    record.AppendField(std::move(field));
  }
  // Call after fields were taken out of fields(): positions have moved.
  static void FieldsRemoved(Record& record) { record.index_valid_ = false; }
  static bool LoadFrom(Record& record, int dir_fd, const char* path) {
    return record.LoadFrom(dir_fd, path);
  }
  static void MarkSaved(Record& record) { record.modified_ = false; }
  static RecordStore* store(Record& record) { return record.store_.get(); }
  static void Bind(Record& record, std::unique_ptr<RecordStore> store) {
    record.store_ = std::move(store);
  }
};

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_ACCESS_H_
