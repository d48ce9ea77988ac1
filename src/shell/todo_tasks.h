// Marks the to-do tasks "Add a Salesperson" and "Configure Options" of a
// business as done (TodoStaff / TodoOption of Misc/Company), so the main
// window stops offering them. Called after the task's work was saved.
#ifndef ZENTIL_SHELL_TODO_TASKS_H_
#define ZENTIL_SHELL_TODO_TASKS_H_

#include <string>

namespace zentil {

void CompleteStaffTask(const std::string& folder);
void CompleteOptionsTask(const std::string& folder);

}  // namespace zentil

#endif  // ZENTIL_SHELL_TODO_TASKS_H_
