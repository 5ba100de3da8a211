/*
 * Sends requests to read external data sources to background jobs and brings the results back into
 * the document and the data-source window. A request leaves through start_source_request or
 * refresh_sheet_source, which settle the password and start a job; finished jobs come back through
 * apply_job_results, which writes tables into sheets or fills the window's message, table list and
 * preview. Both directions share app.source_window and the per-sheet notes in app.source_status. A
 * password inside an ODBC connection string is lifted out, in the form and in a document just
 * read, so that it travels apart from the source.
 */
#include "src/app/source_jobs.h"

#include <algorithm>
#include <utility>

#include "common/crypto/crypto.h"
#include "common/text/decimal.h"
#include "src/app/app.h"
#include "src/app/translate.h"
#include "sheet/core/text.h"
#include "src/doc/workbook_blocks.h"
#include "src/licenze/licenze.h"
#include "src/sql/sql.h"

namespace tavix {

namespace {

std::string table_summary(const fonti::ExtTable& table, bool english) {
  return licenze::preview_summary_text(table.rows.size(), table.columns.size(), table.truncated, english);
}

// The undo step of a change the job's answer makes to the document.
void before_document_change(Application& app) {
  // The open cell edit is committed first, so the snapshot already holds the typed text and
  // undoing the job's change does not lose it.
  app.commit_cell_edit();
  app.snapshot_for_edit();
}

// An index past the last block gives false, so a caller may ask about the block after the last
// one.
bool is_paragraph(const Application& app, std::size_t i) {
  return i < app.document.blocks.size() && app.document.blocks[i].text() != nullptr;
}

// Writes into the sheet the request named if it still exists; otherwise, also when that sheet was
// deleted while the query ran, a new one is added. On success the window closes and its password
// is wiped. On failure the window stays open with the error and the typed password, ready for
// another try.
void apply_import(Application& app, const JobKind& kind, fonti::Source source, fonti::ExtTable& table,
                  const InsertionPoint& insertion) {
  SourceWindowState& window = app.source_window;
  const bool english = app.english();
  before_document_change(app);
  std::string sheet;
  if (kind.sheet && app.document.find_sheet(*kind.sheet)) {
    sheet = *kind.sheet;
    sql::set_sheet_source(app.document, sheet, std::move(source));
    sql::write_query_result(app.document, sheet, table.columns, table.rows);
  } else {
    // Without an insertion point this is one past the current block, capped at the end: with 3
    // blocks and current block 2 it is 3, and in an empty document 0.
    const std::size_t at =
        insertion ? insertion(app) : std::min(app.current_block + 1, app.document.blocks.size());
    auto added = sql::import_source_sheet(app.document, at, std::move(source), table, english);
    if (!added) {
      window.message = SourceNote{false, std::move(added.error())};
      return;
    }
    sheet = std::move(*added);
    // The new sheet gets an empty paragraph after it unless one already follows. When the sheet is
    // the last block, at + 1 equals the block count and the insert appends.
    if (!is_paragraph(app, at + 1))
      app.document.blocks.insert(app.document.blocks.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                 doc::DocBlock::paragraph(""));
    app.current_block = at;
  }
  app.modified = true;
  app.status_text = format_ui_text("Dati importati nel foglio {}: {}", {sheet, table_summary(table, english)});
  app.source_status[sheet] = SourceNote{true, refreshed_status_text(table, english)};
  app.last_imported_sheet = sheet;
  // Worked out once the sheet is in the document, so the name offered for the next import is not
  // the one just used.
  app.new_sheet_name = doc::next_free_sheet_name(app.document);
  wipe_text(window.password);
  app.source_open = false;
}

// Tables and Preview touch only the window, while Import and Refresh can change the document.
// Results are moved out of the job, so a job can be applied only once.
void apply_one(Application& app, FinishedJob& job, const InsertionPoint& insertion) {
  SourceWindowState& window = app.source_window;
  const bool english = app.english();
  switch (job.kind.type) {
    case JobKind::Type::Tables:
      if (!job.result) {
        window.message = SourceNote{false, std::move(job.result.error())};
        return;
      }
      if (TableNames* names = std::get_if<TableNames>(&*job.result)) {
        // Built before the names move into the window, since the text needs their count.
        window.message = SourceNote{true, names->names.size() == 1
                                              ? std::string(translate_ui_text("Connessione riuscita: 1 tabella o vista."))
                                              : format_ui_text("Connessione riuscita: {} tabelle e viste.",
                                                               {ascii::decimal_text(names->names.size())})};
        window.tables = std::move(names->names);
      }
      return;
    case JobKind::Type::Preview:
      if (!job.result) {
        window.message = SourceNote{false, std::move(job.result.error())};
        return;
      }
      if (fonti::ExtTable* table = std::get_if<fonti::ExtTable>(&*job.result)) {
        const std::string rows = ascii::decimal_text(table->rows.size());
        const std::string cols = ascii::decimal_text(table->columns.size());
        window.message = SourceNote{true, table->truncated ? format_ui_text("Prime {} righe · {} colonne", {rows, cols})
                                                           : format_ui_text("{} righe · {} colonne", {rows, cols})};
        window.preview = std::move(*table);
      }
      return;
    case JobKind::Type::Import:
      if (!job.result) {
        window.message = SourceNote{false, std::move(job.result.error())};
        return;
      }
      if (fonti::ExtTable* table = std::get_if<fonti::ExtTable>(&*job.result)) apply_import(app, job.kind, std::move(job.source), *table, insertion);
      return;
    case JobKind::Type::Refresh: {
      // A sheet deleted while its query ran: nothing changes, nothing shows.
      if (!job.kind.sheet || !app.document.find_sheet(*job.kind.sheet)) return;
      const std::string& sheet = *job.kind.sheet;
      if (!job.result) {
        // The error is read here before the sheet's note takes it by move. The sheet keeps its old
        // rows and no undo step is made.
        app.status_text = format_ui_text("Foglio {}: {}", {sheet, job.result.error()});
        app.source_status[sheet] = SourceNote{false, std::move(job.result.error())};
        return;
      }
      if (fonti::ExtTable* table = std::get_if<fonti::ExtTable>(&*job.result)) {
        before_document_change(app);
        sql::write_query_result(app.document, sheet, table->columns, table->rows);
        app.modified = true;
        app.status_text = format_ui_text("Foglio {} aggiornato: {}", {sheet, table_summary(*table, english)});
        app.source_status[sheet] = SourceNote{true, refreshed_status_text(*table, english)};
      }
      return;
    }
  }
}

// Tells when a key store lookup is pointless. windows_auth counts for SQL Server and Oracle alone,
// so a MySQL source with the flag set still has its stored password looked up.
bool kind_has_no_password(const fonti::Source& s) {
  using K = fonti::SourceKind;
  return s.kind == K::Sqlite || ((s.kind == K::SqlServer || s.kind == K::Oracle) && s.windows_auth);
}

}  // namespace

void apply_job_results(Application& app, std::vector<FinishedJob> finished, const InsertionPoint& insertion) {
  for (FinishedJob& job : finished) apply_one(app, job, insertion);
}

std::string refreshed_status_text(const fonti::ExtTable& table, bool english) {
  return format_ui_text("{} · aggiornati alle {}", {table_summary(table, english), licenze::clock_text()});
}

uint16_t default_source_port(fonti::SourceKind kind) {
  switch (kind) {
    case fonti::SourceKind::SqlServer: return 1433;
    case fonti::SourceKind::MySql: return 3306;
    case fonti::SourceKind::Oracle: return 1521;
    default: return 0;
  }
}

void take_form_connection_password(SourceWindowState& window) {
  if (window.source.kind != fonti::SourceKind::Odbc) return;
  std::optional<std::string> password = fonti::take_connection_password(window.source.server);
  if (!password) return;
  // The field is wiped before the swap, so the local ends up holding that old string, and the last
  // wipe clears it too.
  wipe_text(window.password);
  window.password.swap(*password);
  wipe_text(*password);
}

// A source without a password in its string is left as it was. One failure does not stop the walk;
// when several fail, the last error is returned.
std::optional<std::string> take_document_connection_passwords(doc::CompositeDocument& document) {
  std::optional<std::string> failure;
  for (auto& [sheet, source] : sql::source_sheets(document)) {
    if (source.kind != fonti::SourceKind::Odbc) continue;
    std::optional<std::string> password = fonti::take_connection_password(source.server);
    if (!password) continue;
    // An empty password is not stored, but the changed string is still written back. Storing comes
    // after the password has left source.server, so the key store is given the source in the form
    // the document keeps.
    if (!password->empty())
      if (auto stored = fonti::store_source_password(source, *password); !stored) failure = std::move(stored.error());
    wipe_text(*password);
    sql::set_sheet_source(document, sheet, std::move(source));
  }
  return failure;
}

bool start_source_request(Application& app, JobKind request) {
  SourceWindowState& window = app.source_window;
  take_form_connection_password(window);
  // A copy is used, so emptying the query for a table read leaves the text in the form for when
  // the query option is turned on again. The ODBC password was taken out beforehand, so the copy
  // does not carry it.
  fonti::Source source = window.source;
  if (!window.query_mode) source.query.clear();
  if (std::optional<std::string> missing = fonti::validate_source(source, app.english())) {
    window.message = SourceNote{false, std::move(*missing)};
    return false;
  }
  std::string password = window.password;
  if (password.empty() && !kind_has_no_password(source))
    if (std::optional<std::string> stored = fonti::load_source_password(source)) password = std::move(*stored);
  if (fonti::source_needs_password(source) && password.empty()) {
    window.message = SourceNote{false, std::string(translate_ui_text("Scrivi la password."))};
    return false;
  }
  // Tests the window's field, not the local password, so one just loaded from the key store is not
  // written back. A failure here does not hold up the job.
  if (window.remember_password && !window.password.empty())
    if (auto stored = fonti::store_source_password(source, window.password); !stored)
      app.status_text = format_ui_text("Password non salvata nel portachiavi: {}", {stored.error()});
  window.message.reset();
  start_source_job(app.jobs, app.redraw, std::move(request), source, std::move(password), app.english());
  return true;
}

void open_new_source_dialog(Application& app) {
  app.commit_cell_edit();
  SourceWindowState& window = app.source_window;
  window.sheet.reset();
  window.message.reset();
  window.preview.reset();
  wipe_text(window.password);
  if (window.source.port == 0) window.source.port = default_source_port(window.source.kind);
  app.source_open = true;
}

void open_source_settings(Application& app, std::string_view sheet, std::optional<std::string> notice) {
  std::optional<fonti::Source> source = sql::source_of_sheet(app.document, sheet);
  if (!source) return;
  SourceWindowState& window = app.source_window;
  // Must be read before the source is moved into the window below. A query of blanks alone counts
  // as none, so the window opens on the table choice.
  window.query_mode = !trim_unicode(source->query).empty();
  window.tables.clear();
  if (!source->table.empty()) window.tables.push_back(source->table);
  window.source = std::move(*source);
  window.sheet = std::string(sheet);
  // The wipe has to come before the connection string's password is taken, or it would erase what
  // was just put in the field.
  wipe_text(window.password);
  take_form_connection_password(window);
  window.message.reset();
  if (notice) window.message = SourceNote{true, std::move(*notice)};
  window.preview.reset();
  app.source_open = true;
}

void refresh_sheet_source(Application& app, std::string_view sheet, const std::optional<std::string>& password) {
  std::optional<fonti::Source> source = sql::source_of_sheet(app.document, sheet);
  // A second job for the same sheet would write it twice and add another undo step, so a sheet
  // already being read is passed over.
  if (!source || job_targets_sheet(app.jobs, sheet)) return;
  std::string secret = password.value_or(std::string());
  if (secret.empty() && !kind_has_no_password(*source))
    if (std::optional<std::string> stored = fonti::load_source_password(*source)) secret = std::move(*stored);
  if (fonti::source_needs_password(*source) && secret.empty()) {
    open_source_settings(app, sheet,
                         std::string(translate_ui_text(
                             "Scrivi la password per aggiornare i dati (puoi farla ricordare dal portachiavi).")));
    return;
  }
  // Stands until the job ends, when apply_one replaces it under the same name with the refreshed
  // status or the error.
  app.source_status[std::string(sheet)] = SourceNote{true, std::string(translate_ui_text("Aggiornamento…"))};
  start_source_job(app.jobs, app.redraw, JobKind::refresh(std::string(sheet)), *source, std::move(secret),
                   app.english());
}

// The count includes sheets passed over because they are being read or lack a password, so it is
// not the number of jobs started.
std::size_t refresh_all_sources(Application& app, const std::optional<std::string>& password) {
  const auto sheets = sql::source_sheets(app.document);
  for (const auto& [name, source] : sheets) refresh_sheet_source(app, name, password);
  return sheets.size();
}

}  // namespace tavix
