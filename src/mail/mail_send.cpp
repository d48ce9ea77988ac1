/*
 * Sends a MailMessage along the first route that the settings and the message allow: the desktop
 * mail program through MailRouting.client, then the configured SMTP server through
 * SendThroughHost, then direct delivery to each recipient domain's mail exchangers. SendMail
 * composes the MIME text once and copies one SmtpJob, built by ServerJob, into every attempt, so
 * the sender, recipients and timeouts stay the same across routes. SmtpMailSender,
 * BackgroundMailQueue and ErrorMailer all reach SendMail with no_mapi set. BackgroundMailQueue and
 * ErrorMailer go through a MailQueue whose single worker thread sends in order. ErrorMailer
 * gathers texts into batches under its own mutex and hands each batch to the queue outside that
 * lock.
 */
#include "mail/mail_send.h"

#include <chrono>
#include <map>

#include "log/activity_log.h"
#include "people/desktop_contact.h"
#include "platform/clock.h"

namespace zentil {

namespace {

// Shown when no SMTP host is usable and direct delivery is off, and by TestSmtpSettings when the
// host setting is empty.
constexpr char kNotSetUp[] =
    "Email sending has not been set up. Please enter an SMTP server in the Email Settings.";

// Strips a ":port" suffix, so "mail.example.org:2525" gives "mail.example.org". Text that
// SplitHostPort rejects, such as a non-numeric port, comes back whole. Used only to build the
// fallback sender's domain.
std::string HostOnly(const std::string& host_and_port) {
  std::string host;
  int port = 0;
  if (!SplitHostPort(host_and_port, 587, &host, &port)) return host_and_port;
  return host;
}

std::string DomainOf(const std::string& address) {
  const size_t at = address.rfind('@');
  if (at == std::string::npos) return "";
  std::string domain = address.substr(at + 1);
  // A domain that could not name a host is no usable domain.
  if (domain.empty() || domain.find_first_of(" \t<>[]()\"") != std::string::npos) return "";
  return domain;
}

// Shows the reason and returns SendMail's non-zero result, so callers can write return
// Failure(...).
int Failure(MailProgress& progress, const std::string& message) {
  progress.Show(message);
  return 1;
}

// The SMTP server of the settings: the port written after ":", else 587 and,
// when 587 cannot be reached, 25 once.
SmtpResult SendThroughHost(SmtpJob job, const std::string& host_setting, const MailRouting& routing,
                           MailProgress& progress) {
  std::string host;
  int port = 0;
  // An unparsable setting, or an empty host such as ":25", counts as no connection, so SendMail
  // goes on to direct delivery.
  if (!SplitHostPort(host_setting, routing.smtp_port, &host, &port) || host.empty()) {
    return SmtpResult{SmtpOutcome::kNoConnection, 0, ""};
  }
  job.host = host;
  job.port = port;
  SmtpResult result = RunSmtpDialogue(job, progress);
  // Only a failed connection on the default port is retried on the fallback port. A setting of
  // "host:587" also matches smtp_port and so gets the retry; any other written port gets a single
  // try, and a refusal (kFailed) is never retried.
  if (result.outcome == SmtpOutcome::kNoConnection && port == routing.smtp_port) {
    job.port = routing.smtp_fallback_port;
    result = RunSmtpDialogue(job, progress);
  }
  return result;
}

SmtpJob BaseJob(const MailSettings& settings, const MailRouting& routing) {
  SmtpJob job;
  job.hello_name = routing.hello_name;
  job.timeout_ms = routing.timeout_ms;
  job.trust_file = settings.trust_file;
  job.sender = settings.reply_to.empty() ? "Zentil@" + HostOnly(settings.smtp_host)
                                         : WithoutLineBreaks(settings.reply_to);
  // With neither reply-to nor SMTP host, HostOnly("") gave "", so the sender becomes "Zentil@"
  // plus this machine's filtered name.
  if (settings.reply_to.empty() && settings.smtp_host.empty()) job.sender += LocalHostName();
  return job;
}

SmtpJob ServerJob(const MailSettings& settings, const MailRouting& routing) {
  SmtpJob job = BaseJob(settings, routing);
  // Logging on needs both the setting and a user name; a password alone never starts AUTH.
  job.log_on = settings.auth_on && !settings.user_name.empty();
  job.user_name = settings.user_name;
  job.password = settings.password;
  // A password never crosses the wire in clear: logging on always secures
  // the connection first.
  job.use_ssl = settings.use_ssl || job.log_on;
  return job;
}

}  // namespace

// Builds an argument vector for RunHelper rather than a command line, so the subject, body, paths
// and addresses each travel as one argument. The recipients come after all options.
bool XdgEmailRoute::Hand(const MailMessage& message) {
  std::vector<std::string> args = {"--utf8", "--subject", WithoutLineBreaks(message.subject),
                                   "--body", message.body};
  for (const std::string& path : message.attachments) {
    args.push_back("--attach");
    args.push_back(path);
  }
  const std::vector<std::string> recipients = SplitRecipients(message.recipients);
  // False lets SendMail carry on with SMTP.
  if (recipients.empty()) return false;
  for (const std::string& to : recipients) {
    if (to.front() == '-') return false;  // would read as an option
    args.push_back(to);
  }
  return RunHelper("xdg-email", args);
}

MailMessage NewMailMessage(const MailSettings& settings) {
  MailMessage message;
  message.sender = settings.reply_to;
  return message;
}

int SendMail(const MailMessage& message, const MailSettings& settings, MailProgress& progress,
             const MailRouting& routing) {
  // Recipients are normalized once. The joined list (" a@x , b@y" becomes "a@x,b@y") replaces the
  // recipients in the outgoing copy, so the To header matches what RCPT receives.
  const std::vector<std::string> recipients = SplitRecipients(message.recipients);
  if (recipients.empty()) return Failure(progress, "No recipients listed to receive email.");
  std::string to;
  for (const std::string& r : recipients) to += (to.empty() ? "" : ",") + r;
  progress.Show("To: " + to);
  progress.Show("Preparing message");

  // The desktop route is skipped for secret-bearing messages, when the settings turn it off, or
  // when no client is routed. If the program refuses the message, the send continues over SMTP.
  if (!message.no_mapi && settings.use_mapi && routing.client != nullptr &&
      routing.client->Hand(message)) {
    return 0;
  }

  MailMessage outgoing = message;
  outgoing.recipients = to;
  SmtpJob server = ServerJob(settings, routing);
  // A message without its own sender takes the job's fallback sender. The job then uses the
  // message's sender for MAIL FROM, stripped of line breaks, so the header and the envelope agree.
  if (outgoing.sender.empty()) outgoing.sender = server.sender;
  server.sender = WithoutLineBreaks(outgoing.sender);
  std::string mime;
  std::string error;
  // Composed before any connection, so an unreadable attachment fails before anything is sent.
  if (!ComposeMime(outgoing, CurrentClock().Now(), &mime, &error)) return Failure(progress, error);
  server.mime = mime;
  server.has_attachments = !message.attachments.empty();
  server.recipients = recipients;

  // host_tried only chooses the failure text. A server that answered and refused (kFailed) ends
  // the send at once; only kNoConnection falls through to direct delivery.
  bool host_tried = false;
  if (settings.use_smtp_host && !settings.smtp_host.empty()) {
    host_tried = true;
    const SmtpResult result = SendThroughHost(server, settings.smtp_host, routing, progress);
    if (result.outcome == SmtpOutcome::kSent) return 0;
    if (result.outcome == SmtpOutcome::kFailed) return 1;
  }
  if (!settings.send_direct) {
    if (!host_tried) return Failure(progress, kNotSetUp);
    return Failure(progress, "Unable to connect to mail server \"" + settings.smtp_host +
                                 "\" when sending an email to \"" + to + "\".");
  }

  // Direct delivery: one session per recipient domain, no logging on.
  std::map<std::string, std::vector<std::string>> by_domain;
  // domain_order keeps first-seen order, which the map alone would not, since it iterates
  // alphabetically. Example: b@y, a@x, c@y opens one session for y carrying b and c, then one for
  // x.
  std::vector<std::string> domain_order;
  for (const std::string& r : recipients) {
    const std::string domain = DomainOf(r);
    // One bad address stops the whole direct send before any session opens.
    if (domain.empty()) return Failure(progress, "Invalid email address to send to: " + r);
    if (by_domain.find(domain) == by_domain.end()) domain_order.push_back(domain);
    by_domain[domain].push_back(r);
  }
  for (const std::string& domain : domain_order) {
    // Direct sessions never log on or use STARTTLS and carry no credentials, so the user's SMTP
    // password never reaches a recipient's exchanger.
    SmtpJob direct = server;
    direct.log_on = false;
    direct.use_ssl = false;
    direct.user_name.clear();
    direct.password.clear();
    direct.recipients = by_domain[domain];
    direct.port = routing.direct_port;
    const std::vector<std::string> exchangers = routing.mail_exchangers(domain);
    bool sent = false;
    // Exchangers are tried in order. A refusal aborts everything; only a failed connection moves
    // on to the next exchanger.
    for (const std::string& exchanger : exchangers) {
      direct.host = exchanger;
      const SmtpResult result = RunSmtpDialogue(direct, progress);
      if (result.outcome == SmtpOutcome::kFailed) return 1;
      if (result.outcome == SmtpOutcome::kSent) {
        sent = true;
        break;
      }
    }
    // Domains handled earlier in the loop may already have received the message; the result is
    // still 1.
    if (!sent) {
      const std::string exchanger = exchangers.empty() ? domain : exchangers.front();
      if (host_tried) {
        return Failure(progress, "Unable to connect to either mail server \"" + settings.smtp_host +
                                     "\" or the mail server at \"" + exchanger + "\".");
      }
      return Failure(progress, "Unable to connect to mail server \"" + exchanger +
                                   "\" when sending an email to \"" + direct.recipients.front() +
                                   "\".");
    }
  }
  return 0;
}

bool TestSmtpSettings(const MailSettings& settings, MailProgress& progress,
                      const MailRouting& routing) {
  progress.Show("Checking SMTP Settings");
  if (settings.smtp_host.empty()) {
    progress.Show(kNotSetUp);
    return false;
  }
  // The operator's own address is one the server will take for RCPT.
  const std::vector<std::string> recipients = SplitRecipients(settings.reply_to);
  if (recipients.empty()) {
    progress.Show("Please enter a reply-to email address.");
    return false;
  }
  SmtpJob job = ServerJob(settings, routing);
  // Only the first reply-to address is used. stop_after_recipients ends the dialogue after RCPT
  // with QUIT, so no message is sent.
  job.recipients = {recipients.front()};
  job.stop_after_recipients = true;
  const SmtpResult result = SendThroughHost(job, settings.smtp_host, routing, progress);
  // kFailed already showed its reason inside the dialogue; only a failed connection needs a
  // message here.
  if (result.outcome == SmtpOutcome::kNoConnection) {
    progress.Show("Unable to connect to mail server \"" + settings.smtp_host +
                  "\" when sending an email to \"" + recipients.front() + "\".");
  }
  if (result.outcome == SmtpOutcome::kSent) progress.Show("SMTP settings accepted");
  return result.outcome == SmtpOutcome::kSent;
}

int FaxDocument(const std::string& number, const std::string& pdf_path, const std::string& gateway,
                const MailSettings& settings, MailProgress& progress, const MailRouting& routing) {
  progress.Show("Sending Fax...");
  if (gateway.empty()) return Failure(progress, "Fax gateway server has not been set.");
  return SendMail(FaxMessage(number, gateway, pdf_path, settings.reply_to), settings, progress,
                  routing);
}

SmtpMailSender::SmtpMailSender(std::function<MailSettings()> load_settings, MailProgress* progress,
                               MailRouting routing)
    : load_settings_(std::move(load_settings)), progress_(progress), routing_(std::move(routing)) {
  // The client is cleared whatever the caller routed, so this sender can never hand mail to the
  // desktop program.
  routing_.client = nullptr;
}

bool SmtpMailSender::Send(const OutgoingMail& mail) {
  const MailSettings settings = load_settings_();
  MailMessage message = NewMailMessage(settings);
  message.recipients = mail.to;
  message.subject = mail.subject;
  message.body = mail.body;
  message.no_mapi = true;
  SilentProgress silent;
  // With no progress object given, messages go to a local SilentProgress that lives only for this
  // call.
  MailProgress& progress = progress_ != nullptr ? *progress_ : silent;
  if (!mail.progress_text.empty()) progress.Show(mail.progress_text);
  return SendMail(message, settings, progress, routing_) == 0;
}

MailQueue::MailQueue(SendFunction send) : send_(std::move(send)) {}

// Queued messages are dropped, not sent. The join waits only for a send already running. idle_ is
// notified so that WaitIdle callers return once stop_ is set.
MailQueue::~MailQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void MailQueue::Enqueue(MailMessage message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    queue_.push_back(std::move(message));
    // The worker starts on the first message, under the lock, so two callers cannot both start it.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void MailQueue::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
}

void MailQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    MailMessage message = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // The lock is released around logging and sending, so Enqueue and WaitIdle are not held up by
    // a slow SMTP dialogue; busy_ keeps WaitIdle waiting meanwhile.
    lock.unlock();
    WriteLog("Sending Email: " + WithoutLineBreaks(message.recipients));
    // The result is ignored; a failed message is not queued again.
    send_(message);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

MailQueue& BackgroundMailQueue() {
  // Never deleted, so its destructor and join never run at process exit.
  static MailQueue* queue = new MailQueue([](const MailMessage& message) {
    MailSettings settings = LoadMailSettings(UserSettings());
    SilentProgress progress;
    MailMessage copy = message;
    copy.no_mapi = true;
    if (copy.sender.empty()) copy.sender = settings.reply_to;
    // Default routing has a null client, which also keeps this send off the desktop program.
    return SendMail(copy, settings, progress);
  });
  return *queue;
}

// worker_ is the last member, so the thread starts only after the mutex, flags and load_settings_
// are constructed.
ErrorMailer::ErrorMailer(MailQueue& queue, std::function<MailSettings()> load_settings)
    : queue_(queue), load_settings_(std::move(load_settings)), worker_([this] { Run(); }) {}

ErrorMailer::~ErrorMailer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void ErrorMailer::Notify(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At most 1000 texts wait; further ones are dropped until the worker takes the batch.
    if (pending_.size() < 1000) pending_.push_back(text);
  }
  wake_.notify_all();
}

