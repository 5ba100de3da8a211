// Documents written as OpenDocument and read back: what the flow carries
// survives both forms, and the Word fixtures keep their paragraphs, style
// names, list labels, cells and tracked changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "word/formats/entry_points.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"
#include "word/formats/formats.h"
#include "word/formats/odt/odt.h"
#include "word/formats/rtf/rtf_reader.h"
#include "word/formats/rtf/rtf_writer.h"
#include "word/formats/tests/flow_builders.h"
#include "word/formats/tests/flow_describe.h"
#include "word/formats/tests/notes_support.h"
#include "word/formats/tests/odt_fixture.h"

namespace tavix::formats {
namespace {

using test::para;

// What the comparison reads of one paragraph or table, as text.
void describe(const FlowBlocks& blocks, std::vector<std::string>& out, FlowListCounters& counters) {
  // Appends one string per paragraph, and for a table one string for its row count followed by one
  // per row, so two documents can be compared as plain vectors. Something left out of these
  // strings, such as picture dimensions, paragraph alignment or revision dates, goes unnoticed by
  // tests that rely on them alone.
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      // The kind goes in as its enum number, so reordering FlowParagraphKind changes the strings;
      // the hand-written expectations further down count on an ordinary paragraph being 0, as in
      // "P0 [1.] one".
      std::string s = "P" + std::to_string(static_cast<int>(p->kind));
      if (p->kind == FlowParagraphKind::Heading) s += "." + std::to_string(p->heading_level);
      // The counters come in by reference and live for the whole list of blocks, so a label
      // depends on the list items described before it. Skipping or reordering paragraphs would
      // change later labels.
      if (p->list) s += " [" + list_marker_text(counters, *p->list) + "]";
      s += " " + FlowParagraph::plain_text(p->inlines);
      for (const FlowInline& inl : p->inlines) {
        if (const auto* t = std::get_if<FlowText>(&inl)) {
          // Revised text shows up twice on purpose: once in the plain text above and again here
          // with its author. An insertion by Ann of "added" therefore adds " +(Ann:added)" after
          // the paragraph's words.
          if (t->format.insertion) s += " +(" + t->format.insertion->author + ":" + t->text + ")";
          if (t->format.deletion) s += " -(" + t->format.deletion->author + ":" + t->text + ")";
          if (t->format.bold) s += " b(" + t->text + ")";
          if (t->format.link) s += " link(" + *t->format.link + ")";
        } else if (const auto* pic = std::get_if<FlowPicture>(&inl)) {
          // Picture bytes are compared by count and not by content; a picture without data counts
          // as 0.
          s += " pic(" + pic->format + "," + pic->alt + "," + std::to_string(pic->data ? pic->data->size() : 0) + ")";
        } else if (const auto* bm = std::get_if<FlowBookmark>(&inl)) {
          s += " bm(" + bm->name + ")";
        }
      }
      // Revisions of the paragraph mark itself, as opposed to the text, are noted without their
      // author.
      if (p->mark_insert) s += " mark+";
      if (p->mark_delete) s += " mark-";
      out.push_back(s);
    } else {
      const FlowTable& t = *b.table();
      // A table of three rows adds four strings: "T3" and then one for each row. Tests that index
      // into the result have to allow for this.
      out.push_back("T" + std::to_string(t.rows.size()));
      for (const FlowRow& row : t.rows) {
        std::string r = "R";
        for (const FlowCell& c : row) {
          // Layout of a cell: column span, "c" for a continuation, "h" for a header, the shading
          // if set, then a colon and the cell's own blocks. A plain cell holding "wide" over two
          // columns gives " |2:P0 wide;".
          r += " |" + std::to_string(c.colspan) + (c.continuation ? "c" : "") + (c.header ? "h" : "") +
               (c.shading ? c.shading->to_hex() : "") + ":";
          // Lists inside a cell are counted with fresh counters, so they neither continue the
          // numbering outside the table nor disturb it.
          FlowListCounters inner;
          std::vector<std::string> cell;
          // Recursion handles whatever a cell holds, nested tables included; the inner strings are
          // flattened into the row's single string, separated by semicolons.
          describe(c.blocks, cell, inner);
          for (const std::string& x : cell) r += x + ";";
        }
        out.push_back(r);
      }
    }
  }
}

std::vector<std::string> described(const word::Document& doc) {
  std::vector<std::string> out;
  FlowListCounters counters;
  // Both sides of a comparison pass through the same conversion to a flow, so what that conversion
  // drops is missing from both and cannot make a test fail.
  describe(flow_from_document(doc, true).blocks, out, counters);
  return out;
}

