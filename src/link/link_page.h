// The "Inventory Link" option page's operations: saving with the connection
// tests, "Update Now" and "Request Locations". Questions go through the
// prompter; the network work runs through `run`, which the desktop puts
// behind a progress window on another thread. User-interface thread.
#ifndef ZENTIL_LINK_LINK_PAGE_H_
#define ZENTIL_LINK_LINK_PAGE_H_

#include <functional>
#include <string>
#include <vector>

#include "link/link_settings.h"
#include "money/options_pages.h"
#include "platform/prompter.h"

namespace zentil {

// Runs `work` to the end (on another thread, behind a window titled `title`).
using LinkWorkRunner =
    std::function<void(const std::string& title, const std::function<void()>& work)>;

// The checks, then with the client on both tests ("Item Synchronization
// Test"); a failed test asks "Save Settings" / "Edit Settings" / "Open Help"
// and only "Save Settings" goes on to store the page.
PageSaveResult SaveLinkPageTested(const std::string& folder, const LinkPageForm& form,
                                  bool web_server_on, Prompter& prompter,
                                  const LinkWorkRunner& run);

// "Update Now": asks to save, saves, runs the stock queue and the item
// download once and reports. The page's refusal when saving was refused.
PageSaveResult UpdateLinkNow(const std::string& folder, const LinkPageForm& form,
                             bool web_server_on, Prompter& prompter, const LinkWorkRunner& run);

// "Request Locations": asks to save, saves and asks the master. The names to
// choose from; empty when the request failed (the user was told) or was
// cancelled. `refusal` receives the page's refusal when saving was refused.
std::vector<std::string> RequestLinkLocations(const std::string& folder, const LinkPageForm& form,
                                              bool web_server_on, Prompter& prompter,
                                              const LinkWorkRunner& run,
                                              std::optional<FieldError>* refusal);

}  // namespace zentil

#endif  // ZENTIL_LINK_LINK_PAGE_H_
