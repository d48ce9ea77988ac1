/*
 * Builds the options page for card gateways. A combo box picks the gateway: index 0 is "None" and
 * index i+1 is kAllGateways[i]. A stacked widget kept in the same order shows that gateway's
 * account form. Every account control is recorded in fields_ by gateway and data index, so
 * CurrentForm can read all of them back as strings into a CardGatewayPageForm, which both Save and
 * TestAccount use. Save also stores the reader list's show-all flag and points controls_ at the
 * field a refusal names. The reader group lists input devices only when Refresh is pressed.
 */
#include "ui/options/gateway_options_page.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cards/card_charge.h"
#include "cards/input_devices.h"
#include "cards/payment_component.h"
#include "store/settings_store.h"
#include "ui/common/progress_runner.h"
#include "ui/common/qt_text.h"

namespace zentil {
namespace {

using Kind = GatewayFieldInfo::Kind;

constexpr char kShowAllSetting[] = "CreditCardHardwareShowAll";

// Turns each control back into the stored string form: line edit text, a combo's index as a number
// (so "0" or "1"), and "1"/"0" for a checkbox. This is the same form the constructor reads with
// value == "1".
QString FieldText(QWidget* widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return QString::number(combo->currentIndex());
  if (auto* check = qobject_cast<QCheckBox*>(widget)) return check->isChecked() ? "1" : "0";
  return "";
}

}  // namespace

GatewayOptionsPage::GatewayOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent)
    : OptionsPage(parent), folder_(folder), prompter_(prompter) {
  setObjectName("GatewayOptionsPage");
  // The form is read once here; later changes come only from the controls.
  CardGatewayPageForm form = LoadCardGatewayPage(folder.path());

  gateway_ = new QComboBox(this);
  // "None" at combo index 0 pairs with the label page at stack index 0, keeping both indexes
  // aligned for the signal connection below.
  gateway_->addItem("None");
  accounts_ = new QStackedWidget(this);
  accounts_->addWidget(new QLabel("No credit card gateway is set up.", this));
  // Each gateway adds one combo item and one stack page in the same order, so both indexes stay
  // equal to position plus one.
  for (Gateway gateway : kAllGateways) {
    gateway_->addItem(Q(GatewayName(gateway)));
    auto* page = new QWidget(this);
    auto* rows = new QFormLayout(page);
    const GatewayAccount& account = form.accounts[gateway];
    for (const GatewayFieldInfo& info : GatewayFields(gateway)) {
      const QString value = Q(account.data[info.index]);
      QWidget* control = nullptr;
      switch (info.kind) {
        case Kind::kText:
        case Kind::kUrl:
        case Kind::kPassword: {
          auto* edit = new QLineEdit(value, page);
          if (info.kind == Kind::kPassword) edit->setEchoMode(QLineEdit::Password);
          control = edit;
          rows->addRow(Q(info.label), edit);
          break;
        }
        case Kind::kCredentialChoice: {
          auto* combo = new QComboBox(page);
          combo->addItems({"API Signature", "API Certificate"});
          // Only a stored "1" selects "API Certificate"; any other value, empty included, falls
          // back to "API Signature".
          combo->setCurrentIndex(value == "1" ? 1 : 0);
          control = combo;
          rows->addRow(Q(info.label), combo);
          break;
        }
        case Kind::kCertificateFile: {
          auto* edit = new QLineEdit(value, page);
          auto* browse = new QPushButton("Browse...", page);
          connect(browse, &QPushButton::clicked, this, [this, edit] {
            QString file = QFileDialog::getOpenFileName(this, "Select Certificate", edit->text(),
                                                        "PKCS12 Files (*.p12 *.pfx)");
            if (!file.isEmpty()) edit->setText(file);
          });
          auto* row = new QHBoxLayout;
          row->addWidget(edit);
          row->addWidget(browse);
          // The line edit, not the browse button, is recorded, so the chosen file path is what
          // gets saved.
          control = edit;
          rows->addRow(Q(info.label), row);
          break;
        }
        case Kind::kTestFlag: {
          auto* check = new QCheckBox(Q(info.label), page);
          check->setChecked(value == "1");
          control = check;
          // The empty label puts the checkbox, which carries its own text, in the field column.
          rows->addRow("", check);
          break;
        }
      }
      // Indexed by gateway and data index; CurrentForm, Field and Save look up controls through
      // this map.
      fields_[gateway][info.index] = control;
    }
    accounts_->addWidget(page);
  }
  // Changing the combo flips the stack to the matching account page because the two indexes line
  // up.
  connect(gateway_, &QComboBox::currentIndexChanged, accounts_, &QStackedWidget::setCurrentIndex);
  // No saved gateway selects "None"; otherwise the enum value plus one, so a gateway with value 2
  // selects combo index 3.
  gateway_->setCurrentIndex(form.gateway ? static_cast<int>(*form.gateway) + 1 : 0);

  charge_card_ = new QCheckBox("Charge credit cards through the payment gateway", this);
  charge_card_->setChecked(form.charge_card);
  test_ = new QPushButton("Test account", this);
  connect(test_, &QPushButton::clicked, this, &GatewayOptionsPage::TestAccount);

  auto* account_box = new QGroupBox("Merchant Account", this);
  auto* account_layout = new QVBoxLayout(account_box);
  auto* choice = new QFormLayout;
  choice->addRow("Payment Gateway:", gateway_);
  account_layout->addLayout(choice);
  account_layout->addWidget(accounts_);
  auto* test_row = new QHBoxLayout;
  test_row->addStretch();
  test_row->addWidget(test_);
  account_layout->addLayout(test_row);

  readers_ = new QTreeWidget(this);
  readers_->setHeaderLabels({"Device", "Vendor", "Product"});
  readers_->setRootIsDecorated(false);
  readers_->setMinimumHeight(90);
  reader_state_ = new QLabel(kRefreshDevicesHint, this);
  show_all_ = new QCheckBox("Show all input devices", this);
  // Any nonzero stored value counts as checked.
  show_all_->setChecked(UserSettings().GetInt(kSettingsKey, kShowAllSetting) != 0);
  auto* refresh = new QPushButton("Refresh", this);
  connect(refresh, &QPushButton::clicked, this, &GatewayOptionsPage::RefreshReaders);
  auto* reader_box = new QGroupBox("Magnetic Stripe Reader", this);
  auto* reader_layout = new QVBoxLayout(reader_box);
  reader_layout->addWidget(readers_);
  auto* reader_row = new QHBoxLayout;
  reader_row->addWidget(reader_state_, 1);
  reader_row->addWidget(show_all_);
  reader_row->addWidget(refresh);
  reader_layout->addLayout(reader_row);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(account_box);
  layout->addWidget(charge_card_);
  layout->addWidget(reader_box);
  layout->addStretch();

  // Lets a refusal about the gateway choice find and focus the combo box.
  controls_[kGatewayChoiceField] = gateway_;
}

