// Where the toolkit may still keep what was typed into its text fields:
// the text field state (wide text, UTF-8 text, the text to go back to, the
// undo record) and the typed-character queue. The password tests look
// there for a password once its field is left.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix::test {

// Whether `bytes` hold `text`, as UTF-8 or as the toolkit's wide characters
// (ASCII `text`).
inline bool bytes_hold(const void* bytes, std::size_t size, std::string_view text) {
  if (bytes == nullptr || size == 0 || text.empty()) return false;
  const std::string_view raw(static_cast<const char*>(bytes), size);
  if (raw.find(text) != std::string_view::npos) return true;
  const std::basic_string<ImWchar> wide(text.begin(), text.end());
  const std::basic_string_view<ImWchar> as_wide(static_cast<const ImWchar*>(bytes), size / sizeof(ImWchar));
  return as_wide.find(wide) != std::basic_string_view<ImWchar>::npos;
}

// Whether a text's whole buffer (past its length too) holds `text`.
inline bool buffer_holds(const std::string& s, std::string_view text) {
  return bytes_hold(s.data(), s.capacity(), text);
}

// Whether any of the toolkit's copies still holds `text`.
inline bool toolkit_holds(std::string_view text) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiInputTextState& s = g.InputTextState;
  const auto in = [&](const auto& v) { return bytes_hold(v.Data, v.Capacity * sizeof(*v.Data), text); };
  return in(s.TextW) || in(s.TextA) || in(s.InitialTextA) || bytes_hold(&s.Stb, sizeof s.Stb, text) ||
         in(g.IO.InputQueueCharacters);
}

}  // namespace tavix::test
