// The list of drafts that "Open Draft" offers: each draft's code, date, time,
// salesperson and total, newest first, re-read from the engine each time it
// opens. Double-click or "Open" picks one. UI thread.
#ifndef ZENTIL_UI_SALES_DRAFT_PICKER_H_
#define ZENTIL_UI_SALES_DRAFT_PICKER_H_

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <string>

#include "money/data_folder.h"

namespace zentil {

class DraftPicker : public QDialog {
  Q_OBJECT

 public:
  explicit DraftPicker(const DataFolder& folder, QWidget* parent = nullptr);

  // Runs the picker: the chosen draft's code, "" when it was closed.
  static std::string PickDraft(const DataFolder& folder, QWidget* parent);

  // "Open" with the selected row.
  void OpenSelected();
  const std::string& picked_code() const { return picked_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* open_button() const { return open_; }

 private:
  std::string picked_;
  QTreeWidget* list_;
  QPushButton* open_;
};

}  // namespace zentil

#endif  // ZENTIL_UI_SALES_DRAFT_PICKER_H_
