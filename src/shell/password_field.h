// Masked text fields for passwords, and what the toolkit keeps of them.
//
// A toolkit text field works on copies of its text (the wide text, the
// UTF-8 text, the text it was given when it took the keys, the undo record)
// that stay in its state after the field lets the keys go, until another
// field takes them. A password field keeps no undo record, grows its text
// without leaving the old buffer behind unwiped, and its copies are wiped
// by `forget_password_field_traces` once it has the keys no more.
#pragma once

#include <imgui.h>

#include <string>

namespace tavix {

// A masked field editing `text` (the toolkit's own rule for masked fields
// already refuses copy and cut). `hint` shows while it is empty (none:
// nullptr). Answers what ImGui::InputText answers.
bool password_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags = 0);

// A field shown in the clear whose text may carry a password (a connection
// string with one in it, until it is taken out): its copies in the toolkit
// are kept and wiped as a password field's, and its keys go past the input
// method as theirs do.
bool secret_text_field(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags = 0);

// A password field (or a secret text field) has the keys now.
bool password_field_active();

// Once a frame, after the application's drawing: when the toolkit's text
// field state belongs to a password field that no longer has the keys (it
// was left, or its window or menu closed), its copies of the text are
// wiped; while one has the keys, the characters typed this frame are wiped
// from the toolkit's input queue once taken.
void forget_password_field_traces();

}  // namespace tavix
