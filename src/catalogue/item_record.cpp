#include "catalogue/item_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "money/currency_format.h"
#include "platform/shared_file.h"
#include "platform/text.h"
#include "store/record_file.h"
#include "store/table.h"

namespace zentil {

ItemRecord ItemRecord::Read(const Record& record) {
  ItemRecord item;
  item.code = record.key();
  item.description = record.GetText(kItemDescriptionField);
  item.value = record.GetInt64(kItemValueField);
  item.discount = record.GetDouble(kItemDiscountField);
  item.item_type = record.GetInt(kItemTypeField, kItemTypeItem);
  item.tax_code = ReadItemTaxCode(record);
  item.discount_type = record.GetInt(kItemDiscountTypeField, kCouponDiscountAmount);
  item.expiry_date = record.GetShortText(kItemExpiryDateField);
  item.is_used = record.GetFlag(kItemIsUsedField, false);
  item.last_used = record.GetShortText(kItemLastUsedField);
  item.sync = record.GetFlag(kItemSyncField, false);
  return item;
}

ItemTaxCode ReadItemTaxCode(const Record& record) {
  bool coupon = record.GetInt(kItemTypeField, kItemTypeItem) >= kItemTypeCoupon;
  return record.GetInt(kItemTaxRateField, coupon ? kTaxCodeNone : kTaxCodeDefault);
}

Money CouponAmount(double discount, int currency_digits) {
  double factor = static_cast<double>(MinorUnitFactor(currency_digits));
  return TruncateToMoney(discount * factor + 0.5);
}

std::string TaxColumnText(const ItemRecord& item, const TaxSettings& taxes) {
  if (taxes.tax_system == 0) return kNoneTaxName;
  if (item.IsCoupon()) {
    if (item.IsPercentageCoupon()) return "N/A";
    if (item.tax_code == kTaxCodeAll) return kAllTaxName;
  }
  switch (item.tax_code) {
    case kTaxCodeDefault:
      return kDefaultTaxName;
    case kTaxCodeNone:
      return kNoneTaxName;
    case kTaxCode1:
    case kTaxCode2:
    case kTaxCode3: {
      int slot = item.tax_code - 1;
      if (slot > taxes.tax_system) return "";
      return taxes.names[slot - 1];
    }
    default:
      return "";
  }
}

std::string ItemsTablePath(const std::string& folder) { return TablePath(folder, kItemsTable); }

bool LoadItem(const std::string& folder, const std::string& code, ItemRecord* item) {
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(ItemsTablePath(folder), code)) return false;
  *item = ItemRecord::Read(record);
  return true;
}

bool ItemExists(const std::string& folder, std::string_view code) {
  if (!IsValidKey(code)) return false;
  return Record::Exists(ItemsTablePath(folder), std::string(code));
}

namespace {

// Codes with up to this many letters are found by trying each spelling in
// upper and lower case (at most 256 name look-ups, well under a millisecond);
// longer ones through the index of folded names below.
constexpr int kMostLettersToTry = 8;

int LetterCount(std::string_view text) {
  int letters = 0;
  for (char c : text) letters += ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 1 : 0;
  return letters;
}

// Tries the upper/lower-case spellings of `code` as file names in the open
// table folder, in the order of the names (upper case sorts first), and
// returns the first one present, or "". So of several stored names equal but
// for case, the smallest answers, as from the index below.
std::string TrySpellings(int dir_fd, std::string_view code) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = static_cast<char>(code[i] | 0x20);
    if (c >= 'a' && c <= 'z') letters.push_back(i);
  }
  const size_t count = letters.size();
  std::string name(code);
  name += ".dat";
  struct stat st;
  // Bit count-1-k of the mask makes letter k upper case; counting the mask
  // down walks the spellings in ascending order.
  for (uint32_t mask = 1u << count; mask-- > 0;) {
    for (size_t k = 0; k < count; ++k) {
      char& c = name[letters[k]];
      c = static_cast<char>((mask >> (count - 1 - k)) & 1 ? (c & ~0x20) : (c | 0x20));
    }
    if (fstatat(dir_fd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
      name.resize(code.size());
      return name;
    }
  }
  return "";
}

// Adds the stored names of the open table folder that have more than
// `min_letters` letters to `names`, by their lower-case form. Of names equal
// but for case, the smallest answers, whatever the order the folder lists
// them in. False when the folder cannot be read.
bool ReadFoldedNames(int dir_fd, int min_letters,
                     std::unordered_map<std::string, std::string>* names) {
  int fd = dup(dir_fd);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  while (struct dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() <= 4 || name.substr(name.size() - 4) != ".dat") continue;
    name.remove_suffix(4);
    if (LetterCount(name) <= min_letters) continue;
    auto [it, added] = names->try_emplace(LowerAscii(name), name);
    if (!added && name < it->second) it->second = name;
  }
  closedir(dir);
  return true;
}

