// The report window "Report: %s": the report's columns and rows in a list,
// and the commands Print, Print preview, Save to PDF, E-mail, Fax and Save to
// CSV. Clicking a column caption sorts the data rows by it. UI thread only.
#ifndef ZENTIL_UI_REPORTS_REPORT_WINDOW_H_
#define ZENTIL_UI_REPORTS_REPORT_WINDOW_H_

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "platform/prompter.h"
#include "reports/report.h"
#include "reports/report_mail.h"

namespace zentil {

// What the window prints and previews with; either may be empty, and its
// button is then not offered.
struct ReportOutput {
  ReportPdfWriter write_pdf;
  std::function<void(QWidget* parent, const Report& report)> print;
  std::function<void(QWidget* parent, const Report& report)> preview;
};

class ReportWindow : public QDialog {
  Q_OBJECT

 public:
  ReportWindow(std::string folder, Report report, ReportOutput output, Prompter& prompter,
               QWidget* parent = nullptr);

  const Report& report() const { return report_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* button(const QString& name) const;

  void SaveCsv();
  void SavePdf();
  void Email();
  void Fax();

 private:
  void Fill();
  void SortBy(int column);

  std::string folder_;
  Report report_;
  ReportOutput output_;
  Prompter& prompter_;
  QTreeWidget* list_;
  int sort_column_ = -1;
  bool sort_descending_ = false;
};

}  // namespace zentil

#endif  // ZENTIL_UI_REPORTS_REPORT_WINDOW_H_
