/*
 * Converts the wrapping, position and distances of an anchor element into a Float, and reads and
 * writes alternative text. read_anchor_float sets the defaults, then hands the element children to
 * read_anchor_child in document order, so a later child overwrites what an earlier one set.
 * Position tokens go through one table that also serves VML names. The alternative text writer
 * leaves out a description equal to the title, which the reader fills in again from the title.
 */
#include "word/docx/detail/drawingml/drawing_geometry.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "word/docx/detail/drawingml/vml_style.h"

#include <algorithm>
#include <vector>

#include "word/doc/wrap.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

using word::FloatAlign;
using word::RelativeFrom;
using word::WrapKind;
using word::WrapText;

// Most outline points kept for one wrap polygon; later points are dropped.
constexpr std::size_t kPolygonKeep = 1024;

WrapText wrap_text_of(const XmlElement& wrap) {
  const auto v = wrap.attr("wrapText");
  if (!v) return WrapText::BothSides;
  if (*v == "left") return WrapText::Left;
  if (*v == "right") return WrapText::Right;
  if (*v == "largest") return WrapText::Largest;
  return WrapText::BothSides;
}

// Gives an empty box when there is no outline worth keeping: no polygon element, fewer than three
// points, or an unedited plain rectangle. For example (0,0) (0,21600) (21600,21600) (21600,0)
// (0,0) loses its closing point, matches the four corners and comes back empty.
word::SharedBox<word::WrapPolygon> wrap_polygon_of(const XmlElement& wrap) {
  const XmlElement* poly = wrap.child("wp:wrapPolygon");
  if (!poly) return {};
  std::vector<word::WrapPoint> pts;
  const auto raw = read_wrap_polygon_points(*poly);
  for (const auto& [x, y] : clamp_wrap_polygon_points(raw, raw.size())) pts.push_back({x, y});
  // The outline is stored without its repeated closing point. The size test keeps this step from
  // leaving fewer than three points.
  if (pts.size() > 3 && pts.back() == pts.front()) pts.pop_back();
  const bool edited = docx_detail::attr_true(*poly, "edited");
  // The corners may come in any order. An edited polygon is kept even when it is this rectangle,
  // so its edited flag survives.
  if (pts.size() == 4 && !edited) {
    auto has = [&](int32_t x, int32_t y) {
      return std::any_of(pts.begin(), pts.end(), [&](const word::WrapPoint& p) { return p.x == x && p.y == y; });
    };
    if (has(0, 0) && has(0, 21600) && has(21600, 0) && has(21600, 21600)) return {};
  }
  if (pts.size() > kPolygonKeep) pts.resize(kPolygonKeep);
  if (pts.size() < 3) return {};
  word::WrapPolygon polygon;
  polygon.points = std::move(pts);
  polygon.edited = edited;
  return word::SharedBox<word::WrapPolygon>::make(std::move(polygon));
}

// The references a position token names, in a drawing's relativeFrom and in
// a VML shape's style; "column", "paragraph", "text" and anything unknown
// measure from the column and the paragraph.
struct ReferenceToken {
  std::string_view drawing;
  std::string_view vml;
  PositionReference reference;
};

// Each row answers for both axes and the caller takes the one it needs. A token that belongs to
// one axis carries the default on the other, so "line" used across gives Column and "topMargin"
// used across does too.
constexpr ReferenceToken kReferenceTokens[] = {
    {"margin", "margin", {RelativeFrom::Margin, RelativeFrom::Margin}},
    {"page", "page", {RelativeFrom::Page, RelativeFrom::Page}},
    {"character", "char", {RelativeFrom::Character, RelativeFrom::Paragraph}},
    {"line", "line", {RelativeFrom::Column, RelativeFrom::Line}},
    {"leftMargin", "left-margin-area", {RelativeFrom::LeftMargin, RelativeFrom::Paragraph}},
    {"rightMargin", "right-margin-area", {RelativeFrom::RightMargin, RelativeFrom::Paragraph}},
    {"topMargin", "top-margin-area", {RelativeFrom::Column, RelativeFrom::TopMargin}},
    {"bottomMargin", "bottom-margin-area", {RelativeFrom::Column, RelativeFrom::BottomMargin}},
    {"insideMargin", "inner-margin-area", {RelativeFrom::InsideMargin, RelativeFrom::InsideMargin}},
    {"outsideMargin", "outer-margin-area", {RelativeFrom::OutsideMargin, RelativeFrom::OutsideMargin}},
};

// Fills either the across or the down fields of the Float. Alignment and offset are read
// independently: a position with only wp:align gets offset 0, and one with only wp:posOffset gets
// no alignment.
void read_position(const XmlElement& pos, bool horizontal, word::Float& f) {
  const PositionReference ref = position_reference(pos.attr("relativeFrom"), false);
  std::optional<FloatAlign> align;
  if (const XmlElement* a = pos.child("wp:align")) align = parse_float_align(docx_detail::trim_unicode(a->text()));
  float offset = 0;
  if (const XmlElement* o = pos.child("wp:posOffset"))
    offset = parse_xml_float(o->text(), 12700.0f).value_or(0.0f);
  if (horizontal) {
    f.h_rel = ref.h;
    f.h_align = align;
    f.x = offset;
  } else {
    f.v_rel = ref.v;
    f.v_align = align;
    f.y = offset;
  }
}

// Distance in points, 0 when missing or unreadable and held between 0 and 1584 (22 inches). For
// example "114300" gives 9, and a negative distance gives 0.
float distance_attr(const XmlElement& anchor, std::string_view name) {
  const auto v = anchor.attr(name);
  const float d = v ? parse_xml_float(*v, 12700.0f).value_or(0.0f) : 0.0f;
  return std::clamp(d, 0.0f, 1584.0f);
}

