/*
 * Runs one zentilctl command line. RunCtl takes an optional leading `--folder`, answers help and
 * version, and settles an interrupted restore. It then handles a few commands directly, each with
 * its own folder rule, and sends the rest through a name-to-handler map. Before that map runs a
 * handler, the folder is resolved to the active business and must already be a data folder; the
 * only exception is `set` on an empty folder. The record commands get, set, list and delete reach
 * records through Record, using the cipher key chosen by CipherKeyFor. Their table and key names
 * first pass CheckNames. Failures print through Fail and give exit status 1; usage errors give 2.
 */
#include "ctl/ctl_commands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>

#include "backup/backup.h"
#include "backup/restore.h"
#include "ctl/closing_commands.h"
#include "ctl/link_commands.h"
#include "ctl/report_command.h"
#include "ctl/serve_command.h"
#include "ctl/till_command.h"
#include "import/csv_import_command.h"
#include "import/import_command.h"
#include "log/activity_log.h"
#include "money/business.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "printers/escpos_print.h"
#include "receipts/receipt_pdf.h"
#include "sales/database_upgrade.h"
#include "sales/pending_payment.h"
#include "shell/request_client.h"
#include "shell/version.h"
#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"

namespace zentil {
namespace {

// Usage text. With no arguments it goes to the error stream and the exit status is 2. For help it
// goes to the output stream with status 0. After an unknown command it follows the error line.
constexpr char kUsage[] =
    "usage: zentilctl [--folder DIR] COMMAND [ARG...]\n"
    "       zentilctl --help | --version\n"
    "\n"
    "Works on the data folder DIR, or on the active business when --folder is not given.\n"
    "\n"
    "commands:\n"
    "  get TABLE KEY [FIELD...]     print a record's fields as name=value lines, or the\n"
    "                               values of the named fields one per line; in what is\n"
    "                               printed a backslash is \\\\, a line feed \\n and a\n"
    "                               carriage return \\r\n"
    "  set TABLE KEY NAME=VALUE...  change fields of a record (created when missing)\n"
    "  list TABLE                   print the keys of a table, sorted\n"
    "  delete TABLE KEY             delete a record\n"
    "  upgrade [--yes]              bring every business to the current database version;\n"
    "                               --yes answers the update question with \"Skip Backup\"\n"
    "  log TEXT                     write TEXT to the activity log\n"
    "  recover                      give back gift-card debits of sales that were never\n"
    "                               stored and complete interrupted stock queues\n"
    "  request ARG...               send a request to the running desktop program\n"
    "                               (for example: request -testapi hello)\n"
    "  till --staff KEY [--password-fd N]\n"
    "                               ring up sales from commands on standard input\n"
    "  report KIND --from YYYY-MM-DD --to YYYY-MM-DD [--refunds]\n"
    "         (--csv FILE | --pdf FILE | --email ADDRESSES)\n"
    "                               a period report; KIND is transactions, refunded,\n"
    "                               salespeople, items, taxes or payments\n"
    "  summary [--date YYYY-MM-DD] [--staff KEY]\n"
    "                               the day's sales, refunds and takings at a glance\n"
    "  backup DIR [--progress]      copy every business into DIR/Zentil-Backup-<date>\n"
    "  restore DIR --yes [--progress]\n"
    "                               replace every business with the backup in DIR\n"
    "  serve [--manual] [--port N] [--address A]\n"
    "                               serve other tills' inventory link requests until stopped\n"
    "  link-update                  send the queued stock changes to the master, then\n"
    "                               download its item list (\"Update Now\")\n"
    "  link-test                    test the connection to the master both ways\n"
    "  link-locations               print the master's stock locations\n"
    "  receipt CODE (--pdf FILE | --escpos FILE | --printer NAME) [--refund]\n"
    "         [--store-copy] [--open-drawer]\n"
    "                               write the receipt of a stored sale (or refund) as PDF,\n"
    "                               as receipt printer commands, or print it\n"
    "  import-transactions FILE     record the sales of a transaction XML file; prints\n"
    "                               the new transaction codes\n"
    "  journal verify [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "                               check the journal's chain and every stored sale and\n"
    "                               refund against it; exit 0 only when nothing is found\n"
    "  journal show [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "                               print the journal's entries\n"
    "  paid-in AMOUNT --reason TEXT [--staff KEY]\n"
    "  paid-out AMOUNT --reason TEXT [--staff KEY]\n"
    "  no-sale --reason TEXT [--staff KEY]\n"
    "                               money into or out of the drawer, or the drawer opened\n"
    "                               without a sale: journaled, drawer kicked, slip printed\n"
    "  x-report [--counted AMOUNT | --count DENOMINATION=PIECES...] [--staff KEY]\n"
    "         [--pdf FILE] [--escpos FILE] [--print] [--email ADDRESSES]\n"
    "  close-day (--counted AMOUNT | --count DENOMINATION=PIECES...) [same options]\n"
    "                               the drawer since the last close, counted against what\n"
    "                               it should hold; close-day closes the day (Z report)\n"
    "  import-items FILE [--map FIELD=COLUMN...] [--start ROW]\n"
    "  import-staff FILE [--map FIELD=COLUMN...] [--start ROW]\n"
    "                               import items or salespeople from a CSV file, one row\n"
    "                               each; FIELD is a data field (\"Item Code\"), COLUMN a\n"
    "                               header of the file or #N; ROW the first data row\n";

// The streams of one RunCtl call, handed to every handler so that its output and errors go where
// the caller asked.
struct Io {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// Uses stat, so a symbolic link to a directory counts. A path that cannot be stat'ed, for example
// missing or not permitted, gives false rather than an error.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that cannot be opened counts as not empty, so `set` never treats a missing or
// unreadable folder as fresh. Reading stops at the first entry other than "." and "..".
bool IsEmptyFolder(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  bool empty = true;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  closedir(dir);
  return empty;
}

// The Options record has its own cipher key; every other record the default.
std::string CipherKeyFor(const std::string& table, const std::string& key) {
  return table == kMiscTable && key == kOptionsRecord ? OptionsRecordCipherKey()
                                                      : DefaultRecordCipherKey();
}

// Always returns 1 so that callers can write `return Fail(...)`. CheckNames and Request ignore the
// value and pick their own result.
int Fail(const Io& io, const std::string& message) {
  std::fprintf(io.err, "zentilctl: %s\n", message.c_str());
  return 1;
}

// Table and key names from the command line become path components, so both
// pass the same gate as keys.
bool CheckNames(const Io& io, const std::string& table, const std::string* key) {
  if (!IsValidKey(table)) {
    Fail(io, "refused table name \"" + table + "\"");
    return false;
  }
  // `list` passes a null key because it names only a table.
  if (key != nullptr && !IsValidKey(*key)) {
    Fail(io, "refused record key \"" + *key + "\"");
    return false;
  }
  return true;
}

// One printed line per value: the characters that would end the line, and
// the backslash that marks them, are escaped.
std::string Escaped(const std::string& text) {
  // The backslash itself is escaped so that the output can be read back without ambiguity. A value
  // holding a backslash followed by "n" prints as `\\n`, while a value holding a line feed prints
  // as `\n`. The reserve is only a lower bound, since each escape adds a character.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Reading commands take the folder as it is: nothing is created in it.
int Get(const Io& io, const std::string& folder, const std::vector<std::string>& args) {
  // Any words after TABLE and KEY are field names to print.
  if (args.size() < 2) return Fail(io, "get needs TABLE and KEY");
  const std::string& table = args[0];
  const std::string& key = args[1];
  if (!CheckNames(io, table, &key)) return 1;
  Record record(CipherKeyFor(table, key));
  // Open does not create anything, so a missing table or record is reported and the folder is left
  // unchanged.
  if (!record.Open(JoinPath(folder, table), key)) {
    return Fail(io, "no record \"" + key + "\" in table " + table);
  }
  // With field names given, one line is printed per name in argument order, so output lines match
  // the arguments one to one; a repeated name prints twice.
  if (args.size() == 2) {
    for (const auto& [name, value] : record.Fields()) {
      std::fprintf(io.out, "%s=%s\n", Escaped(name).c_str(), Escaped(value).c_str());
    }
  } else {
    for (size_t i = 2; i < args.size(); ++i) {
      std::string value = record.GetText(args[i]);
      std::fprintf(io.out, "%s\n", Escaped(value).c_str());
    }
  }
  return 0;
}

int Set(const Io& io, const std::string& folder_path, const std::vector<std::string>& args) {
  // Needs TABLE, KEY and at least one NAME=VALUE.
  if (args.size() < 3) return Fail(io, "set needs TABLE, KEY and at least one NAME=VALUE");
  const std::string& table = args[0];
  const std::string& key = args[1];
  if (!CheckNames(io, table, &key)) return 1;
  std::vector<std::pair<std::string, std::string>> changes;
  // Every pair is parsed and checked before anything touches the disk, so one bad pair means
  // nothing is written or created.
  for (size_t i = 2; i < args.size(); ++i) {
    std::string::size_type eq = args[i].find('=');
    // The text is split at the first '=', so "a=b=c" sets field a to "b=c". "=x" is refused for
    // its empty name, while "a=" is accepted and sets a to an empty value.
    if (eq == std::string::npos || eq == 0) {
      return Fail(io, "\"" + args[i] + "\" is not NAME=VALUE");
    }
    changes.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
    if (!Record::IsValidFieldName(changes.back().first)) {
      return Fail(io, "field name \"" + changes.back().first + "\" is longer than " +
                          std::to_string(kMaxFieldNameLength) + " characters");
    }
  }
  // Writing into an empty folder makes it a data folder (first-run settings,
  // the sales tables, items and staff), which later commands recognise.
  Business folder(folder_path);
  TablePath(folder.path(), kItemsTable);
  TablePath(folder.path(), kStaffTable);
  Record record(CipherKeyFor(table, key));
  // Changes are applied in command-line order, so a name given twice ends with its last value.
  // Nothing is saved until Flush.
  record.OpenOrNew(TablePath(folder.path(), table), key);
  for (const auto& [name, value] : changes) record.SetText(name, value);
  // A failed save is reported with the record, the table and the status text, and the exit status
  // is 1.
  if (Status saved = record.Flush(); !saved.ok()) {
    return Fail(io, "could not save \"" + key + "\" in table " + table + ": " + saved.ToString());
  }
  return 0;
}

int List(const Io& io, const std::string& folder, const std::vector<std::string>& args) {
  // Takes exactly one argument, the table.
  if (args.size() != 1) return Fail(io, "list needs TABLE");
  if (!CheckNames(io, args[0], nullptr)) return 1;
  std::string directory = JoinPath(folder, args[0]);
  std::vector<std::string> keys;
  // A table directory that is missing or cannot be opened lists nothing and still exits with 0.
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // Every key that get and set accept, those starting with "." included.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
        std::string key = name.substr(0, name.size() - 4);
        // File names that IsValidKey refuses are left out, so every printed key can be passed to
        // get, set or delete.
        if (IsValidKey(key)) keys.push_back(key);
      }
    }
    closedir(dir);
  }
  // readdir returns entries in no fixed order, so keys are sorted by plain string comparison to
  // keep the output stable.
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) std::fprintf(io.out, "%s\n", key.c_str());
  return 0;
}

