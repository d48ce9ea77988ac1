/*
 * Finds how much of a text fits a width on a Surface and cuts text into lines. FitText
 * binary-searches over character counts, so it measures only prefixes that end on whole UTF-8
 * characters. It then cuts the fit at the first line end or back to the last space. WrapText calls
 * it until the text is used up, and each pass takes at least one character, so the loop ends.
 */
#include "pdf/text_fit.h"

#include "platform/win_ansi.h"

namespace zentil {

size_t FitText(Surface& surface, std::string_view text, double max_width, bool whole_words) {
  // Byte offsets of character ends, so the search runs over characters.
  std::vector<size_t> ends;
  for (size_t pos = 0; pos < text.size();) {
    pos += Utf8CharLength(text.substr(pos));
    ends.push_back(pos);
  }
  if (ends.empty()) return 0;
  size_t count;
  if (surface.MeasureText(text) <= max_width) {
    count = ends.size();
  } else {
    // Searching counts rather than bytes keeps every measured prefix on a character boundary. E.g.
    // with 4 characters of which 2 fit: middle 2 fits (low 2), then middle 3 does not (high 3), so
    // count is 2.
    size_t low = 0, high = ends.size();  // low fits, high does not
    while (high - low > 1) {
      size_t middle = (low + high) / 2;
      if (surface.MeasureText(text.substr(0, ends[middle - 1])) <= max_width) {
        low = middle;
      } else {
        high = middle;
      }
    }
    count = low;
    if (count == 0) return 0;
  }
  size_t length = ends[count - 1];
  std::string_view candidate = text.substr(0, length);
  size_t line_end = candidate.find_first_of("\r\n");
  if (line_end != std::string_view::npos) {
    size_t after = line_end + 1;
    // A following CR or LF that differs from the first is taken too, so CR LF or LF CR counts as
    // one break, while LF LF stays two breaks.
    if (after < text.size() && (text[after] == '\r' || text[after] == '\n') &&
        text[after] != text[line_end]) {
      ++after;
    }
    return after;
  }
  if (length < text.size() && candidate.back() != ' ') {
    size_t space = candidate.rfind(' ');
    if (space != std::string_view::npos) return space + 1;
    return whole_words ? 0 : length;
  }
  return length;
}

std::vector<std::string> WrapText(Surface& surface, std::string_view text, double max_width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t taken = FitText(surface, text, max_width, true);
    if (taken == 0) taken = FitText(surface, text, max_width, false);
    if (taken == 0) taken = Utf8CharLength(text);  // not one character fits: draw it anyway
    std::string_view line = text.substr(0, taken);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    text.remove_prefix(taken);
  }
  return lines;
}

}  // namespace zentil
