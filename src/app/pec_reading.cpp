/*
 * Runs a reader on a detached thread and hands its messages over through a queue that the thread
 * and the receiving end own jointly. Sends append and take() drains under one mutex; destroying or
 * assigning over the receiving end clears the flag that sends check.
 */
#include "src/app/pec_reading.h"

#include <system_error>
#include <thread>

namespace tavix {

void PecReading::stop_listening() {
  // A moved-from object has no state, so its destructor does nothing here.
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->listening = false;
  state_->messages.clear();
}

PecReading& PecReading::operator=(PecReading&& other) noexcept {
  if (this != &other) {
    // Must precede the move: afterwards the old state is unreachable from here and its thread
    // would keep queueing.
    stop_listening();
    state_ = std::move(other.state_);
  }
  return *this;
}

PecReading::~PecReading() { stop_listening(); }

std::expected<PecReading, std::string> PecReading::start(PecReader reader, ricevute::MailboxConfig config,
                                                         std::string password, RedrawHandle redraw) {
  auto state = std::make_shared<State>();
  try {
    // The thread's own copy of the pointer keeps the mutex and queue alive after the receiving end
    // is gone.
    std::thread([state, reader = std::move(reader), config = std::move(config), password = std::move(password),
                 redraw]() mutable {
      const auto send = [&state](ricevute::PecMessage message) {
        std::lock_guard lock(state->mutex);
        if (!state->listening) return false;
        state->messages.push_back(std::move(message));
        return true;
      };
      const auto wake = [&redraw] { redraw.request(); };
      try {
        if (reader) reader(config, std::move(password), send, wake);
      } catch (...) {
        // A reading that throws ends like one that stopped without its
        // final message: the window keeps its last progress text.
      }
      // Reached after a throw too, so messages queued without a wake still get a redraw request.
      redraw.request();
    }).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return PecReading(std::move(state));
}

std::vector<ricevute::PecMessage> PecReading::take() {
  std::vector<ricevute::PecMessage> out;
  if (!state_) return out;
  std::lock_guard lock(state_->mutex);
  out.reserve(state_->messages.size());
  for (auto& m : state_->messages) out.push_back(std::move(m));
  state_->messages.clear();
  return out;
}

}  // namespace tavix
