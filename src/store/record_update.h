// Changing one stored record from reading to writing under its exclusive lock.
// A plain save merges field by field, so two tills that each add to a value
// read before the other's save would lose one change; values that are adjusted
// rather than set (a gift card's balance) change through UpdateRecord instead.
// Any thread; processes sharing the folder are serialised by the lock.
#ifndef ZENTIL_STORE_RECORD_UPDATE_H_
#define ZENTIL_STORE_RECORD_UPDATE_H_

#include <functional>
#include <string>

#include "store/record.h"

namespace zentil {

// Loads <directory>/<key>.dat into an unbound record while holding the file's
// exclusive lock, lets `change` look at it and change it, and writes the result
// before the lock is released. `change` returns false to leave the file as it
// was. False when the record does not exist, cannot be locked within the
// usual budget, `change` declined, or the write failed.
bool UpdateRecord(const std::string& directory, const std::string& key,
                  const std::function<bool(Record& record)>& change);

}  // namespace zentil

#endif  // ZENTIL_STORE_RECORD_UPDATE_H_
