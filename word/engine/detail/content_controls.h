// How general editing respects content controls: the guards that typing,
// paste, deletion and formatting call, and the character properties of a
// control's new content and placeholder text.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "word/doc/document.h"
#include "word/engine/command.h"

namespace tavix::word {

class Session;

inline constexpr std::string_view kControlContentsLocked = "The contents of this content control can't be edited.";
inline constexpr std::string_view kControlNotDeletable = "This content control can't be deleted.";

// Before text is inserted at the selection: keeps the caret out of controls
// that take no typing, refuses text in them with a hint, and, over a
// placeholder, selects it and answers the properties for the new text. May
// move the selection.
std::expected<std::optional<CharProps>, SessionError> prepare_typing_in_controls(Session& s);

// Before a range is removed: refuses when it would delete a delete-locked
// control or change a content-locked control's contents. Changes nothing.
std::expected<void, SessionError> check_range_deletable(Session& s, const Pos& start, const Pos& end);

// After a deletion: a control it left empty shows its placeholder again,
// with the caret before it.
std::expected<void, SessionError> restore_empty_control_placeholder(Session& s);

// Formatting and case changes: refuses when the range overlaps the contents
// of a content-locked control (positions in two stories never refuse).
std::expected<void, SessionError> check_controls_editable(Session& s, const Pos& start, const Pos& end);

// The properties new content of the control gets, without the placeholder
// style.
CharProps control_content_props(const Document& doc, const ControlRange& control);
// The id of the document's placeholder character style ("PlaceholderText"
// unless a style is named "Placeholder Text" in any ASCII case).
std::string placeholder_style_id(const StyleSheet& styles);
CharProps strip_placeholder_style(const StyleSheet& styles, CharProps props);
// Placeholder text's properties; adds the placeholder style on first use.
CharProps placeholder_props(Document& doc, CharProps props);

}  // namespace tavix::word
