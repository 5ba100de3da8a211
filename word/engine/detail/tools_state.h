// The limits of what the tools family keeps in the session beside the
// macros: the version history of File › Info (`DocumentVersion`, in
// word/engine/session.h).
#pragma once

#include <cstddef>

namespace tavix::word {

// The history keeps the newest 50 versions.
inline constexpr std::size_t kMaxVersions = 50;

}  // namespace tavix::word
