/*
 * Converts between a folder's Items table and the quoted CSV item list. BuildItemList walks the
 * item files, optionally only recently changed ones, skips coupons and writes one line per item
 * with ItemListLine. ApplyItemList reads the whole list once to check that it ends cleanly, then
 * reads it again with ReadItemListRecord, creating or updating items and noting each listed code.
 * After a full list it removes the Sync-marked items that were not listed. Writes happen while one
 * SyncBatch is alive, and its Sync result at the end goes into the result.
 */
#include "link/item_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <unordered_set>

#include "catalogue/item_record.h"
#include "link/link_settings.h"
#include "money/currency_format.h"
#include "money/number_format.h"
#include "platform/shared_file.h"
#include "store/record.h"

namespace zentil {
namespace {

constexpr std::string_view kRecordSuffix = ".dat";

// The keys of the records in `directory` with their modification times.
std::vector<std::pair<std::string, std::time_t>> RecordFiles(const std::string& directory) {
  // Returned in readdir order, unsorted. An unreadable directory gives an empty list, and symlinks
  // and non-regular files are left out.
  std::vector<std::pair<std::string, std::time_t>> files;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return files;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() <= kRecordSuffix.size() ||
        name.substr(name.size() - kRecordSuffix.size()) != kRecordSuffix) {
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    files.emplace_back(std::string(name.substr(0, name.size() - kRecordSuffix.size())),
                       st.st_mtime);
  }
  closedir(dir);
  return files;
}

}  // namespace

// Example: {"A1", say "hi"} becomes "A1","say ""hi""" followed by CR LF. An empty field list gives
// only CR LF.
std::string ItemListLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += '"';
    const std::string& field = fields[i];
    for (size_t j = 0; j < field.size(); ++j) {
      char c = field[j];
      if (c == '\r' || c == '\n') {
        // A CR LF pair becomes a single space; a lone CR or LF becomes one space each.
        if (c == '\r' && j + 1 < field.size() && field[j + 1] == '\n') ++j;
        line += ' ';
        continue;
      }
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\r\n";
}

// Example: rest starting "a,b",c CR LF gives fields a,b and c and advances rest by 10. A quote
// anywhere outside quotes opens quoting, and a lone CR outside quotes stays in the field. An empty
// line gives one empty field.
ItemListRead ReadItemListRecord(std::string_view& rest, std::vector<std::string>& fields) {
  fields.clear();
  if (rest.empty()) return ItemListRead::kEnd;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')) {
      fields.push_back(std::move(field));
      rest.remove_prefix(i + (c == '\r' ? 2 : 1));
      return ItemListRead::kRecord;
    } else {
      field += c;
    }
  }
  // The text ran out before an unquoted line break, including a last line that has no break.
  return ItemListRead::kBroken;
}

std::string BuildItemList(const std::string& folder, std::optional<long> since_seconds,
                          std::time_t now) {
  const CurrencyFormat currency = LoadCurrencyFormat(folder);
  const std::string items = ItemsTablePath(folder);
  std::string list;
  Record item;
  for (const auto& [key, modified] : RecordFiles(items)) {
    // Example: now 1000 with since 300 keeps files modified at 700 or later.
    if (since_seconds && modified < now - *since_seconds) continue;
    // Items whose record will not open are left out without notice.
    if (!item.Open(items, key)) continue;
    // Coupons stay here: a till would sell one as an item of its value.
    if (item.GetInt(kItemTypeField, kItemTypeItem) == kItemTypeCoupon) {
      item.Close();
      continue;
    }
    // Five columns: the tax code column is not written, and tax rate 1 shows as "1", any other
    // rate as empty.
    list += ItemListLine({key, "", FormatMoney(currency, item.GetInt64(kItemValueField)),
                          item.GetText(kItemDescriptionField),
                          item.GetInt(kItemTaxRateField) == 1 ? "1" : ""});
    item.Close();
  }
  return list;
}

std::optional<ItemListApplied> ApplyItemList(const std::string& folder, std::string_view list,
                                             bool full) {
  std::vector<std::string> fields;
  // The whole list is read once before anything is written.
  ItemListRead read;
  // This pass only finds how the reading ends; the fields it reads are discarded.
  for (std::string_view rest = list;
       (read = ReadItemListRecord(rest, fields)) == ItemListRead::kRecord;) {
  }
  if (read == ItemListRead::kBroken) return std::nullopt;

  ItemListApplied applied;
  SyncBatch batch;
  const CurrencyFormat currency = LoadCurrencyFormat(folder);
  const std::string items = ItemsTablePath(folder);
  std::unordered_set<std::string> listed;
  for (std::string_view rest = list; ReadItemListRecord(rest, fields) == ItemListRead::kRecord;) {
    // A blank line is skipped and counts toward no total.
    if (fields.size() == 1 && fields[0].empty()) continue;
    const std::string& code = fields[0];
    // A code from outside becomes a file name: the store's key gate decides.
    if (!IsValidKey(code)) {
      ++applied.skipped;
      continue;
    }
    // Noted before any write, so an item whose write fails is still kept by the full-list removal.
    listed.insert(code);
    Record item;
    bool existed = item.Open(items, code);
    if (!existed) {
      item.OpenOrNew(items, code);
      // Only items created here get Sync "1". Existing items keep their own mark, so a full list
      // removes only marked items.
      item.SetText(kItemSyncField, "1");
    }
    // Missing columns default to 0, empty and tax 0. A "1" in column five wins; otherwise column
    // six goes through atoi, so text that is not a number gives 0.
    const Money value = fields.size() > 2 ? ParseMoney(currency, fields[2]) : 0;
    const std::string description = fields.size() > 3 ? fields[3] : "";
    int tax = 0;
    if (fields.size() > 4 && fields[4] == "1") {
      tax = 1;
    } else if (fields.size() > 5) {
      tax = std::atoi(fields[5].c_str());
    }
    // Unchanged items are not written again, so a daily full list is cheap.
    if (existed && item.GetInt64(kItemValueField) == value &&
        item.GetText(kItemDescriptionField) == description &&
        item.GetInt(kItemTaxRateField) == tax) {
      continue;
    }
    item.SetInt64(kItemValueField, value);
    item.SetText(kItemDescriptionField, description);
    item.SetInt(kItemTaxRateField, tax);
    // A failed flush counts the line as skipped, not as created or updated.
    if (!item.Flush().ok()) {
      ++applied.skipped;
      continue;
    }
    ++(existed ? applied.updated : applied.created);
  }
  if (full) {
    Record item;
    for (const auto& entry : RecordFiles(items)) {
      const std::string& key = entry.first;
      if (listed.count(key) != 0) continue;
      if (!item.Open(items, key)) continue;
      // The record is closed before Record::Remove is called on the same key.
      bool synced = item.GetText(kItemSyncField) == "1";
      item.Close();
      if (synced && Record::Remove(items, key)) ++applied.removed;
    }
  }
  applied.synced = batch.Sync();
  return applied;
}

}  // namespace zentil
