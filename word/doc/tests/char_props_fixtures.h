// Character formatting the paragraph and list tests build their runs with.
#pragma once

#include "word/doc/char_props.h"

namespace tavix::word::fixtures {

inline CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}

inline CharProps italic() {
  CharProps c;
  c.italic = true;
  return c;
}

}  // namespace tavix::word::fixtures
