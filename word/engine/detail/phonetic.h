// The phonetic guide (ruby) at the selection, for format.phonetic and the
// Phonetic Guide dialog.
#pragma once

#include <optional>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// The marker position of the guide the selection designates: the guide at
// or just before a caret, or a selection of exactly its marker.
std::optional<Pos> phonetic_guide_at_selection(const Session& s);
// The effective font size at a position (10.5 pt without a paragraph).
float font_size_at(const Session& s, const Pos& pos);
// {"base", "ruby", "align", "size", "offset", "existing"}.
JsonValue phonetic_guide_state(const Session& s);

}  // namespace tavix::word
