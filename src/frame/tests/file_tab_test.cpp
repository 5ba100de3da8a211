/*
 * Checks what the File tab offers and what its choices do to the open document. Some tests call
 * the action functions on an Application directly, while the fixture draws the tab in frames and
 * clicks it. Both build the Application on counting_services, whose lambdas write into a shared
 * Calls object, so a test acts and then reads the counters, the document and pending_action. A
 * choice made over unsaved changes waits in pending_action until answer_save_prompt settles it.
 * Tests that switch the interface to English must put Italian back, because other expectations are
 * Italian text.
 */
#include "src/frame_tabs/file_tab.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "src/app/app.h"
#include "src/frame/frame.h"
#include "common/text/utf8.h"
#include "src/shell/look.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/tests/installed_fonts.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

// Services that count what the file actions ask of the outside.
struct Calls {
  int dialogs = 0;
  std::vector<std::string> dialog_folders;  // the folder each Open dialog opened in
  int settings_writes = 0;
  std::vector<uint8_t> built;
  // Left empty by the tests here, so the Open dialog answers as if it had been cancelled.
  std::optional<std::string> dialog_answer;
};

// The lambdas keep a reference to `calls`, so it must outlive the application that holds the
// services. Tests declare the Calls first for that reason.
AppServices counting_services(Calls& calls) {
  AppServices s = AppServices::standard();
  s.load_settings = [] {
    AppSettings settings;
    // A fixed, non-empty list, so that clearing it has a visible effect.
    settings.recent = {"/tmp/a.tvdoc.json", "/tmp/b.xlsx"};
    return settings;
  };
  s.save_settings = [&calls](const AppSettings&) { ++calls.settings_writes; };
  s.choose_open_path = [&calls](const std::string& folder) {
    calls.dialog_folders.push_back(folder);
    ++calls.dialogs;
    return calls.dialog_answer;
  };
  // Only the warehouse example and the welcome document have builders here.
  s.build_example = [&calls](uint8_t kind) -> std::optional<doc::CompositeDocument> {
    // Recorded before the kind is checked, so a refused request is counted as well: asking for
    // kind 7 returns nullopt and still leaves {7} in `built`.
    calls.built.push_back(kind);
    if (kind != 2 && kind != 0) return std::nullopt;
    doc::CompositeDocument d = doc::CompositeDocument::new_empty();
    d.blocks[0].text()->replace_range(0, 0, kind == 2 ? "magazzino" : "benvenuto");
    return d;
  };
  return s;
}

// Needs a text block in first place, since text() is dereferenced unchecked.
std::string first_paragraph(const Application& app) { return app.document.blocks[0].text()->text; }

TEST(ExamplesMenu, TenEntriesInMenuOrderWithTheirKinds) {
  std::vector<unsigned> kinds;
  for (const ExampleEntry& e : example_entries()) kinds.push_back(e.kind);
  // The position in the menu is not the kind: index 4 holds kind 6, index 5 holds kind 5 and the
  // last entry holds kind 0. Code that starts from a position has to read the entry's `kind`.
  EXPECT_EQ(kinds, (std::vector<unsigned>{1, 2, 3, 4, 6, 5, 7, 8, 9, 0}));
  EXPECT_EQ(example_entries()[1].title, "📦  Gestione magazzino");
  EXPECT_EQ(example_entries()[9].title, "🛁  Ristrutturazione bagno");
  // Every title and description has its English text.
  set_ui_language(FormulaLang::En);
  for (const ExampleEntry& e : example_entries()) {
    // A text that comes back unchanged counts as untranslated, so an English text spelled like the
    // Italian one would fail too.
    EXPECT_NE(translate_ui_text(e.title), e.title);
    EXPECT_NE(translate_ui_text(e.description), e.description);
  }
  set_ui_language(FormulaLang::It);
}

// Issue 69: three entries of the examples menu showed "�": their
// pictographs were in no installed font. Every title's symbol has a glyph
// in the interface font the menu is drawn with.
TEST(ExamplesMenu, EveryTitlesSymbolHasAGlyph) {
  test::HeadlessUi ui;
  const UiFonts fonts = test::installed_fonts();
  ASSERT_NE(fonts.body, nullptr);
  for (const ExampleEntry& e : example_entries()) {
    SCOPED_TRACE(std::string(e.title));
    // The symbol is what precedes the first double space: "📦  Gestione magazzino" gives "📦". Only
    // its first code point is looked up below.
    const std::string_view symbol = e.title.substr(0, e.title.find("  "));
    const char32_t c = utf8::decode(symbol, 0).code;
    // The lookup without fallback returns null for a missing character. The ordinary one would
    // hand back the replacement glyph and hide the gap.
    const ImFontGlyph* glyph = fonts.body->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->Visible);
  }
  forget_ui_fonts();
}

