/*
 * Feeds small XML fragments to the readers of table, row and cell properties, compares the
 * resulting fields, then compares the exact markup the writers produce. Lengths are held in points
 * and written in twentieths, so 7200 is 360 points; percentages are written in fiftieths, so 2500
 * is 50%. Helpers wrap the child markup in its parent element, which lets a case list just the
 * children that matter. Where a record goes out and back in, the result must equal the start, so a
 * rule changed in a reader usually needs the same change in its writer.
 */
#include "word/docx/detail/wml/table_props_xml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/wml/row_cell_props_xml.h"
#include "word/docx/tests/element_xml_fixture.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::TableProps;

TableProps read(const std::string& children) { return read_tbl_pr({}, parse_fragment("<w:tblPr>" + children + "</w:tblPr>")); }

// Gives the children alone, with no w:tblPr around them, which is why the round trips below name
// that element again when they call test::reparse.
std::string write_children(const TableProps& p) {
  std::string out;
  write_tbl_pr_children(out, p);
  return out;
}

// The children other than the look, which every table writes.
std::string without_look(std::string xml) {
  const auto at = xml.find("<w:tblLook");
  if (at == std::string::npos) return xml;
  // The erased length runs through the closing "/>": with the look at 10 and its "/>" at 40, 32
  // characters go. This relies on the look being written as a self-closed element.
  return xml.erase(at, xml.find("/>", at) + 2 - at);
}

