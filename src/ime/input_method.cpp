/*
 * Speaks the IBus input-context protocol over sd-bus. Connecting makes a context on the first
 * service that answers, subscribes to its signals and says what the window can do. Keys are then
 * sent as blocking calls with a short timeout, while focus, caret and capability changes are sent
 * without waiting and only when they differ from the last ones. Signals become queued events when
 * take_events processes the bus. An optional watcher thread only polls the socket and calls back;
 * it shares with the main thread just two flags under a mutex, and the bus and the event queue
 * stay with the main thread.
 */
#include "src/ime/input_method.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "src/dbus/bus.h"
#include "src/ime/detail/address.h"

namespace tavix::ime {

namespace {

constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
constexpr std::uint32_t kCapPreeditText = 1u << 0;
constexpr std::uint32_t kCapFocus = 1u << 3;
// The protocol has no separate argument for a release: this bit in the modifier state marks one.
// It is added to outgoing keys and taken out of forwarded ones.
constexpr std::uint32_t kReleaseMask = 1u << 30;
// Setting up waits a second for the framework; a key only a little, since
// the window waits for the answer.
constexpr std::uint64_t kSetupTimeoutUs = 1'000'000;
constexpr std::uint64_t kKeyTimeoutUs = 400'000;

// Where a framework serves the IBus interface.
struct Service {
  const char* name;
  const char* path;
  const char* interface;
  // What Client::framework returns for a connection made through this service.
  const char* label;
};
constexpr Service kIBus{"org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus", "IBus"};
constexpr Service kPortal{"org.freedesktop.portal.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus.Portal",
                          "IBus portal"};

// Whether someone owns `name` now: asking the bus so that a framework that
// is only activatable is not started for this window.
bool has_owner(sd_bus* bus, const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // An int, not a bool, because sd-bus stores a "b" value through an int pointer.
  int owned = 0;
  const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", &error, &reply, "s", name);
  if (r >= 0) sd_bus_message_read(reply, "b", &owned);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return r >= 0 && owned != 0;
}

// Reads an IBusText, a variant holding (name, attachments, text, attributes).
bool read_text(sd_bus_message* m, std::string& text) {
  if (sd_bus_message_enter_container(m, 'v', "(sa{sv}sv)") <= 0) return false;
  bool ok = sd_bus_message_enter_container(m, 'r', "sa{sv}sv") > 0;
  const char* name = nullptr;
  const char* value = nullptr;
  ok = ok && sd_bus_message_read(m, "s", &name) >= 0 && sd_bus_message_skip(m, "a{sv}") >= 0 &&
       sd_bus_message_read(m, "s", &value) >= 0 && sd_bus_message_skip(m, "v") >= 0 &&
       sd_bus_message_exit_container(m) >= 0 && sd_bus_message_exit_container(m) >= 0;
  // `value` points into the message's own memory, so it is copied while the message is still held.
  if (ok && value != nullptr) text = value;
  return ok;
}

}  // namespace

// Owns the connection, and its address is handed to sd-bus and to the watcher thread. It therefore
// has to stay at one place on the heap: moving the unique_ptr that holds it is fine, moving the
// object itself would leave both with a dangling pointer.
struct Client::State {
  sd_bus* bus = nullptr;
  std::string context_path;
  std::string owner;  // the unique name that made the context: signals from anyone else are ignored
  const char* label = "";
  std::vector<Event> events;
  std::string preedit_text;   // the composition as last sent
  bool preedit_visible = false;
  std::string shown;          // the composition as last handed over
  // Empty until the first report, so that one is sent whatever its value; the same holds for
  // `focused`.
  std::optional<std::array<int, 4>> location;
  std::optional<bool> focused;
  bool drawn = true;  // the composition is the window's to draw

  // The waker: a thread that watches the bus's socket while the window waits.
  std::thread watcher;
  // Guards `stop` and `waiting_for_take` only. The events and the composition are not covered by
  // it and must not be touched from the watcher.
  std::mutex mutex;
  std::condition_variable taken;
  bool stop = false;
  // Set by the watcher before it wakes the window and cleared by take_events; while it is set the
  // watcher does not poll.
  bool waiting_for_take = false;
  int stop_pipe[2] = {-1, -1};

  // The watcher is joined first, because it polls the pipe and the bus's socket, which are closed
  // after it. Destroy is queued before the flush that closes the bus, so that the framework is
  // still told to drop the context.
  ~State() {
    if (watcher.joinable()) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      // The watcher may be asleep in either of two places: the notify ends its wait on the
      // condition, the byte in the pipe ends its poll.
      taken.notify_all();
      if (stop_pipe[1] >= 0) (void)!::write(stop_pipe[1], "x", 1);
      watcher.join();
    }
    for (int fd : stop_pipe)
      if (fd >= 0) ::close(fd);
    if (bus != nullptr) {
      if (!context_path.empty())
        sd_bus_call_method_async(bus, nullptr, owner.c_str(), context_path.c_str(), "org.freedesktop.IBus.Service",
                                 "Destroy", nullptr, nullptr, "");
      sd_bus_flush_close_unref(bus);
    }
  }

