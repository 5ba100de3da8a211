/*
 * Shows a document's AccessTree to assistive technology as ATK objects, served through the
 * process's one atk-bridge. Starting checks that an accessibility bus is in reach, builds an
 * application, window and document object, and points ATK's utility class at the functions here
 * before the bridge comes up. In a frame the canvases publish, then step mirrors the chosen tree
 * if it is new, answers pending bus requests and arms the watcher. The watcher thread polls the
 * bus's descriptor between frames and calls wake when something arrives; it shares the armed and
 * quit flags with the frame's thread under one mutex.
 */
#include "src/access/access_bridge.h"

#include <atk-bridge.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "src/access/detail/atk_node.h"
#include "word/ui/access_tree.h"

namespace tavix::access {

using detail::NodeContent;
using word::ui::AccessNode;
using word::ui::AccessRole;
using word::ui::AccessTree;

namespace {

// ATK's root and toolkit answers come from the one bridge of the process.
AtkObject* g_root = nullptr;
std::string g_toolkit_name = "Tavix";

// Null before a bridge starts and after it is gone, since these functions stay installed in ATK's
// class.
AtkObject* util_root() { return g_root; }
const gchar* util_toolkit_name() { return g_toolkit_name.c_str(); }
const gchar* util_toolkit_version() { return "1"; }

// The bridge listens through ATK's global event listeners, "Toolkit:Type:signal"
// texts answered with signal emission hooks, as a toolkit would.
std::map<guint, std::pair<guint, gulong>>& listeners() {
  // Keyed by the id handed to the caller; the value is the signal id and hook id, both of which
  // GLib needs to remove the hook.
  static std::map<guint, std::pair<guint, gulong>> map;
  return map;
}
// Starts at 1 because util_add_listener answers 0 when nothing was registered.
guint g_next_listener = 1;

// Splits "ATK:AtkObject:state-change" into toolkit, type and signal. The toolkit part must be
// present but is not compared. A missing part, an unknown type or an unknown signal gives 0.
guint util_add_listener(GSignalEmissionHook hook, const gchar* event_type) {
  gchar** parts = g_strsplit(event_type, ":", 3);
  guint id = 0;
  if (parts[0] && parts[1] && parts[2]) {
    // The interface types register when first asked for.
    (void)atk_text_get_type();
    (void)atk_object_get_type();
    (void)atk_component_get_type();
    const GType type = g_type_from_name(parts[1]);
    const guint signal = type ? g_signal_lookup(parts[2], type) : 0;
    if (signal) {
      // Detail 0 hooks every detail of the signal, so children-changed::add and ::remove both
      // arrive. The hook gets its own copy of the event text, which GLib frees through g_free when
      // the hook is removed.
      const gulong hook_id = g_signal_add_emission_hook(signal, 0, hook, g_strdup(event_type), g_free);
      id = g_next_listener++;
      listeners()[id] = {signal, hook_id};
    }
  }
  g_strfreev(parts);
  return id;
}

// An id that was not given out, 0 included, is ignored.
void util_remove_listener(guint id) {
  auto it = listeners().find(id);
  if (it == listeners().end()) return;
  g_signal_remove_emission_hook(it->second.first, it->second.second);
  listeners().erase(it);
}

// The switch has no default, so a compiler's switch warning can point out a role without a case.
// has_text below does have one, so a new role that carries text must be added there by hand.
AtkRole atk_role(AccessRole role) {
  switch (role) {
    case AccessRole::document: return ATK_ROLE_DOCUMENT_TEXT;
    case AccessRole::heading: return ATK_ROLE_HEADING;
    case AccessRole::paragraph: return ATK_ROLE_PARAGRAPH;
    case AccessRole::list: return ATK_ROLE_LIST;
    case AccessRole::list_item: return ATK_ROLE_LIST_ITEM;
    case AccessRole::list_marker: return ATK_ROLE_STATIC;
    case AccessRole::table: return ATK_ROLE_TABLE;
    case AccessRole::row: return ATK_ROLE_TABLE_ROW;
    case AccessRole::cell: return ATK_ROLE_TABLE_CELL;
    case AccessRole::text_run: return ATK_ROLE_STATIC;
    case AccessRole::link: return ATK_ROLE_LINK;
    case AccessRole::image: return ATK_ROLE_IMAGE;
  }
  return ATK_ROLE_UNKNOWN;
}

// Decides whether a node is created with text support. mirror compares this answer with the
// existing object and makes a new object when it differs.
bool has_text(AccessRole role) {
  switch (role) {
    case AccessRole::heading:
    case AccessRole::paragraph:
    case AccessRole::list_item:
    case AccessRole::list_marker:
    case AccessRole::text_run:
    case AccessRole::link: return true;
    default: return false;
  }
}

// Whether an accessibility bus can be reached without starting anything
// that could wait: the address given outright, else a session bus that has
// the bus launcher running or can start it.
bool accessibility_bus_reachable() {
  if (const char* no = std::getenv("NO_AT_BRIDGE"); no && std::string_view(no) == "1") return false;
  // An address given outright counts as reachable without being tried.
  if (const char* a = std::getenv("AT_SPI_BUS_ADDRESS"); a && *a) return true;
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  bool socket = false;
  // With no session address libdbus looks for the user's bus socket and may otherwise try to
  // launch a bus, so the check ends here when that socket is missing.
  if (!session || !*session) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    socket = runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
    if (!socket) return false;
  }
  DBusError error;
  dbus_error_init(&error);
  // A private connection can be closed below without cutting off other users of the shared session
  // connection.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (!bus) {
    dbus_error_free(&error);
    return false;
  }
  // libdbus makes bus connections end the process on disconnect by default; a lost session bus
  // must not do that here.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  // Calls the bus daemon with at most one string argument and waits up to 1000 ms. Null means
  // failure, with the error cleared for the next call; otherwise the caller must unref the reply.
  auto ask = [&](const char* method, const char* name) -> DBusMessage* {
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", method);
    if (name) dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &error);
    dbus_message_unref(call);
    if (!reply) dbus_error_free(&error);
    return reply;
  };
  bool found = false;
  if (DBusMessage* reply = ask("NameHasOwner", "org.a11y.Bus")) {
    dbus_bool_t owned = FALSE;
    if (dbus_message_get_args(reply, &error, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID)) found = owned;
    else dbus_error_free(&error);
    dbus_message_unref(reply);
  }
  // A launcher that is not running still counts if the bus can activate it by name.
  if (!found)
    if (DBusMessage* reply = ask("ListActivatableNames", nullptr)) {
      char** names = nullptr;
      int count = 0;
      if (dbus_message_get_args(reply, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                                DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i) found = found || std::string_view(names[i]) == "org.a11y.Bus";
        dbus_free_string_array(names);
      } else {
        dbus_error_free(&error);
      }
      dbus_message_unref(reply);
    }
  // libdbus requires a private connection to be closed before its last reference is dropped.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return found;
}

