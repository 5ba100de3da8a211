/*
 * Carries page layout between "w:sectPr" and SectionProps. The reader walks the children in
 * document order and gives the compound ones to helpers that clamp values or fall back to
 * defaults; margins depend on the page size read before them. Header and footer references are
 * collected beside the properties, and the writer leaves both them and the enclosing element to
 * its caller. Writing follows the schema's child order and clamps most numbers again. The footnote
 * and endnote settings pass through one shared pair of routines.
 */
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/wml/section_props_xml.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

using word::SectionProps;
namespace dd = docx_detail;

namespace {

// Callers treat any text outside these three as on, including an empty value.
bool is_off_text(std::string_view v) { return dd::one_of(v, {"false", "off", "0"}); }

void read_page_size(const XmlElement& e, SectionProps& p) {
  // A side below 36, or one that does not parse, is ignored and the record keeps the size it had.
  if (auto w = e.length_attr("w:w"); w && *w >= 36) p.page_w = *w;
  if (auto h = e.length_attr("w:h"); h && *h >= 36) p.page_h = *h;
  // Must follow the two sizes, since without the attribute the shape decides: 792 by 612 is
  // landscape. With the attribute, anything but "landscape" means portrait, whatever the shape.
  if (const auto o = e.attr("w:orient")) p.landscape = *o == "landscape";
  else p.landscape = p.page_w > p.page_h;
}

void read_margins(const XmlElement& e, SectionProps& p) {
  // The longer page side caps every margin, so "w:pgSz" has to be read before "w:pgMar", as the
  // schema orders them. On a 612 by 792 page a margin of 1000 becomes 792.
  const float bound = std::max(p.page_w, p.page_h);
  const std::pair<std::string_view, float SectionProps::*> fields[] = {
      {"w:top", &SectionProps::margin_top},   {"w:bottom", &SectionProps::margin_bottom},
      {"w:left", &SectionProps::margin_left}, {"w:right", &SectionProps::margin_right},
      {"w:header", &SectionProps::header},    {"w:footer", &SectionProps::footer},
      {"w:gutter", &SectionProps::gutter}};
  for (const auto& [name, field] : fields) {
    // The sign is dropped, so -72 is stored as 72. An absent attribute keeps the present value,
    // which the next line still caps.
    if (const auto v = e.length_attr(name)) p.*field = std::fabs(*v);
    p.*field = std::min(p.*field, bound);
  }
}

word::Columns read_columns(const XmlElement& e) {
  word::Columns c;
  const auto num = dd::int_attr(e, "w:num");
  c.count = num ? std::uint32_t(std::clamp<std::int64_t>(*num, 1, 45)) : 1;
  const auto space = e.length_attr("w:space");
  c.space = space ? std::max(*space, 0.0f) : 36.0f;
  const auto sep = e.attr("w:sep");
  c.separator = sep && !is_off_text(*sep);
  const auto equal = e.attr("w:equalWidth");
  if (equal && is_off_text(*equal)) {
    // Individual widths count only when "w:equalWidth" is off, and then their number overrides
    // "w:num": two "w:col" children under a "w:num" of 3 give two columns. An empty list keeps the
    // count from the attribute.
    c.widths = read_column_widths(e);
    if (!c.widths.empty()) c.count = std::uint32_t(c.widths.size());
  }
  return c;
}

word::LineNumbering read_line_numbers(const XmlElement& e) {
  word::LineNumbering l;
  const auto by = dd::int_attr(e, "w:countBy");
  l.count_by = by ? std::uint32_t(std::clamp<std::int64_t>(*by, 1, 100)) : 1;
  const auto start = dd::int_attr(e, "w:start");
  // The file's start is one less than the first number shown, and the model holds the number
  // itself: "4" gives 5, and a missing or negative start gives 1. The writer subtracts the one
  // again.
  l.start = start ? std::uint32_t(1 + std::clamp<std::int64_t>(*start, 0, 32767)) : 1;
  const auto d = e.length_attr("w:distance");
  // Zero stands for no distance given, and negative values fall to it as well; the writer then
  // omits the attribute.
  l.distance = d && *d > 0 ? *d : 0.0f;
  const std::string_view r = e.attr("w:restart").value_or("");
  l.restart = r == "newSection" ? word::LineNumberRestart::Section
              : r == "continuous" ? word::LineNumberRestart::Continuous
                                  : word::LineNumberRestart::Page;
  return l;
}

word::DocGrid read_doc_grid(const XmlElement& e) {
  word::DocGrid g;
  if (const auto t = e.attr("w:type")) g.type = word::doc_grid_type_from_name(*t).value_or(word::DocGridType::Default);
  const auto pitch = e.length_attr("w:linePitch");
  // std::isnormal refuses NaN, infinity, zero and subnormal values, and those as well as negative
  // ones get 18, the same pitch as a missing attribute.
  g.line_pitch = pitch && std::isnormal(*pitch) && *pitch > 0 ? std::min(*pitch, 1584.0f) : 18.0f;
  const auto cs = dd::int_attr(e, "w:charSpace");
  g.char_space = cs ? std::int32_t(std::clamp<std::int64_t>(*cs, -6488064, 6488064)) : 0;
  return g;
}

std::string u32_text(std::uint64_t v) { return dd::decimal(v); }

// NaN would pass through std::clamp unchanged, so it is caught first. Infinity also gives 18 and
// not the upper limit.
float clamp_pitch(float v) { return std::isfinite(v) ? std::clamp(v, 1.0f, 1584.0f) : 18.0f; }

}  // namespace

