// Insert commands of the tools family: document properties, the signature
// line, objects from a file and the spreadsheet table.
#include "common/text/tests/expect_results.h"
#include "word/engine/tests/tools_fixture.h"

#include "word/engine/detail/tools_commands.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace tools_test;

// A null result covers three cases: no paragraph at `p`, no object at its offset, or an object of
// another kind. The pointer refers into the session's document, so read it before the next edit.
const InlineObject::Field* field_at(const Session& s, const Pos& p) {
  const Paragraph* para = s.document().paragraph_at(p);
  const InlineObject* obj = para ? para->object_at(p.off) : nullptr;
  return obj ? obj->as<InlineObject::Field>() : nullptr;
}

TEST(InsertTools, DocumentPropertyFields) {
  struct Case {
    std::string_view args, instruction, result;
  };
  // Names match without regard to case, and a missing or non-string name gives the title.
  // "Comments" and "Description" keep their own instruction but both show the core description.
  // The subject is not set below, so its field goes in with an empty result instead of being
  // refused.
  const Case cases[] = {
      {R"({})", "TITLE", "The Title"},
      {R"({"name": 7})", "TITLE", "The Title"},
      {R"({"name": "AUTHOR"})", "AUTHOR", "Ann Author"},
      {R"({"name": "Creator"})", "AUTHOR", "Ann Author"},
      {R"({"name": "Subject"})", "DOCPROPERTY subject", ""},
      {R"({"name": "KEYWORDS"})", "DOCPROPERTY keywords", "k1, k2"},
      {R"({"name": "Comments"})", "DOCPROPERTY comments", "described"},
      {R"({"name": "Description"})", "DOCPROPERTY description", "described"},
      {R"({"name": "category"})", "DOCPROPERTY category", "Cat"},
      // U+212A KELVIN SIGN lower-cases to "k".
      {R"({"name": "\u212Aeywords"})", "DOCPROPERTY keywords", "k1, k2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s(Document::from_plain_text("ab"));
    s.state().document.core.title = "The Title";
    s.state().document.core.creator = "Ann Author";
    s.state().document.core.keywords = "k1, k2";
    s.state().document.core.description = "described";
    s.state().document.core.category = "Cat";
    s.state().selection = Selection::collapsed_at(at(0, 1));
    auto r = s.execute("insert.docProperty", J(c.args));
    ASSERT_TRUE(r) << r.error().display();
    const InlineObject::Field* f = field_at(s, at(0, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->instr, c.instruction);
    EXPECT_EQ(f->result, c.result);
    EXPECT_FALSE(f->locked);
    EXPECT_FALSE(f->dirty);
    // Offsets count UTF-8 bytes. The field's placeholder U+FFFC takes three of them, so a caret at
    // 1 ends up behind the field at 1 + 3 = 4.
    EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 4)));
    EXPECT_EQ(*r, s.selection_value());
  }
  Session s(Document::from_plain_text("ab"));
  auto unknown = s.execute("insert.docProperty", J(R"({"name": "Company"})"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().display(), "bad parameters: unknown property");
  // The name is refused before an undo step is recorded.
  EXPECT_TRUE(s.undo().empty());
}

TEST(InsertTools, DocumentPropertyReplacesTheSelectionWithItsFormat) {
  Session s(Document::from_plain_text("plain bold rest"));
  ASSERT_TRUE(s.state().document.format_range(at(0, 6), at(0, 10), [](CharProps& c) { c.bold = true; }));
  // The selection is "bold " with its trailing space, which is not bold, so the check below shows
  // that the field takes the format at the start of the selection.
  s.state().selection = Selection{at(0, 6), at(0, 11)};
  ASSERT_TRUE(s.execute("insert.docProperty", JsonValue::object()));
  const Paragraph& p = *s.document().body[0]->para();
  EXPECT_EQ(p.text, "plain \xEF\xBF\xBCrest");
  // The placeholder fills bytes 6 to 9, and the properties at 9 are those of the character that
  // ends there. "rest" was not made bold, so a true value can only come from the field.
  EXPECT_EQ(p.char_props_at(9).bold, true);
  // With change tracking on the field is marked inserted and the text deleted.
  Session tracked(Document::from_plain_text("abc"));
  tracked.state().document.settings.track_changes = true;
  tracked.state().selection = Selection{at(0, 1), at(0, 2)};
  ASSERT_TRUE(tracked.execute("insert.docProperty", JsonValue::object()));
  const Paragraph& t = *tracked.document().body[0]->para();
  // The literal is split because `b` and `c` are hex digits and would be read as part of the
  // `\xBC` escape. The `r` of "rest" in the check above needs no split.
  EXPECT_EQ(t.text, "a\xEF\xBF\xBC" "bc");
  // The field ends at 4 and the deleted "b", which stays in the text, ends at 5.
  EXPECT_TRUE(t.char_props_at(4).ins);
  EXPECT_TRUE(t.char_props_at(5).del);
}

