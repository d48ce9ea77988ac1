// Writing sales to their tables and taking them back: the field order of a
// sale written from the screen, reading a stored transaction, paying, drafts,
// void, an administrator's edit, turning a draft into a sale, deleting, and
// the stock-change queue for the inventory link. Runs on the thread that owns
// the sale (the user-interface thread); other processes may share the folder.
#ifndef ZENTIL_SALES_TRANSACTION_STORE_H_
#define ZENTIL_SALES_TRANSACTION_STORE_H_

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "money/business.h"
#include "money/money.h"
#include "money/tax_settings.h"
#include "platform/prompter.h"
#include "sales/totals.h"
#include "sales/transaction.h"
#include "store/record.h"

namespace zentil {

// Writes every field of `sale` into `record` in the order the sales screen
// writes them: Date and Time from `now`, salesperson and customer, the lines
// (rows with neither code nor description are skipped), ItemCount, the totals
// and Status, then `new_payments` after the PayCount already in the record,
// RoundingAmt when non-zero and ChangeGiven. Line fields of numbers beyond the
// new ItemCount and fields of a line's other kind are removed, so a rewrite
// leaves no stale line behind.
void WriteTransactionFields(Record& record, const Transaction& sale, const TaxSettings& taxes,
                            int currency_digits, std::time_t now,
                            const std::vector<Payment>& new_payments);

// Whether a line of the sale on screen is kept when stored (it has a code or
// a description).
bool IsKeptLine(const SaleLine& line);

// Rebuilds a sale from a stored record (code = the record's key).
Transaction ReadTransaction(const Record& record, const TaxSettings& taxes, int currency_digits);

// Recomputes the totals of the sale on screen; a sale that cannot be changed
// and is stored in Transactions keeps the stored tax amounts.
void RecomputeSaleTotals(const Business& folder, Transaction& sale, bool changeable);

// Saves a sale whose payment was completed: a new sale code (also for a sale
// that carried a draft code or was opened from a draft; that draft record is
// then deleted), Status 1, the
// payments, change and rounding, stock changes for what was sold and LastUsed
// of the catalogue items (those two a moment later, see sales/sale_follow_up.h).
// Returns whether the sale was stored; when not, the
// sale is left as it was and nothing of it was written.
// A failure says why (the file and the system error).
Status SavePaidSale(const Business& folder, Transaction& sale, const PaymentOutcome& payment);

// The box shown when a sale or refund was stored under `code` but the disk
// reported an error while making it last (a disk warning, see
// platform/shared_file.h): it is stored, so the money must not be taken or
// paid out again. `refund` picks the refund's words.
void TellStoredWithDiskWarning(Prompter& prompter, const std::string& code, bool refund);

// Saves a new sale as a draft under a new draft code (then deleting the draft
// it was opened from), or rewrites the draft record of a sale with Status 2.
// A paid sale is never written. Ok when a record was written; otherwise why
// not.
Status SaveAsDraft(const Business& folder, Transaction& sale);
// The "Save As Draft" command: asks, saves and clears the screen for a new
// sale. A draft that could not be stored stays on the screen, and the
// message says why. Returns whether the draft was saved.
bool SaveAsDraftCommand(const Business& folder, Transaction& sale, bool changeable,
                        Prompter& prompter);

// Voids the sale on screen: logs when it can be changed ("TRANSACTION CLEARED
// WITHOUT RECORDING" when money was on it and it was not paid), then forgets
// code, lines, payments and shipping. A draft it was opened from is kept.
void ClearSale(Transaction& sale, bool changeable);
// The salesperson voids the sale: the draft it was opened from is deleted,
// then ClearSale.
void VoidSale(const Business& folder, Transaction& sale, bool changeable);
// Whether the sale may be dropped: yes without a question for a sale without
// lines or a paid sale, otherwise the answer to "Confirm Clear Transaction".
bool ConfirmVoid(const Transaction& sale, Prompter& prompter);
// Before the draft list is shown: asks when the sale on screen has lines.
bool ConfirmOpenDraft(const Transaction& sale, Prompter& prompter);
// Reads a draft to open it on the screen. A draft whose file is there but
// cannot be read is kUnreadable; it is left as it is.
enum class DraftRead { kRead, kMissing, kUnreadable };
DraftRead ReadDraft(const Business& folder, const std::string& code, Transaction* draft);

// Takes the payment for a changed total of an administrator's edit. The
// payment dialog implements it; `amount_due` is the new total less what the
// stored payments kept (tendered less change), negative when money goes back.
class EditPaymentCollector {
 public:
  virtual ~EditPaymentCollector() = default;
  // True with `*outcome` filled when the payment was completed.
  virtual bool CollectPayment(Money amount_due, PaymentOutcome* outcome) = 0;
};

enum class SaveEditsResult { kSaved, kPaymentCancelled, kNotFound, kFailed };
// "Save Edits": rewrites the stored record of the sale, stamped with the
// moment of the edit, after taking a payment when a paid sale's total changed.
SaveEditsResult SaveEdits(const Business& folder, Transaction& sale,
                          EditPaymentCollector& payments);

// Moves a draft into Transactions under a new sale code with Status 1 and
// deletes the draft. Returns the new code, or "" when there is no such draft.
std::string TurnDraftIntoSale(const Business& folder, const std::string& draft_code);

// Deletes a stored sale (and a draft of that code) or refund. With the
// inventory link on, asks about the stock when `owner` is given (without one
// the answer is yes) and queues the stock coming back (sale) or going out
// (refund). False when neither a record nor a draft of that code existed.
bool DeleteTransaction(const Business& folder, const std::string& code, Prompter* owner,
                       bool is_refund);

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_STORE_H_
