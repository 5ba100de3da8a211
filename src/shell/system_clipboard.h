// The editor's clipboard (word/ui/host.h) on the window's system clipboard.
// On X the clipboard is shared with other programs through our own
// selection client (detail/x11_selection.h): plain text, HTML, RTF and pictures
// both ways. Where there is none (Wayland, no X display, a window without
// the toolkit's X window, headless runs) the toolkit's clipboard carries
// plain text only, and HTML, RTF and pictures are neither offered nor read.
// Main thread, while the window runs.
#pragma once

#include <memory>

#include "word/ui/host.h"

namespace tavix {

class X11Selection;

class SystemClipboard final : public word::ui::Clipboard {
 public:
  SystemClipboard();
  ~SystemClipboard() override;
  word::ui::ClipboardData read() override;
  void write(const word::ui::ClipboardData& data) override;

 private:
  // The X client, made on first use once the window exists.
  X11Selection* selection();
  std::unique_ptr<X11Selection> selection_;
  bool tried_ = false;
};

}  // namespace tavix
