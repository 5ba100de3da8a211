// Test helper: random formula texts from a small grammar of the formula
// language, with the awkward corners mixed in (numbers too large, names that
// look like cells or bounds, stripped prefixes, function forms that become
// operators, trims, spills, stray blanks). Most texts parse; the ones that
// do not are simply skipped by the property tests that use them.
//
// Shared by the printer's read-back property (sheet/formula) and the
// evaluation property (sheet/engine), and by the fuzz targets' seed lists.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace tavix::test {

class FormulaGenerator {
public:
  explicit FormulaGenerator(uint64_t seed) : rng_(seed) {}

  std::string next() {
    std::string out = "=";
    expr(out, 0);
    return out;
  }

private:
  template <size_t N>
  std::string_view pick(const std::string_view (&list)[N]) {
    return list[rng_() % N];
  }
  bool chance(unsigned in) { return rng_() % in == 0; }

  // A blank now and then: the parser keeps some as intersections and drops
  // the rest, and the printer must not depend on which.
  void blank(std::string& out) {
    if (chance(9)) out += ' ';
  }

  void primary(std::string& out) {
    static constexpr std::string_view kNumbers[] = {"1", "3", "0.5", "2.50", "1e3", "1e400", "1E-400", "12",
                                                    "1.7976931348623157e308", "1234567890.12345", ".5", "0"};
    static constexpr std::string_view kWords[] = {
        "A1",   "B2",       "$C$3",      "A1:B2",         "B2:C3",   "A:A",         "1:3",       "$1:$2",
        "A:C",  "x",        "abcd",      "A",             "B",       "LOG10",       "_xleta.LOG10", "_xleta.A",
        "_xleta.B2", "_xleta.1", "_xleta.TRUE", "_xleta._xleta.x", "ab.", ".x", "$3", "A1#",
        "A1.:B9", "A1:.C5", "A.:.C",   "x:.B9",         "x.:y",    "TRUE",        "FALSE",     "#REF!",
        "#N/A", "#NUM!",    "\"t\"",     "\"a\"\"b\"",    "Sheet2!A1", "Sheet2!B1:C2", "'My Sheet'!A1",
        "Sheet2!x", "T[a]", "T[@x]",     "[@y]",          "T[[#Totals],[a]]", "Jan:Mar!B2", "XFD1048576"};
    const unsigned k = rng_() % 10;
    if (k < 3) {
      out += pick(kNumbers);
    } else {
      out += pick(kWords);
    }
  }

  void args(std::string& out, int depth, unsigned max) {
    const unsigned n = rng_() % (max + 1);
    for (unsigned i = 0; i < n; ++i) {
      if (i > 0) out += ',';
      if (!chance(8)) expr(out, depth + 1);
    }
    out += ')';
  }

  void expr(std::string& out, int depth) {
    static constexpr std::string_view kBinary[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", ">",
                                                   "<=", ">=", ":", ":", " ", ".:", ":.", ".:."};
    static constexpr std::string_view kFunctions[] = {
        "SUM(",  "IF(",  "SINGLE(", "_xlfn.SINGLE(", "_xlfn.(", "_xlfn._xlfn.X(", "_xlws._xlws.Y(",
        "_xlfn._xlws.Z(", "_xlfn.7x(", "ANCHORARRAY(", "_TRO_ALL(", "_tro_trailing(", "_TRO_LEADING(", "TRIMRANGE(",
        "INDEX(", "LAMBDA(", "MAP(", "ROWS(", "f(", "_xludf.g(", "CONCAT(", "ISREF("};
    if (depth > 5) {
      primary(out);
      return;
    }
    blank(out);
    switch (rng_() % 12) {
      case 0:
      case 1:
      case 2: primary(out); break;
      case 3:
      case 4:
      case 5:
        expr(out, depth + 1);
        blank(out);
        out += pick(kBinary);
        blank(out);
        expr(out, depth + 1);
        break;
      case 6: {
        static constexpr std::string_view kPrefix[] = {"-", "+", "@", "--"};
        out += pick(kPrefix);
        expr(out, depth + 1);
        break;
      }
      case 7: expr(out, depth + 1); out += '%'; break;
      case 8:
        out += '(';
        expr(out, depth + 1);
        if (chance(4)) {
          out += ',';
          expr(out, depth + 1);
        }
        out += ')';
        break;
      case 9:
      case 10:
        out += pick(kFunctions);
        args(out, depth, 3);
        if (chance(8)) {
          out += '(';
          args(out, depth, 2);
        }
        break;
      default: {
        static constexpr std::string_view kElements[] = {"1", "-2", "\"a\"", "TRUE", "#N/A", "1e400", "+3"};
        out += '{';
        const unsigned rows = 1 + rng_() % 2, cols = 1 + rng_() % 3;
        for (unsigned r = 0; r < rows; ++r) {
          if (r > 0) out += ';';
          for (unsigned c = 0; c < cols; ++c) {
            if (c > 0) out += ',';
            out += pick(kElements);
          }
        }
        out += '}';
      }
    }
    blank(out);
  }

  std::mt19937_64 rng_;
};

}  // namespace tavix::test