TEST(TablePropsXml, Widths) {
  // The width is in points and pct in percent; an empty optional means the reader must leave that
  // field unset.
  struct Case {
    std::string xml;
    std::optional<float> width, pct;
    std::string written;
  };
  // 100000 fiftieths would be 2000%, so it is capped at 1000% and written as 50000. An auto type
  // discards its number, and a negative width counts as none; both are written as auto. In the
  // last case each w:tblW fills its own field, and the writer then prefers the percentage: 25
  // times 50 is 1250.
  const Case cases[] = {
      {"<w:tblW w:type=\"pct\" w:w=\"2500\"/>", std::nullopt, 50.0f, "<w:tblW w:w=\"2500\" w:type=\"pct\"/>"},
      {"<w:tblW w:type=\"pct\" w:w=\"50%\"/>", std::nullopt, 50.0f, "<w:tblW w:w=\"2500\" w:type=\"pct\"/>"},
      {"<w:tblW w:type=\"pct\" w:w=\"100000\"/>", std::nullopt, 1000.0f, "<w:tblW w:w=\"50000\" w:type=\"pct\"/>"},
      {"<w:tblW w:type=\"auto\" w:w=\"5000\"/>", std::nullopt, std::nullopt, "<w:tblW w:w=\"0\" w:type=\"auto\"/>"},
      {"", std::nullopt, std::nullopt, "<w:tblW w:w=\"0\" w:type=\"auto\"/>"},
      {"<w:tblW w:w=\"7200\"/>", 360.0f, std::nullopt, "<w:tblW w:w=\"7200\" w:type=\"dxa\"/>"},
      {"<w:tblW w:w=\"-100\"/>", std::nullopt, std::nullopt, "<w:tblW w:w=\"0\" w:type=\"auto\"/>"},
      {"<w:tblW w:w=\"7200\"/><w:tblW w:type=\"pct\" w:w=\"25%\"/>", 360.0f, 25.0f, "<w:tblW w:w=\"1250\" w:type=\"pct\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const TableProps p = read(c.xml);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.width_pct, c.pct);
    EXPECT_EQ(without_look(write_children(p)), c.written);
  }
}

TEST(TablePropsXml, Looks) {
  struct Case {
    std::string xml;
    word::TableLook look;  // header, total, banded rows, first col, last col, banded cols
  };
  // The value is a hexadecimal mask whose two banding bits are negative. 04A0 is 0400 (no column
  // bands), 0080 (first column) and 0020 (first row), so row bands stay on. An unreadable or
  // absent value falls back to that same look. Separate attributes then override single bits: 0600
  // turns both bandings off, and noVBand="false" turns the column bands back on.
  const Case cases[] = {
      {"<w:tblLook w:val=\"04A0\"/>", {true, false, true, true, false, false}},
      {"<w:tblLook w:val=\"0000\" w:noHBand=\"1\"/>", {false, false, false, false, false, true}},
      {"<w:tblLook w:val=\"zz\"/>", {true, false, true, true, false, false}},
      {"<w:tblLook w:firstRow=\"1\" w:noVBand=\"0\"/>", {true, false, true, true, false, true}},
      {"<w:tblLook w:val=\"+1e0\" w:lastRow=\"True\"/>", {true, true, true, true, true, true}},
      {"<w:tblLook w:val=\"0600\" w:lastRow=\"off\" w:noVBand=\"false\"/>", {false, false, false, false, false, true}},
      {"", {true, false, true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(read(c.xml).look, c.look);
  }
  TableProps none = default_table_props();
  // A look with every flag off is still not 0000: the two negative banding bits must be set, which
  // gives 0600.
  none.look = {};
  EXPECT_NE(write_children(none).find("<w:tblLook w:val=\"0600\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" "
                                      "w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/>"),
            std::string::npos);
  // Reuses the expected looks as input, so each of them must survive writing and reading
  // unchanged.
  for (const Case& c : cases) {
    TableProps p = default_table_props();
    p.look = c.look;
    EXPECT_EQ(read_tbl_pr({}, test::reparse("w:tblPr", write_children(p))).look, c.look);
  }
}

TEST(TablePropsXml, FloatingPosition) {
  // The overlap setting is stored inside the floating position, so w:tblOverlap has no effect when
  // it comes before w:tblpPr. The record keeps the default, which allows overlap.
  const TableProps before = read("<w:tblOverlap w:val=\"never\"/><w:tblpPr w:tblpX=\"10\"/>");
  ASSERT_TRUE(before.float_);
  EXPECT_TRUE(before.float_->overlap);
  const TableProps after = read("<w:tblpPr w:tblpX=\"10\"/><w:tblOverlap w:val=\"never\"/>");
  EXPECT_FALSE(after.float_->overlap);
  // The writer must put w:tblpPr first and w:tblOverlap right after it; in the opposite order the
  // reader would lose the setting, as shown above.
  EXPECT_TRUE(without_look(write_children(after)).starts_with("<w:tblpPr "));
  EXPECT_NE(write_children(after).find("/><w:tblOverlap w:val=\"never\"/>"), std::string::npos);

  // -200 twentieths is -10 points. The distance 40000 would be 2000 points and is capped at 1584,
  // written as 31680. "inline" gives no vertical alignment, and the missing anchors become column
  // and paragraph, both written as "text".
  const TableProps p = read("<w:tblpPr w:tblpX=\"-200\" w:tblpYSpec=\"inline\" w:leftFromText=\"40000\"/>");
  const word::TableFloat& f = *p.float_;
  EXPECT_EQ(f.x, -10.0f);
  EXPECT_EQ(f.h_rel, word::RelativeFrom::Column);
  EXPECT_EQ(f.v_rel, word::RelativeFrom::Paragraph);
  EXPECT_FALSE(f.v_align);
  EXPECT_EQ(f.dist[0], 1584.0f);
  EXPECT_EQ(without_look(write_children(p)),
            "<w:tblpPr w:leftFromText=\"31680\" w:rightFromText=\"0\" w:topFromText=\"0\" w:bottomFromText=\"0\" "
            "w:vertAnchor=\"text\" w:horzAnchor=\"text\" w:tblpX=\"-200\" w:tblpY=\"0\"/>"
            "<w:tblW w:w=\"0\" w:type=\"auto\"/>");

  // An alignment takes the place of the offset: in the output w:tblpXSpec directly follows the
  // anchors, with no w:tblpX="99" between them. "bottom" is held as End and written as "bottom"
  // again.
  const TableProps spec = read(
      "<w:tblpPr w:horzAnchor=\"page\" w:vertAnchor=\"margin\" w:tblpXSpec=\"outside\" w:tblpYSpec=\"bottom\" "
      "w:tblpX=\"99\"/>");
  EXPECT_EQ(spec.float_->h_align, word::FloatAlign::Outside);
  EXPECT_EQ(spec.float_->v_align, word::FloatAlign::End);
  EXPECT_EQ(read_tbl_pr({}, test::reparse("w:tblPr", write_children(spec))).float_->h_align, word::FloatAlign::Outside);
  EXPECT_NE(write_children(spec).find("w:vertAnchor=\"margin\" w:horzAnchor=\"page\" w:tblpXSpec=\"outside\" "
                                      "w:tblpYSpec=\"bottom\""),
            std::string::npos);
}

TEST(TablePropsXml, MarginsAlignmentCaptions) {
  // The "nil" type does not stop the number from counting: 108 twentieths is 5.4 points. Sides are
  // ordered top, left, bottom, right; w:start fills the left one, and sides not named become 0 and
  // are written out as such.
  const TableProps m = read("<w:tblCellMar><w:start w:w=\"108\" w:type=\"nil\"/></w:tblCellMar>");
  EXPECT_EQ(m.cell_margins, (std::array<float, 4>{0, 5.4f, 0, 0}));
  EXPECT_EQ(without_look(write_children(m)),
            "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" "
            "w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>");
  // Unlike the table record, read_margins leaves a side empty when it is absent or unreadable, as
  // with the top value "x". The left side keeps 20 twentieths, 1 point, although w:start follows
  // with 40, and 99999 is capped at 1584 points.
  const MarginSides sides = read_margins(parse_fragment(
      "<w:tcMar><w:left w:w=\"20\"/><w:start w:w=\"40\"/><w:end w:w=\"99999\"/><w:top w:w=\"x\"/></w:tcMar>"));
  EXPECT_EQ(sides, (MarginSides{std::nullopt, 1.0f, std::nullopt, 1584.0f}));

  EXPECT_EQ(without_look(write_children(read("<w:jc w:val=\"both\"/>"))), "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>");
  const std::string long_caption(12000, 'c');
  EXPECT_EQ(read("<w:tblCaption w:val=\"" + long_caption + "\"/>").caption->size(), 10000u);
  // The cut never splits a character: 9999 single bytes plus one two-byte letter make 10001 bytes,
  // and the second such letter is dropped.
  EXPECT_EQ(read("<w:tblCaption w:val=\"" + std::string(9999, 'c') + "\u00e8\u00e8\"/>").caption->size(), 10001u);
}

TEST(TablePropsXml, FullRecordRoundTripsWithChange) {
  TableProps p = default_table_props();
  p.style = "Grid";
  p.width = 400;
  p.align = word::Align::Center;
  p.indent = -5;
  p.borders = word::Borders{};
  p.borders->inside_v = word::Border{};
  p.cell_margins = std::array<float, 4>{1, 2, 3, 4};
  p.fixed = true;
  p.shading = word::Color::of({9, 9, 9});
  p.caption = "C";
  p.description = "D";
  // The vertical alignment stands for the offset, so the offset reads back as 0.
  p.float_ = word::TableFloat{word::RelativeFrom::Page, word::RelativeFrom::Margin, 3, 0, std::nullopt,
                              word::FloatAlign::Center, {1, 2, 3, 4}, false};
  p.bidi_visual = true;
  EXPECT_EQ(read_tbl_pr({}, test::reparse("w:tblPr", write_children(p))), p);

  TableProps old = default_table_props();
  old.align = word::Align::Right;
  // The change record holds the earlier properties in full, boxed because the type would otherwise
  // contain itself.
  p.fmt_change = word::Boxed<word::PropChange<TableProps>>::make(word::PropChange<TableProps>{1, old});
  std::string out;
  // Without change attributes the writer leaves the stored change out, so having fmt_change set is
  // not enough to get w:tblPrChange.
  write_tbl_pr(out, p);
  EXPECT_EQ(out.find("w:tblPrChange"), std::string::npos);
  const XmlAttrs change{{"w:id", "3"}, {"w:author", "Ann"}, {"w:date", "2026-01-01T00:00:00Z"}};
  out.clear();
  write_tbl_pr(out, p, &change);
  const XmlElement back = parse_fragment(out);
  const XmlElement* ch = back.child("w:tblPrChange");
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->attr("w:author"), "Ann");
  // Comparing the addresses of the names proves that the change is the very last child, not just
  // an equal element elsewhere.
  EXPECT_EQ(&back.children.back().element()->name, &ch->name);
  EXPECT_EQ(read_tbl_pr({}, *ch->child("w:tblPr")), old);
}

// Row-level exceptions carry fewer properties than a table: style and caption are dropped, and
// neither the automatic width nor the look is filled in. The enclosing element is written even
// when nothing is left inside it.
TEST(TablePropsXml, ExceptionsWriteTheirSubset) {
  TableProps ex = default_table_props();
  ex.style = "X";
  ex.caption = "C";
  std::string out;
  write_tbl_pr_ex(out, ex);
  EXPECT_EQ(out, "<w:tblPrEx></w:tblPrEx>");
  ex.width_pct = 50;
  ex.fixed = true;
  out.clear();
  write_tbl_pr_ex(out, ex);
  EXPECT_EQ(out, "<w:tblPrEx><w:tblW w:w=\"2500\" w:type=\"pct\"/><w:tblLayout w:type=\"fixed\"/></w:tblPrEx>");
}

word::RowProps read_row(const std::string& children) { return read_tr_pr(parse_fragment("<w:trPr>" + children + "</w:trPr>")); }

std::string write_row(const word::RowProps& p) {
  std::string out;
  write_row_props(out, p);
  return out;
}

TEST(RowPropsXml, ReadAndWrite) {
  // The count of skipped grid columns is held between 0 and 63. At 0 there is nothing to say, so
  // the whole w:trPr is omitted.
  EXPECT_EQ(read_row("<w:gridBefore w:val=\"100\"/>").grid_before, 63u);
  EXPECT_EQ(read_row("<w:gridBefore w:val=\"-1\"/>").grid_before, 0u);
  EXPECT_EQ(write_row(read_row("<w:gridBefore w:val=\"-1\"/>")), "");
  // The sign of a height is ignored, so -400 twentieths is 20 points, and a height without a rule
  // means at least that much.
  const word::RowProps h = read_row("<w:trHeight w:val=\"-400\"/>");
  EXPECT_EQ(h.height, 20.0f);
  EXPECT_EQ(h.height_rule, word::HeightRule::AtLeast);
  EXPECT_EQ(write_row(h), "<w:trPr><w:trHeight w:val=\"400\" w:hRule=\"atLeast\"/></w:trPr>");
  EXPECT_EQ(read_row("<w:trHeight w:val=\"1\" w:hRule=\"EXACT\"/>").height_rule, word::HeightRule::Exact);
  // A rule without a height is kept in the record but not written.
  const word::RowProps rule_only = read_row("<w:trHeight w:hRule=\"exact\"/>");
  EXPECT_FALSE(rule_only.height);
  EXPECT_EQ(rule_only.height_rule, word::HeightRule::Exact);
  EXPECT_EQ(write_row(rule_only), "");
  // A percentage is not accepted for the space before a row, whereas an explicit 0 is a real
  // value: it stays distinct from an absent one and is written.
  EXPECT_FALSE(read_row("<w:wBefore w:w=\"100\" w:type=\"pct\"/>").w_before);
  const word::RowProps zero = read_row("<w:wBefore w:w=\"0\"/>");
  EXPECT_EQ(zero.w_before, 0.0f);
  EXPECT_EQ(write_row(zero), "<w:trPr><w:wBefore w:w=\"0\" w:type=\"dxa\"/></w:trPr>");

  word::RowProps all;
  all.height = 30;
  all.height_rule = word::HeightRule::Auto;
  all.header = true;
  all.cant_split = true;
  all.grid_before = 2;
  all.w_before = 10;
  all.grid_after = 1;
  all.w_after = 5;
  const std::string out = write_row(all);
  // The output order is fixed by the writer and does not follow the order in which the fields were
  // set above.
  EXPECT_EQ(out,
            "<w:trPr><w:gridBefore w:val=\"2\"/><w:gridAfter w:val=\"1\"/><w:wBefore w:w=\"200\" w:type=\"dxa\"/>"
            "<w:wAfter w:w=\"100\" w:type=\"dxa\"/><w:cantSplit/><w:trHeight w:val=\"600\" w:hRule=\"auto\"/>"
            "<w:tblHeader/></w:trPr>");
  EXPECT_EQ(read_tr_pr(parse_fragment(out)), all);

  word::RowProps with_ex;
  with_ex.exceptions = word::Boxed<TableProps>::make(default_table_props());
  with_ex.exceptions->indent = 1;
  // Exceptions stand beside w:trPr, not inside it, and w:trPr is absent when the row has no
  // properties of its own.
  EXPECT_EQ(write_row(with_ex), "<w:tblPrEx><w:tblInd w:w=\"20\" w:type=\"dxa\"/></w:tblPrEx>");

  word::RowProps changed;
  changed.fmt_change = word::Boxed<word::PropChange<word::RowProps>>::make(word::PropChange<word::RowProps>{1, all});
  // A stored change alone writes nothing. Once the attributes are passed, w:trPr appears just to
  // hold the change, with the old properties nested inside.
  EXPECT_EQ(write_row(changed), "");
  const XmlAttrs change{{"w:id", "1"}};
  std::string tracked;
  write_row_props(tracked, changed, &change);
  EXPECT_TRUE(tracked.starts_with("<w:trPr><w:trPrChange w:id=\"1\"><w:trPr><w:gridBefore"));
}

CellPropsRead read_cell(const std::string& children) {
  return read_tc_pr({}, parse_fragment("<w:tcPr>" + children + "</w:tcPr>"));
}

std::string write_cell(const word::CellProps& p) {
  std::string out;
  write_tc_pr_children(out, p);
  return out;
}

TEST(CellPropsXml, SpansWidthsMergesAndMargins) {
  struct Span {
    std::string val;
    std::uint32_t span;
  };
  // A span is at least 1 and at most 63, and unreadable text counts as 1. A span of 1 is the
  // default and is not written.
  for (const Span& s : {Span{"0", 1}, Span{"-3", 1}, Span{"x", 1}, Span{"200", 63}, Span{"2", 2}}) {
    SCOPED_TRACE(s.val);
    EXPECT_EQ(read_cell("<w:gridSpan w:val=\"" + s.val + "\"/>").props.span, s.span);
  }
  EXPECT_EQ(write_cell(read_cell("<w:gridSpan w:val=\"1\"/>").props), "<w:tcW w:w=\"0\" w:type=\"auto\"/>");

  EXPECT_EQ(read_cell("<w:tcW w:type=\"pct\" w:w=\"50%\"/>").props.width_pct, 50.0f);
  // 6000 fiftieths is 120%, but a cell is capped at 100%, far below the 1000% allowed for a table.
  const word::CellProps wide = read_cell("<w:tcW w:type=\"pct\" w:w=\"6000\"/>").props;
  EXPECT_EQ(wide.width_pct, 100.0f);
  EXPECT_EQ(write_cell(wide), "<w:tcW w:w=\"5000\" w:type=\"pct\"/>");
  // A fixed width that follows a percentage is the one written for a cell.
  const word::CellProps both = read_cell("<w:tcW w:type=\"pct\" w:w=\"50%\"/><w:tcW w:w=\"720\"/>").props;
  EXPECT_EQ(write_cell(both), "<w:tcW w:w=\"720\" w:type=\"dxa\"/>");
  EXPECT_FALSE(read_cell("<w:tcW w:type=\"auto\" w:w=\"720\"/>").props.width);

  // A merge element without a value means that the cell continues the merge; just "restart" begins
  // a new one. The same holds for w:hMerge, where a restart leaves merge_continue false.
  const word::CellProps cont = read_cell("<w:vMerge/>").props;
  EXPECT_EQ(cont.vmerge, word::VMerge::Continue);
  EXPECT_NE(write_cell(cont).find("<w:vMerge/>"), std::string::npos);
  EXPECT_EQ(read_cell("<w:vMerge w:val=\"restart\"/>").props.vmerge, word::VMerge::Restart);
  EXPECT_TRUE(read_cell("<w:hMerge/>").merge_continue);
  EXPECT_FALSE(read_cell("<w:hMerge w:val=\"restart\"/>").merge_continue);

  // When some sides are missing, the named ones go into partial_margins instead of margins. That
  // keeps the absent sides from being written as 0; with all four present, margins is filled as in
  // the case below.
  const word::CellProps partial = read_cell("<w:tcMar><w:top w:w=\"20\"/><w:start w:w=\"40\"/></w:tcMar>").props;
  EXPECT_FALSE(partial.margins);
  ASSERT_TRUE(partial.partial_margins);
  EXPECT_EQ(partial.partial_margins->sides, (MarginSides{1.0f, 2.0f, std::nullopt, std::nullopt}));
  EXPECT_EQ(write_cell(partial),
            "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:tcMar><w:top w:w=\"20\" w:type=\"dxa\"/><w:left w:w=\"40\" "
            "w:type=\"dxa\"/></w:tcMar>");
  const word::CellProps full =
      read_cell("<w:tcMar><w:top w:w=\"20\"/><w:left w:w=\"40\"/><w:bottom w:w=\"0\"/><w:right w:w=\"1\"/></w:tcMar>").props;
  EXPECT_EQ(full.margins, (std::array<float, 4>{1, 2, 0, 0.05f}));
}

TEST(CellPropsXml, DirectionsAlignmentAndRoundTrip) {
  struct Dir {
    std::string token;
    word::TextDirection dir;
    bool set;
    std::string written;
  };
  // The set flag marks a horizontal direction that was stated outright, so "lrTb" is written back
  // while "tb", also read as horizontal, writes nothing. Down and Up are written whatever the flag
  // says, under one spelling each: "tbLrV" comes out as "tbRl".
  const Dir dirs[] = {{"lrTb", word::TextDirection::Horizontal, true, "lrTb"},
                      {"tbLrV", word::TextDirection::Down, false, "tbRl"},
                      {"lr", word::TextDirection::Up, false, "btLr"},
                      {"tb", word::TextDirection::Horizontal, false, ""}};
  for (const Dir& d : dirs) {
    SCOPED_TRACE(d.token);
    const word::CellProps p = read_cell("<w:textDirection w:val=\"" + d.token + "\"/>").props;
    EXPECT_EQ(p.text_direction, d.dir);
    EXPECT_EQ(p.text_direction_set, d.set);
    const std::string out = write_cell(p);
    if (d.written.empty()) EXPECT_EQ(out.find("textDirection"), std::string::npos);
    else EXPECT_NE(out.find("<w:textDirection w:val=\"" + d.written + "\"/>"), std::string::npos);
  }
  // "both" is reduced to top, yet the element is still written.
  const word::CellProps both = read_cell("<w:vAlign w:val=\"both\"/>").props;
  EXPECT_EQ(both.valign, word::CellVAlign::Top);
  EXPECT_NE(write_cell(both).find("<w:vAlign w:val=\"top\"/>"), std::string::npos);

  word::CellProps p;
  p.width = 100;
  p.span = 3;
  p.vmerge = word::VMerge::Restart;
  p.shading = word::Color::of({1, 1, 1});
  p.borders = word::Borders{};
  p.borders->top = word::Border{};
  p.valign = word::CellVAlign::Bottom;
  p.margins = std::array<float, 4>{1, 2, 3, 4};
  p.text_direction = word::TextDirection::Up;
  p.no_wrap = true;
  p.hide_mark = true;
  EXPECT_EQ(read_tc_pr({}, test::reparse("w:tcPr", write_cell(p))).props, p);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A width below half a twentieth of a point (or half a fiftieth of a
// percent) would be written as 0 and read back as no width at all.
TEST(TablePropsXml, WidthsTooSmallToWriteReadAsNone) {
  // 0.4 twentieths rounds to 0, so it reads as none, while 1 is the smallest whole unit and gives
  // 0.05 points.
  EXPECT_FALSE(read_tbl_pr({}, test::parse_fragment("<w:tblPr><w:tblW w:w=\"0.4\"/></w:tblPr>")).width);
  EXPECT_EQ(read_tbl_pr({}, test::parse_fragment("<w:tblPr><w:tblW w:w=\"1\"/></w:tblPr>")).width, 0.05f);
  // 0.009% is 0.45 fiftieths, which also rounds to 0. Cells follow the same rule in both units.
  EXPECT_FALSE(read_tbl_pr({}, test::parse_fragment("<w:tblPr><w:tblW w:type=\"pct\" w:w=\"0.009%\"/></w:tblPr>")).width_pct);
  EXPECT_FALSE(read_tc_pr({}, test::parse_fragment("<w:tcPr><w:tcW w:w=\"0.2\"/></w:tcPr>")).props.width);
  EXPECT_FALSE(read_tc_pr({}, test::parse_fragment("<w:tcPr><w:tcW w:type=\"pct\" w:w=\"0.4\"/></w:tcPr>")).props.width_pct);
}

}  // namespace
}  // namespace tavix
