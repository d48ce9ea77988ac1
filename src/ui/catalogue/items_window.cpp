/*
 * Runs the catalogue list. Setup describes the columns and table for the shared ListWindow, and
 * the constructor supplies a row loader and a search-text function. Context menu commands open the
 * item or coupon dialog, delete, import or pick. Every change goes through Changed, which reloads
 * the rows, reselects a code and emits CatalogueChanged. SelectionChanged lays a tax combo box
 * over the tax cell of a lone selected row, and TaxCellChosen writes the choice. In picker mode
 * the window is modal, and picking stores the selected codes, emits ItemsPicked and closes.
 */
#include "ui/catalogue/items_window.h"

#include "catalogue/item_record.h"
#include "catalogue/items_list.h"
#include "store/table.h"
#include "ui/catalogue/coupon_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

constexpr int kTaxColumn = 2;
constexpr size_t kValueColumn = 3;
constexpr size_t kDiscountColumn = 4;

ListWindowSetup Setup(ItemsWindow::Mode mode, const Business& folder) {
  ListWindowSetup setup;
  setup.object_name = "ItemsWindow";
  setup.title = kItemsWindowTitle;
  setup.size = QSize(780, 480);
  setup.find_label = "Find Item:";
  setup.search_name = "FindItem";
  setup.list_name = "ItemsList";
  for (size_t i = 0; i < kItemsListColumns.size(); ++i) {
    // Only the value and discount columns are flagged as amounts; the code, description and tax
    // columns are not.
    const bool amount = i == kValueColumn || i == kDiscountColumn;
    setup.columns.push_back(
        {kItemsListColumns[i].title, kItemsListColumns[i].relative_width, amount});
  }
  setup.table_folder = ItemsTablePath(folder.path());
  // Modal only as a picker, so PickItems's exec blocks until a pick or a close.
  setup.modal = mode == ItemsWindow::Mode::kPicker;
  return setup;
}

}  // namespace

ItemsWindow::ItemsWindow(const Business& folder, const StaffActor& actor, Prompter& prompter,
                         Mode mode, QWidget* parent)
    : ListWindow(Setup(mode, folder), parent),
      folder_(folder),
      actor_(actor),
      prompter_(prompter),
      mode_(mode) {
  model()->SetSearchCells({0, 1});  // the code and the description
  Start(
      // Reads the folder's money format and taxes afresh: a reload after the
      // options changed shows the new ones.
      [path = folder.path(), view = MayView()] {
        std::vector<ListRow> rows;
        if (!view) return rows;
        const CurrencyFormat format = Business(path).currency();
        const TaxSettings taxes = LoadTaxSettings(path);
        std::vector<ItemsListRow> items = ListItems(path, "", taxes, format);
        rows.reserve(items.size());
        for (ItemsListRow& item : items) {
          rows.push_back(MakeListRow(std::move(item.code), std::move(item.cells)));
        }
        return rows;
      },
      [](const QString& typed) { return ItemsSearchText(S(typed)); });
}

std::vector<std::string> ItemsWindow::PickItems(const Business& folder, const StaffActor& actor,
                                                Prompter& prompter, QWidget* parent) {
  // The window lives only for this call. picked_ stays empty when it is closed without a pick, so
  // the returned list is empty.
  ItemsWindow window(folder, actor, prompter, Mode::kPicker, parent);
  window.exec();
  return window.picked_codes();
}

bool ItemsWindow::MayView() const { return MayPerform(actor_, StaffAction::kViewLists); }

// In picker mode, a double-click or Enter picks the row; otherwise it opens the row for editing.
void ItemsWindow::Activate() {
  if (mode_ == Mode::kPicker) {
    SelectSelected();
  } else {
    EditSelected();
  }
}

void ItemsWindow::Changed(const std::string& select_code) {
  // The reload comes first so that a newly saved code has a row to select.
  Refill();
  if (!select_code.empty()) SelectKey(select_code);
  emit CatalogueChanged();
}

