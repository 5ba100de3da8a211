/*
 * Converts table properties between XML and TableProps in both directions. read_tbl_pr starts from
 * default_table_props and overwrites one field for each child element it knows, handing the nested
 * ones to the small readers above it. The writers turn the same fields back into elements in a
 * fixed order, and the parts a table and a row's exception record have in common go through
 * write_width and write_layout_children. Lengths are points in the model and twentieths of a point
 * in the file. Four-side arrays come in two orders here: margins run top, left, bottom, right,
 * while a float's distances run left, top, right, bottom.
 */
#include "word/docx/detail/wml/table_props_xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/xml/side_measurements.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::TableProps;
namespace dd = docx_detail;

namespace {

// The look assumed when "w:val" is missing or unreadable. Its bits 0x20, 0x80 and 0x400 give
// header row, first column and no column banding, which has to stay in step with
// default_table_props.
constexpr std::uint32_t kDefaultLook = 0x04A0;

bool look_attr_false(std::string_view v) { return dd::one_of(v, {"false", "off", "0"}); }

// The hexadecimal mask is decoded first and the named attributes are applied over it, so an
// attribute wins where the two disagree. A mask that is empty, too large for 32 bits or followed
// by other characters leaves the default look.
word::TableLook read_look(const XmlElement& e) {
  std::uint32_t bits = kDefaultLook;
  if (const auto v = e.attr("w:val")) {
    std::string_view t = dd::trim_unicode(*v);
    // from_chars accepts no leading plus sign, so one is dropped first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::uint32_t parsed = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed, 16);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) bits = parsed;
  }
  word::TableLook l;
  l.header_row = bits & 0x20;
  l.total_row = bits & 0x40;
  l.first_column = bits & 0x80;
  l.last_column = bits & 0x100;
  // The two banding bits say "no banding", so they are inverted. With 0x04A0, bit 0x200 is clear
  // and rows are banded, while bit 0x400 is set and columns are not.
  l.banded_rows = !(bits & 0x200);
  l.banded_columns = !(bits & 0x400);
  const auto flag = [&](std::string_view name, bool& field, bool invert) {
    // A missing attribute leaves the mask's value alone. A value other than "false", "off" or "0"
    // counts as true, so w:noHBand="0" turns row banding on.
    if (const auto v = e.attr(name)) field = invert ? look_attr_false(*v) : !look_attr_false(*v);
  };
  flag("w:firstRow", l.header_row, false);
  flag("w:lastRow", l.total_row, false);
  flag("w:firstColumn", l.first_column, false);
  flag("w:lastColumn", l.last_column, false);
  flag("w:noHBand", l.banded_rows, true);
  flag("w:noVBand", l.banded_columns, true);
  return l;
}

// A missing or unknown anchor falls back to `text`, which the caller sets to the column or the
// paragraph depending on the axis.
word::RelativeFrom anchor_of(std::optional<std::string_view> v, word::RelativeFrom text) {
  if (v == std::optional<std::string_view>("margin")) return word::RelativeFrom::Margin;
  if (v == std::optional<std::string_view>("page")) return word::RelativeFrom::Page;
  return text;
}

word::TableFloat read_float(const XmlElement& e) {
  word::TableFloat f;
  // Overlapping is allowed unless a later "w:tblOverlap" says "never".
  f.overlap = true;
  f.h_rel = anchor_of(e.attr("w:horzAnchor"), word::RelativeFrom::Column);
  f.v_rel = anchor_of(e.attr("w:vertAnchor"), word::RelativeFrom::Paragraph);
  f.x = e.length_attr("w:tblpX").value_or(0);
  f.y = e.length_attr("w:tblpY").value_or(0);
  // Offset and alignment are both kept when both are present; write_float then prefers the
  // alignment.
  if (const auto v = e.attr("w:tblpXSpec")) f.h_align = float_align_from_token(*v);
  if (const auto v = e.attr("w:tblpYSpec")) f.v_align = float_align_from_token(*v);
  static constexpr std::string_view dist[] = {"w:leftFromText", "w:topFromText", "w:rightFromText",
                                              "w:bottomFromText"};
  for (std::size_t i = 0; i < 4; ++i) f.dist[i] = std::clamp(e.length_attr(dist[i]).value_or(0), 0.0f, 1584.0f);
  return f;
}

std::optional<std::string> caption_text(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  std::string text = dd::carried_text(*raw);
  // 10000 characters, cut at a character boundary.
  std::size_t i = 0, count = 0;
  // Counts characters but advances by their UTF-8 length, so the cut does not split a character:
  // 10000 characters of two bytes each keep 20000 bytes.
  while (i < text.size() && count < 10000) {
    i += dd::decode_utf8(text, i).len;
    ++count;
  }
  text.resize(i);
  return text;
}

std::string_view anchor_token(word::RelativeFrom r) {
  if (r == word::RelativeFrom::Page) return "page";
  if (r == word::RelativeFrom::Margin) return "margin";
  return "text";
}

void write_float(std::string& out, const word::TableFloat& f) {
  std::array<float, 4> d = f.dist;
  // std::clamp hands a NaN back unchanged, since its comparisons are false, so NaN is turned into
  // 0 separately.
  for (float& v : d) v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1584.0f);
  // The texts keep the order left, top, right, bottom of the distances, which is why the right
  // side takes t[2] and the top t[1] below.
  const SideTexts t = text_distance_texts(d[0], d[1], d[2], d[3]);
  XmlAttrs a{{"w:leftFromText", t[0]},
             {"w:rightFromText", t[2]},
             {"w:topFromText", t[1]},
             {"w:bottomFromText", t[3]},
             {"w:vertAnchor", std::string(anchor_token(f.v_rel))},
             {"w:horzAnchor", std::string(anchor_token(f.h_rel))}};
  // Each axis gets either an alignment or an offset. When an alignment is set, the offset is not
  // written.
  if (f.h_align) a.emplace_back("w:tblpXSpec", std::string(float_align_token(*f.h_align, false)));
  else a.emplace_back("w:tblpX", dd::twips_text(f.x));
  if (f.v_align) a.emplace_back("w:tblpYSpec", std::string(float_align_token(*f.v_align, true)));
  else a.emplace_back("w:tblpY", dd::twips_text(f.y));
  write_empty_element(out, "w:tblpPr", a);
}