// Handles one child and ignores names it does not know. The behind flag matters only for
// wp:wrapNone, the one wrap kind that splits into behind and in front of the text.
void read_anchor_child(const XmlElement& c, bool behind, word::Float& f) {
  const std::string_view n = c.name;
  if (n == "wp:wrapNone") {
    f.wrap = behind ? WrapKind::BehindText : WrapKind::InFrontOfText;
  } else if (n == "wp:wrapSquare") {
    f.wrap = WrapKind::Square;
    f.wrap_text = wrap_text_of(c);
  } else if (n == "wp:wrapTight" || n == "wp:wrapThrough") {
    f.wrap = n == "wp:wrapTight" ? WrapKind::Tight : WrapKind::Through;
    f.wrap_text = wrap_text_of(c);
    f.wrap_polygon = wrap_polygon_of(c);
  } else if (n == "wp:wrapTopAndBottom") {
    f.wrap = WrapKind::TopAndBottom;
  } else if (n == "wp:positionH") {
    read_position(c, true, f);
  } else if (n == "wp:positionV") {
    read_position(c, false, f);
  }
}

}  // namespace

PositionReference position_reference(std::optional<std::string_view> token, bool vml) {
  // Token matching is exact and case-sensitive, in the column of the table that the vml flag
  // selects.
  if (token)
    for (const ReferenceToken& t : kReferenceTokens)
      if ((vml ? t.vml : t.drawing) == *token) return t.reference;
  return {RelativeFrom::Column, RelativeFrom::Paragraph};
}

std::optional<FloatAlign> parse_float_align(std::string_view token) {
  if (token == "left" || token == "top") return FloatAlign::Start;
  if (token == "center") return FloatAlign::Center;
  if (token == "right" || token == "bottom") return FloatAlign::End;
  if (token == "inside") return FloatAlign::Inside;
  if (token == "outside") return FloatAlign::Outside;
  return std::nullopt;
}

word::Float read_anchor_float(const XmlElement& anchor) {
  word::Float f;
  f.wrap = WrapKind::Square;
  f.wrap_text = WrapText::BothSides;
  f.h_rel = RelativeFrom::Column;
  // This Column stays only when no wp:positionV is read; a wp:positionV with an unknown or missing
  // relativeFrom sets Paragraph instead.
  f.v_rel = RelativeFrom::Column;
  // Read before the loop because the wp:wrapNone child needs it.
  const bool behind = docx_detail::attr_true(anchor, "behindDoc");
  for (const XmlNode& node : anchor.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    // Of alternate content only the fallback branch is read, as if its element children stood
    // directly in the anchor; the choice branches are passed over.
    if (c->name == "mc:AlternateContent") {
      if (const XmlElement* fb = c->child("mc:Fallback"))
        for (const XmlElement* e : element_children_list(*fb)) read_anchor_child(*e, behind, f);
      continue;
    }
    read_anchor_child(*c, behind, f);
  }
  // One value serves both sides, so the larger wins: 9 points left and 0 right gives 9.
  f.dist = std::max(distance_attr(anchor, "distL"), distance_attr(anchor, "distR"));
  f.dist_top = distance_attr(anchor, "distT");
  f.dist_bottom = distance_attr(anchor, "distB");
  const auto lic = anchor.attr("layoutInCell");
  // Only an explicit "0", "off" or "false" puts the object outside the cell; a missing attribute
  // leaves it inside.
  f.outside_cell = lic && docx_detail::is_false_token(*lic);
  return f;
}

word::AltText read_alt_text(const XmlElement* properties) {
  word::AltText alt;
  if (!properties) return alt;
  // The title is cut to the limit first, so the copy used below as a description is within the
  // limit as well.
  alt.title = std::string(docx_detail::first_chars(properties->attr("title").value_or(""), word::ALT_TEXT_MAX_CHARS));
  const auto descr = properties->attr("descr");
  // An empty descr counts as missing and takes the title too.
  if (descr && !descr->empty()) alt.text = std::string(docx_detail::first_chars(*descr, word::ALT_TEXT_MAX_CHARS));
  else alt.text = alt.title;
  if (const XmlElement* list = properties->child("a:extLst")) {
    const std::span<const XmlNode> lists[] = {list->children};
    if (has_extension(lists, is_decorative_ext)) alt.decorative = true;
  }
  return alt;
}

void write_doc_pr(std::string& out, std::string_view name, std::string_view id, std::string_view object_name,
                  std::string_view description, const word::AltText& alt, bool hidden) {
  XmlAttrs attrs{{"id", std::string(id)}, {"name", std::string(object_name)}};
  // With title and description both "Map" only the title is written, and read_alt_text restores
  // both. An empty description is still written, as an empty descr.
  if (description.empty() || description != alt.title) attrs.emplace_back("descr", std::string(description));
  if (!alt.title.empty()) attrs.emplace_back("title", alt.title);
  if (hidden) attrs.emplace_back("hidden", "1");
  // The decorative flag lives in a nested extension, so only then does the element need a start
  // and an end tag.
  if (!alt.decorative) {
    write_empty_element(out, name, attrs);
    return;
  }
  write_start_tag(out, name, attrs);
  write_start_tag(out, "a:extLst");
  write_start_tag(out, "a:ext", {{"uri", std::string(DECORATIVE_EXT_URI)}});
  write_empty_element(out, "adec:decorative", {{"xmlns:adec", std::string(DECORATIVE_NAMESPACE)}, {"val", "1"}});
  write_end_tag(out, "a:ext");
  write_end_tag(out, "a:extLst");
  write_end_tag(out, name);
}

}  // namespace tavix
