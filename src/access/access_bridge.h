// The accessibility bridge: the Word canvas's accessibility tree carried to
// the desktop's assistive technologies (screen readers, magnifiers) over
// AT-SPI. The window toolkit has no accessibility layer of its own, so the
// bridge keeps one ATK object per node of the tree (the application, its
// window and the document at the top), answers the screen reader's
// questions from them, and tells it what changed.
//
// Life in the program:
//   start          at launch; none when no accessibility bus can be reached
//                  (no session bus, NO_AT_BRIDGE=1) or the bridge does not
//                  come up: the program then runs without it, with no error
//                  and no wait.
//   publish        the canvases, during the frame (through word::ui::Host).
//   step           once a frame, after drawing: the trees published are
//                  mirrored (only when their generation changed) and the
//                  bus's pending requests answered, without blocking.
// Between frames a watcher thread waits on the bus's sockets and wakes the
// window when a request arrives, so a question asked while the window
// sleeps is answered at once.
//
// Main thread only, except the wake callback (any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "word/ui/host.h"

namespace tavix::access {

class AccessBridge final : public word::ui::Accessibility {
 public:
  // The bridge, or none without a reachable accessibility bus. `name` is the
  // application's name as screen readers list it; `wake` asks the window
  // for a frame (called from the watcher thread).
  static std::unique_ptr<AccessBridge> start(std::string name, std::function<void()> wake);
  ~AccessBridge() override;
  AccessBridge(const AccessBridge&) = delete;
  AccessBridge& operator=(const AccessBridge&) = delete;

  bool active() const override { return true; }
  void publish(const word::ui::AccessTree& tree, std::uint64_t generation, std::string_view title,
               bool focused) override;

  // Once a frame: mirrors the tree published in it (the focused canvas's,
  // else the first), then answers the bus without blocking.
  void step();

  // The window's title, given to its ATK object.
  void set_window_title(std::string_view title);

  struct State;

 private:
  explicit AccessBridge(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavix::access
