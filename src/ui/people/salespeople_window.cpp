#include "ui/people/salespeople_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "people/staff.h"
#include "ui/app/proportional_columns.h"
#include "ui/common/list_helpers.h"
#include "ui/common/qt_text.h"
#include "ui/people/salesperson_dialog.h"

namespace zentil {
namespace {

void SetColumns(QTreeWidget* list) {
  std::vector<ListColumn> columns;
  for (const SalespeopleColumn& c : SalespeopleColumns()) {
    columns.push_back({Q(c.title), c.relative_width});
  }
  KeepProportionalColumns(list, columns);
}

}  // namespace

SalespeopleWindow::SalespeopleWindow(std::string folder, const StaffActor& actor,
                                     Prompter& prompter, MailClientLauncher& mail,
                                     PhoneDialer* dialer, Mode mode, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      actor_(actor),
      prompter_(prompter),
      mail_(mail),
      dialer_(dialer),
      mode_(mode) {
  setObjectName("SalespeopleWindow");
  setWindowTitle(kSalespeopleWindowTitle);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setModal(mode_ == Mode::kPicker);
  resize(560, 420);

  ListWindowBody body = BuildListWindowBody(this, "Find SalesPerson:", "FindSalesperson", "SalespeopleList");
  search_ = body.search;
  clear_ = body.clear;
  list_ = body.list;
  SetColumns(list_);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    search_text_ = SalespeopleSearchText(text.toStdString());
    clear_->setEnabled(!search_text_.empty());
    Refill();
  });
  connect(clear_, &QPushButton::clicked, search_, &QLineEdit::clear);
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

void SalespeopleWindow::Refill() {
  rows_ = ListSalespeople(folder_, actor_, search_text_);
  std::vector<ListRow> rows;
  for (const SalespersonRow& row : rows_) rows.push_back({row.key, row.columns});
  FillList(list_, rows);
}

std::vector<SalespersonRow> SalespeopleWindow::SelectedRows() const {
  std::vector<SalespersonRow> selected;
  for (const std::string& key : SelectedKeys(list_)) {
    for (const SalespersonRow& row : rows_) {
      if (row.key == key) selected.push_back(row);
    }
  }
  return selected;
}

void SalespeopleWindow::SelectKey(const std::string& key) {
  list_->clearSelection();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toString() == Q(key)) {
      item->setSelected(true);
      list_->setCurrentItem(item);
    }
  }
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
  menu->addAction("Import Salespeople from CSV...", this,
                  [this] {
                    if (importer_ && importer_(this)) Refill();
                  })
      ->setEnabled(state.import_csv && static_cast<bool>(importer_));
  return menu;
}

void SalespeopleWindow::AddSalesperson() {
  if (!MayPerform(actor_, StaffAction::kAddSalesperson)) return;
  SalespersonDialog dialog(folder_, "", actor_, prompter_, mail_, dialer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  SelectKey(dialog.saved_key());
}

void SalespeopleWindow::DeleteSelected() {
  std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.empty()) return;
  if (DeleteSalespeople(folder_, actor_, keys, prompter_) > 0) Refill();
}

void SalespeopleWindow::EditSelected() {
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.size() != 1 || !MayEditSalesperson(folder_, actor_, keys.front())) return;
  SalespersonDialog dialog(folder_, keys.front(), actor_, prompter_, mail_, dialer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // An administrator who demoted itself loses its rights at once.
  const StaffActor before = actor_;
  actor_ = CurrentStaff(folder_, actor_.key);
  Refill();
  SelectKey(keys.front());
  if (actor_.level != before.level) emit ActorChanged();
}

void SalespeopleWindow::EmailSelected() {
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.size() != 1) return;
  EmailSalesperson(folder_, actor_, keys.front(), prompter_, mail_);
}

void SalespeopleWindow::TelephoneSelected() {
  const std::vector<std::string> keys = SelectedKeys(list_);
  if (keys.size() != 1) return;
  TelephoneSalesperson(folder_, actor_, keys.front(), prompter_, dialer_);
}

void SalespeopleWindow::SelectSelected() {
  const std::vector<SalespersonRow> selected = SelectedRows();
  if (mode_ != Mode::kPicker || selected.size() != 1) return;
  if (!MayPerform(actor_, StaffAction::kPickSalesperson,
                  {selected.front().key, selected.front().root})) {
    return;
  }
  picked_key_ = selected.front().key;
  picked_name_ = StaffDisplayName(folder_, picked_key_);
  emit SalespersonPicked(Q(picked_key_), Q(picked_name_));
  accept();
}

}  // namespace zentil
