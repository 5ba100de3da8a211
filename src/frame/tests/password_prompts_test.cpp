// Every password prompt of the window, typed into a key at a time with one
// telltale password and taken through its ways out (accepted, refused,
// cancelled): afterwards the password is on none of the roads the window
// has out of a prompt (the toolkit's copies, the prompt's own field, the
// status and message lines, the title, the settings and recent files, the
// document and its saved bytes, the key-store account, the clipboard, the
// files under the test's home).
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/crypto/tests/freed_secret_watch.h"
#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/doc/tests/test_folder.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/frame/frame.h"
#include "src/frame/tests/finished_jobs.h"
#include "src/frame/frame_ui.h"
#include "src/frame_windows/data_windows.h"
#include "src/frame_windows/pec_window.h"
#include "src/fonti/tests/tds_responder.h"
#include "src/frame_windows/source_window.h"
#include "src/shell/password_field.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/tests/toolkit_traces.h"
#include "src/sql/sql.h"
#include "word/docx/encrypted_package.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kCanary = "Kanarino-7391!";
constexpr int kEnter = 257, kEscape = 256;

enum class Way { Accept, Refuse, Cancel, Workbook };

const char* way_name(Way w) {
  return w == Way::Accept ? "accepted" : w == Way::Refuse ? "refused" : w == Way::Cancel ? "cancelled" : "workbook";
}

class PasswordPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    folder = doc::testing::fresh_test_folder("password-prompts");
    // The run's home: the settings file and the Word recovery copies land
    // under the folder the roads are read from.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      if (const char* was = std::getenv(name)) saved_env.emplace_back(name, was);
      ::setenv(name, (folder / "casa").c_str(), 1);
    }
    app.word_recovery_folder = folder / "recupero";
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.SetClipboardTextFn = [](void* user, const char* text) { static_cast<std::string*>(user)->append(text); };
    io.GetClipboardTextFn = [](void* user) { return static_cast<std::string*>(user)->c_str(); };
    io.ClipboardUserData = &clipboard;
  }
  void TearDown() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_env) ::setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(folder);
  }

  AppServices services() {
    AppServices s = test::quiet_services();
    // The settings are written as the program writes them, to the run's home.
    s.save_settings = [this, write = AppServices::standard().save_settings](const AppSettings& saved) {
      settings_written += format_settings(saved);
      write(saved);
    };
    s.load_pec_password = [](std::string_view) { return std::optional<std::string>(); };
    s.read_pec_mailbox = [this](const ricevute::MailboxConfig&, std::string password,
                                const std::function<bool(ricevute::PecMessage)>& send, const std::function<void()>&) {
      const bool right = password == "giusta";
      wipe_text(password);
      if (right) {
        send(ricevute::PecDone{ricevute::ReceivedImport{}});
      } else {
        send(ricevute::PecDone{std::unexpected(std::string("NO [AUTHENTICATIONFAILED] Invalid credentials"))});
      }
    };
    return s;
  }

  void frame() {
    ui.frame([&] {
      draw();
      forget_password_field_traces();
    });
  }
  void type(std::string_view text) {
    for (char c : text) test::type_text(std::string_view(&c, 1), [&] { frame(); });
  }
  void press(int key) {
    test::press_key(key, [&] { frame(); });
  }
  void chord_ctrl(int key) {
    ImGui::GetIO().KeyCtrl = true;
    press(key);
    ImGui::GetIO().KeyCtrl = false;
  }
  // A click on the item `id` of window `w`, found by the pointer.
  void click_item(ImGuiWindow* w, ImGuiID id) {
    ASSERT_NE(w, nullptr);
    const std::optional<ImVec2> at =
        test::hover_point([w] { return w->Rect(); }, id, ImVec2(9, 5), [&] { frame(); });
    ASSERT_TRUE(at) << "no item " << id;
    test::click(*at, [&] { frame(); });
  }
  // The telltale typed into the field `id` of `w`, then Ctrl+A, Ctrl+C and
  // Ctrl+X, as a user who tries to copy it out.
  void type_canary_into(ImGuiWindow* w, ImGuiID id) {
    click_item(w, id);
    ASSERT_TRUE(password_field_active());
    watch.emplace(std::string(kCanary));
    type(kCanary);
    chord_ctrl('A');
    chord_ctrl('C');
    chord_ctrl('X');
  }
  ImGuiWindow* popup() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
  }
  void wait_for_jobs() { test::finish_jobs(app); }

  // The roads that still hold the telltale, by name; `fields` are the
  // prompt's own texts, looked at once the prompt is answered.
  std::vector<std::string> roads_holding(std::initializer_list<const std::string*> fields) {
    std::vector<std::string> out;
    const auto check = [&](const char* road, bool holds) {
      if (holds) out.emplace_back(road);
    };
    check("toolkit", test::toolkit_holds(kCanary));
    // The blocks this thread gave back since the typing began.
    check("freed heap", watch && watch->found() > 0);
    for (char** e = environ; *e != nullptr; ++e) check("environment", std::string_view(*e).find(kCanary) != std::string_view::npos);
    for (const std::string* f : fields) check("prompt field", test::buffer_holds(*f, kCanary));
    check("status", app.status_line().find(kCanary) != std::string::npos ||
                        app.status_text.find(kCanary) != std::string::npos);
    check("pec status", app.pec_status.find(kCanary) != std::string::npos);
    check("source message",
          app.source_window.message && app.source_window.message->text.find(kCanary) != std::string::npos);
    const fonti::Source& s = app.source_window.source;
    check("source form", (s.server + s.user + s.database + s.table + s.query).find(kCanary) != std::string::npos);
    check("key-store account", fonti::source_key_store_account(s).find(kCanary) != std::string::npos);
    for (const auto& [sheet, source] : sql::source_sheets(app.document))
      check("page's source row", fonti::source_summary(source, false).find(kCanary) != std::string::npos);
    check("title", window_title_text(app).find(kCanary) != std::string::npos);
    check("settings", format_settings(app.settings).find(kCanary) != std::string::npos ||
                          settings_written.find(kCanary) != std::string::npos);
    for (const std::string& recent : app.settings.recent)
      check("recent files", recent.find(kCanary) != std::string::npos);
    for (const auto& entry : app.document.engine.command_log)
      check("command log", entry.params.dump().find(kCanary) != std::string::npos);
    const auto json = app.document.to_json();
    check("document", json && json->find(kCanary) != std::string::npos);
    check("clipboard", clipboard.find(kCanary) != std::string::npos);
    // Whatever the run wrote under its folder (settings, recovery and
    // autosave copies, saved documents), byte for byte.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      check("files written", test::bytes_hold(bytes.data(), bytes.size(), kCanary));
    }
    return out;
  }

  fs::path folder;
  std::string clipboard;
  std::string settings_written;
  test::HeadlessUi ui;
  Application app = Application::create(services(), std::nullopt);
  std::function<void()> draw = [] {};
  std::optional<FreedSecretWatch> watch;
  std::vector<std::pair<std::string, std::string>> saved_env;
};

