// The DOCX writer on small documents built in code, one construct each:
// the construct survives a write and a read (its objects are there again),
// and from that read on the document is a fixed point of writing and
// reading, with the same bytes written twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/package/tests/package_entries.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/xml_tree.h"
#include "word/json/doc_json_records.h"

namespace tavix {
namespace {

using namespace word;

// Text form used to compare two documents. The kept original of the settings part is taken out
// first, on a copy, so that documents equal in the model are not told apart by it.
std::string json_of(const Document& doc) {
  Document copy = doc;
  copy.passthrough.erase("pennavelo:settings.orig");
  return document_to_json(copy).value_or("");
}

// One trip through the writer and the reader. Each .xml and .rels entry of the package must be
// well-formed. On a failed write or read the test is marked as failed and an empty document is
// returned, so callers go on and should check sizes before indexing.
Document round(const Document& doc, std::string* bytes = nullptr) {
  auto written = write_docx(doc, DocxKind::Docx);
  EXPECT_TRUE(written.has_value());
  if (!written) return Document();
  for (const auto& [name, data] : test::zip_entries_in_order(*written)) {
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(test::xml_fault(data), "") << name;
    }
  }
  // These are the bytes of the document passed in, not of the one returned. Comparing two writes
  // therefore takes two calls.
  if (bytes) *bytes = *written;
  auto read = open_docx(*written);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().text());
  return read ? std::move(*read) : Document();
}

// Counts the objects of one kind over the stories the document lists, so a mark inside a note or a
// text box counts as much as one in the body. A story that cannot be found is skipped.
std::size_t count_kind(const Document& doc, InlineObject::Kind kind) {
  std::size_t n = 0;
  for (StoryRef story : doc.story_list()) {
    const BlockList* blocks = doc.story(story);
    if (!blocks) continue;
    for (const SharedBlock& b : *blocks) {
      Block::for_each_paragraph(*b, [&](const Paragraph& p) {
        // The comparison is a bool and adds 0 or 1.
        for (const InlineObject& o : p.objects) n += o.kind() == kind;
      });
    }
  }
  return n;
}

Document with_text(std::string_view text) { return Document::from_plain_text(text); }

// "gone stay here": "gone " moved away from the start, " here" moved in
// at the end, both halves of the move named move1.
Document moved_text() {
  Document d = with_text("stay");
  // The ins and del values on a run are indexes into this list, so the order of the two entries
  // matters: 0 is the removal and 1 the insertion. "gone " takes 5 bytes in front of "stay", which
  // puts the end of the text at 5 + 4 = 9 for the second insert.
  d.revisions.push_back({RevisionKind::remove, "Ada", "2026-01-01T00:00:00Z", std::string("move1")});
  d.revisions.push_back({RevisionKind::insert, "Ada", "2026-01-01T00:00:00Z", std::string("move1")});
  (void)d.insert_text(Pos::body_start_of_block(0, 0), "gone ", CharProps{.del = 0});
  (void)d.insert_text(Pos::body_start_of_block(0, 9), " here", CharProps{.ins = 1});
  return d;
}

// Inserts an object into the first body paragraph. An object takes up room in the text, so callers
// that place several work from the later offset to the earlier one, which keeps the offsets those
// of the original text. A failing ASSERT here ends this helper and not the test that called it.
void put(Document& d, InlineObject o, std::uint64_t off = 2, CharProps props = {}) {
  ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, off), std::move(o), props).has_value());
}

// The count is checked after the first trip, over the kind named here. It can be higher than what
// was built when the writer adds marks of its own.
struct Case {
  const char* name;
  std::function<Document()> build;
  InlineObject::Kind kind;
  std::size_t count;
};

// The documents are held as functions, so each is built inside the loop that uses it, under that
// case's trace name. A new construct needs just an entry here to get both the survival and the
// fixed-point check.
std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"bookmarks", [] {
                   Document d = with_text("abcdef");
                   // The end goes in first, at 4, while that offset still counts plain letters.
                   // The start at 1 then pushes it along, and the bookmark holds "bcd".
                   put(d, InlineObject::BookmarkEnd{"here"}, 4);
                   put(d, InlineObject::BookmarkStart{"here"}, 1);
                   return d;
                 },
                 InlineObject::Kind::BookmarkStart, 1});
  out.push_back({"field", [] {
                   Document d = with_text("page ");
                   put(d, InlineObject::Field{"PAGE", "7", false, false, false, ""}, 5);
                   return d;
                 },
                 InlineObject::Kind::Field, 1});
  out.push_back({"footnote", [] {
                   Document d = with_text("noted");
                   // The note's text lives in a part of its own, and the reference below carries
                   // that part's id, so the part has to exist first.
                   std::uint32_t id = d.add_part_id(PartKind::footnote, {Block::shared(Paragraph::from_text("the note", {}))});
                   put(d, InlineObject::NoteRef{NoteKind::Footnote, id, ""}, 5);
                   return d;
                 },
                 // The reference, and the note's own mark the writer gives it.
                 InlineObject::Kind::NoteRef, 2});
  out.push_back({"comment", [] {
                   Document d = with_text("commented text");
                   std::uint32_t part = d.add_part_id(PartKind::comment, {Block::shared(Paragraph::from_text("why", {}))});
                   Comment c;
                   c.author = "Ada";
                   c.initials = "A";
                   c.date = "2026-01-02T03:04:05Z";
                   // Two numbers are in play: the part id leads to the comment's text, while the
                   // key 0 under which the comment is stored is what the start and end marks
                   // carry.
                   c.part = part;
                   d.comments.emplace(0, c);
                   // Offset 9 is the end of "commented", so the range leaves " text" out. The end
                   // is placed before the start for the same reason as with the bookmarks.
                   put(d, InlineObject::CommentEnd{0}, 9);
                   put(d, InlineObject::CommentStart{0}, 0);
                   return d;
                 },
                 InlineObject::Kind::CommentEnd, 1});
  out.push_back({"permission", [] {
                   Document d = with_text("editable");
                   // Start and end are paired by their id, 0 here.
                   put(d, InlineObject::PermEnd{0}, 6);
                   put(d, InlineObject::PermStart{0, std::string("everyone"), std::nullopt}, 1);
                   return d;
                 },
                 InlineObject::Kind::PermStart, 1});
  out.push_back({"equation", [] {
                   Document d = with_text("x ");
                   InlineObject::Equation e;
                   MNode::Frac f;
                   f.num.push_back(MNode(MRun::make("a")));
                   f.den.push_back(MNode(MRun::make("b")));
                   e.math.push_back(MNode(std::move(f)));
                   // The equation carries its structure and the same fraction as linear text.
                   e.linear = "a/b";
                   put(d, std::move(e), 2);
                   return d;
                 },
                 InlineObject::Kind::Equation, 1});
  out.push_back({"ruby", [] {
                   Document d = with_text("x ");
                   InlineObject::Ruby r;
                   r.base = "漢";
                   r.ruby = "かん";
                   // The sizes are whole half points, the unit of the ruby properties in the file:
                   // 5, 9.5 and 10.5 become 10, 19 and 21 without rounding.
                   r.size = 5;
                   r.raise = 9.5f;
                   r.base_size = 10.5f;
                   put(d, std::move(r), 2);
                   return d;
                 },
                 InlineObject::Kind::Ruby, 1});
  out.push_back({"positional tab", [] {
                   Document d = with_text("ab");
                   put(d, InlineObject::PositionalTab{PositionalTabAlign::Right, PositionalTabRelative::Margin, TabLeader::Dot}, 1);
                   return d;
                 },
                 InlineObject::Kind::PositionalTab, 1});
  out.push_back({"picture", [] {
                   Document d = with_text("pic ");
                   // A few bytes are enough, since the picture's size is set on the image below
                   // and not taken from the data. The key that comes back is what ties the image
                   // to its bytes.
                   std::string key = d.add_media({0x89, 'P', 'N', 'G', 1, 2, 3}, "png");
                   InlineObject::Image img;
                   img.media = key;
                   img.w = 72;
                   img.h = 36;
                   img.crop = {0.1f, 0, 0, 0.25f};
                   put(d, std::move(img), 4);
                   return d;
                 },
                 InlineObject::Kind::Image, 1});
  out.push_back({"text box shape", [] {
                   Document d = with_text("box ");
                   std::uint32_t box = d.add_part_id(PartKind::textBox, {Block::shared(Paragraph::from_text("inside", {}))});
                   InlineObject::Shape s;
                   s.kind = ShapeKind::TextBox;
                   s.w = 100;
                   s.h = 50;
                   s.fill = Rgb{0xFF, 0, 0};
                   s.stroke = Rgb{0, 0, 0xFF};
                   s.stroke_width = 1;
                   // The shape holds just the id of the text box part, and the text inside is
                   // reached through it.
                   s.story = box;
                   s.float_.wrap = WrapKind::Square;
                   s.float_.h_rel = RelativeFrom::Page;
                   s.float_.v_rel = RelativeFrom::Page;
                   s.float_.x = 50;
                   s.float_.y = 60;
                   put(d, std::move(s), 4);
                   return d;
                 },
                 InlineObject::Kind::Shape, 1});
  out.push_back({"tracked insertion and deletion", [] {
                   Document d = with_text("kept");
                   d.revisions.push_back({RevisionKind::insert, "Ada", "2026-01-01T00:00:00Z", std::nullopt});
                   d.revisions.push_back({RevisionKind::remove, "Bob", "2026-01-01T00:00:00Z", std::nullopt});
                   // As in moved_text, 0 and 1 point into the revisions pushed above: the
                   // insertion comes first and the deletion second.
                   CharProps ins;
                   ins.ins = 0;
                   CharProps del;
                   del.del = 1;
                   (void)d.insert_text(Pos::body_start_of_block(0, 4), " new", ins);
                   (void)d.insert_text(Pos::body_start_of_block(0, 0), "old ", del);
                   // Offset 2 falls inside the deleted "old ", so the field has deleted text on
                   // both sides and is itself deleted.
                   put(d, InlineObject::Field{"DATE", "today", false, false, false, ""}, 2, del);
                   return d;
                 },
                 InlineObject::Kind::Field, 1});
  out.push_back({"table of contents", [] {
                   Document d = with_text("Contents\nIntro\t1\nMore\t2\nBody");
                   auto style = [&](std::size_t i, const char* s) {
                     // make_mut gives this document its own copy of a block that may be shared
                     // before the style is changed.
                     Block& b = Block::make_mut(d.body[i]);
                     b.para()->props.mut().style = s;
                   };
                   style(0, "TOCHeading");
                   style(1, "TOC1");
                   style(2, "TOC1");
                   // Offset 8 is the end of "Contents". The field sits in the heading's paragraph
                   // with an empty result, and the two TOC1 paragraphs after it are its entries.
                   put(d, InlineObject::Field{"TOC \\o \"1-3\" \\h", "", false, false, false, ""}, 8);
                   return d;
                 },
                 InlineObject::Kind::Field, 1});
  out.push_back({"moved text", [] {
                   Document d = moved_text();
                   // Offset 9 lies after "gone stay", right on the border between the text that
                   // stays and the text moved in.
                   put(d, InlineObject::BookmarkStart{"m"}, 9);
                   return d;
                 },
                 InlineObject::Kind::BookmarkStart, 1});
  return out;
}

