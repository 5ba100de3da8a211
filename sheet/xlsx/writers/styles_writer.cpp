/*
 * Turns the workbook's styles into the text of the styles part. The cell formats, named styles and
 * differential formats are first rendered into separate strings, because rendering them is what
 * hands out font, fill, border and number-format ids through StyleNumbering. Then the tables
 * behind those ids are written, since they come earlier in the document than the formats that
 * refer to them. A value interned after its table has been written would leave an id pointing at
 * nothing. The list that intern_dxf fills must likewise be complete before write_styles_part runs.
 */
#include "sheet/xlsx/writers/styles_writer.h"

#include <cstdio>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/style_names.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

std::string write_color_attributes(const Color& color) {
  switch (color.kind) {
    case ColorKind::Auto: return "auto=\"1\"";
    case ColorKind::Rgb: {
      // The longest result is 14 characters and a terminating zero. The mask keeps the value to
      // six digits, and the alpha byte is fixed at FF: 0x1A2B3C gives rgb="FF1A2B3C".
      char buf[24];
      std::snprintf(buf, sizeof buf, "rgb=\"FF%06X\"", static_cast<unsigned>(color.rgb & 0xFFFFFFu));
      return buf;
    }
    case ColorKind::Theme: {
      std::string out = "theme=\"" + std::to_string(static_cast<unsigned>(color.theme_index)) + "\"";
      // The tint is held in thousandths, so -250 is written as -0.25; zero, the default, is left
      // out.
      if (color.tint != 0) append_number_attr(out, "tint", static_cast<double>(color.tint) / 1000.0);
      return out;
    }
  }
  // Reached only by a kind outside the enumerators, which is then written as the automatic colour.
  return "auto=\"1\"";
}

uint32_t intern_dxf(std::vector<Style>& dxfs, const Style& style) {
  // Differential formats are few (one per rule or colour filter): a linear
  // search keeps first-met order without a second index.
  for (std::size_t i = 0; i < dxfs.size(); ++i)
    if (dxfs[i] == style) return static_cast<uint32_t>(i);
  // Appending leaves earlier positions as they were, which matters because they may already stand
  // in worksheet text as dxfIds.
  dxfs.push_back(style);
  return static_cast<uint32_t>(dxfs.size() - 1);
}

// ---------------------------------------------------------------------------
// Numbering

namespace {

// Ids below this are looked up as built-in formats and custom codes count up from it, so the two
// ranges cannot overlap.
constexpr uint32_t kFirstCustomFormatId = 164;
// A marker in the number-format field, not a real format code: a cell style holding it is written
// with format 0 and an extension element.
constexpr std::string_view kCheckboxCode = "checkbox";

// The reverse of builtin_number_format, from code to id. emplace keeps the entry already there, so
// where two ids share a code the lower one wins. The keys are views, so the text they point at has
// to outlive the table.
struct BuiltinCodes {
  std::unordered_map<std::string_view, uint32_t> ids;
  BuiltinCodes() {
    for (uint32_t id = 0; id < kFirstCustomFormatId; ++id) {
      if (id >= 5 && id <= 8) continue;
      if (const auto code = builtin_number_format(id)) ids.emplace(*code, id);
    }
  }
};

}  // namespace

std::optional<uint32_t> builtin_number_format_id(std::string_view code) {
  // Built on the first call and only read afterwards; C++ makes the initialisation of a local
  // static thread-safe.
  static const BuiltinCodes table;
  if (const auto it = table.ids.find(code); it != table.ids.end()) return it->second;
  return std::nullopt;
}

// The order of these calls fixes the ids: the given font is 0, the empty fill 0, gray125 1 and the
// empty border 0. write_styles_part relies on the zeros, both in the Normal format it writes as
// fixed text and in its tests for the apply flags.
StyleNumbering::StyleNumbering(const Font& first_font) {
  intern_font(first_font);
  intern_fill(Fill{});
  Fill gray;
  gray.pattern = FillPattern::Gray125;
  intern_fill(gray);
  intern_border(Borders{});
}

// The current size is offered as the id and is used only if the font is new. Map and vector grow
// together, so an id is also the font's index in fonts_; adding to one without the other would
// shift every later id.
uint32_t StyleNumbering::intern_font(const Font& font) {
  const auto [it, added] = font_ids_.try_emplace(font, static_cast<uint32_t>(fonts_.size()));
  if (added) fonts_.push_back(font);
  return it->second;
}

