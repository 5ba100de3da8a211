// The generated workbooks the recalculation benchmarks share: constants in
// column A and one formula per row in column B, in three shapes (independent
// `=A{i}*2+1`, running totals `=B{i-1}+A{i}`, windows `=SUM(A{i}:A{i+99})`).
// TAVIX_BENCH_SMOKE=1 shrinks each to 1,000 rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sheet/calc/calls.h"
#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "bench/smoke.h"

namespace tavix_bench {

enum class Shape { Independent, Running, Windows };

// TAVIX_BENCH_FORMULAS=N sets the number of formulas of every shape (a
// profile under callgrind wants fewer than a million).
inline uint32_t formula_count(Shape shape) {
  if (smoke()) return 1000;
  if (const char* n = std::getenv("TAVIX_BENCH_FORMULAS"); n && std::atoi(n) > 0) return uint32_t(std::atoi(n));
  return shape == Shape::Windows ? 100000 : 1000000;
}

inline std::string formula_text(Shape shape, uint32_t i) {  // i is the 1-based row
  const std::string r = std::to_string(i);
  switch (shape) {
    case Shape::Independent: return "=A" + r + "*2+1";
    case Shape::Running: return i == 1 ? "=A1" : "=B" + std::to_string(i - 1) + "+A" + r;
    case Shape::Windows: return "=SUM(A" + r + ":A" + std::to_string(i + 99) + ")";
  }
  return {};
}

// A formula typed into a cell, parsed (the language must be installed).
inline void put_formula(tavix::Sheet& sheet, uint32_t row, uint32_t col, const std::string& text) {
  sheet.cells.put(row, col, tavix::Cell::from_formula(tavix::Formula::parse_input(text)));
}

// The workbook of a shape, formulas not yet computed; built once per shape.
inline const tavix::Workbook& generated_workbook(Shape shape) {
  static std::unique_ptr<tavix::Workbook> books[3];
  std::unique_ptr<tavix::Workbook>& book = books[int(shape)];
  if (!book) {
    tavix::install_default_formula_language();
    book = std::make_unique<tavix::Workbook>();
    tavix::Sheet& sheet = *book->sheet_mut(0);
    const uint32_t n = formula_count(shape);
    for (uint32_t i = 1; i <= n; ++i) {
      sheet.put_value(i - 1, 0, tavix::Value::number(i));
      put_formula(sheet, i - 1, 1, formula_text(shape, i));
    }
  }
  return *book;
}

// Times full recalculations of fresh copies of `loaded` with a fresh
// calculation state each, as a newly opened window makes them; copying and
// freeing stay outside the timing. State is benchmark::State.
template <class State>
void time_full_recalculation(State& state, const tavix::Workbook& loaded) {
  for (auto _ : state) {
    state.PauseTiming();
    auto wb = std::make_unique<tavix::Workbook>(loaded);
    auto calc = std::make_unique<tavix::CalcState>();
    state.ResumeTiming();
    tavix::recalculate_workbook(*calc, *wb);
    state.PauseTiming();
    calc.reset();
    wb.reset();
    state.ResumeTiming();
  }
}

// The same with the functions' ranges read straight from the cell store
// (`direct`) or through their own reading of them as arrays; straight
// reading is on again afterwards.
template <class State>
void time_full_recalculation(State& state, const tavix::Workbook& loaded, bool direct) {
  tavix::use_range_fast_paths(direct);
  time_full_recalculation(state, loaded);
  tavix::use_range_fast_paths(true);
}

}  // namespace tavix_bench
