/*
 * Drives an Application through its calls without a window and compares the status line, the
 * document and the services it used. Most of the work runs on FakeWorld, which holds the settings
 * in memory, answers the dialogs from its fields and notes the readers called; the tests of the
 * standard services open real files instead. The fake's fields are set before the call that reads
 * them, and the settings before the application is created. The interface language and the
 * document zoom are process-wide, so a test or fixture that changes them puts them back.
 * begin_frame behaves differently in the first frames, so the placement tests depend on how many
 * times it has run.
 */
#include "src/app/app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sheet/model/json_workbook.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/doc/workbook_blocks.h"
#include "src/app/engine_messages.h"
#include "src/frame/frame.h"
#include "src/app/translate.h"
#include "word/docx/docx_reader.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// The services of a run without files: settings in memory, readers that
// answer as the test says.
struct FakeWorld {
  // Handed out when an application is created and overwritten by every save, so a test sets it
  // before creating and afterwards reads here what was written.
  AppSettings stored;
  int saves = 0;
  std::vector<std::string> reads;  // "own:path", "word:path", "sheet:path"
  bool readers_fail = false;
  std::vector<std::string> existing;  // paths whose metadata can be read
  // Without a value the Open dialog counts as cancelled and no reader runs.
  std::optional<std::string> dialog_answer;
  std::vector<std::string> dialog_folders;  // the folder each Open dialog opened in
  std::vector<std::string> save_proposals;  // the path each Save As dialog proposed (and was cancelled)

  // The lambdas keep a pointer to this object, so it has to outlive the applications made with
  // them and must not be moved while they live.
  AppServices services() {
    AppServices s;
    s.load_settings = [this] { return stored; };
    s.save_settings = [this](const AppSettings& a) {
      stored = a;
      ++saves;
    };
    s.choose_open_path = [this](const std::string& folder) {
      dialog_folders.push_back(folder);
      return dialog_answer;
    };
    // Answers with an empty path, so the fake never gives a document a file name; only the
    // proposal is kept for the test to look at.
    s.choose_save_path = [this](std::string_view proposed) {
      save_proposals.emplace_back(proposed);
      return std::optional<std::string>(std::string());
    };
    s.path_exists = [this](const std::string& p) { return std::find(existing.begin(), existing.end(), p) != existing.end(); };
    // Builds the three readers from one body. The tag is captured by value because the parameter
    // is gone by the time the reader runs, and it also decides the document's Word flag.
    auto reader = [this](std::string kind) -> DocumentReader {
      return [this, kind](const std::string& path) -> std::expected<OpenedDocument, std::string> {
        // Noted before the failure is answered, so refused openings are counted as well.
        reads.push_back(kind + ":" + path);
        // The text is fixed Italian whatever the interface language, which lets a test tell the
        // application's own words from the reader's: "Cannot open /kept.json: File non valido:
        // broken".
        if (readers_fail) return std::unexpected(std::string("File non valido: broken"));
        OpenedDocument d{doc::CompositeDocument::new_empty(), kind == "word"};
        d.document.blocks.front().text()->text = "from " + kind;
        return d;
      };
    };
    s.read_own_document = reader("own");
    s.read_word_document = reader("word");
    s.read_spreadsheet = reader("sheet");
    s.build_example = [](uint8_t) { return std::optional<doc::CompositeDocument>(); };
    // Saving reports failure, so with the fake a document keeps its unsaved changes unless a test
    // clears the flag or discards them.
    s.save_document = [](Application&) { return false; };
    return s;
  }
};

class AppTest : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(FormulaLang::It); }

  // Settings are loaded during creation, so a test changes `world` before calling this if the
  // application is to start with them.
  Application make(std::optional<std::string> start = std::nullopt) {
    return Application::create(world.services(), start);
  }

  // Opens through File ▸ Apri a spreadsheet "conti.xlsx" made in a new
  // folder `name` of the test's temporary folder; answers the folder.
  std::filesystem::path open_spreadsheet_in(Application& app, std::string_view name) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "conti.xlsx").string();
    // The content does not matter, since the fake reader answers without looking at the file.
    std::ofstream(file) << "x";
    world.dialog_answer = file;
    // Runs the action directly, past the save prompt, so it works on a modified document too.
    app.run_file_action(PendingAction{PendingKind::Open});
    EXPECT_EQ(world.reads.back(), "sheet:" + file) << app.status_text;
    return folder;
  }

  // A page with a workbook block showing "Foglio1" (6 x 4).
  static void add_sheet_block(Application& app) {
    // The block goes in at index 1, after the text block, which is why tests reach it as
    // blocks[1]. The document is called directly, so no undo step is made. A fatal failure here
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  }

  FakeWorld world;
};

// A new application holds one page with one text block and asks for the cursor in that block, so
// typing can start at once.
TEST_F(AppTest, NewApplicationStartsOnAnEmptyDocumentInTheSettingsLanguage) {
  Application it = make();
  EXPECT_EQ(it.status_text, "Nuovo documento. Gli esempi sono in File ▸ Esempi.");
  EXPECT_EQ(it.new_sheet_name, "Foglio1");
  ASSERT_EQ(it.document.pages.size(), 1u);
  ASSERT_EQ(it.document.blocks.size(), 1u);
  ASSERT_TRUE(it.pending_cursor);
  EXPECT_EQ(it.pending_cursor->block, it.document.blocks.front().text()->id);
  EXPECT_FALSE(it.modified);
  EXPECT_EQ(it.zoom, 1.0f);

  // Changing the stored settings affects applications created from here on, not `it`; creating one
  // also switches the process-wide interface language.
  world.stored.formula_lang = FormulaLang::En;
  Application en = make();
  EXPECT_EQ(en.status_text, "New document. The samples are in File ▸ Samples.");
  EXPECT_EQ(ui_language(), FormulaLang::En);
}

// A start path that cannot be read still gives a usable application: the empty document stays and
// the status line tells why. A readable one replaces the document and becomes its file.
TEST_F(AppTest, StartPathOpensByItsEnding) {
  world.readers_fail = true;
  Application missing = make("/nowhere/gone.json");
  EXPECT_EQ(missing.status_text, "Impossibile aprire /nowhere/gone.json: File non valido: broken");
  EXPECT_EQ(missing.document.blocks.front().text()->text, "");

  world.readers_fail = false;
  // The double, partly upper-case ending shows that only the last part counts and that its case is
  // ignored.
  Application opened = make("/docs/mine.tavix.JSON");
  EXPECT_EQ(opened.status_text, "Aperto /docs/mine.tavix.JSON");
  EXPECT_EQ(opened.document.blocks.front().text()->text, "from own");
  EXPECT_EQ(opened.file_path, "/docs/mine.tavix.JSON");
}

// The ending picks the reader without regard to case: json for own documents, doc, docm and docx
// for Word, and the spreadsheet reader for the rest, names without an ending included. Only an own
// document keeps its path, so saving an imported one asks for a name rather than writing over the
// source.
TEST_F(AppTest, OpenPathChoosesTheReaderAndKeepsTheRecentList) {
  struct Case {
    std::string path;
    std::string reader;
    bool keeps_path;
    bool word_view;
  };
  const std::vector<Case> cases = {
      {"a.json", "own", true, false},     {"b.JSON", "own", true, false},    {"c.doc", "word", false, true},
      {"d.DOCM", "word", false, true},    {"e.docx", "word", false, true},   {"f.csv", "sheet", false, false},
      {"g.xlsx", "sheet", false, false},  {"noending", "sheet", false, false}, {"x", "sheet", false, false},
      {"ÀB.Json", "own", true, false},
  };
  Application app = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that the comparison below sees exactly one reader call for this path.
    world.reads.clear();
    // Set by hand to show that a successful opening clears it.
    app.modified = true;
    app.open_path(c.path);
    ASSERT_EQ(world.reads, std::vector<std::string>{c.reader + ":" + c.path});
    EXPECT_EQ(app.file_path.has_value(), c.keeps_path);
    EXPECT_EQ(app.word_view_visible, c.word_view);
    EXPECT_FALSE(app.modified);
    EXPECT_EQ(app.settings.recent.front(), c.path);
    EXPECT_EQ(world.stored.recent.front(), c.path) << "settings written";
  }
  // Ten different paths have been opened by now, so opening the first again must move its entry
  // rather than add a second one, and the list ends at its limit.
  app.open_path("a.json");
  EXPECT_EQ(std::count(app.settings.recent.begin(), app.settings.recent.end(), "a.json"), 1);
  EXPECT_EQ(app.settings.recent.size(), kMaxRecentFiles);
}

