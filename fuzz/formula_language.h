// The default formula language, installed once for the targets that parse
// or print formulas on every input.
#pragma once

#include "sheet/formula/language.h"

namespace tavix::fuzz {

inline void install_formula_language_once() {
  static const bool installed = (install_default_formula_language(), true);
  (void)installed;
}

}  // namespace tavix::fuzz
