/*
 * Carries requests and replies between a session and its recovery worker, and keeps the session's
 * view of the copies. The channel holds two queues under one mutex and one condition variable,
 * plus a flag for each side that has gone. The link sits on top and lets one request be
 * outstanding at a time: an accepted send sets `busy`, and the reply clears it. That is why a
 * reply needs no number to match it to its request. Replies normally arrive through `poll`;
 * discard_own_copy and the destructor wait for them instead.
 */
#include "word/engine/recovery.h"

#include <algorithm>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// ---------------------------------------------------------------- channel

std::optional<std::string> RecoveryChannel::try_send(RecoveryRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (worker_gone_) return std::string("sending on a closed channel");
    if (requests_.size() >= kCapacity) return std::string("sending on a full channel");
    requests_.push_back(std::move(request));
  }
  // Both sides wait on the same condition variable, so all waiters are woken and each rechecks its
  // own condition.
  wake_.notify_all();
  return std::nullopt;
}

namespace {

// The first of the queued items, taken off the queue; none when it is empty.
template <class T>
std::optional<T> take_front(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T item = std::move(queue.front());
  queue.pop_front();
  return item;
}

}  // namespace

std::optional<RecoveryReply> RecoveryChannel::try_receive() {
  std::lock_guard lock(mutex_);
  return take_front(replies_);
}

std::optional<RecoveryReply> RecoveryChannel::receive() {
  std::unique_lock lock(mutex_);
  // Replies already queued are still handed out after the worker has gone; none comes back only
  // when the queue is empty.
  wake_.wait(lock, [&] { return !replies_.empty() || worker_gone_; });
  return take_front(replies_);
}

std::optional<RecoveryRequest> RecoveryChannel::next_request() {
  std::unique_lock lock(mutex_);
  // Requests queued before the session closed are still served, which lets the destructor's last
  // discard reach the worker.
  wake_.wait(lock, [&] { return !requests_.empty() || session_gone_ || worker_gone_; });
  return take_front(requests_);
}

void RecoveryChannel::reply(RecoveryReply reply) {
  {
    std::lock_guard lock(mutex_);
    if (session_gone_) return;
    replies_.push_back(std::move(reply));
  }
  wake_.notify_all();
}

void RecoveryChannel::close_worker() {
  {
    std::lock_guard lock(mutex_);
    worker_gone_ = true;
  }
  wake_.notify_all();
}

void RecoveryChannel::close_session() {
  {
    std::lock_guard lock(mutex_);
    session_gone_ = true;
  }
  wake_.notify_all();
}

// ---------------------------------------------------------------- link

RecoveryLink::~RecoveryLink() {
  if (!channel_) return;  // moved from
  // A session that ends in the ordinary way (closed, replaced, the program
  // quits) takes its own copy with it; only a crash leaves one behind. A
  // copy being kept right now is waited for, so that it goes too.
  if (worker.joinable()) {
    if (busy)
      if (std::optional<RecoveryReply> pending = channel_->receive())
        if (const auto* stored = std::get_if<StoredCopy>(&pending->outcome)) own_copy_id = stored->id;
    if (own_copy_id) {
      // This goes straight to the channel because `busy` may still be set here, and `send` would
      // then refuse.
      RecoveryRequest request;
      request.kind = RecoveryRequest::Kind::discard;
      request.id = *own_copy_id;
      (void)channel_->try_send(std::move(request));
    }
  }
  // The thread member is joined after this body ends. Without the close, the worker would keep
  // waiting for requests and the join would not return.
  channel_->close_session();
}

std::optional<std::string> RecoveryLink::send(RecoveryRequest request) {
  if (!available) return std::string("recovery worker is unavailable");
  if (busy) return std::string("recovery is busy; try again when it finishes");
  if (auto failed = channel_->try_send(std::move(request))) return failed;
  // Set only once the channel has accepted the request, so a refused one leaves the link free.
  busy = true;
  error.reset();
  return std::nullopt;
}

namespace {

bool listed(const std::vector<RecoveryCopy>& copies, const std::string& id) {
  return std::any_of(copies.begin(), copies.end(), [&](const RecoveryCopy& c) { return c.id == id; });
}

}  // namespace

std::optional<std::string> RecoveryLink::discard(const std::string& id, std::uint64_t revision) {
  if (!listed(copies, id)) return std::string("no such recovery copy");
  RecoveryRequest request;
  request.kind = RecoveryRequest::Kind::discard;
  request.id = id;
  if (auto failed = send(std::move(request))) return failed;
  // Recorded when the request is accepted, not when the worker has answered.
  if (own_copy_id == id) discarded_at = revision;
  return std::nullopt;
}

std::optional<std::string> RecoveryLink::restore(const std::string& id, std::uint64_t generation,
                                                 std::uint64_t revision) {
  if (!listed(copies, id)) return std::string("no such recovery copy");
  RecoveryRequest request;
  request.kind = RecoveryRequest::Kind::restore;
  request.id = id;
  // Both numbers come back with the restored document, so recovery_tick can tell whether the
  // session has moved on meanwhile.
  request.generation = generation;
  request.revision = revision;
  return send(std::move(request));
}

void RecoveryLink::take(const RecoveryReply& reply) {
  copies = reply.copies;
  enabled = true;
  busy = false;
}

std::optional<std::string> RecoveryLink::discard_own_copy() {
  if (!own_copy_id) return std::nullopt;
  // The outstanding reply must be read first: `send` refuses while busy, and the wait below would
  // otherwise take the wrong answer.
  if (busy) {
    std::optional<RecoveryReply> pending = channel_->receive();
    if (!pending) return std::string("receiving on a closed channel");
    take(*pending);
    if (std::holds_alternative<RestoredDocument>(pending->outcome))
      return std::string("finish recovery before protecting this document");
  }
  RecoveryRequest request;
  request.kind = RecoveryRequest::Kind::discard;
  request.id = *own_copy_id;
  if (auto failed = send(std::move(request))) return failed;
  std::optional<RecoveryReply> reply = channel_->receive();
  if (!reply) return std::string("receiving on a closed channel");
  busy = false;
  copies = reply->copies;
  // On failure the id is kept, so a later call can try again.
  if (const auto* failure = std::get_if<std::string>(&reply->outcome)) return *failure;
  own_copy_id.reset();
  discarded_at.reset();
  return std::nullopt;
}

std::optional<RecoveryReply> RecoveryLink::poll() {
  std::optional<RecoveryReply> reply = channel_->try_receive();
  if (!reply) return std::nullopt;
  take(*reply);
  if (const auto* failure = std::get_if<std::string>(&reply->outcome)) error = *failure;
  return reply;
}

std::vector<RecoveryCopy> recovery_copies(const Session& session) {
  return session.state().recovery ? session.state().recovery->copies : std::vector<RecoveryCopy>{};
}

std::optional<std::string> prepare_protection(Session& session) {
  // A copy tracked for another document is not this one's, so there is nothing to discard.
  if (!session.state().recovery || session.state().recovery->tracked_generation != session.state().generation) return std::nullopt;
  return session.state().recovery->discard_own_copy();
}

}  // namespace tavix::word
