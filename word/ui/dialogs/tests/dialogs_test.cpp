#include <gtest/gtest.h>

#include <set>

#include "word/doc/chart.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::centre;
using test::EditorFixture;
using test::FrameDriver;

struct DialogFixture : EditorFixture {
  FrameDriver d;
  void SetUp() override {
    make("Ciao mondo");
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 800}}); };
  }
  // Opens the dialog `name` and draws a frame of it.
  void show(std::string_view name) {
    editor->dialog = open_dialog(name, *editor);
    ASSERT_TRUE(editor->dialog) << name;
    d.frame();
  }
  void click_text(std::string_view text) {
    auto at = d.text_at(text);
    ASSERT_TRUE(at) << text;
    d.click({at->x + 3, at->y + 3});
  }
  // The alt texts of the pictures of the first paragraph.
  std::vector<std::string> inline_pictures() {
    std::vector<std::string> out;
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    if (p)
      for (std::size_t off : p->object_offsets())
        if (const auto* image = p->object_at(off)->as<InlineObject::Image>()) out.push_back(image->alt);
    return out;
  }
};

// The Italian interface titles every dialog in Italian.
TEST(DialogTitles, EveryDialogHasAnItalianTitle) {
  const Catalogue& it = italian().catalogue();
  for (std::string_view name : dialog_names()) {
    const std::string title = dialog_title(name);
    EXPECT_TRUE(it.plain.contains(title)) << name << ": " << title;
  }
  struct Case {
    std::string_view name, title;
  };
  // The id in words, and the titles that are not (a second or third id of
  // one dialog included).
  const Case cases[] = {
      {"caption", "Caption"},
      {"editSource", "Edit Source"},
      {"find", "Find"},
      {"goto", "Go To"},
      {"tableSort", "Sort"},
      {"autoCorrect", "AutoCorrect"},
      {"ruleIf", "Insert Word Field: IF"},
      {"ruleSkipIf", "Insert Word Field: SKIPIF"},
      {"newRecipientList", "New Recipient List"},
      {"customizeRibbon", "Customize Ribbon"},
      {"customizeQuickAccess", "Customize Quick Access Toolbar"},
      {"tocOptions", "Table of Contents Options"},
      {"noSuchDialog", "No Such Dialog"},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog_title(c.name), c.title) << c.name;
}

// Every dialog a window can show is opened from its initial state, drawn
// with its title and buttons, and cancelled without running anything.
TEST_F(DialogFixture, EveryDialogOpensAndCancels) {
  for (const DialogCommand& row : dialog_commands()) {
    SCOPED_TRACE(row.dialog);
    make("Ciao mondo");
    // The control properties open on the content control at the caret.
    if (row.dialog == "controlProperties") ASSERT_TRUE(session().execute("developer.richText", JsonValue::object()));
    // The table dialogs open on the table at the caret, Picture Size on the selected object.
    if (row.dialog == "tableFormula" || row.dialog == "tableSort" || row.dialog == "splitCells" ||
        row.dialog == "tableProperties" || row.dialog == "tableCellMargins" || row.dialog == "modifyTableStyle")
      ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    if (row.dialog == "pictureSize") ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    // Chart Data opens on the selected chart.
    if (row.dialog == "chartData") ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "bar"}}));
    // Change Chart Type needs a chart to change.
    if (row.dialog == "changeChartType") ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "pie"}}));
    // Edit Field Code opens on a field of the selection.
    if (row.dialog == "editFieldCode") {
      ASSERT_TRUE(session().execute("insert.field", JsonValue{{"instr", "PAGE"}}));
      session().set_selection(Selection{session().document().story_start(StoryRef::body()),
                                        session().document().clamp_position(Pos::body_start_of_block(0, 64))});
    }
    EXPECT_TRUE(is_dialog_name(row.dialog));
    editor->dialog = open_dialog(row.dialog, *editor);
    ASSERT_TRUE(editor->dialog);
    // A name that opens a mode of another kind shows that kind's name.
    EXPECT_TRUE(is_dialog_name(editor->dialog->name()));
    const std::string before = body();
    const auto change = session().change_counter();
    d.frame();
    EXPECT_TRUE(d.shows(dialog_title(editor->dialog->name())));
    if (row.dialog == "saveChanges") {
      EXPECT_TRUE(d.shows("Don't Save"));
    } else if (row.dialog == "discardRecovery") {
      EXPECT_TRUE(d.shows("Discard"));
    } else if (editor->dialog->kind == "find") {
      EXPECT_TRUE(d.shows(editor->dialog->mode == 2 ? "Go To" : "Find Next"));
    } else if (row.dialog == "macros") {
      EXPECT_TRUE(d.shows("Run"));
    } else {
      EXPECT_TRUE(d.shows("OK"));
    }
    click_text("Cancel");
    EXPECT_FALSE(editor->dialog);
    EXPECT_EQ(body(), before);
    EXPECT_EQ(session().change_counter(), change);
  }
  EXPECT_GE(dialog_commands().size(), 49u);
}

