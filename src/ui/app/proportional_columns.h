// Keeps the columns of a list view at their relative widths whenever the
// list is resized, for the list windows. UI thread only.
#ifndef ZENTIL_UI_APP_PROPORTIONAL_COLUMNS_H_
#define ZENTIL_UI_APP_PROPORTIONAL_COLUMNS_H_

#include <QTreeWidget>
#include <vector>

#include "ui/common/list_helpers.h"

namespace zentil {

// Sets the columns of `list` now and again after every resize of it.
void KeepProportionalColumns(QTreeWidget* list, std::vector<ListColumn> columns);

}  // namespace zentil

#endif  // ZENTIL_UI_APP_PROPORTIONAL_COLUMNS_H_
