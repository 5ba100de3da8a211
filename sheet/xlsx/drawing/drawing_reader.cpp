/*
 * Walks the anchors of a drawing part and appends a picture, chart or shape to the sheet for each
 * object it can keep. An anchor element is first converted to a position in the sheet, then its
 * objects go by element name to readers that share the read context, the sheet and the drawing's
 * relationships. Ids come from one counter in the context and are taken only once an object is
 * certain to be kept. Errors are handed straight up and end the walk, while an object that is
 * merely skipped lets it go on.
 */
#include "sheet/xlsx/drawing/drawing_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>

#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/drawing/ink_shape.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

namespace tavix {
namespace {

using Error = SpreadsheetFileError;

// An inch is 914,400 EMUs and 96 pixels, which makes 9,525 EMUs a pixel.
constexpr double kEmuPerPixel = 9525;
constexpr double kLargestPixels = 10'000'000;

constexpr std::string_view kGroupedShapes = "grouped shapes are not supported and were skipped";
constexpr std::string_view kLinkedPicture = "a linked (not embedded) picture was skipped";
constexpr std::string_view kChartexWithoutPart = "a histogram, waterfall, treemap… chart without its chart part was skipped";
constexpr std::string_view kEmbeddedObject = "an embedded object (SmartArt, OLE…) was skipped";

const SheetXmlElement* path(const SheetXmlElement& e, std::initializer_list<std::string_view> names) {
  return e.descendant(std::span<const std::string_view>(names.begin(), names.size()));
}

// The counter stays at its largest value instead of wrapping to 0, which would start handing out
// the low ids again.
uint32_t take_id(XlsxReadContext& context) {
  const uint32_t id = context.next_drawing_id;
  if (context.next_drawing_id != UINT32_MAX) ++context.next_drawing_id;
  return id;
}

// A missing element or attribute reads as 0 pixels, so callers can pass the result of a child
// lookup unchecked.
float emu_attribute(const SheetXmlElement* e, std::string_view name) {
  return e ? emu_to_pixels(e->attr_number(name)) : 0.0f;
}

// The anchor an anchor element places its objects at; none for an anchor
// without its `from` marker.
std::optional<Anchor> read_anchor(const SheetXmlElement& element, const Sheet& sheet) {
  Anchor anchor;
  // The anchor sized by the element's `ext` child.
  const auto sized_by_extent = [&](AnchorMode mode) {
    const SheetXmlElement* ext = element.child("ext");
    anchor.width = emu_attribute(ext, "cx");
    anchor.height = emu_attribute(ext, "cy");
    anchor.mode = mode;
    // This copies the anchor as it stands, so the cell and offsets must be set before the lambda
    // is called.
    return anchor;
  };
  if (element.name == "absoluteAnchor") {
    const SheetXmlElement* pos = element.child("pos");
    const double x = emu_attribute(pos, "x"), y = emu_attribute(pos, "y");
    // An absolute position names no cell, so the one at that point is looked up and the rest
    // becomes the offset: if x is 100 and the column found starts at 64, dx is 36.
    anchor.cell.col = sheet.column_at_offset(x);
    anchor.cell.row = sheet.row_at_offset(y);
    anchor.dx = static_cast<float>(std::max(0.0, x - sheet.column_offset(anchor.cell.col)));
    anchor.dy = static_cast<float>(std::max(0.0, y - sheet.row_offset(anchor.cell.row)));
    return sized_by_extent(AnchorMode::Absolute);
  }
  const SheetXmlElement* from_element = element.child("from");
  // Only the two cell-based anchors get this far, and neither can be placed without its starting
  // cell.
  if (!from_element) return std::nullopt;
  const DrawingMarker from = read_drawing_marker(*from_element);
  anchor.cell = CellRef{from.row, from.col};
  anchor.dx = from.col_off;
  anchor.dy = from.row_off;
  if (element.name == "oneCellAnchor") {
    return sized_by_extent(AnchorMode::MoveOnly);
  }
  const SheetXmlElement* to_element = element.child("to");
  // Without a `to` marker the end equals the start, and the size comes out as 0 by 0.
  const DrawingMarker to = to_element ? read_drawing_marker(*to_element) : from;
  // The size is the distance between the two corners in sheet pixels. A start of 64 + 10 and an
  // end of 192 + 20 give a width of 212 - 74 = 138; an end before the start gives 0, not a
  // negative size.
  const double left = sheet.column_offset(from.col) + from.col_off;
  const double top = sheet.row_offset(from.row) + from.row_off;
  anchor.width = static_cast<float>(std::max(0.0, sheet.column_offset(to.col) + to.col_off - left));
  anchor.height = static_cast<float>(std::max(0.0, sheet.row_offset(to.row) + to.row_off - top));
  // A missing or unknown `editAs` falls through to MoveAndSize, the format's default for a
  // two-cell anchor.
  const auto edit_as = element.attr_text("editAs");
  anchor.mode = edit_as == "oneCell" ? AnchorMode::MoveOnly : edit_as == "absolute" ? AnchorMode::Absolute : AnchorMode::MoveAndSize;
  return anchor;
}

// Judges the type by the target's extension alone, with ASCII letters lowered first, so
// "IMAGE1.PNG" gives image/png. A target without a dot, or with an extension not in the table,
// gets the general binary type.
std::string_view mime_of(std::string_view target) {
  const auto dot = target.rfind('.');
  std::string extension(dot == std::string_view::npos ? std::string_view{} : target.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},  {"jpe", "image/jpeg"},    {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},   {"bmp", "image/bmp"},   {"tif", "image/tiff"},    {"tiff", "image/tiff"},
      {"webp", "image/webp"}, {"svg", "image/svg+xml"}, {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}};
  for (const auto& [ext, type] : kTypes)
    if (ext == extension) return type;
  return "application/octet-stream";
}

// What the object readers share during one drawing part. It holds references only, so it must not
// outlive the relationship list in read_drawing_part.
struct DrawingRead {
  XlsxReadContext& context;
  Sheet& sheet;
  const std::vector<RelationshipRecord>& relationships;
};

// Follows the `embed` id through the drawing's relationships to the media part and copies its
// bytes into the sheet.
std::expected<void, Error> read_picture(DrawingRead& r, const SheetXmlElement& pic, const Anchor& anchor) {
  const SheetXmlElement* blip = path(pic, {"blipFill", "blip"});
  const auto embed = blip ? blip->attr_text("embed") : std::nullopt;
  if (!embed) return {};
  const RelationshipRecord* rel = find_relationship_by_id(r.relationships, *embed);
  if (!rel || rel->external) {
    push_notice(r.context.notices, kLinkedPicture);
    return {};
  }
  auto bytes = r.context.package.read_part(rel->target, kMaxPartBytes);
  if (!bytes) {
    // Only a part too large ends the read; a damaged entry loses the picture.
    if (bytes.error().kind == SpreadsheetFileErrorKind::TooLarge) return std::unexpected(bytes.error());
    push_notice(r.context.notices, "skipped " + rel->target + ": " + spreadsheet_file_error_message(bytes.error()));
    return {};
  }
  // The result has two levels: an error above means the part could not be read, while an empty
  // value here means there is no such part.
  if (!*bytes) {
    push_notice(r.context.notices, "missing picture " + rel->target);
    return {};
  }
  Image image;
  image.id = take_id(r.context);
  image.anchor = anchor;
  image.data = PictureBytes(std::vector<uint8_t>((*bytes)->begin(), (*bytes)->end()));
  // The bytes are already copied into the image, so the read buffer is released here rather than
  // held alongside it.
  bytes->reset();
  image.mime = mime_of(rel->target);
  if (const SheetXmlElement* c = path(pic, {"nvPicPr", "cNvPr"}))
    if (const auto descr = c->attr_text("descr")) image.alt = *descr;
  r.sheet.images.push_back(std::move(image));
  return {};
}

// Finds the chart part a frame points to, parses it and adds the chart. The `uri` of the graphic
// data decides between the classic and the extension reader.
std::expected<void, Error> read_chart_frame(DrawingRead& r, const SheetXmlElement& frame, const Anchor& anchor) {
  const SheetXmlElement* data = path(frame, {"graphic", "graphicData"});
  if (!data) return {};
  const std::string_view uri = data->attr_text("uri").value_or("");
  std::optional<std::string_view> id;
  // Element names carry no prefix, so the reference elements of classic and extension charts both
  // match. The assignment inside the condition leaves `id` set to the first one found.
  for (const SheetXmlElement& c : data->children)
    if (c.name == "chart" && (id = c.attr_text("id"))) break;
  if (!id) {
    const bool extension = uri.find("chartex") != std::string_view::npos || uri.find("chartEx") != std::string_view::npos;
    push_notice(r.context.notices, extension ? kChartexWithoutPart : kEmbeddedObject);
    return {};
  }
  const RelationshipRecord* rel = find_relationship_by_id(r.relationships, *id);
  if (!rel) return {};
  // Classic chart parts carry the cached values of every series, which the
  // reader never looks at: their tree is parsed without them.
  const bool extension = uri.find("chartex") != std::string_view::npos;
  auto root = sheet_elements::read_related_part_tree(r.context, rel->target,
                                                     extension ? nullptr : &parse_chart_part_tree);
  if (!root) return std::unexpected(root.error());
  if (!*root) return {};
  std::optional<Chart> chart =
      extension ? read_chartex_part(**root) : read_chart_part(**root);
  if (!chart) {
    push_notice(r.context.notices, "chart " + rel->target + " has no supported plot and was skipped");
    return {};
  }
  chart->id = take_id(r.context);
  chart->anchor = anchor;
  r.sheet.charts.push_back(std::move(*chart));
  return {};
}

// No line, no end element, or an end without a `type` all count as having no arrow.
bool has_arrow_end(const SheetXmlElement* ln) {
  if (!ln) return false;
  const SheetXmlElement* end = ln->child("tailEnd");
  if (!end) end = ln->child("headEnd");
  const auto type = end ? end->attr_text("type") : std::nullopt;
  return type && *type != "none";
}

// The text box flag is tested first because a text box usually has a rectangle geometry as well
// and would otherwise come out as a plain rectangle. A missing geometry and presets not named here
// become a rectangle.
ShapeType shape_kind(const SheetXmlElement& sp, const SheetXmlElement& pr) {
  if (const SheetXmlElement* c = path(sp, {"nvSpPr", "cNvSpPr"}); c && c->attr_flag("txBox") == true)
    return ShapeType::TextBox;
  const SheetXmlElement* geometry = pr.child("prstGeom");
  const std::string_view prst = geometry ? geometry->attr_text("prst").value_or("rect") : "rect";
  if (prst == "line" || prst == "straightConnector1") return has_arrow_end(pr.child("ln")) ? ShapeType::Arrow : ShapeType::Line;
  if (prst == "rightArrow") return ShapeType::Arrow;
  if (prst == "ellipse") return ShapeType::Ellipse;
  if (prst == "triangle") return ShapeType::Triangle;
  if (prst == "roundRect") return ShapeType::RoundedRectangle;
  return ShapeType::Rectangle;
}

// Fills the shape's single text format from the first run that has properties, in document order.
// Later runs with other formatting do not change it, and without such a run the format keeps its
// defaults.
void read_run_format(const SheetXmlElement& body, ShapeFormat& format) {
  const SheetXmlElement* rpr = nullptr;
  for (const SheetXmlElement& p : body.children) {
    if (p.name != "p") continue;
    for (const SheetXmlElement& run : p.children)
      if (run.name == "r" && (rpr = run.child("rPr"))) break;
    // The break above leaves only the loop over runs; this one stops the paragraphs, so that a
    // later paragraph can't replace the properties found.
    if (rpr) break;
  }
  if (!rpr) return;
  // The size is in hundredths of a point: 1100 gives 11. Without one the default stays.
  if (const auto sz = rpr->attr_f64("sz"); sz && std::isfinite(*sz))
    format.font_size = static_cast<float>(std::clamp(*sz / 100, 1.0, 4000.0));
  format.bold = rpr->attr_flag("b") == true;
  format.italic = rpr->attr_flag("i") == true;
  // A typeface beginning with "+", such as "+mn-lt", refers to a theme font and is no font name,
  // so it is not stored.
  if (const SheetXmlElement* latin = rpr->child("latin"))
    if (const auto face = latin->attr_text("typeface"); face && !face->empty() && !face->starts_with("+"))
      format.font = std::string(*face);
  if (const SheetXmlElement* fill = rpr->child("solidFill")) format.text_color = read_fill_color(*fill);
  if (const SheetXmlElement* ln = rpr->child("ln"))
    if (const SheetXmlElement* fill = ln->child("solidFill"))
      if (const auto colour = read_fill_color(*fill)) {
        // Line widths are in EMUs, 12,700 to the point: 25400 gives 2 points. Without a width the
        // outline gets 0.75 points, which is one pixel at 96 pixels an inch.
        const auto w = ln->attr_f64("w");
        const double points = w && std::isfinite(*w) ? std::clamp(*w / 12700, 0.0, 100.0) : 0.75;
        format.text_outline = TextOutline{*colour, static_cast<float>(points)};
      }
}

// Tries the element as ink first and reads it as an ordinary shape only when that gives nothing.
// Connectors come through here too and get their kind from their geometry.
void read_shape(DrawingRead& r, const SheetXmlElement& sp, const Anchor& anchor) {
  if (std::optional<Shape> ink = read_ink_shape_xml(sp, anchor)) {
    ink->id = take_id(r.context);
    r.sheet.shapes.push_back(std::move(*ink));
    return;
  }
  const SheetXmlElement* pr = sp.child("spPr");
  if (!pr) return;
  Shape shape;
  shape.kind = shape_kind(sp, *pr);
  shape.anchor = anchor;
  // The colour is replaced only when the solid fill resolves to one; any other kind of fill leaves
  // the shape's default.
  if (const SheetXmlElement* fill = pr->child("solidFill"))
    if (const auto colour = read_fill_color(*fill)) shape.fill = *colour;
  if (const SheetXmlElement* ln = pr->child("ln")) {
    if (const SheetXmlElement* fill = ln->child("solidFill"))
      if (const auto colour = read_fill_color(*fill)) shape.line = *colour;
    // Kept as a flag of its own because the line colour still holds its default when the line has
    // no fill.
    shape.format.no_line = ln->child("noFill") != nullptr;
  }
  if (const SheetXmlElement* body = sp.child("txBody")) {
    // Paragraphs are joined with a line feed between them and none after the last: "a" and "b"
    // give "a\nb".
    const std::vector<std::string> lines = text_body_paragraphs(*body);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) shape.text += '\n';
      shape.text += lines[i];
    }
    if (const SheetXmlElement* bpr = body->child("bodyPr"))
      if (const auto v = bpr->attr_text("anchor"))
        shape.format.anchor = *v == "b" ? ShapeTextAnchor::Bottom : *v == "ctr" ? ShapeTextAnchor::Middle : ShapeTextAnchor::Top;
    // The shape has one alignment for all its text, so the first paragraph's decides; values other
    // than "r" and "ctr" count as left.
    if (const SheetXmlElement* p = body->child("p"))
      if (const SheetXmlElement* ppr = p->child("pPr"))
        if (const auto a = ppr->attr_text("algn"))
          shape.format.align = *a == "r" ? ShapeTextAlign::Right : *a == "ctr" ? ShapeTextAlign::Center : ShapeTextAlign::Left;
    read_run_format(*body, shape.format);
  }
  shape.id = take_id(r.context);
  r.sheet.shapes.push_back(std::move(shape));
}

