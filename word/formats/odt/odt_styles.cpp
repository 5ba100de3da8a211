// The style pass, the page-layout pass and the style chains of the
// OpenDocument reader.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "common/text/decimal.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/decimal_float.h"
#include "word/formats/flow_ops.h"
#include "word/formats/odt/detail/odt_frames.h"
#include "word/formats/odt/detail/odt_numbers.h"
#include "word/formats/odt/detail/odt_reader.h"
#include "common/text/ascii.h"
#include "common/text/decimal.h"

namespace tavix::formats {

namespace {

}  // namespace

namespace odt {

// Surrounding white space is dropped before the digits are read. Text that is no number gives none
// and not zero, so callers such as list_level can tell a stated "0" from text they have to ignore.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  return ascii::parse_unsigned<std::uint64_t>(trim_space(text));
}

std::optional<float> parse_float(std::string_view text) { return parse_decimal_float(text, OutOfRange::none); }

}  // namespace odt

using namespace odt;

// Turns an ODF length into points. The last two characters pick a scale and a divisor, so "2.54cm"
// gives 2.54 * 72 / 2.54 = 72 and "2pc" gives 24. Text without one of the six units is read whole
// as a number: "12" means 12 points, while a percentage is refused by parse_float and gives none.
std::optional<float> parse_odt_length(std::string_view text) {
  text = trim_space(text);
  float scale = 1;
  float divide = 1;
  // On shorter text size() - 2 would wrap round to a huge position and substr would throw.
  if (text.size() >= 2) {
    const std::string_view unit = text.substr(text.size() - 2);
    bool matched = true;
    if (unit == "pt") scale = 1;
    else if (unit == "in") scale = 72;
    else if (unit == "cm") scale = 72, divide = 2.54f;
    else if (unit == "mm") scale = 72, divide = 25.4f;
    else if (unit == "pc") scale = 12;
    else if (unit == "px") scale = 0.75f;
    else matched = false;
    // Space may stand between the number and its unit, so the rest is trimmed once more.
    if (matched) text = trim_space(text.substr(0, text.size() - 2));
  }
  const std::optional<float> value = parse_float(text);
  // A number written as NaN or infinity counts as no length; callers test ranges with comparisons,
  // which mean nothing for NaN.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value * scale / divide;
}

// Undoes the escape that ODF style names use for a space and leaves other escapes as they stand:
// "heading_20_2" becomes "heading 2", the form kind_of_name matches.
std::string odf_style_display_name(std::string_view name) { return word::replace_all_with_char(name, "_20_", U' '); }

// A stated fo:font-family wins even when it is empty; style:font-name is looked up when the family
// is absent. The result is a view, so the text behind it has to outlive its use.
std::optional<std::string_view> font_family_or_style_font(std::optional<std::string_view> font_family,
                                                          const OdtAttributes& attributes) {
  if (font_family) return font_family;
  return find_xml_attr(attributes, "style:font-name");
}

// Gives back the columns read when they differ from the current ones, and none when nothing was
// read or nothing changes. With fewer than two columns the gap, separator and widths have no
// effect, so one column with a 36 pt gap equals one column with a 12 pt gap.
std::optional<Columns> changed_section_columns(const std::optional<Columns>& read, const Columns& current) {
  if (!read) return std::nullopt;
  const Columns& a = *read;
  bool equal = a.count == current.count;
  if (equal && a.count >= 2) {
    // The sizes are compared before the loop, which indexes both width lists with the same i.
    equal = a.space == current.space && a.separator == current.separator && a.widths.size() == current.widths.size();
    for (std::size_t i = 0; equal && i < a.widths.size(); ++i)
      equal = a.widths[i].first == current.widths[i].first && a.widths[i].second == current.widths[i].second;
  }
  if (equal) return std::nullopt;
  return read;
}

namespace odt {

// Reads the count and the gap of a columns element. The separator comes from a child element, so
// the two passes fill it in later through parse_column_sep. Missing or unusable values leave one
// column and a gap of 36 points; a count of "60" becomes 45 and a gap of "2000pt" becomes 1584.
Columns parse_columns(const OdtAttributes& attributes) {
  Columns c;
  c.count = 1;
  if (auto v = find_xml_attr(attributes, "fo:column-count")) {
    // The cap is applied in 64 bits, before the cast, so a huge count ends at 45 and does not
    // wrap.
    if (auto n = parse_unsigned(*v); n && *n > 0) c.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 45));
  }
  c.space = 36;
  if (auto v = find_xml_attr(attributes, "fo:column-gap")) {
    if (auto len = parse_odt_length(*v); len && *len >= 0) c.space = std::min(*len, 1584.0f);
  }
  c.separator = false;
  c.widths.clear();
  return c;
}

