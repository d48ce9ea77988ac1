// The customers window ("Zentil Point of Sale Software Customers"): the list
// of customers with add, edit and delete, and the picker mode that hands the
// chosen customer's key to the sales screen. Rows, menu states and the delete
// are the people engine's. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_
#define ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_

#include <string>

#include "platform/prompter.h"
#include "ui/common/list_window.h"

namespace zentil {

class CustomersWindow : public ListWindow {
  Q_OBJECT

 public:
  enum class Mode { kMaintain, kPicker };

  CustomersWindow(std::string folder, Prompter& prompter, Mode mode = Mode::kMaintain,
                  QWidget* parent = nullptr);

  // Opens the window as a modal picker; the chosen key, "" when closed.
  static std::string PickCustomer(const std::string& folder, Prompter& prompter, QWidget* parent);

  QMenu* BuildContextMenu(QWidget* parent) override;

  void AddCustomer();
  void DeleteSelected() override;
  void EditSelected();
  void SelectSelected();

  const std::string& picked_key() const { return picked_key_; }

 signals:
  void CustomerPicked(const QString& key);

 protected:
  void Activate() override;

 private:
  std::string folder_;
  Prompter& prompter_;
  Mode mode_;
  std::string picked_key_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_CUSTOMERS_WINDOW_H_
