// The data-source job: the SQL that reads a table, the dispatch by kind,
// the row cut and the one result a job sends.
#include <algorithm>
#include <string>
#include <utility>

#include "common/text/decimal.h"
#include "sheet/core/text.h"
#include "src/fonti/connectors.h"
#include "src/licenze/licenze.h"

namespace tavix::fonti {

namespace {

// Both switches below return this for Access and Odbc before any connector is called.
std::string odbc_refusal(bool english) {
  return english ? "ODBC sources can only be used on Windows." : "Le fonti ODBC si usano solo su Windows.";
}

// Doubling the closing character keeps a name that contains it in one piece: with '[' and ']', a]b
// becomes [a]]b]. An opening character inside the name is copied once, since only the closing one
// could end the quoting early.
std::string quoted(std::string_view name, char open, char close) {
  std::string out(1, open);
  for (char c : name) {
    out += c;
    if (c == close) out += c;
  }
  out += close;
  return out;
}

// Quotes each part of a name split at its first dot, or the whole name.
std::string quoted_name(std::string_view name, bool split, char open, char close) {
  // Only the first dot separates: dbo.Orders gives [dbo].[Orders], while a.b.c gives [a].[b.c].
  // Without split, as for MySql and Sqlite, a dot stays part of the one quoted name.
  const std::size_t dot = split ? name.find('.') : std::string_view::npos;
  if (dot == std::string_view::npos) return quoted(name, open, close);
  return quoted(name.substr(0, dot), open, close) + "." + quoted(name.substr(dot + 1), open, close);
}

}  // namespace

// The 0 for a table list is not a limit that gets applied: run_source_job handles that job before
// it asks for one.
std::size_t source_job_row_limit(const SourceJob& job) {
  if (std::holds_alternative<PreviewJob>(job)) return kPreviewRowLimit;
  if (std::holds_alternative<ListTablesJob>(job)) return 0;
  return kImportRowLimit;
}

std::expected<std::string, std::string> source_read_sql(const Source& source, std::size_t limit, bool english) {
  // A written query wins over the table, and no row limit is added to its text. The connector's
  // own limit and the cut in fetch_source_table are what bound its rows.
  std::string_view query = trim_unicode(source.query);
  while (!query.empty() && query.back() == ';') query.remove_suffix(1);
  // Taking off a semicolon can bare a space before it: "SELECT 1 ;" becomes "SELECT 1 " and needs
  // this second trim. A query of nothing but ";" ends up empty here and falls through to the
  // table.
  query = trim_unicode(query);
  if (!query.empty()) return std::string(query);
  const std::string_view table = trim_unicode(source.table);
  if (table.empty())
    return std::unexpected(std::string(english ? "Choose a table or write a query." : "Scegli una tabella o scrivi una query."));
  // The extra row tells a full table from a cut one: for a preview n is 21, so 21 rows back mean
  // there is more, while 20 mean the source ended there.
  const std::string n = ascii::decimal_text(limit + 1);
  switch (source.kind) {
    case SourceKind::SqlServer: return "SELECT TOP " + n + " * FROM " + quoted_name(table, true, '[', ']');
    case SourceKind::MySql: return "SELECT * FROM " + quoted_name(table, false, '`', '`') + " LIMIT " + n;
    case SourceKind::Sqlite: return "SELECT * FROM " + quoted_name(table, false, '"', '"') + " LIMIT " + n;
    case SourceKind::Oracle:
      return "SELECT * FROM " + quoted_name(table, true, '"', '"') + " WHERE ROWNUM <= " + n;
    // The empty text is not an error here, so a caller has to refuse these kinds itself before
    // running it.
    case SourceKind::Access:
    case SourceKind::Odbc: return std::string();
  }
  return std::string();
}

std::expected<std::vector<std::string>, std::string> list_source_tables(const Source& source,
                                                                        const std::string& password, bool english) {
  // The checks run before the switch, so an incomplete source gets its message without a
  // connection being tried.
  if (auto message = validate_source(source, english)) return std::unexpected(std::move(*message));
  TableList list;
  switch (source.kind) {
    case SourceKind::SqlServer: list = sqlserver_list_tables(source, password, english); break;
    case SourceKind::MySql: list = mysql_list_tables(source, password, english); break;
    case SourceKind::Oracle: list = oracle_list_tables(source, password, english); break;
    case SourceKind::Sqlite: list = sqlite_list_tables(source); break;
    case SourceKind::Access:
    case SourceKind::Odbc: return std::unexpected(odbc_refusal(english));
  }
  if (!list) return list;
  std::vector<std::string>& names = *list;
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  // The key is computed from name before the pair takes the string over, because std::move by
  // itself moves nothing. Keeping it beside the name spares lowering both names again at every
  // comparison.
  for (std::string& name : names) keyed.emplace_back(licenze::lower_case(name), std::move(name));
  // Names with equal keys keep the order in which the connector gave them.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  names.clear();
  for (auto& [key, name] : keyed) {
    // The comparison uses the name, not the key, so Orders and orders both stay, while a repeated
    // Orders next to the first is dropped.
    if (!names.empty() && names.back() == name) continue;
    names.push_back(std::move(name));
  }
  return list;
}

std::expected<ExtTable, std::string> fetch_source_table(const Source& source, const std::string& password,
                                                        std::size_t limit, bool english) {
  if (auto message = validate_source(source, english)) return std::unexpected(std::move(*message));
  // This comes before the dispatch by kind, so a source with neither query nor table gets that
  // message whatever its kind, Odbc included.
  auto sql = source_read_sql(source, limit, english);
  if (!sql) return std::unexpected(std::move(sql.error()));
  TableRead read;
  switch (source.kind) {
    case SourceKind::SqlServer: read = sqlserver_run_query(source, password, *sql, limit, english); break;
    case SourceKind::MySql: read = mysql_fetch(source, password, *sql, limit); break;
    case SourceKind::Oracle: read = oracle_fetch(source, password, *sql, limit, english); break;
    case SourceKind::Sqlite: read = sqlite_fetch(source, *sql, limit); break;
    case SourceKind::Access:
    case SourceKind::Odbc: return std::unexpected(odbc_refusal(english));
  }
  if (!read) return read;
  // A statement without a result set is not an error to the connector: mysql_fetch returns an
  // empty table for an UPDATE. It becomes a failure here, which keeps the promise that a delivered
  // table has columns. A SELECT that finds no rows still has its columns and passes.
  if (read->columns.empty())
    return std::unexpected(
        std::string(english ? "The query returns no columns: use SELECT" : "La query non restituisce colonne: usa SELECT"));
  // Connectors may hand back one row more than the limit. With limit 20, 21 rows are cut to 20 and
  // marked as truncated; exactly 20 are left as they came.
  if (read->rows.size() > limit) {
    read->rows.resize(limit);
    read->truncated = true;
  }
  return read;
}

// Errors from either path become a SourceFailed, so the caller gets one variant to send whatever
// happened. Preview, import and refresh differ here only in their row limit; the sheet named in a
// job plays no part in the reading.
SourceJobResult run_source_job(const SourceJob& job, const Source& source, const std::string& password, bool english) {
  if (std::holds_alternative<ListTablesJob>(job)) {
    auto names = list_source_tables(source, password, english);
    if (!names) return SourceFailed{std::move(names.error())};
    return SourceTables{std::move(*names)};
  }
  auto table = fetch_source_table(source, password, source_job_row_limit(job), english);
  if (!table) return SourceFailed{std::move(table.error())};
  return std::move(*table);
}

void source_job_body(SourceJobRecord record) {
  SourceJobResult result = run_source_job(record.job, record.source, record.password, record.english);
  // The copy of the password goes before the answer does.
  std::fill(record.password.begin(), record.password.end(), '\0');
  record.password.clear();
  // A receiver that is gone takes nothing; the sender discards quietly.
  if (record.send) record.send(std::move(result));
  // Asked for after the send, so that the frame it causes can find the answer already waiting.
  // Calling an empty std::function would throw, hence the test here and above.
  if (record.request_redraw) record.request_redraw();
  // The record, with the password copy, ends with this call.
}

}  // namespace tavix::fonti
