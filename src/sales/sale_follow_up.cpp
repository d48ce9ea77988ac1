#include "sales/sale_follow_up.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/item_record.h"
#include "journal/journal.h"
#include "log/activity_log.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "sales/follow_up_checkpoint.h"
#include "sales/transaction_store.h"
#include "sales/transaction_summaries.h"
#include "store/append_log.h"
#include "store/change_log.h"
#include "store/table.h"

namespace zentil {
namespace {

// What follows a paid sale: its stock queue and the usage dates of its items,
// synced in one batch that waits for the disk once. Returns whether every
// stock change is written and all of it is durable; until then the sale's
// marker stays, so the next start writes what is missing.
bool WriteSaleFollowUp(const Business& folder, const CodeQuantities& sold,
                       const CodeQuantities& before, const std::string& keys,
                       const std::string& date) {
  SyncBatch batch;
  // A new sale's line in the change log was written without its own sync.
  if (!keys.empty()) SyncBatch::Defer(ChangeLogPath(folder.transactions_path()));
  const bool queued = QueueStockDifference(folder, sold, before, keys);
  MarkItemsUsed(folder, sold, date);
  const bool synced = batch.Sync();
  return queued && synced;
}

// The stock queue and usage dates of new paid sales, written one sale after
// another on a thread of their own: the cashier waits only for the sale
// record. An exit or kill in the middle of a sale's follow-up leaves that
// sale's ".stock" marker, and the next start completes it.
// Each waiting sale holds its marker open, so at most 64 wait; a program
// storing sales faster than that writes the follow-up itself.
SerialQueue& FollowUps() {
  static SerialQueue* queue = new SerialQueue(64);
  return *queue;
}

// The markers of new sales whose stock queue is being written, in a folder
// of their own: a start finds them without reading the sales' folder, and
// with none there it reads an empty folder.
std::string StockMarkerFolder(const Business& folder) {
  return FollowUpFolder(folder.transactions_path());
}

std::string StockMarkerPath(const Business& folder, const std::string& code) {
  std::string path = RecordPath(StockMarkerFolder(folder), code);
  if (path.empty()) return "";
  path.replace(path.size() - 4, 4, ".stock");
  return path;
}

// Stock-queue keys of a new sale: fixed, so completing its queue after a kill
// writes only what is missing.
std::string StockKeysOf(const std::string& code) { return "sale-" + code; }

// Markers an older version left among the sales themselves move to the
// markers' folder once, the first start after the upgrade; a flag file in the
// folder says it was done, so later starts never read the sales' folder.
void MoveOlderMarkers(const Business& folder) {
  const std::string markers = StockMarkerFolder(folder);
  const std::string done = markers + "/.older-markers-moved";
  if (access(done.c_str(), F_OK) == 0 || !MakeSharedDirs(markers)) return;
  const std::string& table = folder.transactions_path();
  if (DIR* dir = opendir(table.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      constexpr std::string_view kSuffix = ".stock";
      if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
        const std::string from = table + "/" + std::string(name);
        const std::string to = markers + "/" + std::string(name);
        if (rename(from.c_str(), to.c_str()) != 0) {
          closedir(dir);
          return;  // the next start tries again
        }
      }
    }
    closedir(dir);
  }
  CreateFileContents(done, "", true);
}

// Writes again the follow-up of every sale journaled from `journal_offset`
// on, for a process that was killed or lost its power before its checkpoint
// passed them: the change-log line and the usage dates (what another till
// already wrote is written the same again). The summaries read the change
// log on from where they last stopped; one that stopped past `log_size`,
// the part of the log last known to be on the disk, may have stopped inside
// lines the power took, so it reads on from there again.
bool RedoFollowUpsSince(const Business& folder, long long journal_offset, long long log_size) {
  const std::string& table = folder.transactions_path();
  const std::string journal = JournalPath(folder.path());
  // A checkpoint left long ago (its till never started again while others
  // sold on) would have this start redo days of sales: past about four
  // thousand entries the summaries check the whole table once instead, and
  // the usage dates stay as they are (they are no money).
  constexpr long long kMostToRedo = 1 << 20;
  struct stat st;
  std::vector<std::string> lines;
  long long end = 0;
  if (lstat(journal.c_str(), &st) != 0 || st.st_size - journal_offset > kMostToRedo ||
      !AppendLog(journal).ReadFrom(journal_offset, &lines, &end)) {
    // Or a journal shorter than the offset was put back by a restore or
    // replaced: which sales to follow up is not known.
    DistrustChangeLog(table);
    return true;
  }
  SyncBatch batch;
  TaxSettings taxes = LoadTaxSettings(folder.path());
  int sales = 0;
  for (const std::string& line : lines) {
    std::optional<JournalEntry> entry = ParseJournalLine(line);
    if (!entry || entry->event != kEventSale || !IsValidKey(entry->code)) continue;
    Record record;
    if (!record.Open(table, entry->code)) continue;
    Transaction sale = ReadTransaction(record, taxes, folder.currency().currency_digits);
    NoteRecordChanged(table, entry->code);
    // The day the sale was stored, as the till that stored it would have
    // written: in journal order, so an item's date never moves back.
    MarkItemsUsed(folder, QuantitiesOf(sale), entry->Date());
    ++sales;
  }
  RewindSummaries(table, log_size);
  if (!batch.Sync()) return false;
  if (sales > 0) {
    WriteLog("Usage dates of " + std::to_string(sales) +
             " sales written again after an interruption.");
  }
  return true;
}

}  // namespace