// The presence of the element already means a line: a missing style attribute gives a separator,
// and just the value "none" takes it away.
bool parse_column_sep(const OdtAttributes& attributes) {
  auto v = find_xml_attr(attributes, "style:style");
  return !(v && *v == "none");
}

namespace {

// Used beside local_name where the bare name could also belong to another namespace. It compares
// the prefix as written, not the namespace the prefix is bound to.
bool has_style_prefix(std::string_view name) { return name.starts_with("style:"); }

// The first family of a font-family list, unquoted.
std::string first_family(std::string_view value) {
  // "'Courier New', monospace" is cut at the comma and then loses its quotes. A value of quotes
  // alone ends as an empty string, which both callers check for before they store it.
  const std::size_t comma = value.find(',');
  std::string_view family = trim_space(comma == std::string_view::npos ? value : value.substr(0, comma));
  while (!family.empty() && (family.front() == '\'' || family.front() == '"')) family.remove_prefix(1);
  while (!family.empty() && (family.back() == '\'' || family.back() == '"')) family.remove_suffix(1);
  return std::string(family);
}

// A state machine fed the XML events of one part in document order. A start tag opens `style` or
// `list_style`, the property elements inside write into whichever is open, and the end tag moves
// the result into the sheet. The two flags tell which enclosing element the walk is in.
struct StylePass {
  OdtStyleSheet& sheet;
  bool content = false;
  bool in_automatic = false;
  bool in_default_paragraph = false;
  // Empty between styles and also inside a style element without a name, whose property elements
  // are then skipped.
  std::optional<OdtStyle> style;
  std::optional<OdtListStyle> list_style;

  // Writes just the properties the element states, so what it leaves out can still come from a
  // parent style. With no style open it serves the default paragraph style, from which a font is
  // taken if it is named and not monospaced.
  void text_properties(const OdtAttributes& a) {
    if (!style) {
      if (!in_default_paragraph) return;
      const auto family = font_family_or_style_font(find_xml_attr(a, "fo:font-family"), a);
      if (!family) return;
      std::string f = first_family(*family);
      if (!f.empty() && !is_monospace_font(f)) sheet.default_font = std::move(f);
      return;
    }
    OdtStyle& s = *style;
    if (auto v = find_xml_attr(a, "fo:font-weight")) {
      // "bold" and numbers from 600 up are bold. "normal" does not parse and "400" is too low, so
      // both store an explicit false that overrides a bold parent.
      bool bold = *v == "bold";
      if (!bold) {
        if (auto n = parse_unsigned(*v)) bold = *n >= 600;
      }
      s.bold = bold;
    }
    if (auto v = find_xml_attr(a, "fo:font-style")) s.italic = *v == "italic" || *v == "oblique";
    if (auto v = find_xml_attr(a, "style:text-underline-style")) s.underline = *v != "none";
    if (auto v = find_xml_attr(a, "style:text-line-through-style")) s.strike = *v != "none";
    // The first word decides: "33% 58%" raises the text, "-33% 58%" lowers it, and "super 58%"
    // fails to parse, counts as 0 and is caught by the word itself. "0% 100%" stores false for
    // both flags, which cancels a raised or lowered parent.
    if (auto v = find_xml_attr(a, "style:text-position")) {
      std::string_view t = trim_space(*v);
      std::size_t end = 0;
      while (end < t.size() && !ascii::is_space(t[end])) ++end;
      std::string_view token = t.substr(0, end);
      std::string_view number = token;
      while (number.ends_with('%')) number.remove_suffix(1);
      const float value = parse_float(number).value_or(0.0f);
      s.superscript = value > 0 || token == "super";
      s.subscript = value < 0 || token == "sub";
    }
    if (auto v = find_xml_attr(a, "fo:color")) {
      // A colour that cannot be parsed leaves the field as it was, so the parent's colour still
      // applies.
      if (auto c = parse_css_color(*v)) s.color = *c;
    }
    if (auto v = find_xml_attr(a, "fo:background-color")) {
      if (auto c = parse_css_color(*v)) s.highlight = *c;
    }
    if (auto v = find_xml_attr(a, "fo:font-size")) {
      // Sizes outside 1 to 1638 points, and sizes stated as a percentage, are left unset.
      if (auto len = parse_odt_length(*v); len && *len >= 1 && *len <= 1638) s.size = *len;
    }
    if (const auto family = font_family_or_style_font(find_xml_attr(a, "fo:font-family"), a)) {
      std::string f = first_family(*family);
      const auto pitch = find_xml_attr(a, "style:font-pitch");
      // A fixed-width face is recorded as the code flag and its name is not kept.
      if (is_monospace_font(f) || (pitch && *pitch == "fixed")) s.code = 1;
      else if (!f.empty()) s.font = std::move(f);
    }
  }

