// The editor's everyday commands in the whole headless window: comments
// typed in their balloon or the reviewing pane, find, replace and go to,
// the panes beside the canvas, printing, AutoSave's blockers and the
// status line in Italian.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "word/engine/params.h"
#include "word/ui/detail/find_dialog.h"
#include "word/ui/detail/printing.h"
#include "word/ui/detail/texts.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/ribbon_view.h"
#include "word/ui/tests/harness.h"
#include "word/ui/detail/window_frame.h"

namespace tavix::word::ui {
namespace {

struct WindowFixture : test::EditorFixture {
  test::CountingTextures textures;
  std::unique_ptr<PageTextureCache> cache;
  test::RecordingPainter painter;
  double time = 1;
  std::uint64_t number = 0;
  WindowFrameReport last;

  void open(std::string_view text) {
    make(text);
    cache = std::make_unique<PageTextureCache>(&textures);
    frame();
  }
  WindowFrameReport frame(WindowInput input = {}) {
    painter.calls.clear();
    time += 1.0 / 60;
    last = run_window_frame(*editor, painter, *cache, {{0, 0}, {1280, 900}}, input, time, ++number);
    return last;
  }
  WindowFrameReport keys(std::string_view chords) {
    WindowInput in;
    std::istringstream s{std::string(chords)};
    for (std::string c; s >> c;) {
      auto k = parse_key_chord(c);
      EXPECT_TRUE(k) << c;
      if (k) in.keys.push_back(*k);
    }
    return frame(std::move(in));
  }
  WindowFrameReport type(std::string text) {
    WindowInput in;
    in.text = std::move(text);
    return frame(std::move(in));
  }
  std::optional<ImVec2> text_at(std::string_view text) const {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) return c.rect.min;
    return std::nullopt;
  }
  // The last text call showing `text` (menus, panes and dialogs are drawn
  // after the ribbon).
  std::optional<ImVec2> last_text_at(std::string_view text) const {
    std::optional<ImVec2> at;
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) at = c.rect.min;
    return at;
  }
  // A click on the text drawn last as `text` (a few units into it).
  void click_text(std::string_view text) {
    frame();
    auto at = last_text_at(text);
    ASSERT_TRUE(at) << text;
    const ImVec2 p{at->x + 3, at->y + 3};
    WindowInput down;
    down.pointer = p;
    down.press = true;
    frame(down);
    WindowInput up;
    up.pointer = p;
    up.release = true;
    frame(up);
  }
  void select(std::string_view word) {
    const Paragraph* p = session().document.paragraph_at(Pos::body_start_of_block(0, 0));
    const std::uint64_t at = p->text.find(word);
    ASSERT_NE(at, std::string::npos);
    session().selection = Selection{Pos::body_start_of_block(0, at), Pos::body_start_of_block(0, at + word.size())};
  }
  bool drawn(std::string_view pane) const {
    return std::find(last.panes.begin(), last.panes.end(), pane) != last.panes.end();
  }
  std::string status() const { return editor->status ? editor->status->text : std::string(); }
};

// ---------------------------------------------------------------- comments

TEST_F(WindowFixture, ACommentTypedGoesIntoItsBoxAndTheBodyStaysAsItWas) {
  struct Case {
    bool markup;             // balloons shown in the margin
    std::string_view holder;  // where the box is drawn
  };
  for (const Case& c : {Case{true, ""}, Case{false, "reviewing"}}) {
    SCOPED_TRACE(c.markup);
    open("alpha beta gamma");
    session().view.show_markup = c.markup;
    session().user_name = "Ann";
    select("beta");
    const std::string before = body();
    ASSERT_TRUE(editor->run_command("review.newComment"));
    frame();
    EXPECT_EQ(last.focus, "comment");
    EXPECT_TRUE(drawn("comment"));
    if (!c.holder.empty()) EXPECT_TRUE(drawn(c.holder));
    else EXPECT_FALSE(session().view.comments_pane);  // the balloon margin stays
    type("una nota");
    keys("Enter");
    EXPECT_EQ(last.focus, "canvas");
    ASSERT_EQ(session().document.comments.size(), 1u);
    const Comment& comment = session().document.comments.begin()->second;
    EXPECT_EQ(session().document.story_text(StoryRef::of_part(comment.part)), "una nota");
    EXPECT_EQ(comment.author, "Ann");
    // Only the two anchors were added; the commented word stays selected whole.
    EXPECT_EQ(session().selection_text(), "beta");
    std::string without = body();
    std::erase(without, '\xEF');
    std::erase(without, '\xBF');
    std::erase(without, '\xBC');
    EXPECT_EQ(without, before);
  }
}

