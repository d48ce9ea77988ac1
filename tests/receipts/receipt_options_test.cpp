/*
 * Tests reading and saving the receipt settings. LoadReceiptSettings supplies defaults when
 * nothing is stored, and FindPaperWidthChoice maps a stored width to an index into kPaperWidths.
 * SaveReceiptPage and SaveReceiptPrintingPage either refuse a form with a FieldError or write it
 * to the receipt record of the misc table. ConfirmPreviewSave asks before a preview. Each test
 * starts from the fixture's data folder, and Stored reads back the raw stored text, so a test can
 * tell what a save actually wrote from what a load fills in.
 */
#include "receipts/receipt_options.h"

#include <gtest/gtest.h>

#include "money/business.h"
#include "money/option_fields.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

class ReceiptOptionsTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    // The Business is built and dropped within SetUp; nothing later uses the object itself, only
    // what its construction leaves in the folder.
    Business folder(data_folder());
  }
  // Opens the receipt record directly and returns "(absent)" when the field has never been
  // written, so a refused save can be told apart from a save of an empty value.
  std::string Stored(const std::string& field) {
    Record record;
    record.Open(TablePath(data_folder(), kMiscTable), kReceiptRecord);
    return record.GetText(field, "(absent)");
  }
};

// With nothing saved after SetUp, each caption, text, alignment and size comes back at these
// defaults.
TEST_F(ReceiptOptionsTest, EveryReadSuppliesTheDefaults) {
  ReceiptSettings settings = LoadReceiptSettings(data_folder());
  EXPECT_EQ(settings.caption(Caption::kReceiptTitle), "Receipt");
  EXPECT_EQ(settings.caption(Caption::kTransactionReference), "Transaction Ref");
  EXPECT_EQ(settings.caption(Caption::kStoreCopy), "STORE COPY");
  EXPECT_EQ(settings.notes_text, "Please contact us for more information about this receipt.");
  EXPECT_EQ(settings.footer_text, "Thank you for your business.");
  EXPECT_EQ(settings.notes_align, kAlignCenter);
  EXPECT_DOUBLE_EQ(settings.small_paper_width, 3.0);
  EXPECT_DOUBLE_EQ(settings.small_margin_sides, 0.25);
  EXPECT_DOUBLE_EQ(settings.small_margin_top_bottom, 0.1);
  EXPECT_DOUBLE_EQ(settings.logo_height, 0.75);
  // One OR covers all four flags, so a single true among them fails the check.
  EXPECT_FALSE(settings.small_receipt || settings.show_name || settings.print_to_default_printer ||
               settings.receipt_duplication);
}

// A stored width picks the first entry equal to it: 2.25 gives 0, 4.5 gives 5 and 8.25 gives 6.
// Widths that match no entry, here 3.1, 8.5 and 0, fall back to index 2, whose label is checked
// below.
TEST_F(ReceiptOptionsTest, StoredPaperWidthSelectsTheFirstMatchOrThreeInches) {
  struct Case {
    double stored;
    int choice;
  } cases[] = {{2.25, 0}, {2.75, 1}, {3.0, 2}, {3.1, 2}, {4.5, 5}, {8.25, 6}, {8.5, 2}, {0, 2}};
  for (const Case& c : cases) EXPECT_EQ(FindPaperWidthChoice(c.stored), c.choice) << c.stored;
  EXPECT_STREQ(kPaperWidths[2].label, "3  inches  (76 mm)");
}

TEST_F(ReceiptOptionsTest, ReceiptPageRefusesBlankCaptionsAndLongTexts) {
  ReceiptPageForm form = OpenReceiptPage(data_folder());
  ReceiptPageForm blank = form;
  blank.captions[static_cast<int>(Caption::kItemCodeCol)] = "";
  // A blank caption's error names the stored field, has an empty title and carries the column's
  // message.
  EXPECT_EQ(SaveReceiptPage(data_folder(), blank).error,
            (FieldError{"ItemCodeColTitle", "", "Item Code Column cannot be blank."}));
  ReceiptPageForm notes = form;
  // One character over the limit is enough to be refused.
  notes.notes_text = std::string(kMaxNotesLength + 1, 'n');
  EXPECT_EQ(SaveReceiptPage(data_folder(), notes).error->message, "Note comment is too long.");
  ReceiptPageForm footer = form;
  footer.footer_text = std::string(kMaxFooterLength + 1, 'f');
  EXPECT_EQ(SaveReceiptPage(data_folder(), footer).error->message, "Foot comment is too long.");
  EXPECT_EQ(Stored("ItemCodeColTitle"), "(absent)");  // nothing written by a refusal

  // Caption index 0 is the receipt title, as the load below shows, and a footer holding CR LF is
  // stored and read back unchanged.
  form.captions[0] = "Tax Invoice";
  form.footer_text = "Come again!\r\nOpen daily";
  form.footer_align = kAlignLeft;
  PageSaveResult saved = SaveReceiptPage(data_folder(), form);
  EXPECT_TRUE(saved.saved);
  EXPECT_FALSE(saved.error);
  ReceiptSettings settings = LoadReceiptSettings(data_folder());
  EXPECT_EQ(settings.caption(Caption::kReceiptTitle), "Tax Invoice");
  EXPECT_EQ(settings.footer_text, "Come again!\r\nOpen daily");
  EXPECT_EQ(settings.footer_align, kAlignLeft);
}