// A percentage wins over a fixed width. Percentages are written in fiftieths, so 50 percent
// becomes 2500. With neither value, `auto_fallback` decides between an explicit automatic width
// and no element.
void write_width(std::string& out, const TableProps& p, bool auto_fallback) {
  if (p.width_pct) {
    write_empty_element(out, "w:tblW", {{"w:w", dd::scaled_text(*p.width_pct, 0, 1000, 50)}, {"w:type", "pct"}});
  } else if (p.width) {
    write_empty_element(out, "w:tblW", {{"w:w", dd::twips_text(*p.width, 0, 14400)}, {"w:type", "dxa"}});
  } else if (auto_fallback) {
    write_empty_element(out, "w:tblW", {{"w:w", "0"}, {"w:type", "auto"}});
  }
}

void write_jc(std::string& out, word::Align a) {
  // Alignments other than centre and right are written as "left".
  write_val_element(out, "w:jc", a == word::Align::Center ? "center" : a == word::Align::Right ? "right" : "left");
}

MarginSides all_sides(const std::array<float, 4>& m) { return {m[0], m[1], m[2], m[3]}; }

// The children an exception record shares with the table's own.
void write_layout_children(std::string& out, const TableProps& p) {
  // The children follow the sequence the schema gives for both "w:tblPr" and "w:tblPrEx", so a new
  // one has to be added at its schema position, not at the end.
  if (p.align) write_jc(out, *p.align);
  if (p.indent) write_empty_element(out, "w:tblInd", {{"w:w", dd::twips_text(*p.indent)}, {"w:type", "dxa"}});
  if (p.borders) write_borders(out, "w:tblBorders", *p.borders, "w:insideH");
  if (p.shading) dd::write_fill_shading(out, p.shading->is_auto, p.shading->rgb.to_hex());
  if (p.fixed) write_empty_element(out, "w:tblLayout", {{"w:type", "fixed"}});
  if (p.cell_margins) write_margins(out, "w:tblCellMar", all_sides(*p.cell_margins));
}

}  // namespace

