// The item list the link exchanges ("itemsync.csv"): one quoted CSV line per
// item with code, an empty column, the price as formatted money, the
// description, "1" for the default tax and the tax code. The server builds it
// from the items (not the coupons) of its Items table; the client applies it
// to its own. Any thread.
#ifndef ZENTIL_LINK_ITEM_LIST_H_
#define ZENTIL_LINK_ITEM_LIST_H_

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Each field in double quotes (inner quotes doubled), joined by ",", ended by
// CR LF. A line break inside a field becomes a space, so every item is one line.
std::string ItemListLine(const std::vector<std::string>& fields);

// Reads the record at the start of `rest` into `fields` (quotes undone) and
// moves `rest` past it. A quoted field runs on across line breaks, as in any
// CSV file; a record ends at a line break (LF or CR LF) outside quotes.
// kBroken: the text ends inside a quoted field or before the record's line
// break, which is how a list cut short ends.
enum class ItemListRead { kRecord, kEnd, kBroken };
ItemListRead ReadItemListRecord(std::string_view& rest, std::vector<std::string>& fields);

// The list of `folder`'s items; with `since_seconds`, only the items whose
// file changed at or after `now` minus that many seconds.
std::string BuildItemList(const std::string& folder, std::optional<long> since_seconds,
                          std::time_t now);

struct ItemListApplied {
  int created = 0;
  int updated = 0;
  int removed = 0;
  int skipped = 0;     // lines whose code the store refuses as a key, or unwritable
  bool synced = true;  // false when the disk did not confirm the writes
};
// Creates (with Sync=1) or updates the listed items of `folder`. After a full
// list, the items that carry Sync and were not listed are deleted. A list
// that is not whole (a record broken off) changes nothing: nullopt. The
// writes are synced together at the end: a list applied again changes nothing
// more, so a crash before that sync costs only the next download.
std::optional<ItemListApplied> ApplyItemList(const std::string& folder, std::string_view list,
                                             bool full);

}  // namespace zentil

#endif  // ZENTIL_LINK_ITEM_LIST_H_
