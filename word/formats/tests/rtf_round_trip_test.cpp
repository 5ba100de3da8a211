// Documents written as RTF and read back keep their paragraphs, run
// formats, lists, tables, pictures and tracked changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "word/formats/entry_points.h"
#include "word/formats/formats.h"
#include "word/formats/flow_convert.h"
#include "word/formats/rtf/rtf_picture.h"
#include "word/formats/rtf/rtf_reader.h"
#include "word/formats/rtf/rtf_writer.h"
#include "word/formats/tests/notes_support.h"
#include "word/formats/tests/rtf_test_support.h"

namespace tavix::formats {
namespace {

// The bytes are copied into a new vector on each call, so sample() can try the conversion on one
// copy and give another to the picture.
std::vector<std::uint8_t> gif_picture() {
  // A 1 x 1 GIF with a two-colour palette.
  static const std::uint8_t gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                     0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                     0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  return {std::begin(gif), std::end(gif)};
}

// Builds the document that both the round trip and the entry point test write. Its block order is
// fixed, because DocumentThroughRtfAndBack finds blocks by number: 0 heading, 1 mixed runs, 2 to 5
// list items, 6 table, 7 picture, 8 tracked changes, 9 closing paragraph. A block put in the
// middle shifts the later numbers there.
FlowDocument sample() {
  FlowDocument flow;
  flow.title = "Relazione";
  flow.author = "Anna";
  FlowParagraph heading = text_paragraph("Capitolo");
  heading.kind = FlowParagraphKind::Heading;
  heading.heading_level = 2;
  flow.blocks.push_back(heading);
  FlowParagraph mixed;
  FlowFormat bold;
  bold.bold = true;
  FlowFormat red;
  red.italic = true;
  red.color = Rgb{200, 0, 0};
  red.size = 14;
  FlowFormat link;
  link.link = "https://example.com/a";
  // Neighbouring pieces differ in format, so they stay separate inlines and the test can look for
  // bold at 1, red at 2 and the link at 3.
  FlowParagraph::push_text(mixed.inlines, "plain ", {});
  FlowParagraph::push_text(mixed.inlines, "bold", bold);
  FlowParagraph::push_text(mixed.inlines, " red", red);
  FlowParagraph::push_text(mixed.inlines, " link", link);
  FlowParagraph::push_text(mixed.inlines, " \u00E8\u20AC", {});
  mixed.align = Align::Center;
  flow.blocks.push_back(mixed);
  // The levels go down and come back up, so the third item has to return to the outer ordered list
  // after the nested one.
  for (std::uint8_t level : {0, 1, 0}) {
    FlowParagraph item = text_paragraph(level == 0 ? "top" : "inner");
    item.list = FlowList{1, level, true};
    flow.blocks.push_back(item);
  }
  FlowParagraph bullet = text_paragraph("bullet");
  // The first value is the same as for the numbered items above, so the ordered flag alone tells
  // the bullet apart from them.
  bullet.list = FlowList{1, 0, false};
  flow.blocks.push_back(bullet);
  FlowTable table;
  FlowCell a, b, c;
  a.blocks.push_back(text_paragraph("a"));
  a.colspan = 2;
  b.blocks.push_back(text_paragraph("b"));
  c.blocks.push_back(text_paragraph("c"));
  c.shading = Rgb{0, 128, 0};
  FlowCell d;
  d.blocks.push_back(text_paragraph("d"));
  // The rows are uneven on purpose: one cell spanning two columns, two plain cells, then a cell
  // followed by one without blocks. That last cell must still come back as a cell.
  table.rows = {{a}, {b, c}, {d, FlowCell{}}};
  flow.blocks.push_back(table);
  FlowParagraph pictures;
  auto png = picture_as_png(gif_picture());
  // Shows that the GIF can be converted before RTF is involved. ASSERT_TRUE can't be used here,
  // because it returns without a value and this function has to return a document.
  EXPECT_TRUE(png);
  FlowPicture gif;
  gif.format = "gif";
  gif.data = std::make_shared<const std::vector<std::uint8_t>>(gif_picture());
  // The display size is set apart from the 1 x 1 pixels, so a reader that took the size from the
  // picture data would fail the width check.
  gif.width = 30;
  gif.height = 30;
  pictures.inlines.push_back(gif);
  flow.blocks.push_back(pictures);
  FlowParagraph tracked;
  FlowFormat inserted;
  inserted.insertion = FlowRevision{"Bob", "2024-03-07T10:30:00Z", std::nullopt};
  FlowFormat deleted;
  deleted.deletion = FlowRevision{"Carla", "2024-03-08T09:00:00Z", std::nullopt};
  // The run is bold now and was italic before. As the two formats share neither property, handing
  // back the current format as the earlier one would be noticed.
  FlowFormat changed;
  changed.bold = true;
  changed.format_change = std::make_unique<FlowFormatChange>();
  changed.format_change->revision = FlowRevision{"Bob", "", std::nullopt};
  changed.format_change->earlier.italic = true;
  FlowParagraph::push_text(tracked.inlines, "new", inserted);
  FlowParagraph::push_text(tracked.inlines, "old", deleted);
  FlowParagraph::push_text(tracked.inlines, "changed", changed);
  tracked.mark_insert = FlowRevision{"Bob", "2024-03-07T10:30:00Z", std::nullopt};
  flow.blocks.push_back(tracked);
  flow.blocks.push_back(text_paragraph("end"));
  return flow;
}

// The block at i must be a paragraph, since the pointer is dereferenced unchecked; the table at 6
// is fetched through table() instead. An index past the end throws from at(). The reference is
// valid as long as flow is.
const FlowParagraph& paragraph_at(const FlowDocument& flow, std::size_t i) { return *flow.blocks.at(i).paragraph(); }

TEST(RtfRoundTrip, DocumentThroughRtfAndBack) {
  const word::Document original = document_from_flow_default(sample());
  const std::string rtf = write_rtf(original);
  auto read = read_rtf(rtf);
  ASSERT_TRUE(read) << read.error();
  const FlowDocument back = flow_from_document(*read, true);
  EXPECT_EQ(back.title, "Relazione");
  EXPECT_EQ(back.author, "Anna");
  // Stops the test before the fixed indexes up to 9 are used. It is a lower bound, so further
  // blocks at the end are accepted.
  ASSERT_GE(back.blocks.size(), 10u) << rtf;

  const FlowParagraph& heading = paragraph_at(back, 0);
  EXPECT_EQ(heading.kind, FlowParagraphKind::Heading);
  EXPECT_EQ(heading.heading_level, 2);
  EXPECT_EQ(FlowParagraph::plain_text(heading.inlines), "Capitolo");

  const FlowParagraph& mixed = paragraph_at(back, 1);
  EXPECT_EQ(FlowParagraph::plain_text(mixed.inlines), "plain bold red link \u00E8\u20AC");
  EXPECT_EQ(mixed.align, Align::Center);
  ASSERT_GE(mixed.inlines.size(), 4u);
  EXPECT_TRUE(std::get<FlowText>(mixed.inlines[1]).format.bold);
  const FlowFormat& r = std::get<FlowText>(mixed.inlines[2]).format;
  EXPECT_TRUE(r.italic);
  EXPECT_EQ(r.color, (Rgb{200, 0, 0}));
  // An exact comparison works because RTF counts sizes in half points: 14 is written as 28 and
  // halves back without rounding.
  EXPECT_EQ(r.size, 14.0f);
  EXPECT_EQ(std::get<FlowText>(mixed.inlines[3]).format.link, "https://example.com/a");

  std::vector<std::optional<FlowList>> lists;
  for (std::size_t i = 2; i < 6; ++i) lists.push_back(paragraph_at(back, i).list);
  // The lists are gathered as optionals so that a paragraph that lost its list fails here, before
  // the checks below dereference it.
  ASSERT_TRUE(lists[0] && lists[1] && lists[2] && lists[3]);
  EXPECT_TRUE(lists[0]->ordered);
  EXPECT_EQ(lists[1]->level, 1);
  EXPECT_TRUE(lists[2]->ordered);
  EXPECT_FALSE(lists[3]->ordered);

  const FlowTable* table = back.blocks.at(6).table();
  ASSERT_NE(table, nullptr) << rtf;
  ASSERT_EQ(table->rows.size(), 3u);
  EXPECT_EQ(effective_colspan(table->rows[0][0].colspan), 2u);
  EXPECT_EQ(flow_blocks_plain_text(table->rows[1][1].blocks), "c");
  EXPECT_EQ(table->rows[1][1].shading, (Rgb{0, 128, 0}));
  ASSERT_EQ(table->rows[2].size(), 2u);

  const FlowParagraph& pictures = paragraph_at(back, 7);
  ASSERT_EQ(pictures.inlines.size(), 1u);
  const auto& pic = std::get<FlowPicture>(pictures.inlines[0]);
  EXPECT_EQ(pic.format, "png");  // GIF pictures are converted
  // The width travels as a whole number of twentieths, 30 as 600, and is divided again on reading,
  // hence the float comparison.
  EXPECT_FLOAT_EQ(pic.width, 30.0f);

  const FlowParagraph& tracked = paragraph_at(back, 8);
  ASSERT_EQ(tracked.inlines.size(), 3u);
  const FlowFormat& ins = std::get<FlowText>(tracked.inlines[0]).format;
  ASSERT_TRUE(ins.insertion);
  EXPECT_EQ(ins.insertion->author, "Bob");
  EXPECT_EQ(ins.insertion->date, "2024-03-07T10:30:00Z");
  const FlowFormat& del = std::get<FlowText>(tracked.inlines[1]).format;
  ASSERT_TRUE(del.deletion);
  EXPECT_EQ(del.deletion->author, "Carla");
  const FlowFormat& chg = std::get<FlowText>(tracked.inlines[2]).format;
  ASSERT_TRUE(chg.format_change);
  EXPECT_TRUE(chg.bold);
  EXPECT_TRUE(chg.format_change->earlier.italic);
  // The writer puts \b0 into the \oldcprops group for this run. Without it the earlier format
  // would take over the run's present bold.
  EXPECT_FALSE(chg.format_change->earlier.bold);
  ASSERT_TRUE(tracked.mark_insert);
  EXPECT_EQ(tracked.mark_insert->author, "Bob");

  EXPECT_EQ(FlowParagraph::plain_text(paragraph_at(back, 9).inlines), "end");
  // Written again, the text is the same.
  EXPECT_EQ(write_rtf(*read), rtf);
}

TEST(RtfRoundTrip, SectionsAndHeadersSurvive) {
  // The text is read, written and read again, so the checks below judge the writer's output and
  // not the handwritten input. One \sect parts a portrait section from a landscape one with two
  // columns.
  auto read = read_rtf(
      "{\\rtf1\\paperw11906\\paperh16838{\\header Intestazione} one\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906"
      "\\cols2 two\\par}");
  ASSERT_TRUE(read) << read.error();
  const std::string rtf = write_rtf(*read);
  auto again = read_rtf(rtf);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->last_section.landscape);
  EXPECT_EQ(again->last_section.columns.count, 2u);
  const auto breaks = again->section_breaks();
  ASSERT_EQ(breaks.size(), 2u);
  // The second section's landscape setting must not leak back into the first, which ended before
  // it was read.
  EXPECT_FALSE(breaks[0].props.landscape);
}

TEST(RtfRoundTrip, TheEntryPointsTakeRtf) {
  const word::Document doc = document_from_flow_default(sample());
  // The extension is accepted with a dot and in capitals here, and bare in lower case below.
  auto written = export_by_extension(".RTF", doc, false);
  ASSERT_TRUE(written && *written);
  EXPECT_TRUE((*written)->starts_with("{\\rtf1"));
  auto read = import_by_extension("rtf", **written);
  ASSERT_TRUE(read && *read);
  // The result has two layers. The outer one is set because the extension is taken, and the inner
  // one holds the error because the content doesn't start as RTF.
  auto refused = import_by_extension_with_section("rtf", "not rtf", SectionProps{});
  ASSERT_TRUE(refused);
  ASSERT_FALSE(*refused);
  EXPECT_EQ(refused->error(), kRtfNotRtf);
}


TEST(RtfRoundTrip, NotesAndCommentsOfTheWordFixture) {
  const word::Document doc = writer_features_document();
  const std::vector<std::string> want = notes_and_comments(doc);
  // Pinning the fixture's notes first keeps the later comparison from passing on two empty lists.
  ASSERT_EQ(want, (std::vector<std::string>{"footnote: \tFootnote body.", "endnote: \tEndnote body.",
                                            "comment Carla 2024-01-04T10:00:00Z: A remark."}));
  const std::string rtf = write_rtf(doc);
  auto back = read_rtf(rtf);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(notes_and_comments(*back), want);
  // The notes' own marks open their texts again, and a second pass writes the same.
  EXPECT_EQ(write_rtf(*back), rtf);
}

TEST(RtfReader, NotesAndAnnotations) {
  struct Case {
    const char* rtf;
    // One string for each note or comment found, in document order. A comment on a range adds a
    // "start" entry with its author; a point comment has none.
    std::vector<std::string> want;
  };
  // The \atndate value packs a date as rtf_dttm does: 129457056 is 123 * 1048576 + 7 * 65536 + 11
  // * 2048 + 14 * 64 + 32, which gives 1900 + 123, month 7, day 11, 14:32. Its weekday bits are
  // zero and the date is still read.
  const Case cases[] = {
      {"{\\rtf1 Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Under the line.} after.\\par}",
       {"footnote:  Under the line."}},
      {"{\\rtf1 Text{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} One\\par Two}\\par}",
       {"endnote:  One\nTwo"}},
      // A range between its start and the annotation, with author and date.
      {"{\\rtf1 {\\*\\atrfstart 7}marked{\\*\\atrfend 7}{\\*\\atnid AB}{\\*\\atnauthor Anna}\\chatn"
       "{\\*\\annotation{\\*\\atnref 7}{\\*\\atndate 129457056}\\pard\\plain A note.}\\par}",
       {"start Anna", "comment Anna 2023-07-11T14:32:00Z: A note."}},
      // A point annotation, and a start no annotation answers (dropped).
      {"{\\rtf1 {\\*\\atrfstart 9}x{\\*\\atnauthor B}\\chatn{\\*\\annotation Point.}\\par}", {"comment B : Point."}},
      // A footnote inside a footnote, or in a header, is skipped.
      {"{\\rtf1 {\\header{\\footnote lost}}a{\\footnote outer{\\footnote inner} end}\\par}", {"footnote: outer end"}},
      // A footnote in a table cell.
      {"{\\rtf1 \\trowd\\cellx2000\\pard\\intbl cell{\\footnote in cell}\\cell\\row\\pard after\\par}",
       {"footnote: in cell"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    auto doc = read_rtf(c.rtf);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(notes_and_comments(*doc), c.want);
  }
  // The footnote's paragraph is not the body's: the text after it stays in the body.
  auto doc = read_rtf("{\\rtf1 Before{\\footnote\\pard\\plain\\s1 Note} after.\\par}");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(without_object_marks(doc->story_text(word::StoryRef::body())), "Before after.");
}

}  // namespace
}  // namespace tavix::formats
