// The tables family: its records in their fixed order. The handlers are in
// tables_structure.cpp, tables_format.cpp, tables_convert.cpp and
// tables_formula.cpp; the shared context in word/engine/tables_context.cpp.
#include <array>

#include "word/engine/command.h"
#include "word/engine/detail/tables.h"

namespace tavix::word {

// Builds the whole family in one local array and appends it to the list, after whatever other
// families have put there. Nothing runs here: each record ties a command id to its label, its
// place in the ribbon, a description of its arguments, an availability check and a handler from
// `tables_cmd`. The description is plain text, so a changed argument or default in a handler has
// to be changed here by hand as well.
void register_table_commands(std::vector<CommandSpec>& out) {
  namespace t = tables_cmd;
  // One check shared by all the records that work on an existing table. `table.fromText` and
  // `table.quick` pass null instead, because they make a new table and can't require the caret to
  // be in one.
  constexpr auto in_table = t::table_command_availability;
  // These paths are shared constants so that records of one group carry exactly the same text; a
  // path used by a single record is written out in that record.
  constexpr std::string_view kRowsColumns = "Table Layout › Rows & Columns";
  // Repeats the path of `kRowsColumns` and adds a level. The two are separate literals, so
  // renaming the group means changing both.
  constexpr std::string_view kDelete = "Table Layout › Rows & Columns › Delete";
  constexpr std::string_view kMerge = "Table Layout › Merge";
  // `register_table_style_commands` has its own constant with the same text for the new, modify
  // and delete commands. Change the two together to keep all the style commands under one heading.
  constexpr std::string_view kStyles = "Table Design › Table Styles";
  constexpr std::string_view kAlignment = "Table Layout › Alignment";
  // The same text is written out in the record for `table.resizeDrag`, which is registered by
  // `register_table_drawing_commands`.
  constexpr std::string_view kCellSize = "Table Layout › Cell Size";
  constexpr std::string_view kData = "Table Layout › Data";
  // Extends the `kTable` path by a level. The four records placed here move the selection and are
  // the only ones in this array whose last field is false.
  constexpr std::string_view kSelect = "Table Layout › Table › Select";
  constexpr std::string_view kTable = "Table Layout › Table";
  // Shared with the `table.draw` record, which spells the path out itself.
  constexpr std::string_view kInsert = "Insert › Tables";
  // The array's size and element type are deduced from its entries, so a record can be added
  // without updating a count, but each entry has to be spelled as a `CommandSpec`. Their order
  // here is the order in which they reach the list. Commands that take no arguments say so with
  // `{}`. Where a default matters, the text names it: `table.split` gives 2 columns and 1 row when
  // called without numbers.
  const std::array records{
      CommandSpec{"table.insertRowAbove", "Insert Above", kRowsColumns, "", "{}", in_table, t::insert_row_above, true},
      CommandSpec{"table.insertRowBelow", "Insert Below", kRowsColumns, "", "{}", in_table, t::insert_row_below, true},
      CommandSpec{"table.insertColumnLeft", "Insert Left", kRowsColumns, "", "{}", in_table, t::insert_column_left,
                  true},
      CommandSpec{"table.insertColumnRight", "Insert Right", kRowsColumns, "", "{}", in_table, t::insert_column_right,
                  true},
      CommandSpec{"table.deleteRow", "Delete Rows", kDelete, "", "{}", in_table, t::delete_row, true},
      CommandSpec{"table.deleteColumn", "Delete Columns", kDelete, "", "{}", in_table, t::delete_column, true},
      CommandSpec{"table.deleteTable", "Delete Table", kDelete, "", "{}", in_table, t::delete_table, true},
      CommandSpec{"table.deleteCells", "Delete Cells", kDelete, "", "{}", in_table, t::delete_cells, true},
      CommandSpec{"table.merge", "Merge Cells", kMerge, "", "{}", in_table, t::merge, true},
      CommandSpec{"table.split", "Split Cells", kMerge, "",
                  R"~({"columns"?: n (2), "rows"?: n (1), "mergeFirst"?: bool (true: several selected cells are merged first)})~",
                  in_table, t::split, true},
      CommandSpec{"table.splitTable", "Split Table", kMerge, "", "{}", in_table, t::split_table, true},
      CommandSpec{"table.style", "Table Styles", kStyles, "", R"~({"style": string})~", in_table, t::style, true},
      CommandSpec{"table.look", "Table Style Options", "Table Design › Table Style Options", "",
                  R"~({"headerRow"?: bool, "totalRow"?: bool, "bandedRows"?: bool, "firstColumn"?: bool, "lastColumn"?: bool, "bandedColumns"?: bool})~",
                  in_table, t::look, true},
      CommandSpec{"table.shading", "Shading", kStyles, "", R"~({"color": "RRGGBB" | null})~", in_table, t::shading,
                  true},
      CommandSpec{"table.borders", "Borders", "Table Design › Borders", "",
                  R"~({"kind": "all|outside|inside|none|top|bottom|left|right", "width"?: pt, "color"?: "RRGGBB"})~",
                  in_table, t::borders, true},
      CommandSpec{"table.cellAlign", "Alignment", kAlignment, "", R"~({"value": "topLeft|topCenter|…|bottomRight"})~",
                  in_table, t::cell_align, true},
      CommandSpec{"table.textDirection", "Text Direction", kAlignment, "",
                  R"~({"value"?: "horizontal|down|up"} (default: the next direction after the caret cell's, like Word's button))~",
                  in_table, t::text_direction, true},
      CommandSpec{"table.autofit", "AutoFit", kCellSize, "", R"~({"mode": "contents|window|fixed"})~", in_table,
                  t::autofit, true},
      CommandSpec{"table.distributeColumns", "Distribute Columns", kCellSize, "", "{}", in_table,
                  t::distribute_columns, true},
      CommandSpec{"table.distributeRows", "Distribute Rows", kCellSize, "", "{}", in_table, t::distribute_rows, true},
      CommandSpec{"table.columnWidth", "Table Column Width", kCellSize, "",
                  R"~({"width": pt} (every column the selection covers, the caret cell's without one; the table's preferred width is cleared so the columns get exactly this))~",
                  in_table, t::column_width, true},
      CommandSpec{"table.rowHeight", "Table Row Height", kCellSize, "",
                  R"~({"height": pt, "rule"?: "atLeast|exact"} (every row the selection covers, the caret's without one))~",
                  in_table, t::row_height, true},
      CommandSpec{"table.repeatHeader", "Repeat Header Rows", kData, "", "{}", in_table, t::repeat_header, true},
      CommandSpec{"table.altText", "Alt Text", "Table Layout › Table › Properties", "",
                  R"~({"text"?: string, "title"?: string} (empty clears))~", in_table, t::alt_text, true},
      CommandSpec{"table.sort", "Sort", kData, "", R"~({"column"?: n, "descending"?: bool, "header"?: bool})~",
                  in_table, t::sort, true},
      CommandSpec{"table.toText", "Convert to Text", kData, "", R"~({"separator"?: "tab|comma|paragraph"})~", in_table,
                  t::to_text, true},
      CommandSpec{"table.formula", "Formula", kData, "", R"~({"formula"?: "=SUM(ABOVE)"})~", in_table, t::formula,
                  true},
      CommandSpec{"table.selectTable", "Select Table", kSelect, "", "{}", in_table, t::select_table, false},
      CommandSpec{"table.selectRow", "Select Row", kSelect, "", "{}", in_table, t::select_row, false},
      CommandSpec{"table.selectColumn", "Select Column", kSelect, "", "{}", in_table, t::select_column, false},
      CommandSpec{"table.selectCell", "Select Cell", kSelect, "", "{}", in_table, t::select_cell, false},
      CommandSpec{"table.rtl", "Right-to-Left Table", kTable, "",
                  R"~({"value"?: bool} (true: the first column stands at the right; without a value it toggles))~",
                  in_table, t::rtl, true},
      CommandSpec{"table.properties", "Properties", kTable, "",
                  R"~({"align"?: "left|center|right", "rtl"?: bool, "width"?: pt|null, "widthPct"?: percent, "indent"?: pt, "rowHeight"?: pt|null, "rowHeightRule"?: "atLeast|exact", "allowBreak"?: bool, "headerRow"?: bool, "columnWidth"?: pt, "cellWidth"?: pt|null, "valign"?: "top|center|bottom"} (row, column and cell settings apply to the caret's; without settings it returns the current ones))~",
                  in_table, t::properties, true},
      CommandSpec{"table.fromText", "Convert Text to Table", kInsert, "",
                  R"~({"separator"?: "tab|comma|paragraph|other", "char"?: string (with other), "columns"?: n, "autofit"?: "initial|fixed|contents|window", "width"?: pt (initial column width, 0 = Auto, at most 1584)})~",
                  nullptr, t::from_text, true},
      CommandSpec{"table.quick", "Quick Tables", kInsert, "", R"~({"kind"?: "calendar|tabular|matrix"})~", nullptr,
                  t::quick, true},
  };
  // Inserts at the end, so records already in the list keep their places. The array is const, so
  // the records are copied, not moved, and the list doesn't depend on the array after the call
  // returns.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
