// The desktop's mail hand-offs while the program's own mail sending is not
// configured: a message handed to the default mail program (xdg-email, the
// mail-client route). UI thread.
#ifndef ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_
#define ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_

#include "people/mail_sender.h"

namespace zentil {

// Opens the default mail program with the message filled in; true when the
// mail program could be started (the user still sends it there).
class DesktopMailSender : public MailSender, public MailClientLauncher {
 public:
  bool Send(const OutgoingMail& mail) override;
  bool OpenNewMessage(const std::string& address) override;
};

}  // namespace zentil

#endif  // ZENTIL_UI_PEOPLE_MAIL_CLIENT_H_