// A failed opening looks at whether the path still exists: a vanished file leaves the recent list,
// while one that is there but unreadable stays, since a later try may succeed.
TEST_F(AppTest, FailedOpenDropsOnlyVanishedPathsFromTheRecentList) {
  world.stored.recent = {"/kept.json", "/gone.xlsx"};
  world.existing = {"/kept.json"};
  Application app = make();
  app.document.blocks.front().text()->text = "mine";
  app.file_path = "/current.json";
  world.readers_fail = true;

  // Index 1 is the vanished file. Once it is removed, "/kept.json" is the only entry left, at
  // index 0.
  app.run_file_action(PendingAction::open_recent(1));
  EXPECT_EQ(app.settings.recent, (std::vector<std::string>{"/kept.json"}));
  EXPECT_EQ(world.stored.recent, app.settings.recent);
  EXPECT_EQ(app.status_text, "Impossibile aprire /gone.xlsx: File non valido: broken");

  app.run_file_action(PendingAction::open_recent(0));
  EXPECT_EQ(app.settings.recent, (std::vector<std::string>{"/kept.json"})) << "an existing file stays listed";
  EXPECT_EQ(app.document.blocks.front().text()->text, "mine") << "the open document is untouched";
  EXPECT_EQ(app.file_path, "/current.json");

  // The process-wide interface language and the application's formula language are separate
  // values; set_language changes both, but here each is assigned by itself.
  set_ui_language(FormulaLang::En);
  app.formula_lang = FormulaLang::En;
  app.open_path("/kept.json");
  EXPECT_EQ(app.status_text, "Cannot open /kept.json: File non valido: broken");
  // Counted first, because the check is that no reader runs at all for an index the list does not
  // have.
  const std::size_t reads = world.reads.size();
  app.run_file_action(PendingAction::open_recent(5));
  EXPECT_EQ(world.reads.size(), reads) << "an index past the list does nothing";
}

// File ▸ Apri opens its dialog in the folder of the document's file: none
// for a new document, the folder of the file read otherwise.
TEST_F(AppTest, TheOpenDialogOpensInTheDocumentsFolder) {
  Application app = make();
  app.run_file_action(PendingAction{PendingKind::Open});
  ASSERT_EQ(world.dialog_folders.size(), 1u);
  // A document that came from no file hands the dialog an empty folder.
  EXPECT_EQ(world.dialog_folders.back(), "");
  const std::filesystem::path folder = open_spreadsheet_in(app, "tavix-open-folder");
  // From here the dialog is cancelled, so the spreadsheet stays open and its folder is still the
  // one proposed.
  world.dialog_answer.reset();
  app.run_file_action(PendingAction{PendingKind::Open});
  // Three dialogs: the one for the new document, the one inside open_spreadsheet_in and the
  // cancelled one.
  ASSERT_EQ(world.dialog_folders.size(), 3u);
  EXPECT_EQ(world.dialog_folders.back(), folder.string());
  // Starting a new document forgets the folder of the one before it.
  app.run_file_action(PendingAction{PendingKind::New});
  app.run_file_action(PendingAction{PendingKind::Open});
  EXPECT_EQ(world.dialog_folders.back(), "") << "a new document has no folder";
  std::filesystem::remove_all(folder);
}

// Salva con nome of a spreadsheet read into a new document proposes a name
// in the spreadsheet's folder, not the program's start folder.
TEST_F(AppTest, TheSaveAsDialogOfAnOpenedSpreadsheetOpensInItsFolder) {
  Application app = make();
  const std::filesystem::path folder = open_spreadsheet_in(app, "tavix-save-folder");
  // False because the fake dialog gives no path. What matters is the proposal it received: its
  // folder is compared, its file name is left open.
  EXPECT_FALSE(app.save_as());
  ASSERT_EQ(world.save_proposals.size(), 1u);
  EXPECT_EQ(std::filesystem::path(world.save_proposals.back()).parent_path(), folder);
  std::filesystem::remove_all(folder);
}

// request_file_action runs an action at once on an unmodified document and otherwise parks it in
// pending_action until answer_save_prompt decides. run_file_action, used first here, skips that
// check.
TEST_F(AppTest, FileActionsWaitBehindUnsavedChanges) {
  Application app = make();
  app.run_file_action(PendingAction{PendingKind::New});
  EXPECT_EQ(app.status_text, "Nuovo documento.");

  // Besides storing an undo step, this marks the document as modified, which makes the next
  // requests wait.
  app.snapshot_for_edit();
  ASSERT_TRUE(app.modified);
  app.request_file_action(PendingAction{PendingKind::New});
  // One action can wait at a time: the second request takes the place of the first, and the
  // prompt's question follows it.
  app.request_file_action(PendingAction{PendingKind::Open});
  ASSERT_EQ(app.pending_action, PendingAction{PendingKind::Open});
  EXPECT_EQ(save_prompt_texts(app).question,
            "Vuoi salvarlo prima di aprire un altro documento? Se scegli «Non salvare», le modifiche andranno perse.");
  EXPECT_EQ(save_prompt_texts(app).state, "Il documento non è ancora stato salvato.");

  answer_save_prompt(app, SaveAnswer::Cancel);
  EXPECT_FALSE(app.pending_action);
  EXPECT_TRUE(app.modified);

  // Save that does not save (a cancelled save dialog): the action is dropped.
  app.request_file_action(PendingAction{PendingKind::New});
  // The document has no file, so Save goes through the Save As dialog, which gives no path.
  // Running the waiting action after that would throw the unsaved text away.
  answer_save_prompt(app, SaveAnswer::Save);
  EXPECT_FALSE(app.pending_action);
  EXPECT_TRUE(app.modified);
  EXPECT_EQ(app.undo_stack.size(), 1u);

  app.request_file_action(PendingAction{PendingKind::New});
  // Runs the waiting action at once; the new document starts unmodified and without the undo steps
  // of the old one.
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_FALSE(app.modified);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.status_text, "Nuovo documento.");
}

// The prompt shows the file's name without its folder, and its reason comes from the waiting
// action. A recent file is described like File ▸ Apri, while a sample has a wording of its own.
TEST_F(AppTest, SavePromptNamesTheFileAndTheReason) {
  Application app = make();
  app.file_path = "/home/u/Lavori/preventivo.json";
  struct Case {
    PendingAction action;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{{{PendingKind::New}, "prima di creare un nuovo documento"},
                                         {PendingAction::example(3), "prima di aprire il documento di esempio"},
                                         {PendingAction::open_recent(0), "prima di aprire un altro documento"},
                                         {{PendingKind::Close}, "prima di chiudere Tavix"}}) {
    // Assigned directly, so the texts can be read for actions that would otherwise run at once on
    // this unmodified document.
    app.pending_action = c.action;
    const SavePromptTexts t = save_prompt_texts(app);
    EXPECT_EQ(t.heading, "Salvare le modifiche?");
    EXPECT_EQ(t.state, "Il documento «preventivo.json» contiene modifiche non salvate.");
    EXPECT_NE(t.question.find(c.reason), std::string::npos) << t.question;
  }
}

