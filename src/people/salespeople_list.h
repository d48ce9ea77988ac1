// The salespeople window's engine: its rows with search, the enabled state of
// its context menu, and the delete, edit-rights, e-mail and telephone
// commands with their messages. User-interface thread.
#ifndef ZENTIL_PEOPLE_SALESPEOPLE_LIST_H_
#define ZENTIL_PEOPLE_SALESPEOPLE_LIST_H_

#include <string>
#include <vector>

#include "people/mail_sender.h"
#include "people/privileges.h"
#include "platform/prompter.h"

namespace zentil {

inline constexpr char kSalespeopleWindowTitle[] = "Zentil Point of Sale Software Salespeople";

struct SalespeopleColumn {
  std::string title;
  int relative_width;
};
// "Last Name" (17), "First Name" (16), "Phone" (16).
std::vector<SalespeopleColumn> SalespeopleColumns();

struct SalespersonRow {
  std::vector<std::string> columns;  // last name, first name, phone
  std::string key;
  bool root = false;
  // The lowered first name, last name and phone, one a line: the text the
  // search looks in.
  std::string search_key;
};

// The search text as kept: A-Z lowered, everything else as typed.
std::string SalespeopleSearchText(const std::string& typed);

// The rows for `actor` (none unless logged on), filtered by `search` (already
// lowered): a row is kept when its search key contains it. Sorted by last name, then first name
// (ignoring case), then key.
std::vector<SalespersonRow> ListSalespeople(const std::string& folder, const StaffActor& actor,
                                            const std::string& search);

struct SalespeopleMenu {
  bool select = false;  // picker mode only
  bool add = false;
  bool remove = false;
  bool edit = false;
  bool email = false;
  bool telephone = false;
  bool import_csv = false;
};

// The context menu's enabled items for the selected rows.
SalespeopleMenu SalespeopleMenuState(const StaffActor& actor,
                                     const std::vector<SalespersonRow>& selected, bool picker);

// Delete: asks once for the selected rows that are neither Root nor the actor,
// removes their records on "Delete". Returns how many were removed.
int DeleteSalespeople(const std::string& folder, const StaffActor& actor,
                      const std::vector<std::string>& keys, Prompter& prompter);

// Edit: whether the actor may open the dialog on `key` now.
bool MayEditSalesperson(const std::string& folder, const StaffActor& actor, const std::string& key);

// "E&mail Salesperson...": nothing for the actor itself; a box when no
// address is set or the mail program cannot be started.
void EmailSalesperson(const std::string& folder, const StaffActor& actor, const std::string& key,
                      Prompter& prompter, MailClientLauncher& launcher);

// "&Telephone Salesperson...": a box for the actor itself (or nobody logged
// on) and when no number is set; otherwise the number goes to `dialer`
// (nullptr: no dialling facility). Returns whether a number was handed over.
bool TelephoneSalesperson(const std::string& folder, const StaffActor& actor,
                          const std::string& key, Prompter& prompter, PhoneDialer* dialer);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_SALESPEOPLE_LIST_H_
