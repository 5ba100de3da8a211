// The data-source window and its jobs against a real SQLite file: preview,
// import into a new sheet that remembers its source, refresh; the checks
// before a job starts; the window's buttons through the pointer.
#include "src/frame_windows/source_window.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/frame/frame.h"
#include "src/frame/tests/finished_jobs.h"
#include "src/shell/tests/headless_ui.h"
#include "src/sql/sql.h"

namespace tavix {
namespace {

using namespace std::chrono_literals;

// A private folder with a small SQLite database: Clienti(Codice, Nome).
class SourceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    dir = std::filesystem::temp_directory_path() / ("tavix_source_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = (dir / "archivio.sqlite").string();
    std::filesystem::remove(file);
    exec("CREATE TABLE Clienti (Codice TEXT, Nome TEXT);"
         "INSERT INTO Clienti VALUES ('C01', 'Albergo'), ('C02', 'Condominio'), ('C03', 'Palestra');");
    app.document = doc::CompositeDocument::new_empty();
    app.source_window.source = fonti::Source{};
    app.source_window.source.kind = fonti::SourceKind::Sqlite;
    app.source_window.source.file = file;
    app.source_window.source.table = "Clienti";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  void wait_for_jobs() { test::finish_jobs(app); }
  std::string cell(std::string_view sheet, uint32_t row, uint32_t col) {
    return app.load_cell_text(sheet, row, col);
  }

  std::filesystem::path dir;
  std::string file;
  Application app = test::quiet_app();
};

TEST_F(SourceWindowTest, PreviewThenImportMakeASheetThatRemembersItsSourceAndRefreshes) {
  app.source_open = true;
  ASSERT_TRUE(start_source_request(app, JobKind::tables()));
  wait_for_jobs();
  EXPECT_EQ(app.source_window.tables, std::vector<std::string>{"Clienti"});
  EXPECT_EQ(app.source_window.message, (SourceNote{true, "Connessione riuscita: 1 tabella o vista."}));

  ASSERT_TRUE(start_source_request(app, JobKind::preview()));
  wait_for_jobs();
  ASSERT_TRUE(app.source_window.preview.has_value());
  EXPECT_EQ(app.source_window.preview->columns, (std::vector<std::string>{"Codice", "Nome"}));
  EXPECT_EQ(app.source_window.message, (SourceNote{true, "3 righe · 2 colonne"}));

  app.source_window.password = "non usata";
  ASSERT_TRUE(start_source_request(app, JobKind::import(std::nullopt)));
  wait_for_jobs();
  ASSERT_TRUE(app.document.find_sheet("Dati1"));
  EXPECT_EQ(cell("Dati1", 0, 1), "Nome");
  EXPECT_EQ(cell("Dati1", 3, 1), "Palestra");
  EXPECT_EQ(app.status_text, "Dati importati nel foglio Dati1: 3 righe · 2 colonne");
  EXPECT_TRUE(app.source_status.at("Dati1").ok);
  EXPECT_EQ(app.source_status.at("Dati1").text.rfind("3 righe · 2 colonne · aggiornati alle ", 0), 0u);
  EXPECT_FALSE(app.source_open);
  EXPECT_TRUE(app.source_window.password.empty());
  EXPECT_EQ(app.last_imported_sheet, "Dati1");
  // The block: its title, the source it remembers (no password anywhere),
  // and the empty paragraph after it as the last block of the page.
  const doc::WorkbookBlock* block = app.document.blocks[app.current_block].sheet();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->title, "Dati da SQLite");
  ASSERT_TRUE(block->sheets[0].source.has_value());
  EXPECT_EQ(block->sheets[0].source->file, file);
  EXPECT_EQ(block->sheets[0].source->table, "Clienti");
  ASSERT_LT(app.current_block + 1, app.document.blocks.size());
  EXPECT_NE(app.document.blocks[app.current_block + 1].text(), nullptr);