// Past the limit the oldest snapshot is dropped, so a long session keeps its latest steps.
TEST_F(AppTest, UndoStackKeepsTwoHundredSnapshots) {
  Application app = make();
  for (int i = 0; i < 201; ++i) {
    // The snapshot is taken before the change, so number i holds the text of edit i - 1: the first
    // holds the empty text, the second "0". The 201st pushes out the first, and "0" becomes the
    // oldest.
    app.snapshot_for_edit();
    app.document.blocks.front().text()->text = std::to_string(i);
  }
  EXPECT_EQ(app.undo_stack.size(), kMaxUndoSnapshots);
  // The oldest left is the state after edit 0.
  EXPECT_EQ(app.undo_stack.front().page.blocks.front().text()->text, "0");

  app.undo();
  EXPECT_EQ(app.status_text, "Annullato.");
  // The last edit wrote "200" and its snapshot holds "199", so one undo goes back to "199" and
  // moves "200" to the redo stack.
  EXPECT_EQ(app.document.blocks.front().text()->text, "199");
  EXPECT_EQ(app.redo_stack.size(), 1u);
  app.redo();
  EXPECT_EQ(app.status_text, "Ripristinato.");
  EXPECT_EQ(app.document.blocks.front().text()->text, "200");
  // Undo left 199 steps, and redo puts the two-hundredth back.
  EXPECT_EQ(app.undo_stack.size(), kMaxUndoSnapshots);

  app.undo();
  app.snapshot_for_edit();
  EXPECT_TRUE(app.redo_stack.empty()) << "a new edit ends the redo history";
}

TEST_F(AppTest, UndoOnEmptyStacksOnlyAbandonsTheCellText) {
  Application app = make();
  app.status_text = "keep";
  // Called without text, this marks the editor's present content as being edited. Undo gives that
  // up even when there is no step to go back to, and leaves the status line alone because nothing
  // was undone.
  app.cell_edit.edit();
  app.undo();
  app.redo();
  EXPECT_EQ(app.status_text, "keep");
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_FALSE(app.modified);
}

TEST_F(AppTest, UndoDropsASelectionWhoseSheetIsNoLongerShown) {
  Application app = make();
  // Taken before the block is added, so one undo removes the block together with its sheet.
  app.snapshot_for_edit();
  add_sheet_block(app);
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "5"));
  // A move by zero keeps the cell but reloads its text into the editor, which is needed because
  // the value was set straight on the document.
  app.move_active_cell(0, 0, false);
  EXPECT_EQ(app.cell_edit.text(), "5");
  app.undo();
  // The selection names a sheet by text; left in place, it would point at one that no block shows.
  EXPECT_FALSE(app.sheet_selection);
  // The unsaved mark goes back with the snapshot, so undoing the only edit makes the document
  // unmodified again.
  EXPECT_FALSE(app.modified) << "back to the new document as it started";

  app.redo();
  EXPECT_TRUE(app.modified);
  EXPECT_FALSE(app.sheet_selection) << "a dropped selection does not come back";
}

// A typed entry meets the cell's validation rule: the Stop alert keeps it
// out (the text stays in the editor), a Warning lets it in and says why.
TEST_F(AppTest, ValidationAlertsRefuseOrWarnAsTheirStyleSays) {
  Application app = make();
  add_sheet_block(app);
  // A1 accepts whole numbers from 1 to 9 and brings its own title and message. It names no error
  // style, and the refusal below shows that Stop applies then.
  app.document.run_on_range("Foglio1", "A1", "data.validation",
                            JsonValue{{"range", "A1"}, {"type", "whole"}, {"operator", "between"}, {"formula1", "1"},
                                      {"formula2", "9"}, {"errorTitle", "Quantità"}, {"errorMessage", "Da 1 a 9"}});
  // B1 has the same limits with the warning style and no message of its own.
  app.document.run_on_range("Foglio1", "A1", "data.validation",
                            JsonValue{{"range", "B1"}, {"type", "whole"}, {"operator", "between"}, {"formula1", "1"},
                                      {"formula2", "9"}, {"errorStyle", "warning"}});
  app.document.clear_engine_history();
  // Measured after the rules are in place, so that only commands caused by the entries count.
  const std::size_t log = app.document.engine.command_log.size();
  app.cell_edit.edit("12");
  app.commit_cell_edit();
  EXPECT_EQ(app.document.engine.command_log.size(), log) << "a refused entry is no command";
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "");
  // The rule's title and message are joined with a colon, and both come from the rule, not from
  // the translation table.
  EXPECT_EQ(app.status_text, "Quantità: Da 1 a 9");
  EXPECT_TRUE(app.cell_edit.active()) << "the entry stays to be mended";
  EXPECT_EQ(app.cell_edit.text(), "12");
  EXPECT_TRUE(app.undo_stack.empty());
  // The refused entry left the editor active, so replacing its text is enough here; with an
  // inactive editor the commit would ignore it.
  app.cell_edit.field() = "7";
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "7");
  // Issue 70: checked and set in one engine call, one log line.
  ASSERT_EQ(app.document.engine.command_log.size(), log + 1);
  EXPECT_EQ(app.document.engine.command_log.back().id, "cell.set");

  // Row 0, column 1 is B1, the cell with the warning rule.
  app.go_to_cell(CellRef{0, 1}, false);
  app.cell_edit.edit("12");
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 1), "12") << "a warning lets the entry in";
  // A rule without a message of its own says the engine's in the interface
  // language.
  EXPECT_EQ(app.status_text, "Questo valore non corrisponde alle restrizioni di convalida dei dati definite per questa cella.");
}

// Issue 127: a date typed in the Italian interface is read day first, and
// the formula bar shows it day first again; the English interface keeps
// month first.
// The formula bar shows a logical as the grid does (FALSO), Enter on it
// keeps the logical, a typed "vero" is the logical, and a text that reads as
// one keeps its apostrophe so that Enter leaves it a text.
TEST_F(AppTest, LogicalsInTheFormulaBarAreItalian) {
  Application app = make();
  add_sheet_block(app);
  // Fetches the workbook anew at each call, since a commit may put another one in its place.
  const auto value = [&](uint32_t col) { return app.document.workbook().sheet(0)->value_at(0, col); };
  // Selects the cell, types and commits. Afterwards the editor holds the text reloaded from the
  // cell, which is what the checks read.
  auto enter = [&](uint32_t col, std::string text) {
    app.sheet_selection = ActiveSelection{"Foglio1", 0, col, 0, col};
    app.cell_edit.edit(std::move(text));
    app.commit_cell_edit();
  };
  // A formula is shown as itself, not as the FALSO it gives.
  enter(0, "=1>2");
  EXPECT_EQ(app.cell_edit.text(), "=1>2");
  // Goes to the engine in its own English form, past the editor's translation, so the reload shows
  // what the interface makes of a stored logical.
  app.document.run_on_range("Foglio1", "B1", "cell.set", JsonValue{{"cell", "B1"}, {"input", "FALSE"}});
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 1, 0, 1};
  app.reload_cell_text();
  EXPECT_EQ(app.cell_edit.text(), "FALSO");
  enter(1, "FALSO");
  ASSERT_TRUE(value(1).is_bool());
  EXPECT_FALSE(value(1).as_bool());
  enter(2, "vero");
  ASSERT_TRUE(value(2).is_bool());
  EXPECT_TRUE(value(2).as_bool());
  EXPECT_EQ(app.cell_edit.text(), "VERO");
  // The apostrophe says "text". It has to come back on reload, because without it the next Enter
  // would turn the cell into the logical.
  enter(3, "'VERO");
  ASSERT_TRUE(value(3).is_text());
  EXPECT_EQ(app.cell_edit.text(), "'VERO");
  // Feeds the shown text back as a user pressing Enter would, which checks the round trip.
  enter(3, app.cell_edit.text());
  EXPECT_TRUE(value(3).is_text()) << "Enter on the shown text keeps the text";
  // In English "VERO" does not read as a logical, so the text needs no apostrophe, while B1 now
  // shows FALSE.
  app.formula_lang = FormulaLang::En;
  app.reload_cell_text();
  EXPECT_EQ(app.cell_edit.text(), "VERO");
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 1, 0, 1};
  app.reload_cell_text();
  EXPECT_EQ(app.cell_edit.text(), "FALSE");
}

