/*
 * Runs one SMTP conversation for an SmtpJob over a non-blocking socket that can be upgraded to
 * TLS, and supplies helpers for choosing servers. Connection owns the socket, the OpenSSL context
 * and session, and a read buffer. Each write and each reply read gets its own timeout_ms deadline,
 * and poll waits whenever the socket or the TLS layer would block. RunSmtpDialogue steps through
 * the greeting, HELO or EHLO, optional STARTTLS with a second hello, optional AUTH LOGIN, MAIL
 * FROM, one RCPT per recipient and DATA. It returns kNoConnection only when the connect fails, and
 * kFailed, with a shown message, for any step that goes wrong afterwards. SplitHostPort,
 * LookUpMailExchangers and LocalHostName parse host settings, order MX hosts and filter this
 * machine's name.
 */
#include "mail/smtp_client.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mail/mail_message.h"

namespace zentil {

namespace {

using Clock = std::chrono::steady_clock;

// A connected socket, plain or (after STARTTLS) wrapped in TLS.
class Connection {
 public:
  explicit Connection(int timeout_ms) : timeout_ms_(timeout_ms) {}
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // False when no address of `host` accepted a connection within the deadline.
  bool Connect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return false;
    // Resolved addresses are tried in order until one connects; setting fd_ ends the loop.
    for (addrinfo* a = list; a != nullptr && fd_ < 0; a = a->ai_next) {
      int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) continue;
      int rc = connect(fd, a->ai_addr, a->ai_addrlen);
      // Non-blocking connect: each address may wait up to timeout_ms for writability, then
      // SO_ERROR tells whether it succeeded. A poll timeout leaves rc non-zero, so the socket is
      // closed and the next address is tried.
      if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeout_ms_) == 1) {
          int err = 0;
          socklen_t len = sizeof err;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
          rc = err == 0 ? 0 : -1;
        }
      }
      if (rc == 0) {
        fd_ = fd;
      } else {
        close(fd);
      }
    }
    freeaddrinfo(list);
    return fd_ >= 0;
  }

  // Must follow a successful Connect and the server's 220 reply to STARTTLS. On any false return,
  // ctx_ and ssl_ are left for Close to free.
  bool StartTls(const std::string& host, const std::string& trust_file) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (ctx_ == nullptr) return false;
    // Versions below TLS 1.2 are refused; the system trust store is loaded, and trust_file adds to
    // it.
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx_);
    if (!trust_file.empty() &&
        SSL_CTX_load_verify_locations(ctx_, trust_file.c_str(), nullptr) != 1) {
      return false;
    }
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(ctx_);
    if (ssl_ == nullptr) return false;
    // The certificate must name the server we meant to reach.
    in6_addr ip6;
    in_addr ip4;
    // A literal IP address is matched against the certificate's IP entries. A name is sent as SNI
    // and matched against the certificate's host names.
    if (inet_pton(AF_INET, host.c_str(), &ip4) == 1 ||
        inet_pton(AF_INET6, host.c_str(), &ip6) == 1) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
      SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
               const_cast<char*>(host.c_str()));
      SSL_set1_host(ssl_, host.c_str());
    }
    SSL_set_fd(ssl_, fd_);
    // One deadline covers the whole handshake, however many read and write rounds it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    for (;;) {
      const int rc = SSL_connect(ssl_);
      if (rc == 1) break;
      const int err = SSL_get_error(ssl_, rc);
      if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
      if (!Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) return false;
    }
    // With SSL_VERIFY_PEER the handshake already fails on a bad chain; the result is checked again
    // before any command is sent.
    return SSL_get_verify_result(ssl_) == X509_V_OK;
  }

  bool Write(const std::string& bytes) {
    // One deadline covers the whole text. It is written in chunks of at most 64 KiB, which keeps
    // the int length given to SSL_write in range.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    size_t done = 0;
    while (done < bytes.size()) {
      const size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 16);
      if (ssl_ != nullptr) {
        const int rc = SSL_write(ssl_, bytes.data() + done, static_cast<int>(chunk));
        if (rc > 0) {
          done += static_cast<size_t>(rc);
          continue;
        }
        const int err = SSL_get_error(ssl_, rc);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
        if (!Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) return false;
      } else {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t rc = send(fd_, bytes.data() + done, chunk, MSG_NOSIGNAL);
        if (rc > 0) {
          done += static_cast<size_t>(rc);
          continue;
        }
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!Wait(POLLOUT, deadline)) return false;
      }
    }
    return true;
  }

  // One reply: the three-digit code of its last line and that line's text.
  // Code 0 when the server closed, timed out or answered garbage.
  int ReadReply(std::string* text) {
    text->clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    // Continuation lines are skipped: "250-PIPELINING" then "250 OK" gives 250 and "OK". A reply
    // of more than 1000 lines counts as garbage.
    for (int lines = 0; lines < 1000; ++lines) {
      std::string line;
      if (!ReadLine(&line, deadline)) return 0;
      if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
          !std::isdigit(static_cast<unsigned char>(line[1])) ||
          !std::isdigit(static_cast<unsigned char>(line[2]))) {
        return 0;
      }
      const bool more = line.size() > 3 && line[3] == '-';
      if (more) continue;
      *text = line.size() > 4 ? line.substr(4) : "";
      return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    }
    return 0;
  }

  void Close() {
    // Frees in the order session, context, socket; safe to call twice because each handle is
    // reset.
    if (ssl_ != nullptr) {
      SSL_free(ssl_);
      ssl_ = nullptr;
    }
    if (ctx_ != nullptr) {
      SSL_CTX_free(ctx_);
      ctx_ = nullptr;
    }
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

 private:
  // Polls until the deadline, restarting on EINTR with the time left; false on timeout or poll
  // error. A hang-up also counts as ready, so the following read finds the close.
  bool Wait(short events, Clock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, events, 0};
      const int rc = poll(&p, 1, static_cast<int>(left));
      if (rc > 0) return true;
      if (rc < 0 && errno == EINTR) continue;
      return false;
    }
  }

  // Serves lines from buffer_, which may already hold the start of the next reply. Both CRLF and
  // bare LF end a line. More than 4096 bytes without a newline fails.
  bool ReadLine(std::string* line, Clock::time_point deadline) {
    constexpr size_t kMaxLine = 4096;
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
      }
      if (buffer_.size() > kMaxLine) return false;
      char chunk[2048];
      if (ssl_ != nullptr) {
        const int rc = SSL_read(ssl_, chunk, sizeof chunk);
        if (rc > 0) {
          buffer_.append(chunk, static_cast<size_t>(rc));
          continue;
        }
        const int err = SSL_get_error(ssl_, rc);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
        if (!Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) return false;
      } else {
        const ssize_t rc = recv(fd_, chunk, sizeof chunk, 0);
        if (rc > 0) {
          buffer_.append(chunk, static_cast<size_t>(rc));
          continue;
        }
        // recv returning 0 means the peer closed.
        if (rc == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!Wait(POLLIN, deadline)) return false;
      }
    }
  }

  int timeout_ms_;
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string buffer_;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf into a string: a 1024-byte stack buffer first, and if the result is longer, a second pass
// into a string of the exact size using the untouched va_list. A formatting error gives "".
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

