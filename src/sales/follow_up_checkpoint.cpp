#include "sales/follow_up_checkpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "catalogue/item_record.h"
#include "journal/journal.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "platform/shared_file.h"
#include "sales/stock_queue.h"
#include "store/change_log.h"

namespace zentil {
namespace {

// How long written follow-ups wait for their checkpoint: a busy counter's
// sales share one sync, and a start after a kill writes again at most about
// this much.
constexpr int kCheckpointDelayMs = 2000;

constexpr std::string_view kSuffix = ".since";

// "<journal offset> <change-log size>\n", each twenty digits, so every
// checkpoint is the same length and is written over in place within one
// sector: a power cut leaves the old one or the new.
constexpr size_t kTextSize = 42;

std::string Text(long long journal_offset, long long log_size) {
  char text[64];
  snprintf(text, sizeof text, "%020lld %020lld\n", journal_offset, log_size);
  return text;
}

bool ParseText(std::string_view text, long long* journal_offset, long long* log_size) {
  if (text.size() != kTextSize || text[20] != ' ' || text[41] != '\n') return false;
  auto number = [](std::string_view digits, long long* value) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return error == std::errc() && end == digits.data() + digits.size() && *value >= 0;
  };
  return number(text.substr(0, 20), journal_offset) && number(text.substr(21, 20), log_size);
}

long long SizeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

struct Checkpoint {
  std::string folder;  // the business
  std::string table;   // its Transactions
  std::string path;
  FileHandle file;  // held locked while this process lives
  std::string text;
  int unwritten = 0;                         // sales begun and not yet journaled
  bool dirty = false;                        // sales followed up since the last checkpoint
  std::map<std::string, std::string> dates;  // item code -> usage date waiting
};

struct Checkpoints {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<Checkpoint>> open;  // by business folder
  bool scheduled = false;
  std::mutex running;  // one checkpoint at a time
};

Checkpoints& State() {
  static Checkpoints* state = new Checkpoints;
  return *state;
}

SerialQueue& Timer() {
  static SerialQueue* queue = new SerialQueue;
  return *queue;
}

std::string NewName() {
  static std::mutex mutex;
  static std::mt19937_64 random(std::random_device{}());
  std::lock_guard<std::mutex> lock(mutex);
  char name[40];
  snprintf(name, sizeof name, "till-%016llx", static_cast<unsigned long long>(random()));
  return std::string(name) + std::string(kSuffix);
}

// The file, with its text, and its name are on the disk before any sale
// rests on it.
bool Create(Checkpoint* c) {
  const std::string folder = FollowUpFolder(c->table);
  if (!MakeSharedDirs(folder)) return false;
  for (int attempt = 0; attempt < 8 && !c->file.valid(); ++attempt) {
    c->path = folder + "/" + NewName();
    c->file = OpenShared(c->path, FileAccess::kCreateNew, 0);
  }
  if (!c->file.valid()) return false;
  c->text = Text(SizeOf(JournalPath(c->folder)), SizeOf(ChangeLogPath(c->table)));
  bool ok = WriteAll(c->file.fd(), c->text);
  if (ok && DurableWrites()) {
    ok = fdatasync(c->file.fd()) == 0;
    if (!ok) NoteDiskWarning(c->path, errno);
    ok = ok && SyncFolderOrWarn(folder);
  }
  if (!ok) {
    unlink(c->path.c_str());
    c->file.Close();
  }
  return ok;
}

void Run(bool retire);

// Writes the usage dates waiting for the folder `key`, unsynced but for new
// files (see MarkItemsUsed); the caller holds the running lock, so no
// checkpoint syncs meanwhile. Takes and gives back the state's mutex.
void WriteDates(Checkpoints& state, const std::string& key) {
  std::map<std::string, std::string> dates;
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.open.find(key);
    if (found == state.open.end()) return;
    dates.swap(found->second->dates);
    folder = found->second->folder;
  }
  std::map<std::string, std::vector<std::string>> by_date;
  for (auto& [code, date] : dates) by_date[date].push_back(code);
  for (auto& [date, codes] : by_date) MarkItemsUsed(folder, std::move(codes), date);
}

// Caller holds the state's mutex.
void Schedule(Checkpoints& state) {
  if (state.scheduled) return;
  state.scheduled = true;
  Timer().Post([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kCheckpointDelayMs));
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().scheduled = false;
    }
    Run(false);
  });
}