// A chart becomes a chart part the drawing refers to, which reads back as
// the same chart; a diagram becomes its five diagram parts; every part is
// well-formed and has its content type.
TEST(DocxWriterModel, ChartsAndDiagramsGetTheirOwnParts) {
  ChartSpec chart;
  chart.kind = ChartKind::Column;
  chart.categories = {"Gen", "Feb"};
  chart.series = {{"Vendite", {1.5, 2.0}}};
  Document d = with_text("abcdef");
  InlineObject::Graphic g;
  g.w = 200;
  g.h = 120;
  g.graphic = SharedBox<Graphic>::make();
  // The graphic sits in a shared box, so it is filled through make_mut and not through the plain
  // pointer.
  g.graphic.make_mut().chart = SharedBox<ChartSpec>::make(chart);
  InlineObject::Graphic diagram;
  diagram.w = 200;
  diagram.h = 120;
  diagram.graphic = SharedBox<Graphic>::make();
  diagram.graphic.make_mut().kind = GraphicKind::Diagram;
  diagram.graphic.make_mut().smart_art = SharedBox<SmartArtSpec>::make(SmartArtSpec::sample(SmartArtLayout::Process));
  // The diagram goes in at 4 before the chart goes in at 1, so both offsets count plain letters.
  put(d, diagram, 4);
  put(d, g, 1);
  auto written = write_docx(d, DocxKind::Docx);
  ASSERT_TRUE(written.has_value());
  std::string chart_xml, content_types, document_rels;
  std::size_t diagram_parts = 0;
  for (const auto& [name, data] : test::zip_entries_in_order(*written)) {
    if (name == "word/charts/chart1.xml") chart_xml = data;
    if (name == "[Content_Types].xml") content_types = data;
    if (name == "word/_rels/document.xml.rels") document_rels = data;
    // Counted by folder, so an extra or missing diagram part changes the total checked below.
    if (name.starts_with("word/diagrams/")) ++diagram_parts;
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(test::xml_fault(data), "") << name;
    }
  }
  ASSERT_FALSE(chart_xml.empty());
  // The chart part is first read on its own, apart from the document. A fault in the chart's
  // markup then shows here, and a fault in how the drawing refers to it shows in the full read
  // further down.
  const auto root = parse_xml_tree(chart_xml);
  ASSERT_TRUE(root.has_value());
  const auto back = read_chart_xml(*root);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->categories, chart.categories);
  ASSERT_EQ(back->series.size(), 1u);
  EXPECT_EQ(back->series[0].name, "Vendite");
  // A part has to be declared in the content types and be the target of a relationship, or a
  // reader cannot reach it. Both are checked for the chart.
  EXPECT_NE(content_types.find("/word/charts/chart1.xml"), std::string::npos);
  EXPECT_NE(document_rels.find("charts/chart1.xml"), std::string::npos);
  EXPECT_EQ(diagram_parts, 5u);
  EXPECT_NE(document_rels.find("diagrams/data1.xml"), std::string::npos);
  // Read back, both are the editable chart and diagram again.
  auto read = open_docx(*written);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  std::size_t charts = 0, diagrams = 0;
  for (StoryRef story : read->story_list()) {
    const BlockList* blocks = read->story(story);
    if (!blocks) continue;
    for (const SharedBlock& b : *blocks) {
      Block::for_each_paragraph(*b, [&](const Paragraph& p) {
        for (const InlineObject& o : p.objects) {
          const auto* gr = o.as<InlineObject::Graphic>();
          // Other kinds of object give null here, and a graphic may have an empty box, so both are
          // tested before the contents are looked at.
          if (!gr || !gr->graphic) continue;
          // The chart must equal the one built above in full. For the diagram it is enough that
          // its editable form is there.
          if (gr->graphic->chart && *gr->graphic->chart == chart) ++charts;
          if (gr->graphic->smart_art) ++diagrams;
        }
      });
    }
  }
  EXPECT_EQ(charts, 1u);
  EXPECT_EQ(diagrams, 1u);
}

// A table style's band size, borders, cell margins and conditional
// regions are written and read back as they were.
// Rows without cells cannot be written (a row holds at least one cell);
// a table left with none is not written at all, and the text around it is.
TEST(DocxWriterModel, RowsWithoutCellsAreLeftOut) {
  Table some;
  some.grid = {100};
  // Just the middle of the three rows gets a cell, so one row is to be written. The second table
  // has two rows and no cell at all.
  some.rows.resize(3);
  Cell cell;
  cell.blocks = {Block::shared(Paragraph::from_text("kept", {}))};
  some.rows[1].cells.push_back(cell);
  Table none;
  none.rows.resize(2);
  Document d;
  d.body = {Block::shared(Paragraph::from_text("before", {})), Block::shared(std::move(some)),
            Block::shared(std::move(none)), Block::shared(Paragraph::from_text("after", {}))};
  std::string bytes;
  const Document back = round(d, &bytes);
  const std::string xml = *test::entry(test::zip_entries_in_order(bytes), "word/document.xml");
  const auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<w:tbl>"), 1u);
  // A row may be written with or without attributes, so both spellings are added up. The closing
  // bracket or the blank keeps <w:trPr> from being counted.
  EXPECT_EQ(count("<w:tr>") + count("<w:tr "), 1u);
  // "before", the one table and "after" make three blocks. A table written for the cell-less one
  // would make it four.
  ASSERT_EQ(back.body.size(), 3u);
  ASSERT_TRUE(back.body[1]->is_table());
  ASSERT_EQ(back.body[1]->table()->rows.size(), 1u);
  EXPECT_EQ(back.body[2]->para()->text, "after");
}

