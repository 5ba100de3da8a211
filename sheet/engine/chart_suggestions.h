// Chart suggestions for a block of cells, each with the chart it would
// insert: the window previews them before the user picks one, and the pick
// then runs `insert.chart` with the suggestion's type and subtype.
//
// Reads the engine's active window; changes nothing.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/objects.h"

namespace tavix {

struct ChartSuggestion {
  std::string type;     // the words `insert.chart` reads
  std::string subtype;
  std::string label;    // English, as the engine lists it
  Chart chart;          // the chart the suggestion would insert
};

// The suggestions for `range` of `sheet` (a single cell stands for the block
// around it), best first; the engine's refusal ("Select data for the chart
// first.") when the block holds no numbers.
std::expected<std::vector<ChartSuggestion>, std::string> suggest_charts(const EngineState& state,
                                                                       std::string_view sheet, RangeRef range);

}  // namespace tavix
