/*
 * Converts paragraph properties between the children of a "w:pPr" element and the model's
 * ParaProps, in both directions. Reading walks the children in document order, tries the on/off
 * table first and then hands the compound elements to small readers that fill one shared
 * ParaProps; the paragraph mark's run properties are returned beside it. Out-of-range numbers are
 * mostly clamped, not rejected. Writing does not follow the order of reading: it appends the
 * children in a fixed sequence and leaves out what is unset. The surrounding element is the
 * caller's to write.
 */
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::ParaProps;
namespace dd = docx_detail;

namespace {

// Serves reading only. write_para_props_children names the same elements one by one at their
// places in the sequence, so a new flag has to be added in both.
constexpr dd::FlagField<ParaProps> kFlags[] = {
    {"w:keepNext", &ParaProps::keep_next},
    {"w:keepLines", &ParaProps::keep_lines},
    {"w:pageBreakBefore", &ParaProps::page_break_before},
    {"w:widowControl", &ParaProps::widow_control},
    {"w:contextualSpacing", &ParaProps::contextual_spacing},
    {"w:mirrorIndents", &ParaProps::mirror_indents},
    {"w:bidi", &ParaProps::bidi},
    {"w:kinsoku", &ParaProps::kinsoku},
    {"w:wordWrap", &ParaProps::word_wrap},
    {"w:overflowPunct", &ParaProps::overflow_punct},
    {"w:topLinePunct", &ParaProps::top_line_punct},
    {"w:autoSpaceDE", &ParaProps::auto_space_de},
    {"w:autoSpaceDN", &ParaProps::auto_space_dn},
    {"w:snapToGrid", &ParaProps::snap_to_grid},
    {"w:suppressLineNumbers", &ParaProps::suppress_line_numbers},
    {"w:suppressAutoHyphens", &ParaProps::suppress_hyphens},
};

// Takes the first name when it yields a length and asks for the second only otherwise. This lets
// "w:left" win over its newer synonym "w:start".
std::optional<float> twips_or(const XmlElement& e, std::string_view a, std::string_view b) {
  if (auto v = e.length_attr(a)) return v;
  return e.length_attr(b);
}

// Hundredths of a character, clamped to +-1584 characters.
std::optional<float> chars_attr(const XmlElement& e, std::string_view name) {
  const auto v = dd::int_attr(e, name);
  if (!v) return std::nullopt;
  // The clamp works on the whole number before the division, so -150 becomes -1.5 and nothing
  // passes 1584 either way.
  return float(std::clamp<std::int64_t>(*v, -158400, 158400)) / 100.0f;
}

std::optional<float> chars_or(const XmlElement& e, std::string_view a, std::string_view b) {
  if (auto v = chars_attr(e, a)) return v;
  return chars_attr(e, b);
}

// Sets only the fields whose attributes are present, so what an earlier "w:ind" of the same
// paragraph gave is kept for the rest.
void read_indents(const XmlElement& e, ParaProps& p) {
  if (auto v = twips_or(e, "w:left", "w:start")) p.indent_left = v;
  if (auto v = twips_or(e, "w:right", "w:end")) p.indent_right = v;
  // Hanging and first-line indents share one signed field: a hanging indent of 18 points is stored
  // as -18. When both attributes are there, hanging wins, even at zero.
  if (auto h = e.length_attr("w:hanging")) p.indent_first = -*h;
  else if (auto f = e.length_attr("w:firstLine")) p.indent_first = f;
  if (auto v = chars_or(e, "w:leftChars", "w:startChars")) p.indent_left_chars = v;
  if (auto v = chars_or(e, "w:rightChars", "w:endChars")) p.indent_right_chars = v;
  const auto h = chars_attr(e, "w:hangingChars");
  const auto f = chars_attr(e, "w:firstLineChars");
  // Unlike the lengths above, a zero "w:hangingChars" gives way to "w:firstLineChars" if that is
  // present: 0 and 200 give 2.0, while 100 and 200 give -1.0.
  if (h && (!f || *h != 0)) p.indent_first_chars = -*h;
  else if (f) p.indent_first_chars = f;
}

// Keeps three states apart: an absent attribute is none, one of the listed words is on, and any
// other text is off.
std::optional<bool> auto_spacing(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return std::nullopt;
  return dd::one_of(dd::trim_unicode(*v), {"true", "on", "1"});
}

void read_spacing(const XmlElement& e, ParaProps& p) {
  if (auto v = e.length_attr("w:before")) p.space_before = std::max(*v, 0.0f);
  if (auto v = e.length_attr("w:after")) p.space_after = std::max(*v, 0.0f);
  if (auto v = auto_spacing(e, "w:beforeAutospacing")) p.space_before_auto = v;
  if (auto v = auto_spacing(e, "w:afterAutospacing")) p.space_after_auto = v;
  const auto line = e.attr("w:line");
  // Without "w:line" the line spacing set so far stays; a lone "w:lineRule" changes nothing.
  if (!line) return;
  // The rule is lowered before it is compared, so the literals below must be lower case. A missing
  // or unknown rule ends up as a multiple of the line height.
  const std::string rule = dd::ascii_lowered(e.attr("w:lineRule").value_or("auto"));
  if (rule == "atleast" || rule == "exact") {
    const auto v = parse_xml_float(*line, 20);
    // An unreadable value clears the spacing instead of leaving the earlier one in force.
    if (!v) p.line_spacing.reset();
    else p.line_spacing = word::LineSpacing{rule == "exact" ? word::LineRule::Exactly : word::LineRule::AtLeast, std::fabs(*v)};
    return;
  }
  const auto v = parse_line_spacing(*line);
  // No reset is needed for extreme values: the sign is dropped and the result held between 0.06
  // and 132 lines, the same limits write_spacing uses.
  if (!v) p.line_spacing.reset();
  else p.line_spacing = word::LineSpacing{word::LineRule::Multiple, std::clamp(std::fabs(*v), 0.06f, 132.0f)};
}

void read_numbering(const XmlElement& e, ParaProps& p) {
  const XmlElement* num_id = e.child("w:numId");
  const XmlElement* ilvl = e.child("w:ilvl");
  std::optional<std::uint32_t> num;
  std::optional<std::uint8_t> level;
  if (num_id)
    if (const auto v = dd::int_attr(*num_id, "w:val")) num = std::uint32_t(std::clamp<std::int64_t>(*v, 0, 4294967295));
  if (ilvl)
    if (const auto v = dd::int_attr(*ilvl, "w:val")) level = std::uint8_t(std::clamp<std::int64_t>(*v, 0, 8));
  // An id without a level means level 0. With "w:numId" 5 and "w:ilvl" 12 the level has been
  // clamped, giving {5, 8}.
  if (num) p.numbering = word::NumRef{*num, level.value_or(0)};
  else if (level) p.numbering = word::NumRef{4294967295u, *level};
}

void read_tabs(const XmlElement& e, ParaProps& p) {
  p.tabs = read_tab_stops(e);
}

// A finite twips attribute clamped to +-1584 points.
std::optional<float> frame_length(const XmlElement& e, std::string_view name) {
  const auto v = e.length_attr(name);
  // The finite check has to come before the clamp, which would let NaN through.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return std::clamp(*v, -1584.0f, 1584.0f);
}

// Returns the token only when it is one of the allowed ones; absent and unknown values both become
// the fallback, so the frame's text fields always hold a known token.
std::string kept_token(std::optional<std::string_view> v, std::initializer_list<std::string_view> allowed,
                       std::string_view fallback) {
  return std::string(v && dd::one_of(*v, allowed) ? *v : fallback);
}

// Produces one of two things: a drop cap, which fills the drop-cap fields and returns at once, or
// an ordinary frame. Neither path clears what the other one sets.
void read_frame(const XmlElement& e, ParaProps& p) {
  const auto drop = e.attr("w:dropCap");
  if (drop && (*drop == "drop" || *drop == "margin")) {
    const auto lines = dd::int_attr(e, "w:lines");
    // The height in lines defaults to 3 and is held between 1 and 10.
    p.drop_cap = lines ? std::uint8_t(std::clamp<std::int64_t>(*lines, 1, 10)) : std::uint8_t(3);
    // The margin flag is either true or unset, never false. Both optional drop-cap fields are
    // reset when they don't apply, so an earlier "w:framePr" leaves nothing behind in them.
    if (*drop == "margin") p.drop_cap_margin = true;
    else p.drop_cap_margin.reset();
    const auto space = e.length_attr("w:hSpace");
    if (space && std::isfinite(*space) && *space > 0) p.drop_cap_distance = std::min(*space, 1584.0f);
    else p.drop_cap_distance.reset();
    return;
  }
  word::TextFrame f;
  // A width of zero or less is left unset, while a height loses only its sign: -20 is kept as 20,
  // and zero counts as none.
  if (auto w = frame_length(e, "w:w"); w && *w > 0) f.w = w;
  if (auto h = frame_length(e, "w:h"); h && std::fabs(*h) > 0) f.h = std::fabs(*h);
  f.h_exact = e.attr("w:hRule") == std::optional<std::string_view>("exact");
  f.x = frame_length(e, "w:x").value_or(0);
  f.y = frame_length(e, "w:y").value_or(0);
  // An unknown alignment stays unset, and the offset read above then decides the position when the
  // frame is written.
  if (auto a = e.attr("w:xAlign"); a && dd::one_of(*a, {"left", "right", "center", "inside", "outside"})) f.x_align = std::string(*a);
  if (auto a = e.attr("w:yAlign"); a && dd::one_of(*a, {"top", "center", "bottom", "inside", "outside"})) f.y_align = std::string(*a);
  f.h_anchor = kept_token(e.attr("w:hAnchor"), {"margin", "text", "page"}, "page");
  f.v_anchor = kept_token(e.attr("w:vAnchor"), {"margin", "text", "page"}, "page");
  f.wrap = kept_token(e.attr("w:wrap"), {"auto", "none", "tight", "around", "through", "notBeside"}, "auto");
  f.h_space = std::max(frame_length(e, "w:hSpace").value_or(0), 0.0f);
  f.v_space = std::max(frame_length(e, "w:vSpace").value_or(0), 0.0f);
  p.frame = word::Boxed<word::TextFrame>::make(std::move(f));
}

}  // namespace

