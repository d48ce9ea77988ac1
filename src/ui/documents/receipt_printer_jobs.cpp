#include "ui/documents/receipt_printer_jobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "documents/escpos_print.h"
#include "ui/common/qt_prompter.h"

namespace zentil {

void RunPrinterJob(QWidget* owner, std::function<OutputResult()> job) {
  QPointer<QWidget> guard(owner);
  // The global pool is waited for when the application ends, so the job
  // never outlives the object it reports to.
  QThreadPool::globalInstance()->start([guard, job = std::move(job)] {
    OutputResult result = job();
    if (result.ok) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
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
