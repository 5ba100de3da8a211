// The session's link to the recovery worker that keeps copies of unsaved
// documents. The worker belongs to the program that hosts the editor and runs
// on a thread of its own; the two talk only through a `RecoveryChannel`:
// requests go one way, replies the other. Sending never blocks; only
// `discard_own_copy` waits for a reply (before a document is protected with a
// password, its unprotected copy must be gone).
//
// A session starts without a link; without one, "file.recover" shows an empty,
// disabled state and refuses every request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

class Session;

struct RecoveryCopy {
  std::string id;      // unique; the worker's key of the copy
  std::string label;   // what the list shows
  std::string detail;  // when it was kept
  friend bool operator==(const RecoveryCopy&, const RecoveryCopy&) = default;
};

struct RecoveryRequest {
  enum class Kind : std::uint8_t { refresh, discard, restore, store } kind = Kind::refresh;
  std::string id;
  std::uint64_t generation = 0;  // restore: the session's document at the time
  std::uint64_t revision = 0;    // restore: its edit revision at the time
  // store: the document to keep under `id` (a new id when empty) and its name.
  std::shared_ptr<const Document> document;
  std::string label;
};

// A copy read back for the session, with the request it answers.
struct RestoredDocument {
  std::shared_ptr<Document> document;
  std::string id;
  std::string label;
  std::uint64_t generation = 0;
  std::uint64_t revision = 0;
};

// A copy kept: its id (the session's own copy from now on).
struct StoredCopy {
  std::string id;
};

struct RecoveryReply {
  std::variant<std::monostate, std::string, RestoredDocument, StoredCopy> outcome;  // other, failure, ...
  std::vector<RecoveryCopy> copies;  // the worker's whole list now
};

// The two directions between a session and its worker. Either side may go
// away; the other then sees the channel closed.
class RecoveryChannel {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Session side.
  std::optional<std::string> try_send(RecoveryRequest request);  // a failure text
  std::optional<RecoveryReply> try_receive();
  // Waits; none once the worker is gone and nothing is left to read.
  std::optional<RecoveryReply> receive();

  // Worker side.
  std::optional<RecoveryRequest> next_request();  // waits; none once closed
  void reply(RecoveryReply reply);
  void close_worker();   // the worker stops
  void close_session();  // the session lets go

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<RecoveryRequest> requests_;
  std::deque<RecoveryReply> replies_;
  bool worker_gone_ = false;
  bool session_gone_ = false;
};

class RecoveryLink {
 public:
  explicit RecoveryLink(std::shared_ptr<RecoveryChannel> channel) : channel_(std::move(channel)) {}
  RecoveryLink(RecoveryLink&&) = default;
  RecoveryLink& operator=(RecoveryLink&&) = default;
  // Drops the session's own copy (a crash is what leaves one behind) and
  // lets the worker finish what it was asked.
  ~RecoveryLink();

  std::optional<std::uint64_t> tracked_generation;  // the document that has its own copy
  std::optional<std::uint64_t> discarded_at;        // edit revision when that copy was discarded
  std::vector<RecoveryCopy> copies;
  std::optional<std::string> error;
  std::optional<std::string> own_copy_id;
  bool enabled = false;
  bool busy = false;
  bool available = true;
  // The worker's thread, when the link started one; stopped with the link.
  std::jthread worker;

  std::optional<std::string> send(RecoveryRequest request);
  std::optional<std::string> discard(const std::string& id, std::uint64_t revision);
  std::optional<std::string> restore(const std::string& id, std::uint64_t generation, std::uint64_t revision);
  std::optional<std::string> discard_own_copy();

  // A reply taken without waiting, its list and state applied; none when
  // nothing has come.
  std::optional<RecoveryReply> poll();

 private:
  void take(const RecoveryReply& reply);
  std::shared_ptr<RecoveryChannel> channel_;
};

// The copies the editor lists; empty without a link.
std::vector<RecoveryCopy> recovery_copies(const Session& session);

// Before a document is protected with a password: its own recovery copy, kept
// unprotected, is discarded first. A failure text when that could not be done.
std::optional<std::string> prepare_protection(Session& session);

}  // namespace tavix::word
