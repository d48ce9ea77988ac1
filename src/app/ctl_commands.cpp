/*
 * Runs the zentilctl command line. RunCtl takes an optional leading --folder DIR, answers help,
 * and hands log, upgrade, request and till on directly; every other command is looked up in a
 * table of record handlers that receive the resolved data folder. Those handlers check table and
 * key names with IsValidKey before they become path components, and pick a cipher key per record.
 * Errors go to the error stream with a "zentilctl:" prefix and exit status 1, while an empty or
 * unknown command gives 2.
 */
#include "app/ctl_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <map>

#include "log/activity_log.h"
#include "app/import_command.h"
#include "app/request_client.h"
#include "app/till_command.h"
#include "money/data_folder.h"
#include "money/database_upgrade.h"
#include "platform/prompter.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"

namespace zentil {
namespace {

// Printed for help (to the output stream), for an empty command line, and after an unknown command
// (both to the error stream).
constexpr char kUsage[] =
    "usage: zentilctl [--folder DIR] COMMAND [ARG...]\n"
    "\n"
    "Works on the data folder DIR, or on the active business when --folder is not given.\n"
    "\n"
    "commands:\n"
    "  get TABLE KEY [FIELD...]     print a record's fields as name=value lines, or the\n"
    "                               values of the named fields one per line\n"
    "  set TABLE KEY NAME=VALUE...  change fields of a record (created when missing)\n"
    "  list TABLE                   print the keys of a table, sorted\n"
    "  delete TABLE KEY             delete a record\n"
    "  upgrade [--yes]              bring every business to the current database version;\n"
    "                               --yes answers the update question with \"Skip Backup\"\n"
    "  log TEXT                     write TEXT to the activity log\n"
    "  request ARG...               send a request to the running desktop program\n"
    "                               (for example: request -testapi hello)\n"
    "  till --staff KEY [--password TEXT]\n"
    "                               ring up sales from commands on standard input\n"
    "  import-transactions FILE     record the sales of a transaction XML file; prints\n"
    "                               the new transaction codes\n";

// The three streams bundled, so every handler takes one parameter and Fail can reach the error
// stream.
struct Io {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// stat follows links, so a link to a directory passes as well.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Options record has its own cipher key; every other record the default.
std::string CipherKeyFor(const std::string& table, const std::string& key) {
  return table == kMiscTable && key == kOptionsRecord ? OptionsRecordCipherKey()
                                                      : DefaultRecordCipherKey();
}

// Always returns 1, so a handler can finish with `return Fail(...)`.
int Fail(const Io& io, const std::string& message) {
  std::fprintf(io.err, "zentilctl: %s\n", message.c_str());
  return 1;
}

// Table and key names from the command line become path components, so both
// pass the same gate as keys.
bool CheckNames(const Io& io, const std::string& table, const std::string* key) {
  // Reports the refusal itself; callers only return 1.
  if (!IsValidKey(table)) {
    Fail(io, "refused table name \"" + table + "\"");
    return false;
  }
  if (key != nullptr && !IsValidKey(*key)) {
    Fail(io, "refused record key \"" + *key + "\"");
    return false;
  }
  return true;
}

// With only TABLE and KEY, every field is printed as name=value. With field names after them, only
// the values are printed, one per line and in the order asked, so a script can read them by
// position.
int Get(const Io& io, const DataFolder& folder, const std::vector<std::string>& args) {
  if (args.size() < 2) return Fail(io, "get needs TABLE and KEY");
  const std::string& table = args[0];
  const std::string& key = args[1];
  if (!CheckNames(io, table, &key)) return 1;
  Record record(CipherKeyFor(table, key));
  if (!record.Open(TablePath(folder.path(), table), key)) {
    return Fail(io, "no record \"" + key + "\" in table " + table);
  }
  if (args.size() == 2) {
    for (const auto& [name, value] : record.Fields()) {
      std::fprintf(io.out, "%s=%s\n", name.c_str(), value.c_str());
    }
  } else {
    for (size_t i = 2; i < args.size(); ++i) {
      std::string value = record.GetText(args[i]);
      std::fprintf(io.out, "%s\n", value.c_str());
    }
  }
  return 0;
}

int Set(const Io& io, const DataFolder& folder, const std::vector<std::string>& args) {
  if (args.size() < 3) return Fail(io, "set needs TABLE, KEY and at least one NAME=VALUE");
  const std::string& table = args[0];
  const std::string& key = args[1];
  if (!CheckNames(io, table, &key)) return 1;
  std::vector<std::pair<std::string, std::string>> changes;
  for (size_t i = 2; i < args.size(); ++i) {
    std::string::size_type eq = args[i].find('=');
    // Only the first '=' splits the argument, so "Note=a=b" sets Note to "a=b" and "Note=" sets it
    // to empty. A leading '=' would give an empty name and is refused. Every argument is checked
    // before anything is written.
    if (eq == std::string::npos || eq == 0) {
      return Fail(io, "\"" + args[i] + "\" is not NAME=VALUE");
    }
    changes.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
  }
  Record record(CipherKeyFor(table, key));
  // OpenOrNew lets set create a missing record. All changes go into one save.
  record.OpenOrNew(TablePath(folder.path(), table), key);
  for (const auto& [name, value] : changes) record.SetText(name, value);
  if (!record.Flush()) return Fail(io, "could not save \"" + key + "\" in table " + table);
  return 0;
}

int List(const Io& io, const DataFolder& folder, const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail(io, "list needs TABLE");
  if (!CheckNames(io, args[0], nullptr)) return 1;
  std::string directory = TablePath(folder.path(), args[0]);
  std::vector<std::string> keys;
  // A table folder that cannot be opened lists nothing and still exits with 0.
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // Keeps "10001.dat" as "10001" and skips hidden files and a bare ".dat".
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0 && name[0] != '.') {
        keys.push_back(name.substr(0, name.size() - 4));
      }
    }
    closedir(dir);
  }
  // Directory order is arbitrary, so keys are sorted byte-wise for stable output.
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) std::fprintf(io.out, "%s\n", key.c_str());
  return 0;
}

