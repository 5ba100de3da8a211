/*
 * Checks the session commands that fill, open, close, save and remove page headers and footers. A
 * test builds a small document, runs a command by name with JSON arguments and reads the part's id
 * from the "story" value of the result. That id leads both to the stored part, whose paragraphs
 * are compared, and to the HeaderSet of a section, which refers to parts by id. Selection, undo
 * depth, change counter and modified flag tell commands that change the document from those that
 * only move the caret. Tests share no session, so their order is free.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/sections_fixture.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// Three pages: page breaks inside one paragraph.
constexpr std::string_view kThreePages = "one\ftwo\fthree";

// Null covers three cases: a result that is no object, one without "story", and an id the document
// holds no part for. The pointer leads into the session's own document, so read it before running
// a command that may remove the part.
const Part* part_of(const Session& s, const JsonValue& result) {
  if (!result.is_object() || !result.contains("story")) return nullptr;
  const auto it = s.document().parts.find(result["story"].get<std::uint32_t>());
  return it == s.document().parts.end() ? nullptr : &it->second;
}

// One string per block, in order. A table becomes "<table>", so an unexpected table shows up in
// the comparison instead of being dereferenced as a paragraph.
std::vector<std::string> part_texts(const Part& part) {
  std::vector<std::string> out;
  for (const auto& b : part.blocks) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}

// A paragraph without a style gives an empty string, which then fails the comparison with "Header"
// or "Footer" instead of being skipped.
std::vector<std::string> part_styles(const Part& part) {
  std::vector<std::string> out;
  for (const auto& b : part.blocks) out.push_back(b->para() ? b->para()->props->style.value_or("") : "<table>");
  return out;
}

// The field instructions of a paragraph, in order.
std::vector<std::string> field_instrs(const Paragraph& p) {
  std::vector<std::string> out;
  // Inline objects other than fields are passed over, so the result can be shorter than the list
  // of offsets.
  for (std::size_t off : p.object_offsets()) {
    if (const auto* f = p.object_at(off)->as<InlineObject::Field>()) out.push_back(f->instr);
  }
  return out;
}

// The character that stands in a paragraph's text for an inline object. It takes three bytes and
// offsets count bytes, so in "a" + kMarker + "d" the place before "d" is 4, not 2.
const std::string kMarker = "\xEF\xBF\xBC";

// Each case runs the command twice on one document: once to put three paragraphs in, once with the
// arguments under test. Comparing the whole list of texts then proves that nothing of the first
// fill is left.
TEST(HeaderFill, TextAndPresetsReplaceThePartsContent) {
  struct Case {
    std::string id;
    std::string args;
    std::vector<std::string> texts;
    std::string style;
    std::vector<std::string> fields;
  };
  // The rules behind the cases: a line break starts a new paragraph, so a trailing one leaves an
  // empty second paragraph. Empty text still counts as given and empties the part. An unknown
  // preset falls back to "[Type here]", and `text` wins over `preset`.
  const Case cases[] = {
      {"insert.header", R"({"text": "first\nsecond"})", {"first", "second"}, "Header", {}},
      {"insert.header", R"({"text": "line\n"})", {"line", ""}, "Header", {}},
      {"insert.header", R"({"text": ""})", {""}, "Header", {}},
      {"insert.footer", R"({"preset": "title"})", {"[Document title]"}, "Footer", {}},
      {"insert.header", R"({"preset": "blankThree"})", {"[Type here]\t[Type here]\t[Type here]"}, "Header", {}},
      {"insert.header", R"({"preset": "pageNumber"})", {kMarker}, "Header", {"PAGE"}},
      {"insert.footer", R"({"preset": "whatever"})", {"[Type here]"}, "Footer", {}},
      {"insert.header", R"({"text": "wins", "preset": "title"})", {"wins"}, "Header", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + c.args);
    ObjectDoc d("body text");
    // Whatever the part held before is replaced.
    d.ok(c.id, R"({"text": "old one\nold two\nold three"})");
    const JsonValue r = d.ok(c.id, c.args);
    const Part* part = part_of(d.s, r);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part_texts(*part), c.texts);
    for (const std::string& style : part_styles(*part)) EXPECT_EQ(style, c.style);
    // Only the first paragraph is searched for fields, which is enough because the one case that
    // expects a field has a single paragraph.
    EXPECT_EQ(field_instrs(*part->blocks.front()->para()), c.fields);
    const std::uint32_t id = r["story"].get<std::uint32_t>();
    // The expected style also tells which set of the section must hold the id, so a header stored
    // among the footers fails here.
    const HeaderSet& set = c.style == "Header" ? d.s.document().last_section.headers : d.s.document().last_section.footers;
    EXPECT_EQ(set.default_, id);
    EXPECT_EQ(d.s.selection(), Selection::collapsed_at(d.s.document().story_start(StoryRef::of_part(id))));
    EXPECT_TRUE(d.s.created_header_parts().empty()) << "filled parts are not recorded";
  }
}

// With nothing to put in, the command only takes the caret into the header
// the section already has: no change, no undo step, the document stays
// unmodified. Making the header is a change.
TEST(HeaderFill, WithoutArgumentsTheContentStays) {
  // A `text` that is not a string counts as no text, so {"text": 5} has to behave just like {}.
  for (const std::string_view args : {R"({"text": 5})", "{}"}) {
    SCOPED_TRACE(args);
    ObjectDoc d("body");
    const JsonValue first = d.ok("insert.header", R"({"text": "kept"})");
    // The first insert has already marked the document as modified. Clearing the flag, and taking
    // both counts only now, lets the checks below see the second command alone.
    d.s.state().modified = false;
    const std::uint64_t undo = d.s.undo_depth();
    const std::uint64_t counter = d.s.change_counter();
    const JsonValue again = d.ok("insert.header", args);
    EXPECT_EQ(first["story"], again["story"]) << "the caret's section keeps its part";
    EXPECT_EQ(part_texts(*part_of(d.s, again)), std::vector<std::string>{"kept"});
    EXPECT_FALSE(d.s.modified());
    EXPECT_EQ(d.s.undo_depth(), undo);
    EXPECT_EQ(d.s.change_counter(), counter);
    EXPECT_EQ(d.s.selection().focus.story, StoryRef::of_part(again["story"].get<std::uint32_t>()));
  }
  // The opposite case: the section has no header yet, so the same command without arguments must
  // make one, and that costs exactly one undo step.
  ObjectDoc fresh("body");
  const std::uint64_t undo = fresh.s.undo_depth();
  const JsonValue made = fresh.ok("insert.header");
  ASSERT_NE(part_of(fresh.s, made), nullptr);
  EXPECT_TRUE(fresh.s.modified());
  EXPECT_EQ(fresh.s.undo_depth(), undo + 1);
}

TEST(HeaderFill, FirstPageVariantOfATitlePageSection) {
  ObjectDoc d("body");
  // Set directly in the state, before the command runs. The caret is on the first page of the
  // section, so the header belongs in `first`, and `default_` must stay unset.
  d.s.state().document.last_section.title_page = true;
  const JsonValue r = d.ok("insert.header", R"({"text": "cover"})");
  EXPECT_EQ(d.s.document().last_section.headers.first, r["story"].get<std::uint32_t>());
  EXPECT_FALSE(d.s.document().last_section.headers.default_);
}

TEST(HeaderFill, ADanglingReferenceIsReplaced) {
  ObjectDoc d("body");
  // No part with this id exists. The section has a reference, yet nothing to fill, so the command
  // must make a part under another id and point the section to it.
  d.s.state().document.last_section.footers.default_ = 4242;
  const JsonValue r = d.ok("insert.footer", R"({"text": "new"})");
  EXPECT_NE(r["story"].get<std::uint32_t>(), 4242u);
  EXPECT_EQ(d.s.document().last_section.footers.default_, r["story"].get<std::uint32_t>());
}

TEST(PageNumbers, FooterParagraphs) {
  struct Case {
    std::string args;
    bool header;
    Align align;
    std::string text;
    std::vector<std::string> fields;
    bool bold_fields;
  };
  // An unknown `align` falls back to centre. `format` is compared with its case, so "X OF Y" is
  // not recognised and gives the plain page number. Without `position` the number goes into the
  // footer.
  const Case cases[] = {
      {"{}", false, Align::Center, kMarker, {"PAGE"}, false},
      {R"({"position": "top", "align": "left"})", true, Align::Left, kMarker, {"PAGE"}, false},
      {R"({"align": "sideways"})", false, Align::Center, kMarker, {"PAGE"}, false},
      {R"({"format": "x of y", "align": "right"})", false, Align::Right, "Page " + kMarker + " of " + kMarker,
       {"PAGE", "NUMPAGES"}, true},
      {R"({"format": "X OF Y"})", false, Align::Center, kMarker, {"PAGE"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ObjectDoc d("body");
    // Two paragraphs are put in first, so the later check for exactly one block proves that the
    // page number replaces the content. This command also moves the caret into the part, which is
    // the place it must keep.
    d.ok(c.header ? "insert.header" : "insert.footer", R"({"text": "a\nb"})");
    const Selection before = d.s.selection();
    const JsonValue r = d.ok("insert.pageNumber", c.args);
    const Part* part = part_of(d.s, r);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->blocks.size(), 1u);
    const Paragraph& p = *part->blocks.front()->para();
    EXPECT_EQ(p.props->style, c.header ? "Header" : "Footer");
    EXPECT_EQ(p.props->align, c.align);
    ASSERT_TRUE(p.props->tabs);
    // The paragraph carries a tab list of its own with a single Clear entry at 0, in every case
    // and whatever the alignment.
    EXPECT_EQ(*p.props->tabs, (std::vector<TabStop>{TabStop{0.0f, TabAlign::Clear, TabLeader::None}}));
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(field_instrs(p), c.fields);
    // The marker starts at `off`, and one byte further the lookup yields the format of the field
    // itself. Only the "x of y" form makes its fields bold.
    for (std::size_t off : p.object_offsets()) EXPECT_EQ(p.char_props_at(off + 1).bold.value_or(false), c.bold_fields);
    EXPECT_FALSE(p.char_props_at(1).bold.value_or(false)) << "the text carries no format";
    EXPECT_EQ(d.s.selection(), before) << "the caret stays";
  }
}

TEST(PageNumbers, CurrentPositionTakesTheCaretFormat) {
  ObjectDoc d("abcd");
  // Selects "bc". Bold is then applied to it, so that the format the field takes over differs from
  // the document's default.
  d.s.state().selection = Selection{ObjectDoc::at(0, 1), ObjectDoc::at(0, 3)};
  d.ok("format.bold");
  // With `position` "current" the other two arguments have no effect on the field: the result is
  // one PAGE field, without the "Page ... of ..." text.
  d.ok("insert.pageNumber", R"({"position": "current", "format": "x of y", "align": "right"})");
  const Paragraph& p = *d.s.document().paragraph_at(ObjectDoc::at(0, 0));
  EXPECT_EQ(p.text, "a" + kMarker + "d") << "the selection is replaced";
  EXPECT_EQ(field_instrs(p), std::vector<std::string>{"PAGE"});
  EXPECT_TRUE(p.char_props_at(2).bold.value_or(false)) << "the field has the caret's format";
  // One byte for "a" and three for the marker put the caret at 4, right behind the new field.
  EXPECT_EQ(d.s.selection(), Selection::collapsed_at(ObjectDoc::at(0, 4)));
  EXPECT_TRUE(d.s.document().parts.empty()) << "no header or footer is made";
}

TEST(CreateHeader, PageArgument) {
  ObjectDoc d(kThreePages);
  EXPECT_EQ(d.s.layout()->pages.size(), 3u);
  // Pages are counted from zero and fractions are cut off, so 2.9 means page 2, the last of the
  // three.
  const JsonValue r = d.ok("insert.createHeader", R"({"page": 2.9})");
  EXPECT_EQ(d.s.header_page(), 2u);
  const std::uint32_t id = r["story"].get<std::uint32_t>();
  EXPECT_EQ(d.s.created_header_parts(), std::vector<std::uint32_t>{id});
  EXPECT_EQ(d.s.document().last_section.headers.default_, id);
  EXPECT_EQ(d.s.selection(), Selection::collapsed_at(d.s.document().story_end(StoryRef::of_part(id))));
  // The page now shows it: asking again makes nothing new.
  EXPECT_EQ(d.ok("insert.createHeader", R"({"page": 1})")["story"], r["story"]);
  // The three pages lie in one section, so page 1 finds the header that was made for page 2, and
  // the record of created parts does not grow.
  EXPECT_EQ(d.s.created_header_parts().size(), 1u);

  // A page past the end is an error. With three pages the valid numbers are 0 to 2, which makes 3
  // the first one refused.
  EXPECT_EQ(d.fails("insert.createFooter", R"({"page": 99})"), "bad parameters: no page 99");
  EXPECT_EQ(d.fails("insert.editFooter", R"({"page": 3})"), "bad parameters: no page 3");

  ObjectDoc e(kThreePages);
  // A negative page is no error, unlike one that is too large: it counts as no page given, and the
  // section at the caret is used.
  const JsonValue caret = e.ok("insert.createFooter", R"({"page": -1})");
  EXPECT_EQ(e.s.document().last_section.footers.default_, caret["story"].get<std::uint32_t>());
  EXPECT_EQ(e.s.created_header_parts().size(), 1u) << "a part made for the caret's section is recorded";
}

// Neither the caret nor the page decides here: both the caret and the text on page 1 belong to the
// second section, yet the new header lands in the first. The properties of a section that is not
// the last sit on its closing paragraph, here paragraph 0.
TEST(CreateHeader, APageGoesToTheFirstSection) {
  Session s(sections_test::doc_with_sections({"first", "second\fmore"}, {0}));
  s.state().selection = Selection::collapsed_at(sections_test::at(1, 0));
  ASSERT_GE(s.layout()->pages.size(), 2u);
  const auto r = s.execute("insert.createHeader", JsonValue{{"page", 1}});
  ASSERT_TRUE(r) << r.error().display();
  const std::uint32_t id = (*r)["story"].get<std::uint32_t>();
  EXPECT_EQ(s.document().paragraph_at(sections_test::at(0, 0))->section->headers.default_, id);
}

// Entering a header through editHeader leaves text and undo depth alone, but it raises the change
// counter by one and sets the modified flag. That differs from insert.header without arguments,
// which touches neither.
TEST(EditHeader, AnExistingHeaderIsEnteredWithoutAnUndoStep) {
  ObjectDoc d(kThreePages);
  const JsonValue made = d.ok("insert.header", R"({"text": "hdr"})");
  d.s.state().modified = false;
  const std::string before = sections_test::doc_text(d.s.document());
  const std::uint64_t undo = d.s.undo_depth();
  const std::uint64_t counter = d.s.change_counter();
  const JsonValue r = d.ok("insert.editHeader", R"({"page": 1})");
  EXPECT_EQ(r["story"], made["story"]);
  EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
  EXPECT_EQ(d.s.undo_depth(), undo);
  EXPECT_EQ(d.s.change_counter(), counter + 1);
  EXPECT_TRUE(d.s.modified());
  EXPECT_EQ(d.s.header_page(), 1u);
  EXPECT_EQ(d.s.selection().focus.story, StoryRef::of_part(made["story"].get<std::uint32_t>()));
}

// Runs without a page, so the section at the caret is used. Since it has no header, one is made,
// recorded as created and covered by one undo step.
TEST(EditHeader, APageWithoutHeaderGetsOneAsAnUndoableStep) {
  ObjectDoc d(kThreePages);
  const std::uint64_t undo = d.s.undo_depth();
  const JsonValue r = d.ok("insert.editHeader");
  ASSERT_NE(part_of(d.s, r), nullptr);
  EXPECT_EQ(d.s.undo_depth(), undo + 1);
  EXPECT_EQ(d.s.undo().back()->label, "Header");
  EXPECT_EQ(d.s.created_header_parts().size(), 1u);
  // From inside the header the caret's section holds it now.
  EXPECT_EQ(d.ok("insert.editHeader")["story"], r["story"]);
  // A single undo is enough to empty the part list, because the second editHeader only entered the
  // existing header and added no step.
  ASSERT_TRUE(d.s.undo_step());
  EXPECT_TRUE(d.s.document().parts.empty());
}

// Closing a header that was opened and left empty must remove both the part and the section's
// reference to it. A reference left behind would point to nothing. The caret returns to the start
// of the body.
TEST(CloseHeader, AnEmptyOpenedHeaderGoes) {
  ObjectDoc d(kThreePages);
  const JsonValue r = d.ok("insert.editHeader", R"({"page": 0})");
  ASSERT_NE(part_of(d.s, r), nullptr);
  d.ok("insert.closeHeader");
  EXPECT_TRUE(d.s.document().parts.empty());
  EXPECT_EQ(d.s.document().last_section.headers, HeaderSet{});
  EXPECT_EQ(d.s.selection(), Selection::collapsed_at(d.s.document().story_start(StoryRef::body())));
}

TEST(CloseHeader, AHeaderWithTextStays) {
  ObjectDoc d(kThreePages);
  const JsonValue r = d.ok("insert.editFooter", R"({"page": 0})");
  // No story is named here: editFooter has moved the caret into the footer, and text.insert writes
  // at the caret.
  d.ok("text.insert", R"({"text": "kept"})");
  d.ok("insert.closeHeader");
  const Part* part = part_of(d.s, r);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part_texts(*part), std::vector<std::string>{"kept"});
  EXPECT_EQ(d.s.document().last_section.footers.default_, r["story"].get<std::uint32_t>());
}

// The command also works when the caret is already in the body. It then goes from the second
// paragraph to the start of the body, without an undo step.
TEST(CloseHeader, WithNothingToRemoveOnlyTheCaretMoves) {
  ObjectDoc d("ab\ncd");
  d.s.state().selection = Selection::collapsed_at(ObjectDoc::at(1, 1));
  const std::uint64_t undo = d.s.undo_depth();
  d.ok("insert.closeHeader");
  EXPECT_EQ(d.s.undo_depth(), undo);
  EXPECT_EQ(d.s.selection(), Selection::collapsed_at(ObjectDoc::at(0, 0)));
}

// The process id is part of the name, so test processes running at the same time do not overwrite
// each other's files. The caller passes the extension and removes the file.
std::string header_temp_path(std::string_view name) {
  return (std::filesystem::temp_directory_path() / ("tavix-hdr-" + std::to_string(::getpid()) + "-" + std::string(name)))
      .string();
}

TEST(SaveWithoutEmptyHeaders, TheFileLeavesThemOutTheSessionKeepsThem) {
  ObjectDoc d(kThreePages);
  const JsonValue empty = d.ok("insert.editHeader", R"({"page": 0})");
  // Moving on to the footer without closing leaves the empty header in place, so the save meets
  // one empty and one filled part.
  const JsonValue filled = d.ok("insert.editFooter", R"({"page": 0})");
  d.ok("text.insert", R"({"text": "foot"})");
  const std::string path = header_temp_path("empty.docx");
  d.ok("file.saveAs", JsonValue{{"path", path}}.dump());
  EXPECT_TRUE(d.s.document().parts.contains(empty["story"].get<std::uint32_t>())) << "the session keeps it";
  EXPECT_TRUE(d.s.document().last_section.headers.default_);

  Session reopened;
  ASSERT_TRUE(reopened.execute("file.open", JsonValue{{"path", path}}));
  EXPECT_FALSE(reopened.document().last_section.headers.default_) << "the empty header is not written";
  ASSERT_TRUE(reopened.document().last_section.footers.default_);
  const auto footer = reopened.document().parts.find(*reopened.document().last_section.footers.default_);
  ASSERT_NE(footer, reopened.document().parts.end());
  EXPECT_EQ(part_texts(footer->second), std::vector<std::string>{"foot"});
  std::filesystem::remove(path);
}

// The empty header is the only part here, so the reopened template must hold no parts at all, not
// merely lack the reference.
TEST(SaveWithoutEmptyHeaders, ATemplateLeavesThemOutToo) {
  ObjectDoc d(kThreePages);
  d.ok("insert.editHeader", R"({"page": 0})");
  const std::string path = header_temp_path("empty.dotx");
  d.ok("file.saveTemplate", JsonValue{{"path", path}}.dump());
  Session reopened;
  ASSERT_TRUE(reopened.execute("file.open", JsonValue{{"path", path}}));
  EXPECT_FALSE(reopened.document().last_section.headers.default_);
  EXPECT_TRUE(reopened.document().parts.empty());
  std::filesystem::remove(path);
}

TEST(RemoveHeaders, HeadersAndFootersOfEverySection) {
  // Gives each of the two sections its own header and its own footer, four parts in all, each used
  // as both default and even. The document is returned as a copy, since the session that built it
  // ends with the lambda.
  auto two_sections = [] {
    Session s(sections_test::doc_with_sections({"first", "second"}, {0}));
    for (bool header : {true, false}) {
      for (std::uint32_t block : {0u, 1u}) {
        const std::uint32_t id = s.state().document.add_part_id(header ? PartKind::header : PartKind::footer, {});
        SectionProps& sect = s.state().document.section_props_at(block);
        (header ? sect.headers : sect.footers).default_ = id;
        (header ? sect.headers : sect.footers).even = id;
      }
    }
    return s.document();
  };
  Session s(two_sections());
  const std::size_t parts = s.document().parts.size();
  // Footers go first, so that the check on the first section's headers can show that the two kinds
  // are removed separately.
  ASSERT_TRUE(s.execute("insert.removeFooter", JsonValue::object()));
  EXPECT_EQ(s.document().last_section.footers, HeaderSet{});
  EXPECT_EQ(s.document().paragraph_at(sections_test::at(0, 0))->section->footers, HeaderSet{});
  EXPECT_NE(s.document().paragraph_at(sections_test::at(0, 0))->section->headers, HeaderSet{});
  ASSERT_TRUE(s.execute("insert.removeHeader", JsonValue::object()));
  EXPECT_EQ(s.document().last_section.headers, HeaderSet{});
  EXPECT_EQ(s.document().paragraph_at(sections_test::at(0, 0))->section->headers, HeaderSet{});
  EXPECT_EQ(s.document().parts.size(), parts) << "the parts themselves stay";
}

TEST(RemoveHeaderParts, EveryReferenceGoesWithThePart) {
  Document doc = sections_test::doc_with_sections({"first", "second"}, {0});
  const std::uint32_t gone = doc.add_part_id(PartKind::header, {});
  const std::uint32_t kept = doc.add_part_id(PartKind::footer, {});
  // The ids are mixed across headers and footers on purpose: references are cleared by id,
  // whatever set or slot they are in, and those to `kept` stay where they are.
  doc.section_props_at(0).headers = HeaderSet{gone, gone, kept};
  doc.last_section.footers = HeaderSet{kept, gone, std::nullopt};
  // 999 belongs to no part and is ignored. The call returns true because at least one listed part
  // was removed, and false the second time, when neither id is left.
  const std::uint32_t ids[] = {gone, 999};
  EXPECT_TRUE(doc.remove_header_parts(ids));
  EXPECT_EQ(doc.paragraph_at(sections_test::at(0, 0))->section->headers, (HeaderSet{std::nullopt, std::nullopt, kept}));
  EXPECT_EQ(doc.last_section.footers, (HeaderSet{kept, std::nullopt, std::nullopt}));
  EXPECT_FALSE(doc.parts.contains(gone));
  EXPECT_TRUE(doc.parts.contains(kept));
  EXPECT_FALSE(doc.remove_header_parts(ids)) << "nothing left to remove";
}

}  // namespace
}  // namespace tavix::word
