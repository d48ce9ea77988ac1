/*
 * Points a data folder object at one folder; both constructors go through SetPath, which does the
 * same steps as Business::SetPath.
 */
#include "money/data_folder.h"

#include "platform/utf16.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

DataFolder::DataFolder() { SetPath(PrimaryDataFolder()); }

DataFolder::DataFolder(const std::string& path) { SetPath(path); }

void DataFolder::SetPath(const std::string& path) {
  // The path is cut before the table paths are built, so all three share the shortened prefix and
  // the settings load from it.
  path_ = std::string(CutToUtf16Units(path, kMaxKeyLength));
  transactions_path_ = TablePath(path_, kTransactionsTable);
  drafts_path_ = TablePath(path_, kDraftsTable);
  refunds_path_ = TablePath(path_, kRefundsTable);
  ReloadSettings();
}

void DataFolder::ReloadSettings() { currency_ = LoadCurrencyFormat(path_); }

std::string DataFolder::Table(const std::string& name) const { return TablePath(path_, name); }

}  // namespace zentil
