// A slip of label/value lines laid out for a roll printer's width and turned
// into printer commands. Plain data; one thread at a time.
#ifndef ZENTIL_CLOSING_ROLL_TEXT_H_
#define ZENTIL_CLOSING_ROLL_TEXT_H_

#include <string>
#include <vector>

namespace zentil {

class RollText {
 public:
  explicit RollText(bool font_b = false);
  void Title(const std::string& text);
  // The label on the left, the value on the right (on a line of its own
  // when both do not fit).
  void Row(const std::string& label, const std::string& value);
  void Rule();
  const std::vector<std::string>& lines() const { return lines_; }
  // Initialise, the drawer pulse when asked, the lines, feed and cut.
  std::string Bytes(bool drawer_pulse) const;

 private:
  int columns_;
  std::vector<std::string> lines_;
};

}  // namespace zentil

#endif  // ZENTIL_CLOSING_ROLL_TEXT_H_