TEST(DocxWriterModel, TableStyleRegionsComeBack) {
  Document d = with_text("abc");
  Style style;
  style.id = "Griglia";
  style.name = "Griglia";
  style.kind = StyleKind::Table;
  TableStyleParts parts;
  parts.band_size = 2;
  Border line;
  // Border widths are stored in eighths of a point, so 0.5 becomes 4 and returns exactly.
  line.width = 0.5f;
  // Borders are optional as a group and by side. Just the top and inner vertical lines are set
  // here, and the comparison below also requires the other sides to come back unset.
  parts.borders = Borders{};
  parts.borders->top = line;
  parts.borders->inside_v = line;
  // Cell margins are stored in twentieths of a point: 5.4 becomes 108 and 1 becomes 20, both
  // whole, so exact comparison holds.
  parts.cell_margins = std::array<float, 4>{1, 5.4f, 1, 5.4f};
  PartFormat header;
  header.chr.bold = true;
  header.fill = Rgb{0x44, 0x72, 0xC4};
  header.borders = Borders{};
  header.borders->bottom = line;
  header.align = Align::Center;
  parts.set_part_format(TableRegion::FirstRow, header);
  // The three regions differ in what they fill in: the header has text, fill, borders and
  // alignment, the band just a fill and the corner just a vertical alignment. A region written
  // with defaults it did not have would compare unequal.
  PartFormat band;
  band.fill = Rgb{0xD9, 0xE2, 0xF3};
  parts.set_part_format(TableRegion::Band1Horz, band);
  PartFormat corner;
  corner.v_align = CellVAlign::Bottom;
  parts.set_part_format(TableRegion::NeCell, corner);
  style.table = parts;
  d.styles.mut().insert_or_replace(style);
  const Document back = round(d);
  const Style* read = back.styles->find("Griglia");
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->table.has_value());
  EXPECT_EQ(read->table->band_size, parts.band_size);
  EXPECT_EQ(read->table->borders, parts.borders);
  EXPECT_EQ(read->table->cell_margins, parts.cell_margins);
  // LastRow was not set above. It is in the list so that a region without a format must come back
  // without one.
  for (TableRegion r : {TableRegion::FirstRow, TableRegion::Band1Horz, TableRegion::NeCell, TableRegion::LastRow})
    EXPECT_EQ(read->table->part_format(r), parts.part_format(r)) << word::enum_name(r);
}

TEST(DocxWriterModel, MovesKeepTheirNames) {
  Document d = moved_text();
  const Document first = round(d);
  ASSERT_EQ(first.revisions.size(), 2u);
  // Compared as optionals, so a name that was lost is told apart from one that is empty.
  EXPECT_EQ(first.revisions[0].move_name, std::optional<std::string>("move1"));
  EXPECT_EQ(first.revisions[1].move_name, std::optional<std::string>("move1"));
  EXPECT_EQ(first.revisions[0].author, "Ada");
}

// One part of the document as written ("" when the write fails or leaves
// the part out).
std::string written_part(const Document& d, std::string_view name = "word/document.xml") {
  // Uses the unzipped parts, so tests can search the markup of one part without opening the
  // package.
  auto parts = write_docx_parts(d, DocxKind::Docx);
  EXPECT_TRUE(parts.has_value());
  if (!parts) return {};
  for (const auto& p : *parts) {
    // The data is copied out because the parts go away with this function.
    if (p.name == name) return std::string(p.data.begin(), p.data.end());
  }
  return {};
}

// The paragraph of the written body that shows `text`.
std::string paragraph_showing(const std::string& xml, std::string_view text) {
  // The brackets on both sides ask for the text as the full content of one element. Text that the
  // writer split over two runs is not found, and the result is then empty.
  const std::size_t at = xml.find(">" + std::string(text) + "<");
  if (at == std::string::npos) return {};
  // Looks back for the opening tag without attributes and, if there is none before the text, for
  // the one with attributes. The bracket or blank after "p" keeps <w:pPr> from matching.
  const std::size_t from = xml.rfind("<w:p>", at) == std::string::npos ? xml.rfind("<w:p ", at) : xml.rfind("<w:p>", at);
  const std::size_t to = xml.find("</w:p>", at);
  return from == std::string::npos || to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

// Only the body's first table of contents is written as one field around
// its entry paragraphs; a later one stays a field in its own paragraph and
// reads back as a field begun and ended there.
TEST(DocxWriterModel, OnlyTheFirstTableOfContentsSpansItsEntries) {
  Document d = with_text("Contents\nIntro\nIndex\nAlpha\nBody");
  const char* styles[] = {"TOCHeading", "TOC1", "TOCHeading", "TOC1"};
  // The first four paragraphs are styled as two headings with an entry each. The fifth, "Body", is
  // left without a TOC style and ends the second list.
  for (std::size_t i = 0; i < 4; ++i) Block::make_mut(d.body[i]).para()->props.mut().style = styles[i];
  const InlineObject::Field first{"TOC \\o \"1-3\"", "", false, false, false, ""};
  const InlineObject::Field second{"TOC \\f i", "", false, false, false, ""};
  // The offsets 8 and 5 are the ends of "Contents" and "Index", so each field stands at the end of
  // its own heading.
  ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, 8), InlineObject(first), {}).has_value());
  ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(2, 5), InlineObject(second), {}).has_value());
  const std::string xml = written_part(d);
  // The first field's instruction leaves the heading and is written in the first entry's
  // paragraph, "Intro". The second stays in "Index" and does not reach its entry "Alpha".
  EXPECT_EQ(paragraph_showing(xml, "Contents").find("w:instrText"), std::string::npos);
  EXPECT_NE(paragraph_showing(xml, "Intro").find("1-3"), std::string::npos);
  EXPECT_NE(paragraph_showing(xml, "Index").find("TOC \\f i"), std::string::npos);
  EXPECT_EQ(paragraph_showing(xml, "Alpha").find("w:instrText"), std::string::npos);
  const Document back = round(d);
  // Just the first field comes back as a whole Field object. The second returns as a start mark,
  // which is a different kind and so does not add to this count.
  EXPECT_EQ(count_kind(back, InlineObject::Kind::Field), 1u);
  const auto* later = back.body.at(2)->para()->objects.at(0).as<InlineObject::FieldStart>();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->instr, second.instr);
}

TEST(DocxWriterModel, MoveRangesStartDeletionFirstAroundTheirWrappers) {
  Document d = with_text("stay");
  d.revisions.push_back({RevisionKind::remove, "Ada", "", std::string("away")});
  d.revisions.push_back({RevisionKind::insert, "Bob", "", std::string("back")});
  CharProps both;
  // One run points to both revisions: it was moved here by one author and moved away again by the
  // other.
  both.del = 0;
  both.ins = 1;
  (void)d.insert_text(Pos::body_start_of_block(0, 0), "ab", both);
  const std::string xml = written_part(d);
  // The ids follow the order of writing: 1 and 2 for the two range starts, 3 and 4 for the
  // wrappers. The insertion's wrapper is the outer one. The revisions have an empty date, so no
  // date attribute appears.
  const std::string want =
      "<w:moveFromRangeStart w:id=\"1\" w:name=\"away\" w:author=\"Ada\"/>"
      "<w:moveToRangeStart w:id=\"2\" w:name=\"back\" w:author=\"Bob\"/>"
      "<w:moveTo w:id=\"3\" w:author=\"Bob\"><w:moveFrom w:id=\"4\" w:author=\"Ada\">";
  EXPECT_NE(xml.find(want), std::string::npos) << xml;
  // Both wrappers close before either range ends, and the ends come in the same order as the
  // starts, each with the id of its start.
  EXPECT_NE(xml.find("</w:moveFrom></w:moveTo><w:moveFromRangeEnd w:id=\"1\"/><w:moveToRangeEnd w:id=\"2\"/>"),
            std::string::npos)
      << xml;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DocxWriterModel, RunsOfOneMoveShareARange) {
  Document d = with_text("stay");
  d.revisions.push_back({RevisionKind::remove, "Ada", "", std::string("away")});
  // The two formats share the revision 0 and differ in bold, so "a" and "b" are separate runs of
  // the same move. Both are inserted at offset 0, the later one in front, which gives "abstay".
  // That is 6 bytes, hence the offset of "z".
  CharProps plain;
  plain.del = 0;
  CharProps bold = plain;
  bold.bold = true;
  (void)d.insert_text(Pos::body_start_of_block(0, 0), "b", bold);
  (void)d.insert_text(Pos::body_start_of_block(0, 0), "a", plain);
  // A second stretch of the same move at the end of the story.
  (void)d.insert_text(Pos::body_start_of_block(0, 6), "z", plain);
  const std::string xml = written_part(d);
  // The blank at the end of the needle keeps <w:moveFromRangeStart> out of the count. The three
  // wrappers belong to "a", "b" and "z".
  EXPECT_EQ(count_of(xml, "<w:moveFrom "), 3u) << xml;  // one wrapper a run
  // "a" and "b" touch and share a range, while "z" stands after "stay" and gets its own.
  EXPECT_EQ(count_of(xml, "<w:moveFromRangeStart "), 2u) << xml;
  EXPECT_EQ(count_of(xml, "<w:moveFromRangeEnd "), 2u) << xml;
  // The first range holds both runs and ends before the text that stays;
  // the second ends with the paragraph, whose mark is not moved.
  const std::size_t first_end = xml.find("<w:moveFromRangeEnd w:id=\"1\"/>");
  ASSERT_NE(first_end, std::string::npos) << xml;
  // The last wrapper closed before "stay" must lie ahead of the range's end, so the range covers
  // both of its runs.
  EXPECT_LT(xml.rfind("</w:moveFrom>", xml.find(">stay<")), first_end);
  EXPECT_LT(first_end, xml.find(">stay<"));
  const std::size_t second_end = xml.rfind("<w:moveFromRangeEnd ");
  EXPECT_GT(second_end, xml.rfind("</w:moveFrom>"));
  EXPECT_LT(second_end, xml.rfind("</w:p>"));
  const Document back = round(d);
  ASSERT_EQ(back.revisions.size(), 1u);  // one revision, however many ranges

  // A moved paragraph mark keeps the range open to the story's end.
  Document moved = d;
  // The copy shares its blocks with d, so the paragraph is made private before its mark is
  // changed.
  word::Paragraph& p = *word::Block::make_private(moved.body[0]).para();
  // The mark is given the same deletion index as the moved runs, which makes the end of the
  // paragraph part of the move.
  p.mark = word::Cow<CharProps>(plain);
  const std::string all = written_part(moved);
  const std::size_t last_end = all.rfind("<w:moveFromRangeEnd ");
  // The range can no longer close inside the paragraph. Its end is written after the last
  // paragraph and still ahead of the section properties.
  EXPECT_GT(last_end, all.rfind("</w:p>")) << all;
  EXPECT_LT(last_end, all.find("<w:sectPr")) << all;
}