int Delete(const Io& io, const std::string& folder, const std::vector<std::string>& args) {
  // Takes exactly TABLE and KEY; extra words are refused.
  if (args.size() != 2) return Fail(io, "delete needs TABLE and KEY");
  if (!CheckNames(io, args[0], &args[1])) return 1;
  std::string directory = JoinPath(folder, args[0]);
  // Existence is checked first so that a missing record and a failed removal produce different
  // messages.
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
  // `yes` comes from `upgrade --yes`. `asked_` records whether any question was put.
  CtlPrompter(const Io& io, bool yes) : io_(io), yes_(yes) {}
  // The question is echoed to the error stream with a "? " prefix. Without --yes the result is -1,
  // which closes the box. With --yes the result is the index of the "Skip Backup" button, or -1
  // when no button has that label. `asked_` is set either way.
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon) override {
    asked_ = true;
    std::fprintf(io_.err, "? %s | %s\n", title.c_str(), text.c_str());
    if (!yes_) return -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == "Skip Backup") return static_cast<int>(i);
    }
    return -1;
  }
  // Messages go to the error stream with a "! " prefix, which keeps standard output for the result
  // line.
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
  // Only no arguments, or exactly the one word "--yes", are accepted. "--yes --yes" and any other
  // word are refused.
  bool yes = args.size() == 1 && args[0] == "--yes";
  if (!args.empty() && !yes) return Fail(io, "upgrade takes only --yes");
  CtlPrompter prompter(io, yes);
  // The upgrade always starts from the primary data folder; `--folder` does not reach this
  // command.
  UpgradeCheckResult outcome = CheckAndUpgradeAll(prompter, PrimaryDataFolder(), nullptr);
  // kExit is what a declined question leads to. Every other outcome counts as success, and only
  // kUpgraded changes the wording.
  if (outcome == UpgradeCheckResult::kExit) {
    return Fail(io, "the data needs an update; run \"zentilctl upgrade --yes\" after a backup");
  }
  std::fprintf(io.out, "%s\n",
               outcome == UpgradeCheckResult::kUpgraded
                   ? "Every business is now at the current database version."
                   : "Every business is already at the current database version.");
  return 0;
}

