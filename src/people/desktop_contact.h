// The desktop's stand-ins for the default mail program and the telephone
// program: xdg-email with a new message to an address, and xdg-open with a
// tel: link. The text goes to the helper as one argument, never through a
// shell. Blocks until the helper has handed over (it returns at once); call
// from the user-interface thread.
#ifndef ZENTIL_PEOPLE_DESKTOP_CONTACT_H_
#define ZENTIL_PEOPLE_DESKTOP_CONTACT_H_

#include <string>
#include <vector>

#include "people/mail_sender.h"

namespace zentil {

class XdgMailClientLauncher : public MailClientLauncher {
 public:
  // Refuses addresses that fail the e-mail check, then runs "xdg-email ADDRESS...".
  bool OpenNewMessage(const std::string& address) override;
};

class XdgPhoneDialer : public PhoneDialer {
 public:
  // Runs "xdg-open tel:NUMBER" with the number's digits, "+", "*", "#" and
  // separators kept; false when nothing dialable is left.
  bool Dial(const std::string& number) override;
};

// Runs `program` (looked up in PATH) with `args` and waits for it; true when it
// exited with status 0.
bool RunHelper(const std::string& program, const std::vector<std::string>& args);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_DESKTOP_CONTACT_H_