// Numbered like the fonts. A style without a fill meets the entry made in the constructor and gets
// 0, so the first other fill gets 2.
uint32_t StyleNumbering::intern_fill(const Fill& fill) {
  const auto [it, added] = fill_ids_.try_emplace(fill, static_cast<uint32_t>(fills_.size()));
  if (added) fills_.push_back(fill);
  return it->second;
}

// Numbered like the fonts; a style without border lines gets the constructor's entry, 0.
uint32_t StyleNumbering::intern_border(const Borders& borders) {
  const auto [it, added] = border_ids_.try_emplace(borders, static_cast<uint32_t>(borders_.size()));
  if (added) borders_.push_back(borders);
  return it->second;
}

// Built-in ids are tried first, so a code that has one does not enter the custom table. The first
// custom code gets 164, the next different one 165, and asking for the first again returns 164.
uint32_t StyleNumbering::intern_number_format(std::string_view code) {
  if (const auto id = builtin_number_format_id(code)) return *id;
  if (const auto it = custom_ids_.find(code); it != custom_ids_.end()) return it->second;
  const auto id = kFirstCustomFormatId + static_cast<uint32_t>(custom_codes_.size());
  custom_codes_.emplace_back(code);
  // The map holds its own copy of the code, so growth of custom_codes_ does not disturb its keys.
  custom_ids_.emplace(custom_codes_.back(), id);
  return id;
}

// ---------------------------------------------------------------------------
// Elements

