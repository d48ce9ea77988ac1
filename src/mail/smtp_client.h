// One SMTP dialogue with one server: connect, greeting, hello, optional
// STARTTLS (OpenSSL, peer certificate checked) and AUTH LOGIN, the envelope,
// the message text and QUIT, each reply checked against the code it must
// carry. Blocking, with a deadline on every wait; call from the thread that
// may wait (a worker or a progress window's task).
#ifndef ZENTIL_MAIL_SMTP_CLIENT_H_
#define ZENTIL_MAIL_SMTP_CLIENT_H_

#include <string>
#include <vector>

namespace zentil {

// Where a send reports what it is doing ("Preparing message", "Email sent",
// or the reason it failed). Called on the sending thread.
class MailProgress {
 public:
  virtual ~MailProgress() = default;
  virtual void Show(const std::string& text) = 0;
};

// A progress that shows nothing (background mail).
class SilentProgress : public MailProgress {
 public:
  void Show(const std::string&) override {}
};

struct SmtpJob {
  std::string host;
  int port = 587;
  bool log_on = false;  // AUTH LOGIN with the user name and password
  std::string user_name;
  std::string password;
  bool use_ssl = false;    // STARTTLS before anything private is said
  std::string trust_file;  // further trusted certificates (PEM), "" for none
  std::string hello_name;  // the name given with HELO/EHLO
  std::string sender;
  std::vector<std::string> recipients;
  std::string mime;                    // the message text, without the terminator
  bool has_attachments = false;        // shows "Sending Message Attachment(s)"
  bool stop_after_recipients = false;  // the settings test: no DATA
  int timeout_ms = 30000;
};

enum class SmtpOutcome {
  kSent,          // the server accepted the message (or, for a test, the recipient)
  kNoConnection,  // the server refused or could not be reached; nothing was said
  kFailed,        // the dialogue failed; `message` says why
};

struct SmtpResult {
  SmtpOutcome outcome = SmtpOutcome::kFailed;
  int code = 0;  // the reply code that failed the dialogue, 0 for others
  std::string message;
};

SmtpResult RunSmtpDialogue(const SmtpJob& job, MailProgress& progress);

// Splits "host" or "host:port" ("[v6]:port" too); the port is `default_port`
// when none is written. False when the port is not a number from 1 to 65535.
bool SplitHostPort(const std::string& text, int default_port, std::string* host, int* port);

// The mail exchangers of `domain`, best preference first (DNS MX through
// res_query); the domain itself when it has none.
std::vector<std::string> LookUpMailExchangers(const std::string& domain);

// This machine's name for HELO/EHLO.
std::string LocalHostName();

}  // namespace zentil

#endif  // ZENTIL_MAIL_SMTP_CLIENT_H_
