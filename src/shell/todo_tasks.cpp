#include "shell/todo_tasks.h"

#include "shell/startup.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

void SetDone(const std::string& folder, const char* field) {
  Record company;
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  if (company.GetText(field).empty()) company.SetText(field, "1");
  // A mark that cannot be stored leaves the task to be offered again.
  if (!company.Flush().ok()) company.Discard();
}

}  // namespace

void CompleteStaffTask(const std::string& folder) { SetDone(folder, kTodoStaffField); }
void CompleteOptionsTask(const std::string& folder) { SetDone(folder, kTodoOptionField); }

}  // namespace zentil
