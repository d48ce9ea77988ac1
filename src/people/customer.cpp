/*
 * Reads, lists, deletes and saves records of a folder's Customers table. LoadCustomer and
 * ListCustomers skip records whose Deleted flag is set or missing, while OpenCustomerDialog reads
 * any record it can open. SaveCustomer checks the form before touching the store.
 */
#include "people/customer.h"

#include <algorithm>

#include "people/email_address.h"
#include "people/staff.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {

namespace {

std::string CustomersTable(const std::string& folder) { return TablePath(folder, kCustomersTable); }

// A record without the Deleted field counts as deleted.
bool IsLive(const Record& record) { return !record.GetFlag(kCustomerDeletedField, true); }

Customer ReadCustomer(const Record& record) {
  Customer c;
  c.key = record.key();
  c.first_name = record.GetText(kCustomerFirstNameField);
  c.last_name = record.GetText(kCustomerLastNameField);
  c.address = record.GetText(kCustomerAddressField);
  c.phone = record.GetText(kCustomerPhoneField);
  c.email = record.GetText(kCustomerEmailField);
  return c;
}

// Shorter keys sort first and equal lengths compare as strings, so digit keys order numerically:
// "9" comes before "10".
bool KeyLess(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

std::optional<Customer> LoadCustomer(const std::string& folder, const std::string& key) {
  Record record;
  if (key.empty() || !record.Open(CustomersTable(folder), key) || !IsLive(record)) {
    return std::nullopt;
  }
  return ReadCustomer(record);
}

std::string CustomerDisplayName(const std::string& folder, const std::string& key) {
  const std::optional<Customer> c = LoadCustomer(folder, key);
  return c ? PersonDisplayName(c->first_name, c->last_name) : std::string();
}

std::vector<CustomerColumn> CustomerColumns() { return {{"Customer", 30}, {"Email", 15}}; }

std::vector<CustomerRow> ListCustomers(const std::string& folder) {
  std::vector<CustomerRow> rows;
  Record record;
  RecordEnumerator walk(CustomersTable(folder), record);
  while (walk.Next()) {
    if (!IsLive(record)) continue;
    const Customer c = ReadCustomer(record);
    rows.push_back({{PersonDisplayName(c.first_name, c.last_name), c.email}, c.key});
  }
  // Ties in display text ignoring case fall back to KeyLess, so two customers with the same name
  // keep the same order between calls.
  std::sort(rows.begin(), rows.end(), [](const CustomerRow& a, const CustomerRow& b) {
    const int c = CompareIgnoringCase(a.columns[0], b.columns[0]);
    return c != 0 ? c < 0 : KeyLess(a.key, b.key);
  });
  return rows;
}

CustomersMenu CustomersMenuState(size_t selected_rows, bool picker) {
  CustomersMenu menu;
  // Select is offered only when the window was opened to pick one customer.
  menu.select = picker && selected_rows == 1;
  menu.add = true;
  menu.remove = selected_rows >= 1;
  menu.edit = selected_rows == 1;
  return menu;
}

int DeleteCustomers(const std::string& folder, const std::vector<std::string>& keys,
                    Prompter& prompter) {
  if (keys.empty()) return 0;
  // Answer 0 is "Delete". Anything else removes nothing and returns 0.
  if (prompter.Ask("Delete Customer", "Are you sure you want to delete the selected customer(s)?",
                   {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return 0;
  }
  const std::string table = CustomersTable(folder);
  int removed = 0;
  for (const std::string& key : keys) {
    // A key whose removal fails is skipped without stopping the loop, so the count can be below
    // keys.size().
    if (Record::Remove(table, key)) ++removed;
  }
  return removed;
}

CustomerForm OpenCustomerDialog(const std::string& folder, const std::string& key) {
  CustomerForm form;
  Record record;
  // Unlike LoadCustomer, this does not check Deleted, so a record marked deleted still fills the
  // form.
  if (key.empty() || !record.Open(CustomersTable(folder), key)) return form;
  const Customer c = ReadCustomer(record);
  form.first_name = c.first_name;
  form.last_name = c.last_name;
  form.address = c.address;
  form.phone = c.phone;
  form.email = c.email;
  return form;
}

std::optional<FieldError> SaveCustomer(const std::string& folder, const std::string& key,
                                       const CustomerForm& form, std::string* saved_key) {
  // The trimmed e-mail is both checked and stored. The other fields are stored as typed.
  const std::string email = Trim(form.email);
  if (!email.empty() && !IsValidEmailList(email)) {
    return FieldError{kCustEmailField, "", "Enter valid email."};
  }
  // An address or a telephone number alone does not name a customer.
  if (form.first_name.empty() && form.last_name.empty() && email.empty()) {
    return FieldError{kCustFirstNameField, "", "Enter information about this customer."};
  }
  Record record;
  if (!key.empty()) {
    // When the existing record cannot be opened, nothing is written and no error is returned, so
    // the caller sees success and *saved_key is left unchanged.
    if (!record.Open(CustomersTable(folder), key)) return std::nullopt;
  } else {
    record.New(CustomersTable(folder));
  }
  record.SetText(kCustomerFirstNameField, form.first_name);
  record.SetText(kCustomerLastNameField, form.last_name);
  record.SetText(kCustomerAddressField, form.address);
  record.SetText(kCustomerPhoneField, form.phone);
  record.SetText(kCustomerEmailField, email);
  // Only new records get Deleted "0". Without it, IsLive would treat the new customer as deleted.
  // Edits keep whatever value is stored.
  if (key.empty()) record.SetText(kCustomerDeletedField, "0");
  if (Status saved = record.Flush(); !saved.ok())
    return FieldError{kCustFirstNameField, "", SaveFailedText(saved)};
  if (saved_key != nullptr) *saved_key = record.key();
  record.Close();
  return std::nullopt;
}

}  // namespace zentil
