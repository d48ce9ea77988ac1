// The sale in memory: what the sales screen edits, what the totals are
// computed over and what is written to and read from a transaction record.
// Plain data; one thread at a time.
#ifndef ZENTIL_SALES_TRANSACTION_H_
#define ZENTIL_SALES_TRANSACTION_H_

#include <array>
#include <string>
#include <vector>

#include "money/money.h"

namespace zentil {

// One line of a sale: an item line, or a coupon line when `type` begins with
// "COUPON".
struct SaleLine {
  std::string code;
  std::string description;
  double quantity = 1.0;
  Money unit_value = 0;  // item lines: unit price before discount
  // Item lines: a percentage (as shown, two decimals) or an amount off each
  // unit. Coupon lines: the coupon's percentage or its amount.
  bool discount_is_amount = false;
  double discount_percent = 0.0;
  Money discount_amount = 0;
  std::string tax_name;  // item lines: "" (default tax), "None" or a tax name
  std::string type;      // "" for item lines, "COUPON" for coupons
  Money line_total = 0;  // item lines; set by the totals

  bool IsCoupon() const;
};

struct Payment {
  std::string method;
  std::string reference;
  Money amount = 0;
  std::string gift_card_code;  // "Gift Card" payments
};

struct TransactionTotals {
  Money sub_total = 0;
  Money coupon_savings = 0;
  std::array<Money, 3> tax = {0, 0, 0};
  Money shipping = 0;
  Money total = 0;

  bool operator==(const TransactionTotals&) const = default;
};

// What a completed payment dialog hands over.
struct PaymentOutcome {
  std::vector<Payment> payments;
  Money change = 0;
  Money rounding = 0;  // RoundingAmt
  // Names the gift-card holds of the payment (see sales/pending_payment.h);
  // the stored sale carries it.
  std::string token;
};

struct Transaction {
  std::string code;  // "" until stored
  int status = 0;    // 0 new, 1 paid, 2 draft
  std::string date;  // of the stored record
  std::string time;
  std::string salesperson_key;
  std::string salesperson_name;
  std::string customer_key;
  std::vector<SaleLine> lines;
  std::vector<Payment> payments;  // payments already stored with the sale
  Money shipping = 0;
  Money change_given = 0;
  Money rounding_amount = 0;
  bool tax_inclusive = false;  // as stored; the settings decide for a new sale
  TransactionTotals totals;
  // The draft this new sale was opened from. The draft stays stored until
  // the sale is paid, saved as a draft again or voided by the salesperson,
  // so an end of the program meanwhile loses no parked sale.
  std::string opened_draft;

  bool HasLines() const { return !lines.empty(); }
};

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_H_
