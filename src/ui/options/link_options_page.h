// The "Inventory Link" page of the options dialog: the client side (access
// code, master's address and port, location, "Update Now", "Request
// Locations") and the server side (the access code other tills must send).
// UI thread.
#ifndef ZENTIL_UI_OPTIONS_LINK_OPTIONS_PAGE_H_
#define ZENTIL_UI_OPTIONS_LINK_OPTIONS_PAGE_H_

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "link/link_page.h"
#include "money/business.h"
#include "ui/options/options_pages.h"

namespace zentil {

class LinkOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  LinkOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QCheckBox* client_enabled() const { return client_enabled_; }
  QLineEdit* client_key() const { return client_key_; }
  QLineEdit* address() const { return address_; }
  QLineEdit* port() const { return port_; }
  QLineEdit* location() const { return location_; }
  QCheckBox* server_enabled() const { return server_enabled_; }
  QLineEdit* server_key() const { return server_key_; }

 private:
  LinkPageForm CurrentForm() const;
  void ShowRefusal(const std::optional<FieldError>& refusal);
  void UpdateNow();
  void ChooseLocation();
  void EnableSides();

  const Business& folder_;
  Prompter& prompter_;
  LinkWorkRunner run_;
  QCheckBox* client_enabled_;
  QLineEdit* client_key_;
  QLineEdit* address_;
  QLineEdit* port_;
  QLineEdit* location_;
  QPushButton* locations_;
  QPushButton* update_;
  QCheckBox* server_enabled_;
  QLineEdit* server_key_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_LINK_OPTIONS_PAGE_H_
