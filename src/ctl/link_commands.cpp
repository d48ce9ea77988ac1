/*
 * Runs one of the inventory link commands, using the stored link settings of one business. Every
 * command first refuses any extra words and stops when the business has the link client turned
 * off. "link-update" runs a LinkSession and prints what it did before it reports any error.
 * "link-test" runs the item test and then the quantity test, and stops at the first one that
 * fails. Any other command name requests the locations and prints one name per line.
 */
#include "ctl/link_commands.h"

#include "link/link_client.h"
#include "link/link_settings.h"

namespace zentil {

int RunLinkCommand(const std::string& command, const std::string& folder,
                   const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Every failure goes through this, so each one is written to `err` with the command name in
  // front and gives exit code 1.
  auto fail = [&](const std::string& text) {
    std::fprintf(err, "zentilctl: %s: %s\n", command.c_str(), text.c_str());
    return 1;
  };
  if (!args.empty()) return fail("takes no arguments");
  const LinkSettings settings = LoadLinkSettings(folder);
  if (!settings.client_enabled) return fail("the inventory link client is off in this business");

  if (command == "link-update") {
    // "Update Now": the queue first, then the item list.
    LinkSession session(folder);
    std::string error = session.Run();
    std::fprintf(out, "Stock changes delivered: %d\n", session.delivered());
    // The counts are printed even when Run failed, so a partial update still shows its progress;
    // the applied figures only appear when the session has them.
    if (const auto& applied = session.applied()) {
      std::fprintf(out, "Items created: %d, updated: %d, removed: %d, skipped: %d\n",
                   applied->created, applied->updated, applied->removed, applied->skipped);
    }
    if (!error.empty()) return fail(error);
    std::fprintf(out, "Update successful!\n");
    return 0;
  }
  if (command == "link-test") {
    std::string item_error = TestItemLink(settings);
    if (!item_error.empty()) return fail("Connection Test Failed: " + item_error);
    std::string quantity_error = TestQuantityLink(settings);
    if (!quantity_error.empty()) return fail("Quantity Update Test Failed: " + quantity_error);
    std::fprintf(out, "Connection test successful.\n");
    return 0;
  }
  // Any command name other than the two above ends up here.
  LocationsAnswer answer = RequestLocations(settings);
  if (!answer.error.empty()) return fail(answer.error_title + ": " + answer.error);
  for (const std::string& name : answer.names) std::fprintf(out, "%s\n", name.c_str());
  return 0;
}

}  // namespace zentil