TEST(ExamplesMenu, OpensAtOnceOrAfterTheSavePrompt) {
  Calls calls;
  Application app = Application::create(counting_services(calls), std::nullopt);
  choose_example(app, 2);
  EXPECT_EQ(first_paragraph(app), "magazzino");
  EXPECT_FALSE(app.pending_action);

  app.snapshot_for_edit();  // an unsaved change
  // "magazzino" is 9 characters long, so the range 0 to 9 replaces the whole paragraph.
  app.document.blocks[0].text()->replace_range(0, 9, "mio testo");
  choose_example(app, 0);
  // With unsaved changes the choice is only stored; the user's text must still be there until the
  // prompt is answered.
  EXPECT_EQ(app.pending_action, PendingAction::example(0));
  EXPECT_EQ(first_paragraph(app), "mio testo");
  EXPECT_EQ(save_prompt_texts(app).question.find("prima di aprire il documento di esempio") != std::string::npos, true);
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_EQ(first_paragraph(app), "benvenuto");
  EXPECT_FALSE(app.modified);
  // The example starts with its own empty history, so undo cannot lead back into the document it
  // replaced.
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST(ExamplesMenu, AnExampleWithoutItsBuilderSaysSoAndKeepsTheDocument) {
  Calls calls;
  Application app = Application::create(counting_services(calls), std::nullopt);
  app.snapshot_for_edit();
  app.document.blocks[0].text()->replace_range(0, 0, "mio");
  choose_example(app, 7);
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_EQ(calls.built, (std::vector<uint8_t>{7}));
  EXPECT_EQ(first_paragraph(app), "mio");
  // Answering DontSave must not clear the modified mark by itself: the example could not be built,
  // so the unsaved text is still the open document.
  EXPECT_TRUE(app.modified);
  EXPECT_EQ(app.status_text, "Questo esempio non è ancora disponibile in questa versione.");
}

TEST(OpenOtherFile, WaitsBehindUnsavedChangesInsteadOfShowingTheDialog) {
  Calls calls;
  Application app = Application::create(counting_services(calls), std::nullopt);
  choose_open_other(app);  // nothing unsaved: the dialog shows; cancelled, nothing changes
  EXPECT_EQ(calls.dialogs, 1);
  EXPECT_FALSE(app.pending_action);
  app.snapshot_for_edit();
  choose_open_other(app);
  // Still 1 from the first call: the second choice stopped at the prompt, and the dialog shows
  // only after the answer, which brings the count to 2.
  EXPECT_EQ(calls.dialogs, 1);
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::Open});
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_EQ(calls.dialogs, 2);
}

TEST(RecentFiles, ClearingEmptiesTheListAndWritesTheSettings) {
  Calls calls;
  Application app = Application::create(counting_services(calls), std::nullopt);
  clear_recent_files(app);
  EXPECT_TRUE(app.settings.recent.empty());
  EXPECT_EQ(calls.settings_writes, 1);
  // An index past the list does nothing.
  app.run_file_action(PendingAction::open_recent(0));
  EXPECT_EQ(calls.settings_writes, 1);
  EXPECT_EQ(app.status_text, translate_ui_text("Nuovo documento. Gli esempi sono in File ▸ Esempi."));
}

TEST(OpenDialog, FiltersOfTheOpenDialog) {
  const std::vector<filedialog::FileFilter> filters = open_dialog_filters();
  ASSERT_EQ(filters.size(), 6u);
  // The general filter is not the sum of the others: rtf, htm, md, ods and csv appear only here,
  // while ltx and latex appear only under LaTeX.
  EXPECT_EQ(filters[0], (filedialog::FileFilter{"Documenti e cartelle",
                                                {"json", "docx", "docm", "doc", "xml", "odt", "fodt", "rtf", "htm", "html",
                                                 "md", "markdown", "tex", "txt", "xlsx", "xlsm", "xls", "ods", "csv"}}));
  EXPECT_EQ(filters[1], (filedialog::FileFilter{"Documento Tavix", {"json"}}));
  EXPECT_EQ(filters[2], (filedialog::FileFilter{"Word", {"docx", "docm", "doc", "xml"}}));
  EXPECT_EQ(filters[3], (filedialog::FileFilter{"OpenDocument", {"odt", "fodt"}}));
  EXPECT_EQ(filters[4], (filedialog::FileFilter{"LaTeX", {"tex", "ltx", "latex"}}));
  EXPECT_EQ(filters[5], (filedialog::FileFilter{"Excel", {"xlsx", "xlsm", "xls"}}));
  set_ui_language(FormulaLang::En);
  // The filters are fetched again because the names in the earlier list were made while the
  // language was Italian.
  EXPECT_EQ(open_dialog_filters()[0].name, "Documents and workbooks");
  EXPECT_EQ(open_dialog_filters()[1].name, "Tavix document");
  EXPECT_EQ(open_dialog_filters()[2].name, "Word");
  set_ui_language(FormulaLang::It);
}