// Builds one document with a bit of everything the flow can carry. DocumentThroughBothForms checks
// the number of described strings and three of them by index, so blocks added or moved here mean
// updating those numbers.
word::Document sample_document() {
  FlowDocument flow;
  flow.title = "Sample";
  flow.author = "Writer";
  FlowParagraph title = para("The title");
  title.kind = FlowParagraphKind::Title;
  FlowParagraph h1 = para("Chapter");
  h1.kind = FlowParagraphKind::Heading;
  h1.heading_level = 1;
  FlowParagraph h3 = para("Section");
  h3.kind = FlowParagraphKind::Heading;
  h3.heading_level = 3;
  FlowParagraph quote = para("Quoted words");
  quote.kind = FlowParagraphKind::Quote;
  FlowParagraph code = para("int main() {}");
  code.kind = FlowParagraphKind::Code;
  FlowFormat bold;
  bold.bold = true;
  FlowFormat link;
  link.link = "https://example.org/";
  FlowParagraph rich = para("plain ");
  FlowParagraph::push_text(rich.inlines, "bold", bold);
  FlowParagraph::push_text(rich.inlines, " and ", {});
  FlowParagraph::push_text(rich.inlines, "linked", link);
  rich.inlines.emplace_back(FlowBookmark{"here"});
  rich.align = Align::Center;
  auto item = [](std::string_view text, bool ordered, std::uint8_t level) {
    // The numbered items sit at levels 0, 1 and 0, which yields the labels "1.", "a." and "2.";
    // "dot" has the same first value but is unordered.
    FlowParagraph p = para(text);
    p.list = FlowList{1, level, ordered};
    return p;
  };
  FlowCell a, b, c, wide, head1, head2;
  head1.blocks.push_back(para("H1"));
  head2.blocks.push_back(para("H2"));
  head1.header = head2.header = true;
  a.blocks.push_back(para("a"));
  b.blocks.push_back(para("b"));
  b.shading = Rgb{0x11, 0x22, 0x33};
  c.blocks.push_back(para("c"));
  wide.blocks.push_back(para("wide"));
  // One cell spanning both columns fills the last row, so the span has to survive for the row to
  // stay as wide as the two above it.
  wide.colspan = 2;
  FlowTable table;
  table.rows = {{head1, head2}, {a, b}, {wide}};
  FlowFormat ins;
  // Insertion and deletion carry different authors, so a reader that mixed the two up would change
  // the described strings.
  ins.insertion = FlowRevision{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  FlowFormat del;
  del.deletion = FlowRevision{"Bob", "2024-01-02T00:00:00Z", std::nullopt};
  FlowParagraph changed = para("kept ");
  FlowParagraph::push_text(changed.inlines, "added", ins);
  FlowParagraph::push_text(changed.inlines, " gone", del);
  FlowParagraph joined = para("first half");
  // Marks the paragraph break after "first half" as deleted while leaving its words alone; the
  // description ends in " mark-".
  joined.mark_delete = del.deletion;
  // The length is passed explicitly because the literal contains zero bytes, at the first of which
  // a plain C string would end. It must match the literal: 29 bytes here, and with the 20 added
  // next the picture is 49 bytes, described as "pic(png,a picture,49)".
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x08\0\0\0\x04\x08\x06\0\0\0", 29);
  png += std::string(20, '\x01');
  FlowParagraph picture;
  picture.inlines.emplace_back(
      FlowPicture{"png", "a picture", std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end()), 6, 3});
  // Described, these blocks become 19 strings: ten for the title through the code paragraph (0 to
  // 9), four for the table (10 to 13), then five more, with the revised paragraph at 14.
  flow.blocks = {title, h1, rich, item("one", true, 0), item("one.one", true, 1), item("two", true, 0),
                 item("dot", false, 0), h3, quote, code, FlowBlock(table), changed, joined, para("second half"), picture,
                 para("end")};
  word::Document doc = document_from_flow(flow, SectionProps{});
  // Set on the document after conversion, since it is a document setting and no part of the flow's
  // blocks; the description does not show it, so tests check it separately.
  doc.settings.track_changes = true;
  return doc;
}

// `doc` written as a package or, with `flat`, as one XML file, and read back.
std::expected<word::Document, std::string> written_and_read(const word::Document& doc, bool flat) {
  // A failed write is handed on as the error, so callers see either step fail in the same way. One
  // reader serves both forms and is not told which it gets.
  const auto bytes = flat ? write_flat_odt(doc) : write_odt(doc);
  if (!bytes) return std::unexpected(bytes.error());
  return read_odt(*bytes);
}

