/*
 * Keeps a record's fields in file order, read from its file through ReadRecordFile and
 * DecodeFieldsInto into reused buffers, and finds them by name through IndexOf, which scans small
 * records and builds the open-addressing table in slots_ lazily for larger ones. Each setter marks
 * its field changed and sets modified_, and Flush hands the whole record to the bound store to
 * save. Every Open or New variant calls Close first and then binds a DirectoryStore. key_ is the
 * key to save under, while stored_key_ is the key whose file was loaded, or empty for a record not
 * yet saved. Enciphered fields share a cipher that is built on first use.
 */
#include "store/record.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/shared_file.h"
#include "platform/utf16.h"
#include "store/change_log.h"
#include "store/directory_store.h"
#include "store/record_file.h"
#include "store/secure_text.h"

namespace zentil {
namespace {

// Records up to this many fields are always searched by a scan; larger ones
// get their name index at the first lookup after a few scans.
constexpr size_t kScanLimit = 16;
// For example, a record of 20 fields is scanned on its first four lookups, and the fifth builds
// the index.
constexpr uint32_t kScansBeforeIndex = 4;

// A hash of a field name eight bytes at a time (names are short words such as
// "Item12Description"); the last word overlaps the one before it, and names
// under eight bytes are read as two overlapping halves.
uint64_t LoadWord(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint64_t LoadHalf(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The length seeds the hash, so names that share their bytes read but differ in length still hash
// apart.
size_t NameHash(std::string_view name) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  const char* p = name.data();
  const size_t n = name.size();
  uint64_t h = n * kMul;
  auto mix = [&h](uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 31;
  };
  if (n >= 8) {
    // Stopping while i + 8 < n leaves the final word to the line below, so no word is mixed twice:
    // a 16-byte name mixes bytes 0-7 and then 8-15, and a 17-byte name mixes 0-7, 8-15 and then
    // 9-16.
    for (size_t i = 0; i + 8 < n; i += 8) mix(LoadWord(p + i));
    mix(LoadWord(p + n - 8));
  } else if (n >= 4) {
    mix(LoadHalf(p) | LoadHalf(p + n - 4) << 32);
  } else if (n > 0) {
    // Only the first, middle and last bytes are used; a 2-byte name reads p[1] as both its middle
    // and its last byte.
    mix(static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  // The final fold brings high bits down, since IndexOf keeps only the low bits under its mask.
  return static_cast<size_t>(h ^ (h >> 29));
}

// The "C" locale, so doubles read the same whatever the user's locale is.
locale_t ClassicLocale() {
  // A function-local static, so it is made once even when several threads call this first; it is
  // never freed.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// The same set as isspace in the C locale: space, tab, newline, vertical tab, form feed and
// carriage return.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Record::Record() : Record(DefaultRecordCipherKey()) {}

Record::Record(std::string_view cipher_key) : cipher_key_(cipher_key) {}

Record::~Record() { Close(); }

bool Record::LoadFrom(int dir_fd, const char* path) {
  // The buffer is reused by every load on this thread; `length` counts the bytes read, and the
  // buffer may be longer than that.
  thread_local std::string bytes;
  size_t length = 0;
  // An empty file holds no record (a name claimed by a save that never ended).
  if (!ReadRecordFile(dir_fd, path, &bytes, &length) || length == 0) return false;
  // Field positions are about to change, so the index is marked stale; slots_ keeps its storage
  // for the next rebuild.
  index_valid_ = false;
  lookups_ = 0;
  DecodeFieldsInto(std::string_view(bytes.data(), length), &fields_);
  // Above 1 MiB the buffer is released, so one large file does not pin that memory to the thread.
  if (bytes.size() > (1u << 20)) std::string().swap(bytes);
  return true;
}

bool Record::Open(const std::string& directory, const std::string& key) {
  // On any failure below, the record is left empty and unbound.
  Close();
  std::string path;
  if (!RecordFilePath(directory, key, &path)) return false;
  SyncBatch::Settle(path);  // a save of it waiting in this thread's batch
  if (!LoadFrom(AT_FDCWD, path.c_str())) return false;
  Bind(std::make_unique<DirectoryStore>(directory));
  key_ = key;
  stored_key_ = key;
  return true;
}

void Record::OpenOrNew(const std::string& directory, const std::string& key) {
  Close();
  std::string path;
  bool loaded = RecordFilePath(directory, key, &path) && LoadFrom(AT_FDCWD, path.c_str());
  Bind(std::make_unique<DirectoryStore>(directory));
  key_ = key;
  // No file loaded leaves stored_key_ empty, so the record counts as never saved under `key`.
  stored_key_ = loaded ? key : "";
}

void Record::New(const std::string& directory) {
  Close();
  Bind(std::make_unique<DirectoryStore>(directory));
}

void Record::NewWithKey(const std::string& directory, const std::string& key) {
  Close();
  // An empty key leaves the record closed and unbound.
  if (key.empty()) return;
  Bind(std::make_unique<DirectoryStore>(directory));
  key_ = key;
}

bool Record::Exists(const std::string& directory, const std::string& key) {
  std::string path;
  struct stat st;
  // lstat does not follow a link, so a symlink never counts; an empty file does not count either,
  // matching LoadFrom.
  return RecordFilePath(directory, key, &path) && lstat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode) && st.st_size > 0;
}

bool Record::Remove(const std::string& directory, const std::string& key) {
  std::string path;
  if (!RecordFilePath(directory, key, &path) || !RemoveShared(path, kRecordBudgetMs)) return false;
  // Only a successful removal is reported as a change.
  NoteRecordChanged(directory, key);
  return true;
}

Status Record::Flush() {
  // An unbound or unmodified record reports ok without writing.
  if (store_ == nullptr || !modified_) return Status();
  Status saved = store_->Save(*this);
  if (saved.ok()) modified_ = false;
  return saved;
}

void Record::Close() {
  store_.reset();
  key_.clear();
  stored_key_.clear();
  ClearFields();
  modified_ = false;
}

ptrdiff_t Record::IndexOf(std::string_view name) const {
  // A scan is cheaper than building the index until a record of many fields
  // has been searched a few times.
  if (!index_valid_ && (fields_.size() <= kScanLimit || lookups_ < kScansBeforeIndex)) {
    ++lookups_;
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name == name) return static_cast<ptrdiff_t>(i);
    }
    return -1;
  }
  if (!index_valid_) RebuildIndex();
  // The table size is a power of two of at least twice the field count, so the mask replaces a
  // modulo and every probe ends at a free slot.
  const size_t mask = slots_.size() - 1;
  for (size_t slot = NameHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    // Slots hold position + 1, so 0 can mark a free slot.
    size_t i = slots_[slot] - 1;
    if (fields_[i].name == name) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

const RecordField* Record::Find(std::string_view name) const {
  ptrdiff_t i = IndexOf(name);
  if (i < 0) return nullptr;
  const RecordField& field = fields_[static_cast<size_t>(i)];
  // A deleted field stays in fields_ so the save can see it, but it reads as absent.
  return field.deleted ? nullptr : &field;
}

RecordField* Record::FindMutable(std::string_view name) {
  ptrdiff_t i = IndexOf(name);
  return i < 0 ? nullptr : &fields_[static_cast<size_t>(i)];
}

void Record::AppendField(RecordField field) {
  fields_.push_back(std::move(field));
  // With no valid index there is nothing to keep up to date; the next rebuild covers the new
  // field.
  if (!index_valid_) return;
  // For example, 16 slots take up to 8 fields, and the 9th (18 > 16) rebuilds the table at 32
  // slots.
  if (fields_.size() * 2 > slots_.size()) {
    RebuildIndex();
  } else {
    IndexField(fields_.size() - 1);
  }
}

void Record::IndexField(size_t i) const {
  const size_t mask = slots_.size() - 1;
  const std::string& name = fields_[i].name;
  size_t slot = NameHash(name) & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    // Keeping the earlier entry makes the first of equal names win, just as the scan does.
    if (fields_[slots_[slot] - 1].name == name) return;  // the first one counts
  }
  slots_[slot] = static_cast<uint32_t>(i + 1);
}

void Record::RebuildIndex() const {
  // For example, 20 fields need at least 40 slots, so the size grows 16, 32, 64.
  size_t size = 16;
  while (size < fields_.size() * 2) size *= 2;
  slots_.assign(size, 0);
  for (size_t i = 0; i < fields_.size(); ++i) IndexField(i);
  index_valid_ = true;
}

void Record::ClearFields() {
  fields_.clear();
  index_valid_ = false;
  lookups_ = 0;
}

void Record::LoadFields(std::vector<RecordField> fields) {
  fields_ = std::move(fields);
  index_valid_ = false;
  lookups_ = 0;
}

void Record::Bind(std::unique_ptr<RecordStore> store) { store_ = std::move(store); }

std::string Record::directory() const {
  auto* store = dynamic_cast<const DirectoryStore*>(store_.get());
  return store != nullptr ? store->directory() : std::string();
}

std::vector<std::pair<std::string, std::string>> Record::Fields() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(fields_.size());
  for (const RecordField& field : fields_) {
    if (!field.deleted) out.emplace_back(field.name, field.value);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading fields

bool Record::Has(std::string_view name) const { return Find(name) != nullptr; }

std::string Record::GetText(std::string_view name, std::string_view default_value) const {
  const RecordField* field = Find(name);
  return std::string(field != nullptr ? std::string_view(field->value) : default_value);
}

std::string Record::GetShortText(std::string_view name, std::string_view default_value) const {
  const RecordField* field = Find(name);
  std::string_view text = field != nullptr ? std::string_view(field->value) : default_value;
  // The cut counts UTF-16 units up to kMaxKeyLength, not bytes.
  return std::string(CutToUtf16Units(text, kMaxKeyLength));
}

int Record::GetInt(std::string_view name, int default_value) const {
  const RecordField* field = Find(name);
  if (field == nullptr) return default_value;
  // Base-10 conversion as strtol: white space, a sign, digits up to the first
  // other character; values beyond 32 bits saturate.
  std::string_view text = field->value;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping the magnitude at 2^32 keeps magnitude * 10 from overflowing and still lands outside
    // the int range, so "-99999999999" clamps to INT_MIN and "12abc" reads 12.
    magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool Record::GetFlag(std::string_view name, bool default_value) const {
  // A field that holds no digits reads as 0 and so gives false, even when the default is true.
  return GetInt(name, default_value ? 1 : 0) != 0;
}

double Record::GetDouble(std::string_view name) const {
  const RecordField* field = Find(name);
  if (field == nullptr) return 0.0;
  // An empty or non-numeric value reads 0.0 here; the overload below treats an empty value as
  // absent.
  return strtod_l(field->value.c_str(), nullptr, ClassicLocale());
}

double Record::GetDouble(std::string_view name, double default_value) const {
  const RecordField* field = Find(name);
  if (field == nullptr || field->value.empty()) return default_value;
  return strtod_l(field->value.c_str(), nullptr, ClassicLocale());
}

int64_t Record::GetInt64(std::string_view name) const {
  const RecordField* field = Find(name);
  if (field == nullptr) return 0;
  std::string_view text = field->value;
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr uint64_t kMax = 9223372036854775807ULL;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // The magnitude saturates at INT64_MAX, so a large negative number reads -INT64_MAX, not
    // INT64_MIN.
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// Changing fields

bool Record::IsValidFieldName(std::string_view name) {
  return !name.empty() &&
         (name.size() <= kMaxFieldNameLength || Utf16Length(name) <= kMaxFieldNameLength);
}

bool Record::SetText(std::string_view name, std::string_view value) {
  if (!IsValidFieldName(name)) return false;
  RecordField* field = FindMutable(name);
  if (field == nullptr) {
    // A new name is appended already marked changed.
    AppendField(RecordField{std::string(name), std::string(value), true, false});
  } else {
    // Writing the same value to a live field changes nothing and leaves modified_ as it was; a
    // deleted field is revived even when its value is the same.
    if (!field->deleted && field->value == value) return true;
    field->value.assign(value);
    field->changed = true;
    field->deleted = false;
  }
  modified_ = true;
  return true;
}

void Record::SetInt(std::string_view name, int value) { SetText(name, std::to_string(value)); }

void Record::SetInt64(std::string_view name, int64_t value) {
  SetText(name, std::to_string(value));
}

void Record::SetDouble(std::string_view name, double value) {
  // "%f": six decimals and a '.', whatever the user's locale is.
  char buffer[400];
  // Fixed notation of the largest double is about 309 digits plus ".000000", which fits in the
  // buffer; for example, 1.5 gives "1.500000".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  SetText(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void Record::SetFlag(std::string_view name, bool value) { SetText(name, value ? "1" : "0"); }

void Record::SetOrDeleteFlag(std::string_view name, bool on) {
  if (on) {
    SetText(name, "1");
  } else {
    // Off removes the field rather than writing "0", so later reads fall back to their default.
    Delete(name);
  }
}

void Record::Delete(std::string_view name) {
  RecordField* field = FindMutable(name);
  // Deleting an absent or already deleted field does not mark the record modified.
  if (field == nullptr || field->deleted) return;
  field->deleted = true;
  field->changed = true;
  modified_ = true;
}

void Record::SetKey(std::string_view key) {
  // The key is kept as given; one the store refuses makes the save fail (or,
  // for a saved record, the rename) instead of writing under a cut name.
  if (key.empty() || key == key_) return;
  // stored_key_ is left as it was.
  key_.assign(key);
  modified_ = true;
}

void Record::CopyFieldsFrom(const Record& other) {
  if (&other == this) return;
  ClearFields();
  for (const RecordField& field : other.fields_) {
    // Deleted fields are skipped, and every copy is marked changed. The key and the store are
    // kept, and since ClearFields left the index stale, nothing is indexed here.
    if (!field.deleted) fields_.push_back(RecordField{field.name, field.value, true, false});
  }
  modified_ = true;
}

void Record::TakeOver(Record& other) {
  if (&other == this) return;
  // store_ and the cipher are not taken, so this record keeps its own binding and cipher key.
  key_ = std::move(other.key_);
  stored_key_ = std::move(other.stored_key_);
  fields_ = std::move(other.fields_);
  modified_ = other.modified_;
  // other.ClearFields below empties the moved-from vector and resets the other record's index
  // state.
  index_valid_ = false;
  other.key_.clear();
  other.stored_key_.clear();
  other.ClearFields();
  other.modified_ = false;
}

// ---------------------------------------------------------------------------
// Enciphered fields

const Blowfish& Record::Cipher() const {
  // Built on first use even through const access, which is why cipher_ is mutable.
  if (!cipher_) cipher_ = CipherFor(cipher_key_);
  return *cipher_;
}

std::string Record::GetSecureText(std::string_view name) const {
  const RecordField* field = Find(name);
  // An absent field is deciphered as empty text.
  return DecipherText(Cipher(), field != nullptr ? std::string_view(field->value) : "");
}

void Record::SetSecureText(std::string_view name, std::string_view value) {
  SetText(name, EncipherText(Cipher(), value));
}

}  // namespace zentil