AtkObject* make_node(bool text, AtkRole role) {
  AtkObject* o = detail::new_node(text);
  atk_object_set_role(o, role);
  return o;
}

// Sets a node's children, parents them, and tells listeners of the
// children that left and came.
void set_children(AtkObject* parent, std::vector<AtkObject*> children) {
  NodeContent& c = detail::node_content(parent);
  // An unchanged list sends no signals, so mirroring again stays quiet for the parts that did not
  // change.
  if (c.children == children) return;
  const std::vector<AtkObject*> old = std::move(c.children);
  const std::unordered_set<AtkObject*> kept(children.begin(), children.end());
  // Goes from the back so that each index still fits the list a listener holds: if A, B, C shrinks
  // to A, it reports index 2, then 1.
  for (std::size_t i = old.size(); i-- > 0;)
    if (!kept.contains(old[i])) g_signal_emit_by_name(parent, "children-changed::remove", guint(i), old[i]);
  c.children = std::move(children);
  const std::unordered_set<AtkObject*> before(old.begin(), old.end());
  for (std::size_t i = 0; i < c.children.size(); ++i) {
    AtkObject* child = c.children[i];
    if (child->accessible_parent != parent) atk_object_set_parent(child, parent);
    if (!before.contains(child)) g_signal_emit_by_name(parent, "children-changed::add", guint(i), child);
  }
}

}  // namespace

