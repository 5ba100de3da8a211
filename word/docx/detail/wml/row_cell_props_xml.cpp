/*
 * Converts table row and cell properties between XML elements and the model. Each reader walks the
 * children once and fills a fresh record, leaving fields alone when their element does not occur.
 * The writers append children in a fixed order, and write_row_props wraps the row's children in
 * their parent element, adding the old state when a change is tracked. Lengths are points in the
 * model and twentieths of a point in the file.
 */
#include "word/docx/detail/wml/row_cell_props_xml.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml/table_props_xml.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

namespace dd = docx_detail;

namespace {

// A missing or unreadable value counts as 0. The clamp runs on the signed 64-bit number before
// narrowing, so -2 gives 0 instead of wrapping to a huge count, and 100 gives 63.
std::uint32_t grid_count(const XmlElement& e) {
  const auto v = dd::int_attr(e, "w:val");
  return v ? std::uint32_t(std::clamp<std::int64_t>(*v, 0, 63)) : 0;
}

// A missing w:type is taken as "dxa"; other types give none. Zero is kept here, while a negative
// width is dropped.
std::optional<float> side_width(const XmlElement& e) {
  if (const auto t = e.attr("w:type"); t && *t != "dxa") return std::nullopt;
  const auto v = e.length_attr("w:w");
  return v && *v >= 0 ? v : std::nullopt;
}

std::string_view direction_token(word::TextDirection d) {
  if (d == word::TextDirection::Down) return "tbRl";
  if (d == word::TextDirection::Up) return "btLr";
  return "lrTb";
}

}  // namespace

word::RowProps read_tr_pr(const XmlElement& element) {
  word::RowProps p;
  for (const XmlElement& e : child_elements(element)) {
    const std::string_view n = e.name;
    if (n == "w:gridBefore") p.grid_before = grid_count(e);
    else if (n == "w:gridAfter") p.grid_after = grid_count(e);
    else if (n == "w:wBefore") p.w_before = side_width(e);
    else if (n == "w:wAfter") p.w_after = side_width(e);
    else if (n == "w:trHeight") {
      const auto v = e.length_attr("w:val");
      // The sign is dropped, so -12 points reads as 12. An unreadable value clears the height, but
      // the rule below is still set.
      p.height = v ? std::optional(std::fabs(*v)) : std::nullopt;
      const std::string rule = dd::ascii_lowered(e.attr("w:hRule").value_or(""));
      // A missing or unknown rule means AtLeast; the token was lowercased first, so "Exact"
      // matches too.
      p.height_rule = rule == "auto" ? word::HeightRule::Auto
                      : rule == "exact" ? word::HeightRule::Exact
                                        : word::HeightRule::AtLeast;
    } else if (n == "w:cantSplit") p.cant_split = e.on_off();
    else if (n == "w:tblHeader") p.header = e.on_off();
  }
  return p;
}

CellPropsRead read_tc_pr(const ReadContext& context, const XmlElement& element) {
  CellPropsRead out;
  word::CellProps& p = out.props;
  for (const XmlElement& e : child_elements(element)) {
    const std::string_view n = e.name;
    if (n == "w:tcW") {
      const auto type = e.attr("w:type");
      // Without a w:type the width is read as twips. Types other than "dxa" and "pct", such as
      // "auto", set neither field.
      if (!type || *type == "dxa") {
        p.width = dd::positive_width(e.length_attr("w:w"), 20.0f);
      } else if (*type == "pct") {
        p.width_pct = dd::read_percent(e.attr("w:w").value_or("0"), 100);
      }
    } else if (n == "w:gridSpan") {
      const auto v = dd::int_attr(e, "w:val");
      // The span never falls below 1: a missing value, 0 or a negative number gives 1, and 80
      // gives 63.
      p.span = v ? std::max<std::uint32_t>(1, std::uint32_t(std::clamp<std::int64_t>(*v, 0, 63))) : 1;
    } else if (n == "w:vMerge") {
      // Only "restart" begins a merge. An element with no value, or with another one, continues
      // the merge.
      p.vmerge = e.attr("w:val") == std::optional<std::string_view>("restart") ? word::VMerge::Restart
                                                                                : word::VMerge::Continue;
    } else if (n == "w:hMerge") {
      out.merge_continue = e.attr("w:val") != std::optional<std::string_view>("restart");
    } else if (n == "w:tcBorders") {
      p.borders = read_borders(e);
    } else if (n == "w:shd") {
      p.shading = read_shading_color(context, e);
    } else if (n == "w:noWrap") {
      p.no_wrap = e.on_off();
    } else if (n == "w:tcMar") {
      const MarginSides m = read_margins(e);
      // The plain margins need all four sides. With fewer, the absent sides stay absent in
      // partial_margins and are not turned into zeros.
      if (m[0] && m[1] && m[2] && m[3]) {
        p.margins = std::array<float, 4>{*m[0], *m[1], *m[2], *m[3]};
      } else {
        p.partial_margins = word::PartialMargins{m};
      }
    } else if (n == "w:textDirection") {
      const std::string_view v = e.attr("w:val").value_or("");
      p.text_direction = word::text_direction_from_docx_name(v);
      // An explicit "lrTb" is remembered apart from the direction itself, so that
      // write_tc_pr_children can write it back although horizontal cells otherwise get no element.
      p.text_direction_set = e.attr("w:val") == std::optional<std::string_view>("lrTb");
    } else if (n == "w:vAlign") {
      const std::string_view v = e.attr("w:val").value_or("");
      p.valign = v == "center" ? word::CellVAlign::Center : v == "bottom" ? word::CellVAlign::Bottom : word::CellVAlign::Top;
    } else if (n == "w:hideMark") {
      p.hide_mark = e.on_off();
    }
  }
  return out;
}

