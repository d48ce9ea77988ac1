// A salesperson of a sample shop (tests, benchmarks, screenshots): its Staff
// fields and storing it as a new record. One thread at a time.
#ifndef ZENTIL_SAMPLE_SAMPLE_STAFF_H_
#define ZENTIL_SAMPLE_SAMPLE_STAFF_H_

#include <string>
#include <string_view>
#include <vector>

#include "people/staff.h"
#include "store/field_codec.h"

namespace zentil {

struct SampleStaff {
  std::string first_name;
  std::string last_name;
  int privileges = kSalespersonLevel;
  bool root = false;  // the protected Root account
};

// FirstName, LastName, Privileges and, for the Root account, Root.
std::vector<RecordField> StaffFields(const SampleStaff& staff);

// Stores `staff` as a new Staff record of `folder` under the next free key,
// with `password` hashed as the folder's settings ask (none when empty).
// Returns the key, "" when the write failed.
std::string StoreNewStaff(const std::string& folder, const SampleStaff& staff,
                          std::string_view password = "");

}  // namespace zentil

#endif  // ZENTIL_SAMPLE_SAMPLE_STAFF_H_
