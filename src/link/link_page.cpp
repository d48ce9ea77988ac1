/*
 * Runs the option page's three actions that reach the network: saving after the connection tests,
 * Update Now and Request Locations. Each one first runs CheckLinkPage and stores the form through
 * SaveLinkPage. The network work runs inside `run`, and its results come back through captured
 * locals that are read only after `run` returns. Update Now and Request Locations store the page
 * before any request, so a failed request still leaves the page stored.
 */
#include "link/link_page.h"

#include "link/link_client.h"

namespace zentil {
namespace {

constexpr char kTestTitle[] = "Item Synchronization Test";

// Checks and stores the page without the tests.
PageSaveResult CheckAndStore(const std::string& folder, const LinkPageForm& form,
                             bool web_server_on) {
  // When the checks refuse, `saved` keeps its default and `error` carries the refusal that the
  // callers pass on.
  PageSaveResult result;
  result.error = CheckLinkPage(form, web_server_on);
  if (!result.error) result.saved = SaveLinkPage(folder, form);
  return result;
}

// Builds the request settings from the form fields as typed, before anything is stored. std::atoi
// reads the port's leading digits and gives 0 when there are none, so "80x" gives 80 and "x" gives
// 0.
LinkSettings SettingsOf(const LinkPageForm& form) {
  LinkSettings settings;
  settings.client_enabled = form.client_enabled;
  settings.client_auth_key = form.client_auth_key;
  settings.server_address = form.server_address;
  settings.server_port = std::atoi(form.server_port.c_str());
  settings.client_location = form.client_location;
  return settings;
}

}  // namespace

// At most one prompt appears. The quantity test runs only after the item test passed, so if the
// item test fails the quantity error stays empty. Any answer other than index 0, "Save Settings",
// returns with `saved` left at its default.
PageSaveResult SaveLinkPageTested(const std::string& folder, const LinkPageForm& form,
                                  bool web_server_on, Prompter& prompter,
                                  const LinkWorkRunner& run) {
  PageSaveResult result;
  result.error = CheckLinkPage(form, web_server_on);
  if (result.error) return result;
  // With the client off, no test runs and the page is stored once the checks pass.
  if (form.client_enabled) {
    const LinkSettings settings = SettingsOf(form);
    std::string item_error, quantity_error;
    run(kTestTitle, [&] {
      item_error = TestItemLink(settings);
      if (item_error.empty()) quantity_error = TestQuantityLink(settings);
    });
    for (const auto& [title, error] :
         {std::pair<const char*, const std::string&>{"Connection Test Failed", item_error},
          {"Quantity Update Test Failed", quantity_error}}) {
      if (error.empty()) continue;
      int answer = prompter.Ask(title, error, {"Save Settings", "Edit Settings", "Open Help"},
                                PromptIcon::kWarning);
      if (answer != 0) return result;  // stays on the page, nothing stored
    }
  }
  result.saved = SaveLinkPage(folder, form);
  return result;
}

PageSaveResult UpdateLinkNow(const std::string& folder, const LinkPageForm& form,
                             bool web_server_on, Prompter& prompter, const LinkWorkRunner& run) {
  PageSaveResult result;
  if (prompter.Ask("Update Now",
                   "Updating now requires that these settings be saved first. Do you wish to "
                   "continue?",
                   {"Continue", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return result;
  }
  // A refusal or a failed store returns here, before any request is made.
  result = CheckAndStore(folder, form, web_server_on);
  if (!result.saved) return result;
  std::string error;
  // A fresh session with the default time limits and no cancel flag, so once started the run goes
  // to its end.
  run("Update Now", [&] {
    LinkSession session(folder);
    error = session.Run();
  });
  if (error.empty()) {
    prompter.Tell("Synchronization Success", "Update successful!", PromptIcon::kInformation);
  } else {
    prompter.Tell("Synchronization Error", error, PromptIcon::kError);
  }
  return result;
}

std::vector<std::string> RequestLinkLocations(const std::string& folder, const LinkPageForm& form,
                                              bool web_server_on, Prompter& prompter,
                                              const LinkWorkRunner& run,
                                              std::optional<FieldError>* refusal) {
  if (prompter.Ask("Request Locations",
                   "Requesting the location list requires that these settings be saved first. "
                   "Do you wish to continue?",
                   {"Send Request", "Cancel"}, PromptIcon::kQuestion) != 0) {
    return {};
  }
  // `*refusal` is written only when storing was refused, and only then.
  PageSaveResult saved = CheckAndStore(folder, form, web_server_on);
  if (!saved.saved) {
    *refusal = saved.error;
    return {};
  }
  LocationsAnswer answer;
  // The settings come from the form that was just stored.
  run("Sending request for location data...", [&] { answer = RequestLocations(SettingsOf(form)); });
  if (!answer.error.empty()) {
    prompter.Tell(answer.error_title, answer.error, PromptIcon::kError);
    return {};
  }
  return answer.names;
}

}  // namespace zentil
