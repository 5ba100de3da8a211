// The RTF reader's assembly: paragraphs with their properties and kind,
// cells into rows and rows into tables with a column grid, headers and
// footers kept apart per section, and the page setup of each section.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "word/doc/text_filters.h"
#include "word/formats/flow_ops.h"
#include "word/formats/rtf/rtf_reader_state.h"
#include "common/text/ascii.h"

namespace tavix::formats::rtf {

namespace {

using word::trim_whitespace;

bool equal_ignoring_case(std::string_view a, std::string_view b) { return ascii::lowered(a) == ascii::lowered(b); }

// The level matters for headings only; other kinds keep 0, so that two equal kinds compare equal.
struct Kind {
  FlowParagraphKind kind = FlowParagraphKind::Normal;
  std::uint8_t level = 0;
  friend bool operator==(const Kind&, const Kind&) = default;
};

// Finds the kind from the style's name, whatever its case. "Heading 3" gives level 3, "heading 0"
// level 1 and "heading 9" level 6; a heading name with no number, or with other text after it, is
// no heading. Style 0 can be a heading by its name but none of the other kinds.
std::optional<Kind> style_paragraph_kind(const Reader& r, const Group& g) {
  const auto it = r.style_names.find(g.style);
  if (it == r.style_names.end()) return std::nullopt;
  const std::string name = ascii::lowered(it->second);
  if (name.size() > 6 && name.starts_with("heading")) {
    std::string_view rest = trim_whitespace(std::string_view(name).substr(7));
    // from_chars does not accept a leading plus sign.
    if (rest.starts_with('+')) rest.remove_prefix(1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec == std::errc() && end == rest.data() + rest.size() && !rest.empty() && value <= 255)
      return Kind{FlowParagraphKind::Heading, static_cast<std::uint8_t>(value == 0 ? 1 : std::min(value, 6u))};
  }
  if (g.style != 0) {
    if (name == "code" || name == "plain text" || name == "html preformatted") return Kind{FlowParagraphKind::Code, 0};
    if (name == "title") return Kind{FlowParagraphKind::Title, 0};
    if (name == "quote" || name == "intense quote") return Kind{FlowParagraphKind::Quote, 0};
  }
  return std::nullopt;
}

// Twentieths of a point to points, held within 1584 either way: 720 gives 36.
std::optional<float> points(std::optional<std::int32_t> twips) {
  if (!twips) return std::nullopt;
  return std::clamp(static_cast<float>(*twips) / 20.0f, -1584.0f, 1584.0f);
}

FlowFormat kind_defaults(const Kind& k) {
  FlowFormat f;
  switch (k.kind) {
    case FlowParagraphKind::Heading: {
      static constexpr float kSizes[] = {20, 16, 14, 12, 12, 11};
      f.bold = true;
      f.size = kSizes[std::clamp<int>(k.level, 1, 6) - 1];
      break;
    }
    case FlowParagraphKind::Title: f.size = 28; break;
    case FlowParagraphKind::Quote: f.italic = true; break;
    case FlowParagraphKind::Code:
      f.code = true;
      f.size = 10;
      break;
    default: break;
  }
  return f;
}

// Works out the formatting a run has merely because of its paragraph's kind, for
// strip_implied_format to take off again. The kind's defaults hold unless the style itself gave
// the kind and it, or a style it is based on, sets something.
FlowFormat implied_format(const Reader& r, const Kind& k, const std::optional<Kind>& by_style, std::int32_t style) {
  FlowFormat f = kind_defaults(k);
  if (!by_style || !(*by_style == k)) return f;
  std::optional<bool> bold, italic;
  std::optional<float> size;
  std::optional<std::int32_t> font;
  std::vector<std::int32_t> seen;
  std::optional<std::int32_t> at = style;
  // The nearest style that sets a property wins. The list of styles seen ends a chain that leads
  // back to itself, and 16 steps end a very long one.
  while (at && seen.size() < 16) {
    if (std::find(seen.begin(), seen.end(), *at) != seen.end()) break;
    const auto it = r.style_props.find(*at);
    if (it == r.style_props.end()) break;
    seen.push_back(*at);
    const StyleProps& p = it->second;
    if (!bold && p.bold) bold = p.bold;
    if (!italic && p.italic) italic = p.italic;
    if (!size && p.size) size = p.size;
    if (!font && p.font) font = p.font;
    at = p.based_on;
  }
  // Once the chain sets one property, those it leaves open become not bold, not italic and 12 pt
  // instead of the kind's defaults. A level 1 heading whose styles set only bold thus implies 12
  // pt, not 20.
  if (!bold && !italic && !size && !font) return f;
  f.bold = bold.value_or(false);
  f.italic = italic.value_or(false);
  f.size = size.value_or(12.0f);
  if (font) {
    if (const auto it = r.font_names.find(*font); it != r.font_names.end()) {
      if (is_monospace_font(it->second)) {
        f.code = true;
      } else {
        f.font = it->second;
      }
    }
  }
  return f;
}

// Removes from a run what its paragraph's kind already implies, so that only real differences stay
// as the run's own formatting.
void strip_implied_format(FlowParagraphKind kind, const FlowFormat& implied, FlowFormat& run) {
  switch (kind) {
    case FlowParagraphKind::Heading:
    case FlowParagraphKind::Title:
      // The size a heading's style gives is the document's heading style's;
      // its bold is kept: the document's heading styles are not bold, and
      // the heading shows as the file shows it.
      if (run.size && implied.size && *run.size == *implied.size) run.size.reset();
      break;
    case FlowParagraphKind::Quote:
      if (implied.italic) run.italic = false;
      break;
    case FlowParagraphKind::Code:
      run.size.reset();
      run.bold = false;
      // The font and the code flag go only when the run agrees with the style in both; a run in
      // another font keeps the two.
      if (run.font && implied.font) {
        if (equal_ignoring_case(*run.font, *implied.font) && run.code == implied.code) {
          run.code = false;
          run.font.reset();
        }
      } else if (!run.font && !implied.font && run.code == implied.code) {
        run.code = false;
      }
      break;
    default: break;
  }
}

bool visible(const word::Borders& b) { return b.any_visible(); }

// The list level the group's paragraph is in, none when the override, its
// list or the level is missing.
const ListLevelDef* list_level_def(const Reader& r, const Group& g) {
  if (!g.list_override) return nullptr;
  const auto o = r.list_overrides.find(*g.list_override);
  if (o == r.list_overrides.end()) return nullptr;
  const auto l = r.lists.find(o->second);
  // The level is checked against this list's own length, since a list may define fewer levels than
  // the paragraph asks for.
  if (l == r.lists.end() || g.list_level >= l->second.size()) return nullptr;
  return &l->second[g.list_level];
}

// Counts the paragraph's list item as the list counts it (an override's
// lists go on across other paragraphs; old numbered paragraphs start again
// after one that is not) and puts the item's number in its start.
void count_list_item(Reader& r, const Group& g, FlowParagraph& p) {
  if (!p.list || !(g.list_override || g.legacy_list)) {
    r.legacy_counts.fill(0);
    r.legacy_kind.reset();
    return;
  }
  std::array<std::uint32_t, 9>* counts = nullptr;
  std::uint32_t start = 1;
  if (g.list_override) {
    r.legacy_counts.fill(0);
    r.legacy_kind.reset();
    // Counters are kept for at most 4096 overrides. An item of a further one is not counted and
    // keeps the start it has.
    if (const auto it = r.list_counts.find(*g.list_override); it != r.list_counts.end()) counts = &it->second;
    else if (r.list_counts.size() < 4096) counts = &r.list_counts[*g.list_override];
    if (const ListLevelDef* def = list_level_def(r, g)) start = def->start;
  } else {
    const std::pair<bool, word::NumFormat> kind{g.legacy_list->bullet, g.legacy_list->format};
    // Going from bullets to numbers, or from one number format to another, begins a new list.
    if (r.legacy_kind && *r.legacy_kind != kind) r.legacy_counts.fill(0);
    r.legacy_kind = kind;
    counts = &r.legacy_counts;
    start = g.legacy_list->start;
  }
  if (counts == nullptr) return;
  const std::size_t level = std::min<std::size_t>(p.list->level, 8);
  std::uint32_t& c = (*counts)[level];
  // A count of 0 means that the level has had no item yet. A list starting at 3 gives 3, 4, 5; a
  // start of 0 is taken as 1, and the highest count stays where it is instead of wrapping to 0.
  if (c == 0) c = start == 0 ? 1 : start;
  else if (c < 0xFFFFFFFFu) ++c;
  // Deeper levels begin again under the next item, so sub-items after item 2 do not go on from
  // those of item 1.
  for (std::size_t k = level + 1; k < 9; ++k) (*counts)[k] = 0;
  if (p.list->ordered) p.list->start = c;
}

}  // namespace

// Builds the properties only, from the group as it stands; flush_paragraph adds the text and the
// revision marks.
FlowParagraph paragraph_from_group(const Reader& r, const Group& g) {
  FlowParagraph p;
  // Negative spacing becomes 0, while the indents below may be negative, as for a hanging first
  // line.
  const auto spacing = [](std::optional<std::int32_t> v) -> std::optional<float> {
    auto pt = points(v);
    if (pt) *pt = std::max(*pt, 0.0f);
    return pt;
  };
  p.space_before = spacing(g.space_before);
  p.space_after = spacing(g.space_after);
  p.indent_left = points(g.left_indent);
  p.indent_right = points(g.right_indent);
  p.indent_first = points(g.first_indent);
  // The sign and the flag choose the rule: 360 as a multiple is 1.5 lines, 240 is at least 12 pt,
  // -240 is exactly 12 pt, and 0 leaves the spacing unset.
  if (g.line_spacing != 0) {
    if (g.line_spacing_multiple) {
      p.line_spacing = LineSpacing{word::LineRule::Multiple,
                                   std::clamp(static_cast<float>(g.line_spacing) / 240.0f, 0.06f, 132.0f)};
    } else if (g.line_spacing > 0) {
      p.line_spacing = LineSpacing{word::LineRule::AtLeast, std::min(static_cast<float>(g.line_spacing) / 20.0f, 1584.0f)};
    } else {
      p.line_spacing = LineSpacing{
          word::LineRule::Exactly,
          std::clamp(static_cast<float>(-static_cast<std::int64_t>(g.line_spacing)) / 20.0f, 1.0f, 1584.0f)};
    }
  }
  if (g.list_override) {
    FlowList list;
    list.start = 1;
    list.level = g.list_level;
    std::uint8_t kind = 0;
    // Without a definition the kind stays 0 and the paragraph is an unordered item. Kind 2 makes
    // it no list item at all.
    if (const ListLevelDef* def = list_level_def(r, g)) {
      kind = def->kind;
      if (kind == 1) list.format = flow_level_format(def->format, list.level);
    }
    list.ordered = kind == 1;
    if (kind != 2) p.list = list;
  } else if (g.legacy_list) {
    FlowList list;
    list.level = g.legacy_list->level;
    list.ordered = !g.legacy_list->bullet;
    if (list.ordered) list.format = flow_level_format(g.legacy_list->format, list.level);
    p.list = list;
  }
  if (visible(g.borders)) p.borders = g.borders;
  // The style's name goes before the outline level. Outline levels count from 0, so 0 gives
  // heading 1, and 5 to 8 all give heading 6.
  if (const auto k = style_paragraph_kind(r, g)) {
    p.kind = k->kind;
    p.heading_level = k->level;
  } else if (g.outline_level && *g.outline_level < 9) {
    p.kind = FlowParagraphKind::Heading;
    p.heading_level = static_cast<std::uint8_t>(std::min<std::uint8_t>(*g.outline_level, 5) + 1);
  }
  p.page_break_before = g.page_break_before;
  p.align = g.align;
  return p;
}

namespace {

// The table being read at a depth (1: the text's), opened when it is not.
TableState& table_at(Reader& r, std::uint8_t depth) {
  if (depth <= 1) return r.body.table;
  // nested[0] holds depth 2, nested[1] depth 3, and depths past the maximum share the last state.
  // The resize can move the states, so a reference from an earlier call must not be used after one
  // that opens a deeper table.
  const std::size_t index = std::min<std::size_t>(depth, kRtfMaxTableDepth) - 2;
  if (r.body.nested.size() <= index) r.body.nested.resize(index + 1);
  return r.body.nested[index];
}

// Declared early because the calls form a ring: ending a row may end a cell, which flushes a
// paragraph, which may close deeper tables and so end their rows.
void end_cell_at(Reader& r, std::uint8_t depth);

// A row of the table at `depth` ends; text after the last cell's end is
// one more cell.
void end_row_at(Reader& r, std::uint8_t depth) {
  if (r.body.has_content) end_cell_at(r, depth);
  TableState& t = table_at(r, depth);
  // The cells leave the state here, while the cell definitions stay in it and serve the next row
  // until they are changed.
  FlowRow cells = std::exchange(t.row_cells, FlowRow{});
  FlowRow row;
  std::vector<std::int32_t> boundaries;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const CellDef def = k < t.cell_defs.size() ? t.cell_defs[k] : CellDef{};
    // A cell merged into the one before it adds no cell: it moves that cell's right edge and
    // widens its span. Right edges 1000, 2000 (merged) and 3000 leave two cells, ending at 2000
    // and 3000, the first with colspan 2.
    if (def.hmerge == 2 && !boundaries.empty() && !row.empty()) {
      boundaries.back() = def.right;
      row.back().colspan = std::min<std::uint32_t>(row.back().colspan + 1, kFlowMaxColspan);
      continue;
    }
    boundaries.push_back(def.right);
    FlowCell cell = std::move(cells[k]);
    cell.shading = def.shading;
    if (visible(def.borders)) cell.borders = def.borders;
    // The rows below are not read yet, so the first cell of a vertical merge gets 2 however many
    // rows it covers; the cells under it are marked as continuations.
    if (def.vmerge == 1) cell.rowspan = 2;
    if (def.vmerge == 2) cell.continuation = true;
    cell.header = t.header_row;
    row.push_back(std::move(cell));
  }
  if (row.empty() || t.rows.size() > kRtfMaxTableRows - 1) return;
  boundaries.resize(std::min(boundaries.size(), row.size()));
  t.rows.push_back(std::move(row));
  t.row_boundaries.push_back(std::move(boundaries));
}

// The table read so far with its pending row, its grid made of its rows'
// cell boundaries; none when it has no row. The state is left empty.
std::optional<FlowTable> finished_table(Reader& r, std::uint8_t depth) {
  TableState& b = table_at(r, depth);
  // Blocks whose cell never ended become a last cell, which must join the row before the row ends.
  if (!b.cell_blocks.empty()) {
    FlowCell cell;
    cell.blocks = std::exchange(b.cell_blocks, FlowBlocks{});
    b.row_cells.push_back(std::move(cell));
    end_row_at(r, depth);
  } else if (!b.row_cells.empty()) {
    end_row_at(r, depth);
  }
  if (b.rows.empty()) return std::nullopt;
  FlowTable table;
  table.rows = std::exchange(b.rows, {});
  std::vector<std::vector<std::int32_t>> bounds = std::exchange(b.row_boundaries, {});
  std::vector<std::int32_t> grid = positive_values(bounds);
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  // The grid is used only with 1 to 63 distinct edges and when every row has one edge per cell,
  // the first above 0 and each further right than the last. Otherwise the table gets no widths and
  // keeps the spans from merging.
  bool valid = !grid.empty() && grid.size() <= 63 && bounds.size() == table.rows.size();
  for (std::size_t i = 0; valid && i < bounds.size(); ++i) {
    const auto& row = bounds[i];
    if (row.size() != table.rows[i].size() || row.empty() || row.front() <= 0) valid = false;
    for (std::size_t k = 1; valid && k < row.size(); ++k)
      if (row[k] <= row[k - 1]) valid = false;
  }
  if (valid) {
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      std::int32_t previous = 0;
      for (std::size_t k = 0; k < bounds[i].size(); ++k) {
        const std::int32_t own = bounds[i][k];
        // A cell spans as many columns as there are grid edges after the previous cell's edge, up
        // to and including its own. Rows ending at 2000, 4000 and at 1000, 4000 share the grid
        // 1000, 2000, 4000: the spans are 2, 1 and 1, 2, and the widths 50, 50 and 100 pt.
        const auto count = std::count_if(grid.begin(), grid.end(), [&](std::int32_t g) { return g > previous && g <= own; });
        table.rows[i][k].colspan = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(count, 1));
        previous = own;
      }
    }
    std::int32_t previous = 0;
    for (std::int32_t g : grid) {
      table.widths.push_back(static_cast<float>(static_cast<std::int64_t>(g) - previous) / 20.0f);
      previous = g;
    }
  }
  // end_row_at has put the borders on the cells, so the table claims none of its own.
  table.no_borders = true;
  return table;
}

