// The criterion of COUNTIF, SUMIF and AVERAGEIF for callers outside the
// functions: the evaluator, when it reads a range's cells straight from the
// cell store instead of handing the functions an array, tests each cell
// here exactly as those functions test it.
#pragma once

#include <expected>
#include <memory>

#include "sheet/core/value.h"

namespace tavix {

struct Criterion;

class CellCriterion {
public:
  // The strict form those functions parse their criteria argument with:
  // the same result, the same error (a criteria text over 255 UTF-16 code
  // units is #VALUE!).
  static std::expected<CellCriterion, CellError> parse(const Value& written);

  CellCriterion(CellCriterion&&) noexcept;
  CellCriterion& operator=(CellCriterion&&) noexcept;
  ~CellCriterion();

  // Whether a cell holding `v` (an empty value for an empty cell) meets it.
  bool matches(const Value& v) const;

private:
  explicit CellCriterion(std::unique_ptr<Criterion> c) noexcept;
  std::unique_ptr<Criterion> criterion_;
};

}  // namespace tavix