// Margins are checked only when small_receipt is set, and both 0 and 4 are accepted. A number
// outside that range gets the "Invalid Margin" title, while text that is not a number gets an
// empty title and another message. The logo height is checked even for a full page.
TEST_F(ReceiptOptionsTest, PrintingPageChecksRollMarginsAndLogoHeight) {
  struct Case {
    const char* name;
    bool small;
    std::string sides, top_bottom, logo;
    std::optional<FieldError> error;
  } cases[] = {
      {"zero and four inches are allowed", true, "0", "4", "0.75", std::nullopt},
      {"below zero", true, "-0.1", "0.1", "0.75",
       FieldError{"SmallReceiptMarginSides", "Invalid Margin",
                  "The margin must be positive and less than 4."}},
      {"above four", true, "0.25", "4.01", "0.75",
       FieldError{"SmallReceiptMarginTopBottom", "Invalid Margin",
                  "The margin must be positive and less than 4."}},
      {"not a number", true, "wide", "0.1", "0.75",
       FieldError{"SmallReceiptMarginSides", "", "The margin must be positive number."}},
      {"margins of a full page are not checked", false, "wide", "", "1", std::nullopt},
      {"logo height", false, "0.25", "0.1", "tall",
       FieldError{"LogoHeight", "", "Must be positive number."}},
  };
  // Every case reopens the form from the folder, so saves made by earlier cases carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPrintingPageForm form = OpenReceiptPrintingPage(data_folder());
    form.small_receipt = c.small;
    form.margin_sides = c.sides;
    form.margin_top_bottom = c.top_bottom;
    form.logo_height = c.logo;
    PageSaveResult result = SaveReceiptPrintingPage(data_folder(), form);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.saved, !c.error.has_value());
  }
  // Only the first and fifth cases save. The fifth has small_receipt false and an empty top/bottom
  // margin, yet the stored value is still the first case's 4, written with six decimals.
  EXPECT_EQ(Stored("SmallReceiptMarginTopBottom"), "4.000000");
}

TEST_F(ReceiptOptionsTest, StoreCopyIsSavedOnlyWithTheDefaultPrinterAndMarginAdjustIsCleared) {
  {
    // The braces end this Record before the page is opened.
    Record options(OptionsRecordCipherKey());
    options.OpenOrNew(TablePath(data_folder(), kMiscTable), kOptionsRecord);
    options.SetText(kMarginAdjustSettingField, "1");
  }
  ReceiptPrintingPageForm form = OpenReceiptPrintingPage(data_folder());
  // A fresh folder opens with the 0.25 inch side margin as text and paper width index 2.
  EXPECT_EQ(form.margin_sides, "0.25");
  EXPECT_EQ(form.paper_width, 2);
  form.receipt_duplication = true;  // without the default printer: not kept
  // Index 6 is stored as its width, 8.25, which matches the lookup case above.
  form.paper_width = 6;
  ASSERT_TRUE(SaveReceiptPrintingPage(data_folder(), form).saved);
  // Without the default printer the duplication field is not written at all, not even as false.
  EXPECT_EQ(Stored("ReceiptDuplication"), "(absent)");
  EXPECT_EQ(Stored("SmallPaperWidth"), "8.250000");
  Record options(OptionsRecordCipherKey());
  ASSERT_TRUE(options.Open(TablePath(data_folder(), kMiscTable), kOptionsRecord));
  // Saving the printing page removes the margin adjust field that was set in the options record
  // before the page was opened.
  EXPECT_FALSE(options.Has(kMarginAdjustSettingField));

  form.print_to_default_printer = true;
  ASSERT_TRUE(SaveReceiptPrintingPage(data_folder(), form).saved);
  // Once the default printer is on, the same form stores duplication as "1", and it loads back as
  // true.
  EXPECT_EQ(Stored("ReceiptDuplication"), "1");
  EXPECT_TRUE(LoadReceiptSettings(data_folder()).receipt_duplication);
}

TEST_F(ReceiptOptionsTest, PreviewAsksToSaveFirst) {
  testing::ScriptedPrompter prompter;
  // Each answer is queued before the call that consumes it: Cancel makes the call return false and
  // Continue makes it return true.
  prompter.Answer("Cancel");
  EXPECT_FALSE(ConfirmPreviewSave(prompter));
  prompter.Answer("Continue");
  EXPECT_TRUE(ConfirmPreviewSave(prompter));
  // The first logged prompt has the form "? title | message | buttons".
  EXPECT_EQ(prompter.log().front(),
            "? Confirm Save | In order to preview, the settings must be saved first. Do you want "
            "to continue? | Continue | Cancel");
}

}  // namespace
}  // namespace zentil
