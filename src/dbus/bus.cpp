#include "src/dbus/bus.h"

namespace tavix::dbus {

sd_bus* connect_to(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

sd_bus* connect_session(const std::string& address) {
  if (!address.empty()) return connect_to(address);
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  return bus;
}

}  // namespace tavix::dbus