// The tables nested deeper than `depth` end: each goes into the cell of the
// table around it that is being read.
void close_tables_below(Reader& r, std::uint8_t depth) {
  const std::size_t keep = depth <= 1 ? 0 : std::min<std::size_t>(depth, kRtfMaxTableDepth) - 1;
  // The innermost table ends first, so that it lies in its cell before the table around that cell
  // is finished. With two nested states, `inner` is 3 and the table goes to depth 2.
  while (r.body.nested.size() > keep) {
    const auto inner = static_cast<std::uint8_t>(r.body.nested.size() + 1);
    std::optional<FlowTable> table = finished_table(r, inner);
    r.body.nested.pop_back();
    if (table) table_at(r, inner - 1).cell_blocks.emplace_back(std::move(*table));
  }
}

// A paragraph ends in the cell being read at its table depth, the tables
// nested deeper ending before it; outside tables, in the text.
void place_paragraph(Reader& r, FlowParagraph p, std::uint8_t depth) {
  if (depth == 0) {
    // An open table must reach the blocks before this paragraph does, or the two would change
    // places in the text.
    close_table(r);
    r.body.blocks.emplace_back(std::move(p));
    return;
  }
  close_tables_below(r, depth);
  table_at(r, depth).cell_blocks.emplace_back(std::move(p));
}

