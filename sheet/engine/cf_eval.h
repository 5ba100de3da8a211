// What the conditional formats of a sheet do to one cell: a differential
// style laid over the cell's own style, a colour-scale colour, a data bar,
// an icon, and whether the value hides behind the bar or icon. The grid
// asks for every visible cell; printing and the exports ask the same way.
//
// One pass over a sheet (a frame of the grid, one printed sheet) owns one
// CondFormatStatsCache and hands it to every evaluation of that sheet:
//
//   CondFormatStatsCache cache;            // fresh per pass
//   for (each visible cell)
//     auto got = evaluate_cell_conditional_formats(cache, book, sheet, r, c);
//
// Order of one evaluation: formats whose ranges hold the cell -> sorted by
// priority (ties keep list order) -> for each: statistics (once per format
// and cache) -> rule -> style combined; a matching style rule with
// stop-if-true ends the walk. Colour scales, data bars and icon sets never
// stop it; only the first of each kind counts.
//
// Rules that rank a cell against its range read the format's statistics,
// computed once per cache from the cells the format covers inside the used
// range (at most 2,000,000 positions per range, and at most 10,000,000
// stored cells per format, so a damaged file with thousands of whole-sheet
// ranges cannot stall a frame). Rule formulas are written for the format's
// anchor (the top-left cell of its first range) and move with the cell; they
// are parsed once per cache, not once per cell.
//
// The cache is keyed by format position and serves one sheet of one
// workbook object in one state: it is never invalidated here, so a caller
// makes a new one when the workbook changes (asking with another workbook
// object or sheet index starts the cache afresh rather than mixing them).
// It also keeps the clock, read once per pass. A cache kept past an
// in-place change gives stale answers, never unsafe ones. The workbook is only read;
// nothing is reported: a rule formula that does not parse evaluates to
// #NAME?, an unknown period or icon set name simply matches nothing or
// takes the default thresholds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/tree.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Statistics of one format over the cells it covers.
struct CondFormatStats {
  std::vector<double> numbers;  // every number, ascending
  // Lower-cased text (full Unicode mapping) of every non-empty value -> count.
  std::unordered_map<std::string, uint32_t> text_counts;
  double mean = 0;       // of `numbers`; 0 when there are none
  double deviation = 0;  // population standard deviation; 0 when none
};

// The statistics and parsed rule formulas of one pass over one sheet.
// Filled as a side effect of the evaluations; the caller only keeps it.
class CondFormatStatsCache {
public:
  CondFormatStatsCache();
  ~CondFormatStatsCache();
  CondFormatStatsCache(CondFormatStatsCache&&) noexcept;
  CondFormatStatsCache& operator=(CondFormatStatsCache&&) noexcept;

  // The statistics of the format at `position`, once some evaluation needed
  // them; null before (and for the parts no rule needed: a format's numbers
  // are gathered for the rules that rank numbers and for duplicate and
  // unique, which count their texts from them; its texts only for duplicate
  // and unique). Formats over the same ranges share their statistics.
  const CondFormatStats* find(std::size_t position) const noexcept;

  struct State;  // private to the evaluation

private:
  friend struct CfEvaluation;
  std::unique_ptr<State> state_;
};

struct CfIcon {
  std::string set;     // the icon set's name, e.g. "3TrafficLights1"
  uint32_t index = 0;  // from 0
  friend bool operator==(const CfIcon&, const CfIcon&) = default;
};

struct CfDataBar {
  float length = 0;  // share of the cell's width, 0..1
  Rgb8 color;
  bool gradient = false;
  friend bool operator==(const CfDataBar&, const CfDataBar&) = default;
};

// What the formats do to one cell.
struct CondFormatResult {
  std::optional<Style> style;  // the combined differential style
  std::optional<CfIcon> icon;
  std::optional<CfDataBar> data_bar;
  std::optional<Rgb8> color_scale;
  bool hide_value = false;  // a data bar or icon set taken shows no value
};

// None when the sheet index names no sheet, the sheet has no conditional
// formats, no format covers the cell, or nothing was taken.
std::optional<CondFormatResult> evaluate_cell_conditional_formats(CondFormatStatsCache& cache,
                                                                  const Workbook& workbook, std::size_t sheet,
                                                                  uint32_t row, uint32_t col);

// A formula written for `anchor`, as it reads at `target` (a rule formula
// at each cell of its range, a validation or paste formula at its new
// cell): the same text when the cells are equal; otherwise the text
// without its leading "=" signs, parsed and printed back with every
// relative reference moved by the target's offset from the anchor (a
// reference moved off the sheet becomes #REF!). A text that does not parse
// comes back unchanged.
std::string relocate_formula_text(std::string_view formula, CellRef anchor, CellRef target);
// The same move on a parsed tree, for a caller that keeps the tree (the
// conditional-format evaluator parses a rule once per sheet state). With
// `wrapping` a part moved off the sheet wraps around it instead of becoming
// #REF!, so a working copy can be moved on from cell to cell; that agrees
// with the plain move only where no relative part leaves the sheet, and is
// used only there.
FormulaExpr relocate_formula_tree(FormulaExpr tree, CellRef anchor, CellRef target, bool wrapping = false);

// A colour-scale, data-bar or icon-set threshold as a number, with the
// format's statistics: Min / Max the lowest / highest number (0 without
// numbers); Number itself; Percent p: lowest + (highest - lowest) * p / 100;
// Percentile p: linear interpolation in the sorted numbers at
// (count - 1) * p / 100, p held to 0..100 (0 without numbers); Formula: the
// text evaluated at the cell (not moved), 0 when that is not a number.
double cf_threshold_value(const Workbook& workbook, std::size_t sheet, uint32_t row, uint32_t col,
                          const CondFormatStats& stats, const CfValueKind& threshold);

}  // namespace tavix
