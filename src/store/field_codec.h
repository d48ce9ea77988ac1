// The text of a record file: "name=value&..." pairs, each name and value
// percent-encoded, and the lenient reading of it. Pure functions; any thread.
#ifndef ZENTIL_STORE_FIELD_CODEC_H_
#define ZENTIL_STORE_FIELD_CODEC_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Longest field name read from a file, in UTF-16 code units.
inline constexpr size_t kMaxFieldNameLength = 63;

struct RecordField {
  std::string name;
  std::string value;
  bool changed = false;
  bool deleted = false;
};

// The file text of the fields not deleted.
std::string EncodeFields(const std::vector<RecordField>& fields);
std::vector<RecordField> DecodeFields(std::string_view text);
// Decodes into `out` from index `start` on as unchanged fields; the fields
// already there are reused, so a record loaded again and again keeps its
// string buffers.
void DecodeFieldsInto(std::string_view text, std::vector<RecordField>* out, size_t start = 0);

}  // namespace zentil

#endif  // ZENTIL_STORE_FIELD_CODEC_H_
