// The notes and captions family: the table of contents, footnotes and
// endnotes, captions and the field update.
#include <array>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"

namespace tavix::word {

namespace {

CommandResult references_update_fields(Session& s, const JsonValue& args) {
  if (auto r = s.update_fields(arg_true(args, "all")); !r) return std::unexpected(r.error());
  if (auto r = s.clear_selected_field_codes(); !r) return std::unexpected(r.error());
  return s.selection_value();
}

}  // namespace

void register_note_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 1> records{{
      {"references.updateFields", "Update Field", "References", "F9",
       R"({"all"?: bool (the body and every header, footer, note and text box, wherever the caret is; default: the story the caret is in)})",
       nullptr, references_update_fields, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
