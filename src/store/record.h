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

#include "platform/status.h"
#include "store/blowfish.h"
#include "store/field_codec.h"
#include "store/record_file.h"
#include "store/secure_text.h"

namespace zentil {

class RecordStore;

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
  // Saves when bound and modified; ok when there was nothing to do. A failed
  // save says why (the file and the system error) and leaves the record
  // modified; nothing saves it later unless Flush is called again.
  [[nodiscard]] Status Flush();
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

  // Replaces all fields with those read from a file (unchanged), as a writer
  // that holds the file's lock and reads it itself does.
  void LoadFields(std::vector<RecordField> fields);
  // Every field as kept, deleted ones included (EncodeFields leaves them out).
  const std::vector<RecordField>& raw_fields() const { return fields_; }

 private:
  friend class RecordAccess;

  void Bind(std::unique_ptr<RecordStore> store);
  void RebuildIndex() const;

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

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_H_