namespace {

std::string_view underline_element(Underline u) {
  switch (u) {
    // An empty view, so the caller can append the result without a test.
    case Underline::None: return {};
    // No val attribute is needed, since single is what the format assumes when it is absent.
    case Underline::Single: return "<u/>";
    case Underline::Double: return "<u val=\"double\"/>";
    case Underline::SingleAccounting: return "<u val=\"singleAccounting\"/>";
    case Underline::DoubleAccounting: return "<u val=\"doubleAccounting\"/>";
  }
  return {};
}

void append_color_element(std::string& out, std::string_view element, const Color& color) {
  out += '<';
  out += element;
  out += ' ';
  out += write_color_attributes(color);
  out += "/>";
}

// `full`: the form of the fonts table (size, colour, name always); else the
// differential form (flags and a set colour only).
void write_font_element(std::string& out, const Font& f, bool full, bool minor_scheme) {
  out += "<font>";
  if (f.bold) out += "<b/>";
  if (f.italic) out += "<i/>";
  if (f.strike) out += "<strike/>";
  out += underline_element(f.underline);
  if (f.vert == FontVert::Superscript) out += "<vertAlign val=\"superscript\"/>";
  if (f.vert == FontVert::Subscript) out += "<vertAlign val=\"subscript\"/>";
  if (full) {
    out += "<sz";
    append_number_attr(out, "val", static_cast<double>(f.size));
    out += "/>";
    // The fonts table spells out an automatic colour as theme colour 1. The differential form
    // below writes nothing for it, so the cell keeps the colour it has.
    if (f.color.is_auto()) out += "<color theme=\"1\"/>";
    else append_color_element(out, "color", f.color);
    out += "<name val=\"";
    append_escaped_xml_attr(out, f.name);
    out += "\"/><family val=\"2\"/>";
    if (minor_scheme) out += "<scheme val=\"minor\"/>";
  } else if (!f.color.is_auto()) {
    append_color_element(out, "color", f.color);
  }
  out += "</font>";
}

void write_fill_element(std::string& out, const Fill& fill, bool differential) {
  if (fill.pattern == FillPattern::None) {
    out += "<fill><patternFill patternType=\"none\"/></fill>";
    return;
  }
  if (fill.pattern == FillPattern::Solid && differential) {
    // A differential solid fill is read by its colour alone; both elements
    // carry it so that every reader finds it where it looks.
    out += "<fill><patternFill patternType=\"solid\">";
    append_color_element(out, "fgColor", fill.fg);
    append_color_element(out, "bgColor", fill.fg);
    out += "</patternFill></fill>";
    return;
  }
  out += "<fill><patternFill patternType=\"";
  out += style_names::name_of(style_names::kFillPatternNames, fill.pattern);
  out += "\">";
  // An automatic foreground becomes indexed colour 64, except for gray125, which gets no fgColor
  // at all. The gray125 fill from the constructor, if its colours are automatic, therefore holds
  // just a bgColor with index 64.
  if (!fill.fg.is_auto()) append_color_element(out, "fgColor", fill.fg);
  else if (fill.pattern != FillPattern::Gray125) out += "<fgColor indexed=\"64\"/>";
  if (!fill.bg.is_auto()) append_color_element(out, "bgColor", fill.bg);
  else out += "<bgColor indexed=\"64\"/>";
  out += "</patternFill></fill>";
}

void write_border_line(std::string& out, std::string_view element, const BorderLine& line) {
  out += '<';
  out += element;
  // A side without a line is still written, as an empty element, and its colour is dropped.
  if (line.style == BorderLineStyle::None) {
    out += "/>";
    return;
  }
  out += " style=\"";
  out += style_names::name_of(style_names::kLineStyleNames, line.style);
  out += "\">";
  if (line.color.is_auto()) out += "<color indexed=\"64\"/>";
  else append_color_element(out, "color", line.color);
  out += "</";
  out += element;
  out += '>';
}

void write_border_element(std::string& out, const Borders& b) {
  const bool up = b.diag_up.style != BorderLineStyle::None;
  const bool down = b.diag_down.style != BorderLineStyle::None;
  out += "<border";
  if (up) out += " diagonalUp=\"1\"";
  if (down) out += " diagonalDown=\"1\"";
  out += '>';
  // The format fixes the order of these children: left, right, top, bottom, diagonal.
  write_border_line(out, "left", b.left);
  write_border_line(out, "right", b.right);
  write_border_line(out, "top", b.top);
  write_border_line(out, "bottom", b.bottom);
  // The format has one diagonal element for both directions, with the two flags above saying which
  // are drawn. When both are set, the style and colour come from diag_down; when neither is,
  // diag_up yields an empty element.
  write_border_line(out, "diagonal", down ? b.diag_down : b.diag_up);
  out += "</border>";
}

// The file's textRotation: 1..90 as they are, -1..-90 as 91..180, 255
// (stacked) as it is; anything else is left out.
std::optional<int> file_rotation(int16_t r) {
  if (r >= 1 && r <= 90) return r;
  // Downward angles continue after 90: -1 becomes 91, -45 becomes 135 and -90 becomes 180.
  if (r >= -90 && r <= -1) return 90 - r;
  if (r == 255) return 255;
  return std::nullopt;
}

// True when a field differs from the default that write_alignment_element leaves out. The two must
// stay in step: a field added there but not here would be lost whenever it is the only one set.
bool alignment_written(const Alignment& a) {
  return !(a.h == HAlign::General && a.v == VAlign::Bottom && a.rotation == 0 && !a.wrap && !a.shrink &&
           a.indent == 0);
}

void write_alignment_element(std::string& out, const Alignment& a) {
  out += "<alignment";
  if (a.h != HAlign::General) {
    out += " horizontal=\"";
    out += style_names::name_of(style_names::kHorizontalNames, a.h);
    out += '"';
  }
  if (a.v != VAlign::Bottom) {
    out += " vertical=\"";
    out += style_names::name_of(style_names::kVerticalNames, a.v);
    out += '"';
  }
  // The cast cannot meet a negative number, as file_rotation yields 1 to 180 or 255. A rotation of
  // 0 gives no attribute.
  if (const auto r = file_rotation(a.rotation)) append_decimal_attr(out, "textRotation", static_cast<uint64_t>(*r));
  if (a.wrap) out += " wrapText=\"1\"";
  if (a.indent != 0) append_decimal_attr(out, "indent", a.indent);
  if (a.shrink) out += " shrinkToFit=\"1\"";
  out += "/>";
}

// Locked and not hidden is what the format assumes without a protection element, so just the other
// three combinations are written.
bool protection_written(const Protection& p) { return !(p.locked && !p.hidden); }

void write_protection_element(std::string& out, const Protection& p) {
  out += "<protection locked=\"";
  out += p.locked ? '1' : '0';
  out += "\" hidden=\"";
  out += p.hidden ? '1' : '0';
  out += "\"/>";
}

bool is_empty_fill(const Fill& f) { return f == Fill{}; }

// `<name count="n">body</name>`.
void append_counted(std::string& out, std::string_view name, uint64_t count, std::string_view body) {
  // The count is taken as given and not checked against the body, so a caller must pass the number
  // of child elements it put there.
  out += '<';
  out += name;
  append_decimal_attr(out, "count", count);
  out += '>';
  out += body;
  out += "</";
  out += name;
  out += '>';
}

}  // namespace

