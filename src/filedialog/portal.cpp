// The file dialog through the desktop portal's FileChooser.
//
// The portal answers a call at once with a request object and reports the
// user's choice later as that object's "Response" signal. The signal is
// subscribed to before the call, at the object path the portal derives from
// our bus name and a token of ours, so it cannot arrive unheard. Only a
// Response sent by the connection that answered the call is taken: any
// other program on the bus can emit a signal with that path, and a forged
// answer would open a file the user never chose.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "src/dbus/bus.h"
#include "src/filedialog/file_dialog.h"
#include "word/ui/host.h"

namespace tavix::filedialog {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

struct Waiting {
  std::string portal_sender;  // the unique name that answered the call
  bool done = false;
  uint32_t code = 2;
  std::vector<std::string> uris;
  std::optional<std::string> current_filter;  // the name of the filter chosen
  bool malformed = false;
};

int read_results(sd_bus_message* m, Waiting& w) {
  int r = sd_bus_message_read(m, "u", &w.code);
  if (r < 0) return r;
  r = sd_bus_message_enter_container(m, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
    if (std::strcmp(key, "uris") == 0) {
      if ((r = sd_bus_message_enter_container(m, 'v', "as")) < 0) return r;
      char** list = nullptr;
      if ((r = sd_bus_message_read_strv(m, &list)) < 0) return r;
      for (char** p = list; p != nullptr && *p != nullptr; ++p) {
        w.uris.emplace_back(*p);
        std::free(*p);
      }
      std::free(list);
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    } else if (std::strcmp(key, "current_filter") == 0) {
      const char* name = nullptr;
      if ((r = sd_bus_message_enter_container(m, 'v', "(sa(us))")) < 0) return r;
      if ((r = sd_bus_message_enter_container(m, 'r', "sa(us)")) < 0) return r;
      if ((r = sd_bus_message_read(m, "s", &name)) < 0) return r;
      w.current_filter = std::string(name != nullptr ? name : "");
      if ((r = sd_bus_message_skip(m, "a(us)")) < 0) return r;
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    } else if ((r = sd_bus_message_skip(m, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

int on_response(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Waiting& w = *static_cast<Waiting*>(userdata);
  const char* sender = sd_bus_message_get_sender(m);
  if (w.done || w.portal_sender.empty() || sender == nullptr || w.portal_sender != sender) return 0;
  w.done = true;
  if (read_results(m, w) < 0) w.malformed = true;
  return 0;
}

// One string option of the a{sv} dictionary.
int append_option(sd_bus_message* m, const char* key, const char* type, const void* value) {
  int r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append_basic(m, 's', key);
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', type);
  if (r >= 0) r = sd_bus_message_append_basic(m, type[0], value);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

// One filter as the portal takes it: (name, [(0, glob), ...]).
int append_filter(sd_bus_message* m, const FileFilter& filter) {
  int r = sd_bus_message_open_container(m, 'r', "sa(us)");
  if (r >= 0) r = sd_bus_message_append_basic(m, 's', filter.name.c_str());
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(us)");
  for (const std::string& p : filter_patterns(filter)) {
    if (r >= 0) r = sd_bus_message_append(m, "(us)", 0u, p.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

int append_options(sd_bus_message* m, const DialogRequest& request, const std::string& token) {
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = append_option(m, "handle_token", "s", token.c_str());
  const int yes = 1;
  if (r >= 0) r = append_option(m, "modal", "b", &yes);
  if (r >= 0 && request.kind == DialogKind::OpenMany) r = append_option(m, "multiple", "b", &yes);
  // The folder the dialog opens in, as bytes ending in a NUL.
  const auto append_folder = [&](const std::string& folder) {
    int q = sd_bus_message_open_container(m, 'e', "sv");
    if (q >= 0) q = sd_bus_message_append_basic(m, 's', "current_folder");
    if (q >= 0) q = sd_bus_message_open_container(m, 'v', "ay");
    if (q >= 0) q = sd_bus_message_append_array(m, 'y', folder.c_str(), folder.size() + 1);
    if (q >= 0) q = sd_bus_message_close_container(m);
    if (q >= 0) q = sd_bus_message_close_container(m);
    return q;
  };
  if (r >= 0 && request.kind == DialogKind::Save && !request.proposed_name.empty()) {
    // A proposed path: the portal takes its folder apart.
    const std::string& proposed = request.proposed_name;
    const std::size_t slash = proposed.rfind('/');
    const std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    r = append_option(m, "current_name", "s", name.c_str());
    if (r >= 0 && slash != std::string::npos && slash > 0) r = append_folder(proposed.substr(0, slash));
  } else if (r >= 0 && !request.proposed_name.empty()) {
    r = append_folder(request.proposed_name);
  }
  if (r >= 0 && !request.filters.empty()) {
    r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append_basic(m, 's', "filters");
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa(us))");
    for (const FileFilter& f : request.filters)
      if (r >= 0) r = append_filter(m, f);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append_basic(m, 's', "current_filter");
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(sa(us))");
    if (r >= 0) r = append_filter(m, request.filters.front());
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

std::optional<Bus> connect(const DialogEnvironment& environment) {
  sd_bus* raw = environment.bus_address ? dbus::connect_to(*environment.bus_address) : dbus::connect_session({});
  if (raw == nullptr) return std::nullopt;
  return Bus(raw);
}

// The chosen file of a save dialog with the ending of the filter the user
// chose (named `chosen`) when its name has none, as the built-in browser
// gives it. Not over a file of that name: the dialog confirmed replacing
// the name it gave, not that one.
std::string with_chosen_ending(std::string path, const std::vector<FileFilter>& filters, const std::string& chosen) {
  std::vector<word::ui::FileFilter> kinds;
  std::optional<std::size_t> index;
  for (const FileFilter& f : filters) {
    if (f.name == chosen && !index) index = kinds.size();
    kinds.push_back({f.name, f.extensions});
  }
  if (!index) return path;
  std::optional<std::string> named = word::ui::name_with_chosen_ending(path, kinds, *index);
  if (!named || ::access(named->c_str(), F_OK) == 0 || errno != ENOENT) return path;
  return std::move(*named);
}

// A token unique within this process: the portal names the request object
// after it.
std::string next_token() {
  static std::atomic<uint64_t> counter{0};
  return "tavix" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1) + 1);
}

}  // namespace

std::optional<std::vector<std::string>> portal_dialog(const DialogRequest& request, const DialogEnvironment& environment) {
  std::optional<Bus> bus = connect(environment);
  if (!bus) return std::nullopt;
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus->get(), &unique) < 0 || unique == nullptr || unique[0] != ':') return std::nullopt;
  std::string sender(unique + 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string token = next_token();
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;

  Waiting waiting;
  sd_bus_slot* raw_slot = nullptr;
  if (sd_bus_match_signal(bus->get(), &raw_slot, nullptr, handle.c_str(), kRequest, "Response", on_response, &waiting) < 0)
    return std::nullopt;
  Slot slot(raw_slot);

  sd_bus_message* raw_call = nullptr;
  if (sd_bus_message_new_method_call(bus->get(), &raw_call, kPortal, kPortalPath, kFileChooser,
                                     request.kind == DialogKind::Save ? "SaveFile" : "OpenFile") < 0)
    return std::nullopt;
  Message call(raw_call);
  if (sd_bus_message_append(raw_call, "ss", "", request.title.c_str()) < 0 ||
      append_options(raw_call, request, token) < 0)
    return std::nullopt;

  const double seconds = std::isfinite(environment.portal_call_timeout) && environment.portal_call_timeout > 0
                             ? environment.portal_call_timeout
                             : 10.0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw_reply = nullptr;
  const int called = sd_bus_call(bus->get(), raw_call, static_cast<uint64_t>(seconds * 1e6), &error, &raw_reply);
  sd_bus_error_free(&error);
  // No portal on this bus, or one that does not take the call: the
  // fallback shows the dialog.
  if (called < 0) return std::nullopt;
  Message reply(raw_reply);
  const char* reply_sender = sd_bus_message_get_sender(raw_reply);
  const char* request_path = nullptr;
  if (reply_sender == nullptr || sd_bus_message_read(raw_reply, "o", &request_path) < 0) return std::nullopt;
  waiting.portal_sender = reply_sender;
  // An older portal names the request object its own way.
  if (request_path != nullptr && handle != request_path) {
    sd_bus_slot* other = nullptr;
    if (sd_bus_match_signal(bus->get(), &other, nullptr, request_path, kRequest, "Response", on_response, &waiting) < 0)
      return std::nullopt;
    slot.reset(other);
  }

  // The user's answer: as long as it takes.
  while (!waiting.done) {
    const int processed = sd_bus_process(bus->get(), nullptr);
    if (processed < 0) {
      std::fprintf(stderr, "file dialog: the desktop portal's connection failed: %s\n", std::strerror(-processed));
      return std::vector<std::string>{};
    }
    if (processed > 0) continue;
    const int waited = sd_bus_wait(bus->get(), UINT64_MAX);
    if (waited < 0 && waited != -EINTR) {
      std::fprintf(stderr, "file dialog: the desktop portal's connection failed: %s\n", std::strerror(-waited));
      return std::vector<std::string>{};
    }
  }
  if (waiting.malformed) {
    std::fprintf(stderr, "file dialog: the desktop portal's answer could not be read\n");
    return std::vector<std::string>{};
  }
  // 0: chosen; 1: cancelled by the user; 2: ended some other way.
  if (waiting.code == 2) std::fprintf(stderr, "file dialog: the desktop portal ended the dialog\n");
  std::vector<std::string> paths;
  if (waiting.code != 0) return paths;
  for (const std::string& uri : waiting.uris) {
    if (std::optional<std::string> path = path_from_file_uri(uri))
      paths.push_back(std::move(*path));
    else
      std::fprintf(stderr, "file dialog: not a local file: %s\n", uri.c_str());
  }
  if (request.kind != DialogKind::OpenMany && paths.size() > 1) paths.resize(1);
  if (request.kind == DialogKind::Save && !paths.empty() && waiting.current_filter)
    paths.front() = with_chosen_ending(std::move(paths.front()), request.filters, *waiting.current_filter);
  return paths;
}

}  // namespace tavix::filedialog
