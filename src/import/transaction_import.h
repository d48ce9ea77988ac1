// Recording finished sales handed over by another program as an XML file
// (`zentil --createtransaction FILE`, the request socket, `zentilctl
// import-transactions FILE`). Each <transaction> is built as a draft and
// turned into a paid sale when it has no error; unknown item codes join the
// catalogue. The file is outside input: it is read with a size cap, parsed
// without document types (so no entity is ever expanded or fetched), and
// every value is checked before it is used. User-interface thread, or the
// one thread of zentilctl.
#ifndef ZENTIL_IMPORT_TRANSACTION_IMPORT_H_
#define ZENTIL_IMPORT_TRANSACTION_IMPORT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "money/business.h"
#include "money/money.h"
#include "platform/prompter.h"

namespace zentil {

inline constexpr char kImportErrorTitle[] = "Transaction Import Error";
// Files above this size are refused as too large to load.
inline constexpr size_t kMaxImportFileBytes = 64u << 20;

struct ImportResult {
  std::vector<std::string> recorded;  // new sale codes in document order
  std::vector<std::string> drafts;    // draft codes left as drafts
  bool failed = false;
  std::string error_text;  // the text of the one error box, "" without error
};

// Called with each new sale code as it is recorded; the desktop shows the
// transaction window and returns when it is closed.
using ShowRecordedSale = std::function<void(const std::string& code)>;

// Imports `path` into the business. On error the box titled "Transaction
// Import Error" is shown through `prompter` when it is given.
ImportResult ImportTransactions(const Business& folder, const std::string& path, Prompter* prompter,
                                const ShowRecordedSale& show = nullptr);

// The number rule of the file: after trimming blanks an optional sign, any
// number of '.', then a digit; the value is the longest leading decimal
// number ("3x" is 3). nullopt when the text is not a number by that rule.
std::optional<double> ParseImportNumber(std::string_view text);

// An amount in whole currency units by the same rule, read exactly from its
// decimal digits and rounded half away from zero to minor units of
// `currency_digits` places (1.005 -> 101, -12.50 -> -1250). Magnitudes beyond
// the 64-bit range saturate.
std::optional<Money> ParseImportAmount(std::string_view text, int currency_digits);

}  // namespace zentil

#endif  // ZENTIL_IMPORT_TRANSACTION_IMPORT_H_
