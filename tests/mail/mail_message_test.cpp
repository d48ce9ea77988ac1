/*
 * Tests for building outgoing mail. A subject is kept as is when plain ASCII, otherwise it becomes
 * one quoted-printable encoded word of at most 259 bytes. The multipart boundary is a fixed string
 * whose number goes up until it no longer occurs in the body. A full MIME message with an
 * attachment is compared byte for byte, along with content types, base64 with optional line
 * wrapping, the date header's offset, fax addressing, settings storage and recipient splitting.
 * These are pure functions apart from reading attachments and the settings store.
 */
#include "mail/mail_message.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(MailSubjectTest, EncodesOnlyWhatIsNotPlainAscii) {
  struct Case {
    const char* what;
    std::string subject;
    std::string sent;
  } cases[] = {
      {"plain ASCII is unchanged", "Item Sales Report 2026", "Item Sales Report 2026"},
      {"an accented letter makes one encoded word, spaces as =20", "Caf\xC3\xA9 Report",
       "=?utf-8?q?Caf=C3=A9=20Report?="},
      {"?, _ and = are escaped", "\xC3\xA9?_=a", "=?utf-8?q?=C3=A9=3F=5F=3Da?="},
      {"line breaks never start a header", "Report\r\nBcc: x@y.z", "Report  Bcc: x@y.z"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeMailSubject(c.subject), c.sent) << c.what;

  // Cut at 259 bytes without splitting an escape or losing the closing "?=".
  const std::string long_subject(200, '\xE9');
  const std::string encoded = EncodeMailSubject(long_subject);
  EXPECT_LE(encoded.size(), 259u);
  EXPECT_EQ(encoded.substr(encoded.size() - 5), "=E9?=");
}

TEST(MailBoundaryTest, SkipsNumbersThatOccurInTheBody) {
  // The final digit counts up, taking the first value that doesn't occur anywhere in the body.
  EXPECT_EQ(ChooseMailBoundary("Hello"), "gc0p4Jq0M2Yt08jU534c0");
  EXPECT_EQ(ChooseMailBoundary("x gc0p4Jq0M2Yt08jU534c0 y"), "gc0p4Jq0M2Yt08jU534c1");
  EXPECT_EQ(ChooseMailBoundary("gc0p4Jq0M2Yt08jU534c0 gc0p4Jq0M2Yt08jU534c1"),
            "gc0p4Jq0M2Yt08jU534c2");
}

TEST(MailMimeTest, AttachmentMessageHasTheDocumentedShape) {
  TempDir dir;
  const std::string pdf = dir.Sub("Report.pdf");
  WriteFile(pdf, "Hello PDF");
  MailMessage m;
  m.sender = "shop@example.com";
  m.recipients = "a@example.com,b@example.com";
  m.subject = "Report";
  // The expected text below shows "\nBye" sent as "\r\nBye".
  m.body = "See attached.\nBye";  // a bare LF goes out as CR LF
  m.attachments = {pdf};
  std::string mime, error;
  ASSERT_TRUE(ComposeMime(m, testing::MakeLocalTime(2026, 3, 5, 10, 20, 30), &mime, &error));
  EXPECT_EQ(mime,
            "MIME-Version: 1.0\r\n"
            "From: shop@example.com\r\n"
            "To: a@example.com,b@example.com\r\n"
            "Subject: Report\r\n"
            "Date: Thu, 05 Mar 2026 10:20:30 +0000\r\n"
            "X-Mailer: Zentil Point of Sale Software - Talvo Software\r\n"
            "Content-Type: multipart/mixed; boundary=gc0p4Jq0M2Yt08jU534c0\r\n\r\n"
            "--gc0p4Jq0M2Yt08jU534c0\r\n"
            "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
            "See attached.\r\nBye"
            "\r\n--gc0p4Jq0M2Yt08jU534c0\r\n"
            "Content-Type: application/octet-stream; name=\"Report.pdf\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"Report.pdf\"\r\n\r\n"
            "SGVsbG8gUERG"
            "\r\n--gc0p4Jq0M2Yt08jU534c0--\r\n");

  m.attachments = {dir.Sub("missing.pdf")};
  // A missing attachment makes composing fail, with the file's path in the error; the time
  // argument doesn't matter here.
  EXPECT_FALSE(ComposeMime(m, 0, &mime, &error));
  EXPECT_NE(error.find("missing.pdf"), std::string::npos);
}