// Matches exactly and falls back to Left, which thus covers "left", "start" and unknown words. The
// kashida variants fold into Justify and "thaiDistribute" into Distribute, so they are written
// back as "both" and "distribute".
word::Align align_from_token(std::string_view t) {
  if (t == "center") return word::Align::Center;
  if (t == "right" || t == "end") return word::Align::Right;
  if (dd::one_of(t, {"both", "justify", "lowKashida", "mediumKashida", "highKashida"})) return word::Align::Justify;
  if (t == "distribute" || t == "thaiDistribute") return word::Align::Distribute;
  return word::Align::Left;
}

// An id that has no entry in the map is passed on unchanged, not dropped.
std::string map_style_id(const ReadContext& context, std::string_view id) {
  const auto it = context.style_ids.find(id);
  return it != context.style_ids.end() ? it->second : std::string(id);
}

// A missing or empty value gives none. read_para_props assigns the result directly, so such a
// "w:pStyle" also clears a style read before it.
std::optional<std::string> style_reference(const ReadContext& context, const XmlElement& e) {
  const auto v = dd::carried_attr(e, "w:val");
  if (v && !v->empty()) return map_style_id(context, *v);
  return std::nullopt;
}

std::optional<word::TabStop> read_tab_stop(const XmlElement& tab) {
  const auto pos = tab.length_attr("w:pos");
  // A stop without a readable position can't be placed, so there is no result for it.
  if (!pos) return std::nullopt;
  word::TabStop t;
  t.pos = *pos;
  const std::string_view val = tab.attr("w:val").value_or("left");
  // Unknown words leave the alignment that TabStop starts with. The synonyms fold together: "end"
  // is written back as "right", and the leader "heavy" as "underscore".
  if (val == "center") t.align = word::TabAlign::Center;
  else if (val == "right" || val == "end") t.align = word::TabAlign::Right;
  else if (val == "decimal") t.align = word::TabAlign::Decimal;
  else if (val == "bar") t.align = word::TabAlign::Bar;
  else if (val == "clear") t.align = word::TabAlign::Clear;
  const std::string_view leader = tab.attr("w:leader").value_or("none");
  if (leader == "dot") t.leader = word::TabLeader::Dot;
  else if (leader == "hyphen") t.leader = word::TabLeader::Hyphen;
  else if (leader == "underscore" || leader == "heavy") t.leader = word::TabLeader::Underscore;
  else if (leader == "middleDot") t.leader = word::TabLeader::MiddleDot;
  return t;
}

