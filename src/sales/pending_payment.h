// Gift-card debits of a payment that has no stored sale yet. A card is debited
// when its payment is added (so two tills cannot spend one balance), with a
// hold named after the payment's token on the card. The pending-payment record
// (table PendingPayments, keyed by the token) lists the cards and, just before
// the sale file appears, the sale's code; the stored sale carries the token.
// If the program dies before the sale is stored, the next start (or
// `zentilctl`) finds the record of a process that is gone and gives the held
// amounts back. Any thread; processes sharing the folder may run it at once.
#ifndef ZENTIL_SALES_PENDING_PAYMENT_H_
#define ZENTIL_SALES_PENDING_PAYMENT_H_

#include <string>

#include "money/business.h"

namespace zentil {

inline constexpr char kPendingPaymentsTable[] = "PendingPayments";
// The field of a stored sale that names the payment it was paid with.
inline constexpr char kPaymentTokenField[] = "PaymentToken";

// A token no other payment on any till will use.
std::string NewPaymentToken();

// Before a card of the payment is debited: the record lists `card` (written
// and synced). False when it could not be written (the card must not be
// debited then).
bool NotePendingCard(const std::string& folder, const std::string& token, const std::string& card);
// Before the sale file of the payment appears under `sale_code`.
bool NotePendingSale(const std::string& folder, const std::string& token,
                     const std::string& sale_code);
// The payment is over: the holds on its cards end, giving the amounts back
// when the sale was not `stored` (a sale found under the code noted for it
// counts as stored whatever the caller was told), and the record goes.
void FinishPendingPayment(const std::string& folder, const std::string& token, bool stored);

// Gives back the debits of payments whose process is gone and whose sale never
// arrived, with a log line per card, and clears the holds of those whose sale
// did. Records of live processes, and of other machines, are left alone.
// Returns how many payments were settled.
int RecoverPendingPayments(const Business& folder);

// What a start of the program (or of a zentilctl command that sells) does
// first: RecoverPendingPayments, then CompleteInterruptedSales, then the
// journal entries a kill left unwritten (RecoverJournal).
void RecoverInterruptedSales(const Business& folder);

}  // namespace zentil

#endif  // ZENTIL_SALES_PENDING_PAYMENT_H_