TEST(MailMimeTest, ContentTypesAndBase64) {
  EXPECT_EQ(AttachmentContentType("a/b/Note.WAV"), "audio/wav");
  EXPECT_EQ(AttachmentContentType("song.mp3"), "audio/mpeg");
  // Only the listed audio extensions get their own type, matched without regard to case; others
  // fall back to octet-stream.
  EXPECT_EQ(AttachmentContentType("report.pdf"), "application/octet-stream");
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64("f"), "Zg==");
  EXPECT_EQ(EncodeBase64("fo"), "Zm8=");
  EXPECT_EQ(EncodeBase64("foo"), "Zm9v");
  // 120 bytes give 160 base64 characters, wrapped at 76 into lines of 76, 76 and 8, which adds two
  // CR LF pairs.
  const std::string wrapped = EncodeBase64(std::string(120, 'x'), true);
  EXPECT_EQ(wrapped.find("\r\n"), 76u);
  EXPECT_EQ(wrapped.size(), 160u + 4u);  // lines of 76, 76 and 8
}

TEST(MailMimeTest, DateCarriesTheLocalOffset) {
  // In January this zone is on standard time, five hours behind UTC.
  setenv("TZ", "EST5EDT", 1);
  tzset();
  EXPECT_EQ(FormatMailDate(testing::MakeLocalTime(2026, 1, 9, 8, 5, 7)),
            "Fri, 09 Jan 2026 08:05:07 -0500");
  // Restores UTC, which the +0000 date in the MIME test relies on.
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST(FaxTest, NumberIsCleanedIntoTheGatewayAddress) {
  const MailMessage m = FaxMessage(" (555) 123.45, 67", "faxco.example", "/tmp/x.pdf", "s@e.com");
  // Everything except digits is dropped from the number before the gateway domain is added.
  EXPECT_EQ(m.recipients, "5551234567@faxco.example");
  EXPECT_EQ(m.subject, "Automated fax by: Zentil Point of Sale Software");
  EXPECT_EQ(m.body, "Zentil Point of Sale Software AutoFax");
  EXPECT_EQ(m.attachments, std::vector<std::string>{"/tmp/x.pdf"});
}

TEST(MailSettingsTest, PasswordIsStoredEnciphered) {
  TempDir dir;
  SettingsStore store(dir.path());
  MailSettings s;
  s.smtp_host = "mail.example.com:2525";
  s.auth_on = true;
  s.user_name = "shop";
  s.password = "s3cret-Pa55";
  s.use_mapi = false;
  s.reply_to = "shop@example.com";
  ASSERT_TRUE(SaveMailSettings(store, s));
  const std::string file = ReadFile(dir.Sub("Email.dat"));
  // The saved file must not contain the plaintext, yet loading gives it back exactly.
  EXPECT_EQ(file.find("s3cret"), std::string::npos);
  const MailSettings back = LoadMailSettings(store);
  EXPECT_EQ(back.password, "s3cret-Pa55");
  EXPECT_EQ(back.smtp_host, "mail.example.com:2525");
  EXPECT_FALSE(back.use_mapi);
  EXPECT_TRUE(back.auth_on);

  // Nothing stored: the documented defaults.
  TempDir empty;
  // With an empty store, loading returns the defaults checked below.
  const MailSettings d = LoadMailSettings(SettingsStore(empty.path()));
  EXPECT_TRUE(d.use_mapi);
  EXPECT_TRUE(d.use_smtp_host);
  EXPECT_FALSE(d.auth_on);
  EXPECT_FALSE(d.use_ssl);
}

TEST(MailRecipientsTest, SplitsTrimsAndDropsLineBreaks) {
  // Splitting on commas trims each part and drops empty parts, including the trailing CR LF.
  EXPECT_EQ(SplitRecipients(" a@x.com, ,b@y.org\r\n"),
            (std::vector<std::string>{"a@x.com", "b@y.org"}));
  // Line breaks inside a part become two spaces, so the text stays one address and can't become a
  // command.
  EXPECT_EQ(SplitRecipients("a@x.com\r\nRCPT TO:<c@z.com>"),
            (std::vector<std::string>{"a@x.com  RCPT TO:<c@z.com>"}));
}

}  // namespace
}  // namespace zentil