ParaPropsRead read_para_props(const ReadContext& context, const XmlElement& ppr) {
  ParaPropsRead out;
  ParaProps& p = out.para;
  for (const XmlElement& e : child_elements(ppr)) {
    const std::string_view n = e.name;
    // A child found in the flag table is finished here; the name tests below see only the rest.
    // Names that match nothing are ignored.
    if (dd::read_flag_child<ParaProps>(kFlags, e, p)) continue;
    if (n == "w:pStyle") {
      p.style = style_reference(context, e);
    } else if (n == "w:jc") {
      const auto v = e.attr("w:val");
      // A "w:jc" without a value clears the alignment instead of making it Left.
      p.align = v ? std::optional(align_from_token(*v)) : std::nullopt;
    } else if (n == "w:shd") {
      p.shading = read_shading(context, e);
    } else if (n == "w:pBdr") {
      p.borders = read_borders(e);
    } else if (n == "w:ind") {
      read_indents(e, p);
    } else if (n == "w:spacing") {
      read_spacing(e, p);
    } else if (n == "w:numPr") {
      read_numbering(e, p);
    } else if (n == "w:tabs") {
      read_tabs(e, p);
    } else if (n == "w:framePr") {
      read_frame(e, p);
    } else if (n == "w:outlineLvl") {
      const auto v = dd::int_attr(e, "w:val");
      p.outline_level = v ? std::optional(std::uint8_t(std::clamp<std::int64_t>(*v, 0, 9))) : std::nullopt;
    } else if (n == "w:rPr") {
      // These belong to the paragraph mark, not to the paragraph, so they are returned apart from
      // `para`.
      out.mark = read_char_props(context, e);
    }
  }
  return out;
}

