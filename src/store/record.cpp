#include "store/record.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/shared_file.h"
#include "platform/utf16.h"
#include "store/table.h"

namespace zentil {
namespace {

// Records up to this many fields are always searched by a scan; larger ones
// get their name index at the first lookup after a few scans.
constexpr size_t kScanLimit = 16;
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
    for (size_t i = 0; i + 8 < n; i += 8) mix(LoadWord(p + i));
    mix(LoadWord(p + n - 8));
  } else if (n >= 4) {
    mix(LoadHalf(p) | LoadHalf(p + n - 4) << 32);
  } else if (n > 0) {
    mix(static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

// Bytes written as themselves; every other byte is escaped as %XY.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int c = 'A'; c <= 'Z'; ++c) plain[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) plain[c] = true;
    for (int c = '0'; c <= '9'; ++c) plain[c] = true;
    for (char c : {'-', '_', '.', '!', '~'}) plain[static_cast<unsigned char>(c)] = true;
  }
};
constexpr PlainBytes kPlain;

// The value of each byte as a hex digit; a character that is not a hex digit
// counts as 0 when decoding.
struct HexDigits {
  unsigned char value[256] = {};
  constexpr HexDigits() {
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
  }
};
constexpr HexDigits kHexDigits;

int HexValue(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

void Escape(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (kPlain.plain[b]) {
      out->push_back(c);
    } else {
      char escaped[3] = {'%', kHex[b >> 4], kHex[b & 15]};
      out->append(escaped, 3);
    }
  }
}

// Decodes one name or value: '+' is a space, %XY a byte (bad digits count as
// 0), a zero byte is dropped, and a '%' without two characters after it ends
// the item. Invalid UTF-8 becomes U+FFFD. One pass: decoding only shrinks the
// text, so it is written straight into the reused buffer of `out`, noting on
// the way whether any byte needs the UTF-8 check.
void Unescape(std::string_view raw, std::string* out) {
  const char* src = raw.data();
  const size_t size = raw.size();
  if (out->size() < size) out->resize(size);
  char* begin = out->data();
  char* dest = begin;
  unsigned char high = 0;
  size_t i = 0;
  bool cut = false;  // a '%' without two characters after it ended the item
#if defined(__SSE2__)
  // Sixteen bytes at a time up to the next '%', with '+' made a space. A block
  // is stored whole and the bytes past the '%' are written over later; the
  // output never runs ahead of the input, so a block taken while sixteen input
  // bytes remain also fits in the output.
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i plus = _mm_set1_epi8('+');
  const __m128i space = _mm_set1_epi8(' ');
  while (i + 16 <= size) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i is_plus = _mm_cmpeq_epi8(block, plus);
    block = _mm_or_si128(_mm_andnot_si128(is_plus, block), _mm_and_si128(is_plus, space));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), block);
    unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, percent)));
    unsigned run = escapes == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(escapes));
    if ((static_cast<unsigned>(_mm_movemask_epi8(block)) & ((1u << run) - 1)) != 0) high = 0x80;
    dest += run;
    i += run;
    if (escapes == 0) continue;
    if (i + 2 >= size) {
      cut = true;
      break;
    }
    char c = static_cast<char>(HexValue(src[i + 1]) * 16 + HexValue(src[i + 2]));
    i += 3;
    high |= static_cast<unsigned char>(c);
    *dest = c;
    dest += c != '\0';
  }
#endif
  for (; i < size && !cut; ++i) {
    char c = src[i];
    if (c == '%') [[unlikely]] {
      if (i + 2 >= size) break;
      c = static_cast<char>(HexValue(src[i + 1]) * 16 + HexValue(src[i + 2]));
      i += 2;
      high |= static_cast<unsigned char>(c);
      *dest = c;
      dest += c != '\0';
      continue;
    }
    c = c == '+' ? ' ' : c;
    high |= static_cast<unsigned char>(c);
    *dest++ = c;
  }
  size_t length = static_cast<size_t>(dest - begin);
  out->resize(length);
  if ((high & 0x80) == 0) return;
  // Plain ASCII before the first high byte needs no check.
  size_t first = 0;
  while (static_cast<unsigned char>(begin[first]) < 0x80) ++first;
  if (!IsValidUtf8(std::string_view(begin + first, length - first))) *out = RepairUtf8(*out);
}

