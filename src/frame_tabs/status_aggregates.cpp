/*
 * Folds the numbers of the selected range into a count, sum, minimum and maximum in one pass, then
 * joins them into one line of labelled figures, deriving the mean from sum and count only at that
 * point.
 */
#include "src/frame_tabs/status_aggregates.h"

#include <algorithm>

#include "src/app/translate.h"
#include "src/frame_tabs/detail/insert_tab.h"
#include "src/grid/formula_text.h"

namespace tavix {

std::optional<SelectionAggregates> selection_aggregates(const Application& app) {
  if (!app.sheet_selection) return std::nullopt;
  const RangeRef range = app.sheet_selection->range();
  if (range.start == range.end) return std::nullopt;
  const Sheet* sheet = app.document.find_sheet(app.sheet_selection->sheet);
  if (sheet == nullptr) return std::nullopt;
  SelectionAggregates a;
  for (const CellEntry e : sheet->cells.iter_range(range)) {
    if (!e.cell.value.is_number()) continue;
    const double x = e.cell.value.as_number();
    // The first number seeds both extremes; starting from the zero defaults, 3 and 5 would give a
    // minimum of 0.
    a.min = a.numbers == 0 ? x : std::min(a.min, x);
    a.max = a.numbers == 0 ? x : std::max(a.max, x);
    a.sum += x;
    ++a.numbers;
  }
  // Also keeps the mean's divisor above zero.
  if (a.numbers == 0) return std::nullopt;
  return a;
}

std::string status_aggregates_text(const Application& app) {
  const std::optional<SelectionAggregates> a = selection_aggregates(app);
  if (!a) return {};
  // Formats the Italian way first, then swaps separators for English: 2,5 becomes 2.5.
  auto number = [&](double x) {
    const std::string italian = italian_number_text(x);
    return app.english() ? grid::swap_decimal_separators(italian) : italian;
  };
  std::string out;
  auto part = [&](std::string_view label, double x) {
    if (!out.empty()) out += "   ";
    out += translate_ui_text(label);
    out += ": ";
    out += number(x);
  };
  part("Somma", a->sum);
  part("Media", a->sum / static_cast<double>(a->numbers));
  part("Minimo", a->min);
  part("Massimo", a->max);
  return out;
}

}  // namespace tavix
