// The certified-mail reading: a thread of its own that sends any number of
// progress texts and then one final message, and the receiving end the
// application polls every frame without waiting.
//
// The reading owns copies of the mailbox settings and the password; it
// shares only the message queue and the redraw handle with the main
// thread. Dropping the receiving end tells the reading nobody listens: its
// later messages are dropped, and the thread still runs to its end.
#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/ricevute/mailbox.h"
#include "src/shell/redraw.h"

namespace tavix {

// The body of a reading: sends progress texts and then one final message;
// `send` answers false once nobody listens. The real one reads the mailbox
// over IMAP (ricevute::pec_job); tests put in their own.
using PecReader = std::function<void(const ricevute::MailboxConfig& config, std::string password,
                                     const std::function<bool(ricevute::PecMessage)>& send,
                                     const std::function<void()>& redraw)>;

class PecReading {
 public:
  PecReading(PecReading&&) noexcept = default;
  PecReading& operator=(PecReading&& other) noexcept;
  PecReading(const PecReading&) = delete;
  PecReading& operator=(const PecReading&) = delete;
  ~PecReading();

  // Starts `reader` on a detached thread; the system's text when it refuses
  // the thread (nothing runs then).
  static std::expected<PecReading, std::string> start(PecReader reader, ricevute::MailboxConfig config,
                                                      std::string password, RedrawHandle redraw);

  // Everything sent since the last call, in order; never waits.
  std::vector<ricevute::PecMessage> take();

 private:
  struct State {
    std::mutex mutex;
    std::deque<ricevute::PecMessage> messages;
    bool listening = true;
  };
  explicit PecReading(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void stop_listening();
  std::shared_ptr<State> state_;
};

}  // namespace tavix
