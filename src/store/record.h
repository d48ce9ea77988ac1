// A stored record: an ordered list of named text fields kept in one file
// <key>.dat inside a table directory, with typed accessors, a save that merges
// concurrent writers field by field, and enciphered fields. Text is UTF-8.
// A Record is used by one thread at a time; any number of processes may share
// the files.
#ifndef ZENTIL_STORE_RECORD_H_
#define ZENTIL_STORE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/blowfish.h"

namespace zentil {

class Record;

// Longest key (and record path) kept, in characters; longer ones are cut.
inline constexpr size_t kMaxKeyLength = 259;
// Longest field name read from a file, in UTF-16 code units.
inline constexpr size_t kMaxFieldNameLength = 63;

// The cipher key texts of SecureText fields. They are settings: the defaults
// are these texts, and ZENTIL_RECORD_CIPHER_KEY / ZENTIL_OPTIONS_CIPHER_KEY
// replace them for a shop that must.
std::string DefaultRecordCipherKey();  // "PLAINWrapCode" unless overridden
std::string OptionsRecordCipherKey();  // "SettingsFieldCipherWord" unless overridden

struct RecordField {
  std::string name;
  std::string value;
  bool changed = false;
  bool deleted = false;
};

// The binding of a record to its table directory; its Save runs the save
// algorithm (rename, create-new probing or merge, atomic write).
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  virtual bool Save(Record& record) = 0;
};

// The table-directory store used by every table.
class DirectoryStore : public RecordStore {
 public:
  explicit DirectoryStore(std::string directory) : directory_(std::move(directory)) {}
  bool Save(Record& record) override;
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// Creates the record file <directory>/<key>.dat holding `fields`, whole or not
// at all, when no record of that key exists; kExists when the name is taken.
enum class CreateResult { kCreated, kExists, kFailed };
CreateResult CreateRecordFile(const std::string& directory, const std::string& key,
                              const std::vector<RecordField>& fields);

// Whether a key may become a file name: not empty, at most 259 characters, not
// "." or "..", and free of '/', '\\', NUL and control characters. Every
// operation refuses other keys as it would an unopenable file.
bool IsValidKey(std::string_view key);

// The file text of a field list ("name=value&..."), percent-encoded, and the
// lenient reverse. Exposed for the settings store and tests.
std::string EncodeFields(const std::vector<RecordField>& fields);
std::vector<RecordField> DecodeFields(std::string_view text);

class Record {
 public:
  // A record whose SecureText fields use the default cipher key.
  Record();
  // A record whose SecureText fields use `cipher_key`.
  explicit Record(std::string_view cipher_key);
  // Never saves: changes not flushed are dropped, so a save reported as
  // failed is not written behind the caller's back.
  ~Record();
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // Opening and closing; `directory` is a full table path.
  bool Open(const std::string& directory, const std::string& key);
  void OpenOrNew(const std::string& directory, const std::string& key);
  void New(const std::string& directory);
  void NewWithKey(const std::string& directory, const std::string& key);
  static bool Exists(const std::string& directory, const std::string& key);
  static bool Remove(const std::string& directory, const std::string& key);
  // Saves when bound and modified; true when there was nothing to do. A
  // failed save leaves the record modified; nothing saves it later unless
  // Flush is called again.
  [[nodiscard]] bool Flush();
  // Unbinds and empties the record. Neither saves; Discard says at the call
  // that changes are abandoned on purpose.
  void Close();
  void Discard() { Close(); }

  // Field access. A deleted field reads as absent; the first of equal names counts.
  std::string GetText(std::string_view name, std::string_view default_value = "") const;
  // The value cut to 259 characters, as read into a fixed buffer.
  std::string GetShortText(std::string_view name, std::string_view default_value = "") const;
  int GetInt(std::string_view name, int default_value = 0) const;
  bool GetFlag(std::string_view name, bool default_value = false) const;
  double GetDouble(std::string_view name) const;
  double GetDouble(std::string_view name, double default_value) const;
  int64_t GetInt64(std::string_view name) const;
  bool Has(std::string_view name) const;

