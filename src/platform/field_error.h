// The refusal a form's check returns: the control it concerns, an optional
// title and the message the user sees there. Shared by every engine form.
#ifndef ZENTIL_PLATFORM_FIELD_ERROR_H_
#define ZENTIL_PLATFORM_FIELD_ERROR_H_

#include <string>

#include "platform/status.h"

namespace zentil {

struct FieldError {
  std::string field;    // stable control identifier, e.g. "CurrencySymbol"
  std::string title;    // "" when the message is shown without a title
  std::string message;  // exact text shown to the user

  bool operator==(const FieldError&) const = default;
};

// What a form shows when its record could not be written.
inline constexpr char kSaveFailedMessage[] =
    "The changes could not be saved. Check that the data folder can be written.";
// That message with what the system said about it.
inline std::string SaveFailedText(const Status& cause) {
  return std::string(kSaveFailedMessage) + "\r\n\r\nCause: " + cause.ToString();
}

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_FIELD_ERROR_H_