  // Needs an open style, which the callers ensure. Tag 1 comes with a number, capped at 32767; tag
  // 0 means the attribute was stated without a usable number, "auto" for example. Without the
  // attribute the tag keeps its unset value.
  void page_number(const OdtAttributes& a) {
    if (auto v = find_xml_attr(a, "style:page-number")) {
      const auto n = parse_unsigned(*v);
      if (n && *n <= UINT32_MAX) {
        style->page_number_tag = 1;
        style->page_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 32767));
      } else {
        style->page_number_tag = 0;
      }
    }
  }

  // The spacing and indents of a paragraph-properties element; a value
  // the file states otherwise than as a length (a percentage of the
  // parent's, say) is left unset.
  static void spacing_properties(const OdtAttributes& a, ParagraphSpacing& out) {
    // The lower bound separates two uses: space above and below starts at 0, while the indents may
    // go down to -1584, since a hanging first line has a negative indent.
    const auto length = [&](std::string_view name, std::optional<float>& slot, float low) {
      if (auto v = find_xml_attr(a, name)) {
        if (auto l = parse_odt_length(*v); l && *l >= low && *l <= 1584) slot = *l;
      }
    };
    length("fo:margin-top", out.before, 0);
    length("fo:margin-bottom", out.after, 0);
    length("fo:margin-left", out.left, -1584);
    length("fo:margin-right", out.right, -1584);
    length("fo:text-indent", out.first, -1584);
    // fo:line-height comes first; the at-least attribute is looked at when it is absent. "120%"
    // gives a multiple of 1.2, "14pt" gives exactly 14 points.
    if (auto v = find_xml_attr(a, "fo:line-height")) {
      const std::string_view t = trim_space(*v);
      if (t == "normal") {
        out.line = LineSpacing{word::LineRule::Multiple, 1.0f};
      } else if (t.ends_with('%')) {
        // With the percent sign cut off the rest reads as a bare number, so "150%" passes as 150
        // and is stored as 1.5. The limit of 13200 allows 132 lines.
        const auto pct = parse_odt_length(t.substr(0, t.size() - 1));
        if (pct && *pct > 0 && *pct <= 13200) out.line = LineSpacing{word::LineRule::Multiple, *pct / 100};
      } else if (auto l = parse_odt_length(t); l && *l > 0 && *l <= 1584) {
        out.line = LineSpacing{word::LineRule::Exactly, *l};
      }
    } else if (auto m = find_xml_attr(a, "style:line-height-at-least")) {
      if (auto l = parse_odt_length(*m); l && *l > 0 && *l <= 1584)
        out.line = LineSpacing{word::LineRule::AtLeast, *l};
    }
  }

  // Needs an open style. An alignment word not listed here leaves align unset, and
  // resolve_paragraph_style then goes on to the parent.
  void paragraph_properties(const OdtAttributes& a) {
    OdtStyle& s = *style;
    spacing_properties(a, s.spacing);
    if (auto v = find_xml_attr(a, "fo:text-align")) {
      if (*v == "left" || *v == "start") s.align = 0;
      else if (*v == "center") s.align = 1;
      else if (*v == "right" || *v == "end") s.align = 2;
      else if (*v == "justify") s.align = 3;
    }
    if (auto v = find_xml_attr(a, "fo:break-before"); v && *v == "page") s.break_before = true;
    // There are three states: "auto" stores an explicit 0, which ends the search up the chain in
    // resolve_paragraph_style, while a missing attribute lets the search go on.
    if (auto v = find_xml_attr(a, "fo:keep-with-next")) {
      if (*v == "always") s.keep_with_next = 1;
      else if (*v == "auto") s.keep_with_next = 0;
    }
    page_number(a);
    if (auto v = find_xml_attr(a, "fo:border-bottom"); v && *v != "none") s.border_bottom = true;
  }

  void begin_style(const OdtAttributes& a) {
    auto name = find_xml_attr(a, "style:name");
    // The name is the key in the sheet and the target of parent references, so a style without one
    // is dropped together with its properties.
    if (!name) {
      style.reset();
      return;
    }
    OdtStyle s;
    s.name = std::string(*name);
    if (auto v = find_xml_attr(a, "style:parent-style-name")) s.parent = std::string(*v);
    if (auto v = find_xml_attr(a, "style:display-name")) s.display_name = std::string(*v);
    if (auto v = find_xml_attr(a, "style:master-page-name")) s.master_page = std::string(*v);
    if (auto v = find_xml_attr(a, "style:default-outline-level")) {
      // A level above 255 is ignored, because the cast to eight bits would turn 257 into 1.
      if (auto n = parse_unsigned(*v); n && *n <= 255) s.outline_level = static_cast<std::uint8_t>(*n);
    }
    // Both conditions are needed: automatic styles of a part read with `content` false count as
    // named ones. resolve_paragraph_style takes page breaks from automatic styles alone.
    s.automatic = in_automatic && content;
    style = std::move(s);
  }

  // The values are kept as raw text. odt_frame_float gives them meaning after it has merged them
  // along the parent chain.
  void graphic_properties(const OdtAttributes& a) {
    const auto take = [&](std::string_view name, std::optional<std::string>& slot) {
      if (auto v = find_xml_attr(a, name)) slot = std::string(*v);
    };
    take("style:wrap", style->wrap);
    take("style:run-through", style->run_through);
    take("style:vertical-pos", style->vertical_pos);
    take("style:vertical-rel", style->vertical_rel);
    take("style:horizontal-pos", style->horizontal_pos);
    take("style:horizontal-rel", style->horizontal_rel);
  }

  void end_style() {
    if (!style) return;
    // A full sheet takes no further names, but a name it already holds is still replaced, so the
    // later of two equal names wins.
    if (sheet.styles.size() < kMaxOdtStyles || sheet.styles.contains(style->name)) {
      // The key is copied first, because the style that owns the name is moved away in the next
      // statement.
      std::string key = style->name;
      sheet.styles.insert_or_assign(std::move(key), std::move(*style));
    }
    // Moving out of an optional leaves it engaged; without the reset, later property elements
    // would write into the emptied style.
    style.reset();
  }

  // Needs an open list style. Levels in the XML count from 1 and the arrays from 0: a missing
  // level or "0" is taken as level 1 and "12" as level 10, which keeps the index between 0 and 9.
  void list_level(std::string_view local, const OdtAttributes& a) {
    std::size_t level = 1;
    if (auto v = find_xml_attr(a, "text:level")) {
      if (auto n = parse_unsigned(*v)) level = *n == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(*n, 10));
    }
    bool numbered = false;
    bool unlabelled = false;
    if (local == "list-level-style-number") {
      auto f = find_xml_attr(a, "style:num-format");
      // An empty number format means that no number is shown, so it counts as not numbered.
      numbered = f && !f->empty();
      auto affix = [&](std::string_view name) {
        auto v = find_xml_attr(a, name);
        return v && !v->empty();
      };
      // A number level whose number is hidden still shows a label if it has a prefix or a suffix;
      // with none of the three it shows nothing.
      unlabelled = !numbered && !affix("style:num-prefix") && !affix("style:num-suffix");
      using word::NumFormat;
      // Decimal also stands in for a missing, empty or unlisted format.
      NumFormat form = NumFormat::Decimal;
      if (f) {
        if (*f == "a") form = NumFormat::LowerLetter;
        else if (*f == "A") form = NumFormat::UpperLetter;
        else if (*f == "i") form = NumFormat::LowerRoman;
        else if (*f == "I") form = NumFormat::UpperRoman;
      }
      list_style->format[level - 1] = form;
      std::uint32_t start = 1;
      if (auto v = find_xml_attr(a, "text:start-value")) {
        if (auto n = parse_unsigned(*v)) start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 32767));
      }
      list_style->start[level - 1] = start;
    }
    list_style->numbered[level - 1] = numbered;
    list_style->unlabelled[level - 1] = unlabelled;
  }

  // Routes one event. Elements are matched by local name, and the prefix is tested as well for the
  // names that could be mistaken. Property elements outside an open style do nothing, except where
  // the default paragraph style takes a font or spacing.
  void operator()(const OdtEvent& e) {
    if (e.kind == OdtEventKind::Text) return;
    const std::string_view local = local_name(e.name);
    const bool style_prefix = has_style_prefix(e.name);
    if (e.kind == OdtEventKind::End) {
      if (local == "style" && style_prefix) end_style();
      else if (local == "default-style" && style_prefix) in_default_paragraph = false;
      else if (local == "automatic-styles") in_automatic = false;
      else if (local == "list-style") {
        if (list_style) {
          std::string key = list_style->name;
          sheet.list_styles.insert_or_assign(std::move(key), std::move(*list_style));
          list_style.reset();
        }
      }
      return;
    }
    // End and text events have returned above, so what is left is a start tag with attributes to
    // read.
    const OdtAttributes& a = *e.attributes;
    if (local == "style" && style_prefix) begin_style(a);
    else if (local == "default-style" && style_prefix) {
      auto family = find_xml_attr(a, "style:family");
      in_default_paragraph = family && *family == "paragraph";
    } else if (local == "automatic-styles") in_automatic = true;
    else if (local == "list-style") {
      // A list style without a name clears the slot, which makes the levels inside it fall through
      // the check below.
      if (auto name = find_xml_attr(a, "style:name")) list_style = OdtListStyle{std::string(*name), {}};
      else list_style.reset();
    } else if (local == "list-level-style-number" || local == "list-level-style-bullet" ||
               local == "list-level-style-image") {
      if (list_style) list_level(local, a);
    } else if (local == "text-properties") text_properties(a);
    else if (local == "paragraph-properties") {
      if (style) paragraph_properties(a);
      else if (in_default_paragraph) spacing_properties(a, sheet.default_spacing);
    } else if (local == "graphic-properties") {
      if (style) graphic_properties(a);
    } else if (local == "table-properties") {
      if (style) page_number(a);
    } else if (local == "table-cell-properties") {
      if (style) {
        if (auto v = find_xml_attr(a, "fo:background-color")) {
          if (auto c = parse_css_color(*v)) style->cell_background = *c;
        }
      }
    } else if (local == "columns" && style_prefix) {
      if (style) style->columns = parse_columns(a);
    } else if (local == "column-sep") {
      // The separator is a child of the columns element, whose start tag has already set the
      // columns by now.
      if (style && style->columns) style->columns->separator = parse_column_sep(a);
    }
  }
};

