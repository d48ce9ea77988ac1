// The items list behind ItemsWindow: the rows of the Items table with their
// six columns, the search, the in-place tax change and the delete. The window
// keeps only its search text and re-reads the table on every refill.
// One thread at a time.
#ifndef ZENTIL_CATALOGUE_ITEMS_LIST_H_
#define ZENTIL_CATALOGUE_ITEMS_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/item_record.h"
#include "money/currency_format.h"
#include "money/tax_settings.h"
#include "platform/prompter.h"

namespace zentil {

inline constexpr char kItemsWindowTitle[] = "Zentil Point of Sale Software Items";

struct ItemsListColumn {
  const char* title;
  int relative_width;
};
inline constexpr std::array<ItemsListColumn, 6> kItemsListColumns = {{{"Item", 10},
                                                                      {"Description", 30},
                                                                      {"Tax", 12},
                                                                      {"Value", 12},
                                                                      {"Discount", 12},
                                                                      {"Last Used", 14}}};

struct ItemsListRow {
  std::string code;
  // In the order of kItemsListColumns; a vector, so a list model takes it
  // over without copying.
  std::vector<std::string> cells = std::vector<std::string>(6);
  bool is_coupon = false;
};

// The search text as the window keeps it: A to Z lower-cased, at most 259
// characters.
std::string ItemsSearchText(std::string_view typed);

// Every record of Items whose code or description, A to Z in lower case,
// contains the (kept) search text, sorted by code.
std::vector<ItemsListRow> ListItems(const std::string& folder, std::string_view search,
                                    const TaxSettings& taxes, const CurrencyFormat& format);

// The choices of the in-place tax cell ("All" first for coupons), or an empty
// list when taxes are not in use.
std::vector<std::string> ItemsListTaxChoices(const TaxSettings& taxes, bool coupon);
// Writes the choice made in the tax cell: the box index for items, the index
// less one for coupons. False when taxes are not in use or the item is gone.
bool SetItemTaxFromList(const std::string& folder, const std::string& code, int box_index,
                        const TaxSettings& taxes);

// Asks "Delete Items"; on "Delete" removes each record and logs each one
// actually removed. Returns the codes removed.
std::vector<std::string> DeleteItems(const std::string& folder,
                                     const std::vector<std::string>& codes, Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_CATALOGUE_ITEMS_LIST_H_
