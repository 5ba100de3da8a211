// The frame's dialog windows (find, sort, page setup, the what-if tools,
// ...): each is a toolkit window with a close button, and Escape closes it
// as that button does.
#pragma once

#include <imgui.h>

namespace tavix {

// A toolkit text field is being typed in: it takes Escape (and the other
// keys) before any window does.
bool text_field_active();

// Escape was pressed in this frame and no text field takes it: what the
// frame's menus and dialog windows close on.
bool escape_pressed_outside_fields();

// ImGui::Begin with a close button bound to `open`. Escape pressed in this
// frame sets `open` to false while this window or one of its children has
// the keyboard focus, unless a text field takes the key (its first Escape
// only leaves the field) or a menu or list is open (Escape closes that
// first). Returns what ImGui::Begin returns; ImGui::End follows as always.
bool begin_dialog_window(const char* title, bool* open, ImGuiWindowFlags flags);

// The window that has the keyboard focus (after the last frame) is one of
// the dialog windows above, or a window inside one: keys typed then belong
// to the dialog, never to the cells behind it, even when none of its text
// fields is active (after a click on one of its lists or its background).
bool dialog_window_has_keyboard();

}  // namespace tavix
