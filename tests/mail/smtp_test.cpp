// The mail sender against a real SMTP server process on loopback (aiosmtpd
// from Debian's python3-aiosmtpd), and against a scripted server for reply
// codes a real server will not produce.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "log/activity_log.h"
#include "mail/mail_send.h"
#include "people/logon.h"
#include "people/password.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "support/smtp_fixture.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs each SMTP test with progress_ collecting every status line, so tests check the last line or
// the first one.
class SmtpTest : public testing::ZentilTest {
 protected:
  MailSettings Settings(const std::string& host) {
    MailSettings s;
    // Turning the desktop mail program off and direct delivery off sends every message through the
    // given server.
    s.use_mapi = false;
    s.smtp_host = host;
    s.reply_to = "shop@example.com";
    s.send_direct = false;
    return s;
  }
  MailMessage Message(const std::string& to = "buyer@example.org") {
    MailMessage m;
    m.recipients = to;
    m.subject = "Sales Payments Report";
    // The line with only a dot must not end the message early; PlainMessageReachesTheServer finds
    // it intact at the server.
    m.body = "Hello,\r\n.\r\nA line with only a dot stays in the text.\r\n";
    m.sender = "shop@example.com";
    return m;
  }
  MailRouting Routing() {
    MailRouting r;
    r.timeout_ms = 10000;
    // This name is what the scripted server sees in "HELO till.test".
    r.hello_name = "till.test";
    return r;
  }
  RecordingProgress progress_;
};

TEST_F(SmtpTest, PlainMessageReachesTheServer) {
  RealSmtpServer server;
  ASSERT_EQ(SendMail(Message("buyer@example.org, boss@example.net"), Settings(server.host()),
                     progress_, Routing()),
            0)
      << progress_.last();
  // The recipient list is shown with the space after the comma removed.
  EXPECT_EQ(progress_.shown.front(), "To: buyer@example.org,boss@example.net");
  EXPECT_EQ(progress_.last(), "Email sent");
  // Each recipient gets its own envelope line, and no login or TLS is used without settings asking
  // for them.
  EXPECT_EQ(server.Envelope(1),
            "shop@example.com\nbuyer@example.org\nboss@example.net\n"
            "auth=no\ntls=no\n");
  const std::string text = server.Message(1);
  EXPECT_NE(text.find("Subject: Sales Payments Report\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Type: text/plain; charset=\"utf-8\"\r\n\r\nHello,\r\n.\r\nA line"),
            std::string::npos);
}

TEST_F(SmtpTest, AttachmentArrivesInBase64) {
  RealSmtpServer server;
  TempDir dir;
  WriteFile(dir.Sub("Zentil7.pdf"), "Hello PDF");
  MailMessage m = Message();
  m.attachments = {dir.Sub("Zentil7.pdf")};
  ASSERT_EQ(SendMail(m, Settings(server.host()), progress_, Routing()), 0) << progress_.last();
  EXPECT_NE(
      std::find(progress_.shown.begin(), progress_.shown.end(), "Sending Message Attachment(s)"),
      progress_.shown.end());
  const std::string text = server.Message(1);
  // The same base64 text as in the MIME unit test, followed by the closing boundary.
  EXPECT_NE(text.find("filename=\"Zentil7.pdf\"\r\n\r\nSGVsbG8gUERG\r\n--gc0p4Jq0M2Yt08jU534c0--"),
            std::string::npos);
}

TEST_F(SmtpTest, StartTlsAndLogOnWithACertificateMadeNow) {
  SelfSignedCert cert;
  RealSmtpServer server({"--auth", "till:pa55", "--tls", cert.cert(), cert.key()});
  MailSettings s = Settings(server.host());
  s.auth_on = true;
  s.user_name = "till";
  s.password = "pa55";
  s.use_ssl = true;
  // The certificate is made when the test runs, so trust comes only from this file.
  s.trust_file = cert.cert();
  ASSERT_EQ(SendMail(Message(), s, progress_, Routing()), 0) << progress_.last();
  EXPECT_NE(server.Envelope(1).find("auth=yes\ntls=yes"), std::string::npos);

  // A wrong password is refused with the server's answer.
  s.password = "wrong";
  EXPECT_NE(SendMail(Message(), s, progress_, Routing()), 0);
  // The refusal message carries the server's 535 code and its text.
  EXPECT_EQ(
      progress_.last().rfind("Email authentication username or password not accepted (535): ", 0),
      0u)
      << progress_.last();

  // A certificate nobody vouches for ends the send before the password goes out.
  s.password = "pa55";
  s.trust_file.clear();
  EXPECT_NE(SendMail(Message(), s, progress_, Routing()), 0);
  EXPECT_EQ(progress_.last(), "Could not create secure connection to server.");
  // Only the first send arrived; without trust in the certificate, the connection ends before
  // AUTH.
  EXPECT_EQ(server.Count(), 1);
}

