#include "ui/people/mail_client.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zentil {

bool DesktopMailSender::Send(const OutgoingMail& mail) {
  // Arguments go to the program directly, never through a shell.
  QStringList args = {"--utf8", "--subject", QString::fromStdString(mail.subject), "--body",
                      QString::fromStdString(mail.body)};
  for (const QString& to : QString::fromStdString(mail.to).split(',', Qt::SkipEmptyParts)) {
    args << to.trimmed();
  }
  return QProcess::startDetached("xdg-email", args);
}

bool DesktopMailSender::OpenNewMessage(const std::string& address) {
  return QProcess::startDetached("xdg-email", {"--utf8", QString::fromStdString(address)});
}

}  // namespace zentil