// A formula that reads its own result: the status line explains #CIRC! in
// the interface language.
TEST_F(AppTest, ACircularFormulaIsExplainedOnTheStatusLine) {
  Application app = make();
  add_sheet_block(app);
  // Rows and columns count from zero: row 1, column 2 is C2, the cell the formula reads.
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 2, 1, 2};
  app.cell_edit.edit("=C2+1");
  app.commit_cell_edit();
  ASSERT_TRUE(app.document.workbook().sheet(0)->value_at(1, 2).is_error());
  EXPECT_EQ(app.status_text,
            "Riferimento circolare: la formula in C2 usa il proprio risultato, direttamente o attraverso altre celle "
            "(#CIRC!).");
  // Both languages change here: the formula language decides how SUM is read, the interface
  // language how the message is worded.
  app.formula_lang = FormulaLang::En;
  set_ui_language(FormulaLang::En);
  // The cycle is found inside a function's argument as well as in a bare reference.
  app.cell_edit.edit("=SUM(C2)");
  app.commit_cell_edit();
  EXPECT_EQ(app.status_text,
            "Circular reference: the formula in C2 uses its own result, directly or through other cells (#CIRC!).");
  // A plain number ends the cycle. The line is cleared first, so that staying empty proves the
  // commit wrote no explanation.
  app.cell_edit.edit("5");
  app.status_text.clear();
  app.commit_cell_edit();
  EXPECT_EQ(app.status_text, "");
}

// A circular reference of a file that keeps the results it saved: the cell
// shows its saved result, and the status line still says it is circular.
TEST_F(AppTest, ASavedResultOfACircularReferenceIsExplainedToo) {
  // The cell holds an ordinary number here, so looking for an error value would miss the cycle;
  // the explanation has to come from the formula's dependencies.
  Application app = make();
  auto opened = doc::CompositeDocument::spreadsheet_document("/cerchio.xlsx", doc::testing::workbook_with_saved_cycle());
  ASSERT_TRUE(opened) << opened.error();
  app.document = std::move(*opened);
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  // Committing the formula already stored must not recompute the saved 5 away.
  app.cell_edit.edit("=B1+1");  // Enter on the formula as it is
  app.commit_cell_edit();
  EXPECT_EQ(app.document.workbook().sheet(0)->value_at(0, 0).display_text(), "5");
  EXPECT_EQ(app.status_text,
            "Riferimento circolare: la formula in A1 usa il proprio risultato, direttamente o attraverso altre celle "
            "(#CIRC!).");
  // C1 only reads the cycle.
  app.status_text.clear();
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 2, 0, 2};
  // Reading a cell of the cycle is not being part of it: C1 does not feed A1, so no explanation
  // appears.
  app.cell_edit.edit("=A1*2");
  app.commit_cell_edit();
  EXPECT_EQ(app.status_text, "");
}

TEST_F(AppTest, TypedDatesAreDayFirstInItalian) {
  Application app = make();
  add_sheet_block(app);
  // A probe: B1 shows which part of the typed date was taken as the month. It is set through the
  // engine, so its formula is in English form.
  app.document.run_on_range("Foglio1", "B1", "cell.set", JsonValue{{"cell", "B1"}, {"input", "=MONTH(A1)"}});
  auto month = [&] { return app.document.workbook().sheet(0)->value_at(0, 1); };
  // Day first this is 2 March, so the month is 3; month first it would be 3 February and give 2,
  // as the last check shows.
  app.cell_edit.edit("02/03/2027");
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 1), "=MONTH(A1)");
  EXPECT_EQ(month().as_number(), 3) << app.status_text;
  EXPECT_EQ(app.cell_edit.text(), "02/03/2027") << "reloaded day first";
  // 13 cannot be a month, so this date exists only day first; read the other way it would end up
  // as text and MONTH would fail.
  app.cell_edit.edit("13/02/2027");
  app.commit_cell_edit();
  EXPECT_EQ(month().as_number(), 2) << "13 February, not a text";

  // Only the formula language is changed, which is enough to switch how a typed date is read.
  app.formula_lang = FormulaLang::En;
  app.cell_edit.edit("02/03/2027");
  app.commit_cell_edit();
  EXPECT_EQ(month().as_number(), 2);
}

// Issue 127: Italian decimals and dates pasted from another program are
// numbers, so their sum is no silent 0; the document's own copy pastes its
// cells as they are.
TEST_F(AppTest, PastedItalianNumbersAndDatesAreNumbers) {
  Application app = make();
  add_sheet_block(app);
  std::string rows;
  // A hundred rows of two columns, far past the 6 x 4 cells shown, so the paste is not limited to
  // the visible area.
  for (int i = 0; i < 100; ++i) rows += "1,5\t02/03/2027\n";
  ASSERT_TRUE(app.paste_text_on_sheet(rows)) << app.status_text;
  // 100 times 1.5 is 150. Cells taken as text would be skipped by SUM and give 0 without any
  // error.
  app.document.run_on_range("Foglio1", "C1", "cell.set", JsonValue{{"cell", "C1"}, {"input", "=SUM(A1:A100)"}});
  // Looks at the last pasted row, so both the far end of the paste and the day-first reading are
  // covered.
  app.document.run_on_range("Foglio1", "D1", "cell.set", JsonValue{{"cell", "D1"}, {"input", "=MONTH(B100)"}});
  // The workbook is copied on write: each read takes the current one.
  auto value = [&](uint32_t row, uint32_t col) { return app.document.workbook().sheet(0)->value_at(row, col); };
  EXPECT_EQ(value(0, 2).as_number(), 150);
  EXPECT_EQ(value(0, 3).as_number(), 3);

  // Copied inside the document, month-first text and all: pasted as cells.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 1, 0, 1};
  JsonValue copied;
  // The copy command's answer carries the text that would go to the clipboard, and the test pastes
  // that same text.
  ASSERT_TRUE(app.run_on_sheet("edit.copy", JsonValue::object(), &copied));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 4, 0, 4};
  app.status_text = "Copiato.";
  // The application recognises the text as its own copy. Read as Italian input, the month-first
  // form of 2 March would become 3 February.
  ASSERT_TRUE(app.paste_text_on_sheet(copied["text"].get<std::string>()));
  EXPECT_EQ(app.status_text, "");  // the copy's line is gone after the paste
  ASSERT_TRUE(value(0, 4).is_number());
  // Compares the numbers behind the dates, so the copied cell is the same day and not just a
  // similar text.
  EXPECT_EQ(value(0, 4).as_number(), value(0, 1).as_number());
}

// Issue 127: columns and rows pasted past a block's edge are shown by the
// block, not hidden behind "Mostra tutto"; a paste inside it keeps its size.
TEST_F(AppTest, APasteBeyondTheBlockGrowsItToShowThePastedCells) {
  Application app = make();
  add_sheet_block(app);
  // A reference into the block, so later checks read its size as it is after each paste.
  const doc::SheetView& view = app.document.blocks[1].sheet()->sheets[0];
  ASSERT_EQ(view.rows, 6u);
  ASSERT_EQ(view.cols, 4u);
  // Starting at B2, the 2 x 2 paste ends at C3, inside the 6 x 4 cells, so the block keeps its
  // size.
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  ASSERT_TRUE(app.paste_text_on_sheet("1\t2\n3\t4\n"));
  EXPECT_EQ(view.rows, 6u);
  EXPECT_EQ(view.cols, 4u);
  // Starting at C5, three rows and four columns end at row index 6 and column index 5, so the
  // block grows to 7 rows and 6 columns.
  app.sheet_selection = ActiveSelection{"Foglio1", 4, 2, 4, 2};
  ASSERT_TRUE(app.paste_text_on_sheet("a\tb\tc\tTotale complessivo\nd\te\tf\tg\nh\ti\tj\tk\n"));
  EXPECT_EQ(view.rows, 7u);
  EXPECT_EQ(view.cols, 6u);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 4, 5), "Totale complessivo");
}

