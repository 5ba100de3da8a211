// Tables: the table modifiers of each paragraph's page entry, and the
// grouping of a story's paragraphs into rows and cells at their cell marks
// and row ends. Nested tables are dissolved into their cells' blocks.
#include <algorithm>

#include "word/docbin/detail/docbin_internal.h"
#include "word/geom/finite.h"

namespace tavix::docbin {

namespace {

// Red, green and blue in that order; a fourth byte of 0xFF means there is no explicit colour.
std::optional<word::Rgb> colorref(Bytes b, std::size_t at) {
  if (at + 4 > b.size() || b[at + 3] == 0xFF) return std::nullopt;
  return word::Rgb{b[at], b[at + 1], b[at + 2]};
}

// Maps to the nearest style the model has; types without a case fall back to Single, or to Triple
// from 11 to 19. Type 0 is dealt with by the caller.
word::BorderStyle brc_style(unsigned type) {
  using B = word::BorderStyle;
  switch (type) {
    case 1: return B::Single;
    case 2: return B::Thick;
    case 3: return B::Double;
    case 5: return B::Single;
    case 6: return B::Dotted;
    case 7: return B::Dashed;
    case 8:
    case 9: return B::DotDash;
    case 10: return B::Triple;
    case 20: return B::Wave;
    case 21: return B::Double;
    case 22: return B::Dashed;
    default: return type >= 11 && type <= 19 ? B::Triple : B::Single;
  }
}

}  // namespace

// Single values are overwritten by later modifiers, while per-cell lists grow in file order and
// build_row settles repeats. Columns in these lists are numbered as the cells stood before
// horizontal merging.
TableRowInfo read_table_row_info(Bytes grpprl) {
  TableRowInfo r;
  // Held back until the walk is over, since the indent needs both and they may come in either
  // order.
  std::optional<int> dxa_left, gap_half;
  walk_sprms(grpprl, [&](const Sprm& s) {
    Bytes o = s.operand;
    switch (s.opcode) {
      case 0x2416: r.in_table = !o.empty() && o[0] != 0; break;
      case 0x2417: r.row_end = !o.empty() && o[0] != 0; break;
      case 0x6649: r.depth = static_cast<std::uint32_t>(std::max(0, s32(o, 0))); break;
      case 0x3404: r.header = !o.empty() && o[0] != 0; break;
      case 0x3403:
      case 0x3466: r.cant_split = !o.empty() && o[0] != 0; break;
      case 0xD608: {
        // A later definition replaces an earlier one, even when it turns out to be too short to
        // use.
        r.boundaries.clear();
        if (o.size() < 3) break;
        const std::size_t itc = o[2];
        if (itc == 0) break;
        // n cells have n + 1 edges, in twentieths of a point. With itc = 2 and edges 0, 2000 and
        // 5000 the boundaries are 0, 100 and 250 points. A short operand yields fewer edges.
        for (std::size_t i = 0; i <= itc && 3 + 2 * i + 2 <= o.size(); ++i) {
          r.boundaries.push_back(static_cast<float>(s16(o, 3 + 2 * i)) / 20.0f);
        }
        break;
      }
      case 0x5624:
        // The second number is one past the last merged cell; an empty range is dropped.
        if (o.size() >= 2 && o[0] < o[1]) r.merges.emplace_back(o[0], o[1]);
        break;
      case 0xD62B:
        if (o.size() >= 3) {
          // Recorded as 1 for the cell that starts a vertical merge and 2 for one that continues
          // it, the codes build_row expects.
          if (o[2] == 3) r.vmerges.emplace_back(o[1], 1);
          else if (o[2] == 1) r.vmerges.emplace_back(o[1], 2);
        }
        break;
      case 0xD62C:
        if (o.size() >= 4) {
          for (unsigned c = o[1]; c < o[2]; ++c) {
            r.valigns.emplace_back(static_cast<std::uint8_t>(c), o[3] == 1 ? 1 : o[3] == 2 ? 2 : 0);
          }
        }
        break;
      case 0xD635:
        if (o.size() >= 6) {
          const unsigned fts = o[3];
          const unsigned w = u16(o, 4);
          for (unsigned c = o[1]; c < std::min<unsigned>(o[2], 63); ++c) {
            // Unit 3 is twentieths of a point, so 1440 gives 72 points. Unit 2 is fiftieths of a
            // percent, so 2500 gives 50 percent. Other units set no width.
            if (fts == 3) r.widths.emplace_back(static_cast<std::uint8_t>(c), word::clamp_or_low(static_cast<float>(w) / 20.0f, 0, 1584));
            else if (fts == 2) r.width_pcts.emplace_back(static_cast<std::uint8_t>(c), std::min(static_cast<float>(w) / 50.0f, 100.0f));
          }
        }
        break;
      case 0xD609:
        for (std::size_t c = 0; c < 63 && 1 + 2 * c + 2 <= o.size(); ++c) {
          const unsigned v = u16(o, 1 + 2 * c);
          // Two 5-bit colour numbers and a 6-bit pattern. Pattern 1 takes the foreground colour,
          // the others the background: 0x0446 has foreground 6, background 2 and pattern 1, so
          // colour 6 is used.
          const unsigned fore = v & 0x1F, back = (v >> 5) & 0x1F, pat = v >> 10;
          if (fore == 0x1F && back == 0x1F) continue;
          const unsigned ico = pat == 1 ? fore : back;
          if (ico < 1 || ico > 16) continue;
          r.shadings.emplace_back(static_cast<std::uint8_t>(c), ico_color(ico));
        }
        break;
      case 0xD612:
      case 0xD616:
      case 0xD60C:
      case 0xD670:
      case 0xD671:
      case 0xD672: {
        const bool raw = s.opcode >= 0xD670;
        // Three opcodes share the 63 columns: 0 to 21, 22 to 43 and 44 to 62. The 0xD670 group
        // splits them the same way.
        const unsigned first = (s.opcode == 0xD612 || s.opcode == 0xD670) ? 0 : (s.opcode == 0xD616 || s.opcode == 0xD671) ? 22 : 44;
        const unsigned last = first == 44 ? 62 : first + 21;
        for (std::size_t i = 0; first + i <= last && 1 + 10 * i + 10 <= o.size(); ++i) {
          const std::size_t at = 1 + 10 * i;
          const unsigned pat = u16(o, at + 8);
          // In the 0xD670 group a pattern of 0xFFFF adds no entry, so earlier shading stands. In
          // the other group it adds an entry without a colour, which clears earlier shading in
          // build_row.
          if (raw && pat == 0xFFFF) continue;
          std::optional<word::Rgb> color = pat == 0xFFFF ? std::nullopt : colorref(o, pat == 1 ? at : at + 4);
          r.shadings.emplace_back(static_cast<std::uint8_t>(first + i), color);
        }
        break;
      }
      case 0xD62D:
        if (o.size() >= 13) {
          const unsigned pat = u16(o, 11);
          auto color = colorref(o, pat == 1 ? 3 : 7);
          if (pat != 0xFFFF && color) {
            for (unsigned c = o[1]; c < std::min<unsigned>(o[2], 63); ++c) r.shadings.emplace_back(static_cast<std::uint8_t>(c), color);
          }
        }
        break;
      case 0x9407: {
        // The sign carries the rule: negative is an exact height, otherwise it is a minimum. -400
        // means exactly 20 points.
        const int v = s16(o, 0);
        r.height_rule = v < 0 ? 2 : 1;
        r.height = std::min(static_cast<float>(std::abs(v)) / 20.0f, 1584.0f);
        break;
      }
      case 0x9601: dxa_left = s16(o, 0); break;
      case 0x9602: gap_half = s16(o, 0); break;
      case 0x5400:
      case 0x548A: {
        const unsigned v = o.size() >= 2 ? u16(o, 0) : 0;
        r.align = static_cast<std::uint8_t>(v == 1 ? 1 : v == 2 ? 2 : 0);
        break;
      }
      case 0xD605: {
        word::Borders borders;
        auto sides = borders.sides();
        for (std::size_t k = 0; k < 6 && 1 + 4 * k + 4 <= o.size(); ++k) {
          const std::size_t at = 1 + 4 * k;
          const unsigned width = o[at], type = o[at + 1], ico = o[at + 2], space = o[at + 3] & 0x1F;
          // Both zero leaves the side unset. A zero type with a width is recorded as an explicit
          // None.
          if (type == 0 && width == 0) continue;
          word::Border b;
          b.style = type == 0 ? word::BorderStyle::None : brc_style(type);
          // Widths are in eighths of a point: 4 gives 0.5. The result is held between 0.25 and 12
          // points.
          b.width = word::clamp_or_low(static_cast<float>(width) / 8.0f, 0.25f, 12.0f);
          b.space = static_cast<float>(space);
          if (ico >= 1 && ico <= 16) b.color = ico_color(ico);
          *sides[k] = b;
        }
        r.borders = borders;
        break;
      }
      default: break;
    }
  });
  // The gap alone sets no indent. A left edge of 0 with a half gap of 108 gives -5.4 points.
  if (dxa_left) {
    float v = static_cast<float>(*dxa_left) / 20.0f;
    if (gap_half) v -= static_cast<float>(*gap_half) / 20.0f;
    r.indent = word::clamp_or_low(v, -1584, 1584);
  }
  return r;
}

namespace {

// Edges 0, 100 and 250 give columns of 100 and 150. An edge that steps back gives a zero width,
// and fewer than two edges give no grid.
std::vector<float> grid_from_boundaries(const std::vector<float>& edges) {
  std::vector<float> grid;
  for (std::size_t i = 1; i < edges.size() && grid.size() < 63; ++i) grid.push_back(std::max(0.0f, edges[i] - edges[i - 1]));
  return grid;
}

bool empty_paragraph(const word::SharedBlock& b) {
  const word::Paragraph* p = b->para();
  return p && p->text.empty();
}

// Paragraphs collect in blocks, which finish_cell turns into a cell, build_row turns cells into a
// row and finish_table turns rows into output. Each step empties what it consumed, so the next one
// starts clean. finish_table has to be called once more after the last paragraph.
struct Grouper {
  word::BlockList out;
  std::vector<word::Row> rows;
  std::vector<word::Cell> cells;
  std::vector<word::SharedBlock> blocks;
  std::vector<float> grid;
  std::optional<std::uint8_t> align;
  std::optional<float> indent;
  std::optional<word::Borders> borders;
  // The greatest depth met in the current run of table paragraphs.
  std::uint32_t depth = 0;
  bool open = false;
  // Each row's cell boundaries (its row end's; none for a row without),
  // and the boundaries each of its cells runs between.
  std::vector<std::vector<float>> row_edges;
  // Both lists are pushed together with rows and cleared with them, so one index serves all three.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> row_spans;