// The stored names of a table folder by their lower-case form, for codes with
// many letters. Several tills share the folder, so the index is checked
// against the folder's identity and change time at every use and built again
// when either moved. A folder changed shortly before the index was read may
// change again within the same time stamp (file systems keep them as coarse
// as two seconds), so such an index is not trusted and is built again at its
// next use.
class FoldedNameIndex {
 public:
  static constexpr time_t kSettledSeconds = 3;

  std::string Find(const std::string& directory, int dir_fd, std::string_view code) {
    std::lock_guard<std::mutex> lock(mutex_);
    Table& table = tables_[directory];
    struct stat st;
    if (fstat(dir_fd, &st) != 0) return "";
    if (!table.trusted || st.st_dev != table.device || st.st_ino != table.inode ||
        st.st_mtim.tv_sec != table.changed.tv_sec || st.st_mtim.tv_nsec != table.changed.tv_nsec) {
      Build(dir_fd, st, &table);
    }
    auto it = table.names.find(LowerAscii(code));
    if (it == table.names.end()) return "";
    // The folder's time stamp moves when a name comes or goes; this check
    // only guards a file removed within the same time stamp.
    std::string name = it->second + ".dat";
    if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) return "";
    return it->second;
  }

 private:
  struct Table {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed = {};
    bool trusted = false;
    std::unordered_map<std::string, std::string> names;  // lower case -> stored
  };

  static void Build(int dir_fd, const struct stat& before, Table* table) {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    table->device = before.st_dev;
    table->inode = before.st_ino;
    table->changed = before.st_mtim;
    table->trusted = now.tv_sec - before.st_mtim.tv_sec >= kSettledSeconds;
    table->names.clear();
    if (!ReadFoldedNames(dir_fd, kMostLettersToTry, &table->names)) table->trusted = false;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Table> tables_;
};

}  // namespace

std::string FindItemCodeIgnoringCase(const std::string& folder, std::string_view code) {
  if (ItemExists(folder, code)) return std::string(code);
  // Without letters, the exact name was the only spelling.
  int letters = LetterCount(code);
  if (letters == 0 || !IsValidKey(code)) return "";
  std::string directory = ItemsTablePath(folder);
  int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return "";
  std::string found;
  if (letters <= kMostLettersToTry) {
    found = TrySpellings(dir_fd, code);
  } else {
    static FoldedNameIndex index;
    found = index.Find(directory, dir_fd, code);
  }
  close(dir_fd);
  return found;
}

bool MarkItemUsed(const std::string& folder, const std::string& code, const std::string& date) {
  if (!IsValidKey(code)) return false;
  Record record;
  if (!record.Open(ItemsTablePath(folder), code)) return false;
  record.SetText(kItemLastUsedField, date);
  return record.Flush().ok();
}

void MarkItemsUsed(const std::string& folder, std::vector<std::string> codes,
                   const std::string& date) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  const std::string table = ItemsTablePath(folder);
  SyncBatch batch;
  for (const std::string& code : codes) {
    std::string path;
    if (!RecordFilePath(table, code, &path)) continue;
    // The date is merged into the record as it is under its lock, so a
    // change another till makes to the item is kept.
    FileHandle lock = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs);
    std::string bytes;
    if (!lock.valid() || !ReadAll(lock.fd(), &bytes) || bytes.empty()) continue;
    Record record;
    record.LoadFields(DecodeFields(bytes));
    if (record.GetShortText(kItemLastUsedField) == date) continue;
    record.SetText(kItemLastUsedField, date);
    const std::string changed = EncodeFields(record.raw_fields());
    // A date already stored is written over where it stands, without a
    // sync: no new file, nothing freed, and a power cut keeps at worst the
    // older date. Any other record is written anew.
    if (OverwriteWithinSector(lock.fd(), bytes, changed)) continue;
    SyncBatch::ReplaceAfterSync(path, changed, std::move(lock));
  }
}

ItemCodeIndex::ItemCodeIndex(const std::string& folder) : directory_(ItemsTablePath(folder)) {
  int dir_fd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  // Names without letters are found by their exact name alone.
  ReadFoldedNames(dir_fd, 0, &names_);
  close(dir_fd);
}

std::string ItemCodeIndex::Find(std::string_view code) const {
  if (!IsValidKey(code)) return "";
  if (Record::Exists(directory_, std::string(code))) return std::string(code);
  if (LetterCount(code) == 0) return "";
  auto it = names_.find(LowerAscii(code));
  if (it == names_.end() || !Record::Exists(directory_, it->second)) return "";
  return it->second;
}

void ItemCodeIndex::Added(const std::string& code) {
  if (LetterCount(code) == 0) return;
  auto [it, added] = names_.try_emplace(LowerAscii(code), code);
  if (!added && code < it->second) it->second = code;
}

}  // namespace zentil
