/*
 * Offers data on the X11 clipboard and reads it from other programs over a private xcb connection,
 * with a hidden window as owner and requestor. One service thread runs the event loop; the public
 * methods queue closures to it through `call` and wait a bounded time for the answer. A write
 * fills `offer` and claims the selection, after which `serve` answers requests, in pieces through
 * `sends` when a form is large. A read asks the owner for its targets, then converts the preferred
 * forms one by one, serving others while it waits. `open` must finish its setup before the thread
 * starts, and the destructor joins the thread before closing what it uses.
 */
#include "src/shell/detail/x11_selection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavix {

namespace {

using Clock = std::chrono::steady_clock;
using EventPtr = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

constexpr std::size_t kMaxPiece = 262144;  // bytes per INCR piece we send
// Measured from the last piece written, not from the start, so a slow requestor that keeps asking
// may take longer in total.
constexpr auto kStalledSend = std::chrono::seconds(10);
constexpr int kPropertyAtoms = 8;  // our own properties, used in turn

// These values index both `kAtomNames` and `Service::atoms`, so a new entry goes at the same
// position in the enum and in the name list. `kAtomCount` stays last because it sizes both arrays
// and marks where the property atoms begin in `open`.
enum AtomName : int {
  kClipboard,
  kTargets,
  kTimestamp,
  kMultiple,
  kIncr,
  kAtom,
  kInteger,
  kUtf8String,
  kTextPlainUtf8,
  kTextPlain,
  kString,
  kText,
  kHtml,
  kRtf,
  kApplicationRtf,
  kPng,
  kJpeg,
  kGif,
  kBmp,
  kStamp,
  kAtomCount
};

// A missing name would still compile and leave a null pointer at the end, which the `strlen` in
// `open` cannot take.
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "CLIPBOARD",  "TARGETS",    "TIMESTAMP",  "MULTIPLE",        "INCR",      "ATOM",       "INTEGER",
    "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "text/html", "text/rtf",
    "application/rtf", "image/png", "image/jpeg", "image/gif", "image/bmp", "TAVIX_CLIPBOARD_TIME"};

// Latin-1 (the STRING form) as UTF-8.
std::string latin1_to_utf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The loop variable is unsigned so that bytes from 0x80 up do not compare as negative and pass
  // for ASCII.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += char(c);
    } else {
      // Two bytes hold any Latin-1 value: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A form being sent in pieces to one requestor.
struct Send {
  xcb_window_t requestor = 0;
  xcb_atom_t property = 0, type = 0;
  // Shared with `offer`, so a transfer under way keeps its bytes when the offer is replaced or
  // cleared.
  std::shared_ptr<const std::string> data;
  std::size_t offset = 0;
  bool finished = false;  // the last, empty piece was written
  Clock::time_point last = Clock::now();
};

// `refused` lets a read try the next form of the same kind; `timeout` ends the whole read, and
// `too_large` ends the search for that kind.
enum class Fail { none, refused, timeout, too_large };

// `bytes` is meaningful only with `Fail::none`; the failure returns leave it empty, even when some
// pieces had already arrived.
struct Transfer {
  Fail fail = Fail::none;
  xcb_atom_t type = 0;
  std::string bytes;
};

}  // namespace

// State shared by the two sides. Once the thread runs, the connection, the offer and the sends
// belong to it. `last_read` and `last_read_changes` belong to the calling side and have no lock,
// so the public methods that touch them must be called from one thread.
struct X11Selection::Service {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_window_t toolkit_window = 0;
  std::array<xcb_atom_t, kAtomCount> atoms{};
  std::array<xcb_atom_t, kPropertyAtoms> properties{};
  int next_property = 0;
  // Largest value written by one request, and the basis for the size of one read. `open` sets it
  // from the server's request limit.
  std::size_t piece = kMaxPiece;
  Limits limits;
  Timing timing;
  int wake_fd = -1;

  // Our offer: form atom → bytes (service thread only).
  std::map<xcb_atom_t, std::shared_ptr<const std::string>> offer;
  // Server time at which we claimed the selection; `serve` refuses requests dated before it and
  // reports it for TIMESTAMP.
  xcb_timestamp_t offer_time = 0;
  bool owning = false;
  std::vector<Send> sends;