int Delete(const Io& io, const DataFolder& folder, const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail(io, "delete needs TABLE and KEY");
  if (!CheckNames(io, args[0], &args[1])) return 1;
  std::string directory = TablePath(folder.path(), args[0]);
  // Checked first, so a missing record and a failed removal give different messages.
  if (!Record::Exists(directory, args[1])) {
    return Fail(io, "no record \"" + args[1] + "\" in table " + args[0]);
  }
  if (!Record::Remove(directory, args[1])) {
    return Fail(io, "could not delete \"" + args[1] + "\" from table " + args[0]);
  }
  return 0;
}

// Answers the update question for a script: "Skip Backup" when allowed,
// otherwise the box is closed and the upgrade is refused.
class CtlPrompter : public Prompter {
 public:
  CtlPrompter(const Io& io, bool yes) : io_(io), yes_(yes) {}
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon) override {
    // Set whenever a question comes, even one that is refused.
    asked_ = true;
    std::fprintf(io_.err, "? %s | %s\n", title.c_str(), text.c_str());
    if (!yes_) return -1;
    // The button is matched by its exact label. When no button has that label, the answer is -1 as
    // for a refusal.
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == "Skip Backup") return static_cast<int>(i);
    }
    return -1;
  }
  void Tell(const std::string& title, const std::string& text, PromptIcon) override {
    std::fprintf(io_.err, "! %s | %s\n", title.c_str(), text.c_str());
  }
  bool asked() const { return asked_; }

 private:
  Io io_;
  bool yes_;
  bool asked_ = false;
};