struct AccessBridge::State {
  AtkObject* application = nullptr;
  AtkObject* window = nullptr;
  AtkObject* document = nullptr;
  // Tree id to object; the map holds one reference for each entry.
  std::unordered_map<std::uint64_t, AtkObject*> nodes;
  // Lets publish skip copying a tree that the objects already show.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> mirrored;  // root, generation

  // This frame's choice among the canvases that published.
  struct Candidate {
    std::uint64_t root = 0, generation = 0;
    std::string title;
    bool focused = false;
    std::optional<AccessTree> tree;  // copied only when not yet mirrored
  };
  std::optional<Candidate> candidate;

  // The watcher: waits on the bus's socket between frames.
  std::function<void()> wake;
  // Belongs to the bus connection, so the destructor does not close it. Below zero means there is
  // no watcher.
  int bus_fd = -1;
  int event_fd = -1;
  std::mutex mutex;
  std::condition_variable armed_cv;
  // Both are guarded by mutex. armed lets the watcher poll; quit ends its thread.
  bool armed = false, quit = false;
  std::thread watcher;

  // The watcher may be waiting on the condition variable or inside poll, so both are woken. armed
  // is set along with quit because the wait tests armed alone.
  ~State() {
    {
      std::lock_guard lock(mutex);
      quit = true;
      armed = true;
    }
    armed_cv.notify_all();
    if (event_fd >= 0) {
      const std::uint64_t one = 1;
      (void)!write(event_fd, &one, sizeof one);
    }
    // Joined before event_fd is closed, since the thread polls that descriptor.
    if (watcher.joinable()) watcher.join();
    if (event_fd >= 0) close(event_fd);
    // Taken down while the objects it serves still exist.
    atk_bridge_adaptor_cleanup();
    for (auto& [id, o] : nodes) g_object_unref(o);
    nodes.clear();
    // Lets AccessBridge::start succeed again in this process.
    g_root = nullptr;
    for (AtkObject* o : {document, window, application})
      if (o) g_object_unref(o);
  }

