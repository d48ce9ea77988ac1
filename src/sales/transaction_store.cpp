#include "sales/transaction_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

#include "catalogue/item_record.h"
#include "log/activity_log.h"
#include "money/currency_format.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "platform/shared_file.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "sales/sale_journal.h"
#include "sales/transaction_record.h"
#include "store/change_log.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kSyncNameField[] = "Name";
constexpr char kSyncQtyField[] = "Qty";
constexpr char kLinkClientEnabledField[] = "ClientEnabled";

constexpr char kClearedWithoutRecording[] = "TRANSACTION CLEARED WITHOUT RECORDING";
constexpr char kSeparatorLine[] = "--------------------------------------------------------------";
constexpr char kNewTransactionLine[] = "Transaction panel cleared and new transaction initiated";

struct Stamp {
  std::string date;
  std::string time;
};

Stamp StampOf(std::time_t now) {
  std::tm t = LocalTime(now);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.tm_hour, t.tm_min, t.tm_sec);
  return {date, time};
}

bool IsKeptLine(const SaleLine& line) { return !line.code.empty() || !line.description.empty(); }

void DeleteLineFields(Record& record, int index, std::initializer_list<const char*> formats) {
  for (const char* format : formats) record.Delete(NumberedName(format, index + 1));
}

// Quantities per item code in order of first appearance.
using CodeQuantities = std::vector<std::pair<std::string, double>>;

