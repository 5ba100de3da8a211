// The catalogue of extra commands: the ribbon places without a family of
// their own (chart design and format, the Arrange group, workbook views and
// windows, table tools, Get & Transform Data, the Automate tab, checkboxes,
// theme parts, a few Home-tab extras and the function library buttons), in
// the family's fixed order of 57 records.
//
// A few records still wait for their handlers (the chart design and format
// commands, table resizing, duplicate removal in a table, and the copy of a
// table or range to a new sheet): they are written here in their places
// without a handler and left out of the list, so their ids read as unknown
// commands until the handlers land.
#include <algorithm>
#include <vector>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/cmd/formulas.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/function_library.h"
#include "sheet/engine/detail/theme_commands.h"

namespace tavix {

// Builds this family's list of command records and returns it by value, made anew on each call. A
// record ties a command id to a label, a ribbon path, a text describing the parameters, an
// availability check and the handler that does the work. Records written out here and records
// built by helper functions go into one vector in the order of the pushes, and a last step removes
// those whose handler is null. No handler is called here: the function only stores them, so it
// needs no engine state.
std::vector<CommandRecord> extra_catalog() {
  // W and A keep the long argument lists readable: W stands for requires_workbook and A for
  // always_available. Both are passed as plain values, so a record changes its check by changing
  // one letter.
  const AvailabilityCheck W = requires_workbook;
  const AvailabilityCheck A = always_available;
  // An empty optional for the first argument, meaning that the command has no key of its own. Of
  // the records written out here, cell.toggleCheckbox is the one that gives a key instead.
  const std::optional<std::string_view> none;
  // Paths used by whole groups are named once, so their records cannot differ in spelling and end
  // up in two groups; other paths are written in place. The string views point at literals, which
  // live as long as the program, so they stay valid after this function returns.
  const std::vector<std::string_view> chart_layouts{"Chart Design", "Chart Layouts"};
  const std::vector<std::string_view> arrange{"Page Layout", "Arrange"};
  const std::vector<std::string_view> views{"View", "Workbook Views"};
  const std::vector<std::string_view> window{"View", "Window"};
  const std::vector<std::string_view> get_data{"Data", "Get & Transform Data"};
  const std::vector<std::string_view> scripting{"Automate", "Scripting Tools"};
  const std::vector<std::string_view> themes{"Page Layout", "Themes"};

  // The order of the pushes is the order of the finished list, so a new record belongs at its
  // place in the sequence, not simply at the end.
  std::vector<CommandRecord> r;
  // The parameter text is one string made of adjacent literals, which the compiler joins with
  // nothing between them. Each piece must therefore carry its own space or bar at the break:
  // "position?: " followed by "bottom|top" reads "position?: bottom|top".
  r.push_back(command_record(
      none, "chart.addElement", "Add Chart Element", chart_layouts,
      "{chart?, element: title|legend|dataLabels|gridlines|axisTitles|smooth|trendline, on?: bool, position?: "
      "bottom|top|left|right; trendline: series?: index (default all), type?: linear|exponential|linearForecast|"
      "movingAverage|logarithmic|power|polynomial, order?: 2..6, period?: 2..255, forward?, backward?, "
      "displayEquation?, displayRSquared?}",
      W, add_chart_element_command, true, true));
  r.push_back(command_record(none, "chart.quickLayout", "Quick Layout", chart_layouts, "{chart?, layout: 1..6}", W,
                             quick_layout_command, true, true));
  r.push_back(command_record(none, "chart.changeColors", "Change Colors", {"Chart Design", "Chart Styles"},
                             "{chart?, palette: colorful|monochrome|accent1..accent6 | colors: [hex\u2026]}", W, change_colors_command,
                             true, true));
  r.push_back(command_record(none, "chart.selectData", "Select Data\u2026", {"Chart Design", "Data"},
                             "{chart?, range?: \"Sheet1!A1:D7\", byRows?: bool, categories?: \"Sheet1!A2:A7\" "
                             "(Horizontal (Category) Axis Labels for every series; \"\" clears), removeSeries?: "
                             "[index\u2026]}",
                             W, select_data_command, true, true));
  // The id is a key, not display text: execute_command finds a command by this string, as
  // theme_fonts_command does with "pageLayout.theme". A label can be reworded freely, while a
  // changed id breaks the callers that use the old one.
  r.push_back(command_record(none, "chart.changeType", "Change Chart Type\u2026", {"Chart Design", "Type"},
                             "{chart?, type, subtype?}", W, change_chart_type_command, true, true));
  r.push_back(command_record(none, "chart.move", "Move Chart\u2026", {"Chart Design", "Location"},
                             "{chart?, sheet?: name (moves to that sheet), at?: \"B2\"}", W, move_chart_command, true, true));
  r.push_back(command_record(none, "chart.formatSelection", "Format Selection", {"Format", "Current Selection"},
                             "{chart?, series?: index, color?: hex}", W, format_selection_command, true, true));
  r.push_back(command_record(none, "chart.shapeFill", "Shape Fill", {"Format", "Shape Styles"},
                             "{chart? | kind: shape, id?, series?, color: hex}", W, shape_fill_command, true, true));
  r.push_back(command_record(none, "chart.shapeOutline", "Shape Outline", {"Format", "Shape Styles"},
                             "{kind: shape, id?, color: hex}", W, shape_outline_command, true, true));
  // Unlike `chart?` in the chart records, `id` is required here: the shared reorder step answers a
  // call without it with an error. `kind` may be left out and then means a shape.
  r.push_back(command_record(none, "arrange.bringForward", "Bring Forward", arrange,
                             "{kind: chart|image|shape, id, toFront?: bool}", W, bring_forward_command, true, true));
  r.push_back(command_record(none, "arrange.sendBackward", "Send Backward", arrange,
                             "{kind: chart|image|shape, id, toBack?: bool}", W, send_backward_command, true, true));
  // This handler only reads the active sheet and returns a list, so it opens no edit. The ids and
  // kinds it returns are the ones the other Arrange commands accept.
  r.push_back(command_record(none, "arrange.selectionPane", "Selection Pane", arrange,
                             "{} \u2192 objects on the sheet in stacking order", W, selection_pane_command, false,
                             false));
  // The handler makes no edit unless at least two of the ids exist in the list named by `kind`, so
  // a call with one object succeeds and leaves the sheet as it was.
  r.push_back(command_record(none, "arrange.align", "Align", arrange,
                             "{kind: chart|image|shape, ids: [..], align: left|center|right|top|middle|bottom}", W,
                             align_command, true, true));
  r.push_back(command_record(none, "arrange.group", "Group", arrange,
                             "{kind, ids} (moves objects together: aligns their anchors to the first)", W,
                             arrange_group_command, true, true));
  r.push_back(command_record(none, "arrange.rotate", "Rotate", arrange,
                             "{kind: shape, id, flip?: horizontal|vertical} (swaps width/height for 90\u00B0 turns)",
                             W, rotate_command, true, true));
  // A handler receives just the state and the parameters, so the view mode is fixed as a template
  // argument. Each of the three view records gets its own instance, and all of them pass on to
  // set_view_mode.
  r.push_back(command_record(none, "view.normal", "Normal", views,
                             "{sheet?} \u2192 {view} (per sheet, saved with the file)", W,
                             view_mode_command<SheetViewMode::Normal>, true, false));
  r.push_back(command_record(none, "view.pageLayout", "Page Layout", views,
                             "{sheet?} \u2192 {view}: pages on paper with rulers; headers and footers are edited in "
                             "place (per sheet, saved with the file)",
                             W, view_mode_command<SheetViewMode::PageLayout>, true, false));
  r.push_back(command_record(none, "view.pageBreakPreview", "Page Break Preview", views,
                             "{sheet?} \u2192 {view} (per sheet, saved with the file)", W,
                             view_mode_command<SheetViewMode::PageBreakPreview>, true, false));
  // One id covers saving, showing and deleting a view; the key that is present tells which is
  // meant.
  r.push_back(command_record(none, "view.customViews", "Custom Views\u2026", views,
                             "{save?: name, show?: name, delete?: name} \u2192 list", W, custom_views_command, true,
                             false));
  r.push_back(command_record(none, "view.split", "Split", window,
                             "{} (toggles a split at the active cell; shown as frozen panes in this version)", W,
                             split_command, true, false));
  r.push_back(command_record(none, "view.newWindow", "New Window", window,
                             "{} opens a second window on the same workbook (a linked copy)", W, new_window_command,
                             true, false));
  r.push_back(command_record(none, "view.arrangeAll", "Arrange All", window, "{}", W, arrange_all_command, true,
                             false));
  r.push_back(command_record(none, "view.hideWindow", "Hide", window, "{}", W, hide_window_command, true, false));
  r.push_back(command_record(none, "view.unhideWindow", "Unhide\u2026", window, "{index?}", W,
                             unhide_window_command, true, false));
  // Uses always_available, so the list of windows can be asked for with no workbook open. The
  // other window records need a workbook.
  r.push_back(command_record(none, "view.switchWindows", "Switch Windows", window, "{} \u2192 open windows", A,
                             switch_windows_command, false, false));
  r.push_back(command_record(none, "view.ruler", "Ruler", {"View", "Show"},
                             "{on?} \u2192 {on}: rulers in Page Layout view (an application option)", W,
                             ruler_command, true, false));
  // Shares its handler with automate.allScripts further down, so a change to what
  // list_scripts_command returns shows in both commands.
  r.push_back(command_record(none, "view.macros", "Macros", {"View", "Macros"}, "{} \u2192 scripts", W,
                             list_scripts_command, false, false));
  r.push_back(command_record(none, "table.resize", "Resize Table", {"Table Design", "Properties"},
                             "{table?, range: \"A1:F20\"}", W, table_resize_command, true, true));
  r.push_back(command_record(none, "table.removeDuplicates", "Remove Duplicates", {"Table Design", "Tools"},
                             "{table?, columns?}", W, table_remove_duplicates_command, true, true));
  // This record and data.getData run the same handler under two ids, so the import cannot tell
  // from the handler which of the two was called. A change made for one applies to the other as
  // well.
  r.push_back(command_record(none, "data.fromTextCsv", "From Text/CSV", get_data,
                             "{path | text, delimiter?: \",\", sheet?: new sheet name} \u2192 imports into a new "
                             "sheet as a table",
                             W, import_text_as_table, true, true));
  r.push_back(command_record(none, "data.getData", "Get Data", get_data,
                             "{path | text} (CSV/TSV/JSON array of objects) \u2192 new sheet table", W,
                             import_text_as_table, true, true));
  // Takes its source from cells of the workbook, where the two imports above take a path or a
  // text.
  r.push_back(command_record(none, "data.fromTableRange", "From Table/Range", get_data,
                             "{range?} \u2192 copies the table/range to a new sheet as a table", W, from_table_range_command, true,
                             true));
  r.push_back(command_record(none, "data.queriesConnections", "Queries & Connections",
                             {"Data", "Queries & Connections"}, "{} \u2192 imported tables", W,
                             queries_connections_command, false, false));
  r.push_back(command_record(none, "automate.recordActions", "Record Actions", scripting,
                             "{stop?: bool, name?: script name when stopping}", W, record_actions_command, true,
                             false));
  r.push_back(command_record(none, "automate.newScript", "New Script", scripting,
                             "{name, commands: [{command, params}] }", W, new_script_command, true, true));
  r.push_back(command_record(none, "automate.allScripts", "All Scripts", scripting, "{} \u2192 saved scripts", W,
                             list_scripts_command, false, false));
  // An empty path gives the command no place on the ribbon; it is reached by its id.
  // automate.deleteScript and cell.toggleCheckbox are registered the same way.
  r.push_back(command_record(none, "automate.runScript", "Run Script", {}, "{name}", W, run_script_command, true,
                             true));
  r.push_back(command_record(none, "automate.deleteScript", "Delete Script", {}, "{name}", W,
                             delete_script_command, true, true));
  // The handler refuses a range of more than 100,000 cells before it changes anything, so an
  // oversized request leaves the sheet as it was.
  r.push_back(command_record(none, "insert.checkbox", "Checkbox", {"Insert", "Cell Controls"},
                             "{range?} (TRUE/FALSE and empty cells draw as checkboxes, empty ones become FALSE, "
                             "other values show as they are; click or Space toggles; Delete unchecks, then removes; "
                             "Clear Formats removes and keeps the values)",
                             W, insert_checkbox_command, true, true));
  // Without `cell` the handler works on the selection and passes over cells that are not
  // checkboxes, so one press on a mixed selection flips just the checkboxes in it.
  r.push_back(command_record("Space", "cell.toggleCheckbox", "Toggle Checkbox", {}, "{cell?}", W,
                             toggle_checkbox_command, true, true));
  // Some records are built by functions of their own, as here, background_record and
  // use_in_formula_record. They are pushed at this point to hold their place in the order.
  r.push_back(theme_colors_record());
  // The handler sends the current theme's name and colours along with the new fonts to
  // pageLayout.theme, so it depends on the parameter names of that command.
  r.push_back(command_record(none, "pageLayout.themeFonts", "Fonts", themes, "{major, minor}", W,
                             theme_fonts_command, true, true));
  r.push_back(command_record(none, "pageLayout.themeEffects", "Effects", themes,
                             "{name} (chart effects preset; stored with the theme name)", W, arrange_all_command, true,
                             true));
  r.push_back(background_record());
  r.push_back(command_record(none, "home.drawBorder", "Draw Border", {"Home", "Font"},
                             "{range, edge: top|bottom|left|right|grid, style?, color?}", W, draw_border_command, true,
                             true));
  r.push_back(command_record(none, "home.newCellStyle", "New Cell Style\u2026", {"Home", "Styles"},
                             "{name, fromCell?: \"A1\" (default: active cell)}", W, new_cell_style_command, true,
                             true));
  // Like view.switchWindows, this record uses always_available and can answer before a workbook is
  // open.
  r.push_back(command_record(none, "home.addIns", "Add-ins", {"Home", "Add-ins"},
                             "{} \u2192 Tabellium extends through MCP and scripts instead of add-ins", A,
                             add_ins_command, false, false));
  r.push_back(command_record(none, "formulas.recentlyUsed", "Recently Used", {"Formulas", "Function Library"},
                             "{} \u2192 recently used functions in this workbook", W, recently_used_command, false,
                             false));
  // Adds as many records as the function library supplies, so the positions after this point
  // depend on that count. Each record is moved out of the returned list, which is not used again.
  for (CommandRecord& c : function_category_records()) r.push_back(std::move(c));
  r.push_back(use_in_formula_record());
  r.push_back(command_record(none, "formulas.watchWindow", "Watch Window", {"Formulas", "Formula Auditing"},
                             "{add?: \"Sheet1!B5\", remove?: \"\u2026\"} \u2192 watched cells with current values", W,
                             watch_window_command, false, false));
  // Runs after the last push, so that records from the helper functions are checked too. The
  // records that stay keep their relative order: if the second of three has no handler, the result
  // is the first followed by the third.
  std::erase_if(r, [](const CommandRecord& c) { return c.handler == nullptr; });
  return r;
}

}  // namespace tavix
