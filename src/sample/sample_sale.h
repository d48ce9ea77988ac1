// A paid sale of a sample shop (tests, benchmarks, screenshots), written as
// the sales screen writes one: its totals come from the sale arithmetic, never
// from the caller. Only the sale record is written: no journal, stock queue or
// usage dates. One thread at a time.
#ifndef ZENTIL_SAMPLE_SAMPLE_SALE_H_
#define ZENTIL_SAMPLE_SAMPLE_SALE_H_

#include <ctime>
#include <string>
#include <vector>

#include "sales/totals.h"
#include "sales/transaction.h"
#include "store/field_codec.h"

namespace zentil {

// The fields of `sale` paid at `when` with `sale.payments`: Status paid, the
// line totals and totals computed over `context`, the payments, and as change
// what they tender beyond the total.
std::vector<RecordField> PaidSaleFields(Transaction sale, const TotalsContext& context,
                                        int currency_digits, std::time_t when);

// Stores PaidSaleFields under `sale.code` in the folder's Transactions, with
// the folder's tax, rounding and currency settings; fields of a record already
// there that the sale does not set stay. False when the sale has no code or
// the write failed.
bool StorePaidSale(const std::string& folder, const Transaction& sale, std::time_t when);

}  // namespace zentil

#endif  // ZENTIL_SAMPLE_SAMPLE_SALE_H_