// A commit does something only if the editor is active and its text differs from the cell's. The
// cell stores the English form, while the editor shows the form of the formula language.
TEST_F(AppTest, CommitWritesOnlyChangedTextInTheFormulaLanguage) {
  Application app = make();
  add_sheet_block(app);
  // field() changes the text alone; the edit() after it is what marks the text as typed.
  app.cell_edit.field() = "=SOMMA(1,5;2)";
  app.cell_edit.edit();
  app.commit_cell_edit();
  // Function name, decimal comma and argument semicolon are all translated; changing only some of
  // them would alter the meaning of 1,5;2.
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "=SUM(1.5,2)") << app.status_text;
  EXPECT_EQ(app.cell_edit.text(), "=SOMMA(1,5;2)") << "reloaded as the interface shows it";
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_TRUE(app.modified);

  // The same text again: no snapshot.
  app.cell_edit.edit();
  // The editor is active but its text equals the cell's, so no undo step is made that would appear
  // to do nothing.
  app.commit_cell_edit();
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // Unchanged flag: nothing happens at all.
  app.cell_edit.field() = "7";
  // The text was replaced without edit(), so the commit leaves the cell as it is.
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "=SUM(1.5,2)");

  app.formula_lang = FormulaLang::En;
  app.cell_edit.edit("=SUM(1.5,3)");
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "=SUM(1.5,3)");
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

// Issue 44: "=1+*2" then Enter dropped the text, moved on and showed
// `unexpected Op("*")`. A refused entry stays in the editor to be mended,
// the cell and the history unchanged, the message in the interface language.
TEST_F(AppTest, ARefusedEntryStaysInTheEditorWithAMessageInTheInterfaceLanguage) {
  struct Case {
    const char* typed;
    FormulaLang lang;
    const char* status;
  };
  const Case cases[] = {
      {"=1+*2", FormulaLang::It, "C'è un problema con questa formula: «*» non va qui."},
      {"=1+*2", FormulaLang::En, "There's a problem with this formula: «*» does not belong there."},
      {"=1 2", FormulaLang::En, "There's a problem with this formula: «2» does not belong there."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new application for each case, so that the undo stack and the focus request start empty.
    Application app = make();
    add_sheet_block(app);
    app.formula_lang = c.lang;
    // Set after the application is created, because creation switches the interface to the stored
    // language, Italian here.
    set_ui_language(c.lang);
    ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "7"));
    // Opening the editor already asks for the keyboard. The request is taken right after this
    // call, so the one found after the commit can only come from the refusal.
    app.begin_cell_edit(std::string(c.typed));
    (void)app.cell_edit.take_focus_request();
    app.commit_cell_edit();
    EXPECT_EQ(app.status_text, c.status);
    EXPECT_EQ(app.cell_edit.text(), c.typed);
    EXPECT_TRUE(app.cell_edit.active());
    EXPECT_TRUE(app.cell_edit.focus_requested()) << "the editor takes the keyboard again";
    EXPECT_TRUE(app.undo_stack.empty());
    // The value from before the entry is still there: a refused formula does not clear the cell.
    EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "7");
  }
  set_ui_language(FormulaLang::It);
}

// Moving past the shown edge adds at most one row or column, whatever the distance. Extending a
// selection stops at the edge instead.
TEST_F(AppTest, MovingTheActiveCellGrowsTheShownAreaByOne) {
  Application app = make();
  add_sheet_block(app);
  auto view = [&]() -> const doc::SheetView& { return app.document.blocks[1].sheet()->sheets[0]; };
  struct Step {
    int64_t dr, dc;
    bool extend;
    uint32_t row, col, anchor_row, anchor_col, rows, cols;
  };
  // The last shown cell of the 6 x 4 block, so the first step down already leaves it.
  app.sheet_selection = ActiveSelection{"Foglio1", 5, 3, 5, 3};
  const std::vector<Step> steps = {
      {1, 0, false, 6, 3, 6, 3, 7, 4},    // below the last shown row: one more row
      {5, 0, false, 7, 3, 7, 3, 8, 4},    // a long jump still grows by one
      {0, 1, false, 7, 4, 7, 4, 8, 5},    // right of the last column: one more column
      {0, 1, true, 7, 4, 7, 4, 8, 5},     // extending never grows
      {-9, -9, true, 0, 0, 7, 4, 8, 5},   // clamped at the top-left, anchor kept
      {-1, 0, false, 0, 0, 0, 0, 8, 5},
  };
  // The steps build on one another. In the second, row 6 plus 5 would be 11, but the block shows
  // rows 0 to 6, so the move stops at 7, the one row it may add.
  for (const Step& s : steps) {
    app.move_active_cell(s.dr, s.dc, s.extend);
    const ActiveSelection& sel = *app.sheet_selection;
    EXPECT_EQ(sel.row, s.row);
    EXPECT_EQ(sel.col, s.col);
    EXPECT_EQ(sel.anchor_row, s.anchor_row);
    EXPECT_EQ(sel.anchor_col, s.anchor_col);
    EXPECT_EQ(view().rows, s.rows);
    EXPECT_EQ(view().cols, s.cols);
  }
  // Never beyond 26 columns.
  app.document.blocks[1].sheet()->sheets[0].cols = 26;
  // Column 25 is Z, the last of the 26, so the move to the right leaves both selection and size as
  // they are.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 25, 0, 25};
  app.move_active_cell(0, 1, false);
  EXPECT_EQ(view().cols, 26u);
  EXPECT_EQ(app.sheet_selection->col, 25u);
}

// Typing a table row by row (Zona Tab Importo Enter) went on in the column
// of the last Tab: Enter after a run of Tabs goes back to where it began.
TEST_F(AppTest, EnterAfterTabsGoesBackToTheColumnTheRunBegan) {
  // A run begins at the first Tab and remembers its column; Enter goes one row down in that column
  // and ends the run. In "two rows", Tab and Enter lead from row 2 to row 3, column 1, and the
  // next two Tabs and Enter to row 4, column 1.
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // "tab", "shift+tab", "enter", "shift+enter", "click r c"
    uint32_t row, col;
  };
  const Case cases[] = {
      {"tab, tab, enter", {"tab", "tab", "enter"}, 3, 1},
      {"two rows", {"tab", "enter", "tab", "tab", "enter"}, 4, 1},
      {"enter alone goes down", {"enter"}, 3, 1},
      {"shift+tab inside the run keeps it", {"tab", "tab", "shift+tab", "enter"}, 3, 1},
      {"shift+tab first starts no run", {"shift+tab", "enter"}, 3, 0},
      {"a click ends the run", {"tab", "click 2 3", "enter"}, 3, 3},
      {"shift+enter goes up and ends the run", {"tab", "shift+enter", "enter"}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Application app = make();
    add_sheet_block(app);
    // B3 in sheet terms, which leaves room to move left and up without reaching an edge.
    app.sheet_selection = ActiveSelection{"Foglio1", 2, 1, 2, 1};
    for (const std::string& k : c.keys) {
      // The first argument tells Tab from Enter, the second says whether Shift is held.
      if (k == "tab") app.move_after_entry(true, false);
      if (k == "shift+tab") app.move_after_entry(true, true);
      if (k == "enter") app.move_after_entry(false, false);
      // Goes up in the present column, not the one where the run began: Tab leads to column 2,
      // Shift+Enter to row 1, and the next Enter to row 2, still column 2.
      if (k == "shift+enter") app.move_after_entry(false, true);
      // A click writes the selection without telling the run, so the move after it has to notice
      // that the selection is no longer where the last Tab left it.
      if (k.starts_with("click")) app.sheet_selection = ActiveSelection{"Foglio1", 2, 3, 2, 3};
    }
    EXPECT_EQ(app.sheet_selection->row, c.row);
    EXPECT_EQ(app.sheet_selection->col, c.col);
  }
}

TEST_F(AppTest, BeginCellEditLoadsOrTakesTheText) {
  Application app = make();
  // Called before a sheet is selected; the text is dropped, as there is no cell to hold it.
  app.begin_cell_edit("x");
  EXPECT_FALSE(app.cell_edit.focus_requested()) << "no selection, nothing opens";
  add_sheet_block(app);
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "2.5"));
  // Without a text the cell's content is loaded in the interface's form, 2,5 for the stored 2.5,
  // and does not count as typed.
  app.begin_cell_edit(std::nullopt);
  EXPECT_EQ(app.cell_edit.text(), "2,5");
  EXPECT_FALSE(app.cell_edit.typed());
  EXPECT_TRUE(app.cell_edit.focus_requested() && app.sheet_active && app.cell_edit.active());
  // A given text replaces what was loaded and counts as typed, as when a key is pressed on a
  // selected cell.
  app.begin_cell_edit("q");
  EXPECT_EQ(app.cell_edit.text(), "q");
  EXPECT_TRUE(app.cell_edit.typed());
}

