// The e-mail address check shared by the salesperson, administrator and
// customer forms. Pure function; any thread.
#ifndef ZENTIL_PEOPLE_EMAIL_ADDRESS_H_
#define ZENTIL_PEOPLE_EMAIL_ADDRESS_H_

#include <string_view>

namespace zentil {

// The example address the forms name in their message and hint.
inline constexpr char kExampleEmailAddress[] = "jane.doe@example.com";
// "Email address is not valid. Email addresses must be in the form: " + example.
inline constexpr char kInvalidEmailMessage[] =
    "Email address is not valid. Email addresses must be in the form: jane.doe@example.com";

// Whether `address` is one valid address: at most 320 characters; a local part
// of 1-64 characters (letters, digits and !#$%&'*+-/=?^_`{|}~ and ".", not
// starting or ending with "." and without ".."); "@"; a domain of 1-255
// characters of letters, digits, "-" and ".", starting and ending with a letter
// or digit, with at least one "." and no "..".
bool IsValidEmailAddress(std::string_view address);

// Whether every address of a list separated by spaces, tabs or commas is
// valid. An empty list (or one of separators only) is not valid.
bool IsValidEmailList(std::string_view text);

}  // namespace zentil

#endif  // ZENTIL_PEOPLE_EMAIL_ADDRESS_H_
