// `data.fromTableRange` and `table.removeDuplicates`: two table tools that
// make no edit of their own. The first copies a block of the active sheet
// to a new sheet through the text import, so a copied table behaves
// exactly as an imported one; the second is the data tool under the
// table's name.
#include <string>
#include <utility>

#include "common/text/white_space.h"
#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/query_tsv.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

CommandResult from_table_range_command(EngineState& state, const JsonValue& params) {
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  RangeRef range = ranges->empty() ? RangeRef::single(CellRef{0, 0}) : ranges->front();
  auto found = active_sheet_view(state);
  if (!found) return std::unexpected(found.error());
  const auto [window, sheet_index, sheet] = *found;
  const Workbook& workbook = *window->workbook;
  if (range.rows() == 1 && range.cols() == 1) range = current_region(*sheet, range.start.row, range.start.col);

  JsonValue import = JsonValue::object();
  import["text"] = range_to_tsv(workbook, sheet_index, range);
  import["delimiter"] = "\t";
  import["sheet"] = std::string(utf8::first_chars(sheet->name + " (2)", 31));
  return import_text_as_table(state, import);
}

CommandResult table_remove_duplicates_command(EngineState& state, const JsonValue& params) {
  return execute_command(state, "data.removeDuplicates", JsonValue(params));
}

}  // namespace tavix