// A field stays unset when its child is absent, which lets the writer leave it out again. With
// `read_format` false a "w:numFmt" child is ignored and `num_fmt` stays unset.
word::NoteProps read_note_pr(const XmlElement& element, bool read_format) {
  word::NoteProps n;
  if (const XmlElement* e = element.child("w:pos"))
    n.pos = word::note_pos_from_docx_name(dd::val_or_empty(*e));
  if (read_format)
    if (const XmlElement* e = element.child("w:numFmt"))
      if (const auto v = e->attr("w:val")) n.num_fmt = word::num_format_from_name(*v);
  // The limits are applied to the signed value before the cast, so a negative start gives 1 and
  // does not wrap to a huge number; 40000 gives 32767.
  if (const XmlElement* e = element.child("w:numStart"))
    if (const auto v = dd::int_attr(*e, "w:val")) n.num_start = std::uint32_t(*v < 2 ? 1 : std::min<std::int64_t>(*v, 32767));
  if (const XmlElement* e = element.child("w:numRestart"))
    n.num_restart = word::note_restart_from_docx_name(dd::val_or_empty(*e));
  return n;
}

// Writes the children only; the caller supplies the enclosing tag, because footnotes and endnotes
// differ just in its name.
void write_note_pr_children(std::string& out, const word::NoteProps& n) {
  if (n.pos) write_val_element(out, "w:pos", word::enum_name(*n.pos));
  if (n.num_fmt) write_val_element(out, "w:numFmt", word::num_format_name(*n.num_fmt));
  if (n.num_start) write_val_element(out, "w:numStart", u32_text(std::clamp<std::uint32_t>(*n.num_start, 1, 32767)));
  if (n.num_restart) write_val_element(out, "w:numRestart", word::enum_name(*n.num_restart));
}

