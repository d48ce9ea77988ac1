/*
 * Builds the salespeople window's rows from AllStaff, filters and sorts them, and derives the
 * context menu from MayPerform for the selected rows. The delete, edit, e-mail and telephone
 * commands check rights again against the Staff table before acting, rather than relying on the
 * menu state that was shown. Problems are reported through the Prompter.
 */
#include "people/salespeople_list.h"

#include <algorithm>

#include "people/staff.h"
#include "platform/text.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

namespace {}  // namespace

std::vector<SalespeopleColumn> SalespeopleColumns() {
  return {{"Last Name", 17}, {"First Name", 16}, {"Phone", 16}};
}

std::string SalespeopleSearchText(const std::string& typed) { return LowerAscii(typed); }

std::vector<SalespersonRow> ListSalespeople(const std::string& folder, const StaffActor& actor,
                                            const std::string& search) {
  std::vector<SalespersonRow> rows;
  if (!actor.logged_on()) return rows;
  for (const StaffMember& m : AllStaff(folder)) {
    // Fields are joined by '\n', so a search without a newline cannot match across two fields:
    // "nsm" does not match across "ann" and "smith".
    std::string search_key =
        LowerAscii(m.first_name) + '\n' + LowerAscii(m.last_name) + '\n' + LowerAscii(m.phone);
    // The search is not lowered here, so "SMI" finds nothing; callers pass text from
    // SalespeopleSearchText. An empty search keeps every row.
    if (!search.empty() && search_key.find(search) == std::string::npos) continue;
    rows.push_back({{m.last_name, m.first_name, m.phone}, m.key, m.root, std::move(search_key)});
  }
  std::sort(rows.begin(), rows.end(), [](const SalespersonRow& a, const SalespersonRow& b) {
    if (int c = CompareIgnoringCase(a.columns[0], b.columns[0]); c != 0) return c < 0;
    if (int c = CompareIgnoringCase(a.columns[1], b.columns[1]); c != 0) return c < 0;
    // Keys are decimal numbers: shorter is smaller.
    if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
    // With equal lengths, text order is numeric order; by length alone, key "9" has already sorted
    // before "10".
    return a.key < b.key;
  });
  return rows;
}

SalespeopleMenu SalespeopleMenuState(const StaffActor& actor,
                                     const std::vector<SalespersonRow>& selected, bool picker) {
  SalespeopleMenu menu;
  menu.add = MayPerform(actor, StaffAction::kAddSalesperson);
  menu.import_csv = MayPerform(actor, StaffAction::kImportSalespeople);
  // Aimed items need exactly one selected row; with none selected, only add and import can be
  // enabled.
  if (selected.size() == 1) {
    const StaffTarget target{selected[0].key, selected[0].root};
    menu.select = picker && MayPerform(actor, StaffAction::kPickSalesperson, target);
    menu.remove = MayPerform(actor, StaffAction::kDeleteSalesperson, target);
    menu.edit = MayPerform(actor, StaffAction::kEditSalesperson, target);
    menu.email = MayPerform(actor, StaffAction::kEmailSalesperson, target);
    menu.telephone = MayPerform(actor, StaffAction::kTelephoneSalesperson, target);
  } else if (selected.size() > 1) {
    // For several rows only administrators get Delete; which of those rows may actually go is
    // settled in DeleteSalespeople.
    menu.remove = actor.administrator();
  }
  return menu;
}

int DeleteSalespeople(const std::string& folder, const StaffActor& actor,
                      const std::vector<std::string>& keys, Prompter& prompter) {
  if (!actor.administrator()) return 0;
  std::vector<std::string> doomed;
  for (const std::string& key : keys) {
    // Root and the administrator's own record are read from the table, not
    // trusted from the rows.
    if (key.empty() || key == actor.key || IsRootStaff(folder, key)) continue;
    // Skipped keys and repeats are dropped before asking, so no question is shown when nothing
    // would be deleted, and a key listed twice is removed once.
    if (std::find(doomed.begin(), doomed.end(), key) == doomed.end()) doomed.push_back(key);
  }
  if (doomed.empty()) return 0;
  // Any answer but index 0, "Delete", cancels with nothing removed, and that includes a closed
  // box.
  if (prompter.Ask("Delete salespeople",
                   "Are you sure you want to delete the selected salespeople?",
                   {"Delete", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return 0;
  }
  const std::string table = TablePath(folder, kStaffTable);
  int removed = 0;
  for (const std::string& key : doomed) {
    // A failed removal is not reported; it only lowers the returned count.
    if (Record::Remove(table, key)) ++removed;
  }
  return removed;
}

bool MayEditSalesperson(const std::string& folder, const StaffActor& actor,
                        const std::string& key) {
  StaffMember m;
  // An unknown key gives false, and the Root flag comes from the table, not from a row.
  if (!LoadStaffMember(folder, key, &m)) return false;
  return MayPerform(actor, StaffAction::kEditSalesperson, {key, m.root});
}

void EmailSalesperson(const std::string& folder, const StaffActor& actor, const std::string& key,
                      Prompter& prompter, MailClientLauncher& launcher) {
  StaffMember m;
  // A missing record or a refused right, such as the actor's own row, returns without any box.
  if (!LoadStaffMember(folder, key, &m) ||
      !MayPerform(actor, StaffAction::kEmailSalesperson, {key, m.root})) {
    return;
  }
  if (m.email.empty()) {
    prompter.Tell("No Email Address",
                  "This salesperson has not had an email address set. Please click Edit and "
                  "enter the email address for this salesperson.",
                  PromptIcon::kInformation);
    return;
  }
  if (!launcher.OpenNewMessage(m.email)) {
    prompter.Tell("Email Client Program Not Found",
                  "Unable to launch email client program. Please install and configure a default "
                  "email program.",
                  PromptIcon::kWarning);
  }
}

bool TelephoneSalesperson(const std::string& folder, const StaffActor& actor,
                          const std::string& key, Prompter& prompter, PhoneDialer* dialer) {
  // Root does not matter for this action, so the right is checked before the record is loaded,
  // with Root passed as false.
  if (!MayPerform(actor, StaffAction::kTelephoneSalesperson, {key, false})) {
    prompter.Tell("Telephone call failed",
                  "You cannot call yourself, or you do not have privilege to make this call.",
                  PromptIcon::kWarning);
    return false;
  }
  StaffMember m;
  // A missing record is reported the same way as a missing number.
  if (!LoadStaffMember(folder, key, &m) || m.phone.empty()) {
    prompter.Tell("No Phone Number",
                  "This salesperson has not had a phone number set. Please click Edit and enter "
                  "the phone number for this salesperson.",
                  PromptIcon::kInformation);
    return false;
  }
  // A missing dialler or a failed Dial returns false without a message.
  return dialer != nullptr && dialer->Dial(m.phone);
}

}  // namespace zentil