void MarkItemsUsed(const Business& folder, const CodeQuantities& codes, const std::string& date) {
  std::vector<std::string> items;
  for (const auto& entry : codes) items.push_back(entry.first);
  zentil::MarkItemsUsed(folder.path(), std::move(items), date);
}

FileHandle CreateFollowUpMarker(const Business& folder, const std::string& code,
                                std::string* path) {
  path->clear();
  const std::string marker_path = StockMarkerPath(folder, code);
  if (marker_path.empty()) return FileHandle();
  FileHandle marker = OpenShared(marker_path, FileAccess::kCreateNew, 0);
  if (!marker.valid() && MakeSharedDirs(StockMarkerFolder(folder))) {
    marker = OpenShared(marker_path, FileAccess::kCreateNew, 0);
  }
  if (marker.valid()) *path = marker_path;
  return marker;
}

void FollowUpPaidSale(const Business& folder, bool new_sale, CodeQuantities sold,
                      CodeQuantities before, const std::string& code, const std::string& date,
                      FileHandle marker, std::string marker_path) {
  auto follow_up = [folder, sold = std::move(sold), before = std::move(before),
                    keys = new_sale ? StockKeysOf(code) : std::string(), date,
                    marker = std::make_shared<FileHandle>(std::move(marker)), marker_path,
                    code]() mutable {
    if (WriteSaleFollowUp(folder, sold, before, keys, date)) {
      if (!marker_path.empty()) unlink(marker_path.c_str());
    } else {
      LogStockQueueFailure(code, !marker_path.empty());
    }
    marker->Close();
    WakeStockQueue();
  };
  if (new_sale) {
    FollowUps().Post(std::move(follow_up));
  } else {
    follow_up();
  }
}

void WaitForSaleFollowUps() {
  FollowUps().Drain();
  WriteWaitingUsageDates();
}

void FinishSaleFollowUps() {
  FollowUps().Drain();
  CheckpointFollowUps();
}

int CompleteInterruptedSales(const Business& folder) {
  MoveOlderMarkers(folder);
  const std::string& table = folder.transactions_path();
  std::vector<std::string> codes;
  if (DIR* dir = opendir(StockMarkerFolder(folder).c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      constexpr std::string_view kSuffix = ".stock";
      if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
        codes.emplace_back(name.substr(0, name.size() - kSuffix.size()));
      }
    }
    closedir(dir);
  }
  int completed = 0;
  for (const std::string& code : codes) {
    std::string path = StockMarkerPath(folder, code);
    if (path.empty()) continue;
    // A till still writing this sale's queue holds the marker's lock.
    FileHandle marker = OpenShared(path, FileAccess::kUpdate, 0);
    if (!marker.valid()) continue;
    Record record;
    if (record.Open(table, code)) {
      TaxSettings taxes = LoadTaxSettings(folder.path());
      Transaction sale = ReadTransaction(record, taxes, folder.currency().currency_digits);
      NoteRecordChanged(table, code);  // its line may have been lost with the power
      if (!WriteSaleFollowUp(folder, QuantitiesOf(sale), {}, StockKeysOf(code), sale.date)) {
        continue;
      }
      WriteLog("Stock changes of sale " + code + " completed after an interruption.");
      ++completed;
    } else if (Record::Exists(table, code)) {
      continue;  // there but unreadable now: the next start tries again
    }
    unlink(path.c_str());
  }
  if (completed > 0) WakeStockQueue();
  completed += RedoAbandonedCheckpoints(folder, [&folder](long long offset, long long log_size) {
    return RedoFollowUpsSince(folder, offset, log_size);
  });
  return completed;
}

}  // namespace zentil
