#include "ui/catalogue/items_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/item_record.h"
#include "catalogue/items_list.h"
#include "ui/app/proportional_columns.h"
#include "ui/catalogue/coupon_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/common/list_helpers.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

constexpr int kTaxColumn = 2;

void SetColumns(QTreeWidget* list) {
  std::vector<ListColumn> columns;
  for (const ItemsListColumn& c : kItemsListColumns) columns.push_back({c.title, c.relative_width});
  KeepProportionalColumns(list, columns);
}

}  // namespace

ItemsWindow::ItemsWindow(const DataFolder& folder, const StaffActor& actor, Prompter& prompter,
                         Mode mode, QWidget* parent)
    : QDialog(parent), folder_(folder), actor_(actor), prompter_(prompter), mode_(mode) {
  setObjectName("ItemsWindow");
  setWindowTitle(kItemsWindowTitle);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setModal(mode_ == Mode::kPicker);
  resize(780, 480);

  ListWindowBody body = BuildListWindowBody(this, "Find Item:", "FindItem", "ItemsList");
  search_ = body.search;
  clear_ = body.clear;
  list_ = body.list;
  SetColumns(list_);

  connect(search_, &QLineEdit::textChanged, this, &ItemsWindow::SearchChanged);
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
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &ItemsWindow::PlaceTaxCell);
  Refill();
}

std::vector<std::string> ItemsWindow::PickItems(const DataFolder& folder, const StaffActor& actor,
                                                Prompter& prompter, QWidget* parent) {
  ItemsWindow window(folder, actor, prompter, Mode::kPicker, parent);
  window.exec();
  return window.picked_codes();
}

bool ItemsWindow::MayView() const { return MayPerform(actor_, StaffAction::kViewLists); }

void ItemsWindow::SearchChanged(const QString& text) {
  search_text_ = ItemsSearchText(text.toStdString());
  clear_->setEnabled(!search_text_.empty());
  Refill();
}

void ItemsWindow::Refill() {
  QTreeWidgetItem* current = list_->currentItem();
  const int index = current != nullptr ? list_->indexOfTopLevelItem(current) : -1;
  std::vector<ListRow> rows;
  if (MayView()) {
    const TaxSettings taxes = LoadTaxSettings(folder_.path());
    for (const ItemsListRow& row :
         ListItems(folder_.path(), search_text_, taxes, folder_.currency())) {
      rows.push_back({row.code, {row.cells.begin(), row.cells.end()}});
    }
  }
  tax_cell_ = nullptr;
  list_->blockSignals(true);
  FillList(list_, rows);
  list_->blockSignals(false);
  const int count = list_->topLevelItemCount();
  if (list_->selectedItems().isEmpty() && index >= 0 && count > 0) {
    list_->topLevelItem(std::min(index, count - 1))->setSelected(true);
  }
  if (!list_->selectedItems().isEmpty()) list_->setCurrentItem(list_->selectedItems().front());
  PlaceTaxCell();
}

void ItemsWindow::SelectKey(const std::string& code) {
  list_->clearSelection();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toString() == Q(code)) {
      item->setSelected(true);
      list_->setCurrentItem(item);
      list_->scrollToItem(item);
    }
  }
}

// The tax cell of the one selected row becomes a choice box while taxes are
// in use; a choice is written at once and the list refilled.
void ItemsWindow::PlaceTaxCell() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (list_->itemWidget(item, kTaxColumn) != nullptr && !item->isSelected()) {
      list_->removeItemWidget(item, kTaxColumn);
    }
  }
  tax_cell_ = nullptr;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.size() != 1 || !MayView()) return;
  const TaxSettings taxes = LoadTaxSettings(folder_.path());
  const std::string code = selected.front()->data(0, Qt::UserRole).toString().toStdString();
  ItemRecord item;
  if (!LoadItem(folder_.path(), code, &item)) return;
  const std::vector<std::string> choices = ItemsListTaxChoices(taxes, item.IsCoupon());
  if (choices.empty()) return;
  auto* box = new QComboBox;
  box->setObjectName("TaxCell");
  for (const std::string& choice : choices) box->addItem(Q(choice));
  const int index = item.IsCoupon() ? item.tax_code + 1 : item.tax_code;
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
  connect(box, &QComboBox::activated, this,
          [this, code](int chosen) { TaxCellChosen(code, chosen); });
  list_->setItemWidget(selected.front(), kTaxColumn, box);
  tax_cell_ = box;
}