TEST(OdtRoundTrip, DocumentThroughBothForms) {
  const word::Document doc = sample_document();
  // The expectation is computed from the document itself. The size and the three literal strings
  // below pin it down, so a description that went wrong on both sides alike would still be caught
  // there.
  const std::vector<std::string> expected = described(doc);
  ASSERT_EQ(expected.size(), 19u);
  EXPECT_EQ(expected[3], "P0 [1.] one");
  EXPECT_EQ(expected[4], "P0 [a.] one.one");
  EXPECT_EQ(expected[14], "P0 kept added gone +(Ann:added) -(Bob: gone)");
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "package");
    auto back = written_and_read(doc, flat);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(described(*back), expected);
    // Title, author and the tracking setting are no part of the described strings, so they are
    // compared on their own.
    EXPECT_EQ(back->core.title, "Sample");
    EXPECT_EQ(back->core.creator, "Writer");
    EXPECT_TRUE(back->settings.track_changes);
    // Written again, the package is the same.
    auto twice = written_and_read(*back, flat);
    ASSERT_TRUE(twice.has_value());
    // Compared with the first document's description again, and not with the first reading's, so
    // small losses cannot add up unnoticed over two passes.
    EXPECT_EQ(described(*twice), expected);
  }
}

// Builds a paragraph directly in the document model, without the flow. The single run takes its
// length from the text just set, so it spans the whole text; the properties are left untouched
// when no numbering is given.
word::Paragraph list_paragraph(std::string_view text, std::optional<word::NumRef> numbering = std::nullopt) {
  word::Paragraph p;
  p.text = std::string(text);
  p.runs.push_back(word::Run{p.text.size(), {}});
  if (numbering) p.props.mut().numbering = numbering;
  return p;
}

// One list numbered on past a paragraph, a second list right after it that
// counts from 1 again, and a list in capital letters.
word::Document continued_lists() {
  word::Document d;
  // Starts from an empty body so that the labels belong to the paragraphs added here and to no
  // others.
  d.body.clear();
  // The first two lists use the same template but get separate ids. It is the id that keeps their
  // counts apart: "new" is labelled "1." although "three" just before it is "3.".
  const std::uint32_t a = d.numbering.mut().add_list_id(word::ListTemplate{word::ListTemplate::Kind::Numbered, 0});
  const std::uint32_t b = d.numbering.mut().add_list_id(word::ListTemplate{word::ListTemplate::Kind::Numbered, 0});
  const std::uint32_t c = d.numbering.mut().add_list_id(word::ListTemplate{word::ListTemplate::Kind::UpperLetter, 0});
  const std::pair<const char*, std::optional<word::NumRef>> paragraphs[] = {
      {"one", word::NumRef{a, 0}}, {"sub", word::NumRef{a, 1}}, {"two", word::NumRef{a, 0}}, {"between", std::nullopt},
      {"three", word::NumRef{a, 0}}, {"new", word::NumRef{b, 0}}, {"next", word::NumRef{b, 0}}, {"up", word::NumRef{c, 0}},
  };
  // "between" has no numbering and so an empty label, but it does not reset the list: "three" goes
  // on from "two".
  for (const auto& [text, numbering] : paragraphs) d.body.push_back(word::Block::shared(list_paragraph(text, numbering)));
  return d;
}

TEST(OdtRoundTrip, ListNumberingThroughOdtAndRtf) {
  auto from_odt = read_odt(odt_test::list_numbering_odt());
  ASSERT_TRUE(from_odt.has_value());
  const word::Document built = continued_lists();
  // The labels are spelled out for the built document; for both sources the loop below then
  // requires that writing and reading leave the labels as they were. The empty string is the
  // unnumbered paragraph.
  EXPECT_EQ(document_labels(built), (std::vector<std::string>{"1.", "a.", "2.", "", "3.", "1.", "2.", "A."}));
  struct Source {
    const char* name;
    const word::Document* document;
  };
  const Source sources[] = {{"read from ODT", &*from_odt}, {"built", &built}};
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    const std::vector<std::string> labels = document_labels(*source.document);
    // ODT and RTF each start from the same source document, not from one another's output, so a
    // failure points to a single format.
    auto odt = write_odt(*source.document);
    ASSERT_TRUE(odt.has_value());
    auto odt_back = read_odt(*odt);
    ASSERT_TRUE(odt_back.has_value());
    EXPECT_EQ(document_labels(*odt_back), labels) << "through ODT";
    auto rtf_back = read_rtf(write_rtf(*source.document));
    ASSERT_TRUE(rtf_back.has_value());
    EXPECT_EQ(document_labels(*rtf_back), labels) << "through RTF";
  }
}

