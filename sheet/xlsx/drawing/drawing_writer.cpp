/*
 * Builds a worksheet's drawing XML by appending to one string. write_drawing_part goes through the
 * items in order: write_drawing_anchor gives the cell markers and the end tag, and the type held
 * in the item's variant picks the picture, chart or shape body that goes between them. An ink
 * stroke is first offered to write_ink_shape_xml and takes the ordinary shape form when that gives
 * none. Anchor offsets and box sizes pass through to_emu, and shape colours through the theme. Two
 * separate lookups turn a picture's media type or bytes into a file extension, and an extension
 * into a content type.
 */
#include "sheet/xlsx/drawing/drawing_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/drawing/ink_shape.h"
#include "sheet/xlsx/shape_geometry.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

constexpr std::string_view kDrawingRoot =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";

// Cut in two because append_chart writes the transform between the halves. This half ends inside
// an open xdr:spPr, which the second half closes along with the Fallback and AlternateContent
// elements.
constexpr std::string_view kChartexFallback =
    "<mc:Fallback><xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"0\" name=\"\"/><xdr:cNvSpPr>"
    "<a:spLocks noTextEdit=\"1\"/></xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr>";
constexpr std::string_view kChartexFallbackEnd =
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
    "<a:rPr lang=\"en-US\"/><a:t>This chart type can't be shown by this application.</a:t></a:r></a:p>"
    "</xdr:txBody></xdr:sp></mc:Fallback></mc:AlternateContent>";