void ItemsWindow::TaxCellChosen(const std::string& code, int box_index) {
  const TaxSettings taxes = LoadTaxSettings(folder_.path());
  if (SetItemTaxFromList(folder_.path(), code, box_index, taxes)) emit CatalogueChanged();
  // The box lives inside the list that the refill clears; let its signal end first.
  QMetaObject::invokeMethod(this, &ItemsWindow::Refill, Qt::QueuedConnection);
}

QMenu* ItemsWindow::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("ItemsMenu");
  const bool view = MayView();
  const int selected = static_cast<int>(list_->selectedItems().size());
  if (mode_ == Mode::kPicker) {
    menu->addAction("Select this Item", this, &ItemsWindow::SelectSelected)
        ->setEnabled(view && selected > 0);
  }
  menu->addAction("Add New Item...", this, &ItemsWindow::AddItem)->setEnabled(view);
  menu->addAction("Add New Coupon...", this, &ItemsWindow::AddCoupon)->setEnabled(view);
  menu->addAction("Delete this Item", this, &ItemsWindow::DeleteSelected)
      ->setEnabled(view && selected > 0);
  menu->addAction("Edit this Item...", this, &ItemsWindow::EditSelected)
      ->setEnabled(view && selected == 1);
  menu->addSeparator();
  menu->addAction("Import items from CSV...", this,
                  [this] {
                    if (importer_ && importer_(this)) {
                      Refill();
                      emit CatalogueChanged();
                    }
                  })
      ->setEnabled(view && static_cast<bool>(importer_));
  return menu;
}

void ItemsWindow::AddItem() {
  if (!MayView()) return;
  ItemDialog dialog(folder_, "", this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  SelectKey(dialog.saved_code());
  emit CatalogueChanged();
}

void ItemsWindow::AddCoupon() {
  if (!MayView()) return;
  CouponDialog dialog(folder_, "", this);
  if (dialog.exec() != QDialog::Accepted) return;
  Refill();
  SelectKey(dialog.saved_code());
  emit CatalogueChanged();
}

void ItemsWindow::EditSelected() {
  const std::vector<std::string> codes = SelectedKeys(list_);
  if (!MayView() || codes.size() != 1) return;
  ItemRecord item;
  LoadItem(folder_.path(), codes.front(), &item);
  std::string saved;
  if (item.IsCoupon()) {
    CouponDialog dialog(folder_, codes.front(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    saved = dialog.saved_code();
  } else {
    ItemDialog dialog(folder_, codes.front(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    saved = dialog.saved_code();
  }
  Refill();
  SelectKey(saved);
  emit CatalogueChanged();
}

void ItemsWindow::DeleteSelected() {
  const std::vector<std::string> codes = SelectedKeys(list_);
  if (!MayView() || codes.empty()) return;
  const std::vector<std::string> removed = DeleteItems(folder_.path(), codes, prompter_);
  Refill();
  if (!removed.empty()) emit CatalogueChanged();
}

void ItemsWindow::SelectSelected() {
  if (mode_ != Mode::kPicker || !MayView()) return;
  picked_ = SelectedKeys(list_);
  if (picked_.empty()) return;
  QStringList codes;
  for (const std::string& code : picked_) codes << Q(code);
  emit ItemsPicked(codes);
  accept();
}

void ItemsWindow::keyPressEvent(QKeyEvent* event) {
  // Delete acts on the list unless the user is typing in an edit box.
  if (event->key() == Qt::Key_Delete && qobject_cast<QLineEdit*>(focusWidget()) == nullptr) {
    DeleteSelected();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zentil
