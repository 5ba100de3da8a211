// Equation text, in the linear format (first byte even) or LaTeX (odd):
// reading and writing settles. The notations cannot carry everything a
// read builds (run formatting, a shown but empty limit, a nested script's
// base, a function without an argument), so the property is that the text
// written from the second read is a fixed point: reading it and writing
// again gives the same text and the same tree. Every read also keeps the
// tree within its depth bounds.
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
  MList second = read(write(first));
  std::string twice = write(second);
  MList third = read(twice);
  std::string thrice = write(third);
  fuzz::check(thrice == twice, "writing the third read differs", twice, thrice);
  fuzz::check(read(thrice) == third, "fourth read differs from the third", twice, thrice);
  return 0;
}