// Parses "DIR [--yes] [--progress]" of backup and restore.
struct CopyArgs {
  std::string folder;
  bool yes = false;
  bool progress = false;
  // False when an argument was not understood or no DIR was given.
  bool ok = true;
};

// The first non-empty word that does not start with '-' becomes DIR. These set `ok` to false: a
// second such word, an empty word, an unknown option, or "--yes" when `allow_yes` is false. Flags
// may repeat. For example, "backup /mnt/usb extra" fails on "extra".
CopyArgs ParseCopyArgs(const std::vector<std::string>& args, bool allow_yes) {
  CopyArgs parsed;
  for (const std::string& arg : args) {
    if (arg == "--progress") {
      parsed.progress = true;
    } else if (arg == "--yes" && allow_yes) {
      parsed.yes = true;
    } else if (parsed.folder.empty() && !arg.empty() && arg[0] != '-') {
      parsed.folder = arg;
    } else {
      parsed.ok = false;
    }
  }
  parsed.ok = parsed.ok && !parsed.folder.empty();
  return parsed;
}

// When progress is not asked for, a null callback is returned and nothing is printed. The lambda
// copies the stream and the title pointer, so the title must outlive the copy. Flushing each line
// lets a pipe see progress as it happens.
CopyProgress ProgressPrinter(const Io& io, bool shown, const char* title) {
  if (!shown) return nullptr;
  return [out = io.out, title](long long done, long long total) {
    std::fprintf(out, "%s: %lld of %lld\n", title, done, total);
    std::fflush(out);
  };
}