void ErrorMailer::Run() {
  using std::chrono::seconds;
  std::unique_lock<std::mutex> lock(mutex_);
  auto next_allowed = std::chrono::steady_clock::now();
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
    if (stop_) return;
    lock.unlock();
    // Settings are read outside the lock, so Notify is not held up by settings reads.
    const MailSettings settings = load_settings_();
    lock.lock();
    // Later errors join this one during the first wait; the second keeps
    // mails apart.
    auto when = std::chrono::steady_clock::now() + seconds(std::max(0, settings.delay_after_error));
    // Example with delays 60 and 600: the first error is mailed 60 s after it arrives. An error
    // 120 s after that mail would be due at 180 s, but waits until 660 s, 600 s after the first
    // mail, and gathers everything that arrives in between.
    if (when < next_allowed) when = next_allowed;
    // The wait ends early only on stop_, and pending texts are then dropped. Notify's wakeups
    // return to waiting, because the predicate checks stop_ alone.
    if (wake_.wait_until(lock, when, [this] { return stop_; })) return;
    std::vector<std::string> entries;
    entries.swap(pending_);
    // With no EmailErrors address the batch is discarded and next_allowed stays unchanged.
    if (settings.email_errors.empty()) continue;
    MailMessage message = NewMailMessage(settings);
    message.recipients = settings.email_errors;
    message.subject = "Zentil Point of Sale Software Error";
    for (const std::string& e : entries) message.body += e + "\r\n";
    message.no_mapi = true;
    next_allowed =
        std::chrono::steady_clock::now() + seconds(std::max(0, settings.delay_after_sending));
    lock.unlock();
    // Enqueued outside this lock; the MailQueue sends it on its own thread.
    queue_.Enqueue(std::move(message));
    lock.lock();
  }
}

void InstallErrorMailer() {
  // Created once, on the first call; later calls only install the notifier again.
  static ErrorMailer* mailer =
      new ErrorMailer(BackgroundMailQueue(), [] { return LoadMailSettings(UserSettings()); });
  SetErrorNotifier([](const std::string& text) { mailer->Notify(text); });
}

}  // namespace zentil
