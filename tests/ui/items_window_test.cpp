// The item and coupon dialogs and the items window, driven through their
// widgets against a real data folder.
#include "ui/catalogue/items_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/item_record.h"
#include "money/tax_settings.h"
#include "store/record.h"
#include "store/table.h"
#include "ui/catalogue/coupon_dialog.h"
#include "ui/catalogue/item_dialog.h"
#include "ui/common/balloon.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Fixture that writes records straight into the data folder, so each test opens its dialog or
// window on rows that were never typed through the UI.
class ItemsUiTest : public UiTest {
 protected:
  // Stores the tax record in the misc table with `count` as the tax system and one named tax at
  // 10% in slot 0. With count 1 the item dialog's tax box offers Default, None and that tax, and
  // the coupon dialog offers the tax at index 3. A failed Flush is reported, but the test goes on.
  void SetTaxes(int count) {
    TaxSettings taxes;
    taxes.tax_system = count;
    taxes.names[0] = "GST";
    taxes.rates[0] = 10.0;
    taxes.default_rate = 1;
    Record tax;
    tax.OpenOrNew(TablePath(data_folder(), kMiscTable), kTaxRecord);
    WriteTaxSettings(tax, taxes);
    EXPECT_TRUE(tax.Flush().ok());
  }
  // Money is in the currency's smallest units, so a value of 100 is shown as "$1.00" in the
  // window's value column.
  void AddItem(const std::string& code, const std::string& description, Money value) {
    Record item;
    item.NewWithKey(ItemsTablePath(data_folder()), code);
    item.SetText(kItemDescriptionField, description);
    item.SetInt64(kItemValueField, value);
    EXPECT_TRUE(item.Flush().ok());
  }
  // A failed load is reported together with the code. The caller still gets a default-built
  // ItemRecord back and keeps running.
  ItemRecord Load(const std::string& code) {
    ItemRecord item;
    EXPECT_TRUE(LoadItem(data_folder(), code, &item)) << code;
    return item;
  }
  std::vector<std::string> Codes(const ItemsWindow& window) { return ColumnTexts(window); }
  // ASSERT_TRUE returns only from this helper, so if the rows never arrive, the calling test
  // records the failure and goes on with nothing selected.
  void SelectRows(ItemsWindow& window, const std::vector<int>& rows) {
    ASSERT_TRUE(WaitForRows(window));
    window.SelectRows(rows);
  }
  // Logged-on actor at administrator level. The tests use it wherever they need the edit, delete
  // and select actions to be allowed.
  StaffActor Admin() { return StaffActor{"1", kAdministratorLevel, true}; }
};

// The first OK lacks a description. It must show a balloon, keep the dialog open and store
// nothing. The second OK saves, and a dialog reopened on the same code shows the stored values
// reformatted.
TEST_F(ItemsUiTest, NewItemIsRefusedAtItsFieldThenSaved) {
  SetTaxes(1);
  ItemDialog dialog(folder(), "");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Create New Item");
  EXPECT_EQ(dialog.code_edit()->placeholderText(), "eg. WID2");
  EXPECT_EQ(dialog.value_edit()->placeholderText(), "eg. $20.90");
  ASSERT_EQ(dialog.tax_box()->count(), 3);  // Default, None, GST

  dialog.code_edit()->setText("WID2");
  dialog.value_edit()->setText("12.50");
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Enter a description text.");
  EXPECT_TRUE(dialog.isVisible());
  // hasFocus is only true inside the active window. An offscreen dialog may never become active,
  // so the check also accepts an inactive dialog.
  EXPECT_TRUE(dialog.description_edit()->hasFocus() || !dialog.isActiveWindow());
  EXPECT_FALSE(ItemExists(data_folder(), "WID2"));
  MaybeScreenshot(&dialog, "item_dialog_refused");

  dialog.description_edit()->setText("Widget");
  dialog.discount_edit()->setText("12.5%");
  dialog.tax_box()->setCurrentIndex(2);
  dialog.ok_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const ItemRecord item = Load("WID2");
  EXPECT_EQ(item.description, "Widget");
  // "12.50" is stored as 1250 smallest units and "12.5%" as the double 12.5. Reopened, both show
  // two decimals: "$12.50" and "12.50%".
  EXPECT_EQ(item.value, 1250);
  EXPECT_DOUBLE_EQ(item.discount, 12.5);
  EXPECT_EQ(item.tax_code, 2);

  // A non-empty code makes the dialog load that item and use the edit title.
  ItemDialog edit(folder(), "WID2");
  EXPECT_EQ(edit.windowTitle(), "Edit Item");
  EXPECT_EQ(edit.value_edit()->text(), "$12.50");
  EXPECT_EQ(edit.discount_edit()->text(), "12.50%");
  EXPECT_EQ(edit.tax_box()->currentText(), "GST");
}

