/*
 * Binds a business to one data folder; both constructors go through SetPath, so the paths and
 * currency settings always match the same folder.
 */
#include "money/business.h"

#include "platform/utf16.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

Business::Business() { SetPath(PrimaryDataFolder()); }

Business::Business(const std::string& path) { SetPath(path); }

void Business::SetPath(const std::string& path) {
  path_ = std::string(CutToUtf16Units(path, kMaxKeyLength));
  transactions_path_ = TablePath(path_, kTransactionsTable);
  drafts_path_ = TablePath(path_, kDraftsTable);
  refunds_path_ = TablePath(path_, kRefundsTable);
  // Runs after path_ is set, so it reads that folder's Options, and may first write its first-run
  // settings.
  ReloadSettings();
}

void Business::ReloadSettings() { currency_ = LoadCurrencyFormat(path_); }

std::string Business::Table(const std::string& name) const { return TablePath(path_, name); }

}  // namespace zentil
