// The input-method client against a stand-in framework on a private bus:
// the context it makes, the keys it hands over, the composition and text
// that come back, and where it says the caret is.
#include <gtest/gtest.h>

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "src/ime/detail/address.h"
#include "src/ime/input_method.h"
#ifdef TAVIX_DBUS_DAEMON
#include "src/ime/tests/stand_in.h"
#endif

namespace tavix::ime {
namespace {

namespace fs = std::filesystem;

fs::path scratch_folder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("tavix-ime-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(IBusAddress, TheFileIsNamedFromTheMachineAndTheDisplay) {
  struct Case {
    const char* display;
    const char* file;  // empty: none
  };
  const Case cases[] = {
      {":0", "/c/ibus/bus/abc-unix-0"},       {":1.0", "/c/ibus/bus/abc-unix-1"},
      {"host:12.3", "/c/ibus/bus/abc-host-12"}, {"", ""},
      {"nocolon", ""},                         {":", ""},
      {":../x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    Environment e;
    e.config_home = "/c";
    e.machine_id = "abc";
    e.display = c.display;
    const auto file = ibus_address_file(e);
    if (*c.file == 0) {
      EXPECT_FALSE(file);
    } else {
      ASSERT_TRUE(file);
      EXPECT_EQ(file->string(), c.file);
    }
  }
  Environment no_id;
  no_id.config_home = "/c";
  no_id.display = ":0";
  EXPECT_FALSE(ibus_address_file(no_id));
}

TEST(IBusAddress, TheAddressComesFromTheEnvironmentElseTheFile) {
  EXPECT_EQ(address_in_file("# comment\r\nIBUS_ADDRESS=unix:abstract=/tmp/x,guid=1\r\nIBUS_DAEMON_PID=7\n"),
            "unix:abstract=/tmp/x,guid=1");
  EXPECT_FALSE(address_in_file("IBUS_DAEMON_PID=7\nIBUS_ADDRESS=\n"));
  EXPECT_FALSE(address_in_file(""));

  const fs::path home = scratch_folder("config");
  Environment e;
  e.config_home = home;
  e.machine_id = "m1";
  e.display = ":3";
  EXPECT_FALSE(ibus_address(e));  // no file yet
  fs::create_directories(home / "ibus" / "bus");
  std::ofstream(home / "ibus" / "bus" / "m1-unix-3") << "# written by the daemon\nIBUS_ADDRESS=unix:path=/run/a\n";
  EXPECT_EQ(ibus_address(e), "unix:path=/run/a");
  e.ibus_address = "unix:path=/run/b";
  EXPECT_EQ(ibus_address(e), "unix:path=/run/b");
  fs::remove_all(home);
}

TEST(NoFramework, NoBusLeavesTheClientUnavailable) {
  Environment nothing;
  nothing.ibus_address = "unix:path=/nonexistent/ibus";
  nothing.session_bus_address = "unix:path=/nonexistent/bus";
  EXPECT_EQ(Client::connect(nothing), nullptr);
}

#ifdef TAVIX_DBUS_DAEMON

using test::connect_to;
using test::emit;
using test::Record;
using test::StandInFramework;
using test::TestBus;

// Waits (a little) until `done` holds.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::vector<Event> events_until(Client& client, std::size_t count) {
  std::vector<Event> all;
  eventually([&] {
    for (Event& e : client.take_events()) all.push_back(std::move(e));
    return all.size() >= count;
  });
  return all;
}

struct Framework : ::testing::TestWithParam<bool> {  // true: the session bus's IBus portal
  void SetUp() override {
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon did not start";
    const bool portal = GetParam();
    framework.emplace(bus.address(), portal ? "org.freedesktop.portal.IBus" : "org.freedesktop.IBus",
                      portal ? "org.freedesktop.IBus.Portal" : "org.freedesktop.IBus", record);
    ASSERT_TRUE(framework->ready());
    // Nothing else is reachable: no display for IBus's address file, and
    // the session bus is the private one or none.
    env.config_home = "/nonexistent";
    if (portal)
      env.session_bus_address = bus.address();
    else {
      env.ibus_address = bus.address();
      env.session_bus_address = "unix:path=/nonexistent/bus";
    }
  }
  TestBus bus;
  Record record;
  std::optional<StandInFramework> framework;
  Environment env;
};

TEST_P(Framework, KeysComposeAtTheCaretAndCommitAsText) {
  std::unique_ptr<Client> client = Client::connect(env);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->framework(), GetParam() ? "IBus portal" : "IBus");
  {
    std::lock_guard lock(record.mutex);
    EXPECT_EQ(record.client_name, "Tavix");
    EXPECT_EQ(record.capabilities, 1u | 8u);  // the composition is the window's, and the focus
  }
  client->focus(true);
  client->focus(true);  // said once
  // "n" (X key code 57) with Shift held: the framework is given the evdev code.
  EXPECT_TRUE(client->key('n', 57, 1, true));
  EXPECT_FALSE(client->key('n', 57, 1, false));
  EXPECT_TRUE(client->key('i', 31, 0, true));
  EXPECT_FALSE(client->key('x', 53, 0, true));  // left to the window
  std::vector<Event> events = events_until(*client, 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Event::Kind::preedit);
  EXPECT_EQ(events[0].text, "n");
  EXPECT_EQ(events[1].text, "ni");
  EXPECT_TRUE(client->key(' ', 65, 0, true));
  events = events_until(*client, 2);
  ASSERT_EQ(events.size(), 2u);
  // The composition ends as its text is committed.
  EXPECT_EQ(events[0].kind, Event::Kind::preedit);
  EXPECT_EQ(events[0].text, "");
  EXPECT_EQ(events[1].kind, Event::Kind::commit);
  EXPECT_EQ(events[1].text, "\xE4\xBD\xA0");
  // Return with nothing composed comes back for the window, press and release.
  EXPECT_TRUE(client->key(0xFF0D, 36, 4, true));
  EXPECT_TRUE(client->key(0xFF0D, 36, 4, false));
  events = events_until(*client, 2);
  ASSERT_EQ(events.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(events[i].kind, Event::Kind::key);
    EXPECT_EQ(events[i].keysym, 0xFF0Du);
    EXPECT_EQ(events[i].x_keycode, 36u);
    EXPECT_EQ(events[i].state, 4u);
    EXPECT_EQ(events[i].pressed, i == 0);
  }
  client->cursor_location(130, 220, 1, 18);
  client->cursor_location(130, 220, 1, 18);  // sent once
  // A field that cannot draw the composition leaves it to the framework's window.
  client->draw_composition(false);
  client->draw_composition(false);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(record.mutex);
    return record.capabilities == 8u;
  }));
  client->draw_composition(true);
  client->focus(false);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(record.mutex);
    return !record.calls.empty() && record.calls.back() == "FocusOut";
  }));
  std::lock_guard lock(record.mutex);
  ASSERT_EQ(record.keys.size(), 7u);
  EXPECT_EQ(record.keys[0], (std::array<std::uint32_t, 3>{'n', 49, 1}));
  EXPECT_EQ(record.keys[1], (std::array<std::uint32_t, 3>{'n', 49, 1u | (1u << 30)}));  // the release
  EXPECT_EQ(record.keys[4], (std::array<std::uint32_t, 3>{' ', 57, 0}));
  ASSERT_TRUE(record.location);
  EXPECT_EQ(*record.location, (std::array<int, 4>{130, 220, 1, 18}));
  EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "FocusIn"), 1);
  EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "SetCursorLocation"), 1);
  EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "SetCapabilities"), 3);
  EXPECT_EQ(record.capabilities, 9u);
}