  // Guards `tasks` and `stop` only; tasks run with it released.
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  bool stop = false;
  std::thread thread;

  // The server tells of every change of the clipboard's owner (XFixes);
  // without that nothing read is remembered.
  std::uint8_t xfixes_event = 0;
  bool owner_changes_told = false;
  // Counts our own claims too. The number itself means nothing: a remembered read holds as long as
  // the count has not moved.
  std::uint64_t owner_changes = 0;
  // The last read and the owner changes counted when it was made.
  std::optional<word::ui::ClipboardData> last_read;
  std::uint64_t last_read_changes = 0;

  // The thread is joined first because its loop uses both the descriptor and the connection. The
  // checks let a half-built service from a failed `open` be destroyed too. If a task is running,
  // the join waits until it returns.
  ~Service() {
    if (thread.joinable()) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      wake();
      thread.join();
    }
    if (wake_fd >= 0) ::close(wake_fd);
    if (c) xcb_disconnect(c);
  }

  // An eventfd adds up its writes, so several wakes before the thread looks become one. A wake
  // that comes before the thread sleeps is kept and makes the next `poll` return at once.
  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
  }

  // Runs `fn` on the service thread and waits for its answer, at most
  // `bound`; `otherwise` when it did not come in time.
  template <class T>
  T call(std::function<T()> fn, std::chrono::milliseconds bound, T otherwise) {
    // The promise is shared because the caller may give up first: the task still runs later and
    // needs somewhere to put its answer. For the same reason `fn` must not refer to the caller's
    // locals; it may refer to the service, which joins the thread before it goes.
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    {
      std::lock_guard lock(mutex);
      tasks.push_back([promise, fn = std::move(fn)] { promise->set_value(fn()); });
    }
    wake();
    if (future.wait_for(bound) != std::future_status::ready) return otherwise;
    return future.get();
  }

  // One round runs the queued tasks, drains the events, drops stalled sends and then sleeps.
  // `stop` is looked at between rounds, not in the middle of a task.
  void run() {
    for (;;) {
      std::deque<std::function<void()>> now;
      {
        std::lock_guard lock(mutex);
        if (stop) return;
        // Swapping the queue out keeps the lock short and lets callers queue more while these
        // tasks run; those wait for the next round.
        now.swap(tasks);
      }
      for (auto& task : now) task();
      while (EventPtr e = poll_event()) handle(*e);
      drop_stalled_sends();
      if (xcb_connection_has_error(c)) {
        // The server went away: answer what is asked with nothing.
        std::unique_lock lock(mutex);
        if (stop) return;
        continue_without_server(lock);
        continue;
      }
      // With sends open the sleep is cut to a second, so a requestor that has gone silent is
      // noticed even when no event arrives.
      wait_for_input(sends.empty() ? -1 : 1000);
    }
  }

  // Waits on the wake descriptor alone, since the dead connection's socket could report ready at
  // once and make the loop spin. The lock is released first so that `call` can queue work, and it
  // is still released on return.
  void continue_without_server(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::uint64_t n;
    pollfd fd{wake_fd, POLLIN, 0};
    ::poll(&fd, 1, 1000);
    if (fd.revents & POLLIN) [[maybe_unused]] auto r = ::read(wake_fd, &n, sizeof n);
  }

  EventPtr poll_event() { return EventPtr(xcb_poll_for_event(c), &std::free); }

  // Sleeps until the server or the main thread has something, at most
  // `timeout_ms` (-1: no bound).
  void wait_for_input(int timeout_ms) {
    // Requests sit in xcb's buffer until flushed; sleeping without this could mean waiting for an
    // answer to something never sent.
    xcb_flush(c);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(fds, 2, timeout_ms);
    if (fds[1].revents & POLLIN) {
      std::uint64_t n;
      // Resets the counter, otherwise the descriptor would stay readable and later sleeps would
      // end immediately.
      [[maybe_unused]] auto r = ::read(wake_fd, &n, sizeof n);
    }
  }

  // Handles events until `wanted` takes one or `deadline` passes; the
  // events it does not take (other programs' requests) are served.
  EventPtr wait_event(Clock::time_point deadline, const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    // Returns null on timeout or a lost connection. Serving inside the wait keeps other programs'
    // pastes going during a slow read, and since `handle` never waits, this does not nest. Queued
    // tasks are not run here. Time left is cut to whole milliseconds, so under 1 ms counts as
    // expired.
    for (;;) {
      while (EventPtr e = poll_event()) {
        if (wanted(*e)) return e;
        handle(*e);
      }
      if (xcb_connection_has_error(c)) return EventPtr(nullptr, &std::free);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return EventPtr(nullptr, &std::free);
      xcb_flush(c);
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      ::poll(&fd, 1, int(std::min<long long>(left, 1000)));
    }
  }

  // Strips the top bit, which marks events sent by another client. SelectionNotify arrives that
  // way, so a comparison with the raw value would miss it.
  static std::uint8_t kind(const xcb_generic_event_t& e) { return e.response_type & 0x7F; }

  // The server's time now, from a property change on our window.
  xcb_timestamp_t server_time() {
    // Appending zero elements leaves the property unchanged yet still produces a PropertyNotify,
    // whose timestamp is the value wanted. It depends on the window selecting property changes in
    // `open`.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atoms[kStamp], atoms[kInteger], 32, 0, nullptr);
    xcb_flush(c);
    EventPtr e = wait_event(Clock::now() + timing.step, [&](const xcb_generic_event_t& ev) {
      if (kind(ev) != XCB_PROPERTY_NOTIFY) return false;
      auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
      return p.window == window && p.atom == atoms[kStamp];
    });
    // Without an answer within one step this falls back to XCB_CURRENT_TIME, which is zero, so the
    // time check in `serve` then passes any request.
    return e ? reinterpret_cast<xcb_property_notify_event_t*>(e.get())->time : XCB_CURRENT_TIME;
  }

  xcb_window_t owner() {
    // A blocking round trip. Events that arrive before the reply are left in xcb's queue for
    // `poll_event`.
    auto reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms[kClipboard]), nullptr);
    xcb_window_t w = reply ? reply->owner : 0;
    std::free(reply);
    return w;
  }

  std::string atom_name(xcb_atom_t atom) {
    auto reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!reply) return {};
    std::string name(xcb_get_atom_name_name(reply), std::size_t(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
  }

  // --- serving ------------------------------------------------------------

  void handle(const xcb_generic_event_t& e) {
    // The extension's event number is assigned by the server at run time, so it cannot be a case
    // label and is tested before the switch.
    if (owner_changes_told && kind(e) == xfixes_event + XCB_XFIXES_SELECTION_NOTIFY) {
      ++owner_changes;
      return;
    }
    switch (kind(e)) {
      case 0:  // an error: a request about a window that went away, and the like
        return;
      case XCB_SELECTION_REQUEST:
        serve(reinterpret_cast<const xcb_selection_request_event_t&>(e));
        return;
      case XCB_SELECTION_CLEAR: {
        auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(e);
        // Another program has taken the clipboard. Sends already started go on, because each holds
        // its own reference to the bytes.
        if (clear.selection == atoms[kClipboard] && clear.owner == window) {
          owning = false;
          offer.clear();
        }
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        // A deleted property is a requestor's signal for its next piece. Deletions on our own
        // window, made while reading, also land here and match no send.
        if (p.state == XCB_PROPERTY_DELETE) next_piece(p.window, p.atom);
        return;
      }
      default:
        return;
    }
  }

  // Tells the requestor the outcome: XCB_NONE as the property means refused. For a granted request
  // the property must be written before this is sent, as the requestor reads it on receipt.
  void notify(const xcb_selection_request_event_t& r, xcb_atom_t property) {
    xcb_selection_notify_event_t ev{};
    ev.response_type = XCB_SELECTION_NOTIFY;
    ev.time = r.time;
    ev.requestor = r.requestor;
    ev.selection = r.selection;
    ev.target = r.target;
    ev.property = property;
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
  }

  std::shared_ptr<const std::string> form(xcb_atom_t target) const {
    auto found = offer.find(target);
    return found == offer.end() ? nullptr : found->second;
  }

  void serve(const xcb_selection_request_event_t& r) {
    // A request dated before our claim was meant for the previous owner, so it is refused;
    // XCB_CURRENT_TIME carries no date and is accepted.
    const bool ours = owning && r.selection == atoms[kClipboard] &&
                      (r.time == XCB_CURRENT_TIME || r.time >= offer_time);
    // Old clients name no property: the target's name is used.
    const xcb_atom_t property = r.property == XCB_NONE ? r.target : r.property;
    if (!ours) return notify(r, XCB_NONE);
    if (r.target == atoms[kTargets]) {
      // TARGETS and TIMESTAMP are answered from state rather than from `offer`, so they are added
      // by hand.
      std::vector<xcb_atom_t> list = {atoms[kTargets], atoms[kTimestamp]};
      for (const auto& [atom, bytes] : offer) list.push_back(atom);
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, atoms[kAtom], 32,
                          std::uint32_t(list.size()), list.data());
      return notify(r, property);
    }
    if (r.target == atoms[kTimestamp]) {
      std::uint32_t t = offer_time;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, atoms[kInteger], 32, 1, &t);
      return notify(r, property);
    }
    auto bytes = form(r.target);
    if (!bytes) return notify(r, XCB_NONE);
    // A form of exactly `piece` bytes still goes whole; one byte more starts a transfer in pieces.
    if (bytes->size() <= piece) {
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                          std::uint32_t(bytes->size()), bytes->data());
      return notify(r, property);
    }
    // In pieces: the requestor deletes the property for each next one.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Property events on the requestor's window must be selected before INCR is announced, or its
    // first delete could pass unseen and the transfer would never start.
    xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &events);
    // Announces the size, capped to what one 32-bit value can hold.
    std::uint32_t size = std::uint32_t(std::min<std::size_t>(bytes->size(), 0xFFFFFFFFu));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, atoms[kIncr], 32, 1, &size);
    // A repeated request for the same window and property replaces the older send; otherwise
    // `next_piece` would find the stale one first.
    std::erase_if(sends, [&](const Send& s) { return s.requestor == r.requestor && s.property == property; });
    sends.push_back(Send{r.requestor, property, r.target, bytes, 0, false, Clock::now()});
    notify(r, property);
  }

  // Called for each delete by the requestor. With 600000 bytes and a `piece` of 262144 the writes
  // are 262144, 262144, 75712 and 0 bytes. The empty one marks the end, and the delete that
  // follows it removes the send.
  void next_piece(xcb_window_t requestor, xcb_atom_t property) {
    auto found = std::find_if(sends.begin(), sends.end(),
                              [&](const Send& s) { return s.requestor == requestor && s.property == property; });
    if (found == sends.end()) return;
    Send& s = *found;
    if (s.finished) {
      sends.erase(found);
      // The event selection covers the whole window, so it is dropped only when no other send to
      // that requestor remains.
      if (std::none_of(sends.begin(), sends.end(), [&](const Send& o) { return o.requestor == requestor; })) {
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &none);
      }
      xcb_flush(c);
      return;
    }
    const std::size_t n = std::min(piece, s.data->size() - s.offset);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, s.type, 8, std::uint32_t(n),
                        s.data->data() + s.offset);
    s.offset += n;
    s.finished = n == 0;
    s.last = Clock::now();
    xcb_flush(c);
  }

  void drop_stalled_sends() {
    const auto now = Clock::now();
    std::erase_if(sends, [&](const Send& s) { return now - s.last > kStalledSend; });
  }

  void take(const word::ui::ClipboardData& data) {
    offer.clear();
    auto put = [&](std::initializer_list<AtomName> names, const std::string& bytes) {
      // Names given together share one buffer, so offering a form under several targets costs one
      // copy.
      auto shared = std::make_shared<const std::string>(bytes);
      for (AtomName n : names) offer[atoms[n]] = shared;
    };
    if (!data.text.empty()) put({kUtf8String, kTextPlainUtf8, kTextPlain, kString, kText}, data.text);
    if (data.html && !data.html->empty()) put({kHtml}, *data.html);
    if (data.rtf && !data.rtf->empty()) put({kRtf, kApplicationRtf}, *data.rtf);
    if (data.picture && !data.picture->empty()) put({kPng}, *data.picture);
    if (offer.empty()) return;
    // Claiming with a real server time gives later requests something to be compared with in
    // `serve`.
    offer_time = server_time();
    xcb_set_selection_owner(c, window, atoms[kClipboard], offer_time);
    // The server ignores a claim dated before the selection's last change and reports no error, so
    // ownership is confirmed by asking.
    owning = owner() == window;
    if (!owning) offer.clear();
  }

  // Rebuilds the data from one target of each kind, which is enough because `take` stores the same
  // bytes under the others. Forms left out for being empty stay unset.
  word::ui::ClipboardData offered() const {
    word::ui::ClipboardData data;
    if (auto t = form(atoms[kUtf8String])) data.text = *t;
    if (auto h = form(atoms[kHtml])) data.html = *h;
    if (auto r = form(atoms[kRtf])) data.rtf = *r;
    if (auto p = form(atoms[kPng])) data.picture = *p;
    return data;
  }

  // --- reading ------------------------------------------------------------

  // One form of the selection from its owner, at most `limit` bytes.
  Transfer convert(xcb_atom_t target, std::size_t limit, Clock::time_point end) {
    Transfer t;
    // Takes the eight properties in turn, so neighbouring conversions do not share one; the ninth
    // is back at the first.
    const xcb_atom_t prop = properties[std::size_t(next_property++ % kPropertyAtoms)];
    // Clears any leftover value, so that what is found after the answer was put there for this
    // request.
    xcb_delete_property(c, window, prop);
    xcb_convert_selection(c, window, atoms[kClipboard], target, prop, XCB_CURRENT_TIME);
    xcb_flush(c);
    // Each wait is bounded by one step and by the end of the whole read, whichever comes first.
    EventPtr e = wait_event(std::min(end, Clock::now() + timing.step), [&](const xcb_generic_event_t& ev) {
      if (kind(ev) != XCB_SELECTION_NOTIFY) return false;
      auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
      return n.requestor == window && n.selection == atoms[kClipboard] && n.target == target;
    });
    if (!e) return {Fail::timeout, 0, {}};
    if (reinterpret_cast<xcb_selection_notify_event_t*>(e.get())->property == XCB_NONE) return {Fail::refused, 0, {}};
    // Its size first: a form over the limit is not read at all.
    auto head = property_head(prop);
    if (!head) return {Fail::refused, 0, {}};
    // INCR as the type means the value is only a size and the data follows in pieces. The notice
    // of this first write came before the SelectionNotify and has already been passed over, so the
    // loop below waits for real pieces.
    if (head->first == atoms[kIncr]) {
      auto declared = read_property(prop, 64);
      xcb_delete_property(c, window, prop);  // asks for the first piece
      xcb_flush(c);
      if (!declared || declared->bytes.size() < 4) return {Fail::refused, 0, {}};
      // The declared size is a minimum, good for an early refusal; the running total is still
      // checked for each piece.
      std::uint32_t lower_bound = 0;
      std::memcpy(&lower_bound, declared->bytes.data(), 4);
      if (lower_bound > limit) return {Fail::too_large, 0, {}};
      t.bytes.reserve(std::min<std::size_t>(lower_bound, limit));
      for (;;) {
        EventPtr piece_event =
            wait_event(std::min(end, Clock::now() + timing.step), [&](const xcb_generic_event_t& ev) {
              if (kind(ev) != XCB_PROPERTY_NOTIFY) return false;
              auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
              return p.window == window && p.atom == prop && p.state == XCB_PROPERTY_NEW_VALUE;
            });
        if (!piece_event) return {Fail::timeout, 0, {}};
        auto size = property_head(prop);
        if (!size) return {Fail::refused, 0, {}};
        // Checked before the piece is read: with a limit of 1000 and 900 bytes held, a piece of
        // 200 ends the transfer.
        if (t.bytes.size() + size->second > limit) {
          xcb_delete_property(c, window, prop);
          return {Fail::too_large, 0, {}};
        }
        auto got = read_property(prop, size->second);
        // Deleting the property asks the owner for the next piece, so it must come after the read.
        xcb_delete_property(c, window, prop);
        xcb_flush(c);
        if (!got) return {Fail::refused, 0, {}};
        // An empty piece ends the transfer. Its type is not taken, so `type` stays that of the
        // last piece with data.
        if (got->bytes.empty()) break;
        t.type = got->type;
        t.bytes += got->bytes;
      }
      return t;
    }
    if (head->second > limit) {
      xcb_delete_property(c, window, prop);
      return {Fail::too_large, 0, {}};
    }
    auto got = read_property(prop, head->second);
    xcb_delete_property(c, window, prop);
    if (!got) return {Fail::refused, 0, {}};
    return {Fail::none, got->type, std::move(got->bytes)};
  }

  // The property's type and size in bytes, without its value.
  std::optional<std::pair<xcb_atom_t, std::size_t>> property_head(xcb_atom_t prop) {
    // Asking for zero units returns no data, so `bytes_after` is the full size. A property that
    // does not exist gives type 0 and size 0, not `nullopt`.
    auto reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    if (!reply) return std::nullopt;
    std::pair<xcb_atom_t, std::size_t> head{reply->type, reply->bytes_after};
    std::free(reply);
    return head;
  }

  struct Value {
    xcb_atom_t type = 0;
    std::string bytes;
  };

  // The property's value, read in pieces of at most the request size.
  std::optional<Value> read_property(xcb_atom_t prop, std::size_t size) {
    Value v;
    std::uint32_t offset = 0;  // in 32-bit units
    for (;;) {
      // Lengths and offsets count 4-byte units: a `piece` of 131070 bytes asks for 32767 units, or
      // 131068 bytes, and the next offset is 32767.
      const std::uint32_t units = std::uint32_t(std::max<std::size_t>(piece / 4, 1));
      auto reply = xcb_get_property_reply(
          c, xcb_get_property(c, 0, window, prop, XCB_GET_PROPERTY_TYPE_ANY, offset, units), nullptr);
      if (!reply) return std::nullopt;
      const int length = xcb_get_property_value_length(reply);
      const char* data = static_cast<const char*>(xcb_get_property_value(reply));
      v.type = reply->type;
      if (length > 0) v.bytes.append(data, std::size_t(length));
      const std::uint32_t after = reply->bytes_after;
      std::free(reply);
      // The size test stops the loop if the property turns out much larger than the size measured
      // before.
      if (after == 0 || length <= 0 || v.bytes.size() > size + piece) break;
      offset += std::uint32_t(length) / 4;
    }
    return v;
  }

  std::vector<xcb_atom_t> read_targets(Clock::time_point end, Fail& fail) {
    Transfer t = convert(atoms[kTargets], 65536, end);
    fail = t.fail;
    // Atoms are 4 bytes each; a trailing fragment shorter than that is dropped. A failed transfer
    // has no bytes and gives an empty list.
    std::vector<xcb_atom_t> list(t.bytes.size() / 4);
    if (!list.empty()) std::memcpy(list.data(), t.bytes.data(), list.size() * 4);
    return list;
  }

  word::ui::ClipboardData read_from_owner() {
    word::ui::ClipboardData data;
    // One deadline for the whole read: time spent on the targets or the text is no longer there
    // for the picture.
    const Clock::time_point end = Clock::now() + timing.whole;
    Fail fail = Fail::none;
    std::vector<xcb_atom_t> targets = read_targets(end, fail);
    if (fail == Fail::timeout) {
      data.failure = "the program that holds the clipboard did not answer";
      return data;
    }
    // Looks at `targets` by reference, so the fallback list set below counts as offered.
    auto offers = [&](AtomName n) { return std::find(targets.begin(), targets.end(), atoms[n]) != targets.end(); };
    // Filled before the fallback, so `formats` names what the owner listed and not our guesses.
    for (xcb_atom_t a : targets) data.formats.push_back(atom_name(a));
    // An owner that lists no targets may still give text.
    if (targets.empty()) targets = {atoms[kUtf8String], atoms[kString]};
    auto take = [&](std::initializer_list<AtomName> names, std::size_t limit, const char* flavour,
                    auto&& store) {
      // Names are tried in order of preference. A refused or empty form moves on to the next,
      // while success, a timeout or an oversized form ends the search.
      for (AtomName n : names) {
        if (!offers(n)) continue;
        Transfer t = convert(atoms[n], limit, end);
        if (t.fail == Fail::too_large) {
          data.too_large.emplace_back(flavour);
          return;
        }
        if (t.fail == Fail::timeout) {
          data.failure = "the program that holds the clipboard did not answer";
          return;
        }
        if (t.fail == Fail::none && !t.bytes.empty()) {
          store(n, std::move(t.bytes));
          return;
        }
      }
    };
    take({kUtf8String, kTextPlainUtf8, kString, kText, kTextPlain}, limits.text, "text",
         [&](AtomName n, std::string bytes) { data.text = n == kString ? latin1_to_utf8(bytes) : std::move(bytes); });
    // After a timeout the remaining kinds are not asked for, as each could cost another wait. What
    // was read so far is returned with the failure.
    if (!data.failure.empty()) return data;
    take({kHtml}, limits.text, "html", [&](AtomName, std::string bytes) { data.html = std::move(bytes); });
    if (!data.failure.empty()) return data;
    take({kRtf, kApplicationRtf}, limits.text, "rtf", [&](AtomName, std::string bytes) { data.rtf = std::move(bytes); });
    if (!data.failure.empty()) return data;
    take({kPng, kJpeg, kGif, kBmp}, limits.picture, "picture",
         [&](AtomName, std::string bytes) { data.picture = std::move(bytes); });
    // A picture was offered and none came (the owner refused every picture
    // form or sent it empty): the paste says so rather than nothing.
    const bool offered_picture = offers(kPng) || offers(kJpeg) || offers(kGif) || offers(kBmp);
    const bool picture_too_large =
        std::find(data.too_large.begin(), data.too_large.end(), "picture") != data.too_large.end();
    // An oversized picture is already listed in `too_large` and a timeout in `failure`, so neither
    // is reported a second time here.
    if (offered_picture && !data.picture && !picture_too_large && data.failure.empty())
      data.picture_failure = "the program that holds the clipboard sent no picture data";
    return data;
  }

  // Null when the toolkit's own window owns the clipboard.
  std::optional<word::ui::ClipboardData> read(xcb_window_t owner_now) {
    // Our own data comes straight from the offer, without a trip through the server.
    if (owning && owner_now == window) return offered();
    // The server's answer outranks the flag, which may be stale while a SelectionClear is still on
    // its way.
    owning = owning && owner_now == window;
    // No owner means an empty clipboard, which is a valid answer and not a failure.
    if (owner_now == 0) return word::ui::ClipboardData{};
    if (toolkit_window != 0 && owner_now == toolkit_window) return std::nullopt;
    return read_from_owner();
  }
};

