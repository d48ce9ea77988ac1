/*
 * Checks receipt layout through the PDF written for stored sales. The fixture stores the company
 * details, each test stores its sales and receipt settings, and Receipt writes the PDF, runs
 * qpdf's check on it and returns its text for substring and regex matches. Cases cover the column
 * sets of a full page and of each roll width, the discount column, refunds, the store copy,
 * running onto a second page, totals rows driven by the stored amounts, and an older
 * single-payment record. One test skips the PDF and builds item rows directly to compare three
 * readers of an amount discount.
 */
#include "receipts/receipt_layout.h"

#include <gtest/gtest.h>

#include <regex>

#include "money/business.h"
#include "money/number_format.h"
#include "money/option_fields.h"
#include "money/tax_settings.h"
#include "receipts/receipt_pdf.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "support/pdf_tools.h"
#include "support/receipt_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::PdfText;
using testing::SaleFixture;

class ReceiptLayoutTest : public testing::ZentilTest {
 protected:
  // Unlike the ESC/POS fixture, this one leaves SmallReceipt unset, so a receipt is a full page
  // with its "Receipt" title unless a test turns the roll on.
  void SetUp() override {
    ZentilTest::SetUp();
    Business folder(data_folder());  // writes the first-run settings
    Record company;
    company.OpenOrNew(TablePath(data_folder(), kMiscTable), kCompanyRecord);
    company.SetText("Name", "Corner Tea Shop");
    company.SetText("Address", "12 High Street\r\nMilltown");
    ASSERT_TRUE(company.Flush().ok());
  }
  void SetReceipt(const std::string& name, const std::string& value) {
    Record receipt;
    receipt.OpenOrNew(TablePath(data_folder(), kMiscTable), kReceiptRecord);
    receipt.SetText(name, value);
    ASSERT_TRUE(receipt.Flush().ok());
  }
  // The receipt's PDF text, after checking the file with qpdf.
  std::string Receipt(const std::string& code, ReceiptOptions options = {}) {
    // The store copy gets a -copy file name, so writing both copies of one sale never replaces the
    // first.
    std::string path = root() + "/" + code + (options.store_copy ? "-copy" : "") + ".pdf";
    ReceiptPdfResult result = WriteReceiptPdf(data_folder(), code, options, path);
    EXPECT_TRUE(result.ok) << result.message;
    // qpdf's check must exit with status 0. A failure is recorded, but the text is still returned.
    testing::ToolResult check = testing::QpdfCheck(path);
    EXPECT_EQ(check.status, 0) << check.output;
    // Kept for tests that afterwards run pdfinfo or page-by-page pdftotext on the same file.
    last_pdf_ = path;
    // When ZENTIL_KEEP_PDFS is set, each PDF is copied to that location so it can be inspected by
    // hand.
    if (const char* keep = std::getenv("ZENTIL_KEEP_PDFS"))
      testing::RunTool("cp " + path + " " + keep);
    return PdfText(path);
  }
  std::string last_pdf_;
};

