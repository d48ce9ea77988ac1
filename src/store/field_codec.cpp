#include "store/field_codec.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf16.h"

namespace zentil {
namespace {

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
  size_t i = 0;
  while (i < text.size()) {
    // A run of plain bytes goes in one copy.
    size_t plain = i;
    while (plain < text.size() && kPlain.plain[static_cast<unsigned char>(text[plain])]) ++plain;
    out->append(text.data() + i, plain - i);
    if (plain == text.size()) break;
    const unsigned char b = static_cast<unsigned char>(text[plain]);
    const char escaped[3] = {'%', kHex[b >> 4], kHex[b & 15]};
    out->append(escaped, 3);
    i = plain + 1;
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

}  // namespace

// Each pair with a non-empty name becomes a field.
void DecodeFieldsInto(std::string_view text, std::vector<RecordField>* out, size_t start) {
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

std::vector<RecordField> DecodeFields(std::string_view text) {
  std::vector<RecordField> fields;
  DecodeFieldsInto(text, &fields);
  return fields;
}

}  // namespace zentil