// Text the framework sends while the window waits wakes the window.
TEST_P(Framework, TextSentWhileTheWindowWaitsWakesIt) {
  std::unique_ptr<Client> client = Client::connect(env);
  ASSERT_NE(client, nullptr);
  std::atomic<int> woken{0};
  client->wake_on_events([&] { ++woken; });
  record.commit_later = true;
  ASSERT_TRUE(eventually([&] { return woken > 0; }));
  const std::vector<Event> events = events_until(*client, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::commit);
  EXPECT_EQ(events[0].text, "later");
}

// Another program on the bus cannot type into the window by sending the
// context's signals itself.
TEST_P(Framework, SignalsFromAnotherProgramAreIgnored) {
  std::unique_ptr<Client> client = Client::connect(env);
  ASSERT_NE(client, nullptr);
  sd_bus* forger = connect_to(bus.address());
  ASSERT_NE(forger, nullptr);
  emit(forger, "CommitText", std::string("forged"));
  sd_bus_flush(forger);
  record.commit_later = true;  // the framework's own, after the forged one
  const std::vector<Event> events = events_until(*client, 1);
  sd_bus_flush_close_unref(forger);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "later");
}

INSTANTIATE_TEST_SUITE_P(IBusAndPortal, Framework, ::testing::Bool());

// No framework: a bus without one, or no bus at all; the window keeps its
// own input method.
TEST(NoFramework, TheClientIsUnavailable) {
  TestBus bus;
  if (!bus.running()) GTEST_SKIP() << "dbus-daemon did not start";
  Environment empty_bus;
  empty_bus.config_home = "/nonexistent";
  empty_bus.session_bus_address = bus.address();
  EXPECT_EQ(Client::connect(empty_bus), nullptr);
}

#endif

}  // namespace
}  // namespace tavix::ime
