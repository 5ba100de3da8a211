// The property elements the story readers need: paragraph, run, table,
// row, cell, section and note properties. What is missing or malformed is
// left unset; lengths are read in points and clamped.
#include <cmath>

#include "word/docx/docx_read_context.h"
#include "word/docx/xml_values.h"

namespace tavix::docx_read {

namespace {

using word::Align;

// Reads a length attribute stored in twentieths of a point, so "1440" gives 72 points. A missing
// attribute gives nullopt rather than 0, which lets callers tell "not stated" from an explicit
// zero.
std::optional<float> twips(const XmlElement& e, std::string_view name) {
  auto v = e.attr(name);
  if (!v) return std::nullopt;
  return parse_xml_float(*v, 20.0f);
}

// Looks only at the first step down: a missing child and a child without a usable attribute both
// come back unset, so callers need one check for either case.
std::optional<float> twips_child(const XmlElement& parent, std::string_view child, std::string_view name) {
  const XmlElement* c = parent.child(child);
  return c ? twips(*c, name) : std::nullopt;
}

// Three outcomes matter here: no element is unset, while a present element is true or false. An
// element that switches a property off therefore stays distinct from one that is not there, and
// can override an inherited true.
std::optional<bool> on_off_child(const XmlElement& parent, std::string_view name) {
  const XmlElement* c = parent.child(name);
  if (!c) return std::nullopt;
  return c->on_off();
}

std::optional<int64_t> int_attr(const XmlElement& e, std::string_view name) {
  auto v = e.attr(name);
  return v ? parse_xml_int(*v) : std::nullopt;
}

// Accepts both the physical names and "start"/"end", which are mapped to left and right without
// regard to text direction. The kashida and Thai variants fold into Justify, and an unknown word
// leaves the alignment unset.
std::optional<Align> parse_jc(std::string_view v) {
  if (v == "left" || v == "start") return Align::Left;
  if (v == "center") return Align::Center;
  if (v == "right" || v == "end") return Align::Right;
  if (v == "both" || v == "justify" || v == "lowKashida" || v == "mediumKashida" || v == "highKashida" ||
      v == "thaiDistribute")
    return Align::Justify;
  if (v == "distribute") return Align::Distribute;
  return std::nullopt;
}

// Yields a border for any element it is given, even one with no attributes; absence is decided by
// the callers before they get here. Width, colour and space are only touched when their attributes
// are present.
std::optional<word::Border> read_border(const XmlElement& e) {
  word::Border b;
  // A border element without w:val counts as a single line, so it still draws.
  auto val = e.attr("w:val").value_or("single");
  b.style = (val == "nil" || val == "none") ? word::BorderStyle::None : word::border_style_from_docx_name(val);
  // Widths are stored in eighths of a point: "4" gives 0.5 pt, and anything above "96" is held at
  // 12 pt.
  if (auto sz = int_attr(e, "w:sz")) b.width = std::clamp(static_cast<float>(*sz) / 8.0f, 0.0f, 12.0f);
  if (auto c = e.attr("w:color")) b.color = word::Rgb::parse_hex(*c);
  // Unlike the width, the space is already in whole points, so it is limited to 0 to 31 but not
  // scaled.
  if (auto sp = int_attr(e, "w:space")) b.space = std::clamp(static_cast<float>(*sp), 0.0f, 31.0f);
  return b;
}

// Serves paragraphs, tables and cells alike. A missing container gives nullopt, while a container
// with no sides gives a Borders value whose sides are all unset.
std::optional<word::Borders> read_borders(const XmlElement* e) {
  if (!e) return std::nullopt;
  word::Borders out;
  // Tries the first name and, only if that element is missing, the second; an empty second name
  // means there is no alternative spelling.
  auto side = [&](std::string_view a, std::string_view b) -> std::optional<word::Border> {
    const XmlElement* c = e->child(a);
    if (!c && !b.empty()) c = e->child(b);
    return c ? read_border(*c) : std::nullopt;
  };
  out.top = side("w:top", "");
  out.left = side("w:left", "w:start");
  out.bottom = side("w:bottom", "");
  out.right = side("w:right", "w:end");
  out.between = side("w:between", "");
  // One field carries both the line between paragraphs and the inner horizontal line of a table or
  // cell, since the two containers use different element names for it. w:between wins if both
  // occur.
  if (!out.between) out.between = side("w:insideH", "");
  out.inside_v = side("w:insideV", "");
  return out;
}

std::optional<word::Rgb> read_shading_fill(const XmlElement* shd) {
  if (!shd) return std::nullopt;
  auto fill = shd->attr("w:fill");
  // "auto" names no colour, so it is treated like a missing fill and the shading stays unset.
  if (!fill || *fill == "auto") return std::nullopt;
  return word::Rgb::parse_hex(*fill);
}

}  // namespace

// Turns one w:tab into a stop, or nothing when it has no readable position, since a stop cannot be
// placed without one.
std::optional<word::TabStop> read_tab_stop(const XmlElement& tab) {
  auto pos = twips(tab, "w:pos");
  if (!pos) return std::nullopt;
  word::TabStop t;
  t.pos = *pos;
  auto val = tab.attr("w:val").value_or("left");
  // A clearing entry is returned as a stop of its own, not dropped: it carries the position at
  // which a stop is to be cleared.
  if (val == "clear") {
    t.align = word::TabAlign::Clear;
  } else if (val == "center") {
    t.align = word::TabAlign::Center;
  } else if (val == "right" || val == "end") {
    t.align = word::TabAlign::Right;
  } else if (val == "decimal") {
    t.align = word::TabAlign::Decimal;
  } else if (val == "bar") {
    t.align = word::TabAlign::Bar;
  } else {
    // Catches "left" and "start" as well as words not listed above, so an unfamiliar kind still
    // keeps its position as a left stop.
    t.align = word::TabAlign::Left;
  }
  // "none" and unknown leaders match no branch and leave the leader at the default that TabStop
  // gives it.
  auto leader = tab.attr("w:leader").value_or("none");
  if (leader == "dot") {
    t.leader = word::TabLeader::Dot;
  } else if (leader == "hyphen") {
    t.leader = word::TabLeader::Hyphen;
  } else if (leader == "underscore" || leader == "heavy") {
    t.leader = word::TabLeader::Underscore;
  } else if (leader == "middleDot") {
    t.leader = word::TabLeader::MiddleDot;
  }
  return t;
}

// Reads run properties for runs and, through read_para_props, for paragraph marks. Fields start
// unset and are filled only from elements that are present, so the result holds just what this
// element states and inherited values are not mixed in.
word::CharProps read_char_props(DocxReadContext& ctx, const XmlElement& rpr) {
  word::CharProps c;
  if (auto v = rpr.child_val("w:rStyle")) c.style = map_style_id(ctx, *v);
  if (const XmlElement* f = rpr.child("w:rFonts")) {
    if (auto a = f->attr("w:ascii")) {
      c.font = std::string(*a);
    } else if (auto t = f->attr("w:asciiTheme")) {
      // Theme references name a role, not a font, so the name is taken from the context. Values
      // other than the two major ones take the minor font.
      c.font = (*t == "majorHAnsi" || *t == "majorAscii") ? ctx.theme_major_latin : ctx.theme_minor_latin;
    }
    if (auto a = f->attr("w:cs")) c.font_cs = std::string(*a);
    if (auto a = f->attr("w:eastAsia")) c.font_ea = std::string(*a);
  }
  if (auto v = rpr.child_val("w:sz")) {
    // Sizes are stored in half points: "24" gives 12 pt. Zero, negative and unreadable values are
    // ignored rather than raised to the minimum, so the size stays unset.
    if (auto n = parse_xml_int(*v); n && *n > 0) c.size = std::clamp(static_cast<float>(*n) / 2.0f, 1.0f, 1638.0f);
  }
  if (auto v = rpr.child_val("w:szCs")) {
    if (auto n = parse_xml_int(*v); n && *n > 0) c.size_cs = std::clamp(static_cast<float>(*n) / 2.0f, 1.0f, 1638.0f);
  }
  // These toggles keep the unset, true and false states of on_off_child. Giving them a default
  // here would make every run appear to override its style.
  c.bold = on_off_child(rpr, "w:b");
  c.italic = on_off_child(rpr, "w:i");
  c.bold_cs = on_off_child(rpr, "w:bCs");
  c.italic_cs = on_off_child(rpr, "w:iCs");
  c.strike = on_off_child(rpr, "w:strike");
  c.double_strike = on_off_child(rpr, "w:dstrike");
  c.caps = on_off_child(rpr, "w:caps");
  c.small_caps = on_off_child(rpr, "w:smallCaps");
  c.hidden = on_off_child(rpr, "w:vanish");
  c.outline = on_off_child(rpr, "w:outline");
  c.shadow = on_off_child(rpr, "w:shadow");
  c.emboss = on_off_child(rpr, "w:emboss");
  c.engrave = on_off_child(rpr, "w:imprint");
  c.no_proof = on_off_child(rpr, "w:noProof");
  c.rtl = on_off_child(rpr, "w:rtl");
  c.cs = on_off_child(rpr, "w:cs");
  if (const XmlElement* u = rpr.child("w:u")) {
    // A w:u without w:val is taken as a single underline. The colour is read separately and does
    // not depend on the style.
    c.underline = word::underline_from_docx_name(u->attr("w:val").value_or("single"));
    if (auto col = u->attr("w:color")) c.underline_color = word::Rgb::parse_hex(*col);
  }
  if (const XmlElement* col = rpr.child("w:color")) {
    // The literal colour is read first so that it remains as the fallback when the theme reference
    // below cannot be resolved.
    if (auto v = col->attr("w:val")) c.color = word::Color::parse(*v);
    if (auto theme = col->attr("w:themeColor")) {
      static constexpr std::string_view names[] = {"dark1",   "light1",  "dark2",   "light2",
                                                   "accent1", "accent2", "accent3", "accent4",
                                                   "accent5", "accent6", "hyperlink", "followedHyperlink"};
      // Runs parallel to the table above: an entry's position in either one is its theme slot, so
      // the two must keep the same order and length. "dark1" and "text1" both give 0, and
      // "accent1" gives 4 in either.
      static constexpr std::string_view mapped[] = {"text1",   "background1", "text2",   "background2",
                                                    "accent1", "accent2",     "accent3", "accent4",
                                                    "accent5", "accent6",     "hyperlink", "followedHyperlink"};
      for (std::size_t i = 0; i < 12; ++i) {
        if (*theme != names[i] && *theme != mapped[i]) continue;
        // The context's colour map, when there is one, redirects the slot. For example, if its
        // first entry is 1, "text1" takes theme colour 1 instead of 0.
        std::size_t slot = ctx.color_map ? (*ctx.color_map)[i] : i;
        // A slot beyond the loaded palette is skipped, which leaves the literal colour from w:val
        // in place.
        if (slot < ctx.theme_colors.size()) c.color = word::Color::of(ctx.theme_colors[slot]);
      }
    }
  }
  if (auto v = rpr.child_val("w:highlight")) c.highlight = word::highlight_from_docx_name(*v);
  if (auto v = rpr.child_val("w:vertAlign")) {
    if (*v == "superscript") {
      c.vert_align = word::VertAlign::Superscript;
    } else if (*v == "subscript") {
      c.vert_align = word::VertAlign::Subscript;
    } else {
      // Any other value becomes an explicit baseline rather than unset, so a run can undo a raised
      // or lowered position it would inherit.
      c.vert_align = word::VertAlign::Baseline;
    }
  }
  if (auto sp = twips_child(rpr, "w:spacing", "w:val")) c.spacing = *sp;
  if (auto v = rpr.child_val("w:w")) {
    // The horizontal scale is a whole percentage, where 100 is normal width. Zero and below are
    // ignored, and values above 600 are held there.
    if (auto n = parse_xml_int(*v); n && *n > 0) c.scale = std::clamp(static_cast<float>(*n), 1.0f, 600.0f);
  }
  if (auto v = rpr.child_val("w:position")) {
    // Half points again, but signed: "6" raises the text by 3 pt and "-6" lowers it by 3 pt. Zero
    // is kept as an explicit value.
    if (auto n = parse_xml_int(*v)) c.position = std::clamp(static_cast<float>(*n) / 2.0f, -1584.0f, 1584.0f);
  }
  if (auto v = rpr.child_val("w:kern")) {
    // Zero is accepted here, unlike for the font size, so the field can be set to 0 explicitly;
    // negative values are raised to 0.
    if (auto n = parse_xml_int(*v)) c.kern = std::clamp(static_cast<float>(*n) / 2.0f, 0.0f, 1638.0f);
  }
  if (const XmlElement* lang = rpr.child("w:lang")) {
    if (auto v = lang->attr("w:val")) c.lang = std::string(*v);
    if (auto v = lang->attr("w:bidi")) c.lang_bidi = std::string(*v);
  }
  if (auto fill = read_shading_fill(rpr.child("w:shd"))) c.shading = *fill;
  if (const XmlElement* bdr = rpr.child("w:bdr")) c.border = read_border(*bdr);
  return c;
}

// Returns two sets of properties: those of the paragraph and those of its mark, which come from
// the w:rPr nested inside. Without that child the second set is returned with nothing filled in.
std::pair<word::ParaProps, word::CharProps> read_para_props(DocxReadContext& ctx, const XmlElement& ppr) {
  word::ParaProps p;
  word::CharProps mark;
  if (auto v = ppr.child_val("w:pStyle")) p.style = map_style_id(ctx, *v);
  if (auto v = ppr.child_val("w:jc")) p.align = parse_jc(*v);
  if (const XmlElement* ind = ppr.child("w:ind")) {
    p.indent_left = twips(*ind, "w:left");
    // The direction-neutral name is consulted only when the older one gave nothing, so w:left wins
    // if both are present.
    if (!p.indent_left) p.indent_left = twips(*ind, "w:start");
    p.indent_right = twips(*ind, "w:right");
    if (!p.indent_right) p.indent_right = twips(*ind, "w:end");
    if (auto h = twips(*ind, "w:hanging")) {
      // A hanging indent is held as a negative first-line indent: "360" becomes -18 pt. It takes
      // precedence, so w:firstLine is not looked at when a readable w:hanging exists.
      p.indent_first = -*h;
    } else {
      p.indent_first = twips(*ind, "w:firstLine");
    }
  }
  if (const XmlElement* sp = ppr.child("w:spacing")) {
    p.space_before = twips(*sp, "w:before");
    p.space_after = twips(*sp, "w:after");
    // The presence test comes first because flag_attr yields a plain bool; without it a missing
    // attribute could not be told from one that says no.
    if (sp->attr("w:beforeAutospacing")) p.space_before_auto = flag_attr(*sp, "w:beforeAutospacing");
    if (sp->attr("w:afterAutospacing")) p.space_after_auto = flag_attr(*sp, "w:afterAutospacing");
    if (auto line = sp->attr("w:line")) {
      auto rule = sp->attr("w:lineRule").value_or("auto");
      // The rule decides the unit of w:line. With "exact" or "atLeast" it is a length, so "240" is
      // 12 pt; with any other rule, or none, it is a multiple of the line height.
      if (rule == "exact" || rule == "atLeast") {
        if (auto v = parse_xml_float(*line, 20.0f)) {
          p.line_spacing = word::LineSpacing{rule == "exact" ? word::LineRule::Exactly : word::LineRule::AtLeast, *v};
        }
      } else if (auto v = parse_line_spacing(*line)) {
        p.line_spacing = word::LineSpacing{word::LineRule::Multiple, *v};
      }
    }
  }
  p.contextual_spacing = on_off_child(ppr, "w:contextualSpacing");
  p.mirror_indents = on_off_child(ppr, "w:mirrorIndents");
  p.keep_next = on_off_child(ppr, "w:keepNext");
  p.keep_lines = on_off_child(ppr, "w:keepLines");
  p.page_break_before = on_off_child(ppr, "w:pageBreakBefore");
  p.widow_control = on_off_child(ppr, "w:widowControl");
  p.suppress_hyphens = on_off_child(ppr, "w:suppressAutoHyphens");
  p.suppress_line_numbers = on_off_child(ppr, "w:suppressLineNumbers");
  p.bidi = on_off_child(ppr, "w:bidi");
  p.snap_to_grid = on_off_child(ppr, "w:snapToGrid");
  if (auto v = ppr.child_val("w:outlineLvl")) {
    // Levels outside 0 to 9 are ignored instead of clamped, since moving a bad value to the
    // nearest level would put the paragraph at a place in the outline that it never asked for.
    if (auto n = parse_xml_int(*v); n && *n >= 0 && *n <= 9) p.outline_level = static_cast<uint8_t>(*n);
  }
  if (const XmlElement* num = ppr.child("w:numPr")) {
    auto ilvl = num->child_val("w:ilvl");
    auto id = num->child_val("w:numId");
    // The reference is built aside and stored only once an id is settled. If w:numId is present
    // but unreadable or negative, the numbering stays unset even when the level was good.
    word::NumRef ref;
    if (ilvl) {
      // Lists have nine levels, numbered 0 to 8. Clamping before the cast keeps a value such as
      // 300 or -1 from wrapping in the eight-bit field.
      if (auto n = parse_xml_int(*ilvl)) ref.level = static_cast<uint8_t>(std::clamp<int64_t>(*n, 0, 8));
    }
    if (id) {
      // Id 0 passes this test and is stored, so a paragraph that states it differs from one
      // without numbering properties.
      if (auto n = parse_xml_int(*id); n && *n >= 0 && *n <= UINT32_MAX) {
        ref.num = static_cast<uint32_t>(*n);
        p.numbering = ref;
      }
    } else if (ilvl) {
      // A level without a list: the style chain supplies the list (the
      // paragraph reader completes it); UINT32_MAX marks "no id yet".
      ref.num = UINT32_MAX;
      p.numbering = ref;
    }
  }
  if (const XmlElement* tabs = ppr.child("w:tabs")) {
    // Stops are kept in file order, without sorting or merging duplicates. The list is assigned
    // even when it ends up empty, so an empty w:tabs differs from a missing one.
    std::vector<word::TabStop> list;
    for (const auto& n : tabs->children) {
      const XmlElement* t = n.element();
      if (!t || t->name != "w:tab") continue;
      if (auto stop = read_tab_stop(*t)) list.push_back(*stop);
    }
    p.tabs = std::move(list);
  }
  if (auto fill = read_shading_fill(ppr.child("w:shd"))) p.shading = *fill;
  p.borders = read_borders(ppr.child("w:pBdr"));
  if (const XmlElement* frame = ppr.child("w:framePr")) {
    auto cap = frame->attr("w:dropCap");
    // The same element describes either a drop cap or a positioned text frame, and only one of
    // them is filled. A w:dropCap of any other value, such as "none", goes to the frame branch.
    if (cap && (*cap == "drop" || *cap == "margin")) {
      // Without a readable line count a drop cap spans 3 lines; stated counts are held to 1 to 10,
      // which also keeps the narrowing cast in range.
      int64_t lines = int_attr(*frame, "w:lines").value_or(3);
      p.drop_cap = static_cast<uint8_t>(std::clamp<int64_t>(lines, 1, 10));
      p.drop_cap_margin = *cap == "margin";
      if (auto d = twips(*frame, "w:hSpace")) p.drop_cap_distance = *d;
    } else {
      word::TextFrame f;
      // Width and height stay optional, so a frame without a stated size can be told from one of
      // size zero, whereas the offsets and distances fall back to 0.
      f.w = twips(*frame, "w:w");
      f.h = twips(*frame, "w:h");
      f.h_exact = frame->attr("w:hRule").value_or("") == "exact";
      f.x = twips(*frame, "w:x").value_or(0);
      f.y = twips(*frame, "w:y").value_or(0);
      if (auto v = frame->attr("w:xAlign")) f.x_align = std::string(*v);
      if (auto v = frame->attr("w:yAlign")) f.y_align = std::string(*v);
      // Anchors and wrap are passed on as the file spells them, with an empty string for a missing
      // attribute; no value is checked here.
      f.h_anchor = std::string(frame->attr("w:hAnchor").value_or(""));
      f.v_anchor = std::string(frame->attr("w:vAnchor").value_or(""));
      f.wrap = std::string(frame->attr("w:wrap").value_or(""));
      f.h_space = twips(*frame, "w:hSpace").value_or(0);
      f.v_space = twips(*frame, "w:vSpace").value_or(0);
      p.frame = word::Boxed<word::TextFrame>::make(std::move(f));
    }
  }
  if (const XmlElement* rpr = ppr.child("w:rPr")) mark = read_char_props(ctx, *rpr);
  return {std::move(p), std::move(mark)};
}

// Reads table properties. Style, width and borders can remain unset, while the look flags and the
// right-to-left flag always end up as plain booleans when their elements are read.
word::TableProps read_table_props(DocxReadContext& ctx, const XmlElement& tblpr) {
  word::TableProps t;
  if (auto v = tblpr.child_val("w:tblStyle")) t.style = map_style_id(ctx, *v);
  if (const XmlElement* w = tblpr.child("w:tblW")) {
    // A width without a type is a length. The type decides which field is filled, and types other
    // than "pct" and "dxa", such as "auto", set neither.
    auto type = w->attr("w:type").value_or("dxa");
    if (type == "pct") {
      if (auto v = w->attr("w:w")) {
        // Percentages are stored in fiftieths of a percent: "2500" gives 50 and "5000" gives 100.
        // Larger results are held at 100.
        if (auto n = parse_xml_float(*v, 50.0f)) t.width_pct = std::clamp(*n, 0.0f, 100.0f);
      }
    } else if (type == "dxa") {
      t.width = twips(*w, "w:w");
    }
  }
  if (auto v = tblpr.child_val("w:jc")) t.align = parse_jc(*v);
  if (auto ind = twips_child(tblpr, "w:tblInd", "w:w")) t.indent = *ind;
  t.borders = read_borders(tblpr.child("w:tblBorders"));
  if (const XmlElement* layout = tblpr.child("w:tblLayout")) t.fixed = layout->attr("w:type").value_or("") == "fixed";
  if (const XmlElement* look = tblpr.child("w:tblLook")) {
    t.look.header_row = flag_attr(*look, "w:firstRow");
    t.look.total_row = flag_attr(*look, "w:lastRow");
    t.look.first_column = flag_attr(*look, "w:firstColumn");
    t.look.last_column = flag_attr(*look, "w:lastColumn");
    // The file states the absence of banding, so the flag is inverted. A missing attribute counts
    // as no banding, which is why presence is tested before the inversion.
    t.look.banded_rows = look->attr("w:noHBand") ? !flag_attr(*look, "w:noHBand") : false;
    t.look.banded_columns = look->attr("w:noVBand") ? !flag_attr(*look, "w:noVBand") : false;
  }
  // Caption and description are free text from the file, so their length is capped at 10000.
  if (auto v = tblpr.child_val("w:tblCaption")) t.caption = first_chars(*v, 10000);
  if (auto v = tblpr.child_val("w:tblDescription")) t.description = first_chars(*v, 10000);
  t.bidi_visual = on_off_child(tblpr, "w:bidiVisual").value_or(false);
  return t;
}

// Reads row properties. The header and no-split flags are plain booleans, false when missing, and
// the height rule is only assigned when a height element exists.
word::RowProps read_row_props(const XmlElement& trpr) {
  word::RowProps r;
  if (const XmlElement* h = trpr.child("w:trHeight")) {
    r.height = twips(*h, "w:val");
    // A missing or unknown rule means "at least", so the row can still grow with its content.
    auto rule = h->attr("w:hRule").value_or("atLeast");
    r.height_rule = rule == "exact" ? word::HeightRule::Exact
                    : rule == "auto" ? word::HeightRule::Auto
                                     : word::HeightRule::AtLeast;
  }
  r.header = on_off_child(trpr, "w:tblHeader").value_or(false);
  r.cant_split = on_off_child(trpr, "w:cantSplit").value_or(false);
  if (auto v = trpr.child_val("w:gridBefore")) {
    // The number of skipped grid columns is held to 0 to 63. The lower bound matters for the cast,
    // as a negative count would become a huge unsigned one.
    if (auto n = parse_xml_int(*v)) r.grid_before = static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, 63));
  }
  if (auto v = trpr.child_val("w:gridAfter")) {
    if (auto n = parse_xml_int(*v)) r.grid_after = static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, 63));
  }
  return r;
}