void write_tr_pr_children(std::string& out, const word::RowProps& p) {
  if (p.grid_before != 0) write_val_element(out, "w:gridBefore", dd::decimal(std::int64_t(p.grid_before)));
  if (p.grid_after != 0) write_val_element(out, "w:gridAfter", dd::decimal(std::int64_t(p.grid_after)));
  if (p.w_before) write_empty_element(out, "w:wBefore", {{"w:w", dd::twips_text(*p.w_before)}, {"w:type", "dxa"}});
  if (p.w_after) write_empty_element(out, "w:wAfter", {{"w:w", dd::twips_text(*p.w_after)}, {"w:type", "dxa"}});
  if (p.cant_split) write_empty_element(out, "w:cantSplit");
  if (p.height) {
    // Indexed by the number of the HeightRule value, so this order must follow the enum. The
    // remainder keeps an out-of-range value inside the array.
    static constexpr std::string_view rules[] = {"auto", "atLeast", "exact"};
    write_empty_element(out, "w:trHeight",
                        {{"w:val", dd::twips_text(std::fabs(*p.height), 0, 14400)},
                         {"w:hRule", std::string(rules[std::size_t(p.height_rule) % 3])}});
  }
  if (p.header) write_empty_element(out, "w:tblHeader");
}

void write_row_props(std::string& out, const word::RowProps& p, const XmlAttrs* change) {
  // The exceptions go out on their own, before "w:trPr" as the schema orders them, and even when
  // the row has no other property.
  if (p.exceptions) write_tbl_pr_ex(out, *p.exceptions);
  // This test must name each property that write_tr_pr_children writes. One left out would be lost
  // in rows where it is the only one set. A tracked change alone also calls for the element, since
  // it has to hold the old state.
  const bool any = p.grid_before != 0 || p.grid_after != 0 || p.w_before || (p.fmt_change && change) || p.height ||
                   p.header || p.w_after || p.cant_split;
  if (!any) return;
  dd::write_with_change(out, "w:trPr", "w:trPrChange", p, change,
                        [](std::string& o, const word::RowProps& props) { write_tr_pr_children(o, props); });
}

void write_tc_pr_children(std::string& out, const word::CellProps& p) {
  // An absolute width wins over a percentage when both are set. With neither, an explicit
  // automatic width is written, so "w:tcW" is present in each cell. Percentages go out in
  // fiftieths: 50 becomes "2500".
  if (p.width) write_empty_element(out, "w:tcW", {{"w:w", dd::twips_text(*p.width, 0, 14400)}, {"w:type", "dxa"}});
  else if (p.width_pct)
    write_empty_element(out, "w:tcW", {{"w:w", dd::scaled_text(*p.width_pct, 0, 100, 50)}, {"w:type", "pct"}});
  else write_empty_element(out, "w:tcW", {{"w:w", "0"}, {"w:type", "auto"}});
  // A span of 1 is what the reader assumes without the element, so it is left out.
  if (p.span > 1) write_val_element(out, "w:gridSpan", dd::decimal(std::int64_t(std::min<std::uint32_t>(p.span, 63))));
  if (p.vmerge == word::VMerge::Restart) write_val_element(out, "w:vMerge", "restart");
  else if (p.vmerge == word::VMerge::Continue) write_empty_element(out, "w:vMerge");
  if (p.borders) write_borders(out, "w:tcBorders", *p.borders, "w:insideH");
  if (p.shading) dd::write_fill_shading(out, p.shading->is_auto, p.shading->rgb.to_hex());
  if (p.no_wrap) write_empty_element(out, "w:noWrap");
  if (p.margins) write_margins(out, "w:tcMar", {(*p.margins)[0], (*p.margins)[1], (*p.margins)[2], (*p.margins)[3]});
  else if (p.partial_margins) write_margins(out, "w:tcMar", p.partial_margins->sides);
  if (p.text_direction != word::TextDirection::Horizontal || p.text_direction_set)
    write_val_element(out, "w:textDirection", direction_token(p.text_direction));
  if (p.valign) {
    // Indexed by the number of the CellVAlign value; keep both in the same order.
    static constexpr std::string_view names[] = {"top", "center", "bottom"};
    write_val_element(out, "w:vAlign", names[std::size_t(*p.valign) % 3]);
  }
  if (p.hide_mark) write_empty_element(out, "w:hideMark");
}

}  // namespace tavix
