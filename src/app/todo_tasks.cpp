/*
 * Marks a to-do item of a business folder as done: the named field of the company record in the
 * misc table, opened or created, gets "1" only when it is still empty.
 */
#include "app/todo_tasks.h"

#include "app/startup.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

void SetDone(const std::string& folder, const char* field) {
  Record company;
  company.OpenOrNew(TablePath(folder, kMiscTable), kCompanyRecord);
  if (company.GetText(field).empty()) company.SetText(field, "1");
  company.Close();
}

}  // namespace

void CompleteStaffTask(const std::string& folder) { SetDone(folder, kTodoStaffField); }
void CompleteOptionsTask(const std::string& folder) { SetDone(folder, kTodoOptionField); }

}  // namespace zentil