// The File tab drawn without a display; clicks found by moving the pointer.
class FileTabUi : public ::testing::Test {
 protected:
  void frame() {
    ui_host.frame([&] {
      test::in_window("ribbon", ImVec2(0, 0), ImVec2(700, 120), [&] {
        draw_file_tab(app);
      });
    });
  }
  static ImGuiContext& context() { return *ImGui::GetCurrentContext(); }
  // A point over the item that hovers as `label` (its last id part) inside
  // `area`, found by moving the pointer over it.
  std::optional<ImVec2> locate(ImRect area, ImGuiID id) {
    return test::hover_point([&] { return area; }, id, ImVec2(8, 5), [&] { frame(); });
  }
  // The rectangle over which the item `id` hovers, walked out from `at` in
  // steps of one point.
  ImRect hover_extent(ImVec2 at, ImGuiID id) {
    // HoveredId is worked out while a frame is drawn, so the pointer is moved first, then a frame
    // runs, and only then is the id read.
    const auto hovers = [&](ImVec2 p) {
      ImGui::GetIO().MousePos = p;
      frame();
      return context().HoveredId == id;
    };
    // Starts as an empty rectangle at `at`, which must already hover the item. Each edge moves
    // while the next point still hovers. An item from y 100 to 140 is hovered at 100 but not at
    // 140, so whole-point steps give 100 to 139, a height of 39; the caller therefore allows a
    // difference of one point.
    ImRect r(at, at);
    while (hovers(ImVec2(at.x, r.Min.y - 1))) r.Min.y -= 1;
    while (hovers(ImVec2(at.x, r.Max.y + 1))) r.Max.y += 1;
    while (hovers(ImVec2(r.Min.x - 1, at.y))) r.Min.x -= 1;
    while (hovers(ImVec2(r.Max.x + 1, at.y))) r.Max.x += 1;
    // The walk ended with the pointer outside the item, so it is put back and a frame drawn to
    // restore the hover.
    ImGui::GetIO().MousePos = at;
    frame();
    return r;
  }
  void click(ImVec2 at) {
    test::click(at, [&] { frame(); });
  }
  ImGuiWindow* popup() {
    // A new popup takes its size in its first frames.
    frame();
    frame();
    ImGuiContext& g = context();
    // The last popup on the stack is the innermost open one. Null means none is open, which the
    // tests also use to see that a menu closed after a click.
    return g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().Window : nullptr;
  }

  // Declared before `app`, whose services refer to it: members are destroyed in reverse order, so
  // the counters outlive the application.
  Calls calls;
  test::HeadlessUi ui_host;
  Application app = Application::create(counting_services(calls), std::nullopt);
};

TEST_F(FileTabUi, TheRecentMenuOpensAnotherFileBehindTheSavePrompt) {
  frame();
  ImGuiWindow* ribbon = ImGui::FindWindowByName("ribbon");
  ASSERT_NE(ribbon, nullptr);
  // The id is hashed from the label as drawn, so the label has to pass through the same
  // translation as in the tab.
  const std::optional<ImVec2> recent = locate(ribbon->Rect(), ribbon->GetID(translate_ui_text("Recenti ⏷")));
  ASSERT_TRUE(recent);
  click(*recent);
  ImGuiWindow* menu = popup();
  ASSERT_NE(menu, nullptr);
  app.snapshot_for_edit();  // unsaved changes from here on
  // The entry's id is seeded with the id of the "open" scope inside the menu, not with the menu's
  // own id, so both levels are hashed here.
  const std::optional<ImVec2> other =
      locate(menu->Rect(), ImHashStr(translate_ui_text("🗁  Apri altro file…"), 0, menu->GetID("open")));
  ASSERT_TRUE(other);
  click(*other);
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::Open});
  EXPECT_EQ(calls.dialogs, 0);
  EXPECT_EQ(popup(), nullptr);  // the menu closed
}

TEST_F(FileTabUi, TheExamplesMenuOpensTheChosenExample) {
  frame();
  ImGuiWindow* ribbon = ImGui::FindWindowByName("ribbon");
  const std::optional<ImVec2> examples = locate(ribbon->Rect(), ribbon->GetID(translate_ui_text("Esempi ⏷")));
  ASSERT_TRUE(examples);
  click(*examples);
  ImGuiWindow* menu = popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_GE(menu->Size.x, 380.0f);
  // The second entry: the warehouse.
  const int kind = example_entries()[1].kind;
  // The menu builds each entry's id from its kind, not its position: index 1 has kind 2, hence
  // "example2".
  const ImGuiID warehouse = ImHashStr(("example" + std::to_string(kind)).c_str(), 0, menu->ID);
  const std::optional<ImVec2> at = locate(menu->Rect(), warehouse);
  ASSERT_TRUE(at);
  // The entry is a choice button: 40 high, across the menu's width.
  const ImRect entry = hover_extent(*at, warehouse);
  EXPECT_NEAR(entry.GetHeight(), 40.0f, 1.0f);
  EXPECT_GE(entry.GetWidth(), 370.0f);
  click(*at);
  // Nothing was modified in this test, so the example opens at once, without the save prompt.
  EXPECT_EQ(first_paragraph(app), "magazzino");
  EXPECT_EQ(popup(), nullptr);
}

}  // namespace
}  // namespace tavix