// The tax cell of the one selected row becomes a choice box while taxes are
// in use; a choice is written at once and the row reloaded.
void ItemsWindow::SelectionChanged() {
  // Detaches the box from the previous cell before a new one may be placed. The persistent index
  // still finds that cell after rows moved.
  if (tax_cell_index_.isValid()) list()->setIndexWidget(tax_cell_index_, nullptr);
  tax_cell_ = nullptr;
  tax_cell_index_ = QPersistentModelIndex();
  const std::vector<std::string> selected = SelectedKeys();
  // No box appears for zero or several selected rows, or without view rights.
  if (selected.size() != 1 || !MayView()) return;
  const std::string& code = selected.front();
  const TaxSettings taxes = LoadTaxSettings(folder_.path());
  ItemRecord item;
  if (!LoadItem(folder_.path(), code, &item)) return;
  const std::vector<std::string> choices = ItemsListTaxChoices(taxes, item.IsCoupon());
  // No box when the engine offers no choices for this item.
  if (choices.empty()) return;
  auto* box = new QComboBox;
  box->setObjectName("TaxCell");
  for (const std::string& choice : choices) box->addItem(Q(choice));
  // A coupon's box has one extra leading entry, so its tax code shifts by one: tax_code 0 shows at
  // index 1, and -1 shows at index 0.
  const int index = item.IsCoupon() ? item.tax_code + 1 : item.tax_code;
  // An index outside the box shows no entry rather than a wrong one.
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
  // activated fires only on a user choice, not on the setCurrentIndex above, so opening the box
  // writes nothing. The code is captured by value, so the write targets this row even after the
  // selection moves.
  connect(box, &QComboBox::activated, this,
          [this, code](int chosen) { TaxCellChosen(code, chosen); });
  tax_cell_index_ = model()->index(model()->RowOfKey(code), kTaxColumn);
  list()->setIndexWidget(tax_cell_index_, box);
  tax_cell_ = box;
}

void ItemsWindow::TaxCellChosen(const std::string& code, int box_index) {
  const TaxSettings taxes = LoadTaxSettings(folder_.path());
  // The raw box index goes to the engine, which maps it to a tax code. The list reloads only when
  // the write succeeded.
  if (SetItemTaxFromList(folder_.path(), code, box_index, taxes)) Changed(code);
}

QMenu* ItemsWindow::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("ItemsMenu");
  const bool view = MayView();
  const size_t selected = SelectedKeys().size();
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
                    // The importer is checked again at run time, and the list reloads only when it
                    // reports that something was imported.
                    if (importer_ && importer_(this)) Changed("");
                  })
      ->setEnabled(view && static_cast<bool>(importer_));
  return menu;
}

void ItemsWindow::AddItem() {
  if (!MayView()) return;
  ItemDialog dialog(folder_, "", this);
  if (dialog.exec() == QDialog::Accepted) Changed(dialog.saved_code());
}

void ItemsWindow::AddCoupon() {
  if (!MayView()) return;
  CouponDialog dialog(folder_, "", this);
  if (dialog.exec() == QDialog::Accepted) Changed(dialog.saved_code());
}

void ItemsWindow::EditSelected() {
  const std::vector<std::string> codes = SelectedKeys();
  if (!MayView() || codes.size() != 1) return;
  ItemRecord item;
  LoadItem(folder_.path(), codes.front(), &item);
  if (item.IsCoupon()) {
    CouponDialog dialog(folder_, codes.front(), this);
    if (dialog.exec() == QDialog::Accepted) Changed(dialog.saved_code());
  } else {
    ItemDialog dialog(folder_, codes.front(), this);
    if (dialog.exec() == QDialog::Accepted) Changed(dialog.saved_code());
  }
}

void ItemsWindow::DeleteSelected() {
  const std::vector<std::string> codes = SelectedKeys();
  if (!MayView() || codes.empty()) return;
  // Reloads only when DeleteItems returns a non-empty list of deleted codes.
  if (!DeleteItems(folder_.path(), codes, prompter_).empty()) Changed("");
}

void ItemsWindow::SelectSelected() {
  if (mode_ != Mode::kPicker || !MayView()) return;
  // picked_ is filled before the signal, so the opener and PickItems see the same codes.
  picked_ = SelectedKeys();
  if (picked_.empty()) return;
  QStringList codes;
  for (const std::string& code : picked_) codes << Q(code);
  emit ItemsPicked(codes);
  // Accepting after the emit lets the opener take the codes while the window still exists.
  accept();
}

}  // namespace zentil
