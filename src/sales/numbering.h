// Codes of stored transactions: paid sales ("%s%d" from NumberPrefix and
// Number), drafts ("DFT%d") and refunds ("RFD%d"), the Transaction settings
// record that holds the counters, and finding a stored transaction by code.
// Several tills may share one data folder: a code is claimed by creating its
// record file with create-new semantics, and a taken name moves on to the next
// number, so two tills never share a code. One thread at a time per call.
#ifndef ZENTIL_SALES_NUMBERING_H_
#define ZENTIL_SALES_NUMBERING_H_

#include <string>
#include <string_view>

#include "money/data_folder.h"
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

// Each returns the code whose (empty) record file it created, or "" when no
// file could be created (the counter is still advanced when a number was
// taken). Open the record with Record::NewWithKey(table, code): its first
// save fills the claimed file.
std::string NewSaleCode(const DataFolder& folder);
std::string NewRefundCode(const DataFolder& folder);
// With keep_counter the counter is left alone and "DFT" with the current
// number is returned without claiming a file (for laying out a sample).
std::string NewDraftCode(const DataFolder& folder, bool keep_counter = false);

// Opens `code` from Transactions, or from TransactionsDrafts when no sale has
// that code.
bool FindTransaction(const DataFolder& folder, const std::string& code, Record& record);

}  // namespace zentil

#endif  // ZENTIL_SALES_NUMBERING_H_
