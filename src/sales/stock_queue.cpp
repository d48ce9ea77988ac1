#include "sales/stock_queue.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <random>

#include "log/activity_log.h"
#include "platform/clock.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record_file.h"
#include "store/secure_text.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kSyncNameField[] = "Name";
constexpr char kSyncQtyField[] = "Qty";
constexpr char kLinkClientEnabledField[] = "ClientEnabled";

void AddQuantity(CodeQuantities& quantities, const std::string& code, double quantity) {
  for (auto& entry : quantities) {
    if (entry.first == code) {
      entry.second += quantity;
      return;
    }
  }
  quantities.emplace_back(code, quantity);
}

// A key no other till or process will choose: time, process, a per-process
// sequence and a random part (tills on other machines may share the folder).
std::string NewStockChangeKey() {
  static std::mutex mutex;
  static unsigned long long sequence = 0;
  static const unsigned long long salt = [] {
    std::random_device device;
    return (static_cast<unsigned long long>(device()) << 32) ^ device();
  }();
  unsigned long long seq;
  {
    std::lock_guard<std::mutex> lock(mutex);
    seq = ++sequence;
  }
  char key[96];
  std::snprintf(key, sizeof key, "%lld-%d-%llu-%llx", static_cast<long long>(CurrentClock().Now()),
                static_cast<int>(getpid()), seq, salt & 0xffffffffffffULL);
  return key;
}

using StockChanges = std::vector<std::pair<std::string, double>>;

// Writes one SyncItems record per change, each created whole under a unique
// key, so the link worker never reads half a record. With `keys_from` set the
// keys are "<keys_from>-<n>", so writing the same changes again (completing a
// queue a kill interrupted) skips those already written. Under a SyncBatch
// the files are synced together when it ends.
bool WriteStockChanges(const Business& folder, const StockChanges& changes,
                       const std::string& keys_from = "") {
  // Only a link that is on sends the queue; without it the table would grow
  // for ever and go out all at once when the link is switched on.
  if (changes.empty() || !InventoryLinkEnabled(folder.path())) return true;
  std::string table = folder.Table(kSyncItemsTable);
  bool ok = true;
  int n = 0;
  for (const auto& [code, change] : changes) {
    std::vector<RecordField> fields = {{kSyncNameField, code, false, false},
                                       {kSyncQtyField, FormatStoredDouble(change), false, false}};
    ++n;
    CreateResult created = CreateResult::kFailed;
    if (!keys_from.empty()) {
      created = CreateRecordFile(table, keys_from + "-" + std::to_string(n), fields);
      if (created == CreateResult::kExists) created = CreateResult::kCreated;
    } else {
      for (int attempt = 0; attempt < 8 && created != CreateResult::kCreated; ++attempt) {
        created = CreateRecordFile(table, NewStockChangeKey(), fields);
        if (created == CreateResult::kFailed) break;
      }
    }
    ok = created == CreateResult::kCreated && ok;
  }
  return ok;
}

std::mutex& WakerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& Waker() {
  static std::function<void()> waker;
  return waker;
}

}  // namespace

void WakeStockQueue() {
  std::function<void()> waker;
  {
    std::lock_guard<std::mutex> lock(WakerMutex());
    waker = Waker();
  }
  if (waker) waker();
}

CodeQuantities QuantitiesOf(const Transaction& sale) {
  CodeQuantities quantities;
  for (const SaleLine& line : sale.lines) {
    if (IsKeptLine(line) && !line.code.empty()) AddQuantity(quantities, line.code, line.quantity);
  }
  return quantities;
}

CodeQuantities QuantitiesOf(const Record& record) {
  CodeQuantities quantities;
  int count = GetItemCount(record);
  for (int i = 0; i < count; ++i) {
    std::string code = GetItemCode(record, i);
    if (!code.empty()) AddQuantity(quantities, code, GetItemQty(record, i));
  }
  return quantities;
}

bool QueueStockDifference(const Business& folder, const CodeQuantities& now,
                          const CodeQuantities& before, const std::string& keys_from) {
  auto previous_of = [&before](const std::string& code) {
    for (const auto& entry : before) {
      if (entry.first == code) return entry.second;
    }
    return 0.0;
  };
  StockChanges changes;
  for (const auto& [code, quantity] : now) {
    double change = -(quantity - previous_of(code));
    if (change != 0) changes.emplace_back(code, change);
  }
  for (const auto& [code, quantity] : before) {
    bool still_there = false;
    for (const auto& entry : now) still_there = still_there || entry.first == code;
    if (!still_there && quantity != 0) changes.emplace_back(code, quantity);
  }
  return WriteStockChanges(folder, changes, keys_from);
}

void QueueStockChanges(const Business& folder, const Record& record, bool negate) {
  StockChanges changes;
  int count = GetItemCount(record);
  for (int i = 0; i < count; ++i) {
    std::string code = GetItemCode(record, i);
    if (code.empty()) continue;
    double quantity = GetItemQty(record, i);
    changes.emplace_back(code, negate ? -quantity : quantity);
  }
  WriteStockChanges(folder, changes);
  if (!changes.empty()) WakeStockQueue();
}

bool QueueStockChange(const Business& folder, const std::string& code, double change) {
  bool ok = WriteStockChanges(folder, {{code, change}});
  WakeStockQueue();
  return ok;
}

void SetStockQueueWaker(std::function<void()> waker) {
  std::lock_guard<std::mutex> lock(WakerMutex());
  Waker() = std::move(waker);
}

bool InventoryLinkEnabled(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  if (!options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) return false;
  return options.GetInt(kLinkClientEnabledField, 0) == 1;
}

void LogStockQueueFailure(const std::string& code, bool retried_at_start) {
  WriteLog("Stock changes of sale " + code + " could not all be written" +
               (retried_at_start ? "; the next start writes the rest." : "."),
           kLogError);
}

}  // namespace zentil
