// Small steps the equation readers (linear format and LaTeX) build their
// trees with.
#pragma once

#include <optional>

#include "word/doc/math.h"

namespace tavix::word::detail {

// A list holding the one node.
MList math_one(MNode n);

// `base` with `script` above it (`sup`) or below it: a script of the other
// kind on the base becomes a sub-and-superscript, an n-ary operator with
// no body takes it as its limit when `into_bare_nary`, anything else (or
// no base) is wrapped in a new script.
MNode math_attach_script(std::optional<MNode> base, bool sup, MList script, bool into_bare_nary);

// The equation as it stands, or, when `numbered` (it holds the number
// mark), as the one row of an equation array.
MList math_numbered_or_plain(MList result, bool numbered);

}  // namespace tavix::word::detail
