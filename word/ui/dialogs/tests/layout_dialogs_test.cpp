/*
 * Checks how the layout dialogs get their starting values from the session and what OK does with
 * them. layout_dialog_state turns the caret, selection and settings into a typed struct, while
 * open_dialog gives the editor a dialog whose fields sit in a JSON state. Tests change that JSON
 * as a user would, then either run it through confirm_dialog and look at the document, or ask
 * plain_dialog_call for the command and its arguments. Document, units and selection must be in
 * place before a dialog is opened, because its starting values come from them.
 */
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/dialogs/detail/mailing_dialogs.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/engine/tests/session_door.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

// The second argument counts just for "other": its first code point is taken, so the section sign
// comes back whole although it is more than one byte in UTF-8, and an empty text gives '-'.
// "paragraph" has no character to return, and names are matched with their case.
TEST(LayoutDialogs, SeparatorCharacter) {
  expect_calls<std::string_view, std::string_view, std::optional<char32_t>>(text_separator_char, {
      {"tab", "", U'\t'},        {"comma", ";", U','},        {"other", ";", U';'},
      {"other", "", U'-'},       {"other", "\u00a7x", U'\u00a7'}, {"paragraph", ";", std::nullopt},
      {"Tab", "", std::nullopt}, {"", "", std::nullopt},
  });
}

// The result is a copy with "off" replaced and the other keys kept. Input that is not an object,
// such as null or an array, is dropped and a new object holding just "off" is returned.
TEST(LayoutDialogs, PositionWithOffset) {
  const JsonValue pos{{"story", "body"}, {"path", JsonValue::array({2, 0})}, {"off", 4}};
  EXPECT_EQ(position_with_offset(pos, 15), (JsonValue{{"story", "body"}, {"path", JsonValue::array({2, 0})}, {"off", 15}}));
  EXPECT_EQ(pos.at("off"), 4);  // the original is left alone
  EXPECT_EQ(position_with_offset(JsonValue(), 3), (JsonValue{{"off", 3}}));
  EXPECT_EQ(position_with_offset(JsonValue::array({1}), 0), (JsonValue{{"off", 0}}));
  // The largest unsigned value would not fit a signed 64-bit number, so the offset has to be
  // stored unsigned.
  EXPECT_EQ(position_with_offset(JsonValue::object(), UINT64_MAX).at("off").get<std::uint64_t>(), UINT64_MAX);
}

// A document with one table of `rows` x `cols` cells after a first
// paragraph; `put` writes a cell's text, `at` puts the caret in a cell.
struct TableDialogs : test::EditorFixture {
  // Path of the table in the body, as insert.table reports it; cell() extends it and the tests
  // look the table up by it after a command.
  IndexPath table;
  // The new paragraph comes first so that "before" stays as block 0, a place outside the table
  // where the first test can put the caret.
  void SetUp() override {
    make("before");
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    const auto made = session().execute("insert.table", JsonValue{{"rows", 3}, {"cols", 3}});
    ASSERT_TRUE(made) << made.error().display();
    for (const auto& i : made->at("table")) table.push_back(i.get<std::uint32_t>());
  }
  // Pushes row, column and then 0 for the cell's first block, and points at the start of its text.
  Pos cell(std::uint32_t row, std::uint32_t col) const {
    return Pos{StoryRef::body(), path_with_pushed(path_with_pushed(path_with_pushed(table, row), col), 0), 0};
  }
  void at(std::uint32_t row, std::uint32_t col) { session().set_selection(Selection::collapsed_at(cell(row, col))); }
  // Leaves the caret in the cell it wrote, so a test calls at() or select() again before reading a
  // dialog's state.
  void put(std::uint32_t row, std::uint32_t col, std::string_view text) {
    at(row, col);
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", std::string(text)}}));
  }
  void select(Pos a, Pos b) {
    ASSERT_TRUE(session().execute("select.range", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(b)}}));
  }
  // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value. A
  // missing state is reported and a default T is returned, so the test can go on without reading
  // an empty optional.
  template <class T>
  T state(std::string_view name) {
    const auto st = layout_dialog_state(name, session());
    EXPECT_TRUE(st.has_value()) << name;
    return st && std::holds_alternative<T>(*st) ? std::get<T>(*st) : T{};
  }
};