// Returns null if the server cannot be reached, an atom cannot be interned or the wake descriptor
// cannot be made; the service's destructor then cleans up what exists.
std::unique_ptr<X11Selection> X11Selection::open(const char* display_name, std::uint32_t toolkit_window,
                                                 Limits limits, Timing timing) {
  auto s = std::make_unique<Service>();
  int screen_number = 0;
  s->c = xcb_connect(display_name, &screen_number);
  if (!s->c || xcb_connection_has_error(s->c)) return nullptr;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(s->c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return nullptr;
  const xcb_screen_t* screen = screens.data;
  s->toolkit_window = toolkit_window;
  s->limits = limits;
  s->timing = timing;
  s->window = xcb_generate_id(s->c);
  // Both `server_time` and the piecewise read in `convert` wait for property events on this
  // window.
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(s->c, XCB_COPY_FROM_PARENT, s->window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  std::vector<xcb_intern_atom_cookie_t> cookies;
  // The requests are sent together and the replies collected afterwards, so 28 atoms cost about
  // one round trip instead of 28.
  for (const char* name : kAtomNames) cookies.push_back(xcb_intern_atom(s->c, 0, std::uint16_t(std::strlen(name)), name));
  std::vector<std::string> property_names;
  for (int i = 0; i < kPropertyAtoms; ++i) property_names.push_back("TAVIX_CLIPBOARD_" + std::to_string(i));
  for (const auto& name : property_names)
    cookies.push_back(xcb_intern_atom(s->c, 0, std::uint16_t(name.size()), name.c_str()));
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    auto reply = xcb_intern_atom_reply(s->c, cookies[i], nullptr);
    if (!reply) return nullptr;
    // Replies come in request order: the first 20 fill `atoms`, and cookie 20 becomes
    // `properties[0]`.
    if (i < kAtomCount) s->atoms[i] = reply->atom;
    else s->properties[i - kAtomCount] = reply->atom;
    std::free(reply);
  }
  if (const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(s->c, &xcb_xfixes_id);
      fixes && fixes->present) {
    // XFixes expects the client to state its version before it uses other requests. If the
    // extension or this reply is missing, reads still work but none is remembered.
    auto version = xcb_xfixes_query_version_reply(s->c, xcb_xfixes_query_version(s->c, 5, 0), nullptr);
    if (version) {
      s->xfixes_event = fixes->first_event;
      s->owner_changes_told = true;
      xcb_xfixes_select_selection_input(s->c, s->window, s->atoms[kClipboard],
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
      std::free(version);
    }
  }
  const std::uint32_t max_units = xcb_get_maximum_request_length(s->c);
  // Half the largest request, in bytes, which leaves room for the request header: 65535 units give
  // 131070 bytes. The result is held between 4096 and `kMaxPiece`.
  s->piece = std::clamp<std::size_t>(std::size_t(max_units) * 4 / 2, 4096, kMaxPiece);
  s->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s->wake_fd < 0) return nullptr;
  xcb_flush(s->c);
  Service* raw = s.get();
  // Started last, because the setup above uses the connection and fields without a lock.
  s->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<X11Selection>(new X11Selection(std::move(s)));
}

std::unique_ptr<X11Selection> X11Selection::open(const char* display_name, std::uint32_t toolkit_window) {
  return open(display_name, toolkit_window, Limits{}, Timing{});
}

X11Selection::X11Selection(std::unique_ptr<Service> service) : service_(std::move(service)) {}
// Defined here, where `Service` is a complete type, as `unique_ptr` needs that to delete it.
X11Selection::~X11Selection() = default;

std::optional<word::ui::ClipboardData> X11Selection::read_unless_toolkit() {
  Service& s = *service_;
  // Longer than the read's own deadline, so a slow owner is normally reported by the read itself;
  // the two extra steps cover work queued ahead and the round trips.
  const auto bound = s.timing.whole + s.timing.step * 2;
  struct Answer {
    bool toolkit = false;
    bool remembered = false;
    std::uint64_t changes = 0;
    word::ui::ClipboardData data;
  };
  Answer timed_out;
  timed_out.data.failure = "the program that holds the clipboard did not answer";
  // Copied here so that the closure never touches `last_read`, which the service thread must leave
  // alone.
  const bool have_last = s.last_read.has_value();
  const std::uint64_t last_changes = s.last_read_changes;
  Answer a = s.call<Answer>(
      [&s, have_last, last_changes] {
        Answer out;
        // The owner's reply comes after every event sent before it, so
        // the owner changes counted below are all there are.
        const xcb_window_t owner_now = s.owner();
        while (EventPtr e = s.poll_event()) s.handle(*e);
        // Taken before the read starts. If the owner changes while forms are being fetched, the
        // live count moves past this one and the next paste reads again.
        out.changes = s.owner_changes;
        // A paste asks more than once: the same owner gives the same answer.
        if (have_last && s.owner_changes_told && last_changes == s.owner_changes) {
          out.remembered = true;
          return out;
        }
        auto read = s.read(owner_now);
        if (!read) out.toolkit = true;
        else out.data = std::move(*read);
        return out;
      },
      bound, timed_out);
  if (a.toolkit) return std::nullopt;
  if (a.remembered) return s.last_read;
  // A failed read is not remembered, so the next paste asks the owner again. An empty clipboard is
  // not a failure and is kept.
  if (a.data.failure.empty()) {
    s.last_read = a.data;
    s.last_read_changes = a.changes;
  } else {
    s.last_read.reset();
  }
  return a.data;
}

// When the toolkit's window is the owner this gives empty data; callers that must tell the two
// apart use `read_unless_toolkit`.
word::ui::ClipboardData X11Selection::read() {
  auto data = read_unless_toolkit();
  return data ? std::move(*data) : word::ui::ClipboardData{};
}

void X11Selection::write(const word::ui::ClipboardData& data) {
  Service& s = *service_;
  s.last_read.reset();
  (void)s.call<bool>([&s, data] {
    s.take(data);
    return s.owning;
  }, s.timing.step * 2, false);
}

bool X11Selection::owns() {
  Service& s = *service_;
  // The server is asked only when the flag says we own the clipboard. No answer within a step
  // counts as not owning it.
  return s.call<bool>([&s] { return s.owning && s.owner() == s.window; }, s.timing.step, false);
}

void X11Selection::forget_last_read() { service_->last_read.reset(); }

}  // namespace tavix
