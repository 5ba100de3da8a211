/*
 * Checks the Word export end to end as strings: small helpers build paragraph, picture and sheet
 * blocks, the tests hand them to the body, table or package writers, and then search the XML that
 * comes out. The early tests call the inner functions directly (escaping, runs, body, single
 * table, border side), while the DocxPackage tests unzip a complete file and look at its named
 * parts. Expected numbers are worked out in the file format's units: twips for sizes in the table
 * and page, half-points for fonts, EMU for drawings. The matches are exact, so element order,
 * attribute order and spacing in the writers are part of what is pinned here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "sheet/model/ink.h"
#include "src/export/docx.h"
#include "src/export/html.h"
#include "src/export/tests/export_fixture.h"
#include "common/package/xml_text.h"
#include "src/export/number_text.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "word/docx/docx_writer.h"
#include "common/text/tests/expect_results.h"
#include "common/package/tests/package_entries.h"

namespace tavix::exports {
namespace {

using testing::count_of;
using testing::merged_a1_b2_document;
using testing::part;
using testing::sheet_document;
using testing::style_cell;
using testing::tiny_png;
using testing::docx_parts;
using testing::unzip;

// Builds a one-paragraph block and sets its style afterwards through text(). The formats list it
// comes with has an entry for each character, which is why the tests below can index formats[0]
// and formats[1] directly for a text of that length.
doc::DocBlock text_block(std::string_view text, doc::ParaStyle kind = doc::ParaStyle::Normal) {
  doc::DocBlock b = doc::DocBlock::paragraph(text);
  b.text()->kind = kind;
  return b;
}

// Gives the body XML alone, without package or section properties. A refused export is recorded as
// a non-fatal failure and yields an empty string, so the caller's own comparisons still run; tests
// that need the media list, the list count or the error call write_docx_body themselves.
std::string body_of(const doc::CompositeDocument& d, std::vector<doc::Page> pages) {
  auto body = write_docx_body(d, pages);
  EXPECT_TRUE(body.has_value());
  return body ? body->xml : std::string();
}

// The fixed size of 10 by 5 is in points: at 12700 EMU a point it must come out as cx 127000 and
// cy 63500. Objects that float over a sheet are measured in pixels instead, at 9525 EMU each, so
// the two factors must not be mixed.
doc::DocBlock image_block(std::vector<uint8_t> data, std::string mime) {
  doc::Figure f;
  f.kind = doc::FigImage{std::move(data), std::move(mime)};
  f.width = 10;
  f.height = 5;
  return {f};
}

TEST(XmlText, EscapesAndKeepsTheOutputWellFormed) {
  // The NUL case passes an explicit length of 5, because building the string from the bare literal
  // would stop at the NUL and never feed it to the function. Double quotes are escaped since the
  // result also goes into attributes, but the apostrophe stays as it is, so attributes must be
  // delimited by double quotes. Tab, line feed and carriage return are the control characters XML
  // 1.0 allows and pass through.
  expect_results<std::string, std::string>(escape_xml_quoted, {
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("nul\0x", 5) + "\x01\x1F", "nulx"},                    // controls XML 1.0 forbids
      {"\xEF\xBF\xBE\xEF\xBF\xBFok", "ok"},                                // U+FFFE, U+FFFF
      {"bad\xC3(", "bad\xEF\xBF\xBD("},                                    // broken UTF-8 repaired
      {"città €", "città €"},
  });
}

// The conversion to an integer has to be defined for each double: casting NaN or a value out of
// range to int64_t is undefined behaviour in C++, so NaN becomes 0 and huge values stop at the
// type's limits.
TEST(XmlText, RoundsHalfAwayFromZeroAndSaturates) {
  expect_results<double, int64_t>(round_saturated, {
      {2.5, 3},
      {-2.5, -3},
      {std::nan(""), 0},
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
  });
  // Truncation goes toward zero on both sides, so -12.9 gives -12 where rounding would give -13.
  EXPECT_EQ(truncate_saturated(12.9), 12);
  EXPECT_EQ(truncate_saturated(-12.9), -12);
}

TEST(RunContent, SplitsLinesAndTabs) {
  // The preserve attribute is on each text element because Word otherwise drops leading and
  // trailing blanks, as in the " two  spaces " case. Tabs and line feeds cannot travel inside the
  // text, so each one closes the current element and becomes w:tab or w:br; empty pieces between
  // them write nothing, so a lone tab gives just the tab element.
  const std::string t = R"(<w:t xml:space="preserve">)";
  expect_results<std::string, std::string>([](const std::string& text) { return run_content_xml(text); }, {
      {"a\tb\nc", t + "a</w:t><w:tab/>" + t + "b</w:t><w:br/>" + t + "c</w:t>"},
      {"\t", "<w:tab/>"},
      {"", ""},
      {"x\n", t + "x</w:t><w:br/>"},
      {" two  spaces ", t + " two  spaces </w:t>"},
      {"\x02", ""},  // a piece of dropped characters writes no element
  });
}

TEST(DocxBody, ParagraphPropertiesAndRuns) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  // An empty paragraph still has to be written, or blank lines would vanish from the document. It
  // keeps an empty w:pPr and has no run.
  EXPECT_EQ(body_of(d, {{"P", {text_block("")}}}), "<w:p><w:pPr></w:pPr></w:p>");

  doc::DocBlock bold = text_block("abcd");
  // Formats are held per character and the writer joins neighbours with equal formats into one
  // run: b, b, plain, plain over "abcd" gives exactly two runs, "ab" and "cd".
  bold.text()->formats[0].bold = bold.text()->formats[1].bold = true;
  const std::string two_runs = body_of(d, {{"P", {bold}}});
  EXPECT_EQ(count_of(two_runs, "<w:r>"), 2u);
  EXPECT_NE(two_runs.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">ab</w:t></w:r>)"), std::string::npos);
  EXPECT_NE(two_runs.find(R"(<w:r><w:rPr></w:rPr><w:t xml:space="preserve">cd</w:t></w:r>)"), std::string::npos);

  // A short format list: the rest is one run without properties.
  doc::DocBlock shortlist = text_block("xyz");
  // With one format for three characters, "x" takes the italic entry and "yz" falls back to
  // default properties. The writer must therefore not index formats by text position without
  // checking the list's length.
  shortlist.text()->formats.resize(1);
  shortlist.text()->formats[0].italic = true;
  const std::string short_xml = body_of(d, {{"P", {shortlist}}});
  EXPECT_NE(short_xml.find(R"(<w:rPr></w:rPr><w:t xml:space="preserve">yz</w:t>)"), std::string::npos);

  // Each row changes one paragraph property from the plain default; a line of 1.0 and an indent of
  // 0 are the values that write nothing.
  struct Case {
    const char* name;
    doc::ParaStyle kind;
    uint8_t indent;
    float line;
    std::string expected_ppr;
  };
  // How the numbers arise: list levels run from 0 to 8, so an indent of 12 is capped at w:ilvl 8.
  // Outside a list each indent step is 709 twips, so 2 gives 1418. Line spacing is scaled by 276,
  // so 1.5 gives 414, and a factor as close to 1 as 1.005 counts as single spacing and writes no
  // element. Bullets share w:numId 1, which is why numbered lists start from 2.
  const Case cases[] = {
      {"bullet level capped", doc::ParaStyle::Bullet, 12, 1.0f,
       R"(<w:pPr><w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val="8"/><w:numId w:val="1"/></w:numPr></w:pPr>)"},
      {"normal indent", doc::ParaStyle::Normal, 2, 1.0f, R"(<w:pPr><w:ind w:left="1418"/></w:pPr>)"},
      {"heading", doc::ParaStyle::Heading2, 0, 1.0f, R"(<w:pPr><w:pStyle w:val="Heading2"/></w:pPr>)"},
      {"line 1.5", doc::ParaStyle::Normal, 0, 1.5f, R"(<w:pPr><w:spacing w:line="414" w:lineRule="auto"/></w:pPr>)"},
      {"line 1.005", doc::ParaStyle::Normal, 0, 1.005f, "<w:pPr></w:pPr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::DocBlock b = text_block("t", c.kind);
    b.text()->indent = c.indent;
    b.text()->line = c.line;
    // The expected text includes the opening and closing w:pPr tags, so an extra property in the
    // paragraph fails the case as well as a missing one.
    EXPECT_NE(body_of(d, {{"P", {b}}}).find(c.expected_ppr), std::string::npos);
  }
}

// The schema defines the children of w:rPr as a sequence, so the order matters and not just their
// presence. The expected string is one unbroken literal for this reason: an element inserted in
// between, or two swapped, makes the search fail.
TEST(DocxBody, RunPropertiesInOrder) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  doc::DocBlock b = text_block("x");
  doc::CharFmt& f = b.text()->formats[0];
  f.font = 2;
  f.bold = f.italic = f.strike = f.underline = true;
  f.color = 0x0A0B0C;
  // Font sizes are written in half-points, so 14 becomes 28, in both w:sz and w:szCs.
  f.size = 14;
  // The highlight is written as shading with an RGB fill, not as w:highlight, whose values are a
  // short fixed list of colour names.
  f.highlight = 0xFFFF00;
  // Both flags are set on purpose: the format allows a single vertical alignment per run, and
  // superscript wins.
  f.sup = f.sub = true;
  EXPECT_NE(body_of(d, {{"P", {b}}})
                .find(R"(<w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman"/>)"
                      R"(<w:b/><w:i/><w:strike/><w:color w:val="0A0B0C"/><w:sz w:val="28"/><w:szCs w:val="28"/>)"
                      R"(<w:u w:val="single"/><w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)"
                      R"(<w:vertAlign w:val="superscript"/></w:rPr>)"),
            std::string::npos);
}

// Word continues the count through paragraphs that share a w:numId, so starting again at 1 takes a
// new id. The body writer hands out the ids and reports in numbered_lists how many it used, and
// the package needs one w:num definition for each.
TEST(DocxBody, NumberedListsRestartAfterAnyOtherBlockAndAtPageBoundaries) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  auto body = write_docx_body(d, std::vector<doc::Page>{
                                     {"P", {text_block("a", doc::ParaStyle::Numbered), text_block("b", doc::ParaStyle::Numbered),
                                            text_block("c"), text_block("d", doc::ParaStyle::Numbered)}}});
  ASSERT_TRUE(body);
  // Items a and b follow one another and share id 2; the plain paragraph c ends that list, so d
  // opens id 3. Id 1 is absent here because it belongs to the bullets.
  EXPECT_EQ(body->numbered_lists, 2u);
  EXPECT_EQ(count_of(body->xml, R"(<w:numId w:val="2"/>)"), 2u);
  EXPECT_EQ(count_of(body->xml, R"(<w:numId w:val="3"/>)"), 1u);

  // No other block stands between the two items, only the change of page, and that alone has to
  // start a second list.
  auto pages = write_docx_body(d, std::vector<doc::Page>{{"A", {text_block("a", doc::ParaStyle::Numbered)}},
                                                         {"B", {text_block("b", doc::ParaStyle::Numbered)}}});
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->numbered_lists, 2u);
}

TEST(DocxBody, Figures) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  doc::Figure icon;
  // The name is capitalised on purpose. The expected paragraph shows the square ■, while the
  // lower-case "check" looked up below gives a tick, so names are matched by case and an unmatched
  // one still leaves a visible mark.
  icon.kind = doc::FigIcon{"Check", 0x112233};
  // A height of 20 comes out as w:sz 30, that is 15 points: the figure's height is scaled by 1.5
  // to reach half-points.
  icon.height = 20;
  icon.align = doc::ParaAlign::Center;
  EXPECT_EQ(body_of(d, {{"P", {doc::DocBlock{icon}}}}),
            R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:color w:val="112233"/><w:sz w:val="30"/></w:rPr>)"
            R"(<w:t xml:space="preserve">■</w:t></w:r></w:p>)");
  EXPECT_EQ(icon_symbol("check"), "\u2714");
  EXPECT_EQ(icon_symbol("pin"), "\U0001F4CC");

  doc::Figure shape;
  shape.kind = doc::FigShape{"rectangle", 0, 0, ""};
  // A shape in the text flow is reduced to its text. Without text it leaves no paragraph at all,
  // not even an empty one, and with text it becomes a paragraph with no properties.
  EXPECT_EQ(body_of(d, {{"P", {doc::DocBlock{shape}}}}), "");
  std::get<doc::FigShape>(shape.kind).text = "Nota";
  EXPECT_EQ(body_of(d, {{"P", {doc::DocBlock{shape}}}}), R"(<w:p><w:r><w:t xml:space="preserve">Nota</w:t></w:r></w:p>)");
}

TEST(DocxBody, PicturesAreStoredInAFormatTheirNameTells) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  const std::vector<uint8_t> png = tiny_png();
  // The same PNG bytes are passed under two type names. Under the matching name they are stored
  // untouched; under image/webp, a type the package does not declare, the picture is stored as
  // PNG. Numbering follows the pictures' order in the document and is shared by the file name and
  // the relationship id, so the second one is image2.png and rIdImg2.
  auto body = write_docx_body(d, std::vector<doc::Page>{{"P", {image_block(png, "image/png"), image_block(png, "image/webp")}}});
  ASSERT_TRUE(body);
  ASSERT_EQ(body->media.size(), 2u);
  EXPECT_EQ(body->media[0].file_name, "image1.png");
  EXPECT_EQ(body->media[0].bytes, png);  // as it is
  EXPECT_EQ(body->media[1].file_name, "image2.png");
  EXPECT_EQ(body->media[1].ext, "png");
  EXPECT_NE(body->xml.find(R"(<wp:extent cx="127000" cy="63500"/>)"), std::string::npos);
  EXPECT_NE(body->xml.find(R"(r:embed="rIdImg2")"), std::string::npos);

  // A picture named JPEG whose bytes are PNG is converted, never stored under a wrong name.
  auto renamed = write_docx_body(d, std::vector<doc::Page>{{"P", {image_block(png, "image/jpeg")}}});
  ASSERT_TRUE(renamed);
  // The extension has to agree with the bytes because the package declares content types by
  // extension: PNG data named .jpeg would be announced as the wrong format.
  EXPECT_EQ(renamed->media[0].file_name, "image1.png");

  // Bytes no decoder reads: the export says which picture, and writes nothing.
  auto unreadable = write_docx_body(d, std::vector<doc::Page>{{"P", {image_block({'R', 'I', 'F', 'F', 1, 2}, "image/webp")}}});
  // A picture block that cannot be read stops the whole export, unlike a picture floating over a
  // sheet, which is skipped. The message counts pictures from 1 so that the user can find the one
  // concerned.
  ASSERT_FALSE(unreadable);
  EXPECT_NE(unreadable.error().italian.find("immagine 1"), std::string::npos);
}

// Word blocks lying among other blocks lose their own formatting and contribute paragraphs of
// text. The paragraphs "a" and "z" before and after act as markers: finding each line between them
// proves the text lands at the block's own position.
TEST(DocxBody, WordBlocksBecomeParagraphsOfTheirText) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  struct Case {
    std::string name;
    std::optional<std::string> text;  // the embedded document's; none: bytes that did not open
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"two paragraphs", "Primo\nSecondo", {"Primo", "Secondo"}},
      {"an empty last paragraph", "Primo\n", {"Primo"}},
      {"markup in the text", "a < b & c", {"a &lt; b &amp; c"}},
      {"no document", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::WordBlock embedded;
    // When the case has no text, the block stays as constructed, with no document in it. The
    // export must then still succeed and write the neighbours.
    if (c.text) embedded.replace_document(word::Document::from_plain_text(*c.text));
    auto body =
        write_docx_body(d, std::vector<doc::Page>{{"P", {text_block("a"), doc::DocBlock{embedded}, text_block("z")}}});
    ASSERT_TRUE(body) << body.error().italian;
    const std::string& xml = body->xml;
    // This position only moves forward. Each later search starts from the last hit, so lines that
    // are present but in the wrong order fail too.
    std::size_t at = xml.find(">a<");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& line : c.lines) {
      const std::size_t next = xml.find(line, at);
      ASSERT_NE(next, std::string::npos) << line << " in " << xml;
      // A plain paragraph: no paragraph or run properties.
      const std::size_t open = xml.rfind("<w:p>", next);
      ASSERT_NE(open, std::string::npos);
      // Ten characters cover exactly "<w:p>" and "<w:r>" side by side, so a w:pPr between them or
      // a property element ahead of the run would show up here.
      EXPECT_EQ(xml.substr(open, 10), "<w:p><w:r>") << xml;
      at = next;
    }
    EXPECT_NE(xml.find(">z<", at), std::string::npos);
  }
  // An empty line is a paragraph of one empty run.
  doc::WordBlock gap;
  gap.replace_document(word::Document::from_plain_text("Primo\n\nSecondo"));
  // The blank line in the middle must survive as a paragraph of its own, since dropping it would
  // pull "Primo" and "Secondo" together.
  EXPECT_NE(body_of(d, {{"P", {doc::DocBlock{gap}}}}).find(R"(Primo</w:t></w:r></w:p><w:p><w:r/></w:p><w:p><w:r><w:t)"),
            std::string::npos);
  doc::WordBlock embedded;
  embedded.replace_document(word::Document::from_plain_text("Incorporato"));
  d.blocks.push_back(text_block("prima"));
  d.blocks.push_back(doc::DocBlock{embedded});
  // Both writers are called through function pointers, and default arguments do not carry over to
  // those, so all four are spelled out: document, page setup, the Italian flag and the package
  // kind.
  for (auto* write : {&write_docx_document, &write_docx_page}) {
    auto bytes = (*write)(d, {}, false, DocxKind::Docx);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().italian);
  }
}

// A document that is one Word document (opened from a Word file) exports
// as that document's own file.
TEST(DocxBody, AWordDocumentAloneExportsAsItsOwnFile) {
  // These bytes are kept for the whole test as the reference: an unchanged document must return
  // exactly them, and a changed one must not.
  const std::vector<uint8_t> docx = doc::testing::docx_of({"Primo", "Secondo"});
  auto d = doc::word_file_document(docx);
  ASSERT_TRUE(d.has_value());
  for (auto* write : {&write_docx_document, &write_docx_page}) {
    auto bytes = (*write)(*d, {}, false, DocxKind::Docx);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().italian;
    // Equality of bytes is stricter than equality of content. It means the file is passed through
    // rather than written again, so features this program does not model are not lost by opening
    // and exporting.
    EXPECT_EQ(*bytes, docx);
  }
  // One more block is enough to end the pass-through: the document is then a mixed one and goes
  // through the body writer. The block is taken off again below so that the next steps start from
  // a lone Word document.
  d->blocks.push_back(text_block("dopo"));
  EXPECT_TRUE(write_docx_document(*d, {})) << "beside other blocks it exports as their text";
  d->blocks.pop_back();
  // A changed document is written by the Word writer, not as the old bytes.
  for (doc::DocBlock& b : d->blocks) {
    // Replacing the document has to detach the block from the bytes it was read from; if those
    // were still used, the user's changes would disappear on export.
    if (auto* w = std::get_if<doc::WordBlock>(&b.data)) w->replace_document(word::Document::from_plain_text("Nuovo"));
  }
  auto changed = write_docx_document(*d, {});
  ASSERT_TRUE(changed.has_value()) << changed.error().italian;
  EXPECT_NE(*changed, docx);
  // Reading the result back shows that the new file is a readable package holding the new text,
  // which the inequality above does not prove on its own.
  EXPECT_EQ(doc::word_block_text(doc::word_block_from_docx(*changed)), "Nuovo");
  // Half of a ZIP file has lost the central directory at its end, so the block holds bytes that
  // cannot be opened as a document.
  for (doc::DocBlock& b : d->blocks) {
    if (auto* w = std::get_if<doc::WordBlock>(&b.data))
      *w = doc::word_block_from_docx(std::vector<uint8_t>(docx.begin(), docx.begin() + docx.size() / 2), true);
  }
  // With this block alone there is nothing else to write, so the export is refused with a message
  // that the file is damaged rather than giving back broken bytes or an empty document. In the
  // mixed case above, a block without a document is passed over.
  auto refused = write_docx_document(*d, {});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().italian.find("danneggiato"), std::string::npos) << refused.error().italian;
}

TEST(DocxBody, WorkbookBlocksSeparateTablesAndCaptionSheets) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  // A new document starts with one empty paragraph, so inserting at index 1 puts the workbook
  // block after it. That is why the rest of the test takes pages[0].blocks[1].
  ASSERT_TRUE(d.add_sheets(1, "Conti", {"Uno", "Due", "Tre"}, 2, 2));
  std::vector<doc::Page> pages = d.pages_with_current();
  const std::string three = body_of(d, pages);
  EXPECT_EQ(count_of(three, "<w:tbl>"), 3u);
  EXPECT_EQ(count_of(three, "Conti \u25B8 "), 3u);
  // caption, table, SEPARATOR, caption, table, SEPARATOR, caption, table, then the closing SEPARATOR
  EXPECT_EQ(count_of(three, "</w:tbl><w:p/><w:p><w:pPr><w:spacing w:before=\"120\""), 2u);
  EXPECT_TRUE(three.ends_with("</w:tbl><w:p/>"));

  // A page ending in a table and a page beginning with one.
  doc::DocBlock table_block = pages[0].blocks[1];
  // A block reduced to one sheet has no caption, since there is nothing to tell apart: in the
  // expected string the table follows the separator directly.
  table_block.sheet()->sheets.resize(1);
  const std::string across = body_of(d, {{"A", {table_block}}, {"B", {table_block}}});
  // At the page boundary the paragraph holding the page break already separates the first table,
  // so no separator comes before it. The second page begins with a table and gets an empty
  // paragraph of its own after the break.
  EXPECT_NE(across.find(R"(</w:tbl><w:p><w:r><w:br w:type="page"/></w:r></w:p><w:p/><w:tbl>)"), std::string::npos);

  // Wrapped: only the active sheet, floating, without a caption.
  doc::DocBlock wrapped = pages[0].blocks[1];
  // TextLeft names the side the text runs on, so the table itself is placed at the right.
  wrapped.sheet()->wrap = doc::BlockWrap::TextLeft;
  // The index is past the three sheets of the block. The writer must still choose a sheet that
  // exists and write one table.
  wrapped.sheet()->active = 7;
  const std::string floating = body_of(d, {{"A", {wrapped}}});
  EXPECT_EQ(count_of(floating, "<w:tbl>"), 1u);
  EXPECT_NE(floating.find(R"(w:tblpXSpec="right")"), std::string::npos);
  EXPECT_EQ(floating.find("Conti"), std::string::npos);
}

// Calls the table writer for a table that does not float. The row and column counts are the size
// of the area shown and can be smaller than the extent of a merge, which the merge test relies on.
std::string table(const doc::CompositeDocument& d, std::string_view sheet, uint32_t rows, uint32_t cols) {
  return sheet_table_xml(d, sheet, rows, cols, doc::BlockWrap::Inline);
}

TEST(DocxTable, GridWidthsAndTableHead) {
  doc::CompositeDocument d = sheet_document("Foglio1", 2, 3);
  const std::string t = table(d, "foglio1", 2, 3);  // the workbook ignores ASCII case
  // Widths are in twips, at 15 per pixel: a default column of 64 pixels gives 960, three of them
  // 2880, and a row of 20 pixels gives 300. The height rule is exact so that Word does not grow
  // the rows and shift what floats over them.
  EXPECT_EQ(count_of(t, R"(<w:gridCol w:w="960"/>)"), 3u);
  EXPECT_NE(t.find(R"(<w:tblW w:w="2880" w:type="dxa"/>)"), std::string::npos);
  EXPECT_NE(t.find("<w:tblBorders>"), std::string::npos);
  EXPECT_NE(t.find(R"(<w:trHeight w:val="300" w:hRule="exact"/>)"), std::string::npos);
  // An unknown sheet name yields an empty string instead of an error, so a block that refers to a
  // sheet no longer there adds no table.
  EXPECT_EQ(table(d, "Manca", 2, 3), "");

  // The light lines around cells stand for the grid's own lines. With those switched off and no
  // styled cell on the sheet, neither the table nor a cell may have borders.
  d.sheet_mut("Foglio1")->show_gridlines = false;
  d.sheet_mut("Foglio1")->cols[1].hidden = true;
  const std::string plain = table(d, "Foglio1", 2, 3);
  EXPECT_EQ(plain.find("<w:tblBorders>"), std::string::npos);
  EXPECT_EQ(plain.find("<w:tcBorders>"), std::string::npos);
  // A hidden column keeps its cells, each 0 wide.
  EXPECT_EQ(count_of(plain, R"(<w:tcW w:w="0" w:type="dxa"/>)"), 2u);
  EXPECT_NE(plain.find(R"(<w:tblW w:w="1920" w:type="dxa"/>)"), std::string::npos);
}

TEST(DocxTable, TrailingRowsOfEmptyFormulasAreLeftOut) {
  doc::CompositeDocument d = sheet_document("F", 5, 2);
  ASSERT_TRUE(d.set_cell("F", 0, 0, "Titolo"));
  ASSERT_TRUE(d.set_cell("F", 3, 0, "=\"\""));
  ASSERT_TRUE(d.set_cell("F", 4, 1, "=\"\""));
  // Trimming goes up from the bottom: rows 4 and 3 hold only formulas whose result is empty text
  // and are dropped, then row 2 has no cell and ends the search. Rows 0, 1 and 2 remain.
  EXPECT_EQ(count_of(table(d, "F", 5, 2), "<w:tr>"), 3u);
  // The last row holding no cell at all stops the trimming.
  doc::CompositeDocument e = sheet_document("F", 5, 2);
  ASSERT_TRUE(e.set_cell("F", 3, 0, "=\"\""));
  // The formula sits in row 3, but row 4 below it has no cell at all, so trimming stops at once
  // and all five rows stay.
  EXPECT_EQ(count_of(table(e, "F", 5, 2), "<w:tr>"), 5u);
  // One row is always kept.
  doc::CompositeDocument one = sheet_document("F", 1, 2);
  ASSERT_TRUE(one.set_cell("F", 0, 0, "=\"\""));
  // A w:tbl without rows is not valid content for Word, so the single row stays although its only
  // formula is empty.
  EXPECT_EQ(count_of(table(one, "F", 1, 2), "<w:tr>"), 1u);
}

TEST(DocxTable, MergedCells) {
  // A1:B2 is merged and holds "Unito"; column C is left outside the merge so that each row has one
  // ordinary cell to show that the columns after the span stay in place.
  doc::CompositeDocument d = merged_a1_b2_document(2, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 2, "C1"));
  ASSERT_TRUE(d.set_cell("F", 1, 2, "C2"));
  const std::string t = table(d, "F", 2, 3);
  // Starts the inner search one character past the first row's tag, so this is where the second
  // row begins. Cutting the XML there lets each half be checked on its own.
  const std::size_t row1 = t.find("<w:tr>", t.find("<w:tr>") + 1);
  const std::string first = t.substr(0, row1);
  const std::string second = t.substr(row1);
  // Across, the merge becomes one cell spanning two grid columns, 2 x 960 = 1920 twips wide. Down,
  // it is a chain: the first row says restart and the rows below repeat the cell with a bare
  // w:vMerge. The row below must still write that cell, without the text, or C2 would slide to the
  // left.
  EXPECT_NE(first.find(R"(<w:tcW w:w="1920" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>)"),
            std::string::npos);
  EXPECT_LT(first.find("Unito"), first.find("C1"));
  EXPECT_EQ(count_of(first, "<w:tc>"), 2u);
  EXPECT_NE(second.find(R"(<w:gridSpan w:val="2"/><w:vMerge/>)"), std::string::npos);
  EXPECT_EQ(second.find("Unito"), std::string::npos);
  EXPECT_NE(second.find("C2"), std::string::npos);
  EXPECT_EQ(count_of(second, "<w:tc>"), 2u);

  // A range reaching past the columns shown is cut there.
  doc::CompositeDocument wide = sheet_document("F", 1, 2);
  // The corners are row, column, row, column, so this merge covers A1:D1 while two columns are
  // written. The span must be 2, because a w:gridSpan of 4 would exceed the table's two grid
  // columns.
  wide.sheet_mut("F")->merges.push_back(RangeRef::from_corners(0, 0, 0, 3));
  const std::string cut = table(wide, "F", 1, 2);
  EXPECT_EQ(count_of(cut, "<w:tc>"), 1u);
  EXPECT_NE(cut.find(R"(<w:gridSpan w:val="2"/>)"), std::string::npos);
}

TEST(DocxTable, AMergeWhoseTopRowIsHiddenStartsAtItsFirstWrittenRow) {
  doc::CompositeDocument d = sheet_document("F", 3, 1);
  ASSERT_TRUE(d.set_cell("F", 0, 0, "Testo"));
  d.sheet_mut("F")->merges.push_back(RangeRef::from_corners(0, 0, 2, 0));
  // Hidden rows are left out of the table entirely, unlike hidden columns, which stay at zero
  // width. The row that would have carried the restart mark and the text is therefore gone, and
  // the next written row has to take over both.
  d.sheet_mut("F")->rows[0].hidden = true;
  const std::string t = table(d, "F", 3, 1);
  EXPECT_EQ(count_of(t, "<w:tr>"), 2u);
  // Of rows 1 and 2, the first restarts the merge and the second continues it. A continuing cell
  // without a restart above it would not belong to a merge.
  EXPECT_EQ(count_of(t, R"(<w:vMerge w:val="restart"/>)"), 1u);
  EXPECT_EQ(count_of(t, "<w:vMerge/>"), 1u);
  EXPECT_LT(t.find("restart"), t.find("<w:vMerge/>"));
  EXPECT_NE(t.find("Testo"), std::string::npos);  // the content is not lost with the hidden row
}

TEST(DocxTable, CellFormats) {
  doc::CompositeDocument d = sheet_document("F", 2, 3);
  // Three cells of the top row cover the alignment rules: an error, a number in General format and
  // a number with an explicit style. The text cell below uses the default alignment and must not
  // add to the counts.
  ASSERT_TRUE(d.set_cell("F", 0, 0, "=1/0"));
  ASSERT_TRUE(d.set_cell("F", 0, 1, "42"));
  ASSERT_TRUE(d.set_cell("F", 0, 2, "42"));
  ASSERT_TRUE(d.set_cell("F", 1, 0, "testo"));
  Style across;
  // Centring across a selection has no counterpart inside a table cell, so it is written as plain
  // centring.
  across.align.h = HAlign::CenterAcross;
  across.align.v = VAlign::Top;
  // The ampersand checks that font names are escaped too, since they are written into attributes.
  across.font.name = "A&B";
  // A half-point size shows that nothing is rounded too early: 10.5 becomes 21.
  across.font.size = 10.5f;
  across.font.bold = true;
  // The double underline is written as a single one, as the expected run properties show.
  across.font.underline = Underline::Double;
  across.fill.pattern = FillPattern::Solid;
  across.fill.fg = Color::from_rgb(0x00FF00);
  across.borders.top = {BorderLineStyle::Medium, Color::from_rgb(0x123456)};
  across.borders.right = {BorderLineStyle::Hair, Color::automatic()};
  style_cell(d, "F", 0, 2, across);
  const std::string t = table(d, "F", 2, 3);
  EXPECT_NE(t.find(R"(<w:color w:val="C62828"/>)"), std::string::npos);  // the error's cell
  EXPECT_EQ(count_of(t, R"(<w:jc w:val="center"/>)"), 2u);                 // the error and the centred number
  EXPECT_EQ(count_of(t, R"(<w:jc w:val="right"/>)"), 1u);                  // the General number
  // The left and bottom sides have no style and write no element. Medium is 12, in eighths of a
  // point, hence 1.5 points; the hair line becomes a dotted one of 4, and its automatic colour
  // resolves to black.
  EXPECT_NE(t.find(R"(<w:tcBorders><w:top w:val="single" w:sz="12" w:space="0" w:color="123456"/>)"
                   R"(<w:right w:val="dotted" w:sz="4" w:space="0" w:color="000000"/></w:tcBorders>)"
                   R"(<w:shd w:val="clear" w:color="auto" w:fill="00FF00"/><w:vAlign w:val="top"/>)"),
            std::string::npos);
  EXPECT_NE(t.find(R"(<w:rFonts w:ascii="A&amp;B" w:hAnsi="A&amp;B" w:cs="A&amp;B"/><w:b/><w:sz w:val="21"/>)"
                   R"(<w:szCs w:val="21"/><w:u w:val="single"/>)"),
            std::string::npos);
  // Two rows of three cells make six, and all but the one styled to the top sit at the bottom,
  // including the cells that hold nothing.
  EXPECT_EQ(count_of(t, R"(<w:vAlign w:val="bottom"/>)"), 5u);
}

TEST(DocxTable, BorderSides) {
  const Workbook wb;
  // The workbook is passed along with the colour because a border's colour may need it to be
  // resolved; with an automatic colour an empty workbook is enough and the result is black.
  const auto left = [&](BorderLineStyle style) { return cell_border_xml("left", {style, Color::automatic()}, wb); };
  // Widths are in eighths of a point: 4 is half a point, 12 is 1.5 and 18 is 2.25. Where no
  // matching pattern is written, the weight is what survives: MediumDashDotDot becomes a solid
  // line of 12, so it still looks heavier than a thin one.
  expect_results<BorderLineStyle, std::string>(left, {
      {BorderLineStyle::None, ""},
      {BorderLineStyle::Thin, R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"},
      {BorderLineStyle::Thick, R"(<w:left w:val="single" w:sz="18" w:space="0" w:color="000000"/>)"},
      {BorderLineStyle::Double, R"(<w:left w:val="double" w:sz="4" w:space="0" w:color="000000"/>)"},
      {BorderLineStyle::MediumDashDotDot, R"(<w:left w:val="single" w:sz="12" w:space="0" w:color="000000"/>)"},
      {BorderLineStyle::SlantDashDot, R"(<w:left w:val="dashed" w:sz="4" w:space="0" w:color="000000"/>)"},
  });
}

// A file name of another Word kind (a template, a macro-enabled file) gets
// a package of that kind, the mixed document and the Word document alone;
// the file the block was read from is copied only to a name of its own kind.
TEST(DocxPackage, TheMainPartHasTheContentTypeOfTheKindAsked) {
  const std::string document = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
  const std::vector<std::pair<DocxKind, std::string>> kinds = {
      {DocxKind::Docx, document},
      {DocxKind::Docm, "application/vnd.ms-word.document.macroEnabled.main+xml"},
      {DocxKind::Dotx, "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"},
      {DocxKind::Dotm, "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"},
  };
  // Reads the declared type of the main part out of the content types, from the end of the key up
  // to the next quote. A missing declaration gives "(none)", which then fails the comparison with
  // a readable value.
  const auto main_type = [](const std::vector<uint8_t>& bytes) {
    const std::string types = part(unzip(bytes), "[Content_Types].xml");
    const std::string key = R"(<Override PartName="/word/document.xml" ContentType=")";
    const std::size_t at = types.find(key);
    if (at == std::string::npos) return std::string("(none)");
    return types.substr(at + key.size(), types.find('"', at + key.size()) - at - key.size());
  };
  doc::CompositeDocument mixed = doc::CompositeDocument::new_empty();
  mixed.blocks = {text_block("testo")};
  const auto read = write_docx_for_app(word::Document::from_plain_text("Lettera"));
  ASSERT_TRUE(read);
  // Copied into a plain byte vector so that it can be handed to word_file_document and compared
  // with the export results further down.
  const std::vector<uint8_t> original(read->begin(), read->end());
  auto alone = doc::word_file_document(original);
  ASSERT_TRUE(alone.has_value());
  for (const auto& [kind, type] : kinds) {
    SCOPED_TRACE(type);
    auto written = write_docx_document(mixed, {}, false, kind);
    ASSERT_TRUE(written) << written.error().italian;
    EXPECT_EQ(main_type(*written), type);
    for (auto* write : {&write_docx_document, &write_docx_page}) {
      auto bytes = (*write)(*alone, {}, false, kind);
      ASSERT_TRUE(bytes) << bytes.error().italian;
      EXPECT_EQ(main_type(*bytes), type);
      // Compares two truth values: the result must equal the source for Docx and must differ for
      // the other three kinds, since copying the file there would leave the wrong content type
      // inside.
      EXPECT_EQ(*bytes == original, kind == DocxKind::Docx);
      EXPECT_EQ(doc::word_block_text(doc::word_block_from_docx(*bytes)), "Lettera");
    }
  }
}

TEST(DocxPackage, PartsInOrderAndNoPicturesByDefault) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  // Leaves the kind out, so this also covers the default package.
  auto bytes = write_docx_page(d, {});
  ASSERT_TRUE(bytes);
  const auto entries = unzip(*bytes);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.first);
  // The order of the entries is fixed, with the content types first. The media files come after
  // these seven, and as this document has no pictures the list ends at the main part.
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                             "docProps/core.xml", "word/styles.xml", "word/numbering.xml",
                                             "word/document.xml"}));
  for (const auto& [name, content] : entries) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
  }
  const std::string types = part(entries, "[Content_Types].xml");
  // The picture types are declared although the package holds no picture, so the content types do
  // not depend on what the document contains.
  for (std::string_view ext : {"png", "jpeg", "gif", "bmp"})
    EXPECT_NE(types.find(std::string(R"(<Default Extension=")") + std::string(ext) + R"(" ContentType="image/)" +
                         std::string(ext) + "\"/>"),
              std::string::npos);
  EXPECT_EQ(part(entries, "word/_rels/document.xml.rels").find("rIdImg"), std::string::npos);
  const std::string numbering = part(entries, "word/numbering.xml");
  // The blank in the search text keeps "<w:num " from also matching w:numbering and w:numFmt, and
  // "<w:lvl " from matching w:lvlText and w:lvlJc. The one w:num is that of the bullets, and the
  // 18 levels are nine for bullets and nine for numbers.
  EXPECT_EQ(count_of(numbering, "<w:num "), 1u);
  EXPECT_EQ(count_of(numbering, "<w:lvl "), 18u);
  EXPECT_NE(numbering.find(R"(<w:ind w:left="6392" w:hanging="360"/>)"), std::string::npos);
  // The new document's empty paragraph is followed directly by the section properties, which Word
  // expects as the last child of the body.
  EXPECT_NE(part(entries, "word/document.xml").find("<w:body><w:p><w:pPr></w:pPr></w:p><w:sectPr>"), std::string::npos);
  EXPECT_EQ(count_of(part(entries, "word/styles.xml"), "<w:style "), 9u);
  EXPECT_NE(part(entries, "docProps/core.xml").find("<dc:creator>Tavix</dc:creator>"), std::string::npos);
}

// Where each piece of `text` is found, in order: npos from the first piece
// that is missing or out of place.
std::size_t last_in_order(std::string_view text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    // Starts from the end of the previous piece, so a piece listed twice has to occur twice and
    // pieces cannot overlap. Text between them is allowed.
    at = text.find(piece, at);
    if (at == std::string_view::npos) {
      ADD_FAILURE() << "missing or out of order: " << piece;
      return at;
    }
    at += piece.size();
  }
  // The end of the last piece, not its start. A caller that compares this with the length of the
  // text also proves that nothing follows.
  return at;
}

// The parts around the body hold what readers of the package look for, in
// order; every entry is deflated and dated alike, with no 64-bit fields and
// no permissions.
TEST(DocxPackage, FixedPartsAndTheirEntries) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  // One picture is enough to make the optional relationship rIdImg1 appear; there is no numbered
  // list, so the numbering part must end with the bullets' w:num.
  d.blocks.push_back(image_block(tiny_png(), "image/png"));
  auto bytes = write_docx_document(d, {});
  ASSERT_TRUE(bytes);
  const std::string archive(bytes->begin(), bytes->end());
  const auto entries = unzip(*bytes);
  // Ends in a slash because the relationship types are built by appending a word to it. The same
  // address without the slash is the namespace bound to the r prefix, which is why the document
  // row below cuts the last character off.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  std::vector<std::string> levels;
  // Adds two pieces for each of the first three bullet levels, the glyph and then the font it must
  // be drawn in. The first and third glyphs are private-use characters that mean something only in
  // Symbol and Wingdings, so a glyph with the wrong font would show a different sign or an empty
  // box.
  for (const auto& [text, font] : {std::pair{"\uF0B7", "Symbol"}, {"o", "Courier New"}, {"\uF0A7", "Wingdings"}})
    levels.insert(levels.end(), {R"(<w:numFmt w:val="bullet"/><w:lvlText w:val=")" + std::string(text) + "\"/>",
                                 R"(<w:rFonts w:ascii=")" + std::string(font) + R"(" w:hAnsi=")" + font +
                                     R"(" w:hint="default"/>)"});
  levels.push_back(R"(<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>)");
  // Four levels are listed to show the pattern starting over: decimal, letter, roman, then decimal
  // again. The number after the percent sign is the level's own, counted from 1.
  for (const auto& [format, text] : {std::pair{"decimal", "%1."}, {"lowerLetter", "%2."}, {"lowerRoman", "%3."},
                                     {"decimal", "%4."}})
    levels.push_back(R"(<w:numFmt w:val=")" + std::string(format) + R"("/><w:lvlText w:val=")" + text +
                     R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left=")");
  levels.push_back(R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)");
  // Each row names a part and the pieces it must hold in sequence. The last piece of each row
  // closes the part's root element, and the loop below depends on that.
  const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
      {"[Content_Types].xml",
       {R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)",
        R"(<Default Extension="xml" ContentType="application/xml"/>)",
        R"(<Default Extension="png" ContentType="image/png"/>)", R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)",
        R"(<Default Extension="gif" ContentType="image/gif"/>)", R"(<Default Extension="bmp" ContentType="image/bmp"/>)",
        R"(<Override PartName="/word/document.xml" ContentType=")" + wml + R"(document.main+xml"/>)",
        R"(<Override PartName="/word/styles.xml" ContentType=")" + wml + R"(styles+xml"/>)",
        R"(<Override PartName="/word/numbering.xml" ContentType=")" + wml + R"(numbering+xml"/>)",
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>)"}},
      {"_rels/.rels",
       {R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="word/document.xml"/>)",
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)"}},
      {"word/_rels/document.xml.rels",
       {R"(<Relationship Id="rId1" Type=")" + rel + R"(styles" Target="styles.xml"/>)",
        R"(<Relationship Id="rId2" Type=")" + rel + R"(numbering" Target="numbering.xml"/>)",
        R"(<Relationship Id="rIdImg1" Type=")" + rel + R"(image" Target="media/image1.png"/></Relationships>)"}},
      {"docProps/core.xml",
       {R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>Tavix</dc:creator></cp:coreProperties>)"}},
      {"word/numbering.xml", levels},
      {"word/document.xml",
       {R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r=")" +
            rel.substr(0, rel.size() - 1) +
            R"(" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")",
        "<w:body>", R"(r:embed="rIdImg1")",
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1080" w:right="1080" w:bottom="1080" w:left="1080" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)"}},
  };
  for (const auto& [name, pieces] : rows) {
    SCOPED_TRACE(name);
    const std::string text = part(entries, name);
    // Checks order and ending at once: the position after the last piece must be the very end of
    // the part.
    EXPECT_EQ(last_in_order(text, pieces), text.size());
  }
  // The number levels carry no fonts.
  EXPECT_EQ(count_of(part(entries, "word/numbering.xml"), "<w:rPr>"), 9u);
  // The style sheet: one element per line, none after the last.
  const std::string styles = part(entries, "word/styles.xml");
  std::vector<std::string> lines;
  // Splits on line feeds with the bound at <= size, so that a line feed at the very end would
  // produce one more, empty, line. The count below would then be 15 instead of 14 and fail.
  for (std::size_t at = 0, end; at <= styles.size(); at = end + 1) {
    end = std::min(styles.find('\n', at), styles.size());
    lines.push_back(styles.substr(at, end - at));
  }
  // Fourteen is the XML declaration, the opening w:styles, two lines of defaults, nine styles and
  // the closing tag. The fixed indexes used next rest on this count, hence the fatal assertion.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)");
  EXPECT_TRUE(lines[2].starts_with("<w:docDefaults><w:rPrDefault>") && lines[2].ends_with("</w:rPrDefault>"));
  EXPECT_TRUE(lines[3].starts_with("<w:pPrDefault>") && lines[3].ends_with("</w:docDefaults>"));
  const std::array<std::string_view, 9> ids{"Normal", "Title",     "Heading1",      "Heading2",   "Heading3",
                                            "Quote",  "NoSpacing", "ListParagraph", "TableNormal"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string_view type = i == 8 ? "table" : "paragraph";
    // Normal and TableNormal are the defaults of their own type, paragraph and table; a default
    // mark on another style would change how unstyled content looks.
    const std::string_view preset = i == 0 || i == 8 ? R"( w:default="1")" : "";
    EXPECT_EQ(lines[4 + i].substr(0, lines[4 + i].find('>') + 1),
              "<w:style w:type=\"" + std::string(type) + "\"" + std::string(preset) + " w:styleId=\"" +
                  std::string(ids[i]) + "\">");
    EXPECT_TRUE(lines[4 + i].ends_with("</w:style>")) << ids[i];
  }
  EXPECT_EQ(lines[13], "</w:styles>");
  // Reads the entry fields from the ZIP central directory rather than through unzip, which gives
  // just names and contents. The first field is the method, where 8 is deflate. A fixed stamp
  // instead of the clock is also what lets two exports come out identical.
  const std::vector<test::EntryFields> fields = test::central_fields(archive);
  ASSERT_EQ(fields.size(), entries.size());
  for (const test::EntryFields& f : fields) EXPECT_EQ(f, (test::EntryFields{8, 0, 0x0021, 0, 0}));
}

// A block's chart floats over its table as a chart part of its own, where
// the grid draws it and no further than the block's edges; a chart whose
// corner the block does not show is left out.
TEST(DocxPackage, ABlocksChartsFloatOverItsTableAsChartParts) {
  // At 96 pixels an inch, a pixel is 9525 EMU. The margin is 37 twips at 15 per pixel: Word
  // measures a column offset from where the cell's text starts, while the grid measures from the
  // cell's edge, so this much is taken off horizontally.
  constexpr double kEmu = 9525, kCellMargin = 37.0 / 15;
  struct Case {
    const char* what;
    float width;
    std::optional<CellRef> moved_to;
    // The -1 marks a width that depends on the sheet and is worked out in the loop, whereas an
    // absent value means that no chart is written.
    std::optional<double> cx;  // pixels; none: no chart
  } cases[] = {
      {"inside the block", 100, std::nullopt, 100},
      {"past the right edge", 400, std::nullopt, -1},  // cut at the table's edge
      {"corner outside the block", 100, CellRef{1, 4}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = testing::chart_document(c.width);
    if (c.moved_to) d.sheet_mut("F")->charts[0].anchor.cell = *c.moved_to;
    const Sheet& sheet = *d.sheet_mut("F");
    // The chart's corner is 5 pixels into the third column and 3 into the second row. The widths
    // and heights are read from the sheet so that the test holds for its actual sizes.
    const double x = sheet.column_width(0) + sheet.column_width(1) + 5;
    const double y = sheet.row_height(0) + 3;
    double table_width = 0;
    for (uint32_t col = 0; col < 4; ++col) table_width += sheet.column_width(col);
    auto bytes = write_docx_document(d, {});
    ASSERT_TRUE(bytes) << bytes.error().english;
    const auto [entries, document, rels, types] = docx_parts(*bytes);
    const std::string chart = part(entries, "word/charts/chart1.xml");
    // A chart left out must leave no trace: no part, no frame and no relationship, since a
    // relationship to an absent part would make the package inconsistent.
    if (!c.cx) {
      EXPECT_TRUE(chart.empty());
      EXPECT_EQ(document.find("<wp:anchor"), std::string::npos);
      EXPECT_EQ(rels.find("rIdChart"), std::string::npos);
      continue;
    }
    EXPECT_NE(chart.find("<c:chartSpace"), std::string::npos);
    EXPECT_NE(chart.find("Vendite"), std::string::npos);
    EXPECT_NE(chart.find("<c:v>40</c:v>"), std::string::npos) << "the values travel with the chart";
    EXPECT_TRUE(chart.ends_with(R"(<c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln w="9525"><a:solidFill><a:srgbClr val="D7D7D7"/></a:solidFill></a:ln></c:spPr></c:chartSpace>)"))
        << "white paper in a light frame";
    EXPECT_NE(rels.find(R"(Id="rIdChart1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="charts/chart1.xml")"),
              std::string::npos)
        << rels;
    EXPECT_NE(types.find(R"(<Override PartName="/word/charts/chart1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>)"),
              std::string::npos)
        << types;
    // For the wide chart the limit is what remains to the right of its corner. With columns of 64
    // pixels the table is 256 wide and x is 133, so 400 is cut to 123. The height of 120 fits in
    // the block and is not touched.
    const double cx = *c.cx > 0 ? *c.cx : table_width - x;
    const std::string extent = R"(<wp:extent cx=")" + std::to_string(std::llround(cx * kEmu)) + R"(" cy=")" +
                               std::to_string(std::llround(120 * kEmu)) + R"("/>)";
    EXPECT_NE(document.find(extent), std::string::npos) << extent << " in " << document;
    const std::string offsets =
        R"(<wp:positionH relativeFrom="column"><wp:posOffset>)" +
        std::to_string(std::llround((x - kCellMargin) * kEmu)) +
        R"(</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>)" +
        std::to_string(std::llround(y * kEmu)) + "</wp:posOffset>";
    EXPECT_NE(document.find(offsets), std::string::npos) << offsets;
    // Anchored in the table's first cell, after its text.
    const std::size_t first_cell = document.find("<w:tc>");
    const std::size_t second_cell = document.find("<w:tc>", first_cell + 1);
    const std::size_t anchor = document.find("<wp:anchor");
    // Sitting in the first cell, the frame takes both offsets from the table's top left corner,
    // which is what makes grid coordinates usable without change apart from the margin.
    EXPECT_GT(anchor, document.find("gen</w:t>"));
    EXPECT_LT(anchor, second_cell);
  }
}

// A block's picture floats over its table as the grid draws it; one that
// does not decode is left out, as the grid draws nothing for it.
TEST(DocxPackage, ABlocksPicturesFloatOverItsTable) {
  doc::CompositeDocument d = testing::chart_document(100);
  // The shared fixture comes with a chart; it is removed so that the frames counted below are
  // those of the pictures.
  d.sheet_mut("F")->charts.clear();
  Image picture;
  picture.id = 2;
  picture.anchor.cell = CellRef{4, 1};
  picture.anchor.width = 30;
  picture.anchor.height = 500;  // past the block's bottom
  picture.data = PictureBytes(tiny_png());
  picture.mime = "image/png";
  d.sheet_mut("F")->images.push_back(picture);
  Image broken = picture;
  // Three bytes that are no image. The copy keeps the same place and type name, so the content
  // alone decides that it is skipped, and it must not use up a media number or leave an image2.png
  // behind.
  broken.data = PictureBytes(std::vector<uint8_t>{1, 2, 3});
  d.sheet_mut("F")->images.push_back(broken);
  auto bytes = write_docx_document(d, {});
  ASSERT_TRUE(bytes) << bytes.error().english;
  const auto entries = unzip(*bytes);
  const std::string document = part(entries, "word/document.xml");
  EXPECT_FALSE(part(entries, "word/media/image1.png").empty());
  EXPECT_TRUE(part(entries, "word/media/image2.png").empty());
  EXPECT_EQ(count_of(document, "<wp:anchor"), 1u);
  EXPECT_NE(document.find(R"(<a:blip r:embed="rIdImg1"/>)"), std::string::npos);
  const Sheet& sheet = *d.sheet_mut("F");
  // The block shows ten rows and the picture begins at the fifth, so six rows remain. At 20 pixels
  // a row that is 120 of the 500 asked for.
  const double rest = 10 * sheet.row_height(0) - 4 * sheet.row_height(0);
  const std::string extent = R"(<wp:extent cx=")" + std::to_string(30 * 9525) + R"(" cy=")" +
                             std::to_string(std::llround(rest * 9525)) + R"("/>)";
  EXPECT_NE(document.find(extent), std::string::npos) << extent;
}

// The wps:wsp element of the n-th (from 0) shape of the document part.
std::string nth_shape(const std::string& document, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k <= n; ++k) {
    at = document.find("<wps:wsp>", k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  // The 10 is the length of the closing tag, so the returned text includes it. An empty result
  // means there are fewer than n + 1 shapes, and callers use that as the test for absence.
  return document.substr(at, document.find("</wps:wsp>", at) + 10 - at);
}

// A block's sheet shapes float over its table as Word shapes drawn as the
// grid draws them: geometry, fill, outline, text and its format, cut where
// the block ends; a shape whose corner the block does not show is left out.
TEST(DocxPackage, ABlocksShapesFloatOverItsTableAsTheGridDrawsThem) {
  using testing::sheet_shape;
  // The strings in has and lacks are looked for in the first shape alone, so the outline that a
  // cut moves to a second shape is listed separately in sides.
  struct Case {
    const char* what;
    Shape shape;
    std::vector<std::string> has;
    std::vector<std::string> lacks;
    std::optional<std::pair<double, double>> extent;  // pixels; none: nothing written
    // Cut: what the second shape, the outline's sides the cut left, holds.
    std::vector<std::string> sides = {};
  };
  // Arguments after the type are the anchor cell, the offset inside it and the size, in pixels.
  // This one starts 4, 2 pixels into A6 and lies wholly inside the block, so it becomes a preset
  // rectangle in a single shape.
  Shape note = sheet_shape(ShapeType::Rectangle, CellRef{5, 0}, 4, 2, 90, 40);
  note.fill = Color::from_rgb(0x2E7D32);
  note.text = "Nota";
  note.format.bold = true;
  note.format.font = "Arial";
  note.format.font_size = 12;
  note.format.text_color = Color::from_rgb(0xFFEB3B);
  note.format.align = ShapeTextAlign::Right;
  note.format.anchor = ShapeTextAnchor::Bottom;
  // Its text is left empty, which is why the case expects no text box element, and having no line
  // must give an explicit a:noFill: leaving the outline out could let a default one appear.
  Shape rounded = sheet_shape(ShapeType::RoundedRectangle, CellRef{1, 1}, 0, 0, 100, 50);
  rounded.format.no_line = true;
  Shape box = sheet_shape(ShapeType::TextBox, CellRef{2, 0}, 0, 0, 80, 30);
  box.text = "Appunto";
  // Anchored in the last of the four columns, so 64 of its 100 pixels fit. The curve can no longer
  // be a preset, because a preset ellipse in a narrower frame would be squeezed instead of cut.
  Shape cut_ellipse = sheet_shape(ShapeType::Ellipse, CellRef{7, 3}, 0, 0, 100, 30);
  cut_ellipse.fill = Color::from_rgb(0x1565C0);
  // Starts in the tenth and last row, so 20 of its 40 pixels are left. The slanted sides meet the
  // cut halfway down: the apex is at x 20 and the edges at 10 and 30, or 190500, 95250 and 285750
  // EMU, as the expected path shows.
  Shape cut_triangle = sheet_shape(ShapeType::Triangle, CellRef{9, 0}, 0, 0, 40, 40);
  cut_triangle.fill = Color::from_rgb(0xFF9800);
  cut_triangle.text = "T";
  // Cut in the same place as the triangle. Three sides remain to be drawn, up the left, along the
  // top and down the right, and the path stays open at the bottom where the block ends.
  Shape cut_rectangle = sheet_shape(ShapeType::Rectangle, CellRef{9, 1}, 0, 0, 40, 40);
  cut_rectangle.fill = Color::from_rgb(0x2E7D32);
  Shape icon = sheet_shape(ShapeType::Icon, CellRef{0, 0}, 0, 0, 100, 50);
  // For an icon the text is the name of the glyph, not something to print, and the fill colours
  // the glyph. The frame itself therefore has neither fill nor line.
  icon.text = "star";
  icon.fill = Color::from_rgb(0xC62828);
  Shape ink = sheet_shape(ShapeType::Ink, CellRef{0, 0}, 0, 0, 60, 10);
  // An ink stroke stores its points in the text as x,y pairs relative to its corner, and its pen
  // width in the fill. Width 3 becomes 28575 EMU, and the middle point 30,10 becomes 285750,
  // 95250. The line colour is the ink's colour.
  ink.text = "0.0,0.0;30.0,10.0;60.0,0.0";
  ink.fill = ink_width_fill(3);
  ink.line = Color::from_rgb(0x0000FF);
  // A stroke consists of nothing but its line, so without one there is nothing to draw and no
  // frame may be written.
  Shape no_line_ink = ink;
  no_line_ink.format.no_line = true;
  // A cut shape is expected in two parts: a closed outline with the fill and no line, then an
  // unfilled open path with the line, so that no border appears along the cut. Other values follow
  // from pixels: insets of 38100 are 4 pixels, the plain line's 19050 is 2, and font size 12 is
  // w:sz 24. The arrow in the last row is shortened to 30 by 20, half its length, and loses its
  // head because the tip lies beyond the edge.
  const Case cases[] = {
      {"a rectangle with formatted text", note,
       {R"(<wps:cNvSpPr/>)", R"(prst="rect")", R"(<a:solidFill><a:srgbClr val="2E7D32"/></a:solidFill>)",
        R"(<a:ln w="9525"><a:solidFill><a:srgbClr val="606060"/></a:solidFill></a:ln>)", R"(<w:jc w:val="right"/>)",
        R"( anchor="b")", "<w:b/>", R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/>)",
        R"(<w:color w:val="FFEB3B"/><w:sz w:val="24"/>)", R"(<w:t xml:space="preserve">Nota</w:t>)",
        R"(lIns="38100" tIns="0" rIns="38100" bIns="0")"},
       {"<w:i/>"},
       std::pair{90.0, 40.0}},
      {"a rounded rectangle without a line", rounded,
       {R"(prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 20000"/>)", "<a:noFill/>", "<a:ln><a:noFill/></a:ln>"},
       {"<wps:txbx>"},
       std::pair{100.0, 50.0}},
      {"a text box", box,
       {R"(<wps:cNvSpPr txBox="1"/>)", R"(<w:jc w:val="left"/>)", R"( anchor="t")", R"(<w:color w:val="000000"/><w:sz w:val="21"/>)",
        R"(lIns="38100" tIns="38100" rIns="38100" bIns="38100")", ">Appunto</w:t>"},
       {},
       std::pair{80.0, 30.0}},
      {"an ellipse inside the block", sheet_shape(ShapeType::Ellipse, CellRef{1, 0}, 0, 0, 60, 30),
       {R"(prst="ellipse")"}, {"<a:custGeom>"}, std::pair{60.0, 30.0}},
      {"an ellipse cut by the block's right edge", cut_ellipse,
       {"<a:custGeom>", "<a:close/>", R"(<a:solidFill><a:srgbClr val="1565C0"/></a:solidFill><a:ln><a:noFill/></a:ln>)"},
       {R"(prst="ellipse")"},
       std::pair{64.0, 30.0},
       {R"(fill="none">)", R"(<a:noFill/><a:ln w="9525"><a:solidFill><a:srgbClr val="606060"/>)"}},
      {"a triangle cut by the block's bottom edge", cut_triangle,
       {"<a:custGeom>", "<a:close/>", ">T</w:t>"},
       {R"(prst="triangle")"},
       std::pair{40.0, 20.0},
       {R"(<a:path w="381000" h="190500" fill="none"><a:moveTo><a:pt x="95250" y="190500"/></a:moveTo><a:lnTo><a:pt x="190500" y="0"/></a:lnTo><a:lnTo><a:pt x="285750" y="190500"/></a:lnTo></a:path>)"}},
      {"a rectangle cut by the block's bottom edge", cut_rectangle,
       {"<a:custGeom>", "<a:close/>"},
       {},
       std::pair{40.0, 20.0},
       {R"(<a:moveTo><a:pt x="0" y="190500"/></a:moveTo><a:lnTo><a:pt x="0" y="0"/></a:lnTo><a:lnTo><a:pt x="381000" y="0"/></a:lnTo><a:lnTo><a:pt x="381000" y="190500"/></a:lnTo></a:path>)"}},
      {"a triangle", sheet_shape(ShapeType::Triangle, CellRef{0, 0}, 0, 0, 40, 40), {R"(prst="triangle")"}, {},
       std::pair{40.0, 40.0}},
      {"a line", sheet_shape(ShapeType::Line, CellRef{0, 0}, 0, 0, 60, 20),
       {R"(prst="line")", R"(<a:noFill/><a:ln w="19050">)"}, {"tailEnd"}, std::pair{60.0, 20.0}},
      {"a level line", sheet_shape(ShapeType::Line, CellRef{0, 0}, 0, 0, 60, 0), {R"(prst="line")"}, {},
       std::pair{60.0, 0.0}},
      {"an arrow", sheet_shape(ShapeType::Arrow, CellRef{0, 0}, 0, 0, 60, 20),
       {R"(prst="line")", R"(<a:tailEnd type="triangle" w="lg" len="lg"/>)"}, {}, std::pair{60.0, 20.0}},
      {"an arrow whose head the block's bottom edge cuts off", sheet_shape(ShapeType::Arrow, CellRef{9, 0}, 0, 0, 60, 40),
       {R"(prst="line")"}, {"tailEnd"}, std::pair{30.0, 20.0}},
      {"an icon: its glyph in its fill colour", icon,
       {"<a:noFill/><a:ln><a:noFill/></a:ln>", "\u2605</w:t>", R"(<w:color w:val="C62828"/><w:sz w:val="62"/>)"},
       {"<a:solidFill>"}, std::pair{100.0, 50.0}},
      {"an ink stroke", ink,
       {R"(<a:path w="571500" h="95250" fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="285750" y="95250"/></a:lnTo><a:lnTo><a:pt x="571500" y="0"/></a:lnTo></a:path>)",
        R"(<a:ln w="28575"><a:solidFill><a:srgbClr val="0000FF"/>)"},
       {}, std::pair{60.0, 10.0}},
      {"an ink stroke without a line", no_line_ink, {}, {}, std::nullopt},
      {"a corner right of the block", sheet_shape(ShapeType::Rectangle, CellRef{1, 4}, 0, 0, 40, 40), {}, {},
       std::nullopt},
      {"a corner below the block", sheet_shape(ShapeType::Rectangle, CellRef{10, 0}, 0, 0, 40, 40), {}, {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = testing::chart_document(100);
    // With the chart gone and a single shape on the sheet, shape 0 in the output is the case's own
    // and shape 1 can only be the outline left by a cut.
    d.sheet_mut("F")->charts.clear();
    d.sheet_mut("F")->shapes = {c.shape};
    auto bytes = write_docx_document(d, {});
    ASSERT_TRUE(bytes) << bytes.error().english;
    const std::string document = part(unzip(*bytes), "word/document.xml");
    const std::string shape = nth_shape(document, 0);
    if (!c.extent) {
      EXPECT_EQ(document.find("<wp:anchor"), std::string::npos);
      continue;
    }
    ASSERT_FALSE(shape.empty()) << document;
    for (const std::string& has : c.has) EXPECT_NE(shape.find(has), std::string::npos) << has << " in " << shape;
    for (const std::string& lacks : c.lacks) EXPECT_EQ(shape.find(lacks), std::string::npos) << lacks << " in " << shape;
    const std::string sides = nth_shape(document, 1);
    // Guards both directions: a cut shape must have its second part, and an uncut one must not be
    // split.
    EXPECT_EQ(sides.empty(), c.sides.empty()) << sides;
    for (const std::string& has : c.sides) EXPECT_NE(sides.find(has), std::string::npos) << has << " in " << sides;
    if (!sides.empty()) {
      EXPECT_EQ(sides.find("<a:close/>"), std::string::npos) << "no line along the cut";
    }
    const std::string extent = R"(<wp:extent cx=")" + std::to_string(std::llround(c.extent->first * 9525)) +
                               R"(" cy=")" + std::to_string(std::llround(c.extent->second * 9525)) + R"("/>)";
    EXPECT_NE(document.find(extent), std::string::npos) << extent;
    // The drawing is wrapped as a choice that requires wps, since shapes of this kind belong to a
    // later extension of the format. A reader that does not know the prefix can then pass over the
    // choice instead of rejecting the file.
    EXPECT_NE(document.find(R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor )"),
              std::string::npos);
  }
  // The namespaces the shapes use are declared on the document element.
  doc::CompositeDocument d = testing::shapes_document();
  auto bytes = write_docx_document(d, {});
  ASSERT_TRUE(bytes);
  const std::string document = part(unzip(*bytes), "word/document.xml");
  // Both prefixes must be declared on the document element: an undeclared prefix makes the part
  // malformed, and Requires="wps" is resolved through the declaration in scope.
  EXPECT_NE(document.find(R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"),
            std::string::npos);
  EXPECT_NE(document.find(R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"),
            std::string::npos);
  // The rectangle's place: 4, 2 pixels into A6, placed from the cell's text.
  const Sheet& sheet = *d.sheet_mut("F");
  // Five rows of 20 plus 2 give 102 pixels down. Across, 4 pixels less the margin of 37/15 leave
  // about 1.53, or 14605 EMU; the margin is taken off horizontally and not vertically.
  const double y = 5 * sheet.row_height(0) + 2;
  const std::string offsets = R"(<wp:positionH relativeFrom="column"><wp:posOffset>)" +
                              std::to_string(std::llround((4 - 37.0 / 15) * 9525)) +
                              R"(</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>)" +
                              std::to_string(std::llround(y * 9525)) + "</wp:posOffset>";
  EXPECT_NE(document.find(offsets), std::string::npos) << offsets;
}

// An object is placed where the grid draws it: with a row hidden before
// it, one that moves with its cells moves up with them, one placed
// absolutely keeps its place on the sheet.
TEST(DocxPackage, ABlocksObjectsKeepTheirPlacesOverHiddenRowsAsTheGridDoes) {
  // The shape is anchored in the sixth row in both cases. Hiding one 20-pixel row above it gives
  // 82 pixels from the top for the one that moves with its cells, while the absolute one stays at
  // 102, the place it had with the row shown.
  struct Case {
    const char* what;
    AnchorMode mode;
    double y;  // pixels from the table's top
  } cases[] = {
      {"moving with its cells", AnchorMode::MoveAndSize, 4 * 20 + 2},
      {"placed absolutely", AnchorMode::Absolute, 5 * 20 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = testing::chart_document(100);
    Sheet& sheet = *d.sheet_mut("F");
    sheet.charts.clear();
    sheet.rows[2].hidden = true;
    Shape shape = testing::sheet_shape(ShapeType::Rectangle, CellRef{5, 0}, 4, 2, 40, 20);
    shape.anchor.mode = c.mode;
    sheet.shapes = {shape};
    auto bytes = write_docx_document(d, {});
    ASSERT_TRUE(bytes) << bytes.error().english;
    const std::string document = part(unzip(*bytes), "word/document.xml");
    const std::string place = R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>)" +
                              std::to_string(std::llround(c.y * 9525)) + "</wp:posOffset>";
    EXPECT_NE(document.find(place), std::string::npos) << place;
  }
}

// The block's objects are drawn in the grid's order: shapes, then
// pictures, then charts, then the slicer panels over them all.
TEST(DocxPackage, ABlocksObjectsFloatInTheGridsOrder) {
  // This fixture already holds two shapes and a chart on its sheet; the picture is added so that
  // three kinds of object meet in one block.
  doc::CompositeDocument d = testing::shapes_document();
  Image picture;
  picture.id = 3;
  picture.anchor.cell = CellRef{4, 1};
  picture.anchor.width = 30;
  picture.anchor.height = 30;
  picture.data = PictureBytes(tiny_png());
  picture.mime = "image/png";
  d.sheet_mut("F")->images.push_back(picture);
  auto bytes = write_docx_document(d, {});
  ASSERT_TRUE(bytes) << bytes.error().english;
  const std::string document = part(unzip(*bytes), "word/document.xml");
  // The search includes the end of the preceding graphicData tag so that a hit is the start of a
  // drawn shape. The second hit is the filled part of the ellipse, and its outline would be a
  // third.
  const std::size_t first_shape = document.find("wordprocessingShape\"><wps:wsp>");
  const std::size_t second_shape = document.find("wordprocessingShape\"><wps:wsp>", first_shape + 1);
  const std::size_t picture_at = document.find(R"(<a:blip r:embed="rIdImg1"/>)");
  const std::size_t chart_at = document.find(R"(r:id="rIdChart1")");
  ASSERT_NE(second_shape, std::string::npos);
  ASSERT_NE(picture_at, std::string::npos);
  ASSERT_NE(chart_at, std::string::npos);
  EXPECT_LT(document.find(">Nota</w:t>"), second_shape) << "the sheet's own order among its shapes";
  EXPECT_LT(second_shape, picture_at);
  EXPECT_LT(picture_at, chart_at);
  // Each drawn above the one before, each frame with an id of its own.
  std::vector<int> heights;
  // Collects the stacking values in document order. The offset 16 is the length of the attribute
  // name with its equals sign and quote, and std::stoi stops by itself at the closing quote.
  for (std::size_t at = document.find("relativeHeight=\""); at != std::string::npos;
       at = document.find("relativeHeight=\"", at + 1))
    heights.push_back(std::stoi(document.substr(at + 16)));
  // The rectangle takes 1, the two parts of the ellipse 2 and 3, the picture 4 and the chart 5.
  // The pieces of a cut shape need separate heights as well, so that the outline lies above its
  // own fill.
  EXPECT_EQ(heights, (std::vector<int>{1, 2, 3, 4, 5}));  // the cut ellipse is two shapes
  EXPECT_NE(document.find(R"(<wp:docPr id="2000001" name="Forma 1"/>)"), std::string::npos);
  EXPECT_NE(document.find(R"(<wp:docPr id="2000002" name="Forma 2"/>)"), std::string::npos);
}

// A block's slicer panel floats over its table as the grid draws it, one
// Word shape a piece: the panel, its caption, the clear cross, then a
// button a value (the one the filter lets through picked out), all cut at
// the block's bottom edge; a panel whose corner is outside the block is
// left out.
TEST(DocxPackage, ABlocksSlicerPanelsFloatOverItsTableAsShapes) {
  // Shapes add up like this: panel, caption and cross make three, plus four buttons, one picked
  // and three not, for 7. When cut, the panel and first button are two shapes each, with caption
  // and cross between them, for 6; the remaining buttons fall below the edge and are not written.
  struct Case {
    const char* what;
    CellRef cell;
    std::size_t shapes;
    std::size_t picked, unpicked;
  } cases[] = {
      {"inside the block", CellRef{1, 2}, 7, 1, 3},
      // The panel and the first button each a fill and the sides the cut left.
      {"cut by the block's bottom edge", CellRef{10, 2}, 6, 0, 1},
      {"corner right of the block", CellRef{1, 6}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::CompositeDocument d = testing::slicer_document();
    d.sheet_mut("F")->slicers[0].anchor.cell = c.cell;
    auto bytes = write_docx_document(d, {});
    ASSERT_TRUE(bytes) << bytes.error().english;
    const std::string document = part(unzip(*bytes), "word/document.xml");
    EXPECT_EQ(count_of(document, "<wps:wsp>"), c.shapes);
    // Picked and unpicked buttons differ by their fill colour, so counting the two colours counts
    // the buttons of each state. In the cut case the outline parts have no fill and do not add to
    // the count.
    EXPECT_EQ(count_of(document, R"(<a:srgbClr val="C6E0F5"/>)"), c.picked);
    EXPECT_EQ(count_of(document, R"(<a:srgbClr val="F2F2F2"/>)"), c.unpicked);
    if (c.shapes == 0) continue;
    const std::string panel = nth_shape(document, 0);
    EXPECT_NE(panel.find(R"(<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill>)"), std::string::npos) << panel;
    EXPECT_NE(document.find(R"(<a:ln w="9525"><a:solidFill><a:srgbClr val="BFBFBF"/>)"), std::string::npos);
    // Starts at the first shape so that the same word in text before it is not taken for the
    // caption.
    const std::size_t caption = document.find(">Regione</w:t>", document.find("<wps:wsp>"));
    ASSERT_NE(caption, std::string::npos);
    EXPECT_NE(document.rfind("<w:b/>", caption), std::string::npos);
    // The nearest bold mark before the caption must come after the nearest shape start, which
    // places it in the caption's own shape and not in an earlier one.
    EXPECT_GT(document.rfind("<w:b/>", caption), document.rfind("<wps:wsp>", caption)) << "a bold caption";
    EXPECT_NE(document.find(R"(name="Filtro dati 1"/>)"), std::string::npos);
    // The panel starts 4 pixels into its row, at 24 or at 204. The block has 12 rows of 20, 240 in
    // all, so the full 130 fits in the first case and 36 remain in the second. The width of 150 is
    // not cut.
    const double y = (c.cell.row == 1 ? 20 : 200) + 4;
    const double height = std::min(130.0, 12 * 20 - y);
    const std::string extent = R"(<wp:extent cx=")" + std::to_string(150 * 9525) + R"(" cy=")" +
                               std::to_string(std::llround(height * 9525)) + R"("/>)";
    EXPECT_NE(document.find(extent), std::string::npos) << extent;
  }
}

// A slicer's buttons write their values as the grid shows the cells, in
// the export's language: 2.5 is "2,5" in Italian and "2.5" in English.
TEST(DocxPackage, SlicerButtonsWriteTheirValuesInTheExportsLanguage) {
  struct Case {
    bool italian;
    std::string_view shown, other;
  };
  for (const Case& c : {Case{true, ">2,5</w:t>", ">2.5</w:t>"}, Case{false, ">2.5</w:t>", ">2,5</w:t>"}}) {
    SCOPED_TRACE(c.italian ? "it" : "en");
    doc::CompositeDocument d = testing::slicer_document();
    ASSERT_TRUE(d.set_cell("F", 2, 0, "2.5"));
    // The buttons are made from the cells' values, so the sheet is recalculated after the change
    // and before the export.
    d.recalc_all();
    auto bytes = write_docx_document(d, {}, c.italian);
    ASSERT_TRUE(bytes) << bytes.error().english;
    const std::string document = part(unzip(*bytes), "word/document.xml");
    EXPECT_NE(document.find(c.shown), std::string::npos);
    // The search runs over the whole part, so a table cell that used the other language's decimal
    // sign would fail here too.
    EXPECT_EQ(document.find(c.other), std::string::npos);
  }
}

TEST(DocxPackage, SectionSizesAndMargins) {
  const doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  PageSetup setup;
  // The setup is in pixels at 15 twips each: 794 by 1123 gives 11910 by 16845. It is stated
  // upright, and landscape both swaps the two sides and sets w:orient, as Word needs the swapped
  // size as well as the attribute.
  setup.width = 794;
  setup.height = 1123;
  setup.landscape = true;
  // A fraction of a pixel must not be lost before the conversion: 75.6 x 15 is 1134, whereas 75
  // would give 1125.
  setup.margin_left = 75.6f;
  auto bytes = write_docx_document(d, setup);
  ASSERT_TRUE(bytes);
  const std::string document = part(unzip(*bytes), "word/document.xml");
  EXPECT_NE(document.find(R"(<w:pgSz w:w="16845" w:h="11910" w:orient="landscape"/>)"), std::string::npos);
  EXPECT_NE(document.find(R"(w:left="1134" w:header="708")"), std::string::npos);
}

TEST(DocxPackage, TwoExportsGiveTheSameBytes) {
  doc::CompositeDocument d = sheet_document("F", 3, 3);
  ASSERT_TRUE(d.set_cell("F", 0, 0, "Uno"));
  d.blocks.push_back(image_block(tiny_png(), "image/png"));
  d.blocks.push_back(text_block("Elenco", doc::ParaStyle::Numbered));
  // The document has a table, a picture and a numbered list, so the parts that vary with content
  // are all included in the comparison. A clock reading, a random id or an unordered container in
  // the writer would break the equality.
  auto a = write_docx_document(d, {});
  auto b = write_docx_document(d, {});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  const auto entries = unzip(*a);
  EXPECT_EQ(entries.back().first, "word/media/image1.png");
  EXPECT_NE(part(entries, "word/_rels/document.xml.rels")
                .find(R"(<Relationship Id="rIdImg1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"),
            std::string::npos);
  // One definition for the bullets and one for the single numbered list.
  EXPECT_EQ(count_of(part(entries, "word/numbering.xml"), "<w:num "), 2u);
}

TEST(DocxPackage, OnlyTheActivePage) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0] = text_block("prima");
  // Adding a page also makes it the active one, so d.blocks now refers to the second page and the
  // next line leaves the first page's text alone.
  ASSERT_TRUE(d.add_page("Seconda"));
  d.blocks[0] = text_block("seconda");
  auto page = write_docx_page(d, {});
  auto whole = write_docx_document(d, {});
  ASSERT_TRUE(page && whole);
  const std::string one = part(unzip(*page), "word/document.xml");
  EXPECT_EQ(one.find("prima"), std::string::npos);
  EXPECT_NE(one.find("seconda"), std::string::npos);
  // With one page written there is nothing to break from; the whole document, by contrast, has the
  // break exactly between the two texts.
  EXPECT_EQ(one.find(R"(w:type="page")"), std::string::npos);
  const std::string all = part(unzip(*whole), "word/document.xml");
  EXPECT_LT(all.find("prima"), all.find(R"(w:type="page")"));
  EXPECT_LT(all.find(R"(w:type="page")"), all.find("seconda"));
}

TEST(DocxPackage, ImageHelpers) {
  const std::vector<std::string> names{"image1.png", "image2.jpeg"};
  // The second argument is the number of pictures already present, so numbering goes on from it: 3
  // makes the new ids 4 and 5. The targets use the names as given and do not follow the ids, which
  // lets a caller add pictures to a package that already has some.
  const std::string rels = docx_image_relationships(names, 3);
  EXPECT_NE(rels.find(R"(Id="rIdImg4")"), std::string::npos);
  EXPECT_NE(rels.find(R"(Id="rIdImg5")"), std::string::npos);
  EXPECT_NE(rels.find(R"(Target="media/image2.jpeg")"), std::string::npos);
  const std::vector<std::string_view> exts{"gif"};
  EXPECT_EQ(docx_image_content_types(exts), R"(<Default Extension="gif" ContentType="image/gif"/>)");
}

}  // namespace
}  // namespace tavix::exports

namespace tavix::exports {
namespace {

// Writes sample packages for tools/check-docx-interop when
// TAVIX_DOCX_SAMPLES names a folder; nothing otherwise.
TEST(DocxPackage, WritesSamplesForInteropChecks) {
  const char* folder = std::getenv("TAVIX_DOCX_SAMPLES");
  // Skipping, rather than passing silently, keeps it visible in the test report that no samples
  // were written.
  if (folder == nullptr) GTEST_SKIP() << "TAVIX_DOCX_SAMPLES not set";
  // The sample gathers the constructs that other programs are most likely to read differently: a
  // title with an ampersand, a numbered list, a merge, an error cell, a picture, tabs with line
  // breaks, and a second page.
  doc::CompositeDocument d = sheet_document("Conti", 4, 3);
  d.blocks[0] = text_block("Titolo & prova", doc::ParaStyle::Title);
  // Inserted at positions 1 and 2, so the list comes between the title and the sheet's block, in
  // reading order.
  d.blocks.insert(d.blocks.begin() + 1, text_block("Primo punto", doc::ParaStyle::Numbered));
  d.blocks.insert(d.blocks.begin() + 2, text_block("Secondo punto", doc::ParaStyle::Numbered));
  for (auto [r, c, t] : std::initializer_list<std::tuple<uint32_t, uint32_t, const char*>>{
           {0, 0, "Voce"}, {0, 2, "Importo"}, {1, 0, "Affitto"}, {1, 2, "1200"}, {2, 0, "Luce"}, {2, 2, "=1/0"}})
    ASSERT_TRUE(d.set_cell("Conti", r, c, t));
  d.sheet_mut("Conti")->merges.push_back(RangeRef::from_corners(0, 0, 0, 1));
  d.blocks.push_back(image_block(tiny_png(), "image/png"));
  d.blocks.push_back(text_block("Fine\tcon tab\ne a capo"));
  ASSERT_TRUE(d.add_page("Seconda"));
  // Replaces the new active page's empty first paragraph, so pagina.docx holds this page alone
  // while documento.docx holds both.
  d.blocks[0] = text_block("Pagina due");
  for (auto [name, result] : {std::pair{"documento.docx", write_docx_document(d, {})},
                              std::pair{"pagina.docx", write_docx_page(d, {})}}) {
    ASSERT_TRUE(result);
    // Binary mode matters on Windows, where text mode would expand line feed bytes inside the
    // archive and corrupt it.
    std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(result->data(), 1, result->size(), f);
    std::fclose(f);
  }
  // Exports the same document as a web page beside the two packages, so the outputs can be
  // compared for the same content.
  const std::string html = export_html(d, {});
  std::FILE* f = std::fopen((std::string(folder) + "/pagina-web.html").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(html.data(), 1, html.size(), f);
  std::fclose(f);
}

}  // namespace
}  // namespace tavix::exports

namespace tavix::exports {
namespace {

// A table of tens of megabytes of XML still makes a whole package.
TEST(DocxPackage, LargeTables) {
  doc::CompositeDocument d = sheet_document("Grande", 2000, 26);
  Sheet* sheet = d.sheet_mut("Grande");
  // Puts 52000 numbers straight into the sheet as typed values, so no text has to be read as cell
  // input and the time goes into the export being tested.
  for (uint32_t r = 0; r < 2000; ++r)
    for (uint32_t c = 0; c < 26; ++c) sheet->put_value(r, c, Value::number(r * 1.25 + c));
  auto bytes = write_docx_page(d, {});
  ASSERT_TRUE(bytes) << bytes.error().english;
  ASSERT_GT(bytes->size(), 1000u);
  const auto entries = unzip(*bytes);
  // The same seven parts as in a small document: the size must not add entries or lose some.
  ASSERT_EQ(entries.size(), 7u);
  // Counting the cells after unzipping shows that the main part was not cut short while it was
  // compressed.
  EXPECT_EQ(count_of(part(entries, "word/document.xml"), "<w:tc>"), 2000u * 26u);
}

}  // namespace
}  // namespace tavix::exports
