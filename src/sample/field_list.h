// The records of a sample shop as field lists: built on an unbound record,
// then written to a file whole or set on a stored record. Pure functions.
#ifndef ZENTIL_SAMPLE_FIELD_LIST_H_
#define ZENTIL_SAMPLE_FIELD_LIST_H_

#include <vector>

#include "store/field_codec.h"
#include "store/record.h"

namespace zentil {

// The live fields of `record` in order, marked unchanged, so EncodeFields
// gives the file text a save of them would write.
std::vector<RecordField> FieldListOf(const Record& record);

// Sets every field of the list on `record`; fields not in it stay as they are.
void SetFields(Record& record, const std::vector<RecordField>& fields);

}  // namespace zentil

#endif  // ZENTIL_SAMPLE_FIELD_LIST_H_
