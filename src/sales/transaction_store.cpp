/*
 * Turns an in-memory Transaction into a stored record and back. It also carries out the sale,
 * draft, edit, void and delete operations of the sales screen on the sales, drafts and refunds
 * tables. The save paths first recompute totals, write the fields and make the record durable.
 * Only then do they remove the drafts the record replaces and start the stock and usage
 * follow-ups. Each stored change is wrapped in a journal entry begun with the before and after
 * records, committed once the store succeeded and abandoned otherwise. Card payments are noted as
 * pending under the sale code before the write and finished afterwards.
 */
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
#include "sales/follow_up_checkpoint.h"
#include "sales/numbering.h"
#include "sales/pending_payment.h"
#include "sales/sale_follow_up.h"
#include "sales/sale_journal.h"
#include "sales/stock_queue.h"
#include "sales/transaction_record.h"
#include "store/change_log.h"
#include "store/table.h"

namespace zentil {
namespace {

// Logged by ClearSale when a sale with a positive total that is not paid is cleared from a
// changeable screen.
constexpr char kClearedWithoutRecording[] = "TRANSACTION CLEARED WITHOUT RECORDING";
constexpr char kSeparatorLine[] = "--------------------------------------------------------------";
constexpr char kNewTransactionLine[] = "Transaction panel cleared and new transaction initiated";

struct Stamp {
  std::string date;
  std::string time;
};

// Zero-padded local date as year-month-day and time as hours:minutes:seconds. The save paths call
// it again with the same now, so the record and the screen agree.
Stamp StampOf(std::time_t now) {
  std::tm t = LocalTime(now);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.tm_hour, t.tm_min, t.tm_sec);
  return {date, time};
}

// The fields of line index are stored under index + 1, as the accessors number them.
void DeleteLineFields(Record& record, int index, std::initializer_list<const char*> formats) {
  for (const char* format : formats) record.Delete(NumberedName(format, index + 1));
}

// What the stored payments settled: tendered less change, plus the cash
// rounding written off (RoundingAmt is negative when the customer paid less),
// so a rounding already granted is not asked for again.
Money KeptByStoredPayments(const Record& record) {
  // Example: tendered 1000, ChangeGiven 5 and RoundingAmt -2 give 997.
  Money tendered = 0;
  int count = GetPayCount(record);
  for (int i = 0; i < count; ++i) tendered += GetAmountTendered(record, i);
  return tendered - record.GetInt64(kChangeGivenField) - record.GetInt64(kRoundingAmtField);
}

}  // namespace

// Lines with neither code nor description are not stored, and the stored lines are renumbered
// without gaps.
bool IsKeptLine(const SaleLine& line) { return !line.code.empty() || !line.description.empty(); }

// Date and Time are always restamped with now. Payments already in the record are left as stored,
// and new_payments are appended after PayCount. RoundingAmt is written only when non-zero, so a
// zero keeps whatever the record holds. Fields of line slots above the new count are removed.
void WriteTransactionFields(Record& record, const Transaction& sale, const TaxSettings& taxes,
                            int currency_digits, std::time_t now,
                            const std::vector<Payment>& new_payments) {
  Stamp stamp = StampOf(now);
  record.SetText(kDateField, stamp.date);
  record.SetText(kTimeField, stamp.time);
  record.SetText(kSalesPersonKeyField, sale.salesperson_key);
  record.SetText(kSalesPersonField, sale.salesperson_name);
  record.SetText(kCustomerKeyField, sale.customer_key);

  // Turns a coupon's minor units into whole currency units; CouponDiscountAsMoney turns them back.
  const double factor = static_cast<double>(MinorUnitFactor(currency_digits));
  // Read before ItemCount is overwritten below, to know which old line slots must be cleared.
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
      // A slot that once held a priced line would keep its value, tax and total fields, so they
      // are removed.
      DeleteLineFields(
          record, n,
          {kItemUnitValueFormat, kItemTaxRateFormat, kItemTaxNameFormat, kItemLineTotalFormat});
    } else {
      // A priced line's amount goes as minor units into the same Item%dDiscount field a coupon
      // uses for a real.
      if (line.discount_is_amount) {
        SetItemDiscountMoney(record, n, line.discount_amount);
        SetItemDiscountType(record, n, kLineDiscountAmount);
      } else {
        SetItemDiscount(record, n, line.discount_percent);
        SetItemDiscountType(record, n, kLineDiscountPercent);
      }
      int slot = TaxSlotForLine(taxes, line.tax_name);
      // Always the three-part form, so GetItemTaxRate returns -1 and readers take the tax name.
      // Slot 0 stores a rate of zero.
      SetItemTaxRate(record, n, slot == 0 ? 0.0 : taxes.rates[slot - 1], 0.0, 0);
      // An empty name means the default tax; the record names the tax it
      // resolved to, so reading it back taxes the line the same way.
      std::string tax_name = line.tax_name;
      if (tax_name.empty()) tax_name = slot == 0 ? kNoneTaxName : taxes.names[slot - 1];
      SetItemTaxName(record, n, tax_name);
      SetItemUnitValue(record, n, line.unit_value);
      SetItemLineTotal(record, n, line.line_total);
      // A slot that held a coupon would otherwise keep its COUPON type and read back as a coupon.
      DeleteLineFields(record, n, {kItemTypeFormat});
    }
    ++n;
  }
  // Example: five lines stored before and three now, so slots 4 and 5 lose all ten line fields.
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
  // Example: PayCount 2 and one new payment, which goes under PaymentMethod3, AmountTendered3 and
  // PaymentRef3; PayCount becomes 3.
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

