#include "sample/sample_sale.h"

#include <algorithm>

#include "money/currency_format.h"
#include "money/money.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "sample/field_list.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

std::vector<RecordField> PaidSaleFields(Transaction sale, const TotalsContext& context,
                                        int currency_digits, std::time_t when) {
  sale.status = kStatusPaid;
  RecomputeTotals(sale, context);
  Money tendered = 0;
  for (const Payment& payment : sale.payments) tendered = AddSaturating(tendered, payment.amount);
  sale.change_given = std::max<Money>(0, SubtractSaturating(tendered, sale.totals.total));
  Record record;  // unbound: only a field list, so the payments are numbered from 1
  WriteTransactionFields(record, sale, context.taxes, currency_digits, when, sale.payments);
  return FieldListOf(record);
}

bool StorePaidSale(const std::string& folder, const Transaction& sale, std::time_t when) {
  if (sale.code.empty()) return false;
  // The currency first: on a folder's first use it writes the first-run
  // settings, the taxes among them, which the totals must then be taken with.
  const int currency_digits = LoadCurrencyFormat(folder).currency_digits;
  const TotalsContext context = LoadTotalsContext(folder);
  Record record;
  record.NewWithKey(TablePath(folder, kTransactionsTable), sale.code);
  SetFields(record, PaidSaleFields(sale, context, currency_digits, when));
  return record.Flush().ok();
}

}  // namespace zentil