TEST(DocxWriterModel, RevisionAuthorsAndDatesFollowTheSettings) {
  struct Case {
    bool remove_personal, remove_dates;
    const char* author;  // the revision's own
    const char* want;
  };
  // The two settings act independently. Removing personal information replaces the author by
  // "Author", removing dates drops the attribute, and an empty author is written as "Unknown" when
  // nothing is being removed.
  const Case cases[] = {
      {false, false, "Ada", "<w:ins w:id=\"1\" w:author=\"Ada\" w:date=\"2026-01-01T00:00:00Z\">"},
      {false, false, "", "<w:ins w:id=\"1\" w:author=\"Unknown\" w:date=\"2026-01-01T00:00:00Z\">"},
      {true, false, "Ada", "<w:ins w:id=\"1\" w:author=\"Author\" w:date=\"2026-01-01T00:00:00Z\">"},
      {false, true, "Ada", "<w:ins w:id=\"1\" w:author=\"Ada\">"},
      {true, true, "Ada", "<w:ins w:id=\"1\" w:author=\"Author\">"},
  };
  for (const Case& c : cases) {
    Document d = with_text("stay");
    d.settings.remove_personal_info = c.remove_personal;
    d.settings.remove_date_time = c.remove_dates;
    d.revisions.push_back({RevisionKind::insert, c.author, "2026-01-01T00:00:00Z", std::nullopt});
    CharProps props;
    props.ins = 0;
    (void)d.insert_text(Pos::body_start_of_block(0, 0), "new ", props);
    const std::string xml = written_part(d);
    EXPECT_NE(xml.find(c.want), std::string::npos) << c.want << "\n" << xml;
    // Beyond the one element checked above, the real name must not appear anywhere in the document
    // part when personal information is to be removed.
    EXPECT_EQ(c.remove_personal && xml.find("Ada") != std::string::npos, false) << xml;
  }
}