// While pointing, a click on a cell puts its reference into the formula instead of moving the
// selection. It needs an active editor, a text that begins with "=", and an end where a reference
// fits, trailing spaces ignored; a drag already under way keeps it on after a complete formula.
TEST_F(AppTest, FormulaPointingAfterAnOperatorOrDuringAPick) {
  struct Case {
    std::string text;
    bool changed;
    bool drag;
    bool pointing;
  };
  const std::vector<Case> cases = {
      {"=SOMMA(A1;", true, false, true}, {"=SOMMA(A1)", true, false, false}, {"=SOMMA(A1)", true, true, true},
      {"=A1+  ", true, false, true},     {"=", true, false, true},           {"A1+", true, false, false},
      {"=A1+", false, false, false},     {"=1&", true, false, true},         {"=B2:", true, false, true},
  };
  Application app = make();
  for (const Case& c : cases) {
    app.cell_edit.field() = c.text;
    // cancel() makes the editor inactive, so the same "=A1+" that would invite a reference no
    // longer does.
    if (c.changed) app.cell_edit.edit(); else app.cell_edit.cancel();
    app.reference_drag = c.drag;
    EXPECT_EQ(app.formula_pointing(), c.pointing) << c.text;
  }
}

// --- the per-frame decisions

FrameInput viewport(bool maximized, bool close = false) {
  // Position (100, 50) and size 1000 x 700 give the corners (100, 50) and (1100, 750) that the
  // placement tests expect.
  FrameInput in;
  in.viewport.outer_pos = WindowPos{100, 50};
  in.viewport.inner_size = WindowSize{1000, 700};
  in.viewport.maximized = maximized;
  in.viewport.close_requested = close;
  return in;
}

// No window is stored, so the application asks for a maximised one, but in the second frame, not
// the first. The third frame is already maximised, so no normal placement was ever recorded, and
// closing writes the fallback.
TEST_F(AppTest, FirstStartMaximisesAndAFirstCloseWritesTheFallbackPlacement) {
  Application app = make();
  WindowCommands c1, c2, c3;
  begin_frame(app, viewport(false), c1);
  EXPECT_FALSE(c1.maximize);
  begin_frame(app, viewport(false), c2);
  EXPECT_TRUE(c2.maximize);
  begin_frame(app, viewport(true, true), c3);
  EXPECT_TRUE(c3.close);
  ASSERT_TRUE(world.stored.window);
  const WindowRecord& w = *world.stored.window;
  EXPECT_EQ(std::vector<float>({w.x, w.y, w.width, w.height}), std::vector<float>({80, 60, 1280, 900}));
  // The maximised state is kept beside the normal placement, so the next start can restore both.
  EXPECT_TRUE(w.maximized);
}

// The first two frames are left out, so a placement the window has not settled into yet does not
// replace the stored one. After that, each frame that is not maximised may update it.
TEST_F(AppTest, PlacementIsRecordedFromTheThirdFrameWhileNotMaximised) {
  world.stored.window = WindowRecord{10, 20, 900, 600, false};
  Application app = make();
  WindowCommands c;
  begin_frame(app, viewport(false), c);
  begin_frame(app, viewport(false), c);
  EXPECT_FALSE(c.maximize) << "a saved, not maximised window stays as it was";
  EXPECT_FALSE(app.window_placement);
  begin_frame(app, viewport(false), c);
  ASSERT_TRUE(app.window_placement);
  // Kept as two corners, while the stored record has a corner and a size: 1100 - 100 gives the
  // 1000 written on closing.
  EXPECT_EQ(*app.window_placement, (WindowCorners{100, 50, 1100, 750}));

  WindowCommands close;
  begin_frame(app, viewport(false, true), close);
  EXPECT_TRUE(close.close);
  const WindowRecord& w = *world.stored.window;
  EXPECT_EQ(std::vector<float>({w.x, w.y, w.width, w.height}), std::vector<float>({100, 50, 1000, 700}));
  EXPECT_FALSE(w.maximized);
}

// An entry typed into a cell and not yet entered (Ctrl+N pressed while
// typing) is entered and waits behind the save prompt with the rest.
TEST_F(AppTest, AnEntryStillBeingTypedWaitsBehindTheSavePrompt) {
  Application app = make();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 5, 4));
  // Cleared so that the typed entry alone can be the reason for the prompt.
  app.modified = false;
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.cell_edit.type("1000007");
  ASSERT_TRUE(app.cell_edit.active());
  // The entry is committed before the unsaved check. In the other order the document would still
  // count as unmodified, and the new one would replace it along with the typed number.
  app.request_file_action(PendingAction{PendingKind::New});
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::New}) << "the prompt asks first";
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "1000007");
  // Cancel drops the waiting action, not the entry, which is by now an ordinary edit.
  answer_save_prompt(app, SaveAnswer::Cancel);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "1000007") << "the entry stays";

  // So does the window's close.
  app.modified = false;  // as if saved
  // The window's close takes another route, through begin_frame, and needs the same commit before
  // its check.
  app.cell_edit.type("42");
  WindowCommands c;
  begin_frame(app, viewport(false, true), c);
  EXPECT_TRUE(c.cancel_close);
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::Close});
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "42");
}

// A refused close does not end the matter: the request waits like a file action, and the window is
// told to stay until the prompt is answered.
TEST_F(AppTest, ClosingAModifiedDocumentWaitsForTheSavePrompt) {
  Application app = make();
  app.snapshot_for_edit();
  WindowCommands c;
  begin_frame(app, viewport(false, true), c);
  EXPECT_TRUE(c.cancel_close);
  EXPECT_FALSE(c.close);
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::Close});
  EXPECT_EQ(world.saves, 1) << "the placement is written even though the window stays";

  // Cancel also clears the waiting close; otherwise the next request could find it there and not
  // start over.
  answer_save_prompt(app, SaveAnswer::Cancel);
  WindowCommands again;
  begin_frame(app, viewport(false, true), again);
  EXPECT_TRUE(again.cancel_close) << "a second request asks again";

  // The answer comes outside a frame, where there are no window commands, so it leaves a mark for
  // the next begin_frame.
  answer_save_prompt(app, SaveAnswer::DontSave);
  EXPECT_TRUE(app.close_confirmed);
  WindowCommands next;
  // The window asks for nothing this time: the close comes from the mark alone.
  begin_frame(app, viewport(false), next);
  EXPECT_TRUE(next.close);
}

// Keys step by 0.1, and the factor multiplies the present zoom. The result is rounded to two
// decimals and held between 0.5 and 3: 0.495 ends at 0.5, 1.234 at 1.23 and 1.2351 at 1.24, while
// a factor as near to 1 as 1.00005 changes nothing.
TEST_F(AppTest, ZoomStepsStayBetweenHalfAndThreeTimes) {
  struct Case {
    float start;
    FrameKeys keys;
    float factor;
    float expected;
  };
  FrameKeys in, out, reset;
  in.zoom_in = true;
  out.zoom_out = true;
  reset.zoom_reset = true;
  const std::vector<Case> cases = {
      {3.0f, in, 1.0f, 3.0f},   {0.5f, out, 1.0f, 0.5f},   {2.2f, reset, 1.0f, 1.0f},
      {1.0f, in, 1.0f, 1.1f},   {1.0f, {}, 0.495f, 0.5f},  {1.0f, {}, 1.00005f, 1.0f},
      {1.0f, {}, 1.234f, 1.23f}, {1.0f, {}, 1.2351f, 1.24f}, {0.7f, out, 1.0f, 0.6f},
  };
  for (const Case& c : cases) {
    // A new application for each case, so that no zoom carries over from the one before.
    Application app = make();
    app.zoom = c.start;
    FrameInput input;
    input.keys = c.keys;
    input.zoom_factor = c.factor;
    WindowCommands cmd;
    begin_frame(app, input, cmd);
    EXPECT_FLOAT_EQ(app.zoom, c.expected) << c.start << " x " << c.factor;
    // begin_frame also passes the zoom on to the process-wide value that the drawing reads.
    EXPECT_FLOAT_EQ(document_zoom(), c.expected);
  }
  // The zoom is process-wide: later tests draw at 100 %.
  set_document_zoom(1.0f);
}

