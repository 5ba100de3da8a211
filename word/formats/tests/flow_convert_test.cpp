/*
 * Checks the conversion between word documents and the simpler flow model, in both directions.
 * Small helpers build paragraphs and bodies; the tests convert them and look at the resulting
 * blocks, runs, lists, tables and properties. Some go further, encoding a document to HTML,
 * Markdown, RTF and ODT or sending a flow through a document and back. List ids and revision
 * indexes refer to tables inside one Document, so a test adds the list or revision to the same
 * document whose paragraphs use it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/text/tests/expect_results.h"
#include "word/doc/block.h"
#include "word/formats/flow_convert.h"
#include "word/formats/document_writing.h"
#include "word/formats/tests/flow_builders.h"
#include "word/formats/tests/odt_fixture.h"

namespace tavix::formats {
namespace {

using test::item;

using word::Block;
using word::CharProps;
using word::Document;
using word::InlineObject;
using word::Paragraph;

// The single run covers the whole text, its length counted in bytes. An empty text gets no run, so
// no run of length zero is made.
Paragraph text_para(std::string_view text, CharProps props = {}) {
  Paragraph p;
  p.text = std::string(text);
  if (!p.text.empty()) p.runs.push_back(word::Run{p.text.size(), props});
  return p;
}

// A paragraph of text that is an item of list `list` at `level`.
Paragraph list_para(std::string_view text, std::uint32_t list, std::uint8_t level = 0) {
  Paragraph p = text_para(text);
  p.props.mut().numbering = word::NumRef{list, level};
  return p;
}

// The old blocks are cleared first, so the indexes the tests use count only the paragraphs given
// here.
void set_body(Document& d, std::vector<Paragraph> paras) {
  d.body.clear();
  for (auto& p : paras) d.body.push_back(Block::shared(std::move(p)));
}

Document doc_of(std::vector<Paragraph> paras) {
  Document d;
  set_body(d, std::move(paras));
  return d;
}

// The block must be a paragraph: for a table the pointer is null and must not be dereferenced. An
// index past the end throws, which fails the test.
const FlowParagraph& fpara(const FlowBlocks& b, std::size_t i) { return *b.at(i).paragraph(); }
std::string ftext(const FlowParagraph& p) { return FlowParagraph::plain_text(p.inlines); }

// Returns the id that list_para takes as its list. It has a meaning only in the document it was
// added to.
std::uint32_t add_list(Document& d, word::ListTemplate::Kind kind) {
  return d.numbering.mut().add_list_id(word::ListTemplate{kind, 0});
}

TEST(FlowFromDocument, PageBreaksSplitParagraphs) {
  Document d;
  const std::uint32_t num = add_list(d, word::ListTemplate::Kind::Numbered);
  // The form feed, 0x0C, is the page break character in a paragraph's text. The first paragraph
  // splits in two and the second holds nothing but a break, which gives one empty block and not
  // two, so three blocks come out.
  set_body(d, {list_para("one\x0Ctwo", num), list_para("\x0C", num)});
  const FlowDocument f = flow_from_document(d, false);
  ASSERT_EQ(f.blocks.size(), 3u);
  EXPECT_EQ(ftext(fpara(f.blocks, 0)), "one");
  EXPECT_TRUE(fpara(f.blocks, 0).list.has_value());
  EXPECT_TRUE(fpara(f.blocks, 0).list->ordered);
  EXPECT_EQ(ftext(fpara(f.blocks, 1)), "two");
  EXPECT_TRUE(fpara(f.blocks, 1).page_break_before);
  // The part after the break stays in its item.
  ASSERT_TRUE(fpara(f.blocks, 1).list.has_value());
  EXPECT_TRUE(fpara(f.blocks, 1).list->continued);
  EXPECT_FALSE(fpara(f.blocks, 0).list->continued);
  EXPECT_TRUE(fpara(f.blocks, 2).inlines.empty());
  EXPECT_TRUE(fpara(f.blocks, 2).page_break_before);
  EXPECT_TRUE(fpara(f.blocks, 2).list.has_value());
}

// A page break inside a list item leaves the rest of the item in it: the
// list goes on counting after it, and an item nested under it stays nested.
TEST(FlowFromDocument, APageBreakInsideAListItemKeepsTheItem) {
  Document d;
  const std::uint32_t num = add_list(d, word::ListTemplate::Kind::Numbered);
  set_body(d, {list_para("one", num), list_para("two\x0Cthree", num), list_para("nested", num, 1),
               list_para("four", num)});
  // The extension of the name chooses the format. When encoding fails the failure is recorded and
  // an empty string comes back, so the searches that follow fail with a message instead of reading
  // a missing result.
  auto written = [&](std::string_view name) {
    auto bytes = encode_document_by_extension(name, d, SaveOptions{});
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : std::string();
  };
  // The right count is one = 1, two = 2, no number for three, four = 3. If the part after the
  // break were taken for an item, four would become 4, which the RTF case rules out. The HTML case
  // rules out a list closed at the break with a loose paragraph after it.
  struct Case {
    const char* name;
    std::vector<std::string> in_order;  // each found after the one before
    std::vector<std::string> absent;
  } cases[] = {
      {"a.html",
       {"<ol><li>one</li>", "<li>two<div style=\"break-before:page;page-break-before:always\">three</div><ol type=\"a\"><li>nested</li></ol></li>",
        "<li>four</li></ol>"},
       {"</ol><p"}},
      {"a.md", {"1. one\n2. two\n\n   three\n    1. nested\n3. four"}, {}},
      {"a.rtf", {"{\\listtext\\pard\\plain 2.\\tab}", "\\li720 three", "{\\listtext\\pard\\plain 3.\\tab}"},
       {"{\\listtext\\pard\\plain 4."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = written(c.name);
    std::size_t at = 0;
    for (const std::string& piece : c.in_order) {
      const std::size_t found = out.find(piece, at);
      ASSERT_NE(found, std::string::npos) << piece << "\n" << out;
      // The next search starts behind this piece, so the pieces must follow each other in the
      // output and can't overlap.
      at = found + piece.size();
    }
    for (const std::string& piece : c.absent) EXPECT_EQ(out.find(piece), std::string::npos) << piece << "\n" << out;
  }
  // ODT: the paragraph after the break is the item's second paragraph.
  const std::string content = odt_test::package_part(written("a.odt"), "content.xml");
  const std::size_t two = content.find(">two<");
  ASSERT_NE(two, std::string::npos) << content;
  const std::size_t three = content.find(">three<", two);
  ASSERT_NE(three, std::string::npos) << content;
  // No list-item tag, opening or closing, may stand between the two texts; that is what puts both
  // in the same item.
  EXPECT_EQ(content.substr(two, three - two).find("text:list-item"), std::string::npos) << content;
}

// A heading numbered by a level that shows no label (the outline numbering
// LibreOffice gives its heading styles) stays a heading, in no list: it was
// written out as a bullet item.
TEST(FlowFromDocument, ALevelWithoutALabelIsNoList) {
  Document d;
  const std::uint32_t outline = add_list(d, word::ListTemplate::Kind::Outline);
  const std::uint32_t bullets = add_list(d, word::ListTemplate::Kind::Bullet);
  // The front entry belongs to the outline list because that list was added first. Each of its
  // levels loses both number format and label text, while the bullet list keeps its own.
  for (word::Level& level : d.numbering.mut().abstracts.front().levels) {
    level.format = word::NumFormat::None;
    level.text.clear();
  }
  Paragraph heading = list_para("Capitolo", outline);
  heading.props.mut().outline_level = 0;
  set_body(d, {heading, list_para("voce", bullets)});
  const FlowDocument f = flow_from_document(d, false);
  ASSERT_EQ(f.blocks.size(), 2u);
  EXPECT_EQ(fpara(f.blocks, 0).kind, FlowParagraphKind::Heading);
  EXPECT_FALSE(fpara(f.blocks, 0).list.has_value());
  // The paragraph with a real bullet shows that only the missing label takes a paragraph out of
  // its list, not numbering as such.
  ASSERT_TRUE(fpara(f.blocks, 1).list.has_value());
  EXPECT_FALSE(fpara(f.blocks, 1).list->ordered);
}

TEST(FlowFromDocument, KindsFromStyles) {
  // The kind and heading level of a paragraph of the style.
  const auto kind_of = [](const char* style) {
    Paragraph p = text_para("x");
    p.props.mut().style = style;
    const FlowDocument f = flow_from_document(doc_of({p}), false);
    return std::pair{fpara(f.blocks, 0).kind, fpara(f.blocks, 0).heading_level};
  };
  expect_results<const char*, std::pair<FlowParagraphKind, std::uint8_t>>(kind_of, {
      {"Heading1", {FlowParagraphKind::Heading, 1}},
      {"IntenseQuote", {FlowParagraphKind::Quote, 0}},
      {"Title", {FlowParagraphKind::Title, 0}},
      {"Code", {FlowParagraphKind::Code, 0}},
      {"Normal", {FlowParagraphKind::Normal, 0}},
  });
  // No style is set here: the outline level alone gives the heading level, and 8 is capped to 6,
  // the deepest heading of the flow.
  Paragraph deep = text_para("x");
  deep.props.mut().outline_level = 8;
  EXPECT_EQ(fpara(flow_from_document(doc_of({deep}), false).blocks, 0).heading_level, 6);

  // The same bottom border means two things. On an empty paragraph it is a horizontal rule, and
  // the flow keeps no border beside it; under text it stays a border of a normal paragraph.
  word::Borders bottom;
  bottom.bottom = word::Border{word::BorderStyle::Single, 1, std::nullopt, 0};
  Paragraph rule;
  rule.props.mut().borders = bottom;
  Paragraph bordered = text_para("text");
  bordered.props.mut().borders = bottom;
  const FlowDocument f = flow_from_document(doc_of({rule, bordered}), false);
  EXPECT_EQ(fpara(f.blocks, 0).kind, FlowParagraphKind::Rule);
  EXPECT_FALSE(fpara(f.blocks, 0).borders.has_value());
  EXPECT_EQ(fpara(f.blocks, 1).kind, FlowParagraphKind::Normal);
  EXPECT_TRUE(fpara(f.blocks, 1).borders.has_value());
}

TEST(FlowFromDocument, RunsAndObjects) {
  Document d;
  CharProps hidden;
  hidden.hidden = true;
  CharProps deleted;
  // An index into the document's revisions, so it needs the entry for Ann that is pushed below.
  deleted.del = 0;
  CharProps mono;
  mono.font = "Consolas";
  CharProps linked;
  linked.link = "https://example.com";
  linked.underline = word::Underline::Single;
  CharProps marked;
  // Both a highlight and a shading are set, to see which one becomes the background: the highlight
  // wins, and yellow comes out as FF FF 00.
  marked.highlight = word::Highlight::Yellow;
  marked.shading = word::Rgb{1, 2, 3};
  d.revisions.push_back(word::Revision{word::RevisionKind::remove, "Ann", "2024-01-01", std::nullopt});
  Paragraph p;
  // Text and runs grow together, so the run lengths always add up to the length of the text in
  // bytes.
  const auto add = [&](std::string_view text, const CharProps& props) {
    p.text += text;
    p.runs.push_back(word::Run{text.size(), props});
  };
  add("A", {});
  add("\xEF\xBF\xBC", {});  // missing image: its alt text
  p.objects.push_back(InlineObject(InlineObject::Image{"nothing.png", 1, 1, "ALT", {}, {}, {}}));
  // U+FFFC, three bytes in UTF-8, stands in the text for an object, and the objects are matched to
  // these marks in order. The hidden run is dropped, but its mark must still use up its bookmark,
  // or the objects after it would move up by one.
  add("hid\xEF\xBF\xBC", hidden);
  p.objects.push_back(InlineObject(InlineObject::BookmarkStart{"hidden"}));
  add("del", deleted);
  add("code", mono);
  add("link", linked);
  add("hl", marked);
  add("\xEF\xBF\xBC\xEF\xBF\xBC", {});
  // Two names that differ only in case: _GoBack is left out of the flow and _goback is kept, so
  // the comparison must be exact.
  p.objects.push_back(InlineObject(InlineObject::BookmarkStart{"_GoBack"}));
  p.objects.push_back(InlineObject(InlineObject::BookmarkStart{"_goback"}));
  d.body.clear();
  d.body.push_back(Block::shared(p));

  const FlowDocument plain = flow_from_document(d, false);
  const FlowParagraph& fp = fpara(plain.blocks, 0);
  EXPECT_EQ(ftext(fp), "AALTcodelinkhl");
  // The five are "AALT", "code", "link", "hl" and the bookmark. The image's alt text has the same
  // format as the "A" before it, so the two join into one.
  ASSERT_EQ(fp.inlines.size(), 5u);
  const auto& code = std::get<FlowText>(fp.inlines[1]);
  EXPECT_EQ(code.text, "code");
  EXPECT_TRUE(code.format.code);
  // A monospaced font turns into the code flag and isn't kept as a font as well. In the same way a
  // link loses its own underline.
  EXPECT_FALSE(code.format.font);
  const auto& link = std::get<FlowText>(fp.inlines[2]);
  EXPECT_FALSE(link.format.underline);
  EXPECT_EQ(std::get<FlowText>(fp.inlines[3]).format.background, (word::Rgb{0xFF, 0xFF, 0}));
  EXPECT_EQ(std::get<FlowBookmark>(fp.inlines[4]).name, "_goback");

  // With true, deleted text stays and carries its revision, so "del" appears between the alt text
  // and "code"; with false it is left out like hidden text.
  const FlowDocument kept = flow_from_document(d, true);
  const FlowParagraph& kp = fpara(kept.blocks, 0);
  EXPECT_EQ(ftext(kp), "AALTdelcodelinkhl");
  const auto& del = std::get<FlowText>(kp.inlines[1]);
  ASSERT_TRUE(del.format.deletion);
  EXPECT_EQ(del.format.deletion->author, "Ann");
  EXPECT_EQ(del.format.deletion->id, 0u);
}

TEST(FlowFromDocument, RunsOffTheTextAreLeftOut) {
  Paragraph p;
  // The text is three bytes, C3 A9 7A. The first run covers byte 0 and cuts é in half, the second
  // covers bytes 1 and 2 and starts inside it, and the third starts at the end and runs past it.
  // Each is dropped whole, so even the z is lost, and no broken UTF-8 reaches the flow.
  p.text = "\xC3\xA9z";  // é z
  p.runs.push_back(word::Run{1, {}});  // ends inside é
  p.runs.push_back(word::Run{2, {}});  // starts inside it
  p.runs.push_back(word::Run{50, {}});
  const FlowDocument f = flow_from_document(doc_of({p}), false);
  EXPECT_EQ(ftext(fpara(f.blocks, 0)), "");
}

TEST(FlowFromDocument, TablesMergesAndNesting) {
  word::Table t = word::Table::new_grid(3, 2, 200);
  // The merge starts in row 0 and goes on in row 1, giving a span of 2. The covered cell stays in
  // its row, marked as a continuation, so cell indexes still match the columns.
  t.rows[0].cells[0].props.mut().vmerge = word::VMerge::Restart;
  t.rows[1].cells[0].props.mut().vmerge = word::VMerge::Continue;
  Document d;
  d.body.clear();
  d.body.push_back(Block::shared(t));
  const FlowDocument f = flow_from_document(d, false);
  const FlowTable& ft = *f.blocks.at(0).table();
  EXPECT_EQ(ft.rows[0][0].rowspan, 2u);
  EXPECT_TRUE(ft.rows[1][0].continuation);
  EXPECT_TRUE(ft.rows[0][0].header);
  EXPECT_FALSE(ft.rows[1][1].header);
  EXPECT_FALSE(ft.no_borders);

  // A table of a single row has no header row, since there would be nothing under it.
  word::Table one = word::Table::new_grid(1, 1, 100);
  EXPECT_FALSE(flow_from_document(doc_of({}), false).blocks.size());
  Document d1;
  d1.body.clear();
  d1.body.push_back(Block::shared(one));
  EXPECT_FALSE(flow_from_document(d1, false).blocks.at(0).table()->rows[0][0].header);

  // Nine tables deep: the ninth's cells are blocks of the eighth's cell.
  word::BlockList inner{Block::shared(text_para("deep"))};
  // Built from the inside out: each turn wraps what exists so far in a new table of one cell, so
  // the text ends up nine tables deep.
  for (int i = 0; i < 9; ++i) {
    word::Table n = word::Table::new_grid(1, 1, 100);
    n.rows[0].cells[0].blocks = inner;
    inner = {Block::shared(n)};
  }
  Document nested;
  nested.body = inner;
  const FlowDocument nf = flow_from_document(nested, false);
  const FlowBlocks* level = &nf.blocks;
  int tables = 0;
  // Goes down through the first cell as long as a level holds just one table. It stops where the
  // ninth table was dissolved, leaving its text in the eighth cell.
  while (level->size() == 1 && level->at(0).table()) {
    ++tables;
    level = &level->at(0).table()->rows[0][0].blocks;
  }
  EXPECT_EQ(tables, 8);
  ASSERT_FALSE(level->empty());
  EXPECT_EQ(ftext(*level->at(0).paragraph()), "deep");
}

// An empty flow still gives a body with a paragraph in it. The section passed in is kept, and
// neither lists nor the Code style are added when nothing uses them.
TEST(DocumentFromFlow, EmptyFlowGivesOneParagraph) {
  word::SectionProps s;
  s.page_w = 500;
  const Document d = document_from_flow(FlowDocument{}, s);
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_TRUE(d.body[0]->is_para());
  EXPECT_EQ(d.last_section.page_w, 500);
  EXPECT_TRUE(d.numbering->nums.empty());
  EXPECT_EQ(d.styles->get("Code"), nullptr);
}

TEST(DocumentFromFlow, ListRunsGetTheirOwnNumbering) {
  FlowParagraph normal;
  FlowParagraph::push_text(normal.inlines, "n", {});
  FlowDocument f;
  // The normal paragraph ends the first list, so "c" starts another with its own numbering;
  // sharing one would tie the two together.
  f.blocks = {item("a", false), item("b", false), normal, item("c", false), item("d", false)};
  Document d = document_from_flow_default(f);
  EXPECT_EQ(d.numbering->nums.size(), 2u);
  EXPECT_EQ(d.numbering->abstracts.size(), 2u);
  EXPECT_EQ(d.body[0]->para()->props->style, std::optional<std::string>("ListParagraph"));

  FlowDocument g;
  // The nested bullet is a level of the first list, and "2" goes on with it. The last item is at
  // level 0 again but unordered, which that level can't be, so it opens a second list: two in all.
  // The start of 5 is stored on level 0 of the first.
  g.blocks = {item("1", true, 0, 5), item("x", false, 1), item("2", true), item("b", false)};
  d = document_from_flow_default(g);
  ASSERT_EQ(d.numbering->nums.size(), 2u);
  EXPECT_EQ(d.numbering->abstracts[0].levels[0].start, 5u);
  EXPECT_EQ(d.numbering->abstracts[0].levels[1].format, word::NumFormat::Bullet);
  EXPECT_EQ(d.body[1]->para()->props->numbering->num, d.body[0]->para()->props->numbering->num);
  EXPECT_NE(d.body[3]->para()->props->numbering->num, d.body[0]->para()->props->numbering->num);

  // A list item that is also a quote keeps the Quote style instead of ListParagraph, and its
  // numbering is set all the same.
  FlowParagraph quote = item("q", true);
  quote.kind = FlowParagraphKind::Quote;
  FlowDocument h;
  h.blocks = {quote};
  d = document_from_flow_default(h);
  EXPECT_EQ(d.body[0]->para()->props->style, std::optional<std::string>("Quote"));
  EXPECT_TRUE(d.body[0]->para()->props->numbering.has_value());
}

TEST(DocumentFromFlow, ParagraphAndRunProperties) {
  // Heading levels outside the range are pulled in: 9 becomes Heading6, and the unset level
  // becomes Heading1.
  FlowParagraph h9;
  h9.kind = FlowParagraphKind::Heading;
  h9.heading_level = 9;
  FlowParagraph h0;
  h0.kind = FlowParagraphKind::Heading;
  FlowParagraph code;
  code.kind = FlowParagraphKind::Code;
  FlowFormat mono;
  mono.code = true;
  FlowFormat consolas;
  consolas.font = "Consolas";
  // In a code paragraph the code flag adds no font to the run, while a font named outright is
  // kept. That is why the two texts stay separate runs.
  FlowParagraph::push_text(code.inlines, "x", mono);
  FlowParagraph::push_text(code.inlines, "y", consolas);
  FlowParagraph runs;
  FlowFormat tiny, huge, ok, both;
  // 0.5 and 2000 are out of range and are dropped, not clamped, while 1638 is accepted. When
  // superscript and subscript are both set, superscript wins.
  tiny.size = 0.5f;
  huge.size = 2000;
  ok.size = 1638;
  both.superscript = both.subscript = true;
  FlowParagraph::push_text(runs.inlines, "a", tiny);
  FlowParagraph::push_text(runs.inlines, "b", huge);
  FlowParagraph::push_text(runs.inlines, "c", ok);
  FlowParagraph::push_text(runs.inlines, "d", both);
  FlowParagraph::push_text(runs.inlines, "\x01\x02", {});
  runs.inlines.emplace_back(FlowBookmark{"m"});
  // The width isn't a number and becomes 72; the height of 5000 is cut to 1584.
  runs.inlines.emplace_back(FlowPicture{"png", "p", std::make_shared<const std::vector<std::uint8_t>>(3, 7),
                                        std::nanf(""), 5000});

  FlowCell cell;
  cell.blocks = {code};
  FlowTable table;
  table.rows = {{cell}};
  FlowDocument f;
  f.blocks = {h9, h0, table, runs};
  const Document d = document_from_flow_default(f);
  EXPECT_EQ(d.body[0]->para()->props->style, std::optional<std::string>("Heading6"));
  EXPECT_EQ(d.body[1]->para()->props->style, std::optional<std::string>("Heading1"));
  ASSERT_NE(d.styles->get("Code"), nullptr);  // found inside a table cell
  const Paragraph& c = *d.body[2]->table()->rows[0].cells[0].blocks[0]->para();
  ASSERT_EQ(c.runs.size(), 2u);
  EXPECT_FALSE(c.runs[0].props->font);
  EXPECT_EQ(c.runs[1].props->font, std::optional<std::string>("Consolas"));
  const Paragraph& r = *d.body[3]->para();
  EXPECT_EQ(r.text.substr(0, 4), "abcd");
  ASSERT_GE(r.runs.size(), 3u);
  EXPECT_EQ(r.runs[0].len, 2u);  // "ab": both sizes out of range, so equal
  EXPECT_FALSE(r.runs[0].props->size);
  EXPECT_EQ(r.runs[1].props->size, 1638.0f);
  EXPECT_EQ(r.runs[2].props->vert_align, word::VertAlign::Superscript);
  ASSERT_EQ(r.objects.size(), 3u);  // two bookmark markers and the picture
  // Four letters and three object marks of three bytes each make 13. The two control characters
  // pushed above add nothing, so they were removed.
  EXPECT_EQ(r.text.size(), 4u + 9u);
  const auto* img = r.objects[2].as<InlineObject::Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 72);
  EXPECT_EQ(img->h, 1584);
  EXPECT_EQ(d.media.size(), 1u);
}

TEST(DocumentFromFlow, TableGrids) {
  const auto three = [](std::vector<float> widths) {
    FlowTable t;
    FlowRow row(3);
    t.rows = {row};
    t.widths = std::move(widths);
    FlowDocument f;
    f.blocks = {t};
    return document_from_flow_default(f).body[0]->table()->grid;
  };
  // Widths are used only when there is one for each column and none is too small. Two widths for
  // three columns, or a width of 0.5, discard the whole set for equal columns of 156. A width that
  // is too large is only cut, 2000 to 1584, and its neighbours stay.
  EXPECT_EQ(three({100, 100}), std::vector<float>(3, 156));
  EXPECT_EQ(three({100, 0.5f, 100}), std::vector<float>(3, 156));
  EXPECT_EQ(three({100, 2000, 100}), (std::vector<float>{100, 1584, 100}));

  FlowTable empty;
  // Rows without cells can't make a table, so nothing is left of it and the body gets its one
  // paragraph, as for an empty flow.
  empty.rows = {{}, {}};
  FlowDocument e;
  e.blocks = {empty};
  const Document ed = document_from_flow_default(e);
  ASSERT_EQ(ed.body.size(), 1u);
  EXPECT_TRUE(ed.body[0]->is_para());

  FlowCell wide;
  // A span of 70 is cut to 63, and the grid must be cut with it, so that the cell still covers
  // exactly the columns there are.
  wide.colspan = 70;
  FlowTable w;
  w.rows = {{wide}};
  FlowDocument wf;
  wf.blocks = {w};
  const Document wd = document_from_flow_default(wf);
  EXPECT_EQ(wd.body[0]->table()->rows[0].cells[0].props->span, 63u);
  EXPECT_EQ(wd.body[0]->table()->grid.size(), 63u);
}

TEST(DocumentFromFlow, TablesAreCappedAtTheRowLimit) {
  FlowTable t;
  // 32778 rows go in and 32767 come out; the rows past the limit are dropped and the conversion
  // still succeeds.
  t.rows.assign(32768 + 10, FlowRow(1));
  FlowDocument f;
  f.blocks = {t};
  const Document d = document_from_flow_default(f);
  EXPECT_EQ(d.body[0]->table()->rows.size(), 32767u);
}

TEST(DocumentFromFlow, RevisionsAreInterned) {
  FlowParagraph p;
  // The first two texts differ in bold but carry the same revision, so they share one entry. The
  // third differs only in its id, and that is enough for an entry of its own: two in all.
  FlowFormat a, b, c;
  a.insertion = FlowRevision{"Ann", "d", 1};
  b.insertion = FlowRevision{"Ann", "d", 1};
  b.bold = true;
  c.insertion = FlowRevision{"Ann", "d", 2};
  FlowParagraph::push_text(p.inlines, "a", a);
  FlowParagraph::push_text(p.inlines, "b", b);
  FlowParagraph::push_text(p.inlines, "c", c);
  FlowDocument f;
  f.blocks = {p};
  const Document d = document_from_flow_default(f);
  EXPECT_EQ(d.revisions.size(), 2u);
}

TEST(FlowRoundTrip, DocumentThroughFlowAndBack) {
  FlowDocument f;
  f.title = "T";
  f.author = "Me";
  FlowParagraph h;
  h.kind = FlowParagraphKind::Heading;
  h.heading_level = 2;
  FlowParagraph::push_text(h.inlines, "Head", {});
  FlowFormat bold;
  bold.bold = true;
  FlowParagraph body;
  FlowParagraph::push_text(body.inlines, "plain ", {});
  FlowParagraph::push_text(body.inlines, "bold", bold);
  FlowCell cell;
  cell.blocks = {body};
  FlowTable t;
  t.rows = {{cell, cell}};
  t.widths = {100, 100};
  // The blocks are compared by index afterwards, so each must come back as exactly one block,
  // including the empty paragraph behind the table.
  f.blocks = {h, body, item("one", true), item("two", true), t, FlowParagraph{}};
  const Document d = document_from_flow_default(f);
  const FlowDocument back = flow_from_document(d, false);
  EXPECT_EQ(back.title, "T");
  EXPECT_EQ(back.author, "Me");
  ASSERT_EQ(back.blocks.size(), f.blocks.size());
  for (std::size_t i = 0; i < f.blocks.size(); ++i) {
    SCOPED_TRACE(i);
    if (const FlowParagraph* p = f.blocks[i].paragraph()) {
      const FlowParagraph& q = *back.blocks[i].paragraph();
      EXPECT_EQ(q.inlines, p->inlines);
      EXPECT_EQ(q.kind, p->kind);
      EXPECT_EQ(q.heading_level, p->heading_level);
      EXPECT_EQ(q.list, p->list);
    } else {
      // Tables are compared by their text and widths only; the flags and spans of their cells
      // aren't checked here.
      EXPECT_EQ(flow_blocks_plain_text({f.blocks[i]}), flow_blocks_plain_text({back.blocks[i]}));
      EXPECT_EQ(back.blocks[i].table()->widths, f.blocks[i].table()->widths);
    }
  }
}

}  // namespace
}  // namespace tavix::formats
