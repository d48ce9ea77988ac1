// An e-mail as the program sends it: the message a caller builds, the mail
// settings of the user (per-user key "Email") and the fax gateway (key "Fax"),
// and the MIME text sent over SMTP. Pure functions apart from the settings
// reads and writes; any thread.
#ifndef ZENTIL_MAIL_MAIL_MESSAGE_H_
#define ZENTIL_MAIL_MAIL_MESSAGE_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base64.h"
#include "store/settings_store.h"

namespace zentil {

struct MailMessage {
  std::string recipients;  // several addresses separated by commas
  std::string subject;
  std::string body;  // lines end in "\r\n"
  std::string sender;
  // Skips the desktop mail program. Set for every message that carries a
  // secret (a password): such a message leaves through SMTP or not at all.
  bool no_mapi = false;
  std::vector<std::string> attachments;  // file paths
};

// Per-user settings key and value names.
inline constexpr char kEmailSettingsKey[] = "Email";
inline constexpr char kFaxSettingsKey[] = "Fax";
inline constexpr char kUseMapiValue[] = "UseMAPI";
inline constexpr char kUseSmtpHostValue[] = "UseSMTPHost";
inline constexpr char kMailSmtpHostValue[] = "MailSMTPHost";
inline constexpr char kSmtpAuthOnValue[] = "SMTPAuthOn";
inline constexpr char kSmtpUserNameValue[] = "SMTPUserName";
inline constexpr char kSmtpPasswordValue[] = "SMTPPassword";
inline constexpr char kUseSslValue[] = "UseSSL";
inline constexpr char kReplyToEmailValue[] = "ReplyToEmail";
inline constexpr char kSendDirectValue[] = "SendDirect";
inline constexpr char kDefaultsSetValue[] = "DefaultsSet";
inline constexpr char kSmtpTrustFileValue[] = "SMTPTrustFile";
inline constexpr char kEmailErrorsValue[] = "EmailErrors";
inline constexpr char kDelayAfterErrorValue[] = "DelayAfterError";
inline constexpr char kDelayAfterSendingValue[] = "DelayAfterSending";
inline constexpr char kFaxGatewayValue[] = "Gateway";

struct MailSettings {
  bool use_mapi = true;
  bool use_smtp_host = true;
  std::string smtp_host;  // host, optionally ":" and a port
  bool auth_on = false;
  std::string user_name;
  std::string password;  // kept enciphered in the settings file
  bool use_ssl = false;
  std::string reply_to;
  bool send_direct = true;
  bool defaults_set = false;
  // A PEM file of further certificates trusted for STARTTLS besides the
  // system's (a shop's own mail server with its own certificate).
  std::string trust_file;
  std::string email_errors;       // where logged errors are mailed; "" = not at all
  int delay_after_error = 60;     // seconds an error waits for others to join it
  int delay_after_sending = 600;  // seconds between two error mails
};

MailSettings LoadMailSettings(const SettingsStore& settings);
bool SaveMailSettings(SettingsStore& settings, const MailSettings& mail);

// The fax gateway domain ("" when not set).
std::string LoadFaxGateway(const SettingsStore& settings);
bool SaveFaxGateway(SettingsStore& settings, const std::string& gateway);

// `text` with every CR and LF replaced by a space, so that outside text can
// never start a new header line or SMTP command.
std::string WithoutLineBreaks(std::string_view text);

// The Subject header value: unchanged when every byte is below 128, else one
// "=?utf-8?q?...?=" word, cut at 259 bytes.
std::string EncodeMailSubject(std::string_view subject);

// "Thu, 05 Mar 2026 10:20:30 +0000" for `t` in local time; the offset is
// taken from the local time zone.
std::string FormatMailDate(std::time_t t);

// "gc0p4Jq0M2Yt08jU534c%d" with the first number from 0 that does not occur
// in `body` (at most 100 tries; the last one is used regardless).
std::string ChooseMailBoundary(std::string_view body);

// The attachment content type by file extension.
std::string AttachmentContentType(std::string_view path);

// The whole MIME text of `message` dated `now`. False with `error` set when an
// attachment cannot be read.
bool ComposeMime(const MailMessage& message, std::time_t now, std::string* mime,
                 std::string* error);

// The parts of a recipient list: split at commas, trimmed, empties dropped,
// line breaks removed.
std::vector<std::string> SplitRecipients(std::string_view recipients);

// The fax number without spaces, commas, full stops and parentheses.
std::string CleanFaxNumber(std::string_view number);

// The gateway message for faxing `pdf_path` to `number` through `gateway`.
MailMessage FaxMessage(std::string_view number, std::string_view gateway,
                       const std::string& pdf_path, const std::string& sender);

}  // namespace zentil

#endif  // ZENTIL_MAIL_MAIL_MESSAGE_H_
