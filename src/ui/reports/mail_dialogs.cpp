/*
 * Builds the report's mail windows: two prompts that will not close while the engine's check of
 * the typed addresses or fax number returns an error, and settings pages that read and write a
 * SettingsStore. MailOptionsPage keeps the settings it loaded in loaded_ and rebuilds a
 * MailSettings from its widgets on top of them. On Save it checks the form, tests changed SMTP
 * settings on a worker thread through RunInBackground, and only then stores them.
 * MailSettingsDialog holds one mail page and one fax page and saves them in that order, stopping
 * at the first that fails.
 */
#include "ui/reports/mail_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "mail/mail_send.h"
#include "reports/report_mail.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_text.h"
#include "ui/reports/background_task.h"

namespace zentil {

EmailPromptDialog::EmailPromptDialog(const QString& addresses, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Email Report");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Multiple email addresses are separated with a comma", this));
  addresses_ = new QLineEdit(addresses, this);
  addresses_->setObjectName("EmailAddresses");
  text_ = new QPlainTextEdit(this);
  text_->setPlaceholderText("[Optional text for email]");
  text_->setMaximumHeight(90);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(addresses_);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  // Accept goes through the overridden accept below, so Send is refused until the addresses pass
  // the engine's check.
  connect(buttons, &QDialogButtonBox::accepted, this, &EmailPromptDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(420, sizeHint().height());
}

void EmailPromptDialog::accept() {
  // An error from CheckEmailPrompt keeps the dialog open with what was typed, and its message
  // appears as a balloon at the address box.
  if (const auto error = CheckEmailPrompt(S(addresses_->text()))) {
    ShowBalloon(addresses_, Q(error->message));
    return;
  }
  QDialog::accept();
}

