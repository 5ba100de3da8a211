// The handlers' bodies the typed door (word/engine/typed_door.h) calls with
// its typed records; their JSON commands read their arguments into the same
// records and call the same bodies.
#pragma once

#include <expected>

#include "word/engine/command_args.h"
#include "word/engine/session.h"
#include "word/engine/typed_door.h"

namespace tavix::word {

// `text.insert` (word/engine/cmd/text.cpp): what AutoFormat as you type did.
struct InsertOutcome {
  bool auto_formatted = false;
  bool list_begun = false;
};
std::expected<InsertOutcome, SessionError> text_insert_body(Session& s, const TextInsertArgs& typed);

// `text.backspace`, `text.delete` and `text.newParagraph`
// (word/engine/cmd/text.cpp).
std::expected<void, SessionError> edit_key_body(Session& s, EditKey key);

// The caret.* moves, `caret.set` at a position and `select.range`
// (word/engine/cmd/caret.cpp).
std::expected<void, SessionError> move_caret_body(Session& s, CaretMove move, bool extend);
std::expected<void, SessionError> set_caret_body(Session& s, const Pos& pos, bool extend);
std::expected<void, SessionError> select_range_body(Session& s, const Pos& anchor, const Pos& focus);

}  // namespace tavix::word