// The workbook's styles and cell_styles pointers are dereferenced without a test, so both must be
// set.
StylesPart write_styles_part(const Workbook& workbook, const std::vector<Style>& dxfs,
                             const std::vector<std::string>& extra_format_codes) {
  const StyleTable& table = *workbook.styles;
  const std::vector<Style>& styles = table.styles();
  // Seeding with the default style's font makes it font 0, the one the Normal format refers to.
  StyleNumbering numbering(table.get(kDefaultStyleId).font);

  std::string cell_xfs;
  cell_xfs.reserve(styles.size() * 64);
  // One xf per style, in table order. None may be skipped or merged, even if two would read the
  // same, because cells refer to them by position.
  for (const Style& style : styles) {
    const uint32_t font = numbering.intern_font(style.font);
    const uint32_t fill = numbering.intern_fill(style.fill);
    const uint32_t border = numbering.intern_border(style.borders);
    const bool checkbox = style.num_fmt == kCheckboxCode;
    // Interning the marker would list it among the custom formats as if it were a format code, so
    // a checkbox takes id 0 directly.
    const uint32_t num_fmt = checkbox ? 0 : numbering.intern_number_format(style.num_fmt.view());
    const bool alignment = alignment_written(style.align);
    const bool protection = protection_written(style.protection);
    cell_xfs += "<xf";
    append_decimal_attr(cell_xfs, "numFmtId", num_fmt);
    append_decimal_attr(cell_xfs, "fontId", font);
    append_decimal_attr(cell_xfs, "fillId", fill);
    append_decimal_attr(cell_xfs, "borderId", border);
    cell_xfs += " xfId=\"0\"";
    // Id 0 is what the Normal format behind xfId 0 uses, so the apply flags mark just what departs
    // from it.
    if (num_fmt != 0) cell_xfs += " applyNumberFormat=\"1\"";
    if (font != 0) cell_xfs += " applyFont=\"1\"";
    if (fill != 0) cell_xfs += " applyFill=\"1\"";
    if (border != 0) cell_xfs += " applyBorder=\"1\"";
    if (alignment) cell_xfs += " applyAlignment=\"1\"";
    if (protection) cell_xfs += " applyProtection=\"1\"";
    if (!alignment && !protection && !checkbox) {
      cell_xfs += "/>";
      continue;
    }
    cell_xfs += '>';
    // The format expects the children in this order: alignment, protection, extension list.
    if (alignment) write_alignment_element(cell_xfs, style.align);
    if (protection) write_protection_element(cell_xfs, style.protection);
    if (checkbox) {
      // i="0": the checkbox bag, the first of the feature property bag part
      // the package writer adds whenever a checkbox style exists.
      cell_xfs += "<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\" xmlns:xfpb=\"";
      cell_xfs += xlsx_names::kFeaturePropertyBag;
      cell_xfs += "\"><xfpb:xfComplement i=\"0\"/></ext></extLst>";
    }
    cell_xfs += "</xf>";
  }

  std::string style_xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
  std::string cell_styles = "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>";
  // Counts the entries of both lists, with Normal as the first, and so is also the xfId of the
  // next named style: the first one gets 1.
  uint32_t named = 1;
  for (const auto& [name, style] : *workbook.cell_styles) {
    // Normal is already entry 0. Skipped names do not advance the counter, which keeps xfId equal
    // to the position in style_xfs.
    if (name.empty() || name == "Normal") continue;
    const uint32_t font = numbering.intern_font(style.font);
    const uint32_t fill = numbering.intern_fill(style.fill);
    const uint32_t border = numbering.intern_border(style.borders);
    const uint32_t num_fmt = numbering.intern_number_format(style.num_fmt.view());
    style_xfs += "<xf";
    append_decimal_attr(style_xfs, "numFmtId", num_fmt);
    append_decimal_attr(style_xfs, "fontId", font);
    append_decimal_attr(style_xfs, "fillId", fill);
    append_decimal_attr(style_xfs, "borderId", border);
    const bool alignment = alignment_written(style.align);
    const bool protection = protection_written(style.protection);
    if (alignment || protection) {
      style_xfs += '>';
      if (alignment) write_alignment_element(style_xfs, style.align);
      if (protection) write_protection_element(style_xfs, style.protection);
      style_xfs += "</xf>";
    } else {
      style_xfs += "/>";
    }
    cell_styles += "<cellStyle name=\"";
    append_escaped_xml_attr(cell_styles, name);
    cell_styles += '"';
    append_decimal_attr(cell_styles, "xfId", named);
    cell_styles += " customBuiltin=\"1\"/>";
    ++named;
  }

  std::string dxf_text;
  for (const Style& d : dxfs) {
    dxf_text += "<dxf>";
    const Font& f = d.font;
    // Size and name are not tested, because the differential form of the font element does not
    // carry them.
    if (f.bold || f.italic || f.strike || f.underline != Underline::None || !f.color.is_auto() ||
        f.vert != FontVert::Baseline)
      write_font_element(dxf_text, f, false, false);
    // General stands for no number format in the rule. Any other code is written here in full and
    // also interned, so its id agrees with the numFmts table.
    if (d.num_fmt.view() != "General") {
      dxf_text += "<numFmt";
      append_decimal_attr(dxf_text, "numFmtId", numbering.intern_number_format(d.num_fmt.view()));
      dxf_text += " formatCode=\"";
      append_escaped_xml_attr(dxf_text, d.num_fmt.view());
      dxf_text += "\"/>";
    }
    // A part of the style equal to its default is left out, which in a differential format means
    // that the cell's own setting stays. The order is again the format's: font, numFmt, fill,
    // alignment, border.
    if (!is_empty_fill(d.fill)) write_fill_element(dxf_text, d.fill, true);
    if (alignment_written(d.align)) write_alignment_element(dxf_text, d.align);
    if (!(d.borders == Borders{})) write_border_element(dxf_text, d.borders);
    dxf_text += "</dxf>";
  }

  // The last chance to add codes, since the custom table is read below. The returned ids are
  // dropped: custom ones are found in custom_format_ids, while a code with a built-in id does not
  // appear there.
  for (const std::string& code : extra_format_codes) numbering.intern_number_format(code);

  StylesPart part;
  std::string& out = part.xml;
  out.reserve(cell_xfs.size() + style_xfs.size() + cell_styles.size() + dxf_text.size() + 1024);
  out += kXmlPartHeader;
  append_root_start(out, "styleSheet", {{"", xlsx_names::kSpreadsheetMl}});
  out += '>';
  const auto& codes = numbering.custom_codes();
  if (!codes.empty()) {
    out += "<numFmts";
    append_decimal_attr(out, "count", static_cast<uint32_t>(codes.size()));
    out += '>';
    for (std::size_t i = 0; i < codes.size(); ++i) {
      out += "<numFmt";
      // The id is computed again from the position and must follow the same rule as
      // intern_number_format, whose ids the formats above already carry.
      append_decimal_attr(out, "numFmtId", kFirstCustomFormatId + static_cast<uint32_t>(i));
      out += " formatCode=\"";
      append_escaped_xml_attr(out, codes[i]);
      out += "\"/>";
      part.custom_format_ids.emplace(codes[i], kFirstCustomFormatId + static_cast<uint32_t>(i));
    }
    out += "</numFmts>";
  }
  const std::string_view minor_font = workbook.theme.minor_font;
  out += "<fonts";
  append_decimal_attr(out, "count", static_cast<uint32_t>(numbering.fonts().size()));
  out += '>';
  for (std::size_t i = 0; i < numbering.fonts().size(); ++i) {
    const Font& f = numbering.fonts()[i];
    // The scheme ties a font to the theme's minor font, so it is given just to font 0, and just
    // when the names agree; otherwise a reader following the theme could show another face.
    write_font_element(out, f, true, i == 0 && f.name == minor_font);
  }
  out += "</fonts><fills";
  append_decimal_attr(out, "count", static_cast<uint32_t>(numbering.fills().size()));
  out += '>';
  for (const Fill& f : numbering.fills()) write_fill_element(out, f, false);
  out += "</fills><borders";
  append_decimal_attr(out, "count", static_cast<uint32_t>(numbering.borders().size()));
  out += '>';
  for (const Borders& b : numbering.borders()) write_border_element(out, b);
  out += "</borders>";
  // The same count serves cellStyleXfs and cellStyles, as the loop over named styles adds one
  // entry to both.
  append_counted(out, "cellStyleXfs", named, style_xfs);
  append_counted(out, "cellXfs", static_cast<uint32_t>(styles.size()), cell_xfs);
  append_counted(out, "cellStyles", named, cell_styles);
  append_counted(out, "dxfs", static_cast<uint32_t>(dxfs.size()), dxf_text);
  out += "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
         "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  return part;
}

}  // namespace tavix