  void watch() {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        // Unread bytes keep the bus socket readable, so polling again before a frame has read them
        // would return at once and spin.
        armed_cv.wait(lock, [&] { return armed; });
        if (quit) return;
      }
      // No timeout: only the bus, the destructor's write to event_fd or an interrupted poll ends
      // the wait.
      pollfd fds[2] = {{bus_fd, POLLIN, 0}, {event_fd, POLLIN, 0}};
      const int n = poll(fds, 2, -1);
      if (n > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        (void)!read(event_fd, &count, sizeof count);
      }
      std::lock_guard lock(mutex);
      if (quit) return;
      if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        armed = false;  // until the next frame has answered
        // Runs on the watcher thread with mutex held, so wake must not call step or destroy the
        // bridge directly; arm would lock the same mutex. It should just ask the frame's thread
        // for another frame.
        if (wake) wake();
      }
    }
  }

  void arm() {
    if (bus_fd < 0) return;
    {
      std::lock_guard lock(mutex);
      armed = true;
    }
    armed_cv.notify_all();
  }

  // Works in passes: match objects to ids, collect texts, then fill in and link the nodes, then
  // place the caret. Linking needs the finished map, because a child may come later in the
  // iteration than its parent.
  void mirror(const AccessTree& tree) {
    std::unordered_map<std::uint64_t, AtkObject*> next;
    next.reserve(tree.nodes.size());
    for (const auto& [id, node] : tree.nodes) {
      auto it = nodes.find(id);
      AtkObject* o = nullptr;
      // Objects are kept by id, so a client's reference stays good across edits. An id whose text
      // support changed gets a new object, and the old one stays in nodes for the loop below to
      // retire.
      if (it != nodes.end() && detail::node_has_text(it->second) == has_text(node.role)) {
        o = it->second;
        nodes.erase(it);
      } else {
        o = make_node(has_text(node.role), atk_role(node.role));
      }
      next.emplace(id, o);
    }
    // What left the document: defunct, and let go.
    for (auto& [id, o] : nodes) {
      NodeContent& c = detail::node_content(o);
      c.children.clear();
      c.defunct = true;
      atk_object_notify_state_change(o, ATK_STATE_DEFUNCT, TRUE);
      g_object_unref(o);
    }
    // From here nodes has an object for each id in tree.nodes, which is why at() below cannot
    // throw.
    nodes = std::move(next);

    // The texts: a run's own, a link's and a paragraph's from their runs in order.
    std::unordered_map<std::uint64_t, std::string> texts;
    std::unordered_map<std::uint64_t, std::pair<std::uint64_t, long>> run_place;  // run -> text node, offset
    // Appends the runs under id in document order, going down through links, and notes where each
    // run starts in the owner's text. Offsets count characters, not bytes: after a run "né" (three
    // bytes) the next run starts at 2.
    std::function<void(std::uint64_t, std::uint64_t, std::string&)> gather = [&](std::uint64_t id, std::uint64_t owner,
                                                                                std::string& out) {
      const AccessNode* n = tree.find(id);
      if (!n) return;
      if (n->role == AccessRole::text_run) {
        run_place[id] = {owner, g_utf8_strlen(out.c_str(), gssize(out.size()))};
        out += n->value;
        return;
      }
      // The marker's text is left out, so offsets in a list item count from its content.
      if (n->role == AccessRole::list_marker) return;
      for (std::uint64_t c : n->children) gather(c, owner, out);
    };
    for (const auto& [id, node] : tree.nodes) {
      if (!has_text(node.role)) continue;
      std::string& out = texts[id];
      if (node.role == AccessRole::text_run || node.role == AccessRole::list_marker) {
        out = node.value;
        continue;
      }
      // Records no run_place, so a caret inside a link is placed on the enclosing text node.
      if (node.role == AccessRole::link) {
        for (std::uint64_t c : node.children)
          if (const AccessNode* r = tree.find(c)) out += r->value;
        continue;
      }
      gather(id, id, out);
    }
    // Stays empty without a selection, or when its focus is not in a gathered run. A run starting
    // at offset 2 with focus_index 1 puts the caret at 3.
    std::optional<std::pair<std::uint64_t, int>> caret;
    if (tree.selection)
      if (auto it = run_place.find(tree.selection->focus_node); it != run_place.end())
        caret = std::pair{it->second.first, int(it->second.second + tree.selection->focus_index)};

    for (const auto& [id, node] : tree.nodes) {
      AtkObject* o = nodes.at(id);
      NodeContent& c = detail::node_content(o);
      // Set again because a kept object may have changed role, for example from paragraph to
      // heading.
      atk_object_set_role(o, atk_role(node.role));
      if (node.role == AccessRole::image && !node.label.empty()) atk_object_set_name(o, node.label.c_str());
      if (node.role == AccessRole::link) atk_object_set_description(o, node.url.c_str());
      // Rebuilt from nothing, so a kept object does not carry attributes of its former role.
      c.attributes.clear();
      if (node.level > 0) c.attributes.emplace_back("level", std::to_string(node.level));
      if (node.role == AccessRole::cell) {
        c.attributes.emplace_back("row-index", std::to_string(node.row_index));
        c.attributes.emplace_back("column-index", std::to_string(node.column_index));
      }
      if (node.role == AccessRole::table) {
        c.attributes.emplace_back("row-count", std::to_string(node.row_count));
        c.attributes.emplace_back("column-count", std::to_string(node.column_count));
      }
      c.multi_line = node.role == AccessRole::paragraph || node.role == AccessRole::heading ||
                     node.role == AccessRole::list_item;
      if (has_text(node.role)) detail::set_node_text(o, texts[id]);
      std::vector<AtkObject*> children;
      children.reserve(node.children.size());
      for (std::uint64_t k : node.children)
        if (auto it = nodes.find(k); it != nodes.end()) children.push_back(it->second);
      set_children(o, std::move(children));
    }
    std::vector<AtkObject*> top;
    for (std::uint64_t k : tree.top_level)
      if (auto it = nodes.find(k); it != nodes.end()) top.push_back(it->second);
    // The tree's top level hangs under the lasting document object, which is not in nodes.
    set_children(document, std::move(top));
    // The caret: on the paragraph (or heading, list item) that holds it.
    for (const auto& [id, node] : tree.nodes)
      if (detail::node_has_text(nodes.at(id)) && !(caret && caret->first == id)) detail::move_caret(nodes.at(id), -1);
    // Set after the loop has taken the caret from the other text nodes, so two nodes do not hold
    // it at once.
    if (caret) detail::move_caret(nodes.at(caret->first), caret->second);
  }
};