TEST_F(SmtpTest, LogOnWithoutSslStillSecuresTheConnectionFirst) {
  SelfSignedCert cert;
  RealSmtpServer server({"--auth", "till:pa55", "--tls", cert.cert(), cert.key()});
  MailSettings s = Settings(server.host());
  s.auth_on = true;
  s.user_name = "till";
  s.password = "pa55";
  s.use_ssl = false;
  s.trust_file = cert.cert();
  ASSERT_EQ(SendMail(Message(), s, progress_, Routing()), 0) << progress_.last();
  // Logging on without SSL still uses STARTTLS, so the password never goes out in clear.
  EXPECT_NE(server.Envelope(1).find("tls=yes"), std::string::npos);
}

TEST_F(SmtpTest, PortFallsBackOnceAndDirectDeliveryUsesTheExchanger) {
  RealSmtpServer server;
  MailRouting routing = Routing();
  routing.smtp_port = RefusedPort();
  // The first port refuses and the send retries only on the fallback port.
  routing.smtp_fallback_port = server.port();
  // No port written: the first port refuses, the fallback takes the mail.
  ASSERT_EQ(SendMail(Message(), Settings("127.0.0.1"), progress_, routing), 0) << progress_.last();
  EXPECT_EQ(server.Count(), 1);

  // No server set: direct delivery to the recipient's exchanger, sender from
  // the product name when no reply-to address is set.
  MailSettings direct = Settings("");
  direct.send_direct = true;
  direct.reply_to.clear();
  MailMessage m = Message("buyer@shop.example");
  m.sender.clear();
  std::string asked;
  // Direct delivery looks up exchangers for the recipient's domain and connects on direct_port.
  routing.mail_exchangers = [&](const std::string& domain) {
    asked = domain;
    return std::vector<std::string>{"127.0.0.1"};
  };
  routing.direct_port = server.port();
  ASSERT_EQ(SendMail(m, direct, progress_, routing), 0) << progress_.last();
  EXPECT_EQ(asked, "shop.example");
  // With neither sender nor reply-to, the envelope sender starts with "Zentil@".
  EXPECT_EQ(server.Envelope(2).substr(0, server.Envelope(2).find('\n')).rfind("Zentil@", 0), 0u);

  // Empty reply-to with a server set: "Zentil@" and the server's host name.
  MailSettings named = Settings(server.host());
  named.reply_to.clear();
  ASSERT_EQ(SendMail(m, named, progress_, Routing()), 0) << progress_.last();
  // The server setting gives the host part of the sender, without any port.
  EXPECT_EQ(server.Envelope(3).substr(0, server.Envelope(3).find('\n')), "Zentil@127.0.0.1");
}

TEST_F(SmtpTest, UnreachableServersAndBadRecipientsAreNamed) {
  const std::string refused = "127.0.0.1:" + std::to_string(RefusedPort());
  MailRouting routing = Routing();
  routing.direct_port = RefusedPort();
  routing.mail_exchangers = [](const std::string&) {
    return std::vector<std::string>{"127.0.0.1"};
  };
  struct Case {
    const char* what;
    std::string host;
    bool direct;
    std::string to;
    std::string message;
  } cases[] = {
      {"only the server", refused, false, "a@b.example",
       "Unable to connect to mail server \"" + refused +
           "\" when sending an email to \"a@b.example\"."},
      {"server and exchanger", refused, true, "a@b.example",
       "Unable to connect to either mail server \"" + refused +
           "\" or the mail server at \"127.0.0.1\"."},
      {"no domain", "", true, "nobody", "Invalid email address to send to: nobody"},
      {"no recipients", refused, true, " , ", "No recipients listed to receive email."},
  };
  for (const Case& c : cases) {
    MailSettings s = Settings(c.host);
    s.send_direct = c.direct;
    EXPECT_NE(SendMail(Message(c.to), s, progress_, routing), 0) << c.what;
    EXPECT_EQ(progress_.last(), c.message) << c.what;
  }
}