// Gives every object of one anchor element the same anchor. Children that match no branch, such as
// the `from` and `to` markers, are passed over.
std::expected<void, Error> read_anchor_objects(DrawingRead& r, const SheetXmlElement& element) {
  const std::optional<Anchor> anchor = read_anchor(element, r.sheet);
  if (!anchor) return {};
  for (const SheetXmlElement* object : flatten_alternate_content(element.children)) {
    const std::string_view name = object->name;
    if (name == "sp" || name == "cxnSp") {
      read_shape(r, *object, *anchor);
    } else if (name == "pic") {
      // Pictures and charts can fail because they read further parts of the package; shapes are
      // complete in the drawing itself.
      if (auto done = read_picture(r, *object, *anchor); !done) return done;
    } else if (name == "grpSp") {
      push_notice(r.context.notices, kGroupedShapes);
    } else if (name == "graphicFrame") {
      if (auto done = read_chart_frame(r, *object, *anchor); !done) return done;
    }
  }
  return {};
}

}  // namespace

float emu_to_pixels(std::optional<int64_t> emu) noexcept {
  if (!emu) return 0;
  // The division is done in double, so even the largest 64-bit value can be clamped without
  // overflow. 19050 gives 2 pixels, while -9525 gives -1 and is then raised to 0.
  const double pixels = std::clamp(static_cast<double>(*emu) / kEmuPerPixel, -kLargestPixels, kLargestPixels);
  return pixels > 0 ? static_cast<float>(pixels) : 0.0f;
}

