/*
 * Lists the businesses found under the primary folder and acts on the chosen name. Each action
 * reaches the engine by name or folder and then calls Refill, which rebuilds the list from the
 * engine and selects the active business again. Select goes through the main window's callback and
 * closes the dialog only when the callback agrees. New creates a folder, runs the details wizard,
 * and then keeps or discards the folder according to the wizard's outcome.
 */
#include "ui/backup/businesses_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWizard>

#include "backup/businesses.h"
#include "money/business.h"
#include "shell/startup.h"
#include "ui/common/qt_text.h"
#include "ui/options/startup_wizards.h"

namespace zentil {

BusinessesDialog::BusinessesDialog(std::string primary, std::string active, Prompter& prompter,
                                   std::function<bool(const std::string&)> select, QWidget* parent)
    : QDialog(parent),
      primary_(std::move(primary)),
      active_(std::move(active)),
      prompter_(prompter),
      select_folder_(std::move(select)) {
  setObjectName("BusinessesDialog");
  setWindowTitle(kBusinessesTitle);
  auto* row = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Businesses on this computer:", this));
  list_ = new QListWidget(this);
  list_->setMinimumSize(300, 220);
  left->addWidget(list_);
  row->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  select_ = new QPushButton("Select", this);
  new_ = new QPushButton("New...", this);
  delete_ = new QPushButton("Delete", this);
  auto* close = new QPushButton("Close", this);
  for (QPushButton* button : {select_, new_, delete_}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(close);
  row->addLayout(buttons);

  connect(select_, &QPushButton::clicked, this, &BusinessesDialog::SelectChosen);
  connect(list_, &QListWidget::itemDoubleClicked, this, &BusinessesDialog::SelectChosen);
  connect(new_, &QPushButton::clicked, this, &BusinessesDialog::CreateBusiness);
  connect(delete_, &QPushButton::clicked, this, &BusinessesDialog::DeleteChosen);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  Refill();
}

void BusinessesDialog::Refill() {
  // The engine's selected index marks the active business; when it is below zero, no row is made
  // current.
  BusinessList businesses = ListBusinesses(primary_, active_);
  list_->clear();
  for (const BusinessEntry& entry : businesses.entries) list_->addItem(Q(entry.name));
  if (businesses.selected >= 0) list_->setCurrentRow(businesses.selected);
}

void BusinessesDialog::SelectChosen() {
  QListWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  // The list holds names only, so the folder is looked up by name; an unknown name yields "" and
  // nothing happens.
  const std::string folder = FindBusinessFolder(primary_, S(item->text()));
  if (folder.empty()) return;
  // With no callback, or one that refuses, the dialog stays open and the active business is
  // unchanged.
  if (select_folder_ && select_folder_(folder)) {
    active_ = folder;
    accept();
  }
}

bool BusinessesDialog::RunDetailsWizard(const std::string& folder) {
  if (wizard_) {
    BusinessDetails details;
    details.name = wizard_(folder);
    // An empty name counts as a cancel; any error from CheckBusinessDetails also fails without
    // saving.
    if (details.name.empty() || CheckBusinessDetails(folder, details)) return false;
    return SaveBusinessDetails(folder, details);
  }
  QWizard wizard(this);
  wizard.setWindowTitle("Business Details");
  // The page belongs to the wizard, and its details are read only after the wizard was accepted.
  auto* page = new BusinessDetailsPage(folder, &wizard);
  wizard.addPage(page);
  if (wizard.exec() != QDialog::Accepted) return false;
  return SaveBusinessDetails(folder, page->Details());
}

void BusinessesDialog::CreateBusiness() {
  const std::string folder = CreateBusinessFolder(primary_);
  if (folder.empty()) return;
  // Opening the new folder as a business writes its first-run settings; the
  // active business stays the one the main window holds.
  { Business first_run(folder); }
  // The new business is marked only once its details are saved; otherwise its folder is discarded
  // again.
  if (RunDetailsWizard(folder)) {
    MarkNewBusinessTodo(folder);
  } else {
    DiscardBusinessFolder(primary_, folder);
  }
  // Refilled in both cases, so a created or discarded folder shows at once.
  Refill();
}

void BusinessesDialog::DeleteChosen() {
  QListWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  // DeleteBusiness does its own asking and refusing; the list is refilled whether or not anything
  // was removed.
  DeleteBusiness(prompter_, primary_, active_, S(item->text()));
  Refill();
}

}  // namespace zentil