// A web page shows the numbers the document shows: a list numbered on past
// a paragraph starts at its count, one counting again from 1 right after
// another is a list of its own, letters say so, and a list whose level
// starts at 3 starts there; this program reads the numbers back.
TEST(OdtRoundTrip, ListNumbersThroughHtml) {
  word::Document built = continued_lists();
  const std::uint32_t from_three = built.numbering.mut().add_list_id(word::ListTemplate{word::ListTemplate::Kind::Numbered, 0});
  // The list added just above is the last abstract definition, which is why back() reaches it;
  // adding another list in between would change the wrong one. With a start of 3 its two items are
  // labelled "3." and "4.".
  built.numbering.mut().abstracts.back().levels[0].start = 3;
  // An unnumbered paragraph separates the new list from the capital-letter one before it.
  built.body.push_back(word::Block::shared(list_paragraph("apart")));
  for (const char* text : {"third", "fourth"})
    built.body.push_back(word::Block::shared(list_paragraph(text, word::NumRef{from_three, 0})));
  const std::vector<std::string> labels = document_labels(built);
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "a.", "2.", "", "3.", "1.", "2.", "A.", "", "3.", "4."}));
  const ExportAnswer page = export_by_extension("html", built, false);
  // The answer has two layers, and both must hold a value before the page text can be reached
  // through the double dereference.
  ASSERT_TRUE(page && *page);
  const std::string& html = **page;
  // The sublist has to sit inside the item it belongs to, before that item's closing tag, and the
  // list closes after "two" because an ordinary paragraph follows.
  EXPECT_NE(html.find("<li>one<ol type=\"a\"><li>sub</li></ol></li>\n<li>two</li></ol>"), std::string::npos) << html;
  // "three" starts at 3 since the list had reached 2 before the break. "new" needs no start
  // attribute, as its list begins at 1, but it does need a separate ol element: inside the
  // previous one it would be shown as 4.
  EXPECT_NE(html.find("<ol start=\"3\"><li>three</li></ol><ol><li>new</li>\n<li>next</li></ol><ol type=\"A\"><li>up</li></ol>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<ol start=\"3\"><li>third</li>\n<li>fourth</li></ol>"), std::string::npos) << html;
  auto back = import_by_extension("html", html);
  ASSERT_TRUE(back && *back);
  // Reading must recover all eleven labels, the empty ones of the two unnumbered paragraphs
  // included.
  EXPECT_EQ(document_labels(**back), labels);
}

TEST(OdtRoundTrip, AParagraphAlignedByItsStyleKeepsItsAlignment) {
  // LibreOffice's Title style is centred: a document read from it has the
  // alignment on the style alone.
  word::Document d;
  d.body.clear();
  // Alignment is set on the style and the paragraph merely names that style, so a writer that
  // looked at the paragraph's own properties alone would lose it.
  d.styles.mut().get_mut("Title")->para.align = Align::Center;
  word::Paragraph title = list_paragraph("Centred title");
  title.props.mut().style = "Title";
  d.body.push_back(word::Block::shared(std::move(title)));
  d.body.push_back(word::Block::shared(list_paragraph("Body")));
  auto odt = write_odt(d);
  ASSERT_TRUE(odt.has_value());
  auto from_odt = read_odt(*odt);
  auto from_rtf = read_rtf(write_rtf(d));
  ASSERT_TRUE(from_odt.has_value() && from_rtf.has_value());
  for (const word::Document* back : {&*from_odt, &*from_rtf}) {
    ASSERT_EQ(back->body.size(), 2u);
    const auto align = [&](std::size_t i) {
      // Resolves the paragraph's properties together with its style, so the test holds whether a
      // reader puts the alignment on the style or on the paragraph.
      return back->styles->resolved_para_props_wrapper(*back->body[i]->para()->props).align;
    };
    EXPECT_EQ(align(0), Align::Center);
    // The second paragraph guards against the title's centring spreading to text that does not use
    // the style.
    EXPECT_EQ(align(1), Align::Left);
  }
}