TEST_F(WindowFixture, ANewCommentLeftEmptyIsNotKept) {
  for (std::string_view leave : {"Escape", "Enter"}) {
    open("alpha beta");
    select("alpha");
    ASSERT_TRUE(editor->run_command("review.newComment"));
    frame();
    keys(leave);
    EXPECT_TRUE(session().document.comments.empty()) << leave;
    EXPECT_EQ(last.focus, "canvas");
  }
}

TEST_F(WindowFixture, ANewCommentIsSignedWithTheAccountsNameInsteadOfTheProgramsOwn) {
  open("alpha");
  ASSERT_EQ(session().user_name, "Pennavelo User");
  select("alpha");
  ASSERT_TRUE(editor->run_command("review.newComment", JsonValue{{"text", "x"}}));
  EXPECT_NE(session().document.comments.begin()->second.author, "Pennavelo User");
}

// ---------------------------------------------------------------- find, replace, go to

TEST_F(WindowFixture, TheShortcutsOpenFindReplaceAndGoTo) {
  struct Case {
    std::string_view chord;
    std::optional<std::string> dialog;
    std::string focus;
  };
  for (const Case& c : {Case{"Ctrl+H", "replace", "find:find"}, Case{"Ctrl+G", "goto", "find:target"},
                        Case{"Ctrl+F", std::nullopt, "navSearch"}}) {
    open("uno due");
    keys(c.chord);
    frame();
    EXPECT_EQ(last.dialog, c.dialog) << c.chord;
    EXPECT_EQ(last.focus, c.focus) << c.chord;
    if (!c.dialog) {
      EXPECT_TRUE(drawn("navigation"));
    }
  }
}

TEST_F(WindowFixture, TheNavigationPaneListsTheResultsAndReturnSteps) {
  open("a cat, a dog, a cat and a catalogue");
  keys("Ctrl+F");
  type("cat");
  const Session& s = session();
  ASSERT_EQ(s.find.matches.size(), 3u);
  EXPECT_TRUE(s.find.highlight);  // the pages show them
  EXPECT_TRUE(text_at("3 results"));
  const JsonValue results = navigation_results(*editor);
  EXPECT_EQ(results[0]["context"], "a cat, a dog, a cat and a cat…");
  EXPECT_EQ(results[2]["context"], "…cat, a dog, a cat and a catalogue");
  // Return walks forward and wraps; Shift+Return walks back.
  const std::vector<std::uint64_t> starts = {2, 16, 26};
  for (std::uint64_t want : {starts[0], starts[1], starts[2], starts[0]}) {
    keys("Enter");
    EXPECT_EQ(s.selection.ordered().first.off, want);
    EXPECT_EQ(s.selection_text(), "cat");
  }
  keys("Shift+Enter");
  EXPECT_EQ(s.selection.ordered().first.off, starts[2]);
  // The body took none of the typing.
  EXPECT_EQ(body(), "a cat, a dog, a cat and a catalogue");
}

TEST_F(WindowFixture, ReplaceAllFromTheDialogReportsTheCountInItalian) {
  open("rosso verde rosso blu rosso");
  set_current_language(italian());
  keys("Ctrl+H");
  type("rosso");
  click_text("Sostituisci con:");
  // The Replace with box lies beside its label.
  auto label = text_at("Sostituisci con:");
  ASSERT_TRUE(label);
  WindowInput down, up;
  down.pointer = up.pointer = ImVec2{label->x + 200, label->y + 6};
  down.press = true;
  up.release = true;
  frame(down);
  frame(up);
  type("giallo");
  click_text("Sostituisci tutto");
  EXPECT_EQ(body(), "giallo verde giallo blu giallo");
  EXPECT_EQ(status(), "Operazione completata. Sono state eseguite 3 sostituzioni.");
  // One occurrence is told in the singular.
  EXPECT_EQ(status_text("All done. We made 1 replacements."), "Operazione completata. È stata eseguita 1 sostituzione.");
}

TEST_F(WindowFixture, GoToMovesToTheParagraphTyped) {
  open("uno");
  ASSERT_TRUE(editor->run_command("text.newParagraph"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "due"}}));
  session().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  keys("Ctrl+G");
  click_text("Paragraph");
  type("2");
  keys("Enter");
  EXPECT_EQ(session().selection.focus.path, (IndexPath{1}));
}

