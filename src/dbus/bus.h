// Opening a client connection to a D-Bus bus: the user's session bus, or
// one at an address a caller found (a framework's own bus, a test's).
#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace tavix::dbus {

// A started client connection to the bus at `address` ("unix:path=..."),
// owned by the caller; null when it cannot be made.
sd_bus* connect_to(const std::string& address);

// The bus at `address`, or the user's session bus when `address` is empty;
// null when it cannot be opened.
sd_bus* connect_session(const std::string& address);

}  // namespace tavix::dbus
