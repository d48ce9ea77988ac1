/*
 * Copies a record's live fields into a plain list, and sets such a list back on a record one field
 * at a time.
 */
#include "sample/field_list.h"

namespace zentil {

std::vector<RecordField> FieldListOf(const Record& record) {
  std::vector<RecordField> fields;
  fields.reserve(record.raw_fields().size());
  for (const RecordField& field : record.raw_fields()) {
    // Deleted fields are skipped, and both flags of each copy are false.
    if (!field.deleted) fields.push_back({field.name, field.value, false, false});
  }
  return fields;
}

void SetFields(Record& record, const std::vector<RecordField>& fields) {
  for (const RecordField& field : fields) record.SetText(field.name, field.value);
}

}  // namespace zentil
