/*
 * Resolves named styles into effective formatting and maintains the sheet that holds them. Styles
 * refer to each other by id, so nearly all the formatting questions first go through
 * based_on_chain and then overlay each ancestor's set properties, root first, on a starting value.
 * Look-ups and chains hand out pointers into `styles`; adding or deleting a style can invalidate
 * them, so look up again after such a change. The second half builds the built-in sheet and uses
 * it to fill in gallery styles that a loaded sheet lacks.
 */
#include "word/doc/styles.h"

#include "word/doc/detail/text_util.h"
#include "word/doc/text_filters.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {

// ---------------------------------------------------------------- records

Style Style::builtin_character(std::string_view id, std::string_view name,
                               std::uint32_t priority, CharProps chr) {
  // Quick is on by default here. Callers that want a character style kept out of the gallery, such
  // as Hyperlink and the note references, switch it off on the returned value.
  Style s;
  s.id = std::string(id);
  s.name = std::string(name);
  s.kind = StyleKind::Character;
  s.based_on = "DefaultParagraphFont";
  s.chr = std::move(chr);
  s.priority = priority;
  s.quick = true;
  s.builtin = true;
  return s;
}

Style Style::builtin_table(std::string_view id, std::string_view name, TableStyleParts parts) {
  Style s;
  s.id = std::string(id);
  s.name = std::string(name);
  s.kind = StyleKind::Table;
  s.based_on = "TableNormal";
  // When a table style's paragraph part is passed as `base` to effective_para_props, these two
  // values override the document defaults, which are 8 pt after and 1.15 lines in the built-in
  // sheet.
  s.para.space_after = 0.0f;
  s.para.line_spacing = LineSpacing{LineRule::Multiple, 1.0f};
  s.priority = 60;
  s.builtin = true;
  s.table = std::move(parts);
  return s;
}

namespace {

// Shared by the stored and the resolved table style. A style without table parts yields a blank
// format for each region, except that WholeTable still takes its characters and alignment from
// `chr` and `para`. ResolvedTableStyle passes plain parts, which become a temporary optional; that
// is fine because the result is returned by value.
PartFormat part_format_of(const std::optional<TableStyleParts>& table, const CharProps& chr,
                          const ParaProps& para, TableRegion r) {
  PartFormat f = table ? table->part_format(r) : PartFormat{};
  if (r == TableRegion::WholeTable) {
    f.chr = chr;
    f.align = para.align;
  }
  return f;
}

}  // namespace

PartFormat Style::part_format(TableRegion r) const { return part_format_of(table, chr, para, r); }

PartFormat ResolvedTableStyle::part_format(TableRegion r) const {
  return part_format_of(parts, chr, para, r);
}

void Style::set_part_format(TableRegion r, PartFormat f) {
  if (r == TableRegion::WholeTable) {
    chr = f.chr;
    para.align = f.align;
  }
  // The parts are moved out, edited and then either stored again or dropped. Dropping parts that
  // equal a default-constructed record lets a style whose last region was cleared compare equal to
  // one that never had table parts.
  TableStyleParts parts = table ? std::move(*table) : TableStyleParts{};
  parts.set_part_format(r, std::move(f));
  if (parts == TableStyleParts{}) table.reset();
  else table = std::move(parts);
}

// ------------------------------------------------------------- look-ups