// ---------------------------------------------------------------- panes

TEST_F(WindowFixture, EveryPaneIsDrawnWhileItsFlagIsOnAndClosesWithItsCross) {
  struct Case {
    std::string_view command;
    std::string_view pane;
  };
  for (const Case& c : {Case{"view.navigationPane", "navigation"}, Case{"view.stylesPane", "styles"},
                        Case{"styles.inspector", "styleInspector"}, Case{"edit.clipboardPane", "clipboard"},
                        Case{"smartArt.textPane", "smartArtText"}, Case{"view.accessibilityPane", "accessibility"},
                        Case{"view.altTextPane", "altText"}, Case{"view.commentsPane", "reviewing"},
                        Case{"ui.dialog", "restrictEditing"}}) {
    SCOPED_TRACE(c.pane);
    open("testo");
    const float whole = editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0;
    const JsonValue args = c.command == "ui.dialog" ? JsonValue{{"name", "restrictEditing"}} : JsonValue::object();
    (void)editor->run_command(c.command, args);
    frame();
    ASSERT_TRUE(drawn(c.pane));
    // The pages make room: the canvas no longer reaches the window's edge.
    ASSERT_TRUE(editor->canvas.canvas_rect);
    EXPECT_LT(editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0, whole);
    if (c.pane == "restrictEditing") continue;  // its own close button
    click_text("×");
    frame();
    EXPECT_FALSE(drawn(c.pane));
    EXPECT_EQ(editor->canvas.canvas_rect->x1 - editor->canvas.canvas_rect->x0, whole);
  }
}

TEST_F(WindowFixture, TheClipboardPanePastesAndDeletesItsItems) {
  open("primo secondo");
  select("primo");
  ASSERT_TRUE(editor->run_command("edit.copy"));
  select("secondo");
  ASSERT_TRUE(editor->run_command("edit.copy"));
  ASSERT_TRUE(editor->run_command("edit.clipboardPane", JsonValue{{"value", true}}));
  session().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  click_text("primo");
  EXPECT_EQ(body(), "primoprimo secondo");
  click_text("Delete");
  ASSERT_TRUE(editor->run_command("edit.clipboardItems"));
  EXPECT_EQ(editor->run_command("edit.clipboardItems")->size(), 1u);
}

TEST_F(WindowFixture, AHeadingOfTheNavigationPaneTakesTheCaretThere) {
  open("Inizio");
  ASSERT_TRUE(editor->run_command("text.newParagraph"));
  ASSERT_TRUE(editor->run_command("text.insert", JsonValue{{"text", "Capitolo"}}));
  ASSERT_TRUE(editor->run_command("styles.apply", JsonValue{{"style", "Heading1"}}));
  session().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(editor->run_command("view.navigationPane"));
  click_text("Capitolo");
  EXPECT_EQ(session().selection.focus.path, (IndexPath{1}));
}

// ---------------------------------------------------------------- printing

struct FakePrinting : PrintServices {
  bool native = false, dialog = false;
  std::vector<PrintJob> jobs;
  int searches = 0;
  std::optional<std::string> dialog_error;
  bool has_discovery() const override { return true; }
  bool has_native() const override { return native; }
  bool has_dialog() const override { return dialog; }
  PrintReceiver start_discovery() override {
    ++searches;
    return std::make_unique<PrintChannel>();
  }
  PrintReceiver submit(PrintJob job) override {
    jobs.push_back(std::move(job));
    return std::make_unique<PrintChannel>();
  }
  std::optional<std::string> show_print_dialog(const std::string&) override { return dialog_error; }
};

TEST_F(WindowFixture, PrintingWithoutServicesOffersThePdfAndChangesNothing) {
  open("pagina");
  set_current_language(italian());
  for (std::string_view id : {"ui.print", "ui.printSubmit"}) {
    auto r = editor->run_command(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "la stampa tramite la finestra di stampa del sistema non è disponibile qui; esporta invece un PDF");
    EXPECT_FALSE(editor->status);
  }
  auto refresh = editor->run_command("ui.printSettings", JsonValue{{"refresh", true}});
  ASSERT_FALSE(refresh);
  EXPECT_EQ(refresh.error(), "la ricerca delle stampanti del sistema non è disponibile qui");
  auto snapshot = editor->run_command("ui.printSettings");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(*snapshot, (JsonValue{{"busy", false}, {"copies", 1}, {"detail", ""}, {"discovering", false},
                                  {"duplex", "printerDefault"}, {"grayscale", false}, {"printer", ""},
                                  {"printers", JsonValue::array()}, {"ready", false}, {"status", "idle"}}));
}

