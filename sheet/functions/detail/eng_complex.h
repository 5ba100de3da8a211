// Complex numbers as they travel through cells: texts such as "3+4i" or
// "-2.5j", or plain numbers. The reader here and `format_complex`
// (eng_shared.h) are the two directions of that form, shared by every IM...
// function.
//
// Private to the library.
#pragma once

#include <cstddef>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/eng_shared.h"

namespace tavix::eng {

// A complex argument: its parts and the suffix it was written with ('\0'
// for none: a number, an empty value, a text without imaginary part).
struct ComplexValue {
  Complex z;
  char suffix = '\0';
};

// An array stands for its first element (repeatedly; no element: empty);
// empty and numbers are real; booleans #VALUE!; errors themselves; texts
// by the complex form, #NUM! when they do not follow it.
FnResult<ComplexValue> parse_complex(const Value& v);

// Argument i read with parse_complex (absent: empty, so 0).
FnResult<ComplexValue> complex_argument(Args args, size_t i);

// The suffix a result is written with: the argument's, or 'i'.
inline char suffix_or_i(char suffix) noexcept { return suffix == '\0' ? 'i' : suffix; }

}  // namespace tavix::eng