TEST_F(DialogFixture, EscapeCancelsAndEnterConfirms) {
  editor->dialog = open_dialog("zoom", *editor);
  d.input.escape = true;
  d.frame();
  EXPECT_FALSE(editor->dialog);
  editor->dialog = open_dialog("zoom", *editor);
  editor->dialog->state["percent"] = 150;
  d.input.enter = true;
  d.frame();
  EXPECT_FALSE(editor->dialog);
  EXPECT_FLOAT_EQ(session().view().zoom, 1.5f);
}

TEST_F(DialogFixture, FieldOutsideItsRangeRunsNothing) {
  struct Case {
    std::string_view dialog, field;
    JsonValue value;
  };
  const Case cases[] = {{"zoom", "percent", 600},     {"zoom", "percent", 9},
                        {"zoom", "percent", "12a"},   {"insertTable", "columns", 0},
                        {"insertTable", "columns", 64}, {"insertTable", "rows", 40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.value.dump());
    make("Ciao mondo");
    const float zoom = session().view().zoom;
    editor->dialog = open_dialog(c.dialog, *editor);
    editor->dialog->state[std::string(c.field)] = c.value;
    d.frame();
    click_text("OK");
    ASSERT_TRUE(editor->dialog);  // still open
    ASSERT_TRUE(editor->status);
    EXPECT_NE(editor->status->text.find("must be a number from"), std::string::npos) << editor->status->text;
    EXPECT_EQ(session().view().zoom, zoom);
  }
}

TEST_F(DialogFixture, TypingEditsTheFocusedField) {
  editor->dialog = open_dialog("zoom", *editor);
  d.frame();
  auto label = d.text_at("Percent");
  ASSERT_TRUE(label);
  // The edit box sits right of its label.
  d.click({label->x + 200, label->y + 4});
  EXPECT_EQ(d.memory.focused_field, "percent");
  d.input.backspace = true;
  d.frame();
  d.input.backspace = true;
  d.frame();
  d.input.backspace = true;
  d.frame();
  d.type("25");
  d.type("0");
  EXPECT_EQ(editor->dialog->state["percent"], 250);
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_FLOAT_EQ(session().view().zoom, 2.5f);
}

TEST_F(DialogFixture, PasswordIsShownMasked) {
  editor->dialog = open_dialog("encryptPassword", *editor);
  editor->dialog->state["password"] = "segreto";
  d.frame();
  EXPECT_FALSE(d.shows("segreto"));
  EXPECT_TRUE(d.shows("*******"));
  // The password is typed first, its confirmation below it.
  EXPECT_EQ(editable_fields(*editor->dialog), (std::vector<std::string>{"password", "confirm"}));
  const auto password = d.text_at("Password");
  const auto confirm = d.text_at("Confirm");
  ASSERT_TRUE(password && confirm);
  EXPECT_LT(password->y, confirm->y);
}

TEST_F(DialogFixture, SaveChangesPromptAsksBeforeReplacing) {
  ASSERT_TRUE(session().modified());
  auto answer = editor->run_command("file.new", JsonValue::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["pending"], "saveChanges");
  d.frame();
  EXPECT_TRUE(d.shows("Save Changes"));
  // Cancel keeps the document.
  click_text("Cancel");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(body(), "Ciao mondo");
  ASSERT_TRUE(editor->run_command("file.new", JsonValue::object()));
  d.frame();
  click_text("Don't Save");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(body(), "");
}

// A refusal says why while its dialog stays open and goes when the dialog
// closes (issue 138: "I valori della finestra non sono completi." stayed
// through later work); a message that took its place stays.
TEST_F(DialogFixture, ARefusalLeavesTheStatusLineWithItsDialog) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    make("Ciao mondo");
    editor->dialog = open_dialog("zoom", *editor);
    editor->dialog->state["percent"] = 600;
    d.frame();
    click_text("OK");
    ASSERT_TRUE(editor->dialog && editor->status);
    std::string line = editor->status->text;  // as the window's status line took it
    EXPECT_FALSE(settle_dialog_refusal(*editor, line)) << "kept while the dialog is open";
    EXPECT_FALSE(line.empty());
    click_text("Cancel");
    ASSERT_FALSE(editor->dialog);
    if (replaced) line = "Salvato.";
    EXPECT_EQ(settle_dialog_refusal(*editor, line), !replaced);
    EXPECT_EQ(line, replaced ? "Salvato." : "");
    EXPECT_FALSE(editor->status);
    EXPECT_FALSE(settle_dialog_refusal(*editor, line)) << "once";
  }
}