// Checkpoints every folder with follow-ups written since its last one; with
// `retire`, also drops the files of folders with nothing left to cover.
void Run(bool retire) {
  Checkpoints& state = State();
  std::lock_guard<std::mutex> one(state.running);
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& entry : state.open) folders.push_back(entry.first);
  }
  for (const std::string& key : folders) {
    // Dates of sales journaled before the offset taken below are among
    // them or written by an earlier call: none is left out of the sync.
    WriteDates(state, key);
    long long journal_offset = 0;
    long long log_size = 0;
    std::string table;
    bool sync = false;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      auto found = state.open.find(key);
      if (found == state.open.end()) continue;
      Checkpoint& c = *found->second;
      if (c.unwritten > 0 || !c.dates.empty()) {
        // A sale's entry may lie before the journal's end and its dates
        // are not written yet: the next round.
        if (c.dirty) Schedule(state);
        continue;
      }
      if (c.dirty) {
        // Taken while no sale of this process is between its entry and its
        // follow-up, so every one of its entries before here is followed up.
        journal_offset = SizeOf(JournalPath(c.folder));
        log_size = SizeOf(ChangeLogPath(c.table));
        c.dirty = false;
        sync = true;
      } else if (!retire) {
        continue;
      }
      table = c.table;
    }
    const bool synced = !sync || !DurableWrites() || SyncFileSystemOrWarn(table);
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.open.find(key);
    if (found == state.open.end()) continue;
    Checkpoint& c = *found->second;
    if (!synced) {
      c.dirty = true;  // the start after a power cut writes them again meanwhile
      Schedule(state);
      continue;
    }
    if (sync) {
      const std::string text = Text(journal_offset, log_size);
      if (text != c.text && !OverwriteWithinSector(c.file.fd(), c.text, text)) {
        if (pwrite(c.file.fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
          // What the file holds is not known now; everything written is on
          // the disk, so the next sale starts a file of its own.
          unlink(c.path.c_str());
          state.open.erase(found);
          continue;
        }
      }
      c.text = text;
    }
    if (retire && !c.dirty && c.unwritten == 0 && c.dates.empty()) {
      unlink(c.path.c_str());
      state.open.erase(found);
    }
  }
}

}  // namespace

std::string FollowUpFolder(const std::string& transactions) { return transactions + "/.followups"; }

bool BeginJournalledFollowUp(const Business& folder) {
  if (!JournalWrites() || InventoryLinkEnabled(folder.path())) return false;
  Checkpoints& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::unique_ptr<Checkpoint>& c = state.open[folder.path()];
  if (!c) {
    c = std::make_unique<Checkpoint>();
    c->folder = folder.path();
    c->table = folder.transactions_path();
  }
  // A restore run by another program may have put another folder in place:
  // the file this process holds is then no longer the one a start would find.
  struct stat held, named;
  if (c->file.valid() && (fstat(c->file.fd(), &held) != 0 || lstat(c->path.c_str(), &named) != 0 ||
                          held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
    c->file.Close();
  }
  if (!c->file.valid() && !Create(c.get())) {
    if (c->unwritten == 0 && !c->dirty && c->dates.empty()) state.open.erase(folder.path());
    return false;
  }
  ++c->unwritten;
  return true;
}

void EndJournalledFollowUp(const Business& folder, bool stored,
                           const std::vector<std::string>& codes, const std::string& date) {
  Checkpoints& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.open.find(folder.path());
  if (found == state.open.end()) return;
  Checkpoint& c = *found->second;
  if (c.unwritten > 0) --c.unwritten;
  if (stored) {
    for (const std::string& code : codes) {
      std::string& waiting = c.dates[code];
      if (waiting < date) waiting = date;
    }
    c.dirty = true;
    Schedule(state);
  }
}

void WriteWaitingUsageDates() {
  Checkpoints& state = State();
  std::lock_guard<std::mutex> one(state.running);
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& entry : state.open) folders.push_back(entry.first);
  }
  for (const std::string& key : folders) WriteDates(state, key);
}

void CheckpointFollowUps() { Run(true); }

int RedoAbandonedCheckpoints(const Business& folder,
                             const std::function<bool(long long, long long)>& redo) {
  const std::string markers = FollowUpFolder(folder.transactions_path());
  std::vector<std::string> names;
  if (DIR* dir = opendir(markers.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
        names.emplace_back(name);
      }
    }
    closedir(dir);
  }
  int redone = 0;
  for (const std::string& name : names) {
    const std::string path = markers + "/" + name;
    // A live process, this one included, holds its own file's lock.
    FileHandle held = OpenShared(path, FileAccess::kUpdate, 0);
    if (!held.valid()) continue;
    std::string text;
    long long journal_offset = 0;
    long long log_size = 0;
    if (!ReadAll(held.fd(), &text)) continue;
    if (ParseText(text, &journal_offset, &log_size)) {
      if (!redo(journal_offset, log_size)) continue;  // the next start tries again
      ++redone;
    }
    unlink(path.c_str());
  }
  return redone;
}

}  // namespace zentil
