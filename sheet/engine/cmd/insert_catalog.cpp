// The insert family's catalogue: tables and their options, charts and chart
// recommendations, sparklines, the Insert tab's objects, links, notes and
// comments, symbols and three conditional-format commands, in the family's
// fixed order.
//
// The records are built here or beside their handlers (the object commands
// in insert_objects.cpp); this list only places them. A record whose
// handler has not landed yet is left out, so its id is simply unknown.
// Every command needs an open workbook; all are logged and undoable except
// `insert.chartRecommendations`, which only reads.
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/cmd/insert_objects.h"
#include "sheet/engine/cmd/sparkline_commands.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/command.h"

namespace tavix {

namespace {

// Fixes what the changing commands share: they need a workbook and pass true for both closing
// flags, which make a command logged and undoable. A command that only reads must call
// command_record directly instead.
CommandRecord insert_record(std::optional<std::string_view> shortcut, std::string_view id, std::string_view label,
                            std::vector<std::string_view> menu, std::string_view params, CommandHandler handler) {
  return command_record(shortcut, id, label, std::move(menu), params, requires_workbook, handler, true, true);
}

// Notes and comments share one implementation, and a handler receives only the state and the
// parameters. This wrapper and the next one supply the kind, which is therefore set by the command
// id and not by the caller's parameters.
CommandResult new_note(EngineState& state, const JsonValue& params) {
  return note_or_comment_params(state, params, NoteKind::Note);
}
CommandResult new_comment(EngineState& state, const JsonValue& params) {
  return note_or_comment_params(state, params, NoteKind::Comment);
}

// Shared by the table option records from Banded Rows on. Total Row spells out its own parameter
// text, so a change here does not reach it.
constexpr std::string_view kTableOption = "{table?, on?}";
constexpr std::string_view kStyleOptions = "Table Style Options";

// The order of the family; an id built elsewhere is looked up by its id in
// that place.
constexpr std::string_view kOrder[] = {
    "insert.table",          "home.formatAsTable",     "table.totalRow",         "table.bandedRows",
    "table.bandedColumns",   "table.headerRow",        "table.firstColumn",      "table.lastColumn",
    "table.style",           "table.rename",           "table.convertToRange",   "table.totalFunction",
    "insert.chart",          "insert.recommendedCharts", "insert.chartRecommendations", "chart.set",
    "chart.switchRowColumn", "chart.delete",           "insert.sparkline",       "insert.picture",
    "insert.shape",          "insert.icons",           "insert.textBox",         "shape.setText",
    "object.delete",         "object.move",            "object.setAnchorMode",   "insert.link",
    "link.open",             "review.newNote",         "review.newComment",      "review.replyComment",
    "review.resolveComment", "review.deleteComment",   "review.showNote",        "insert.symbol",
    "home.conditionalFormat", "home.clearRules",       "home.manageRules",
};

// Builds the records that this list contributes itself. Their order here has no effect on the
// result, because insert_catalog() places each one by its id in kOrder; a record added here also
// needs its id there, or it is silently left out.
std::vector<CommandRecord> own_records() {
  std::vector<CommandRecord> r;
  r.push_back(insert_record("Cmd+T", "insert.table", "Table", {"Insert", "Tables"},
                            "{range?, header?: true, style?: \"TableStyleMedium2\", name?}", insert_table_command));
  // Runs the same handler as `insert.table`. The handler's arguments do not carry the command id,
  // so the two commands differ only in their records, and a change to insert_table_command affects
  // both.
  r.push_back(insert_record(std::nullopt, "home.formatAsTable", "Format as Table", {"Home", "Styles"},
                            "{range?, style: \"TableStyleMedium2\", header?}", insert_table_command));
  // The option is a template argument, which gives each table option its own handler without
  // reading the option from the parameters. The id and the enumerator are paired only by hand: a
  // mismatch would compile and switch a different option.
  r.push_back(insert_record(std::nullopt, "table.totalRow", "Total Row", {"Table", kStyleOptions},
                            "{table?, on?: bool}", table_option_command<TableOption::Totals>));
  r.push_back(insert_record(std::nullopt, "table.bandedRows", "Banded Rows", {"Table", kStyleOptions}, kTableOption,
                            table_option_command<TableOption::BandedRows>));
  r.push_back(insert_record(std::nullopt, "table.bandedColumns", "Banded Columns", {"Table", kStyleOptions},
                            kTableOption, table_option_command<TableOption::BandedCols>));
  r.push_back(insert_record(std::nullopt, "table.headerRow", "Header Row", {"Table", kStyleOptions}, kTableOption,
                            table_option_command<TableOption::Header>));
  r.push_back(insert_record(std::nullopt, "table.firstColumn", "First Column", {"Table", kStyleOptions},
                            kTableOption, table_option_command<TableOption::FirstCol>));
  r.push_back(insert_record(std::nullopt, "table.lastColumn", "Last Column", {"Table", kStyleOptions}, kTableOption,
                            table_option_command<TableOption::LastCol>));
  r.push_back(insert_record(std::nullopt, "table.style", "Table Styles", {"Table", "Table Styles"},
                            "{table?, style}", table_style_command));
  r.push_back(insert_record(std::nullopt, "table.rename", "Table Name", {"Table", "Properties"}, "{table?, name}",
                            table_rename_command));
  r.push_back(insert_record(std::nullopt, "table.convertToRange", "Convert to Range", {"Table", "Tools"},
                            "{table?}", table_convert_command));
  r.push_back(insert_record(
      std::nullopt, "table.totalFunction", "Totals Function", {},
      "{table?, column: \"Sales\", function: sum|average|count|countNums|max|min|stdDev|var|none}",
      table_total_function_command));
  // The parameter text is one literal joined from adjacent pieces with nothing put between them,
  // so each piece must carry its own separator, as "histogram|" does before "waterfall".
  r.push_back(insert_record(std::nullopt, "insert.chart", "Insert Chart", {"Insert", "Charts"},
                            "{range?, type?: column|bar|line|pie|doughnut|area|scatter|bubble|radar|combo|histogram|"
                            "waterfall|funnel|treemap|sunburst|boxWhisker|stock, subtype?: "
                            "clustered|stacked|stacked100|markers, title?, at?: \"H2\", width?, height?}",
                            insert_chart_command));
  r.push_back(insert_record(std::nullopt, "insert.recommendedCharts", "Recommended Charts", {"Insert", "Charts"},
                            "{range?, type?, subtype?} (no type: the first of insert.chartRecommendations; the "
                            "ribbon button opens the dialog)",
                            recommended_charts_command));
  // Bypasses insert_record because both flags must be false for a command that only reads.
  r.push_back(command_record(std::nullopt, "insert.chartRecommendations", "Chart Recommendations", {},
                             "{range?} \u2192 [{type, subtype, label}] chart types that suit the data's shape, best "
                             "first",
                             requires_workbook, chart_recommendations_command, false, false));
  r.push_back(insert_record(std::nullopt, "chart.set", "Chart Properties", {"Chart Design"},
                            "{chart?: id, type?, title?, legend?: none|bottom|top|left|right, dataLabels?, "
                            "gridlines?, style?, xTitle?, yTitle?, at?, width?, height?, dx?, dy?}",
                            set_chart_command));
  r.push_back(insert_record(std::nullopt, "chart.switchRowColumn", "Switch Row/Column", {"Chart Design", "Data"},
                            "{chart?}", switch_row_column_command));
  r.push_back(insert_record(std::nullopt, "chart.delete", "Delete Chart", {}, "{chart?}", delete_chart_command));
  r.push_back(insert_record(std::nullopt, "insert.sparkline", "Sparklines", {"Insert", "Sparklines"},
                            "{range: \"B2:M2\", location: \"N2\", type?: line|column|winLoss, markers?}",
                            insert_sparkline_command));
  r.push_back(insert_record("Shift+F2", "review.newNote", "New Note", {"Review", "Notes"},
                            "{cell?, text, author?}", new_note));
  r.push_back(insert_record("Cmd+Shift+F2", "review.newComment", "New Comment", {"Review", "Comments"},
                            "{cell?, text, author?}", new_comment));
  r.push_back(insert_record(
      std::nullopt, "home.conditionalFormat", "Conditional Formatting", {"Home", "Styles"},
      "{range?, rule: {type: cellIs|expression|containsText|beginsWith|endsWith|blanks|noBlanks|errors|noErrors|"
      "duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, operator?, value?, value2?, "
      "formula?, text?, rank?, bottom?, percent?, below?, period?, colors?: [..], color?, set?, style?: "
      "{font..fill..}|preset: lightRedFill|redText|yellowFill|greenFill|redBorder|lightRedFillDarkRedText\u2026}}",
      conditional_format_command));
  r.push_back(insert_record(std::nullopt, "home.clearRules", "Clear Rules",
                            {"Home", "Styles", "Conditional Formatting"}, "{range?|sheet: true}", clear_rules_command));
  // insert_object_records() may supply this id too. This record is then not placed, so an edit to
  // its texts would have no visible effect.
  r.push_back(insert_record(std::nullopt, "home.manageRules", "Manage Rules\u2026",
                            {"Home", "Styles", "Conditional Formatting"},
                            "{delete?: index, moveUp?: index, moveDown?: index}", manage_rules_command));
  return r;
}

}  // namespace

// Gathers the candidates from three sources and then picks one per id in the order of kOrder. Ids
// that no source offers with a handler are skipped without an error, so the result can be shorter
// than kOrder but never longer.
std::vector<CommandRecord> insert_catalog() {
  // The object commands' own records first: where both lists hold an id
  // (the rule manager), the record built beside its newer handler wins.
  std::vector<CommandRecord> available = insert_object_records();
  // The order in which the lists are appended is their precedence, since the search below takes
  // the first usable match. The records are moved out of the temporary vector, which lives until
  // its loop ends.
  for (CommandRecord& r : own_records()) available.push_back(std::move(r));
  for (CommandRecord& r : review_comment_records()) available.push_back(std::move(r));
  std::vector<CommandRecord> ordered;
  // At most one record is placed for each id, so this reservation is enough and the vector does
  // not grow while it is filled.
  ordered.reserve(std::size(kOrder));
  for (const std::string_view id : kOrder) {
    for (CommandRecord& r : available) {
      // A record without a handler is passed over and the search goes on, so a later list can
      // still supply the same id. If the object list held `home.manageRules` with a null handler,
      // the record from own_records() would be placed instead.
      if (r.id == id && r.handler != nullptr) {
        ordered.push_back(std::move(r));
        // Moving the record out does not by itself clear its handler, so it is reset by hand. The
        // null marks the emptied record as used and keeps the test above from choosing it again.
        r.handler = nullptr;  // placed once, even should two lists hold it
        break;
      }
    }
  }
  return ordered;
}

}  // namespace tavix