int Backup(const Io& io, const std::vector<std::string>& args) {
  CopyArgs parsed = ParseCopyArgs(args, false);
  if (!parsed.ok) return Fail(io, "backup needs DIR (and takes --progress)");
  const std::string primary = PrimaryDataFolder();
  BackupForm form;
  form.option = kBackupToFolder;
  form.folder = parsed.folder;
  // The destination is checked against the primary folder before any copying, and a refusal prints
  // the check's own message.
  if (std::optional<FieldError> refused = CheckBackupDestination(form, primary)) {
    return Fail(io, refused->message);
  }
  // The time is read once so that the backup folder's date and the backup-done record share the
  // same moment.
  const std::time_t now = CurrentClock().Now();
  BackupResult result = BackUpToFolder(primary, parsed.folder, now,
                                       ProgressPrinter(io, parsed.progress, kBackupProgressTitle));
  if (!result.ok) return Fail(io, result.message);
  // The backup is recorded in the per-user settings only after the copy succeeded.
  SettingsStore user = UserSettings();
  RecordBackupDone(user, now);
  // Prints the result message, then the backup folder on a line of its own.
  std::fprintf(io.out, "%s\n%s\n", result.message.c_str(), result.folder.c_str());
  return 0;
}

// Answers the restore's questions for a script that passed --yes; a folder
// that is not a data folder is not picked again.
class RestorePrompter : public Prompter {
 public:
  explicit RestorePrompter(const Io& io) : io_(io) {}
  // Returns the first button labelled "Log Off" or "Restore from backup", and -1 when there is
  // neither.
  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon) override {
    std::fprintf(io_.err, "? %s | %s\n", title.c_str(), text.c_str());
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == "Log Off" || buttons[i] == "Restore from backup") {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // Error messages go to the error stream and all others to the output stream. Only the text is
  // printed; the title is dropped.
  void Tell(const std::string& title, const std::string& text, PromptIcon icon) override {
    std::fprintf(icon == PromptIcon::kError ? io_.err : io_.out, "%s\n", text.c_str());
    (void)title;
  }

 private:
  Io io_;
};

