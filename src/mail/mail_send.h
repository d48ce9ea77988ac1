// The program's mail sender: a message leaves through the desktop mail program
// (xdg-email), the SMTP server of the settings (port 587, then 25) or direct
// delivery to the recipient's mail exchanger, in that order as the settings
// allow. Also the SMTP settings test, fax through an e-mail gateway, the
// MailSender the password reset uses, and the queue that sends mail produced
// by background work. Sends block; run them off the user-interface thread.
#ifndef ZENTIL_MAIL_MAIL_SEND_H_
#define ZENTIL_MAIL_MAIL_SEND_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mail/mail_message.h"
#include "mail/smtp_client.h"
#include "people/mail_sender.h"

namespace zentil {

// The desktop mail program: the message is handed over and the user sends it
// from there. True when the program took it.
class MailClientRoute {
 public:
  virtual ~MailClientRoute() = default;
  virtual bool Hand(const MailMessage& message) = 0;
};

// Runs "xdg-email --utf8 --subject S --body B [--attach F]... ADDRESS..."
// (each text one argument, never through a shell).
class XdgEmailRoute : public MailClientRoute {
 public:
  bool Hand(const MailMessage& message) override;
};

// How a send reaches the world. The defaults are the real ones; tests point
// the direct route at a server on loopback.
struct MailRouting {
  MailClientRoute* client = nullptr;  // nullptr: no desktop mail program
  std::function<std::vector<std::string>(const std::string& domain)> mail_exchangers =
      LookUpMailExchangers;
  int smtp_port = 587;          // the SMTP server's port when none is written
  int smtp_fallback_port = 25;  // tried once when smtp_port cannot be reached
  int direct_port = 25;
  int timeout_ms = 30000;
  std::string hello_name;  // "" for this machine's name
};

// A message whose sender is the settings' reply-to address.
MailMessage NewMailMessage(const MailSettings& settings);

// Sends `message`; 0 when it left, otherwise non-zero with the reason already
// shown through `progress`.
int SendMail(const MailMessage& message, const MailSettings& settings, MailProgress& progress,
             const MailRouting& routing = {});

// Runs the SMTP dialogue with `settings` up to the recipient (the reply-to
// address itself), showing "Checking SMTP Settings". True when the server
// accepted it.
bool TestSmtpSettings(const MailSettings& settings, MailProgress& progress,
                      const MailRouting& routing = {});

// Faxes the PDF at `pdf_path` to `number` through the gateway domain.
int FaxDocument(const std::string& number, const std::string& pdf_path, const std::string& gateway,
                const MailSettings& settings, MailProgress& progress,
                const MailRouting& routing = {});

// The sender behind the password reset: SMTP or direct delivery with the
// user's settings, never the desktop mail program, whatever the settings say.
class SmtpMailSender : public MailSender {
 public:
  // `load_settings` is read at each send; `progress` may be null.
  SmtpMailSender(std::function<MailSettings()> load_settings, MailProgress* progress = nullptr,
                 MailRouting routing = {});
  bool Send(const OutgoingMail& mail) override;
  // Mail goes only to a server, never to a window: a password reset may use it.
  bool DeliversUnseen() const override { return true; }

 private:
  std::function<MailSettings()> load_settings_;
  MailProgress* progress_;
  MailRouting routing_;
};

// Mail produced by background work: appended under a lock, sent in order by
// one worker thread started on first use, each send logged as
// "Sending Email: <recipients>". Nothing is retried.
class MailQueue {
 public:
  using SendFunction = std::function<int(const MailMessage&)>;
  explicit MailQueue(SendFunction send);
  ~MailQueue();  // sends nothing more; waits for a send in progress
  MailQueue(const MailQueue&) = delete;
  MailQueue& operator=(const MailQueue&) = delete;

  void Enqueue(MailMessage message);
  // Blocks until every queued message has been handled (tests, shutdown).
  void WaitIdle();

 private:
  void Run();

  SendFunction send_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<MailMessage> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

// The process's background queue, sending with the user's mail settings
// (SMTP or direct only: no desktop program to hand mail to in the background).
MailQueue& BackgroundMailQueue();

// Mails level-1 log entries to the `EmailErrors` address: an error waits
// `DelayAfterError` seconds for others to join it, and two mails are at least
// `DelayAfterSending` seconds apart. Subject "Zentil Point of Sale Software
// Error"; the entries form the body.
class ErrorMailer {
 public:
  ErrorMailer(MailQueue& queue, std::function<MailSettings()> load_settings);
  ~ErrorMailer();
  ErrorMailer(const ErrorMailer&) = delete;
  ErrorMailer& operator=(const ErrorMailer&) = delete;

  void Notify(const std::string& text);

 private:
  void Run();

  MailQueue& queue_;
  std::function<MailSettings()> load_settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string> pending_;
  bool stop_ = false;
  std::thread worker_;
};

// Installs the error notifier of the activity log for this process.
void InstallErrorMailer();

}  // namespace zentil

#endif  // ZENTIL_MAIL_MAIL_SEND_H_