// A cell of the table at `depth` ends with the paragraph being read.
void end_cell_at(Reader& r, std::uint8_t depth) {
  const std::uint8_t own = r.group.table_depth;
  const bool in_table = r.group.in_table;
  // The paragraph ends in the cell that ends, whatever depth its
  // properties give.
  r.group.table_depth = depth;
  r.group.in_table = true;
  flush_paragraph(r, true);
  // The group goes on after the cell, so its own table properties come back.
  r.group.table_depth = own;
  r.group.in_table = in_table;
  // Fetched only after the flush, which may itself open or close table states.
  TableState& t = table_at(r, depth);
  FlowBlocks blocks = std::exchange(t.cell_blocks, FlowBlocks{});
  // The blocks are already taken out, so the content of a cell past the limit is dropped and does
  // not run into the next cell.
  if (t.row_cells.size() > kRtfMaxRowCells - 1) return;
  FlowCell cell;
  cell.blocks = std::move(blocks);
  t.row_cells.push_back(std::move(cell));
}

}  // namespace

// Ends the paragraph being read: its text and marks come from the body, its properties from the
// current group, and the body is left with an empty paragraph. The result goes to the text or to a
// table cell, according to the depth found at the end.
void flush_paragraph(Reader& r, bool in_cell) {
  FlowParagraph taken = std::exchange(r.body.paragraph, FlowParagraph{});
  FlowParagraph p = paragraph_from_group(r, r.group);
  p.inlines = std::move(taken.inlines);
  p.mark_insert = std::move(taken.mark_insert);
  p.mark_delete = std::move(taken.mark_delete);
  // An empty normal paragraph with a rule pending becomes the rule. The flag is cleared in either
  // case, so that it cannot reach a later paragraph.
  if (p.kind == FlowParagraphKind::Normal && p.inlines.empty() && r.body.rule_pending) p.kind = FlowParagraphKind::Rule;
  r.body.rule_pending = false;
  // Called for paragraphs outside lists too, since those are what restarts the old numbering.
  count_list_item(r, r.group, p);
  if (r.group.old_para_props) {
    auto change = std::make_unique<FlowParagraphChange>();
    change->revision = make_revision(r, r.group.para_change_author, r.group.para_change_date);
    change->earlier = *r.group.old_para_props;
    p.props_change = std::move(change);
  }
  const Kind kind{p.kind, p.kind == FlowParagraphKind::Heading ? p.heading_level : std::uint8_t{0}};
  if (kind.kind != FlowParagraphKind::Normal && kind.kind != FlowParagraphKind::Rule) {
    const std::optional<Kind> by_style = style_paragraph_kind(r, r.group);
    const FlowFormat implied = implied_format(r, kind, by_style, r.group.style);
    for (FlowInline& inl : p.inlines) {
      auto* text = std::get_if<FlowText>(&inl);
      if (!text) continue;
      strip_implied_format(kind.kind, implied, text->format);
      // A heading the file gives the automatic colour (LibreOffice's own
      // headings) is shown black, not in the colour of the heading styles.
      if (r.group.auto_color && !text->format.color &&
          (kind.kind == FlowParagraphKind::Heading || kind.kind == FlowParagraphKind::Title))
        text->format.color = Rgb{0, 0, 0};
      // The format before a tracked change is stripped alike; otherwise the change would seem to
      // include what the style gives.
      if (text->format.format_change) strip_implied_format(kind.kind, implied, text->format.format_change->earlier);
    }
  }
  // Must be cleared before the paragraph is placed: placing may end rows, and end_row_at would
  // take the flag for another cell and flush again.
  r.body.has_content = false;
  std::uint8_t depth = paragraph_table_depth(r.group);
  // A cell's end means a table even when the paragraph's properties name none.
  if (in_cell && depth == 0) depth = 1;
  place_paragraph(r, std::move(p), depth);
}

