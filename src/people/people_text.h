// Small text helpers shared by the people code: letter-case folding of A-Z and
// the lookups it is used for. Internal to src/people and the gift cards.
#ifndef ZENTIL_PEOPLE_PEOPLE_TEXT_H_
#define ZENTIL_PEOPLE_PEOPLE_TEXT_H_

#include <string>
#include <string_view>

namespace zentil::people_internal {

// A-Z lowered, every other byte kept (UTF-8 sequences pass through).
std::string LowerAscii(std::string_view text);
// Equal when only the letter case of A-Z differs.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A three-way comparison ignoring the case of A-Z.
int CompareIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zentil::people_internal

#endif  // ZENTIL_PEOPLE_PEOPLE_TEXT_H_
