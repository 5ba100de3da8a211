// Table layout with a table style: the fill, the borders and the text of
// each cell come from the regions of the style the cell lies in (header
// row, total row, first column, banded rows), switched by the table's look.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <optional>
#include <utility>

#include "word/layout/pages.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::para;
using test::small_pages;

const Rgb DARK{0x1F, 0x38, 0x64}, LIGHT{0xD9, 0xE2, 0xF3}, GREY{0x8E, 0xAA, 0xDB}, WHITE{0xFF, 0xFF, 0xFF};
const Border THIN{BorderStyle::Single, 0.5f, GREY, 0};
const Border THICK{BorderStyle::Single, 2.0f, DARK, 0};
const Border DOUBLE{BorderStyle::Double, 1.5f, DARK, 0};
const Border NONE{BorderStyle::None, 0, std::nullopt, 0};

// A style like Word's "Grid Table 4": thin grid lines, a dark header row in
// bold white with a thick line below and no lines between its cells, light
// odd bands, an italic total row under a double line, a bold first column.
Style header_style() {
  TableStyleParts parts;
  parts.borders = Borders{THIN, THIN, THIN, THIN, THIN, THIN};
  parts.header_fill = DARK;
  parts.header_chr.bold = true;
  parts.header_chr.color = Color::of(WHITE);
  Borders header;
  header.bottom = THICK;
  header.inside_v = NONE;
  parts.header_borders = header;
  parts.band_fill = LIGHT;
  parts.total_chr.italic = true;
  parts.total_border_top = DOUBLE;
  parts.first_col_chr.bold = true;
  return Style::builtin_table("Intestata", "Intestata", std::move(parts));
}

struct CellLook {
  std::optional<Rgb> fill;
  bool bold = false, italic = false;
  Color color;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

struct Laid {
  std::map<std::pair<std::uint32_t, std::uint32_t>, CellLook> cells;  // (row, cell)
  int thick = 0, doubled = 0, thin_vertical = 0;
};

// Four rows of three cells in the header style, laid out with `look`.
Laid lay_out_table(const TableLook& look) {
  Document doc = small_pages({para("prima")});
  doc.styles.mut().insert_or_replace(header_style());
  Table t = Table::new_grid(4, 3, 150);
  t.props.style = "Intestata";
  t.props.look = look;
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
  doc.body.push_back(Block::shared(std::move(t)));
  LayoutCache cache;
  const auto l = layout_document(doc, cache, {});
  Laid out;
  EXPECT_EQ(l.pages.size(), 1u);
  if (l.pages.empty()) return out;
  const auto& items = l.pages[0].items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (const auto* c = items[i].as<CellItem>(); c && c->path.size() == 3) {
      CellLook& cl = out.cells[{c->path[1], c->path[2]}];
      if (i > 0)
        if (const auto* f = items[i - 1].as<FillItem>()) cl.fill = f->color;
    }
    if (const auto* lines = items[i].as<LinesItem>(); lines && lines->path.size() == 4) {
      CellLook& cl = out.cells[{lines->path[1], lines->path[2]}];
      const auto& styles = lines->para->styles;
      EXPECT_FALSE(styles.empty());
      if (styles.empty()) continue;
      // The text and the paragraph mark alike.
      cl.bold = styles[0].rc->bold;
      cl.italic = styles[0].rc->italic;
      cl.color = styles[0].rc->color;
      for (const auto& s : styles) EXPECT_EQ(s.rc->bold, cl.bold);
    }
    if (const auto* r = items[i].as<RuleItem>()) {
      if (r->border == THICK && r->y0 == r->y1) ++out.thick;
      if (r->border == DOUBLE && r->y0 == r->y1) ++out.doubled;
      if (r->border == THIN && r->x0 == r->x1) ++out.thin_vertical;
    }
  }
  return out;
}

