/*
 * Send shows a wait cursor while an SMTP sender delivers the message, with settings loaded from
 * the user settings. OpenNewMessage starts xdg-email detached for one address.
 */
#include "ui/people/mail_client.h"

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "mail/mail_send.h"
#include "store/settings_store.h"

namespace zentil {

bool DesktopMailSender::Send(const OutgoingMail& mail) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SmtpMailSender sender([] { return LoadMailSettings(UserSettings()); });
  const bool sent = sender.Send(mail);
  QApplication::restoreOverrideCursor();
  return sent;
}

bool DesktopMailSender::OpenNewMessage(const std::string& address) {
  // True means only that the process started, not that a message was sent.
  return QProcess::startDetached("xdg-email", {"--utf8", QString::fromStdString(address)});
}

}  // namespace zentil