namespace {

std::string twips(float v) { return dd::twips_text(v); }
// For values whose sign is expressed elsewhere, by the attribute's name, or has no meaning, as in
// line heights; twips() above keeps the sign.
std::string abs_twips(float v) { return dd::twips_text(std::fabs(v), 0, 14400); }
// The limits apply to characters before scaling by 100, mirroring chars_attr: -1.5 is written as
// "-150".
std::string chars(float v) { return dd::scaled_text(v, -1584, 1584, 100); }
std::string abs_chars(float v) { return dd::scaled_text(std::fabs(v), 0, 1584, 100); }

void write_frame(std::string& out, const ParaProps& p, bool drop_cap_frame) {
  // A drop cap takes the place of the paragraph's own frame, but only when the caller asks for it
  // and its line count isn't zero. Otherwise the frame is written, if there is one.
  if (drop_cap_frame && p.drop_cap && *p.drop_cap != 0) {
    XmlAttrs a{{"w:dropCap", p.drop_cap_margin == std::optional(true) ? "margin" : "drop"},
               {"w:lines", dd::decimal(std::int64_t(std::min<std::uint8_t>(*p.drop_cap, 10)))}};
    if (p.drop_cap_distance && std::isfinite(*p.drop_cap_distance) && *p.drop_cap_distance > 0)
      a.emplace_back("w:hSpace", dd::twips_text(std::min(*p.drop_cap_distance, 1584.0f)));
    // The wrap and both anchors are fixed for a drop cap. read_frame returns before looking at
    // them, so nothing of the model is lost.
    a.emplace_back("w:wrap", "around");
    a.emplace_back("w:vAnchor", "text");
    a.emplace_back("w:hAnchor", "text");
    write_empty_element(out, "w:framePr", a);
    return;
  }
  if (!p.frame) return;
  const word::TextFrame& f = *p.frame;
  XmlAttrs a;
  if (f.w) a.emplace_back("w:w", twips(*f.w));
  if (f.h) {
    a.emplace_back("w:h", twips(*f.h));
    // The height rule is written only along with a height, as it has nothing to qualify without
    // one.
    a.emplace_back("w:hRule", f.h_exact ? "exact" : "atLeast");
  }
  if (f.h_space > 0) a.emplace_back("w:hSpace", twips(f.h_space));
  if (f.v_space > 0) a.emplace_back("w:vSpace", twips(f.v_space));
  a.emplace_back("w:wrap", f.wrap);
  a.emplace_back("w:vAnchor", f.v_anchor);
  a.emplace_back("w:hAnchor", f.h_anchor);
  // An alignment replaces the offset on its axis; the two are not written together.
  if (f.x_align) a.emplace_back("w:xAlign", *f.x_align);
  else a.emplace_back("w:x", twips(f.x));
  if (f.y_align) a.emplace_back("w:yAlign", *f.y_align);
  else a.emplace_back("w:y", twips(f.y));
  write_empty_element(out, "w:framePr", a);
}

void write_tabs(std::string& out, const std::vector<word::TabStop>& tabs) {
  static constexpr std::string_view aligns[] = {"left", "center", "right", "decimal", "bar", "clear"};
  static constexpr std::string_view leaders[] = {"none", "dot", "hyphen", "underscore", "middleDot"};
  write_start_tag(out, "w:tabs");
  // Stops after the first 64 tab stops; further ones are left out.
  for (std::size_t i = 0; i < tabs.size() && i < 64; ++i) {
    const word::TabStop& t = tabs[i];
    // The tables follow the order of the enums TabAlign and TabLeader, and the remainder keeps an
    // unexpected value inside them.
    XmlAttrs a{{"w:val", std::string(aligns[std::size_t(t.align) % 6])}};
    if (t.leader != word::TabLeader::None) a.emplace_back("w:leader", std::string(leaders[std::size_t(t.leader) % 5]));
    a.emplace_back("w:pos", twips(t.pos));
    write_empty_element(out, "w:tab", a);
  }
  write_end_tag(out, "w:tabs");
}

void write_spacing(std::string& out, const ParaProps& p) {
  // Returns early so that no "w:spacing" without attributes is written.
  if (!p.space_before && !p.space_before_auto && !p.space_after && !p.space_after_auto && !p.line_spacing) return;
  XmlAttrs a;
  if (p.space_before) a.emplace_back("w:before", dd::twips_text(*p.space_before, 0, 14400));
  // An explicit off is written as "0" and not left out, so it stays distinct from an unset value
  // when read again.
  if (p.space_before_auto) a.emplace_back("w:beforeAutospacing", *p.space_before_auto ? "1" : "0");
  if (p.space_after) a.emplace_back("w:after", dd::twips_text(*p.space_after, 0, 14400));
  if (p.space_after_auto) a.emplace_back("w:afterAutospacing", *p.space_after_auto ? "1" : "0");
  if (const auto& l = p.line_spacing) {
    switch (l->rule) {
      case word::LineRule::Exactly:
        a.emplace_back("w:line", abs_twips(l->value));
        a.emplace_back("w:lineRule", "exact");
        break;
      case word::LineRule::AtLeast:
        a.emplace_back("w:line", abs_twips(l->value));
        a.emplace_back("w:lineRule", "atLeast");
        break;
      case word::LineRule::Multiple:
        // A multiple is written in 240ths of a line: 1.5 lines become "360". The clamp applies
        // before the scaling.
        a.emplace_back("w:line", dd::scaled_text(l->value, 0.06f, 132.0f, 240));
        a.emplace_back("w:lineRule", "auto");
        break;
    }
  }
  write_empty_element(out, "w:spacing", a);
}

void write_indents(std::string& out, const ParaProps& p) {
  if (!p.indent_left && !p.indent_right && !p.indent_first && !p.indent_left_chars && !p.indent_right_chars &&
      !p.indent_first_chars)
    return;
  XmlAttrs a;
  // Indents in characters and in lengths are separate fields, and both are written when both are
  // set.
  if (p.indent_left_chars) a.emplace_back("w:leftChars", chars(*p.indent_left_chars));
  if (p.indent_left) a.emplace_back("w:left", twips(*p.indent_left));
  if (p.indent_right_chars) a.emplace_back("w:rightChars", chars(*p.indent_right_chars));
  if (p.indent_right) a.emplace_back("w:right", twips(*p.indent_right));
  // The sign chooses the attribute and the number is written without it: -2 gives "w:hangingChars"
  // of "200", 1.5 gives "w:firstLineChars" of "150". read_indents turns the hanging form negative
  // again.
  if (p.indent_first_chars)
    a.emplace_back(*p.indent_first_chars < 0 ? "w:hangingChars" : "w:firstLineChars", abs_chars(*p.indent_first_chars));
  if (p.indent_first) a.emplace_back(*p.indent_first < 0 ? "w:hanging" : "w:firstLine", abs_twips(*p.indent_first));
  write_empty_element(out, "w:ind", a);
}

}  // namespace

