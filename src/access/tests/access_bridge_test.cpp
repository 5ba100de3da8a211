// The bridge read as a screen reader reads it: a private session bus and
// accessibility bus, a headless Word canvas with the bridge on (in a process
// of its own, as a screen reader and the program it reads always are), and
// libatspi walking the application's objects. Every wait is bounded.
#include <gtest/gtest.h>

#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The screen reader's side (libatspi over GLib) keeps a few bytes of its
// own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libatspi.so\nleak:libglib-2.0.so\n"; }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::optional<std::string> find_program(std::initializer_list<const char*> places) {
  for (const char* p : places)
    if (access(p, X_OK) == 0) return std::string(p);
  return std::nullopt;
}

// A process of ours in a process group of its own (so the buses it starts
// go with it), its input and output on pipes when asked.
struct Child {
  pid_t pid = -1;
  int input = -1, output = -1;

  static Child start(const std::vector<std::string>& argv, bool pipes) {
    Child c;
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes && pipe(in) == 0 && pipe(out) == 0) {
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&c.pid, args[0], &actions, &attr, args.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (pipes) {
      close(in[0]);
      close(out[1]);
      c.input = in[1];
      c.output = out[0];
    }
    return c;
  }

  void say(const std::string& line) const {
    if (input >= 0) (void)!write(input, line.data(), line.size());
  }

  // The next line of its output, waiting at most `limit`.
  std::optional<std::string> read_line(std::chrono::milliseconds limit) const {
    std::string line;
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      pollfd p{output, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char ch = 0;
      if (read(output, &ch, 1) != 1) return std::nullopt;
      if (ch == '\n') return line;
      line += ch;
    }
    return std::nullopt;
  }

  void stop() {
    if (input >= 0) close(input);
    if (output >= 0) close(output);
    input = output = -1;
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        kill(-pid, SIGKILL);  // what it started
        pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// The events the program sends (children added, the caret moved) are
// handled here, between calls, as a screen reader's main loop handles them:
// libatspi handles them inside its next call otherwise, and a handler that
// calls the program again from there can wait on itself for ever.
void handle_events(std::chrono::milliseconds during) {
  const auto until = Clock::now() + during;
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < until);
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    handle_events(std::chrono::milliseconds(50));
    if (done()) return true;
  }
  handle_events(std::chrono::milliseconds(50));
  return done();
}

bool name_owned(const std::string& address, const char* name) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  if (!bus) {
    dbus_error_free(&error);
    return false;
  }
  bool owned = false;
  if (dbus_bus_register(bus, &error)) {
    owned = dbus_bus_name_has_owner(bus, name, &error);
  }
  if (dbus_error_is_set(&error)) dbus_error_free(&error);
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return owned;
}

struct Unref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
using Ref = std::unique_ptr<AtspiAccessible, Unref>;

Ref child(AtspiAccessible* of, int i) { return Ref(atspi_accessible_get_child_at_index(of, i, nullptr)); }

std::string text_of(AtspiAccessible* a) {
  AtspiText* t = atspi_accessible_get_text_iface(a);
  if (!t) return "<no text>";
  gchar* s = atspi_text_get_text(t, 0, -1, nullptr);
  std::string out = s ? s : "";
  g_free(s);
  g_object_unref(t);
  return out;
}

int caret_of(AtspiAccessible* a) {
  AtspiText* t = atspi_accessible_get_text_iface(a);
  if (!t) return -2;
  const int at = atspi_text_get_caret_offset(t, nullptr);
  g_object_unref(t);
  return at;
}

