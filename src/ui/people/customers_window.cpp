#include "ui/people/customers_window.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "people/customer.h"
#include "ui/app/proportional_columns.h"
#include "ui/common/list_helpers.h"
#include "ui/common/qt_text.h"
#include "ui/people/customer_dialog.h"

namespace zentil {
namespace {

void SetColumns(QTreeWidget* list) {
  std::vector<ListColumn> columns;
  for (const CustomerColumn& c : CustomerColumns()) {
    columns.push_back({Q(c.title), c.relative_width});
  }
  KeepProportionalColumns(list, columns);
}

}  // namespace

CustomersWindow::CustomersWindow(std::string folder, Prompter& prompter, Mode mode, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), prompter_(prompter), mode_(mode) {
  setObjectName("CustomersWindow");
  setWindowTitle(kCustomersWindowTitle);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setModal(mode_ == Mode::kPicker);
  resize(560, 400);

  list_ = BuildListWindowBody(this, "", "", "CustomersList").list;
  SetColumns(list_);

  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (mode_ == Mode::kPicker) {
      SelectSelected();
    } else {
      EditSelected();
    }
  });
  connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = BuildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  Refill();
}

std::string CustomersWindow::PickCustomer(const std::string& folder, Prompter& prompter,
                                          QWidget* parent) {
  CustomersWindow window(folder, prompter, Mode::kPicker, parent);
  window.exec();
  return window.picked_key();
}

void CustomersWindow::Refill() {
  std::vector<ListRow> rows;
  for (const CustomerRow& row : ListCustomers(folder_)) rows.push_back({row.key, row.columns});
  FillList(list_, rows);
}

void CustomersWindow::SelectKey(const std::string& key) {
  list_->clearSelection();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toString() == Q(key)) {
      item->setSelected(true);
      list_->setCurrentItem(item);
    }
  }
}

QMenu* CustomersWindow::BuildContextMenu(QWidget* parent) {
  const CustomersMenu state =
      CustomersMenuState(SelectedKeys(list_).size(), mode_ == Mode::kPicker);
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
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.empty()) return;
  DeleteCustomers(folder_, keys, prompter_);
  Refill();
}

void CustomersWindow::EditSelected() {
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.size() != 1) return;
  CustomerDialog dialog(folder_, keys.front(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  SelectKey(keys.front());
}

void CustomersWindow::SelectSelected() {
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (mode_ != Mode::kPicker || !CustomersMenuState(keys.size(), true).select) return;
  picked_key_ = keys.front();
  emit CustomerPicked(Q(picked_key_));
  accept();
}

}  // namespace zentil