SectPrRead read_sect_pr(const XmlElement& element) {
  SectPrRead out;
  SectionProps& p = out.props;
  for (const XmlElement& e : child_elements(element)) {
    const std::string_view n = e.name;
    if (n == "w:headerReference" || n == "w:footerReference") {
      const auto id = e.attr("r:id");
      // Without a relationship id there is no part to refer to, so the reference is dropped.
      if (!id) continue;
      // The flag is true for a footer. References keep document order, and repeated ones of the
      // same type are all kept.
      out.refs.push_back({n == "w:footerReference", std::string(e.attr("w:type").value_or("default")), std::string(*id)});
    } else if (n == "w:footnotePr") {
      p.footnote_pr = read_note_pr(e, true);
    } else if (n == "w:endnotePr") {
      p.endnote_pr = read_note_pr(e, true);
    } else if (n == "w:type") {
      const std::string_view v = dd::val_or_empty(e);
      p.start = v == "continuous" ? word::SectionStart::Continuous
                : v == "evenPage" ? word::SectionStart::EvenPage
                : v == "oddPage"  ? word::SectionStart::OddPage
                : v == "nextColumn" ? word::SectionStart::NextColumn
                                    : word::SectionStart::NextPage;
    } else if (n == "w:pgSz") {
      read_page_size(e, p);
    } else if (n == "w:pgMar") {
      read_margins(e, p);
    } else if (n == "w:cols") {
      p.columns = read_columns(e);
    } else if (n == "w:pgBorders") {
      p.page_borders = read_borders(e);
    } else if (n == "w:lnNumType") {
      p.line_numbers = read_line_numbers(e);
    } else if (n == "w:pgNumType") {
      const auto start = dd::int_attr(e, "w:start");
      // Zero is a valid start and is kept, unlike in note numbering. An element without "w:start"
      // clears one set earlier.
      p.page_num_start = start ? std::optional(std::uint32_t(std::clamp<std::int64_t>(*start, 0, UINT32_MAX))) : std::nullopt;
      if (const auto f = e.attr("w:fmt")) p.page_num_format = word::num_format_from_name(*f);
      // Marks an element that says no more than the default, decimal without a start. Such a
      // record looks the same as one with no "w:pgNumType", so the writer needs the flag to put
      // the element out again; with a start of 5 the start itself is reason enough.
      p.page_num_set = !p.page_num_start && p.page_num_format == word::NumFormat::Decimal;
    } else if (n == "w:formProt") {
      p.form_prot = e.on_off();
    } else if (n == "w:vAlign") {
      const std::string_view v = dd::val_or_empty(e);
      p.valign = v == "center" ? word::PageVAlign::Center
                 : v == "both" ? word::PageVAlign::Justify
                 : v == "bottom" ? word::PageVAlign::Bottom
                                 : word::PageVAlign::Top;
    } else if (n == "w:titlePg") {
      p.title_page = e.on_off();
    } else if (n == "w:textDirection") {
      const std::string_view v = dd::val_or_empty(e);
      p.text_direction = word::text_direction_from_docx_name(v);
      // Serves the same end for an explicit "lrTb": the direction alone would equal the default
      // and the element would vanish on writing.
      p.text_direction_set = e.attr("w:val") == std::optional<std::string_view>("lrTb");
    } else if (n == "w:bidi") {
      p.rtl = e.on_off();
    } else if (n == "w:docGrid") {
      p.doc_grid = read_doc_grid(e);
    }
  }
  return out;
}