// Each label and value need only appear somewhere in the text; their order is not checked. A
// one-page plain sale shows no discount, refund or page numbering.
TEST_F(ReceiptLayoutTest, PlainSalePrintsFiveColumnsTotalsAndPayments) {
  testing::StoreSale(data_folder(), testing::PlainSale());
  std::string text = Receipt("10000");
  SCOPED_TRACE(text);
  for (const char* part : {"Receipt",         "Transaction:",
                           "10000",           "Issue Date:",
                           "03/05/2026",      "Time:",
                           "10:20:30",        "Qty",
                           "Item Code",       "Description",
                           "Unit Price",      "Total",
                           "Tea mug",         "$4.50",
                           "$9.00",           "Subtotal",
                           "$15.00",          "Sales Tax",
                           "$1.50",           "Total Amount",
                           "$16.50",          "Cash",
                           "$20.00",          "Change",
                           "$3.50",           "Please contact us for more information",
                           "Corner Tea Shop", "12 High Street",
                           "Milltown",        "Thank you for your business."}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(text.find("Discount"), std::string::npos);
  EXPECT_EQ(text.find("Refund Number"), std::string::npos);
  EXPECT_EQ(text.find("Transaction Ref"), std::string::npos);
  EXPECT_EQ(text.find("Page 1"), std::string::npos);
}

TEST_F(ReceiptLayoutTest, ADiscountAddsTheDiscountColumn) {
  SaleFixture sale = testing::PlainSale();
  // 10% off 2 × $4.50 is 900 - 90 = 810, stored as the line total. The second line's amount
  // discount of 50 prints as $0.50.
  sale.lines[0].discount = 10;
  sale.lines[0].percent = true;
  sale.lines[0].total = 810;
  sale.lines[1].discount = 50;  // 50 cents off each unit
  testing::StoreSale(data_folder(), sale);
  std::string text = Receipt("10000");
  EXPECT_NE(text.find("Discount"), std::string::npos) << text;
  EXPECT_NE(text.find("10.00%"), std::string::npos) << text;
  EXPECT_NE(text.find("$0.50"), std::string::npos) << text;
}

// An amount discount is read as the sales screen reads it, whatever the text
// in the file: "5e1" is 5 minor units, "1e30" is 1, never a double cast.
TEST_F(ReceiptLayoutTest, AnAmountDiscountIsReadAsTheSaleReadsIt) {
  const ReceiptContext context = LoadReceiptContext(data_folder());
  for (const char* stored : {"5e1", "1e30", "-1e30", "250", "99999999999999999999"}) {
    SCOPED_TRACE(stored);
    Record record;
    record.SetInt(kItemCountField, 1);
    SetItemCode(record, 0, "A1");
    SetItemQty(record, 0, 1);
    SetItemUnitValue(record, 0, 1000);
    SetItemDiscountType(record, 0, kLineDiscountAmount);
    // The discount is written as raw text after the typed setters, so the odd strings reach each
    // reader unchanged.
    record.SetText("Item1Discount", stored);
    const Transaction sale = ReadTransaction(record, TaxSettings{}, 2);
    const ReceiptItemRows rows =
        BuildReceiptItemRows(context, record, ReceiptColumns::kFullWithDiscount);
    ASSERT_EQ(rows.cells.size(), 1u);
    // Cell 4 of a row with the discount column is the discount. It must show the amount the sale
    // reader derived.
    EXPECT_EQ(rows.cells[0][4], FormatMoney(context.currency, sale.lines[0].discount_amount));
    // The derived amount must also equal the record's own integer reading of the field, so all
    // three readings agree.
    EXPECT_EQ(sale.lines[0].discount_amount, record.GetInt64("Item1Discount"));
  }
}

TEST_F(ReceiptLayoutTest, RollWidthsChooseTheirColumnSets) {
  SaleFixture big = testing::PlainSale();
  big.code = "10001";
  // A unit price of 100000 minor units, $1,000.00, is above 99999. On the 3-inch roll this moves
  // the price into the description as "@$1,000.00" and drops the Unit Price column.
  big.lines[0] = {"9009", "Tea chest", 1, 100000, 100000};
  testing::StoreSale(data_folder(), testing::PlainSale());
  testing::StoreSale(data_folder(), big);
  SetReceipt("SmallReceipt", "1");
  struct Case {
    const char* name;
    const char* width;
    const char* code;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"narrow roll: description and total",
       "2.25",
       "10000",
       {"2 Tea mug", "@($4.50)", "$9.00", "Total Amount"},
       {"Unit Price", "Qty"}},
      {"3-inch roll: four columns",
       "3.0",
       "10000",
       {"Qty", "Unit Price", "Tea mug", "$4.50"},
       {"@"}},
      {"3-inch roll, a line above 99999",
       "3.0",
       "10001",
       {"Tea chest @$1,000.00", "$1,000.00"},
       {"Unit Price"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetReceipt("SmallPaperWidth", c.width);
    std::string text = Receipt(c.code);
    for (const std::string& part : c.present)
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    for (const std::string& part : c.absent)
      EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    // A roll prints no title and is one page as wide as the paper.
    EXPECT_EQ(text.find("Receipt"), std::string::npos);
    std::string info = testing::RunTool("pdfinfo " + last_pdf_).output;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // Page width is in points, 72 to the inch: 2.25 in is 162 and 3.0 in is 216.
    EXPECT_NE(info.find(std::string("Page size:       ") +
                        (std::string(c.width) == "2.25" ? "162 x" : "216 x")),
              std::string::npos)
        << info;
  }
}

TEST_F(ReceiptLayoutTest, ARefundPrintsItsNumberAndTheSaleItRefunds) {
  SaleFixture refund = testing::PlainSale();
  refund.code = "RFD1";
  refund.original = "10000";
  // The refund is stored with the extra argument true, and the sale it refers to is stored as
  // well.
  testing::StoreSale(data_folder(), refund, true);
  testing::StoreSale(data_folder(), testing::PlainSale());
  // On a full page the captions are padded out, hence the "+" in the patterns.
  std::string text = Receipt("RFD1", {.refund = true});
  EXPECT_TRUE(std::regex_search(text, std::regex("Refund Number: +RFD1"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Transaction Ref: +10000"))) << text;
  EXPECT_EQ(text.find("Transaction:"), std::string::npos) << text;
  // A roll's half width holds the captions only on a wide roll; else the
  // numbers stand alone.
  SetReceipt("SmallReceipt", "1");
  // At 4.5 in the half width holds a caption and its value with one space between; at 3 in only
  // the values print, with # and ## before them.
  SetReceipt("SmallPaperWidth", "4.5");
  text = Receipt("RFD1", {.refund = true});
  EXPECT_NE(text.find("Refund Number: RFD1"), std::string::npos) << text;
  EXPECT_NE(text.find("Transaction Ref: 10000"), std::string::npos) << text;
  SetReceipt("SmallPaperWidth", "3");
  text = Receipt("RFD1", {.refund = true});
  EXPECT_NE(text.find("#RFD1"), std::string::npos) << text;
  EXPECT_NE(text.find("##10000"), std::string::npos) << text;
  EXPECT_EQ(Receipt("10000").find("Refund"), std::string::npos);  // a sale prints neither
}

TEST_F(ReceiptLayoutTest, TheStoreCopyReplacesNotesAndFooter) {
  testing::StoreSale(data_folder(), testing::PlainSale());
  // The store copy prints its configured title in place of the notes and the footer.
  SetReceipt("StoreCopyTitle", "SHOP COPY");
  std::string text = Receipt("10000", {.store_copy = true});
  EXPECT_NE(text.find("SHOP COPY"), std::string::npos) << text;
  EXPECT_EQ(text.find("Thank you"), std::string::npos) << text;
  EXPECT_EQ(text.find("Please contact"), std::string::npos) << text;
}

TEST_F(ReceiptLayoutTest, ALongSaleRunsOverNumberedPages) {
  Record options;
  options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
  options.SetInt(kPaperSizeField, kPaperLegal);  // 120 lines fill two Legal pages
  ASSERT_TRUE(options.Flush().ok());
  options.Close();
  SaleFixture sale = testing::PlainSale();
  sale.lines.clear();
  // 120 lines of one unit at 100 minor units each.
  for (int i = 0; i < 120; ++i) {
    sale.lines.push_back({std::to_string(3000 + i), "Loose tea " + std::to_string(i), 1, 100, 100});
  }
  testing::StoreSale(data_folder(), sale);
  Receipt("10000");
  std::string info = testing::RunTool("pdfinfo " + last_pdf_).output;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  std::string first = testing::RunTool("pdftotext -layout -f 1 -l 1 " + last_pdf_ + " -").output;
  std::string second = testing::RunTool("pdftotext -layout -f 2 -l 2 " + last_pdf_ + " -").output;
  EXPECT_NE(first.find("Page 1"), std::string::npos);
  // The footer prints only on the last page.
  EXPECT_EQ(first.find("Thank you"), std::string::npos);
  EXPECT_NE(second.find("Page 2"), std::string::npos);
  EXPECT_NE(second.find("Qty"), std::string::npos);  // the captions again
  EXPECT_NE(second.find("Loose tea 119"), std::string::npos);
  EXPECT_NE(second.find("Thank you for your business."), std::string::npos);
}

TEST_F(ReceiptLayoutTest, TotalsRowsFollowTheStoredAmounts) {
  SaleFixture coupons = testing::PlainSale();
  coupons.code = "10001";
  // Rows appear only for non-zero stored amounts. In this sale 1500 + 500 shipping - 200 coupons =
  // 1800. Tendered 2000 - 1800 total - 2 rounding = 198 change.
  coupons.tax1 = 0;
  coupons.coupons = 200;
  coupons.shipping = 500;
  coupons.total = 1800;
  // A single coupon line names itself in the caption; with two, as in 10002, the caption reads
  // "Multiple Coupons".
  coupons.lines.push_back({"SPRING", "Spring coupon", 1, 0, 0, 2, false, true});
  coupons.payments = {{"Credit", 1000, "A77"}, {"Cash", 1000, ""}};
  coupons.rounding = -2;
  coupons.change = 198;
  SaleFixture two = coupons;
  two.code = "10002";
  two.lines.push_back({"TEN", "Ten off", 1, 0, 0, 10, true, true});
  SaleFixture bare = testing::PlainSale();
  bare.code = "10003";
  bare.tax1 = 0;
  bare.total = 1500;
  for (const SaleFixture* sale : {&coupons, &two, &bare}) testing::StoreSale(data_folder(), *sale);
  struct Case {
    const char* code;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"10001",
       {"Subtotal", "Shipping", "$5.00", "Coupon Savings (Spring coupon)", "$2.00", "Rounding",
        "-$0.02", "Credit (Ref: A77)", "Cash", "Change", "$1.98"},
       {"Sales Tax", "Amount Tendered"}},
      {"10002", {"Coupon Savings (Multiple Coupons)", "10.00%"}, {}},
      {"10003", {"Total Amount", "$15.00"}, {"Subtotal", "Shipping", "Coupon Savings"}},
  };
  for (const Case& c : cases) {
    std::string text = Receipt(c.code);
    for (const std::string& part : c.present)
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    for (const std::string& part : c.absent)
      EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST_F(ReceiptLayoutTest, AnOlderSinglePaymentRecordPrintsAmountTendered) {
  Record record;
  // Built directly through the record API rather than the fixture, with one tendered amount set at
  // index -1: 1000 tendered - 700 total = 300 change.
  record.NewWithKey(TablePath(data_folder(), kTransactionsTable), "500");
  record.SetText(kDateField, "2019-12-01");
  record.SetInt(kStatusField, kStatusPaid);
  SetTotal(record, 700);
  SetAmountTendered(record, -1, 1000);
  record.SetInt64(kChangeGivenField, 300);
  ASSERT_TRUE(record.Flush().ok());
  std::string text = Receipt("500");
  EXPECT_NE(text.find("Amount Tendered"), std::string::npos) << text;
  EXPECT_NE(text.find("$10.00"), std::string::npos) << text;
  EXPECT_NE(text.find("$3.00"), std::string::npos) << text;
  // A code with no stored sale fails, and so does one carrying a path part.
  EXPECT_FALSE(WriteReceiptPdf(data_folder(), "404", {}, root() + "/x.pdf").ok);
  EXPECT_FALSE(WriteReceiptPdf(data_folder(), "../500", {}, root() + "/x.pdf").ok);
}

}  // namespace
}  // namespace zentil