// Gives null if a bridge already exists, no bus is in reach or the ATK bridge fails to start. wake
// is called from the watcher thread.
std::unique_ptr<AccessBridge> AccessBridge::start(std::string name, std::function<void()> wake) {
  if (g_root || !accessibility_bus_reachable()) return nullptr;
  auto state = std::make_unique<State>();
  state->wake = std::move(wake);
  state->application = make_node(false, ATK_ROLE_APPLICATION);
  atk_object_set_name(state->application, name.c_str());
  state->window = make_node(false, ATK_ROLE_FRAME);
  atk_object_set_name(state->window, name.c_str());
  state->document = make_node(false, ATK_ROLE_DOCUMENT_TEXT);
  NodeContent& doc = detail::node_content(state->document);
  doc.focusable = doc.editable = doc.multi_line = true;
  set_children(state->application, {state->window});
  set_children(state->window, {state->document});
  // The root and the utility functions must be in place before atk_bridge_adaptor_init, which asks
  // ATK for them.
  g_root = state->application;
  g_toolkit_name = name;
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = util_root;
  util->get_toolkit_name = util_toolkit_name;
  util->get_toolkit_version = util_toolkit_version;
  util->add_global_event_listener = util_add_listener;
  util->remove_global_event_listener = util_remove_listener;
  g_type_class_unref(util);
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    g_root = nullptr;
    return nullptr;
  }
  if (DBusConnection* bus = atspi_get_a11y_bus()) {
    int fd = -1;
    if (dbus_connection_get_unix_fd(bus, &fd)) state->bus_fd = fd;
  }
  if (state->bus_fd >= 0) {
    state->event_fd = eventfd(0, EFD_CLOEXEC);
    // The raw pointer stays good when the unique_ptr moves into the bridge, and State's destructor
    // joins the thread. Without an event descriptor the watcher could not be stopped, so it is not
    // started and requests wait for the next frame.
    if (state->event_fd >= 0) state->watcher = std::thread([s = state.get()] { s->watch(); });
    else state->bus_fd = -1;
  }
  return std::unique_ptr<AccessBridge>(new AccessBridge(std::move(state)));
}

AccessBridge::AccessBridge(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State.
AccessBridge::~AccessBridge() = default;

void AccessBridge::publish(const AccessTree& tree, std::uint64_t generation, std::string_view title, bool focused) {
  auto& c = state_->candidate;
  // Unfocused A, focused B, unfocused C leaves B; with A and C alone, A stays.
  if (c && (c->focused || !focused)) return;  // the focused canvas, else the first
  c.emplace();
  c->root = tree.root;
  c->generation = generation;
  c->title = std::string(title);
  c->focused = focused;
  // Copied because step reads it after this call has returned. An empty tree tells step to keep
  // the present objects.
  if (state_->mirrored != std::pair{tree.root, generation}) c->tree = tree;
}

void AccessBridge::set_window_title(std::string_view title) {
  const char* now = atk_object_get_name(state_->window);
  // Set only on a change, so listeners get no repeated name notices. The std::string supplies the
  // terminating null that a string_view may lack.
  if (!now || title != now) atk_object_set_name(state_->window, std::string(title).c_str());
}

// To be called after the frame's publish calls, on the thread that owns the ATK objects. With no
// candidate the last mirrored tree stays up, and requests are still answered.
void AccessBridge::step() {
  State& s = *state_;
  if (auto c = std::move(s.candidate)) {
    // Moving from an optional leaves it engaged; without the reset the next publish would compare
    // against this frame's leftover.
    s.candidate.reset();
    if (c->tree) {
      s.mirror(*c->tree);
      s.mirrored = std::pair{c->root, c->generation};
    }
    const char* name = atk_object_get_name(s.document);
    if (!name || c->title != name) atk_object_set_name(s.document, c->title.c_str());
    NodeContent& doc = detail::node_content(s.document);
    if (doc.focused != c->focused) {
      doc.focused = c->focused;
      atk_object_notify_state_change(s.document, ATK_STATE_FOCUSED, c->focused);
    }
  }
  // The bus's requests, answered without waiting for more.
  for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  // Comes after the requests are read, or the watcher would see the same bytes and ask for another
  // frame.
  s.arm();
}

}  // namespace tavix::access
