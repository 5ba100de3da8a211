// The catalogue of extra commands. So far it holds the theme colours and
// sheet background commands of the Page Layout tab, and the formulas
// commands that live outside the formulas tab's own list:
// `formulas.useInFormula` and the seven function-category commands. The
// records are built beside their handlers; this list only places them in
// the family's order.
#include <vector>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/formulas.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/function_library.h"
#include "sheet/engine/detail/theme_commands.h"

namespace tavix {

std::vector<CommandRecord> extra_catalog() {
  std::vector<CommandRecord> records;
  records.push_back(theme_colors_record());
  records.push_back(background_record());
  records.push_back(use_in_formula_record());
  for (CommandRecord& r : function_category_records()) records.push_back(std::move(r));
  for (CommandRecord& r : chart_design_records()) records.push_back(std::move(r));
  records.push_back(table_resize_record());
  return records;
}

}  // namespace tavix
