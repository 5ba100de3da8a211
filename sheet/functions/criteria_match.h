// The criterion of COUNTIF, SUMIF and AVERAGEIF for callers outside the
// functions: the evaluator, when it reads a range's cells straight from the
// cell store instead of handing the functions an array, tests each cell
// here exactly as those functions test it.
#pragma once

#include <cstdint>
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

// What SUMIF, AVERAGEIF, SUMIFS, AVERAGEIFS, MAXIFS, MINIFS and COUNTIFS
// give.
enum class CriteriaTotal : uint8_t { Sum, Average, Max, Min, Count };

// The numbers of the matching value cells, taken in the functions' order
// (a sum adds in that order). The evaluator's walk over the cell store and
// the functions themselves gather into this one tally, so that both give
// the same result bit for bit.
struct CriteriaTally {
  double sum = 0;
  uint64_t count = 0;
  double min = 0;
  double max = 0;

  void add(double x) noexcept {
    sum += x;
    if (count == 0 || x < min) min = x;
    if (count == 0 || x > max) max = x;
    ++count;
  }

  // The function's number before it is finished as every function's is
  // (not finite #NUM!, a negative zero 0): the sum, the mean (#DIV/0!
  // without numbers), the largest or smallest (0 without numbers), or how
  // many numbers were taken. Inline, so that a call for one total leaves
  // the others ungathered.
  std::expected<double, CellError> total(CriteriaTotal kind) const noexcept {
    switch (kind) {
      case CriteriaTotal::Sum: return sum;
      case CriteriaTotal::Average:
        if (count == 0) return std::unexpected(CellError::Div0);
        return sum / double(count);
      case CriteriaTotal::Max: return count == 0 ? 0.0 : max;
      case CriteriaTotal::Min: return count == 0 ? 0.0 : min;
      case CriteriaTotal::Count: break;
    }
    return double(count);
  }
};

}  // namespace tavix
