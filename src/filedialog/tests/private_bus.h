// A private session bus for one test (a dbus-daemon started here and
// stopped by its id), connections to it, and a connection that serves its
// objects on a thread of its own: the stand-in desktop services of the
// tests (the file dialog portal, the input-method framework) stand on it.
// Test code only; the test program defines TAVIX_DBUS_DAEMON, the daemon.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "src/dbus/bus.h"

extern char** environ;

namespace tavix::test {

class PrivateBus {
 public:
  PrivateBus() {
    namespace fs = std::filesystem;
    char templ[] = "/tmp/tavix-bus-XXXXXX";
    if (const char* made = ::mkdtemp(templ); made != nullptr) folder_ = made;
    if (folder_.empty()) return;
    const fs::path socket = folder_ / "socket";
    const fs::path config = folder_ / "bus.conf";
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << socket.string()
        << "</listen><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    const std::string config_arg = "--config-file=" + config.string();
    char* argv[] = {const_cast<char*>(TAVIX_DBUS_DAEMON), const_cast<char*>(config_arg.c_str()),
                    const_cast<char*>("--nofork"), nullptr};
    if (::posix_spawn(&pid_, TAVIX_DBUS_DAEMON, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    address_ = "unix:path=" + socket.string();
    for (int i = 0; i < 500 && pid_ > 0 && !fs::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  const std::string& address() const { return address_; }
  bool running() const { return pid_ > 0 && std::filesystem::exists(folder_ / "socket"); }

 private:
  std::filesystem::path folder_;
  std::string address_;
  pid_t pid_ = 0;
};

// A client connection to the bus at `address`; null when it fails.
using dbus::connect_to;

// A connection that `set_up` gives its objects and names (true when all
// went well), then serves on a thread of its own until destroyed; `turn`,
// when given, runs on that thread between messages (every 20 ms at most).
class ServedConnection {
 public:
  ServedConnection(const std::string& address, const std::function<bool(sd_bus*)>& set_up,
                   std::function<void(sd_bus*)> turn = {})
      : turn_(std::move(turn)) {
    bus_ = connect_to(address);
    if (bus_ == nullptr) return;
    ready_ = set_up(bus_);
    thread_ = std::thread([this] {
      while (!stop_) {
        if (turn_) turn_(bus_);
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        if (r == 0) sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~ServedConnection() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
  }
  ServedConnection(const ServedConnection&) = delete;
  ServedConnection& operator=(const ServedConnection&) = delete;
  bool ready() const { return ready_; }

 private:
  std::function<void(sd_bus*)> turn_;
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tavix::test