TEST_F(SmtpTest, SettingsTestStopsAtTheRecipient) {
  RealSmtpServer server;
  // A settings check ends after the recipient step, so the server stores no message.
  EXPECT_TRUE(TestSmtpSettings(Settings(server.host()), progress_, Routing()));
  EXPECT_EQ(progress_.shown.front(), "Checking SMTP Settings");
  EXPECT_EQ(server.Count(), 0);
  MailSettings bad = Settings("127.0.0.1:" + std::to_string(RefusedPort()));
  EXPECT_FALSE(TestSmtpSettings(bad, progress_, Routing()));
}

// A desktop mail program that records what it was handed.
class RecordingClient : public MailClientRoute {
 public:
  // Always accepts, recording only the subject.
  bool Hand(const MailMessage& m) override {
    handed.push_back(m.subject);
    return true;
  }
  std::vector<std::string> handed;
};

TEST_F(SmtpTest, DesktopProgramIsUsedOnlyForMessagesWithoutSecrets) {
  RealSmtpServer server;
  RecordingClient client;
  MailRouting routing = Routing();
  routing.client = &client;
  MailSettings s = Settings(server.host());
  s.use_mapi = true;
  // use_mapi routes an ordinary message to the desktop program, and the server gets nothing.
  ASSERT_EQ(SendMail(Message(), s, progress_, routing), 0);
  EXPECT_EQ(client.handed.size(), 1u);
  EXPECT_EQ(server.Count(), 0);

  // The password reset mail goes through the server even with UseMAPI on,
  // and the new password counts only once it was accepted.
  Record staff;
  staff.New(TablePath(data_folder(), kStaffTable));
  staff.SetText(kStaffFirstNameField, "Ann");
  staff.SetText(kStaffLastNameField, "Lee");
  staff.SetText(kStaffEmailField, "ann@example.org");
  SetStaffPassword(staff, "old", kMinPasswordHashIterations);
  staff.Flush();
  const std::string key = staff.key();
  staff.Close();
  SmtpMailSender sender([&] { return s; }, &progress_, routing);
  testing::ScriptedPrompter prompter;
  prompter.Answer("Send");
  // The scripted prompter answers "Send" to the reset question; the reset mail still goes through
  // SMTP, since the desktop program's count stays at 1.
  EXPECT_EQ(ResetPassword(data_folder(), key, prompter, sender), PasswordResetOutcome::kSent);
  EXPECT_EQ(client.handed.size(), 1u);
  ASSERT_EQ(server.Count(), 1);
  const std::string text = server.Message(1);
  const size_t at = text.find("Temporary Password: ");
  ASSERT_NE(at, std::string::npos);
  // Takes the 8 characters after the 20-character "Temporary Password: " label and checks them
  // against the stored hash.
  const std::string temporary = text.substr(at + 20, 8);
  ASSERT_TRUE(staff.Open(TablePath(data_folder(), kStaffTable), key));
  EXPECT_TRUE(CheckStaffPassword(staff, temporary, kMinPasswordHashIterations));
}