  // False (and nothing set) for an empty name or one longer than the
  // kMaxFieldNameLength UTF-16 units a read keeps, which could never be read back.
  bool SetText(std::string_view name, std::string_view value);
  static bool IsValidFieldName(std::string_view name);
  void SetInt(std::string_view name, int value);
  void SetInt64(std::string_view name, int64_t value);
  void SetDouble(std::string_view name, double value);
  void SetFlag(std::string_view name, bool value);
  void SetOrDeleteFlag(std::string_view name, bool on);
  void Delete(std::string_view name);
  void SetKey(std::string_view key);
  void CopyFieldsFrom(const Record& other);
  void TakeOver(Record& other);

  std::string GetSecureText(std::string_view name) const;
  void SetSecureText(std::string_view name, std::string_view value);

  const std::string& key() const { return key_; }
  const std::string& stored_key() const { return stored_key_; }
  bool bound() const { return store_ != nullptr; }
  bool modified() const { return modified_; }
  // The table directory of a bound record ("" when unbound).
  std::string directory() const;
  // Live (not deleted) fields in order.
  std::vector<std::pair<std::string, std::string>> Fields() const;

  // For RecordStore implementations and the enumerator.
  std::vector<RecordField>& mutable_fields() { return fields_; }
  void SetStoredKey(std::string key) { stored_key_ = std::move(key); }
  void SetKeys(std::string key, std::string stored_key);
  void MarkSaved() { modified_ = false; }
  void Bind(std::unique_ptr<RecordStore> store) { store_ = std::move(store); }
  // Replaces all fields with those read from a file (unchanged) and rebuilds the index.
  void LoadFields(std::vector<RecordField> fields);
  void RebuildIndex() const;

 private:
  friend class DirectoryStore;
  friend class RecordEnumerator;

  // Replaces the fields with those of the file at `path`, taken relative to the
  // open directory `dir_fd` (AT_FDCWD for a full path); false when it cannot
  // be opened or read. Saves replace files whole, so reads take no lock.
  bool LoadFrom(int dir_fd, const char* path);
  // The first field of that name, deleted or not; -1 when there is none.
  ptrdiff_t IndexOf(std::string_view name) const;
  const RecordField* Find(std::string_view name) const;
  RecordField* FindMutable(std::string_view name);
  void AppendField(RecordField field);
  // Enters field i into the name index unless an earlier field has its name.
  void IndexField(size_t i) const;
  void ClearFields();
  const Blowfish& Cipher() const;

  std::unique_ptr<RecordStore> store_;
  std::string key_;
  std::string stored_key_;
  std::vector<RecordField> fields_;
  // First index of each name, so records of a few hundred fields stay linear:
  // an open-addressing table of field positions + 1 (0 marks a free slot),
  // sized a power of two at least twice the field count and kept across loads,
  // so building it allocates nothing and copies no names. Built on the first
  // lookups of a record with many fields; small records are scanned, which is
  // faster than hashing.
  mutable std::vector<uint32_t> slots_;
  mutable bool index_valid_ = false;
  mutable uint32_t lookups_ = 0;  // scans since the fields were last replaced
  bool modified_ = false;
  // The key schedule is shared by every record with the same key text and
  // made on first use, so opening a record costs no cipher set-up.
  std::string cipher_key_;
  mutable std::shared_ptr<const Blowfish> cipher_;
};

// Walks the <key>.dat files of one table directory in file-system order,
// loading each into `record`. Changes to the record must be flushed before the
// next step, which drops them. Empty files are no records and are skipped.
class RecordEnumerator {
 public:
  RecordEnumerator(const std::string& directory, Record& record);
  ~RecordEnumerator();
  RecordEnumerator(const RecordEnumerator&) = delete;
  RecordEnumerator& operator=(const RecordEnumerator&) = delete;
  // Loads the next record; false (and the record closed) when none is left.
  bool Next();

 private:
  std::string directory_;
  Record& record_;
  void* dir_ = nullptr;  // DIR*
};

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_H_
