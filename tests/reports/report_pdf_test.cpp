/*
 * Tests WriteReportPdf end to end. SetUp stores a company name and address, sets the paper size
 * option to Letter in the misc table, and builds a report of 150 data rows plus a total row. The
 * first test checks the written file with qpdf and pdfinfo and through extracted text. The second
 * checks that a file another descriptor holds locked is left untouched with kInUse, and that a
 * path into a missing folder gives kFailed along with its cause.
 */
#include "reports/report_pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "money/option_fields.h"
#include "store/record.h"
#include "store/table.h"
#include "support/pdf_tools.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::PdfText;
using testing::QpdfCheck;
using testing::ReadFile;
using testing::RunTool;

class ReportPdfTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    Record company;
    company.OpenOrNew(TablePath(data_folder(), kMiscTable), kCompanyRecord);
    company.SetText("Name", "Corner Shop");
    company.SetText("Address", "1 High Street");
    // ASSERT stops the test if the company or options record cannot be written.
    ASSERT_TRUE(company.Flush().ok());
    Record options;
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetInt(kPaperSizeField, 1);  // Letter
    ASSERT_TRUE(options.Flush().ok());

    report_.title = "Sales Payments Report";
    report_.period_line = "Period: 01/01/2025 to 12/31/2025";
    report_.caption1 = "Number of Methods:";
    report_.value1 = "150";
    report_.caption2 = "Total Amount:";
    report_.value2 = "$1,500.00";
    report_.columns = {{"Payment Method", 16, 0, true}, {"Amount", 12, 1, false}};
    for (int i = 0; i < 150; ++i) {
      report_.rows.push_back({{"Method " + std::to_string(i), "$10.00"}, {}});
    }
    report_.data_rows = report_.rows.size();
    report_.rows.push_back({{"Total Payments", "$1,500.00"}, {}});
  }
  Report report_;
};

TEST_F(ReportPdfTest, WritesAValidDocumentOnTheBusinessPaperWithTheCompanyBlock) {
  const std::string path = root() + "/year.pdf";
  ASSERT_EQ(WriteReportPdf(data_folder(), report_, path), ReportPdfResult::kWritten);
  const testing::ToolResult check = QpdfCheck(path);
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string info = RunTool("pdfinfo '" + path + "'").output;
  // 612 x 792 points is Letter, so the paper size stored in SetUp was used.
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  const std::string text = PdfText(path);
  for (const char* expected :
       {"Sales Payments Report", "Corner Shop", "1 High Street", "Number of Methods: 150",
        "Method 149", "Total Payments", "Page 1", "Page 2"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // Nothing is left beside it.
  int files = 0;
  // Counts .pdf files and anything with ".tmp" in its name; a count of exactly one means the
  // report and no leftover temporary file.
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    files += entry.path().extension() == ".pdf" ||
             entry.path().string().find(".tmp") != std::string::npos;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ReportPdfTest, LeavesADocumentAnotherProgramHoldsAlone) {
  const std::string path = root() + "/open.pdf";
  testing::WriteFile(path, "being read");
  // Two kinds of read lock are taken on a read-only descriptor: a non-blocking shared flock, and
  // an open file description record lock.
  struct Lock {
    const char* name;
    std::function<bool(int fd)> take;
  } locks[] = {
      {"whole-file lock", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB) == 0; }},
      {"record lock",
       [](int fd) {
         // A zeroed l_start and l_len make the record lock cover the whole file.
         struct flock l = {};
         l.l_type = F_RDLCK;
         l.l_whence = SEEK_SET;
         return fcntl(fd, F_OFD_SETLK, &l) == 0;
       }},
  };
  for (const Lock& lock : locks) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(lock.take(fd)) << lock.name;
    EXPECT_EQ(WriteReportPdf(data_folder(), report_, path), ReportPdfResult::kInUse) << lock.name;
    // The refused write leaves the file's earlier content in place.
    EXPECT_EQ(ReadFile(path), "being read") << lock.name;
    // Closing the descriptor releases either kind of lock, so the write after the loop can
    // succeed.
    close(fd);
  }
  EXPECT_EQ(WriteReportPdf(data_folder(), report_, path), ReportPdfResult::kWritten);
  // rfind at position 0 returns 0 only when the file starts with "%PDF-".
  EXPECT_EQ(ReadFile(path).rfind("%PDF-", 0), 0u);

  Status cause;
  // The optional cause argument receives a status whose text includes the missing folder and whose
  // error is ENOENT.
  EXPECT_EQ(WriteReportPdf(data_folder(), report_, root() + "/missing/folder/x.pdf", &cause),
            ReportPdfResult::kFailed);
  EXPECT_NE(cause.ToString().find("/missing/folder/"), std::string::npos) << cause.ToString();
  EXPECT_EQ(cause.error(), ENOENT);
}

}  // namespace
}  // namespace zentil