// Totals are copied as stored, not recomputed. Any discount type other than percent, including a
// missing one (0), is read as an amount, and coupon amounts come back from whole units to minor
// units. A legacy tax code maps to a name through the current settings; the three-part form takes
// the stored name, and an empty name means none.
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

// Totals are always recomputed. For a sale that cannot be changed and is stored in Transactions,
// the three tax amounts are then replaced by the stored ones, so they show as recorded. A record
// that cannot be opened leaves the recomputed amounts.
void RecomputeSaleTotals(const Business& folder, Transaction& sale, bool changeable) {
  RecomputeTotals(sale, LoadTotalsContext(folder.path()));
  if (changeable || sale.code.empty() || !IsValidKey(sale.code)) return;
  Record stored;
  if (!stored.Open(folder.transactions_path(), sale.code)) return;
  for (int k = 0; k < 3; ++k) sale.totals.tax[k] = stored.GetInt64(kTaxAmountFields[k]);
}

Status SavePaidSale(const Business& folder, Transaction& sale, const PaymentOutcome& payment) {
  const std::string& table = folder.transactions_path();
  TotalsContext context = LoadTotalsContext(folder.path());
  // A sale saved as a draft (to show its receipt) is paid into Transactions
  // under a sale code; only a sale already stored there is paid in place.
  std::string draft_code = sale.status == kStatusDraft ? sale.code : "";
  // Paying in place needs a paid status, a valid code and an existing record; anything else stores
  // a new sale.
  bool in_place = !sale.code.empty() && sale.status == kStatusPaid && IsValidKey(sale.code) &&
                  Record::Exists(table, sale.code);
  Transaction paid = sale;
  Record record;
  std::string code;
  CodeQuantities before;
  if (in_place) {
    code = sale.code;
    if (!record.Open(table, code)) {
      return Status::Failed("the stored sale " + code + " could not be read");
    }
    // Quantities before this payment, so the follow-up queues only the difference; a new sale has
    // none.
    before = QuantitiesOf(record);
    // Change and rounding add to what the stored sale already holds.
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
  // not yet written) or, with the link off, from its journal entry (see
  // sales/follow_up_checkpoint.h).
  // The draft it came from is deleted only once the sale exists.
  FileHandle marker;
  std::string marker_path;
  bool journalled = false;
  PendingJournalEntry journal;
  // Removes the marker file and closes its handle. It runs before each candidate code and on
  // failure, so only the marker of the code finally used remains.
  auto drop_marker = [&] {
    if (!marker_path.empty()) unlink(marker_path.c_str());
    marker_path.clear();
    marker.Close();
  };
  if (in_place) {
    // The pending card payment is tied to the code before the flush; if noting fails, nothing is
    // written.
    if (!payment.token.empty() && !NotePendingSale(folder.path(), payment.token, code)) {
      return Status::Failed("the card payment under way could not be noted in " + folder.path());
    }
    // The stored state is read before the flush, so the journal entry holds both the old and the
    // new record.
    Record was;
    if (was.Open(table, code)) {
      journal =
          BeginTransactionEntry(folder, kEventSaleEdit, code, paid.salesperson_key, &was, &record);
    }
    was.Close();
    if (Status saved = record.Flush(); !saved.ok()) {
      journal.Abandon();
      return saved;
    }
  } else {
    // The sale's change-log line is synced with its follow-up (the marker
    // stands for it until then) or, when the follow-up rests on the journal
    // entry, by a checkpoint; paying waits for one durable write.
    journalled = BeginJournalledFollowUp(folder);
    DeferChangeLogSync defer_log_sync;
    Status cause;
    // The callback gets the code about to be used and prepares the journal entry, the pending card
    // note and the marker for it. Returning false sets cause, which is returned when no code comes
    // back.
    code = StoreNewSale(
        folder, record.raw_fields(),
        [&](const std::string& candidate) {
          drop_marker();
          journal = BeginTransactionEntry(folder, kEventSale, candidate, paid.salesperson_key,
                                          nullptr, &record);
          if (!payment.token.empty() && !NotePendingSale(folder.path(), payment.token, candidate)) {
            cause =
                Status::Failed("the card payment under way could not be noted in " + folder.path());
            return false;
          }
          // Held locked until the queue is written, so a start meanwhile leaves it be.
          if (!journalled) marker = CreateFollowUpMarker(folder, candidate, &marker_path);
          return true;
        },
        &cause);
    // Everything prepared for the candidate is undone: the marker is removed, the journal is
    // abandoned and a journalled follow-up is ended as not done.
    if (code.empty()) {
      drop_marker();
      journal.Abandon();
      if (journalled) EndJournalledFollowUp(folder, false);
      return cause.ok() ? Status::Failed("no sale code could be given") : cause;
    }
  }
  // A new sale's file holds exactly the fields it was created with.
  if (in_place) {
    // A payment in place commits without fields; a new sale's entry carries the encoded fields it
    // was stored with.
    journal.Commit();
  } else {
    journal.Commit(EncodeFields(record.raw_fields()));
  }
  record.Discard();
  // Both the draft the sale was saved as and the draft it was opened from are removed, now that
  // the paid sale is stored.
  for (const std::string& draft : {draft_code, sale.opened_draft}) {
    if (!draft.empty() && IsValidKey(draft)) Record::Remove(folder.drafts_path(), draft);
  }
  paid.opened_draft.clear();
  // The pending card payment is closed as completed.
  if (!payment.token.empty()) FinishPendingPayment(folder.path(), payment.token, true);
  WriteLog("======> Transaction Paid. Saved transaction code: " + code);
  // A sale whose follow-up rests on its journal entry has its change-log
  // line written; its usage dates wait for the checkpoint (see
  // sales/follow_up_checkpoint.h). Otherwise the stock queue and the usage
  // dates follow the sale in one synced batch: a new sale's on the follow-up
  // thread (its marker makes a kill meanwhile safe), a payment completed in
  // place at once (it has no marker). Posted last, so that thread's disk
  // waits do not compete with the cashier's.
  if (journalled) {
    std::vector<std::string> codes;
    for (const auto& [item, quantity] : QuantitiesOf(paid)) codes.push_back(item);
    EndJournalledFollowUp(folder, true, codes, StampOf(now).date);
  } else {
    // A payment in place passes the earlier quantities so only the difference is queued; a new
    // sale hands over its marker.
    FollowUpPaidSale(folder, !in_place, QuantitiesOf(paid), before, code, StampOf(now).date,
                     std::move(marker), marker_path);
  }
  if (!in_place) WarmNextSaleName(folder, code);

  // The caller's sale becomes the stored one. New payments are appended here because
  // WriteTransactionFields wrote them only to the record.
  sale = std::move(paid);
  sale.code = code;
  sale.payments.insert(sale.payments.end(), payment.payments.begin(), payment.payments.end());
  Stamp stamp = StampOf(now);
  sale.date = stamp.date;
  sale.time = stamp.time;
  sale.tax_inclusive = context.taxes.inclusive;
  return Status();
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

// Paid sales are refused. A sale with a code is rewritten in place in the drafts table, which is
// allowed only for a draft; otherwise StoreNewDraft gives a new code. No payments are written, and
// usage dates are marked only after the draft is stored.
Status SaveAsDraft(const Business& folder, Transaction& sale) {
  if (sale.status == kStatusPaid) return Status::Failed("a paid sale is no draft");
  const std::string& table = folder.drafts_path();
  Record record;
  std::string code;
  bool in_place = !sale.code.empty();
  if (in_place) {
    // A draft being extended (for example after its receipt was viewed) is
    // rewritten in place so lines added since are kept.
    if (sale.status != kStatusDraft || !IsValidKey(sale.code)) {
      return Status::Failed("\"" + sale.code + "\" is not a draft");
    }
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
    if (Status saved = record.Flush(); !saved.ok()) return saved;
  } else {
    Status cause;
    code = StoreNewDraft(folder, record.raw_fields(), &cause);
    if (code.empty()) return cause.ok() ? Status::Failed("no draft code could be given") : cause;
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
  return Status();
}

bool SaveAsDraftCommand(const Business& folder, Transaction& sale, bool changeable,
                        Prompter& prompter) {
  // Only the first button, "Save Draft", goes on; any other answer cancels.
  int answer =
      prompter.Ask("Confirm Save Transaction", "Do you want to save this transaction as a draft?",
                   {"Save Draft", "Cancel"}, PromptIcon::kQuestion);
  if (answer != 0) return false;
  if (Status saved = SaveAsDraft(folder, sale); !saved.ok()) {
    // Nothing was stored: the sale stays on the screen to be saved again.
    prompter.Tell("Error",
                  "The draft could not be stored. Check that the data folder can be written, "
                  "then save it again.\r\n\r\nCause: " +
                      saved.ToString(),
                  PromptIcon::kError);
    WriteLog("The draft could not be stored: " + saved.ToString(), kLogError);
    return false;
  }
  // The screen is cleared only after a successful store.
  ClearSale(sale, changeable);
  return true;
}

// Logging happens only on a changeable screen; the fields are reset in any case.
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
  // An empty sale and a paid one are cleared without asking.
  if (!sale.HasLines() || sale.status == kStatusPaid) return true;
  return ConfirmOpenDraft(sale, prompter);
}

bool ConfirmOpenDraft(const Transaction& sale, Prompter& prompter) {
  if (!sale.HasLines()) return true;
  return prompter.Ask("Confirm Clear Transaction",
                      "Are you sure you want to void the current transaction?",
                      {"Void transaction", "Cancel"}, PromptIcon::kQuestion) == 0;
}

// The opened draft is removed under a journal entry that is committed only if the removal
// succeeded. The screen is cleared either way.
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
    // A record that exists but cannot be opened is told apart from one that is not there.
    return Record::Exists(folder.drafts_path(), code) ? DraftRead::kUnreadable
                                                      : DraftRead::kMissing;
  }
  *draft =
      ReadTransaction(record, LoadTaxSettings(folder.path()), folder.currency().currency_digits);
  return DraftRead::kRead;
}

