// The window's redraw handle: a cheap shared handle that any thread may use
// to wake the window loop so that it draws a frame.
//
// The window loop sleeps without a timeout while nothing is due, so a
// background job that finishes must wake it, or its result would wait for
// the next key press. The shell connects the handle to its wake call and
// disconnects it before the window system shuts down; a request after that
// (a job outliving the window) does nothing. Copies share one connection.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace tavix {

class RedrawHandle {
 public:
  // A handle connected to nothing: requests do nothing.
  RedrawHandle() : state_(std::make_shared<State>()) {}
  // `wake` must be callable from any thread.
  explicit RedrawHandle(std::function<void()> wake) : state_(std::make_shared<State>()) {
    state_->wake = std::move(wake);
  }

  // Asks for a frame soon. Thread-safe.
  void request() const {
    std::lock_guard lock(state_->mutex);
    if (state_->wake) state_->wake();
  }

  // Later requests, through every copy, do nothing; a request running now
  // finishes first (the mutex), so the wake call never outlives this.
  void disconnect() const {
    std::lock_guard lock(state_->mutex);
    state_->wake = nullptr;
  }

 private:
  struct State {
    std::mutex mutex;
    std::function<void()> wake;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tavix
