// The status bar's aggregates of the selected cells: "Somma", "Media",
// "Minimo" and "Massimo" of the numbers among them, written the Italian way
// (1.234,5) in the Italian interface and with the separators swapped
// (1,234.5) in the English one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "src/app/app.h"

namespace tavix {

struct SelectionAggregates {
  std::size_t numbers = 0;  // the cells holding a number
  double sum = 0;
  double min = 0;
  double max = 0;
};

// The numbers of the selected range (the stored cells with a number value,
// computed or constant): none without a selection of more than one cell on
// an existing sheet, or when no selected cell holds a number.
std::optional<SelectionAggregates> selection_aggregates(const Application& app);

// "Somma: 10   Media: 2,5   Minimo: 1   Massimo: 4"; empty when there are no
// aggregates to show.
std::string status_aggregates_text(const Application& app);

}  // namespace tavix
