// The "Transaction" option page: numbering and payment methods of
// Misc/Transaction as a form with its load, check and save. One thread.
#ifndef ZENTIL_SALES_TRANSACTION_OPTIONS_H_
#define ZENTIL_SALES_TRANSACTION_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/field_error.h"

namespace zentil {

struct TransactionOptionsForm {
  int number = 10000;
  bool number_changed = false;  // the page writes Number only when it was edited
  std::string number_prefix;
  std::string payment_methods;  // "Cash,Credit,Check"
  std::string card_method;      // one of the methods or "None"
  bool allow_gift_cards = false;
};

TransactionOptionsForm LoadTransactionOptions(const std::string& folder);
// The choices of the card method box: the listed methods, then "None".
std::vector<std::string> CardMethodChoices(const std::string& payment_methods);
// Checks the list, then stores the page; nothing is stored on a refusal.
std::optional<FieldError> SaveTransactionOptions(const std::string& folder,
                                                 const TransactionOptionsForm& form);

}  // namespace zentil

#endif  // ZENTIL_SALES_TRANSACTION_OPTIONS_H_
