/*
 * Pins the stored JSON form of a document from both sides: the exact text the writer makes, the
 * full and short forms the reader accepts, the messages it gives for bad input, and that saving,
 * opening and saving again yields the same bytes. Small helpers carry most cases: one puts a
 * single block in a new document, writes it and cuts the block back out of the text, another wraps
 * a block's text in a one-page file for the reader. Two builders supply larger data, a three-page
 * document and a workbook with its records filled in. Expected texts are spelled out in full, so a
 * changed key order, default or number form fails a test even when the reader would still accept
 * it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/files.h"
#include "common/json/base64.h"
#include "nlohmann/json.hpp"
#include "sheet/model/json_workbook.h"
#include "src/doc/word_blocks.h"
#include "src/doc/document.h"
#include "src/doc/welcome.h"
#include "src/doc/tests/doc_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::doc {
namespace {

using testing::workbook_with;

// Installs the formula language before each test body, so a test that enters or opens formulas
// gives the same result when it is run alone or in another order.
class DocFileTest : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }
};

// The text without the white space between tokens, so a test can state the
// written form on one line.
std::string compact(std::string_view text) {
  // A single pass with one flag for being inside a string. Blanks in texts must survive, because
  // the tests compare values such as "SELECT 1" and a server name that is a single space.
  std::string out;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      // An escaped character is copied together with its backslash, so an escaped quote does not
      // end the string. For the stored text "a\" b", without this step the flag would drop at the
      // inner quote and the blank before b would be lost.
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    // Blanks and line feeds are what the writer indents with. Another white-space character
    // between tokens would stay in the result and make the comparison fail.
    if (c == ' ' || c == '\n') continue;
    if (c == '"') in_string = true;
    out += c;
  }
  return out;
}

// The sheets are cleared because the tests using this text are about pages, blocks and messages.
// The files made with it therefore have views that name sheets their workbook does not hold, and
// the reader is expected to accept that. The result is dereferenced unchecked, so a writer that
// refused an empty workbook would break these tests at this point.
std::string empty_workbook_json() {
  Workbook wb;
  wb.sheets.clear();
  return *write_workbook_json(wb);
}

// A file with one page holding the given block array.
std::string file_with_blocks(std::string_view blocks) {
  // The block text is pasted in as it is, which lets a test pass damaged or unknown forms. There
  // is no "active_page" key, so the tests also rely on the first page being the active one and its
  // blocks being found in doc.blocks. The workbook comes last, so an error in a block is met
  // before the workbook is read.
  return R"({"pages": [{"name": "P", "blocks": )" + std::string(blocks) + R"(}], "workbook": )" +
         empty_workbook_json() + "}";
}

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with a new empty document, whose one paragraph keeps a look at
// blocks[0] within bounds, and the test is still reported as failed with the reader's message.
CompositeDocument read_ok(const std::string& text) {
  auto doc = CompositeDocument::from_json(text);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error());
  if (!doc) return CompositeDocument::new_empty();
  return std::move(*doc);
}

// Like read_ok, it records a refusal and lets the caller go on, in this case with an empty text.
// Tests that expect the writer to refuse call to_json or save_json directly.
std::string written(const CompositeDocument& doc) {
  auto text = doc.to_json();
  EXPECT_TRUE(text.has_value()) << (text ? "" : text.error());
  return text ? *text : std::string();
}

// The written form of one block, compacted.
std::string block_json(DocBlock block) {
  // Works by framing: the block is the only one on the only page of a new document, so what lies
  // between the fixed head and the fixed tail is the block's own text. The page name in the head
  // is the one a new document gives its first page.
  CompositeDocument doc = CompositeDocument::new_empty();
  // A new document starts with an empty paragraph, which would otherwise stand before the block
  // and end up in the result.
  doc.blocks.clear();
  doc.blocks.push_back(std::move(block));
  const std::string all = compact(written(doc));
  const std::string head = R"({"pages":[{"name":"Documento1","blocks":[)";
  // The first match is the real end of the block list even if a block's text holds the same
  // characters, since quotes inside a stored string are written with a backslash and so do not
  // match.
  const std::size_t end = all.find(R"(]}],"active_page")");
  // When the frame is not as expected the whole text is returned. The caller's comparison then
  // fails and shows everything that was written, and the substring below is not taken with a wrong
  // length.
  if (!all.starts_with(head) || end == std::string::npos) return all;
  // For a page break the head takes 41 characters and the tail is found at 52, which leaves the 11
  // characters of "PageBreak" with its quotes.
  return all.substr(head.size(), end - head.size());
}

// The one test that states the indented layout of a document in full; most others compare the
// compact form. A block with no fields, such as the page break, is written as a bare name and not
// as an object.
TEST_F(DocFileTest, NoteAndPageBreakAreWrittenIndentedWithTheWorkbookInItsOwnForm) {
  CompositeDocument doc = CompositeDocument::new_empty();
  doc.blocks.clear();
  doc.blocks.push_back(DocBlock::paragraph("Nota"));
  doc.blocks.push_back(DocBlock{PageBreak{}});
  const std::string text = written(doc);
  // The run starts with 4, the number of characters in "Nota" that share the format after it.
  // Unset colours, sizes and fonts are written as null and not left out, and a paragraph with
  // default spacing, shade and border has no "look" key.
  const std::string head = R"({
  "pages": [
    {
      "name": "Documento1",
      "blocks": [
        {
          "Text": {
            "text": "Nota",
            "runs": [
              [
                4,
                {
                  "bold": false,
                  "italic": false,
                  "underline": false,
                  "strike": false,
                  "color": null,
                  "highlight": null,
                  "size": null,
                  "font": null,
                  "sup": false,
                  "sub": false
                }
              ]
            ],
            "kind": "Normal",
            "align": "Left",
            "indent": 0
          }
        },
        "PageBreak"
      ]
    }
  ],
  "active_page": 0,
  "workbook": )";
  // ASSERT is needed here: the substring taken from head.size() below would throw if the text were
  // shorter than the head. The message is cut to 600 characters so that the workbook does not
  // flood the output.
  ASSERT_TRUE(text.starts_with(head)) << text.substr(0, 600);
  // The workbook is the workbook form's own text, one level deeper.
  std::string nested;
  const std::string wb = *write_workbook_json(doc.workbook());
  // The workbook writer starts its lines at the left margin. Adding two blanks after each line
  // feed moves every line but the first one level in, and the first line follows the "workbook"
  // key directly.
  for (char c : wb) {
    nested += c;
    if (c == '\n') nested += "  ";
  }
  // Comparing the rest as a whole also fixes the end of the file: a line feed and the closing
  // brace, with nothing after them.
  EXPECT_EQ(text.substr(head.size()), nested + "\n}");
}

// Each case changes a few things from a plain paragraph, so the expected text shows when the
// writer splits a run and when it adds a "look".
TEST_F(DocFileTest, ParagraphsAreWrittenInTheFullFormWithRunsAndLook) {
  TextBlock bold_a = TextBlock::paragraph("ab");
  // There is one format per character, and neighbours with equal formats share a run. Making the
  // first of two characters bold gives two runs of length 1, where the plain "ab" would give one
  // run of length 2.
  bold_a.formats[0].bold = true;
  TextBlock empty = TextBlock::paragraph("");
  TextBlock spaced = TextBlock::paragraph("x");
  // A line spacing other than 1.0 is enough to bring in the "look" object, which then holds all
  // three members, the unchanged ones as null and "None".
  spaced.line = 1.5f;
  TextBlock shaded = TextBlock::paragraph("x");
  // The shade is stored as one decimal number: 0xFFEE00 is 255 * 65536 + 238 * 256 = 16772608. The
  // colours of icons and shapes are stored differently, as lists of three.
  shaded.shade = 0xFFEE00;
  shaded.border = ParaBorder::Box;
  // Two characters that take five bytes in UTF-8. The expected runs have length 1 each, so runs
  // count characters and not bytes, and the text itself is written unescaped.
  TextBlock all = TextBlock::paragraph("é€");
  // The first format sets nearly every member and the second only one, with different numbers for
  // colour, highlight, size and font, so two members written under each other's key would show.
  all.formats[0] = CharFmt{true, true, true, true, 1, 2, 11, 3, true, false};
  all.formats[1].sub = true;
  all.kind = ParaStyle::Heading2;
  all.align = ParaAlign::Justify;
  all.indent = 3;
  // The cases hold TextBlock values while block_json takes a DocBlock, so this wraps them.
  // expect_results then runs it over the pairs of input and expected text below.
  const auto text_json = [](const TextBlock& block) { return block_json(DocBlock{block}); };
  expect_results<TextBlock, std::string>(text_json, {
      {bold_a,
       R"({"Text":{"text":"ab","runs":[[1,{"bold":true,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":false}],[1,{"bold":false,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":false}]],"kind":"Normal","align":"Left","indent":0}})"},
      {empty, R"({"Text":{"text":"","runs":[],"kind":"Normal","align":"Left","indent":0}})"},
      {spaced,
       R"({"Text":{"text":"x","runs":[[1,{"bold":false,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":false}]],"kind":"Normal","align":"Left","indent":0,"look":{"line":1.5,"shade":null,"border":"None"}}})"},
      {shaded,
       R"({"Text":{"text":"x","runs":[[1,{"bold":false,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":false}]],"kind":"Normal","align":"Left","indent":0,"look":{"line":1.0,"shade":16772608,"border":"Box"}}})"},
      {all,
       R"({"Text":{"text":"é€","runs":[[1,{"bold":true,"italic":true,"underline":true,"strike":true,"color":1,"highlight":2,"size":11,"font":3,"sup":true,"sub":false}],[1,{"bold":false,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":true}]],"kind":"Heading2","align":"Justify","indent":3}})"},
  });
}

// Covers the block kinds other than text. The numbers are chosen to show their written form: whole
// sizes get ".0", while rows, columns and colour parts stay integers.
TEST_F(DocFileTest, OtherBlocksAreWrittenInTheirStoredForms) {
  WorkbookBlock book{"Vendite", {SheetView{"Foglio1", 20, 8, {}, std::nullopt}}, 0, BlockWrap::TextLeft};
  WorkbookBlock rich{"R", {SheetView{"A", 1, 2, {}, "SELECT 1"}}, 0, BlockWrap::Inline};
  // Controls keep the order in which they were added, even when several sit on the same cell. A
  // control kind without settings is written as its bare name, "Check", and one with settings as
  // an object under its name.
  rich.sheets[0].controls.push_back(CellControl{RangeRef{{0, 1}, {2, 1}}, ControlList{"A1:A3", std::nullopt}});
  rich.sheets[0].controls.push_back(CellControl{RangeRef::single({0, 0}), ControlCheck{}});
  rich.sheets[0].controls.push_back(CellControl{RangeRef::single({0, 0}), ControlSpin{0, 10, 0.5}});
  rich.sheets[0].controls.push_back(CellControl{RangeRef::single({0, 0}), ControlDate{true}});
  // Just the kind and the file are set, so just those two keys are expected. A sheet view without
  // a source still has the key, with null.
  Source source;
  source.kind = SourceKind::Sqlite;
  source.file = "/data/x.db";
  rich.sheets[0].source = source;
  // The icon's colour 0xFF0000 is written as its three bytes, [255,0,0]. In the shape below,
  // 0x4472C4 likewise becomes [68,114,196], while the shade of the same figure stays a single
  // number.
  Figure icon{FigIcon{"star", 0xFF0000}};
  icon.width = 32;
  icon.height = 32;
  Figure shape{FigShape{"ellipse", 0x4472C4, 0x2F528F, "ciao"}};
  shape.width = 100.5f;
  shape.height = 50;
  shape.align = ParaAlign::Center;
  shape.shade = 7;
  // Four bytes of image data become the eight base64 characters iVBORw==, the last group padded
  // with two equals signs. The bytes are just the start of a PNG, and they are written as they
  // stand.
  Figure image{FigImage{{0x89, 'P', 'N', 'G'}, "image/png"}};
  image.width = 1;
  image.height = 2;
  // Five bytes are no complete Word file, yet the block is made from them and writes the same
  // bytes back as UEsDBAA=. The test thus depends on the original bytes being kept and not built
  // anew from parsed content.
  WordBlock word = word_block_from_docx({'P', 'K', 3, 4, 0}, true);
  expect_results<DocBlock, std::string>(block_json, {
      {DocBlock{book},
       R"({"Sheet":{"title":"Vendite","sheets":[{"name":"Foglio1","rows":20,"cols":8,"controls":[],"query":null,"source":null}],"active":0,"wrap":"TextLeft"}})"},
      {DocBlock{rich},
       R"({"Sheet":{"title":"R","sheets":[{"name":"A","rows":1,"cols":2,"controls":[)"
       R"({"range":{"start":{"row":0,"col":1},"end":{"row":2,"col":1}},"kind":{"List":{"items":"A1:A3","ids":null}}},)"
       R"({"range":{"start":{"row":0,"col":0},"end":{"row":0,"col":0}},"kind":"Check"},)"
       R"({"range":{"start":{"row":0,"col":0},"end":{"row":0,"col":0}},"kind":{"Spin":{"min":0.0,"max":10.0,"step":0.5}}},)"
       R"({"range":{"start":{"row":0,"col":0},"end":{"row":0,"col":0}},"kind":{"Date":{"time":true}}}],)"
       R"("query":"SELECT 1","source":{"kind":"Sqlite","file":"/data/x.db"}}],"active":0,"wrap":"Inline"}})"},
      {DocBlock{icon},
       R"({"Figure":{"kind":{"Icon":{"name":"star","color":[255,0,0]}},"width":32.0,"height":32.0,"align":"Left","shade":null}})"},
      {DocBlock{shape},
       R"({"Figure":{"kind":{"Shape":{"kind":"ellipse","fill":[68,114,196],"line":[47,82,143],"text":"ciao"}},"width":100.5,"height":50.0,"align":"Center","shade":7}})"},
      {DocBlock{image},
       R"({"Figure":{"kind":{"Image":{"data":"iVBORw==","mime":"image/png"}},"width":1.0,"height":2.0,"align":"Left","shade":null}})"},
      {DocBlock{word}, R"({"Word":{"docx":"UEsDBAA=","page":true}})"},
      {DocBlock{PageBreak{}}, R"("PageBreak")"},
  });
}

// Takes the two extremes of a source, all members set and nearly none, and checks the written keys
// and then the way back.
TEST_F(DocFileTest, SourceWritesOnlyTheKeysThatCarrySomething) {
  Source full{SourceKind::MySql, "h", 3306, "d", "f", "u", true, true, "t", "q"};
  // The server is a single blank and is still written, because the writer tests for an empty text
  // and does not trim. Port 0, empty texts and false flags are left out; the kind is written in
  // both cases.
  Source blanks{SourceKind::Odbc, " ", 0, "", "", "", false, false, "", ""};
  struct Case {
    Source source;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {full,
       R"({"kind":"MySql","server":"h","port":3306,"database":"d","file":"f","user":"u","windows_auth":true,"trust_server_certificate":true,"table":"t","query":"q"})"},
      {blanks, R"({"kind":"Odbc","server":" "})"},
  };
  for (const Case& c : cases) {
    WorkbookBlock b{"t", {SheetView{"A", 5, 4, {}, std::nullopt}}, 0, BlockWrap::Inline};
    b.sheets[0].source = c.source;
    const std::string json = block_json(DocBlock{b});
    // The source sits deep inside the block, so it is searched for and not compared whole. The
    // expected text includes the closing brace, so an extra key at the end of the source would
    // still fail.
    EXPECT_NE(json.find(R"("source":)" + c.expected), std::string::npos) << json;
    // And it reads back the same.
    CompositeDocument doc = read_ok(file_with_blocks("[" + json + "]"));
    // The pointer is checked before it is followed: sheet() gives null for a block that holds no
    // workbook view, as in the empty document that read_ok returns after a failure.
    ASSERT_NE(doc.blocks[0].sheet(), nullptr);
    // Source compares all its members, so this also proves that a key left out comes back as the
    // member's default.
    EXPECT_EQ(doc.blocks[0].sheet()->sheets[0].source, c.source);
  }
}

// The run lengths in a file need not add up to the length of the text. The cases fix what the
// reader does then, and also that the short form, a plain string, and unknown keys are accepted.
TEST_F(DocFileTest, ParagraphsReadInBothFormsWithRunsSpreadOverTheText) {
  CharFmt bold;
  bold.bold = true;
  struct Case {
    std::string block;
    std::string text;
    std::vector<CharFmt> formats;
    ParaStyle kind = ParaStyle::Normal;
  };
  const CharFmt plain;
  // The last run stretches or is cut to fit: a single run of 2 over "abcde" covers all five
  // characters, and runs of 3 and 5 give three plain and two bold ones. The run of
  // 18446744073709551615, the largest 64-bit count, must cover two characters without any sum of
  // lengths wrapping round. No runs at all means plain text.
  const std::vector<Case> cases = {
      {R"({"Text": "Nota"})", "Nota", {plain, plain, plain, plain}},
      {R"({"Text": {"text": "abcde", "runs": [[1, {}], [1, {"bold": true}]]}})", "abcde",
       {plain, bold, bold, bold, bold}},
      {R"({"Text": {"text": "abcde", "runs": [[2, {"bold": true}]]}})", "abcde", {bold, bold, bold, bold, bold}},
      {R"({"Text": {"text": "abcde", "runs": [[3, {}], [5, {"bold": true}]]}})", "abcde",
       {plain, plain, plain, bold, bold}},
      {R"({"Text": {"text": "ab", "runs": [[18446744073709551615, {"bold": true}]]}})", "ab", {bold, bold}},
      {R"({"Text": {"text": "ab"}})", "ab", {plain, plain}},
      // Flags given as false and numbers given as null are the defaults.
      {R"({"Text": {"text": "a", "runs": [[1, {"bold": false, "color": null, "size": null}]], "kind": "Title"}})",
       "a", {plain}, ParaStyle::Title},
      // Keys nobody knows are skipped, whatever they hold.
      {R"({"Text": {"future": [[{"x": 1}]], "text": "é", "kind": "Quote"}})", "é", {plain}, ParaStyle::Quote},
  };
  for (const Case& c : cases) {
    CompositeDocument doc = read_ok(file_with_blocks("[" + c.block + "]"));
    // ASSERT guards the index on the next line. The block's own text is added to each message,
    // because all the cases share this loop and the line of a failure would not tell them apart.
    ASSERT_EQ(doc.blocks.size(), 1u) << c.block;
    const TextBlock* t = doc.blocks[0].text();
    ASSERT_NE(t, nullptr) << c.block;
    EXPECT_EQ(t->text, c.text) << c.block;
    EXPECT_EQ(t->formats, c.formats) << c.block;
    EXPECT_EQ(t->kind, c.kind) << c.block;
    EXPECT_EQ(t->para_fmt(), ParaFmt{}) << c.block;
  }
  // A plain string is written back in the full form, without a look.
  CompositeDocument doc = read_ok(file_with_blocks(R"([{"Text": "Nota"}])"));
  // The short form is accepted on reading but not kept: the block comes back with its run of 4 and
  // all its keys. A file in the short form therefore changes its text at the first save.
  EXPECT_EQ(block_json(doc.blocks[0]),
            R"({"Text":{"text":"Nota","runs":[[4,{"bold":false,"italic":false,"underline":false,"strike":false,"color":null,"highlight":null,"size":null,"font":null,"sup":false,"sub":false}]],"kind":"Normal","align":"Left","indent":0}})");
}

// Each paragraph gives a different part of the look, so each missing part has to be filled in:
// spacing 1.0, no shade, no border. The whole number 2 is accepted for the spacing, and ParaFmt
// lists shade, spacing and border in that order.
TEST_F(DocFileTest, LookReadsWithItsDefaults) {
  CompositeDocument doc = read_ok(file_with_blocks(
      R"([{"Text": {"text": "a", "look": {"line": 2}}}, {"Text": {"text": "b", "look": {"shade": null, "border": "Top"}}}, {"Text": {"text": "c", "look": {"shade": 5}}}])"));
  ASSERT_EQ(doc.blocks.size(), 3u);
  EXPECT_EQ(doc.blocks[0].text()->para_fmt(), (ParaFmt{std::nullopt, 2.0f, ParaBorder::None}));
  EXPECT_EQ(doc.blocks[1].text()->para_fmt(), (ParaFmt{std::nullopt, 1.0f, ParaBorder::Top}));
  EXPECT_EQ(doc.blocks[2].text()->para_fmt(), (ParaFmt{5u, 1.0f, ParaBorder::None}));
}

// A workbook block is read from the full form, with a title and a list of sheets, or from a
// single-sheet form with name, rows and cols.
TEST_F(DocFileTest, WorkbookBlocksReadInBothForms) {
  struct Case {
    std::string block;
    std::string title;
    std::vector<std::string> views;
    std::size_t active;
    BlockWrap wrap;
  };
  // Two cases show the reader repairing a block so that it has a view to show: an empty sheet list
  // becomes one view named "Foglio1", and active 9 with two views is brought down to 1, the last
  // index. When keys of both forms are present the full form wins, so the sheet "Z" does not
  // appear.
  const std::vector<Case> cases = {
      {R"({"Sheet": {"name": "Foglio1", "rows": 20, "cols": 8}})", "Foglio1", {"Foglio1"}, 0, BlockWrap::Inline},
      {R"({"Sheet": {"name": "B", "rows": 1, "cols": 1, "wrap": "TextRight"}})", "B", {"B"}, 0, BlockWrap::TextRight},
      {R"({"Sheet": {"title": "x", "sheets": []}})", "x", {"Foglio1"}, 0, BlockWrap::Inline},
      {R"({"Sheet": {"title": "x", "sheets": [{"name": "A", "rows": 1, "cols": 1}, {"name": "B", "rows": 1, "cols": 1}], "active": 9}})",
       "x", {"A", "B"}, 1, BlockWrap::Inline},
      // A full form that also has single-form keys is a full form.
      {R"({"Sheet": {"title": "t", "sheets": [{"name": "A", "rows": 1, "cols": 1}], "name": "Z", "rows": 3, "cols": 3}})",
       "t", {"A"}, 0, BlockWrap::Inline},
  };
  for (const Case& c : cases) {
    CompositeDocument doc = read_ok(file_with_blocks("[" + c.block + "]"));
    const WorkbookBlock* b = doc.blocks[0].sheet();
    // Must come before the reads below, since the block would be null if the reader had made
    // another kind of it.
    ASSERT_NE(b, nullptr) << c.block;
    EXPECT_EQ(b->title, c.title);
    std::vector<std::string> names;
    for (const SheetView& v : b->sheets) names.push_back(v.name);
    EXPECT_EQ(names, c.views) << c.block;
    EXPECT_EQ(b->active, c.active) << c.block;
    EXPECT_EQ(b->wrap, c.wrap) << c.block;
  }
  // The single form becomes the full form, with its size kept.
  CompositeDocument doc = read_ok(file_with_blocks(R"([{"Sheet": {"name": "Foglio1", "rows": 20, "cols": 8}}])"));
  // The single form's name serves both as the title and as the name of the one view. Once written,
  // the block is in the full form.
  EXPECT_EQ(block_json(doc.blocks[0]),
            R"({"Sheet":{"title":"Foglio1","sheets":[{"name":"Foglio1","rows":20,"cols":8,"controls":[],"query":null,"source":null}],"active":0,"wrap":"Inline"}})");
}

// One file gathers the looser spellings the reader takes: a bare name or an object with null for a
// kind without settings, optional keys left out, and base64 with white space in it or without
// padding.
TEST_F(DocFileTest, ControlsPageBreaksFiguresAndWordBlocksRead) {
  CompositeDocument doc = read_ok(file_with_blocks(R"([
    {"Sheet": {"title": "t", "sheets": [{"name": "A", "rows": 1, "cols": 1, "controls": [
      {"range": {"start": {"row": 0, "col": 0}, "end": {"row": 0, "col": 0}}, "kind": "Check"},
      {"range": {"start": {"row": 1, "col": 0}, "end": {"row": 1, "col": 0}}, "kind": {"Check": null}},
      {"range": {"start": {"row": 2, "col": 0}, "end": {"row": 2, "col": 0}}, "kind": {"List": {"items": "B1:B3"}}}
    ], "source": null}]}},
    "PageBreak",
    {"PageBreak": null},
    {"Figure": {"kind": {"Icon": {"name": "STAR", "color": [0, 128, 255]}}, "width": 10, "height": 20.5}},
    {"Figure": {"kind": {"Image": {"data": "iVBO\r\nRw", "mime": "x/unknown"}}, "width": 1, "height": 1, "shade": null}},
    {"Word": {"docx": "UEsD BAA="}}
  ])"));
  // The checks below use fixed positions, so the count has to be right first; a block dropped or
  // merged by the reader would shift the rest.
  ASSERT_EQ(doc.blocks.size(), 6u);
  const SheetView& view = doc.blocks[0].sheet()->sheets[0];
  ASSERT_EQ(view.controls.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<ControlCheck>(view.controls[0].kind));
  EXPECT_TRUE(std::holds_alternative<ControlCheck>(view.controls[1].kind));
  // The list control had no "ids" key, which must read as no value and not as an empty text.
  EXPECT_EQ(std::get<ControlList>(view.controls[2].kind), (ControlList{"B1:B3", std::nullopt}));
  EXPECT_FALSE(view.query.has_value());
  EXPECT_FALSE(view.source.has_value());
  EXPECT_EQ(doc.blocks[1].kind(), DocBlock::Kind::PageBreak);
  EXPECT_EQ(doc.blocks[2].kind(), DocBlock::Kind::PageBreak);
  const Figure& icon = std::get<Figure>(doc.blocks[3].data);
  // The name is kept in capitals as the file has it, so nothing folds its case on reading.
  EXPECT_EQ(std::get<FigIcon>(icon.kind).name, "STAR");
  // The three bytes [0, 128, 255] are joined with the first as the highest: 0x00, 0x80 and 0xFF
  // give 0x0080FF.
  EXPECT_EQ(std::get<FigIcon>(icon.kind).color, 0x0080FFu);
  EXPECT_EQ(icon.height, 20.5f);
  EXPECT_EQ(icon.align, ParaAlign::Left);
  const Figure& image = std::get<Figure>(doc.blocks[4].data);
  // The stored text has a line break in the middle and lacks the two closing equals signs, and
  // still gives the four bytes. The unknown image type "x/unknown" is no reason to refuse the
  // block either.
  EXPECT_EQ(std::get<FigImage>(image.kind).data, (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  EXPECT_FALSE(image.shade.has_value());
  const WordBlock& word = std::get<WordBlock>(doc.blocks[5].data);
  // The bytes are held through a pointer that is followed on the next line, so a missing original
  // has to stop the test here.
  ASSERT_TRUE(word.original);
  EXPECT_EQ(*word.original, (std::vector<uint8_t>{'P', 'K', 3, 4, 0}));
  // A Word block without the "page" key reads as false.
  EXPECT_FALSE(word.page);
}

// Looks at the top level of a file: which page becomes active, what an empty page shows, and how a
// file with a single block list at the root is turned into pages.
TEST_F(DocFileTest, RootPagesActivePageAndOlderSinglePageFiles) {
  const std::string wb = empty_workbook_json();
  struct Case {
    std::string file;
    std::vector<std::string> pages;
    std::size_t active;
    std::string first_text;  // of the active page's first block
  };
  // An active page of 7 among three becomes 2, the last index. An active page without blocks, or a
  // file with no pages and no blocks, opens with one empty paragraph. Root blocks go on a page
  // named "Documento1" when there are no pages, and are ignored when there are. The last case puts
  // the workbook first, so the reader cannot depend on the order of the keys.
  const std::vector<Case> cases = {
      {R"({"pages": [{"name": "A", "blocks": [{"Text": "x"}]}, {"name": "B", "blocks": []}, {"name": "C", "blocks": [{"Text": "c"}]}], "active_page": 7, "workbook": )" +
           wb + "}",
       {"A", "B", "C"}, 2, "c"},
      {R"({"pages": [{"name": "A", "blocks": [{"Text": "a"}]}, {"name": "B", "blocks": []}], "active_page": 1, "workbook": )" +
           wb + "}",
       {"A", "B"}, 1, ""},
      {R"({"blocks": [{"Text": "vecchio"}], "workbook": )" + wb + "}", {"Documento1"}, 0, "vecchio"},
      {R"({"pages": [], "blocks": [], "theme": {"future": true}, "workbook": )" + wb + "}", {"Documento1"}, 0, ""},
      {R"({"workbook": )" + wb + R"(, "pages": [{"name": "A", "blocks": [{"Text": "a"}]}], "blocks": [{"Text": "dropped"}]})",
       {"A"}, 0, "a"},
  };
  for (const Case& c : cases) {
    auto read = CompositeDocument::from_json(c.file);
    ASSERT_TRUE(read.has_value()) << read.error();
    std::vector<std::string> names;
    for (const Page& p : read->pages) names.push_back(p.name);
    EXPECT_EQ(names, c.pages);
    EXPECT_EQ(read->active_page, c.active);
    ASSERT_FALSE(read->blocks.empty());
    ASSERT_NE(read->blocks[0].text(), nullptr);
    EXPECT_EQ(read->blocks[0].text()->text, c.first_text);
    // The active page's blocks are held in doc.blocks while its Page record stays empty.
    // switch_page and swap_pages in pages.cpp rely on the same rule, so a reader that left a
    // second copy in the record would break it.
    EXPECT_TRUE(read->pages[c.active].blocks.empty());
  }
}

// Compares the start of each message, which leaves the position free to move when the empty
// workbook's text changes length. The first two cases state it in full: {"pages": []} has 13
// characters, so the missing key is reported at column 13, and an empty text fails at column 0.
TEST_F(DocFileTest, BadFilesFailWithOnePositionedMessage) {
  const std::string wb = empty_workbook_json();
  struct Case {
    std::string file;
    std::string message;  // the start of the message after "File non valido: "
  };
  // Errors inside "Text" and "Sheet" all end in one general message, since the reader tries more
  // than one form and reports that none matched. Figures and Word blocks have a single form and
  // name the exact fault, such as 256 being too large for a colour byte. The base64 cases use "_"
  // and "-", which belong to the URL alphabet and are refused.
  const std::vector<Case> cases = {
      {R"({"pages": []})", "missing field `workbook` at line 1 column 13"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"pages\": [", "EOF while parsing a list"},
      {"[1, 2]", "invalid type: integer `1`, expected a sequence"},
      {R"({"workbook": )" + wb + "} x", "trailing characters"},
      {"\"Documento\"", "invalid type: string \"Documento\", expected struct FileIn"},
      {R"({"active_page": -1, "workbook": )" + wb + "}", "invalid value: integer `-1`, expected u64"},
      {file_with_blocks(R"([{"Table": {}}])"),
       "unknown variant `Table`, expected one of `Text`, `Sheet`, `PageBreak`, `Figure`, `Word`"},
      {file_with_blocks(R"(["Text"])"), "invalid type: unit variant, expected newtype variant"},
      {file_with_blocks(R"([{"Text": 5}])"), "data did not match any variant of untagged enum ParaRepr"},
      {file_with_blocks(R"([{"Text": ["a"]}])"), "data did not match any variant of untagged enum ParaRepr"},
      {file_with_blocks(R"([{"Text": {"runs": []}}])"), "data did not match any variant of untagged enum ParaRepr"},
      {file_with_blocks(R"([{"Text": {"text": "a", "kind": "Titolo"}}])"),
       "data did not match any variant of untagged enum ParaRepr"},
      {file_with_blocks(R"([{"Text": "a", "Sheet": {}}])"), "expected value"},
      {file_with_blocks(R"([{"Sheet": {"title": "x"}}])"), "data did not match any variant of untagged enum BookRepr"},
      {file_with_blocks(R"([{"Sheet": {"name": "x", "rows": -1, "cols": 1}}])"),
       "data did not match any variant of untagged enum BookRepr"},
      {file_with_blocks(
           R"([{"Sheet": {"title": "x", "sheets": [{"name": "A", "rows": 1, "cols": 1, "controls": [{"range": {"start": {"row": 0, "col": 0}, "end": {"row": 0, "col": 0}}, "kind": "List"}]}]}}])"),
       "data did not match any variant of untagged enum BookRepr"},
      {file_with_blocks(
           R"([{"Sheet": {"title": "x", "sheets": [{"name": "A", "rows": 1, "cols": 1, "source": {"server": "h"}}]}}])"),
       "data did not match any variant of untagged enum BookRepr"},
      {file_with_blocks(R"([{"Figure": {"kind": "Icon", "width": 1, "height": 1}}])"),
       "invalid type: unit variant, expected struct variant"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Icon": {"name": "x", "color": [1, 2]}}, "width": 1, "height": 1}}])"),
       "invalid length 2, expected an array of length 3"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Icon": {"name": "x", "color": [1, 2, 256]}}, "width": 1, "height": 1}}])"),
       "invalid value: integer `256`, expected u8"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Shape": {"kind": "x", "fill": [1, 2, 3], "line": [1, 2, 3]}}, "width": 1, "height": 1}}])"),
       "missing field `text`"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Image": {"data": "iVBO_w==", "mime": "image/png"}}, "width": 1, "height": 1}}])"),
       "base64 non valido"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Drawing": {}}, "width": 1, "height": 1}}])"),
       "unknown variant `Drawing`, expected one of `Image`, `Shape`, `Icon`"},
      {file_with_blocks(R"([{"Figure": {"kind": {"Icon": {"name": "x", "color": [1, 2, 3]}}, "height": 1}}])"),
       "missing field `width`"},
      {file_with_blocks(R"([{"Word": {"docx": "UEsDBAA-"}}])"), "base64 non valido"},
      {file_with_blocks(R"([{"Word": {"page": true}}])"), "missing field `docx`"},
      {file_with_blocks(R"([{"PageBreak": 1}])"), "invalid type: integer `1`, expected unit"},
      {R"({"pages": [{"blocks": []}], "workbook": )" + wb + "}", "missing field `name`"},
      {R"({"pages": [{"name": "A", "blocks": [], "name": "B"}], "workbook": )" + wb + "}", "duplicate field `name`"},
      {R"({"workbook": {"sheets": 5}})", "invalid type: integer `5`, expected a sequence"},
  };
  for (const Case& c : cases) {
    auto read = CompositeDocument::from_json(c.file);
    // Stops before error() is called, which may not be done on a result that holds a document.
    ASSERT_FALSE(read.has_value()) << c.file;
    EXPECT_TRUE(read.error().starts_with("File non valido: " + c.message)) << read.error();
    // Also holds for errors found after the JSON itself was read correctly, such as bad base64:
    // those too must carry a place in the file.
    EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
  }
}

// Guards the reader against input that is deep or cut short. A reader that called itself once per
// level could use up the stack at 100000 levels, which would end the whole test program and not
// just fail a check.
TEST_F(DocFileTest, DeepNestingAndDamagedBytesNeverCrash) {
  const std::string deep_array(100000, '[');
  std::string deep_object;
  for (int i = 0; i < 100000; ++i) deep_object += "{\"a\":";
  const std::string wb = empty_workbook_json();
  // The deep texts are not closed, so all five files are invalid. They put the depth in different
  // places: at the root, under a key the reader skips, and inside the two block kinds that are
  // tried in several forms. In the third file a single bracket is closed and the rest stay open.
  const std::vector<std::string> files = {
      deep_array,
      deep_object,
      R"({"theme": )" + deep_array + "]" + R"(, "workbook": )" + wb + "}",
      file_with_blocks("[{\"Text\": " + deep_array + "}]"),
      file_with_blocks("[{\"Sheet\": " + deep_object + "}]"),
  };
  // The message printed on failure is cut to 200 characters, in case it carries part of the very
  // long input.
  for (const std::string& f : files) {
    auto read = CompositeDocument::from_json(f);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().starts_with("File non valido: ")) << read.error().substr(0, 200);
  }
  // A well-formed deep value under a key nobody knows is read over.
  CompositeDocument deep = read_ok(file_with_blocks("[{\"Text\": {\"text\": \"a\", \"x\": " + deep_array +
                                                    std::string(100000, ']') + "}}]"));
  EXPECT_EQ(deep.blocks[0].text()->text, "a");
  // Every prefix and every single flipped byte of a good file either reads
  // or fails with a positioned message.
  CompositeDocument doc = CompositeDocument::new_empty();
  doc.blocks.push_back(DocBlock::paragraph("àb"));
  doc.blocks.push_back(DocBlock{testing::sheet_block({"Foglio1"})});
  doc.blocks.push_back(DocBlock{Figure{FigIcon{"star", 1}}});
  const std::string good = compact(written(doc));
  // Tries the lengths 0, 7, 14 and so on. A shorter text lacks at least the closing brace of the
  // root object, so none of them can be a whole file, and success would be an error.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    auto read = CompositeDocument::from_json(good.substr(0, n));
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().find(" at line "), std::string::npos);
  }
  for (std::size_t i = 0; i < good.size(); i += 5) {
    std::string bad = good;
    // Flipping this bit changes the case of a letter, turns a brace into a square bracket and a
    // quote into a control character, and damages the two-byte "à" if it falls there. Some of
    // these still give a valid file, for instance a changed letter in a text, so just the form of
    // a failure is checked and not that there is one.
    bad[i] = char(bad[i] ^ 0x20);
    auto read = CompositeDocument::from_json(bad);
    if (!read) {
      EXPECT_TRUE(read.error().starts_with("File non valido: "));
    }
  }
}

// A document with something of every kind, on three pages, the middle one
// active.
CompositeDocument rich_document() {
  // Built from a workbook with two sheets and no blocks; the pages are then filled by hand further
  // down. The cells are entered as a user would type them, with a decimal comma, a formula that
  // refers to another cell, and a text whose quotes and line feed need escaping.
  CompositeDocument doc = CompositeDocument::from_workbook({}, workbook_with({"Foglio1", "Dati"}));
  EXPECT_TRUE(doc.set_cell("Foglio1", 0, 0, "12,5").has_value());
  EXPECT_TRUE(doc.set_cell("Foglio1", 1, 0, "=A1*2").has_value());
  EXPECT_TRUE(doc.set_cell("Dati", 3, 2, "testo \"citato\"\n").has_value());
  TextBlock title = TextBlock::paragraph("Preventivo «2026» €");
  title.kind = ParaStyle::Title;
  // Colouring just the first two characters makes the title start with a run of 2, followed by a
  // run for the rest.
  title.formats[0].color = 0x1F242B;
  title.formats[1].color = 0x1F242B;
  title.line = 1.15f;
  std::vector<DocBlock> first;
  first.push_back(DocBlock{title});
  WorkbookBlock book{"Conti", {SheetView{"Foglio1", 10, 4, {}, std::nullopt}}, 0, BlockWrap::TextRight};
  book.sheets[0].controls.push_back(CellControl{RangeRef::single({2, 1}), ControlList{"A1:A2", "B1:B2"}});
  // The blanks around the database name are on purpose: they must come back as typed for the bytes
  // of a second save to match.
  book.sheets[0].source = Source{SourceKind::Oracle, "db", 1521, " ORCL ", "", "app", true, false, "T", ""};
  first.push_back(DocBlock{book});
  first.push_back(DocBlock{PageBreak{}});
  Figure image{FigImage{std::vector<uint8_t>(300, 0xAB), "image/jpeg"}};
  image.width = 320;
  image.height = 240;
  first.push_back(DocBlock{image});
  doc.pages[0].name = "Uno";
  doc.pages.push_back(Page{"Due", {}});
  doc.pages.push_back(Page{"Tre", std::move(first)});
  // Set directly and not through switch_page, so nothing moves the blocks. The lines around it
  // have to keep the rule themselves: the record of page 1 stays empty and its content goes into
  // doc.blocks.
  doc.active_page = 1;
  doc.blocks.clear();
  doc.blocks.push_back(DocBlock{WorkbookBlock{"Dati", {SheetView{"Dati", 5, 4, {}, "SELECT * FROM Dati"}}, 0, BlockWrap::Inline}});
  doc.blocks.push_back(DocBlock{word_block_from_docx({'P', 'K', 0, 1, 2, 255}, false)});
  doc.blocks.push_back(DocBlock{Figure{FigShape{"arrow", 0xFFFFFF, 0x808080, ""}}});
  // The first page was the active one until now, with its blocks in doc.blocks, and that list has
  // just been reused for page 1. It gets a paragraph of its own in its record, now that it is an
  // inactive page.
  doc.pages[0].blocks.push_back(DocBlock::paragraph(""));
  return doc;
}

// A workbook whose sheet "Foglio1" holds one record of every kind a stored
// sheet carries, each optional member set, and whose sheet "Nudo" holds the
// records whose empty members the writer leaves out.
Workbook workbook_with_every_record() {
  // Values differ from the defaults where that matters, so a record that is lost or half read
  // cannot pass by looking like a fresh one. Whoever adds a member to a stored record should set
  // it here and add its key to the lists in the test below.
  Workbook wb = workbook_with({"Foglio1", "Nudo"});
  // Makes a real hash from a password. The plain passwords given here are the texts the test later
  // searches for in the saved file.
  const auto hash = [](std::string_view password) { return *PasswordHash::make(password); };
  const RangeRef a1b2 = RangeRef::from_corners(0, 0, 1, 1);
  Sheet& s = *wb.sheet_mut(0);
  // The stored value agrees with the formula: B1 holds 1.25, and B1*2 is 2.5. The document
  // calculates its workbook, so any other number would be replaced and the test's search for 2.5
  // would fail.
  Cell formula = Cell::from_value(Value::number(2.5));
  formula.formula = Shared<Formula>::make(Formula::from_text("B1*2"));
  s.cells.put(0, 0, std::move(formula));
  s.cells.put(0, 1, Cell::from_value(Value::number(1.25)));
  // Rows 70 and 71 lie far enough down to be stored in a second band, which the key lists look up
  // as bands/1. The text brings an accented letter, quotes and a line feed, and the next cell an
  // error value.
  s.cells.put(70, 3, Cell::from_value(Value::text_from_str("citt\xC3\xA0 \"x\"\n")));
  s.cells.put(71, 0, Cell::from_value(Value::error(CellError::Div0)));
  s.cell_pictures[CellRef{4, 1}] = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", "foto"});
  // The six values follow the stored keys: size, hidden, outline, collapsed, style, custom. Column
  // and row differ in each one except the style, so swapped members would show.
  s.cols[2] = LineInfo{12.5f, false, 1, false, 0u, true};
  s.rows[3] = LineInfo{30.0f, true, 2, true, 0u, false};
  s.default_col_width = 8.43f;
  s.merges.push_back(RangeRef::from_corners(5, 0, 5, 2));
  s.freeze = std::pair<uint32_t, uint32_t>{1, 0};
  s.tab_color = Color::from_theme(4, -250);
  s.zoom = 120;
  s.cond_formats.push_back(CondFormat{{a1b2}, cf::CellIs{CompareOp::Between, "1", "9", Style{}}, 1, true});
  s.validations.push_back(Validation{{a1b2}, ValidationKind::Whole, CompareOp::Between, "1", "10", true, true, "T",
                                     "M", true, "ET", "EM", ErrorStyle::Warning, true});
  Table table;
  table.id = 3;
  table.name = "Vendite";
  table.range = RangeRef::from_corners(20, 0, 30, 1);
  table.columns = {TableColumn{"Regione", TotalsFunction::None, "Totale", "[@Importo]*2", "u",
                               XmlColumnPr{1, "/a", "string", true}}};
  table.style = "TableStyleMedium2";
  // The filter is kept by column number. In the file it becomes a list of pairs, so the test finds
  // this entry at filter/0/1, the second half of the first pair.
  table.filter[0] = filter::Values{{"Nord"}, true};
  table.table_type = "xml";
  table.connection_id = 2;
  s.tables.push_back(table);
  AutoFilter autofilter{RangeRef::from_corners(40, 0, 50, 2), {}};
  autofilter.criteria[1] = filter::Custom{{">", "5"}, filter::Comparison{"<", "9"}, true};
  s.autofilter = autofilter;
  // Row 6 and column 1, both counted from 0, are cell B7, which is the key the comment has in the
  // file. The reply holds an accented letter and the list of dates is filled, so that its key is
  // written.
  s.comments[CellRef{6, 1}] = Comment{"Anna", "Nota", {{"Bruno", "S\xC3\xAC"}}, true, false, true, {"2026-12-01"}};
  s.hyperlinks[CellRef{6, 1}] = Hyperlink{"https://example.org", "Sito", true};
  Trendline trend{TrendlineKind::polynomial(2), "Tendenza", 1, 0.5, 0.0, true, true, Color::from_rgb(0x112233),
                  1.5f, DashStyle::SysDash};
  Series series{"=Foglio1!$A$1", "Foglio1!$A$2:$A$4", "Foglio1!$B$2:$B$4", "Foglio1!$C$2:$C$4",
                Color::automatic(), true, ChartType::Line, true, {trend}};
  Chart chart;
  chart.id = 4;
  chart.kind = ChartType::ColumnClustered;
  chart.anchor = Anchor{CellRef{8, 4}, 2, 3, 480, 288, AnchorMode::MoveOnly};
  chart.title = "Vendite";
  chart.series.push_back(series);
  chart.legend = LegendPosition::Bottom;
  chart.style = 2;
  chart.x_title = "Mese";
  chart.y_title = "Euro";
  chart.source = "Foglio1!$A$1:$C$4";
  chart.pivot = "Foglio1!PivotTable1";
  s.charts.push_back(chart);
  s.images.push_back(Image{5, Anchor{CellRef{1, 1}, 0.5f, 1, 144, 96, AnchorMode::Absolute}, PictureBytes({9, 8, 7}),
                           "image/png", "logo"});
  s.shapes.push_back(Shape{6, ShapeType::Ellipse, Anchor{}, Color::from_rgb(1), Color::automatic(), "ciao",
                           ShapeFormat{true, 11.0f, true, false, "Arial", Color::from_rgb(2),
                                       TextOutline{Color::from_rgb(3), 0.75f}, ShapeTextAlign::Center,
                                       ShapeTextAnchor::Middle}});
  s.sparklines.push_back(Sparkline{CellRef{3, 3}, "A1:E1", SparklineKind::WinLoss, Color::from_rgb(0x00FF00), true});
  s.slicers.push_back(Slicer{7, "Vendite", "Regione", "Regione", Anchor{}, std::vector<std::string>{"Nord"}, 2});
  PivotTable pivot;
  pivot.source = "Foglio1!$A$20:$B$30";
  pivot.rows.push_back(PivotField{"Regione", PivotSort::Desc, PivotDateGroup::Months, {"Sud"}});
  pivot.values.push_back(PivotValue{"Importo", PivotFunction::Average, "Media", PivotShowAs::Rank, "#,##0"});
  pivot.filters.push_back(PivotFilter{"Anno", std::vector<std::string>{"2026"}});
  pivot.calculated_fields.push_back(PivotCalcField{"Iva", "Importo*0.22"});
  pivot.last_range = RangeRef::from_corners(0, 8, 4, 9);
  pivot.values_position = 0;
  s.pivots.push_back(pivot);
  SheetProtection protection;
  protection.password = hash("segreto");
  protection.password_hash = 42;
  s.protection = protection;
  // The two edit ranges form a pair: this one has a password hash and a descriptor, the next has
  // neither. In the file the second keeps its "password" key but has no "security_descriptor".
  s.edit_ranges.push_back(EditRange{"Zona", {a1b2}, hash("riservato"), "O:WDG"});
  s.edit_ranges.push_back(EditRange{"Libera", {a1b2}, std::nullopt, std::nullopt});
  s.print.print_area = a1b2;
  s.print.title_rows = std::pair<uint32_t, uint32_t>{0, 1};
  s.print.title_cols = std::pair<uint32_t, uint32_t>{0, 0};
  s.print.fit_to = std::pair<uint16_t, uint16_t>{1, 0};
  s.print.row_breaks = {10};
  s.view_active = CellRef{2, 3};
  s.view = SheetViewMode::PageLayout;
  // The second sheet shows what is left out: an unset protection password and its old hash, a
  // comment's empty dates, and the cell pictures and edit ranges it does not have.
  Sheet& bare = *wb.sheet_mut(1);
  bare.protection = SheetProtection{};
  bare.comments[CellRef{0, 0}] = Comment{"Anna", "Nota", {}, false, false, false, {}};
  wb.names.mut().push_back(DefinedName{"Totale", 0, "Foglio1!$A$1", "", false});
  wb.structure_password = hash("struttura");
  // A character stored as a number: ';' is 59, which is how the file must show it.
  wb.csv_delimiter = uint8_t(';');
  wb.vba_project.mut() = std::vector<uint8_t>{0, 255, 1};
  wb.custom_lists.mut().push_back({"Nord", "Sud"});
  wb.cell_styles.mut().emplace_back("Titolo", Style{});
  return wb;
}

// The keys of the object at `pointer`, in the order the file holds them.
std::vector<std::string> keys_at(const nlohmann::ordered_json& file, const std::string& pointer) {
  // The ordered JSON type matters: the plain nlohmann type sorts its keys, and the order in the
  // file would be lost. An empty pointer names the root object.
  std::vector<std::string> keys;
  const nlohmann::ordered_json::json_pointer at(pointer);
  // A missing place gives a list with a readable note instead of an exception from at(). The
  // comparison then fails for that one pointer and the other cases still run.
  if (!file.contains(at) || !file.at(at).is_object()) return {"(no object at " + pointer + ")"};
  for (const auto& item : file.at(at).items()) keys.push_back(item.key());
  return keys;
}

// What the window's Save writes holds every stored record with its keys in
// their stored order, numbers in the file's own form whatever the C locale,
// password hashes and never a password; opened again, every record kind
// comes back as it was saved.
TEST_F(DocFileTest, EveryWorkbookRecordIsSavedWithItsKeysInOrderAndComesBack) {
  WorkbookBlock book{"Conti", {SheetView{"Foglio1", 10, 4, {}, std::nullopt}}, 0, BlockWrap::Inline};
  const CompositeDocument doc = CompositeDocument::from_workbook({DocBlock{book}}, workbook_with_every_record());
  const std::string path = ::testing::TempDir() + "every-record.tvdoc.json";
  // Copied into a string at once, because the text setlocale points to may be overwritten by the
  // calls that follow.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  // Systems spell the locale's name differently, so the second spelling is tried when the first is
  // not installed. If both fail the save still runs, and a failure is reported further down, since
  // the number checks would then prove nothing about the comma.
  const bool comma_locale = std::setlocale(LC_ALL, "it_IT.UTF-8") || std::setlocale(LC_ALL, "it_IT.utf8");
  const auto saved_ok = doc.save_json(path);
  // Restored before the first ASSERT, which leaves the function when it fails; otherwise the comma
  // locale would stay set for the tests that run after this one.
  std::setlocale(LC_ALL, locale.c_str());
  ASSERT_TRUE(saved_ok) << saved_ok.error();
  auto read = files::read_whole_file(path, 1u << 24);
  // Removed before the result of the read is checked, so a failed check leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(read);
  const std::string text(read->begin(), read->end());
  const auto file = nlohmann::ordered_json::parse(text);
  // A new document's file stands for a workbook with its optional members unset: its list has no
  // "structure_password" and no "csv_delimiter".
  const auto bare_file = nlohmann::ordered_json::parse(written(CompositeDocument::new_empty()));

  const std::string s0 = "/workbook/sheets/0";
  const std::string s1 = "/workbook/sheets/1";
  // Shared by the style in the workbook's list and by the one inside a conditional format, which
  // must have the same keys in the same order.
  const std::vector<std::string> style = {"font", "fill", "borders", "align", "num_fmt", "protection"};
  struct Case {
    const nlohmann::ordered_json* file;
    std::string pointer;
    std::vector<std::string> keys;
  };
  // The lists are compared whole and in order, so a key that is added, dropped or moved fails
  // here. Steps in the pointers that are numbers may be list positions, or keys such as the row
  // and column numbers inside "cells".
  const std::vector<Case> cases = {
      {&file, "", {"pages", "active_page", "workbook"}},
      {&file, "/pages/0", {"name", "blocks"}},
      {&file, "/pages/0/blocks/0/Sheet", {"title", "sheets", "active", "wrap"}},
      {&file, "/pages/0/blocks/0/Sheet/sheets/0", {"name", "rows", "cols", "controls", "query", "source"}},
      {&file, "/workbook",
       {"sheets", "names", "styles", "theme", "date_system", "calc", "active_sheet", "props", "protected_structure",
        "structure_password", "custom_lists", "cell_styles", "vba_project", "csv_delimiter"}},
      {&bare_file, "/workbook",
       {"sheets", "names", "styles", "theme", "date_system", "calc", "active_sheet", "props", "protected_structure",
        "custom_lists", "cell_styles", "vba_project"}},
      {&file, "/workbook/structure_password/Iterated", {"algorithm", "hash", "salt", "spin_count"}},
      {&file, "/workbook/names/0", {"name", "scope", "formula", "comment", "hidden"}},
      {&file, "/workbook/styles", {"styles"}},
      {&file, "/workbook/styles/styles/0", style},
      {&file, "/workbook/styles/styles/0/font", {"name", "size", "bold", "italic", "underline", "strike", "color", "vert"}},
      {&file, "/workbook/styles/styles/0/fill", {"pattern", "fg", "bg"}},
      {&file, "/workbook/styles/styles/0/borders", {"left", "right", "top", "bottom", "diag_down", "diag_up"}},
      {&file, "/workbook/styles/styles/0/borders/diag_up", {"style", "color"}},
      {&file, "/workbook/styles/styles/0/align", {"h", "v", "wrap", "shrink", "indent", "rotation"}},
      {&file, "/workbook/styles/styles/0/protection", {"locked", "hidden"}},
      {&file, "/workbook/theme", {"name", "colors", "major_font", "minor_font"}},
      {&file, "/workbook/calc", {"mode", "iterative", "max_iterations", "max_change", "precision_as_displayed"}},
      {&file, "/workbook/props", {"title", "subject", "author", "company", "keywords", "description"}},
      {&file, s0,
       {"name", "cells", "cell_pictures", "cols", "rows", "default_col_width", "default_row_height", "merges", "freeze",
        "tab_color", "visibility", "show_gridlines", "show_headings", "show_formulas", "show_zeros", "right_to_left",
        "zoom", "cond_formats", "validations", "tables", "autofilter", "comments", "hyperlinks", "charts", "images",
        "shapes", "sparklines", "slicers", "pivots", "protection", "edit_ranges", "print", "view_active",
        "view_top_left", "view"}},
      {&file, s1,
       {"name", "cells", "cols", "rows", "default_col_width", "default_row_height", "merges", "freeze", "tab_color",
        "visibility", "show_gridlines", "show_headings", "show_formulas", "show_zeros", "right_to_left", "zoom",
        "cond_formats", "validations", "tables", "autofilter", "comments", "hyperlinks", "charts", "images", "shapes",
        "sparklines", "slicers", "pivots", "protection", "print", "view_active", "view_top_left", "view"}},
      {&file, s0 + "/cells", {"bands", "len"}},
      {&file, s0 + "/cells/bands/1", {"rows"}},
      {&file, s0 + "/cells/bands/0/rows/0", {"0", "1"}},
      {&file, s0 + "/cells/bands/0/rows/0/0", {"value", "formula", "style"}},
      {&file, s0 + "/cells/bands/0/rows/0/0/value", {"t", "v"}},
      {&file, s0 + "/cells/bands/0/rows/0/0/formula", {"text", "array"}},
      {&file, s0 + "/cell_pictures/0/0", {"row", "col"}},
      {&file, s0 + "/cell_pictures/0/1", {"data", "mime", "alt"}},
      {&file, s0 + "/cols/2", {"size", "hidden", "outline", "collapsed", "style", "custom"}},
      {&file, s0 + "/merges/0", {"start", "end"}},
      {&file, s0 + "/cond_formats/0", {"ranges", "rule", "priority", "stop_if_true"}},
      {&file, s0 + "/cond_formats/0/rule/CellIs", {"op", "a", "b", "style"}},
      {&file, s0 + "/cond_formats/0/rule/CellIs/style", style},
      {&file, s0 + "/validations/0",
       {"ranges", "kind", "op", "f1", "f2", "allow_blank", "in_cell_dropdown", "input_title", "input_message",
        "show_input", "error_title", "error_message", "error_style", "show_error"}},
      {&file, s0 + "/tables/0",
       {"id", "name", "range", "header_row", "totals_row", "columns", "style", "banded_rows", "banded_cols",
        "first_col", "last_col", "filter_button", "filter", "table_type", "connection_id"}},
      {&file, s0 + "/tables/0/columns/0", {"name", "totals", "totals_label", "formula", "unique_name", "xml"}},
      {&file, s0 + "/tables/0/columns/0/xml", {"map_id", "xpath", "data_type", "denormalized"}},
      {&file, s0 + "/tables/0/filter/0/1/Values", {"values", "blanks"}},
      {&file, s0 + "/autofilter", {"range", "criteria"}},
      {&file, s0 + "/autofilter/criteria/0/1/Custom", {"a", "b", "and"}},
      {&file, s0 + "/comments", {"B7"}},
      {&file, s0 + "/comments/B7", {"author", "text", "replies", "threaded", "resolved", "visible", "dates"}},
      {&file, s1 + "/comments/A1", {"author", "text", "replies", "threaded", "resolved", "visible"}},
      {&file, s0 + "/hyperlinks/B7", {"target", "tooltip", "external"}},
      {&file, s0 + "/charts/0",
       {"id", "kind", "anchor", "title", "series", "legend", "data_labels", "gridlines", "style", "x_title", "y_title",
        "source", "by_rows", "pivot"}},
      {&file, s0 + "/charts/0/anchor", {"cell", "dx", "dy", "width", "height", "mode"}},
      {&file, s0 + "/charts/0/series/0",
       {"name", "categories", "values", "bubble_sizes", "color", "secondary", "kind", "smooth", "trendlines"}},
      {&file, s0 + "/charts/0/series/0/trendlines/0",
       {"kind", "name", "forward", "backward", "intercept", "display_equation", "display_r_squared", "color", "width",
        "dash"}},
      {&file, s0 + "/images/0", {"id", "anchor", "data", "mime", "alt"}},
      {&file, s0 + "/shapes/0", {"id", "kind", "anchor", "fill", "line", "text", "format"}},
      {&file, s0 + "/shapes/0/format",
       {"no_line", "font_size", "bold", "italic", "font", "text_color", "text_outline", "align", "anchor"}},
      {&file, s0 + "/sparklines/0", {"cell", "source", "kind", "color", "markers"}},
      {&file, s0 + "/slicers/0", {"id", "table", "column", "caption", "anchor", "selected", "columns"}},
      {&file, s0 + "/pivots/0",
       {"id", "name", "source", "anchor", "rows", "columns", "values", "filters", "layout", "grand_totals_rows",
        "grand_totals_cols", "subtotals", "subtotals_top", "style", "show_headers", "last_range",
        "calculated_fields", "values_on_rows", "values_position"}},
      {&file, s0 + "/pivots/0/rows/0", {"source_col", "sort", "date_group", "collapsed_items"}},
      {&file, s0 + "/pivots/0/values/0", {"source_col", "func", "name", "show_as", "number_format"}},
      {&file, s0 + "/pivots/0/filters/0", {"source_col", "selected"}},
      {&file, s0 + "/pivots/0/calculated_fields/0", {"name", "formula"}},
      {&file, s0 + "/protection",
       {"password", "password_hash", "select_locked", "select_unlocked", "format_cells", "format_columns",
        "format_rows", "insert_columns", "insert_rows", "delete_columns", "delete_rows", "sort", "autofilter"}},
      {&file, s1 + "/protection",
       {"select_locked", "select_unlocked", "format_cells", "format_columns", "format_rows", "insert_columns",
        "insert_rows", "delete_columns", "delete_rows", "sort", "autofilter"}},
      {&file, s0 + "/protection/password/Iterated", {"algorithm", "hash", "salt", "spin_count"}},
      {&file, s0 + "/edit_ranges/0", {"title", "ranges", "password", "security_descriptor"}},
      {&file, s0 + "/edit_ranges/1", {"title", "ranges", "password"}},
      {&file, s0 + "/print",
       {"orientation", "paper", "margins", "print_area", "title_rows", "title_cols", "scale", "fit_to", "gridlines",
        "headings", "center_h", "center_v", "header", "footer", "row_breaks", "col_breaks", "different_first",
        "different_odd_even", "first_header", "first_footer", "even_header", "even_footer", "hf_scale_with_doc",
        "hf_align_with_margins"}},
      {&file, s0 + "/view_active", {"row", "col"}},
  };
  // EXPECT and not ASSERT, so one run reports all the records that differ, each with its pointer.
  for (const Case& c : cases) EXPECT_EQ(keys_at(*c.file, c.pointer), c.keys) << c.pointer;

  // Values in their stored spelling: numbers with "." whatever the locale,
  // 32-bit sizes in their shortest form, texts escaped, enumerations and
  // variants by name, references counted from 0, bytes in base64.
  if (!comma_locale) ADD_FAILURE() << "no Italian locale to save under";
  // The pieces are searched for in the indented text, hence the blank after each colon. The comma
  // at the end of many keeps a longer number from matching: "zoom": 120, is not found in 1200. The
  // width 8.43 is a 32-bit value, and written through a double it would show as 8.43000030517578.
  for (std::string_view piece :
       {R"("default_col_width": 8.43,)", R"("default_row_height": 20.0,)", R"("v": 2.5)", R"("v": 1.25)",
        R"("text": "B1*2",)", "\"v\": \"citt\xC3\xA0 \\\"x\\\"\\n\"", R"("v": "Div0")", R"("zoom": 120,)",
        R"("view": "pageLayout")", R"("Theme": [)", R"("Polynomial": 2)", R"("dash": "SysDash")",
        R"("data": "AQID",)", R"("data": "CQgH",)", R"("vba_project": "AP8B",)", R"("csv_delimiter": 59)",
        R"("sort": "Desc",)", R"("kind": "WinLoss",)", R"("mode": "MoveOnly")", R"("text_outline": [)",
        R"("width": 1.5,)", "0.75\n"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
  // Searches the whole file and not just the password fields, so a password that slipped into some
  // other record would be found too.
  for (std::string_view secret : {"segreto", "riservato", "struttura"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(file.at(nlohmann::ordered_json::json_pointer(s0 + "/protection/password/Iterated/spin_count")), 100000);
  EXPECT_EQ(file.at(nlohmann::ordered_json::json_pointer(s0 + "/freeze")), nlohmann::ordered_json::array({1, 0}));
  EXPECT_EQ(file.at(nlohmann::ordered_json::json_pointer(s0 + "/cell_pictures/0/0/row")), 4);

  // Opened again, every kind of record is the one saved, and saving again
  // gives the same bytes.
  const CompositeDocument opened = read_ok(text);
  // Equal bytes alone would not notice a member that the writer leaves out both times, which is
  // why the records themselves are compared below.
  EXPECT_EQ(written(opened), text);
  using SheetsAgree = std::function<bool(const Sheet&, const Sheet&)>;
  // One comparison per kind of record, with its name, so a failure says which kind was lost and on
  // which sheet; a single comparison of whole sheets would not.
  const std::vector<std::pair<std::string_view, SheetsAgree>> kinds = {
      {"cells", [](const Sheet& a, const Sheet& b) { return a.cells.changed_cells(b.cells).empty() && a.cells.len() == b.cells.len(); }},
      {"cell_pictures",
       [](const Sheet& a, const Sheet& b) {
         // The pictures are held through shared pointers, so their contents are compared and not
         // their addresses. The sizes are checked first because this form of std::equal takes the
         // second range's length on trust.
         return a.cell_pictures.size() == b.cell_pictures.size() &&
                std::equal(a.cell_pictures.begin(), a.cell_pictures.end(), b.cell_pictures.begin(),
                           [](const auto& x, const auto& y) { return x.first == y.first && *x.second == *y.second; });
       }},
      {"cols and rows", [](const Sheet& a, const Sheet& b) { return a.cols == b.cols && a.rows == b.rows; }},
      {"view", [](const Sheet& a, const Sheet& b) {
         return a.default_col_width == b.default_col_width && a.merges == b.merges && a.freeze == b.freeze &&
                a.tab_color == b.tab_color && a.zoom == b.zoom && a.view_active == b.view_active && a.view == b.view;
       }},
      {"cond_formats", [](const Sheet& a, const Sheet& b) { return a.cond_formats == b.cond_formats; }},
      {"validations", [](const Sheet& a, const Sheet& b) { return a.validations == b.validations; }},
      {"tables", [](const Sheet& a, const Sheet& b) { return a.tables == b.tables; }},
      {"autofilter", [](const Sheet& a, const Sheet& b) { return a.autofilter == b.autofilter; }},
      {"comments", [](const Sheet& a, const Sheet& b) { return a.comments == b.comments; }},
      {"hyperlinks", [](const Sheet& a, const Sheet& b) { return a.hyperlinks == b.hyperlinks; }},
      {"charts", [](const Sheet& a, const Sheet& b) { return a.charts == b.charts; }},
      {"images", [](const Sheet& a, const Sheet& b) { return a.images == b.images; }},
      {"shapes", [](const Sheet& a, const Sheet& b) { return a.shapes == b.shapes; }},
      {"sparklines", [](const Sheet& a, const Sheet& b) { return a.sparklines == b.sparklines; }},
      {"slicers", [](const Sheet& a, const Sheet& b) { return a.slicers == b.slicers; }},
      {"pivots", [](const Sheet& a, const Sheet& b) { return a.pivots == b.pivots; }},
      {"protection", [](const Sheet& a, const Sheet& b) { return a.protection == b.protection; }},
      {"edit_ranges", [](const Sheet& a, const Sheet& b) { return a.edit_ranges == b.edit_ranges; }},
      {"print", [](const Sheet& a, const Sheet& b) { return a.print == b.print; }},
  };
  // The loop indexes two sheets in both workbooks, so the opened one must be known to have them.
  ASSERT_EQ(opened.workbook().sheets.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const auto& [kind, agree] : kinds) {
      EXPECT_TRUE(agree(*doc.workbook().sheets[i], *opened.workbook().sheets[i])) << kind << " of sheet " << i;
    }
  }
  const Workbook& before = doc.workbook();
  const Workbook& after = opened.workbook();
  EXPECT_EQ(*after.names, *before.names);
  EXPECT_EQ(after.structure_password, before.structure_password);
  EXPECT_EQ(after.csv_delimiter, before.csv_delimiter);
  EXPECT_EQ(*after.vba_project, *before.vba_project);
  EXPECT_EQ(*after.custom_lists, *before.custom_lists);
  EXPECT_EQ(*after.cell_styles, *before.cell_styles);
  EXPECT_EQ(after.styles->styles(), before.styles->styles());
  // The hash still opens the protection with its password.
  EXPECT_EQ(after.sheets[0]->protection->password->verify("segreto"), true);
}

// Uses the document with three pages and the middle one active, so the writer has to take the
// active page's blocks from doc.blocks and the others from their records, and still write the
// pages in order.
TEST_F(DocFileTest, SaveOpenSaveGivesTheSameBytes) {
  const CompositeDocument doc = rich_document();
  const std::string first = written(doc);
  CompositeDocument opened = read_ok(first);
  EXPECT_EQ(written(opened), first);
  // What the file holds came back, not only its text.
  EXPECT_EQ(opened.active_page, 1u);
  EXPECT_EQ(opened.pages.size(), 3u);
  // Page 1 is the active one, so its blocks are in opened.blocks and its own record must be empty.
  EXPECT_TRUE(opened.pages[1].blocks.empty());
  EXPECT_EQ(*std::get<WordBlock>(opened.blocks[1].data).original, (std::vector<uint8_t>{'P', 'K', 0, 1, 2, 255}));
  // The formula has to come back as the typed text and not as its result, which would be 25 from
  // the 12,5 in A1.
  EXPECT_EQ(opened.input_text_at("Foglio1", 1, 0), "=A1*2");
  EXPECT_EQ(opened.workbook().sheets.size(), 2u);
  // The workbook is recalculated, its history empty and clean.
  EXPECT_FALSE(opened.window().is_dirty());
  EXPECT_TRUE(opened.window().undo.empty());
  // Blocks read from a file get new identifiers.
  EXPECT_NE(opened.pages[2].blocks[0].text()->id, doc.pages[2].blocks[0].text()->id);
}

// Saving to a file writes the text as it is made: the file holds exactly
// the document's text, and a document the writer refuses leaves the file
// it would replace as it was.
TEST_F(DocFileTest, SavingToAFileWritesTheSameBytesOrKeepsTheOldFile) {
  // The good document is saved first, so the refused save has an existing file to harm; both saves
  // go to the same path.
  const std::string path = ::testing::TempDir() + "saved-as-made.tvdoc.json";
  const CompositeDocument doc = rich_document();
  ASSERT_TRUE(doc.save_json(path));
  auto saved = files::read_whole_file(path, 1u << 24);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, written(doc));
  CompositeDocument bad = CompositeDocument::new_empty();
  // JSON has no way to write a number that is not a number, so this one value makes the writer
  // refuse the document. The message must name the field, as the check below asks.
  bad.blocks[0].text()->line = std::nanf("");
  const auto refused = bad.save_json(path);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("`line`"), std::string::npos) << refused.error();
  auto kept = files::read_whole_file(path, 1u << 24);
  ASSERT_TRUE(kept);
  // Compared with the bytes read after the first save, so a file cut short or emptied before the
  // writer met the bad value would be noticed.
  EXPECT_EQ(*kept, *saved);
  std::remove(path.c_str());
}

// Runs the same round trip on the welcome document, which is built by the program itself and not
// for this test, and compares calculated values as well as text.
TEST_F(DocFileTest, WelcomeDocumentSurvivesSaveAndOpen) {
  const CompositeDocument welcome = build_welcome_document();
  const std::string first = written(welcome);
  CompositeDocument opened = read_ok(first);
  EXPECT_EQ(written(opened), first);
  EXPECT_EQ(opened.shown_sheet_names(), welcome.shown_sheet_names());
  // The workbook's values come back computed as they were.
  for (const std::string& sheet : welcome.shown_sheet_names()) {
    const Sheet* before = welcome.find_sheet(sheet);
    const Sheet* after = opened.find_sheet(sheet);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // Looks at the top left 30 rows and 8 columns, 240 cells per sheet; cells beyond that area are
    // covered just by the comparison of the written text above.
    for (uint32_t r = 0; r < 30; ++r) {
      for (uint32_t c = 0; c < 8; ++c) {
        const CellPtr a = before->cells.get(r, c);
        const CellPtr b = after->cells.get(r, c);
        // Both cells must be present or both absent. It has to be an ASSERT, because b is followed
        // below once a is known to be set.
        ASSERT_EQ(a == nullptr, b == nullptr) << sheet << " " << r << "," << c;
        if (a) {
          EXPECT_TRUE(value_equal(a->value, b->value)) << sheet << " " << r << "," << c;
        }
      }
    }
  }
}

// The writer has to refuse a number that JSON cannot express, so that the user learns of it at
// saving and not when the file no longer opens. The first value is a paragraph's line spacing, the
// second a figure's width.
TEST_F(DocFileTest, ANumberTheReaderWouldRefuseFailsTheSave) {
  CompositeDocument doc = CompositeDocument::new_empty();
  doc.blocks[0].text()->line = std::nanf("");
  auto text = doc.to_json();
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().find("`line`"), std::string::npos) << text.error();
  Figure f{FigIcon{"star", 0}};
  f.width = INFINITY;
  // The figure replaces the paragraph with the bad spacing, so the second refusal can come only
  // from the infinite width.
  doc.blocks[0] = DocBlock{f};
  EXPECT_FALSE(doc.to_json().has_value());
}

}  // namespace
}  // namespace tavix::doc
