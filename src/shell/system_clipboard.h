// The editor's clipboard (word/ui/host.h) on the window's system clipboard.
// The window's clipboard carries plain text only, so HTML and RTF are
// neither offered nor read: a copy puts its plain text there, and a paste
// finds plain text. Main thread, while the window runs.
#pragma once

#include "word/ui/host.h"

namespace tavix {

class SystemClipboard final : public word::ui::Clipboard {
 public:
  word::ui::ClipboardData read() override;
  void write(const word::ui::ClipboardData& data) override;
};

}  // namespace tavix