using Roads = std::vector<std::string>;

// "Password del documento": a Word file encrypted with the telltale opens
// with it; one encrypted with another password refuses it and asks again;
// Escape gives up.
TEST_F(PasswordPrompts, TheWordFilePromptLeavesNoTrace) {
  const std::vector<uint8_t> plain = doc::testing::docx_of({"Riservato"});
  const std::string package(plain.begin(), plain.end());
  const fs::path right = folder / "giusta.docx", other = folder / "altra.docx";
  for (const auto& [path, password] : {std::pair{right, std::string(kCanary)}, std::pair{other, std::string("Diversa-1")}}) {
    const auto encrypted = encrypt_package(package, password);
    ASSERT_TRUE(encrypted);
    std::ofstream(path, std::ios::binary) << *encrypted;
  }
  // The prompt as the whole window draws it, over the page.
  FrameUi frame_ui;
  draw = [&] {
    FrameInput input;
    WindowCommands commands;
    draw_frame(app, input, commands, frame_ui);
  };
  for (const Way way : {Way::Accept, Way::Refuse, Way::Cancel}) {
    SCOPED_TRACE(way_name(way));
    app.open_path((way == Way::Refuse ? other : right).string());
    ASSERT_TRUE(app.word_password);
    frame();
    frame();
    ASSERT_TRUE(password_field_active()) << "the field takes the keys as the prompt appears";
    watch.emplace(std::string(kCanary));
    type(kCanary);
    const std::string* typed = &app.word_password->typed;
    if (way == Way::Cancel) {
      press(kEscape);
    } else {
      press(kEnter);
    }
    if (way == Way::Refuse) {
      ASSERT_TRUE(app.word_password) << "a wrong password asks again";
      EXPECT_TRUE(app.word_password->wrong);
      typed = &app.word_password->typed;
      EXPECT_EQ(roads_holding({typed}), Roads{});
      press(kEscape);
    }
    frame();
    frame();
    EXPECT_FALSE(app.word_password);
    if (way == Way::Accept) {
      EXPECT_NE(app.status_text.find("Aperto"), std::string::npos) << app.status_text;
      EXPECT_TRUE(fs::exists(folder / "casa")) << "the recent files went to the settings file";
    }
    EXPECT_EQ(roads_holding({}), Roads{});
    // The file saved as the page's own document keeps only the sealed package.
    ASSERT_TRUE(app.document.save_json((folder / "salvato.tvdoc.json").string()));
    EXPECT_EQ(roads_holding({}), Roads{});
  }
}