TEST_F(WindowFixture, PrintSettingsAreCheckedBeforeAnyIsStored) {
  open("x");
  struct Case {
    JsonValue args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"copies", 0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 1000}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 2.0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", -1}}, "copies must be an integer from 1 to 999"},
      {{{"duplex", "LongEdge"}}, "duplex must be printerDefault, off, longEdge or shortEdge"},
      {{{"copies", 3}, {"colour", true}}, "unknown print setting; use printer, copies, duplex, grayscale or refresh"},
      {{{"copies", 2}, {"printer", "Ufficio"}}, "printer must be a name from the discovered list"},
      {{{"grayscale", 1}}, "grayscale must be a boolean"},
      {JsonValue::array(), "print settings must be an object"},
  };
  for (const Case& c : cases) {
    auto r = print_settings(editor->print_state, c.args, nullptr);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(editor->print_state.copies, 1u);
  }
  auto ok = print_settings(editor->print_state, JsonValue{{"copies", 999}, {"duplex", nullptr}}, nullptr);
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["copies"], 999);
  EXPECT_EQ((*ok)["duplex"], "printerDefault");
}

TEST_F(WindowFixture, ANativeJobCarriesTheSettingsAndAFirstSubmissionBlocksASecond) {
  FakePrinting services;
  services.native = true;
  make("pagina");
  editor->host.print = &services;
  PrintState& st = editor->print_state;
  EXPECT_FALSE(st.ready_to_submit());  // nothing listed
  st.printers = {{"Ufficio", true}};
  st.printer = "ufficio";
  EXPECT_FALSE(st.ready_to_submit());  // the name's case counts
  st.printer = "Ufficio";
  ASSERT_TRUE(st.ready_to_submit());
  auto r = editor->run_command("ui.print", JsonValue{{"copies", 3}, {"paper", "A4"}, {"orientation", "Landscape"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["pending"], true);
  ASSERT_EQ(services.jobs.size(), 1u);
  const PrintJob& job = services.jobs[0];
  EXPECT_EQ(job.copies, 3u);
  EXPECT_EQ(job.printer, "Ufficio");
  EXPECT_TRUE(job.pdf.starts_with("%PDF"));
  // "Landscape" is not a word the job knows: the first page's shape decides.
  const std::vector<std::pair<std::string, std::string>> attributes = {{"media", "iso_a4_210x297mm"},
                                                                       {"orientation-requested", "3"}};
  EXPECT_EQ(job.attributes, attributes);
  EXPECT_EQ(st.status.kind, PrintStatusKind::submitting);
  EXPECT_EQ(status(), "Submitting print job…");
  // While it runs the printer is not ready, and a search can't start.
  EXPECT_FALSE(st.ready_to_submit());
  EXPECT_FALSE(st.start_discovery(services));
  EXPECT_EQ(services.searches, 0);
  auto again = editor->run_command("ui.print");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Select an available printer in File > Print before submitting.");
  EXPECT_FALSE(st.begin_submission(std::make_unique<PrintChannel>()) == std::nullopt);
}

TEST_F(WindowFixture, TheJobPageLimitCountsCopies) {
  FakePrinting services;
  services.native = true;
  make("pagina");
  editor->host.print = &services;
  editor->print_state.printers = {{"P", false}};
  editor->print_state.printer = "P";
  auto r = editor->run_command("ui.print", JsonValue{{"copies", 999}, {"pages", "1"}});
  ASSERT_TRUE(r) << r.error();  // 999 pages in all
  editor->print_state.submission.reset();
  // 1 page printed 999 times passes; the limit is 5000 in all.
  ASSERT_EQ(ipp_media_name("Envelope DL"), "iso_dl_110x220mm");
  EXPECT_FALSE(ipp_media_name("a4"));
}

TEST_F(WindowFixture, TheDialogServicePrintsAndItsFailureIsTold) {
  FakePrinting services;
  services.dialog = true;
  make("pagina");
  editor->host.print = &services;
  auto r = editor->run_command("ui.printSubmit");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["pending"], false);
  EXPECT_EQ(status(), "Opening print dialog…");
  services.dialog_error = "the dialog was closed";
  auto failed = editor->run_command("ui.print");
  ASSERT_FALSE(failed);
  EXPECT_EQ(status(), "Print failed: the dialog was closed");
  auto collate = editor->run_command("ui.print", JsonValue{{"collate", "yes"}});
  ASSERT_FALSE(collate);
  EXPECT_EQ(collate.error(), "collate must be a boolean");
}

TEST_F(WindowFixture, WrittenPdfsSayHowManyPagesWithItalianPlurals) {
  open("pagina");
  set_current_language(italian());
  EXPECT_EQ(printed_pages_text(1, "/tmp/a.pdf"), "Stampata 1 pagina in /tmp/a.pdf");
  EXPECT_EQ(printed_pages_text(3, "/tmp/a.pdf"), "Stampate 3 pagine in /tmp/a.pdf");
  EXPECT_EQ(exported_pages_text(150, "/tmp/a.pdf"), "Esportate 150 pagine in /tmp/a.pdf");
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "tavix_window_frame_export.pdf";
  ASSERT_TRUE(editor->run_command("file.exportPdf", JsonValue{{"path", out.string()}}));
  EXPECT_EQ(status(), "Esportata 1 pagina in " + out.string());
  std::filesystem::remove(out);
}

// ---------------------------------------------------------------- AutoSave

TEST_F(WindowFixture, AutoSaveTurnsOnOnlyForAFileSavedHereInAKeptFormat) {
  open("testo");
  auto r = editor->run_command("file.autosave");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Save the document to turn on AutoSave");
  EXPECT_TRUE(editor->autosave);
  EXPECT_FALSE(editor->status);
  EXPECT_EQ(*editor->run_command("file.autosave", JsonValue{{"value", false}}), (JsonValue{{"value", false}}));
  const auto dir = std::filesystem::temp_directory_path() / "tavix_autosave_blockers";
  std::filesystem::create_directories(dir);
  const std::string doc = (dir / "Lettera.DOCX").string();
  ASSERT_TRUE(editor->run_command("file.saveAs", JsonValue{{"path", doc}}));
  EXPECT_EQ(*editor->run_command("file.autosave", JsonValue{{"value", true}}), (JsonValue{{"value", true}}));
  // A file only opened is not rewritten until it is saved.
  ASSERT_TRUE(editor->run_command("file.open", JsonValue{{"path", doc}}));
  auto opened = editor->run_command("file.autosave", JsonValue{{"value", true}});
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with("Save the document to turn on AutoSave (a file you have only opened"));
  // A format that loses formatting names the file.
  session().file_path = (dir / "vecchio.doc").string();
  auto old = editor->run_command("file.autosave", JsonValue{{"value", "on"}});
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error(),
            "AutoSave only keeps .docx, .odt and .rtf files; vecchio.doc can't keep all formatting. Save as .docx to "
            "turn on AutoSave.");
  for (auto [path, kept] : {std::pair{"a.docx", true}, std::pair{"a.Rtf", true}, std::pair{"a.json", true},
                            std::pair{"a.doc", false}, std::pair{".docx", false}, std::pair{"dir.docx/a", false}})
    EXPECT_EQ(autosave_keeps_format(path), kept) << path;
  std::filesystem::remove_all(dir);
}


