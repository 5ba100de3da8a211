// Geometry of a table of the model answered without laying the table out:
// cell margins, the width range of each grid column, and the spreading of
// an available width over the columns.

#include "word/layout/pages.h"

#include <algorithm>
#include <cmath>

#include "word/geom/finite.h"

namespace tavix::word::layout {

namespace {

// The finite test comes first because std::clamp passes NaN through. An infinity becomes 0 and not
// hi, so a broken extent counts as no width instead of the widest one.
float clean(float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; }

std::optional<ResolvedTableStyle> table_style(const Document& doc, const Table& table) {
  if (!table.props.style) return std::nullopt;
  return doc.styles->resolved_table_style(*table.props.style);
}

// The first source that is set wins as a whole: the table's own margins, then the style's, then
// the default. Sides are not mixed from several sources.
CellMargins table_default_margins(const Table& table, const std::optional<ResolvedTableStyle>& style) {
  if (table.props.cell_margins) return *table.props.cell_margins;
  if (style && style->parts.cell_margins) return *style->parts.cell_margins;
  return DEFAULT_CELL_MARGINS;
}

// One Budget serves a whole measure_table_columns call, so the cap is on the table and not on each
// cell.
struct Budget {
  std::size_t left = MAX_MEASURED_PARAGRAPHS;
};

// The content range of one paragraph laid out in the cell's formatting on a
// very long line. None when the budget is used up.
std::optional<ColumnExtent> paragraph_extent(const Document& doc, const Paragraph& p,
                                             const std::shared_ptr<const CellParagraphFormat>& format, Budget& budget) {
  if (budget.left == 0) return std::nullopt;
  --budget.left;
  ParaLayoutContext pc;
  pc.document = &doc;
  pc.cell_format = format;
  pc.width = 15840;
  pc.in_table = true;
  return paragraph_content_extent(layout_paragraph(p, pc));
}

}  // namespace

// The minimum is the widest stretch that cannot be broken, the maximum the widest line and at
// least that stretch. Advances of 10 and 20, a space, then 15 give stretches of 30 and 15, so the
// minimum is 30 before the insets.
ColumnExtent paragraph_content_extent(const ParaLayout& L) {
  float widest_run = 0, run = 0;
  for (const Cluster& c : L.clusters) {
    if (c.kind == ClusterKind::Space) {
      run = 0;
      continue;
    }
    run += std::isfinite(c.adv) ? c.adv : 0;
    widest_run = std::max(widest_run, run);
    // The cluster before a break opportunity still belongs to the stretch it ends, so it is added
    // before the reset. A space is never added.
    if (c.break_after) run = 0;
  }
  float widest_line = 0;
  for (const Line& line : L.lines)
    if (line.xs.size() >= 2 && std::isfinite(line.xs.back() - line.xs.front()))
      widest_line = std::max(widest_line, line.xs.back() - line.xs.front());
  // A sum of finite advances can still overflow to infinity.
  if (!std::isfinite(widest_run)) widest_run = 0;
  // The first-line indent goes into both widths, whichever line or stretch was the widest.
  const float insets =
      positive_or_zero(L.rp.indent_left) + positive_or_zero(L.rp.indent_right) + positive_or_zero(L.rp.indent_first);
  return ColumnExtent{widest_run + insets, std::max(widest_line, widest_run) + insets};
}

CellParagraphFormat cell_paragraph_formatting(const ResolvedTableStyle& style, std::uint32_t regions) {
  CellParagraphFormat out;
  out.para = style.para;
  // The style's own alignment is dropped, so one is set only where a region of the cell brings it.
  // Where several do, the last in TABLE_REGION_ORDER wins.
  out.para.align.reset();
  for (const TableRegion r : TABLE_REGION_ORDER) {
    if (!region_in_mask(regions, r)) continue;
    const PartFormat f = style.part_format(r);
    if (f.align) out.para.align = f.align;
    out.chr.apply(f.chr);
  }
  return out;
}

// A row or cell out of range gives the table's defaults, which first_cell_left_margin relies on
// for a table without rows.
CellMargins cell_margins_at(const Document& doc, const Table& table, std::size_t row, std::size_t cell) {
  const CellMargins defaults = table_default_margins(table, table_style(doc, table));
  if (row < table.rows.size() && cell < table.rows[row].cells.size())
    return table.rows[row].cells[cell].props->effective_margins(defaults);
  return defaults;
}

float first_cell_left_margin(const Document& doc, const Table& table) { return cell_margins_at(doc, table, 0, 0)[1]; }

// Works in two passes: cells of one column set that column's range directly, and spanning cells
// are kept back until those ranges are known. Once the paragraph budget is used up, the remaining
// cells are left unmeasured and their columns keep what earlier cells gave.
std::vector<ColumnExtent> measure_table_columns(const Document& doc, const Table& table) {
  const auto style = table_style(doc, table);
  const CellMargins defaults = table_default_margins(table, style);
  // At least one column, so the result is never empty. Content of cells that start at or past n is
  // ignored below.
  const std::uint32_t n = std::clamp<std::uint32_t>(table.grid_columns(), 1, 63);
  std::vector<ColumnExtent> cols(n);
  struct Spanning {
    std::uint32_t start, span;
    ColumnExtent range;
  };
  std::vector<Spanning> spanning;
  Budget budget;
  bool stopped = false;
  for (std::size_t r = 0; r < table.rows.size() && !stopped; ++r) {
    std::uint32_t t = 0;
    for (std::size_t c = 0; c < table.rows[r].cells.size() && !stopped; ++c) {
      const Cell& cell = table.rows[r].cells[c];
      const std::uint32_t span = cell.span();
      const auto m = cell.props->effective_margins(defaults);
      // Cells that continue a vertical merge or hold text that is not horizontal keep this small
      // range, as their content is not measured.
      ColumnExtent content{12, 12};
      if (cell.props->vmerge != VMerge::Continue && cell.props->text_direction == TextDirection::Horizontal) {
        std::shared_ptr<const CellParagraphFormat> format;
        if (style)
          format = std::make_shared<const CellParagraphFormat>(cell_paragraph_formatting(
              *style, table_cell_regions(table.props.look, style->parts.band_size.value_or(1), std::uint32_t(r),
                                         std::uint32_t(table.rows.size()), t, span, n)));
        for (const auto& block : cell.blocks) {
          if (const Table* nested = block->table()) {
            float sum = 0;
            for (const float g : nested->grid)
              if (std::isfinite(g)) sum += std::clamp(g, 0.0f, MAX_COLUMN_WIDTH);
            // A nested table counts with its grid width as both minimum and maximum.
            content = {std::max(content.min, sum), std::max(content.max, sum)};
          } else if (const Paragraph* p = block->para()) {
            const auto e = paragraph_extent(doc, *p, format, budget);
            if (!e) {
              stopped = true;
              break;
            }
            content = {std::max(content.min, e->min), std::max(content.max, e->max)};
          }
        }
      }
      // A cell cut short by the budget enters nothing, not even the part already measured.
      if (stopped) break;
      const float sides = std::max(m[1], 0.0f) + std::max(m[3], 0.0f);
      const ColumnExtent range{std::min(content.min + sides, MAX_COLUMN_WIDTH),
                               std::min(content.max + sides, MAX_COLUMN_WIDTH)};
      if (span == 1) {
        if (t < n) cols[t] = {std::max(cols[t].min, range.min), std::max(cols[t].max, range.max)};
      } else {
        spanning.push_back({t, span, range});
      }
      t += span;
    }
  }
  // Each spanning cell shares only what its columns lack, in equal parts. With column minima of 30
  // and 50 and a cell minimum of 100, the missing 20 adds 10 to each, giving 40 and 60. Later
  // spanning cells see the widened columns.
  for (const auto& s : spanning) {
    const std::uint32_t end = std::min(n, s.start + s.span);
    // Also keeps k below from being 0.
    if (end <= s.start) continue;
    float smin = 0, smax = 0;
    for (std::uint32_t i = s.start; i < end; ++i) {
      smin += cols[i].min;
      smax += cols[i].max;
    }
    const float k = float(end - s.start);
    for (std::uint32_t i = s.start; i < end; ++i) {
      cols[i].min += std::max((s.range.min - smin) / k, 0.0f);
      cols[i].max = std::max(cols[i].max + std::max((s.range.max - smax) / k, 0.0f), cols[i].min);
    }
  }
  const float floor = std::max(defaults[1], 0.0f) + std::max(defaults[3], 0.0f) + 12;
  for (auto& c : cols) {
    c.min = std::max(c.min, floor);
    c.max = std::max(c.max, c.min);
  }
  return cols;
}

// The result fills the available width only in the last branch: maxima that fit leave the rest
// unused, and minima that do not fit stay as they are and run over.
std::vector<float> distribute_column_widths(const std::vector<ColumnExtent>& extents, float available) {
  std::vector<ColumnExtent> e = extents;
  float smin = 0, smax = 0;
  for (auto& c : e) {
    c.min = clean(c.min, MAX_COLUMN_WIDTH);
    // A maximum below its minimum is raised, so the difference used below is never negative.
    c.max = std::max(clean(c.max, MAX_COLUMN_WIDTH), c.min);
    smin += c.min;
    smax += c.max;
  }
  available = clean(available, MAX_COLUMN_WIDTH);
  std::vector<float> out;
  out.reserve(e.size());
  if (smax <= available) {
    for (const auto& c : e) out.push_back(c.max);
  } else if (smin >= available || smax <= smin) {
    for (const auto& c : e) out.push_back(c.min);
  } else {
    // Each column gets the same share of its own slack. Ranges 20 to 60 and 40 to 100 with 110
    // available give f = (110 - 60) / (160 - 60) = 0.5, so the widths are 40 and 70.
    const float f = (available - smin) / (smax - smin);
    for (const auto& c : e) out.push_back(c.min + (c.max - c.min) * f);
  }
  return out;
}

}  // namespace tavix::word::layout
