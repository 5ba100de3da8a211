/*
 * Finds the address of IBus's bus from a snapshot of the process's surroundings. The environment
 * is read once into an Environment, and the later steps work from that value, so they can be given
 * other values without touching the process. An address set there wins; otherwise the display,
 * machine id and configuration folder make a file path, and that file's text is searched. A
 * missing piece at any step ends in nullopt.
 */
#include "src/ime/detail/address.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/text/split.h"

namespace tavix::ime {

namespace {

// A file that cannot be opened gives an empty string, the same as an empty first line; of_process
// relies on that to try its second path.
std::string first_line_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

Environment Environment::of_process() {
  Environment e;
  e.ibus_address = env_or_empty("IBUS_ADDRESS");
  // An empty variable counts as unset. With neither variable set config_home stays empty, and
  // ibus_address_file then gives none.
  if (const std::string config = env_or_empty("XDG_CONFIG_HOME"); !config.empty())
    e.config_home = config;
  else if (const std::string home = env_or_empty("HOME"); !home.empty())
    e.config_home = std::filesystem::path(home) / ".config";
  e.machine_id = first_line_of("/var/lib/dbus/machine-id");
  if (e.machine_id.empty()) e.machine_id = first_line_of("/etc/machine-id");
  e.display = env_or_empty("DISPLAY");
  e.session_bus_address = env_or_empty("DBUS_SESSION_BUS_ADDRESS");
  return e;
}

std::optional<std::filesystem::path> ibus_address_file(const Environment& environment) {
  const std::string& display = environment.display;
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos || environment.machine_id.empty() || environment.config_home.empty())
    return std::nullopt;
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  // "localhost:10.0" gives host "localhost" and number "10".
  if (const std::size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
  // Both parts go into a single file name, so a slash in either would turn it into further
  // folders.
  if (number.empty() || number.find('/') != std::string::npos || host.find('/') != std::string::npos)
    return std::nullopt;
  if (host.empty()) host = "unix";
  return environment.config_home / "ibus" / "bus" / (environment.machine_id + "-" + host + "-" + number);
}

std::optional<std::string> address_in_file(std::string_view contents) {
  constexpr std::string_view kKey = "IBUS_ADDRESS=";
  // A line with the key but nothing after it is passed over, and the search goes on.
  for (const std::string_view line : text_lines(contents))
    if (line.starts_with(kKey) && line.size() > kKey.size()) return std::string(line.substr(kKey.size()));
  return std::nullopt;
}

std::optional<std::string> ibus_address(const Environment& environment) {
  if (!environment.ibus_address.empty()) return environment.ibus_address;
  const std::optional<std::filesystem::path> file = ibus_address_file(environment);
  if (!file) return std::nullopt;
  std::ifstream in(*file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return address_in_file(text.str());
}

}  // namespace tavix::ime
