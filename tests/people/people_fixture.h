// A data folder with salespeople written straight into the Staff table, for
// the people tests. Hashes use few iterations so the tests stay quick.
#ifndef ZENTIL_TESTS_PEOPLE_PEOPLE_FIXTURE_H_
#define ZENTIL_TESTS_PEOPLE_PEOPLE_FIXTURE_H_

#include <string>
#include <vector>

#include "people/mail_sender.h"
#include "people/password.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_business.h"
#include "support/test_env.h"

namespace zentil::testing {

class PeopleTest : public ZentilTest {
 protected:
  // The base SetUp runs first so the data folder exists before quick hashing is set up in it.
  void SetUp() override {
    ZentilTest::SetUp();
    UseQuickPasswordHashes(data_folder());
  }
  void TearDown() override { ZentilTest::TearDown(); }

  std::string staff_table() const { return TablePath(data_folder(), kStaffTable); }

  // A new Staff record; returns its key.
  std::string AddStaff(const std::string& first, const std::string& last, int level,
                       const std::string& password = "", bool root = false,
                       const std::string& email = "", const std::string& phone = "") {
    Record r;
    r.New(staff_table());
    r.SetText(kStaffFirstNameField, first);
    r.SetText(kStaffLastNameField, last);
    r.SetInt(kStaffPrivilegesField, level);
    // The optional fields are written only when given, so tests can build records that lack them.
    if (root) r.SetText(kStaffRootField, "1");
    if (!email.empty()) r.SetText(kStaffEmailField, email);
    if (!phone.empty()) r.SetText(kStaffPhoneField, phone);
    // An empty password leaves the record with no password field at all.
    SetStaffPassword(r, password, kMinPasswordHashIterations);
    // Flush writes the record so the key refers to a file that other calls can read.
    r.Flush();
    return r.key();
  }

  // A Staff record whose password is still in the older enciphered field.
  std::string AddLegacyStaff(const std::string& first, const std::string& last,
                             const std::string& password) {
    Record r;
    r.New(staff_table());
    r.SetText(kStaffFirstNameField, first);
    r.SetText(kStaffLastNameField, last);
    r.SetInt(kStaffPrivilegesField, kSalespersonLevel);
    // SetSecureText stores the password in the older enciphered form, which CheckStaffPassword
    // accepts once and then replaces with a hash.
    r.SetSecureText(kStaffLegacyPasswordField, password);
    r.Flush();
    return r.key();
  }

  std::string StaffFile(const std::string& key) const {
    // Returns the raw record file, so tests can search the stored text.
    return ReadFile(RecordPath(staff_table(), key));
  }
};

// Keeps every mail passed to Send, whether or not the send is reported as successful. succeed sets
// Send's result, and unseen sets DeliversUnseen's.
class RecordingMailSender : public MailSender {
 public:
  bool Send(const OutgoingMail& mail) override {
    sent.push_back(mail);
    return succeed;
  }
  bool DeliversUnseen() const override { return unseen; }
  std::vector<OutgoingMail> sent;
  bool succeed = true;
  bool unseen = true;
};

// Records every address and number it is given. OpenNewMessage returns succeed, while Dial always
// returns true.
class RecordingLauncher : public MailClientLauncher, public PhoneDialer {
 public:
  bool OpenNewMessage(const std::string& address) override {
    opened.push_back(address);
    return succeed;
  }
  bool Dial(const std::string& number) override {
    dialled.push_back(number);
    return true;
  }
  std::vector<std::string> opened;
  std::vector<std::string> dialled;
  bool succeed = true;
};

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_PEOPLE_PEOPLE_FIXTURE_H_