// end_frame compares the title with the last one sent and leaves the command empty if they are
// equal, so the window is not renamed at each frame.
TEST_F(AppTest, TitleMarksUnsavedChangesAndIsSentOnlyWhenItChanges) {
  Application app = make();
  WindowCommands c1;
  end_frame(app, c1);
  EXPECT_EQ(c1.title, "Documento senza nome — Tavix");
  WindowCommands c2;
  end_frame(app, c2);
  EXPECT_FALSE(c2.title);
  app.snapshot_for_edit();
  app.file_path = "/x/Relazione.json";
  WindowCommands c3;
  end_frame(app, c3);
  EXPECT_EQ(c3.title, "• Relazione.json — Tavix");

  set_ui_language(FormulaLang::En);
  app.file_path.reset();
  // Read directly rather than through a frame: the text follows the interface language and goes
  // back to the untitled form once the file is gone.
  EXPECT_EQ(window_title_text(app), "• Untitled document — Tavix");
}

// The same call runs with and without the key, so it is the key that opens the window and not the
// call.
TEST_F(AppTest, HelpKeyOpensTheShortcutsWindow) {
  Application app = make();
  FrameKeys keys;
  handle_help_key(app, keys);
  EXPECT_FALSE(app.shortcuts_open);
  keys.f1 = true;
  handle_help_key(app, keys);
  EXPECT_TRUE(app.shortcuts_open);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// `world` stands before `app` on purpose: members are built in this order and destroyed in
// reverse, and the application's services point into `world` for as long as it lives.
class AppEditTest : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(FormulaLang::It); }
  FakeWorld world;
  Application app = Application::create(world.services(), std::nullopt);
};

TEST_F(AppEditTest, CommandOnANamedSheetIsOneUndoStepAndAFailureLeavesNoStep) {
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  // The two corners differ, A1 and A2, and the typed text belongs to the second one: the 4 is
  // found in row 1, column 0.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 1, 0};
  app.cell_edit.edit("4");

  // The typed text is committed first, as its own step.
  JsonValue args = {{"cell", "B1"}, {"input", "=A1*2"}};
  // The sheet's name is matched without regard to case.
  EXPECT_TRUE(app.run_on_named_sheet("foglio1", "cell.set", args));
  EXPECT_EQ(app.document.input_text_at("Foglio1", 1, 0), "4");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 1), "=A1*2");
  // Two steps, the committed 4 and the command, so that undo can take back the command and leave
  // the typed value.
  EXPECT_EQ(app.undo_stack.size(), 2u);

  app.status_text.clear();
  // Without its arguments the command fails after the snapshot was taken. The snapshot has to go
  // again, or the next undo would appear to do nothing.
  EXPECT_FALSE(app.run_on_named_sheet("Foglio1", "cell.set", JsonValue::object()));
  EXPECT_EQ(app.undo_stack.size(), 2u) << "the failed edit's snapshot is popped";
  EXPECT_FALSE(app.status_text.empty());

  EXPECT_FALSE(app.run_on_named_sheet("Nessuno", "cell.set", args));
  EXPECT_EQ(app.undo_stack.size(), 2u);

  // Goes back over the last command that succeeded; the failed ones in between left nothing to
  // undo.
  app.undo();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 1), "");
}

TEST_F(AppEditTest, AddedSheetIsSelectedAndAnnounced) {
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  // The argument is the block's index on the page. "Foglio1" is taken, so the sheet becomes
  // Foglio2, and the name proposed for the next one moves on to Foglio3.
  app.add_sheet_to_block(1);
  EXPECT_EQ(app.status_text, "Foglio Foglio2 aggiunto. Dagli altri fogli citalo con Foglio2!A1.");
  ASSERT_TRUE(app.sheet_selection);
  EXPECT_EQ(app.sheet_selection->sheet, "Foglio2");
  EXPECT_EQ(app.new_sheet_name, "Foglio3");
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // Index 0 is refused before anything changes, so the history stays at one step.
  app.add_sheet_to_block(0);  // a text block
  EXPECT_EQ(app.status_text, "Non è una cartella.");
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The typed formula is committed before the language changes, because SOMMA and the decimal comma
// make sense only to the old one. The cell is then reloaded, so the editor shows the same formula
// in the new language.
TEST(AppLanguage, SwitchCommitsTypedTextStoresTheSettingAndReloadsTheCell) {
  FakeWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  app.cell_edit.field() = "=SOMMA(1,5;2)";
  app.cell_edit.edit();

  app.set_language(FormulaLang::En);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "=SUM(1.5,2)") << "committed in the old language";
  EXPECT_EQ(app.cell_edit.text(), "=SUM(1.5,2)");
  EXPECT_EQ(ui_language(), FormulaLang::En);
  EXPECT_EQ(world.stored.formula_lang, FormulaLang::En);
  EXPECT_EQ(app.status_text, "Interface and formulas in English.");

  // Saves are counted around the call, since choosing the present language must not even write the
  // settings.
  const int saves = world.saves;
  app.set_language(FormulaLang::En);
  EXPECT_EQ(world.saves, saves) << "the same language does nothing";

  app.set_language(FormulaLang::It);
  EXPECT_EQ(app.cell_edit.text(), "=SOMMA(1,5;2)");
  EXPECT_EQ(app.status_text, "Interfaccia e formule in italiano.");
  EXPECT_EQ(ui_language(), FormulaLang::It);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The real services with settings in memory, in `lang`.
AppServices standard_services_in(FormulaLang lang) {
  // The readers and the saving stay the real ones; the settings and the save dialog are replaced,
  // so no test reads or writes the user's own settings.
  AppServices services = AppServices::standard();
  // `lang` is captured by value, because the lambda is still called after this function has
  // returned.
  services.load_settings = [lang] {
    AppSettings s;
    s.formula_lang = lang;
    return s;
  };
  services.save_settings = [](const AppSettings&) {};
  // The save dialog answers at once: the document gets a path, and saving
  // itself then says it is not built.
  services.choose_save_path = [](std::string_view) { return std::optional<std::string>("/nonexistent/x.tvdoc.json"); };
  return services;
}

TEST(AppStandardReaders, MissingFilesAreReportedAndSpreadsheetFilesOpenAsNewDocuments) {
  AppServices services = AppServices::standard();
  AppSettings stored;
  services.load_settings = [&] { return stored; };
  services.save_settings = [&](const AppSettings& s) { stored = s; };
  // The lambdas refer to `stored`, so filling it after they are set still works; it only has to
  // happen before the application is created.
  stored.recent = {"/nonexistent/tavix/gone.xlsx"};
  Application app = Application::create(services, std::nullopt);

  app.run_file_action(PendingAction::open_recent(0));
  EXPECT_EQ(app.status_text, "Impossibile aprire /nonexistent/tavix/gone.xlsx: il file non esiste.");
  // Looks at the stored settings and not the application's, so the removal is known to have been
  // saved.
  EXPECT_TRUE(stored.recent.empty());

  // The engine's own workbook form under an ending other than ".json".
  const std::string path = ::testing::TempDir() + "tavix_app_reader_test.scjson";
  { std::ofstream(path) << *write_workbook_json(Workbook()); }
  app.open_path(path);
  EXPECT_EQ(app.status_text, "Aperto " + path);
  // The file opens as a new document of three blocks, the first a text block holding the file's
  // name.
  ASSERT_EQ(app.document.blocks.size(), 3u);
  EXPECT_EQ(app.document.blocks[0].text()->text, "tavix_app_reader_test.scjson");
  // A spreadsheet file is no own document: saving asks for a name.
  EXPECT_FALSE(app.file_path.has_value());
  EXPECT_EQ(stored.recent, std::vector<std::string>{path});
  std::remove(path.c_str());
}

// The opening's messages mixed languages ("Impossibile aprire
// prova.xlsx: this build cannot read workbook files yet", "...: No such file
// or directory") and a folder read as an unreadable workbook. Every route of
// the opening speaks the interface language.
TEST(AppStandardReaders, EveryOpeningMessageSpeaksTheInterfaceLanguage) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "tavix_open_messages_" + std::to_string(::getpid());
  // Also makes a folder with a spreadsheet's ending, so that the ending alone would send it to the
  // reader.
  std::filesystem::create_directories(dir + "/folder.xlsx");
  for (const char* name : {"/prova.docx", "/prova.tvdoc.json"}) std::ofstream(dir + name) << "x";
  // A damaged package (plain text under ".xlsx" would import as text).
  std::ofstream(dir + "/prova.xlsx", std::ios::binary) << "PK\x03\x04 broken";
  // A spreadsheet file the engine refuses is reported in the interface's
  // words, its name given once.
  const auto engine_refusal = doc::CompositeDocument::open_spreadsheet(dir + "/prova.xlsx");
  // The engine is asked directly for its refusal, and the expected texts are built from that
  // error, so the test does not depend on the engine's exact words.
  ASSERT_FALSE(engine_refusal.has_value());
  struct Case {
    std::string path;
    std::string italian;
    std::string english;
  };
  // Each path fails for a reason of its own. The one ending in "prova.xlsx/below.json" goes
  // through a plain file as if it were a folder, and it is reported as a missing file.
  const Case cases[] = {
      {dir + "/prova.xlsx", "Impossibile aprire " + dir + "/prova.xlsx: " + open_failure_text(engine_refusal.error(), false),
       "Cannot open " + dir + "/prova.xlsx: " + open_failure_text(engine_refusal.error(), true)},
      // In the user's terms, without the reader's English detail ("not a
      // valid zip package: Not a zip archive" was shown in Italian too).
      {dir + "/prova.docx", "Impossibile aprire " + dir + "/prova.docx: il documento Word è danneggiato e non si può aprire.",
       "Cannot open " + dir + "/prova.docx: the Word document is damaged and cannot be opened."},
      {dir + "/prova.tvdoc.json",
       "Impossibile aprire " + dir + "/prova.tvdoc.json: File non valido: expected value at line 1 column 1",
       "Cannot open " + dir + "/prova.tvdoc.json: Invalid file: expected value at line 1 column 1"},
      {dir + "/missing.xlsx", "Impossibile aprire " + dir + "/missing.xlsx: il file non esiste.",
       "Cannot open " + dir + "/missing.xlsx: the file does not exist."},
      {dir + "/prova.xlsx/below.json", "Impossibile aprire " + dir + "/prova.xlsx/below.json: il file non esiste.",
       "Cannot open " + dir + "/prova.xlsx/below.json: the file does not exist."},
      {dir + "/folder.xlsx", "Impossibile aprire " + dir + "/folder.xlsx: è una cartella del disco, non un file.",
       "Cannot open " + dir + "/folder.xlsx: it is a folder, not a file."},
      {dir, "Impossibile aprire " + dir + ": è una cartella del disco, non un file.",
       "Cannot open " + dir + ": it is a folder, not a file."},
  };
  // The files are only read, so the same set serves both languages.
  for (const FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      // The start file of the command line takes the same route.
      const Application app = Application::create(standard_services_in(lang), c.path);
      EXPECT_EQ(app.status_text, lang == FormulaLang::It ? c.italian : c.english);
    }
  }
  set_ui_language(FormulaLang::It);
  std::filesystem::remove_all(dir);
}

