// The till's input lines, as a script or a kiosk may send them: any lines run
// or are refused, on a data folder with a salesperson and an item.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/item_record.h"
#include "ctl/till_command.h"
#include "money/business.h"
#include "people/staff.h"
#include "platform/shared_file.h"
#include "store/record.h"
#include "store/table.h"

namespace {

// Shared by every input: the data folder, the key of the salesperson the till logs in as, and one
// stream that takes both the till's output and its errors.
struct Setup {
  std::string folder;
  std::string staff;
  std::FILE* sink = nullptr;
};

const Setup& TheSetup() {
  // Built once per process on the first input, so every input runs against the same folder and
  // sees whatever earlier inputs stored. The two variables are set before the first folder lookup.
  static Setup setup = [] {
    Setup made;
    char pattern[] = "/tmp/zentil-fuzz-till-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr) std::abort();
    setenv("ZENTIL_APPDATA", (std::string(root) + "/appdata").c_str(), 1);
    setenv("ZENTIL_CONFIG", (std::string(root) + "/config").c_str(), 1);
    zentil::SetDurableWrites(false);
    made.folder = zentil::PrimaryDataFolder();
    zentil::Business folder(made.folder);  // first-run settings
    zentil::Record staff;
    staff.New(zentil::TablePath(made.folder, zentil::kStaffTable));
    staff.SetText(zentil::kStaffFirstNameField, "Fuzz");
    staff.SetInt(zentil::kStaffPrivilegesField, zentil::kAdministratorLevel);
    (void)staff.Flush();
    // Read after Flush, this is the key New gave the record, which is passed to the till as
    // --staff.
    made.staff = staff.key();
    zentil::Record item;
    // A fixed code "ABC" gives inputs an item they can ring up.
    item.OpenOrNew(zentil::ItemsTablePath(made.folder), "ABC");
    item.SetText(zentil::kItemDescriptionField, "Widget");
    item.SetInt64(zentil::kItemValueField, 1999);
    item.SetInt(zentil::kItemTaxRateField, 1);
    (void)item.Flush();
    made.sink = std::fopen("/dev/null", "w");
    // A static copy, so the exit handler never refers to the lambda's local string.
    static std::string folder_root = root;
    std::atexit([] { std::filesystem::remove_all(folder_root); });
    return made;
  }();
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& setup = TheSetup();
  // Empty inputs are skipped before fmemopen is called.
  if (size == 0) return 0;
  // The fuzzer's bytes are read as a stream without being copied. Opened "r", so the const_cast
  // never leads to a write.
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  zentil::RunTill({"--staff", setup.staff}, setup.folder, in, setup.sink, setup.sink);
  std::fclose(in);
  return 0;
}
