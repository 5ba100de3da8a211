// Replying to, resolving, deleting and showing the notes and comment
// threads of cells. Creating them is `review.newNote` and
// `review.newComment` (format_notes.cpp); the insert family's catalogue
// orders all six together.
#include <algorithm>
#include <string>
#include <utility>

#include "sheet/engine/detail/services.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Holds an index and a cell instead of a pointer, so the record can be looked up again inside the
// edit session.
struct CommentTarget {
  std::size_t sheet = 0;
  CellRef cell;
};

// The target sheet and cell: `cell` (checked against the sheet), else the
// active cell.
std::expected<CommentTarget, std::string> comment_target(const EngineState& state, const JsonValue& params) {
  auto target = param_cell_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  return CommentTarget{target->sheet, target->cell};
}

// Runs `change` on the target cell's record, or on none.
template <class Change>
CommandResult change_comment(EngineState& state, const JsonValue& params, Change change) {
  // The target is resolved before the session opens, so a bad `cell` returns its error without
  // starting an edit.
  auto target = comment_target(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(target->sheet);
    if (sheet == nullptr) return command_message("no such sheet");
    // The lookup runs on the session's writable sheet, and the pointer handed to `change` is meant
    // for that call alone. A cell without a record gives null, and each caller decides whether
    // that is an error.
    auto it = sheet->comments.find(target->cell);
    return change(it == sheet->comments.end() ? nullptr : &it->second);
  });
}

CommandResult reply_comment(EngineState& state, const JsonValue& params) {
  // Both texts are copied out of the parameters, then moved into the reply. A missing `text` adds
  // an empty reply, and a missing `author` falls back to the user name in the options.
  std::string text(param_str(params, "text").value_or(""));
  std::string author(param_str(params, "author").value_or(state.options.user_name));
  return change_comment(state, params, [&](Comment* comment) -> CommandResult {
    // A reply needs a record to hang on, so null is an error here, whereas resolving and showing
    // let it pass silently.
    if (comment == nullptr) return command_message("There's no comment in this cell.");
    comment->replies.emplace_back(std::move(author), std::move(text));
    return JsonValue();
  });
}

CommandResult resolve_comment(EngineState& state, const JsonValue& params) {
  // Defaults to resolving; `resolved` false reopens the thread. The value is set, not flipped, so
  // repeating the command changes nothing.
  const bool resolved = param_bool(params, "resolved").value_or(true);
  return change_comment(state, params, [&](Comment* comment) -> CommandResult {
    if (comment != nullptr) comment->resolved = resolved;
    return JsonValue();
  });
}

// Flips the flag on each call, so two calls restore the first state.
CommandResult show_note(EngineState& state, const JsonValue& params) {
  return change_comment(state, params, [&](Comment* comment) -> CommandResult {
    if (comment != nullptr) comment->visible = !comment->visible;
    return JsonValue();
  });
}

// Works on whole ranges, unlike the single-cell commands above, and so does not go through
// change_comment. Cells without a record are no error.
CommandResult delete_comment(EngineState& state, const JsonValue& params) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    // Corners in either order name the same block.
    std::vector<RangeRef> blocks;
    // A range given from row 4, column 1 to row 1, column 0 becomes rows 1 to 4 and columns 0 to
    // 1; left as it came, its start would lie past its end.
    for (const RangeRef& r : ranges) blocks.push_back(RangeRef::from_corners(r.start.row, r.start.col, r.end.row, r.end.col));
    (void)extract_comments_in_ranges(sheet->comments, blocks);
    return JsonValue();
  });
}

}  // namespace

// Supplies the records for the four handlers above; the caller decides where they stand in the
// catalogue.
std::vector<CommandRecord> review_comment_records() {
  const auto W = requires_workbook;
  std::vector<CommandRecord> r;
  r.push_back(command_record(std::nullopt, "review.replyComment", "Reply", {}, "{cell?, text, author?}", W,
                             reply_comment, true, true));
  r.push_back(command_record(std::nullopt, "review.resolveComment", "Resolve Thread", {},
                             "{cell?, resolved?: true}", W, resolve_comment, true, true));
  r.push_back(command_record(std::nullopt, "review.deleteComment", "Delete Comment", {"Review", "Comments"},
                             "{cell?}", W, delete_comment, true, true));
  r.push_back(command_record(std::nullopt, "review.showNote", "Show/Hide Note", {"Review", "Notes"}, "{cell?}", W,
                             show_note, true, true));
  return r;
}

}  // namespace tavix