// Equations are written in each format's equation form (an ODT formula
// object holding MathML, an RTF math zone), which LibreOffice reads as
// formulas, and read back here with their linear text and display flag.
TEST(OdtRoundTrip, EquationsGoAsFormulasAndComeBack) {
  FlowDocument flow;
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "Inline:", FlowFormat{});
  // An inline equation with text on both sides shows that its place in the line is kept; the one
  // below stands alone in its paragraph and is flagged as display. Its text has characters outside
  // ASCII, so their encoding is exercised too.
  p.inlines.push_back(FlowMath{"a^2+b", false});
  FlowParagraph::push_text(p.inlines, ";", FlowFormat{});
  flow.blocks.push_back(std::move(p));
  FlowParagraph display;
  display.inlines.push_back(FlowMath{"\u2211_(k=1)^n\u2592k={x}", true});
  flow.blocks.push_back(std::move(display));
  const word::Document d = document_from_flow_default(flow);

  const auto odt = write_odt(d);
  ASSERT_TRUE(odt.has_value());
  const std::string content = odt_test::package_part(*odt, "content.xml");
  // The MathML is expected right inside the draw:object element of content.xml, not in a part of
  // its own.
  EXPECT_NE(content.find("<draw:object><math xmlns=\"http://www.w3.org/1998/Math/MathML\""), std::string::npos);
  EXPECT_EQ(content.find("a^2+b</text:p>"), std::string::npos);
  const std::string rtf = write_rtf(d);
  EXPECT_NE(rtf.find("{\\mmath{\\*\\moMath{\\mr a^2+b}}}"), std::string::npos) << rtf;
  // A display equation has a moMathPara group around its moMath, which the inline one lacks. The
  // pattern stops before the equation's text, so the spelling of its non-ASCII characters is not
  // fixed here.
  EXPECT_NE(rtf.find("{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mr "), std::string::npos) << rtf;

  const auto flat = write_flat_odt(d);
  ASSERT_TRUE(flat.has_value());
  for (const std::string* bytes : {&*odt, &*flat, &rtf}) {
    // The reader is chosen by comparing addresses, as all three outputs are plain strings: the one
    // that is the rtf variable goes to the RTF reader, the other two to the ODT reader.
    const auto back = bytes == &rtf ? read_rtf(*bytes) : read_odt(*bytes);
    ASSERT_TRUE(back.has_value());
    const FlowDocument again = flow_from_document(*back, false);
    std::vector<FlowMath> equations;
    std::string text;
    for (const FlowBlock& b : again.blocks)
      if (const FlowParagraph* para = b.paragraph())
        for (const FlowInline& inl : para->inlines) {
          if (const auto* m = std::get_if<FlowMath>(&inl)) equations.push_back(*m);
          if (const auto* t = std::get_if<FlowText>(&inl)) text += t->text;
        }
    // Comparing whole vectors checks number, order, linear text and display flag at once.
    EXPECT_EQ(equations, (std::vector<FlowMath>{{"a^2+b", false}, {"\u2211_(k=1)^n\u2592k={x}", true}}));
    // The equation's letters must not turn up as ordinary text as well, so the colon and the
    // semicolon end up side by side.
    EXPECT_EQ(text, "Inline:;");
  }

  // An RTF equation laid out in another program's structure words is left
  // out rather than read as a run of its letters.
  const auto structured =
      read_rtf("{\\rtf1 x{\\mmath{\\*\\moMath{\\msSup{\\me{\\mr a}}{\\msup{\\mr 2}}}}}y\\par}");
  ASSERT_TRUE(structured.has_value());
  const FlowDocument s_flow = flow_from_document(*structured, false);
  ASSERT_EQ(s_flow.blocks.size(), 1u);
  // With the equation gone, "x" and "y" join into one piece of text; a leftover of any kind
  // between them would give more than one inline.
  EXPECT_EQ(s_flow.blocks[0].paragraph()->inlines.size(), 1u);
}