  // The database changes; the sheet reads it again.
  exec("INSERT INTO Clienti VALUES ('C04', 'Ristorante')");
  refresh_sheet_source(app, "Dati1", std::nullopt);
  EXPECT_EQ(app.source_status.at("Dati1"), (SourceNote{true, "Aggiornamento…"}));
  wait_for_jobs();
  EXPECT_EQ(cell("Dati1", 4, 1), "Ristorante");
  EXPECT_EQ(app.status_text, "Foglio Dati1 aggiornato: 4 righe · 2 colonne");
  EXPECT_EQ(refresh_all_sources(app, std::nullopt), 1u);
  wait_for_jobs();

  // A source that fails keeps the sheet's last data.
  std::filesystem::remove(file);
  refresh_sheet_source(app, "Dati1", std::nullopt);
  wait_for_jobs();
  EXPECT_FALSE(app.source_status.at("Dati1").ok);
  EXPECT_EQ(app.status_text.rfind("Foglio Dati1: ", 0), 0u);
  EXPECT_EQ(cell("Dati1", 4, 1), "Ristorante");
}

TEST_F(SourceWindowTest, AnImportFollowedByAParagraphAddsNoneAndADeletedSheetIsNotRefreshed) {
  app.document.blocks.push_back(doc::DocBlock::paragraph("dopo"));
  fonti::ExtTable table{{"A"}, {{int64_t{1}}}, false};
  std::vector<FinishedJob> done;
  done.push_back({JobKind::import(std::nullopt), JobResult(table), app.source_window.source});
  const std::size_t before = app.document.blocks.size();
  apply_job_results(app, std::move(done), [](Application&) { return std::size_t{1}; });
  EXPECT_EQ(app.document.blocks.size(), before + 1);
  EXPECT_NE(app.document.blocks[1].sheet(), nullptr);
  EXPECT_EQ(app.document.blocks[2].text()->text, "dopo");

  const std::string status = app.status_text;
  std::vector<FinishedJob> refresh;
  refresh.push_back({JobKind::refresh("Sparito"), JobResult(table), {}});
  apply_job_results(app, std::move(refresh));
  EXPECT_EQ(app.status_text, status);
  EXPECT_FALSE(app.source_status.contains("Sparito"));
}

// A refresh still running when another document replaces this one does
// not write into a sheet of the same name there.
TEST_F(SourceWindowTest, AnotherDocumentDropsTheRunningRefreshes) {
  ASSERT_TRUE(start_source_request(app, JobKind::import(std::nullopt)));
  wait_for_jobs();
  ASSERT_TRUE(app.document.find_sheet("Dati1"));
  refresh_sheet_source(app, "Dati1", std::nullopt);
  start_job(app.jobs, RedrawHandle(), JobKind::tables(), [](JobSender<JobResult>& s) {
    s.send(JobResult(TableNames{{"x"}}));
  });
  ASSERT_EQ(app.jobs.size(), 2u);
  app.run_file_action(PendingAction{PendingKind::New, 0});
  ASSERT_TRUE(app.document.add_sheets(0, "t", {"Dati1"}, 4, 3));
  ASSERT_TRUE(app.document.set_cell("Dati1", 0, 0, "mio"));
  // The connection test still answers the window.
  ASSERT_EQ(app.jobs.size(), 1u);
  wait_for_jobs();
  EXPECT_EQ(app.source_window.tables, std::vector<std::string>{"x"});
  EXPECT_EQ(cell("Dati1", 0, 0), "mio");
}

TEST_F(SourceWindowTest, ChecksBeforeAJobStarts) {
  // A MySQL source with no password typed and none stored.
  fonti::Source& s = app.source_window.source;
  s = fonti::Source{};
  s.kind = fonti::SourceKind::MySql;
  s.server = "db-" + std::to_string(::getpid()) + ".invalid";
  s.user = "nessuno";
  s.table = "t";
  EXPECT_FALSE(start_source_request(app, JobKind::import(std::nullopt)));
  EXPECT_EQ(app.source_window.message, (SourceNote{false, "Scrivi la password."}));
  EXPECT_TRUE(app.jobs.empty());
  // A missing server is the source's own check.
  s.server.clear();
  EXPECT_FALSE(start_source_request(app, JobKind::tables()));
  EXPECT_EQ(app.source_window.message, (SourceNote{false, "Scrivi il nome o l'indirizzo del server."}));
  EXPECT_TRUE(app.jobs.empty());
  // Without the query option the query is not read.
  app.source_window.source = fonti::Source{};
  app.source_window.source.kind = fonti::SourceKind::Sqlite;
  app.source_window.source.file = file;
  app.source_window.source.query = "SELECT Nome FROM Clienti";
  app.source_window.query_mode = false;
  ASSERT_TRUE(start_source_request(app, JobKind::preview()));
  wait_for_jobs();
  EXPECT_FALSE(app.source_window.preview.has_value());
  ASSERT_TRUE(app.source_window.message.has_value());
  EXPECT_FALSE(app.source_window.message->ok);
  app.source_window.query_mode = true;
  ASSERT_TRUE(start_source_request(app, JobKind::preview()));
  wait_for_jobs();
  ASSERT_TRUE(app.source_window.preview.has_value());
  EXPECT_EQ(app.source_window.preview->columns, std::vector<std::string>{"Nome"});
}

// A typed password asked to be remembered goes to the key store when the
// job starts; the next request without a typed one uses it.
TEST_F(SourceWindowTest, ARememberedPasswordIsStoredAndUsedNextTime) {
  fonti::Source& s = app.source_window.source;
  s = fonti::Source{};
  s.kind = fonti::SourceKind::MySql;
  s.server = "127.0.0.1";
  s.port = 1;  // nothing listens there: the job fails at once
  s.database = "db" + std::to_string(::getpid());
  s.user = "app";
  s.table = "t";
  fonti::forget_source_password(s);
  app.source_window.password = "segreta";
  app.source_window.remember_password = true;
  ASSERT_TRUE(start_source_request(app, JobKind::tables()));
  if (app.status_text.starts_with("Password non salvata nel portachiavi")) {
    wait_for_jobs();
    GTEST_SKIP() << "no kernel key ring here: " << app.status_text;
  }
  EXPECT_EQ(fonti::load_source_password(s), "segreta");
  wait_for_jobs();
  ASSERT_TRUE(app.source_window.message.has_value());
  EXPECT_FALSE(app.source_window.message->ok);
  EXPECT_EQ(app.source_window.message->text.find("segreta"), std::string::npos);
  app.source_window.password.clear();
  EXPECT_TRUE(start_source_request(app, JobKind::tables())) << "the stored password was not used";
  wait_for_jobs();
  fonti::forget_source_password(s);
  EXPECT_FALSE(start_source_request(app, JobKind::tables()));
  EXPECT_EQ(app.source_window.message, (SourceNote{false, "Scrivi la password."}));
}

TEST_F(SourceWindowTest, OpeningTheWindowKeepsTheFormAndTakesTheKindsPort) {
  app.source_window.source = fonti::Source{};
  app.source_window.source.kind = fonti::SourceKind::MySql;
  app.source_window.source.server = "db.azienda.local";
  app.source_window.sheet = "Vecchio";
  open_new_source_dialog(app);
  EXPECT_TRUE(app.source_open);
  EXPECT_EQ(app.source_window.source.port, 3306);
  EXPECT_EQ(app.source_window.source.server, "db.azienda.local");
  EXPECT_FALSE(app.source_window.sheet.has_value());
  fonti_ui::change_source_kind(app.source_window, fonti::SourceKind::Sqlite);
  open_new_source_dialog(app);
  EXPECT_EQ(app.source_window.source.port, 0);
  fonti_ui::change_source_kind(app.source_window, fonti::SourceKind::Oracle);
  EXPECT_EQ(app.source_window.source.port, 1521);

  // The settings of a sheet's source; a sheet without one does nothing.
  EXPECT_EQ(refresh_all_sources(app, std::nullopt), 0u);
  app.source_open = false;
  open_source_settings(app, "Nessuno", std::nullopt);
  EXPECT_FALSE(app.source_open);
  ASSERT_TRUE(app.document.add_sheets(0, "t", {"Dati1"}, 4, 3));
  fonti::Source mysql;
  mysql.kind = fonti::SourceKind::MySql;
  mysql.server = "db-" + std::to_string(::getpid()) + ".invalid";
  mysql.user = "u";
  mysql.query = "  SELECT 1 ";
  sql::set_sheet_source(app.document, "Dati1", mysql);
  // Refreshing it without a password opens the window asking for one.
  refresh_sheet_source(app, "Dati1", std::nullopt);
  EXPECT_TRUE(app.jobs.empty());
  EXPECT_TRUE(app.source_open);
  EXPECT_EQ(app.source_window.sheet, "Dati1");
  EXPECT_TRUE(app.source_window.query_mode);
  EXPECT_EQ(app.source_window.message,
            (SourceNote{true, "Scrivi la password per aggiornare i dati (puoi farla ricordare dal portachiavi)."}));
}

// The window through the pointer: the main button follows the target
// sheet; while a job runs it is disabled and "Chiudi" still closes.
TEST_F(SourceWindowTest, TheWindowsButtons) {
  test::HeadlessUi ui;
  fonti_ui::FormServices services;
  services.has_stored_password = [](const fonti::Source&) { return false; };
  std::optional<SourceWindowLayout> layout;
  auto draw = [&] {
    apply_job_results(app, take_finished_jobs(app.jobs));
    layout = source_window(app, services);
  };
  app.source_open = true;
  ui.frame(draw);
  ui.frame(draw);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->main_label, "📥 Importa");
  app.source_window.sheet = "Dati7";
  ui.frame(draw);
  EXPECT_EQ(layout->main_label, "⟳ Aggiorna il foglio");
  app.source_window.sheet.reset();
  ui.frame(draw);

