/*
 * Builds the inventory link options page with a client group and a server group, each enabled by
 * its own checkbox. CurrentForm copies the controls into a LinkPageForm. Save, "Update Now" and
 * "Request Locations" pass that form, the web server's enabled flag and run_ to link functions.
 * run_ wraps each piece of work in a progress window with the given title. Refusals from those
 * calls appear as a balloon at the named field or as a warning prompt.
 */
#include "ui/options/link_options_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/balloon.h"
#include "ui/common/progress_runner.h"
#include "ui/common/qt_text.h"

namespace zentil {

LinkOptionsPage::LinkOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent)
    : OptionsPage(parent), folder_(folder), prompter_(prompter) {
  setObjectName("LinkOptionsPage");
  // work is captured by reference, which holds only because RunWithProgress is called and finished
  // inside this call of run_.
  run_ = [this](const std::string& title, const std::function<void()>& work) {
    RunWithProgress(this, Q(title), "Please wait...",
                    [&work](const std::atomic<bool>&) { work(); });
  };
  const LinkPageForm form = LinkPageFromSettings(LoadLinkSettings(folder.path()));

  client_enabled_ =
      new QCheckBox("Send stock changes to a master program and take its items", this);
  client_enabled_->setChecked(form.client_enabled);
  client_key_ = new QLineEdit(Q(form.client_auth_key), this);
  client_key_->setEchoMode(QLineEdit::Password);
  address_ = new QLineEdit(Q(form.server_address), this);
  port_ = new QLineEdit(Q(form.server_port), this);
  // The placeholder only shows a hint; an empty box still gives an empty port string in
  // CurrentForm.
  port_->setPlaceholderText("1096");
  location_ = new QLineEdit(Q(form.client_location), this);
  locations_ = new QPushButton("Request Locations", this);
  update_ = new QPushButton("Update Now", this);
  connect(locations_, &QPushButton::clicked, this, &LinkOptionsPage::ChooseLocation);
  connect(update_, &QPushButton::clicked, this, &LinkOptionsPage::UpdateNow);

  auto* client_box = new QGroupBox("Client", this);
  auto* client_form = new QFormLayout(client_box);
  client_form->addRow(client_enabled_);
  client_form->addRow("Access Authentication Code:", client_key_);
  client_form->addRow("Server Address or IP:", address_);
  client_form->addRow("Port:", port_);
  auto* hint = new QLabel("By default, Bodrell uses port 1097 and Zentil uses port 1096.", this);
  hint->setWordWrap(true);
  client_form->addRow("", hint);
  auto* location_row = new QHBoxLayout;
  location_row->addWidget(location_, 1);
  location_row->addWidget(locations_);
  client_form->addRow("Location:", location_row);
  auto* update_row = new QHBoxLayout;
  update_row->addStretch();
  update_row->addWidget(update_);
  client_form->addRow(update_row);

  server_enabled_ = new QCheckBox("Accept connections from other instances of Zentil", this);
  server_enabled_->setChecked(form.server_enabled);
  server_key_ = new QLineEdit(Q(form.server_auth_key), this);
  server_key_->setEchoMode(QLineEdit::Password);
  auto* server_box = new QGroupBox("Server", this);
  auto* server_form = new QFormLayout(server_box);
  server_form->addRow(server_enabled_);
  server_form->addRow("Access Authentication Code:", server_key_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(client_box);
  layout->addWidget(server_box);
  layout->addStretch();
  // Both checkboxes share EnableSides, and the direct call afterwards makes the initial enabled
  // state match the loaded form.
  connect(client_enabled_, &QCheckBox::toggled, this, &LinkOptionsPage::EnableSides);
  connect(server_enabled_, &QCheckBox::toggled, this, &LinkOptionsPage::EnableSides);
  EnableSides();

  // Maps the form's field ids to their widgets, so Control(field) can place balloons and focus for
  // refusals from this page.
  controls_ = {{kClientAuthKeyField, client_key_},
               {kServerAddressField, address_},
               {kServerPortField, port_},
               {kClientLocationField, location_},
               {kServerAuthKeyField, server_key_}};
}

void LinkOptionsPage::EnableSides() {
  const bool client = client_enabled_->isChecked();
  // The client checkbox gates all six client widgets but never itself, so the side can always be
  // turned back on.
  for (QWidget* w : std::initializer_list<QWidget*>{client_key_, address_, port_, location_,
                                                    locations_, update_}) {
    w->setEnabled(client);
  }
  server_key_->setEnabled(server_enabled_->isChecked());
}

LinkPageForm LinkOptionsPage::CurrentForm() const {
  LinkPageForm form;
  form.client_enabled = client_enabled_->isChecked();
  form.client_auth_key = S(client_key_->text());
  // Address and port are trimmed; the access codes and the location are passed exactly as typed.
  form.server_address = S(address_->text().trimmed());
  form.server_port = S(port_->text().trimmed());
  form.client_location = S(location_->text());
  form.server_enabled = server_enabled_->isChecked();
  form.server_auth_key = S(server_key_->text());
  return form;
}

PageSaveResult LinkOptionsPage::Save(Prompter& prompter) {
  // Uses the prompter passed in by the caller rather than prompter_, so questions asked while
  // saving go through the dialog's prompter.
  return SaveLinkPageTested(folder_.path(), CurrentForm(), LoadWebServerSettings().enabled,
                            prompter, run_);
}

// Nothing happens without a refusal. A refusal without a title is shown as a balloon on its
// field's control; one with a title becomes a warning prompt.
void LinkOptionsPage::ShowRefusal(const std::optional<FieldError>& refusal) {
  if (!refusal) return;
  if (refusal->title.empty()) {
    ShowBalloon(Control(refusal->field), Q(refusal->message));
  } else {
    prompter_.Tell(refusal->title, refusal->message, PromptIcon::kWarning);
  }
}

void LinkOptionsPage::UpdateNow() {
  PageSaveResult result = UpdateLinkNow(folder_.path(), CurrentForm(),
                                        LoadWebServerSettings().enabled, prompter_, run_);
  ShowRefusal(result.error);
}

void LinkOptionsPage::ChooseLocation() {
  std::optional<FieldError> refusal;
  std::vector<std::string> names = RequestLinkLocations(
      folder_.path(), CurrentForm(), LoadWebServerSettings().enabled, prompter_, run_, &refusal);
  ShowRefusal(refusal);
  // An empty list ends here; any refusal behind it has already been shown above.
  if (names.empty()) return;
  QStringList items;
  for (const std::string& name : names) items << Q(name);
  bool chosen = false;
  // The list cannot be edited and starts on the first name; Cancel leaves the location box
  // unchanged.
  QString location =
      QInputDialog::getItem(this, "Request Locations", "Location:", items, 0, false, &chosen);
  if (chosen) location_->setText(location);
}

}  // namespace zentil