// The first '=' or '&' in [p, end), or end.
const char* FindNameEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i amp = _mm_set1_epi8('&');
  for (; end - p >= 16; p += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, equals), _mm_cmpeq_epi8(block, amp))));
    if (hits != 0) return p + __builtin_ctz(hits);
  }
#endif
  while (p < end && *p != '=' && *p != '&') ++p;
  return p;
}

// Splits file text into pairs and stores each one with a non-empty name as an
// unchanged field in `out`, from index `start` on; the fields already there
// are reused, so a record loaded again and again keeps its string buffers.
void DecodeInto(std::string_view text, std::vector<RecordField>* out, size_t start = 0) {
  // A raw zero byte reads as %00 does (dropped), so a value holding one reads
  // the same before and after a save that rewrites it.
  thread_local std::string without_zeros;
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
    without_zeros.assign(text);
    std::erase(without_zeros, '\0');
    text = without_zeros;
  }
  size_t count = start;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* name_end = FindNameEnd(p, end);
    std::string_view raw_name(p, static_cast<size_t>(name_end - p));
    std::string_view raw_value;
    p = name_end;
    if (p < end && *p == '=') {
      ++p;
      const void* amp = std::memchr(p, '&', static_cast<size_t>(end - p));
      const char* value_end = amp != nullptr ? static_cast<const char*>(amp) : end;
      raw_value = std::string_view(p, static_cast<size_t>(value_end - p));
      p = value_end;
    }
    if (p < end) ++p;  // the '&'
    if (count == out->size()) out->emplace_back();
    RecordField& field = (*out)[count];
    Unescape(raw_name, &field.name);
    if (field.name.empty()) continue;
    if (field.name.size() > kMaxFieldNameLength) {
      field.name.resize(CutToUtf16Units(field.name, kMaxFieldNameLength).size());
    }
    Unescape(raw_value, &field.value);
    field.changed = false;
    field.deleted = false;
    ++count;
  }
  out->resize(count);
}

// The record file path of a key, or false when the key fails the gate or the
// path would have to be cut (a cut path names some other file).
bool RecordFilePath(const std::string& directory, const std::string& key, std::string* path) {
  if (directory.empty() || !IsValidKey(key)) return false;
  path->assign(directory);
  if (path->back() != '/' && path->back() != '\\') path->push_back('/');
  path->append(key);
  path->append(".dat");
  return path->size() <= kMaxKeyLength || Utf16Length(*path) <= kMaxKeyLength;
}

