/*
 * Shoots the drawer event dialog and the close-day dialog into `folder` from the business in
 * `data_folder`, and returns the number of files written.
 */
#include "closing/day_close.h"
#include "closing/drawer_events.h"
#include "money/business.h"
#include "ui/closing/close_day_dialog.h"
#include "ui/closing/drawer_event_dialog.h"
#include "ui/common/balloon.h"
#include "ui/screenshots/screenshot_camera.h"
#include "ui/screenshots/screenshots.h"

namespace zentil {

int RenderClosingScreenshots(const QString& folder, const std::string& data_folder) {
  ScreenshotCamera shooter(folder);
  const Business business(data_folder);
  {
    DrawerEventDialog dialog(business, DrawerEventKind::kPaidOut, "", nullptr);
    dialog.reason_box()->setText("Window cleaner");
    dialog.Submit();  // no amount: the balloon
    shooter.Shoot(&dialog, "94-paid-out-balloon");
  }
  {
    DrawerEventDialog dialog(business, DrawerEventKind::kNoSale, "", nullptr);
    shooter.Shoot(&dialog, "95-no-sale");
  }
  // These two events are recorded before CloseDayDialog is built, so the business already holds a
  // paid-in and a paid-out when the count and the X report are shot.
  RecordDrawerEvent(business, DrawerEventKind::kPaidIn, 15000, "Float", "", false);
  RecordDrawerEvent(business, DrawerEventKind::kPaidOut, 1250, "Window cleaner", "", false);
  {
    CloseDayDialog dialog(business, "", nullptr);
    dialog.SetPieces(1, 2);  // 2 x 50
    dialog.SetPieces(3, 3);  // 3 x 10
    dialog.SetPieces(5, 4);  // 4 x 2
    shooter.Shoot(&dialog, "96-close-day-count");
    dialog.TakeReport(ClosingKind::kX);
    shooter.Shoot(&dialog, "97-close-day-x-report");
  }
  return shooter.written();
}

}  // namespace zentil
