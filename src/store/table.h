// Tables of a data folder: paths, key choice helpers, the data-folder test and
// the database version. A table is a directory created whenever its path is built.
#ifndef ZENTIL_STORE_TABLE_H_
#define ZENTIL_STORE_TABLE_H_

#include <string>
#include <vector>

namespace zentil {

// Table names as the data folder stores them.
inline constexpr char kTransactionsTable[] = "Transactions";
inline constexpr char kDraftsTable[] = "TransactionsDrafts";
inline constexpr char kRefundsTable[] = "TransactionsRefunds";
inline constexpr char kItemsTable[] = "Items";
inline constexpr char kSyncItemsTable[] = "SyncItems";
inline constexpr char kStaffTable[] = "Staff";
inline constexpr char kCustomersTable[] = "Customers";
inline constexpr char kGiftCardsTable[] = "GiftCards";
inline constexpr char kMenusTable[] = "Menus";
inline constexpr char kMenuCategoriesTable[] = "MenuCategories";
inline constexpr char kTablesTable[] = "Tables";
inline constexpr char kPayAccountTable[] = "PayAccount";
inline constexpr char kMiscTable[] = "Misc";
inline constexpr char kMultiBusFolder[] = "MultiBus";

// Settings records of the Misc table.
inline constexpr char kOptionsRecord[] = "Options";
inline constexpr char kTaxRecord[] = "Tax";
inline constexpr char kCompanyRecord[] = "Company";
inline constexpr char kReceiptRecord[] = "Receipt";
inline constexpr char kTransactionRecord[] = "Transaction";

inline constexpr char kDatabaseVersionField[] = "DatabaseVersion";
inline constexpr int kCurrentDatabaseVersion = 2;

// <folder>/<table>, creating the directory when missing.
std::string TablePath(const std::string& folder, const std::string& table);
// <directory>/<key>.dat; "" when the key is refused or the path would pass
// 259 characters (it is never cut).
std::string RecordPath(const std::string& directory, const std::string& key);
// <common application data>/Talvo Software/Zentil, created when missing.
std::string PrimaryDataFolder();
// At least 4 of Items, Misc, MultiBus, Staff, Transactions, TransactionsDrafts
// exist as sub-directories (names compared without regard to case).
bool IsDataFolder(const std::string& folder);
// The DatabaseVersion field of Misc/Options (0 when absent).
int DatabaseVersion(const std::string& folder);
// The business folders under <primary>/MultiBus.
std::vector<std::string> BusinessFolders(const std::string& primary);

}  // namespace zentil

#endif  // ZENTIL_STORE_TABLE_H_