  void finish_cell() {
    word::Cell cell;
    // A cell always gets at least one block, here an empty paragraph.
    if (blocks.empty()) blocks.push_back(word::Block::shared(word::Paragraph()));
    for (auto& b : blocks) cell.blocks.push_back(std::move(b));
    blocks.clear();
    cells.push_back(std::move(cell));
  }

  // Properties go on first, while a cell's position still equals the column number in the lists;
  // merging then removes cells. fill_grid is for a row that has no row end of its own and borrows
  // its widths from the table's grid.
  void build_row(const TableRowInfo& info, bool fill_grid) {
    for (std::size_t n = 0; n < cells.size(); ++n) {
      word::CellProps& cp = cells[n].props.mut();
      for (const auto& [c, state] : info.vmerges) {
        if (c == n) {
          cp.vmerge = state == 1 ? word::VMerge::Restart : word::VMerge::Continue;
          // The first vertical merge entry for a cell counts. In the lists below there is no
          // break, so the last entry wins.
          break;
        }
      }
      for (const auto& [c, w] : info.widths) if (c == n) cp.width = w;
      for (const auto& [c, w] : info.width_pcts) if (c == n) cp.width_pct = w;
      for (const auto& [c, color] : info.shadings) {
        if (c == n) cp.shading = color ? std::optional<word::Color>(word::Color::of(*color)) : std::nullopt;
      }
      for (const auto& [c, v] : info.valigns) {
        if (c == n) cp.valign = v == 1 ? word::CellVAlign::Center : v == 2 ? word::CellVAlign::Bottom : word::CellVAlign::Top;
      }
    }
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // Each cell starts out between boundaries n and n + 1. Merging cells 1 and 2 of four gives
    // 0-1, 1-3 and 3-4, and the merged cell a span of 2.
    for (std::size_t n = 0; n < cells.size(); ++n) spans.emplace_back(n, n + 1);
    for (std::size_t m = 0; m < info.merges.size() && m < 63; ++m) {
      const std::size_t first = info.merges[m].first;
      const std::size_t lim = std::min<std::size_t>(info.merges[m].second, cells.size());
      if (first < lim && lim - first > 1) {
        for (std::size_t k = first + 1; k < lim; ++k) {
          for (auto& b : cells[k].blocks) cells[first].blocks.push_back(std::move(b));
        }
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first + 1), cells.begin() + static_cast<std::ptrdiff_t>(lim));
        spans[first].second = spans[lim - 1].second;
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(first + 1), spans.begin() + static_cast<std::ptrdiff_t>(lim));
        cells[first].props.mut().span = static_cast<std::uint32_t>(std::min<std::size_t>(lim - first, 63));
        auto& bl = cells[first].blocks;
        // Drops the empty paragraph an empty first cell contributed, as long as the merged cell
        // has something else.
        if (bl.size() > 1 && empty_paragraph(bl[0])) bl.erase(bl.begin());
      }
    }
    if (fill_grid) {
      for (std::size_t n = 0; n < cells.size(); ++n) {
        auto& cp = cells[n].props;
        if (!cp->width && cp->span == 1 && n < grid.size()) cp.mut().width = grid[n];
      }
    }
    word::Row row;
    if (info.height) {
      row.props.height = info.height;
      row.props.height_rule = info.height_rule == 2 ? word::HeightRule::Exact : word::HeightRule::AtLeast;
    }
    row.props.header = info.header;
    row.props.cant_split = info.cant_split;
    for (auto& c : cells) row.cells.push_back(std::move(c));
    cells.clear();
    rows.push_back(std::move(row));
    row_edges.push_back(info.boundaries);
    row_spans.push_back(std::move(spans));
  }

  // One grid for rows whose cells differ, as Word keeps it: the columns lie
  // between every boundary of every row, each cell spans those between its
  // own boundaries and is as wide as they are apart. A row whose boundaries
  // do not describe its cells keeps what it had.
  void place_on_grid() {
    constexpr float kSame = 0.25f;  // points: boundaries this close are one
    // A usable row has edges that never step back, one span per cell and no cell narrower than
    // kSame. Writing the test as a negated >= also turns away NaN, which would upset the sort.
    const auto fits = [&](std::size_t r) {
      const std::vector<float>& edges = row_edges[r];
      if (edges.size() < 2 || row_spans[r].size() != rows[r].cells.size() || row_spans[r].empty()) return false;
      for (std::size_t i = 1; i < edges.size(); ++i)
        if (!(edges[i] >= edges[i - 1])) return false;
      for (const auto& [a, b] : row_spans[r])
        if (b >= edges.size() || edges[b] - edges[a] < kSame) return false;
      return true;
    };
    std::vector<float> at;
    for (std::size_t r = 0; r < rows.size() && r < row_edges.size(); ++r)
      if (fits(r)) at.insert(at.end(), row_edges[r].begin(), row_edges[r].end());
    std::sort(at.begin(), at.end());
    std::vector<float> lines;
    // Compared with the last line kept, so edges 0, 100, 100.1 and 200 leave 0, 100 and 200.
    for (float e : at)
      if (lines.empty() || e - lines.back() >= kSame) lines.push_back(e);
    // Without at least one column, or with more than 63, the rows and the first row's grid stay as
    // they are.
    if (lines.size() < 2 || lines.size() - 1 > 63) return;
    const auto column = [&](float e) {
      return static_cast<std::uint32_t>(std::lower_bound(lines.begin(), lines.end(), e - kSame / 2) - lines.begin());
    };
    for (std::size_t r = 0; r < rows.size() && r < row_edges.size(); ++r) {
      if (!fits(r)) continue;
      const std::vector<float>& edges = row_edges[r];
      rows[r].props.grid_before = column(edges[row_spans[r].front().first]);
      for (std::size_t k = 0; k < rows[r].cells.size(); ++k) {
        const auto [a, b] = row_spans[r][k];
        auto& props = rows[r].cells[k].props;
        props.mut().span = std::max<std::uint32_t>(1, column(edges[b]) - column(edges[a]));
        // A width given by the row's own modifiers is kept.
        if (!props->width && !props->width_pct) props.mut().width = edges[b] - edges[a];
      }
    }
    grid = grid_from_boundaries(lines);
  }

  void finish_table() {
    if (!open) return;
    // Content left over when the table stops without a row end still becomes a last row, with
    // default properties.
    if (!cells.empty() || !blocks.empty()) {
      finish_cell();
      build_row(TableRowInfo{}, true);
    }
    if (!rows.empty()) {
      // One paragraph deeper than 1 is enough to make the whole run come out as plain blocks, in
      // reading order and without a table.
      if (depth > 1) {
        for (auto& row : rows) {
          for (auto& cell : row.cells) {
            for (auto& b : cell.blocks) out.push_back(std::move(b));
          }
        }
      } else {
        // Has to come before rows is moved into the table, since it rewrites the cells in place
        // and replaces grid.
        place_on_grid();
        word::Table t;
        t.grid = grid;
        t.rows = std::move(rows);
        if (align) t.props.align = *align == 1 ? word::Align::Center : *align == 2 ? word::Align::Right : word::Align::Left;
        t.props.indent = indent;
        t.props.borders = borders;
        out.push_back(word::Block::shared(std::move(t)));
      }
    }
    rows.clear();
    row_edges.clear();
    row_spans.clear();
    grid.clear();
    align.reset();
    indent.reset();
    borders.reset();
    depth = 0;
    open = false;
  }

  void add(StoryParagraph sp) {
    const TableRowInfo& r = sp.row;
    // A paragraph with none of the three flags ends the table before it is output, which keeps the
    // story's order.
    if (!(r.in_table || r.row_end || r.cell_mark)) {
      finish_table();
      out.push_back(word::Block::shared(std::move(sp.paragraph)));
      return;
    }
    open = true;
    depth = std::max(depth, r.depth);
    // Grid, borders, alignment and indent each come from the first paragraph in the run that
    // supplies them.
    if (grid.empty() && r.boundaries.size() >= 2) grid = grid_from_boundaries(r.boundaries);
    if (!borders && r.borders) borders = r.borders;
    if (!align && r.align) align = r.align;
    if (!indent && r.indent) indent = r.indent;
    const bool empty = sp.paragraph.text.empty();
    if (!r.cell_mark) {
      blocks.push_back(word::Block::shared(std::move(sp.paragraph)));
    } else if (!r.row_end) {
      // An empty paragraph at the cell mark is not kept; finish_cell puts one back if the cell
      // would otherwise have no block.
      if (!empty) blocks.push_back(word::Block::shared(std::move(sp.paragraph)));
      finish_cell();
    } else {
      if (!empty) {
        blocks.push_back(word::Block::shared(std::move(sp.paragraph)));
        finish_cell();
      } else {
        // The row end may be a mark of its own rather than a cell. Three boundaries mean two
        // cells: with two already finished no cell is added, with one finished an empty second
        // cell is.
        const bool skip = blocks.empty() && !r.boundaries.empty() && !cells.empty() &&
                          cells.size() + 1 >= r.boundaries.size();
        if (!skip) finish_cell();
      }
      build_row(r, false);
    }
  }
};

}  // namespace

word::BlockList build_tables(std::vector<StoryParagraph> paragraphs) {
  Grouper g;
  for (auto& sp : paragraphs) g.add(std::move(sp));
  // Closes a table that runs to the end of the story; it does nothing when none is open.
  g.finish_table();
  return std::move(g.out);
}

}  // namespace tavix::docbin
