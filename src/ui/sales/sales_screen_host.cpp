/*
 * Owns the main window's single sales screen, the optional customer display and the pole display,
 * and keeps all three showing the same sale. The QPointer members fall to null when their
 * delete-on-close windows are destroyed, and that is how the host tells whether each one is open.
 * Every Refreshed signal from the sales screen runs Mirror, which updates the pole and then the
 * customer display. When the screen leaves, both fall back to no sale, and the user may then close
 * the customer display.
 */
#include "ui/sales/sales_screen_host.h"

#include "log/activity_log.h"
#include "printers/escpos_settings.h"
#include "sales/customer_display.h"
#include "ui/sales/card_details_dialog.h"

namespace zentil {

// The card charger is made once here and lent to every sales screen the host opens.
SalesScreenHost::SalesScreenHost(const Business& folder, Prompter& prompter, QWidget* owner)
    : QObject(owner),
      folder_(folder),
      prompter_(prompter),
      owner_(owner),
      charger_(MakeDesktopCardCharger(folder, prompter)) {}

// A window is built and wired only when none exists, and the pole display settings are re-read
// each time a new one is made. A new or reused window is then shown or restored, brought to the
// front with the code box focused, and mirrored once so the displays match it straight away.
TransactionWindow* SalesScreenHost::OpenSalesScreen(const std::string& staff_key) {
  if (window_ == nullptr) {
    window_ = new TransactionWindow(folder_, prompter_, SaleScreenMode::kSale, owner_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->SetCardCharger(charger_.get());
    window_->SetLoggedOn(staff_key);
    connect(window_, &TransactionWindow::Refreshed, this, &SalesScreenHost::Mirror);
    connect(window_, &TransactionWindow::SalespersonChanged, this,
            &SalesScreenHost::SalespersonChanged);
    connect(window_, &TransactionWindow::Left, this, &SalesScreenHost::SalesScreenLeft);
    connect(window_, &TransactionWindow::SaleStored, this, &SalesScreenHost::SaleStored);
    OpenPoleDisplay();
  }
  if (!window_->isVisible()) {
    window_->ShowPlaced();
  } else if (window_->isMinimized()) {
    window_->showNormal();
  }
  window_->raise();
  window_->activateWindow();
  window_->code_box()->setFocus();
  Mirror();
  return window_;
}

void SalesScreenHost::SetLoggedOn(const std::string& key) {
  if (window_ != nullptr) window_->SetLoggedOn(key);
}

// With no window open there is nothing to keep, so this reports true. Otherwise close() returns
// false when the window's closeEvent ignored the close.
bool SalesScreenHost::CloseSalesScreen() {
  if (window_ == nullptr) return true;
  return window_->close();
}

// Closing is left to the Closed handler, which clears display_ and emits DualScreenChanged(false).
// That signal therefore also fires when the user closes the display directly. On opening, Mirror
// runs before show so the first frame already holds the sale.
void SalesScreenHost::SetDualScreen(bool open) {
  if (open == dual_screen_open()) return;
  if (open) {
    display_ = new CustomerDisplay(folder_.path(), owner_);
    display_->setAttribute(Qt::WA_DeleteOnClose);
    connect(display_, &CustomerDisplay::Closed, this, [this] {
      display_ = nullptr;
      emit DualScreenChanged(false);
    });
    Mirror();
    display_->show();
    emit DualScreenChanged(true);
  } else {
    display_->close();  // emits Closed
  }
}

// The welcome text is stored either way for ShowOnPole. An empty device setting closes any pole
// display opened earlier.
void SalesScreenHost::OpenPoleDisplay() {
  ReceiptPrinterSettings settings = LoadReceiptPrinterSettings(folder_.path());
  pole_welcome_ = settings.pole_welcome;
  if (settings.pole_device.empty()) {
    pole_.Close();
    return;
  }
  std::string message;
  // A display that is missing is noted in the log; the till works without it.
  if (!pole_.Open(settings.pole_device, settings.pole_baud, &message)) {
    WriteLog(message, kLogNotable);
  }
}

// With no sales screen, a null screen is passed to PoleStateOf. Write failures only go to the log.
void SalesScreenHost::ShowOnPole() {
  if (!pole_.is_open()) return;
  const SaleScreen* screen = window_ != nullptr ? &window_->screen() : nullptr;
  OutputResult result =
      pole_.Show(ComposePoleLines(PoleStateOf(screen), folder_.currency(), pole_welcome_));
  if (!result.ok) WriteLog(result.message, kLogNotable);
}

void SalesScreenHost::Mirror() {
  ShowOnPole();
  if (display_ == nullptr) return;
  display_->Mirror(window_ != nullptr ? &window_->screen() : nullptr);
}

// Dropping every connection from the old window keeps its late signals from reaching Mirror or
// being relayed.
void SalesScreenHost::SalesScreenLeft() {
  // The window is on its way out; the display no longer mirrors it.
  if (window_ != nullptr) disconnect(window_, nullptr, this, nullptr);
  window_ = nullptr;
  ShowOnPole();
  if (display_ == nullptr) return;
  display_->Mirror(nullptr);
  // The user is asked only while a customer display is open.
  if (AskCloseDualScreen(prompter_)) SetDualScreen(false);
}

}  // namespace zentil
