// Roman numerals in their five forms, and positional numerals in bases 2-36.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Rows for 499 pin each form to its own spelling: form 1 gives LDVLIV, read as LD 450, VL 45 and
// IV 4. TRUE selects the same spelling as form 0 and FALSE the same as form 4. Fractions are cut,
// so 3999.9 still passes the upper limit of 3999.
TEST(MathNumerals, Roman) {
  run_cases({
      {"ROMAN", {499}, "CDXCIX"},
      {"ROMAN", {499, 1}, "LDVLIV"},
      {"ROMAN", {499, 2}, "XDIX"},
      {"ROMAN", {499, 3}, "VDIV"},
      {"ROMAN", {499, 4}, "ID"},
      {"ROMAN", {499, B(false)}, "ID"},
      {"ROMAN", {499, B(true)}, "CDXCIX"},
      {"ROMAN", {1999, 4}, "MIM"},
      {"ROMAN", {1999, 0}, "MCMXCIX"},
      {"ROMAN", {3999}, "MMMCMXCIX"},
      {"ROMAN", {3999.9}, "MMMCMXCIX"},
      {"ROMAN", {0}, ""},
      {"ROMAN", {4000}, VAL},
      {"ROMAN", {-1}, VAL},
      {"ROMAN", {5, 5}, VAL},
      {"ROMAN", {5, -1}, VAL},
      {"ROMAN", {"12"}, "XII"},
      {"ROMAN", {NA, 9}, NA},
      {"ROMAN", {4000, NA}, NA},  // the form is read before the range checks
      {"ROMAN", {45, 1}, "VL"},
      {"ROMAN", {95, 1}, "VC"},
      {"ROMAN", {995, 3}, "VM"},
      {"ROMAN", {15, 4}, "XV"},   // VX never appears
  });
}

// A smaller letter before a larger one is subtracted, so VX is 10 - 5 = 5, while IIII simply adds
// up to 4. The two long strings fix the length limit: 255 letters are read, 256 give #VALUE!.
TEST(MathNumerals, Arabic) {
  run_cases({
      {"ARABIC", {" mmxxiv "}, 2024},
      {"ARABIC", {"-IV"}, -4},
      {"ARABIC", {""}, 0},
      {"ARABIC", {"-"}, 0},
      {"ARABIC", {"IVA"}, VAL},
      {"ARABIC", {"IIII"}, 4},
      {"ARABIC", {"VX"}, 5},
      {"ARABIC", {"MCMXCIX"}, 1999},
      {"ARABIC", {"\xC3\x89"}, VAL},  // É: ASCII letters only
      {"ARABIC", {std::string(256, 'I').c_str()}, VAL},
      {"ARABIC", {std::string(255, 'M').c_str()}, 255000},
      {"ARABIC", {5}, VAL},
      {"ARABIC", {NA}, NA},
  });
}

// Both directions stop at 2^53 - 1: BASE refuses 9007199254740992, and DECIMAL refuses
// 2GOSA7PA2GW, one above the largest accepted text. BASE cuts its arguments first, so 5.9, 2.9 and
// 3.9 act as 5 in base 2 with at least 3 digits, "101".
TEST(MathNumerals, BaseAndDecimal) {
  run_cases({
      {"BASE", {255, 16}, "FF"},
      {"BASE", {7, 2, 8}, "00000111"},
      {"BASE", {0, 2}, "0"},
      {"BASE", {35, 36}, "Z"},
      {"BASE", {9007199254740991.0, 36}, "2GOSA7PA2GV"},
      {"BASE", {9007199254740992.0, 36}, NUM},
      {"BASE", {-1, 2}, NUM},
      {"BASE", {5, 37}, NUM},
      {"BASE", {5, 1}, NUM},
      {"BASE", {5, 2, 256}, NUM},
      {"BASE", {5.9, 2.9, 3.9}, "101"},
      {"BASE", {"x", NA}, VAL},
      {"DECIMAL", {"ff", 16}, 255},
      {"DECIMAL", {" 101 ", 2}, 5},
      {"DECIMAL", {"12", 2}, NUM},
      {"DECIMAL", {"1", 1}, NUM},
      {"DECIMAL", {"", 10}, 0},
      {"DECIMAL", {"zz", 36}, 1295},
      {"DECIMAL", {"1-2", 10}, NUM},
      {"DECIMAL", {"2GOSA7PA2GV", 36}, 9007199254740991.0},
      {"DECIMAL", {"2GOSA7PA2GW", 36}, NUM},
      {"DECIMAL", {std::string(256, '1').c_str(), 2}, NUM},
      {"DECIMAL", {12, 10}, 12},
      {"DECIMAL", {NA, 0}, NA},
  });
}

}  // namespace
}  // namespace tavix