// The attributes are kept whole until section_of_layout reads the lengths out of them.
struct PageLayout {
  OdtAttributes attributes;
  std::optional<Columns> columns;
};

// Gathers page layouts and master pages in one walk and joins them by layout name afterwards, so
// either may come first in the part.
struct PagePass {
  std::optional<std::string> layout;
  std::unordered_map<std::string, PageLayout> layouts;
  // Kept as a list in document order, because the first usable master gives the first section.
  std::vector<std::pair<std::string, std::string>> masters;  // name, page layout

  void operator()(const OdtEvent& e) {
    if (e.kind == OdtEventKind::Text) return;
    const std::string_view local = local_name(e.name);
    if (e.kind == OdtEventKind::End) {
      if (local == "page-layout") layout.reset();
      return;
    }
    const OdtAttributes& a = *e.attributes;
    if (local == "page-layout" && has_style_prefix(e.name)) {
      auto name = find_xml_attr(a, "style:name");
      layout = name ? std::optional<std::string>(std::string(*name)) : std::nullopt;
    } else if (local == "page-layout-properties") {
      // Replaces an earlier entry of the same name and starts without columns; the columns element
      // that follows as a child adds them.
      if (layout && (layouts.size() < kMaxPageLayouts || layouts.contains(*layout)))
        layouts.insert_or_assign(*layout, PageLayout{a, std::nullopt});
    } else if (local == "columns" && has_style_prefix(e.name)) {
      if (layout) {
        if (auto it = layouts.find(*layout); it != layouts.end()) it->second.columns = parse_columns(a);
      }
    } else if (local == "column-sep") {
      if (layout) {
        if (auto it = layouts.find(*layout); it != layouts.end() && it->second.columns)
          it->second.columns->separator = parse_column_sep(a);
      }
    } else if (local == "master-page") {
      auto name = find_xml_attr(a, "style:name");
      auto page = find_xml_attr(a, "style:page-layout-name");
      if (masters.size() < kMaxPageLayouts && name && page) masters.emplace_back(std::string(*name), std::string(*page));
    }
  }
};