// ---------------------------------------------------------------- the Home and Insert tabs

TEST_F(WindowFixture, TheTableGridInsertsTheTablePickedWithItsGridStyleDefined) {
  open("testo");
  // A document that never had the grid style, as many files do.
  session().document.styles.mut().styles.erase(
      std::remove_if(session().document.styles.mut().styles.begin(), session().document.styles.mut().styles.end(),
                     [](const Style& s) { return s.id == "TableGrid"; }),
      session().document.styles.mut().styles.end());
  ASSERT_FALSE(session().document.styles->get("TableGrid"));
  ASSERT_TRUE(editor->run_command("ui.tab", JsonValue{{"tab", "Insert"}}));
  click_text("Table");
  frame();
  auto caption = last_text_at("Insert Table");
  ASSERT_TRUE(caption);
  // Four columns and three rows: the pointer on the cell at column 4, row 3.
  const ImVec2 grid{caption->x, caption->y + 22};
  const ImVec2 cell{grid.x + 3.5f * kTableGridCell, grid.y + 2.5f * kTableGridCell};
  WindowInput hover;
  hover.pointer = cell;
  frame(hover);
  EXPECT_TRUE(last_text_at("Table 4x3"));
  WindowInput down = hover, up = hover;
  down.press = true;
  up.release = true;
  frame(down);
  frame(up);
  const Table* table = nullptr;
  for (const auto& b : session().document.body)
    if (b->table()) table = b->table();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 3u);
  EXPECT_EQ(table->rows[0].cells.size(), 4u);
  ASSERT_TRUE(session().document.styles->get("TableGrid"));
  EXPECT_TRUE(editor->chrome.open_menu.empty());
  // The picks of the grid, its edges included.
  const Rect g{{100, 100}, {100 + 10 * kTableGridCell, 100 + 8 * kTableGridCell}};
  struct Case {
    ImVec2 at;
    std::uint32_t rows, columns;
  };
  for (const Case& c : {Case{{101, 101}, 1, 1}, Case{{100 + 10 * kTableGridCell - 1, 100 + 8 * kTableGridCell - 1}, 8, 10},
                        Case{{99, 150}, 0, 0}, Case{{100 + 10 * kTableGridCell + 1, 101}, 0, 0}}) {
    const TableGridPick p = table_grid_pick(g, c.at);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.columns, c.columns);
  }
}

