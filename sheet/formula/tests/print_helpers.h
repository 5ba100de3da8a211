// Test helpers for the printer, rewrite and walk tests: formula text to a
// tree and back, the long chains that must not exhaust the stack, and the
// walk over generated formulas that the read-back properties share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/tests/formula_generator.h"
#include "sheet/formula/tree.h"

namespace tavix::test {

// The parsed tree; a parse failure fails the test and gives the number 0.
inline FormulaExpr parse_ok(std::string_view text) {
  auto r = parse_formula(text);
  if (!r) {
    ADD_FAILURE() << "parse of \"" << text << "\" failed: " << r.error().message << " at " << r.error().position;
    return FormulaExpr::number(0);
  }
  return std::move(*r);
}

// The text printed from the parse of `text`.
inline std::string reprint(std::string_view text) { return formula_to_text(parse_ok(text)); }

inline CellAddr addr(uint32_t row, uint32_t col, bool row_abs = false, bool col_abs = false) {
  return CellAddr{row, col, row_abs, col_abs};
}

// `1+1+...+1` with `terms` terms, built by hand (a left spine).
inline FormulaExpr long_sum(size_t terms) {
  FormulaExpr e = FormulaExpr::number(1);
  for (size_t i = 1; i < terms; ++i) e = FormulaExpr::binary(BinaryOp::Add, std::move(e), FormulaExpr::number(1));
  return e;
}

// `A1 A1 ... A1`: `depth` intersections of relative A1 references.
inline FormulaExpr long_intersection(size_t depth) {
  FormulaExpr e = FormulaExpr::ref(Reference::cell(addr(0, 0)));
  for (size_t i = 0; i < depth; ++i)
    e = FormulaExpr::binary(BinaryOp::Intersect, std::move(e), FormulaExpr::ref(Reference::cell(addr(0, 0))));
  return e;
}

// `f(1)(1)...(1)` with `calls` calls after the name f.
inline FormulaExpr long_call_chain(size_t calls) {
  FormulaExpr e = FormulaExpr::name("f");
  for (size_t i = 0; i < calls; ++i) {
    std::vector<FormulaExpr> args;
    args.push_back(FormulaExpr::number(1));
    e = FormulaExpr::call(std::move(e), std::move(args));
  }
  return e;
}

// `--...-A1`: a prefix chain deeper than the parser allows, built by hand.
inline FormulaExpr long_negation(size_t depth) {
  FormulaExpr e = FormulaExpr::ref(Reference::cell(addr(0, 0)));
  for (size_t i = 0; i < depth; ++i) e = FormulaExpr::unary(UnaryOp::Negate, std::move(e));
  return e;
}

// The read-back walk: `count` formulas generated from `seed`; each one the
// parser takes is printed, and the printed text must parse again (a fatal
// failure where it does not). `check(text, first, printed, back)` then
// compares the two parses as its property asks; the walk ends at the first
// fatal failure. `accepted` counts the formulas the parser took, so that a
// test can tell the generator still makes enough of them.
template <class Check>
void read_back_generated(uint64_t seed, int count, int& accepted, Check&& check) {
  FormulaGenerator gen(seed);
  for (int i = 0; i < count; ++i) {
    const std::string text = gen.next();
    auto first = parse_formula(text);
    if (!first) continue;
    ++accepted;
    const std::string printed = formula_to_text(*first);
    auto back = parse_formula(printed);
    ASSERT_TRUE(back.has_value()) << text << " printed as " << printed << ": " << back.error().message;
    check(text, *first, printed, *back);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace tavix::test
