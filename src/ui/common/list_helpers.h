// Rendering engine rows in list views: the window asks the engine for rows
// and hands them here; nothing is cached between refills. UI thread only.
#ifndef ZENTIL_UI_COMMON_LIST_HELPERS_H_
#define ZENTIL_UI_COMMON_LIST_HELPERS_H_

#include <QStringList>
#include <QTreeWidget>
#include <string>
#include <vector>

namespace zentil {

struct ListColumn {
  QString title;
  int relative_width = 10;  // share of the list's width
};

// One engine row: its key (kept as the item's user data) and its cell texts.
struct ListRow {
  std::string key;
  std::vector<std::string> cells;
};

// Sets the columns of `list` with widths in proportion to `relative_width`.
void SetListColumns(QTreeWidget* list, const std::vector<ListColumn>& columns);
// Replaces the rows of `list`, re-selecting the row whose key was selected.
void FillList(QTreeWidget* list, const std::vector<ListRow>& rows);
// The keys of the selected rows, in list order.
std::vector<std::string> SelectedKeys(const QTreeWidget* list);

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_LIST_HELPERS_H_
