// The business context: a data folder's path, the paths of its three sales
// tables and its live currency settings. One per open business (the main
// window's), plus temporary ones for operations that visit another business.
// Used by one thread at a time.
#ifndef ZENTIL_MONEY_BUSINESS_H_
#define ZENTIL_MONEY_BUSINESS_H_

#include <string>

#include "money/currency_format.h"

namespace zentil {

class Business {
 public:
  // The primary data folder.
  Business();
  explicit Business(const std::string& path);

  // Points at `path` (cut to 259 characters): rebuilds and creates the sales
  // table directories and loads the settings, writing the first-run settings
  // when the folder has none.
  void SetPath(const std::string& path);
  // Re-reads the currency settings after the options changed.
  void ReloadSettings();

  const std::string& path() const { return path_; }
  const std::string& transactions_path() const { return transactions_path_; }
  const std::string& drafts_path() const { return drafts_path_; }
  const std::string& refunds_path() const { return refunds_path_; }
  const CurrencyFormat& currency() const { return currency_; }
  // The full path of table `name`, creating its directory.
  std::string Table(const std::string& name) const;

 private:
  std::string path_;
  std::string transactions_path_;
  std::string drafts_path_;
  std::string refunds_path_;
  CurrencyFormat currency_;
};

}  // namespace zentil

#endif  // ZENTIL_MONEY_BUSINESS_H_