// The sheet's "Protezione" menu: the telltale protects the sheet, or the
// workbook; given to a sheet protected with another password it stops
// nothing; a menu closed unused keeps nothing.
TEST_F(PasswordPrompts, TheSheetProtectionMenuLeavesNoTrace) {
  draw = [&] { test::in_window("revisione", ImVec2(0, 0), ImVec2(900, 160), [&] { view_sheet_review_group(app); }); };
  for (const Way way : {Way::Accept, Way::Refuse, Way::Cancel, Way::Workbook}) {
    SCOPED_TRACE(way_name(way));
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "Conti", 4, 3, {{"1", "2"}}));
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    if (way == Way::Refuse) {
      ASSERT_TRUE(app.run_on_sheet("review.protectSheet", JsonValue{{"password", "Diversa-1"}})) << app.status_text;
    }
    frame();
    ImGuiWindow* group = ImGui::FindWindowByName("revisione");
    const std::string button = "###" + std::string(translate_ui_text("Protezione")) + " \u23F7";
    click_item(group, group->GetID(button.c_str()));
    ASSERT_NE(popup(), nullptr);
    ImGuiWindow* menu = popup();
    type_canary_into(menu, menu->GetID("##protect_password"));
    if (way == Way::Cancel) {
      test::click(ImVec2(1200, 850), [&] { frame(); });  // a click elsewhere closes the menu
    } else {
      const char* label = way == Way::Accept   ? "Proteggi foglio"
                          : way == Way::Refuse ? "Togli protezione"
                                               : "Proteggi cartella";
      click_item(menu, menu->GetID(translate_ui_text(label)));
    }
    frame();
    frame();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(roads_holding({&app.protect_password}), Roads{});
    // The history's steps, each brought back.
    app.undo();
    EXPECT_EQ(roads_holding({}), Roads{}) << "undone";
    app.redo();
    EXPECT_EQ(roads_holding({}), Roads{}) << "redone";
    // Protected with the telltale, the sheet opens with it again.
    if (way == Way::Workbook) {
      // Protected with the telltale: another password does not open it.
      EXPECT_FALSE(app.run_on_sheet("review.protectWorkbook", JsonValue{{"on", false}, {"password", "Diversa-1"}}));
      EXPECT_TRUE(app.run_on_sheet("review.protectWorkbook", JsonValue{{"on", false}, {"password", std::string(kCanary)}}));
    } else if (way != Way::Cancel) {
      const bool opens = app.run_on_sheet("review.unprotectSheet", JsonValue{{"password", std::string(kCanary)}});
      EXPECT_EQ(opens, way == Way::Accept);
    }
    app.undo_stack.clear();
  }
}

// The certified mailbox's account: a reading that signs in, one the server
// refuses, and the window closed unused.
TEST_F(PasswordPrompts, TheMailboxPromptLeavesNoTrace) {
  draw = [&] { pec_window(app); };
  app.settings.pec.user = "azienda@pec.it";
  for (const Way way : {Way::Accept, Way::Refuse, Way::Cancel}) {
    SCOPED_TRACE(way_name(way));
    app.pec_open = true;
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName("###pec");
    ASSERT_NE(w, nullptr);
    type_canary_into(w, ImHashStr("##pec_password", 0, w->GetID("pec_grid")));
    if (way == Way::Accept) {
      // The right password of the stand-in mailbox, typed over the
      // telltale as a user corrects a typing slip.
      chord_ctrl('A');
      type("giusta");
    }
    if (way == Way::Cancel) {
      click_item(w, w->GetID(translate_ui_text("Chiudi")));
    } else {
      click_item(w, w->GetID(translate_ui_text("📥 Scarica")));
      for (int i = 0; i < 200 && app.poll_pec_job(); ++i) frame();
      EXPECT_FALSE(app.pec_status.empty());
      click_item(w, w->GetID(translate_ui_text("Chiudi")));
    }
    frame();
    EXPECT_FALSE(app.pec_open);
    EXPECT_EQ(roads_holding({&app.pec_password}), Roads{});
  }
}