// Reads a whole record file into a reused buffer; `path` is taken relative to
// the open directory `dir_fd` (AT_FDCWD for a full path).
//
// No lock is taken: every save writes a complete temporary file and renames it
// over the record, so whichever file the open finds is one whole version that
// nobody changes afterwards, and a reader that races a save reads the version
// before it. That makes a read four system calls: open, status, read, close.
// A file is never created in place, so an empty one holds no record.
//
// The buffer has room for one byte more than the size seen at the open: a read
// of a regular file that comes back short of that at exactly that size is at
// its end, so most records take one read.
bool ReadRecordFile(int dir_fd, const char* path, std::string* bytes, size_t* length) {
  // A link planted in the shared folder is not followed.
  FileHandle handle(openat(dir_fd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!handle.valid()) return false;
  struct stat st;
  // Pipes, devices and folders hold no record.
  if (fstat(handle.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  long long size = st.st_size;
  if (size == 0) return false;
  size_t expected = size >= 0 ? static_cast<size_t>(size) : SIZE_MAX;
  size_t room = std::max<size_t>(16384, size >= 0 ? expected + 1 : 0);
  if (bytes->size() < room) bytes->resize(room);
  size_t used = 0;
  for (;;) {
    if (used == bytes->size()) bytes->resize(bytes->size() * 2);
    size_t asked = bytes->size() - used;
    ssize_t n = read(handle.fd(), bytes->data() + used, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (used == expected && static_cast<size_t>(n) < asked) break;
  }
  *length = used;  // the buffer keeps its size, so the next read fills no zeros
  return true;
}

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// Key schedules are made once per key text and shared.
std::shared_ptr<const Blowfish> CipherFor(const std::string& key_text) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Blowfish>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = cache[key_text];
  if (!slot) {
    auto cipher = std::make_shared<Blowfish>();
    // The schedule takes as many bytes of the UTF-8 text as the key has characters.
    size_t length = std::min(Utf16Length(key_text), key_text.size());
    cipher->SetKey(std::string_view(key_text).substr(0, length));
    slot = std::move(cipher);
  }
  return slot;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kBase64[(v >> shift) & 63]);
  }
  if (i + 1 == bytes.size()) {
    uint32_t v = at(i) << 16;
    out.push_back(kBase64[v >> 18]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.append("==");
  } else if (i + 2 == bytes.size()) {
    uint32_t v = at(i) << 16 | at(i + 1) << 8;
    out.push_back(kBase64[v >> 18]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

// Decodes up to the first '='; characters outside the alphabet are skipped.
std::string Base64Decode(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const char* hit = c != '\0' ? std::strchr(kBase64, c) : nullptr;
    if (hit == nullptr) continue;
    bits = bits << 6 | static_cast<uint32_t>(hit - kBase64);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

uint32_t LoadLe32(const char* p) {
  auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

void StoreLe32(uint32_t v, char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The "C" locale, so doubles read the same whatever the user's locale is.
locale_t ClassicLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string DefaultRecordCipherKey() { return EnvOr("ZENTIL_RECORD_CIPHER_KEY", "PLAINWrapCode"); }

std::string OptionsRecordCipherKey() {
  return EnvOr("ZENTIL_OPTIONS_CIPHER_KEY", "SettingsFieldCipherWord");
}

bool IsValidKey(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  if (key.size() > kMaxKeyLength && Utf16Length(key) > kMaxKeyLength) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    // C1 control characters U+0080..U+009F.
    if (c == 0xC2 && i + 1 < key.size() && static_cast<unsigned char>(key[i + 1]) < 0xA0) {
      return false;
    }
  }
  return IsValidUtf8(key);
}

std::string EncodeFields(const std::vector<RecordField>& fields) {
  std::string out;
  out.reserve(16384);
  bool first = true;
  for (const RecordField& field : fields) {
    if (field.deleted) continue;
    if (!first) out.push_back('&');
    first = false;
    Escape(field.name, &out);
    out.push_back('=');
    Escape(field.value, &out);
  }
  return out;
}

CreateResult CreateRecordFile(const std::string& directory, const std::string& key,
                              const std::vector<RecordField>& fields) {
  std::string path;
  if (!RecordFilePath(directory, key, &path)) return CreateResult::kFailed;
  Attempt attempt = CreateFileContents(path, EncodeFields(fields), DurableWrites());
  if (attempt.ok) return CreateResult::kCreated;
  if (attempt.error != EEXIST) return CreateResult::kFailed;
  // An empty file is a name a killed save claimed and never filled: it is no
  // record, so it is replaced (under its lock, in case a writer still has it).
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
    return CreateResult::kExists;
  }
  FileHandle handle = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs);
  if (!handle.valid() || fstat(handle.fd(), &st) != 0 || st.st_size != 0) {
    return CreateResult::kExists;
  }
  return ReplaceFileContents(path, EncodeFields(fields), DurableWrites()) ? CreateResult::kCreated
                                                                          : CreateResult::kFailed;
}

std::vector<RecordField> DecodeFields(std::string_view text) {
  std::vector<RecordField> fields;
  DecodeInto(text, &fields);
  return fields;
}

// ---------------------------------------------------------------------------
// Saving

bool DirectoryStore::Save(Record& record) {
  // 1. A changed key renames the file first; when the move fails the data goes
  //    to the old name and the next save tries again.
  if (!record.stored_key_.empty() && record.stored_key_ != record.key_) {
    std::string from, to;
    if (RecordFilePath(directory_, record.stored_key_, &from) &&
        RecordFilePath(directory_, record.key_, &to) && MoveShared(from, to, kRenameBudgetMs)) {
      record.stored_key_ = record.key_;
    }
  }
  const std::string& target = record.stored_key_.empty() ? record.key_ : record.stored_key_;
  std::string path;

  if (target.empty()) {
    // 2. A record without a key takes the lowest free number; the file appears
    //    whole under it or not at all.
    bool created = false;
    for (int n = 1; n < INT_MAX && !created; ++n) {
      std::string key = std::to_string(n);
      switch (CreateRecordFile(directory_, key, record.fields_)) {
        case CreateResult::kCreated:
          record.key_ = key;
          record.stored_key_ = key;
          created = true;
          break;
        case CreateResult::kExists:
          break;
        case CreateResult::kFailed:
          return false;
      }
    }
    if (!created) return false;
  } else {
    if (!RecordFilePath(directory_, target, &path)) return false;
    for (;;) {
      // 3. Merge with the file under its exclusive lock: fields another writer
      //    added or changed survive, the fields changed here win.
      int error = 0;
      FileHandle handle = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs, &error);
      if (!handle.valid()) {
        if (error != ENOENT) return false;
        // 4. A new record is created whole; when another writer created it
        //    meanwhile, merge with theirs.
        CreateResult created = CreateRecordFile(directory_, target, record.fields_);
        if (created == CreateResult::kFailed) return false;
        if (created == CreateResult::kExists) continue;
        if (record.stored_key_.empty()) record.stored_key_ = target;
        break;
      }
      std::string bytes;
      if (!ReadAll(handle.fd(), &bytes)) return false;
      std::vector<RecordField> on_file;
      DecodeInto(bytes, &on_file);
      // Only the first occurrence of a name on file merges, as only it is read.
      std::vector<char> merged(record.fields_.size(), 0);
      for (RecordField& field : on_file) {
        ptrdiff_t i = record.IndexOf(field.name);
        if (i < 0) {
          record.AppendField(std::move(field));
          merged.push_back(1);
        } else if (!merged[static_cast<size_t>(i)]) {
          merged[static_cast<size_t>(i)] = 1;
          RecordField& mine = record.fields_[static_cast<size_t>(i)];
          if (!mine.changed) mine.value = std::move(field.value);
        }
      }
      if (record.stored_key_.empty()) record.stored_key_ = target;
      // The new text replaces the file while the lock on the old one is held.
      if (!ReplaceFileContents(path, EncodeFields(record.fields_), DurableWrites())) return false;
      break;
    }
  }

  // A deleted field that has been left out is gone: it comes back only when
  // set again or when the file read at a later save holds it.
  size_t before = record.fields_.size();
  std::erase_if(record.fields_, [](const RecordField& f) { return f.deleted; });
  if (record.fields_.size() != before) record.index_valid_ = false;
  for (RecordField& field : record.fields_) field.changed = false;
  return true;
}

// ---------------------------------------------------------------------------
// Record

Record::Record() : Record(DefaultRecordCipherKey()) {}

Record::Record(std::string_view cipher_key) : cipher_key_(cipher_key) {}

Record::~Record() { Close(); }

bool Record::LoadFrom(int dir_fd, const char* path) {
  thread_local std::string bytes;
  size_t length = 0;
  // An empty file holds no record (a name claimed by a save that never ended).
  if (!ReadRecordFile(dir_fd, path, &bytes, &length) || length == 0) return false;
  index_valid_ = false;
  lookups_ = 0;
  DecodeInto(std::string_view(bytes.data(), length), &fields_);
  if (bytes.size() > (1u << 20)) std::string().swap(bytes);
  return true;
}

bool Record::Open(const std::string& directory, const std::string& key) {
  Close();
  std::string path;
  if (!RecordFilePath(directory, key, &path) || !LoadFrom(AT_FDCWD, path.c_str())) return false;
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
  stored_key_ = loaded ? key : "";
}

void Record::New(const std::string& directory) {
  Close();
  Bind(std::make_unique<DirectoryStore>(directory));
}

void Record::NewWithKey(const std::string& directory, const std::string& key) {
  Close();
  if (key.empty()) return;
  Bind(std::make_unique<DirectoryStore>(directory));
  key_ = key;
}

bool Record::Exists(const std::string& directory, const std::string& key) {
  std::string path;
  struct stat st;
  return RecordFilePath(directory, key, &path) && lstat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode) && st.st_size > 0;
}

bool Record::Remove(const std::string& directory, const std::string& key) {
  std::string path;
  return RecordFilePath(directory, key, &path) && RemoveShared(path, kRecordBudgetMs);
}

bool Record::Flush() {
  if (store_ == nullptr || !modified_) return true;
  if (!store_->Save(*this)) return false;
  modified_ = false;
  return true;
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
  const size_t mask = slots_.size() - 1;
  for (size_t slot = NameHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    size_t i = slots_[slot] - 1;
    if (fields_[i].name == name) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

const RecordField* Record::Find(std::string_view name) const {
  ptrdiff_t i = IndexOf(name);
  if (i < 0) return nullptr;
  const RecordField& field = fields_[static_cast<size_t>(i)];
  return field.deleted ? nullptr : &field;
}

RecordField* Record::FindMutable(std::string_view name) {
  ptrdiff_t i = IndexOf(name);
  return i < 0 ? nullptr : &fields_[static_cast<size_t>(i)];
}

void Record::AppendField(RecordField field) {
  fields_.push_back(std::move(field));
  if (!index_valid_) return;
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
    if (fields_[slots_[slot] - 1].name == name) return;  // the first one counts
  }
  slots_[slot] = static_cast<uint32_t>(i + 1);
}

void Record::RebuildIndex() const {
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

void Record::SetKeys(std::string key, std::string stored_key) {
  key_ = std::move(key);
  stored_key_ = std::move(stored_key);
}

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
    magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool Record::GetFlag(std::string_view name, bool default_value) const {
  return GetInt(name, default_value ? 1 : 0) != 0;
}

double Record::GetDouble(std::string_view name) const {
  const RecordField* field = Find(name);
  if (field == nullptr) return 0.0;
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
    AppendField(RecordField{std::string(name), std::string(value), true, false});
  } else {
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
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  SetText(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void Record::SetFlag(std::string_view name, bool value) { SetText(name, value ? "1" : "0"); }

void Record::SetOrDeleteFlag(std::string_view name, bool on) {
  if (on) {
    SetText(name, "1");
  } else {
    Delete(name);
  }
}

void Record::Delete(std::string_view name) {
  RecordField* field = FindMutable(name);
  if (field == nullptr || field->deleted) return;
  field->deleted = true;
  field->changed = true;
  modified_ = true;
}

void Record::SetKey(std::string_view key) {
  // The key is kept as given; one the store refuses makes the save fail (or,
  // for a saved record, the rename) instead of writing under a cut name.
  if (key.empty() || key == key_) return;
  key_.assign(key);
  modified_ = true;
}

void Record::CopyFieldsFrom(const Record& other) {
  if (&other == this) return;
  ClearFields();
  for (const RecordField& field : other.fields_) {
    if (!field.deleted) fields_.push_back(RecordField{field.name, field.value, true, false});
  }
  modified_ = true;
}

void Record::TakeOver(Record& other) {
  if (&other == this) return;
  key_ = std::move(other.key_);
  stored_key_ = std::move(other.stored_key_);
  fields_ = std::move(other.fields_);
  modified_ = other.modified_;
  index_valid_ = false;
  other.key_.clear();
  other.stored_key_.clear();
  other.ClearFields();
  other.modified_ = false;
}

// ---------------------------------------------------------------------------
// Enciphered fields

const Blowfish& Record::Cipher() const {
  if (!cipher_) cipher_ = CipherFor(cipher_key_);
  return *cipher_;
}

std::string Record::GetSecureText(std::string_view name) const {
  const RecordField* field = Find(name);
  std::string bytes = Base64Decode(field != nullptr ? std::string_view(field->value) : "");
  if (bytes.size() < 2) return "";
  const Blowfish& cipher = Cipher();
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    uint32_t left = LoadLe32(&bytes[i]);
    uint32_t right = LoadLe32(&bytes[i + 4]);
    cipher.Decrypt(left, right);
    StoreLe32(left, &bytes[i]);
    StoreLe32(right, &bytes[i + 4]);
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  units.back() = u'\0';
  return Utf16ToUtf8(std::u16string_view(units.c_str()));
}

void Record::SetSecureText(std::string_view name, std::string_view value) {
  std::u16string units = Utf8ToUtf16(value);
  std::string bytes;
  bytes.reserve((units.size() + 1) * 2 + 8);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  const Blowfish& cipher = Cipher();
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint32_t left = LoadLe32(&bytes[i]);
    uint32_t right = LoadLe32(&bytes[i + 4]);
    cipher.Encrypt(left, right);
    StoreLe32(left, &bytes[i]);
    StoreLe32(right, &bytes[i + 4]);
  }
  SetText(name, Base64Encode(bytes));
}

// ---------------------------------------------------------------------------
// Enumeration

RecordEnumerator::RecordEnumerator(const std::string& directory, Record& record)
    : directory_(directory), record_(record), dir_(opendir(directory.c_str())) {}

RecordEnumerator::~RecordEnumerator() {
  if (dir_ != nullptr) closedir(static_cast<DIR*>(dir_));
}

bool RecordEnumerator::Next() {
  DIR* dir = static_cast<DIR*>(dir_);
  if (dir != nullptr) {
    // The next load replaces the fields in place, reusing their buffers.
    record_.modified_ = false;
    // Files are opened by their names in the open directory, so each one costs
    // a one-step name lookup rather than a walk of the whole path.
    int dir_fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      // Only <key>.dat; temporary files of saves in progress end otherwise,
      // and those a killed save left behind long ago are cleared on the way.
      if (name.size() <= 4 || name.substr(name.size() - 4) != ".dat") {
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
          RemoveAbandonedTemp(dir_fd, entry->d_name);
        }
        continue;
      }
      // Folders, pipes, sockets and devices hold no record (a pipe would block
      // the open); links and entries of unknown type are opened and checked.
      if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
        continue;
      }
      std::string_view key = name.substr(0, name.size() - 4);
      if (!IsValidKey(key)) continue;
      if (!record_.LoadFrom(dir_fd, entry->d_name)) continue;
      auto* store = dynamic_cast<DirectoryStore*>(record_.store_.get());
      if (store == nullptr || store->directory() != directory_) {
        record_.Bind(std::make_unique<DirectoryStore>(directory_));
      }
      record_.key_.assign(key);
      record_.stored_key_.assign(key);
      return true;
    }
    closedir(dir);
    dir_ = nullptr;
  }
  record_.Close();
  return false;
}

}  // namespace zentil
