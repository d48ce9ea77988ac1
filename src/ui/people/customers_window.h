// The customers window ("Zentil Point of Sale Software Customers"): the list
// of customers with add, edit and delete, and the picker mode that hands the
// chosen customer's key to the sales screen. Rows, menu states and the delete
// are the people engine's. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_
#define ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_

#include <QDialog>
#include <QMenu>
#include <QTreeWidget>
#include <string>

#include "platform/prompter.h"

namespace zentil {

class CustomersWindow : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { kMaintain, kPicker };

  CustomersWindow(std::string folder, Prompter& prompter, Mode mode = Mode::kMaintain,
                  QWidget* parent = nullptr);

  // Opens the window as a modal picker; the chosen key, "" when closed.
  static std::string PickCustomer(const std::string& folder, Prompter& prompter, QWidget* parent);

  void Refill();
  QMenu* BuildContextMenu(QWidget* parent);

  void AddCustomer();
  void DeleteSelected();
  void EditSelected();
  void SelectSelected();

  const std::string& picked_key() const { return picked_key_; }
  QTreeWidget* list() const { return list_; }

 signals:
  void CustomerPicked(const QString& key);

 private:
  void SelectKey(const std::string& key);

  std::string folder_;
  Prompter& prompter_;
  Mode mode_;
  std::string picked_key_;
  QTreeWidget* list_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_
