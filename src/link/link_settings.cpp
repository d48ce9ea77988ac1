/*
 * Reads and writes the inventory link fields of a business's Misc/Options record, converts them to
 * and from the option page form with its checks, and reads the machine's web server settings. Port
 * text goes through ParsePort both when checked and when saved. A port that passed CheckLinkPage
 * is stored as that number. An empty or invalid port is stored as 0, which LinkPageFromSettings
 * shows again as an empty box.
 */
#include "link/link_settings.h"

#include <charconv>

#include "store/record.h"
#include "store/settings_store.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kPortHint[] =
    "port number used by the master program to accept web connections. By default, "
    "Bodrell uses port 1097 and Zentil uses port 1096.";

// A whole number from 1 to 65535, nothing else.
std::optional<int> ParsePort(const std::string& text) {
  int port = 0;
  // from_chars takes no sign or spaces, and the end check rejects trailing text: "80" gives 80,
  // while " 80", "+80", "80x", "0" and "65536" all give nullopt.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

}  // namespace

LinkSettings LoadLinkSettings(const std::string& folder) {
  LinkSettings settings;
  Record options;
  // With no record yet, every field keeps its default, so the client is off and both keys are
  // empty.
  if (!options.Open(TablePath(folder, kMiscTable), kOptionsRecord)) return settings;
  settings.client_enabled = options.GetInt(kClientEnabledField) != 0;
  settings.client_auth_key = options.GetText(kClientAuthKeyField);
  settings.server_address = options.GetText(kServerAddressField);
  // Only the low 16 bits of the stored number are kept.
  settings.server_port = options.GetInt(kServerPortField) & 0xFFFF;
  settings.client_location = options.GetText(kClientLocationField);
  settings.server_auth_key = options.GetText(kServerAuthKeyField);
  return settings;
}

LinkPageForm LinkPageFromSettings(const LinkSettings& settings) {
  LinkPageForm form;
  form.client_enabled = settings.client_enabled;
  form.client_auth_key = settings.client_auth_key;
  form.server_address = settings.server_address;
  form.server_port = settings.server_port == 0 ? "" : std::to_string(settings.server_port);
  form.client_location = settings.client_location;
  // The server checkbox has no field of its own; a non-empty key is what marks the server side as
  // on.
  form.server_enabled = !settings.server_auth_key.empty();
  form.server_auth_key = settings.server_auth_key;
  return form;
}

std::optional<FieldError> CheckLinkPage(const LinkPageForm& form, bool web_server_on) {
  // Only the first failing check is returned, client side before server side, so the page shows
  // one error at a time.
  if (form.client_enabled) {
    if (form.client_auth_key.empty()) {
      return FieldError{kClientAuthKeyField, "",
                        "Please enter an Access Authentication Code for connecting to Bodrell or "
                        "Zentil."};
    }
    if (form.server_address.empty()) {
      return FieldError{kServerAddressField, "",
                        "Please enter the server address or IP for connecting to Bodrell or "
                        "Zentil."};
    }
    // Empty is tested before validity so that an empty box gets its own message.
    if (form.server_port.empty()) {
      return FieldError{kServerPortField, "", std::string("Please enter the ") + kPortHint};
    }
    if (!ParsePort(form.server_port)) {
      return FieldError{kServerPortField, "", std::string("Please enter a valid ") + kPortHint};
    }
  }
  if (form.server_enabled) {
    if (form.server_auth_key.empty()) {
      return FieldError{kServerAuthKeyField, "",
                        "Please enter an Access Authentication Code for accepting connections "
                        "from other instances of Zentil."};
    }
    if (!web_server_on) {
      return FieldError{kServerAuthKeyField, "Web Access Required",
                        "Web Access must be enabled for Zentil to function as server for other "
                        "instances of Zentil."};
    }
  }
  return std::nullopt;
}

bool SaveLinkPage(const std::string& folder, const LinkPageForm& form) {
  Record options;
  options.OpenOrNew(TablePath(folder, kMiscTable), kOptionsRecord);
  options.SetInt(kClientEnabledField, form.client_enabled ? 1 : 0);
  // The key of a side that is off is blanked, so server_auth_key is empty exactly when the server
  // side is off, which is what LinkService tests.
  options.SetText(kClientAuthKeyField, form.client_enabled ? form.client_auth_key : "");
  options.SetText(kServerAddressField, form.server_address);
  options.SetInt(kServerPortField, ParsePort(form.server_port).value_or(0));
  options.SetText(kClientLocationField, form.client_location);
  options.SetText(kServerAuthKeyField, form.server_enabled ? form.server_auth_key : "");
  return options.Flush().ok();
}

WebServerSettings LoadWebServerSettings() {
  SettingsStore machine = MachineSettings();
  WebServerSettings settings;
  settings.enabled = machine.GetInt("WebServer", "Enabled", 1) != 0;
  int port = machine.GetInt("WebServer", "Port", 1096);
  // A stored port outside 1 to 65535 falls back to 1096; for example, 0 or 70000 both give 1096.
  settings.port = port >= 1 && port <= 65535 ? port : 1096;
  settings.address = machine.GetText("WebServer", "Address", "0.0.0.0");
  return settings;
}

}  // namespace zentil