  // Queues an event only when the visible composition changes. `shown` starts empty, so hiding a
  // composition that never appeared queues nothing.
  void show(std::string text) {
    if (text == shown) return;
    shown = text;
    events.push_back({Event::Kind::preedit, std::move(text)});
  }

  // Runs inside sd_bus_process, so on the thread that calls drain. Returning 0 lets sd-bus carry
  // on with the message; one that cannot be read is dropped without an event.
  static int on_signal(sd_bus_message* m, void* data, sd_bus_error*) {
    auto& s = *static_cast<State*>(data);
    const char* sender = sd_bus_message_get_sender(m);
    if (sender == nullptr || s.owner != sender) return 0;
    const std::string_view member = sd_bus_message_get_member(m);
    if (member == "CommitText") {
      std::string text;
      if (read_text(m, text) && !text.empty()) {
        // The composition ends with its text committed.
        s.preedit_visible = false;
        // Queued ahead of the commit, so the window clears the composition before it types the
        // text.
        s.show("");
        s.events.push_back({Event::Kind::commit, std::move(text)});
      }
    } else if (member == "UpdatePreeditText") {
      std::string text;
      std::uint32_t cursor = 0;
      int visible = 0;
      if (read_text(m, text) && sd_bus_message_read(m, "ub", &cursor, &visible) >= 0) {
        s.preedit_text = std::move(text);
        s.preedit_visible = visible != 0;
        s.show(s.preedit_visible ? s.preedit_text : std::string());
      }
    } else if (member == "ForwardKeyEvent") {
      std::uint32_t keysym = 0, code = 0, state = 0;
      if (sd_bus_message_read(m, "uuu", &keysym, &code, &state) >= 0) {
        // Undoes the encoding of Client::key. Code 28 with state 0x40000001 becomes X key code 36,
        // state 1, and not pressed.
        Event key{Event::Kind::key, {}, keysym, code + 8, state & ~kReleaseMask, (state & kReleaseMask) == 0};
        s.events.push_back(std::move(key));
      }
    } else if (member == "ShowPreeditText") {
      s.preedit_visible = true;
      s.show(s.preedit_text);
    } else if (member == "HidePreeditText") {
      s.preedit_visible = false;
      s.show("");
    }
    return 0;
  }

  // Each sd_bus_process call handles at most one message and returns 0 when there is nothing left,
  // or a negative number on an error. The bound keeps a steady stream of signals from holding up
  // the frame.
  void drain() {
    for (int i = 0; i < 1000; ++i)
      if (sd_bus_process(bus, nullptr) <= 0) break;
  }
};

Client::Client(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here and not in the header because destroying the unique_ptr needs the complete State.
Client::~Client() = default;

// Tries the services in order, each on a connection of its own. A failed attempt drops its State,
// which closes that connection and, if a context was already made, asks for its destruction.
std::unique_ptr<Client> Client::connect(const Environment& environment) {
  // Takes over `bus`, which may be null. `service` has to be the constant itself and not a copy,
  // since the portal is recognised by its address.
  auto attempt = [](sd_bus* bus, const Service& service) -> std::unique_ptr<Client> {
    if (bus == nullptr) return nullptr;
    auto state = std::make_unique<State>();
    state->bus = bus;
    state->label = service.label;
    // On the session bus the framework may only be activatable: it is not
    // started for this window.
    if (&service == &kPortal && !has_owner(bus, service.name)) return nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* request = nullptr;
    sd_bus_message* reply = nullptr;
    // Every step runs only if the ones before it succeeded, so the clean-up below is reached on
    // all paths; unreferencing a null message does nothing.
    int r = sd_bus_message_new_method_call(bus, &request, service.name, service.path, service.interface,
                                           "CreateInputContext");
    if (r >= 0) r = sd_bus_message_append(request, "s", "Tavix");
    if (r >= 0) r = sd_bus_call(bus, request, kSetupTimeoutUs, &error, &reply);
    const char* path = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply, "o", &path);
    if (r >= 0 && path != nullptr && sd_bus_message_get_sender(reply) != nullptr) {
      // `path` and the sender belong to the reply, so they are copied before it is released. An
      // empty context_path afterwards is the sign that the call failed.
      state->context_path = path;
      state->owner = sd_bus_message_get_sender(reply);
    }
    sd_bus_message_unref(request);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (state->context_path.empty()) return nullptr;
    // Only the context's own signals, from the peer that made it.
    if (sd_bus_match_signal(bus, nullptr, state->owner.c_str(), state->context_path.c_str(), kContextInterface,
                            nullptr, &State::on_signal, state.get()) < 0)
      return nullptr;
    // The composition is the window's to draw; the focus is the window's.
    if (sd_bus_call_method(bus, state->owner.c_str(), state->context_path.c_str(), kContextInterface,
                           "SetCapabilities", nullptr, nullptr, "u", kCapPreeditText | kCapFocus) < 0)
      return nullptr;
    return std::unique_ptr<Client>(new Client(std::move(state)));
  };
  // Without an address, or when that bus does not give a context, the session bus is tried next.
  if (const std::optional<std::string> address = ibus_address(environment))
    if (auto client = attempt(dbus::connect_to(*address), kIBus)) return client;
  if (auto client = attempt(dbus::connect_session(environment.session_bus_address), kPortal)) return client;
  return nullptr;
}