// Returns the cell's properties and a flag telling whether the cell continues a horizontal merge
// begun by an earlier cell. The flag is kept apart because CellProps is filled only with the
// cell's own settings.
std::pair<word::CellProps, bool> read_cell_props(DocxReadContext& ctx, const XmlElement& tcpr) {
  (void)ctx;
  word::CellProps c;
  bool continues = false;
  if (const XmlElement* w = tcpr.child("w:tcW")) {
    auto type = w->attr("w:type").value_or("dxa");
    if (type == "pct") {
      if (auto v = w->attr("w:w")) {
        if (auto n = parse_xml_float(*v, 50.0f)) c.width_pct = std::clamp(*n, 0.0f, 100.0f);
      }
    } else if (type == "dxa") {
      c.width = twips(*w, "w:w");
    }
  }
  if (auto v = tcpr.child_val("w:gridSpan")) {
    // A cell covers at least one grid column, so "0" becomes 1; the upper bound of 63 matches the
    // limit on skipped columns in a row.
    if (auto n = parse_xml_int(*v)) c.span = static_cast<uint32_t>(std::clamp<int64_t>(*n, 1, 63));
  }
  if (const XmlElement* vm = tcpr.child("w:vMerge")) {
    // Only "restart" opens a merged block. A bare w:vMerge, the usual form for the cells below,
    // means continue.
    c.vmerge = vm->attr("w:val").value_or("continue") == "restart" ? word::VMerge::Restart : word::VMerge::Continue;
  }
  if (const XmlElement* hm = tcpr.child("w:hMerge")) {
    // The same default holds across the row: a bare w:hMerge is a continuation, and only "restart"
    // makes the cell the first of its group.
    continues = hm->attr("w:val").value_or("continue") != "restart";
  }
  if (auto fill = read_shading_fill(tcpr.child("w:shd"))) c.shading = word::Color::of(*fill);
  c.borders = read_borders(tcpr.child("w:tcBorders"));
  if (auto v = tcpr.child_val("w:vAlign")) {
    if (*v == "center") {
      c.valign = word::CellVAlign::Center;
    } else if (*v == "bottom") {
      c.valign = word::CellVAlign::Bottom;
    } else {
      c.valign = word::CellVAlign::Top;
    }
  }
  c.no_wrap = on_off_child(tcpr, "w:noWrap").value_or(false);
  c.hide_mark = on_off_child(tcpr, "w:hideMark").value_or(false);
  if (auto v = tcpr.child_val("w:textDirection")) {
    c.text_direction = word::text_direction_from_docx_name(*v);
    // Records that the direction was stated, so a cell that explicitly asks for the default
    // direction differs from one that says nothing.
    c.text_direction_set = true;
  }
  return {std::move(c), continues};
}

