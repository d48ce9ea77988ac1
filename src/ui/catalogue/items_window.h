// ItemsWindow ("Zentil Point of Sale Software Items"): the catalogue list with
// its search, context menu, in-place tax cell, edit, delete and the picker
// mode that hands the selected codes to the sales screen. Rows, search, tax
// change and delete are the engine's items list; the window keeps the loaded
// rows and its mode. UI thread only.
#ifndef ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_
#define ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "money/business.h"
#include "people/privileges.h"
#include "platform/prompter.h"
#include "ui/common/list_window.h"

namespace zentil {

class ItemsWindow : public ListWindow {
  Q_OBJECT

 public:
  enum class Mode { kMaintain, kPicker };

  ItemsWindow(const Business& folder, const StaffActor& actor, Prompter& prompter,
              Mode mode = Mode::kMaintain, QWidget* parent = nullptr);

  // Opens the window as a modal picker; the codes of the rows chosen with
  // "Select this Item", a double-click or Enter, empty when it was closed.
  static std::vector<std::string> PickItems(const Business& folder, const StaffActor& actor,
                                            Prompter& prompter, QWidget* parent);

  // The CSV item import, when the program has one: returns whether anything
  // was imported. Without it "Import items from CSV..." is disabled.
  void SetItemImporter(std::function<bool(QWidget*)> importer) { importer_ = std::move(importer); }

  QMenu* BuildContextMenu(QWidget* parent) override;

  // Commands of the context menu.
  void AddItem();
  void AddCoupon();
  void DeleteSelected() override;
  void EditSelected();
  void SelectSelected();

  const std::vector<std::string>& picked_codes() const { return picked_; }
  // The in-place tax box of the selected row, or nullptr.
  QComboBox* tax_cell_box() const { return tax_cell_; }

 signals:
  // Picker mode: the codes handed to the opener before the window closes.
  void ItemsPicked(const QStringList& codes);
  // Something in the catalogue changed through this window.
  void CatalogueChanged();

 protected:
  void Activate() override;
  void SelectionChanged() override;

 private:
  bool MayView() const;
  void Changed(const std::string& select_code);
  void TaxCellChosen(const std::string& code, int box_index);

  const Business& folder_;
  StaffActor actor_;
  Prompter& prompter_;
  Mode mode_;
  std::vector<std::string> picked_;
  std::function<bool(QWidget*)> importer_;
  QComboBox* tax_cell_ = nullptr;
  QPersistentModelIndex tax_cell_index_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CATALOGUE_ITEMS_WINDOW_H_
