// The formatting that typing would get at the selection's start, resolved
// through the style sheet: the pending typing format when one is set, else
// the run at the start, with the paragraph style of the paragraph that
// holds the selection's focus.
#pragma once

#include "word/doc/resolved_props.h"

namespace tavix::word {

class Session;

ResolvedChar resolved_typing_format(const Session& s);

}  // namespace tavix::word
