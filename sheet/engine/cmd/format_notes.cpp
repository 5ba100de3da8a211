// New notes and new comments: one reader of the parameters of
// `review.newNote` and `review.newComment` and the edit that stores the
// record. A note and a comment differ only in the record's `threaded` flag.
#include <string>
#include <utility>

#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

CommandResult add_note_or_comment(EngineState& state, std::size_t sheet_index, CellRef cell, std::string author,
                                  std::string text, NoteKind kind) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    Comment record;
    record.author = std::move(author);
    record.text = std::move(text);
    record.threaded = kind == NoteKind::Comment;
    sheet->comments[cell] = std::move(record);  // replaces a note or comment already there
    return JsonValue{{"cell", cell.to_a1()}};
  });
}

CommandResult note_or_comment_params(EngineState& state, const JsonValue& params, NoteKind kind) {
  auto target = param_cell_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  // The active cell also when `sheet` names another sheet than the active one.
  const CellRef at = target->cell;
  std::string text(param_str(params, "text").value_or(""));
  std::string author(param_str(params, "author").value_or(state.options.user_name));
  return add_note_or_comment(state, target->sheet, at, std::move(author), std::move(text), kind);
}

}  // namespace tavix
