// One-result channels and the threads of background jobs.
//
// A background job runs on a thread of its own, owns copies of everything it
// needs and hands back exactly one result through a channel: a small queue
// of at most one value behind a mutex and a condition variable. The main
// thread polls the receiving end without waiting; tests may wait on it.
//
// Channel states (the receiver's view):
//   Pending --send--> holds a value --try_take--> spent
//   Pending --sender gone without sending--> Lost
// A value sent before the sender went away is still taken: the thread
// ending right after its send is the normal case, not a loss.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "src/shell/redraw.h"

namespace tavix {

enum class JobStatus : uint8_t {
  Pending,  // no result yet, the sender still exists
  Ready,    // the result was taken now
  Lost,     // the sender went away without a result (or it was taken before)
};

namespace detail {
template <typename T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> value;
  bool sent = false;    // a value went in; later sends are refused
  bool closed = false;  // the sender is gone
};
}  // namespace detail

template <typename T>
class JobSender {
 public:
  explicit JobSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  JobSender(JobSender&&) noexcept = default;
  JobSender& operator=(JobSender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  JobSender(const JobSender&) = delete;
  JobSender& operator=(const JobSender&) = delete;
  ~JobSender() { close(); }

  // Puts the one result in. False when a result was sent already or the
  // sender was closed: the channel carries one message.
  bool send(T value) {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->sent || state_->closed) return false;
      state_->value.emplace(std::move(value));
      state_->sent = true;
    }
    state_->changed.notify_all();
    return true;
  }

  // The sender is done; a receiver without a value now reads Lost.
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->changed.notify_all();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class JobReceiver {
 public:
  explicit JobReceiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  // Never blocks beyond the short lock the sender also takes. On Ready the
  // result is moved into `out`.
  JobStatus try_take(std::optional<T>& out) {
    std::lock_guard lock(state_->mutex);
    return take_locked(out);
  }

  // Waits until the result arrives or the sender goes, at most `timeout`.
  // For tests and for callers off the main thread; the frame never waits.
  JobStatus wait_take(std::optional<T>& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] { return state_->value.has_value() || state_->closed; });
    return take_locked(out);
  }

 private:
  JobStatus take_locked(std::optional<T>& out) {
    if (state_->value) {
      out.emplace(std::move(*state_->value));
      state_->value.reset();
      return JobStatus::Ready;
    }
    // Taken before, or never sent: nothing more will come once closed. A
    // taken value counts as Lost from then on, as no second one can follow.
    if (state_->closed || state_->sent) return JobStatus::Lost;
    return JobStatus::Pending;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<JobSender<T>, JobReceiver<T>> make_job_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {JobSender<T>(state), JobReceiver<T>(state)};
}

// Starts `body(JobSender<T>&)` on a new detached thread with the default
// stack size; nothing ever joins it. When the body returns (having sent or
// not) or throws, the sender is closed and a redraw requested, so the
// window sees the result, or the loss, without user input. When the system
// refuses the thread, the body never runs and the receiver reads Lost at
// once; nothing else changes.
template <typename T, typename Body>
JobReceiver<T> start_job_thread(RedrawHandle redraw, Body body) {
  auto [sender, receiver] = make_job_channel<T>();
  try {
    std::thread([sender = std::move(sender), redraw = std::move(redraw), body = std::move(body)]() mutable {
      // An exception leaving a thread ends the program; a failing job is a
      // lost result instead.
      try {
        body(sender);
      } catch (...) {
      }
      sender.close();  // before the wake-up, so the woken frame sees the end
      redraw.request();
    }).detach();
  } catch (const std::system_error&) {
    // The closure, and the sender in it, are gone: the receiver reads Lost.
  }
  return std::move(receiver);
}

}  // namespace tavix