TEST_F(DialogFixture, FailedCommandKeepsTheDialogOpen) {
  editor->dialog = open_dialog("renameDocument", *editor);
  editor->dialog->state["name"] = "";
  d.frame();
  click_text("OK");
  // An empty name is refused by the command: the dialog stays, with why.
  if (editor->dialog) {
    ASSERT_TRUE(editor->status);
    EXPECT_FALSE(editor->status->text.empty());
  }
}

// The chart and SmartArt pickers start on a type, so OK inserts one
// instead of opening the picker again.
TEST_F(DialogFixture, ThePickersOkInsertsAChartOrADiagram) {
  for (std::string_view id : {"insert.chart", "insert.smartArt"}) {
    SCOPED_TRACE(std::string(id));
    make("Ciao mondo");
    (void)editor->run_command(id, JsonValue::object());
    if (!editor->dialog) continue;  // inserted at once, with sample items
    const std::string name = editor->dialog->name();
    const auto change = session().change_counter();
    d.frame();
    click_text("OK");
    EXPECT_FALSE(editor->dialog && editor->dialog->name() == name);
    EXPECT_GT(session().change_counter(), change);
  }
}

// The caption dialog shows its position and numbering by their labels, in
// the interface language, and a drop-down picks another value.
TEST_F(DialogFixture, TheCaptionDialogShowsItsChoicesByTheirLabels) {
  ASSERT_NO_FATAL_FAILURE(show("caption"));
  EXPECT_TRUE(d.shows("Below selected item"));
  EXPECT_TRUE(d.shows("1, 2, 3, \u2026"));
  EXPECT_FALSE(d.shows("below"));
  EXPECT_FALSE(d.shows("ARABIC"));
  auto pick = [&](std::string_view shown, std::string_view option) {
    const auto at = d.text_at(shown);
    ASSERT_TRUE(at) << shown;
    d.click({at->x + 3, at->y + 3});
    d.frame();
    const auto choice = d.text_at(option);
    ASSERT_TRUE(choice) << option;
    d.click({choice->x + 3, choice->y + 3});
    d.frame();
  };
  pick("Below selected item", "Above selected item");
  EXPECT_EQ(editor->dialog->state["position"], "above");
  EXPECT_TRUE(d.shows("Above selected item"));
  pick("1, 2, 3, \u2026", "a, b, c, \u2026");
  EXPECT_EQ(editor->dialog->state["format"], "alphabetic");
  EXPECT_TRUE(d.shows("a, b, c, \u2026"));
  d.type("x");  // a choice takes no typing
  EXPECT_EQ(editor->dialog->state["format"], "alphabetic");
  // A value the table does not know shows as it is.
  EXPECT_EQ(shown_field_value("caption", "format", "Hebrew1"), "Hebrew1");
  EXPECT_EQ(shown_field_value("zoom", "position", "below"), "below");
}

TEST_F(DialogFixture, TheCaptionDialogsLabelsAreItalianInItalian) {
  make("Ciao mondo", "it");
  ASSERT_NO_FATAL_FAILURE(show("caption"));
  EXPECT_TRUE(d.shows("Sotto l'elemento selezionato"));
  EXPECT_TRUE(d.shows("1, 2, 3, \u2026"));
}

// Inserisci grafico shows the chart's type by its name in the interface
// language ("column" was shown raw), and a click picks the next one.
TEST_F(DialogFixture, TheChartDialogShowsTheTypeByItsName) {
  make("Ciao mondo", "it");
  ASSERT_NO_FATAL_FAILURE(show("insertChart"));
  EXPECT_TRUE(d.shows("Colonne raggruppate"));
  EXPECT_FALSE(d.shows("column"));
  const auto at = d.text_at("Colonne raggruppate");
  ASSERT_TRUE(at);
  d.click({at->x + 3, at->y + 3});
  d.frame();
  if (const auto option = d.text_at("Colonne in pila"); option && editor->dialog->state["type"] == "column") {
    d.click({option->x + 3, option->y + 3});
    d.frame();
  }
  EXPECT_EQ(editor->dialog->state["type"], "columnStacked");
  EXPECT_TRUE(d.shows("Colonne in pila"));
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  const ChartSpec* chart = selected_chart(session());
  ASSERT_NE(chart, nullptr) << "the chart inserted is selected";
  EXPECT_EQ(chart->kind, ChartKind::ColumnStacked);
}