TEST(DocxWriterModel, AFormatRevisionGetsNoWrapper) {
  Document d = with_text("stay");
  d.revisions.push_back({RevisionKind::format, "Ada", "", std::nullopt});
  CharProps props;
  // Both indexes point to a format revision, which is neither a deletion nor an insertion. The
  // index alone does not decide on a wrapper; the kind of the revision it leads to counts too.
  props.del = 0;
  props.ins = 0;
  (void)d.insert_text(Pos::body_start_of_block(0, 0), "kept ", props);
  const std::string xml = written_part(d);
  EXPECT_EQ(xml.find("<w:del "), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<w:ins "), std::string::npos) << xml;
  // Without a deletion around it the text has to stay in w:t, so w:delText must be absent as well.
  EXPECT_EQ(xml.find("w:delText"), std::string::npos) << xml;
  EXPECT_NE(xml.find("kept "), std::string::npos) << xml;
}

TEST(DocxWriterModel, LinkedTextBoxesStayLinked) {
  Document d = with_text("boxes ");
  const std::uint32_t a = d.add_part_id(PartKind::textBox, {Block::shared(Paragraph::from_text("start", {}))});
  const std::uint32_t b = d.add_part_id(PartKind::textBox, {Block::shared(Paragraph::from_text("more", {}))});
  // The chain is kept on the stories and not on the shapes: the part of the first box names the
  // part of the next.
  d.parts[a].body.next = b;
  // Both shapes are put in at offset 6, and the second one pushes the first along. Placing b and
  // then a leaves the chain's first box in front.
  for (std::uint32_t story : {b, a}) {
    InlineObject::Shape s;
    s.kind = ShapeKind::TextBox;
    s.w = 80;
    s.h = 40;
    s.story = story;
    put(d, std::move(s), 6);
  }
  std::string bytes;
  const Document first = round(d, &bytes);
  const std::string xml = *test::entry(test::zip_entries_in_order(bytes), "word/document.xml");
  // The first box holds the text under an id of its own. The second holds no text, just a link to
  // that id and its place in the chain.
  EXPECT_NE(xml.find("<wps:txbx id=\"1\">"), std::string::npos);
  EXPECT_NE(xml.find("<wps:linkedTxbx id=\"1\" seq=\"1\"/>"), std::string::npos);
  // On reading, the two are joined again as one chain of two boxes and not as two single ones.
  ASSERT_EQ(first.text_box_chains().size(), 1u);
  EXPECT_EQ(first.text_box_chains()[0].size(), 2u);
}

TEST(DocxWriterModel, TightShapesWithoutAPolygonGetTheirPresetOutline) {
  struct Case {
    ShapeKind kind;
    WrapKind wrap;
    std::size_t points;  // read back; 0: no polygon
  };
  const Case cases[] = {
      {ShapeKind::Ellipse, WrapKind::Tight, 48},
      {ShapeKind::Diamond, WrapKind::Through, 4},
      // A rectangle's outline is its box, read back as no polygon.
      {ShapeKind::Rectangle, WrapKind::Tight, 0},
      // Square wrapping carries no polygon at all.
      {ShapeKind::Ellipse, WrapKind::Square, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(word::enum_name(c.kind)) + " " + std::string(word::enum_name(c.wrap)));
    Document d = with_text("shape ");
    InlineObject::Shape s;
    s.kind = c.kind;
    s.w = 100;
    s.h = 50;
    s.float_.wrap = c.wrap;
    put(d, std::move(s), 6);
    const Document back = round(d);
    ASSERT_FALSE(back.body.empty());
    const auto& objects = back.body.at(0)->para()->objects;
    ASSERT_EQ(objects.size(), 1u);
    // A shape without a float anchor gives null, so this is checked before the wrapping is read.
    const Float* f = objects[0].float_anchor();
    ASSERT_NE(f, nullptr);
    if (!c.points) {
      EXPECT_FALSE(f->wrap_polygon);
      continue;
    }
    ASSERT_TRUE(f->wrap_polygon);
    // The outline was made from the preset shape, so it must not come back marked as edited by
    // hand.
    EXPECT_FALSE(f->wrap_polygon->edited);
    ASSERT_EQ(f->wrap_polygon->points.size(), c.points);
  }
  // The ellipse's outline starts at the middle of its right side.
  Document d = with_text("shape ");
  InlineObject::Shape s;
  s.kind = ShapeKind::Ellipse;
  s.w = 100;
  s.h = 50;
  s.float_.wrap = WrapKind::Tight;
  put(d, std::move(s), 6);
  const Document back = round(d);
  const Float* f = back.body.at(0)->para()->objects.at(0).float_anchor();
  ASSERT_TRUE(f && f->wrap_polygon);
  // The points lie on a grid of 21600 by 21600 over the shape's box, whatever its size: 21600 is
  // the right edge and 10800 half the height.
  EXPECT_EQ(f->wrap_polygon->points.front(), (WrapPoint{21600, 10800}));
}

TEST(DocxWriterModel, TheMacroProjectGoesOnlyIntoMacroKinds) {
  Document d = with_text("macro");
  const std::string project = "VBA project bytes";
  d.passthrough["word/vbaProject.bin"] = std::make_shared<const std::vector<std::uint8_t>>(project.begin(), project.end());
  for (DocxKind kind : {DocxKind::Docx, DocxKind::Docm, DocxKind::Dotx, DocxKind::Dotm}) {
    auto parts = write_docx_parts(d, kind);
    ASSERT_TRUE(parts.has_value());
    bool found = false;
    // The name alone is not enough, the bytes must be those kept above.
    for (const auto& p : *parts) found |= p.name == "word/vbaProject.bin" && p.data == project;
    // Checks both directions: the two macro kinds must hold the project and the other two must
    // not.
    EXPECT_EQ(found, kind == DocxKind::Docm || kind == DocxKind::Dotm);
  }
}

TEST(DocxWriterModel, TheMacroProjectsRelatedPartsAreTakenLineByLine) {
  Document d = with_text("macro");
  // Stores a part under its name as the reader would have kept it. Calling it again with the same
  // name replaces the bytes, which the end of this test relies on.
  const auto keep = [&](const std::string& name, std::string_view bytes) {
    d.passthrough[name] = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  };
  keep("word/vbaProject.bin", "VBA project bytes");
  for (const char* name : {"word/vbaData.xml", "other/x.bin", "Word/up.bin", "word/styles.xml", "word/a:b.bin",
                           "word/late.bin", "word/_rels/x.rels"})
    keep(name, "kept");
  // A line holds a relationship type, a part name and a content type, separated by tabs. A line
  // that breaks a rule is dropped by itself and the ones after it are still read. T2 shows that a
  // carriage return at the end does no harm.
  std::string lines =
      "T1\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\n"
      "T2\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\r\n"  // the same part: its relationship only
      "T3\tword/vbaData.xml\tx\textra\n"                                // four fields
      "T4\tother/x.bin\tx\n"                                            // outside the project's folder
      "T5\tWord/up.bin\tx\n"                                            // the folder's name is exact
      "T6\tword/missing.bin\tx\n"                                       // nothing kept under the name
      "T7\tword/styles.xml\tx\n"                                        // a part the package has
      "T8\tword/_rels/x.rels\tx\n"                                      // a relationships part
      "T9\tword/a:b.bin\tapplication/octet-stream\n";
  // Nine lines stand above and 55 empty ones are added, 64 in all. Empty lines therefore count
  // towards the limit, and T10 is dropped although its part is kept and its name is in order.
  lines += std::string(55, '\n') + "T10\tword/late.bin\tx\n";  // the 65th line
  keep("pennavelo:vbaProject.related", lines);
  auto parts = write_docx_parts(d, DocxKind::Docm);
  ASSERT_TRUE(parts.has_value());
  std::vector<std::string> names;
  std::string rels;
  for (const auto& p : *parts) {
    names.push_back(p.name);
    if (p.name == "word/_rels/vbaProject.bin.rels") rels = p.data;
    // The writer's own styles part must win over the bytes kept under that name.
    if (p.name == "word/styles.xml") EXPECT_NE(p.data, "kept");
  }
  // Gives the position of a part in the written order, or the number of parts when the name is not
  // there.
  const auto at = [&](std::string_view name) { return std::ranges::find(names, name) - names.begin(); };
  for (const char* gone : {"other/x.bin", "Word/up.bin", "word/late.bin", "word/_rels/x.rels"})
    EXPECT_EQ(at(gone), std::ptrdiff_t(names.size())) << gone;
  EXPECT_EQ(std::ranges::count(names, "word/styles.xml"), 1);
  // T1 and T2 name the same part, which is written once and gets two relationships.
  EXPECT_EQ(std::ranges::count(names, "word/vbaData.xml"), 1);
  EXPECT_LT(at("word/vbaData.xml"), at("word/a:b.bin"));
  EXPECT_LT(at("word/a:b.bin"), at("word/_rels/vbaProject.bin.rels"));
  // The order is the related parts, then the project's relationships and, directly behind them,
  // the project itself.
  EXPECT_EQ(at("word/_rels/vbaProject.bin.rels") + 1, at("word/vbaProject.bin"));
  EXPECT_NE(rels.find("Type=\"T1\" Target=\"vbaData.xml\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Type=\"T2\" Target=\"vbaData.xml\""), std::string::npos) << rels;
  // The target gets a leading "./" because a colon in the first segment of a relative reference
  // would otherwise be read as the end of a URI scheme.
  EXPECT_NE(rels.find("Type=\"T9\" Target=\"./a:b.bin\""), std::string::npos) << rels;
  for (const char* dropped : {"T3", "T4", "T5", "T6", "T7", "T8", "T10"})
    EXPECT_EQ(rels.find(std::string("Type=\"") + dropped + "\""), std::string::npos) << dropped;

  // An empty project is no project.
  keep("word/vbaProject.bin", "");
  parts = write_docx_parts(d, DocxKind::Docm);
  ASSERT_TRUE(parts.has_value());
  // With an empty project its relationships part must be gone too, which searching for the bare
  // name covers.
  for (const auto& p : *parts) EXPECT_EQ(p.name.find("vbaProject"), std::string::npos) << p.name;
}

TEST(DocxWriterModel, BibliographySourcesBecomeACustomXmlItem) {
  Document d = with_text("cited");
  Source src;
  src.tag = "Ada26";
  src.kind = "article";
  // Semicolons separate people, and the empty piece between the two in a row is skipped. Before
  // the comma stands the last name. What follows is split at the first blank into first and middle
  // names, with or without a blank after the comma. A piece without a comma is a last name alone.
  src.author = "Lovelace, Augusta Ada King; Babbage ;; Menabrea,Luigi";
  src.title = "Notes";
  src.accessed = "2024-05-17";
  src.doi = "10.1000/1";
  d.sources.push_back(src);
  d.settings.bib_style = "Chicago 16th";
  auto parts = write_docx_parts(d, DocxKind::Docx);
  ASSERT_TRUE(parts.has_value());
  std::string item, rels, types;
  for (const auto& p : *parts) {
    if (p.name == "customXml/item1.xml") item = p.data;
    if (p.name == "_rels/.rels") rels = p.data;
    if (p.name == "[Content_Types].xml") types = p.data;
  }
  EXPECT_EQ(test::xml_fault(item), "");
  // The style's file name is built from the display name without its blanks, while StyleName keeps
  // them.
  EXPECT_NE(item.find("SelectedStyle=\"\\Chicago16th.XSL\" StyleName=\"Chicago 16th\""), std::string::npos) << item;
  EXPECT_NE(item.find("<b:SourceType>JournalArticle</b:SourceType>"), std::string::npos);
  EXPECT_NE(item.find("<b:Person><b:Last>Lovelace</b:Last><b:First>Augusta</b:First><b:Middle>Ada King</b:Middle></b:Person>"
                      "<b:Person><b:Last>Babbage</b:Last></b:Person>"
                      "<b:Person><b:Last>Menabrea</b:Last><b:First>Luigi</b:First></b:Person>"),
            std::string::npos)
      << item;
  // The access date is written in pieces and once more as a whole, and the DOI is repeated as the
  // standard number.
  EXPECT_NE(item.find("<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>05</b:MonthAccessed><b:DayAccessed>17</b:DayAccessed>"
                      "<b:Accessed>2024-05-17</b:Accessed><b:DOI>10.1000/1</b:DOI><b:StandardNumber>10.1000/1</b:StandardNumber>"),
            std::string::npos);
  // The item has to be reachable from the package's own relationships, and its properties part
  // needs a content type.
  EXPECT_NE(rels.find("Target=\"customXml/item1.xml\""), std::string::npos);
  EXPECT_NE(types.find("/customXml/itemProps1.xml"), std::string::npos);
  // Read back as the document's sources, not as a kept part.
  std::string bytes;
  const Document back = round(d, &bytes);
  ASSERT_EQ(back.sources.size(), 1u);
  EXPECT_EQ(back.sources[0].tag, "Ada26");
  EXPECT_EQ(back.sources[0].title, "Notes");
  EXPECT_EQ(back.sources[0].doi, "10.1000/1");
  // The style name is read without its blanks, as the reader's rule says.
  EXPECT_EQ(back.settings.bib_style, "Chicago16th");
}

TEST(DocxWriterModel, TheWatermarkGoesIntoEveryHeader) {
  Document d = with_text("draft");
  const std::uint32_t header = d.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("Top", {}))});
  d.last_section.headers.default_ = header;
  // The section has two headers, one for the first page and one for the rest. The watermark is a
  // setting of the document, so both must get it.
  d.last_section.headers.first = d.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("First", {}))});
  d.settings.watermark = Watermark::default_draft();
  d.settings.watermark->text = "BOZZA";
  std::string bytes;
  const Document first = round(d, &bytes);
  const auto entries = test::zip_entries_in_order(bytes);
  for (const char* name : {"word/header1.xml", "word/header2.xml"}) {
    ASSERT_NE(test::entry(entries, name), nullptr) << name;
    const std::string& xml = *test::entry(entries, name);
    // The text and the font are looked for in the header's markup itself, since the read below
    // would not tell which header they came from.
    EXPECT_NE(xml.find("string=\"BOZZA\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("font-family:&quot;Aptos&quot;"), std::string::npos) << xml;
  }
  // Just the header's own text remains, so the watermark has been taken out of the story. The part
  // id is that of the document read back.
  EXPECT_EQ(first.story_text(StoryRef::of_part(*first.last_section.headers.default_)), "Top");
  // and reads back as the document's watermark, not as a shape of the header.
  EXPECT_EQ(first.settings.watermark, d.settings.watermark);
  // A second watermark with its own font and colour and with both flags off, so that values other
  // than those of default_draft make the trip too.
  Watermark plain = Watermark::default_draft();
  plain.text = "RISERVATO";
  plain.font = "Liberation Serif";
  plain.color = {0x20, 0x40, 0x80};
  plain.diagonal = false;
  plain.semitransparent = false;
  d.settings.watermark = plain;
  EXPECT_EQ(round(d, &bytes).settings.watermark, plain);
}

TEST(DocxWriterModel, AWatermarkFontCannotBreakItsStyleText) {
  Document d = with_text("draft");
  d.last_section.headers.default_ = d.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("Top", {}))});
  d.settings.watermark = Watermark::default_draft();
  // The quote would end the font name, and the semicolons and colons would start further style
  // properties.
  d.settings.watermark->font = "Evil\";color:red;x:'y'";
  std::string bytes;
  const Document back = round(d, &bytes);
  const auto entries = test::zip_entries_in_order(bytes);
  // The pointer leads into entries, which is why the list is kept in a variable of its own.
  const std::string* xml = test::entry(entries, "word/header1.xml");
  ASSERT_NE(xml, nullptr);
  // Quotes, colons and semicolons are dropped and the letters between them stay, so what is left
  // is one plain font name and the next property follows where it should.
  EXPECT_NE(xml->find("font-family:&quot;Evilcolorredxy&quot;;font-size:1pt"), std::string::npos) << *xml;
  ASSERT_TRUE(back.settings.watermark);
  // The name that comes back is the reduced one, so this setting is not returned as it was given.
  EXPECT_EQ(back.settings.watermark->font, "Evilcolorredxy");
}

