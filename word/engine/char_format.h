// Where a character change lands: the ranges of a block selection, the
// selected text, the word around a caret, or (a caret outside a word) the
// pending typing format and an empty paragraph's mark. The selection
// itself never changes; the result is the selection value.
#pragma once

#include <expected>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

std::expected<JsonValue, SessionError> apply_char_format(Session& s, const CharChange& change);
// The range a character command acts on: the selection, or the word around
// a caret inside a word (trailing white space left out); none otherwise.
std::optional<std::pair<Pos, Pos>> format_target_range(const Session& s);
// The effective character properties across the target (one per run
// covered, at most a little over 10,000); never empty.
std::vector<ResolvedChar> selection_char_props(const Session& s);
// Letters and digits (Unicode alphabetic or numeric), U+0027 and U+005F.
bool is_format_word_char(char32_t c);

}  // namespace tavix::word