// The order of these blocks is the schema's sequence for "w:sectPr", so a new child has to go in
// at its own place, not at the end.
void write_sect_pr_children(std::string& out, const SectionProps& p) {
  for (const auto& [name, note_pr] : {std::pair{"w:footnotePr", &p.footnote_pr}, std::pair{"w:endnotePr", &p.endnote_pr}}) {
    if (note_pr->is_unset()) continue;
    write_start_tag(out, name);
    write_note_pr_children(out, *note_pr);
    write_end_tag(out, name);
  }
  write_val_element(out, "w:type", word::enum_name(p.start));
  {
    // The lower limit of 36 matches `read_page_size`, which would ignore anything smaller.
    XmlAttrs a{{"w:w", dd::twips_text(p.page_w, 36, 14400)}, {"w:h", dd::twips_text(p.page_h, 36, 14400)}};
    // Without the attribute a reader takes a page wider than tall as
    // landscape: a portrait one of that shape says so.
    if (p.landscape) a.emplace_back("w:orient", "landscape");
    else if (p.page_w > p.page_h) a.emplace_back("w:orient", "portrait");
    write_empty_element(out, "w:pgSz", a);
  }
  write_empty_element(out, "w:pgMar",
                      {{"w:top", dd::twips_text(p.margin_top)},
                       {"w:right", dd::twips_text(p.margin_right, 0, 14400)},
                       {"w:bottom", dd::twips_text(p.margin_bottom)},
                       {"w:left", dd::twips_text(p.margin_left, 0, 14400)},
                       {"w:header", dd::twips_text(p.header, 0, 14400)},
                       {"w:footer", dd::twips_text(p.footer, 0, 14400)},
                       {"w:gutter", dd::twips_text(p.gutter, 0, 14400)}});
  if (p.page_borders) write_borders(out, "w:pgBorders", *p.page_borders, std::nullopt, {{"w:offsetFrom", "text"}});
  if (p.line_numbers) {
    const word::LineNumbering& l = *p.line_numbers;
    // Follows the order of word::LineNumberRestart, by whose value it is indexed.
    static constexpr std::string_view restarts[] = {"newPage", "newSection", "continuous"};
    // The start goes out one lower than the model's, 5 as "4". A start of 0 stays 0, since
    // subtracting from the unsigned zero would wrap.
    XmlAttrs a{{"w:countBy", u32_text(std::clamp<std::uint32_t>(l.count_by, 1, 100))},
               {"w:start", u32_text(std::min<std::uint32_t>(l.start == 0 ? 0 : l.start - 1, 32767))},
               {"w:restart", std::string(restarts[std::size_t(l.restart) % 3])}};
    if (l.distance > 0) a.emplace_back("w:distance", dd::twips_text(std::min(l.distance, 14400.0f), -14400, 14400));
    write_empty_element(out, "w:lnNumType", a);
  }
  // Default numbering writes nothing unless `page_num_set` records that the file had the element.
  if (p.page_num_set || p.page_num_start || p.page_num_format != word::NumFormat::Decimal) {
    XmlAttrs a{{"w:fmt", std::string(word::num_format_name(p.page_num_format))}};
    if (p.page_num_start) a.emplace_back("w:start", u32_text(*p.page_num_start));
    write_empty_element(out, "w:pgNumType", a);
  }
  {
    const std::uint32_t num = std::clamp<std::uint32_t>(p.columns.count, 1, 45);
    XmlAttrs a{{"w:space", dd::twips_text(p.columns.space, 0, 14400)}, {"w:num", u32_text(num)}};
    if (p.columns.separator) a.emplace_back("w:sep", "1");
    // Widths go out only when there is exactly one for each column of the clamped count. Three
    // widths with a count of 2, or 46 widths with the count cut to 45, fall back to equal columns
    // and no "w:col" children.
    if (!p.columns.widths.empty() && p.columns.widths.size() == num) {
      a.emplace_back("w:equalWidth", "0");
      write_start_tag(out, "w:cols", a);
      for (const auto& [w, s] : p.columns.widths)
        write_empty_element(out, "w:col", {{"w:w", dd::twips_text(w, 0, 14400)}, {"w:space", dd::twips_text(s, 0, 14400)}});
      write_end_tag(out, "w:cols");
    } else {
      write_empty_element(out, "w:cols", a);
    }
  }
  dd::write_on_off(out, "w:formProt", p.form_prot);
  // Top is what the reader gives for a missing element, so it is left out. The names follow the
  // order of word::PageVAlign.
  if (p.valign != word::PageVAlign::Top) {
    static constexpr std::string_view names[] = {"top", "center", "both", "bottom"};
    write_val_element(out, "w:vAlign", names[std::size_t(p.valign) % 4]);
  }
  // Written only when on: for this flag and for `rtl` below, off is expressed by leaving the
  // element out.
  if (p.title_page) write_empty_element(out, "w:titlePg");
  if (p.text_direction != word::TextDirection::Horizontal || p.text_direction_set) {
    const std::string_view d = p.text_direction == word::TextDirection::Down ? "tbRl"
                               : p.text_direction == word::TextDirection::Up ? "btLr"
                                                                             : "lrTb";
    write_val_element(out, "w:textDirection", d);
  }
  if (p.rtl) write_empty_element(out, "w:bidi");
  if (p.doc_grid) {
    const word::DocGrid& g = *p.doc_grid;
    XmlAttrs a{{"w:linePitch", dd::twips_text(clamp_pitch(g.line_pitch))}};
    // Indexed by the grid type; the empty first entry belongs to Default, which is never written.
    static constexpr std::string_view kinds[] = {"", "lines", "linesAndChars", "snapToChars"};
    if (g.type != word::DocGridType::Default) a.emplace_back("w:type", std::string(kinds[std::size_t(g.type) % 4]));
    const std::int32_t cs = std::clamp<std::int32_t>(g.char_space, -6488064, 6488064);
    // Zero is also what the reader gives for a missing attribute, so leaving it out loses nothing.
    if (cs != 0) a.emplace_back("w:charSpace", dd::decimal(std::int64_t(cs)));
    write_empty_element(out, "w:docGrid", a);
  }
}

}  // namespace tavix
