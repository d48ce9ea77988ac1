/*
 * Turns a JournalEntry into one journal line and back. A line has twelve tab-separated fields:
 * sequence, time, computer, salesperson, event, code, amount, methods, file hash, detail, previous
 * hash, and the line's own hash, which is the SHA-256 hex of everything before its tab. Free text
 * is %XX-escaped, and the methods and detail fields are ";"-joined "name=value" pairs.
 * FormatJournalLine stores the hash in the entry so the next entry can chain to it.
 * ParseJournalLine does not check that hash; HashMatches does.
 */
#include "journal/journal_entry.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>

namespace zentil {
namespace {

constexpr int kFieldCount = 12;

// Texts are written with the characters that separate fields and pairs
// escaped as "%XX", so any name or reason fits on its line.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '=') {
      char hex[4];
      // For example, ";" becomes "%3B". Escaping '%' itself lets Unescape restore the text
      // exactly.
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // A '%' needs two characters after it, so "%3" or a trailing "%" fails the whole field.
    // Lower-case hex digits are accepted too.
    if (i + 2 >= text.size()) return false;
    int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

bool ParseInt64(std::string_view text, long long* value) {
  if (text.empty()) return false;
  // from_chars takes no '+' or blanks, and the whole text must be used; out-of-range values fail.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // Empty text gives no parts, so an empty methods or detail field parses as no pairs. Otherwise n
  // separators give n+1 parts, some of which may be empty.
  if (text.empty()) return parts;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? text.npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return parts;
}

template <typename Value, typename ParseValue>
bool ParsePairs(std::string_view text, std::vector<std::pair<std::string, Value>>* pairs,
                ParseValue parse_value) {
  for (std::string_view pair : Split(text, ';')) {
    size_t equals = pair.find('=');
    // The value is everything after the first '='; a pair without one fails the whole line.
    if (equals == std::string_view::npos) return false;
    std::string name;
    Value value{};
    if (!Unescape(pair.substr(0, equals), &name) || !parse_value(pair.substr(equals + 1), &value)) {
      return false;
    }
    pairs->emplace_back(std::move(name), std::move(value));
  }
  return true;
}

// The line without its hash field.
std::string Body(const JournalEntry& entry) {
  std::string line = std::to_string(entry.sequence);
  auto field = [&line](std::string_view text) {
    line += '\t';
    AppendEscaped(line, text);
  };
  field(entry.time);
  field(entry.computer);
  field(entry.salesperson);
  field(entry.event);
  field(entry.code);
  line += '\t';
  // The amount and the method amounts are plain integers, so they need no escaping.
  line += std::to_string(entry.amount);
  line += '\t';
  for (size_t i = 0; i < entry.methods.size(); ++i) {
    if (i > 0) line += ';';
    AppendEscaped(line, entry.methods[i].first);
    line += '=';
    line += std::to_string(entry.methods[i].second);
  }
  field(entry.file_sha256);
  line += '\t';
  for (size_t i = 0; i < entry.detail.size(); ++i) {
    if (i > 0) line += ';';
    AppendEscaped(line, entry.detail[i].first);
    line += '=';
    AppendEscaped(line, entry.detail[i].second);
  }
  field(entry.previous);
  return line;
}

}  // namespace

std::string JournalEntry::Detail(std::string_view key) const {
  for (const auto& [name, value] : detail) {
    // The first match wins; "" when the key is absent.
    if (name == key) return value;
  }
  return "";
}

Money JournalEntry::MethodAmount(std::string_view method) const {
  for (const auto& [name, value] : methods) {
    if (name == method) return value;
  }
  // 0 when the method is absent.
  return 0;
}

void AddNamed(NamedAmounts& amounts, const std::string& name, Money amount) {
  for (auto& [existing, value] : amounts) {
    if (existing == name) {
      value += amount;
      return;
    }
  }
  // A new name is appended, so names keep the order in which they were first seen.
  amounts.emplace_back(name, amount);
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  // The 32 digest bytes give 64 lower-case hex characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string FormatJournalLine(JournalEntry& entry) {
  std::string line = Body(entry);
  // The hash is stored in the entry so that callers can chain the next entry's previous hash to
  // it.
  entry.hash = Sha256Hex(line);
  line += '\t';
  line += entry.hash;
  return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  std::vector<std::string_view> fields = Split(line, '\t');
  // A line with a stray tab or a missing field fails here.
  if (fields.size() != kFieldCount) return std::nullopt;
  JournalEntry entry;
  long long amount = 0;
  if (!ParseInt64(fields[0], &entry.sequence) || !Unescape(fields[1], &entry.time) ||
      !Unescape(fields[2], &entry.computer) || !Unescape(fields[3], &entry.salesperson) ||
      !Unescape(fields[4], &entry.event) || !Unescape(fields[5], &entry.code) ||
      !ParseInt64(fields[6], &amount) ||
      !ParsePairs(fields[7], &entry.methods,
                  [](std::string_view text, Money* value) {
                    long long parsed = 0;
                    if (!ParseInt64(text, &parsed)) return false;
                    *value = parsed;
                    return true;
                  }) ||
      !Unescape(fields[8], &entry.file_sha256) ||
      !ParsePairs(
          fields[9], &entry.detail,
          [](std::string_view text, std::string* value) { return Unescape(text, value); }) ||
      !Unescape(fields[10], &entry.previous)) {
    return std::nullopt;
  }
  entry.amount = amount;
  // Taken as written, without checking it against the line.
  entry.hash = std::string(fields[11]);
  return entry;
}

bool HashMatches(std::string_view line) {
  size_t tab = line.rfind('\t');
  if (tab == std::string_view::npos) return false;
  // The hash covers everything before the last tab; a line without a tab fails.
  return Sha256Hex(line.substr(0, tab)) == line.substr(tab + 1);
}

}  // namespace zentil
