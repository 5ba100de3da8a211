// Equation text, in the linear format (first byte even) or LaTeX (odd):
// reading, writing and reading again settles at once. The notations cannot
// carry everything a first read builds (run formatting, a nested script's
// base, a function without an argument), so the property is that the
// second read, written and read a third time, gives the same tree and the
// same text; every read also keeps the tree within its depth bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/math.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"

using namespace tavix;
using namespace tavix::word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool latex = data[0] & 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto read = [&](std::string_view t) { return latex ? latex_to_math(t) : math_parse_linear(t); };
  auto write = [&](const MList& l) { return latex ? math_to_latex(l) : math_to_linear(l); };

  MList first = read(text);
  fuzz::check(math_list_depth(first) < 200, "first read too deep");
  std::string once = write(first);
  MList second = read(once);
  std::string twice = write(second);
  MList third = read(twice);
  fuzz::check(third == second, "third read differs from the second", twice, write(third));
  fuzz::check(write(third) == twice, "writing the third read differs", twice, write(third));
  return 0;
}
