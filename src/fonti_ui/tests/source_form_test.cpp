// The connection form: what a new kind resets, which rows each kind shows,
// and the key store's "Dimentica" through the pointer.
#include "src/fonti_ui/source_form.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <set>
#include <string>

#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"
#include "common/text/tests/expect_results.h"

namespace tavix::fonti_ui {
namespace {

using fonti::SourceKind;

// Starts from MySQL with windows_auth set, although MySQL does not use it, so that the change to
// Oracle can be seen clearing it. Tables, message and preview are filled for the same reason.
TEST(SourceForm, ANewKindTakesItsPortAndEmptiesWhatTheOldOneFound) {
  SourceWindowState state;
  state.source.kind = SourceKind::MySql;
  state.source.port = 3306;
  state.source.windows_auth = true;
  state.source.server = "db";
  state.tables = {"t"};
  state.message = SourceNote{true, "ok"};
  state.preview = fonti::ExtTable{{"a"}, {}, false};
  // The same kind changes nothing.
  change_source_kind(state, SourceKind::MySql);
  // One table left proves the early return came before the clearing.
  EXPECT_EQ(state.tables.size(), 1u);
  change_source_kind(state, SourceKind::Oracle);
  EXPECT_EQ(state.source.port, 1521);
  EXPECT_FALSE(state.source.windows_auth);
  EXPECT_TRUE(state.tables.empty());
  EXPECT_FALSE(state.preview.has_value());
  EXPECT_FALSE(state.message.has_value());
  EXPECT_EQ(state.source.server, "db");  // the typed texts stay
  // Continues from the state the previous call left, so each port is the result of a change and
  // not of a fresh state.
  const auto port = [&](SourceKind kind) {
    change_source_kind(state, kind);
    return state.source.port;
  };
  // In the listed order each kind differs from the one before, starting from Oracle, so the
  // shortcut for an equal kind is not taken. SQLite has no server and gets port 0.
  expect_results<SourceKind, uint16_t>(port,
                                       {{SourceKind::SqlServer, 1433}, {SourceKind::Sqlite, 0}, {SourceKind::MySql, 3306}});
}

// Every kind draws its rows (also the kinds only an older document
// brings); the stored password is asked every frame.
TEST(SourceForm, EveryKindDrawsAndAsksTheKeyStoreOnlyWhenItHasAPassword) {
  set_ui_language(FormulaLang::It);
  test::HeadlessUi ui(900, 600);
  int asked = 0;
  FormServices services;
  // Answering true also draws the "Dimentica" button. The other two services stay empty, which the
  // form must accept.
  services.has_stored_password = [&](const fonti::Source&) {
    ++asked;
    return true;
  };
  // password_row is the expected outcome: false for SQLite, and for SQL Server and Oracle with
  // windows_auth.
  struct Case {
    SourceKind kind;
    bool windows_auth;
    bool password_row;
  } const cases[] = {{SourceKind::SqlServer, false, true}, {SourceKind::SqlServer, true, false},
                     {SourceKind::MySql, false, true},     {SourceKind::Oracle, false, true},
                     {SourceKind::Oracle, true, false},    {SourceKind::Access, false, true},
                     {SourceKind::Sqlite, false, false},   {SourceKind::Odbc, false, true}};
  for (const Case& c : cases) {
    SourceWindowState state;
    // Set directly, since change_source_kind would clear windows_auth for Oracle and spoil that
    // case.
    state.source.kind = c.kind;
    state.source.windows_auth = c.windows_auth;
    asked = 0;
    ui.frame([&] {
      test::in_window("form", ImVec2(0, 0), ImVec2(900, 600), [&] {
        // The form adds rows to a grid it does not open, so the test plays the window's part.
        if (ImGui::BeginTable("ext_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
          draw_source_form(state, false, services);
          ImGui::EndTable();
        }
      });
    });
    // Exactly one lookup per frame where the password row is shown, and none where the form
    // returned before it.
    EXPECT_EQ(asked, c.password_row ? 1 : 0) << static_cast<int>(c.kind) << " " << c.windows_auth;
    // Drawing alone must not replace a kind missing from the offered list, such as Access or Odbc.
    EXPECT_EQ(state.source.kind, c.kind);
  }
}

}  // namespace
}  // namespace tavix::fonti_ui