std::string_view Client::framework() const { return state_->label; }

bool Client::key(std::uint32_t keysym, std::uint32_t x_keycode, std::uint32_t state, bool pressed) {
  State& s = *state_;
  // X key codes are the evdev codes plus 8, so 36 is sent as 28. A code under 8 has no evdev
  // counterpart and is sent as 0 instead of wrapping around.
  const std::uint32_t code = x_keycode >= 8 ? x_keycode - 8 : 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* request = nullptr;
  sd_bus_message* reply = nullptr;
  int taken = 0;
  int r = sd_bus_message_new_method_call(s.bus, &request, s.owner.c_str(), s.context_path.c_str(), kContextInterface,
                                         "ProcessKeyEvent");
  if (r >= 0) r = sd_bus_message_append(request, "uuu", keysym, code, pressed ? state : state | kReleaseMask);
  // Blocks the window until the answer or the timeout. An error or a timeout makes `r` negative,
  // and the key is then reported as not taken.
  if (r >= 0) r = sd_bus_call(s.bus, request, kKeyTimeoutUs, &error, &reply);
  if (r >= 0) r = sd_bus_message_read(reply, "b", &taken);
  sd_bus_message_unref(request);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  // The signals that came with the answer are handed over with the frame.
  return r >= 0 && taken != 0;
}

void Client::focus(bool focused) {
  State& s = *state_;
  if (s.focused == focused) return;
  s.focused = focused;
  sd_bus_call_method_async(s.bus, nullptr, s.owner.c_str(), s.context_path.c_str(), kContextInterface,
                           focused ? "FocusIn" : "FocusOut", nullptr, nullptr, "");
  // The call above only queues the message; the flush sends it now instead of when the bus is next
  // processed.
  sd_bus_flush(s.bus);
}

void Client::cursor_location(int x, int y, int width, int height) {
  State& s = *state_;
  const std::array<int, 4> at{x, y, width, height};
  if (s.location == at) return;
  s.location = at;
  sd_bus_call_method_async(s.bus, nullptr, s.owner.c_str(), s.context_path.c_str(), kContextInterface,
                           "SetCursorLocation", nullptr, nullptr, "iiii", x, y, width, height);
  sd_bus_flush(s.bus);
}

void Client::draw_composition(bool drawn) {
  State& s = *state_;
  // `drawn` starts true, matching the capabilities set in connect, so a first call with true sends
  // nothing.
  if (s.drawn == drawn) return;
  s.drawn = drawn;
  sd_bus_call_method_async(s.bus, nullptr, s.owner.c_str(), s.context_path.c_str(), kContextInterface,
                           "SetCapabilities", nullptr, nullptr, "u", drawn ? kCapPreeditText | kCapFocus : kCapFocus);
  sd_bus_flush(s.bus);
}

std::vector<Event> Client::take_events() {
  State& s = *state_;
  // The socket is read before the watcher is let go. The other way round it would find the same
  // unread bytes and wake the window again for nothing.
  s.drain();
  {
    std::lock_guard lock(s.mutex);
    s.waiting_for_take = false;
  }
  s.taken.notify_all();
  return std::exchange(s.events, {});
}

void Client::wake_on_events(std::function<void()> wake) {
  State& s = *state_;
  // One watcher per client: a further call while it exists changes nothing, and its `wake` is
  // dropped.
  if (s.watcher.joinable() || ::pipe(s.stop_pipe) != 0) return;
  const int fd = sd_bus_get_fd(s.bus);
  if (fd < 0) return;
  // The thread uses the bare descriptor and never calls sd-bus, as a connection is not meant to be
  // used from two threads at once. The reference to `s` stays valid because ~State joins the
  // thread.
  s.watcher = std::thread([&s, fd, wake = std::move(wake)] {
    for (;;) {
      {
        // After a wake, the window reads the socket before the next watch.
        std::unique_lock lock(s.mutex);
        s.taken.wait(lock, [&] { return s.stop || !s.waiting_for_take; });
        if (s.stop) return;
      }
      pollfd fds[2] = {{fd, POLLIN, 0}, {s.stop_pipe[0], POLLIN, 0}};
      const int n = ::poll(fds, 2, -1);
      // An interrupted poll leaves both `revents` at 0, so the checks below fall through and the
      // loop starts again.
      if (n < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
      if ((fds[0].revents & POLLIN) != 0) {
        {
          std::lock_guard lock(s.mutex);
          if (s.stop) return;
          s.waiting_for_take = true;
        }
        // Called with the mutex released, since take_events locks it too and would otherwise have
        // to wait for the callback to end.
        wake();
      }
    }
  });
}

}  // namespace tavix::ime
