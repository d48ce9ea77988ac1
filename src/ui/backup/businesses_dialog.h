// "Multiple Businesses": the list of business names with Select, New and
// Delete. The rules are engine code (app/businesses.h); switching the active
// business is the main window's (`select`). UI thread only.
#ifndef ZENTIL_UI_BACKUP_BUSINESSES_DIALOG_H_
#define ZENTIL_UI_BACKUP_BUSINESSES_DIALOG_H_

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/prompter.h"

namespace zentil {

class BusinessesDialog : public QDialog {
  Q_OBJECT

 public:
  // `active` is the active business's folder; `select` switches to a folder
  // and returns false when the switch was not allowed.
  BusinessesDialog(std::string primary, std::string active, Prompter& prompter,
                   std::function<bool(const std::string& folder)> select,
                   QWidget* parent = nullptr);

  void Refill();
  void SelectChosen();
  // Creates the next business and runs its business details wizard; a
  // cancelled wizard takes the new folder away again.
  void CreateBusiness();
  void DeleteChosen();

  QListWidget* list() const { return list_; }
  QPushButton* select_button() const { return select_; }
  QPushButton* new_button() const { return new_; }
  QPushButton* delete_button() const { return delete_; }
  // Replaces the modal wizard, for tests: returns the name to finish with,
  // or "" to cancel.
  void set_wizard_for_tests(std::function<std::string(const std::string& folder)> wizard) {
    wizard_ = std::move(wizard);
  }

 private:
  bool RunDetailsWizard(const std::string& folder);

  std::string primary_;
  std::string active_;
  Prompter& prompter_;
  std::function<bool(const std::string&)> select_folder_;
  std::function<std::string(const std::string&)> wizard_;
  QListWidget* list_;
  QPushButton* select_;
  QPushButton* new_;
  QPushButton* delete_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_BACKUP_BUSINESSES_DIALOG_H_
