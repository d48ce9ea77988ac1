#include "ui/receipts/receipt_printer_jobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "printers/escpos_print.h"
#include "ui/common/qt_prompter.h"

namespace zentil {

void RunPrinterJob(QWidget* owner, std::function<OutputResult()> job) {
  // One job at a time, in the order they were started: two receipts sent to
  // one device file at once would print interleaved. The pool belongs to the
  // application, which waits for it when it ends.
  static QThreadPool* const printer_thread = [] {
    auto* pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(1);
    return pool;
  }();
  QPointer<QWidget> guard(owner);
  printer_thread->start([guard, job = std::move(job)] {
    OutputResult result = job();
    QCoreApplication* application = QCoreApplication::instance();
    if (result.ok || application == nullptr) return;
    QMetaObject::invokeMethod(
        application,
        [guard, message = result.message] {
          if (guard.isNull()) return;
          QtPrompter(guard.data()).Tell(kReceiptPrinterTitle, message, PromptIcon::kWarning);
        },
        Qt::QueuedConnection);
  });
}

void PrintAfterSale(QWidget* owner, const std::string& folder, const std::string& code,
                    bool refund) {
  if (code.empty() || !LoadReceiptPrinterSettings(folder).CommandPrinter()) return;
  RunPrinterJob(
      owner, [folder, code, refund] { return PrintStoredReceiptTo(folder, code, refund, true); });
}

}  // namespace zentil