void AddQuantity(CodeQuantities& quantities, const std::string& code, double quantity) {
  for (auto& entry : quantities) {
    if (entry.first == code) {
      entry.second += quantity;
      return;
    }
  }
  quantities.emplace_back(code, quantity);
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

std::string NewStockChangeKey();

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

// Queues what the stock lost between the stored quantities and the new ones:
// -(new - previous) per code, and the whole previous quantity back for a code
// no longer on the sale. Returns whether every change was written.
bool QueueStockDifference(const Business& folder, const CodeQuantities& now,
                          const CodeQuantities& before, const std::string& keys_from = "") {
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

void MarkItemsUsed(const Business& folder, const CodeQuantities& codes, const std::string& date) {
  std::vector<std::string> items;
  for (const auto& entry : codes) items.push_back(entry.first);
  zentil::MarkItemsUsed(folder.path(), std::move(items), date);
}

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

void LogStockQueueFailure(const std::string& code, bool retried_at_start) {
  WriteLog("Stock changes of sale " + code + " could not all be written" +
               (retried_at_start ? "; the next start writes the rest." : "."),
           kLogError);
}

std::mutex& WakerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& Waker() {
  static std::function<void()> waker;
  return waker;
}

void WakeStockQueue() {
  std::function<void()> waker;
  {
    std::lock_guard<std::mutex> lock(WakerMutex());
    waker = Waker();
  }
  if (waker) waker();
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

// The markers of new sales whose stock queue is being written, in a folder
// of their own: a start finds them without reading the sales' folder, and
// with none there it reads an empty folder.
std::string StockMarkerFolder(const Business& folder) {
  return folder.transactions_path() + "/.followups";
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

// What the stored payments settled: tendered less change, plus the cash
// rounding written off (RoundingAmt is negative when the customer paid less),
// so a rounding already granted is not asked for again.
Money KeptByStoredPayments(const Record& record) {
  Money tendered = 0;
  int count = GetPayCount(record);
  for (int i = 0; i < count; ++i) tendered += GetAmountTendered(record, i);
  return tendered - record.GetInt64(kChangeGivenField) - record.GetInt64(kRoundingAmtField);
}

}  // namespace

void WriteTransactionFields(Record& record, const Transaction& sale, const TaxSettings& taxes,
                            int currency_digits, std::time_t now,
                            const std::vector<Payment>& new_payments) {
  Stamp stamp = StampOf(now);
  record.SetText(kDateField, stamp.date);
  record.SetText(kTimeField, stamp.time);
  record.SetText(kSalesPersonKeyField, sale.salesperson_key);
  record.SetText(kSalesPersonField, sale.salesperson_name);
  record.SetText(kCustomerKeyField, sale.customer_key);

  const double factor = static_cast<double>(MinorUnitFactor(currency_digits));
  int old_count = GetItemCount(record);
  int n = 0;
  for (const SaleLine& line : sale.lines) {
    if (!IsKeptLine(line)) continue;
    SetItemDescription(record, n, line.description);
    SetItemQty(record, n, line.quantity);
    SetItemCode(record, n, line.code);
    if (line.IsCoupon()) {
      SetItemType(record, n, line.type);
      if (line.discount_is_amount) {
        // Coupon amounts are kept in whole currency units.
        SetItemDiscount(record, n, static_cast<double>(line.discount_amount) / factor);
        SetItemDiscountType(record, n, kLineDiscountAmount);
      } else {
        SetItemDiscount(record, n, line.discount_percent);
        SetItemDiscountType(record, n, kLineDiscountPercent);
      }
      DeleteLineFields(
          record, n,
          {kItemUnitValueFormat, kItemTaxRateFormat, kItemTaxNameFormat, kItemLineTotalFormat});
    } else {
      if (line.discount_is_amount) {
        SetItemDiscountMoney(record, n, line.discount_amount);
        SetItemDiscountType(record, n, kLineDiscountAmount);
      } else {
        SetItemDiscount(record, n, line.discount_percent);
        SetItemDiscountType(record, n, kLineDiscountPercent);
      }
      int slot = TaxSlotForLine(taxes, line.tax_name);
      SetItemTaxRate(record, n, slot == 0 ? 0.0 : taxes.rates[slot - 1], 0.0, 0);
      // An empty name means the default tax; the record names the tax it
      // resolved to, so reading it back taxes the line the same way.
      std::string tax_name = line.tax_name;
      if (tax_name.empty()) tax_name = slot == 0 ? kNoneTaxName : taxes.names[slot - 1];
      SetItemTaxName(record, n, tax_name);
      SetItemUnitValue(record, n, line.unit_value);
      SetItemLineTotal(record, n, line.line_total);
      DeleteLineFields(record, n, {kItemTypeFormat});
    }
    ++n;
  }
  for (int stale = n; stale < old_count; ++stale) {
    for (const char* format : kItemFieldFormats) record.Delete(NumberedName(format, stale + 1));
  }
  record.SetInt(kItemCountField, n);

  const TransactionTotals& totals = sale.totals;
  SetSubTotal(record, totals.sub_total);
  for (int k = 0; k < 3; ++k) record.SetInt64(kTaxAmountFields[k], totals.tax[k]);
  record.SetFlag(kIsTaxInclusiveField, taxes.inclusive);
  SetTotal(record, totals.total);
  record.SetInt64(kCouponSavingsField, totals.coupon_savings);
  record.SetInt(kStatusField, sale.status);
  record.SetInt64(kShippingCostField, sale.shipping);

  int pay_count = GetPayCount(record);
  record.SetInt(kPayCountField, pay_count + static_cast<int>(new_payments.size()));
  for (const Payment& payment : new_payments) {
    SetPaymentMethod(record, pay_count, payment.method);
    SetAmountTendered(record, pay_count, payment.amount);
    SetPaymentRef(record, pay_count, payment.reference);
    ++pay_count;
  }
  if (sale.rounding_amount != 0) record.SetInt64(kRoundingAmtField, sale.rounding_amount);
  record.SetInt64(kChangeGivenField, sale.change_given);
}

Transaction ReadTransaction(const Record& record, const TaxSettings& taxes, int currency_digits) {
  Transaction sale;
  sale.code = record.key();
  sale.status = GetStatus(record);
  sale.date = record.GetShortText(kDateField);
  sale.time = record.GetShortText(kTimeField);
  sale.salesperson_key = record.GetShortText(kSalesPersonKeyField);
  sale.salesperson_name = record.GetShortText(kSalesPersonField);
  sale.customer_key = record.GetShortText(kCustomerKeyField);
  sale.shipping = record.GetInt64(kShippingCostField);
  sale.change_given = record.GetInt64(kChangeGivenField);
  sale.rounding_amount = record.GetInt64(kRoundingAmtField);
  sale.tax_inclusive = record.GetFlag(kIsTaxInclusiveField, false);
  sale.totals.sub_total = GetSubTotal(record);
  for (int k = 0; k < 3; ++k) sale.totals.tax[k] = record.GetInt64(kTaxAmountFields[k]);
  sale.totals.coupon_savings = record.GetInt64(kCouponSavingsField);
  sale.totals.shipping = sale.shipping;
  sale.totals.total = GetTotal(record);

  int count = GetItemCount(record);
  for (int i = 0; i < count; ++i) {
    SaleLine line;
    line.code = GetItemCode(record, i);
    line.description = GetItemDescription(record, i);
    line.quantity = GetItemQty(record, i);
    line.type = GetItemType(record, i);
    int discount_type = GetItemDiscountType(record, i);
    if (line.IsCoupon()) {
      line.discount_is_amount = discount_type != kLineDiscountPercent;
      if (line.discount_is_amount) {
        line.discount_amount = CouponDiscountAsMoney(record, i, currency_digits);
      } else {
        line.discount_percent = ParseStoredDouble(GetItemDiscount(record, i));
      }
    } else {
      line.discount_is_amount = discount_type != kLineDiscountPercent;
      if (line.discount_is_amount) {
        line.discount_amount = GetItemDiscountMoney(record, i);
      } else {
        line.discount_percent = ParseStoredDouble(GetItemDiscount(record, i));
      }
      int legacy_code = GetItemTaxRate(record, i, nullptr);
      if (legacy_code >= 0) {
        line.tax_name = TaxNameForCode(taxes, legacy_code);
      } else {
        line.tax_name = GetItemTaxName(record, i);
        if (line.tax_name.empty()) line.tax_name = kNoneTaxName;
      }
      line.unit_value = GetItemUnitValue(record, i);
      line.line_total = GetItemLineTotal(record, i);
    }
    sale.lines.push_back(std::move(line));
  }
  int pay_count = GetPayCount(record);
  for (int i = 0; i < pay_count; ++i) {
    Payment payment;
    payment.method = GetPaymentMethod(record, i);
    payment.amount = GetAmountTendered(record, i);
    payment.reference = GetPaymentRef(record, i);
    sale.payments.push_back(std::move(payment));
  }
  return sale;
}

void RecomputeSaleTotals(const Business& folder, Transaction& sale, bool changeable) {
  RecomputeTotals(sale, LoadTotalsContext(folder.path()));
  if (changeable || sale.code.empty() || !IsValidKey(sale.code)) return;
  Record stored;
  if (!stored.Open(folder.transactions_path(), sale.code)) return;
  for (int k = 0; k < 3; ++k) sale.totals.tax[k] = stored.GetInt64(kTaxAmountFields[k]);
}

bool SavePaidSale(const Business& folder, Transaction& sale, const PaymentOutcome& payment) {
  const std::string& table = folder.transactions_path();
  TotalsContext context = LoadTotalsContext(folder.path());
  // A sale saved as a draft (to show its receipt) is paid into Transactions
  // under a sale code; only a sale already stored there is paid in place.
  std::string draft_code = sale.status == kStatusDraft ? sale.code : "";
  bool in_place = !sale.code.empty() && sale.status == kStatusPaid && IsValidKey(sale.code) &&
                  Record::Exists(table, sale.code);
  Transaction paid = sale;
  Record record;
  std::string code;
  CodeQuantities before;
  if (in_place) {
    code = sale.code;
    if (!record.Open(table, code)) return false;
    before = QuantitiesOf(record);
    paid.change_given = record.GetInt64(kChangeGivenField) + payment.change;
    paid.rounding_amount = record.GetInt64(kRoundingAmtField) + payment.rounding;
  } else {
    paid.change_given = payment.change;
    paid.rounding_amount = payment.rounding;
  }
  paid.status = kStatusPaid;
  RecomputeTotals(paid, context);
  std::time_t now = CurrentClock().Now();
  WriteTransactionFields(record, paid, context.taxes, folder.currency().currency_digits, now,
                         payment.payments);
  if (!payment.token.empty()) record.SetText(kPaymentTokenField, payment.token);
  // The sale record is made durable first: the stock queue and the usage
  // dates follow it, and a kill between them is completed from the stored sale
  // (the "<code>.stock" marker in Transactions/.followups says the queue is
  // not yet written).
  // The draft it came from is deleted only once the sale exists.
  FileHandle marker;
  std::string marker_path;
  PendingJournalEntry journal;
  auto drop_marker = [&] {
    if (!marker_path.empty()) unlink(marker_path.c_str());
    marker_path.clear();
    marker.Close();
  };
  if (in_place) {
    if (!payment.token.empty() && !NotePendingSale(folder.path(), payment.token, code)) {
      return false;
    }
    Record was;
    if (was.Open(table, code)) {
      journal =
          BeginTransactionEntry(folder, kEventSaleEdit, code, paid.salesperson_key, &was, &record);
    }
    was.Close();
    if (!record.Flush()) {
      journal.Abandon();
      return false;
    }
  } else {
    // The sale's change-log line is synced with its follow-up (the marker
    // stands for it until then), so paying waits for one durable write.
    DeferChangeLogSync defer_log_sync;
    code = StoreNewSale(folder, record.raw_fields(), [&](const std::string& candidate) {
      drop_marker();
      journal = BeginTransactionEntry(folder, kEventSale, candidate, paid.salesperson_key, nullptr,
                                      &record);
      if (!payment.token.empty() && !NotePendingSale(folder.path(), payment.token, candidate)) {
        return false;
      }
      std::string path = StockMarkerPath(folder, candidate);
      if (path.empty()) return false;
      // Held locked until the queue is written, so a start meanwhile leaves it be.
      marker = OpenShared(path, FileAccess::kCreateNew, 0);
      if (!marker.valid() && MakeSharedDirs(StockMarkerFolder(folder))) {
        marker = OpenShared(path, FileAccess::kCreateNew, 0);
      }
      if (marker.valid()) marker_path = path;
      return true;
    });
    if (code.empty()) {
      drop_marker();
      journal.Abandon();
      return false;
    }
  }
  journal.Commit();
  record.Discard();
  for (const std::string& draft : {draft_code, sale.opened_draft}) {
    if (!draft.empty() && IsValidKey(draft)) Record::Remove(folder.drafts_path(), draft);
  }
  paid.opened_draft.clear();
  if (!payment.token.empty()) FinishPendingPayment(folder.path(), payment.token, true);
  // The stock queue and the usage dates follow the sale in one batch: a new
  // sale's on the follow-up thread (its marker makes a kill meanwhile safe),
  // a payment completed in place at once (it has no marker).
  auto follow_up = [folder, sold = QuantitiesOf(paid), before,
                    keys = in_place ? std::string() : StockKeysOf(code), date = StampOf(now).date,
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
  if (in_place) {
    follow_up();
  } else {
    FollowUps().Post(std::move(follow_up));
  }

  sale = std::move(paid);
  sale.code = code;
  sale.payments.insert(sale.payments.end(), payment.payments.begin(), payment.payments.end());
  Stamp stamp = StampOf(now);
  sale.date = stamp.date;
  sale.time = stamp.time;
  sale.tax_inclusive = context.taxes.inclusive;
  WriteLog("======> Transaction Paid. Saved transaction code: " + code);
  return true;
}

void TellStoredWithDiskWarning(Prompter& prompter, const std::string& code, bool refund) {
  const std::string text =
      std::string(refund ? "The refund" : "The sale") + " was stored as " + code +
      ", but the disk reported an error while saving it, so it may be lost if the power "
      "fails. " +
      (refund ? "Do not pay the refund out again." : "Do not take the payment again.") +
      " Have the disk checked; the activity log names the files.";
  prompter.Tell("Disk Warning", text, PromptIcon::kWarning);
}

void FinishSaleFollowUps() { FollowUps().Drain(); }

int CompleteInterruptedSales(const Business& folder) {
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
  return completed;
}

bool SaveAsDraft(const Business& folder, Transaction& sale) {
  if (sale.status == kStatusPaid) return false;
  const std::string& table = folder.drafts_path();
  Record record;
  std::string code;
  bool in_place = !sale.code.empty();
  if (in_place) {
    // A draft being extended (for example after its receipt was viewed) is
    // rewritten in place so lines added since are kept.
    if (sale.status != kStatusDraft || !IsValidKey(sale.code)) return false;
    code = sale.code;
    record.OpenOrNew(table, code);
  }
  TotalsContext context = LoadTotalsContext(folder.path());
  Transaction draft = sale;
  draft.status = kStatusDraft;
  RecomputeTotals(draft, context);
  std::time_t now = CurrentClock().Now();
  WriteTransactionFields(record, draft, context.taxes, folder.currency().currency_digits, now, {});
  if (in_place) {
    if (!record.Flush()) return false;
  } else {
    code = StoreNewDraft(folder, record.raw_fields());
    if (code.empty()) return false;
  }
  record.Discard();
  // The draft the sale was opened from goes once its new draft is stored.
  if (!draft.opened_draft.empty() && draft.opened_draft != code && IsValidKey(draft.opened_draft)) {
    Record::Remove(table, draft.opened_draft);
  }
  draft.opened_draft.clear();
  sale = std::move(draft);
  MarkItemsUsed(folder, QuantitiesOf(sale), StampOf(now).date);
  sale.code = code;
  WriteLog("Transaction saved as draft. Draft transaction code: " + code);
  return true;
}

bool SaveAsDraftCommand(const Business& folder, Transaction& sale, bool changeable,
                        Prompter& prompter) {
  int answer =
      prompter.Ask("Confirm Save Transaction", "Do you want to save this transaction as a draft?",
                   {"Save Draft", "Cancel"}, PromptIcon::kQuestion);
  if (answer != 0) return false;
  bool saved = SaveAsDraft(folder, sale);
  ClearSale(sale, changeable);
  return saved;
}

void ClearSale(Transaction& sale, bool changeable) {
  if (changeable) {
    if (sale.totals.total > 0 && sale.status != kStatusPaid) {
      WriteLog(kClearedWithoutRecording, kLogNotable);
    }
    WriteLog(kSeparatorLine, kLogOrdinary);
    WriteLog(kNewTransactionLine, kLogOrdinary);
  }
  sale.code.clear();
  sale.opened_draft.clear();
  sale.date.clear();
  sale.time.clear();
  sale.lines.clear();
  sale.payments.clear();
  sale.shipping = 0;
  sale.status = kStatusNew;
  sale.change_given = 0;
  sale.rounding_amount = 0;
  sale.totals = TransactionTotals();
}

bool ConfirmVoid(const Transaction& sale, Prompter& prompter) {
  if (!sale.HasLines() || sale.status == kStatusPaid) return true;
  return ConfirmOpenDraft(sale, prompter);
}

bool ConfirmOpenDraft(const Transaction& sale, Prompter& prompter) {
  if (!sale.HasLines()) return true;
  return prompter.Ask("Confirm Clear Transaction",
                      "Are you sure you want to void the current transaction?",
                      {"Void transaction", "Cancel"}, PromptIcon::kQuestion) == 0;
}

void VoidSale(const Business& folder, Transaction& sale, bool changeable) {
  if (!sale.opened_draft.empty() && IsValidKey(sale.opened_draft)) {
    PendingJournalEntry journal = BeginTransactionEntry(folder, kEventDraftVoid, sale.opened_draft,
                                                        sale.salesperson_key, nullptr, nullptr);
    if (Record::Remove(folder.drafts_path(), sale.opened_draft)) {
      journal.Commit();
    } else {
      journal.Abandon();
    }
  }
  ClearSale(sale, changeable);
}

DraftRead ReadDraft(const Business& folder, const std::string& code, Transaction* draft) {
  if (!IsValidKey(code)) return DraftRead::kMissing;
  Record record;
  if (!record.Open(folder.drafts_path(), code)) {
    return Record::Exists(folder.drafts_path(), code) ? DraftRead::kUnreadable
                                                      : DraftRead::kMissing;
  }
  *draft =
      ReadTransaction(record, LoadTaxSettings(folder.path()), folder.currency().currency_digits);
  return DraftRead::kRead;
}

SaveEditsResult SaveEdits(const Business& folder, Transaction& sale,
                          EditPaymentCollector& payments) {
  if (!IsValidKey(sale.code)) return SaveEditsResult::kNotFound;
  std::string table;
  if (Record::Exists(folder.transactions_path(), sale.code)) {
    table = folder.transactions_path();
  } else if (Record::Exists(folder.drafts_path(), sale.code)) {
    table = folder.drafts_path();
  } else {
    return SaveEditsResult::kNotFound;
  }
  Record record;
  if (!record.Open(table, sale.code)) return SaveEditsResult::kNotFound;
  TotalsContext context = LoadTotalsContext(folder.path());
  RecomputeTotals(sale, context);
  int stored_status = GetStatus(record);
  PaymentOutcome outcome;
  Money due = 0;
  if (stored_status == kStatusPaid && GetTotal(record) != sale.totals.total) {
    due = sale.totals.total - KeptByStoredPayments(record);
    if (!payments.CollectPayment(due, &outcome)) return SaveEditsResult::kPaymentCancelled;
  }
  CodeQuantities before = QuantitiesOf(record);
  Transaction edited = sale;
  edited.status = stored_status;
  edited.change_given = record.GetInt64(kChangeGivenField) + outcome.change;
  edited.rounding_amount = record.GetInt64(kRoundingAmtField) + outcome.rounding;
  // A lower total gives the difference back as change, so what the sale kept
  // stays equal to its total.
  if (due < 0) edited.change_given -= due;
  std::time_t now = CurrentClock().Now();
  WriteTransactionFields(record, edited, context.taxes, folder.currency().currency_digits, now,
                         outcome.payments);
  if (!outcome.token.empty()) record.SetText(kPaymentTokenField, outcome.token);
  PendingJournalEntry journal;
  if (table == folder.transactions_path()) {
    Record was;
    if (was.Open(table, sale.code)) {
      journal = BeginTransactionEntry(folder, kEventSaleEdit, sale.code, "", &was, &record);
    }
  }
  bool saved =
      (outcome.token.empty() || NotePendingSale(folder.path(), outcome.token, sale.code)) &&
      record.Flush();
  if (!outcome.token.empty()) FinishPendingPayment(folder.path(), outcome.token, saved);
  if (!saved) {
    journal.Abandon();
    return SaveEditsResult::kFailed;
  }
  journal.Commit();
  record.Discard();
  sale = std::move(edited);
  // The stock follows a changed paid sale by the difference of quantities.
  if (stored_status == kStatusPaid) {
    if (!QueueStockDifference(folder, QuantitiesOf(sale), before)) {
      LogStockQueueFailure(sale.code, false);
    }
    WakeStockQueue();
  }
  MarkItemsUsed(folder, QuantitiesOf(sale), StampOf(now).date);
  sale.payments.insert(sale.payments.end(), outcome.payments.begin(), outcome.payments.end());
  Stamp stamp = StampOf(now);
  sale.date = stamp.date;
  sale.time = stamp.time;
  return SaveEditsResult::kSaved;
}

std::string TurnDraftIntoSale(const Business& folder, const std::string& draft_code) {
  if (!IsValidKey(draft_code)) return "";
  Record draft;
  if (!draft.Open(folder.drafts_path(), draft_code)) return "";
  Record sale;
  sale.CopyFieldsFrom(draft);
  sale.SetInt(kStatusField, kStatusPaid);
  PendingJournalEntry journal;
  std::string code = StoreNewSale(folder, sale.raw_fields(), [&](const std::string& candidate) {
    journal = BeginTransactionEntry(folder, kEventSale, candidate, "", nullptr, &sale);
    return true;
  });
  if (code.empty()) {
    journal.Abandon();
    return "";
  }
  journal.Commit();
  draft.Close();
  Record::Remove(folder.drafts_path(), draft_code);
  return code;
}

bool DeleteTransaction(const Business& folder, const std::string& code, Prompter* owner,
                       bool is_refund) {
  if (!IsValidKey(code)) return false;
  std::string table = is_refund ? folder.refunds_path() : folder.transactions_path();
  bool draft_removed = false;
  if (!is_refund && Record::Exists(folder.drafts_path(), code)) {
    PendingJournalEntry journal =
        BeginTransactionEntry(folder, kEventDraftVoid, code, "", nullptr, nullptr);
    draft_removed = Record::Remove(folder.drafts_path(), code);
    if (draft_removed) {
      journal.Commit();
    } else {
      journal.Abandon();
    }
  }
  // A draft has no stock to give back: it never left the shelf.
  Record record;
  if (!record.Open(table, code)) return draft_removed;
  bool queue = false;
  if (InventoryLinkEnabled(folder.path())) {
    if (owner == nullptr) {
      queue = true;
    } else {
      queue = owner->Ask("Bodrell Synchronization",
                         "Do you want to update stock counts in Bodrell to reflect this deletion?",
                         {is_refund ? "Yes, Decrease Stock" : "Yes, Receive Stock", "No"},
                         PromptIcon::kQuestion) == 0;
    }
  }
  // A sale's goods come back; a refund's go out again.
  if (queue) QueueStockChanges(folder, record, is_refund);
  PendingJournalEntry journal = BeginTransactionEntry(
      folder, is_refund ? kEventRefundDelete : kEventSaleDelete, code, "", &record, nullptr);
  record.Close();
  if (!Record::Remove(table, code)) {
    journal.Abandon();
    return false;
  }
  journal.Commit();
  return true;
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

}  // namespace zentil