// A page field goes out as the format's field with its stored result (ODT
// page-number and page-count, RTF fields), so a reader shows its own count,
// and comes back as the field with that result.
TEST(OdtRoundTrip, PageFieldsKeepTheirStoredResults) {
  FlowDocument flow;
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "Page ", FlowFormat{});
  FlowFormat page;
  // In the flow a field is text with a field instruction in its format, the text being the stored
  // result.
  page.field = "PAGE";
  FlowParagraph::push_text(p.inlines, "1", page);
  FlowParagraph::push_text(p.inlines, " of ", FlowFormat{});
  FlowFormat count;
  // This field has a switch after its keyword and is bold, so both an instruction with arguments
  // and a formatted result are covered.
  count.field = "NUMPAGES \\* MERGEFORMAT";
  count.bold = true;
  FlowParagraph::push_text(p.inlines, "4", count);
  flow.blocks.push_back(std::move(p));
  const word::Document d = document_from_flow_default(flow);
  ASSERT_EQ(d.body.size(), 1u);
  std::vector<std::pair<std::string, std::string>> fields;
  for (const word::InlineObject& o : d.body[0]->para()->objects)
    if (const auto* f = o.as<word::InlineObject::Field>()) fields.emplace_back(f->instr, f->result);
  // In the document the instruction has a space on either side, which the RTF output checked below
  // does not have.
  const std::vector<std::pair<std::string, std::string>> expected{{" PAGE ", "1"}, {" NUMPAGES \\* MERGEFORMAT ", "4"}};
  EXPECT_EQ(fields, expected);

  const auto odt = write_odt(d);
  ASSERT_TRUE(odt.has_value());
  const std::string content = odt_test::package_part(*odt, "content.xml");
  EXPECT_NE(content.find("<text:page-number text:select-page=\"current\">1</text:page-number>"), std::string::npos)
      << content;
  EXPECT_NE(content.find("<text:page-count>4</text:page-count>"), std::string::npos) << content;
  const std::string rtf = write_rtf(d);
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{PAGE}}{\\fldrslt{1}}}"), std::string::npos) << rtf;
  // RTF uses the backslash for its own control words, so the one in the switch is doubled in the
  // file, which takes four in this literal. The pattern ends before the result, whose formatting
  // is not fixed here.
  EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{NUMPAGES \\\\* MERGEFORMAT}}{\\fldrslt{"), std::string::npos) << rtf;

  for (const std::string* bytes : {&*odt, &rtf}) {
    const auto back = bytes == &rtf ? read_rtf(*bytes) : read_odt(*bytes);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->body.size(), 1u);
    std::vector<std::string> results;
    for (const word::InlineObject& o : back->body[0]->para()->objects)
      if (const auto* f = o.as<word::InlineObject::Field>()) {
        results.push_back(f->result);
        // The instruction need not come back letter for letter; it is enough that a page keyword
        // is still recognised in it.
        EXPECT_FALSE(page_field_keyword(f->instr).empty()) << f->instr;
      }
    EXPECT_EQ(results, (std::vector<std::string>{"1", "4"}));
    // The visible text includes the field results in their places, which also shows that no result
    // was written a second time as ordinary text.
    EXPECT_EQ(back->body[0]->para()->visible_text(), "Page 1 of 4");
  }
}

// Floating pictures go as anchored frames (ODT, both forms) and as shapes
// (RTF) and come back floating where they were: how the text goes by
// them, what they are placed against, and their alignment or offset.
TEST(OdtRoundTrip, FloatingPicturesKeepTheirPlace) {
  using word::FloatAlign;
  using word::RelativeFrom;
  using word::WrapKind;
  using word::WrapText;
  // Parameters run across and then down, for easy reading of the table below, whereas designated
  // initialisers have to follow the order in which the struct declares its members.
  const auto place = [](WrapKind wrap, WrapText side, RelativeFrom h_rel, std::optional<FloatAlign> h_align, float x,
                        RelativeFrom v_rel, std::optional<FloatAlign> v_align, float y) {
    return word::Float{
        .wrap = wrap, .wrap_text = side, .h_rel = h_rel, .v_rel = v_rel, .x = x, .y = y, .h_align = h_align,
        .v_align = v_align};
  };
  // In both directions a case gives either an alignment with offset 0 or an offset without
  // alignment. Together the cases mix both ways, with different wraps, sides and reference frames.
  const word::Float places[] = {
      place(WrapKind::TopAndBottom, WrapText::BothSides, RelativeFrom::Column, FloatAlign::Center, 0,
            RelativeFrom::Paragraph, FloatAlign::Start, 0),
      place(WrapKind::Square, WrapText::BothSides, RelativeFrom::Page, std::nullopt, 72, RelativeFrom::Margin,
            std::nullopt, 36),
      place(WrapKind::Square, WrapText::Left, RelativeFrom::Margin, FloatAlign::End, 0, RelativeFrom::Page,
            FloatAlign::End, 0),
      place(WrapKind::BehindText, WrapText::BothSides, RelativeFrom::Character, std::nullopt, 10, RelativeFrom::Line,
            std::nullopt, 5),
      place(WrapKind::InFrontOfText, WrapText::BothSides, RelativeFrom::LeftMargin, FloatAlign::Start, 0,
            RelativeFrom::Paragraph, std::nullopt, 12),
      place(WrapKind::Square, WrapText::Largest, RelativeFrom::RightMargin, FloatAlign::Outside, 0,
            RelativeFrom::Paragraph, FloatAlign::Center, 0),
  };
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x08\0\0\0\x04\x08\x06\0\0\0", 29);
  png += std::string(20, '\x01');
  // One buffer is shared by the six pictures, so they differ in nothing but their placement.
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
  FlowDocument flow;
  for (const word::Float& f : places) {
    FlowParagraph p;
    FlowPicture picture{"png", "", bytes, 60, 30};
    // Giving the picture an anchor is what makes it float; the picture in sample_document has
    // none.
    picture.anchor = f;
    p.inlines.emplace_back(std::move(picture));
    FlowParagraph::push_text(p.inlines, "text beside it", {});
    flow.blocks.emplace_back(std::move(p));
  }
  const word::Document doc = document_from_flow(flow, SectionProps{});
  const auto odt = write_odt(doc);
  const auto flat = write_flat_odt(doc);
  ASSERT_TRUE(odt.has_value() && flat.has_value());
  const std::pair<const char*, std::expected<word::Document, std::string>> reads[] = {
      {"odt", read_odt(*odt)}, {"flat odt", read_odt(*flat)}, {"rtf", read_rtf(write_rtf(doc))}};
  for (const auto& [form, read] : reads) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(read.has_value()) << read.error();
    // A reader may add blocks at the end, but the first six must be there for the indexing below.
    ASSERT_GE(read->body.size(), std::size(places));
    for (std::size_t i = 0; i < std::size(places); ++i) {
      SCOPED_TRACE(i);
      const word::Paragraph* p = read->body[i]->para();
      // The pointer is tested first because a block that is not a paragraph has none to give.
      ASSERT_TRUE(p && p->objects.size() == 1);
      const auto* image = p->objects[0].as<word::InlineObject::Image>();
      ASSERT_NE(image, nullptr);
      EXPECT_FLOAT_EQ(image->w, 60);
      EXPECT_FLOAT_EQ(image->h, 30);
      // How the text goes by it, then across and down: against what, the
      // alignment, the offset.
      const auto key = [](const word::Float& f) {
        // Offsets are compared with exact float equality, unlike the size above, so a value such
        // as 72 or 36 must come through the format's units without rounding.
        return std::tuple(f.wrap, f.wrap_text, f.h_rel, f.h_align, f.x, f.v_rel, f.v_align, f.y);
      };
      EXPECT_EQ(key(image->float_), key(places[i]));
      // The marker character stands in the text where the picture is anchored; one marker followed
      // by the words means the picture kept its place and brought no extra text.
      EXPECT_EQ(p->text, std::string(word::OBJECT_MARKER) + "text beside it");
    }
  }
}

