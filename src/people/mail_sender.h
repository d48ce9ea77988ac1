// How the people code hands mail and calls to the world outside: the e-mail
// sending facility (the password reset mail), the default mail program (a new
// message to an address) and a telephone dialler. The desktop and the e-mail
// code implement these; tests record what is handed over. Called on the
// thread that runs the operation.
#ifndef ZENTIL_PEOPLE_MAIL_SENDER_H_
#define ZENTIL_PEOPLE_MAIL_SENDER_H_

#include <string>

namespace zentil {

struct OutgoingMail {
  std::string to;  // one address, or several separated by commas
  std::string subject;
  std::string body;           // lines end in "\r\n"
  std::string progress_text;  // what the progress window shows while sending
};

// The program's e-mail sending facility (SMTP or the mail client, as the
// user's settings say). Returns whether the message left: for a sender that
// delivers unseen, whether the mail server accepted it.
class MailSender {
 public:
  virtual ~MailSender() = default;
  virtual bool Send(const OutgoingMail& mail) = 0;
  // Whether Send hands the message to a mail server without showing it to
  // anyone at this computer and without putting its text in an argument list,
  // a log or standard error (SMTP). A message handed to the desktop mail
  // program is shown in its compose window, so it does not. Secrets such as a
  // temporary password only go through a sender that does.
  virtual bool DeliversUnseen() const { return false; }
};

// Opens the default e-mail program with a new message to `address`; false
// when no mail program could be started.
class MailClientLauncher {
 public:
  virtual ~MailClientLauncher() = default;
  virtual bool OpenNewMessage(const std::string& address) = 0;
};

// Hands a telephone number to whatever dials on this machine.
class PhoneDialer {
 public:
  virtual ~PhoneDialer() = default;
  virtual bool Dial(const std::string& number) = 0;
};

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_MAIL_SENDER_H_