// A depth that is given goes before the plain in-table flag; 0 means the paragraph is in the text.
std::uint8_t paragraph_table_depth(const Group& g) {
  if (g.table_depth > 0) return g.table_depth;
  return g.in_table ? 1 : 0;
}

// The table that row and cell definitions now apply to. Nested row properties go to depth 2 at
// least, even when the paragraph gives no depth.
TableState& defined_table(Reader& r) {
  if (!r.group.nested_row) return r.body.table;
  return table_at(r, std::max<std::uint8_t>(paragraph_table_depth(r.group), 2));
}

void end_cell(Reader& r) { end_cell_at(r, 1); }

void end_nested_cell(Reader& r) { end_cell_at(r, std::max<std::uint8_t>(paragraph_table_depth(r.group), 2)); }

void end_row(Reader& r) {
  // Deeper tables end first, into the cell being read, because end_row_at works on its own depth
  // only.
  close_tables_below(r, 1);
  end_row_at(r, 1);
}

void end_nested_row(Reader& r) {
  const std::uint8_t depth = std::max<std::uint8_t>(paragraph_table_depth(r.group), 2);
  close_tables_below(r, depth);
  end_row_at(r, depth);
}

// Adds nothing when no table is open, so place_paragraph can call it before each paragraph of the
// text.
void close_table(Reader& r) {
  close_tables_below(r, 1);
  if (auto table = finished_table(r, 1)) r.body.blocks.emplace_back(std::move(*table));
}