TEST(AppStandardReaders, SystemErrorsHaveTextsInBothLanguages) {
  // The text with the Italian interface and the one with the English.
  const auto texts = [](int error) {
    // The text is built when the function is called, so the Italian one is stored before the
    // language changes; calling it twice under one language would give the same text twice.
    set_ui_language(FormulaLang::It);
    std::string italian = file_error_text(error);
    set_ui_language(FormulaLang::En);
    return std::pair<std::string, std::string>{std::move(italian), file_error_text(error)};
  };
  // An error without a wording of its own, EIO here, gets a general sentence with the system's
  // number, so the cause is not lost.
  expect_results<int, std::pair<std::string, std::string>>(texts, {
      {ENOENT, {"il file non esiste.", "the file does not exist."}},
      {EACCES, {"non hai il permesso di leggere il file.", "you do not have permission to read the file."}},
      {EPERM, {"non hai il permesso di leggere il file.", "you do not have permission to read the file."}},
      {EISDIR, {"è una cartella del disco, non un file.", "it is a folder, not a file."}},
      {EFBIG, {"il file è troppo grande.", "the file is too large."}},
      {EIO, {"il file non si può leggere (errore di sistema 5).", "the file cannot be read (system error 5)."}},
  });
  set_ui_language(FormulaLang::It);
}

// Ctrl+S, the save icon and the prompt's "Salva" once did nothing visible;
// now a save that cannot write says why, in the interface language, and
// keeps the unsaved changes.
TEST(AppStandardReaders, AFailedSaveSaysWhyAndKeepsTheChanges) {
  // The document has no file, so save() asks the dialog, which answers with a path in a folder
  // that does not exist, and the writing fails there.
  for (const FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    Application app = Application::create(standard_services_in(lang), std::nullopt);
    app.modified = true;
    EXPECT_FALSE(app.save());
    // Only the beginning is compared; the reason after it comes from the failed write.
    EXPECT_TRUE(app.status_text.starts_with(lang == FormulaLang::It ? "Salvataggio non riuscito: " : "Save failed: "))
        << app.status_text;
    // Clearing the mark on a failed save would let the window close later without asking.
    EXPECT_TRUE(app.modified);
    // A path that was never written has no place in the recent list.
    EXPECT_TRUE(app.settings.recent.empty());
  }
  set_ui_language(FormulaLang::It);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Ranges are half-open, from the first block up to but not including the last number, and a break
// belongs to the page it ends. There is one page more than there are breaks, so para, break, para,
// break, para gives {0, 2}, {2, 4} and {4, 5}.
TEST(PagedView, PrintedPagesEndAfterEachPageBreak) {
  using doc::DocBlock;
  auto para = [] { return DocBlock::paragraph("x"); };
  auto brk = [] { return DocBlock{doc::PageBreak{}}; };
  struct Case {
    std::vector<DocBlock> blocks;
    std::vector<BlockRange> pages;
  };
  std::vector<Case> cases;
  // An empty document still has one page, with no blocks on it.
  cases.push_back({{}, {{0, 0}}});
  cases.push_back({{para(), para()}, {{0, 2}}});
  cases.push_back({{para(), brk(), para(), brk(), para()}, {{0, 2}, {2, 4}, {4, 5}}});
  // A break at the end opens a last page that holds nothing, {2, 2}, so the cursor has somewhere
  // to go after it.
  cases.push_back({{para(), brk()}, {{0, 2}, {2, 2}}});
  cases.push_back({{brk(), brk()}, {{0, 1}, {1, 2}, {2, 2}}});
  for (const Case& c : cases) EXPECT_EQ(printed_pages(c.blocks), c.pages) << c.blocks.size() << " blocks";
}

// The default page is A4 at 96 points per inch: 210 mm / 25.4 x 96 is about 793.70, and 297 mm
// gives about 1122.52.
TEST(PagedView, PaperFollowsZoomAndOrientation) {
  PageGeometry page;
  const WindowSize a4 = paper_size(page, 1.0f);
  EXPECT_FLOAT_EQ(a4.width, 793.7008f);
  EXPECT_FLOAT_EQ(a4.height, 1122.5198f);
  // Zoom multiplies the finished size, so text and paper grow together.
  const WindowSize zoomed = paper_size(page, 1.5f);
  EXPECT_FLOAT_EQ(zoomed.width, 793.7008f * 1.5f);
  // Landscape swaps the two sides and leaves their lengths alone.
  page.landscape = true;
  const WindowSize landscape = paper_size(page, 1.0f);
  EXPECT_FLOAT_EQ(landscape.width, 1122.5198f);
  EXPECT_FLOAT_EQ(landscape.height, 793.7008f);
}

}  // namespace
}  // namespace tavix