TEST(AccessBridge, AScreenReaderReadsTheDocumentAndFollowsTheCaret) {
  const auto launcher = find_program({"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"});
  const auto daemon = find_program({"/usr/bin/dbus-daemon", "/bin/dbus-daemon"});
  if (!launcher || !daemon)
    GTEST_SKIP() << "at-spi-bus-launcher (Debian's at-spi2-core) or dbus-daemon is not installed";

  char dir_template[] = "/tmp/tavix-access-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const fs::path dir = dir_template;
  const std::string address = "unix:path=" + (dir / "bus").string();
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("DISPLAY");
  unsetenv("NO_AT_BRIDGE");

  Child session = Child::start({*daemon, "--session", "--nofork", "--address=" + address}, false);
  Child bus_launcher, window;
  struct Cleanup {
    std::vector<Child*> children;
    fs::path dir;
    ~Cleanup() {
      for (Child* c : children) c->stop();
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{{&window, &bus_launcher, &session}, dir};
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(wait_for([&] { return fs::exists(dir / "bus"); }, std::chrono::seconds(10))) << "no session bus";
  bus_launcher = Child::start({*launcher, "--launch-immediately", "--a11y=1"}, false);
  ASSERT_GT(bus_launcher.pid, 0);
  ASSERT_TRUE(wait_for([&] { return name_owned(address, "org.a11y.Bus"); }, std::chrono::seconds(15)))
      << "the bus launcher did not come up";

  window = Child::start({TAVIX_ACCESS_WINDOW, "Primo paragrafo", "Secondo paragrafo"}, true);
  ASSERT_GT(window.pid, 0);
  const auto ready = window.read_line(std::chrono::seconds(30));
  ASSERT_TRUE(ready) << "the window did not start";
  ASSERT_EQ(*ready, "ready");

  ASSERT_EQ(atspi_init(), 0);
  Ref app;
  ASSERT_TRUE(wait_for(
      [&] {
        Ref desktop(atspi_get_desktop(0));
        const int n = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (int i = 0; i < n; ++i) {
          Ref a = child(desktop.get(), i);
          if (!a) continue;
          gchar* name = atspi_accessible_get_name(a.get(), nullptr);
          const bool ours = name && std::string_view(name) == "tavix-access-window";
          g_free(name);
          if (ours) {
            app = std::move(a);
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(20)))
      << "the application is not on the desktop";
  // libatspi keeps its cache (with ATSPI_CACHE_NONE an event handler asks
  // the program for a state inside the dispatch that delivered the event,
  // and waits on itself for ever); a query that must see a change clears
  // the cache of what it reads first.
  handle_events(std::chrono::milliseconds(300));
  atspi_accessible_clear_cache(app.get());
  EXPECT_EQ(atspi_accessible_get_role(app.get(), nullptr), ATSPI_ROLE_APPLICATION);
  Ref frame = child(app.get(), 0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(atspi_accessible_get_role(frame.get(), nullptr), ATSPI_ROLE_FRAME);
  Ref document = child(frame.get(), 0);
  ASSERT_TRUE(document);
  EXPECT_EQ(atspi_accessible_get_role(document.get(), nullptr), ATSPI_ROLE_DOCUMENT_TEXT);
  gchar* title = atspi_accessible_get_name(document.get(), nullptr);
  EXPECT_TRUE(title && *title) << "the document has its title";
  g_free(title);
  atspi_accessible_clear_cache(document.get());
  AtspiStateSet* states = atspi_accessible_get_state_set(document.get());
  EXPECT_TRUE(atspi_state_set_contains(states, ATSPI_STATE_FOCUSED));
  g_object_unref(states);

  ASSERT_TRUE(wait_for(
      [&] {
        atspi_accessible_clear_cache(document.get());
        return atspi_accessible_get_child_count(document.get(), nullptr) == 2;
      },
      std::chrono::seconds(10)));
  handle_events(std::chrono::milliseconds(300));
  Ref first = child(document.get(), 0), second = child(document.get(), 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(atspi_accessible_get_role(first.get(), nullptr), ATSPI_ROLE_PARAGRAPH);
  EXPECT_EQ(text_of(first.get()), "Primo paragrafo");
  EXPECT_EQ(text_of(second.get()), "Secondo paragrafo");
  // Each paragraph's text run is its child.
  ASSERT_EQ(atspi_accessible_get_child_count(first.get(), nullptr), 1);
  EXPECT_EQ(text_of(child(first.get(), 0).get()), "Primo paragrafo");

  // The caret starts in the first paragraph and follows the keys.
  EXPECT_EQ(caret_of(first.get()), 0);
  EXPECT_EQ(caret_of(second.get()), -1);
  window.say("right\nright\n");
  EXPECT_TRUE(wait_for([&] { return caret_of(first.get()) == 2; }, std::chrono::seconds(10)))
      << "caret at " << caret_of(first.get());
  window.say("quit\n");
  atspi_exit();
}

}  // namespace
