/*
 * Shows salespeople in a searchable ListWindow, to maintain them or, in picker mode, to return
 * one. MakeLoader binds copies of the folder and the logged-on actor, so the rows listed depend on
 * who is looking. Each row's tag marks the root account. Most actions check the engine's rights
 * for actor_ first. A successful add, edit, delete or import calls Reload, which re-reads actor_,
 * installs a fresh loader and refills the list. In picker mode, the chosen key and display name
 * are stored, SalespersonPicked is emitted, and the dialog accepts.
 */
#include "ui/people/salespeople_window.h"

#include "people/staff.h"
#include "store/table.h"
#include "ui/common/qt_text.h"
#include "ui/people/salesperson_dialog.h"

namespace zentil {
namespace {

ListWindowSetup Setup(SalespeopleWindow::Mode mode, const std::string& folder) {
  ListWindowSetup setup;
  setup.object_name = "SalespeopleWindow";
  setup.title = kSalespeopleWindowTitle;
  setup.size = QSize(560, 420);
  setup.find_label = "Find SalesPerson:";
  setup.search_name = "FindSalesperson";
  setup.list_name = "SalespeopleList";
  for (const SalespeopleColumn& c : SalespeopleColumns()) {
    setup.columns.push_back({Q(c.title), c.relative_width});
  }
  setup.table_folder = TablePath(folder, kStaffTable);
  // Only the picker runs modally, so a caller can wait on exec() for the choice.
  setup.modal = mode == SalespeopleWindow::Mode::kPicker;
  return setup;
}

ListWindow::Loader MakeLoader(const std::string& folder, const StaffActor& actor) {
  // The lambda holds copies of folder and actor, so it keeps listing for the actor it was made
  // with; Reload builds a new one after actor_ changes.
  return [folder, actor] {
    std::vector<ListRow> rows;
    for (SalespersonRow& row : ListSalespeople(folder, actor, "")) {
      // Tag 1 marks the root account and 0 any other row; SelectedRows turns the tag back into the
      // root flag.
      ListRow& shown = rows.emplace_back(
          MakeListRow(std::move(row.key), std::move(row.columns), row.root ? 1 : 0));
      shown.search_key = std::move(row.search_key);
    }
    return rows;
  };
}

}  // namespace

SalespeopleWindow::SalespeopleWindow(std::string folder, const StaffActor& actor,
                                     Prompter& prompter, MailClientLauncher& mail,
                                     PhoneDialer* dialer, Mode mode, QWidget* parent)
    : ListWindow(Setup(mode, folder), parent),
      folder_(std::move(folder)),
      actor_(actor),
      prompter_(prompter),
      mail_(mail),
      dialer_(dialer),
      mode_(mode) {
  // The second callback passes the typed search text through SalespeopleSearchText before
  // ListWindow uses it.
  Start(MakeLoader(folder_, actor_),
        [](const QString& typed) { return SalespeopleSearchText(S(typed)); });
}

void SalespeopleWindow::Activate() {
  if (mode_ == Mode::kPicker) {
    SelectSelected();
  } else {
    EditSelected();
  }
}

std::vector<SalespersonRow> SalespeopleWindow::SelectedRows() const {
  std::vector<SalespersonRow> selected;
  for (const std::string& key : SelectedKeys()) {
    // Rows are rebuilt from what the list shows rather than reread from the store, so the menu
    // rules judge exactly the displayed rows.
    const ListRow& row = model()->RowAt(model()->RowOfKey(key));
    selected.push_back({row.cells, row.key, row.tag != 0, row.search_key});
  }
  return selected;
}

QMenu* SalespeopleWindow::BuildContextMenu(QWidget* parent) {
  const SalespeopleMenu state =
      SalespeopleMenuState(actor_, SelectedRows(), mode_ == Mode::kPicker);
  auto* menu = new QMenu(parent);
  menu->setObjectName("SalespeopleMenu");
  if (mode_ == Mode::kPicker) {
    menu->addAction("&Select Salesperson", this, &SalespeopleWindow::SelectSelected)
        ->setEnabled(state.select);
  }
  menu->addAction("&Add New Salesperson...", this, &SalespeopleWindow::AddSalesperson)
      ->setEnabled(state.add);
  menu->addAction("&Delete this Salesperson...", this, &SalespeopleWindow::DeleteSelected)
      ->setEnabled(state.remove);
  menu->addAction("&Edit this Salesperson...", this, &SalespeopleWindow::EditSelected)
      ->setEnabled(state.edit);
  menu->addSeparator();
  menu->addAction("E&mail Salesperson...", this, &SalespeopleWindow::EmailSelected)
      ->setEnabled(state.email);
  menu->addAction("&Telephone Salesperson...", this, &SalespeopleWindow::TelephoneSelected)
      ->setEnabled(state.telephone);
  menu->addSeparator();
  // This entry is enabled only when the engine allows an import and an importer has been set; only
  // an import that reports success triggers Reload.
  menu->addAction("Import Salespeople from CSV...", this,
                  [this] {
                    if (importer_ && importer_(this)) Reload();
                  })
      ->setEnabled(state.import_csv && static_cast<bool>(importer_));
  return menu;
}

// Reads the logged-on salesperson again (an edit may have changed its level)
// and then the rows it may see.
void SalespeopleWindow::Reload() {
  const StaffActor before = actor_;
  // The actor is read again by its key, so a changed level or rights take effect for every later
  // check in this window.
  actor_ = CurrentStaff(folder_, actor_.key);
  SetLoader(MakeLoader(folder_, actor_));
  Refill();
  // ActorChanged fires only when the level actually differs; for example, an administrator who
  // saved itself as a salesperson.
  if (actor_.level != before.level) emit ActorChanged();
}

void SalespeopleWindow::AddSalesperson() {
  // Without the right to add, the call returns silently and no dialog opens.
  if (!MayPerform(actor_, StaffAction::kAddSalesperson)) return;
  SalespersonDialog dialog(folder_, "", actor_, prompter_, mail_, dialer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  Reload();
  SelectKey(dialog.saved_key());
  emit SalespersonAdded();
}

void SalespeopleWindow::DeleteSelected() {
  std::vector<std::string> keys = SelectedKeys();
  if (keys.empty()) return;
  // Reloads only when the engine reports at least one salesperson deleted; a refused or cancelled
  // delete leaves the list unchanged.
  if (DeleteSalespeople(folder_, actor_, keys, prompter_) > 0) Reload();
}

void SalespeopleWindow::EditSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  // Editing needs exactly one selected row and the engine's permission for that salesperson.
  if (keys.size() != 1 || !MayEditSalesperson(folder_, actor_, keys.front())) return;
  SalespersonDialog dialog(folder_, keys.front(), actor_, prompter_, mail_, dialer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // An administrator who demoted itself loses its rights at once.
  Reload();
  SelectKey(keys.front());
}

void SalespeopleWindow::EmailSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  // E-mail and telephone act on exactly one selection; dialer_ is passed on as is, null included.
  if (keys.size() != 1) return;
  EmailSalesperson(folder_, actor_, keys.front(), prompter_, mail_);
}

void SalespeopleWindow::TelephoneSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  if (keys.size() != 1) return;
  TelephoneSalesperson(folder_, actor_, keys.front(), prompter_, dialer_);
}

void SalespeopleWindow::SelectSelected() {
  const std::vector<SalespersonRow> selected = SelectedRows();
  if (mode_ != Mode::kPicker || selected.size() != 1) return;
  // The pick rule is given the chosen row's key and root flag, so the answer can depend on which
  // account is picked.
  if (!MayPerform(actor_, StaffAction::kPickSalesperson,
                  {selected.front().key, selected.front().root})) {
    return;
  }
  picked_key_ = selected.front().key;
  // The display name is read from the store by key rather than taken from the row's cells.
  picked_name_ = StaffDisplayName(folder_, picked_key_);
  emit SalespersonPicked(Q(picked_key_), Q(picked_name_));
  accept();
}

}  // namespace zentil
