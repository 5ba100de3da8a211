/*
 * Checks that a whole Word document survives the trip to JSON and back, and pins the exact keys,
 * defaults and error texts of the form. The small helpers at the top carry the tests: to_json and
 * from_json turn a failure into a test failure and go on with an empty value, and the expect_same
 * family walks two documents in step, recursing from tables into cell blocks. Fixture tests go
 * from Word bytes to model to text and round again, while later tests start from hand-written JSON
 * or a model built in place. The record tests at the end read a single type and write it again, so
 * that one row shows both what was accepted and what the writer leaves out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/json/doc_json_records.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

// --- a structural comparison of two documents (blocks have no equality of
// their own: the paragraph's change number is not part of its content)

void expect_same_blocks(const BlockList& a, const BlockList& b, const std::string& where);

// Compares the content of one paragraph, part by part, so that a failure names the part that
// differs. The members without a streamed value go through == inside EXPECT_TRUE, which would
// print only "false"; the suffix after `where` makes up for that. The checks are non-fatal, so one
// call can report several differences.
void expect_same_paragraph(const Paragraph& a, const Paragraph& b, const std::string& where) {
  EXPECT_EQ(a.text, b.text) << where;
  EXPECT_TRUE(a.runs == b.runs) << where << ": runs";
  EXPECT_TRUE(a.props == b.props) << where << ": props";
  EXPECT_TRUE(a.mark == b.mark) << where << ": mark";
  EXPECT_TRUE(a.objects == b.objects) << where << ": objects";
  EXPECT_TRUE(a.section == b.section) << where << ": section";
}

// Compares row and cell counts with ASSERT before indexing, because the loops take their bounds
// from `a` and would read past the end of a shorter `b`. A failed ASSERT leaves only this
// function; the caller goes on with its next block.
void expect_same_table(const Table& a, const Table& b, const std::string& where) {
  EXPECT_TRUE(a.props == b.props) << where << ": table props";
  EXPECT_EQ(a.grid, b.grid) << where;
  EXPECT_TRUE(a.controls == b.controls) << where;
  ASSERT_EQ(a.rows.size(), b.rows.size()) << where;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const Row& ra = a.rows[r];
    const Row& rb = b.rows[r];
    EXPECT_TRUE(ra.props == rb.props) << where << " row " << r;
    EXPECT_TRUE(ra.controls == rb.controls) << where << " row " << r;
    ASSERT_EQ(ra.cells.size(), rb.cells.size()) << where << " row " << r;
    for (std::size_t c = 0; c < ra.cells.size(); ++c) {
      // The location grows on the way down, so a difference in a nested table reads like "body
      // block 2 row 0 cell 1 block 0: runs". It is passed on to expect_same_blocks, which adds its
      // own block number.
      const std::string at = where + " row " + std::to_string(r) + " cell " + std::to_string(c);
      EXPECT_TRUE(ra.cells[c].props == rb.cells[c].props) << at;
      EXPECT_TRUE(ra.cells[c].controls == rb.cells[c].controls) << at;
      expect_same_blocks(ra.cells[c].blocks, rb.cells[c].blocks, at);
    }
  }
}

// The other half of the recursion with expect_same_table, which is why it is declared ahead of
// both. Nesting ends at cells whose block lists hold no further table.
void expect_same_blocks(const BlockList& a, const BlockList& b, const std::string& where) {
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string at = where + " block " + std::to_string(i);
    // Both blocks must be of the same kind before either is dereferenced: the branch below looks
    // at a[i] alone and then takes para() or table() from both.
    ASSERT_EQ(a[i]->is_para(), b[i]->is_para()) << at;
    if (a[i]->is_para()) {
      expect_same_paragraph(*a[i]->para(), *b[i]->para(), at);
    } else {
      expect_same_table(*a[i]->table(), *b[i]->table(), at);
    }
  }
}

// Walks both maps in step, which the equal sizes make possible with one end check. The values are
// shared pointers and are dereferenced so that the bytes are compared; a document read back from
// JSON holds its own buffers, and comparing pointers would fail for equal content.
void expect_same_media(const MediaMap& a, const MediaMap& b) {
  ASSERT_EQ(a.size(), b.size());
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    EXPECT_EQ(ia->first, ib->first);
    EXPECT_EQ(*ia->second, *ib->second) << ia->first;
  }
}

// Compares two documents member by member, using == where the type has it and the block walkers
// where it does not. A new member of Document has to be added here, or a loss of it in the round
// trip would not be noticed by the model comparison.
void expect_same_document(const Document& a, const Document& b) {
  expect_same_blocks(a.body, b.body, "body");
  EXPECT_TRUE(a.last_section == b.last_section);
  ASSERT_EQ(a.parts.size(), b.parts.size());
  for (auto ia = a.parts.begin(), ib = b.parts.begin(); ia != a.parts.end(); ++ia, ++ib) {
    // Fatal, unlike the checks after it: once the ids differ, the two iterators stand on unrelated
    // parts and further comparison would only produce noise.
    ASSERT_EQ(ia->first, ib->first);
    EXPECT_EQ(ia->second.kind, ib->second.kind);
    EXPECT_TRUE(ia->second.body == ib->second.body);
    expect_same_blocks(ia->second.blocks, ib->second.blocks, "part " + std::to_string(ia->first));
  }
  // Styles and numbering are held through pointers, and the content behind them is what counts.
  // Both documents must have them set, also a default-constructed one, since nothing here tests
  // for null.
  EXPECT_TRUE(*a.styles == *b.styles);
  EXPECT_TRUE(*a.numbering == *b.numbering);
  EXPECT_TRUE(a.comments == b.comments);
  EXPECT_TRUE(a.revisions == b.revisions);
  EXPECT_TRUE(a.settings == b.settings);
  EXPECT_TRUE(a.core == b.core);
  EXPECT_TRUE(a.sources == b.sources);
  EXPECT_TRUE(a.custom_props == b.custom_props);
  for (const auto* sep : {&a.footnote_separators, &a.endnote_separators}) {
    // The loop runs over pointers into `a`, so the address tells which of the two optionals is at
    // hand and picks the matching one of `b`.
    const auto* other = sep == &a.footnote_separators ? &b.footnote_separators : &b.endnote_separators;
    ASSERT_EQ(sep->has_value(), other->has_value());
    // Testing one side is enough here, because the assertion above has established that both are
    // set or both unset.
    if (*sep) {
      expect_same_blocks((*sep)->separator, (*other)->separator, "separator");
      expect_same_blocks((*sep)->continuation_separator, (*other)->continuation_separator, "separator");
      expect_same_blocks((*sep)->continuation_notice, (*other)->continuation_notice, "separator");
    }
  }
  expect_same_media(a.media, b.media);
  expect_same_media(a.passthrough, b.passthrough);
  ASSERT_EQ(a.glossary.size(), b.glossary.size());
  for (std::size_t i = 0; i < a.glossary.size(); ++i) {
    const BuildingBlock& ga = a.glossary[i];
    const BuildingBlock& gb = b.glossary[i];
    EXPECT_EQ(ga.name, gb.name);
    EXPECT_EQ(ga.gallery, gb.gallery);
    EXPECT_EQ(ga.category, gb.category);
    EXPECT_EQ(ga.description, gb.description);
    EXPECT_EQ(ga.guid, gb.guid);
    EXPECT_EQ(ga.style, gb.style);
    EXPECT_EQ(ga.types, gb.types);
    EXPECT_EQ(ga.behaviors, gb.behaviors);
    // The name of the building block goes into the location, so a difference inside its blocks can
    // be told from one in the body.
    expect_same_blocks(ga.blocks, gb.blocks, "building block " + ga.name);
  }
}

// Reads the file in binary mode, so no line-end translation alters the zip bytes. A file that
// cannot be opened gives an empty string and no error; the caller must check for that.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records a failure with EXPECT and returns an empty string, because the fatal ASSERT macros
// cannot be used in a function that returns a value. Tests therefore go on after a failed write
// and may report follow-up differences.
std::string to_json(const Document& doc) {
  auto text = document_to_json(doc);
  EXPECT_TRUE(text.has_value()) << (text ? "" : text.error());
  return text ? *text : std::string();
}

// On failure the test is marked failed and a default Document is returned, so a later comparison
// may fail as well; the first message holds the real reason.
Document from_json(std::string_view text) {
  auto doc = document_from_json(text);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : Document();
}

// Gives the error text, or "(read)" when the text was accepted. An input that should fail but
// reads then shows up as an ordinary mismatch against the expected message.
std::string error_of(std::string_view text) {
  auto doc = document_from_json(text);
  return doc ? std::string("(read)") : doc.error();
}

// --- every committed Word fixture survives the round trip

class DocJsonFixtureRoundTrip : public ::testing::TestWithParam<std::string> {};

// Both comparisons are needed. Comparing the models finds a member the writer drops, which would
// be absent from both texts and leave them equal; comparing the texts finds differences in what
// expect_same_document does not look at.
TEST_P(DocJsonFixtureRoundTrip, ReadWriteReadWriteGivesTheSameBytesAndModel) {
  const std::string path = std::string(TAVIX_DOCX_FIXTURES) + "/" + GetParam();
  const std::string bytes = file_bytes(path);
  // Stops here for a missing or empty fixture, so the failure shows the path instead of a parse
  // error.
  ASSERT_FALSE(bytes.empty()) << path;
  // The file name decides the reader: a name ending in ".xml" is taken as a single flat XML
  // document, any other as a docx package.
  auto read = GetParam().ends_with(".xml") ? open_word_xml(bytes) : open_docx(bytes);
  ASSERT_TRUE(read.has_value()) << path;
  const std::string first = to_json(*read);
  const Document back = from_json(first);
  expect_same_document(*read, back);
  EXPECT_EQ(to_json(back), first);
  // check_document returns a value when it finds a problem, so an empty result is the good case.
  // It runs on the document read back from JSON, which shows that the reading leaves a consistent
  // model and not just an equal one.
  EXPECT_FALSE(check_document(back).has_value()) << check_document(back).value_or("");
}

// Each name is looked up in the fixture directory and becomes a test of its own. The flat XML name
// is the one that takes the open_word_xml branch.
INSTANTIATE_TEST_SUITE_P(Fixtures, DocJsonFixtureRoundTrip,
                         ::testing::Values("writer-features.docx", "writer-features-flat.xml",
                                           "pandoc-features.docx", "long-300-pages.docx"));

// --- the root and its parts

TEST(DocJsonDocument, EmptyObjectIsANewDocumentWrittenWithTheElevenAlwaysWrittenKeys) {
  // An empty object must read as the default document, and writing it shows which keys are written
  // even when nothing was set.
  const Document doc = from_json("{}");
  expect_same_document(doc, Document());
  const std::string text = to_json(doc);
  std::vector<std::string> keys;
  // Collects the root keys by layout alone. The needle is a line break, two spaces and a quote,
  // four characters; deeper lines have a third space where the quote should be and do not match.
  // In "{\n  \"body\"" the match is at 1, the key starts at 5 and its closing quote is at 9, so
  // the length is 9 - 1 - 4 = 4.
  for (std::size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1)) {
    keys.push_back(text.substr(at + 4, text.find('"', at + 4) - at - 4));
  }
  // The order is part of the expectation. Media, glossary and the note separators are absent
  // because this document has none.
  EXPECT_EQ(keys, (std::vector<std::string>{"body", "lastSection", "parts", "styles", "numbering", "comments",
                                            "revisions", "settings", "core", "sources", "customProps"}));
  // The text ends with the closing brace, without a line break after it.
  EXPECT_NE(text.back(), '\n');
}

TEST(DocJsonDocument, AnEmptyBodyStaysEmpty) {
  // An explicit empty list is kept as it is; the reader adds no paragraph to fill the body.
  EXPECT_TRUE(from_json(R"({"body": []})").body.empty());
}

TEST(DocJsonDocument, PartsKeepTheirIdsAndLeaveADefaultBodyOut) {
  // Part ids are numbers in the model but text keys in JSON. The second part gives its members in
  // another order and writes its kind as a map with a null value, which reads the same as the
  // plain string.
  const Document doc = from_json(R"({"parts": {"7": {"kind": "header", "blocks": []},
                                               "9": {"blocks": [], "kind": {"textBox": null},
                                                     "body": {"vert": "vert270"}}}})");
  ASSERT_EQ(doc.parts.size(), 2u);
  EXPECT_EQ(doc.parts.at(7).kind, PartKind::header);
  EXPECT_EQ(doc.parts.at(9).kind, PartKind::textBox);
  EXPECT_EQ(doc.parts.at(9).body.vert, TextVert::vert270);
  const std::string text = to_json(doc);
  // The header part has no "body" key because its body equals the default one. An empty block list
  // is still written, as [].
  EXPECT_NE(text.find("\"7\": {\n      \"kind\": \"header\",\n      \"blocks\": []\n    }"), std::string::npos) << text;
  // Part 9 has a body that differs from the default, so it is written, together with its unset
  // "next" as null.
  EXPECT_NE(text.find("\"next\": null"), std::string::npos);
  EXPECT_EQ(text.find("autoColor"), std::string::npos);
}

TEST(DocJsonDocument, SeparatorsAreWrittenOnlyWhenTheDocumentHasThem) {
  // Leaving the key out is the way to say there are no separators; an explicit null is refused.
  // Column 27 is the last letter of null, the end of the value at fault.
  EXPECT_EQ(error_of(R"({"footnoteSeparators": null})"),
            "invalid type: null, expected struct NoteSeparators at line 1 column 27");
  const Document doc = from_json(
      R"({"endnoteSeparators": {"continuationNotice": [{"kind": "para", "text": "x", "runs": [{"len": 1}]}]}})");
  ASSERT_TRUE(doc.endnote_separators.has_value());
  EXPECT_EQ(doc.endnote_separators->continuation_notice.size(), 1u);
  const std::string text = to_json(doc);
  // The document has endnote separators only, so the footnote key is left out entirely. Inside the
  // object that is present, the two lists the input did not give are written as null.
  EXPECT_EQ(text.find("footnoteSeparators"), std::string::npos);
  EXPECT_NE(text.find("\"endnoteSeparators\": {\n    \"separator\": null,\n    \"continuationSeparator\": null,"),
            std::string::npos);
}

// --- blocks, paragraphs, inline objects: the tagged forms

TEST(DocJsonDocument, TagsMayStandAnywhereInTheirObject) {
  // The tag decides which members are expected, yet it may come after them, so the reader cannot
  // rely on seeing it first. Run lengths count UTF-8 bytes: the text is "a", the three-byte
  // placeholder U+FFFC and "b", so 1 + 3 + 1 = 5, and the placeholder stands for the one entry in
  // "objects".
  const Document first = from_json(R"({"body": [{"kind": "para", "text": "a\uFFFCb", "runs": [{"len": 5}],
      "objects": [{"type": "bookmarkStart", "name": "m"}]}]})");
  const Document last = from_json(R"({"body": [{"text": "a\uFFFCb", "runs": [{"len": 5}],
      "objects": [{"name": "m", "type": "bookmarkStart"}], "kind": "para"}]})");
  expect_same_document(first, last);
  // Comparing the two documents would also pass if both had lost the object, so its presence and
  // name are checked as well.
  ASSERT_EQ(last.body[0]->para()->objects.size(), 1u);
  EXPECT_EQ(last.body[0]->para()->objects[0].as<InlineObject::BookmarkStart>()->name, "m");
}

// Runs another program wrote past the text, inside a character or empty
// are put right on reading: one run over the whole text.
TEST(DocJsonDocument, RunsAreMadeSoundOnReading) {
  // The text is four bytes long, as the accented letter takes two. The run of 0 covers nothing,
  // the run of 3 would end between the two bytes of that letter, and the run of 40 goes past the
  // end. As all three have the same properties, a single run of 4 remains.
  const Document doc =
      from_json(R"({"body": [{"kind": "para", "text": "ab\u00e9", "runs": [{"len": 0}, {"len": 3}, {"len": 40}]}]})");
  const Paragraph& p = *doc.body[0]->para();
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].len, 4u);
}

TEST(DocJsonDocument, TaggedValueFaults) {
  // Columns point to where the fault becomes certain. A missing `kind` is known only at the
  // closing brace of its block, column 34 in the first row, whereas an unknown or repeated name is
  // reported at the closing quote of that name, as in columns 25 and 45.
  expect_each(error_of, {
      {R"({"body": [{"text": "", "runs": []}]})", "missing field `kind` at line 1 column 34"},
      {R"({"body": [{"kind": "Para"}]})", "unknown variant `Para`, expected `para` or `table` at line 1 column 25"},
      {R"({"body": [{"kind": "para", "text": "", "kind": "para"}]})", "duplicate field `kind` at line 1 column 45"},
      {R"({"body": [{"kind": "para", "text": ""}]})", "missing field `runs` at line 1 column 38"},
      {R"({"body": [{"kind": "para", "text": "", "runs": [], "objects": [{"type": "picture"}]}]})",
       "unknown variant `picture`, expected one of `image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, "
       "`fieldEnd`, `controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, "
       "`commentEnd`, `permStart`, `permEnd`, `equation`, `ruby`, `positionalTab`, `opaque` at line 1 column 81"},
      {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": -1}]}]})",
       "invalid value: integer `-1`, expected usize at line 1 column 58"},
      {R"({"body": [7]})", "invalid type: integer `7`, expected internally tagged enum Block at line 1 column 11"},
  });
}

TEST(DocJsonDocument, InlineObjectsRoundTripWithTheirOwnKeys) {
  Paragraph p;
  const CharProps plain;
  // Each object goes in at position 0, in front of those already there. The text checks below
  // search for fragments and do not depend on the resulting order.
  ASSERT_TRUE(p.insert_object(0, InlineObject(InlineObject::FieldEnd{}), plain).has_value());
  InlineObject::Shape shape;
  shape.kind = ShapeKind::Ellipse;
  shape.w = 20;
  // 10.5 and 0.75 have exact binary forms, so the written decimals are predictable and can be
  // searched for.
  shape.h = 10.5f;
  shape.stroke_width = 0.75f;
  ASSERT_TRUE(p.insert_object(0, InlineObject(shape), plain).has_value());
  InlineObject::Field field;
  field.instr = "PAGE";
  field.result = "1";
  ASSERT_TRUE(p.insert_object(0, InlineObject(field), plain).has_value());
  // A fraction takes its kind, then the numerator and the denominator, each a list of nodes; they
  // are written under the tag "t" and not "type".
  MNode frac = MNode::Frac{FracKind::skewed, {MNode(MRun::make("a"))}, {MNode(MRun::make("b"))}};
  InlineObject::Equation eq;
  eq.linear = "a/b";
  eq.math = {frac};
  ASSERT_TRUE(p.insert_object(0, InlineObject(eq), plain).has_value());
  Document doc;
  doc.body = {Block::shared(std::move(p))};
  const std::string text = to_json(doc);
  // An object without members is written as its tag alone.
  EXPECT_NE(text.find("{\n          \"type\": \"fieldEnd\"\n        }"), std::string::npos) << text;
  EXPECT_NE(text.find("\"type\": \"field\",\n          \"instr\": \"PAGE\",\n          \"result\": \"1\",\n"
                      "          \"locked\": false\n"),
            std::string::npos);
  // Unset optional members of a shape are written as null, in contrast to the keys of other types
  // that are left out when unset.
  EXPECT_NE(text.find("\"fill\": null"), std::string::npos);
  EXPECT_NE(text.find("\"stroke_width\": 0.75"), std::string::npos);
  EXPECT_NE(text.find("\"story\": null"), std::string::npos);
  EXPECT_NE(text.find("\"t\": \"frac\",\n"), std::string::npos);
  const Document back = from_json(text);
  expect_same_document(doc, back);
  // Writing the document once more must give the same text, so key order and number format are
  // stable.
  EXPECT_EQ(to_json(back), text);
}

TEST(DocJsonDocument, PathSegmentsAndCharacters) {
  GraphicItem::Path path;
  // The three segments cover the forms a segment can take in JSON: Move and Cubic carry numbers
  // and become a map with one key, while Close carries none and becomes the plain string "close".
  path.segs = {PathSeg{PathSeg::Move{1, 2}}, PathSeg{PathSeg::Cubic{1, 2, 3, 4, 5, 6}}, PathSeg{PathSeg::Close{}}};
  Graphic g;
  g.items = {GraphicItem{path}};
  InlineObject::Graphic obj;
  obj.w = obj.h = 10;
  obj.graphic = SharedBox<Graphic>::make(g);
  MNode::Nary nary;
  nary.chr = U'\u2211';
  nary.e = {MNode(MRun::make("x"))};
  InlineObject::Equation eq;
  eq.linear = "sum x";
  eq.math = {MNode(nary)};
  Paragraph p;
  ASSERT_TRUE(p.insert_object(0, InlineObject(obj), CharProps{}).has_value());
  ASSERT_TRUE(p.insert_object(0, InlineObject(eq), CharProps{}).has_value());
  Document doc;
  doc.body = {Block::shared(std::move(p))};
  const std::string text = to_json(doc);
  EXPECT_NE(text.find("\"chr\": \"\u2211\""), std::string::npos);
  EXPECT_NE(text.find("\"close\""), std::string::npos);
  // The indentation is part of the match: a segment's key lies ten levels deep, from the root
  // through body, objects, graphic and items to the segment, at two spaces each, which gives 20
  // spaces. A change in the nesting of the form breaks this line.
  EXPECT_NE(text.find("{\n                    \"move\": [\n                      1.0,\n"), std::string::npos) << text;
  expect_same_document(doc, from_json(text));

}

// A drawing's turned text keeps its turn; a level one writes none, and a
// text written without one reads level.
TEST(DocJsonDocument, TurnedDrawingTexts) {
  // Runs the same drawing with a turn of 270 and of 0, so the written and the left-out case go
  // through identical steps.
  for (const float rotation : {270.0f, 0.0f}) {
    SCOPED_TRACE(rotation);
    GraphicItem::Text t;
    t.rect = {1, 2, 30, 10};
    t.text = "Importi";
    t.size = 9;
    t.rotation = rotation;
    Graphic g;
    g.items = {GraphicItem{t}};
    InlineObject::Graphic obj;
    obj.w = obj.h = 40;
    obj.graphic = SharedBox<Graphic>::make(g);
    Paragraph p;
    ASSERT_TRUE(p.insert_object(0, InlineObject(obj), CharProps{}).has_value());
    Document doc;
    doc.body = {Block::shared(std::move(p))};
    const std::string text = to_json(doc);
    EXPECT_EQ(text.find("\"rotation\": 270.0") != std::string::npos, rotation != 0) << text;
    // For 270 the first "rotation" key must be the one with that value. For 0 both sides are npos,
    // which means the key does not occur at all, not even as 0.0.
    EXPECT_EQ(text.find("\"rotation\""), rotation != 0 ? text.find("\"rotation\": 270.0") : std::string::npos);
    const Document back = from_json(text);
    expect_same_document(doc, back);
  }
}

// The message of a fault, without its position.
std::string message_of(std::string_view text) {
  // Cuts at the last " at line ", so the same words inside a quoted value would be kept. Without a
  // position, as in "(read)", rfind gives npos and the whole text is returned.
  const std::string e = error_of(text);
  return e.substr(0, e.rfind(" at line "));
}

TEST(DocJsonDocument, ValueFormFaults) {
  // These prefixes leave their brackets open up to the place where the value under test begins,
  // and each row closes them again. `eq` opens six: root, body, block, objects, equation and math,
  // so its rows end with "]}]}]}" after the node. If a prefix changes, the row endings must change
  // with it.
  const std::string para = R"({"body": [{"kind": "para", "text": "", "runs": [], "objects": [)";
  const std::string eq = para + R"({"type": "equation", "linear": "", "math": [)";
  const std::string path = para + R"({"type": "graphic", "w": 1, "h": 1, "graphic": {"kind": "ink", "items": [{"type": "path", "segs": [)";
  // The position is stripped, so rows need no column counts behind the long prefixes. Some values
  // lie just past a limit: 4294967296 is one more than a u32 holds, and one number is one short of
  // what `move` takes. A bare "move" fails because it carries no numbers, and a segment map may
  // have just one key.
  expect_results<std::string, const char*>(message_of, {
      {eq + R"({"t": "acc", "chr": "ab", "e": []}]}]}]})", "invalid value: string \"ab\", expected a character"},
      {eq + R"({"t": "acc", "chr": "", "e": []}]}]}]})", "invalid value: string \"\", expected a character"},
      {eq + R"({"t": "acc", "e": []}]}]}]})", "missing field `chr`"},
      {eq + R"({"t": "frac", "num": []}]}]}]})", "missing field `den`"},
      {path + R"({"move": [1]}]}]}}]}]})", "invalid length 1, expected tuple variant PathSeg::Move with 2 elements"},
      {path + R"("move"]}]}}]}]})", "invalid type: unit variant, expected tuple variant"},
      {path + R"({"Move": [1, 2]}]}]}}]}]})", "unknown variant `Move`, expected one of `move`, `line`, `cubic`, `close`"},
      {path + R"({"move": [1, 2], "line": [1, 2]}]}]}}]}]})", "invalid value: map, expected map with a single key"},
      {para + R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 1, "fill": "auto"}]}]})",
       "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
      {para + R"({"type": "noteRef", "kind": "footnote", "id": 4294967296}]}]})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"styles": {"styles": [{"table": {"regions": {"wholeTable": {}, "middle": {}}}}]}})",
       "unknown variant `middle`, expected one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, "
       "`band1Vert`, `band2Vert`, `band1Horz`, `band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell`"},
      {R"({"revisions": [{"kind": "remove"}]})", "unknown variant `remove`, expected one of `insert`, `delete`, `format`"},
  });
}

TEST(DocJsonDocument, NestingPastTheLimitFailsAndSkippedValuesNestFreely) {
  // Tables in cells: every level is a block, a row list, a row, a cell list,
  // a cell and a block list.
  std::string deep = R"({"body": [)";
  std::string tail;
  // Each table adds six levels: block, rows, row, cells, cell and blocks. With the root and the
  // body list that makes 2 + 30 * 6 = 182, well past a limit of 128.
  for (int i = 0; i < 30; ++i) {
    deep += R"({"kind": "table", "grid": [], "rows": [{"cells": [{"blocks": [)";
    tail += "]}]}]";
  }
  EXPECT_EQ(message_of(deep + tail + "]}"), "recursion limit exceeded");
  // The value of an unknown key is skipped rather than read into a type, and its 500 levels do not
  // count against the limit.
  const std::string skipped = R"({"unknown": )" + std::string(500, '[') + std::string(500, ']') + "}";
  EXPECT_TRUE(document_from_json(skipped).has_value());
}

// The written text on one line: each line break and the indentation after
// it become nothing, so ": " and the keys stay as written.
std::string one_line(const std::string& text) {
  // Raw line breaks can only be layout, since JSON escapes them inside text values. "{\n  \"a\":
  // 1,\n  \"b\": 2\n}" becomes {"a": 1,"b": 2}, which is why the expected rows have a space after
  // a colon but none after a comma.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out.push_back(text[i]);
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

// Each row: what a rewrite gave, and what it should give.
void expect_rows(std::initializer_list<std::pair<std::string, const char*>> rows) {
  // The list is built before the call, so all rewrites have run by the time the first row is
  // compared. EXPECT lets the remaining rows report too.
  for (const auto& [got, want] : rows) EXPECT_EQ(got, want);
}

// Reads the text as a T and writes the result again, on one line. Failures come back as text with
// a prefix that tells a read error from a write error, so accepted and refused input can stand in
// the same table.
template <class T>
std::string rewritten(std::string_view text) {
  auto v = read_doc_json<T>(text);
  if (!v) return "error: " + v.error().text();
  auto w = write_doc_json(*v);
  return w ? one_line(*w) : "write error: " + w.error();
}

TEST(DocJsonDocumentRecords, DefaultsAndWriterOmissions) {
  // The output has the writer's order, whatever the input had. Unknown keys such as "moveName"
  // vanish, and a record may be given as a list by position: "[12]" sets `pos` and leaves the rest
  // at defaults, but "[]" fails as `pos` is required. An explicit false for `bold` is kept,
  // because unset and false differ. A key given as null still counts as seen, so a second `bold`
  // is a duplicate.
  expect_rows({
      {rewritten<Revision>("{}"), R"({"kind": "insert","author": "","date": ""})"},
      {rewritten<Revision>(R"({"kind": "format", "move_name": "move1", "moveName": "x"})"),
       R"({"kind": "format","author": "","date": "","move_name": "move1"})"},
      {rewritten<Comment>(R"({"parent": null, "durableId": null})"),
       R"({"author": "","initials": "","date": "","parent": null,"resolved": false,"part": 0})"},
      {rewritten<BuildingBlock>(R"({"name": "n"})"), R"({"name": "n","gallery": "","category": "","blocks": []})"},
      {rewritten<word::Run>(R"({"len": 3, "props": {}})"), R"({"len": 3})"},
      {rewritten<TabStop>("[12]"), R"({"pos": 12.0,"align": "left","leader": "none"})"},
      {rewritten<CharProps>(R"({"color": "AUTO", "bold": false, "size": 11})"),
       R"({"size": 11.0,"bold": false,"color": "Auto"})"},
      {rewritten<CharProps>(R"({"fmtChange": [3, {}]})"), R"({"fmtChange": {"rev": 3,"old": {}}})"},
      {rewritten<CharProps>(R"({"border": {}})"),
       R"({"border": {"style": "none","width": 0.0,"color": null,"space": 0.0}})"},
      {rewritten<Part>(R"(["footer", []])"), R"({"kind": "footer","blocks": []})"},
      {rewritten<TextFill>(R"({"color": [1, 2, 3], "type": "solid"})"),
       R"({"type": "solid","color": [1,2,3],"transparency": 0.0})"},
      {rewritten<TabStop>("[]"), "error: invalid length 0, expected struct TabStop with 3 elements at line 1 column 2"},
      {rewritten<PropChange<CharProps>>(R"({"rev": 3})"), "error: missing field `old` at line 1 column 10"},
      {rewritten<Part>(R"({"blocks": []})"), "error: missing field `kind` at line 1 column 14"},
      {rewritten<CharProps>(R"({"bold": null, "bold": true})"), "error: duplicate field `bold` at line 1 column 21"},
      {rewritten<TextFill>(R"({"type": "pattern"})"),
       "error: unknown variant `pattern`, expected one of `none`, `solid`, `gradient` at line 1 column 18"},
  });
}

// The keys of paragraphs, inline objects, anchors, group members, canvases
// and alternative text: which are always written, which are left out and
// when, the order the text writer gives them, and what missing keys read as.
TEST(DocJsonDocumentRecords, InlineObjectAndAnchorKeys) {
  // Null for an optional member reads as unset, but null as a list element is an error. False
  // flags, empty texts and a zero turn are left out; -0.0 equals zero and is left out too. For the
  // unknown shape kind, only the first 35 characters of the message are compared, which spares the
  // row the long list of kinds.
  expect_rows({
      {rewritten<Paragraph>(R"({"text": "", "runs": [{"len": 0}]})"), R"({"text": "","runs": [{"len": 0}]})"},
      {rewritten<Paragraph>(R"({"text": ""})"), "error: missing field `runs` at line 1 column 12"},
      // The default anchor: nine keys, in this order.
      {rewritten<Float>("{}"),
       R"({"wrap": "inline","hRel": "column","vRel": "column","x": 0.0,"y": 0.0,"dist": 0.0,"distTop": 0.0,)"
       R"("distBottom": 0.0,"effect": [0.0,0.0,0.0,0.0]})"},
      {rewritten<Float>(R"({"wrapText": "largest", "wrap": "square", "rot": 90, "hAlign": null, "vAlign": "end",
                           "flipV": true, "hidden": false, "outsideCell": true, "alt": {"decorative": true},
                           "wrapPolygon": {"points": [[1, 2]]}})"),
       R"({"wrap": "square","wrapText": "largest","hRel": "column","vRel": "column","x": 0.0,"y": 0.0,)"
       R"("vAlign": "end","dist": 0.0,"distTop": 0.0,"distBottom": 0.0,"effect": [0.0,0.0,0.0,0.0],"rot": 90.0,)"
       R"("flipV": true,"wrapPolygon": {"edited": false,"points": [[1,2]]},"alt": {"decorative": true},)"
       R"("outsideCell": true})"},
      {rewritten<Float>(R"({"rot": -0.0, "vRel": "character"})").find("rot") == std::string::npos ? "no rot" : "rot",
       "no rot"},
      {rewritten<Float>(R"({"hAlign": "left"})"),
       "error: unknown variant `left`, expected one of `start`, `center`, `end`, `inside`, `outside` at line 1 "
       "column 17"},
      {rewritten<AltText>(R"({"title": "T"})"), R"({"title": "T"})"},
      {rewritten<AltText>("{}"), "{}"},
      {rewritten<CanvasStyle>("{}"), R"({"fill": null,"stroke": null,"strokeWidth": 0.0})"},
      {rewritten<GroupChild>(R"({"x": 1, "y": 2})"), "error: missing field `obj` at line 1 column 16"},
      {rewritten<InlineObject>(R"({"x": 1, "type": "fieldEnd"})"), R"({"type": "fieldEnd"})"},
      {rewritten<InlineObject>(R"({"type": "field", "instr": "PAGE"})"),
       R"({"type": "field","instr": "PAGE","result": "","locked": false})"},
      {rewritten<InlineObject>(R"({"type": "noteRef", "kind": "endnote", "id": 2})"),
       R"({"type": "noteRef","kind": "endnote","id": 2,"custom": ""})"},
      {rewritten<InlineObject>(R"({"type": "permStart", "id": 1, "group": "", "editor": "e"})"),
       R"({"type": "permStart","id": 1,"editor": "e"})"},
      {rewritten<InlineObject>(R"({"type": "positionalTab"})"),
       R"({"type": "positionalTab","align": "left","relative_to": "margin","leader": "none"})"},
      // An equation's markup from a Word file comes back as text; an empty one is left out.
      {rewritten<InlineObject>(R"({"type": "equation", "linear": "x", "omml": "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"})"),
       R"({"type": "equation","linear": "x","display": false,"omml": "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"})"},
      {rewritten<InlineObject>(R"({"type": "equation", "linear": "x", "omml": ""})"),
       R"({"type": "equation","linear": "x","display": false})"},
      {rewritten<InlineObject>(R"({"type": "equation", "linear": "x", "omml": 1})"),
       "error: invalid type: integer `1`, expected a string at line 1 column 45"},
      {rewritten<InlineObject>(R"({"type": "ruby", "base": "b", "ruby": "r", "size": 5, "raise": 1, "lang": "",
                                   "props": {}})"),
       R"({"type": "ruby","base": "b","ruby": "r","align": "center","size": 5.0,"raise": 1.0,"base_size": 0.0})"},
      {rewritten<InlineObject>(R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 2, "effects": {}, "extra": {}})"),
       R"({"type": "shape","kind": "ellipse","w": 1.0,"h": 2.0,"fill": null,"stroke": null,"stroke_width": 0.0,)"
       R"("float": {"wrap": "inline","hRel": "column","vRel": "column","x": 0.0,"y": 0.0,"dist": 0.0,)"
       R"("distTop": 0.0,"distBottom": 0.0,"effect": [0.0,0.0,0.0,0.0]},"story": null})"},
      {rewritten<InlineObject>(R"({"type": "group", "w": 1, "h": 1, "ch_w": 1, "ch_h": 1, "children": [
                                   {"x": 0, "y": 0, "obj": {"type": "bookmarkEnd", "name": "b"}}]})"),
       R"({"type": "group","w": 1.0,"h": 1.0,"float": {"wrap": "inline","hRel": "column","vRel": "column",)"
       R"("x": 0.0,"y": 0.0,"dist": 0.0,"distTop": 0.0,"distBottom": 0.0,"effect": [0.0,0.0,0.0,0.0]},)"
       R"("ch_w": 1.0,"ch_h": 1.0,"children": [{"x": 0.0,"y": 0.0,"obj": {"type": "bookmarkEnd","name": "b"}}]})"},
      {rewritten<InlineObject>(R"({"type": "shape", "kind": "rect", "w": 1, "h": 1})").substr(0, 35),
       "error: unknown variant `rect`, expe"},
      // Optional values and lists.
      {rewritten<Paragraph>(R"({"text": "", "runs": [], "section": null })"), R"({"text": "","runs": []})"},
      {rewritten<Paragraph>(R"({"text": "", "runs": [null]})"),
       "error: invalid type: null, expected struct Run at line 1 column 26"},
      {rewritten<Paragraph>(R"({"text": "", "runs": {}})"),
       "error: invalid type: map, expected a sequence at line 1 column 22"},
      {rewritten<Paragraph>(R"({"text": "", "runs": [], "section": nul})"),
       "error: expected ident at line 1 column 40"},
  });
}

}  // namespace
}  // namespace tavix::word
