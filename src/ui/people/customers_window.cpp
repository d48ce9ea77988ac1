/*
 * Lists customers in a ListWindow, either to maintain them or, in picker mode, to return one.
 * Setup fixes the columns, the table read and whether the window is modal. The constructor gives
 * ListWindow a loader that turns ListCustomers rows into list rows. Add, edit and delete open
 * CustomerDialog or call DeleteCustomers, then Refill the list and reselect the affected key where
 * there is one. In picker mode, activation or Select stores the chosen key, emits CustomerPicked
 * and accepts, which ends the exec() in PickCustomer.
 */
#include "ui/people/customers_window.h"

#include "people/customer.h"
#include "store/table.h"
#include "ui/common/qt_text.h"
#include "ui/people/customer_dialog.h"

namespace zentil {
namespace {

ListWindowSetup Setup(CustomersWindow::Mode mode, const std::string& folder) {
  ListWindowSetup setup;
  setup.object_name = "CustomersWindow";
  setup.title = kCustomersWindowTitle;
  setup.size = QSize(560, 400);
  setup.list_name = "CustomersList";
  for (const CustomerColumn& c : CustomerColumns()) {
    setup.columns.push_back({Q(c.title), c.relative_width});
  }
  setup.table_folder = TablePath(folder, kCustomersTable);
  // Only the picker is modal, because PickCustomer waits on exec() for the choice.
  setup.modal = mode == CustomersWindow::Mode::kPicker;
  return setup;
}

}  // namespace

CustomersWindow::CustomersWindow(std::string folder, Prompter& prompter, Mode mode, QWidget* parent)
    : ListWindow(Setup(mode, folder), parent),
      folder_(std::move(folder)),
      prompter_(prompter),
      mode_(mode) {
  // The loader captures its own copy of the folder rather than this, so it holds no pointer into
  // the window.
  Start([folder = folder_] {
    std::vector<ListRow> rows;
    for (CustomerRow& row : ListCustomers(folder)) {
      rows.push_back(MakeListRow(std::move(row.key), std::move(row.columns)));
    }
    return rows;
  });
}

std::string CustomersWindow::PickCustomer(const std::string& folder, Prompter& prompter,
                                          QWidget* parent) {
  CustomersWindow window(folder, prompter, Mode::kPicker, parent);
  window.exec();
  // picked_key_ is set only by SelectSelected, so a picker closed without choosing returns "".
  return window.picked_key();
}

void CustomersWindow::Activate() {
  if (mode_ == Mode::kPicker) {
    SelectSelected();
  } else {
    EditSelected();
  }
}

QMenu* CustomersWindow::BuildContextMenu(QWidget* parent) {
  // Which entries are enabled comes from the number of selected rows and whether this window is
  // the picker.
  const CustomersMenu state = CustomersMenuState(SelectedKeys().size(), mode_ == Mode::kPicker);
  auto* menu = new QMenu(parent);
  menu->setObjectName("CustomersMenu");
  if (mode_ == Mode::kPicker) {
    menu->addAction("Select", this, &CustomersWindow::SelectSelected)->setEnabled(state.select);
  }
  menu->addAction("Add New Customer", this, &CustomersWindow::AddCustomer)->setEnabled(state.add);
  menu->addAction("Delete", this, &CustomersWindow::DeleteSelected)->setEnabled(state.remove);
  menu->addAction("Edit", this, &CustomersWindow::EditSelected)->setEnabled(state.edit);
  return menu;
}

void CustomersWindow::AddCustomer() {
  CustomerDialog dialog(folder_, "", this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  SelectKey(dialog.saved_key());
}

void CustomersWindow::DeleteSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  // With nothing selected no delete is attempted and the list is not refilled.
  if (keys.empty()) return;
  DeleteCustomers(folder_, keys, prompter_);
  Refill();
}

void CustomersWindow::EditSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  // Editing needs exactly one selected row; zero or several rows do nothing.
  if (keys.size() != 1) return;
  CustomerDialog dialog(folder_, keys.front(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  // Refill rebuilds the rows, so the edited customer is found again by its key.
  SelectKey(keys.front());
}

void CustomersWindow::SelectSelected() {
  const std::vector<std::string> keys = SelectedKeys();
  // The same rule that enables the Select menu entry is checked again here, because Activate
  // reaches this method without going through the menu.
  if (mode_ != Mode::kPicker || !CustomersMenuState(keys.size(), true).select) return;
  picked_key_ = keys.front();
  emit CustomerPicked(Q(picked_key_));
  accept();
}

}  // namespace zentil
