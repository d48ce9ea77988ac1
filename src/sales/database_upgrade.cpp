#include "sales/database_upgrade.h"

#include <cstdio>

#include "money/business.h"
#include "money/money.h"
#include "money/number_format.h"
#include "money/option_fields.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kUpdateTitle[] = "Data Update";
constexpr char kUpdateText[] =
    "Zentil needs to update the database to the current version.\r\n\r\n"
    "It is recommended that you back up your data before continuing.";
constexpr int kBackupButton = 0;
constexpr int kSkipBackupButton = 1;

// Fills the missing line totals of one sale: quantity x unit value x
// (1 - discount%), truncated toward zero. Lines are visited from 0 through
// ItemCount, so records numbered from 0 and from 1 are both covered; a line
// with neither quantity nor unit value does not exist and is skipped.
void FillLineTotals(Record& sale, const std::string& decimal_symbol) {
  const int count = sale.GetInt(kItemCountField, 0);
  for (int line = 0; line <= count; ++line) {
    const std::string qty_field = NumberedField(kItemQtyFormat, line);
    const std::string unit_field = NumberedField(kItemUnitValueFormat, line);
    const std::string total_field = NumberedField(kItemLineTotalFormat, line);
    if (!sale.Has(qty_field) && !sale.Has(unit_field)) continue;
    if (sale.GetInt64(total_field) != 0) continue;
    const double qty = sale.GetDouble(qty_field, 0.0);
    const double unit = static_cast<double>(sale.GetInt64(unit_field));
    const double discount =
        ParseNumber(decimal_symbol, sale.GetText(NumberedField(kItemDiscountFormat, line)));
    const Money total = TruncateToMoney(qty * unit * (1 - discount * 0.01));
    // A zero total is what an absent field reads as; writing it changes nothing.
    if (total != 0) sale.SetInt64(total_field, total);
  }
}

}  // namespace

void UpgradeDatabase(const std::string& folder) {
  Record options(OptionsRecordCipherKey());
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  int version = options.GetInt(kDatabaseVersionField, 0);
  // A folder never marked is a version 1 folder, and so is one whose mark is
  // no version at all (a hand-edited or damaged value): the upgrade only fills
  // totals that are still zero, so running it again harms nothing.
  if (version < 1) version = 1;
  if (version == 1) {
    const std::string decimal_symbol = options.GetText(kDecimalSymbolField, ".");
    bool all_saved = true;
    for (const char* table : {kTransactionsTable, kDraftsTable, kRefundsTable}) {
      Record sale;
      RecordEnumerator records(TablePath(folder, table), sale);
      while (records.Next()) {
        FillLineTotals(sale, decimal_symbol);
        all_saved = sale.Flush().ok() && all_saved;
      }
    }
    // Marked only after every sale was saved, so an interrupted or failed
    // upgrade runs again (it only fills totals that are still zero).
    if (!all_saved) return;
    options.SetInt(kDatabaseVersionField, kCurrentDatabaseVersion);
  }
  // A version that cannot be stored leaves the upgrade to run again.
  if (!options.Flush().ok()) options.Discard();
}

void UpgradeDatabase(Business& folder) {
  UpgradeDatabase(folder.path());
  folder.ReloadSettings();
}

UpgradeCheckResult CheckAndUpgradeAll(Prompter& prompter, const std::string& primary,
                                      const std::function<void()>& backup, Business* active) {
  std::vector<std::string> folders = {primary};
  for (const std::string& business : BusinessFolders(primary)) folders.push_back(business);

  bool current = true;
  for (const std::string& folder : folders) {
    if (DatabaseVersion(folder) < kCurrentDatabaseVersion) current = false;
  }
  if (current) return UpgradeCheckResult::kCurrent;

  const int answer = prompter.Ask(kUpdateTitle, kUpdateText,
                                  {"Backup", "Skip Backup", "Exit Zentil"}, PromptIcon::kQuestion);
  // "Exit Zentil", or the question closed without a choice: touch nothing.
  if (answer != kBackupButton && answer != kSkipBackupButton) return UpgradeCheckResult::kExit;
  if (answer == kBackupButton && backup) backup();

  for (const std::string& folder : folders) UpgradeDatabase(folder);
  if (active != nullptr) active->ReloadSettings();
  return UpgradeCheckResult::kUpgraded;
}

}  // namespace zentil