// Starts from the default section and overrides what the layout states well enough.
SectionProps section_of_layout(const PageLayout& layout) {
  SectionProps s;
  const OdtAttributes& a = layout.attributes;
  auto length = [&](std::string_view name) -> std::optional<float> {
    auto v = find_xml_attr(a, name);
    return v ? parse_odt_length(*v) : std::nullopt;
  };
  const auto w = length("fo:page-width");
  const auto h = length("fo:page-height");
  // Width and height are taken as a pair. If one is missing or below 36 points, both defaults
  // stay, so a stated width is not mixed with a default height.
  if (w && h && *w >= 36 && *h >= 36) {
    s.page_w = std::min(*w, 1584.0f);
    s.page_h = std::min(*h, 1584.0f);
  }
  const auto orientation = find_xml_attr(a, "style:print-orientation");
  // A stated orientation wins over the shape of the page; without one, a page wider than it is
  // high is landscape. The sizes are not swapped in either case.
  if (orientation && *orientation == "landscape") s.landscape = true;
  else if (orientation && *orientation == "portrait") s.landscape = false;
  else s.landscape = s.page_w > s.page_h;
  // No margin may exceed the longer side: on a 612 by 792 page a margin of 900 becomes 792. A
  // negative or unreadable margin keeps the default.
  const float longest = std::max(s.page_w, s.page_h);
  auto margin = [&](std::string_view name, float& field) {
    if (auto m = length(name); m && *m >= 0) field = std::min(*m, longest);
  };
  margin("fo:margin-top", s.margin_top);
  margin("fo:margin-bottom", s.margin_bottom);
  margin("fo:margin-left", s.margin_left);
  margin("fo:margin-right", s.margin_right);
  if (layout.columns && layout.columns->count >= 2) s.columns = *layout.columns;
  return s;
}

}  // namespace