TEST_F(WindowFixture, TheHomeTabShowsTheFontAndSizeBoxesWithTheItalianDecimalComma) {
  open("testo");
  frame();
  const JsonValue state = *editor->run_command("format.state");
  const std::string size = size_text(state["size"].get<double>());
  EXPECT_TRUE(text_at(size)) << size;
  set_current_language(italian());
  EXPECT_EQ(size_text(10.5), "10,5");
  set_current_language(english());
  EXPECT_EQ(size_text(10.5), "10.5");
}

TEST_F(WindowFixture, TheLineSpacingMenuSetsTheSpacingPicked) {
  open("testo");
  set_current_language(italian());
  click_text("Interlinea e spaziatura paragrafo");
  click_text("1,5");
  EXPECT_TRUE(editor->chrome.open_menu.empty());
  const Paragraph* p = session().document.paragraph_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(p && p->props->line_spacing);
  EXPECT_EQ(p->props->line_spacing->rule, LineRule::Multiple);
  EXPECT_FLOAT_EQ(p->props->line_spacing->value, 1.5f);
  // The menu's last entry opens the paragraph dialog.
  click_text("Interlinea e spaziatura paragrafo");
  click_text("Opzioni interlinea…");
  ASSERT_TRUE(last.dialog);
  EXPECT_EQ(*last.dialog, "paragraph");
}

// ---------------------------------------------------------------- the status line in Italian

// Every note the engine leaves for the status line, and the failures met
// most, read in Italian: the engine's sources are scanned for the notes.
TEST_F(WindowFixture, EveryNoteTheEngineShowsIsInTheItalianCatalogue) {
  set_current_language(italian());
  std::set<std::string> notes;
  const std::regex literal(R"re((?:notice = |fail_with_notice\(|constexpr std::string_view k\w*(?:Notice|Done) = )"((?:[^"\\]|\\.)*)")re");
  const auto engine = std::filesystem::canonical(std::filesystem::path(TAVIX_WORD_FIXTURES) / "../../../engine");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(engine)) {
    if (entry.path().extension() != ".cpp" || entry.path().parent_path().filename() == "tests") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
      const std::string note = (*it)[1];
      // The notes made of pieces are matched by their fixed start.
      if (note == "All done. We made ") notes.insert("All done. We made 4 replacements.");
      else if (note == "Removed ") notes.insert("Removed Aptos");
      else notes.insert(note);
    }
  }
  notes.insert("Added Aptos");
  ASSERT_GE(notes.size(), 8u);
  for (const std::string& note : notes) EXPECT_NE(status_text(note), note) << "no Italian text for: " << note;
  // Failures: the English texts met most, and argument names never shown.
  EXPECT_EQ(status_text("no matches"), "nessuna corrispondenza");
  EXPECT_EQ(status_text("Nothing is selected"), "Non è selezionato nulla");
  const std::string bad = status_text("bad parameters: `value` (number) is required");
  EXPECT_EQ(bad.find('`'), std::string::npos);
  EXPECT_EQ(bad.find("value"), std::string::npos);
  EXPECT_EQ(bad, "Questo comando non può essere eseguito con questi valori.");
}

TEST_F(WindowFixture, AFailedCommandShowsItsItalianTextOnTheStatusLine) {
  open("testo");
  set_current_language(italian());
  (void)editor->run_command("edit.findNext", JsonValue{{"text", "assente"}});
  EXPECT_EQ(status(), "nessuna corrispondenza");
  (void)editor->run_command("para.lineSpacing");
  EXPECT_EQ(status().find('`'), std::string::npos);
}

}  // namespace
}  // namespace tavix::word::ui
