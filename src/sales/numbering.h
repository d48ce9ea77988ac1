// Codes of stored transactions: paid sales ("%s%d" from NumberPrefix and
// Number), drafts ("DFT%d") and refunds ("RFD%d"), the Transaction settings
// record that holds the counters, and finding a stored transaction by code.
// Several tills may share one data folder: a record appears under its code
// only whole, by a rename that never replaces a file, and a taken name moves
// on to the next number, so two tills never share a code. One thread at a
// time per call.
#ifndef ZENTIL_SALES_NUMBERING_H_
#define ZENTIL_SALES_NUMBERING_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "money/business.h"
#include "platform/status.h"
#include "store/record.h"

namespace zentil {

// Fields of Misc/Transaction.
inline constexpr char kNumberPrefixField[] = "NumberPrefix";
inline constexpr char kNumberField[] = "Number";
inline constexpr char kDraftNumberField[] = "DraftNumber";
inline constexpr char kRefundNumberField[] = "RefundNumber";
inline constexpr char kPaymentMethodsListField[] = "PaymentMethodsList";
inline constexpr char kPaymentMethodCCField[] = "PaymentMethodCC";
inline constexpr char kAllowGiftCardsField[] = "AllowGiftCards";

inline constexpr int kDefaultSaleNumber = 10000;
inline constexpr int kDefaultDraftNumber = 1;
inline constexpr int kDefaultRefundNumber = 1;
inline constexpr char kDefaultPaymentMethods[] = "Cash,Credit,Check";
inline constexpr char kDefaultCardMethod[] = "Credit";

inline constexpr char kDraftCodePrefix[] = "DFT";
inline constexpr char kRefundCodePrefix[] = "RFD";

// <folder>/Misc/Transaction opened with OpenOrNew.
void OpenTransactionSettings(const std::string& folder, Record& settings);

// The prefix as used: "DFT" and "RCR" (any letter case) get a "-" appended so
// that paid codes never look like draft codes.
std::string EffectiveNumberPrefix(std::string_view prefix);

// A new stored transaction: its fields are written to a new record file under
// the next free code, whole or not at all, and the counter moves past it. The
// counter is read and written under the lock of Misc/Transaction, so one till
// never moves another's counter back; a code whose file exists (another
// program, an older version) is skipped. `before_create`, when given, runs
// under that lock for each code about to be tried (false gives up). Each
// returns the code, or "" when nothing was stored.
using BeforeCreate = std::function<bool(const std::string& code)>;
// On failure (""), *cause (when given) says why; a `before_create` that
// refuses leaves it ok.
std::string StoreNewSale(const Business& folder, const std::vector<RecordField>& fields,
                         const BeforeCreate& before_create = nullptr, Status* cause = nullptr);
// Looks up, in the background, the name of the sale after `code` (the next
// sale most likely takes it), so the block of the sales folder's index it
// falls in is read while the till is idle rather than while the next
// cashier waits. Called once the sale `code` is stored and journaled, so the
// look-up does not compete with its writes.
void WarmNextSaleName(const Business& folder, const std::string& code);
std::string StoreNewRefund(const Business& folder, const std::vector<RecordField>& fields,
                           const BeforeCreate& before_create = nullptr, Status* cause = nullptr);
std::string StoreNewDraft(const Business& folder, const std::vector<RecordField>& fields,
                          Status* cause = nullptr);
// "DFT" with the number the next draft would get (for laying out a sample).
std::string NextDraftCode(const Business& folder);

// Whether a prefix makes codes the store accepts as keys.
bool IsUsableNumberPrefix(std::string_view prefix);

// Opens `code` from Transactions, or from TransactionsDrafts when no sale has
// that code.
bool FindTransaction(const Business& folder, const std::string& code, Record& record);

}  // namespace zentil

#endif  // ZENTIL_SALES_NUMBERING_H_