// Used only to name the recipients in error messages.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += ",";
    out += p;
  }
  return out;
}

// A line beginning with "." gets a second one, so that no line of the text
// can end the DATA phase early.
std::string DotStuffed(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 64);
  bool line_start = true;
  for (char c : text) {
    if (line_start && c == '.') out += '.';
    out += c;
    line_start = c == '\n';
  }
  return out;
}

// Every failure is shown to the user and carries the reply code, 0 when no reply was read.
SmtpResult Fail(MailProgress& progress, int code, std::string message) {
  progress.Show(message);
  return SmtpResult{SmtpOutcome::kFailed, code, std::move(message)};
}

}  // namespace

SmtpResult RunSmtpDialogue(const SmtpJob& job, MailProgress& progress) {
  Connection conn(job.timeout_ms);
  // This is the only kNoConnection return. Every later problem, a silent server included, is
  // kFailed, which makes SendMail stop rather than try another route.
  if (!conn.Connect(job.host, job.port)) {
    return SmtpResult{SmtpOutcome::kNoConnection, 0, ""};
  }
  const std::string to = Joined(job.recipients);
  const std::string hello_name = job.hello_name.empty() ? LocalHostName() : job.hello_name;
  std::string text;
  int code = conn.ReadReply(&text);
  // Code 0 in the message means no readable greeting arrived.
  if (code != 220) {
    return Fail(progress, code,
                Format("Mail server not responding: %s (%d)", job.host.c_str(), code));
  }
  // EHLO when extensions are needed (logging on, STARTTLS), HELO otherwise.
  const bool extended = job.log_on || job.use_ssl;
  // A failed write sets code to 0, so hello_failed then reports 0.
  auto hello = [&]() -> bool {
    if (!conn.Write(std::string(extended ? "EHLO " : "HELO ") + hello_name + "\r\n"))
      code = 0;
    else
      code = conn.ReadReply(&text);
    return code == 250;
  };
  auto hello_failed = [&]() {
    if (code == 504) {
      return Fail(progress, code,
                  Format("Mail host server error (HELO not accepted, error code 504) for "
                         "destination email %s - usually this means the email address is not "
                         "valid.",
                         to.c_str()));
    }
    return Fail(
        progress, code,
        Format("Mail host server error (HELO not accepted): %d emailto: %s", code, to.c_str()));
  };
  if (!hello()) return hello_failed();

  // After STARTTLS the hello is repeated over the encrypted channel, because the extensions
  // announced before it no longer apply.
  if (job.use_ssl) {
    code = conn.Write("STARTTLS\r\n") ? conn.ReadReply(&text) : 0;
    // When the handshake or the certificate check fails, code still holds the 220 of the accepted
    // STARTTLS.
    if (code != 220 || !conn.StartTls(job.host, job.trust_file)) {
      return Fail(progress, code, "Could not create secure connection to server.");
    }
    if (!hello()) return hello_failed();
  }

  if (job.log_on) {
    auto auth_failed = [&]() {
      if (code == 530) {
        return Fail(progress, code,
                    "Encryption required for requested Email server. Please check your Email "
                    "Settings.");
      }
      return Fail(progress, code,
                  Format("Email authentication username or password not accepted (%d): %s", code,
                         text.c_str()));
    };
    // User name and password each go base64-encoded after a 334 prompt, and 235 means accepted.
    // ServerJob sets use_ssl whenever log_on is set, so for its jobs this runs over TLS.
    code = conn.Write("AUTH LOGIN\r\n") ? conn.ReadReply(&text) : 0;
    if (code == 503) {  // the server wants a fresh hello first
      if (!hello()) return hello_failed();
      code = conn.Write("AUTH LOGIN\r\n") ? conn.ReadReply(&text) : 0;
    }
    // 530 gets its own message; other codes show the server's text.
    if (code != 334) return auth_failed();
    code = conn.Write(EncodeBase64(job.user_name) + "\r\n") ? conn.ReadReply(&text) : 0;
    if (code != 334) return auth_failed();
    code = conn.Write(EncodeBase64(job.password) + "\r\n") ? conn.ReadReply(&text) : 0;
    if (code != 235) return auth_failed();
  }

  // The sender and each recipient are stripped of line breaks, so no address can add a further
  // command.
  code = conn.Write("MAIL FROM:<" + WithoutLineBreaks(job.sender) + ">\r\n") ? conn.ReadReply(&text)
                                                                             : 0;
  if (code != 250) {
    return Fail(progress, code,
                Format("Mail host server error (MAIL FROM not accepted). Please check your Email "
                       "Settings. %s - (%d - %s)",
                       job.sender.c_str(), code, text.c_str()));
  }
  for (const std::string& recipient : job.recipients) {
    code = conn.Write("RCPT TO:<" + WithoutLineBreaks(recipient) + ">\r\n") ? conn.ReadReply(&text)
                                                                            : 0;
    // 251 (recipient not local, will be forwarded) counts as accepted.
    if (code != 250 && code != 251) {
      return Fail(progress, code,
                  Format("Error while trying to send email. Email address may be wrong or your "
                         "SMTP server may require a username or password. Please check address "
                         "again and see Email Settings. (%d): %s",
                         code, recipient.c_str()));
    }
  }
  // Test mode: sends no DATA and reports kSent without reading the reply to QUIT.
  if (job.stop_after_recipients) {
    conn.Write("QUIT\r\n");
    return SmtpResult{SmtpOutcome::kSent, 0, ""};
  }

  code = conn.Write("DATA\r\n") ? conn.ReadReply(&text) : 0;
  if (code != 354) return Fail(progress, code, "Mail host server error (DATA not accepted)");
  progress.Show("Sending Message Text");
  if (job.has_attachments) progress.Show("Sending Message Attachment(s)");
  // The dot-stuffed MIME text is followed by CRLF "." CRLF; the reply to that terminator says
  // whether the message was taken.
  code = conn.Write(DotStuffed(job.mime) + "\r\n.\r\n") ? conn.ReadReply(&text) : 0;
  if (code != 250) {
    switch (code) {
      case 550:
        return Fail(progress, code,
                    Format("The recipient's email server does not allow email to be received in "
                           "this manner.  Please use an SMTP account for sending email to this "
                           "address. emailto: %s mailhost: %s error: %s",
                           to.c_str(), job.host.c_str(), text.c_str()));
      case 552:
        return Fail(progress, code, "The email exceeds the size limits set for this account.");
      case 554:
        return Fail(progress, code,
                    "The recipient's email server rejected this email because of an unspecified "
                    "reason.  Try using an SMTP account for sending email to this address.");
      default:
        return Fail(progress, code,
                    Format("Mail host server error (data terminator not accepted) emailto: %s "
                           "mailhost: %s error: %d",
                           to.c_str(), job.host.c_str(), code));
    }
  }
  // The reply to QUIT is not read, since the message was already accepted.
  conn.Write("QUIT\r\n");
  progress.Show("Email sent");
  return SmtpResult{SmtpOutcome::kSent, 0, ""};
}