const Style* StyleSheet::get(std::string_view id) const {
  for (const auto& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

// The cast is valid because this object is not const. Changing the id through the returned pointer
// bypasses the uniqueness that insert_or_replace keeps.
Style* StyleSheet::get_mut(std::string_view id) {
  return const_cast<Style*>(static_cast<const StyleSheet*>(this)->get(id));
}

// An exact id wins over any name, even if the style with the matching name comes earlier. In the
// built-in sheet the key "heading 1" matches no id, and then finds Heading1 by its name "Heading
// 1" without regard to ASCII case.
const Style* StyleSheet::find(std::string_view key) const {
  if (const Style* s = get(key)) return s;
  for (const auto& s : styles)
    if (detail::ascii_iequal(s.name, key)) return &s;
  return nullptr;
}

// Collects from the style up to its root, then reverses, so that callers can apply the result in
// order and let the nearer style win.
std::vector<const Style*> StyleSheet::based_on_chain(std::string_view id) const {
  std::vector<const Style*> chain;
  const Style* cur = get(id);
  while (cur) {
    // A repeated id means the chain is cyclic. If A is based on B and B on A, asking for A
    // collects A, B, stops here and returns B, A.
    if (std::find_if(chain.begin(), chain.end(),
                     [&](const Style* s) { return s->id == cur->id; }) != chain.end())
      break;
    chain.push_back(cur);
    if (!cur->based_on) break;
    const Style* next = get(*cur->based_on);
    // The limit cuts at the root end: the style itself and its 31 nearest ancestors are kept. A
    // based_on that names no style ends the chain without an error.
    if (!next || chain.size() >= STYLE_CHAIN_MAX) break;
    cur = next;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A replaced style keeps its position in the list, while a new one goes to the end. The returned
// reference holds only until the list next changes size.
Style& StyleSheet::insert_or_replace(Style style) {
  for (auto& s : styles)
    if (s.id == style.id) {
      s = std::move(style);
      return s;
    }
  styles.push_back(std::move(style));
  return styles.back();
}

// Tries the bare name first, then numbers from 1: if "Quote" and "Quote1" are taken, the result is
// "Quote2". The id is not reserved, so two calls without an insertion between them give the same
// answer. A name with nothing left after filtering starts from "Style".
std::string StyleSheet::unique_style_id(std::string_view name) const {
  std::string base = keep_alphanumerics(name);
  if (base.empty()) base = "Style";
  if (!get(base)) return base;
  for (int n = 1; n <= 9999; ++n) {
    std::string cand = base + std::to_string(n);
    if (!get(cand)) return cand;
  }
  // Every numbered candidate is taken: keep counting past the range, which
  // always ends at a free id since the sheet holds finitely many styles.
  for (std::size_t n = 10000;; ++n) {
    std::string cand = base + std::to_string(n);
    if (!get(cand)) return cand;
  }
}

std::optional<Style> StyleSheet::delete_style(std::string_view id) {
  auto it = std::find_if(styles.begin(), styles.end(), [&](const Style& s) { return s.id == id; });
  if (it == styles.end()) return std::nullopt;
  // `id` may be a view into the very style being removed, so from here on only gone.id is used for
  // comparisons.
  Style gone = std::move(*it);
  styles.erase(it);
  for (auto& s : styles) {
    // Children move up to the deleted style's own parent and so keep the rest of their
    // inheritance. If that parent is the child itself, as when A and B are based on each other and
    // B is deleted, the link is cleared instead of making A its own parent.
    if (s.based_on && *s.based_on == gone.id) {
      if (gone.based_on && *gone.based_on != s.id) s.based_on = gone.based_on;
      else s.based_on.reset();
    }
    // Unlike based_on, these two links have no sensible heir, so they are simply cleared.
    if (s.next && *s.next == gone.id) s.next.reset();
    if (s.linked && *s.linked == gone.id) s.linked.reset();
  }
  return gone;
}

// -------------------------------------------------------- effective format

void merge_tabs(ParaProps& over, const ParaProps& base) {
  if (!over.tabs || !base.tabs) return;  // unset keeps the base; only-overlay replaces
  // Run this on an overlay before applying it, so that the list it carries already includes the
  // surviving base stops. With base stops at 100 and 200 and overlay stops at 100.3 and 300, the
  // result is 200, 100.3, 300: surviving base stops first, not sorted by position.
  std::vector<TabStop> merged;
  for (const auto& b : *base.tabs) {
    const bool replaced = std::any_of(over.tabs->begin(), over.tabs->end(), [&](const TabStop& o) {
      return std::fabs(o.pos - b.pos) < 0.5f;
    });
    if (!replaced) merged.push_back(b);
  }
  merged.insert(merged.end(), over.tabs->begin(), over.tabs->end());
  over.tabs = std::move(merged);
}

// `p` and `c` are the layers beneath the style; each paragraph style in the chain overlays them in
// turn. Other kinds in the chain are skipped. An unknown id gives an empty chain, so both come
// back as passed in, apart from the cleared paragraph style name.
std::pair<ParaProps, CharProps> StyleSheet::apply_style_chain(std::string_view id, ParaProps p,
                                                              CharProps c) const {
  for (const Style* s : based_on_chain(id)) {
    if (s->kind != StyleKind::Paragraph) continue;
    // merge_tabs writes into its overlay, so it works on a copy and leaves the stored style
    // unchanged.
    ParaProps copy = s->para;
    merge_tabs(copy, p);
    p.apply(copy);
    c.apply(s->chr);
  }
  // The result is merged formatting. A style name left in it could later be taken as a reference
  // and applied a second time.
  p.style.reset();
  return {std::move(p), std::move(c)};
}

std::pair<ParaProps, CharProps> StyleSheet::style_props(std::string_view id) const {
  return apply_style_chain(id, default_para, default_chr);
}

// Layers from weakest to strongest: document defaults, `base`, the paragraph style chain, the
// run's character style chain, the run's own properties. In the built-in sheet a run in Heading1
// starts at size 12, becomes 20 from the style, and ends at 9 if the run itself says 9.
CharProps StyleSheet::effective_char_props(const std::optional<std::string>& para_style,
                                           const CharProps* base, const CharProps& run) const {
  CharProps c = default_chr;
  if (base) {
    CharProps b = *base;
    b.style.reset();
    c.apply(b);
  }
  // A paragraph without a style is treated as using the id "Normal". If the sheet has no such
  // style the chain is empty and this layer adds nothing.
  c = apply_style_chain(para_style ? std::string_view(*para_style) : "Normal", ParaProps{},
                        std::move(c))
          .second;
  // A run may name a paragraph style here and then takes only its character properties. Table and
  // numbering styles in the chain are ignored.
  if (run.style) {
    for (const Style* s : based_on_chain(*run.style))
      if (s->kind == StyleKind::Paragraph || s->kind == StyleKind::Character) c.apply(s->chr);
  }
  // A symbol font belongs to the inserted character only, never to a style.
  c.sym_font.reset();
  // The run's own properties come after the symbol font has been cleared, so a symbol font set on
  // the run itself still gets through. Its style name is dropped because that chain is already
  // merged.
  CharProps own = run;
  own.style.reset();
  c.apply(own);
  return c;
}

ResolvedChar StyleSheet::resolved_char_props(const std::optional<std::string>& para_style,
                                             const CharProps* base, const CharProps& run) const {
  return resolve_char_props(effective_char_props(para_style, base, run));
}

// Uses the same layering as for runs, with the paragraph's direct properties on top. Direct tab
// stops are first merged with the inherited ones, so that setting one stop does not discard those
// of the style.
ParaProps StyleSheet::effective_para_props(const ParaProps& para, const ParaProps* base) const {
  const std::string id = para.style.value_or("Normal");
  ParaProps p = default_para;
  if (base) {
    ParaProps b = *base;
    b.style.reset();
    p.apply(b);
  }
  p = apply_style_chain(id, std::move(p), CharProps{}).first;
  ParaProps own = para;
  merge_tabs(own, p);
  p.apply(own);
  return p;
}

ResolvedPara StyleSheet::resolved_para_props(const ParaProps& para, const ParaProps* base) const {
  const std::string id = para.style.value_or("Normal");
  ResolvedPara r = resolve_para_props(effective_para_props(para, base), id);
  // Indents given in characters need a character size to become lengths. It comes from the
  // paragraph style alone, without `base` or run formatting, so resizing a single run does not
  // shift the paragraph.
  if (r.indent_chars[0] != 0 || r.indent_chars[1] != 0 || r.indent_chars[2] != 0) {
    const float s = resolved_char_props(id, nullptr, CharProps{}).size;
    // Keeps the multiplier within 1 to 1638 and uses 12 for a size that is not finite. The finite
    // test is needed because min and max would let a NaN through.
    const float m = std::isfinite(s) ? std::min(std::max(s, 1.0f), 1638.0f) : 12.0f;
    r.apply_char_indents(m);
  }
  return r;
}

// Tells whether the left and first-line indents are set by the style that brings in the numbering
// or by a style derived from it.
std::pair<bool, bool> StyleSheet::numbering_indent_overrides(std::string_view id) const {
  const auto chain = based_on_chain(id);
  std::size_t from = chain.size();
  // Searches from the style itself back towards the root, so the numbering nearest to the style
  // counts. `from` keeps the value chain.size() when no style in the chain has any.
  for (std::size_t i = chain.size(); i-- > 0;)
    if (chain[i]->para.numbering) {
      from = i;
      break;
    }
  if (from == chain.size()) return {false, false};
  bool left = false, first = false;
  // Ancestors above the numbering style are left out. For the chain Normal, List with numbering,
  // Sub with a left indent, the answer is {true, false}; the same indent set on Normal would give
  // {false, false}. An indent in points counts even when it is 0, one in characters only when it
  // is not.
  for (std::size_t i = from; i < chain.size(); ++i) {
    const ParaProps& p = chain[i]->para;
    left = left || p.indent_left || (p.indent_left_chars && *p.indent_left_chars != 0);
    first = first || p.indent_first || (p.indent_first_chars && *p.indent_first_chars != 0);
  }
  return {left, first};
}

// ------------------------------------------------------------ table styles

std::optional<ResolvedTableStyle> StyleSheet::resolved_table_style(std::string_view id) const {
  std::vector<const Style*> kept;
  for (const Style* s : based_on_chain(id))
    if (s->kind == StyleKind::Table) kept.push_back(s);
  // The requested style must itself be a table style. Without the id comparison, a paragraph style
  // based on a table style would wrongly resolve to that ancestor.
  if (kept.empty() || kept.back()->id != id) return std::nullopt;
  ResolvedTableStyle r;
  for (const Style* s : kept) {
    r.para.apply(s->para);
    r.chr.apply(s->chr);
    if (s->table) r.parts.apply(*s->table);
  }
  r.para.style.reset();
  r.chr.style.reset();
  return r;
}

// Builds the mask of regions a cell belongs to, as bits from region_bit. Row and column are
// zero-based. With the header row and first column on, the top left cell of a 3 by 3 table gets
// bits 0, 5, 7 and 10, which is 1185, and no band bits.
std::uint32_t table_cell_regions(const TableLook& look, std::uint32_t band_size, std::uint32_t row,
                                 std::uint32_t row_count, std::uint32_t column,
                                 std::uint32_t column_span, std::uint32_t column_count) {
  const bool first_row = row == 0 && look.header_row;
  // A table with one row treats that row as the header, not the total; the columns follow the same
  // rule. The column sum is done in 64 bits so that a large span cannot wrap round and miss the
  // last column.
  const bool last_row = row_count > 1 && row == row_count - 1 && look.total_row;
  const bool first_col = column == 0 && look.first_column;
  const bool last_col = column_count > 1 &&
                        std::uint64_t{column} + column_span >= column_count && look.last_column;
  std::uint32_t m = 1;
  if (look.banded_columns && !first_col) {
    // Bands are counted from the first column that is not special. With the first column on,
    // column 1 gives p = 0 and Band1Vert; with it off, column 1 gives p = 1 and Band2Vert.
    const std::uint32_t p = look.first_column && column > 0 ? column - 1 : column;
    m |= region_bit(p % 2 == 0 ? TableRegion::Band1Vert : TableRegion::Band2Vert);
  }
  if (look.banded_rows && !first_row) {
    // The lower bound of 1 prevents a division by zero. With a header row and a band size of 2,
    // rows 1 and 2 give q of 0 and 1, so Band1Horz, and rows 3 and 4 give Band2Horz. Column bands
    // are always one column wide.
    const std::uint32_t size = std::min<std::uint32_t>(std::max<std::uint32_t>(band_size, 1), 1000);
    const std::uint32_t q = look.header_row && row > 0 ? row - 1 : row;
    m |= region_bit((q / size) % 2 == 0 ? TableRegion::Band1Horz : TableRegion::Band2Horz);
  }
  if (first_col) m |= region_bit(TableRegion::FirstCol);
  if (last_col) m |= region_bit(TableRegion::LastCol);
  if (first_row) m |= region_bit(TableRegion::FirstRow);
  if (last_row) m |= region_bit(TableRegion::LastRow);
  if (first_row && last_col) m |= region_bit(TableRegion::NeCell);
  if (first_row && first_col) m |= region_bit(TableRegion::NwCell);
  if (last_row && last_col) m |= region_bit(TableRegion::SeCell);
  if (last_row && first_col) m |= region_bit(TableRegion::SwCell);
  return m;
}

// -------------------------------------------------------- built-in sheet

namespace {

// Dereferences the parse result without a check, so it must only be given valid colour literals.
Rgb hex(const char* h) { return *Rgb::parse_hex(h); }

Style para_style(std::string id, std::string name, std::optional<std::string> based_on,
                 std::optional<std::string> next, std::optional<std::uint32_t> priority,
                 bool quick) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = StyleKind::Paragraph;
  s.based_on = std::move(based_on);
  s.next = std::move(next);
  s.priority = priority;
  s.quick = quick;
  s.builtin = true;
  return s;
}

ParaProps single_tight() {
  ParaProps p;
  p.space_after = 0.0f;
  p.line_spacing = LineSpacing{LineRule::Multiple, 1.0f};
  return p;
}

// An empty colour leaves the border without one of its own, as TableGrid uses it.
Border line(std::optional<Rgb> color) { return Border{BorderStyle::Single, 0.5f, color, 0}; }

Borders all_lines(std::optional<Rgb> color) {
  Borders b;
  for (auto* s : b.sides()) *s = line(color);
  return b;
}

}  // namespace

// Builds a fresh sheet on each call. Styles may name others that are added later, since references
// are looked up by id only when used.
StyleSheet builtin_style_sheet() {
  StyleSheet sheet;
  sheet.default_chr.font = "Aptos";
  sheet.default_chr.lang = "en-US";
  sheet.default_chr.size = 12.0f;
  sheet.default_chr.kern = 1.0f;
  sheet.default_para.space_before = 0.0f;
  sheet.default_para.space_after = 8.0f;
  sheet.default_para.line_spacing = LineSpacing{LineRule::Multiple, 1.15f};
  sheet.default_para.widow_control = true;
  sheet.default_para_present = true;

  auto& v = sheet.styles;
  const auto color = [](const char* h) { return Color::of(hex(h)); };

  // Normal sets no properties: its look comes entirely from the document defaults above, and a
  // change there reaches each style that does not override it.
  v.push_back(para_style("Normal", "Normal", {}, {}, 0, true));
  {
    // Built by hand because builtin_character would make this style based on itself and put it in
    // the gallery.
    Style s;
    s.id = "DefaultParagraphFont";
    s.name = "Default Paragraph Font";
    s.kind = StyleKind::Character;
    s.priority = 1;
    s.hidden = true;
    s.builtin = true;
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("NoSpacing", "No Spacing", "Normal", {}, 1, true);
    s.para = single_tight();
    v.push_back(std::move(s));
  }
  struct Heading {
    float before, after;
    const char* font;
    float size;
    bool italic;
    const char* color;
  };
  static constexpr Heading headings[9] = {
      {18, 4, "Aptos Display", 20, false, "0F4761"}, {8, 4, "Aptos Display", 16, false, "0F4761"},
      {8, 4, "Aptos Display", 14, false, "0F4761"},  {4, 2, "Aptos", 12, true, "0F4761"},
      {4, 2, "Aptos", 12, false, "0F4761"},          {2, 0, "Aptos", 12, true, "595959"},
      {2, 0, "Aptos", 12, false, "595959"},          {0, 0, "Aptos", 12, true, "272727"},
      {0, 0, "Aptos", 12, false, "272727"}};
  // Level n uses row n - 1 of the table, priority 9 + n and outline level n - 1, so Heading1 has
  // priority 10 and level 0 and Heading9 has 18 and 8. Only levels 1 to 3 are gallery styles.
  for (int n = 1; n <= 9; ++n) {
    const Heading& h = headings[n - 1];
    const std::string num = std::to_string(n);
    Style s = para_style("Heading" + num, "Heading " + num, "Normal", "Normal",
                         static_cast<std::uint32_t>(9 + n), n <= 3);
    s.linked = "Heading" + num + "Char";
    s.para.space_before = h.before;
    s.para.space_after = h.after;
    s.para.keep_next = true;
    s.para.keep_lines = true;
    s.para.outline_level = static_cast<std::uint8_t>(n - 1);
    s.chr.font = h.font;
    s.chr.size = h.size;
    // Italic is set only where wanted. Storing false would override an italic inherited from
    // Normal, while leaving it unset lets that through.
    if (h.italic) s.chr.italic = true;
    s.chr.color = color(h.color);
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Title", "Title", "Normal", "Normal", 10, true);
    s.para.space_after = 4.0f;
    s.para.line_spacing = LineSpacing{LineRule::Multiple, 1.0f};
    s.para.contextual_spacing = true;
    s.chr.font = "Aptos Display";
    s.chr.size = 28.0f;
    s.chr.spacing = -0.5f;
    s.chr.kern = 14.0f;
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Subtitle", "Subtitle", "Normal", "Normal", 11, true);
    s.chr.size = 14.0f;
    s.chr.spacing = 0.75f;
    s.chr.color = color("595959");
    v.push_back(std::move(s));
  }
  const auto chr_style = [&](const char* id, const char* name, std::uint32_t prio,
                             auto&& set) {
    // The callback starts from a blank record, so whatever it does not touch stays unset and is
    // inherited from the text around.
    CharProps c;
    set(c);
    v.push_back(Style::builtin_character(id, name, prio, std::move(c)));
  };
  chr_style("SubtleEmphasis", "Subtle Emphasis", 19, [&](CharProps& c) {
    c.italic = true;
    c.color = color("404040");
  });
  chr_style("Emphasis", "Emphasis", 20, [](CharProps& c) { c.italic = true; });
  chr_style("IntenseEmphasis", "Intense Emphasis", 21, [&](CharProps& c) {
    c.italic = true;
    c.color = color("0F4761");
  });
  chr_style("Strong", "Strong", 22, [](CharProps& c) { c.bold = true; });
  {
    Style s = para_style("Quote", "Quote", "Normal", "Normal", 29, true);
    s.para.space_before = 8.0f;
    s.para.align = Align::Center;
    s.chr.italic = true;
    s.chr.color = color("404040");
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("IntenseQuote", "Intense Quote", "Normal", "Normal", 30, true);
    s.para.indent_left = 43.2f;
    s.para.indent_right = 43.2f;
    s.para.space_before = 18.0f;
    s.para.space_after = 18.0f;
    s.para.align = Align::Center;
    Borders b;
    // Only the top and bottom lines are set, so the quote sits between two rules without sides.
    b.top = Border{BorderStyle::Single, 0.5f, hex("0F4761"), 10};
    b.bottom = b.top;
    s.para.borders = b;
    s.chr.italic = true;
    s.chr.color = color("0F4761");
    v.push_back(std::move(s));
  }
  chr_style("SubtleReference", "Subtle Reference", 31, [&](CharProps& c) {
    c.small_caps = true;
    c.color = color("5A5A5A");
  });
  chr_style("IntenseReference", "Intense Reference", 32, [&](CharProps& c) {
    c.bold = true;
    c.small_caps = true;
    c.color = color("0F4761");
    c.spacing = 0.25f;
  });
  chr_style("BookTitle", "Book Title", 33, [](CharProps& c) {
    c.bold = true;
    c.italic = true;
    c.spacing = 0.25f;
  });
  {
    Style s = para_style("ListParagraph", "List Paragraph", "Normal", {}, 34, true);
    s.para.indent_left = 36.0f;
    s.para.contextual_spacing = true;
    v.push_back(std::move(s));
  }
  {
    CharProps c;
    c.color = color("467886");
    c.underline = Underline::Single;
    Style s = Style::builtin_character("Hyperlink", "Hyperlink", 99, std::move(c));
    s.quick = false;
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Caption", "Caption", "Normal", "Normal", 35, false);
    s.para.space_after = 10.0f;
    s.para.line_spacing = LineSpacing{LineRule::Multiple, 1.0f};
    s.chr.size = 9.0f;
    s.chr.italic = true;
    s.chr.color = color("0E2841");
    v.push_back(std::move(s));
  }
  for (const char* hf : {"Header", "Footer"}) {
    Style s = para_style(hf, hf, "Normal", {}, 99, false);
    s.para = single_tight();
    // The right stop at 468 pt is 6.5 inches in, and the centre stop at 234 pt is half of that.
    // Another text width needs both changed together.
    s.para.tabs = std::vector<TabStop>{{234, TabAlign::Center, TabLeader::None},
                                       {468, TabAlign::Right, TabLeader::None}};
    v.push_back(std::move(s));
  }
  // Adds a pair of styles per kind: "Footnote" yields the paragraph style FootnoteText and the
  // superscript character style FootnoteReference.
  const auto note = [&](const char* kind) {
    const std::string k = kind;
    Style t = para_style(k + "Text", k + " Text", "Normal", {}, 99, false);
    t.para = single_tight();
    t.chr.size = 10.0f;
    v.push_back(std::move(t));
    CharProps c;
    c.vert_align = VertAlign::Superscript;
    Style r = Style::builtin_character(k + "Reference", k + " Reference", 99, std::move(c));
    r.quick = false;
    v.push_back(std::move(r));
  };
  note("Footnote");
  note("Endnote");
  {
    Style s = para_style("TOCHeading", "TOC Heading", "Heading1", "Normal", 39, false);
    s.para.space_before = 12.0f;
    // Replaces the level 0 inherited from Heading1 with a value beyond the 0 to 8 that the
    // headings use, so the title above the contents does not share their levels.
    s.para.outline_level = 9;
    v.push_back(std::move(s));
  }
  for (int n = 1; n <= 9; ++n) {
    const std::string num = std::to_string(n);
    Style s = para_style("TOC" + num, "TOC " + num, "Normal", "Normal", 39, false);
    // Each level moves in by 12 pt: TOC1 starts at 0, TOC3 at 24 and TOC9 at 96.
    s.para.indent_left = 12.0f * static_cast<float>(n - 1);
    s.para.space_after = 5.0f;
    v.push_back(std::move(s));
  }
  {
    TableStyleParts parts;
    parts.borders = all_lines(std::nullopt);
    Style s = Style::builtin_table("TableGrid", "Table Grid", std::move(parts));
    // builtin_table has set TableNormal as the parent and 60 as the priority; this style stands
    // alone and sorts just before the others.
    s.based_on.reset();
    s.priority = 59;
    v.push_back(std::move(s));
  }
  {
    // Built by hand, since builtin_table would make it its own parent. It has no properties and
    // serves as the root for the other table styles.
    Style s;
    s.id = "TableNormal";
    s.name = "Normal Table";
    s.kind = StyleKind::Table;
    s.hidden = true;
    s.builtin = true;
    v.push_back(std::move(s));
  }
  {
    TableStyleParts parts;
    parts.borders = all_lines(hex("BFBFBF"));
    parts.header_chr.bold = true;
    parts.first_col_chr.bold = true;
    parts.band_fill = hex("F2F2F2");
    v.push_back(Style::builtin_table("PlainTable1", "Plain Table 1", std::move(parts)));
  }
  {
    TableStyleParts parts;
    parts.borders = all_lines(hex("999999"));
    parts.header_chr.bold = true;
    parts.first_col_chr.bold = true;
    v.push_back(Style::builtin_table("GridTable1Light", "Grid Table 1 Light", std::move(parts)));
  }
  struct Accent {
    const char* name;
    const char* accent;
    const char* tint;
  };
  static constexpr Accent accents[4] = {{"Blue", "156082", "C1E4F5"},
                                        {"Orange", "E97132", "FBE2D5"},
                                        {"Green", "196B24", "C1F0C8"},
                                        {"Purple", "712E8D", "E5D2EE"}};
  // The tint colours both the lines and the bands, while the header gets the full accent with
  // white bold text.
  for (const auto& a : accents) {
    TableStyleParts parts;
    parts.borders = all_lines(hex(a.tint));
    parts.header_chr.bold = true;
    parts.header_chr.color = color("FFFFFF");
    parts.first_col_chr.bold = true;
    parts.header_fill = hex(a.accent);
    parts.band_fill = hex(a.tint);
    v.push_back(Style::builtin_table(std::string("GridTable4Accent") + a.name,
                                     std::string("Grid Table 4 \u2013 ") + a.name,
                                     std::move(parts)));
  }
  for (const auto& a : accents) {
    TableStyleParts parts;
    Borders b;
    // Only the four outer sides are set, in the accent colour, so this family has a frame where
    // the previous one has a full grid.
    b.top = b.left = b.bottom = b.right = line(hex(a.accent));
    parts.borders = b;
    parts.header_chr.bold = true;
    parts.header_chr.color = color("FFFFFF");
    parts.header_fill = hex(a.accent);
    parts.total_border_top = line(hex(a.accent));
    v.push_back(Style::builtin_table(std::string("ListTable3Accent") + a.name,
                                     std::string("List Table 3 \u2013 ") + a.name,
                                     std::move(parts)));
  }
  return sheet;
}

StyleSheet StyleSheet::make_default() { return builtin_style_sheet(); }

void StyleSheet::complete_quick_styles() {
  // One quick style is enough to show that the sheet has a gallery of its own, which is then left
  // exactly as it is.
  if (std::any_of(styles.begin(), styles.end(), [](const Style& s) { return s.quick; })) return;
  const StyleSheet builtin = builtin_style_sheet();
  for (const Style& b : builtin.styles) {
    if (!b.quick || b.kind == StyleKind::Table) continue;
    // Looks for a counterpart by id first and then by name, because a loaded sheet may store a
    // built-in style under another id.
    Style* d = get_mut(b.id);
    if (!d)
      for (auto& s : styles)
        if (detail::ascii_iequal(s.name, b.name)) {
          d = &s;
          break;
        }
    if (d) {
      // Only a built-in style of the same kind is promoted, and a priority it already has is kept,
      // even 0. A custom style that merely shares the id or name is left alone, and it also
      // prevents the built-in one from being added.
      if (d->builtin && d->kind == b.kind) {
        d->quick = true;
        if (!d->priority) d->priority = b.priority;
      }
      continue;
    }
    // A style is added together with its linked partner. Links that name nothing in the built-in
    // sheet, such as Heading1Char, are skipped below.
    std::vector<std::string> xs{b.id};
    if (b.linked) xs.push_back(*b.linked);
    for (const auto& x : xs) {
      const Style* bx = builtin.get(x);
      if (!bx) continue;
      // Checks the id, the name, and also an id equal to the built-in name, so that no near
      // duplicate is added. Appending may move the whole list, which is why `d` is looked up
      // afresh for each built-in style.
      const bool present = std::any_of(styles.begin(), styles.end(), [&](const Style& s) {
        return s.id == bx->id || s.id == bx->name || detail::ascii_iequal(s.name, bx->name);
      });
      if (!present) styles.push_back(*bx);
    }
  }
}

}  // namespace tavix::word