// Looks in Transactions first, then in the drafts table. For a paid sale whose total changed, the
// difference between the new total and what the stored payments kept is collected before anything
// is written. A cancelled payment leaves the record untouched.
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
    // Example: kept 1000 and a new total of 1200 give 200 to collect; a new total of 900 gives
    // -100.
    due = sale.totals.total - KeptByStoredPayments(record);
    if (!payments.CollectPayment(due, &outcome)) return SaveEditsResult::kPaymentCancelled;
  }
  CodeQuantities before = QuantitiesOf(record);
  Transaction edited = sale;
  // The stored status is kept, whatever the screen's sale holds.
  edited.status = stored_status;
  // Change and rounding add to the stored ones. With a due of -100 and no change from the
  // collector, ChangeGiven grows by 100 below, so 1000 tendered less 100 change keeps 900.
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
  // Edits to a draft are not journalled.
  if (table == folder.transactions_path()) {
    Record was;
    if (was.Open(table, sale.code)) {
      journal = BeginTransactionEntry(folder, kEventSaleEdit, sale.code, "", &was, &record);
    }
  }
  // Flush runs only if the pending card note succeeded; the pending payment is then finished as
  // done or not done.
  bool saved =
      (outcome.token.empty() || NotePendingSale(folder.path(), outcome.token, sale.code)) &&
      record.Flush().ok();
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
    // Only a paid sale moves stock, by the change in quantities. A failed queue is logged and the
    // edit still counts as saved.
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