// A marker holds its numbers as the text of child elements. A missing or unreadable one counts as
// 0.
DrawingMarker read_drawing_marker(const SheetXmlElement& marker) {
  auto number = [&](std::string_view name) -> std::optional<int64_t> {
    const SheetXmlElement* c = marker.child(name);
    return c ? xml_number(std::string_view(c->text)) : std::nullopt;
  };
  DrawingMarker m;
  // Clamped while still signed and 64 bits wide: -5 becomes column 0, where casting first would
  // turn it into a huge index.
  m.col = static_cast<uint32_t>(std::clamp<int64_t>(number("col").value_or(0), 0, kMaxCol));
  m.row = static_cast<uint32_t>(std::clamp<int64_t>(number("row").value_or(0), 0, kMaxRow));
  m.col_off = emu_to_pixels(number("colOff"));
  m.row_off = emu_to_pixels(number("rowOff"));
  return m;
}

// The pointers lead into `children`, which must stay alive and unchanged while the result is in
// use. Only one level is opened: an `AlternateContent` inside a chosen branch is passed on as it
// is.
std::vector<const SheetXmlElement*> flatten_alternate_content(const std::vector<SheetXmlElement>& children) {
  std::vector<const SheetXmlElement*> out;
  out.reserve(children.size());
  for (const SheetXmlElement& c : children) {
    if (c.name != "AlternateContent") {
      out.push_back(&c);
      continue;
    }
    const SheetXmlElement* choice = c.child("Choice");
    // A `Choice` is worth taking only for its graphic frame, the form charts come in; otherwise
    // the `Fallback` offers the same content in plainer elements.
    const SheetXmlElement* taken = choice && choice->child("graphicFrame") ? choice : c.child("Fallback");
    if (!taken) continue;
    for (const SheetXmlElement& inner : taken->children) out.push_back(&inner);
  }
  return out;
}

// Reads the anchors in document order, so the objects of each kind keep their order from the file.
// A drawing without a tree adds nothing and is no error; when an error does end the walk, objects
// already added stay in the sheet.
std::expected<void, SpreadsheetFileError> read_drawing_part(XlsxReadContext& context, std::string_view part_name,
                                                            Sheet& sheet) {
  auto root = sheet_elements::read_related_part_tree(context, part_name);
  if (!root) return std::unexpected(root.error());
  if (!*root) return {};
  auto relationships = read_relationships_part(context.package, part_name);
  if (!relationships) return std::unexpected(relationships.error());
  DrawingRead r{context, sheet, *relationships};
  for (const SheetXmlElement& element : (*root)->children) {
    if (element.name != "twoCellAnchor" && element.name != "oneCellAnchor" && element.name != "absoluteAnchor")
      continue;
    if (auto done = read_anchor_objects(r, element); !done) return done;
  }
  return {};
}

}  // namespace tavix
