#include "sales/customer_display.h"

#include "store/record.h"
#include "store/table.h"

namespace zentil {

void MarkCustomerWindowOpen(const std::string& folder, bool open) {
  Record options(OptionsRecordCipherKey());
  if (open) {
    options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
    options.SetText(kCustomerWindowField, "1");
  } else {
    // Nothing to delete when there is no Options record.
    if (!options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) return;
    options.Delete(kCustomerWindowField);
  }
  // Only where the window opens next time: a failure is not worth a message.
  if (!options.Flush().ok()) options.Discard();
}

bool CustomerWindowMarkedOpen(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  if (!options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) return false;
  return options.Has(kCustomerWindowField);
}

bool AskCloseDualScreen(Prompter& prompter) {
  return prompter.Ask("Dual Screen Mode",
                      "The dual screen mode Transaction Details window is currently open.\n\n"
                      "Do you want to close the dual screen as well?",
                      {"Close dual screen", "Keep dual screen open"}, PromptIcon::kQuestion) == 0;
}

}  // namespace zentil