std::string_view float_align_token(word::FloatAlign a, bool vertical) {
  switch (a) {
    case word::FloatAlign::Start: return vertical ? "top" : "left";
    case word::FloatAlign::Center: return "center";
    case word::FloatAlign::End: return vertical ? "bottom" : "right";
    case word::FloatAlign::Inside: return "inside";
    case word::FloatAlign::Outside: return "outside";
  }
  return "center";
}

// Tokens of both axes are accepted whichever attribute they come from, so "top" in a horizontal
// attribute reads as Start and is written back as "left".
std::optional<word::FloatAlign> float_align_from_token(std::string_view t) {
  if (t == "left" || t == "top") return word::FloatAlign::Start;
  if (t == "center") return word::FloatAlign::Center;
  if (t == "right" || t == "bottom") return word::FloatAlign::End;
  if (t == "inside") return word::FloatAlign::Inside;
  if (t == "outside") return word::FloatAlign::Outside;
  return std::nullopt;
}

TableProps default_table_props() {
  TableProps p;
  p.look.header_row = true;
  p.look.banded_rows = true;
  p.look.first_column = true;
  return p;
}

// Unknown children are skipped. Without a "w:tblLook" child the look of default_table_props stays.
TableProps read_tbl_pr(const ReadContext& context, const XmlElement& element) {
  TableProps p = default_table_props();
  for (const XmlElement& e : child_elements(element)) {
    const std::string_view n = e.name;
    if (n == "w:tblStyle") {
      p.style = style_reference(context, e);
    } else if (n == "w:tblW") {
      const std::string_view type = e.attr("w:type").value_or("dxa");
      const std::string_view w = e.attr("w:w").value_or("0");
      // An automatic width leaves both width fields absent, and write_width turns that back into
      // type "auto" for a table.
      if (type == "auto" || type == "nil") continue;
      if (type == "pct") {
        p.width_pct = dd::read_percent(w, 1000);
      } else {
        // Types other than "auto", "nil" and "pct", unknown ones included, are read as twentieths
        // of a point, so 2400 is 120 points.
        p.width = dd::positive_width(parse_xml_float(w, 20), 20.0f);
      }
    } else if (n == "w:jc") {
      const auto v = e.attr("w:val");
      p.align = v ? std::optional(align_from_token(*v)) : std::nullopt;
    } else if (n == "w:tblInd") {
      p.indent = e.length_attr("w:w");
    } else if (n == "w:tblBorders") {
      p.borders = read_borders(e);
    } else if (n == "w:shd") {
      p.shading = read_shading_color(context, e);
    } else if (n == "w:tblLayout") {
      p.fixed = e.attr("w:type") == std::optional<std::string_view>("fixed");
    } else if (n == "w:tblCellMar") {
      const MarginSides m = read_margins(e);
      // Once the element is present all four sides have a value: one giving just a left margin of
      // 5.4 points yields {0, 5.4, 0, 0}, and all four are written back.
      p.cell_margins = std::array<float, 4>{m[0].value_or(0), m[1].value_or(0), m[2].value_or(0), m[3].value_or(0)};
    } else if (n == "w:tblLook") {
      p.look = read_look(e);
    } else if (n == "w:tblpPr") {
      p.float_ = read_float(e);
    } else if (n == "w:tblOverlap") {
      // Takes effect when "w:tblpPr" came earlier, which is the schema's order; without a float
      // there is nothing to mark.
      if (p.float_) p.float_->overlap = e.attr("w:val") != std::optional<std::string_view>("never");
    } else if (n == "w:bidiVisual") {
      p.bidi_visual = e.on_off();
    } else if (n == "w:tblCaption") {
      p.caption = caption_text(e.attr("w:val"));
    } else if (n == "w:tblDescription") {
      p.description = caption_text(e.attr("w:val"));
    }
  }
  return p;
}

