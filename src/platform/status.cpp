/*
 * Builds failed Status values from either an errno and path or a sentence, and renders them as
 * text, preferring the sentence, then the system's message for the number.
 */
#include "platform/status.h"

#include <cstring>

namespace zentil {

Status Status::FileError(std::string path, int error) {
  Status status;
  status.failed_ = true;
  status.error_ = error;
  status.path_ = std::move(path);
  return status;
}

Status Status::Failed(std::string text) {
  Status status;
  status.failed_ = true;
  status.text_ = std::move(text);
  return status;
}

std::string Status::ToString() const {
  if (!failed_) return "";
  if (!text_.empty()) return text_;
  std::string cause = error_ != 0 ? std::strerror(error_) : "unknown error";
  return path_.empty() ? cause : path_ + ": " + cause;
}

}  // namespace zentil
