// tavix-bench sql-sheets and source-import: a query over the sheets of a
// workbook file as the SQL query blocks run it, and an import from a data
// source as the application's import job runs it. Both print one JSON line
// {"ms", ..., "columns": [...], "rows": [[...], ...]} with the values as
// the import writes them into cells: numbers, texts, dates as day serials,
// booleans, binary values as "[n byte]", NULL (and non-finite numbers) as
// null.
#include "bench/tavix_bench_sources.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "src/doc/document.h"
#include "src/fonti/fonti.h"
#include "src/sql/sql.h"

#include "bench/tavix_bench_failure.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

nlohmann::ordered_json cell_json(const fonti::ExtValue& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  if (const auto* x = std::get_if<double>(&v)) return std::isfinite(*x) ? nlohmann::ordered_json(*x) : nullptr;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (std::holds_alternative<fonti::ExtBytes>(v)) return fonti::ext_value_display(v, false);
  if (const auto serial = fonti::ext_value_serial(v)) return *serial;
  return nullptr;
}

void print_table(nlohmann::ordered_json line, const std::vector<std::string>& columns,
                 const std::vector<std::vector<fonti::ExtValue>>& rows) {
  line["columns"] = columns;
  nlohmann::ordered_json out_rows = nlohmann::ordered_json::array();
  for (const auto& row : rows) {
    nlohmann::ordered_json r = nlohmann::ordered_json::array();
    for (std::size_t c = 0; c < columns.size(); ++c) r.push_back(c < row.size() ? cell_json(row[c]) : nullptr);
    out_rows.push_back(std::move(r));
  }
  line["rows"] = std::move(out_rows);
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int sql_sheets_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  const Clock::time_point start = Clock::now();
  auto doc = doc::CompositeDocument::open_spreadsheet(args[0]);
  if (!doc) return fail_command(args[0] + ": " + doc.error());
  const double open_ms = ms_since(start);
  const Clock::time_point run = Clock::now();
  auto tables = sql::collect_sheet_tables(*doc, "", false);
  if (!tables) return fail_command(tables.error());
  const double tables_ms = ms_since(run);
  auto db = sql::build_sheet_database(*tables);
  if (!db) return fail_command(db.error());
  const double build_ms = ms_since(run);
  const Clock::time_point query = Clock::now();
  auto result = sql::run_query(*db, args[1], false);
  if (!result) return fail_command(result.error());
  nlohmann::ordered_json line;
  line["ms"] = ms_since(run);  // the query run: tables built and filled, statement run
  line["open_ms"] = open_ms;
  line["tables_ms"] = tables_ms;
  line["build_ms"] = build_ms;
  line["query_ms"] = ms_since(query);
  line["truncated"] = result->truncated;
  print_table(std::move(line), result->columns, result->rows);
  return 0;
}

int source_import_command(const std::vector<std::string>& args) {
  if (args.size() != 6) return -1;
  const std::string& kind_name = args[0];
  fonti::Source source;
  if (kind_name == "sqlite") {
    source.kind = fonti::SourceKind::Sqlite;
    source.file = args[1];
  } else if (kind_name == "mysql" || kind_name == "sqlserver" || kind_name == "oracle") {
    source.kind = kind_name == "mysql"       ? fonti::SourceKind::MySql
                  : kind_name == "sqlserver" ? fonti::SourceKind::SqlServer
                                             : fonti::SourceKind::Oracle;
    source.server = args[1];
  } else {
    std::fprintf(stderr, "tavix-bench: unknown source kind `%s` (sqlite, mysql, sqlserver, oracle)\n",
                 kind_name.c_str());
    return 1;
  }
  // A port that does not read as a number from 0 to 65535 is an error, never
  // the default port.
  const std::string& port_text = args[2];
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size() || port > 65535) {
    std::fprintf(stderr, "tavix-bench: invalid port `%s` (a number from 0 to 65535; 0 for the default)\n",
                 port_text.c_str());
    return 1;
  }
  source.port = uint16_t(port);
  source.database = args[3];
  source.user = args[4];
  source.query = args[5];
  const char* password = std::getenv("TAVIX_SOURCE_PASSWORD");
  const Clock::time_point start = Clock::now();
  auto table = fonti::fetch_source_table(source, password ? password : "", fonti::kImportRowLimit, false);
  if (!table) return fail_command(table.error());
  nlohmann::ordered_json line;
  line["ms"] = ms_since(start);
  line["truncated"] = table->truncated;
  print_table(std::move(line), table->columns, table->rows);
  return 0;
}

}  // namespace tavix::bench