TEST_F(TableDialogs, OutsideATableOrWithoutAnObjectNothingOpens) {
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  for (const std::string_view name : {"tableFormula", "tableSort", "splitCells", "pictureSize"}) {
    EXPECT_FALSE(layout_dialog_state(name, session())) << name;
    // Cleared on each pass, so a message left by the previous dialog can't satisfy the check
    // below.
    editor->status.reset();
    EXPECT_FALSE(open_dialog(name, *editor)) << name;
    EXPECT_TRUE(editor->status) << name << ": the status line says why";
  }
  EXPECT_FALSE(layout_dialog_state("manualHyphenation", session())) << "built apart";
  EXPECT_FALSE(layout_dialog_state("font", session()));
}

// Just the neighbouring cell counts, and spaces around its number don't matter. At (1,1) the cell
// above holds "total" and the one to the left " 20 ", giving LEFT; at (1,0) the 10 above gives
// ABOVE. At (1,2) both neighbours are empty, so the formula stays "=" although 20 is two cells to
// the left.
TEST_F(TableDialogs, TheFormulaSumsTheNumbersAboveOrToTheLeft) {
  put(0, 0, "10");
  put(1, 0, " 20 ");
  put(2, 0, "30");
  put(0, 1, "total");
  struct Case {
    std::uint32_t row, col;
    std::string_view want;
  };
  for (const Case& c : {Case{1, 1, "=SUM(LEFT)"}, Case{0, 0, "="}, Case{1, 0, "=SUM(ABOVE)"}, Case{1, 2, "="},
                        Case{0, 2, "="}}) {
    at(c.row, c.col);
    EXPECT_EQ(state<TableFormulaDialog>("tableFormula").formula, c.want) << c.row << "," << c.col;
  }
}

TEST_F(TableDialogs, SortOffersTheFirstRowAndConfirmingSortsByTheChosenColumn) {
  put(0, 0, " Name ");
  put(0, 1, "Age");
  put(1, 0, "Zoe");
  put(2, 0, "Ada");
  at(1, 0);
  const auto st = state<TableSortDialog>("tableSort");
  // Names are trimmed for the list, and a column with an empty first cell keeps its place as "",
  // so positions in the list still match the table's columns.
  EXPECT_EQ(st.columns, (std::vector<std::string>{"Name", "Age", ""}));
  EXPECT_EQ(st.column, 0u);
  EXPECT_FALSE(st.descending);
  EXPECT_FALSE(st.header);

  editor->dialog = open_dialog("tableSort", *editor);
  ASSERT_TRUE(editor->dialog);
  // Without this the first row would be sorted along with the others. The column is left at its
  // starting value, the first.
  editor->dialog->state["header"] = true;
  const auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  const Table* t = session().document().table_at_path(StoryRef::body(), table);
  ASSERT_NE(t, nullptr);
  auto text = [&](std::size_t r) { return t->rows[r].cells[0].blocks[0]->para()->visible_text(); };
  // The spaces are still in the document: trimming affects the list of names, not the cell.
  EXPECT_EQ(text(0), " Name ") << "the header row stays";
  EXPECT_EQ(text(1), "Ada");
  EXPECT_EQ(text(2), "Zoe");
}

