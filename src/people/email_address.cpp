/*
 * Checks e-mail addresses with hand-written character rules. IsValidEmailList splits text at
 * spaces, tabs and commas and passes each token to IsValidEmailAddress. That function splits at
 * the first "@" and applies the local-part and domain rules.
 */
#include "people/email_address.h"

#include <cstring>

namespace zentil {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The characters of a dot-atom local part besides letters, digits and ".".
bool IsLocalSymbol(char c) { return c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c); }

bool IsValidLocalPart(std::string_view local) {
  if (local.empty() || local.size() > 64) return false;
  if (local.front() == '.' || local.back() == '.') return false;
  if (local.find("..") != std::string_view::npos) return false;
  for (char c : local) {
    if (!IsAsciiAlnum(c) && c != '.' && !IsLocalSymbol(c)) return false;
  }
  return true;
}

bool IsValidDomain(std::string_view domain) {
  if (domain.empty() || domain.size() > 255) return false;
  if (!IsAsciiAlnum(domain.front()) || !IsAsciiAlnum(domain.back())) return false;
  if (domain.find('.') == std::string_view::npos) return false;
  if (domain.find("..") != std::string_view::npos) return false;
  for (char c : domain) {
    if (!IsAsciiAlnum(c) && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

bool IsValidEmailAddress(std::string_view address) {
  if (address.size() > 320) return false;
  const size_t at = address.find('@');
  if (at == std::string_view::npos) return false;
  // Only the first "@" splits the address. A second one lands in the domain, whose character rule
  // rejects it.
  return IsValidLocalPart(address.substr(0, at)) && IsValidDomain(address.substr(at + 1));
}

bool IsValidEmailList(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) break;
    size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (!IsValidEmailAddress(text.substr(i, end - i))) return false;
    ++count;
    i = end;
  }
  // count stays 0 for empty or separator-only text, which is therefore invalid.
  return count > 0;
}

}  // namespace zentil
