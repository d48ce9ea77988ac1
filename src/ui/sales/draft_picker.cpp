/*
 * Lists the drafts that ListDrafts returns for the folder in a five-column dialog and returns the
 * code of the one chosen. Each row keeps its draft code in the first column's user data.
 * OpenSelected copies that code into picked_ before accepting. PickDraft runs the dialog modally
 * and reads the code back, or gives an empty string when the dialog was not accepted.
 */
#include "ui/sales/draft_picker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "sales/draft_list.h"
#include "ui/common/qt_text.h"

namespace zentil {
DraftPicker::DraftPicker(const DataFolder& folder, QWidget* parent) : QDialog(parent) {
  setObjectName("DraftPicker");
  setWindowTitle("Open Draft");
  list_ = new QTreeWidget(this);
  list_->setObjectName("Drafts");
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({"Code", "Date", "Time", "Salesperson", "Total"});
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(3, QHeaderView::Stretch);
  list_->header()->setStretchLastSection(false);
  // Rows keep the order ListDrafts gives. The code is stored as item data, so the pick reads it
  // from there rather than from the shown cell text.
  for (const DraftSummary& draft : ListDrafts(folder)) {
    auto* item = new QTreeWidgetItem(
        {Q(draft.code), Q(draft.date), Q(draft.time), Q(draft.salesperson), Q(draft.total_text)});
    item->setData(0, Qt::UserRole, Q(draft.code));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    list_->addTopLevelItem(item);
  }
  // Selecting the first row lets the default Open button act at once without a click.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));

  open_ = new QPushButton("Open", this);
  open_->setDefault(true);
  // With no drafts, Open stays disabled and a notice is placed above the empty list.
  open_->setEnabled(list_->topLevelItemCount() > 0);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  connect(open_, &QPushButton::clicked, this, &DraftPicker::OpenSelected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Activating a row (a double-click, or Enter as the platform maps it) opens it the same way as
  // the button.
  connect(list_, &QTreeWidget::itemActivated, this, [this] { OpenSelected(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(open_);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  if (list_->topLevelItemCount() == 0) column->addWidget(new QLabel("There are no drafts.", this));
  column->addWidget(list_, 1);
  column->addLayout(buttons);
  resize(560, 360);
  list_->setFocus();
}

void DraftPicker::OpenSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  // With no current row nothing is picked and the dialog stays open.
  if (item == nullptr) return;
  picked_ = item->data(0, Qt::UserRole).toString().toStdString();
  accept();
}

std::string DraftPicker::PickDraft(const DataFolder& folder, QWidget* parent) {
  DraftPicker picker(folder, parent);
  // Cancel, Esc or closing the window all give an empty string.
  if (picker.exec() != QDialog::Accepted) return "";
  return picker.picked_code();
}

}  // namespace zentil
