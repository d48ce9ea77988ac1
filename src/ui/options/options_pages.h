// The pages of the options dialog ("Regional", "Taxes", "Transaction"): each
// copies its controls into the engine form of its page and saves through it;
// refusals come back as a FieldError naming the control. UI thread only.
#ifndef ZENTIL_UI_OPTIONS_OPTIONS_PAGES_H_
#define ZENTIL_UI_OPTIONS_OPTIONS_PAGES_H_

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <array>
#include <map>
#include <string>

#include "money/business.h"
#include "money/options_pages.h"
#include "platform/prompter.h"
#include "sales/transaction_options.h"
#include "ui/common/options_page.h"

namespace zentil {

// Currency, numbers, cash rounding, printed dates, paper size and margins.
class RegionalOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  explicit RegionalOptionsPage(const Business& folder, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QLineEdit* currency_symbol() const { return currency_symbol_; }
  QComboBox* currency_order() const { return currency_order_; }
  QComboBox* currency_digits() const { return currency_digits_; }
  QLineEdit* decimal_symbol() const { return decimal_symbol_; }
  QLineEdit* thousands_symbol() const { return thousands_symbol_; }
  QComboBox* rounding_type() const { return rounding_type_; }
  QComboBox* rounding_interval() const { return rounding_interval_; }
  QComboBox* rounding_rule() const { return rounding_rule_; }
  QCheckBox* rounding_individually() const { return rounding_individually_; }
  QComboBox* date_format() const { return date_format_; }
  QComboBox* paper_size() const { return paper_size_; }
  QLineEdit* quantity_decimals() const { return quantity_decimals_; }
  QLineEdit* margin_sides() const { return margin_sides_; }
  QLineEdit* margin_top_bottom() const { return margin_top_bottom_; }

 private:
  void RoundingTypeChanged();

  const Business& folder_;
  QLineEdit* currency_symbol_;
  QComboBox* currency_order_;
  QComboBox* currency_digits_;
  QLineEdit* decimal_symbol_;
  QLineEdit* thousands_symbol_;
  QComboBox* rounding_type_;
  QComboBox* rounding_interval_;
  QComboBox* rounding_rule_;
  QCheckBox* rounding_individually_;
  QComboBox* date_format_;
  QComboBox* paper_size_;
  QLineEdit* quantity_decimals_;
  QLineEdit* margin_sides_;
  QLineEdit* margin_top_bottom_;
};

// The number of taxes, their names and rates, the default tax and whether
// prices include tax.
class TaxesOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  explicit TaxesOptionsPage(const Business& folder, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QComboBox* tax_count() const { return tax_count_; }
  QLineEdit* name(int row) const { return names_[row]; }
  QLineEdit* rate(int row) const { return rates_[row]; }
  QComboBox* default_tax() const { return default_tax_; }
  QCheckBox* inclusive() const { return inclusive_; }

 private:
  TaxesPageForm CurrentForm() const;
  // Enables the rows in use and rebuilds the default list.
  void ShowCount(const TaxesPageForm& form);

  const Business& folder_;
  QComboBox* tax_count_;
  std::array<QLineEdit*, 3> names_;
  std::array<QLineEdit*, 3> rates_;
  QComboBox* default_tax_;
  QCheckBox* inclusive_;
};

// Numbering of paid sales and the payment methods.
class TransactionOptionsPage : public OptionsPage {
  Q_OBJECT

 public:
  explicit TransactionOptionsPage(const Business& folder, QWidget* parent = nullptr);
  PageSaveResult Save(Prompter& prompter) override;

  QSpinBox* number() const { return number_; }
  QLineEdit* prefix() const { return prefix_; }
  QLineEdit* methods() const { return methods_; }
  QComboBox* card_method() const { return card_method_; }
  QCheckBox* gift_cards() const { return gift_cards_; }

 private:
  void FillCardMethods(const std::string& chosen);

  const Business& folder_;
  int loaded_number_ = 0;
  QSpinBox* number_;
  QLineEdit* prefix_;
  QLineEdit* methods_;
  QComboBox* card_method_;
  QCheckBox* gift_cards_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_OPTIONS_OPTIONS_PAGES_H_