// Returns null for a gateway or index that has no control, instead of inserting an empty entry.
QWidget* GatewayOptionsPage::Field(Gateway gateway, size_t index) const {
  auto g = fields_.find(gateway);
  if (g == fields_.end()) return nullptr;
  auto f = g->second.find(index);
  return f == g->second.end() ? nullptr : f->second;
}

CardGatewayPageForm GatewayOptionsPage::CurrentForm() const {
  CardGatewayPageForm form;
  int choice = gateway_->currentIndex();
  // Choice 0 ("None") leaves form.gateway empty; choice 3 maps to kAllGateways[2].
  if (choice > 0) form.gateway = kAllGateways[static_cast<size_t>(choice - 1)];
  form.charge_card = charge_card_->isChecked();
  // Every gateway's account is read, not just the chosen one, so values typed under another
  // gateway are saved as well.
  for (const auto& [gateway, controls] : fields_) {
    GatewayAccount account;
    account.gateway = gateway;
    for (const auto& [index, control] : controls) account.data[index] = S(FieldText(control));
    form.accounts[gateway] = account;
  }
  return form;
}

PageSaveResult GatewayOptionsPage::Save(Prompter&) {
  CardGatewayPageForm form = CurrentForm();
  PageSaveResult result = SaveCardGatewayPage(folder_.path(), form);
  // The show-all flag is stored even when the page save is refused.
  UserSettings().SetInt(kSettingsKey, kShowAllSetting, show_all_->isChecked() ? 1 : 0);
  // A refusal names a field; the chosen gateway's control whose field name matches is put in
  // controls_ so Control() can later find it.
  if (result.error && form.gateway) {
    // Point the refusal at the account field it names.
    for (const auto& [index, control] : fields_[*form.gateway]) {
      if (GatewayFieldName(index) == result.error->field) controls_[result.error->field] = control;
    }
  }
  return result;
}

void GatewayOptionsPage::TestAccount() {
  CardGatewayPageForm form = CurrentForm();
  // Without a chosen gateway nothing can be tested, so the method warns and returns before
  // touching the button.
  if (!form.gateway) {
    prompter_.Tell("Test failed", kChooseProvider, PromptIcon::kWarning);
    return;
  }
  // The button is disabled and relabeled for the length of the test, then restored after
  // RunWithProgress returns.
  test_->setEnabled(false);
  test_->setText(kPleaseWait);
  AccountTestOutcome outcome;
  GatewayAccount account = form.accounts[*form.gateway];
  std::string components = PaymentComponentFolder();
  RunWithProgress(this, "Test account", kPleaseWait,
                  [&](const std::atomic<bool>&) { outcome = RunAccountTest(account, components); });
  test_->setText("Test account");
  test_->setEnabled(true);
  prompter_.Tell(outcome.title, outcome.text,
                 outcome.succeeded ? PromptIcon::kInformation : PromptIcon::kWarning);
}

void GatewayOptionsPage::RefreshReaders() {
  reader_state_->setText(kSearchingDevices);
  readers_->clear();
  bool reader = false;
  // The show-all checkbox decides which devices are listed; the status turns to connected if any
  // listed device is a card reader.
  for (const InputDevice& device : ListInputDevices(show_all_->isChecked())) {
    readers_->addTopLevelItem(
        new QTreeWidgetItem({Q(device.name), Q(device.vendor), Q(device.product)}));
    reader = reader || device.card_reader;
  }
  reader_state_->setText(reader ? kReaderConnected : kUnknownDevice);
}

}  // namespace zentil
