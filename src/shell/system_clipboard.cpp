#include "src/shell/system_clipboard.h"

#include <string>

#include <imgui.h>

namespace tavix {

word::ui::ClipboardData SystemClipboard::read() {
  word::ui::ClipboardData data;
  // The toolkit's clipboard is the window's (the shell's backend sets it).
  if (const char* text = ImGui::GetClipboardText()) data.text = text;
  return data;
}

void SystemClipboard::write(const word::ui::ClipboardData& data) {
  // The toolkit takes a NUL-terminated text: a NUL inside the text ends it
  // there, as any program reading the clipboard would see it.
  ImGui::SetClipboardText(data.text.c_str());
}

}  // namespace tavix
