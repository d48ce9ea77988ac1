// Rendering engine rows in list views: the window asks the engine for rows
// and hands them here; nothing is cached between refills. UI thread only.
#ifndef ZENTIL_UI_COMMON_LIST_HELPERS_H_
#define ZENTIL_UI_COMMON_LIST_HELPERS_H_

#include <QLineEdit>
#include <QPushButton>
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

// A list window's multi-selection list with a context menu, filling `window`
// below an optional search row. Each list window builds its body this way.
struct ListWindowBody {
  QLineEdit* search = nullptr;   // null without a search row
  QPushButton* clear = nullptr;  // "Clear" beside the search box
  QTreeWidget* list = nullptr;
};
// `find_label` empty: no search row. Object names let tests find the widgets.
ListWindowBody BuildListWindowBody(QWidget* window, const QString& find_label,
                                   const QString& search_name, const QString& list_name);

// Sets the columns of `list` with widths in proportion to `relative_width`.
void SetListColumns(QTreeWidget* list, const std::vector<ListColumn>& columns);
// Replaces the rows of `list`, re-selecting the row whose key was selected.
void FillList(QTreeWidget* list, const std::vector<ListRow>& rows);
// The keys of the selected rows, in list order.
std::vector<std::string> SelectedKeys(const QTreeWidget* list);

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_LIST_HELPERS_H_
