/*
 * Stores the mail and fax settings of a settings folder and builds outgoing messages as MIME text.
 * LoadMailSettings and SaveMailSettings map MailSettings onto a Record opened with the options
 * cipher key, and the password is kept as secure text. ComposeMime normalises the body to CR LF,
 * encodes the subject and formats the date. When there are attachments, it also picks a boundary
 * absent from the body and appends each file in base64. FaxMessage builds a MailMessage addressed
 * to the cleaned number at the fax gateway with the PDF attached, ready for the same composition.
 */
#include "mail/mail_message.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/clock.h"
#include "platform/text.h"
#include "store/record.h"

namespace zentil {

namespace {

// The %d takes the try number, from 0 up to kBoundaryTries - 1.
constexpr char kBoundaryFormat[] = "gc0p4Jq0M2Yt08jU534c%d";
constexpr int kBoundaryTries = 100;
// Upper length of the encoded subject, with its closing "?=" included.
constexpr size_t kMaxEncodedSubject = 259;
constexpr char kMailer[] = "X-Mailer: Zentil Point of Sale Software - Talvo Software";

// A missing value reads as the given default, 1 or 0.
bool Flag(const Record& r, const char* name, bool default_value) {
  return r.GetInt(name, default_value ? 1 : 0) != 0;
}

// Bare LF and lone CR in a body become CR LF, as SMTP requires.
std::string WithCrLf(std::string_view body) {
  std::string out;
  out.reserve(body.size() + 16);
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // CR LF and a lone CR both become one CR LF: "a\r\nb" and "a\rb" both give "a\r\nb", never a
    // doubled break.
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FileName(std::string_view path) {
  // Only '/' separates folders; a path without one is returned whole.
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A file name inside a quoted header parameter: no quotes, backslashes or
// line breaks.
std::string QuotedParameter(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"' || c == '\\' || c == '\r' || c == '\n') c = '_';
    out += c;
  }
  return out;
}

}  // namespace

MailSettings LoadMailSettings(const SettingsStore& settings) {
  MailSettings mail;
  Record r(OptionsRecordCipherKey());
  // With no stored record, the MailSettings defaults are returned unchanged.
  if (!r.Open(settings.folder(), kEmailSettingsKey)) return mail;
  mail.use_mapi = Flag(r, kUseMapiValue, true);
  mail.use_smtp_host = Flag(r, kUseSmtpHostValue, true);
  mail.smtp_host = r.GetText(kMailSmtpHostValue);
  mail.auth_on = Flag(r, kSmtpAuthOnValue, false);
  mail.user_name = r.GetText(kSmtpUserNameValue);
  mail.password = r.GetSecureText(kSmtpPasswordValue);
  mail.use_ssl = Flag(r, kUseSslValue, false);
  mail.reply_to = r.GetText(kReplyToEmailValue);
  mail.send_direct = Flag(r, kSendDirectValue, true);
  mail.defaults_set = Flag(r, kDefaultsSetValue, false);
  mail.trust_file = r.GetText(kSmtpTrustFileValue);
  mail.email_errors = r.GetText(kEmailErrorsValue);
  // The struct's own default stands when the value is absent.
  mail.delay_after_error = r.GetInt(kDelayAfterErrorValue, mail.delay_after_error);
  mail.delay_after_sending = r.GetInt(kDelayAfterSendingValue, mail.delay_after_sending);
  return mail;
}

bool SaveMailSettings(SettingsStore& settings, const MailSettings& mail) {
  // Written through the settings store first so that the folder exists.
  if (!settings.SetInt(kEmailSettingsKey, kUseMapiValue, mail.use_mapi ? 1 : 0)) return false;
  Record r(OptionsRecordCipherKey());
  r.OpenOrNew(settings.folder(), kEmailSettingsKey);
  r.SetInt(kUseSmtpHostValue, mail.use_smtp_host ? 1 : 0);
  // Host, user, reply and error addresses are stored on one line; the password and trust file are
  // stored as given.
  r.SetText(kMailSmtpHostValue, WithoutLineBreaks(mail.smtp_host));
  r.SetInt(kSmtpAuthOnValue, mail.auth_on ? 1 : 0);
  r.SetText(kSmtpUserNameValue, WithoutLineBreaks(mail.user_name));
  r.SetSecureText(kSmtpPasswordValue, mail.password);
  r.SetInt(kUseSslValue, mail.use_ssl ? 1 : 0);
  r.SetText(kReplyToEmailValue, WithoutLineBreaks(mail.reply_to));
  r.SetInt(kSendDirectValue, mail.send_direct ? 1 : 0);
  r.SetInt(kDefaultsSetValue, mail.defaults_set ? 1 : 0);
  r.SetText(kSmtpTrustFileValue, mail.trust_file);
  r.SetText(kEmailErrorsValue, WithoutLineBreaks(mail.email_errors));
  r.SetInt(kDelayAfterErrorValue, mail.delay_after_error);
  r.SetInt(kDelayAfterSendingValue, mail.delay_after_sending);
  return r.Flush().ok();
}

std::string LoadFaxGateway(const SettingsStore& settings) {
  return settings.GetText(kFaxSettingsKey, kFaxGatewayValue);
}

bool SaveFaxGateway(SettingsStore& settings, const std::string& gateway) {
  return settings.SetText(kFaxSettingsKey, kFaxGatewayValue, Trim(WithoutLineBreaks(gateway)));
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string EncodeMailSubject(std::string_view subject) {
  // A pure ASCII subject goes out unencoded; a single byte of 128 or more switches the whole
  // subject to a UTF-8 Q encoded word.
  const std::string clean = WithoutLineBreaks(subject);
  bool plain = true;
  for (unsigned char c : clean) plain = plain && c < 128;
  if (plain) return clean;
  std::string out = "=?utf-8?q?";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : clean) {
    // Printable ASCII other than ?, _ and = passes through; space and every other byte become =XX,
    // so "café" gives "=?utf-8?q?caf=C3=A9?=".
    if (c > 32 && c < 128 && c != '?' && c != '_' && c != '=') {
      out += static_cast<char>(c);
    } else {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += "?=";
  // Trace: keep starts at 257. If out[256] is '=', an escape would be cut right after its '=', so
  // keep drops to 256. If out[255] is '=', keep drops to 255, dropping the whole escape. The
  // result is at most 259 characters.
  if (out.size() > kMaxEncodedSubject) {
    // Cut so that neither an "=XX" escape is split nor the closing "?=" lost.
    size_t keep = kMaxEncodedSubject - 2;
    if (keep >= 1 && out[keep - 1] == '=')
      keep -= 1;
    else if (keep >= 2 && out[keep - 2] == '=')
      keep -= 2;
    out = out.substr(0, keep) + "?=";
  }
  return out;
}

std::string FormatMailDate(std::time_t t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = LocalTime(t);
  // tm_gmtoff is seconds east of UTC; a zone of -18000 gives -300 minutes, printed as "-0500" from
  // 300 / 60 and 300 % 60.
  const long offset = tm.tm_gmtoff / 60;
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  // The modulo on the weekday and month keeps the indexes inside the name tables.
  std::snprintf(text, sizeof text, "%s, %.2d %s 20%.2d %.2d:%.2d:%.2d %s%.2ld%.2ld",
                kDays[tm.tm_wday % 7], tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year % 100,
                tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? "-" : "+", magnitude / 60,
                magnitude % 60);
  return text;
}

std::string ChooseMailBoundary(std::string_view body) {
  char text[48];
  // Stops at the first candidate that does not occur in the body, so the boundary cannot be
  // mistaken for a line of the text.
  for (int n = 0; n < kBoundaryTries; ++n) {
    std::snprintf(text, sizeof text, kBoundaryFormat, n);
    if (body.find(text) == std::string_view::npos) break;
  }
  return text;
}

std::string AttachmentContentType(std::string_view path) {
  // Compares the end of the path case-insensitively, so "Song.MP3" gives audio/mpeg; any other
  // extension falls through to application/octet-stream.
  auto ends_with = [&](std::string_view suffix) {
    if (path.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
      char c = path[path.size() - suffix.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != suffix[i]) return false;
    }
    return true;
  };
  if (ends_with(".wav")) return "audio/wav";
  if (ends_with(".mp3")) return "audio/mpeg";
  return "application/octet-stream";
}

bool ComposeMime(const MailMessage& message, std::time_t now, std::string* mime,
                 std::string* error) {
  // The body is normalised before the boundary is chosen, so the search runs on the exact text
  // that is sent.
  const std::string body = WithCrLf(message.body);
  std::string out;
  out += "MIME-Version: 1.0\r\n";
  out += "From: " + WithoutLineBreaks(message.sender) + "\r\n";
  out += "To: " + WithoutLineBreaks(message.recipients) + "\r\n";
  out += "Subject: " + EncodeMailSubject(message.subject) + "\r\n";
  out += "Date: " + FormatMailDate(now) + "\r\n";
  out += std::string(kMailer) + "\r\n";
  const char kPlainPart[] = "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n";
  // Without attachments, the message is a single text/plain part with no boundary.
  if (message.attachments.empty()) {
    out += kPlainPart;
    out += body;
    *mime = std::move(out);
    return true;
  }
  const std::string boundary = ChooseMailBoundary(body);
  // The blank line ends the headers, and the first boundary then opens the text part.
  out += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
  out += kPlainPart;
  out += body;
  for (const std::string& path : message.attachments) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable attachment fails the whole message: the error names the path and *mime is left
    // untouched.
    if (!in) {
      *error = "Unable to read the attachment \"" + path + "\".";
      return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      *error = "Unable to read the attachment \"" + path + "\".";
      return false;
    }
    // Both the name and filename parameters use the last path component, with quotes, backslashes
    // and line breaks replaced by '_'.
    const std::string name = QuotedParameter(FileName(path));
    out += "\r\n--" + boundary + "\r\nContent-Type: " + AttachmentContentType(path) + "; name=\"" +
           name +
           "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
           "filename=\"" +
           name + "\"\r\n\r\n";
    out += EncodeBase64(bytes, true);
  }
  // The trailing "--" closes the multipart body.
  out += "\r\n--" + boundary + "--\r\n";
  *mime = std::move(out);
  return true;
}

std::vector<std::string> SplitRecipients(std::string_view recipients) {
  std::vector<std::string> out;
  const std::string clean = WithoutLineBreaks(recipients);
  size_t start = 0;
  // The <= makes the text after the last comma one more piece. Pieces that trim to empty are
  // dropped, so "a@x, ,b@y," gives a@x and b@y, and an empty text gives none.
  while (start <= clean.size()) {
    size_t comma = clean.find(',', start);
    if (comma == std::string::npos) comma = clean.size();
    std::string one(Trim(std::string_view(clean).substr(start, comma - start)));
    if (!one.empty()) out.push_back(one);
    start = comma + 1;
  }
  return out;
}

std::string CleanFaxNumber(std::string_view number) {
  std::string out;
  for (char c : number) {
    // Only spaces, commas, dots and parentheses are removed: "(555) 123.4567" gives "5551234567",
    // while '-' and '+' stay.
    if (c == ' ' || c == ',' || c == '.' || c == '(' || c == ')') continue;
    out += c;
  }
  return out;
}

MailMessage FaxMessage(std::string_view number, std::string_view gateway,
                       const std::string& pdf_path, const std::string& sender) {
  MailMessage message;
  // The gateway is used exactly as passed.
  message.recipients = CleanFaxNumber(number) + "@" + std::string(gateway);
  message.subject = "Automated fax by: Zentil Point of Sale Software";
  message.body = "Zentil Point of Sale Software AutoFax";
  message.attachments.push_back(pdf_path);
  message.sender = sender;
  return message;
}

}  // namespace zentil
