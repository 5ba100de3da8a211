// Filling in the legacy form fields of older Word documents: ticking a check
// box, choosing a drop-down's entry and typing a text input's result.
//
// A legacy form field is a field whose `form` keeps the `w:ffData` markup
// read from the file (word/doc/form_field.h). Its state lives in that
// markup (a check box's `w:checked`, a drop-down's `w:result`) and in the
// field's result text, so both are rewritten and the field is written back
// to DOCX as it now shows.
//
// The editor's pointer runs these as commands of their own, through
// `Session::execute` (checked against protection, rolled back on failure,
// one undo step each), but they are not rows of the session's command table:
// `run_form_field_command` runs them.
//
//   formField.toggle  {"at": pos, "value"?: bool}     -> {"checked": bool}
//   formField.choose  {"at": pos, "index": n}         -> {"index": n, "text": entry}
//   formField.setText {"at": pos, "text": string}     -> {"text": string}
//
// `at` is the position of the field's object marker.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/form_field.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// A text input's result holds at most this many bytes.
inline constexpr std::size_t kFormFieldTextMaxBytes = 65'536;

// The legacy form field whose marker is at `at`; none when the object there
// is no field with form data that reads.
std::optional<LegacyFormField> form_field_at(const Document& doc, const Pos& at);

// True for the names of the commands above.
inline bool is_form_field_command(std::string_view id) { return id.starts_with("formField."); }
// Runs one of the commands above.
CommandResult run_form_field_command(Session& s, std::string_view id, const JsonValue& args);

}  // namespace tavix::word