TEST(OdtRoundTrip, PageSetupAndSections) {
  word::Document doc = sample_document();
  doc.last_section.page_w = 842;
  doc.last_section.page_h = 595;
  // Set along with a width greater than the height, so that flag and dimensions agree; all of them
  // are checked after reading.
  doc.last_section.landscape = true;
  doc.last_section.margin_left = 50;
  // This is the document-wide default font, not one set on a run or a named style.
  doc.styles.mut().default_chr.font = "Liberation Serif";
  auto back = read_odt(*write_odt(doc));
  ASSERT_TRUE(back.has_value());
  EXPECT_FLOAT_EQ(back->last_section.page_w, 842);
  EXPECT_FLOAT_EQ(back->last_section.page_h, 595);
  EXPECT_TRUE(back->last_section.landscape);
  EXPECT_FLOAT_EQ(back->last_section.margin_left, 50);
  EXPECT_EQ(back->styles->default_chr.font, "Liberation Serif");
}

// The door takes both extensions, and tells either form by its content.
TEST(OdtRoundTrip, ThroughTheFormatDoor) {
  const word::Document doc = sample_document();
  for (const char* ext : {"odt", "fodt"}) {
    SCOPED_TRACE(ext);
    const DocumentFormat* format = format_for_extension(ext);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->id, FormatId::OpenDocument);
    auto bytes = write_by_extension(ext, doc);
    ASSERT_TRUE(bytes && *bytes);
    // The second name has no extension, so the format must be told from the bytes. Two extensions
    // with two names each make four reads.
    for (const std::string name : {std::string("doc.") + ext, std::string("noext")}) {
      SCOPED_TRACE(name);
      auto read = read_document(name, **bytes);
      ASSERT_TRUE(read.has_value()) << read.error().text;
      EXPECT_EQ(read->format, FormatId::OpenDocument);
      EXPECT_EQ(described(read->document), described(doc));
    }
    // For the wider question of file kind, an OpenDocument text counts as Word; the precise format
    // is the FormatId checked above.
    EXPECT_EQ(detect_file_kind(std::string("x.") + ext, **bytes), FileKind::Word);
  }
  // The bytes open like a ZIP package but no archive follows. The length covers four signature
  // bytes and the seven letters of "garbage".
  auto damaged = read_document("broken.odt", std::string_view("PK\x03\x04garbage", 11));
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error().kind, ReadErrorKind::Damaged);
  // The door names the file before the reader's own message.
  EXPECT_TRUE(damaged.error().text.starts_with("broken.odt: ODT: not a valid package (")) << damaged.error().text;
}

