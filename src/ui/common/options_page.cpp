/*
 * Looks up the control a field names, falling back to the page itself.
 */
#include "ui/common/options_page.h"

namespace zentil {

QWidget* OptionsPage::Control(const std::string& field) const {
  auto it = controls_.find(field);
  return it != controls_.end() ? it->second : const_cast<OptionsPage*>(this);
}

}  // namespace zentil
