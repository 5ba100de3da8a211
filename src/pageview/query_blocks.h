// The SQL query blocks and the data-source rows of workbook blocks: a
// query block is a workbook block whose one sheet an SQL query over the
// document's other sheets fills; a source sheet is one an external
// database filled. Inserting a query block, running one query, rerunning
// them all ("Aggiorna tutto", with the external sources), and the row
// under a block's header that edits a query or shows a source's state.
//
// Main thread only. The decisions need no window; the rows and the
// "Tabelle ⏷" menu need a current ImGui frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"

namespace tavix {

// The result line of a query run that read `rows` rows of `columns`
// columns in `ms` milliseconds ("{} righe (prime 5000) · …" when cut).
std::string query_result_line(std::size_t rows, std::size_t columns, bool truncated, int64_t ms, bool english);

// Inserts a query block (Query{n}, titled "Query SQL {n}") at the
// insertion point with its default query, and runs it. One undo step.
void insert_query_block(Application& app);
// Runs the query of `sheet` and records its result line.
void run_query(Application& app, std::string_view sheet, std::string_view sql);
// Reruns every query of the document; the summary goes to the status line.
void refresh_queries(Application& app);
// Dati ▸ "Aggiorna tutto": the queries, then every data-source sheet.
void refresh_everything(Application& app);

// The column buttons of one table, wrapped to the drop-down's width: a click
// appends the column's name (`sql_name_for_insert`) to `sql`; the drop-down
// stays open.
void draw_sql_column_buttons(const std::vector<std::string>& columns, std::string& sql);

// One table of the "Tabelle ⏷" menu.
struct SqlTableInfo {
  std::string name;
  std::vector<std::string> columns;
  std::size_t rows = 0;
};
// The tables a query of `sheet` can read (every other sheet).
std::vector<SqlTableInfo> sql_tables_for(const Application& app, std::string_view sheet);
// " name" or " \"name\"" as a click appends it: quoted when the name holds
// anything but letters, digits and "_".
std::string sql_name_for_insert(std::string_view name);
// The menu's contents: the hint, then each table's button and its column
// buttons; a click appends the name to `sql`.
void draw_sql_tables_menu(const std::vector<SqlTableInfo>& tables, std::string& sql, bool english);

// The status of a source sheet as its row shows it: at most 90
// characters, then "…".
std::string source_status_shown(std::string_view text);

// The query row of `sheet` under its block's header, and its status line.
void draw_query_row(Application& app, float width, const std::string& sheet);
// The source row of `sheet`.
void draw_source_row(Application& app, float width, const std::string& sheet, const fonti::Source& source);

}  // namespace tavix
