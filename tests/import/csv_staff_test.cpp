// The CSV import of salespeople: matching by name, new salespeople's rights,
// fields written and left alone.
#include <string>
#include <vector>

#include "import/csv_import.h"
#include "import/csv_import_staff.h"
#include "people/staff.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_env.h"

namespace zentil {
namespace {

// A staff CSV import is run over a folder that already holds one member, to check how name
// matches, new rows and refused rows are handled.
class CsvStaffTest : public testing::ZentilTest {};

TEST_F(CsvStaffTest, MatchesNamesIgnoringCaseAndAddsTheOthersAsSalespeople) {
  const std::string folder = PrimaryDataFolder();
  // The stored member has administrator rights and a password hash, so the test can see that a
  // name match keeps both while the import rewrites the contact fields.
  Record existing;
  existing.NewWithKey(TablePath(folder, kStaffTable), "7");
  existing.SetText(kStaffFirstNameField, "John");
  existing.SetText(kStaffLastNameField, "Smith");
  existing.SetText(kStaffPhone2Field, "old phone 2");
  existing.SetText(kStaffPasswordHashField, "pbkdf2-sha256$1$salt$hash");
  existing.SetInt(kStaffPrivilegesField, kAdministratorLevel);
  ASSERT_TRUE(existing.Flush().ok());
  existing.Close();

  std::string path = root() + "/team.csv";
  // Row 2 matches the stored member despite its case and blanks, row 3 is new, and rows 4 and 5
  // lack a first or a last name; rows are counted with the header as row 1, which gives the
  // numbers 0004 and 0005 in the result lines.
  testing::WriteFile(path,
                     "Surname,Given,Tel,Mail,Notes\n"
                     " SMITH , john ,555-1234,not an address,Head cook\n"
                     "Lee,Ann,,,\n"
                     ",Bob,1,,\n"
                     "Lee\n");
  // Each setup step is expected to return a false value, so any error it reports stops the test
  // before the import runs.
  CsvImportState state(StaffImporterInfo());
  ASSERT_FALSE(state.ChooseFile(path));
  ASSERT_FALSE(state.Assign(kStaffCsvLastName, 0));
  ASSERT_FALSE(state.Assign(kStaffCsvFirstName, 1));
  ASSERT_FALSE(state.Assign(kStaffCsvPhone, 2));
  ASSERT_FALSE(state.Assign(kStaffCsvEmail, 3));
  ASSERT_FALSE(state.Assign(kStaffCsvAdditionalInfo, 4));
  ASSERT_FALSE(state.CheckForImport("2"));
  StaffCsvImporter importer(folder);
  state.Run(importer);
  EXPECT_EQ(state.ResultLines(),
            (std::vector<std::string>{"2 successful imports", "2 failed imports",
                                      "Row #0004: Please provide a full name.",
                                      "Row #0005: Please provide a full name."}));

  // Only two members exist afterwards: the matched member was rewritten under its key 7 rather
  // than added again, and Ann was added.
  std::vector<StaffMember> all = AllStaff(folder);
  ASSERT_EQ(all.size(), 2u);
  StaffMember john;
  ASSERT_TRUE(LoadStaffMember(folder, "7", &john));
  // Names are stored as the file wrote them after trimming, so a case-insensitive match also
  // changes the stored case.
  EXPECT_EQ(john.first_name, "john");
  EXPECT_EQ(john.last_name, "SMITH");
  EXPECT_EQ(john.phone, "555-1234");
  EXPECT_EQ(john.phone2, "") << "a column not imported is written empty";
  EXPECT_EQ(john.email, "not an address") << "imported addresses are not checked";
  EXPECT_EQ(john.additional_info, "Head cook");
  // A match leaves the privilege level and the password in place.
  EXPECT_EQ(john.privileges, kAdministratorLevel);
  EXPECT_TRUE(john.has_password);

  std::string ann_key = FindStaffByName(folder, "ann", "lee");
  StaffMember ann;
  ASSERT_TRUE(LoadStaffMember(folder, ann_key, &ann));
  // A member added by the import gets salesperson level and no password.
  EXPECT_EQ(ann.privileges, kSalespersonLevel);
  EXPECT_FALSE(ann.has_password);
}

}  // namespace
}  // namespace zentil
