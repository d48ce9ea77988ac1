// The outcome of an operation that can fail: ok, or its cause as the system
// gave it (the error number and the file it concerned) or said in words, so
// the message a person reads and the log line both name it. Copyable value;
// any thread.
#ifndef ZENTIL_PLATFORM_STATUS_H_
#define ZENTIL_PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace zentil {

class Status {
 public:
  // Ok.
  Status() = default;
  // The system error `error` (an errno value) on the file or folder `path`.
  static Status FileError(std::string path, int error);
  // A failure the system did not number, said in words.
  static Status Failed(std::string text);

  [[nodiscard]] bool ok() const { return !failed_; }
  // The errno value; 0 when ok or said in words.
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  // "" when ok; else "<path>: <system text>" or the words.
  std::string ToString() const;

 private:
  bool failed_ = false;
  int error_ = 0;
  std::string path_;
  std::string text_;
};

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_STATUS_H_
