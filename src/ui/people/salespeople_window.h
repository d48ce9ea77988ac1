// The salespeople window ("Zentil Point of Sale Software Salespeople"): the
// list with its search and context menu (add, delete, edit, e-mail,
// telephone, import) and the picker mode. Rights, rows and messages are the
// people engine's; the window keeps only its search text, its mode and the
// logged-on salesperson, read again after every edit. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_
#define ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "people/mail_sender.h"
#include "people/privileges.h"
#include "people/salespeople_list.h"
#include "platform/prompter.h"

namespace zentil {

class SalespeopleWindow : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { kMaintain, kPicker };

  // `dialer` may be nullptr (no dialling facility on this machine).
  SalespeopleWindow(std::string folder, const StaffActor& actor, Prompter& prompter,
                    MailClientLauncher& mail, PhoneDialer* dialer, Mode mode = Mode::kMaintain,
                    QWidget* parent = nullptr);

  // The salespeople CSV import, when the program has one; returns whether
  // anything was imported. Without it the menu entry is disabled.
  void SetImporter(std::function<bool(QWidget*)> importer) { importer_ = std::move(importer); }

  void Refill();
  QMenu* BuildContextMenu(QWidget* parent);

  void AddSalesperson();
  void DeleteSelected();
  void EditSelected();
  void EmailSelected();
  void TelephoneSelected();
  void SelectSelected();

  // The logged-on salesperson as last read (an edit may have changed its level).
  const StaffActor& actor() const { return actor_; }
  // Picker mode: the chosen salesperson's key and display name.
  const std::string& picked_key() const { return picked_key_; }
  const std::string& picked_name() const { return picked_name_; }
  QTreeWidget* list() const { return list_; }
  QLineEdit* search_edit() const { return search_; }
  QPushButton* clear_button() const { return clear_; }

 signals:
  void SalespersonPicked(const QString& key, const QString& name);
  // The logged-on salesperson's level may have changed.
  void ActorChanged();

 private:
  std::vector<SalespersonRow> SelectedRows() const;
  void SelectKey(const std::string& key);

  std::string folder_;
  StaffActor actor_;
  Prompter& prompter_;
  MailClientLauncher& mail_;
  PhoneDialer* dialer_;
  Mode mode_;
  std::string search_text_;
  std::vector<SalespersonRow> rows_;
  std::string picked_key_;
  std::string picked_name_;
  std::function<bool(QWidget*)> importer_;
  QLineEdit* search_;
  QPushButton* clear_;
  QTreeWidget* list_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_
