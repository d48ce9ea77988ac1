// ItemsWindow ("Zentil Point of Sale Software Items"): the catalogue list with
// its search, context menu, in-place tax cell, edit, delete and the picker
// mode that hands the selected codes to the sales screen. Rows, search, tax
// change and delete are the engine's items list; the window keeps only its
// search text and mode. UI thread only.
#ifndef ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_
#define ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "money/data_folder.h"
#include "money/tax_settings.h"
#include "people/privileges.h"
#include "platform/prompter.h"

namespace zentil {

class ItemsWindow : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { kMaintain, kPicker };

  ItemsWindow(const DataFolder& folder, const StaffActor& actor, Prompter& prompter,
              Mode mode = Mode::kMaintain, QWidget* parent = nullptr);

  // Opens the window as a modal picker; the codes of the rows chosen with
  // "Select this Item" or a double-click, empty when it was closed.
  static std::vector<std::string> PickItems(const DataFolder& folder, const StaffActor& actor,
                                            Prompter& prompter, QWidget* parent);

  // The CSV item import, when the program has one: returns whether anything
  // was imported. Without it "Import items from CSV..." is disabled.
  void SetItemImporter(std::function<bool(QWidget*)> importer) { importer_ = std::move(importer); }

  // Re-reads the table; keeps the selected row index.
  void Refill();
  // The context menu for the current selection, in its order.
  QMenu* BuildContextMenu(QWidget* parent);

  // Commands of the context menu.
  void AddItem();
  void AddCoupon();
  void DeleteSelected();
  void EditSelected();
  void SelectSelected();

  const std::vector<std::string>& picked_codes() const { return picked_; }
  QTreeWidget* list() const { return list_; }
  QLineEdit* search_edit() const { return search_; }
  QPushButton* clear_button() const { return clear_; }
  // The in-place tax box of the selected row, or nullptr.
  QComboBox* tax_cell_box() const { return tax_cell_; }

 signals:
  // Picker mode: the codes handed to the opener before the window closes.
  void ItemsPicked(const QStringList& codes);
  // Something in the catalogue changed through this window.
  void CatalogueChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool MayView() const;
  void SearchChanged(const QString& text);
  void SelectKey(const std::string& code);
  void PlaceTaxCell();
  void TaxCellChosen(const std::string& code, int box_index);

  const DataFolder& folder_;
  StaffActor actor_;
  Prompter& prompter_;
  Mode mode_;
  std::string search_text_;
  std::vector<std::string> picked_;
  std::function<bool(QWidget*)> importer_;
  QLineEdit* search_;
  QPushButton* clear_;
  QTreeWidget* list_;
  QComboBox* tax_cell_ = nullptr;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_