// A story read inside the body (a header, footer or note): the body it
// interrupts goes aside into `story`, which ends with the current group.
template <class Story>
void enter_story(Reader& r, Story story, std::optional<Story>& slot) {
  story.depth = r.depth();
  // `saved` is still empty here, so the swap both keeps the outer body and gives the story a fresh
  // one.
  std::swap(story.saved, r.body);
  slot = std::move(story);
  // A story that begins inside a table cell still starts outside any table of its own.
  r.group.in_table = false;
  r.group.table_depth = 0;
}

void start_header_footer(Reader& r, std::uint8_t kind, std::uint8_t variant) {
  OuterBody outer;
  outer.kind = kind;
  outer.variant = variant;
  enter_story(r, std::move(outer), r.outer);
}

void end_header_footer(Reader& r) {
  if (!r.outer) return;
  OuterBody outer = std::move(*r.outer);
  r.outer.reset();
  // The last paragraph must be flushed while r.body is still the header's or footer's; after the
  // swap, `saved` holds the finished story and r.body the text again.
  finish_note_text(r);
  std::swap(outer.saved, r.body);
  BodyContent& header = outer.saved;
  // A later header or footer of the same kind and variant replaces the earlier one. Removing it
  // before the limit is checked leaves room for its successor.
  std::erase_if(r.header_footers, [&](const RtfHeaderFooter& h) {
    return h.kind == outer.kind && h.variant == outer.variant;
  });
  if (r.header_footers.size() >= kRtfMaxHeaderFooters) return;
  r.header_footers.push_back(RtfHeaderFooter{outer.kind, outer.variant, std::move(header.blocks)});
}

