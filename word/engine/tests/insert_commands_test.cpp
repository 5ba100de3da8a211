/*
 * Runs the insert and link commands by name with JSON arguments and checks what they leave in the
 * document, the selection or the error text. The fixture loads plain text and writes the selection
 * straight into the session state; a test then calls ok for the reply or fails for the message.
 * Offsets count UTF-8 bytes, and an inline object takes the three bytes of one U+FFFC character,
 * which explains most of the positions checked. Inserting from a file goes through a Word file
 * written to the temporary directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "word/docx/docx_writer.h"
#include "word/engine/detail/fields.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_runner.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

struct InsertFixture : test::CommandRunner {
  // Without `to` the selection is a caret at `from`. The text is loaded first, because the
  // positions refer to it.
  explicit InsertFixture(std::string_view text = "", std::uint64_t from = 0, std::optional<std::uint64_t> to = {}) {
    s.load_document(Document::from_plain_text(text));
    select(from, to.value_or(from));
  }
  void select(std::uint64_t from, std::uint64_t to, std::uint32_t block = 0) {
    // Nothing checks the offsets, so they have to lie within the block. Tests that select across
    // blocks set the state themselves.
    s.state().selection = Selection{Pos::body_start_of_block(block, from), Pos::body_start_of_block(block, to)};
  }
  // The block must be a paragraph of the body, as the pointer is dereferenced without a check.
  const Paragraph& para(std::uint32_t block) const { return *s.document().paragraph_at(Pos::body_start_of_block(block, 0)); }
  std::string text(std::uint32_t block) const { return para(block).text; }
  std::uint64_t blocks() const { return s.document().body_paragraph_count(); }
};

// Only builds a name and creates no file. The process id keeps test runs going on at once apart,
// so names need to differ only within one run.
std::string fresh_path(std::string_view name) {
  return (std::filesystem::temp_directory_path() / ("tavix-insert-" + std::to_string(::getpid()) + "-" + std::string(name)))
      .string();
}

TEST(InsertPages, PageBreakAndBlankPage) {
  InsertFixture f("abcd", 1, 3);
  f.ok("insert.pageBreak");
  EXPECT_EQ(f.text(0), "a\fd") << "the selection is replaced";

  InsertFixture g("abcd", 2);
  // Two page breaks go in with a paragraph boundary between them. The caret lands in front of the
  // second break, which is on the blank page.
  const JsonValue r = g.ok("insert.blankPage");
  ASSERT_EQ(g.blocks(), 2u);
  EXPECT_EQ(g.text(0), "ab\f");
  EXPECT_EQ(g.text(1), "\fcd");
  EXPECT_EQ(g.s.selection(), Selection::collapsed_at(Pos::body_start_of_block(1, 0)));
  EXPECT_EQ(r["focus"]["path"], J("[1]"));
}

TEST(InsertPages, CoverPageStandsInFrontOfTheBody) {
  InsertFixture f("Body text", 4);
  f.ok("insert.coverPage", R"({"title": 5, "author": ""})");
  // The cover fills blocks 0 to 25 and the old body moves to 26.
  ASSERT_EQ(f.blocks(), 27u);
  for (std::uint32_t i : {0u, 7u, 10u, 23u}) EXPECT_EQ(f.text(i), "") << i;
  EXPECT_EQ(f.text(8), "Document Title") << "a title that is not a text counts as absent";
  EXPECT_EQ(f.para(8).props->style, "Title");
  ASSERT_TRUE(f.para(8).props->borders && f.para(8).props->borders->bottom);
  EXPECT_FALSE(f.para(8).props->borders->top);
  EXPECT_EQ(f.para(8).props->borders->bottom->width, 2.0f);
  EXPECT_EQ(f.para(8).char_props_at(1).size, 44.0f);
  EXPECT_EQ(f.text(9), "Document subtitle");
  EXPECT_EQ(f.para(9).props->style, "Subtitle");
  EXPECT_EQ(f.text(24), "") << "an empty author is used as it is";
  // The date paragraph ends the cover with a page break, so the body starts on a new page.
  EXPECT_EQ(f.text(25), format_current_date_time("MMMM d, yyyy") + "\f");
  EXPECT_EQ(f.text(26), "Body text");
  EXPECT_EQ(f.s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 0)));

  InsertFixture g("x");
  g.ok("insert.coverPage");
  // With no author given, the session's user name stands in.
  EXPECT_EQ(g.text(24), g.s.user_name());
  EXPECT_EQ(g.para(24).char_props_at(1).bold, true);
}

TEST(InsertTable, GoesThroughTheTableRoutine) {
  InsertFixture f("ab", 1);
  const JsonValue r = f.ok("insert.table", R"({"rows": 2, "cols": 3})");
  ASSERT_TRUE(r["table"].is_array());
  // Rows and columns are left out here, and the message is about the style alone, so they are not
  // required.
  EXPECT_EQ(f.fails("insert.table", R"({"style": "No Such Style"})"),
            "bad parameters: no table style `No Such Style`");
}

TEST(InsertHorizontalLine, LeavesOnlyTheBottomBorder) {
  InsertFixture f("one\ntwo\nthree");
  for (std::uint32_t b = 0; b < 3; ++b) {
    Borders old;
    // The old top and left borders are there to be removed. A command that only added a bottom
    // border would fail the comparison of the whole set below.
    old.top = Border{BorderStyle::Double, 3.0f, std::nullopt, 1.0f};
    old.left = old.top;
    (*f.s.state().document.paragraph_at_or_err(Pos::body_start_of_block(b, 0)))->props.mut().borders = old;
  }
  // The selection starts and ends inside paragraphs, yet the first and the last get the line
  // across their whole width like the middle one.
  f.s.state().selection = Selection{Pos::body_start_of_block(0, 1), Pos::body_start_of_block(2, 2)};
  f.ok("insert.horizontalLine");
  for (std::uint32_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    Borders want;
    want.bottom = Border{BorderStyle::Single, 1.5f, std::nullopt, 0.0f};
    EXPECT_EQ(f.para(b).props->borders, want);
  }
}

// Inserts the document, saved as a Word file, at the selection.
void insert_file(InsertFixture& f, const Document& document, std::string_view name) {
  auto bytes = write_docx(document, DocxKind::Docx);
  // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_TRUE(bytes);
  const std::string path = fresh_path(name);
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before the command opens it.
  std::ofstream(path, std::ios::binary) << *bytes;
  f.ok("insert.textFromFile", JsonValue{{"path", path}}.dump());
  std::filesystem::remove(path);
}

TEST(InsertTextFromFile, BringsTheBodyWithoutHeaderReferences) {
  InsertFixture f("ab", 1);
  EXPECT_EQ(f.fails("insert.textFromFile", R"({"path": 3})"), "bad parameters: `path` (string) is required");
  const std::string missing = fresh_path("missing.docx");
  // `(succeeded)` is the text to expect from a command that did not fail. The check asks only for
  // some error and does not fix its wording.
  EXPECT_NE(f.fails("insert.textFromFile", JsonValue{{"path", missing}}.dump()), "(succeeded)");
  EXPECT_EQ(f.text(0), "ab");

  Document other = Document::from_plain_text("One\nTwo\nThree");
  auto header = other.add_part(PartKind::header, BlockList{Block::shared(Paragraph::from_text("head", {}))});
  ASSERT_TRUE(header);
  SectionProps sect = other.last_section;
  // The section refers to a header part of the other document, a reference that would mean nothing
  // in the receiving one.
  sect.headers.default_ = *header;
  sect.title_page = true;
  sect.page_w = 500.0f;
  (*other.paragraph_at_or_err(Pos::body_start_of_block(1, 0)))->section = sect;
  ASSERT_NO_FATAL_FAILURE(insert_file(f, other, "other.docx"));
  // The text is split at the caret: the file's first paragraph joins the "a" before it and the
  // last one the "b" after it.
  EXPECT_EQ(f.s.document().story_text(StoryRef::body()), "aOne\nTwo\nThreeb");
  const Paragraph* carrier = nullptr;
  // Searches for the paragraph that carries the section, so the test does not depend on its index.
  for (std::uint32_t b = 0; b < f.blocks(); ++b)
    if (f.para(b).section) carrier = &f.para(b);
  ASSERT_TRUE(carrier) << "the section break arrives";
  // The header reference and the separate title page are dropped, while the page width of 500
  // shows that the rest of the section came along.
  EXPECT_FALSE(carrier->section->headers.default_);
  EXPECT_FALSE(carrier->section->title_page);
  EXPECT_EQ(carrier->section->page_w, 500.0f);
}

// The file's lists and styles come with its text: its list renumbered after
// the document's own, its style added.
TEST(InsertTextFromFile, BringsItsListsAndStyles) {
  InsertFixture f("ab", 1);
  const std::uint32_t own = f.s.state().document.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered});
  Document other = Document::from_plain_text("Voce\nNota");
  const std::uint32_t bullets = other.numbering.mut().add_list_id(ListTemplate{});
  // The clash of numbers is the point of the test: with different ids, the list would look right
  // even if it were not renumbered.
  ASSERT_EQ(bullets, own) << "both documents number their first list alike";
  Style marked;
  marked.id = "Evidenza";
  marked.name = "Evidenza";
  marked.chr.bold = true;
  other.styles.mut().insert_or_replace(marked);
  (*other.paragraph_at_or_err(Pos::body_start_of_block(0, 0)))->props.mut().numbering = NumRef{bullets, 0};
  (*other.paragraph_at_or_err(Pos::body_start_of_block(1, 0)))->props.mut().style = "Evidenza";
  ASSERT_NO_FATAL_FAILURE(insert_file(f, other, "lists.docx"));
  ASSERT_EQ(f.s.document().story_text(StoryRef::body()), "aVoce\nNotab");
  const std::optional<NumRef> item = f.para(0).props->numbering;
  ASSERT_TRUE(item);
  EXPECT_NE(item->num, own);
  const AbstractNum* list = f.s.document().numbering->abstract_for(item->num);
  ASSERT_TRUE(list);
  // The document's own list is numbered, so a bullet here proves the item follows the list from
  // the file.
  EXPECT_EQ(list->levels.at(0).format, NumFormat::Bullet);
  EXPECT_EQ(f.para(1).props->style, "Evidenza");
  ASSERT_TRUE(f.s.document().styles->get("Evidenza"));
  EXPECT_EQ(f.s.document().styles->get("Evidenza")->chr.bold, true);
}

TEST(InsertDatesAndFields, DateTimeTextOrField) {
  InsertFixture f;
  f.ok("insert.dateTime", R"({"update": "true"})");
  EXPECT_EQ(f.text(0), format_current_date_time("M/d/yyyy")) << "only JSON true makes a field";

  InsertFixture g;
  g.ok("insert.dateTime", R"({"update": true, "format": "MMMM d, yyyy"})");
  const InlineObject* obj = g.para(0).object_at(0);
  ASSERT_TRUE(obj && obj->as<InlineObject::Field>());
  EXPECT_EQ(obj->as<InlineObject::Field>()->instr, "DATE \\@ \"MMMM d, yyyy\"");
  EXPECT_EQ(obj->as<InlineObject::Field>()->result, format_current_date_time("MMMM d, yyyy"));
  // The caret stands after the field, which takes three bytes.
  EXPECT_EQ(g.s.selection().focus.off, 3u);
}

TEST(InsertDatesAndFields, FieldCodesAndTheirLimits) {
  struct Case {
    std::string instr;
    bool works;
  };
  // 4096 characters is the longest code accepted, and one made only of spaces counts as no code.
  for (const Case& c : {Case{"   ", false}, Case{std::string(4096, 'X'), true}, Case{std::string(4097, 'X'), false}}) {
    SCOPED_TRACE(c.instr.size());
    InsertFixture f;
    auto r = f.run("insert.field", JsonValue{{"instr", c.instr}}.dump());
    EXPECT_EQ(r.has_value(), c.works);
    if (!r) {
      EXPECT_EQ(r.error().display(), "bad parameters: bad field code");
    }
  }
  InsertFixture f("abcd", 1, 3);
  EXPECT_EQ(f.fails("insert.field"), "bad parameters: `instr` (string) is required");
  // Spaces round the code are trimmed, and the field replaces the selected "bc".
  f.ok("insert.field", R"({"instr": "  AUTHOR  ", "result": "me"})");
  EXPECT_EQ(f.text(0), "a\uFFFCd");
  EXPECT_EQ(f.para(0).object_at(1)->as<InlineObject::Field>()->instr, "AUTHOR");

  InsertFixture g("x");
  g.ok("insert.pageField");
  const auto* page = g.para(0).object_at(0)->as<InlineObject::Field>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->instr, "PAGE");

  InsertFixture h("x");
  // No result is passed below, so the field's text has to come from the document's author
  // property.
  h.s.state().document.core.creator = "Ada";
  h.ok("insert.field", R"({"instr": "AUTHOR"})");
  EXPECT_EQ(h.para(0).object_at(0)->as<InlineObject::Field>()->result, "Ada") << "the field update computes the result";
}

TEST(InsertSymbol, PlainAndInItsOwnFont) {
  InsertFixture f("ab", 1);
  EXPECT_EQ(f.fails("insert.symbol", R"({"char": ""})"), "bad parameters: char: 1–64 characters");
  EXPECT_EQ(f.fails("insert.symbol", JsonValue{{"char", std::string(65, 'x')}}.dump()),
            "bad parameters: char: 1–64 characters");
  EXPECT_EQ(f.fails("insert.symbol", JsonValue{{"char", "x"}, {"font", std::string(257, 'f')}}.dump()),
            "bad parameters: font: a family name");
  f.ok("insert.symbol", R"({"char": "Ω"})");
  EXPECT_EQ(f.text(0), "aΩb");

  InsertFixture g("ab", 1);
  // Spaces round the font name are trimmed. The text becomes a, x, the three-byte symbol and b, so
  // the next insert goes in at 5: y takes byte 5 and its symbol bytes 6 to 8.
  g.ok("insert.symbol", R"({"char": "x\uF041", "font": " Wingdings "})");
  EXPECT_EQ(g.para(0).char_props_at(2).sym_font, "Wingdings");
  g.ok("insert.symbol", R"({"char": "y\uF041", "font": "Arial"})");
  EXPECT_EQ(g.para(0).char_props_at(6).font, "Arial") << "an ordinary font sets the font";
  EXPECT_EQ(g.para(0).char_props_at(7).sym_font, "Arial") << "a private-use symbol code sets the symbol font";
  EXPECT_FALSE(g.s.typing_format() && g.s.typing_format()->font) << "typing afterwards has the caret's format";
}

TEST(InsertBookmark, NamesPlacesAndRemoval) {
  // The last name has 41 characters, one more than allowed.
  for (const char* bad : {"", "   ", "two words", "1st", "a234567890123456789012345678901234567890x"}) {
    SCOPED_TRACE(bad);
    InsertFixture f("ab");
    EXPECT_EQ(f.fails("insert.bookmark", JsonValue{{"name", bad}}.dump()),
              "bad parameters: bookmark names start with a letter, have no spaces and at most 40 characters");
  }
  InsertFixture f("hello world", 6, 11);
  // The name is trimmed, and a leading underscore is accepted as well as a letter.
  f.ok("insert.bookmark", R"({"name": " _place "})");
  auto marks = f.s.document().bookmarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].name, "_place");
  EXPECT_EQ(marks[0].pos.off, 6u);
  // The start mark takes bytes 6 to 8 and "world" 9 to 13, so the end mark is at 14.
  EXPECT_TRUE(f.para(0).object_at(14) && f.para(0).object_at(14)->as<InlineObject::BookmarkEnd>());

  f.select(0, 5);
  f.ok("insert.bookmark", R"({"name": "_place"})");
  marks = f.s.document().bookmarks();
  ASSERT_EQ(marks.size(), 1u) << "the name moves";
  EXPECT_EQ(marks[0].pos.off, 0u);
  // Both old marks round "world" are gone. A leftover end mark would show up here.
  EXPECT_EQ(f.para(0).text, "\uFFFChello\uFFFC world");

  EXPECT_EQ(f.fails("insert.deleteBookmark", R"({"name": "other"})"), "bad parameters: no bookmark `other`");
  // 11 is just behind the end mark: three bytes of start mark, five of "hello" and three of end
  // mark. Removing both marks takes six bytes away and leaves the caret at 5.
  f.select(11, 11);
  f.ok("insert.deleteBookmark", R"({"name": "_place"})");
  EXPECT_EQ(f.para(0).text, "hello world");
  EXPECT_EQ(f.s.selection().focus.off, 5u) << "the caret stays before the same text";
}

TEST(InsertLink, TargetsTextsAndRemoval) {
  InsertFixture f("Intro\nChapter\nbody", 0);
  (*f.s.state().document.paragraph_at_or_err(Pos::body_start_of_block(1, 0)))->props.mut().style = "Heading1";
  f.select(0, 4, 2);
  f.ok("insert.bookmark", R"({"name": "here"})");
  f.ok("insert.bookmark", R"({"name": "_hidden"})");
  const JsonValue targets = f.ok("link.targets");
  EXPECT_EQ(targets["top"], true);
  // The bookmark starting with an underscore exists but is not offered as a target.
  EXPECT_EQ(targets["bookmarks"], J(R"(["here"])"));
  ASSERT_EQ(targets["headings"].size(), 1u);
  EXPECT_EQ(targets["headings"][0], J(R"({"block": 1, "level": 1, "text": "Chapter"})"));

  struct Case {
    const char* args;
    const char* error;
  };
  // Bookmark names are compared with their case, so `HERE` does not find `here`. Block 0 exists
  // but has no heading style.
  for (const Case& c : {Case{R"({"url": ""})", "bad parameters: bad url"},
                        Case{R"({"bookmark": "HERE"})", "bad parameters: no bookmark `HERE`"},
                        Case{R"({"heading": 0})", "bad parameters: block 0 is not a heading"}}) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(f.fails("insert.link", c.args), c.error);
  }
  EXPECT_EQ(f.fails("insert.link", JsonValue{{"url", std::string(4097, 'u')}}.dump()), "bad parameters: bad url");

  f.select(0, 0);
  // At a caret with no text given, the address itself becomes the linked text.
  f.ok("insert.link", R"({"url": "https://example.org"})");
  EXPECT_EQ(f.text(0), "https://example.orgIntro");
  EXPECT_EQ(f.para(0).char_props_at(1).link, "https://example.org");
  EXPECT_EQ(f.para(0).char_props_at(1).style, "Hyperlink");
  // The typing format has to be present and empty, because an unset one does not equal CharProps{}
  // either.
  EXPECT_EQ(f.s.typing_format(), CharProps{}) << "typing after the link carries no link";

  f.select(0, 0);
  f.ok("insert.link", R"({"top": true, "text": "up"})");
  EXPECT_EQ(f.para(0).char_props_at(1).link, "#_top");
  f.select(0, 2, 1);
  f.ok("insert.link", R"({"bookmark": "here"})");
  EXPECT_EQ(f.text(1), "Chapter") << "a range keeps its text";
  EXPECT_EQ(f.para(1).char_props_at(1).link, "#here");
  // The selection is still on the linked range. Both the link and the Hyperlink style that came
  // with it must go.
  f.ok("insert.removeLink");
  EXPECT_FALSE(f.para(1).char_props_at(1).link);
  EXPECT_FALSE(f.para(1).char_props_at(1).style);

  f.select(0, 0, 2);
  f.ok("insert.link", R"({"heading": 1})");
  // A heading is reached through a bookmark whose name starts with `_Toc`, and at a caret the
  // heading's own text is shown.
  EXPECT_TRUE(f.para(2).char_props_at(1).link->starts_with("#_Toc"));
  EXPECT_EQ(f.text(2).substr(0, 7), "Chapter");

  const std::size_t requests = f.s.ui_requests().size();
  // A negative heading counts as no target, so instead of failing the command asks the interface
  // to open the link dialog.
  f.ok("insert.link", R"({"heading": -1})");
  ASSERT_EQ(f.s.ui_requests().size(), requests + 1);
  EXPECT_EQ(f.s.ui_requests().back(), J(R"({"open": "link"})"));
}

TEST(InsertDropCap, SettingsAndAvailability) {
  struct Case {
    const char* args;
    std::optional<std::uint8_t> lines;
    std::optional<bool> margin;
    std::optional<float> distance;
  };
  // Lines are rounded and held to 1 to 10: 12 gives 10, 2.5 gives 3 and -4 gives 1. 0.4 also gives
  // 1, since only an exact 0 or the position `none` removes the drop cap. The distance stops at
  // 1584.
  for (const Case& c : {Case{"{}", 3, std::nullopt, std::nullopt}, Case{R"({"lines": 12})", 10, std::nullopt, std::nullopt},
                        Case{R"({"lines": 2.5})", 3, std::nullopt, std::nullopt},
                        Case{R"({"lines": -4})", 1, std::nullopt, std::nullopt},
                        Case{R"({"lines": 0.4, "position": "margin"})", 1, true, std::nullopt},
                        Case{R"({"distance": 5000, "position": "inside"})", 3, std::nullopt, 1584.0f},
                        Case{R"({"lines": 0})", std::nullopt, std::nullopt, std::nullopt},
                        Case{R"({"position": "none"})", std::nullopt, std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.args);
    InsertFixture f("one\ntwo\nthree");
    f.s.state().selection = Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(2, 1)};
    // Sets a font first, so the second command can show that it replaces all settings and does not
    // merge with the earlier ones.
    f.ok("insert.dropCap", R"({"font": "Old"})");
    f.ok("insert.dropCap", c.args);
    for (std::uint32_t b = 0; b < 3; ++b) {
      const ParaProps& p = *f.para(b).props;
      EXPECT_EQ(p.drop_cap, c.lines);
      EXPECT_EQ(p.drop_cap_margin, c.margin);
      EXPECT_EQ(p.drop_cap_distance, c.distance);
      EXPECT_FALSE(p.drop_cap_font) << "a font set earlier is cleared";
    }
  }
  // A tab and a no-break space both count as a space at the start.
  for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
           {"", "the paragraph is empty"}, {"\tx", "the paragraph starts with a space"},
           {"\u00A0x", "the paragraph starts with a space"}}) {
    SCOPED_TRACE(reason);
    InsertFixture f(text);
    EXPECT_EQ(f.fails("insert.dropCap"), "not available: insert.dropCap: " + reason);
  }
  InsertFixture t("ab", 1);
  // The caret is left inside the new table, so the drop cap is then tried in a cell.
  t.ok("insert.table", R"({"rows": 1, "cols": 1})");
  EXPECT_EQ(t.fails("insert.dropCap"), "not available: insert.dropCap: drop caps can't go in a table");
}

}  // namespace
}  // namespace tavix::word