// The order of the calls is the order the schema prescribes for the children of "w:pPr", so a new
// element has to go in at its schema position and not at the end. The paragraph mark's run
// properties are not written here.
void write_para_props_children(std::string& out, const ParaProps& p, bool drop_cap_frame,
                               const XmlAttrs* numbering_change) {
  if (p.style) write_val_element(out, "w:pStyle", *p.style);
  dd::write_on_off(out, "w:keepNext", p.keep_next);
  dd::write_on_off(out, "w:keepLines", p.keep_lines);
  dd::write_on_off(out, "w:pageBreakBefore", p.page_break_before);
  write_frame(out, p, drop_cap_frame);
  dd::write_on_off(out, "w:widowControl", p.widow_control);
  if (p.numbering) {
    write_start_tag(out, "w:numPr");
    write_val_element(out, "w:ilvl", dd::decimal(std::int64_t(std::min<std::uint8_t>(p.numbering->level, 8))));
    write_val_element(out, "w:numId", dd::decimal(std::int64_t(p.numbering->num)));
    // The change record lives inside "w:numPr", so it is dropped when the paragraph has no
    // numbering.
    if (numbering_change) write_empty_element(out, "w:numberingChange", *numbering_change);
    write_end_tag(out, "w:numPr");
  }
  dd::write_on_off(out, "w:suppressLineNumbers", p.suppress_line_numbers);
  if (p.borders) write_borders(out, "w:pBdr", *p.borders, "w:between");
  if (p.shading) write_shading(out, *p.shading);
  // An empty list of stops is treated like an unset one, which avoids a "w:tabs" without children.
  if (p.tabs && !p.tabs->empty()) write_tabs(out, *p.tabs);
  dd::write_on_off(out, "w:suppressAutoHyphens", p.suppress_hyphens);
  dd::write_on_off(out, "w:kinsoku", p.kinsoku);
  dd::write_on_off(out, "w:wordWrap", p.word_wrap);
  dd::write_on_off(out, "w:overflowPunct", p.overflow_punct);
  dd::write_on_off(out, "w:topLinePunct", p.top_line_punct);
  dd::write_on_off(out, "w:autoSpaceDE", p.auto_space_de);
  dd::write_on_off(out, "w:autoSpaceDN", p.auto_space_dn);
  dd::write_on_off(out, "w:bidi", p.bidi);
  dd::write_on_off(out, "w:snapToGrid", p.snap_to_grid);
  write_spacing(out, p);
  write_indents(out, p);
  dd::write_on_off(out, "w:contextualSpacing", p.contextual_spacing);
  dd::write_on_off(out, "w:mirrorIndents", p.mirror_indents);
  if (p.align) {
    // Indexed by Align, so the tokens must keep the enum's order. Each of them is read back to the
    // same value by align_from_token.
    static constexpr std::string_view tokens[] = {"left", "center", "right", "both", "distribute"};
    write_val_element(out, "w:jc", tokens[std::size_t(*p.align) % 5]);
  }
  if (p.outline_level)
    write_val_element(out, "w:outlineLvl", dd::decimal(std::int64_t(std::min<std::uint8_t>(*p.outline_level, 9))));
}

}  // namespace tavix