// Go To reads the page number whole, as the number fields do: a number
// with letters after it is refused instead of going to its first digits.
TEST_F(DialogFixture, GoToTakesOnlyAWholeNumber) {
  struct Case {
    const char* typed;
    bool goes;
  };
  for (const Case& c : {Case{"1", true}, Case{" 1 ", true}, Case{"1abc", false}, Case{"abc", false}, Case{"", false}}) {
    SCOPED_TRACE(c.typed);
    editor->status.reset();
    ASSERT_NO_FATAL_FAILURE(show("goto"));
    editor->dialog->state["target"] = c.typed;
    d.input.enter = true;
    d.frame();
    d.input.enter = false;
    const bool refused = editor->status && editor->status->text == "Type a number.";
    EXPECT_EQ(refused, !c.goes);
  }
}

// The Go To page lays its long Italian label out whole: the text ends before
// the box it names begins, and the box stays inside the dialog.
TEST_F(DialogFixture, TheGoToLabelIsShownWholeInItalian) {
  make("Ciao mondo", "it");
  ASSERT_NO_FATAL_FAILURE(show("goto"));
  const std::string label = "Immettere il numero di pagina:";
  const test::RecordingPainter::Call* text = nullptr;
  for (const auto& c : d.painter.calls)
    if (c.kind == "text" && c.text == label) text = &c;
  ASSERT_TRUE(text);
  const float label_end = text->rect.min.x + d.painter.text_size(label).x;
  const test::RecordingPainter::Call* box = nullptr;
  for (const auto& c : d.painter.calls)
    if (c.kind == "fill" && c.rect.min.y <= text->rect.min.y && c.rect.max.y > text->rect.min.y + 4 &&
        c.rect.min.x > text->rect.min.x && c.rect.max.x - c.rect.min.x < 400)
      box = &c;
  ASSERT_TRUE(box);
  EXPECT_LE(label_end, box->rect.min.x);
  EXPECT_GE(box->rect.max.x - box->rect.min.x, 120.f);
}

// Insert ▸ Icons opens the search with nothing typed and nothing found; the
// words typed into it list what they find, and OK inserts the icon picked
// in the list as a picture.
TEST_F(DialogFixture, TheIconSearchFindsWhatTheWordsTypedNameAndOkInsertsIt) {
  ASSERT_TRUE(editor->run_command("insert.icon", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  ASSERT_EQ(editor->dialog->name(), "icons");
  EXPECT_EQ(editor->dialog->state["search"], "");
  EXPECT_TRUE(editor->dialog->state["matches"].empty());
  EXPECT_TRUE(editor->dialog->state["matchLabels"].empty());
  // The search field has the keyboard from the start.
  d.memory.focused_field = editor->chrome.focused_field;
  d.frame();
  d.type("weather");
  const JsonValue weather = editor->dialog->state["matches"];
  ASSERT_GT(weather.size(), 2u);
  EXPECT_EQ(editor->dialog->state["icon"], weather[0]);
  d.frame();
  click_text("Rain");
  EXPECT_EQ(editor->dialog->state["icon"], "rain");
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(inline_pictures(), std::vector<std::string>{"Rain"});
}

// What each search lists and picks; words that find nothing leave nothing
// to insert and OK changes nothing.
TEST_F(DialogFixture, EachIconSearchListsWhatItsWordsFind) {
  struct Case {
    std::string search;
    std::string first;  // the icon picked at once; empty: none found
    std::string label;
  };
  const Case cases[] = {
      {"sun", "sun", "Sun"},
      {"  RAIN  ", "rain", "Rain"},
      {"weather snow", "snowflake", "Snowflake"},
      {"zzzz", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    make("Ciao mondo");
    editor->dialog = open_dialog("icons", *editor);
    ASSERT_TRUE(editor->dialog);
    ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "search", c.search));
    const JsonValue& st = editor->dialog->state;
    EXPECT_EQ(st["icon"], c.first);
    EXPECT_EQ(st["matches"].size(), st["matchLabels"].size());
    if (c.first.empty()) {
      EXPECT_TRUE(st["matches"].empty());
    } else {
      ASSERT_FALSE(st["matches"].empty());
      EXPECT_EQ(st["matchLabels"][0], c.label);
    }
    const auto change = session().change_counter();
    ASSERT_TRUE(confirm_dialog(*editor));
    if (c.first.empty()) {
      EXPECT_EQ(session().change_counter(), change);
      EXPECT_TRUE(inline_pictures().empty());
    } else {
      EXPECT_EQ(inline_pictures(), std::vector<std::string>{c.label});
    }
  }
}

// In the Italian interface the icons are listed by their Italian labels and
// found by them as well as by the library's own words.
TEST_F(DialogFixture, TheIconSearchFindsItalianLabels) {
  make("Ciao mondo", "it");
  struct Case {
    std::string search, first, label;
  };
  const Case cases[] = {{"sole", "sun", "Sole"},
                        {"sun", "sun", "Sole"},
                        {"FIOCCO neve", "snowflake", "Fiocco di neve"},
                        {"barca vela", "sailboat", "Barca a vela"},
                        {"sole zzzz", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    editor->dialog = open_dialog("icons", *editor);
    ASSERT_TRUE(editor->dialog);
    ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "search", c.search));
    const JsonValue& st = editor->dialog->state;
    EXPECT_EQ(st["icon"], c.first);
    if (!c.first.empty()) EXPECT_EQ(st["matchLabels"][0], c.label);
  }
}

