// Applying what the data-source jobs send back (step 12 of the frame):
// each finished job's result goes to the data-source window's state, or,
// for a refresh, to the status line and the sheet's status.
//
// The results are applied in the order the jobs were started. A result of
// the wrong shape for its kind is dropped. An import writes its table into
// a new sheet that remembers its source (or into the sheet named), a
// refresh into its sheet, each after an undo snapshot.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/app/background_jobs.h"
#include "src/fonti/fonti.h"

namespace tavix {

namespace doc {
class CompositeDocument;
}

class Application;

// A line of the data-source window, or of a data-source sheet's status: an
// ok flag and the text.
struct SourceNote {
  bool ok = true;
  std::string text;
  bool operator==(const SourceNote&) const = default;
};

// The data-source window's state, kept for the whole run: the form, the
// query option, the password typed (never stored in the document), the
// sheet whose source is edited, and what the jobs sent back.
struct SourceWindowState {
  fonti::Source source;
  bool query_mode = false;          // a query instead of a table
  bool remember_password = false;   // keep the typed password in the key store
  std::string password;             // emptied after an import
  std::optional<std::string> sheet; // the sheet whose source is being changed
  std::vector<std::string> tables;  // the last connection test's tables and views
  std::optional<fonti::ExtTable> preview;
  std::optional<SourceNote> message;
  // The request the window's controls made in this frame, for the update.
  std::optional<JobKind> request;
};

// The status of each data-source sheet, by sheet name.
using SourceStatusMap = std::map<std::string, SourceNote, std::less<>>;

// Where an import's new sheet goes: the window's insertion point (the text
// caret); without one, right after the current block.
using InsertionPoint = std::function<std::size_t(Application&)>;

// Applies the results in order.
void apply_job_results(Application& app, std::vector<FinishedJob> finished, const InsertionPoint& insertion = {});

// "{summary} · aggiornati alle {hh:mm}", the status of a freshly read sheet.
std::string refreshed_status_text(const fonti::ExtTable& table, bool english);

// Starts the window's request (step 12): the source from the form (its
// query emptied unless the query option is on), validated; the typed
// password, else none for kinds without one, else the key store's; a
// needed password missing gives "Scrivi la password."; a typed password
// is stored when asked (a failure only noted in the status line). False
// when nothing started, with the reason in the window's message line.
bool start_source_request(Application& app, JobKind request);

// The password an ODBC connection string of the form carries moves into
// the form's password field, the string kept without it.
void take_form_connection_password(SourceWindowState& window);
// The ODBC sources of a document just read keep their connection strings
// without a password: each one found goes to the key store, as "Ricorda la
// password" keeps a typed one. The key store's error when one could not be
// kept there (it is dropped all the same).
std::optional<std::string> take_document_connection_passwords(doc::CompositeDocument& document);

// Dati ▸ "Fonte esterna": the window opens for a new import, keeping the
// form's last fields (a port of 0 takes the kind's default).
void open_new_source_dialog(Application& app);
// The window opens on the source of `sheet`, with `notice` as its message;
// a sheet without a source does nothing.
void open_source_settings(Application& app, std::string_view sheet, std::optional<std::string> notice);
// Reads the source of `sheet` again on a job: the password typed, else
// the stored one; a needed password missing opens the window on the sheet
// asking for it. A sheet already being read does nothing.
void refresh_sheet_source(Application& app, std::string_view sheet, const std::optional<std::string>& password);
// Every data-source sheet refreshed; returns how many were listed.
std::size_t refresh_all_sources(Application& app, const std::optional<std::string>& password);

// The port a kind connects to unless another is given: 1433, 3306, 1521,
// else 0.
uint16_t default_source_port(fonti::SourceKind kind);

}  // namespace tavix