int Restore(const Io& io, const std::vector<std::string>& args) {
  CopyArgs parsed = ParseCopyArgs(args, true);
  if (!parsed.ok) return Fail(io, "restore needs DIR and --yes (and takes --progress)");
  // Without --yes nothing is touched, because the restore erases every business before copying.
  if (!parsed.yes) return Fail(io, "restore erases every business first; add --yes to go on");
  // The source is checked before RunRestore, so an unusable folder is refused before any question
  // or erase.
  if (!IsDataFolder(parsed.folder)) {
    return Fail(io, "Restore failed: \"" + parsed.folder + "\" is not a data folder.");
  }
  RestorePrompter prompter(io);
  SystemdServiceControl service;
  RestoreHooks hooks;
  bool picked = false;
  // The first call returns DIR and every later call returns an empty string. A repeated pick
  // therefore gets no folder and cannot loop on the same one.
  hooks.pick_folder = [&] {
    if (picked) return std::string();
    picked = true;
    return parsed.folder;
  };
  hooks.service = &service;
  const CopyProgress progress = ProgressPrinter(io, parsed.progress, kRestoreProgressTitle);
  // The work runs at once on the calling thread with the progress printer, which may be null.
  hooks.run_with_progress = [&](const std::function<void(const CopyProgress&)>& work) {
    work(progress);
  };
  RestoreOutcome outcome = RunRestore(prompter, PrimaryDataFolder(), CurrentClock().Now(), hooks);
  // Any outcome other than kRestored exits with 1.
  return outcome == RestoreOutcome::kRestored ? 0 : 1;
}

// Hands the arguments to the running desktop program and prints its answer.
// The exit status is the result code (0 success, 1 failure, 2 no command) or 3
// when no program answered.
int Request(const Io& io, const std::vector<std::string>& args) {
  if (args.empty()) return Fail(io, "request needs at least one ARG");
  std::string response;
  int result = SendRequest(args, &response);
  // When no program answered, the response text is the error message and the exit status is 3.
  if (result == kRequestNotDelivered) {
    Fail(io, response);
    return 3;
  }
  // The answer is printed even when the result code reports a failure.
  std::fprintf(io.out, "%s\n", response.c_str());
  // A negative result code is made positive, so -1 exits with 1.
  return result < 0 ? -result : result;
}

// Writes `bytes` to `path` as they are (printer commands are binary).
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // "wb" truncates an existing file and keeps the bytes as they are.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write, and its result counts too, since buffered bytes are
  // written at close and may fail there.
  return std::fclose(file) == 0 && ok;
}