template <typename T>
void append_number(std::string& out, T v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Positions are computed in double precision; a NaN length counts as 0 so
// that it cannot reach the row and column lookups.
double length(float v) { return std::isnan(v) ? 0.0 : static_cast<double>(v); }

// "RRGGBB" of a colour that resolves through the theme; none for no colour.
std::optional<std::string> rgb_text(const Color& colour, const Theme& theme) {
  std::optional<std::string> hex = colour.to_hex(theme);
  if (hex) hex->erase(0, 1);  // the leading '#'
  return hex;
}

void append_solid_fill(std::string& out, std::string_view rgb) {
  out += "<a:solidFill><a:srgbClr val=\"";
  out += rgb;
  out += "\"/></a:solidFill>";
}

// Leaves the xdr:cNvPr tag open after the name, so that append_picture can still add a descr
// attribute; the caller must close the tag.
void append_object_ids(std::string& out, std::size_t i, std::string_view noun) {
  out += "<xdr:cNvPr id=\"";
  append_number(out, static_cast<uint64_t>(i) + 2);
  out += "\" name=\"";
  out += noun;
  out += ' ';
  append_number(out, static_cast<uint64_t>(i) + 1);
  out += '"';
}

void append_picture(std::string& out, const Image& image, std::size_t i, std::string_view rel_id) {
  out += "<xdr:pic><xdr:nvPicPr>";
  append_object_ids(out, i, "Picture");
  out += " descr=\"";
  append_escaped_xml_attr(out, image.alt);
  out += "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"";
  append_escaped_xml_attr(out, rel_id);
  out += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>";
  out += format_xfrm("a:xfrm", image.anchor);
  out += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

void append_chart_frame(std::string& out, const Chart& chart, std::size_t i, std::string_view rel_id, bool extension) {
  out += "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>";
  append_object_ids(out, i, "Chart");
  out += "/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>";
  out += format_xfrm("xdr:xfrm", chart.anchor);
  if (extension) {
    out += "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chart "
           "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"";
  } else {
    out += "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"";
  }
  append_escaped_xml_attr(out, rel_id);
  out += "\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
}

void append_chart(std::string& out, const Chart& chart, std::size_t i, std::string_view rel_id) {
  if (!is_chartex_kind(chart.kind)) {
    append_chart_frame(out, chart, i, rel_id, false);
    return;
  }
  // A reader that knows the namespace named in Requires takes the Choice and others take the
  // Fallback, so a chart kind outside the base chart schema still shows a box of the same size.
  out += "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";
  // Requires holds a prefix, not a URI, so that prefix has to be declared in scope, here on the
  // Choice element itself.
  out += chart.kind == ChartType::Funnel
             ? "<mc:Choice xmlns:cx2=\"http://schemas.microsoft.com/office/drawing/2015/10/21/chartex\" Requires=\"cx2\">"
             : "<mc:Choice xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" Requires=\"cx1\">";
  append_chart_frame(out, chart, i, rel_id, true);
  out += "</mc:Choice>";
  out += kChartexFallback;
  out += format_xfrm("a:xfrm", chart.anchor);
  out += kChartexFallbackEnd;
}

// no_line wins over any colour, even for an arrow. Without a line colour nothing is written,
// except for an arrow: its head is a child of a:ln, so it gets a black line to carry it. The head
// follows the fill because the schema fixes the order inside a:ln.
void append_outline(std::string& out, const Shape& shape, const Theme& theme) {
  if (shape.format.no_line) {
    out += "<a:ln><a:noFill/></a:ln>";
    return;
  }
  const std::optional<std::string> line = rgb_text(shape.line, theme);
  if (!line && shape.kind != ShapeType::Arrow) return;
  out += "<a:ln w=\"9525\">";
  append_solid_fill(out, line.value_or("000000"));
  if (shape.kind == ShapeType::Arrow) out += "<a:tailEnd type=\"triangle\"/>";
  out += "</a:ln>";
}

// The run attributes shared by every paragraph of the text.
std::string run_attributes(const ShapeFormat& format) {
  std::string out;
  // sz counts hundredths of a point, so 10.5 becomes 1050. The clamp keeps the result within
  // 100..400000, and an infinite or NaN size writes no sz.
  if (format.font_size && std::isfinite(*format.font_size)) {
    const float size = std::clamp(*format.font_size, 1.0f, 4000.0f);
    out += " sz=\"";
    append_number(out, static_cast<uint32_t>(std::round(static_cast<double>(size) * 100)));
    out += '"';
  }
  if (format.bold) out += " b=\"1\"";
  if (format.italic) out += " i=\"1\"";
  return out;
}

// Outline, fill and font must stay in this order, as the schema defines the children of a:rPr as a
// sequence. A colour that does not resolve drops only its own element.
std::string run_children(const ShapeFormat& format, const Theme& theme) {
  std::string out;
  if (format.text_outline) {
    if (const auto c = rgb_text(format.text_outline->color, theme)) {
      // NaN is caught before the clamp, which would let it through to the integer cast. At 12700
      // EMUs to the point, a width of 1.5 gives 19050.
      const float w = std::isnan(format.text_outline->width) ? 0.0f : std::clamp(format.text_outline->width, 0.0f, 100.0f);
      out += "<a:ln w=\"";
      append_number(out, static_cast<uint32_t>(std::round(static_cast<double>(w) * 12700)));
      out += "\">";
      append_solid_fill(out, *c);
      out += "</a:ln>";
    }
  }
  if (format.text_color)
    if (const auto c = rgb_text(*format.text_color, theme)) append_solid_fill(out, *c);
  if (format.font) {
    out += "<a:latin typeface=\"";
    append_escaped_xml_attr(out, *format.font);
    out += "\"/>";
  }
  return out;
}

void append_text_body(std::string& out, const Shape& shape, const Theme& theme) {
  const ShapeFormat& f = shape.format;
  out += "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"";
  std::optional<ShapeTextAnchor> vertical = f.anchor;
  if (!vertical && shape.kind == ShapeType::TextBox) vertical = ShapeTextAnchor::Top;
  if (vertical)
    out += *vertical == ShapeTextAnchor::Top ? " anchor=\"t\"" : *vertical == ShapeTextAnchor::Middle ? " anchor=\"ctr\"" : " anchor=\"b\"";
  out += "/><a:lstStyle/>";
  std::string_view ppr;
  if (f.align)
    ppr = *f.align == ShapeTextAlign::Left ? "<a:pPr algn=\"l\"/>" : *f.align == ShapeTextAlign::Center ? "<a:pPr algn=\"ctr\"/>" : "<a:pPr algn=\"r\"/>";
  const std::string attributes = run_attributes(f);
  const std::string children = run_children(f, theme);
  std::string_view rest = shape.text;
  // Each line feed ends a paragraph, so "a\n\nb" gives three with the middle one empty, and a
  // trailing line feed adds an empty last one. The loop must leave on npos before remove_prefix,
  // because npos + 1 wraps to 0 and nothing would be consumed.
  while (true) {
    const auto lf = rest.find('\n');
    const std::string_view piece = rest.substr(0, lf);
    out += "<a:p>";
    out += ppr;
    // An empty paragraph has no run to hold the size, bold and italic, so endParaRPr carries them
    // for the blank line.
    if (piece.empty()) {
      out += "<a:endParaRPr lang=\"en-US\"";
      out += attributes;
      out += "/></a:p>";
    } else {
      out += "<a:r><a:rPr lang=\"en-US\"";
      out += attributes;
      close_element(out, "a:rPr", children);
      out += "<a:t>";
      append_escaped_xml_text(out, piece);
      out += "</a:t></a:r></a:p>";
    }
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  out += "</xdr:txBody>";
}

void append_shape(std::string& out, const Shape& shape, const Theme& theme, std::size_t i) {
  if (shape.kind == ShapeType::Ink) {
    // The id is the same i + 2 that append_object_ids writes, which keeps ids distinct across the
    // part; the cap stops a huge index from wrapping in the 32-bit parameter. When the ink form
    // cannot hold the stroke, control falls through to the preset shape below.
    if (auto ink = write_ink_shape_xml(shape, theme, static_cast<uint32_t>(std::min<std::size_t>(i + 2, UINT32_MAX)))) {
      out += *ink;
      return;
    }
  }
  out += "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr>";
  append_object_ids(out, i, "Shape");
  out += shape.kind == ShapeType::TextBox ? "/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr>"
                                          : "/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>";
  out += format_xfrm("a:xfrm", shape.anchor);
  out += "<a:prstGeom prst=\"";
  out += shape_preset_geometry(shape.kind);
  out += "\"><a:avLst/></a:prstGeom>";
  // The schema wants geometry, fill and outline in this order. A fill that does not resolve writes
  // no element at all, which is not the same as a:noFill.
  if (const auto fill = rgb_text(shape.fill, theme)) append_solid_fill(out, *fill);
  append_outline(out, shape, theme);
  out += "</xdr:spPr>";
  if (!shape.text.empty()) append_text_body(out, shape, theme);
  out += "</xdr:sp>";
}

// The pointer is followed without a test, so an item must hold a non-null object. The spelled-out
// return type makes the lambda return a reference; without it the anchor would be copied and the
// returned reference would dangle.
const Anchor& anchor_of(const DrawingItem& item) {
  return std::visit([](const auto* object) -> const Anchor& { return object->anchor; }, item.object);
}

}  // namespace

int64_t to_emu(double pixels) noexcept {
  if (std::isnan(pixels)) return 0;
  return round_to_emu(std::max(pixels, 0.0));
}

// The offset is 0,0 because the position lives in the anchor's cell markers. read_ink_shape_xml
// relies on this and refuses any other offset.
std::string format_xfrm(std::string_view tag, const Anchor& anchor) {
  std::string out;
  out += '<';
  out += tag;
  out += "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"";
  append_number(out, to_emu(anchor.width));
  out += "\" cy=\"";
  append_number(out, to_emu(anchor.height));
  out += "\"/></";
  out += tag;
  out += '>';
  return out;
}

// The from marker repeats the anchor's own cell and offset. The to marker is found by going to
// sheet pixels, adding the size and looking up the column and row there. With all columns 64
// pixels wide, column 1, dx 8 and width 64 give x = 72 and x2 = 136, which is column 2, 8 pixels
// in: a colOff of 76200.
std::pair<std::string, std::string> write_drawing_anchor(const Sheet& sheet, const Anchor& anchor) {
  const uint32_t col = anchor.cell.col, row = anchor.cell.row;
  const double x = sheet.column_offset(col) + length(anchor.dx);
  const double y = sheet.row_offset(row) + length(anchor.dy);
  const double x2 = x + std::max(length(anchor.width), 0.0);
  const double y2 = y + std::max(length(anchor.height), 0.0);
  const uint32_t to_col = sheet.column_at_offset(x2);
  const uint32_t to_row = sheet.row_at_offset(y2);

  std::string out = "<xdr:twoCellAnchor";
  // The remaining mode needs no editAs, since the schema's default, twoCell, already means moving
  // and sizing with the cells.
  if (anchor.mode == AnchorMode::MoveOnly) out += " editAs=\"oneCell\"";
  if (anchor.mode == AnchorMode::Absolute) out += " editAs=\"absolute\"";
  out += "><xdr:from><xdr:col>";
  append_number(out, col);
  out += "</xdr:col><xdr:colOff>";
  append_number(out, to_emu(anchor.dx));
  out += "</xdr:colOff><xdr:row>";
  append_number(out, row);
  out += "</xdr:row><xdr:rowOff>";
  append_number(out, to_emu(anchor.dy));
  out += "</xdr:rowOff></xdr:from><xdr:to><xdr:col>";
  append_number(out, to_col);
  out += "</xdr:col><xdr:colOff>";
  append_number(out, to_emu(x2 - sheet.column_offset(to_col)));
  out += "</xdr:colOff><xdr:row>";
  append_number(out, to_row);
  out += "</xdr:row><xdr:rowOff>";
  append_number(out, to_emu(y2 - sheet.row_offset(to_row)));
  out += "</xdr:rowOff></xdr:to>";
  return {std::move(out), "</xdr:twoCellAnchor>"};
}

std::string write_drawing_part(const Sheet& sheet, const Theme& theme, std::span<const DrawingItem> items) {
  std::string out;
  out.reserve(kXmlPartHeader.size() + kDrawingRoot.size() + 16 + items.size() * 900);
  out += kXmlPartHeader;
  out += kDrawingRoot;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DrawingItem& item = items[i];
    auto [open, close] = write_drawing_anchor(sheet, anchor_of(item));
    out += open;
    // The variant holds one alternative, so just one of these three tests succeeds. The schema
    // places the object after the markers and before clientData.
    if (const auto* image = std::get_if<const Image*>(&item.object)) append_picture(out, **image, i, item.rel_id);
    if (const auto* chart = std::get_if<const Chart*>(&item.object)) append_chart(out, **chart, i, item.rel_id);
    if (const auto* shape = std::get_if<const Shape*>(&item.object)) append_shape(out, **shape, theme, i);
    out += "<xdr:clientData/>";
    out += close;
  }
  out += "</xdr:wsDr>";
  return out;
}

std::string_view shape_preset_geometry(ShapeType kind) noexcept {
  switch (kind) {
    case ShapeType::RoundedRectangle: return "roundRect";
    case ShapeType::Ellipse: return "ellipse";
    case ShapeType::Triangle: return "triangle";
    // An arrow shares the line's geometry; its head comes from the tailEnd in append_outline. Text
    // boxes, and strokes the ink form could not hold, take the default rectangle.
    case ShapeType::Line:
    case ShapeType::Arrow: return "line";
    default: return "rect";
  }
}

std::string_view picture_extension(std::string_view mime, std::span<const uint8_t> data) {
  // Only ASCII letters are folded, so the locale plays no part. The whole type must match, so one
  // with parameters after it goes on to the byte tests.
  std::string lower(mime);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static constexpr std::pair<std::string_view, std::string_view> kByType[] = {
      {"image/png", "png"},   {"image/jpeg", "jpeg"},  {"image/jpg", "jpeg"},  {"image/gif", "gif"},
      {"image/bmp", "bmp"},   {"image/tiff", "tiff"},  {"image/webp", "webp"}, {"image/x-emf", "emf"},
      {"image/x-wmf", "wmf"}, {"image/svg+xml", "svg"}};
  for (const auto& [type, extension] : kByType)
    if (lower == type) return extension;
  auto starts = [&](std::initializer_list<uint8_t> magic) {
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
  };
  if (starts({0x89, 'P', 'N', 'G'})) return "png";
  if (starts({0xFF, 0xD8})) return "jpeg";
  if (starts({'G', 'I', 'F', '8'})) return "gif";
  return "png";
}

std::string_view media_content_type(std::string_view extension) {
  // Keys are spelled as picture_extension returns them, "jpeg" and not "jpg". There is no row for
  // "png" because the fallback already gives its type.
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"jpeg", "image/jpeg"}, {"gif", "image/gif"},       {"bmp", "image/bmp"},   {"tiff", "image/tiff"},
      {"webp", "image/webp"}, {"svg", "image/svg+xml"},   {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}};
  for (const auto& [ext, type] : kTypes)
    if (ext == extension) return type;
  return "image/png";
}

}  // namespace tavix