// Adds to the sheet that is passed in, so several parts can be read into one; a style of the same
// name read later replaces the earlier one. `content` decides whether automatic styles are marked
// as such.
void collect_styles(std::string_view part, bool content, OdtStyleSheet& sheet) {
  StylePass pass{sheet, content};
  walk_xml_events(part, [&pass](const OdtEvent& e) { pass(e); });
}

OdtPageInfo collect_page_info(std::string_view part) {
  PagePass pass;
  walk_xml_events(part, [&pass](const OdtEvent& e) { pass(e); });
  OdtPageInfo info;
  for (const auto& [name, page] : pass.masters) {
    auto it = pass.layouts.find(page);
    // A master page that names an unknown layout is skipped, so the first section comes from the
    // first master whose layout was found.
    if (it == pass.layouts.end()) continue;
    SectionProps s = section_of_layout(it->second);
    if (!info.first_section) info.first_section = s;
    // Keeps the first of two masters with the same name. The copy for the first section has to be
    // made above, before `s` is moved.
    info.by_master.try_emplace(name, std::move(s));
  }
  return info;
}

// --- style chains

void ParagraphSpacing::fill_from(const ParagraphSpacing& outer) {
  // Fills gaps and overwrites nothing, so calls made from the nearest style outwards leave the
  // nearest stated value in each field.
  for (auto [mine, theirs] : {std::pair{&before, &outer.before}, std::pair{&after, &outer.after},
                              std::pair{&left, &outer.left}, std::pair{&right, &outer.right},
                              std::pair{&first, &outer.first}})
    if (!*mine) *mine = *theirs;
  if (!line) line = outer.line;
}

// Lists a style and its ancestors, nearest first, up to 16 of them. An unknown name gives an empty
// chain. The views and pointers lead into the sheet, which must stay unchanged while they are in
// use.
std::vector<std::pair<std::string_view, const OdtStyle*>> style_chain(const OdtStyleSheet& sheet, std::string_view name) {
  std::vector<std::pair<std::string_view, const OdtStyle*>> chain;
  std::string_view current = name;
  while (true) {
    auto it = sheet.styles.find(std::string(current));
    if (it == sheet.styles.end()) break;
    // Parents may form a loop: if A names B and B names A, the chain is A, B and stops there.
    bool seen = false;
    for (const auto& [n, s] : chain) seen = seen || n == it->first;
    if (seen) break;
    chain.emplace_back(it->first, &it->second);
    if (!it->second.parent || chain.size() >= 16) break;
    current = *it->second.parent;
  }
  return chain;
}