void start_note(Reader& r, std::uint8_t kind) {
  OpenNote note;
  note.kind = kind;
  enter_story(r, std::move(note), r.note);
}

// Called while the note's own group is still open, so that its last
// paragraph takes the note's properties, not those of the text around it;
// a header's or footer's text ends the same way.
void finish_note_text(Reader& r) {
  if (r.body.has_content || !r.body.paragraph.inlines.empty()) flush_paragraph(r, false);
  close_table(r);
}

void end_note(Reader& r) {
  if (!r.note) return;
  OpenNote note = std::move(*r.note);
  r.note.reset();
  if (r.body.has_content || !r.body.paragraph.inlines.empty()) {
    // The group may now be that of the text around the note. Its table properties are set aside
    // for the flush, or the note's last paragraph would land in a table cell.
    const bool in_table = std::exchange(r.group.in_table, false);
    const std::uint8_t depth = std::exchange(r.group.table_depth, 0);
    flush_paragraph(r, false);
    r.group.in_table = in_table;
    r.group.table_depth = depth;
  }
  close_table(r);
  std::swap(note.saved, r.body);
  FlowBlocks text = std::move(note.saved.blocks);
  // Kind 2 is a comment, kept in its own list with a mark in the text; the other kinds go into the
  // paragraph as a note, 1 being told apart from the rest.
  if (note.kind != 2) {
    r.body.paragraph.inlines.emplace_back(FlowNote::make(note.kind == 1, std::move(text)));
    r.body.has_content = true;
    return;
  }
  if (r.comments.size() >= kRtfMaxComments) return;
  std::uint32_t id = 0;
  const std::string tag(trim_whitespace(note.reference));
  // A tag that matches an open range takes over the range's id, so that the start and end marks
  // belong together. The range is then removed, and a second comment with the same tag gets a new
  // id.
  const auto range = tag.empty() ? r.comment_ranges.end() : r.comment_ranges.find(tag);
  if (range != r.comment_ranges.end()) {
    id = range->second;
    r.comment_ranges.erase(range);
  } else {
    id = r.next_comment++;
  }
  FlowComment comment;
  comment.id = id;
  // Taken out, not copied, so that the next comment does not inherit this author and these
  // initials.
  comment.author = std::exchange(r.annotation_author, {});
  comment.initials = std::exchange(r.annotation_initials, {});
  if (note.date) comment.date = format_dttm(*note.date).value_or(std::string());
  comment.blocks = std::move(text);
  r.comments.push_back(std::move(comment));
  // True marks the range's end; end_annotation_item puts the start mark, with false, in the text
  // earlier.
  r.body.paragraph.inlines.emplace_back(FlowCommentMark{id, true});
  r.body.has_content = true;
}