// A reader takes at most 1,000 spaces from one text:s: longer runs of
// spaces come back whole.
TEST(OdtRoundTrip, LongRunsOfSpaces) {
  // The sizes lie just under, at and just over the limit, and 2500 is long enough to need more
  // than two pieces.
  for (const std::size_t n : {999u, 1000u, 1001u, 2500u}) {
    SCOPED_TRACE(n);
    FlowDocument flow;
    // One run of spaces lies between letters and the other ends its paragraph, where XML readers
    // that trim white space would lose it.
    flow.blocks = {para("a" + std::string(n, ' ') + "b"), para("end" + std::string(n, ' '))};
    auto back = read_odt(*write_odt(document_from_flow(flow, {})));
    ASSERT_TRUE(back.has_value());
    const FlowDocument again = flow_from_document(*back, true);
    ASSERT_EQ(again.blocks.size(), 2u);
    EXPECT_EQ(FlowParagraph::plain_text(again.blocks[0].paragraph()->inlines), "a" + std::string(n, ' ') + "b");
    EXPECT_EQ(FlowParagraph::plain_text(again.blocks[1].paragraph()->inlines), "end" + std::string(n, ' '));
  }
}

std::string read_file(const std::filesystem::path& path) { return read_fixture_file(path); }

// Style names of the body's paragraphs.
std::vector<std::string> paragraph_styles(const word::Document& doc) {
  std::vector<std::string> out;
  for (const auto& block : doc.body) {
    // Paragraphs without a style give an empty string, so positions still line up; tables are
    // skipped, and paragraphs in their cells are not visited.
    if (const word::Paragraph* p = block->para()) out.push_back(p->props->style.value_or(""));
  }
  return out;
}

TEST(OdtRoundTrip, WordFixtures) {
  for (const char* name : {"writer-features.docx", "pandoc-features.docx"}) {
    SCOPED_TRACE(name);
    const std::string bytes = read_file(std::filesystem::path(TAVIX_DOCX_FIXTURES) / name);
    auto read = read_document(name, bytes);
    ASSERT_TRUE(read.has_value()) << read.error().text;
    const word::Document& doc = read->document;
    auto odt = write_odt(doc);
    ASSERT_TRUE(odt.has_value());
    auto back = read_odt(*odt);
    ASSERT_TRUE(back.has_value());
    const std::vector<std::string> want = described(doc);
    const std::vector<std::string> got = described(*back);
    std::size_t same = 0;
    // Strings are matched by position up to the shorter list, so a paragraph lost early makes
    // nearly all later ones count as different.
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) same += want[i] == got[i] ? 1 : 0;
    // Guards against a fixture that read as almost nothing, for which the comparisons below would
    // mean little.
    EXPECT_GT(want.size(), 10u);
    // Reports how much survived, in whole numbers to avoid division: of 200 strings, 198 must
    // match. The equality check after it asks for all of them and shows the differences.
    EXPECT_GE(same * 100, want.size() * 99) << same << " of " << want.size();
    EXPECT_EQ(want, got);
    // The style names are those the flow gives the paragraphs.
    EXPECT_EQ(paragraph_styles(*back), paragraph_styles(document_from_flow(flow_from_document(doc, true), {})));
  }
}

TEST(OdtRoundTrip, NotesAndCommentsOfTheWordFixture) {
  const word::Document doc = writer_features_document();
  const std::vector<std::string> want = notes_and_comments(doc);
  // Fixes the number of entries, so that two empty lists cannot pass as equal.
  ASSERT_EQ(want.size(), 3u);
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "fodt" : "odt");
    auto back = written_and_read(doc, flat);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(notes_and_comments(*back), want);
  }
  // A comment over a range keeps both ends.
  FlowDocument flow;
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "before ", {});
  // The number 4 ties both marks to the comment added below, and the flag tells the closing mark
  // from the opening one.
  p.inlines.emplace_back(FlowCommentMark{4, false});
  FlowParagraph::push_text(p.inlines, "inside", {});
  p.inlines.emplace_back(FlowCommentMark{4, true});
  flow.blocks.emplace_back(std::move(p));
  FlowParagraph remark;
  FlowParagraph::push_text(remark.inlines, "Look", {});
  flow.comments.push_back(FlowComment{4, "Ann", "A", "2024-02-02T08:00:00Z", std::nullopt, {FlowBlock(remark)}});
  const word::Document ranged = document_from_flow_default(flow);
  auto odt = write_odt(ranged);
  ASSERT_TRUE(odt.has_value());
  auto again = read_odt(*odt);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(notes_and_comments(*again),
            (std::vector<std::string>{"start Ann", "comment Ann 2024-02-02T08:00:00Z: Look"}));
  // The marks occupy places in the stored text, so they are stripped before comparing; what is
  // left shows that the comment's own words did not leak into the body.
  EXPECT_EQ(without_object_marks(again->story_text(word::StoryRef::body())), "before inside");
}

}  // namespace
}  // namespace tavix::formats