namespace {

// Lays one style over a format: unset fields leave the format as it is, while a stated 0 clears a
// flag that an ancestor switched on.
void apply_style(const OdtStyle& s, FlowFormat& f) {
  auto flag = [](std::uint8_t v, bool& field) {
    if (v != kUnset) field = v == 1;
  };
  flag(s.bold, f.bold);
  flag(s.italic, f.italic);
  flag(s.underline, f.underline);
  flag(s.strike, f.strike);
  flag(s.superscript, f.superscript);
  flag(s.subscript, f.subscript);
  flag(s.code, f.code);
  if (s.color) f.color = s.color;
  if (s.highlight) f.background = s.highlight;
  if (s.size) f.size = s.size;
  if (s.font) f.font = s.font;
}

// The kind a style name tells; none when it tells nothing.
std::optional<std::pair<FlowParagraphKind, std::uint8_t>> kind_of_name(std::string_view raw) {
  // The escape for a space holds no letters, so lowering first does no harm: "Heading_20_2"
  // becomes "heading_20_2" and then "heading 2".
  const std::string name = odf_style_display_name(ascii::lowered(raw));
  if (name.starts_with("heading ")) {
    if (auto n = parse_unsigned(trim_space(std::string_view(name).substr(8))); n && *n <= 255) {
      // Levels are brought into 1 to 6: "heading 0" counts as 1 and "heading 9" as 6.
      const std::uint8_t level = *n == 0 ? 1 : (*n > 5 ? 6 : static_cast<std::uint8_t>(*n));
      return std::pair{FlowParagraphKind::Heading, level};
    }
  }
  if (name == "title") return std::pair{FlowParagraphKind::Title, std::uint8_t{0}};
  if (name == "quote" || name == "quotations") return std::pair{FlowParagraphKind::Quote, std::uint8_t{0}};
  if (name == "code" || name == "source text" || name == "preformatted text")
    return std::pair{FlowParagraphKind::Code, std::uint8_t{0}};
  return std::nullopt;
}

}  // namespace

// Walks the chain from the farthest ancestor to the style itself, so the nearest statement is
// applied last and wins over both its ancestors and the format passed in.
FlowFormat apply_text_style(const OdtStyleSheet& sheet, std::string_view name, FlowFormat format) {
  const auto chain = style_chain(sheet, name);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) apply_style(*it->second, format);
  return format;
}

std::optional<Rgb> resolve_cell_background(const OdtStyleSheet& sheet, std::string_view name) {
  // The chain runs nearest first, so the first background found overrides those of the ancestors.
  for (const auto& [n, s] : style_chain(sheet, name))
    if (s->cell_background) return s->cell_background;
  return std::nullopt;
}

std::optional<Columns> section_columns(const OdtStyleSheet& sheet, std::string_view name) {
  for (const auto& [n, s] : style_chain(sheet, name))
    if (s->columns) return s->columns;
  return std::nullopt;
}