// Copies every draft field into a new paid sale without recomputing totals or adding payments. The
// draft is removed only after the sale is stored; an empty code means nothing changed.
std::string TurnDraftIntoSale(const Business& folder, const std::string& draft_code) {
  if (!IsValidKey(draft_code)) return "";
  Record draft;
  if (!draft.Open(folder.drafts_path(), draft_code)) return "";
  Record sale;
  sale.CopyFieldsFrom(draft);
  sale.SetInt(kStatusField, kStatusPaid);
  PendingJournalEntry journal;
  // The callback only begins the journal entry for the code about to be used and never refuses.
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
  // A refund code is never looked up in the drafts table.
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
  // With no stored sale or refund, the result tells only whether a draft was removed.
  if (!record.Open(table, code)) return draft_removed;
  bool queue = false;
  // Without an owner to ask, stock changes are queued whenever the link is on.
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
  // The journal gets the record before it is closed and removed.
  PendingJournalEntry journal = BeginTransactionEntry(
      folder, is_refund ? kEventRefundDelete : kEventSaleDelete, code, "", &record, nullptr);
  record.Close();
  // Stock changes, if chosen, are queued before this removal is tried.
  if (!Record::Remove(table, code)) {
    journal.Abandon();
    return false;
  }
  journal.Commit();
  return true;
}

}  // namespace zentil