int Receipt(const Io& io, const std::string& folder, const std::vector<std::string>& args) {
  std::string code, pdf, escpos, printer;
  bool open_drawer = false;
  ReceiptOptions options;
  // An output option given as the last word, with no value after it, falls through to the usage
  // error; "receipt 42 --pdf" fails this way.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--pdf" && i + 1 < args.size()) {
      pdf = args[++i];
    } else if (args[i] == "--escpos" && i + 1 < args.size()) {
      escpos = args[++i];
    } else if (args[i] == "--printer" && i + 1 < args.size()) {
      printer = args[++i];
    } else if (args[i] == "--open-drawer") {
      open_drawer = true;
    } else if (args[i] == "--refund") {
      options.refund = true;
    } else if (args[i] == "--store-copy") {
      options.store_copy = true;
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    } else {
      return Fail(io,
                  "receipt takes CODE --pdf FILE | --escpos FILE | --printer NAME [--refund] "
                  "[--store-copy] [--open-drawer]");
    }
  }
  // CODE and at least one of the three outputs are needed; several outputs may be combined.
  if (code.empty() || (pdf.empty() && escpos.empty() && printer.empty())) {
    return Fail(io, "receipt needs CODE and --pdf FILE, --escpos FILE or --printer NAME");
  }
  // The PDF is written first. If it fails, the command stops before rendering printer bytes.
  if (!pdf.empty()) {
    ReceiptPdfResult result = WriteReceiptPdf(folder, code, options, pdf);
    if (!result.ok) return Fail(io, result.message);
  }
  // The printer bytes are rendered once and reused for both the file and the printer.
  // --open-drawer changes only these bytes, not the PDF.
  if (!escpos.empty() || !printer.empty()) {
    std::string bytes, message;
    if (!RenderStoredReceipt(folder, code, options, open_drawer, &bytes, &message)) {
      return Fail(io, message);
    }
    // The file is written before printing, so a failed file write means nothing is printed.
    if (!escpos.empty() && !WriteWholeFile(escpos, bytes)) {
      return Fail(io, "cannot write \"" + escpos + "\"");
    }
    if (!printer.empty()) {
      OutputResult sent = SendToReceiptPrinter(PrinterNamed(printer), bytes);
      if (!sent.ok) return Fail(io, sent.message);
    }
  }
  return 0;
}

}  // namespace

std::string ActiveBusinessFolder() {
  // The setting is read again on every call. The chosen folder is not checked to be a data folder
  // here; RunCtl does that before running a map command.
  std::string working = UserSettings().GetText(kMultipleBusinessKey, kWorkingFolderValue);
  if (!working.empty() && IsDirectory(working)) return working;
  return PrimaryDataFolder();
}