TEST(DocxWriterModel, ADropCapIsSplitOffAndReadBackAsOneParagraph) {
  Document d = with_text("Once upon a time\nnext");
  ASSERT_EQ(d.body.size(), 2u);
  Block& b = Block::make_mut(d.body[0]);
  b.para()->props.mut().drop_cap = 3;
  b.para()->props.mut().drop_cap_font = "Serif Caps";
  std::string bytes;
  const Document first = round(d, &bytes);
  const std::string xml = *test::entry(test::zip_entries_in_order(bytes), "word/document.xml");
  // The drop cap is written as a framed paragraph that spans three lines, with the rest of the
  // text in a paragraph of its own.
  EXPECT_NE(xml.find("w:dropCap=\"drop\" w:lines=\"3\""), std::string::npos) << xml;
  // Two paragraphs again and not three: the reader has joined the letter to the text it was split
  // from.
  ASSERT_EQ(first.body.size(), 2u) << xml.substr(xml.find("<w:body>"));
  const Paragraph& p = *first.body[0]->para();
  EXPECT_EQ(p.text, "Once upon a time");
  EXPECT_EQ(p.props->drop_cap, std::optional<std::uint8_t>(3));
  EXPECT_EQ(p.props->drop_cap_font, std::optional<std::string>("Serif Caps"));
  std::string again;
  (void)round(first, &again);
  // Here again holds the bytes written from first. Writing what is read back from them must give
  // the same bytes.
  EXPECT_TRUE(again == *write_docx(round(first), DocxKind::Docx));
}

// The part after a drop cap keeps the controls inside it, wherever its
// first character's bytes moved them.
TEST(DocxWriterModel, ControlsAfterADropCapStayInTheirParagraph) {
  // In UTF-8 the first characters take 1, 2 and 3 bytes, so the rest of the paragraph shifts by a
  // different amount each time.
  for (const char* text : {"Once upon", "\u00C9t\u00E9 long", "\u4E00\u4E8C\u4E09\u56DB"}) {
    SCOPED_TRACE(text);
    Document d = with_text(std::string(text) + "\nnext");
    Block::make_mut(d.body[0]).para()->props.mut().drop_cap = 2;
    const std::size_t size = d.body[0]->para()->text.size();
    ContentControl cc;
    cc.tag = "inside";
    // The end mark goes in first, at the end of the text, and the start mark 3 bytes before it.
    // That is three letters in the first two texts and one whole character in the third, so
    // neither mark splits a character.
    ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, size), InlineObject::ControlEnd{}, {}).has_value());
    ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, size - 3), InlineObject::ControlStart{Boxed<ContentControl>::make(cc)}, {}).has_value());
    const Document back = round(d);
    EXPECT_EQ(count_kind(back, InlineObject::Kind::ControlStart), 1u) << json_of(back);
    EXPECT_EQ(count_kind(back, InlineObject::Kind::ControlEnd), 1u);
  }
}

TEST(DocxWriterModel, BrokenKeptMarkupLeavesItsTextAndAWellFormedPart) {
  Document d = with_text("ab");
  // The kept markup opens elements that it does not close. Copied as it stands, it would make the
  // whole document part malformed, which round would report.
  put(d, InlineObject::Opaque{"kept", "<w:r><w:t>unclosed", "shown"}, 1);
  std::string bytes;
  const Document first = round(d, &bytes);  // checks every part with expat
  const std::string text = first.story_text(StoryRef::body());
  // What stands between the two letters is left open here. The test requires that the text on both
  // sides is still there.
  EXPECT_TRUE(text.starts_with("a") && text.ends_with("b")) << text;
}

TEST(DocxWriterModel, EachConstructSurvivesAndIsAFixedPoint) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Document built = c.build();
    // The built document is not compared with first, because the first trip may add things, such
    // as the note's own mark. Comparison starts from the document that has been read once.
    const Document first = round(built);
    EXPECT_EQ(count_kind(first, c.kind), c.count);
    std::string first_bytes, second_bytes;
    const Document second = round(first, &first_bytes);
    EXPECT_EQ(json_of(first), json_of(second));
    (void)round(second, &second_bytes);
    // The bytes written from first must equal those written from second. EXPECT_TRUE keeps a
    // mismatch from printing both archives.
    EXPECT_TRUE(first_bytes == second_bytes);
  }
}

TEST(DocxWriterModel, HeadersAndSectionsComeBack) {
  Document d = with_text("one\ntwo");
  const std::uint32_t header = d.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("Top", {}))});
  const std::uint32_t footer = d.add_part_id(PartKind::footer, {Block::shared(Paragraph::from_text("Bottom", {}))});
  // The header is set as the default one and the footer for the first page, so a mix-up between
  // the two slots or between header and footer would show.
  d.last_section.headers.default_ = header;
  d.last_section.footers.first = footer;
  const Document first = round(d);
  ASSERT_TRUE(first.last_section.headers.default_.has_value());
  ASSERT_TRUE(first.last_section.footers.first.has_value());
  // The text is looked up through the ids found in the document read back, which need not be the
  // ones given out above.
  EXPECT_EQ(first.story_text(StoryRef::of_part(*first.last_section.headers.default_)), "Top");
  EXPECT_EQ(first.story_text(StoryRef::of_part(*first.last_section.footers.first)), "Bottom");
}

TEST(DocxWriterModel, KindsChangeOnlyTheMainContentType) {
  const Document d = with_text("plain");
  for (DocxKind kind : {DocxKind::Docx, DocxKind::Docm, DocxKind::Dotx, DocxKind::Dotm}) {
    auto parts = write_docx_parts(d, kind);
    ASSERT_TRUE(parts.has_value());
    // The content types are the first part of the package, so the next check can use index 0.
    ASSERT_EQ((*parts)[0].name, "[Content_Types].xml");
    EXPECT_NE((*parts)[0].data.find(std::string(docx_main_content_type(kind))), std::string::npos);
  }
}

