// The inventory link's settings (fields of Misc/Options), the option page's
// checks, and the web server settings of this computer. User-interface thread
// for the page; the loaders may run on the worker and server threads.
#ifndef ZENTIL_LINK_LINK_SETTINGS_H_
#define ZENTIL_LINK_LINK_SETTINGS_H_

#include <optional>
#include <string>

#include "platform/field_error.h"

namespace zentil {

inline constexpr char kClientEnabledField[] = "ClientEnabled";
inline constexpr char kClientAuthKeyField[] = "ClientAuthKey";
inline constexpr char kServerAddressField[] = "ServerAddress";
inline constexpr char kServerPortField[] = "ServerPort";
inline constexpr char kClientLocationField[] = "ClientLocation";
inline constexpr char kServerAuthKeyField[] = "ServerAuthKey";

// The time limits of the requests, in seconds. Tests shorten them through
// the settings they pass.
struct LinkTimeouts {
  int quantity = 20;   // the whole quantity request
  int connect = 10;    // opening the connection of a raw request
  int send = 20;       // sending a raw request
  int item_list = 60;  // the whole answer of the item list
  int locations = 10;  // the whole answer of the locations
};

struct LinkSettings {
  bool client_enabled = false;
  std::string client_auth_key;
  std::string server_address;
  int server_port = 0;
  std::string client_location;
  std::string server_auth_key;  // "" keeps the server side off
  LinkTimeouts timeouts;        // not stored
};
LinkSettings LoadLinkSettings(const std::string& folder);

// The option page as typed: the port is text until checked.
struct LinkPageForm {
  bool client_enabled = false;
  std::string client_auth_key;
  std::string server_address;
  std::string server_port;
  std::string client_location;
  bool server_enabled = false;
  std::string server_auth_key;
};
LinkPageForm LinkPageFromSettings(const LinkSettings& settings);
// The checks of the page in order (client side, then server side); nullopt
// when the page may be saved. `web_server_on` says whether this computer
// serves web requests at all.
std::optional<FieldError> CheckLinkPage(const LinkPageForm& form, bool web_server_on);
// Stores the page; an unchecked side has its keys stored empty. False when
// the record could not be written.
bool SaveLinkPage(const std::string& folder, const LinkPageForm& form);

// The web server of this computer, which answers the link requests of other
// copies: machine setting "WebServer" with `Enabled` (default 1), `Port`
// (default 1096) and `Address` to listen on (default every address).
struct WebServerSettings {
  bool enabled = true;
  int port = 1096;
  std::string address = "0.0.0.0";
};
WebServerSettings LoadWebServerSettings();

}  // namespace zentil

#endif  // ZENTIL_LINK_LINK_SETTINGS_H_
