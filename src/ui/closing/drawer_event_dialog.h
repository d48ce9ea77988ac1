// "Paid In...", "Paid Out..." and "No Sale..." of the sales screen: the
// amount (not for no sale) and the reason, then the engine journals the event
// and the drawer opens with its slip on the roll printer. UI thread.
#ifndef ZENTIL_UI_CLOSING_DRAWER_EVENT_DIALOG_H_
#define ZENTIL_UI_CLOSING_DRAWER_EVENT_DIALOG_H_

#include <QDialog>
#include <QLineEdit>
#include <string>

#include "closing/drawer_events.h"
#include "money/business.h"

namespace zentil {

class DrawerEventDialog : public QDialog {
  Q_OBJECT

 public:
  DrawerEventDialog(const Business& folder, DrawerEventKind kind, std::string salesperson,
                    QWidget* parent);

  QLineEdit* amount_box() const { return amount_; }
  QLineEdit* reason_box() const { return reason_; }
  // "OK": checks, records and (when there is a roll printer) prints; closes
  // when the event is stored.
  void Submit();

 private:
  const Business& folder_;
  DrawerEventKind kind_;
  std::string salesperson_;
  QLineEdit* amount_ = nullptr;
  QLineEdit* reason_ = nullptr;
};

}  // namespace zentil

#endif  // ZENTIL_UI_CLOSING_DRAWER_EVENT_DIALOG_H_
