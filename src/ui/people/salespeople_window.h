// The salespeople window ("Zentil Point of Sale Software Salespeople"): the
// list with its search and context menu (add, delete, edit, e-mail,
// telephone, import) and the picker mode. Rights, rows and messages are the
// people engine's; the window keeps only its search text, its mode and the
// logged-on salesperson, read again after every edit. UI thread only.
#ifndef ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_
#define ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_

#include <functional>
#include <string>
#include <vector>

#include "people/mail_sender.h"
#include "people/privileges.h"
#include "people/salespeople_list.h"
#include "platform/prompter.h"
#include "ui/common/list_window.h"

namespace zentil {

class SalespeopleWindow : public ListWindow {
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

  QMenu* BuildContextMenu(QWidget* parent) override;

  void AddSalesperson();
  void DeleteSelected() override;
  void EditSelected();
  void EmailSelected();
  void TelephoneSelected();
  void SelectSelected();

  // The logged-on salesperson as last read (an edit may have changed its level).
  const StaffActor& actor() const { return actor_; }
  // Picker mode: the chosen salesperson's key and display name.
  const std::string& picked_key() const { return picked_key_; }
  const std::string& picked_name() const { return picked_name_; }

 signals:
  void SalespersonPicked(const QString& key, const QString& name);
  // The logged-on salesperson's level may have changed.
  void ActorChanged();
  // A salesperson was added through this window.
  void SalespersonAdded();

 protected:
  void Activate() override;

 private:
  void Reload();
  std::vector<SalespersonRow> SelectedRows() const;

  std::string folder_;
  StaffActor actor_;
  Prompter& prompter_;
  MailClientLauncher& mail_;
  PhoneDialer* dialer_;
  Mode mode_;
  std::string picked_key_;
  std::string picked_name_;
  std::function<bool(QWidget*)> importer_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_SALESPEOPLE_WINDOW_H_
