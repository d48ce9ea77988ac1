/*
 * Lays closing and drawer slips out as fixed-width lines for the 80 mm roll and turns them into
 * printer commands.
 */
#include "closing/roll_text.h"

#include "printers/escpos_code_page.h"
#include "printers/escpos_receipt.h"

namespace zentil {
namespace {

// The roll of the closing slips: 80 mm paper.
constexpr double kRollWidthInches = 3.15;

}  // namespace

RollText::RollText(bool font_b) : columns_(EscPosLayoutFor(kRollWidthInches, font_b).columns) {}

void RollText::Title(const std::string& text) {
  size_t width = CharCount(text);
  // The title is centred, rounding down: 10 characters on 42 columns get 16 spaces.
  size_t pad = width < static_cast<size_t>(columns_) ? (columns_ - width) / 2 : 0;
  lines_.push_back(std::string(pad, ' ') + text);
  Rule();
}

void RollText::Row(const std::string& label, const std::string& value) {
  size_t used = CharCount(label) + CharCount(value);
  // A row fits only with at least one space between label and value; otherwise the value is
  // right-aligned on the next line.
  if (used + 1 <= static_cast<size_t>(columns_)) {
    lines_.push_back(label + std::string(columns_ - used, ' ') + value);
  } else {
    lines_.push_back(label);
    size_t width = CharCount(value);
    lines_.push_back(
        std::string(width < static_cast<size_t>(columns_) ? columns_ - width : 0, ' ') + value);
  }
}

void RollText::Rule() { lines_.push_back(std::string(columns_, '-')); }

std::string RollText::Bytes(bool drawer_pulse) const {
  std::string out = kEscPosInitialize;
  if (drawer_pulse) out += EscPosDrawerPulse();
  int page = -1;
  for (const std::string& line : lines_) {
    // The code page starts unknown; a line it cannot encode is sent as ASCII, with '?' for every
    // other byte.
    if (!EncodeEscPosText(line, &page, &out)) {
      for (char c : line) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    out += '\n';
  }
  out += "\n\n\n";
  out += kEscPosCut;
  return out;
}

}  // namespace zentil
