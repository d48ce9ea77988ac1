/*
 * Loads the transaction settings into a form and saves the form back after checking it. The
 * settings cover the sale number and its prefix, the payment methods list, the card method and the
 * gift-card flag. MethodsOfList splits the comma-separated methods; CardMethodChoices offers them
 * plus "None", and SaveTransactionOptions checks each one. Saving returns the first problem as a
 * FieldError and writes nothing in that case.
 */
#include "sales/transaction_options.h"

#include "sales/numbering.h"
#include "store/record.h"

namespace zentil {
namespace {

constexpr char kMethodsField[] = "PaymentMethodsList";

// Outer spaces are ignored, a sign counts only as the first character, a '.' may appear anywhere,
// and at least one digit is needed. So " 12 " and "-3.5" are numbers, while "1-2", "1 2", "..."
// and "Cash" are not.
bool IsNumberEntry(const std::string& entry) {
  size_t start = entry.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  size_t end = entry.find_last_not_of(' ');
  bool digit = false;
  for (size_t i = start; i <= end; ++i) {
    char c = entry[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (!((c == '-' || c == '+') && i == start) && c != '.') {
      return false;
    }
  }
  return digit;
}

// The methods of a comma-separated list, in order, empty entries dropped.
std::vector<std::string> MethodsOfList(const std::string& payment_methods) {
  std::vector<std::string> methods;
  size_t start = 0;
  // The <= test lets the piece after the last comma through. An empty string gives one empty
  // piece, which is dropped, so the result is an empty list. Entries are not trimmed.
  while (start <= payment_methods.size()) {
    size_t comma = payment_methods.find(',', start);
    if (comma == std::string::npos) comma = payment_methods.size();
    std::string entry = payment_methods.substr(start, comma - start);
    if (!entry.empty()) methods.push_back(entry);
    start = comma + 1;
  }
  return methods;
}

}  // namespace

std::vector<std::string> CardMethodChoices(const std::string& payment_methods) {
  std::vector<std::string> choices = MethodsOfList(payment_methods);
  // "None" is always the last choice, even when the list is empty.
  choices.push_back("None");
  return choices;
}

TransactionOptionsForm LoadTransactionOptions(const std::string& folder) {
  Record settings;
  OpenTransactionSettings(folder, settings);
  TransactionOptionsForm form;
  // number_changed is left unset here, so saving a form that was only loaded keeps the stored
  // number.
  form.number = settings.GetInt(kNumberField, kDefaultSaleNumber);
  form.number_prefix = settings.GetShortText(kNumberPrefixField);
  form.payment_methods = settings.GetText(kPaymentMethodsListField, kDefaultPaymentMethods);
  form.card_method = settings.GetShortText(kPaymentMethodCCField, kDefaultCardMethod);
  form.allow_gift_cards = settings.GetFlag(kAllowGiftCardsField, false);
  return form;
}

std::optional<FieldError> SaveTransactionOptions(const std::string& folder,
                                                 const TransactionOptionsForm& form) {
  // The empty check comes before splitting, so a list left blank gets the "please enter" message
  // rather than the numbers message.
  if (form.payment_methods.empty()) {
    return FieldError{kMethodsField, "",
                      "Please enter payment methods separated by commas eg. Cash,Credit,Check"};
  }
  for (const std::string& entry : MethodsOfList(form.payment_methods)) {
    if (IsNumberEntry(entry)) {
      return FieldError{kMethodsField, "",
                        "Numbers not allowed. Please enter payment methods separated by commas "
                        "eg. Cash,Credit,Check"};
    }
  }
  // Codes become file names: a prefix the store would refuse as a key would
  // make every sale fail to store.
  if (!IsUsableNumberPrefix(form.number_prefix)) {
    return FieldError{kNumberPrefixField, "",
                      "The number prefix cannot contain \"/\", \"\\\" or control characters."};
  }
  Record settings;
  OpenTransactionSettings(folder, settings);
  // The stored number is overwritten only when the form marks it changed; otherwise it keeps
  // whatever the record holds.
  if (form.number_changed) settings.SetInt(kNumberField, form.number);
  settings.SetText(kPaymentMethodsListField, form.payment_methods);
  settings.SetText(kPaymentMethodCCField, form.card_method);
  settings.SetText(kNumberPrefixField, form.number_prefix);
  settings.SetFlag(kAllowGiftCardsField, form.allow_gift_cards);
  // A failed write is reported against the payment methods field.
  if (Status saved = settings.Flush(); !saved.ok())
    return FieldError{kMethodsField, "", SaveFailedText(saved)};
  return std::nullopt;
}

}  // namespace zentil
