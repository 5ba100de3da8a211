// A command's outcome as the command tests compare it: "ok", or the
// failure's text.
#pragma once

#include <string>

#include "word/engine/command.h"

namespace tavix::word::test {

inline std::string error_of(const CommandResult& r) { return r ? std::string("ok") : r.error().display(); }

}  // namespace tavix::word::test