// A server that answers from a script, for the reply codes of every step.
class ScriptedSmtpServer {
 public:
  explicit ScriptedSmtpServer(std::map<std::string, std::string> replies)
      : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname then reads it into port_ before the
    // thread starts.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this] { Serve(); });
  }
  // Shutting down the listener wakes an accept still waiting for a client that never came, so the
  // join can finish.
  ~ScriptedSmtpServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    if (thread_.joinable()) thread_.join();
  }
  // Waits until the client has left; `commands` is complete afterwards.
  void Finish() { thread_.join(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every command line received, in order (message text lines excluded).
  std::vector<std::string> commands;

 private:
  // Looks the step up in the script, falls back to the default, and adds the CR LF.
  std::string Reply(const std::string& step, const std::string& fallback) {
    auto found = replies_.find(step);
    return (found != replies_.end() ? found->second : fallback) + "\r\n";
  }
  void Serve() {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    // MSG_NOSIGNAL keeps a write to a client that already left from raising SIGPIPE in the test
    // process.
    auto say = [&](const std::string& text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); };
    say(Reply("greeting", "220 scripted ready"));
    std::string buffer;
    bool in_data = false;
    int auth_step = 0;
    char chunk[4096];
    for (;;) {
      size_t nl;
      // Reads until a full CR LF line is buffered; a closed or failed socket ends the session.
      while ((nl = buffer.find("\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
          close(fd);
          return;
        }
        buffer.append(chunk, static_cast<size_t>(n));
      }
      const std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 2);
      // Message lines are not recorded; a line holding only a dot ends the data and gets the "end"
      // reply.
      if (in_data) {
        if (line == ".") {
          in_data = false;
          say(Reply("end", "250 queued"));
        }
        continue;
      }
      commands.push_back(line);
      // LOGIN exchange: after AUTH gets a 334 reply, the next line (step 1) gets a fixed 334
      // challenge, and the line after it (step 2) gets the "auth" reply; then the counter resets
      // to 0.
      if (auth_step > 0) {
        say(auth_step++ == 1 ? "334 UGFzc3dvcmQ6\r\n" : Reply("auth", "235 ok"));
        if (auth_step > 2) auth_step = 0;
        continue;
      }
      const std::string verb = line.substr(0, line.find_first_of(" :"));
      if (verb == "HELO" || verb == "EHLO") {
        // A second EHLO, after EHLO and STARTTLS, has at least three commands recorded and gets
        // the "ehlo2" reply.
        say(Reply(verb == "EHLO" && commands.size() > 2 ? "ehlo2" : "hello", "250 hi"));
      } else if (verb == "AUTH") {
        // AUTH within the first three commands uses "auth-login"; a later AUTH, such as after
        // STARTTLS and a second EHLO, uses "auth-login2".
        const std::string r =
            Reply(commands.size() < 4 ? "auth-login" : "auth-login2", "334 VXNlcm5hbWU6");
        say(r);
        if (r.rfind("334", 0) == 0) auth_step = 1;
      } else if (verb == "MAIL") {
        say(Reply("mail", "250 ok"));
      } else if (verb == "RCPT") {
        say(Reply("rcpt", "250 ok"));
      } else if (verb == "DATA") {
        const std::string r = Reply("data", "354 go");
        say(r);
        // Only a 354 reply switches to reading message text.
        in_data = r.rfind("354", 0) == 0;
      } else if (verb == "STARTTLS") {
        say(Reply("starttls", "220 go"));
      } else if (verb == "QUIT") {
        say("221 bye\r\n");
        close(fd);
        return;
      } else {
        say("500 what\r\n");
      }
    }
  }

  std::map<std::string, std::string> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(SmtpTest, EveryFailingReplyCodeHasItsMessage) {
  struct Case {
    std::map<std::string, std::string> replies;
    bool log_on;
    // For each case a fresh server replaces one step's reply; the default replies let the dialogue
    // reach that step.
    std::string message;  // a prefix of what is shown
  } cases[] = {
      {{{"greeting", "421 busy"}}, false, "Mail server not responding: 127.0.0.1 (421)"},
      {{{"hello", "504 no"}},
       false,
       "Mail host server error (HELO not accepted, error code 504) for destination email "
       "to@example.org - usually this means the email address is not valid."},
      {{{"hello", "501 no"}},
       false,
       "Mail host server error (HELO not accepted): 501 emailto: to@example.org"},
      {{{"starttls", "454 TLS not available"}},
       true,
       "Could not create secure connection to server."},
      {{{"mail", "553 sender refused"}},
       false,
       "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. "
       "shop@example.com - (553 - sender refused)"},
      {{{"rcpt", "550 no such user"}},
       false,
       "Error while trying to send email. Email address may be wrong or your SMTP server may "
       "require a username or password. Please check address again and see Email Settings. "
       "(550): to@example.org"},
      {{{"data", "451 later"}}, false, "Mail host server error (DATA not accepted)"},
      {{{"end", "550 relay denied"}},
       false,
       "The recipient's email server does not allow email to be received in this manner.  "
       "Please use an SMTP account for sending email to this address. emailto: to@example.org "
       "mailhost: 127.0.0.1 error: relay denied"},
      {{{"end", "552 too big"}}, false, "The email exceeds the size limits set for this account."},
      {{{"end", "554 no"}},
       false,
       "The recipient's email server rejected this email because of an unspecified reason.  "
       "Try using an SMTP account for sending email to this address."},
      {{{"end", "451 later"}},
       false,
       "Mail host server error (data terminator not accepted) emailto: to@example.org mailhost: "
       "127.0.0.1 error: 451"},
  };
  for (const Case& c : cases) {
    ScriptedSmtpServer server(c.replies);
    MailSettings s = Settings(server.host());
    // use_ssl makes the client send STARTTLS, which the fourth case refuses.
    s.use_ssl = c.log_on;
    EXPECT_NE(SendMail(Message("to@example.org"), s, progress_, Routing()), 0) << c.message;
    server.Finish();
    EXPECT_EQ(progress_.last(), c.message);
    // No QUIT after a failed step.
    EXPECT_NE(server.commands.empty() ? "" : server.commands.back(), "QUIT") << c.message;
  }
}

// CR LF in the reply-to, the recipient and the subject each become two spaces, so the command list
// has exactly one MAIL, one RCPT, one DATA and one QUIT.
TEST_F(SmtpTest, LineBreaksInOutsideTextNeverReachTheDialogue) {
  ScriptedSmtpServer server({});
  MailSettings s = Settings(server.host());
  s.reply_to = "shop@example.com\r\nRCPT TO:<evil@example.net>";
  MailMessage m = Message("to@example.org\r\nDATA");
  // With no sender, the reply-to supplies MAIL FROM.
  m.sender.clear();
  m.subject = "Hi\r\nBcc: evil@example.net";
  ASSERT_EQ(SendMail(m, s, progress_, Routing()), 0) << progress_.last();
  server.Finish();
  EXPECT_EQ(server.commands,
            (std::vector<std::string>{"HELO till.test",
                                      "MAIL FROM:<shop@example.com  RCPT TO:<evil@example.net>>",
                                      "RCPT TO:<to@example.org  DATA>", "DATA", "QUIT"}));
}

TEST(MailQueueTest, SendsInOrderOnOneWorkerAndLogsEach) {
  TempDir appdata;
  const char* old_appdata = std::getenv("ZENTIL_APPDATA");
  const std::string kept = old_appdata != nullptr ? old_appdata : "";
  // Moves the log folder under a temporary directory so the log lines written by the queue can be
  // read back; the old value is restored at the end.
  setenv("ZENTIL_APPDATA", appdata.path().c_str(), 1);
  const std::string logs = LogFolder();
  std::vector<std::string> sent;
  std::thread::id worker;
  {
    MailQueue queue([&](const MailMessage& m) {
      sent.push_back(m.subject);
      worker = std::this_thread::get_id();
      return 0;
    });
    for (const char* s : {"one", "two", "three"}) {
      MailMessage m;
      m.recipients = std::string(s) + "@example.org";
      m.subject = s;
      queue.Enqueue(m);
    }
    queue.WaitIdle();
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"one", "two", "three"}));
  // Sending happens on a worker thread, not on the thread that calls Enqueue.
  EXPECT_NE(worker, std::this_thread::get_id());
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(logs)) {
    log += ReadFile(entry.path());
  }
  // Each message writes a "Sending Email: " log line with its recipients.
  EXPECT_NE(log.find("Sending Email: one@example.org\r\n"), std::string::npos);
  EXPECT_NE(log.find("Sending Email: three@example.org\r\n"), std::string::npos);
  if (kept.empty()) {
    unsetenv("ZENTIL_APPDATA");
  } else {
    setenv("ZENTIL_APPDATA", kept.c_str(), 1);
  }
}

TEST(ErrorMailerTest, CollectsErrorsIntoOneMailToTheConfiguredAddress) {
  std::vector<MailMessage> sent;
  std::mutex mutex;
  // The sender runs on the queue's worker, so the mutex guards the shared vector.
  MailQueue queue([&](const MailMessage& m) {
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back(m);
    return 0;
  });
  MailSettings s;
  s.email_errors = "admin@example.org";
  // A one-second delay after the first error, together with the 1.5 s sleep, lets both notices
  // join one mail before the mailer is destroyed.
  s.delay_after_error = 1;
  s.delay_after_sending = 0;
  {
    ErrorMailer mailer(queue, [&] { return s; });
    mailer.Notify("Card charge failed");
    mailer.Notify("Link server stopped");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  queue.WaitIdle();
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].recipients, "admin@example.org");
  EXPECT_EQ(sent[0].subject, "Zentil Point of Sale Software Error");
  // Each collected error is one CR LF ended line.
  EXPECT_EQ(sent[0].body, "Card charge failed\r\nLink server stopped\r\n");
  // Error mail is marked so it never goes through the desktop program.
  EXPECT_TRUE(sent[0].no_mapi);
}

}  // namespace
}  // namespace zentil
