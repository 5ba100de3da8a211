// The bibliography sources as the editor's dialogs read them.
#pragma once

#include <optional>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// The source that the first CITATION field at the selection cites; none
// when the selection holds no citation or its tag names no source.
std::optional<Source> cited_source_at_selection(const Session& s);

}  // namespace tavix::word