int RunCtl(const std::vector<std::string>& all_args, std::FILE* in, std::FILE* out,
           std::FILE* err) {
  Io io{in, out, err};
  std::vector<std::string> args = all_args;
  std::string folder_path;
  // `--folder` is recognised only as the very first word and only with a value after it.
  // "zentilctl --folder" alone becomes an unknown command with status 2.
  if (args.size() >= 2 && args[0] == "--folder") {
    folder_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  // No arguments is a usage error and exits with 2, while help prints to the output stream and
  // exits with 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::fprintf(out, "zentilctl %s\n", ProgramVersion());
    return 0;
  }
  std::string command = args[0];
  args.erase(args.begin());
  // A restore that died part-way is settled before anything reads the data.
  RecoverInterruptedRestore(PrimaryDataFolder());

  // The words are joined with single spaces, so any spacing inside one quoted word is kept as it
  // is. `--folder` plays no part here.
  if (command == "log") {
    if (args.empty()) return Fail(io, "log needs TEXT");
    std::string text = args[0];
    for (size_t i = 1; i < args.size(); ++i) text += " " + args[i];
    WriteLog(text);
    return 0;
  }
  // Upgrade, backup and restore work from the primary data folder and never see `--folder`.
  if (command == "upgrade") return Upgrade(io, args);
  if (command == "recover") {
    // recover uses the given folder or the active business, and needs only a directory, not a data
    // folder.
    std::string path = folder_path.empty() ? ActiveBusinessFolder() : folder_path;
    if (!IsDirectory(path)) return Fail(io, "no data folder at \"" + path + "\"");
    RecoverInterruptedSales(Business(path));
    return 0;
  }
  if (command == "request") return Request(io, args);
  // till receives the folder exactly as given, which may be empty.
  if (command == "till") return RunTill(args, folder_path, in, out, err);
  if (command == "backup") return Backup(io, args);
  if (command == "restore") return Restore(io, args);
  if (command == "serve") {
    // Without `--folder`, serve uses the primary data folder rather than the active business.
    return RunServe(args, folder_path.empty() ? PrimaryDataFolder() : folder_path, out, err);
  }
  if (command == "summary") {
    // Only a folder given on the command line is checked here; the active business folder is
    // already an existing directory or the primary folder.
    if (!folder_path.empty() && !IsDirectory(folder_path)) {
      return Fail(io, "no data folder at \"" + folder_path + "\"");
    }
    return RunSummaryCommand(args, folder_path.empty() ? ActiveBusinessFolder() : folder_path, out,
                             err);
  }
  if (command == "report") {
    if (!folder_path.empty() && !IsDirectory(folder_path)) {
      return Fail(io, "no data folder at \"" + folder_path + "\"");
    }
    return RunReportCommand(args, folder_path.empty() ? ActiveBusinessFolder() : folder_path, out,
                            err);
  }

  using Handler =
      std::function<int(const Io&, const std::string&, const std::vector<std::string>&)>;
  // Wraps a command name into a Handler with the same signature as Get, so that link and closing
  // commands share one map with the record commands. The name is a string literal, so the captured
  // pointer stays valid.
  auto link = [](const char* name) {
    return Handler(
        [name](const Io& io, const std::string& folder, const std::vector<std::string>& args) {
          return RunLinkCommand(name, folder, args, io.out, io.err);
        });
  };
  auto closing = [](const char* name) {
    return Handler(
        [name](const Io& io, const std::string& folder, const std::vector<std::string>& args) {
          return RunClosingCommand(name, folder, args, io.out, io.err);
        });
  };
  // Built once, on the first call that gets this far, and reused afterwards. Its entries capture
  // nothing but literals.
  static const std::map<std::string, Handler> kRecordCommands = {
      {"get", Get},
      {"set", Set},
      {"list", List},
      {"delete", Delete},
      {"receipt", Receipt},
      {"import-transactions",
       [](const Io& io, const std::string& folder, const std::vector<std::string>& args) {
         return RunImportTransactions(Business(folder), args, io.out, io.err);
       }},
      {"import-items",
       [](const Io& io, const std::string& folder, const std::vector<std::string>& args) {
         return RunCsvImportCommand(CsvImportKind::kItems, Business(folder), args, io.out, io.err);
       }},
      {"import-staff",
       [](const Io& io, const std::string& folder, const std::vector<std::string>& args) {
         return RunCsvImportCommand(CsvImportKind::kStaff, Business(folder), args, io.out, io.err);
       }},
      {"journal", closing("journal")},
      {"paid-in", closing("paid-in")},
      {"paid-out", closing("paid-out")},
      {"no-sale", closing("no-sale")},
      {"x-report", closing("x-report")},
      {"close-day", closing("close-day")},
      {"link-update", link("link-update")},
      {"link-test", link("link-test")},
      {"link-locations", link("link-locations")}};
  auto found = kRecordCommands.find(command);
  if (found == kRecordCommands.end()) {
    // An unknown command prints the error followed by the full usage text, and exits with 2.
    std::fprintf(err, "zentilctl: unknown command \"%s\"\n\n%s", command.c_str(), kUsage);
    return 2;
  }
  // Every map command works on a folder that exists: the active business by default, or the
  // `--folder` value, which must be a directory.
  if (folder_path.empty()) {
    folder_path = ActiveBusinessFolder();
  } else if (!IsDirectory(folder_path)) {
    return Fail(io, "no data folder at \"" + folder_path + "\"");
  }
  // Only "set" may turn a folder into a data folder; the other commands work
  // on data folders only and leave any other folder as they found it.
  if (!IsDataFolder(folder_path) && (command != "set" || !IsEmptyFolder(folder_path))) {
    return Fail(io, "\"" + folder_path + "\" is not a data folder");
  }
  // The handler receives the words after the command name.
  return found->second(io, folder_path, args);
}

}  // namespace zentil
