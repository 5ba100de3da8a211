/*
 * Runs table sorting and the conversions between text and table through Session::execute, then
 * compares the resulting rows or body blocks. A session test loads a small document, writes the
 * caret or selection straight into the session state, executes a command with JSON arguments and
 * reads the document back through the fixture's helpers. A table loaded by the fixture is body
 * block 1, while one converted from the first paragraph is block 0, hence the explicit paths. The
 * last test calls the row splitter directly, without a session.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

// A table shows up as one "<table>" entry, so a single comparison checks the order, the number and
// the kind of the body's blocks.
std::vector<std::string> body_texts(const Session& s) {
  std::vector<std::string> out;
  for (const SharedBlock& b : s.document().body) out.push_back(b->para() ? b->para()->text : std::string("<table>"));
  return out;
}

// The column index isn't checked against the row, so a test with a short row has to read a column
// which that row still has.
std::vector<std::string> sorted_column(const Session& s, std::size_t column = 0) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < table(s).rows.size(); ++r) out.push_back(cell_texts_of(table(s).rows[r].cells[column]));
  return out;
}

// Numbers sort before texts, and descending turns the groups round too: 2, b, 1, a becomes b, a,
// 2, 1. Spaces at the ends don't count, so " x" and "x " tie and keep their document order in both
// directions. "(40)" ranks as -40 and "$1,250.00" as 1250, which puts 3 between them.
TEST(TableSort, KeysAndOrder) {
  struct Case {
    std::vector<std::string> cells;
    std::string_view args;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {{"10", "9", "100"}, "{}", {"9", "10", "100"}},
      {{"2", "b", "1", "a"}, "{}", {"1", "2", "a", "b"}},
      {{"2", "b", "1", "a"}, R"({"descending": true})", {"b", "a", "2", "1"}},
      {{" x", "y", "x "}, "{}", {" x", "x ", "y"}},
      {{" x", "y", "x "}, R"({"descending": true})", {"y", " x", "x "}},
      {{"(40)", "$1,250.00", "3"}, "{}", {"(40)", "3", "$1,250.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells.front() + " " + std::string(c.args));
    Session s;
    load_table(s, static_cast<std::uint32_t>(c.cells.size()), 2);
    for (std::size_t r = 0; r < c.cells.size(); ++r) set_cell_text(s, static_cast<std::uint32_t>(r), 0, c.cells[r]);
    caret(s, 0, 0);
    ASSERT_TRUE(s.execute("table.sort", J(c.args)));
    EXPECT_EQ(sorted_column(s), c.want);
  }
}

// Column 1 holds "Name", "b" and nothing. By default the header row r0 stays on top and the
// missing cell sorts first: r0, r2, r1. With header false r0 takes part, and "b" comes before
// "Name", so the order isn't by character code.
TEST(TableSort, HeaderRowsAndShortRows) {
  Session s;
  load_table(s, 3, 2);
  set_cell_text(s, 0, 1, "Name");
  set_cell_text(s, 1, 1, "b");
  table_mut(s).rows[2].cells.pop_back();  // no cell at column 1: the empty text
  table_mut(s).rows[0].props.header = true;
  caret(s, 1, 0);
  ASSERT_TRUE(s.execute("table.sort", J(R"({"column": 1})")));
  // Column 0 still holds the fixture's names, which tell where each original row went.
  EXPECT_EQ(sorted_column(s), (std::vector<std::string>{"r0c0", "r2c0", "r1c0"}));
  ASSERT_TRUE(s.execute("table.sort", J(R"({"column": 1, "header": false})")));
  EXPECT_EQ(sorted_column(s), (std::vector<std::string>{"r2c0", "r1c0", "r0c0"}));
}

TEST(TableSort, DecimalCommaDependsOnTheCellsLanguage) {
  for (const bool italian : {true, false}) {
    SCOPED_TRACE(italian);
    Session s;
    load_table(s, 2, 1);
    set_cell_text(s, 0, 0, "2,5");
    set_cell_text(s, 1, 0, "10");
    if (italian) {
      for (std::uint32_t r = 0; r < 2; ++r) {
        // The path reads body block 1, row r, cell 0, paragraph 0. The language goes on the run,
        // so it has to be set after set_cell_text, which replaces the paragraph.
        Paragraph* p = *s.state().document.paragraph_at_or_err(StoryRef::body(), {1, r, 0, 0});
        p->runs.front().props.mut().lang = "it-IT";
      }
    }
    caret(s, 0, 0);
    ASSERT_TRUE(s.execute("table.sort", J("{}")));
    // As numbers 2.5 < 10; as texts "10" < "2,5".
    EXPECT_EQ(sorted_column(s).front(), italian ? "2,5" : "10");
  }
}

// With "paragraph" each cell becomes a paragraph of its own, otherwise each row does. An unknown
// name falls back to tabs here, whereas table.fromText refuses one.
TEST(TableToText, Separators) {
  struct Case {
    std::string_view args;
    std::vector<std::string> paragraphs;
  };
  const std::vector<Case> cases = {
      {"{}", {"a\tb", "c\td"}},
      {R"({"separator": "comma"})", {"a,b", "c,d"}},
      {R"({"separator": "paragraph"})", {"a", "b", "c", "d"}},
      {R"({"separator": "semicolon"})", {"a\tb", "c\td"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_table(s, 2, 2);
    set_cell_text(s, 0, 0, "a");
    set_cell_text(s, 0, 1, "b");
    set_cell_text(s, 1, 0, "c");
    set_cell_text(s, 1, 1, "d");
    caret(s, 1, 1);
    ASSERT_TRUE(s.execute("table.toText", J(c.args)));
    std::vector<std::string> want{"before"};
    want.insert(want.end(), c.paragraphs.begin(), c.paragraphs.end());
    want.push_back("after");
    EXPECT_EQ(body_texts(s), want);
    // The caret was in the last cell, yet it ends at the start of the first paragraph made from
    // the table.
    EXPECT_EQ(s.selection().focus, (Pos{StoryRef::body(), {1}, 0}));
  }
}

// Only the paragraphs that meet at a cell boundary are joined: "y" ends the first cell and "z"
// fills the second, giving "y\tz", while "x" stays alone. The nested table leaves no block in the
// body.
TEST(TableToText, CellsWithSeveralParagraphsAndNestedTables) {
  Session s;
  load_table(s, 1, 2);
  Cell& c = table_mut(s).rows[0].cells[0];
  c.blocks = BlockList{Block::shared(Paragraph::from_text("x", CharProps{})),
                       Block::shared(Table::new_grid(1, 1, 50)),
                       Block::shared(Paragraph::from_text("y", CharProps{}))};
  set_cell_text(s, 0, 1, "z");
  caret(s, 0, 1);
  ASSERT_TRUE(s.execute("table.toText", J("{}")));
  EXPECT_EQ(body_texts(s), (std::vector<std::string>{"before", "x", "y\tz", "after"}));
}

// Without `columns` the widest line sets the count, and shorter rows are filled with empty cells,
// seen as a trailing comma. With two columns, a, b, c wraps to "a,b" and "c,", and the next
// paragraph still starts a new row. Of "|;" only the first character separates.
TEST(TableFromText, Conversions) {
  struct Case {
    std::string text;
    std::string_view args;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"a\tb\tc\nd\te", "{}", {"a,b,c", "d,e,"}},
      {"a\tb\tc\nd\te", R"({"columns": 2})", {"a,b", "c,", "d,e"}},
      {"1\n2\n3\n4\n5", R"({"separator": "paragraph"})", {"1", "2", "3", "4", "5"}},
      {"1\n2\n3\n4\n5", R"({"separator": "paragraph", "columns": 2})", {"1,2", "3,4", "5,"}},
      {"a|b;c", R"({"separator": "other", "char": "|;"})", {"a,b;c"}},
      {"", "{}", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::string(c.args));
    Session s;
    s.load_document(Document::from_plain_text(c.text + "\nend"));
    // The added "end" paragraph stays outside the selection. Two lines of text give three blocks,
    // so last is 3 - 2 = 1.
    const std::uint32_t last = static_cast<std::uint32_t>(s.document().body.size() - 2);
    // Both ends sit at offset 0, yet the last paragraph is converted whole. For a text of one line
    // this is just a caret.
    s.state().selection = Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {last}, 0}};
    const auto r = s.execute("table.fromText", J(c.args));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(rows_of(table(s, {0})), c.rows);
    EXPECT_EQ(s.selection().focus.path, (IndexPath{0, 0, 0, 0}));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"<table>", "end"}));
  }
}

TEST(TableFromText, RefusalsChangeNothing) {
  struct Case {
    std::string text;
    std::string_view args;
    std::string_view error;
  };
  std::string wide;
  // Makes 64 items with 63 tabs between them, one column more than a table may have.
  for (int i = 0; i < 64; ++i) wide += (i ? "\t" : "") + std::to_string(i);
  const std::vector<Case> cases = {
      {"a", R"({"separator": "other", "char": "\nx"})",
       "bad parameters: `char` (the separating character) is required with `other`"},
      {"a", R"({"separator": "pipe"})", "bad parameters: unknown separator `pipe`"},
      {"a", R"({"autofit": "best"})", "bad parameters: unknown AutoFit behavior `best`"},
      {"a", R"({"autofit": "fixed", "width": 5000})", "bad parameters: `width` must be between 0 and 1584 pt (22 in)"},
      {wide, "{}", "a table can have at most 63 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    s.load_document(Document::from_plain_text(c.text + "\nend"));
    EXPECT_EQ(error_of(s.execute("table.fromText", J(c.args))), c.error);
    EXPECT_EQ(s.document().body.size(), 2u);
    EXPECT_NE(s.document().body[0]->para(), nullptr);
  }
  Session s;
  s.load_document(Document::from_plain_text(wide));
  // The same 64 items fit once `columns` wraps them: 63 in the first row and 1 in the second. The
  // width that "fixed" refuses above is no obstacle with "window".
  ASSERT_TRUE(s.execute("table.fromText", J(R"({"columns": 63, "autofit": "window", "width": 5000})")));
  EXPECT_EQ(table(s, {0}).rows.size(), 2u);
}

// The first selection runs from the body into a cell, so its ends lie in different containers. The
// second stays in the body but has the table between its ends, which gets a different message.
TEST(TableFromText, SelectionMustBeParagraphsOfOneContainer) {
  Session s;
  load_table(s);
  s.state().selection = Selection{Pos{StoryRef::body(), {0}, 0}, in_cell(0, 0)};
  EXPECT_EQ(error_of(s.execute("table.fromText", J("{}"))), "select paragraphs to convert");
  s.state().selection = Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {2}, 0}};
  EXPECT_EQ(error_of(s.execute("table.fromText", J("{}"))), "select only paragraphs to convert");
}

TEST(TableFromText, InitialWidth) {
  Session s;
  s.load_document(Document::from_plain_text("a\tb"));
  ASSERT_TRUE(s.execute("table.fromText", J(R"({"width": 72})")));
  // The given width is that of one column, not of the whole table, and it goes into both the grid
  // and the cells.
  EXPECT_EQ(table(s, {0}).grid, (std::vector<float>{72, 72}));
  EXPECT_EQ(table(s, {0}).rows[0].cells[1].props->width, 72.0f);
}

TEST(TableQuick, Presets) {
  struct Case {
    std::string_view args;
    std::size_t rows, columns;
    std::string first_row;
    std::string_view style;
  };
  const std::vector<Case> cases = {
      {"{}", 7, 2, "Item,Needed", "GridTable4AccentBlue"},
      {R"({"kind": "calendar"})", 7, 7, "M,T,W,T,F,S,S", "GridTable1Light"},
      {R"({"kind": "matrix"})", 4, 4, ",Column A,Column B,Column C", "GridTable4AccentBlue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    s.load_document(Document::from_plain_text("abcdef"));
    // Selects "cd", which the new table replaces, splitting the paragraph into "ab" and "ef"
    // around it.
    s.state().selection = Selection{Pos{StoryRef::body(), {0}, 2}, Pos{StoryRef::body(), {0}, 4}};
    ASSERT_TRUE(s.execute("table.quick", J(c.args)));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"ab", "<table>", "ef"}));
    const Table& t = table(s, {1});
    EXPECT_EQ(t.rows.size(), c.rows);
    EXPECT_EQ(t.grid.size(), c.columns);
    EXPECT_EQ(rows_of(t).front(), c.first_row);
    EXPECT_TRUE(t.rows[0].props.header);
    EXPECT_EQ(t.props.style, c.style);
    EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 0, 0, 0}));
  }
}

TEST(TableSplitText, RowsFromTexts) {
  using tables_cmd::split_text_into_rows;
  // The splitter leaves the last row short, with "e" alone.
  const auto a = split_text_into_rows({"a;b;c;d;e"}, std::string_view(";"), 2);
  EXPECT_EQ(a.rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}, {"e"}}));
  // A column count of 0 works as 1, so two items make two rows.
  const auto b = split_text_into_rows({"a;b"}, std::string_view(";"), 0);
  EXPECT_EQ(b.rows.size(), 2u);
  // No texts give no rows, but the column count is still 1.
  const auto c = split_text_into_rows({}, std::string_view(";"), std::nullopt);
  EXPECT_TRUE(c.rows.empty());
  EXPECT_EQ(c.columns, 1u);
}

}  // namespace
}  // namespace tavix::word