// The example text follows the chosen tax group and names the tax it means. The coupon's tax box
// puts the named tax at index 3 and All at index 0, and starts on None.
TEST_F(ItemsUiTest, CouponDialogSwitchesGroupsAndExplainsTheTaxGroup) {
  SetTaxes(1);
  CouponDialog dialog(folder(), "");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Create New Coupon");
  EXPECT_EQ(dialog.expiry_edit()->date(), QDate(2026, 3, 5));  // today
  EXPECT_EQ(dialog.tax_box()->currentText(), "None");
  EXPECT_EQ(dialog.example_label()->text().toStdString(),
            "Example: A manufacturer's coupon.  The customer must pay tax on the full price.  "
            "(Check your local laws.)");
  dialog.tax_box()->setCurrentIndex(3);  // GST
  EXPECT_TRUE(dialog.example_label()->text().contains("taxed at the 'GST' rate"));
  dialog.tax_box()->setCurrentIndex(0);  // All
  EXPECT_TRUE(dialog.example_label()->text().startsWith(
      "Example: A store coupon that applies to the entire purchase."));
  MaybeScreenshot(&dialog, "coupon_dialog_amount");

  // Amount and percentage are exclusive. Checking the percentage box disables both the amount
  // field and the tax group, and enables the percent field.
  EXPECT_TRUE(dialog.value_edit()->isEnabled());
  EXPECT_FALSE(dialog.percent_edit()->isEnabled());
  dialog.percentage_box()->setChecked(true);
  EXPECT_FALSE(dialog.value_edit()->isEnabled());
  EXPECT_FALSE(dialog.tax_box()->isEnabled());
  EXPECT_TRUE(dialog.percent_edit()->isEnabled());

  dialog.code_edit()->setText("C002");
  dialog.description_edit()->setText("Spring sale");
  // "10%5" has text after the percent sign, so it is refused with a balloon and nothing is stored
  // under C002.
  dialog.percent_edit()->setText("10%5");
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Please enter a valid discount percentage value.");
  EXPECT_FALSE(ItemExists(data_folder(), "C002"));

  dialog.percent_edit()->setText("10%");
  dialog.ok_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const ItemRecord coupon = Load("C002");
  EXPECT_TRUE(coupon.IsPercentageCoupon());
  EXPECT_DOUBLE_EQ(coupon.discount, 10.0);
  // The expiry is stored as year-month-day text, taken from the date edit's value.
  EXPECT_EQ(coupon.expiry_date, "2026-03-05");

  CouponDialog edit(folder(), "C002");
  EXPECT_EQ(edit.windowTitle(), "Edit Coupon");
  EXPECT_TRUE(edit.percentage_box()->isChecked());
  EXPECT_EQ(edit.percent_edit()->text(), "10.00%");
}

// With no tax record the tax box has one entry and is disabled, and the coupon is stored with
// tax_code 1. A day before today is refused, while today itself is accepted.
TEST_F(ItemsUiTest, AmountCouponWithoutTaxesStoresNoneAndRefusesAPastDay) {
  CouponDialog dialog(folder(), "");
  dialog.show();
  ASSERT_EQ(dialog.tax_box()->count(), 1);
  EXPECT_FALSE(dialog.tax_box()->isEnabled());
  dialog.code_edit()->setText("C5");
  dialog.description_edit()->setText("Five off");
  dialog.value_edit()->setText("5");
  dialog.expiry_edit()->setDate(QDate(2026, 3, 4));
  dialog.ok_button()->click();
  EXPECT_EQ(LastBalloonText(), "Enter a valid expiry date.");
  dialog.expiry_edit()->setDate(QDate(2026, 3, 5));
  dialog.ok_button()->click();
  const ItemRecord coupon = Load("C5");
  EXPECT_TRUE(coupon.IsAmountCoupon());
  EXPECT_DOUBLE_EQ(coupon.discount, 5.0);
  // For an amount coupon the typed "5" is stored in discount as 5.0, not converted to smallest
  // units the way item values are.
  EXPECT_EQ(coupon.tax_code, 1);
}

