// The desktop's mail hand-offs: mail that carries a password (the password
// reset) leaves through the program's own SMTP sending with the user's mail
// settings, never through the desktop mail program; a new message to an
// address opens the default mail program (xdg-email). UI thread.
#ifndef ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_
#define ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_

#include "people/mail_sender.h"

namespace zentil {

// Send: SMTP or direct delivery; true once a server accepted the message.
// OpenNewMessage: the default mail program; true when it could be started.
class DesktopMailSender : public MailSender, public MailClientLauncher {
 public:
  bool Send(const OutgoingMail& mail) override;
  bool DeliversUnseen() const override { return true; }
  bool OpenNewMessage(const std::string& address) override;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_