// Shared by footnote and endnote settings. The number format is read only when the caller asks for
// it, and otherwise stays as NoteProps sets it.
word::NoteProps read_note_props(const XmlElement& e, bool with_format) {
  word::NoteProps n;
  if (auto v = e.child_val("w:pos")) n.pos = word::note_pos_from_docx_name(*v);
  if (auto v = e.child_val("w:numStart")) {
    // Numbering starts at 1 or above: "0" and negative values become 1, and values over 32767 are
    // held there.
    if (auto i = parse_xml_int(*v)) n.num_start = static_cast<uint32_t>(std::clamp<int64_t>(*i, 1, 32767));
  }
  if (auto v = e.child_val("w:numRestart")) n.num_restart = word::enum_from_name<word::NoteRestart>(*v);
  if (with_format) {
    if (auto v = e.child_val("w:numFmt")) n.num_fmt = word::num_format_from_name(*v);
  }
  return n;
}

// Returns the section's own settings together with its header and footer references. The
// references carry only a type and a relationship id, so loading the stories they point to is left
// to the caller.
std::pair<word::SectionProps, std::vector<HeaderRef>> read_sect_props(const XmlElement& sect) {
  word::SectionProps s;
  std::vector<HeaderRef> refs;
  if (auto v = sect.child_val("w:type")) {
    if (auto t = word::enum_from_name<word::SectionStart>(*v)) s.start = *t;
  }
  if (const XmlElement* sz = sect.child("w:pgSz")) {
    // A page needs a positive extent, so zero or negative sizes are passed over and the default
    // stays. Width and height are judged separately.
    if (auto w = twips(*sz, "w:w"); w && *w > 0) s.page_w = *w;
    if (auto h = twips(*sz, "w:h"); h && *h > 0) s.page_h = *h;
    s.landscape = sz->attr("w:orient").value_or("") == "landscape";
  }
  if (const XmlElement* m = sect.child("w:pgMar")) {
    if (auto v = twips(*m, "w:top")) s.margin_top = *v;
    if (auto v = twips(*m, "w:bottom")) s.margin_bottom = *v;
    if (auto v = twips(*m, "w:left")) s.margin_left = *v;
    if (auto v = twips(*m, "w:right")) s.margin_right = *v;
    if (auto v = twips(*m, "w:header")) s.header = *v;
    if (auto v = twips(*m, "w:footer")) s.footer = *v;
    if (auto v = twips(*m, "w:gutter")) s.gutter = *v;
  }
  if (const XmlElement* cols = sect.child("w:cols")) {
    // Column counts are held to 1 to 45, the same ceiling as for the list of individual widths
    // below.
    if (auto n = int_attr(*cols, "w:num")) s.columns.count = static_cast<uint32_t>(std::clamp<int64_t>(*n, 1, 45));
    if (auto sp = twips(*cols, "w:space")) s.columns.space = std::max(0.0f, *sp);
    s.columns.separator = flag_attr(*cols, "w:sep");
    // Individual widths count only when the file says outright that the columns are unequal; a
    // missing w:equalWidth is treated as equal.
    if (cols->attr("w:equalWidth") && !flag_attr(*cols, "w:equalWidth")) {
      for (const auto& n : cols->children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "w:col" || s.columns.widths.size() >= 45) continue;
        // A w:col without a width or space still adds an entry, with 0 for the missing part, so
        // later entries keep their column positions.
        s.columns.widths.emplace_back(twips(*c, "w:w").value_or(0), twips(*c, "w:space").value_or(0));
      }
    }
  }
  s.title_page = on_off_child(sect, "w:titlePg").value_or(false);
  s.rtl = on_off_child(sect, "w:bidi").value_or(false);
  if (auto v = sect.child_val("w:vAlign")) {
    // The file's word for justified pages is "both", which is handled before the lookup by name.
    // Words the lookup does not know keep the default.
    if (*v == "both") {
      s.valign = word::PageVAlign::Justify;
    } else if (auto a = word::enum_from_name<word::PageVAlign>(*v)) {
      s.valign = *a;
    }
  }
  if (const XmlElement* pg = sect.child("w:pgNumType")) {
    if (auto f = pg->attr("w:fmt")) {
      s.page_num_format = word::num_format_from_name(*f);
      // Set by either a format or a valid start number, so one flag tells that the section states
      // its own page numbering.
      s.page_num_set = true;
    }
    if (auto st = int_attr(*pg, "w:start"); st && *st >= 0) {
      s.page_num_start = static_cast<uint32_t>(std::min<int64_t>(*st, 32767));
      s.page_num_set = true;
    }
  }
  if (const XmlElement* ln = sect.child("w:lnNumType")) {
    // The element's presence alone turns line numbering on; its attributes only adjust the
    // defaults, and a w:countBy of 0 or less is ignored.
    word::LineNumbering l;
    if (auto v = int_attr(*ln, "w:countBy"); v && *v > 0) l.count_by = static_cast<uint32_t>(std::min<int64_t>(*v, 100));
    // The file holds the number before the first one shown, hence the added 1: "0" starts at 1 and
    // "4" starts at 5. The cap is applied before the addition.
    if (auto v = int_attr(*ln, "w:start"); v && *v >= 0) l.start = static_cast<uint32_t>(std::min<int64_t>(*v, 32767)) + 1;
    if (auto v = twips(*ln, "w:distance")) l.distance = std::max(0.0f, *v);
    auto restart = ln->attr("w:restart").value_or("newPage");
    l.restart = restart == "newSection" ? word::LineNumberRestart::Section
                : restart == "continuous" ? word::LineNumberRestart::Continuous
                                          : word::LineNumberRestart::Page;
    s.line_numbers = l;
  }
  if (const XmlElement* fp = sect.child("w:footnotePr")) s.footnote_pr = read_note_props(*fp, true);
  if (const XmlElement* ep = sect.child("w:endnotePr")) s.endnote_pr = read_note_props(*ep, true);
  // Walks the children directly because a section may hold several references of each kind, one
  // per page type; they are returned in file order.
  for (const auto& n : sect.children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    bool header = e->name == "w:headerReference";
    if (!header && e->name != "w:footerReference") continue;
    // The first field is true for a footer. A missing type or id becomes an empty string and the
    // reference is still returned.
    refs.push_back({!header, std::string(e->attr("w:type").value_or("")), std::string(e->attr("r:id").value_or(""))});
  }
  return {std::move(s), std::move(refs)};
}

}  // namespace tavix::docx_read
