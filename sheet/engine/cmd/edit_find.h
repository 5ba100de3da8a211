// Find and replace: `edit.find` (the next match after the active cell, or
// every match) and `edit.replace` (every matching cell re-entered with its
// text rewritten, in one edit).
//
// One matching rule serves both: `cell_text_matches` folds case with the
// full Unicode lower-case mapping unless asked to match case, and treats
// `*`, `?` and the escape `~` as wildcards. Find searches the text the grid
// shows, or a formula's own text; replace always works on the typed text
// (`Sheet::input_text_at`) and enters the new text through the cell-input
// parser, exactly as typing would.
#pragma once

#include <string>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// The text in lower case by the full Unicode mapping (root locale);
// append_fold_lower appends it to `out`.
std::string fold_lower(std::string_view text);
void append_fold_lower(std::string& out, std::string_view text);

// Whole-text match of `pattern` (`*` any run, `?` one character, `~` makes
// the next character literal) against the text's Unicode scalar values.
// Not the worksheet criteria's matcher (sheet/functions/criteria.h): here a
// "~" that ends the pattern is dropped and the texts come already folded.
bool find_wildcard_match(std::string_view text, std::string_view pattern);

// The searched text of find and replace prepared once for a whole sheet:
// `what` folded and the wildcard pattern built a single time.
class CellTextMatcher {
public:
  CellTextMatcher(std::string_view what, bool match_case, bool whole_cell);

private:
  friend bool cell_text_matches(std::string_view text, const CellTextMatcher& prepared);

  std::string what_;  // folded unless case matters; with "*" around for a wildcard search
  bool match_case_ = false;
  bool whole_cell_ = false;
  bool wildcard_ = false;
  bool ascii_ = false;  // `what_` is ASCII
};

// The one matching rule of find and replace, for one text; ASCII cell texts
// are compared without case in place instead of folded copies.
bool cell_text_matches(std::string_view text, const CellTextMatcher& prepared);
// The same with the searched text prepared for this text alone.
bool cell_text_matches(std::string_view text, std::string_view what, bool match_case, bool whole_cell);

// Every occurrence of `what`, compared without case, replaced by `with`.
std::string replace_text_caseless(std::string_view text, std::string_view what, std::string_view with);

CommandResult find_command(EngineState& state, const JsonValue& params);
CommandResult replace_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
