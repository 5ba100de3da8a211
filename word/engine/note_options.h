// The footnote and endnote options in effect at the caret, read without
// running `references.noteOptions` (a command that counts as a change even
// when it only answers).
#pragma once

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// {"footnote": {"pos", "numFmt", "numStart", "numRestart"}, "endnote":
// {...}, "footnoteFormat", "endnoteFormat"}, as the command answers.
JsonValue note_options_in_effect(const Session& s);

}  // namespace tavix::word