TEST(DocxWriterModel, ARepliesWithoutMarksAreWrittenAtTheirThreadsMarks) {
  Document d = with_text("commented text");
  // Builds a comment with its text in a new part. The parent is the key of another comment, with
  // none for the start of a thread.
  const auto comment = [&](std::string_view text, std::optional<std::uint32_t> parent) {
    Comment c;
    c.author = "Ada";
    c.part = d.add_part_id(PartKind::comment, {Block::shared(Paragraph::from_text(text, {}))});
    c.parent = parent;
    return c;
  };
  d.comments.emplace(0, comment("why", std::nullopt));
  d.comments.emplace(1, comment("because", 0));       // a reply made here: no marks
  d.comments.emplace(2, comment("indeed", 1));        // a reply to the reply
  d.comments.emplace(3, comment("own marks", 0));     // a reply read from a file, marked
  d.comments.emplace(4, comment("lost thread", 9));   // its thread's first comment is gone
  // The ends go in before the starts, so 9 still counts plain letters. Just comments 0 and 3 get
  // marks.
  put(d, InlineObject::CommentEnd{3}, 9);
  put(d, InlineObject::CommentEnd{0}, 9);
  put(d, InlineObject::CommentStart{3}, 0);
  put(d, InlineObject::CommentStart{0}, 0);
  const std::string xml = written_part(d);
  const auto count = [&](std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = xml.find(needle); at != std::string::npos; at = xml.find(needle, at + 1)) ++n;
    return n;
  };
  // Each of the four must have exactly one start, one end and one reference. Comments 1 and 2 get
  // theirs from their thread, and comment 3 must not get a second set beside its own.
  for (int id : {0, 1, 2, 3}) {
    const std::string i = std::to_string(id);
    EXPECT_EQ(count("<w:commentRangeStart w:id=\"" + i + "\"/>"), 1u) << id;
    EXPECT_EQ(count("<w:commentRangeEnd w:id=\"" + i + "\"/>"), 1u) << id;
    EXPECT_EQ(count("<w:commentReference w:id=\"" + i + "\"/>"), 1u) << id;
  }
  // The parent 9 does not exist, so there are no marks to borrow for this comment.
  EXPECT_EQ(count("w:id=\"4\""), 0u);
  // Read back, the replies keep their thread and their text.
  auto read = open_docx(*write_docx(d, DocxKind::Docx));
  ASSERT_TRUE(read.has_value());
  // All five are still written as comments, also the one that has no place in the text.
  EXPECT_EQ(read->comments.size(), 5u);
  ASSERT_TRUE(read->comments.contains(2));
  // The reply to a reply keeps its direct parent, 1, and is not moved up to the start of the
  // thread.
  EXPECT_EQ(read->comments.find(2)->second.parent, std::optional<std::uint32_t>(1));
}

TEST(DocxWriterModel, AMediaKeyNeverNamesAPartOutsideTheMediaFolder) {
  Document d = with_text("pic ");
  // The key is put into the map by hand, since add_media chooses its own.
  d.media.emplace("../../evil.png", std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2}));
  InlineObject::Image img;
  img.media = "../../evil.png";
  img.w = img.h = 10;
  put(d, std::move(img), 4);
  auto parts = write_docx_parts(d, DocxKind::Docx);
  ASSERT_TRUE(parts.has_value());
  bool media = false;
  for (const WrittenPart& p : *parts) {
    // Checked for each part of the package, so the path must not turn up anywhere else either.
    EXPECT_EQ(p.name.find(".."), std::string::npos) << p.name;
    media |= p.name == "word/media/evil.png.bin";
  }
  // The picture must not be dropped: it is written in the media folder under a reduced name.
  EXPECT_TRUE(media);
}

TEST(DocxWriterModel, MediaNamesAreKeptUpTo80Characters) {
  // The limit covers the key with its extension. With 77 letters the cut takes the "g" of ".png",
  // and ".bin" is added after the cut, so the name written is longer than 80 again. A dropped
  // blank alone adds no extension.
  struct Case {
    std::string key;
    std::string part;
  } const cases[] = {
      {std::string(76, 'a') + ".png", "word/media/" + std::string(76, 'a') + ".png"},  // 80: kept
      {std::string(77, 'a') + ".png", "word/media/" + std::string(77, 'a') + ".pn.bin"},  // 81: cut to 80
      {"my photo.png", "word/media/myphoto.png"},                                          // a blank dropped
  };
  for (const Case& c : cases) {
    Document d = with_text("pic ");
    d.media.emplace(c.key, std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2}));
    InlineObject::Image img;
    img.media = c.key;
    img.w = img.h = 10;
    put(d, std::move(img), 4);
    auto parts = write_docx_parts(d, DocxKind::Docx);
    ASSERT_TRUE(parts.has_value());
    bool found = false;
    for (const WrittenPart& p : *parts) found |= p.name == c.part;
    EXPECT_TRUE(found) << c.key;
  }
}

TEST(DocxWriterModel, UnpairedFieldMarksAreLeftOutOfACopy) {
  Document d = with_text("abc");
  // A start mark with no matching end. Written as it stands, it would open a field that does not
  // close.
  put(d, InlineObject::FieldStart{"PAGE", false, false}, 1);
  const std::string before = json_of(d);
  auto written = write_docx(d, DocxKind::Docx);
  ASSERT_TRUE(written.has_value());
  // The mark is removed from a copy, so the caller's document must give the same text form before
  // and after the write.
  EXPECT_EQ(json_of(d), before) << "the caller's document is not changed";
  auto read = open_docx(*written);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(count_kind(*read, InlineObject::Kind::FieldStart), 0u);
  // Just the three letters remain, so the mark's placeholder character has gone along with the
  // mark.
  EXPECT_EQ(read->story_text(StoryRef::body()), "abc");
}

TEST(DocxWriterModel, GlossaryEntriesComeBack) {
  Document d = with_text("body");
  BuildingBlock bb;
  bb.name = "Signature";
  bb.category = "Letters";
  bb.gallery = "autoText";
  // The middle type is not a known one. It is dropped on its own, and the two around it keep their
  // order.
  bb.types = {"normal", "bogus", "speller"};
  bb.behaviors = {"content"};
  bb.guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
  // The entry holds its content as blocks of its own, outside the stories of the document.
  bb.blocks.push_back(Block::shared(Paragraph::from_text("Yours, Ada", {})));
  d.glossary.push_back(bb);
  std::string bytes;
  const Document first = round(d, &bytes);
  ASSERT_EQ(first.glossary.size(), 1u);
  EXPECT_EQ(first.glossary[0].name, "Signature");
  EXPECT_EQ(first.glossary[0].category, "Letters");
  EXPECT_EQ(first.glossary[0].gallery, "autoText");
  EXPECT_EQ(first.glossary[0].types, (std::vector<std::string>{"normal", "speller"}));
  const auto names = test::entry_names(test::zip_entries_in_order(bytes));
  // The glossary is written as a part of its own with its own styles part.
  EXPECT_NE(std::find(names.begin(), names.end(), "word/glossary1.xml"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "word/glossaryStyles1.xml"), names.end());
  // Read back unchanged, the kept glossary is written once, not twice.
  std::string again;
  const Document second = round(first, &again);
  EXPECT_EQ(second.glossary.size(), 1u);
  std::size_t glossaries = 0;
  // Counts the parts with "glossary" in their name that are neither styles nor relationships. A
  // kept original copied next to the newly written one would make two.
  for (const auto& n : test::entry_names(test::zip_entries_in_order(again))) glossaries += n.find("glossary") != std::string::npos && n.ends_with(".xml") && n.find("Styles") == std::string::npos && n.find("_rels") == std::string::npos;
  EXPECT_EQ(glossaries, 1u);
}

TEST(DocxWriterModel, BlockControlsStayAroundTheirParagraphs) {
  Document d = with_text("one\ntwo\nthree");
  ContentControl cc;
  cc.block = true;
  cc.tag = "wrapped";
  // The two marks go into different paragraphs, so neither shifts the other's offset.
  ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(1, 3), InlineObject::ControlEnd{}, {}).has_value());
  ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, 0), InlineObject::ControlStart{Boxed<ContentControl>::make(cc)}, {}).has_value());
  std::string bytes;
  const Document first = round(d, &bytes);
  const std::string xml = test::entry(test::zip_entries_in_order(bytes), "word/document.xml") ? *test::entry(test::zip_entries_in_order(bytes), "word/document.xml") : "";
  // The control opens directly in the body, ahead of the first paragraph.
  EXPECT_NE(xml.find("<w:body><w:sdt>"), std::string::npos);
  ASSERT_GE(first.body.size(), 2u);
  const auto* start = first.body[0]->para()->objects.front().as<InlineObject::ControlStart>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->control->block);
  EXPECT_EQ(start->control->tag, "wrapped");
  // The end mark is the last object of the second paragraph, so "three" stays outside the control.
  EXPECT_TRUE(first.body[1]->para()->objects.back().is<InlineObject::ControlEnd>());
}

