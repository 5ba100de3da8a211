// Small helpers of the text, regular-expression and information tests, on
// top of the registry-call tables of math_test_support.h.
#pragma once

#include <string>

#include "sheet/core/value.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix::texttest {

// A text value from a built string (the tables take literals directly).
inline Value str(const std::string& s) { return Value::text_from_str(s); }

// A text of n copies of a piece.
inline std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out.append(piece);
  return out;
}

}  // namespace tavix::texttest