// With default 587: "mail.x" gives ("mail.x", 587), "mail.x:2525" gives 2525, and "[::1]:25" gives
// ("::1", 25). A bare "::1" has two colons and is kept whole with 587; "host:" keeps the default.
// Fails on a missing ']', text after ']' not starting with ':', a non-digit port, or a port
// outside 1..65535.
bool SplitHostPort(const std::string& text, int default_port, std::string* host, int* port) {
  std::string h = text;
  std::string p;
  if (!h.empty() && h[0] == '[') {
    const size_t close = h.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < h.size()) {
      if (h[close + 1] != ':') return false;
      p = h.substr(close + 2);
    }
    h = h.substr(1, close - 1);
  } else {
    const size_t colon = h.find(':');
    if (colon != std::string::npos && h.find(':', colon + 1) == std::string::npos) {
      p = h.substr(colon + 1);
      h = h.substr(0, colon);
    }
  }
  int value = default_port;
  if (!p.empty()) {
    value = 0;
    for (char c : p) {
      // Checking value > 65535 before multiplying stops a long run of digits before int overflow:
      // the largest value reached is 655359.
      if (c < '0' || c > '9' || value > 65535) return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
  }
  *host = h;
  *port = value;
  return true;
}

// Queries MX records with a private resolver state. Any resolver or parse failure yields no
// records, and then the domain itself is returned.
std::vector<std::string> LookUpMailExchangers(const std::string& domain) {
  std::vector<std::pair<int, std::string>> found;
  unsigned char answer[4096];
  struct __res_state state {};
  if (res_ninit(&state) == 0) {
    const int length = res_nquery(&state, domain.c_str(), ns_c_in, ns_t_mx, answer, sizeof answer);
    ns_msg message;
    if (length > 0 && ns_initparse(answer, length, &message) == 0) {
      const int count = ns_msg_count(message, ns_s_an);
      for (int i = 0; i < count; ++i) {
        ns_rr rr;
        if (ns_parserr(&message, ns_s_an, i, &rr) != 0 || ns_rr_type(rr) != ns_t_mx) continue;
        // MX data is a 16-bit preference followed by a compressed name; fewer than 3 bytes cannot
        // hold both.
        if (ns_rr_rdlen(rr) < 3) continue;
        const int preference = ns_get16(ns_rr_rdata(rr));
        char name[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(rr) + 2, name,
                      sizeof name) < 0) {
          continue;
        }
        found.emplace_back(preference, name);
      }
    }
    res_nclose(&state);
  }
  // stable_sort keeps hosts of equal preference in answer order.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> hosts;
  for (auto& [preference, name] : found) hosts.push_back(std::move(name));
  // A domain without MX records takes its mail at its own address.
  if (hosts.empty()) hosts.push_back(domain);
  return hosts;
}

std::string LocalHostName() {
  char name[256] = {};
  // Passing size - 1 keeps the zeroed last byte, so the name stays terminated even when truncated.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  // Only characters a host name may hold go into the dialogue.
  std::string out;
  for (char c : std::string(name)) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') out += c;
  }
  // A name made only of unusable characters also falls back to "localhost".
  return out.empty() ? "localhost" : out;
}

}  // namespace zentil