FaxPromptDialog::FaxPromptDialog(const QString& number, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Fax Report");
  auto* form = new QFormLayout(this);
  number_ = new QLineEdit(number, this);
  number_->setObjectName("FaxNumber");
  form->addRow("Fax number:", number_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &FaxPromptDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FaxPromptDialog::accept() {
  // As for the e-mail prompt: a refused number shows its message at the number box and the dialog
  // stays open.
  if (const auto error = CheckFaxNumberPrompt(S(number_->text()))) {
    ShowBalloon(number_, Q(error->message));
    return;
  }
  QDialog::accept();
}

// loaded_ is read from store_ in the initializer list, which works because members are built in
// declaration order and store_ is declared before loaded_.
MailOptionsPage::MailOptionsPage(SettingsStore settings, QWidget* parent)
    : OptionsPage(parent), store_(std::move(settings)), loaded_(LoadMailSettings(store_)) {
  auto* form = new QFormLayout(this);
  use_mapi_ = new QCheckBox("Use the desktop mail program", this);
  use_smtp_ = new QCheckBox("Send through this SMTP server:", this);
  host_ = new QLineEdit(Q(loaded_.smtp_host), this);
  host_->setObjectName(kMailSmtpHostValue);
  host_->setPlaceholderText("mail.example.com or mail.example.com:587");
  auth_ = new QCheckBox("The server requires a user name and password", this);
  user_ = new QLineEdit(Q(loaded_.user_name), this);
  user_->setObjectName(kSmtpUserNameValue);
  password_ = new QLineEdit(this);
  password_->setObjectName(kSmtpPasswordValue);
  password_->setEchoMode(QLineEdit::Password);
  // The password box always starts empty. The placeholder only signals that a password is stored,
  // and that it is kept while the box stays empty.
  password_->setPlaceholderText(loaded_.password.empty() ? "" : "(unchanged)");
  ssl_ = new QCheckBox("Use a secure connection (STARTTLS)", this);
  reply_to_ = new QLineEdit(Q(loaded_.reply_to), this);
  reply_to_->setObjectName(kReplyToEmailValue);
  direct_ = new QCheckBox("Deliver directly when the SMTP server cannot be used", this);
  use_mapi_->setChecked(loaded_.use_mapi);
  use_smtp_->setChecked(loaded_.use_smtp_host);
  auth_->setChecked(loaded_.auth_on);
  ssl_->setChecked(loaded_.use_ssl);
  direct_->setChecked(loaded_.send_direct);
  form->addRow(use_mapi_);
  form->addRow(use_smtp_);
  form->addRow("SMTP server:", host_);
  form->addRow(auth_);
  form->addRow("User name:", user_);
  form->addRow("Password:", password_);
  form->addRow(ssl_);
  form->addRow("Reply-to email:", reply_to_);
  form->addRow(direct_);
  test_ = new QPushButton("Test SMTP Settings", this);
  form->addRow(test_);
  // Pairs each field name with its box, using the same names as the boxes' object names, so an
  // error that names a field can be placed at the matching box.
  controls_ = {{kMailSmtpHostValue, host_},
               {kSmtpUserNameValue, user_},
               {kSmtpPasswordValue, password_},
               {kReplyToEmailValue, reply_to_}};
  connect(use_smtp_, &QCheckBox::toggled, this, &MailOptionsPage::UpdateStates);
  connect(auth_, &QCheckBox::toggled, this, &MailOptionsPage::UpdateStates);
  // FromWidgets is read here on the UI thread, and the copy is captured by value, so the worker
  // thread never touches widgets. The test uses what is on screen and stores nothing. keep_open
  // leaves the outcome readable, and the returned result is ignored.
  connect(test_, &QPushButton::clicked, this, [this] {
    const MailSettings s = FromWidgets();
    RunInBackground(
        this, "Checking SMTP Settings", "Checking SMTP Settings",
        [s](MailProgress& progress) { TestSmtpSettings(s, progress); }, true);
  });
  UpdateStates();
}

// Host, the log-on check box and SSL follow the SMTP check box. User name and password need both
// that box and the log-on box checked. The desktop-mail and direct-delivery boxes are never
// disabled.
void MailOptionsPage::UpdateStates() {
  const bool smtp = use_smtp_->isChecked();
  host_->setEnabled(smtp);
  auth_->setEnabled(smtp);
  user_->setEnabled(smtp && auth_->isChecked());
  password_->setEnabled(smtp && auth_->isChecked());
  ssl_->setEnabled(smtp);
}

// Starts from loaded_, so any field not set below keeps its loaded value, and an empty password
// box keeps the stored password. Host and reply-to are trimmed; the user name and password are
// taken as typed.
MailSettings MailOptionsPage::FromWidgets() const {
  MailSettings s = loaded_;
  s.use_mapi = use_mapi_->isChecked();
  s.use_smtp_host = use_smtp_->isChecked();
  s.smtp_host = S(host_->text().trimmed());
  s.auth_on = auth_->isChecked();
  s.user_name = S(user_->text());
  if (!password_->text().isEmpty()) s.password = S(password_->text());
  s.use_ssl = ssl_->isChecked();
  s.reply_to = S(reply_to_->text().trimmed());
  s.send_direct = direct_->isChecked();
  return s;
}

// Steps run in order: the form check, then a live SMTP test only when SmtpSettingsChanged reports
// a difference from loaded_, then the store. A refused test returns an empty result carrying no
// error, because its reason was already shown in the progress window.
PageSaveResult MailOptionsPage::Save(Prompter&) {
  const MailSettings s = FromWidgets();
  if (auto error = CheckMailSettingsForm(s)) return {false, std::move(error)};
  if (SmtpSettingsChanged(loaded_, s)) {
    bool accepted = false;
    RunInBackground(
        this, "Checking SMTP Settings", "Checking SMTP Settings",
        [&accepted, s](MailProgress& progress) { accepted = TestSmtpSettings(s, progress); }, true);
    if (!accepted) return {};  // the progress window showed why; nothing is stored
  }
  SaveMailSettings(store_, s);
  // loaded_ now matches what was stored, so a second Save with no edits skips the SMTP test. The
  // password box is cleared again, and its placeholder shows whether a password is now stored.
  loaded_ = s;
  password_->clear();
  password_->setPlaceholderText(s.password.empty() ? "" : "(unchanged)");
  return {true, std::nullopt};
}

FaxOptionsPage::FaxOptionsPage(SettingsStore settings, QWidget* parent)
    : OptionsPage(parent), store_(std::move(settings)) {
  auto* column = new QVBoxLayout(this);
  auto* hint = new QLabel(
      "Enter the gateway domain. For example to send a fax to [FaxNumber]@yourfaxco.com enter "
      "yourfaxco.com as the domain.",
      this);
  hint->setWordWrap(true);
  gateway_ = new QLineEdit(Q(LoadFaxGateway(store_)), this);
  gateway_->setObjectName(kFaxGatewayValue);
  column->addWidget(hint);
  column->addWidget(gateway_);
  column->addStretch();
  controls_ = {{kFaxGatewayValue, gateway_}};
}

PageSaveResult FaxOptionsPage::Save(Prompter&) {
  // The gateway is stored without any check. Only a failed store is reported, as an error on the
  // gateway field.
  if (!SaveFaxGateway(store_, S(gateway_->text()))) {
    return {false, FieldError{kFaxGatewayValue, "", "The fax settings could not be stored."}};
  }
  return {true, std::nullopt};
}

void AddMailOptionPages(OptionsPageHost& dialog) {
  dialog.AddPage("Email", new MailOptionsPage(UserSettings(), dialog.page_parent()));
  dialog.AddPage("Fax", new FaxOptionsPage(UserSettings(), dialog.page_parent()));
}

MailSettingsDialog::MailSettingsDialog(SettingsStore settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
  setWindowTitle("Email Settings");
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  // Both pages are built from the same settings argument. Each one loads its own values in its
  // constructor.
  mail_ = new MailOptionsPage(settings, tabs);
  fax_ = new FaxOptionsPage(settings, tabs);
  tabs->addTab(mail_, "Email");
  tabs->addTab(fax_, "Fax");
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &MailSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, sizeHint().height());  // room for the server's example
}

void MailSettingsDialog::accept() {
  // The mail page saves first, then the fax page. The first page that fails ends the loop and
  // shows its error, if it has one, at the box named by the error's field; the dialog stays open.
  // If the fax page fails, the mail settings are already stored. The dialog closes only when both
  // pages save.
  for (OptionsPage* page : {static_cast<OptionsPage*>(mail_), static_cast<OptionsPage*>(fax_)}) {
    const PageSaveResult result = page->Save(prompter_);
    if (result.saved) continue;
    if (result.error) ShowFieldError(*result.error, {}, page->Control(result.error->field));
    return;
  }
  QDialog::accept();
}

}  // namespace zentil
