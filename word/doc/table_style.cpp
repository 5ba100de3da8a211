/*
 * Lays one table style over another and turns a region's scattered fields into one PartFormat and
 * back. part_format and set_part_format both find those fields through fixed_fields, then treat
 * the last row's top border and the alignments separately, so a change to one needs the matching
 * change in the other. Overlaying keeps whatever the upper style leaves unset.
 */
#include "word/doc/table_style.h"

namespace tavix::word {

namespace {

// Must list the same regions as fixed_fields: both callers dereference the fill and borders
// pointers without a test, and those are null for a region missing there.
bool is_mapped(TableRegion r) {
  switch (r) {
    case TableRegion::WholeTable:
    case TableRegion::FirstRow:
    case TableRegion::LastRow:
    case TableRegion::FirstCol:
    case TableRegion::LastCol:
    case TableRegion::Band1Vert:
    case TableRegion::Band1Horz: return true;
    default: return false;
  }
}

struct Fixed {
  CharProps* chr;  // null for the whole table
  std::optional<Rgb>* fill;
  std::optional<Borders>* borders;
};

Fixed fixed_fields(TableStyleParts& p, TableRegion r) {
  switch (r) {
    case TableRegion::WholeTable: return {nullptr, &p.fill, &p.borders};
    case TableRegion::FirstRow: return {&p.header_chr, &p.header_fill, &p.header_borders};
    case TableRegion::LastRow: return {&p.total_chr, &p.total_fill, &p.total_borders};
    case TableRegion::FirstCol: return {&p.first_col_chr, &p.first_col_fill, &p.first_col_borders};
    case TableRegion::LastCol: return {&p.last_col_chr, &p.last_col_fill, &p.last_col_borders};
    case TableRegion::Band1Vert: return {&p.col_band_chr, &p.col_band_fill, &p.col_band_borders};
    case TableRegion::Band1Horz: return {&p.band_chr, &p.band_fill, &p.band_borders};
    default: return {nullptr, nullptr, nullptr};
  }
}

}  // namespace

// A side set in `over` replaces that side of `base` and the others stay: a base with top and left
// under an overlay with only top keeps its left.
void apply_borders(std::optional<Borders>& base, const std::optional<Borders>& over) {
  if (!over) return;
  if (!base) {
    base = over;
    return;
  }
  auto b = base->sides();
  auto o = over->sides();
  for (std::size_t i = 0; i < b.size(); ++i)
    if (*o[i]) *b[i] = *o[i];
}

bool PartFormat::is_empty() const {
  return chr == CharProps{} && !fill && !borders && !align && !v_align;
}

void PartFormat::apply(const PartFormat& o) {
  chr.apply(o.chr);
  if (o.fill) fill = o.fill;
  if (o.align) align = o.align;
  if (o.v_align) v_align = o.v_align;
  apply_borders(borders, o.borders);
}

PartFormat TableStyleParts::part_format(TableRegion r) const {
  PartFormat f;
  // For a mapped region this entry supplies only the alignments; the other fields are overwritten
  // below.
  if (auto it = regions.find(r); it != regions.end()) f = it->second;
  if (!is_mapped(r)) return f;
  // The cast lets the reader share fixed_fields with the writer; the pointers are only read here.
  auto& self = const_cast<TableStyleParts&>(*this);
  const Fixed fx = fixed_fields(self, r);
  f.chr = fx.chr ? *fx.chr : CharProps{};
  f.fill = *fx.fill;
  f.borders = *fx.borders;
  if (r == TableRegion::WholeTable) f.align.reset();
  if (r == TableRegion::LastRow) {
    // A top inside total_borders wins; total_border_top fills in only when that side is unset, and
    // is enough alone to give the row borders.
    if (total_borders) {
      f.borders = total_borders;
      if (!f.borders->top) f.borders->top = total_border_top;
    } else if (total_border_top) {
      f.borders = Borders{};
      f.borders->top = total_border_top;
    } else {
      f.borders.reset();
    }
  }
  return f;
}

void TableStyleParts::set_part_format(TableRegion r, PartFormat f) {
  PartFormat rest;
  if (is_mapped(r)) {
    const Fixed fx = fixed_fields(*this, r);
    if (fx.chr) *fx.chr = std::move(f.chr);
    *fx.fill = f.fill;
    if (r == TableRegion::LastRow) {
      if (!f.borders) {
        total_border_top.reset();
        total_borders.reset();
      } else {
        // The top goes to its own field and total_borders keeps the rest: top and bottom split
        // into one each, while a top alone leaves total_borders unset.
        total_border_top = f.borders->top;
        Borders others = *f.borders;
        others.top.reset();
        if (others == Borders{}) total_borders.reset();
        else total_borders = std::move(others);
      }
    } else {
      *fx.borders = std::move(f.borders);
    }
    rest.v_align = f.v_align;
    if (r != TableRegion::WholeTable) rest.align = f.align;
  } else {
    rest = std::move(f);
  }
  // Writing a format with nothing left for the map removes the region's earlier entry, so old
  // alignments do not linger.
  if (rest.is_empty()) regions.erase(r);
  else regions[r] = std::move(rest);
}

void TableStyleParts::apply(const TableStyleParts& o) {
  header_chr.apply(o.header_chr);
  band_chr.apply(o.band_chr);
  first_col_chr.apply(o.first_col_chr);
  total_chr.apply(o.total_chr);
  last_col_chr.apply(o.last_col_chr);
  col_band_chr.apply(o.col_band_chr);
  apply_borders(borders, o.borders);
  apply_borders(header_borders, o.header_borders);
  apply_borders(band_borders, o.band_borders);
  apply_borders(first_col_borders, o.first_col_borders);
  apply_borders(last_col_borders, o.last_col_borders);
  apply_borders(total_borders, o.total_borders);
  apply_borders(col_band_borders, o.col_band_borders);
  const auto take = [](auto& b, const auto& v) {
    if (v) b = v;
  };
  take(fill, o.fill);
  take(header_fill, o.header_fill);
  take(band_fill, o.band_fill);
  take(first_col_fill, o.first_col_fill);
  take(last_col_fill, o.last_col_fill);
  take(total_fill, o.total_fill);
  take(col_band_fill, o.col_band_fill);
  take(band_size, o.band_size);
  take(cell_margins, o.cell_margins);
  take(total_border_top, o.total_border_top);
  // Indexing creates an empty format for a region only the overlay has, which apply then fills in.
  for (const auto& [r, f] : o.regions) regions[r].apply(f);
}

}  // namespace tavix::word
