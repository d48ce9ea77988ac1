// The "Close Day" window for administrators: the cash counted per note and
// coin against what the drawer should hold since the last close, an X report
// (without closing) or the Z report that closes the day, and the report
// printed on the roll, saved as PDF or e-mailed. UI thread.
#ifndef ZENTIL_UI_CLOSING_CLOSE_DAY_DIALOG_H_
#define ZENTIL_UI_CLOSING_CLOSE_DAY_DIALOG_H_

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <optional>
#include <string>
#include <vector>

#include "closing/day_close.h"
#include "money/business.h"

namespace zentil {

class CloseDayDialog : public QDialog {
  Q_OBJECT

 public:
  CloseDayDialog(const Business& folder, std::string administrator, QWidget* parent);

  // Sets the pieces of denomination `index` (as typed into its box).
  void SetPieces(size_t index, int pieces);
  // "X Report" and "Close Day".
  void TakeReport(ClosingKind kind);
  void PrintRoll();
  void SavePdf(const QString& path);

  QLabel* counted_label() const { return counted_; }
  QLabel* expected_label() const { return expected_; }
  QPlainTextEdit* report_view() const { return report_view_; }
  const std::optional<ClosingReport>& report() const { return report_; }

 private:
  void UpdateCount();
  CashCount Count() const;

  const Business& folder_;
  std::string administrator_;
  std::vector<Money> denominations_;
  std::vector<QSpinBox*> pieces_;
  ClosingFigures figures_;
  QLabel* since_ = nullptr;
  QLabel* expected_ = nullptr;
  QLabel* counted_ = nullptr;
  QLabel* difference_ = nullptr;
  QPlainTextEdit* report_view_ = nullptr;
  QPushButton* x_button_ = nullptr;
  QPushButton* z_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* pdf_button_ = nullptr;
  QPushButton* mail_button_ = nullptr;
  std::optional<ClosingReport> report_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CLOSING_CLOSE_DAY_DIALOG_H_
