// A stand-in input-method framework for tests: a private bus (a
// dbus-daemon started and stopped by its id) and a service on it that
// serves the IBus interface (IBus's own name, or the portal name Fcitx 5
// and IBus's portal use on the session bus) with a scripted input
// context. Test code only; needs TAVIX_DBUS_DAEMON, the daemon's path.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavix::ime::test {

inline int& next_bus() {
  static int n = 0;
  return n;
}

// A private bus for one test, started here and stopped by its id.
class TestBus {
 public:
  TestBus() {
    folder_ = std::filesystem::temp_directory_path() / ("tavix-ime-bus-" + std::to_string(::getpid()) + "-" + std::to_string(next_bus()++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::filesystem::path socket = folder_ / "socket";
    const std::filesystem::path config = folder_ / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << socket.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    const std::string config_arg = "--config-file=" + config.string();
    char* argv[] = {const_cast<char*>(TAVIX_DBUS_DAEMON), const_cast<char*>(config_arg.c_str()),
                    const_cast<char*>("--nofork"), nullptr};
    if (::posix_spawn(&pid_, TAVIX_DBUS_DAEMON, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    address_ = "unix:path=" + socket.string();
    for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~TestBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }
  const std::string& address() const { return address_; }
  bool running() const { return pid_ > 0 && std::filesystem::exists(folder_ / "socket"); }

 private:
  std::filesystem::path folder_;
  std::string address_;
  pid_t pid_ = 0;
};

inline sd_bus* connect_to(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

inline constexpr const char* kContext = "/org/freedesktop/IBus/InputContext_7";
inline constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";

// An IBusText in a variant: (name, attachments, text, attribute list).
inline int append_text(sd_bus_message* m, const std::string& text) {
  int r = sd_bus_message_open_container(m, 'v', "(sa{sv}sv)");
  if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa{sv}sv");
  if (r >= 0) r = sd_bus_message_append(m, "s", "IBusText");
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_append(m, "s", text.c_str());
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(sa{sv}av)");
  if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa{sv}av");
  if (r >= 0) r = sd_bus_message_append(m, "s", "IBusAttrList");
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
  for (int i = 0; i < 5 && r >= 0; ++i) r = sd_bus_message_close_container(m);
  return r;
}

inline void emit(sd_bus* bus, const char* member, const std::optional<std::string>& text, bool preedit_args = false) {
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_signal(bus, &m, kContext, kContextInterface, member);
  if (r >= 0 && text) r = append_text(m, *text);
  if (r >= 0 && preedit_args) r = sd_bus_message_append(m, "ub", std::uint32_t(text ? text->size() : 0), 1);
  if (r >= 0) sd_bus_send(bus, m, nullptr);
  sd_bus_message_unref(m);
}

// What the stand-in framework was told, and what it does: "n" and "i"
// compose (the composition grows), the space commits "你" and ends the
// composition, other keys are left to the window.
struct Record {
  std::mutex mutex;
  std::string client_name;
  std::vector<std::array<std::uint32_t, 3>> keys;
  std::vector<std::string> calls;
  std::optional<std::array<int, 4>> location;
  std::uint32_t capabilities = 0;
  std::string composing;
  std::atomic<bool> commit_later{false};
};

inline int on_create(sd_bus_message* m, void* data, sd_bus_error*) {
  auto& rec = *static_cast<Record*>(data);
  const char* name = nullptr;
  sd_bus_message_read(m, "s", &name);
  std::lock_guard lock(rec.mutex);
  rec.client_name = name != nullptr ? name : "";
  return sd_bus_reply_method_return(m, "o", kContext);
}

inline int on_context(sd_bus_message* m, void* data, sd_bus_error*) {
  auto& rec = *static_cast<Record*>(data);
  const std::string member = sd_bus_message_get_member(m);
  sd_bus* bus = sd_bus_message_get_bus(m);
  std::unique_lock lock(rec.mutex);
  rec.calls.push_back(member);
  if (member == "ProcessKeyEvent") {
    std::uint32_t keysym = 0, code = 0, state = 0;
    sd_bus_message_read(m, "uuu", &keysym, &code, &state);
    rec.keys.push_back({keysym, code, state});
    const bool release = (state & (1u << 30)) != 0;
    bool taken = false;
    if ((keysym == 'n' || keysym == 'i') && !release) {
      rec.composing += char(keysym);
      emit(bus, "UpdatePreeditText", rec.composing, true);
      taken = true;
    } else if (keysym == ' ' && !release && !rec.composing.empty()) {
      rec.composing.clear();
      emit(bus, "CommitText", std::string("\xE4\xBD\xA0"));
      emit(bus, "HidePreeditText", std::nullopt);
      taken = true;
    }
    return sd_bus_reply_method_return(m, "b", taken ? 1 : 0);
  }
  if (member == "SetCursorLocation") {
    std::array<int, 4> at{};
    sd_bus_message_read(m, "iiii", &at[0], &at[1], &at[2], &at[3]);
    rec.location = at;
  } else if (member == "SetCapabilities") {
    sd_bus_message_read(m, "u", &rec.capabilities);
  }
  return sd_bus_reply_method_return(m, "");
}

inline const sd_bus_vtable kServiceVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("CreateInputContext", "s", "o", on_create, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

inline const sd_bus_vtable kContextVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ProcessKeyEvent", "uuu", "b", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetCursorLocation", "iiii", "", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetCapabilities", "u", "", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("FocusIn", "", "", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("FocusOut", "", "", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Reset", "", "", on_context, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// The stand-in framework: owns `name` on the bus, serves `interface`'s
// CreateInputContext and the context, on a thread of its own.
class StandInFramework {
 public:
  StandInFramework(const std::string& address, const char* name, const char* interface, Record& record)
      : record_(record) {
    bus_ = connect_to(address);
    if (bus_ == nullptr) return;
    sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/IBus", interface, kServiceVtable, &record_);
    sd_bus_add_object_vtable(bus_, nullptr, kContext, kContextInterface, kContextVtable, &record_);
    ready_ = sd_bus_request_name(bus_, name, 0) >= 0;
    thread_ = std::thread([this] {
      while (!stop_) {
        if (record_.commit_later.exchange(false)) {
          emit(bus_, "CommitText", std::string("later"));
          sd_bus_flush(bus_);
        }
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        if (r == 0) sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~StandInFramework() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
  }
  bool ready() const { return ready_; }

 private:
  Record& record_;
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tavix::ime::test