int Upgrade(const Io& io, const std::vector<std::string>& args) {
  // Only a lone "--yes" counts. Any other argument list that is not empty is refused.
  bool yes = args.size() == 1 && args[0] == "--yes";
  if (!args.empty() && !yes) return Fail(io, "upgrade takes only --yes");
  CtlPrompter prompter(io, yes);
  // Works from PrimaryDataFolder, so --folder has no effect on upgrade.
  UpgradeCheckResult outcome = CheckAndUpgradeAll(prompter, PrimaryDataFolder(), nullptr);
  if (outcome == UpgradeCheckResult::kExit) {
    return Fail(io, "the data needs an update; run \"zentilctl upgrade --yes\" after a backup");
  }
  // Any outcome other than kExit and kUpgraded prints the "already" message.
  std::fprintf(io.out, "%s\n", outcome == UpgradeCheckResult::kUpgraded
                                   ? "Every business is now at the current database version."
                                   : "Every business is already at the current database version.");
  return 0;
}

// Hands the arguments to the running desktop program and prints its answer.
// The exit status is the result code (0 success, 1 failure, 2 no command) or 3
// when no program answered.
int Request(const Io& io, const std::vector<std::string>& args) {
  if (args.empty()) return Fail(io, "request needs at least one ARG");
  std::string response;
  int result = SendRequest(args, &response);
  if (result == kRequestNotDelivered) {
    Fail(io, response);
    return 3;
  }
  std::fprintf(io.out, "%s\n", response.c_str());
  // A negative result code becomes positive, so -1 exits with 1.
  return result < 0 ? -result : result;
}

}  // namespace

std::string ActiveBusinessFolder() {
  // The working folder from the user settings is used only while it is an existing directory.
  // Otherwise the primary folder is used, without a check.
  std::string working = UserSettings().GetText(kMultipleBusinessKey, kWorkingFolderValue);
  if (!working.empty() && IsDirectory(working)) return working;
  return PrimaryDataFolder();
}

int RunCtl(const std::vector<std::string>& all_args, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  Io io{in, out, err};
  std::vector<std::string> args = all_args;
  std::string folder_path;
  // --folder is recognised only as the first two arguments; anywhere later it is passed through to
  // the command.
  if (args.size() >= 2 && args[0] == "--folder") {
    folder_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    // An explicit help request is a success; no command at all is a usage error with status 2.
    std::fputs(kUsage, args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  std::string command = args[0];
  args.erase(args.begin());

  if (command == "log") {
    if (args.empty()) return Fail(io, "log needs TEXT");
    std::string text = args[0];
    // Separate arguments are joined with single spaces: "log", "sale", "done" writes "sale done".
    for (size_t i = 1; i < args.size(); ++i) text += " " + args[i];
    WriteLog(text);
    return 0;
  }
  if (command == "upgrade") return Upgrade(io, args);
  if (command == "request") return Request(io, args);
  // The till receives the folder as given, possibly empty and not checked here.
  if (command == "till") return RunTill(args, folder_path, in, out, err);

  using Handler = std::function<int(const Io&, const DataFolder&, const std::vector<std::string>&)>;
  // Built once, on the first record command.
  static const std::map<std::string, Handler> kRecordCommands = {
      {"get", Get},
      {"set", Set},
      {"list", List},
      {"delete", Delete},
      {"import-transactions",
       [](const Io& io, const DataFolder& folder, const std::vector<std::string>& args) {
         return RunImportTransactions(folder, args, io.out, io.err);
       }}};
  auto found = kRecordCommands.find(command);
  if (found == kRecordCommands.end()) {
    std::fprintf(err, "zentilctl: unknown command \"%s\"\n\n%s", command.c_str(), kUsage);
    return 2;
  }
  // Only record commands resolve the folder. A folder given with --folder must already exist as a
  // directory.
  if (folder_path.empty()) {
    folder_path = ActiveBusinessFolder();
  } else if (!IsDirectory(folder_path)) {
    return Fail(io, "no data folder at \"" + folder_path + "\"");
  }
  DataFolder folder(folder_path);
  return found->second(io, folder, args);
}

}  // namespace zentil