TEST(InsertTools, SignatureLine) {
  struct Case {
    std::string_view args, text;
    std::uint32_t caret_block;
    std::uint64_t caret_off;
  };
  // The paragraph splits at the caret, and "fore" follows the last signature line without a break.
  // An empty or non-string signer or title adds no line. The caret ends behind the inserted text:
  // 2 + 32 = 34 on the signature line itself, or 3 behind "CEO" in the last added paragraph.
  const Case cases[] = {
      {R"({})", "beX ______________________________fore\nafter", 0, 34},
      {R"({"signer": "Ann", "title": "CEO"})", "beX ______________________________\nAnn\nCEOfore\nafter", 2, 3},
      {R"({"signer": "", "title": "CEO"})", "beX ______________________________\nCEOfore\nafter", 1, 3},
      {R"({"signer": 4, "title": ["CEO"]})", "beX ______________________________fore\nafter", 0, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s(Document::from_plain_text("before\nafter"));
    s.state().selection = Selection::collapsed_at(at(0, 2));
    ASSERT_TRUE(s.execute("insert.signatureLine", J(c.args)));
    EXPECT_EQ(body_text(s), c.text);
    EXPECT_EQ(s.selection(), Selection::collapsed_at(at(c.caret_block, c.caret_off)));
  }
  // Checks the length that the caret offset 34 above is built on, since a miscounted underscore is
  // hard to see.
  EXPECT_EQ(std::string_view("X ______________________________").size(), 32u);
}

TEST(InsertTools, ObjectRunsTextFromFile) {
  auto s = session_with_stand_ins("a");
  // Only `path` is handed on; the extra key must not reach the other command.
  ASSERT_TRUE(s->execute("insert.object", J(R"({"path": "/tmp/x.txt", "other": 1})")));
  ASSERT_NO_FATAL_FAILURE(expect_one_stand_in_call("insert.textFromFile", J(R"({"path": "/tmp/x.txt"})")));
  // A path of the wrong type gets the same error as an absent one.
  auto missing = s->execute("insert.object", J(R"({"path": 1})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "bad parameters: `path` (string) is required");
}

// The blocks of a cell are joined without a separator, so two paragraphs "a" and "b" read as "ab".
// `block` must be the index of a table in the body, because the lookup is dereferenced directly.
std::vector<std::vector<std::string>> cell_texts(const Session& s, std::uint32_t block) {
  std::vector<std::vector<std::string>> out;
  for (const Row& row : s.document().table_at_path(StoryRef::body(), {block})->rows) {
    std::vector<std::string> texts;
    for (const Cell& cell : row.cells) {
      std::string text;
      for (const SharedBlock& b : cell.blocks) text += b->para() ? b->para()->text : "<table>";
      texts.push_back(text);
    }
    out.push_back(texts);
  }
  return out;
}

TEST(InsertTools, SpreadsheetFillsTheTable) {
  struct Case {
    std::string_view name, args;
    std::size_t rows, cols;
    std::vector<std::vector<std::string>> cells;
  };
  // One record of 100 fields, f1 to f100. The table keeps the first 63 and drops the other 37.
  std::string wide = "f1";
  for (int i = 2; i <= 100; ++i) wide += ",f" + std::to_string(i);
  std::vector<std::string> first63;
  for (int i = 1; i <= 63; ++i) first63.push_back("f" + std::to_string(i));
  const std::string wide_args = JsonValue{{"csv", wide}}.dump();
  // The column count comes from the longest record, and shorter ones are filled up with empty
  // cells. Empty text yields no records but still makes a 1 × 1 table. The `\n` inside the raw
  // strings is a JSON escape that becomes a line break when the arguments are parsed.
  const Case cases[] = {
      {"the sample", R"({})", 3, 3, {{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}}},
      {"ragged records", R"({"csv": "a;b;c\nd\ne;f"})", 3, 3, {{"a", "b", "c"}, {"d", "", ""}, {"e", "f", ""}}},
      {"empty text", R"({"csv": ""})", 1, 1, {{""}}},
      {"at most 63 columns", wide_args, 1, 63, {first63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = session_with_stand_ins("before");
    auto r = s->execute("insert.spreadsheet", J(c.args));
    ASSERT_TRUE(r) << r.error().display();
    ASSERT_EQ(stand_in_calls().size(), 1u);
    EXPECT_EQ(stand_in_calls()[0].second, (JsonValue{{"rows", c.rows}, {"cols", c.cols}, {"style", "GridTable1Light"}}));
    EXPECT_EQ(cell_texts(*s, 1), c.cells);
    EXPECT_EQ(*r, s->selection_value());
    EXPECT_EQ(s->undo().size(), 2u);  // Spreadsheet Table, and the table's own step
  }
}

TEST(InsertTools, DelimitedText) {
  using Records = std::vector<std::vector<std::string>>;
  // The first line settles the delimiter: two semicolons win over one comma, and two tabs over one
  // semicolon. A first line with none leaves the comma, which is why "1,2" still splits. A final
  // line break adds no record, while a final delimiter adds an empty field. Inside quotes,
  // delimiters and line breaks are text and a doubled quote stands for one.
  expect_results<std::string_view, Records>(tools_cmd::parse_delimited_text, {
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"a;b;c,d\r\ne;f", {{"a", "b", "c,d"}, {"e", "f"}}},
      {"a\tb\tc;d", {{"a", "b", "c;d"}}},
      {"x y z\n1,2", {{"x y z"}, {"1", "2"}}},
      {R"("a,b",c)", {{"a,b", "c"}}},
      {"\"line\nbreak\",\"say \"\"hi\"\"\"\nnext", {{"line\nbreak", "say \"hi\""}, {"next"}}},
      {"a,", {{"a", ""}}},
      {"", {}},
  });
}

}  // namespace
}  // namespace tavix::word
