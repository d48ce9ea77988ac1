// Where a record lives on disk (<table directory>/<key>.dat), and the read
// and the all-or-nothing create of that file. Shared by Record, the directory
// store and the enumerator; any thread, any number of processes.
#ifndef ZENTIL_STORE_RECORD_FILE_H_
#define ZENTIL_STORE_RECORD_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "store/field_codec.h"

namespace zentil {

// Longest key (and record path) kept, in characters; longer ones are cut.
inline constexpr size_t kMaxKeyLength = 259;

// Whether a key may become a file name: not empty, at most 259 characters, not
// "." or "..", and free of '/', '\\', NUL and control characters. Every
// operation refuses other keys as it would an unopenable file.
bool IsValidKey(std::string_view key);

// The record file path of a key, or false when the key fails the gate or the
// path would have to be cut (a cut path names some other file).
bool RecordFilePath(const std::string& directory, const std::string& key, std::string* path);

// Reads a whole record file into the reused buffer `bytes`, its length in
// `length`; `path` is taken relative to the open directory `dir_fd`
// (AT_FDCWD for a full path). Links, folders and devices are refused.
bool ReadRecordFile(int dir_fd, const char* path, std::string* bytes, size_t* length);

// Creates the record file <directory>/<key>.dat holding `fields`, whole or not
// at all, when no record of that key exists; kExists when the name is taken.
// On kFailed, *cause (when given) says why.
enum class CreateResult { kCreated, kExists, kFailed };
CreateResult CreateRecordFile(const std::string& directory, const std::string& key,
                              const std::vector<RecordField>& fields, Status* cause = nullptr);

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_FILE_H_