// Where a control's markers stand decides how it is written: around whole
// paragraphs when it spans them, inside its paragraph when text precedes
// it there; read back, each holds what it held.
TEST(DocxWriterModel, ControlsSpanningParagraphsAreWrittenAroundThem) {
  struct Case {
    const char* name;
    bool block;
    std::uint64_t start;  // offset of the start marker in "one"
    const char* body_start;
  };
  // The block flag does not decide: the first case is written around its paragraphs without it,
  // and the last stays inside its paragraph in spite of it. What counts is where the two marks
  // stand.
  const Case cases[] = {
      {"two paragraphs, not marked as a block", false, 0, "<w:body><w:sdt>"},
      {"two paragraphs, from inside the first", true, 2, "<w:body><w:sdt>"},
      {"one paragraph after text", true, 2, "<w:body><w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = with_text("one\ntwo");
    ContentControl cc;
    cc.block = c.block;
    cc.tag = "t";
    // Taken from the first word of the case's name, so renaming a case can change what it builds.
    const bool one_paragraph = std::string_view(c.name).starts_with("one");
    // The end is placed before the start. In the one-paragraph case both are in "one", at 3 and 2,
    // and the other order would move the end's offset.
    ASSERT_TRUE(d.insert_object(one_paragraph ? Pos::body_start_of_block(0, 3) : Pos::body_start_of_block(1, 3),
                                InlineObject::ControlEnd{}, {}).has_value());
    ASSERT_TRUE(d.insert_object(Pos::body_start_of_block(0, c.start), InlineObject::ControlStart{Boxed<ContentControl>::make(cc)}, {}).has_value());
    std::string bytes;
    const Document back = round(d, &bytes);
    const auto entries = test::zip_entries_in_order(bytes);
    const auto xml = test::entry(entries, "word/document.xml");
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find(c.body_start), std::string::npos) << *xml;
    ASSERT_EQ(back.body.size(), 2u);
    EXPECT_EQ(count_kind(back, InlineObject::Kind::ControlStart), 1u);
    EXPECT_EQ(count_kind(back, InlineObject::Kind::ControlEnd), 1u);
    const Paragraph& closing = *back.body[one_paragraph ? 0 : 1]->para();
    // In the paragraph that closes the control the end mark must still come last, or the control
    // would hold less than it did.
    EXPECT_TRUE(closing.objects.back().is<InlineObject::ControlEnd>()) << json_of(back);
  }
}

TEST(DocxWriterModel, KeptSettingsSurviveTheMerge) {
  Document d = with_text("x");
  // The kept part has a zoom and revision ids, which must be carried over, and change tracking
  // switched on, which the document's own setting contradicts.
  const std::string kept =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<w:zoom w:percent=\"120\"/><w:trackRevisions/><w:rsids><w:rsidRoot w:val=\"00A1B2C3\"/></w:rsids></w:settings>";
  d.passthrough["pennavelo:settings.orig"] = std::make_shared<const std::vector<std::uint8_t>>(kept.begin(), kept.end());
  d.settings.track_changes = false;
  const std::string settings = written_part(d, "word/settings.xml");
  EXPECT_NE(settings.find("<w:rsidRoot w:val=\"00A1B2C3\"/>"), std::string::npos) << settings;
  EXPECT_NE(settings.find("<w:zoom w:percent=\"120\"/>"), std::string::npos) << settings;
  // The model wins over the kept markup: with track_changes off, the kept element is taken out and
  // not just left alone.
  EXPECT_EQ(settings.find("w:trackRevisions"), std::string::npos) << settings;
  EXPECT_EQ(test::xml_fault(settings), "");
}

TEST(DocxWriterModel, UnmodelledPartsAreCopiedWithTheirRelationships) {
  Document d = with_text("x");
  auto text = [](std::string_view s) { return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end()); };
  d.passthrough["word/people.xml"] = text("<people/>");
  d.passthrough["word/media/photo.png"] = text("PNG");
  // A root line gives a relationship type of the main document and the part it leads to.
  d.passthrough["pennavelo:unmodelled.roots"] = text("D\thttp://schemas.microsoft.com/office/2011/relationships/people\tword/people.xml\n");
  // The P lines give a part and its content type. The R line gives a relationship of the people
  // part: its id, its type and its target.
  d.passthrough["pennavelo:embedded.parts"] = text(
      "P\tword/media/photo.png\timage/png\nP\tword/people.xml\tapplication/vnd.ms-word.people+xml\n"
      "R\tword/people.xml\trId9\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/image\tword/media/photo.png\tI\n");
  std::string bytes;
  (void)round(d, &bytes);
  const auto entries = test::zip_entries_in_order(bytes);
  ASSERT_NE(test::entry(entries, "word/people.xml"), nullptr);
  ASSERT_NE(test::entry(entries, "word/_rels/people.xml.rels"), nullptr);
  // The id must stay as it was, because the part is copied unchanged and its markup may refer to
  // it.
  EXPECT_NE(test::entry(entries, "word/_rels/people.xml.rels")->find("Id=\"rId9\""), std::string::npos);
  // Targets are written relative to the folder of the part that owns them, so word/media/photo.png
  // becomes media/photo.png.
  EXPECT_NE(test::entry(entries, "word/_rels/people.xml.rels")->find("Target=\"media/photo.png\""), std::string::npos);
  EXPECT_NE(test::entry(entries, "word/_rels/document.xml.rels")->find("Target=\"people.xml\""), std::string::npos);
  EXPECT_NE(test::entry(entries, "[Content_Types].xml")->find("application/vnd.ms-word.people+xml"), std::string::npos);
}

TEST(DocxWriterModel, RunsAreWrittenInPiecesOfOneDirection) {
  // One run: Latin letters and a space, then Hebrew.
  Document d = with_text("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  const std::string xml = written_part(d);
  // The Latin piece keeps its blank and has no run properties. The Hebrew piece gets the
  // right-to-left mark and a language.
  EXPECT_NE(xml.find("<w:r><w:t xml:space=\"preserve\">abc </w:t></w:r>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<w:rtl/><w:lang w:bidi=\"he-IL\"/></w:rPr><w:t xml:space=\"preserve\">\xD7\xA9"), std::string::npos) << xml;
  const Document back = round(d);
  const Paragraph& p = *back.body.at(0)->para();
  // The split remains after reading: one run of 4 bytes, "abc ", and one for the Hebrew letters.
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 4u);
  EXPECT_FALSE(p.runs[0].props->rtl);
  EXPECT_EQ(p.runs[1].props->rtl, true);
  EXPECT_EQ(p.runs[1].props->lang_bidi, "he-IL");
  // The model itself is not changed by a write.
  EXPECT_EQ(d.body.at(0)->para()->runs.size(), 1u);
  // A run whose direction is fixed is written whole.
  Block::make_mut(d.body[0]).para()->runs[0].props.mut().rtl = false;
  // With the direction set on the run itself, no Hebrew piece is split off and no language is
  // added.
  EXPECT_EQ(written_part(d).find("he-IL"), std::string::npos);
}

TEST(DocxWriterModel, TheMathSettingsAreWrittenAfterTheCompatibilityBlock) {
  struct Case {
    MathProps props;
    std::string xml;
  };
  // The indent goes from points to twentieths of a point: 36 gives 720. 2000 would give 40000 and
  // is held at 31680. With wrapRight set, that element is written in place of the indent.
  const Case cases[] = {
      {{BrkBin::after, BrkBinSub::plusMinus, 36, false},
       "</w:compat><m:mathPr><m:brkBin m:val=\"after\"/><m:brkBinSub m:val=\"+-\"/><m:wrapIndent m:val=\"720\"/>"
       "</m:mathPr></w:settings>"},
      {{BrkBin::repeat, BrkBinSub::minusPlus, 36, true},
       "<m:brkBin m:val=\"repeat\"/><m:brkBinSub m:val=\"-+\"/><m:wrapRight/></m:mathPr>"},
      {{BrkBin::before, BrkBinSub::minusMinus, 2000, false}, "<m:wrapIndent m:val=\"31680\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Document d = with_text("x");
    d.settings.math = c.props;
    const std::string settings = written_part(d, "word/settings.xml");
    EXPECT_NE(settings.find(c.xml), std::string::npos) << settings;
    EXPECT_EQ(test::xml_fault(settings), "");
    const Document back = round(d);
    ASSERT_TRUE(back.settings.math);
    // The indent itself is not compared, since it is capped in one case and not written in
    // another.
    EXPECT_EQ(back.settings.math->brkBin, c.props.brkBin);
    EXPECT_EQ(back.settings.math->brkBinSub, c.props.brkBinSub);
    EXPECT_EQ(back.settings.math->wrapRight, c.props.wrapRight);
  }
  // A document without math settings writes none.
  EXPECT_EQ(written_part(with_text("x"), "word/settings.xml").find("m:mathPr"), std::string::npos);
}

}  // namespace
}  // namespace tavix
