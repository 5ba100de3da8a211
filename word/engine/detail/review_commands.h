// The run functions of the review family (word/engine/cmd/review*.cpp), in
// the family's order.
#pragma once

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// Gives the review commands one shared signature: each handler takes the session it works on and
// the command's JSON arguments, and answers with a CommandResult. Handlers reach the engine's
// private state through the session. A handler of a modifying command that only answers has to set
// `changed_nothing` there, or the call leaves an undo step and marks the document modified.
CommandResult review_new_comment(Session& s, const JsonValue& args);
CommandResult review_reply(Session& s, const JsonValue& args);
CommandResult review_edit_comment(Session& s, const JsonValue& args);
CommandResult review_delete_comment(Session& s, const JsonValue& args);
CommandResult review_resolve_comment(Session& s, const JsonValue& args);
CommandResult review_next_comment(Session& s, const JsonValue& args);
CommandResult review_previous_comment(Session& s, const JsonValue& args);
CommandResult review_comments(Session& s, const JsonValue& args);
CommandResult review_accept_all(Session& s, const JsonValue& args);
CommandResult review_reject_all(Session& s, const JsonValue& args);
CommandResult review_accept(Session& s, const JsonValue& args);
CommandResult review_reject(Session& s, const JsonValue& args);
// The change list is circular for `go_to_change`: a step of +1 from the last change selects the
// first, and -1 from the first selects the last.
CommandResult review_next_change(Session& s, const JsonValue& args);
CommandResult review_previous_change(Session& s, const JsonValue& args);
CommandResult review_markup(Session& s, const JsonValue& args);
CommandResult review_tracking(Session& s, const JsonValue& args);
CommandResult review_changes(Session& s, const JsonValue& args);
// The session remembers `includeTextBoxes` in `word_count_text_boxes`, which starts as true.
CommandResult review_word_count(Session& s, const JsonValue& args);
CommandResult review_thesaurus(Session& s, const JsonValue& args);
// review.language, a record of the tools family.
CommandResult review_language(Session& s, const JsonValue& args);
// The comment object of the comments list.
JsonValue comment_entry(const Document& doc, std::uint32_t id, const Comment& c, const std::optional<Pos>& anchor);

}  // namespace tavix::word
