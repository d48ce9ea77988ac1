/*
 * Builds a sample salesperson's Staff fields on an unbound record, then stores them as a new Staff
 * record with a hashed password and returns the new key.
 */
#include "sample/sample_staff.h"

#include "people/password.h"
#include "sample/field_list.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {

std::vector<RecordField> StaffFields(const SampleStaff& staff) {
  Record record;  // unbound: only a field list
  record.SetText(kStaffFirstNameField, staff.first_name);
  record.SetText(kStaffLastNameField, staff.last_name);
  record.SetInt(kStaffPrivilegesField, staff.privileges);
  if (staff.root) record.SetText(kStaffRootField, "1");
  return FieldListOf(record);
}

std::string StoreNewStaff(const std::string& folder, const SampleStaff& staff,
                          std::string_view password) {
  Record record;
  record.New(TablePath(folder, kStaffTable));
  SetFields(record, StaffFields(staff));
  // A failed password hash returns before the flush. The caller gets the same empty key as for a
  // failed write.
  if (!SetStaffPassword(record, password, PasswordHashIterations(folder))) return "";
  if (!record.Flush().ok()) return "";
  return record.key();
}

}  // namespace zentil
