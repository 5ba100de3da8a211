// The forms of the Data tab's what-if windows (goal seek, data table,
// Solver, advanced filter, analysis toolpak, scenarios, consolidation):
// what the user typed, kept between frames. The frame draws them and turns
// a form into its command's arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavix {

enum class WhatIfTool : uint8_t { GoalSeek, DataTable, Solver, AdvancedFilter, ToolPak, Scenarios, Consolidate };

struct GoalSeekForm {
  std::string set;       // the formula cell
  std::string to;        // the value it should reach
  std::string changing;  // the constant cell to change
};

struct DataTableForm {
  std::string range;         // the whole table, edges included
  std::string row_input;     // the cell the top row's values go into
  std::string column_input;  // the cell the first column's values go into
};

struct SolverForm {
  std::string objective;
  int goal = 0;  // 0 max, 1 min, 2 value
  std::string value;
  std::string variables;
  std::string constraints;  // one per line, e.g. "B2:B4 <= 10", "B2 int"
  int method = 0;           // 0 GRG Nonlinear, 1 Simplex LP, 2 Evolutionary
  bool non_negative = true;
  bool answer_report = false;
  bool limits_report = false;
  // The Evolutionary method's settings as typed (empty: the engine's
  // default) and whether it needs bounds on every variable cell.
  std::string population_size;
  std::string mutation_rate;
  std::string random_seed;
  std::string convergence;
  std::string generations;  // without improvement
  bool require_bounds = true;
  // The run's evaluation limit as typed (empty: the engine's 20000).
  std::string max_evaluations;
};

struct AdvancedFilterForm {
  std::string range;     // the list with its headers (empty: the current region)
  std::string criteria;  // the criteria range with its header row
  bool copy = false;     // copy to another place instead of filtering in place
  std::string copy_to;
  bool unique = false;
};

struct ToolPakForm {
  std::size_t tool = 0;  // an index into the frame's list of tools
  std::string first;     // the input range (Y range, variable 1)
  std::string second;    // the second range (X range, variable 2, bins)
  bool labels = false;
  std::string output;  // empty: a new sheet
};

struct ScenarioForm {
  std::string name;
  std::string changing;
  std::string values;  // separated by semicolons; empty: the cells' current values
  std::string result_cells;
};

struct ConsolidateForm {
  std::string sources;  // one range per line
  std::string destination;
  std::size_t function = 0;  // sum, count, average, max, min, product
  bool top_row = false;
  bool left_column = false;
};

// The what-if window open (at most one), its forms and the last error the
// command gave, in the interface language.
struct WhatIfWindows {
  std::optional<WhatIfTool> open;
  GoalSeekForm goal_seek;
  DataTableForm data_table;
  SolverForm solver;
  AdvancedFilterForm advanced_filter;
  ToolPakForm toolpak;
  ScenarioForm scenario;
  ConsolidateForm consolidate;
  std::string error;
  std::string outcome;  // what the last run found, shown in the window
};

}  // namespace tavix
