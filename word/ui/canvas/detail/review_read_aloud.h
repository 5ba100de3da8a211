// The passage the canvas marks while the document is read aloud: the
// sentence being spoken, as two valid positions of the session's document.
#pragma once

#include <optional>
#include <utility>

#include "word/engine/session.h"

namespace tavix::word::ui {

// None when highlighting is off or nothing is being spoken; positions an
// edit left behind are clamped to the document as it is now.
std::optional<std::pair<Pos, Pos>> read_aloud_range(const Session& session, bool highlight);

}  // namespace tavix::word::ui
