// The editor's side of the Zotero link: the `ui.zotero.*` commands, the
// worker thread that holds one Zotero session per operation, and the
// channels between it and the interface thread.
//
// The worker never touches the editor or the document: each call Zotero
// makes travels to the interface thread as a `ZoteroLinkCall` with a
// one-use reply channel, and the worker waits for the reply. `poll` runs on
// the interface thread: it answers the calls that arrived and takes in the
// operation's final result.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/engine/zotero.h"
#include "word/engine/zotero_document.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// A multi-producer channel: sending fails once the receiver is gone, and a
// blocking receive answers none once every sender is gone.
template <class T>
class ZoteroChannel {
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> items;
    std::uint32_t senders = 0;
    bool receiver_gone = false;

    // The oldest item, taken out; none when none waits. The caller holds `mutex`.
    std::optional<T> take_oldest() {
      if (items.empty()) return std::nullopt;
      T item = std::move(items.front());
      items.pop_front();
      return item;
    }
  };

public:
  class Sender {
  public:
    Sender() = default;
    explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) { add(); }
    Sender(const Sender& o) : state_(o.state_) { add(); }
    Sender(Sender&& o) noexcept : state_(std::move(o.state_)) {}
    Sender& operator=(Sender o) noexcept {
      std::swap(state_, o.state_);
      return *this;
    }
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      --state_->senders;
      state_->ready.notify_all();
    }
    bool send(T item) const {
      if (!state_) return false;
      std::lock_guard lock(state_->mutex);
      if (state_->receiver_gone) return false;
      state_->items.push_back(std::move(item));
      state_->ready.notify_all();
      return true;
    }

  private:
    void add() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    std::shared_ptr<State> state_;
  };

  class Receiver {
  public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
      release();
      state_ = std::move(o.state_);
      return *this;
    }
    ~Receiver() { release(); }
    std::optional<T> try_receive() {
      if (!state_) return std::nullopt;
      std::lock_guard lock(state_->mutex);
      return state_->take_oldest();
    }
    // Waits for an item; none when every sender is gone first.
    std::optional<T> receive() {
      if (!state_) return std::nullopt;
      std::unique_lock lock(state_->mutex);
      state_->ready.wait(lock, [&] { return !state_->items.empty() || state_->senders == 0; });
      return state_->take_oldest();
    }

  private:
    void release() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      state_->receiver_gone = true;
      state_->items.clear();
      state_ = nullptr;
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }
};

// The six operations are the client's commands.
using ZoteroOperation = ZoteroCommand;

// One call of Zotero on its way to the interface thread.
struct ZoteroLinkCall {
  ZoteroChannel<ZoteroReply>::Sender reply;
  std::string method;
  std::vector<JsonValue> args;
};

struct ZoteroQuestion {
  ZoteroChannel<ZoteroReply>::Sender reply;
  std::string text;
  std::int64_t buttons = 0;  // 3: Yes/No/Cancel
};

// What the interface thread does with one call: a reply, or a question for
// the user (answered later through `ui.zotero.answer`).
struct ZoteroAsk {
  std::string text;
  std::int64_t buttons = 0;
};
using ZoteroCallAnswer = std::variant<ZoteroReply, ZoteroAsk>;
using ZoteroCallAnswerer = std::function<ZoteroCallAnswer(const std::string& method, const std::vector<JsonValue>& args)>;

using ZoteroResult = std::variant<JsonValue, std::string>;  // the result, or an error text
using ZoteroRepaint = std::function<void()>;

struct ZoteroLink {
  std::optional<ZoteroChannel<ZoteroLinkCall>::Receiver> calls;
  std::optional<ZoteroChannel<ZoteroResult>::Receiver> results;
  std::optional<ZoteroQuestion> question;
  ZoteroSettings settings;  // 127.0.0.1:23116, 3 s, 3600 s
  std::optional<JsonValue> last;
  std::uint64_t generation = 0;
  std::optional<ZoteroOperation> operation;
  ZoteroDocument document;  // what the running operation did to the document
  std::string status_line;  // "Waiting for Zotero…" while an operation starts
};

enum class ZoteroCommandKind { NotZotero, Result, Error };
struct ZoteroCommandOutcome {
  ZoteroCommandKind kind = ZoteroCommandKind::NotZotero;
  JsonValue result;
  std::string error;
};

// The `ui.zotero.` commands: "status", "answer" and the six operations.
// `change_counter` is the session's, noted when an operation starts.
ZoteroCommandOutcome zotero_command(ZoteroLink& link, std::string_view id, const JsonValue& args,
                                    std::uint64_t change_counter, const ZoteroRepaint& repaint);
std::variant<JsonValue, std::string> zotero_answer(ZoteroLink& link, std::int64_t button, const ZoteroRepaint& repaint);
// On the interface thread: answers waiting calls and takes in a finished
// operation's result. True when something changed.
bool zotero_poll(ZoteroLink& link, const ZoteroCallAnswerer& answerer);
// The answerer that carries Zotero's calls out on the session's document.
ZoteroCallAnswerer zotero_document_answerer(ZoteroLink& link, Session& session);

}  // namespace tavix::word::ui