// The order of the elements is the schema's sequence. The style and the float come before the
// width, the look after the shared layout children.
void write_tbl_pr_children(std::string& out, const TableProps& p) {
  if (p.style) write_val_element(out, "w:tblStyle", *p.style);
  if (p.float_) {
    write_float(out, *p.float_);
    if (!p.float_->overlap) write_val_element(out, "w:tblOverlap", "never");
  }
  if (p.bidi_visual) write_empty_element(out, "w:bidiVisual");
  write_width(out, p, true);
  write_layout_children(out, p);
  const word::TableLook& l = p.look;
  // The reverse of read_look, with the banding bits set when banding is off. The default look
  // gives 0x20 | 0x80 | 0x400 = 0x4A0, then "4a0", "4A0" and, padded to four digits, "04A0".
  const std::uint32_t bits = (l.header_row ? 0x20 : 0) | (l.total_row ? 0x40 : 0) | (l.first_column ? 0x80 : 0) |
                             (l.last_column ? 0x100 : 0) | (l.banded_rows ? 0 : 0x200) | (l.banded_columns ? 0 : 0x400);
  char hex[8];
  const auto r = std::to_chars(hex, hex + sizeof hex, bits, 16);
  std::string val(r.ptr - hex, '0');
  std::copy(hex, r.ptr, val.begin());
  for (char& c : val) c = dd::ascii_upper(c);
  if (val.size() < 4) val.insert(0, 4 - val.size(), '0');
  const auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  // Mask and named attributes come from the same flags, so a reader that prefers either gets the
  // same look.
  write_empty_element(out, "w:tblLook",
                      {{"w:val", val},
                       {"w:firstRow", b(l.header_row)},
                       {"w:lastRow", b(l.total_row)},
                       {"w:firstColumn", b(l.first_column)},
                       {"w:lastColumn", b(l.last_column)},
                       {"w:noHBand", b(!l.banded_rows)},
                       {"w:noVBand", b(!l.banded_columns)}});
  if (p.caption) write_val_element(out, "w:tblCaption", *p.caption);
  if (p.description) write_val_element(out, "w:tblDescription", *p.description);
}

void write_tbl_pr(std::string& out, const TableProps& p, const XmlAttrs* change) {
  dd::write_with_change(out, "w:tblPr", "w:tblPrChange", p, change,
                        [](std::string& o, const TableProps& props) { write_tbl_pr_children(o, props); });
}

// No automatic width is written here, because in an exception record it would override the table's
// own width; leaving the element out lets that width stand. Style, float and look are not part of
// the record.
void write_tbl_pr_ex(std::string& out, const TableProps& p) {
  write_start_tag(out, "w:tblPrEx");
  write_width(out, p, false);
  write_layout_children(out, p);
  write_end_tag(out, "w:tblPrEx");
}

// "w:left" and "w:right" are tried before "w:start" and "w:end". The second name is used when the
// first element is missing, not when it lacks a readable width; such a side stays absent.
MarginSides read_margins(const XmlElement& element) {
  const auto side = [&](std::string_view a, std::string_view b) -> std::optional<float> {
    const XmlElement* e = element.child(a);
    if (!e && !b.empty()) e = element.child(b);
    if (!e) return std::nullopt;
    const auto v = e->length_attr("w:w");
    return v ? std::optional(std::clamp(*v, 0.0f, 1584.0f)) : std::nullopt;
  };
  return {side("w:top", ""), side("w:left", "w:start"), side("w:bottom", ""), side("w:right", "w:end")};
}

// The names are indexed in MarginSides order. Absent sides are skipped, and with none present an
// empty element is still written.
void write_margins(std::string& out, std::string_view name, const MarginSides& sides) {
  static constexpr std::string_view names[] = {"w:top", "w:left", "w:bottom", "w:right"};
  write_start_tag(out, name);
  for (std::size_t i = 0; i < 4; ++i)
    if (sides[i]) write_empty_element(out, names[i], {{"w:w", dd::twips_text(*sides[i], 0, 1584)}, {"w:type", "dxa"}});
  write_end_tag(out, name);
}

void write_start_tag_with(std::string& out, std::string_view name, const XmlAttrs& attrs) {
  write_start_tag(out, name, attrs);
}

}  // namespace tavix