TEST(TableStyleRegions, FillBordersAndTextFollowTheRegionsTheLookSwitchesOn) {
  const TableLook usual{true, false, true, true, false, false};  // header, bands, first column
  const CellLook header{DARK, true, false, Color::of(WHITE)};
  const CellLook band{LIGHT, false, false, Color::automatic()};
  const CellLook plain{std::nullopt, false, false, Color::automatic()};
  const auto bold = [](CellLook c) {
    c.bold = true;
    return c;
  };
  const auto italic = [](CellLook c) {
    c.italic = true;
    return c;
  };
  struct Case {
    const char* name;
    TableLook look;
    CellLook row0, row1, row2, row3;  // the middle cell of each row
    CellLook first_of_row1;           // the first cell of row 1
    int thick, doubled, thin_vertical;
  } cases[] = {
      // The header's cells have no lines between them: 4 outer edges of
      // the rows less none, inner lines in the three body rows only.
      {"header, bands and first column", usual, header, band, plain, band, bold(band), 3, 0, 8 + 6},
      {"no header row: row 0 starts the bands", TableLook{false, false, true, true, false, false}, band, plain, band,
       plain, bold(plain), 0, 0, 8 + 8},
      {"no bands", TableLook{true, false, false, true, false, false}, header, plain, plain, plain, bold(plain), 3, 0,
       8 + 6},
      {"a total row", TableLook{true, true, true, true, false, false}, header, band, plain, italic(band), bold(band), 3,
       3, 8 + 6},
      {"no first column", TableLook{true, false, true, false, false, false}, header, band, plain, band, band, 3, 0,
       8 + 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Laid l = lay_out_table(c.look);
    ASSERT_EQ(l.cells.size(), 12u);
    EXPECT_EQ(l.cells.at({0, 1}), c.row0);
    EXPECT_EQ(l.cells.at({1, 1}), c.row1);
    EXPECT_EQ(l.cells.at({2, 1}), c.row2);
    EXPECT_EQ(l.cells.at({3, 1}), c.row3);
    EXPECT_EQ(l.cells.at({1, 0}), c.first_of_row1);
    EXPECT_EQ(l.thick, c.thick);
    EXPECT_EQ(l.doubled, c.doubled);
    EXPECT_EQ(l.thin_vertical, c.thin_vertical);
  }
}

TEST(TableStyleRegions, DirectFormattingWinsOverTheRegions) {
  // A run set in black and not bold, and a cell shaded on its own, keep
  // their formatting in the dark header row; the style's single lines
  // replace the document's line spacing in every cell.
  Document doc = small_pages({para("prima")});
  doc.styles.mut().insert_or_replace(header_style());
  Table t = Table::new_grid(2, 2, 150);
  t.props.style = "Intestata";
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
  CharProps black = test::serif();
  black.bold = false;
  black.color = Color::of(Rgb{0, 0, 0});
  Paragraph own = para("nera");
  own.runs[0].props.mut() = black;
  t.rows[0].cells[1].blocks = BlockList{Block::shared(std::move(own))};
  t.rows[0].cells[1].props.mut().shading = Color::of(Rgb{0xFF, 0xF2, 0xCC});
  doc.body.push_back(Block::shared(std::move(t)));
  LayoutCache cache;
  const auto l = layout_document(doc, cache, {});
  ASSERT_EQ(l.pages.size(), 1u);
  std::vector<Rgb> fills;
  for (const auto& b : l.pages[0].items) {
    if (const auto* f = b.as<FillItem>()) fills.push_back(f->color);
    const auto* lines = b.as<LinesItem>();
    if (!lines || lines->path.size() != 4 || lines->path[1] != 0) continue;
    // The text's own style run (the paragraph mark keeps the cell's).
    const ResolvedChar& rc = *lines->para->styles[lines->para->clusters.front().style].rc;
    EXPECT_EQ(lines->para->rp.line_spacing.value, 1.0f);
    if (lines->path[2] == 0) {
      EXPECT_TRUE(rc.bold);
      EXPECT_EQ(rc.color, Color::of(WHITE));
    } else {
      EXPECT_FALSE(rc.bold);
      EXPECT_EQ(rc.color, Color::of(Rgb{0, 0, 0}));
    }
  }
  EXPECT_EQ(fills, (std::vector<Rgb>{DARK, Rgb{0xFF, 0xF2, 0xCC}, LIGHT, LIGHT}));
}

TEST(TableStyleRegions, TurningTheHeaderOffLaysTheCellsOutAgain) {
  // The laid-out paragraphs are kept by the regions of their cell: the
  // same document with the header row switched off is not served the bold
  // lines of the first layout.
  Document doc = small_pages({para("prima")});
  doc.styles.mut().insert_or_replace(header_style());
  Table t = Table::new_grid(2, 2, 150);
  t.props.style = "Intestata";
  t.props.look.first_column = false;
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
  doc.body.push_back(Block::shared(std::move(t)));
  LayoutCache cache;
  const auto header_bold = [&](const DocumentLayout& l) {
    for (const auto& b : l.pages[0].items)
      if (const auto* lines = b.as<LinesItem>(); lines && lines->path.size() == 4 && lines->path[1] == 0)
        return lines->para->styles[0].rc->bold;
    return false;
  };
  EXPECT_TRUE(header_bold(layout_document(doc, cache, {})));
  Block::make_private(doc.body[1]).table()->props.look.header_row = false;
  EXPECT_FALSE(header_bold(layout_document(doc, cache, {})));
}

TEST(TableStyleRegions, CellsSitWhereTheirVerticalAlignmentPutsThem) {
  // Rows at least 60 high holding one line: the cell's own alignment, else
  // its regions', else the top. The header row's region sets the bottom.
  struct Case {
    const char* name;
    std::optional<CellVAlign> own;
    std::uint32_t row;
    float share;  // of the room below the content the line moves down
  } cases[] = {
      {"no alignment: the top", std::nullopt, 1, 0},
      {"centred by the cell", CellVAlign::Center, 1, 0.5f},
      {"at the bottom by the cell", CellVAlign::Bottom, 1, 1},
      {"at the bottom by the header row's region", std::nullopt, 0, 1},
      {"the cell's own alignment wins over its region's", CellVAlign::Top, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = small_pages({para("prima")});
    Style style = header_style();
    PartFormat header = style.part_format(TableRegion::FirstRow);
    header.v_align = CellVAlign::Bottom;
    style.set_part_format(TableRegion::FirstRow, header);
    doc.styles.mut().insert_or_replace(std::move(style));
    Table t = Table::new_grid(2, 2, 150);
    t.props.style = "Intestata";
    t.props.cell_margins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    for (auto& row : t.rows) {
      row.props.height = 60;
      row.props.height_rule = HeightRule::AtLeast;
      for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
    }
    t.rows[c.row].cells[1].props.mut().valign = c.own;
    doc.body.push_back(Block::shared(std::move(t)));
    LayoutCache cache;
    const auto l = layout_document(doc, cache, {});
    ASSERT_EQ(l.pages.size(), 1u);
    std::optional<float> row_top, line_top;
    float line_h = 0;
    for (const auto& b : l.pages[0].items) {
      if (const auto* cell = b.as<CellItem>(); cell && cell->path.size() == 3 && cell->path[1] == c.row &&
                                               cell->path[2] == 1) {
        row_top = cell->rect.y;
        EXPECT_NEAR(cell->rect.height, 60, 0.01);
      }
      if (const auto* lines = b.as<LinesItem>(); lines && lines->path.size() == 4 && lines->path[1] == c.row &&
                                                 lines->path[2] == 1) {
        line_top = lines->y;
        line_h = lines->para->height;
      }
    }
    ASSERT_TRUE(row_top && line_top);
    EXPECT_NEAR(*line_top - *row_top, (60 - line_h) * c.share, 0.01);
  }
}

TEST(TableStyleRegions, TheStylesCellMarginsHoldWhereTheTableSetsNone) {
  struct Case {
    const char* name;
    std::optional<std::array<float, 4>> table_margins;
    float left;
  } cases[] = {
      {"the style's margins", std::nullopt, 20},
      {"the table's own win", std::array<float, 4>{0, 3, 0, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = small_pages({para("prima")});
    Style style = header_style();
    style.table->cell_margins = std::array<float, 4>{0, 20, 0, 20};
    doc.styles.mut().insert_or_replace(std::move(style));
    Table t = Table::new_grid(1, 2, 150);
    t.props.style = "Intestata";
    t.props.cell_margins = c.table_margins;
    for (auto& cell : t.rows[0].cells) cell.blocks = BlockList{Block::shared(para("cella"))};
    doc.body.push_back(Block::shared(std::move(t)));
    LayoutCache cache;
    const auto l = layout_document(doc, cache, {});
    ASSERT_EQ(l.pages.size(), 1u);
    std::optional<float> cell_x, text_x;
    for (const auto& b : l.pages[0].items) {
      if (const auto* cell = b.as<CellItem>(); cell && cell->path.size() == 3 && cell->path[2] == 1)
        cell_x = cell->rect.x;
      if (const auto* lines = b.as<LinesItem>(); lines && lines->path.size() == 4 && lines->path[2] == 1)
        text_x = lines->x;
    }
    ASSERT_TRUE(cell_x && text_x);
    EXPECT_NEAR(*text_x - *cell_x, c.left, 0.01);
  }
}

TEST(TableStyleRegions, CellParagraphFormatting) {
  // The regions' character properties in their order; the alignment of the
  // last region that sets one.
  ResolvedTableStyle style;
  style.para.align = Align::Left;
  style.para.space_after = 0.0f;
  style.chr.size = 10.0f;
  style.parts.header_chr.bold = true;
  style.parts.header_chr.color = Color::of(WHITE);
  style.parts.total_chr.bold = false;
  style.parts.first_col_chr.italic = true;
  style.parts.regions[TableRegion::FirstRow].align = Align::Center;
  const std::uint32_t nw = table_cell_regions({true, true, true, true, false, false}, 1, 0, 3, 0, 1, 3);
  const CellParagraphFormat f = cell_paragraph_formatting(style, nw);
  EXPECT_EQ(f.para.align, Align::Center);
  EXPECT_EQ(f.para.space_after, 0.0f);
  EXPECT_EQ(f.chr.size, 10.0f);
  EXPECT_EQ(f.chr.bold, true);
  EXPECT_EQ(f.chr.italic, true);
  EXPECT_EQ(f.chr.color, Color::of(WHITE));
  // The total row comes after the first column and turns bold off.
  const std::uint32_t sw = table_cell_regions({true, true, true, true, false, false}, 1, 2, 3, 0, 1, 3);
  const CellParagraphFormat g = cell_paragraph_formatting(style, sw);
  EXPECT_EQ(g.para.align, Align::Left);
  EXPECT_EQ(g.chr.bold, false);
  EXPECT_EQ(g.chr.italic, true);
}

// The widths of the cells of a table's first row as laid out.
std::vector<float> cell_widths(const Document& doc, LayoutCache& cache) {
  std::vector<float> out;
  const auto l = layout_document(doc, cache, {});
  if (l.pages.empty()) return out;
  for (const auto& b : l.pages[0].items)
    if (const auto* c = b.as<CellItem>(); c && c->path.size() == 3 && c->path[1] == 0) out.push_back(c->rect.width);
  return out;
}

// A document whose table has one row of the given cell texts and a grid of
// the given widths; `cell_widths` true gives the cells the grid's widths.
Document one_row(std::vector<std::string> texts, std::vector<float> grid, bool cell_widths) {
  Document doc = small_pages({para("prima")});
  Table t = Table::new_grid(1, std::uint32_t(texts.size()), 100);
  t.grid = grid;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    Cell& cell = t.rows[0].cells[k];
    cell.blocks = BlockList{Block::shared(para(texts[k]))};
    if (cell_widths) cell.props.mut().width = grid[k];
    else cell.props.mut().width.reset();
  }
  doc.body.push_back(Block::shared(std::move(t)));
  return doc;
}

TEST(TableContentWidths, ColumnsFitTheirContent) {
  // The widest word of each column and its widest line, measured once.
  LayoutCache measure;
  const float word = cell_widths(one_row({"Parolalunghissima", "x"}, {60, 60}, false), measure)[0];
  const float margins = 2 * 5.4f;
  EXPECT_GT(word, 60);  // the word is wider than its grid column
  const float a_min = cell_widths(one_row({"a", "x"}, {60, 60}, false), measure)[0];
  EXPECT_GT(a_min, margins);
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<float> grid;
    bool cell_widths, fixed;
    std::function<void(const std::vector<float>&)> check;
  } cases[] = {
      {"an automatic table takes the widths of its content", {"a", "Parolalunghissima"}, {80, 80}, false, false,
       [&](const std::vector<float>& w) {
         EXPECT_LT(w[0], 30);
         EXPECT_NEAR(w[1], word, 0.01);
       }},
      {"an automatic table wider than the column shares the room by what each needs beyond its narrowest",
       {test::words(30), test::words(10)}, {80, 80}, false, false,
       [&](const std::vector<float>& w) {
         EXPECT_NEAR(w[0] + w[1], 160, 0.01);
         EXPECT_GT(w[0], w[1]);
       }},
      {"a column narrower than its widest word takes the lack from the other", {"a", "Parolalunghissima"},
       {100, 40}, true, false,
       [&](const std::vector<float>& w) {
         EXPECT_NEAR(w[1], word, 0.01);
         EXPECT_NEAR(w[0] + w[1], 140, 0.01);
       }},
      {"the narrowest room is used up first, the rest shared evenly", {"a", "b", "Parolalunghissima"},
       {a_min + 2, 100, word - 30}, true, false,
       [&](const std::vector<float>& w) {
         // The lack of 30 is more than twice the first column's room of 2:
         // it gives all of it, the second column the other 28.
         EXPECT_NEAR(w[0], a_min, 0.01);
         EXPECT_NEAR(w[1], 72, 0.01);
         EXPECT_NEAR(w[2], word, 0.01);
       }},
      {"content that fits leaves the widths", {"a", "b"}, {100, 40}, true, false,
       [&](const std::vector<float>& w) { EXPECT_EQ(w, (std::vector<float>{100, 40})); }},
      {"a fixed table keeps its widths", {"a", "Parolalunghissima"}, {100, 40}, true, true,
       [&](const std::vector<float>& w) { EXPECT_EQ(w, (std::vector<float>{100, 40})); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = one_row(c.texts, c.grid, c.cell_widths);
    Block::make_private(doc.body[1]).table()->props.fixed = c.fixed;
    LayoutCache cache;
    const auto w = cell_widths(doc, cache);
    ASSERT_EQ(w.size(), c.texts.size());
    c.check(w);
  }
}

TEST(TableContentWidths, ATableWithWidthsLaysEachCellOutOnce) {
  // Its columns' narrowest widths come from the layouts the cells get at
  // the widths they have: no more paragraph layouts than a fixed table's.
  const auto misses = [](bool fixed) {
    Document doc = small_pages({para("prima")});
    Table t = Table::new_grid(10, 3, 150);
    t.props.fixed = fixed;
    for (auto& row : t.rows)
      for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
    doc.body.push_back(Block::shared(std::move(t)));
    LayoutCache cache;
    (void)layout_document(doc, cache, {});
    return cache.misses;
  };
  EXPECT_EQ(misses(false), misses(true));
}

TEST(TableContentWidths, TypingInACellMeasuresThatCellAlone) {
  // Forty rows of an automatic table: a relayout after typing in one cell
  // (not its column's widest) lays out and measures that cell's paragraph,
  // not the others.
  Document doc = small_pages({para("prima")});
  Table t = Table::new_grid(40, 2, 160);
  for (auto& row : t.rows)
    for (auto& cell : row.cells) {
      cell.blocks = BlockList{Block::shared(para("cella"))};
      cell.props.mut().width.reset();
    }
  t.rows[0].cells[1].blocks = BlockList{Block::shared(para("la cella più larga di tutte"))};
  doc.body.push_back(Block::shared(std::move(t)));
  LayoutCache cache;
  (void)layout_document(doc, cache, {});
  const std::uint64_t before = cache.misses;
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.misses, before);
  Block::make_private(doc.body[1]).table()->rows[20].cells[1].blocks[0] = Block::shared(para("cella nuova"));
  (void)layout_document(doc, cache, {});
  EXPECT_LE(cache.misses - before, 2u);
}

}  // namespace
}  // namespace tavix::word::layout
