#include "reports/report_pdf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "money/option_fields.h"
#include "pdf/company_block.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

PdfPageFormat ReportPageFormat(const std::string& folder) {
  Record options;
  int paper = 0;
  if (options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) {
    paper = options.GetInt(kPaperSizeField, 0);
  }
  return paper == kPaperLetter  ? PdfFormatLetter()
         : paper == kPaperLegal ? PdfFormatLegal()
                                : PdfFormatA4();
}

CompanyBlockDrawer ReportCompanyBlock(const std::string& folder) {
  return [company = LoadCompanyInfo(folder)](Surface& surface, double left, double top,
                                             double max_width) {
    PageBox box;
    box.left = left;
    box.top = top;
    box.right = left + 2 * max_width;  // the block keeps to the left half
    box.bottom = surface.PageHeight();
    box.units_per_inch = surface.UnitsPerInch();
    return DrawCompanyBlock(surface, box, company, CompanyBlockStyle{}, top);
  };
}

bool FileInUse(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // nothing there, or nothing we could lock anyway
  bool in_use = false;
  // A whole-file lock of another open file.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    in_use = errno == EWOULDBLOCK;
  } else {
    flock(fd, LOCK_UN);
  }
  // A record lock held by another process or open file description.
  if (!in_use) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    if (fcntl(fd, F_OFD_GETLK, &probe) == 0) in_use = probe.l_type != F_UNLCK;
  }
  close(fd);
  return in_use;
}

ReportPdfResult WriteReportPdf(const std::string& folder, const Report& report,
                               const std::string& path, Status* cause) {
  if (FileInUse(path)) return ReportPdfResult::kInUse;
  // Written beside the target and renamed over it, so that a failed write
  // never leaves half a document under the chosen name.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  Status written;
  {
    PdfWriter pdf(temp, ReportPageFormat(folder));
    if (pdf.ok()) {
      DrawReport(pdf, report, LoadReportMargins(folder), ReportCompanyBlock(folder));
      pdf.Finish();
    }
    written = pdf.status();
  }
  if (written.ok() && std::rename(temp.c_str(), path.c_str()) != 0) {
    written = Status::FileError(path, errno);
  }
  if (!written.ok()) {
    unlink(temp.c_str());
    if (cause != nullptr) *cause = written;
    return ReportPdfResult::kFailed;
  }
  return ReportPdfResult::kWritten;
}

}  // namespace zentil
