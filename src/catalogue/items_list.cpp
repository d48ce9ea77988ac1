/*
 * Builds the rows of the items list from the Items table and carries out the list's in-place tax
 * change and delete. ListItems reads each record through ItemRecord::Read, keeps those that match
 * the lower-cased search text, formats six cells with the tax settings and currency format, and
 * sorts the rows by code. SetItemTaxFromList and DeleteItems open or remove records directly under
 * the table path. Nothing is kept between calls, so each one reads or writes the table anew.
 */
#include "catalogue/items_list.h"

#include <algorithm>
#include <iterator>

#include "log/activity_log.h"
#include "money/number_format.h"
#include "platform/text.h"
#include "platform/utf16.h"
#include "store/record.h"
#include "store/record_enumerator.h"

namespace zentil {

std::string ItemsSearchText(std::string_view typed) {
  // The text is cut to kMaxKeyLength UTF-16 units before A to Z are lower-cased, so the stored
  // search text matches the lower-cased code and description that ListItems compares against.
  return LowerAscii(CutToUtf16Units(typed, kMaxKeyLength));
}

std::vector<ItemsListRow> ListItems(const std::string& folder, std::string_view search,
                                    const TaxSettings& taxes, const CurrencyFormat& format) {
  std::string needle = ItemsSearchText(search);
  // The table is walked in parts on the machine's cores; the rows are sorted
  // by code in the end, so the parts' order does not matter.
  std::vector<std::vector<ItemsListRow>> parts(WalkParts());
  // Each record's row goes only into the vector of the part that read it.
  ForEachRecordInParts(ItemsTablePath(folder), parts.size(), [&](size_t part, const Record& r) {
    ItemRecord item = ItemRecord::Read(r);
    // An empty needle keeps every record; otherwise the code or the description must contain it,
    // e.g. needle "ab" keeps code "XAB1".
    if (!needle.empty() && LowerAscii(item.code).find(needle) == std::string::npos &&
        LowerAscii(item.description).find(needle) == std::string::npos) {
      return;
    }
    ItemsListRow row;
    row.code = item.code;
    row.is_coupon = item.IsCoupon();
    row.cells[0] = item.code;
    row.cells[1] = item.description;
    row.cells[2] = TaxColumnText(item, taxes);
    row.cells[3] = FormatMoney(format, item.value);
    // Amount coupons show their discount as money: discount 2.5 with 2 currency digits gives
    // CouponAmount 250 minor units. Items and percentage coupons show the discount as a percent.
    row.cells[4] = item.IsAmountCoupon()
                       ? FormatMoney(format, CouponAmount(item.discount, format.currency_digits))
                       : FormatPercent(format.decimal_symbol, item.discount);
    row.cells[5] = item.last_used;
    parts[part].push_back(std::move(row));
  });
  // This relies on WalkParts giving at least one part.
  std::vector<ItemsListRow> rows = std::move(parts.front());
  for (size_t i = 1; i < parts.size(); ++i) {
    rows.insert(rows.end(), std::make_move_iterator(parts[i].begin()),
                std::make_move_iterator(parts[i].end()));
  }
  std::sort(rows.begin(), rows.end(),
            [](const ItemsListRow& a, const ItemsListRow& b) { return a.code < b.code; });
  return rows;
}

std::vector<std::string> ItemsListTaxChoices(const TaxSettings& taxes, bool coupon) {
  if (taxes.tax_system < 1) return {};
  std::vector<std::string> choices;
  if (coupon) choices.push_back(kAllTaxName);
  for (std::string& choice : TaxChoices(taxes)) choices.push_back(std::move(choice));
  return choices;
}

bool SetItemTaxFromList(const std::string& folder, const std::string& code, int box_index,
                        const TaxSettings& taxes) {
  if (taxes.tax_system < 1 || !IsValidKey(code)) return false;
  Record record;
  if (!record.Open(ItemsTablePath(folder), code)) return false;
  bool coupon = record.GetInt(kItemTypeField, kItemTypeItem) == kItemTypeCoupon;
  // The coupon box starts with "All", so box index 0 stores tax code -1 and index 1 stores 0; for
  // items the index is the code itself.
  record.SetInt(kItemTaxRateField, coupon ? box_index - 1 : box_index);
  return record.Flush().ok();
}

std::vector<std::string> DeleteItems(const std::string& folder,
                                     const std::vector<std::string>& codes, Prompter& prompter) {
  std::vector<std::string> removed;
  if (codes.empty()) return removed;
  int answer = prompter.Ask("Delete Items", "Are you sure you want to delete the selected item(s)?",
                            {"Delete", "Cancel"}, PromptIcon::kQuestion);
  // Only answer 0, "Delete", goes on; "Cancel" or any other answer removes nothing.
  if (answer != 0) return removed;
  std::string table = ItemsTablePath(folder);
  for (const std::string& code : codes) {
    // Invalid codes and failed removals are skipped without a log line, so the returned list holds
    // only the codes actually removed.
    if (!IsValidKey(code) || !Record::Remove(table, code)) continue;
    WriteLog("ITEM PERMANENTLY REMOVED FROM ITEMS LIST. Item code: " + code, kLogNotable);
    removed.push_back(code);
  }
  return removed;
}

}  // namespace zentil
