// Customers (table Customers): the record with its Deleted rule, the customers
// window's rows and menu, its delete, and the "Add/Edit Customer" dialog's
// load, checks and save. User-interface thread.
#ifndef ZENTIL_PEOPLE_CUSTOMER_H_
#define ZENTIL_PEOPLE_CUSTOMER_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/field_error.h"
#include "platform/prompter.h"

namespace zentil {

// Customers record fields, as the data folder stores them.
inline constexpr char kCustomerFirstNameField[] = "FirstName";
inline constexpr char kCustomerLastNameField[] = "LastName";
inline constexpr char kCustomerAddressField[] = "Address";
inline constexpr char kCustomerPhoneField[] = "Phone";
inline constexpr char kCustomerEmailField[] = "Email";
// "0" when created; a record without it counts as deleted.
inline constexpr char kCustomerDeletedField[] = "Deleted";

inline constexpr char kCustomersWindowTitle[] = "Zentil Point of Sale Software Customers";
inline constexpr char kAddCustomerTitle[] = "Add New Customer";
inline constexpr char kEditCustomerTitle[] = "Edit Customer";

struct Customer {
  std::string key;
  std::string first_name;
  std::string last_name;
  std::string address;
  std::string phone;
  std::string email;
};

// The customer with `key` when its record exists and is not deleted.
std::optional<Customer> LoadCustomer(const std::string& folder, const std::string& key);
// "%s %s" of the customer, "" when it does not exist.
std::string CustomerDisplayName(const std::string& folder, const std::string& key);

struct CustomerRow {
  std::vector<std::string> columns;  // "Customer" (display text), "Email"
  std::string key;
};
struct CustomerColumn {
  std::string title;
  int relative_width;
};
// "Customer" (30), "Email" (15).
std::vector<CustomerColumn> CustomerColumns();
// Every customer that is not deleted, sorted by display text ignoring case, then key.
std::vector<CustomerRow> ListCustomers(const std::string& folder);

struct CustomersMenu {
  bool select = false;  // picker mode, exactly one row
  bool add = true;
  bool remove = false;  // at least one row
  bool edit = false;    // exactly one row
};
CustomersMenu CustomersMenuState(size_t selected_rows, bool picker);

// "Delete": one question for all selected rows; on "Delete" their record files
// are removed. Returns how many were removed.
int DeleteCustomers(const std::string& folder, const std::vector<std::string>& keys,
                    Prompter& prompter);

// The dialog.
inline constexpr char kCustFirstNameField[] = "FirstName";
inline constexpr char kCustEmailField[] = "Email";

struct CustomerForm {
  std::string first_name;
  std::string last_name;
  std::string address;
  std::string phone;
  std::string email;
};
// The five fields of the record with `key` (empty fields when it cannot be read).
CustomerForm OpenCustomerDialog(const std::string& folder, const std::string& key);
// "Add": the checks, then the write. `key` "" adds a new customer and stores
// its key in `*saved_key`. Nothing is written on an error.
std::optional<FieldError> SaveCustomer(const std::string& folder, const std::string& key,
                                       const CustomerForm& form, std::string* saved_key = nullptr);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_CUSTOMER_H_