  // A job that never answers keeps the window busy: the main button does nothing.
  auto hold = std::make_shared<std::optional<JobSender<JobResult>>>();
  start_job(app.jobs, RedrawHandle(), JobKind::tables(),
            [hold](JobSender<JobResult>& sender) { hold->emplace(std::move(sender)); });
  for (int i = 0; i < 1000 && !hold->has_value(); ++i) std::this_thread::sleep_for(1ms);
  ui.frame(draw);
  const ImVec2 main((layout->main_min.x + layout->main_max.x) / 2, (layout->main_min.y + layout->main_max.y) / 2);
  ui.click(main, draw);
  EXPECT_EQ(app.jobs.size(), 1u);
  EXPECT_TRUE(app.source_open);
  // Once it answers, the main button imports the table into a new sheet.
  (*hold)->send(JobResult(TableNames{{"Clienti"}}));
  hold->reset();
  ui.frame(draw);
  EXPECT_TRUE(app.jobs.empty());
  ui.frame(draw);
  ui.click(main, draw);
  wait_for_jobs();
  EXPECT_TRUE(app.document.find_sheet("Dati1"));
  EXPECT_FALSE(app.source_open);

  // "Chiudi".
  app.source_open = true;
  ui.frame(draw);
  ui.frame(draw);
  const ImVec2 close((layout->close_min.x + layout->close_max.x) / 2,
                     (layout->close_min.y + layout->close_max.y) / 2);
  ui.click(close, draw);
  EXPECT_FALSE(app.source_open);
}

// A password typed and never used does not outlive the window: "Chiudi"
// wipes the field, every byte of it.
TEST_F(SourceWindowTest, ClosingTheWindowWipesATypedPassword) {
  test::HeadlessUi ui;
  fonti_ui::FormServices services;
  services.has_stored_password = [](const fonti::Source&) { return false; };
  std::optional<SourceWindowLayout> layout;
  auto draw = [&] { layout = source_window(app, services); };
  app.source_open = true;
  ui.frame(draw);
  app.source_window.password = "n0n-usat4";
  ui.frame(draw);
  ASSERT_TRUE(layout.has_value());
  ui.click(ImVec2((layout->close_min.x + layout->close_max.x) / 2, (layout->close_min.y + layout->close_max.y) / 2),
           draw);
  EXPECT_FALSE(app.source_open);
  const std::string& field = app.source_window.password;
  EXPECT_TRUE(field.empty());
  EXPECT_EQ(std::string_view(field.data(), field.capacity()).find("0n-usat4"), std::string_view::npos);
  EXPECT_TRUE(app.jobs.empty());
}

}  // namespace
}  // namespace tavix
