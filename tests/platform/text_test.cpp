// Trim, the one blank-stripper every form and command line uses.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace zentil {
namespace {

TEST(TrimTest, StripsBlanksAtBothEndsOnly) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},         {"   ", ""},     {"a", "a"}, {"  a b  ", "a b"}, {"\t12.50\r\n", "12.50"},
      {"\v\fx\f", "x"}, {"a\tb", "a\tb"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(std::string_view(c.text)), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(Trim(std::string(c.text)), c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace zentil
