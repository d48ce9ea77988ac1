// The "Credit Card Gateway" page of the options dialog: the gateway, its
// account fields, "Test account", the card reader list and ChargeCard. The
// page copies its controls into the engine form and saves through it. UI
// thread.
#ifndef ZENTIL_UI_OPTIONS_GATEWAY_OPTIONS_PAGE_H_
#define ZENTIL_UI_OPTIONS_GATEWAY_OPTIONS_PAGE_H_

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <map>

#include "cards/gateway_page.h"
#include "money/business.h"
#include "ui/options/options_pages.h"

namespace zentil {

class GatewayOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  GatewayOptionsPage(const Business& folder, Prompter& prompter, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QComboBox* gateway() const { return gateway_; }
  QPushButton* test_button() const { return test_; }
  QTreeWidget* readers() const { return readers_; }
  // The control of data index `index` of `gateway`'s account.
  QWidget* Field(Gateway gateway, size_t index) const;

 private:
  CardGatewayPageForm CurrentForm() const;
  void TestAccount();
  void RefreshReaders();

  const Business& folder_;
  Prompter& prompter_;
  QComboBox* gateway_;
  QStackedWidget* accounts_;
  QCheckBox* charge_card_;
  QPushButton* test_;
  QTreeWidget* readers_;
  QCheckBox* show_all_;
  QLabel* reader_state_;
  std::map<Gateway, std::map<size_t, QWidget*>> fields_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_GATEWAY_OPTIONS_PAGE_H_