TEST_F(TableDialogs, SplitCellsCountsTheSelectedCells) {
  const auto expect_split = [](const char* what, const SplitCellsDialog& d, std::uint32_t columns, std::uint32_t rows,
                               bool merge_first, std::uint32_t grid_end) {
    EXPECT_EQ(d.columns, columns) << what;
    EXPECT_EQ(d.rows, rows) << what;
    EXPECT_EQ(d.merge_first, merge_first) << what;
    EXPECT_EQ(d.grid_end, grid_end) << what;
  };
  at(1, 1);
  auto one = state<SplitCellsDialog>("splitCells");
  // A single cell starts with an offer of two columns in one row. grid_end is the grid column just
  // past the cell, so for column 1 it is 2.
  expect_split("one cell", one, 2, 1, false, 2);
  EXPECT_EQ(one.cell_positions, 1u);

  select(cell(0, 0), cell(1, 2));  // three cells in each of two rows
  auto six = state<SplitCellsDialog>("splitCells");
  // Two rows of three cells give 6 columns and 2 rows, with merging first switched on. grid_end is
  // 1 here, the end of the first selected cell, not of the whole selection.
  expect_split("six cells", six, 6, 2, true, 1);
  EXPECT_EQ(six.cell_positions, 6u);
  EXPECT_EQ(six.initial_columns, 6u);

  // A cell spanning the three grid columns, the caret in it.
  select(cell(0, 0), cell(0, 2));
  ASSERT_TRUE(session().execute("table.merge", JsonValue::object()));
  at(0, 0);
  auto wide = state<SplitCellsDialog>("splitCells");
  // The merged cell counts as one, so columns is back to 2, but it covers grid columns 0 to 2 and
  // grid_end is 3. Unlike the plain single cell, it starts with merge_first on.
  expect_split("a wide cell", wide, 2, 1, true, 3);

  // OK splits the cell as the fields say.
  editor->dialog = open_dialog("splitCells", *editor);
  ASSERT_TRUE(editor->dialog);
  editor->dialog->state["columns"] = 3;
  editor->dialog->state["mergeFirst"] = false;
  const auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  // The merge left one cell in this row, so three cells can come from nothing but the split.
  EXPECT_EQ(session().document().table_at_path(StoryRef::body(), table)->rows[0].cells.size(), 3u);
}