// Runs several searches over one chain, and the kind comes first because it sets `limit`. Styles
// before the limit are the paragraph's own; the style that told the kind and its ancestors are
// represented by the kind, so their run formatting stays out of `base`. For P1, Heading_20_1,
// Heading the limit is 1 and P1 alone is applied.
ParagraphStyle resolve_paragraph_style(const OdtStyleSheet& sheet, std::string_view name) {
  ParagraphStyle out;
  const auto chain = style_chain(sheet, name);
  std::size_t limit = chain.size();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const OdtStyle& s = *chain[i].second;
    // The display name is tried first, then the internal name, and last the outline level, where 7
    // to 10 become heading level 6.
    auto kind = kind_of_name(s.display_name ? std::string_view(*s.display_name) : chain[i].first);
    if (!kind) kind = kind_of_name(chain[i].first);
    if (!kind && s.outline_level && *s.outline_level >= 1 && *s.outline_level <= 10)
      kind = std::pair{FlowParagraphKind::Heading, std::min<std::uint8_t>(*s.outline_level, 6)};
    if (kind) {
      out.kind = kind->first;
      out.heading_level = kind->second;
      limit = i;
      break;
    }
  }
  for (const auto& [n, s] : chain) {
    if (s->align != 255) {
      out.align = s->align;
      break;
    }
  }
  for (const auto& [n, s] : chain) {
    // The search ends at the first named style, so a page break counts if it is set on the leading
    // automatic styles and not on a shared one.
    if (!s->automatic) break;
    if (s->break_before) {
      out.page_break_before = true;
      break;
    }
  }
  for (const auto& [n, s] : chain) out.rule = out.rule || s->border_bottom;
  for (std::size_t i = 0; i < limit; ++i) {
    if (chain[i].second->keep_with_next != kUnset) {
      out.keep_with_next = chain[i].second->keep_with_next == 1;
      break;
    }
  }
  // Counts down from limit - 1 to 0, farthest style first; testing before the decrement keeps the
  // unsigned index from wrapping. A named "Standard" adds nothing to the run formatting, while an
  // automatic style of that name is still applied.
  for (std::size_t i = limit; i-- > 0;) {
    if (!chain[i].second->automatic && chain[i].first == "Standard") continue;
    apply_style(*chain[i].second, out.base);
  }
  // Spacing takes in the whole chain, past the limit, so a heading's own margins are kept.
  for (const auto& [n, s] : chain) out.spacing.fill_from(s->spacing);
  return out;
}

// Builds the placement of a floating frame from up to 16 styles of its parent chain. The six
// values start at defaults, which hold wherever no style in the chain states the property; a
// missing or unknown style leaves them all.
word::Float odt_frame_float(const OdtStyleSheet& sheet, std::optional<std::string_view> style, std::optional<float> x,
                            std::optional<float> y) {
  std::string wrap = "none", run_through = "foreground", v_pos = "top", v_rel = "paragraph", h_pos = "center",
              h_rel = "paragraph";
  // Each property from the nearest style that states it.
  std::array<bool, 6> found{};
  std::optional<std::string> name = style ? std::optional<std::string>(std::string(*style)) : std::nullopt;
  // The depth limit also ends a chain of parents that runs in a circle.
  for (int depth = 0; name && depth < 16; ++depth) {
    const auto it = sheet.styles.find(*name);
    if (it == sheet.styles.end()) break;
    const OdtStyle& s = it->second;
    const std::array<std::pair<const std::optional<std::string>*, std::string*>, 6> slots{{
        {&s.wrap, &wrap},
        {&s.run_through, &run_through},
        {&s.vertical_pos, &v_pos},
        {&s.vertical_rel, &v_rel},
        {&s.horizontal_pos, &h_pos},
        {&s.horizontal_rel, &h_rel},
    }};
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // The walk goes from the nearest style outwards, so a value once found is not replaced by an
      // ancestor's.
      if (!found[i] && *slots[i].first) {
        *slots[i].second = **slots[i].first;
        found[i] = true;
      }
    }
    name = s.parent;
  }
  word::Float f;
  if (wrap == "run-through") {
    f.wrap = run_through == "background" ? word::WrapKind::BehindText : word::WrapKind::InFrontOfText;
  } else if (wrap == "none") {
    f.wrap = word::WrapKind::TopAndBottom;
  } else {
    // Words other than those handled above mean text at the sides; "left", "right" and "biggest"
    // also choose the side, and the rest keep the default side.
    f.wrap = word::WrapKind::Square;
    // ODF names the side the text stands on.
    if (wrap == "left") f.wrap_text = word::WrapText::Left;
    else if (wrap == "right") f.wrap_text = word::WrapText::Right;
    else if (wrap == "biggest") f.wrap_text = word::WrapText::Largest;
  }
  f.h_align = odt_value_named(h_pos, kOdtHorizontalPos);
  // A position that names no alignment makes the offset count instead; a missing offset is taken
  // as 0. The vertical position below works the same way.
  if (!f.h_align) f.x = x.value_or(0);
  f.h_rel = odt_value_named(h_rel, kOdtHorizontalRel).value_or(word::RelativeFrom::Column);
  f.v_align = odt_value_named(v_pos, kOdtVerticalPos);
  if (!f.v_align) f.y = y.value_or(0);
  f.v_rel = odt_value_named(v_rel, kOdtVerticalRel).value_or(word::RelativeFrom::Paragraph);
  return f;
}

}  // namespace odt
}  // namespace tavix::formats
