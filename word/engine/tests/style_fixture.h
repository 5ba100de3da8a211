// A style with the given id, name and kind, the rest left at its defaults,
// for the style command tests.
#pragma once

#include <string>

#include "word/doc/styles.h"

namespace tavix::word::test {

inline Style named_style(std::string id, std::string name, StyleKind kind = StyleKind::Paragraph) {
  Style st;
  st.id = std::move(id);
  st.name = std::move(name);
  st.kind = kind;
  return st;
}

}  // namespace tavix::word::test
