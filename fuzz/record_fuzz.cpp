// Record files as they may be found in a shared data folder: the decoder
// takes any bytes, encoding what it read gives the same fields back, and a
// save that sets one field (merging with the file on disk) changes no other.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shared_file.h"
#include "store/record.h"

namespace {

std::string& Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/zentil-fuzz-record-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    zentil::SetDurableWrites(false);
    // Made before the handler is registered, so it outlives the handler.
    static std::string scratch = made;
    std::atexit([] { std::filesystem::remove_all(scratch); });
    return scratch;
  }();
  return folder;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "record fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentil;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<RecordField> fields = DecodeFields(text);
  std::vector<RecordField> again = DecodeFields(EncodeFields(fields));
  Check(again.size() == fields.size(), "a round trip changed the number of fields");
  for (size_t i = 0; i < fields.size(); ++i) {
    Check(again[i].name == fields[i].name && again[i].value == fields[i].value,
          "a round trip changed a field");
  }

  // The same bytes as a record file, opened, given one new field and saved.
  const std::string path = Folder() + "/fuzz.dat";
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot write the record file");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  Record record;
  if (!record.Open(Folder(), "fuzz")) return 0;
  // What the program reads for every name (the first of repeated names).
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& field : record.Fields()) {
    if (field.first != "FuzzAdded") before.emplace_back(field.first, record.GetText(field.first));
  }
  record.SetText("FuzzAdded", "1");
  Check(record.Flush().ok(), "the save failed");
  Record reread;
  Check(reread.Open(Folder(), "fuzz"), "the saved record cannot be read");
  for (const auto& [name, value] : before) {
    Check(reread.Has(name), "a save lost a field nobody set");
    Check(reread.GetText(name) == value, "a save changed a field nobody set");
  }
  Check(reread.GetText("FuzzAdded") == "1", "the field set was not saved");
  return 0;
}