// Each kind of data source that signs in with a password: the connection
// made (SQL Server, with a stand-in server that takes the password), tried
// and refused (nothing listens), and the window closed; and an ODBC
// connection string with the password in it.
TEST_F(PasswordPrompts, TheDataSourcePromptsLeaveNoTrace) {
  fonti_ui::FormServices form;
  form.has_stored_password = [](const fonti::Source&) { return false; };
  std::optional<SourceWindowLayout> layout;
  draw = [&] { layout = source_window(app, form); };
  struct Case {
    fonti::SourceKind kind;
    bool connection_string;  // the telltale typed into an ODBC string
  };
  using K = fonti::SourceKind;
  for (const Case c : {Case{K::SqlServer, false}, Case{K::MySql, false}, Case{K::Oracle, false}, Case{K::Access, false},
                       Case{K::Odbc, false}, Case{K::Odbc, true}}) {
    // SQL Server signs in for real, with the tests' stand-in server.
    std::vector<Way> ways{Way::Refuse, Way::Cancel};
    if (c.kind == K::SqlServer) ways.insert(ways.begin(), Way::Accept);
    for (const Way way : ways) {
      SCOPED_TRACE(std::string(enum_name(c.kind)) + (c.connection_string ? " string " : " ") + way_name(way));
      std::optional<fonti::testing::TdsResponder> server;
      fonti::Source& s = app.source_window.source;
      s = fonti::Source{};
      s.kind = c.kind;
      s.server = c.kind == K::Odbc ? "" : "127.0.0.1";
      s.port = 1;  // nothing listens there: refused at once
      if (way == Way::Accept) {
        fonti::testing::test_certificates();
        fonti::testing::TdsResponder::Options o;
        o.password = std::string(kCanary);
        server.emplace(o);
        s.server = "localhost," + std::to_string(server->port());
        s.port = 0;
      }
      s.user = "app";
      s.file = (folder / "vendite.accdb").string();
      std::ofstream(s.file) << "x";
      s.table = "Clienti";
      app.source_open = true;
      frame();
      frame();
      ImGuiWindow* w = ImGui::FindWindowByName("###fonte_esterna");
      ASSERT_NE(w, nullptr);
      const ImGuiID grid = w->GetID("ext_grid");
      if (c.connection_string) {
        click_item(w, ImHashStr("##ext_dsn", 0, grid));
        watch.emplace(std::string(kCanary));
        type("DSN=Magazzino;UID=app;PWD=");
        type(kCanary);
        // Leaving the string moves the password to the masked field.
        press(kEnter);
        EXPECT_EQ(s.server, "DSN=Magazzino;UID=app;");
        EXPECT_EQ(app.source_window.password, kCanary);
      } else {
        if (c.kind == K::Odbc) s.server = "Magazzino";
        type_canary_into(w, ImHashStr("##ext_password", 0, grid));
        press(kEnter);
      }
      if (way != Way::Cancel) {
        app.source_window.request = JobKind::tables();
        frame();
        wait_for_jobs();
        frame();  // the window shows the answer: its buttons may have moved
        ASSERT_TRUE(app.source_window.message);
        EXPECT_EQ(app.source_window.message->ok, way == Way::Accept) << app.source_window.message->text;
        if (server) EXPECT_EQ(server->last_login().password, kCanary) << "the typed password signed in";
      }
      ASSERT_TRUE(layout);
      test::click(ImVec2((layout->close_min.x + layout->close_max.x) / 2, (layout->close_min.y + layout->close_max.y) / 2),
                  [&] { frame(); });
      EXPECT_FALSE(app.source_open);
      EXPECT_EQ(roads_holding({&app.source_window.password}), Roads{});
    }
  }
}

// A document written elsewhere whose ODBC source keeps the password in its
// connection string: once opened, the password is on none of the roads
// (the page's source row, the document saved again), and it waits in the
// key store for the source's next reading.
TEST_F(PasswordPrompts, AConnectionStringsPasswordInAnOpenedDocumentIsTakenOut) {
  doc::CompositeDocument written = doc::testing::one_sheet_document("Dati1", "Dati", 4, 3);
  fonti::Source odbc;
  odbc.kind = fonti::SourceKind::Odbc;
  odbc.server = "DSN=Magazzino" + std::to_string(::getpid()) + ";UID=app;PWD=" + std::string(kCanary);
  odbc.table = "Articoli";
  sql::set_sheet_source(written, "Dati1", odbc);
  const fs::path path = folder / "magazzino.tvdoc.json";
  ASSERT_TRUE(written.save_json(path.string()));
  app.open_path(path.string());
  const fs::path resaved = folder / "di nuovo.tvdoc.json";
  fs::remove(path);
  ASSERT_TRUE(app.document.save_json(resaved.string()));
  EXPECT_EQ(roads_holding({}), Roads{}) << app.status_text;
  const std::optional<fonti::Source> kept = sql::source_of_sheet(app.document, "Dati1");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->server, "DSN=Magazzino" + std::to_string(::getpid()) + ";UID=app;");
  if (app.status_text.starts_with("Password non salvata nel portachiavi"))
    GTEST_SKIP() << "no kernel key ring here: " << app.status_text;
  EXPECT_EQ(fonti::load_source_password(*kept), kCanary);
  fonti::forget_source_password(*kept);
}

}  // namespace
}  // namespace tavix