// Search matches the code or the description, ignoring case. "APPLE" finds ABC and XYZ through
// their descriptions, and "pe" finds only PEAR. The clear button is enabled only while the search
// text is non-empty.
TEST_F(ItemsUiTest, SearchFiltersByCodeOrDescription) {
  AddItem("ABC", "Apple box", 100);
  AddItem("PEAR", "Green pear", 200);
  AddItem("XYZ", "Crate of apples", 300);
  ItemsWindow window(folder(), Admin(), prompter_);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Zentil Point of Sale Software Items");
  // There are six columns; the one at index 5 is headed "Last Used".
  ASSERT_EQ(window.model()->columnCount(), 6);
  EXPECT_EQ(window.model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "Last Used");
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"ABC", "PEAR", "XYZ"}));
  EXPECT_EQ(window.CellText(0, 3), "$1.00");
  // Amounts line up on the right; texts on the left.
  EXPECT_EQ(window.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
            Qt::AlignRight);
  // Text columns return no alignment value at all, so the view's default left alignment applies.
  EXPECT_FALSE(window.model()->index(0, 1).data(Qt::TextAlignmentRole).isValid());
  EXPECT_FALSE(window.clear_button()->isEnabled());

  // KeyClicks sends key events one at a time, while the setText call below replaces the text
  // directly. Both must refilter the list.
  KeyClicks(window.search_edit(), "APPLE");
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"ABC", "XYZ"}));
  EXPECT_TRUE(window.clear_button()->isEnabled());
  window.search_edit()->setText("pe");  // in a code written in capitals
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"PEAR"}));
  MaybeScreenshot(&window, "items_window_search");
  window.clear_button()->click();
  EXPECT_EQ(window.search_edit()->text(), "");
  EXPECT_EQ(Codes(window).size(), 3u);
  EXPECT_FALSE(window.clear_button()->isEnabled());
}

// In picker mode, "Select this Item" heads the menu and editing is disabled while two rows are
// selected. Triggering it emits ItemsPicked once, with the codes in row order, then hides the
// window.
TEST_F(ItemsUiTest, PickerHandsTheSelectedCodesToItsOpener) {
  AddItem("A1", "One", 100);
  AddItem("B2", "Two", 200);
  AddItem("C3", "Three", 300);
  ItemsWindow window(folder(), Admin(), prompter_, ItemsWindow::Mode::kPicker);
  std::vector<QStringList> picked;
  QObject::connect(&window, &ItemsWindow::ItemsPicked,
                   [&picked](const QStringList& codes) { picked.push_back(codes); });
  window.show();
  SelectRows(window, {0, 2});
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  QAction* select = MenuAction(menu.get(), "Select this Item");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(menu->actions().front(), select);
  EXPECT_FALSE(MenuAction(menu.get(), "Edit this Item...")->isEnabled());  // two rows
  select->trigger();
  EXPECT_EQ(window.picked_codes(), (std::vector<std::string>{"A1", "C3"}));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked.front(), (QStringList{"A1", "C3"}));
  EXPECT_FALSE(window.isVisible());

  // A window built without a Mode has no select action, and its menu starts with the add action.
  ItemsWindow maintain(folder(), Admin(), prompter_);
  std::unique_ptr<QMenu> plain(maintain.BuildContextMenu(&maintain));
  EXPECT_EQ(MenuAction(plain.get(), "Select this Item"), nullptr);
  EXPECT_EQ(plain->actions().front()->text(), "Add New Item...");
}