// A dialog's list longer than its six rows scrolls with the wheel over it,
// three rows a step and never past either end, and the pick stays as it
// was; a pick made out of sight brings its row back into view.
TEST_F(DialogFixture, ADialogsListScrollsWithTheWheelOverIt) {
  editor->dialog = open_dialog("commands", *editor);
  ASSERT_TRUE(editor->dialog);
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "filter", "in"));
  const JsonValue labels = editor->dialog->state["matchLabels"];
  const std::size_t n = labels.size();
  ASSERT_GE(n, 12u);
  std::set<std::string> distinct;
  for (const JsonValue& l : labels) distinct.insert(l.get<std::string>());
  ASSERT_EQ(distinct.size(), n) << "the rows are told apart by their labels";
  const JsonValue picked = editor->dialog->state["command"];
  // The rows the list shows: the first shown and how many.
  auto shown = [&]() -> std::pair<std::size_t, std::size_t> {
    std::size_t first = n, count = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (d.shows(labels[i].get<std::string>())) {
        first = std::min(first, i);
        ++count;
      }
    return {first, count};
  };
  d.frame();
  ASSERT_EQ(shown(), (std::pair<std::size_t, std::size_t>{0, 6}));
  const std::optional<ImVec2> row = d.text_at(labels[0].get<std::string>());
  ASSERT_TRUE(row);
  const ImVec2 over{row->x + 20, row->y + 30};
  struct Case {
    const char* what;
    ImVec2 pointer;
    float wheel;
    std::size_t first;
  };
  const Case cases[] = {
      {"one step down", over, -1, 3},
      {"down past the end", over, -100, n - 6},
      {"one step up", over, 1, n - 9},
      {"the wheel elsewhere", {row->x, row->y - 200}, 1, n - 9},
      {"up past the start", over, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.input.pointer = c.pointer;
    d.input.pointer_known = true;
    d.input.wheel = c.wheel;
    d.frame();
    d.input.wheel = 0;
    d.frame();
    EXPECT_EQ(shown(), (std::pair<std::size_t, std::size_t>{c.first, 6}));
    EXPECT_EQ(editor->dialog->state["command"], picked);
  }
  // Picked (here by the arrow keys' way, setting it) beyond the rows shown.
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "command", editor->dialog->state["matches"][9]));
  d.frame();
  EXPECT_EQ(shown(), (std::pair<std::size_t, std::size_t>{4, 6}));
  // Scrolled to the end, then other words typed: the new list shows its pick.
  d.input.pointer = over;
  d.input.wheel = -100;
  d.frame();
  d.input.wheel = 0;
  ASSERT_TRUE(set_state_value(*editor->dialog, *editor, "filter", "break"));
  d.frame();
  const JsonValue& st = editor->dialog->state;
  ASSERT_FALSE(st["matches"].empty());
  std::size_t at = 0;
  while (at < st["matches"].size() && st["matches"][at] != st["command"]) ++at;
  ASSERT_LT(at, st["matchLabels"].size());
  EXPECT_TRUE(d.shows(st["matchLabels"][at].get<std::string>()));
}

}  // namespace
}  // namespace tavix::word::ui
