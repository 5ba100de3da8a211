// A stand-in input-method framework for tests, on a private bus (the one
// the file dialog tests' stand-in portal uses): a service that serves the
// IBus interface (IBus's own name, or the portal name Fcitx 5 and IBus's
// portal use on the session bus) with a scripted input context. Test code
// only; needs TAVIX_DBUS_DAEMON, the daemon's path.
#pragma once

#include <systemd/sd-bus.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/filedialog/tests/private_bus.h"

namespace tavix::ime::test {

using tavix::test::connect_to;
using TestBus = tavix::test::PrivateBus;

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
// composition, Return with nothing composed is taken and handed back,
// other keys are left to the window.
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
    } else if (keysym == 0xFF0D && rec.composing.empty()) {
      // Return with nothing composed: taken and handed back, as some
      // engines do.
      sd_bus_message* forward = nullptr;
      if (sd_bus_message_new_signal(bus, &forward, kContext, kContextInterface, "ForwardKeyEvent") >= 0 &&
          sd_bus_message_append(forward, "uuu", keysym, code, state) >= 0)
        sd_bus_send(bus, forward, nullptr);
      sd_bus_message_unref(forward);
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
class StandInFramework : public tavix::test::ServedConnection {
 public:
  StandInFramework(const std::string& address, const char* name, const char* interface, Record& record)
      : ServedConnection(
            address,
            [&](sd_bus* bus) {
              sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/IBus", interface, kServiceVtable, &record);
              sd_bus_add_object_vtable(bus, nullptr, kContext, kContextInterface, kContextVtable, &record);
              return sd_bus_request_name(bus, name, 0) >= 0;
            },
            [&record](sd_bus* bus) {
              if (record.commit_later.exchange(false)) {
                emit(bus, "CommitText", std::string("later"));
                sd_bus_flush(bus);
              }
            }) {}
};

// A private bus with the stand-in framework on it, under IBus's own name
// by default.
struct StandInOnPrivateBus {
  TestBus bus;
  Record record;
  std::optional<StandInFramework> framework;
  explicit StandInOnPrivateBus(const char* name = "org.freedesktop.IBus", const char* interface = "org.freedesktop.IBus") {
    if (bus.running()) framework.emplace(bus.address(), name, interface, record);
  }
  // The bus started (else the test is skipped) ...
  bool running() const { return bus.running(); }
  // ... and the framework owns its name on it.
  bool ready() const { return framework && framework->ready(); }
};

}  // namespace tavix::ime::test