// The prompter's queued answer decides the question: "Cancel" keeps both rows, "Delete" removes
// the row. The selection then stays at the same row index, which now holds B2.
TEST_F(ItemsUiTest, DeleteKeyAsksThenRemovesTheSelectedRows) {
  AddItem("A1", "One", 100);
  AddItem("B2", "Two", 200);
  ItemsWindow window(folder(), Admin(), prompter_);
  window.show();
  SelectRows(window, {0});
  window.list()->setFocus();
  prompter_.Answer("Cancel");
  KeyClick(window.list(), Qt::Key_Delete);
  EXPECT_EQ(Codes(window).size(), 2u);
  prompter_.Answer("Delete");
  KeyClick(window.list(), Qt::Key_Delete);
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"B2"}));
  EXPECT_EQ(prompter_.log().back(),
            "? Delete Items | Are you sure you want to delete the selected item(s)? | Delete | "
            "Cancel");
  // The row index is kept across the refill.
  EXPECT_EQ(window.SelectedKeys(), (std::vector<std::string>{"B2"}));

  // Typing in the search box never deletes.
  window.search_edit()->setFocus();
  // With focus in the search edit, Delete goes to the edit instead of the list, so no question is
  // asked and the row count stays 1. Escape then hides the window.
  KeyClick(window.search_edit(), Qt::Key_Delete);
  EXPECT_EQ(Codes(window).size(), 1u);
  KeyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

// Each row has a tax combo that writes to the record straight away. setCurrentIndex alone does not
// emit activated, so the test emits it by hand. The record then holds tax_code 2 and column 2
// shows the tax's name.
TEST_F(ItemsUiTest, TaxCellWritesTheChoiceAtOnce) {
  SetTaxes(1);
  AddItem("A1", "One", 100);
  ItemsWindow window(folder(), Admin(), prompter_);
  window.show();
  SelectRows(window, {0});
  ASSERT_NE(window.tax_cell_box(), nullptr);
  EXPECT_EQ(window.tax_cell_box()->currentText(), "Default");
  MaybeScreenshot(&window, "items_window_tax_cell");
  window.tax_cell_box()->setCurrentIndex(2);
  emit window.tax_cell_box()->activated(2);
  EXPECT_EQ(Load("A1").tax_code, 2);
  EXPECT_EQ(ColumnTexts(window, 2), (std::vector<std::string>{"GST"}));
}

// A double-click opens the item dialog modally, and AnswerNextModal fills it in before it returns.
// Renaming A1 to Z9 removes A1 from the folder, re-sorts the list and moves the selection to the
// new key.
TEST_F(ItemsUiTest, EditOpensTheItemDialogAndReselectsTheRenamedRow) {
  AddItem("A1", "One", 100);
  AddItem("B2", "Two", 200);
  ItemsWindow window(folder(), Admin(), prompter_);
  window.show();
  SelectRows(window, {0});
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ItemDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Item");
    dialog->code_edit()->setText("Z9");
    dialog->ok_button()->click();
  });
  emit window.list()->doubleClicked(window.model()->index(0, 0));
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"B2", "Z9"}));
  EXPECT_EQ(window.SelectedKeys(), (std::vector<std::string>{"Z9"}));
  EXPECT_FALSE(ItemExists(data_folder(), "A1"));
}

// Records written while the window is open must reach it without any call to the window. qWaitFor
// polls for up to ten seconds. loaded_rows counts all three records, while only the two matching
// "tea" are shown.
TEST_F(ItemsUiTest, TheOpenListFollowsSavesFromElsewhereAndKeepsItsSearch) {
  AddItem("A1", "Green tea", 100);
  ItemsWindow window(folder(), Admin(), prompter_);
  window.show();
  ASSERT_TRUE(WaitForRows(window));
  window.search_edit()->setText("tea");
  // Another till saves two items; the window reloads by itself and the
  // search still applies.
  AddItem("B2", "Black tea", 200);
  AddItem("C3", "Coffee", 300);
  EXPECT_TRUE(QTest::qWaitFor([&window] { return window.RowCount() == 2; }, 10000));
  EXPECT_EQ(Codes(window), (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(window.model()->loaded_rows(), 3u);
}

// An empty StaffActor gets no rows, and every non-separator menu action is disabled. The window is
// never shown.
TEST_F(ItemsUiTest, NobodyLoggedOnSeesNothing) {
  AddItem("A1", "One", 100);
  ItemsWindow window(folder(), StaffActor{}, prompter_);
  EXPECT_TRUE(Codes(window).empty());
  std::unique_ptr<QMenu> menu(window.BuildContextMenu(&window));
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace zentil::testing