// The small destinations around an annotation: 1 \atnid (initials),
// 2 \atnauthor, 3 \atnref (inside the annotation), 4 \atrfstart (where
// the range begins), 6 \atndate (inside the annotation).
void end_annotation_item(Reader& r, std::uint8_t sub_kind, std::string text) {
  switch (sub_kind) {
    case 1: r.annotation_initials = std::move(text); break;
    case 2: r.annotation_author = std::move(text); break;
    case 3:
      if (r.note && r.note->kind == 2) r.note->reference = std::move(text);
      break;
    case 4:
      if (r.note || text.empty() || r.comment_ranges.size() >= kRtfMaxComments || r.comment_ranges.contains(text)) break;
      // The id is stored under its tag before the next line raises the counter, so both carry the
      // same number.
      r.comment_ranges.emplace(text, r.next_comment);
      r.body.paragraph.inlines.emplace_back(FlowCommentMark{r.next_comment++, false});
      r.body.has_content = true;
      break;
    case 6: {
      if (!r.note || r.note->kind != 2) break;
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The 32 bits may be written as a signed or an unsigned number, hence the wider type: -1 and
      // 4294967295 give the same date value.
      if (ec == std::errc() && end == text.data() + text.size() && value >= INT32_MIN && value <= UINT32_MAX)
        r.note->date = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
      break;
    }
    default: break;
  }
}

// The marks must be set before the flush, which moves them into the finished paragraph.
void end_paragraph_mark(Reader& r) {
  const Group& g = r.group;
  r.body.paragraph.mark_insert = g.revised ? std::optional<FlowRevision>(make_revision(r, g.rev_author, g.rev_date))
                                           : std::nullopt;
  r.body.paragraph.mark_delete =
      g.deleted ? std::optional<FlowRevision>(make_revision(r, g.rev_author_del, g.rev_date_del)) : std::nullopt;
  flush_paragraph(r, false);
}

void end_section(Reader& r) {
  // The paragraph before the break must be among the blocks first, because the section's
  // properties are attached to it.
  end_paragraph_mark(r);
  if (r.outer || r.group.in_table || r.section_header_footers.size() >= kRtfMaxSections) return;
  SectionProps props = build_section_props(r);
  if (r.body.blocks.empty()) return;
  // When the text ends with a table there is no paragraph to carry the section, and the headers
  // and footers stay pending.
  FlowParagraph* last = r.body.blocks.back().paragraph();
  if (!last) return;
  last->section = std::move(props);
  // One entry per section paragraph, in the same order; the next section starts with no headers or
  // footers.
  r.section_header_footers.push_back(std::exchange(r.header_footers, {}));
}

// False means that the word is not one of the section's. A toggle without a number is on, and one
// with 0 is off.
bool handle_section_word(Reader& r, std::string_view word, bool has_param, std::int32_t param) {
  const std::int32_t value = has_param ? param : 0;
  const bool toggle = !has_param || param != 0;
  SectionRecord scratch;
  // Inside a header or footer the words are still recognised, but they write to a record that is
  // thrown away, so the section keeps its setup.
  SectionRecord& s = r.outer ? scratch : r.section;
  if (word == "sectd") s = SectionRecord{};
  else if (word == "pgwsxn") s.page.width = value;
  else if (word == "pghsxn") s.page.height = value;
  else if (word == "marglsxn") s.page.left = value;
  else if (word == "margrsxn") s.page.right = value;
  else if (word == "margtsxn") s.page.top = value;
  else if (word == "margbsxn") s.page.bottom = value;
  else if (word == "headery") s.page.header = value;
  else if (word == "footery") s.page.footer = value;
  else if (word == "lndscpsxn") s.page.landscape = toggle;
  else if (word == "cols") s.columns = value;
  else if (word == "colsx") s.column_gap = value;
  else if (word == "pgnstarts") s.first_page = value;
  else if (word == "linebetcol") s.line_between = toggle;
  else if (word == "pgnrestart") s.restart = true;
  else if (word == "pgncont") s.restart = false;
  else if (word == "titlepg") s.title_page = toggle;
  else if (word == "sbkpage") s.start = 0;
  else if (word == "sbknone") s.start = 1;
  else if (word == "sbkeven") s.start = 2;
  else if (word == "sbkodd") s.start = 3;
  else if (word == "sbkcol") s.start = 4;
  else if (word == "pgndec") s.number_format = 0;
  else if (word == "pgnucrm") s.number_format = 1;
  else if (word == "pgnlcrm") s.number_format = 2;
  else if (word == "pgnucltr") s.number_format = 3;
  else if (word == "pgnlcltr") s.number_format = 4;
  else return false;
  return true;
}