TEST_F(TableDialogs, TextToTableReadsTheSeparatorAndTheGrid) {
  struct Case {
    std::vector<std::string> paragraphs;
    std::string separator;
    std::uint64_t columns, rows;
  };
  // Commas are not taken as a separator here: "a,b" and "c,d" give one column and a row for each
  // paragraph. With tabs, the widest paragraph sets the columns: "a\tb\tc" has three pieces and
  // "d" has one, so the grid is 3 by 2.
  const Case cases[] = {
      {{"a,b", "c,d"}, "paragraph", 1, 2},
      {{"a\tb\tc", "d"}, "tab", 3, 2},
  };
  for (const Case& c : cases) {
    make(c.paragraphs[0]);
    for (std::size_t i = 1; i < c.paragraphs.size(); ++i) {
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", c.paragraphs[i]}}));
    }
    const std::string text = c.paragraphs[0];
    // The selection ends one character into the last paragraph, which is enough for that paragraph
    // to count as a row.
    select(Pos::body_start_of_block(0, 0), Pos::body_start_of_block(std::uint32_t(c.paragraphs.size() - 1), 1));
    const auto st = layout_dialog_state("textToTable", session());
    ASSERT_TRUE(st);
    const auto& d = std::get<TextToTableDialog>(*st);
    EXPECT_EQ(d.separator, c.separator) << text;
    EXPECT_EQ(d.columns, c.columns) << text;
    EXPECT_EQ(d.rows, c.rows) << text;
    EXPECT_EQ(d.other, "-");
    EXPECT_EQ(d.autofit, "initial");
    EXPECT_EQ(d.column_width, "Auto");
  }
  // OK makes the table the dialog shows.
  editor->dialog = open_dialog("textToTable", *editor);
  ASSERT_TRUE(editor->dialog);
  const auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  // The table takes the place of the converted paragraphs, so it is found at block 0.
  const Table* t = session().document().table_at_path(StoryRef::body(), path_single(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows.size(), 2u);
  EXPECT_EQ(t->rows[0].cells.size(), 3u);
}

// Lengths in the interface's unit, and OK hands the command points.
using LayoutDialogFixture = test::EditorFixture;

TEST_F(LayoutDialogFixture, LineNumbersAndHyphenationInTheUnitAndBack) {
  make("Riga");
  Session& s = session();
  // Lengths are converted when the state is read, so the unit has to be set before each read.
  s.state().options.units = MeasureUnits::inches;
  const auto none = std::get<LineNumbersDialog>(*layout_dialog_state("lineNumbers", s));
  // The values stand for restart, enabled, start, count by, distance and automatic distance. With
  // numbering off, the dialog still offers a quarter of an inch.
  EXPECT_EQ(none, (LineNumbersDialog{"restartPage", false, 1, 1, 0.25f, true}));

  s.state().options.units = MeasureUnits::centimeters;
  editor->dialog = open_dialog("lineNumbers", *editor);
  ASSERT_TRUE(editor->dialog);
  JsonValue& fields = editor->dialog->state;
  fields["enabled"] = true;
  fields["restart"] = "restartSection";
  fields["start"] = 5;
  fields["countBy"] = 2;
  fields["distance"] = 1.27;  // half an inch
  fields["distanceAuto"] = false;
  auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  const auto& numbering = s.caret_section_props().line_numbers;
  ASSERT_TRUE(numbering);
  EXPECT_EQ(numbering->restart, LineNumberRestart::Section);
  EXPECT_EQ(numbering->start, 5u);
  EXPECT_EQ(numbering->count_by, 2u);
  // 1.27 cm is half an inch, and at 72 points to the inch the section stores 36. Reading the state
  // back in centimeters gives 1.27 again.
  EXPECT_NEAR(numbering->distance, 36, 0.01);
  const auto back = std::get<LineNumbersDialog>(*layout_dialog_state("lineNumbers", s));
  EXPECT_EQ(back, (LineNumbersDialog{"restartSection", true, 5, 2, 1.27f, false}));

  // Written straight into the settings, in points, so the read is checked without going through
  // the dialog first: 36 points show as 0.5 inch.
  s.state().document.settings.hyphenation_zone = 36;
  s.state().document.settings.consecutive_hyphen_limit = 3;
  s.state().options.units = MeasureUnits::inches;
  EXPECT_EQ(std::get<HyphenationDialog>(*layout_dialog_state("hyphenation", s)),
            (HyphenationDialog{false, true, 0.5f, 3}));
  editor->dialog = open_dialog("hyphenation", *editor);
  ASSERT_TRUE(editor->dialog);
  editor->dialog->state["auto"] = true;
  editor->dialog->state["zone"] = 0.25;
  answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(s.document().settings.auto_hyphenation);
  // 0.25 inch goes back as 18 points. The limit of 3 was not edited, and OK must hand it back
  // unchanged.
  EXPECT_NEAR(s.document().settings.hyphenation_zone, 18, 0.01);
  EXPECT_EQ(s.document().settings.consecutive_hyphen_limit, 3u);
}

// Carriage returns must not reach the label text, whether alone or before a line feed, and the
// spaces at both ends are trimmed: the text starts with the A of Ada and ends with the o of
// Torino.
TEST_F(LayoutDialogFixture, LabelsTakeTheSelectedTextWithLineFeeds) {
  make("  Ada Byron\r\nVia Roma 1\rTorino  ");
  Session& s = session();
  EXPECT_EQ(labels_dialog_state(s).text, "") << "a caret: no text";
  ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  const LabelsDialog d = labels_dialog_state(s);
  EXPECT_EQ(d.text.find('\r'), std::string::npos) << d.text;
  EXPECT_EQ(d.text.front(), 'A');
  EXPECT_EQ(d.text.back(), 'o');
  EXPECT_EQ(d.product, "letter-3x10");
  EXPECT_EQ(d.row, 1u);
  EXPECT_EQ(d.col, 1u);
  EXPECT_FALSE(d.single);
  EXPECT_FALSE(d.from_recipients);
}

// No selection is made after the insert, so the dialog finds the new shape by the selection
// insert.shape leaves behind. A shape is not a picture, so both picture and original are false.
TEST_F(LayoutDialogFixture, PictureSizeStartsFromTheSelectedShape) {
  make("x");
  Session& s = session();
  ASSERT_TRUE(s.execute("insert.shape", JsonValue{{"kind", "rectangle"}, {"width", 120}, {"height", 60}}));
  const auto st = layout_dialog_state("pictureSize", s);
  ASSERT_TRUE(st);
  const auto& d = std::get<PictureSizeDialog>(*st);
  EXPECT_FLOAT_EQ(d.width, 120);
  EXPECT_FLOAT_EQ(d.height, 60);
  EXPECT_FLOAT_EQ(d.initial_width, 120);
  EXPECT_FALSE(d.picture);
  EXPECT_FALSE(d.original);
}

// OK reads each field back under the key the dialog's state was written
// under: every field changed, the call carries each change.
TEST_F(LayoutDialogFixture, OkSendsEveryFieldTheStateHolds) {
  struct Case {
    const char* dialog;
    bool in_table;
    JsonValue changes;
    const char* command;
    JsonValue args;
  };
  // Inches go out as points: 0.5 gives 36, 0.25 gives 18 and 1.0 gives 72. Some keys change name
  // on the way, such as "other" to "char" and "columnWidth" to "width". "enabled" and
  // "distanceAuto" have no argument of their own: when numbering is on, the restart mode goes out
  // as "value", and the distance is sent because automatic is off.
  const Case cases[] = {
      {"lineNumbers", false,
       {{"enabled", true}, {"restart", "continuous"}, {"start", 3}, {"countBy", 5}, {"distance", 0.5}, {"distanceAuto", false}},
       "layout.lineNumbers",
       {{"value", "continuous"}, {"start", 3.0}, {"countBy", 5.0}, {"distance", 36.0}}},
      {"hyphenation", false, {{"auto", true}, {"caps", false}, {"zone", 0.25}, {"limit", 2}}, "layout.hyphenation",
       {{"value", true}, {"caps", false}, {"zone", 18.0}, {"limit", 2.0}}},
      {"tableSort", true, {{"column", 2}, {"descending", true}, {"header", true}}, "table.sort",
       {{"column", 1.0}, {"descending", true}, {"header", true}}},
      {"splitCells", true, {{"columns", 3}, {"rows", 2}, {"mergeFirst", true}}, "table.split",
       {{"columns", 3.0}, {"rows", 2.0}, {"mergeFirst", true}}},
      {"textToTable", false, {{"separator", "other"}, {"other", ";"}, {"columns", 4}, {"columnWidth", 1.0}, {"autofit", "window"}},
       "table.fromText",
       {{"separator", "other"}, {"char", ";"}, {"columns", 4.0}, {"width", 72.0}, {"autofit", "window"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    make("a b c");
    // Set on each pass, after make, because the expected points assume the fields are in inches.
    session().state().options.units = MeasureUnits::inches;
    if (c.in_table) ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 3}}));
    editor->dialog = open_dialog(c.dialog, *editor);
    ASSERT_TRUE(editor->dialog);
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
      // Assigning to an unknown key could just add it to the state, so a key that the dialog
      // doesn't hold is caught here by name.
      ASSERT_TRUE(editor->dialog->state.contains(it.key())) << it.key();
      editor->dialog->state[it.key()] = *it;
    }
    // Gives the command and arguments without confirming the dialog, so they can be compared
    // directly.
    const std::optional<DialogCall> call = plain_dialog_call(*editor->dialog, session());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, c.command);
    EXPECT_EQ(call->args, c.args);
  }
}

}  // namespace
}  // namespace tavix::word::ui
