// A report written as a PDF file with the program's own writer: the business's
// paper size and margins, the company block at the top left. The file is
// written beside the chosen name and renamed over it, and a file another
// program holds locked is left alone. Any one thread.
#ifndef ZENTIL_REPORTS_REPORT_PDF_H_
#define ZENTIL_REPORTS_REPORT_PDF_H_

#include <string>

#include "pdf/pdf_writer.h"
#include "platform/status.h"
#include "reports/report.h"
#include "reports/report_layout.h"

namespace zentil {

inline constexpr char kDocumentInUseMessage[] =
    "The document is in use by another application and cannot be accessed";

// The page of the business's paper size (Options PaperSize: 0 A4, 1 Letter,
// 2 Legal) at 72 units per inch.
PdfPageFormat ReportPageFormat(const std::string& folder);

// Draws the business's company block (logo, name, number, address, contact)
// within the left half of the header.
CompanyBlockDrawer ReportCompanyBlock(const std::string& folder);

// Whether another program holds a lock on the existing file at `path` (a
// record lock or a whole-file lock), as a document open in an editor does.
bool FileInUse(const std::string& path);

enum class ReportPdfResult { kWritten, kInUse, kFailed };

// Writes the report of the business at `folder` to `path`. On kFailed,
// *cause (when given) says why.
ReportPdfResult WriteReportPdf(const std::string& folder, const Report& report,
                               const std::string& path, Status* cause = nullptr);

}  // namespace zentil

#endif  // ZENTIL_REPORTS_REPORT_PDF_H_