SectionProps build_section_props(const Reader& r) {
  const SectionRecord& s = r.section;
  const PageRecord& d = r.document_page;
  // The section's own value goes before the document's; both are in twentieths of a point.
  const auto pick = [](std::optional<std::int32_t> a, std::optional<std::int32_t> b) -> std::optional<float> {
    const auto v = a ? a : b;
    if (!v) return std::nullopt;
    return static_cast<float>(*v) / 20.0f;
  };
  // A value out of range gives the fallback and is not moved to the nearest limit: a page width of
  // 40 pt becomes 612, not 72.
  const auto within = [](std::optional<float> v, float lo, float hi, float fallback) {
    return v && std::isfinite(*v) && *v >= lo && *v <= hi ? *v : fallback;
  };
  SectionProps p;
  const auto w = pick(s.page.width, d.width);
  const auto h = pick(s.page.height, d.height);
  float width = within(w, 72, 1584, 612);
  float height = within(h, 72, 1584, 792);
  // A section that gives a page size is judged by its own landscape flag alone; without one, the
  // document's flag counts too.
  const bool landscape = (s.page.width || s.page.height) ? s.page.landscape : (s.page.landscape || d.landscape);
  // Only an upright size is turned: 612 x 792 becomes 792 x 612, while a size that is already wide
  // stays.
  if (landscape && height > width) std::swap(width, height);
  p.page_w = width;
  p.page_h = height;
  p.landscape = width > height;
  p.margin_left = within(pick(s.page.left, d.left), 0, 720, 72);
  p.margin_right = within(pick(s.page.right, d.right), 0, 720, 72);
  p.margin_top = within(pick(s.page.top, d.top), 0, 720, 72);
  p.margin_bottom = within(pick(s.page.bottom, d.bottom), 0, 720, 72);
  p.header = within(pick(s.page.header, std::nullopt), 0, 720, 36);
  p.footer = within(pick(s.page.footer, std::nullopt), 0, 720, 36);
  // Margins that leave less than 72 pt are both replaced: 300 and 300 on a page of 612 leave 12,
  // so each becomes 72.
  if (p.page_w - p.margin_left - p.margin_right < 72) p.margin_left = p.margin_right = 72;
  if (p.page_h - p.margin_top - p.margin_bottom < 72) p.margin_top = p.margin_bottom = 72;
  p.columns.count = s.columns ? static_cast<std::uint32_t>(std::clamp(*s.columns, 1, 45)) : 1;
  p.columns.space = s.column_gap ? std::clamp(static_cast<float>(*s.column_gap) / 20.0f, 0.0f, 1584.0f) : 36.0f;
  p.columns.separator = s.line_between;
  // A first page number takes effect only together with a restart, which alone starts at 1.
  if (s.restart) p.page_num_start = s.first_page ? static_cast<std::uint32_t>(std::clamp(*s.first_page, 0, 32767)) : 1u;
  p.title_page = s.title_page;
  static constexpr word::SectionStart kStarts[] = {word::SectionStart::NextPage, word::SectionStart::Continuous,
                                                   word::SectionStart::EvenPage, word::SectionStart::OddPage,
                                                   word::SectionStart::NextColumn};
  // The order of this table and of kFormats must match the numbers handle_section_word stores; the
  // min keeps the index inside.
  p.start = kStarts[std::min<std::uint8_t>(s.start, 4)];
  static constexpr word::NumFormat kFormats[] = {word::NumFormat::Decimal, word::NumFormat::UpperRoman,
                                                 word::NumFormat::LowerRoman, word::NumFormat::UpperLetter,
                                                 word::NumFormat::LowerLetter};
  p.page_num_format = kFormats[std::min<std::uint8_t>(s.number_format, 4)];
  return p;
}

}  // namespace tavix::formats::rtf
