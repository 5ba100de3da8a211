// The data-source window's connection form and preview grid, drawn every
// frame into grids the window opens: the source kind, the connection
// fields of that kind, the user and password rows (the password kept in
// the system key store only when asked), the file row with its browse
// button; and the first rows a preview read.
//
// The form keeps no state of its own: it edits the window's state in
// place. Main thread only, inside an ImGui frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "src/app/source_jobs.h"
#include "src/fonti/fonti.h"

namespace tavix::fonti_ui {

// What the form reaches outside itself; the defaults are the real key
// store and file dialog.
struct FormServices {
  std::function<bool(const fonti::Source&)> has_stored_password;
  std::function<void(const fonti::Source&)> forget_password;
  std::function<std::optional<std::string>(bool access)> choose_file;
  static FormServices standard();
};

// The kinds the choice offers, in order: SQL Server, MySQL / MariaDB,
// Oracle, SQLite.
inline constexpr fonti::SourceKind kOfferedKinds[] = {fonti::SourceKind::SqlServer, fonti::SourceKind::MySql,
                                                      fonti::SourceKind::Oracle, fonti::SourceKind::Sqlite};

// A new kind chosen: the kind's default port (Oracle also drops Windows
// sign-on), the table list, preview and message emptied. The same kind
// changes nothing.
void change_source_kind(SourceWindowState& state, fonti::SourceKind kind);

// The rows of the form into the two-column grid "ext_grid" the caller has
// opened.
void draw_source_form(SourceWindowState& state, bool english, const FormServices& services);

// The header and rows of a preview into the grid "ext_preview_grid"
// (opened here with ext_preview_grid), inside the scroll area.
void draw_source_preview_grid(const fonti::ExtTable& preview, bool english);

}  // namespace tavix::fonti_ui
