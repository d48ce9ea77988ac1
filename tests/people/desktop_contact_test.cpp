#include "people/desktop_contact.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/test_env.h"

namespace zentil::testing {
namespace {

// Stand-in xdg-email and xdg-open scripts first on PATH, writing one argument a line.
class DesktopContactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const char* name : {"xdg-email", "xdg-open"}) {
      const std::string script = dir_.Sub(name);
      WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                            dir_.Sub("calls") + "\"\nexit 0\n");
      // The scripts must be executable to be found and run through PATH.
      chmod(script.c_str(), 0700);
    }
    setenv("PATH", (dir_.path() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
  std::string Calls() {
    struct stat st;
    // No calls file means no script ran, so the result is empty.
    return stat(dir_.Sub("calls").c_str(), &st) == 0 ? ReadFile(dir_.Sub("calls")) : "";
  }

  TempDir dir_;
  std::string old_path_;
};

TEST_F(DesktopContactTest, MailClientGetsEachCheckedAddressAsOneArgument) {
  XdgMailClientLauncher launcher;
  // A comma-separated list is split into one argument per address.
  EXPECT_TRUE(launcher.OpenNewMessage("a@b.com, c@d.org"));
  // Any rejected address fails the whole call and runs nothing, so only the first call appears in
  // Calls.
  EXPECT_FALSE(launcher.OpenNewMessage("--help"));
  EXPECT_FALSE(launcher.OpenNewMessage("a@b.com -x@evil.example"));
  EXPECT_FALSE(launcher.OpenNewMessage("a@b.com; rm -rf ~"));
  EXPECT_EQ(Calls(), "a@b.com\nc@d.org\n");
}

TEST_F(DesktopContactTest, DialerOpensATelLink) {
  XdgPhoneDialer dialer;
  EXPECT_TRUE(dialer.Dial("+1 (555) 123-4567 #9"));
  EXPECT_FALSE(dialer.Dial("call me"));
  // Spaces and parentheses collapse into single hyphens, and # is percent-encoded as %23.
  EXPECT_EQ(Calls(), "tel:+1-555-123-4567-%239\n");
}

TEST(RunHelperTest, MissingProgramFails) {
  // The result follows the exit status, and a program that cannot be found counts as a failure.
  EXPECT_FALSE(RunHelper("zentil-no-such-helper", {}));
  EXPECT_TRUE(RunHelper("true", {}));
  EXPECT_FALSE(RunHelper("false", {}));
}

}  // namespace
}  // namespace zentil::testing
