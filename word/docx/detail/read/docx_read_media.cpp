// Pictures and drawings: the one road of a picture into the media map,
// DrawingML pictures and text-box shapes, and VML pictures and text boxes.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/docx/detail/drawingml/chart_part.h"
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/detail/package/relationship_types.h"
#include "word/doc/freeform.h"
#include "word/doc/shape_effects.h"
#include "word/doc/text_warp.h"
#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/drawingml/freeform_paths.h"
#include "word/docx/detail/drawingml/shapes.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/detail/drawingml/smartart_reader.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "word/docx/detail/drawingml/shape_props_xml.h"
#include "word/docx/detail/drawingml/vml_shapes.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/xml/xml_values.h"
#include "common/text/decimal.h"
#include "word/geom/finite.h"

namespace tavix::docx_read {

namespace {

// Turns drawing markup (DrawingML, VML and alternate content) into inline objects of the document
// model, with lengths in points. read_drawing takes size and placement from the holder and hands
// the graphic data to the picture, shape, group, ink or chart reader; read_vml_pict does the like
// for VML, and the readers of OLE objects and alternate content build on these two. Picture bytes
// enter through import_media, and markup to be written back goes through keep_embedded. The
// context carries the shared state: media names, parsed parts, finished graphics, the drawing
// budget and the text-box stories.
float emu_points(std::optional<std::string_view> v) {
  if (!v) return 0;
  // There are 12700 EMU to a point, so a width of 914400 comes out as 72. Missing, unreadable and
  // non-finite values give 0, and the rest is held within 14400 points either way.
  auto f = parse_xml_float(*v, 12700.0f);
  if (!f || !std::isfinite(*f)) return 0;
  return std::clamp(*f, -14400.0f, 14400.0f);
}

// The media name of a part: its last segment in letters, digits, "-", "."
// and "_", named "image..." when nothing or only an extension is left.
std::string media_base_name(std::string_view part) {
  auto slash = part.rfind('/');
  if (slash != std::string_view::npos) part.remove_prefix(slash + 1);
  std::string name = safe_file_name(part);
  if (name.empty() || name.front() == '.') name = "image" + name;
  return name;
}

// The base name, or the first of name_2, name_3, ... (before the
// extension) the media map does not hold yet.
std::string unique_media_name(const word::MediaMap& media, const std::string& base) {
  if (!media.contains(base)) return base;
  const std::size_t dot = base.rfind('.');
  // Numbering starts at 2 because the plain name counts as the first: with "image1.png" taken,
  // "image1_2.png" is tried next. A name without a dot gets the number at its end.
  for (uint64_t n = 2;; ++n) {
    std::string candidate = dot == std::string::npos
                                ? base + "_" + std::to_string(n)
                                : base.substr(0, dot) + "_" + std::to_string(n) + base.substr(dot);
    if (!media.contains(candidate)) return candidate;
  }
}

}  // namespace

std::optional<std::string> import_media(DocxReadContext& ctx, std::string_view rel_id, const Rels& rels) {
  const Relationship* rel = rel_by_id(rels, rel_id);
  if (!rel || rel->external) return std::nullopt;
  // The cache is keyed by the part, not by the relationship id, since ids belong to one
  // relationship list and different lists may name the same picture. A second use gets the media
  // name of the first and no bytes are copied again.
  if (auto it = ctx.media_by_part.find(rel->target); it != ctx.media_by_part.end()) return it->second;
  PartBytes bytes = ctx.package.find_part(rel->target);
  if (!bytes) return std::nullopt;
  // The name must be settled against the media map before the insert below, because emplace would
  // leave an existing entry in place and this picture would show the other one's bytes.
  std::string name = unique_media_name(ctx.document.media, media_base_name(rel->target));
  ctx.document.media.emplace(name, std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end()));
  ctx.media_by_part.emplace(rel->target, name);
  return name;
}

namespace {

// Clamping comes before the cast, so a negative id becomes 0 and one above 4294967295 becomes that
// maximum instead of wrapping round to an unrelated id.
uint32_t drawing_id(int64_t id) { return static_cast<uint32_t>(std::clamp<int64_t>(id, 0, UINT32_MAX)); }

// A positive id of the non-visual properties becomes the shape's drawing
// id, and the document has ids to clean up once read.
void take_drawing_id(DocxReadContext& ctx, const XmlElement* non_visual, word::InlineObject& object) {
  if (!non_visual) return;
  const std::optional<int64_t> id = parse_xml_int(non_visual->attr("id").value_or(""));
  if (!id || *id <= 0) return;
  // The flag is raised for whatever object carries a positive id, but the id itself is stored only
  // when the object is a shape.
  ctx.drawing_ids = true;
  if (auto* shape = object.as<word::InlineObject::Shape>()) {
    if (!shape->extra) shape->extra = word::Boxed<word::ShapeExtra>::make();
    shape->extra->id = drawing_id(*id);
  }
}

std::optional<word::InlineObject> read_picture(DocxReadContext& ctx, const XmlElement& pic_element, const Rels& rels,
                                               word::Float fl, float w, float h) {
  const XmlElement* pic = &pic_element;
  const XmlElement* blip = pic->find("a:blip");
  auto id = blip ? blip->attr("r:embed") : std::nullopt;
  // A blip without r:embed, such as one that merely links to its picture, has no bytes in the
  // package, so no object is made.
  if (!id) return std::nullopt;
  auto media = import_media(ctx, *id, rels);
  if (!media) return std::nullopt;
  if (const XmlElement* props = pic->name == "pic:spPr" ? pic : pic->find("pic:spPr")) {
    // The rotation has to go into fl before fl is moved into the image below; for the same reason
    // the alternative text is copied out of it first.
    if (std::optional<word::Rotation> rotation = read_xfrm_rotation(*props)) fl.set_rotation(*rotation);
  }
  word::InlineObject::Image image;
  image.media = *media;
  image.w = w;
  image.h = h;
  image.alt = fl.alt.text;
  image.float_ = std::move(fl);
  if (const XmlElement* src = pic->find("a:srcRect")) {
    auto pct = [&](std::string_view name) {
      // The crop is given in thousandths of a percent, so l="25000" cuts 0.25 off the left side. A
      // missing or unreadable side counts as 0, and so does a negative one, which would otherwise
      // widen the picture.
      auto v = parse_xml_int(src->attr(name).value_or("0")).value_or(0);
      return std::clamp(static_cast<float>(v) / 100000.0f, 0.0f, 1.0f);
    };
    image.crop = {pct("l"), pct("t"), pct("r"), pct("b")};
  }
  return word::InlineObject(std::move(image));
}

// The colour an a:fillRef or a:lnRef of a shape's style stands for.
std::optional<word::Rgb> style_colour(const XmlElement* style, std::string_view ref,
                                      std::span<const word::Rgb> theme) {
  const XmlElement* r = style ? style->child(ref) : nullptr;
  if (!r) return std::nullopt;
  for (const XmlNode& n : r->children) {
    // The first colour element decides, even when its value cannot be resolved; the later children
    // are not tried.
    if (const XmlElement* c = n.element(); c && is_color_element(c->name)) return drawing_colour_value(*c, theme);
  }
  return std::nullopt;
}

// How a text box's story sits in its shape: direction, anchoring, insets,
// growing with its text, from the shape's body properties; and the colour
// of its text from the shape's style. A story that is not found is left.
void read_text_box_body(DocxReadContext& ctx, uint32_t story, const XmlElement* body_pr, const XmlElement* style) {
  auto part = ctx.document.parts.find(story);
  if (part == ctx.document.parts.end()) return;
  word::TextBody& body = part->second.body;
  if (body_pr) {
    // A missing attribute leaves the direction as the story already has it, while a value not
    // listed here sets it to horizontal. The anchor below works the same way, with top as its
    // fallback.
    if (const std::optional<std::string_view> v = body_pr->attr("vert")) {
      if (*v == "vert" || *v == "eaVert" || *v == "mongolianVert") body.vert = word::TextVert::vert;
      else if (*v == "vert270") body.vert = word::TextVert::vert270;
      else if (*v == "wordArtVert" || *v == "wordArtVertRtl") body.vert = word::TextVert::stacked;
      else body.vert = word::TextVert::horz;
    }
    if (const std::optional<std::string_view> v = body_pr->attr("anchor")) {
      if (*v == "ctr" || *v == "dist") body.anchor = word::TextAnchor::center;
      else if (*v == "b") body.anchor = word::TextAnchor::bottom;
      else body.anchor = word::TextAnchor::top;
    }
    static constexpr std::array<std::string_view, 4> kNames = {"lIns", "tIns", "rIns", "bIns"};
    static constexpr std::array<int64_t, 4> kDefaults = {91440, 45720, 91440, 45720};
    std::array<int64_t, 4> inset = kDefaults;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::optional<int64_t> v = parse_xml_int(body_pr->attr(kNames[i]).value_or(""));
      if (!v) continue;
      // Insets stay in EMU here. A side that is missing or unreadable keeps its default, 91440
      // (7.2 points) left and right and 45720 (3.6 points) top and bottom; anything below 1
      // becomes 0, and the upper bound of 20116800 is 1584 points.
      inset[i] = *v < 1 ? 0 : std::min<int64_t>(*v, 20116800);
    }
    // Insets equal to the defaults are stored as none, so a box that spells out the defaults and
    // one that omits them read alike.
    if (inset == kDefaults) body.inset.reset();
    else body.inset = inset;
    body.auto_fit = body_pr->child("a:spAutoFit") != nullptr;
  }
  if (std::optional<word::Rgb> colour = style_colour(style, "a:fontRef", ctx.elements.theme_colors)) {
    body.auto_color = *colour;
  }
}

// Fill, outline colour and outline width, and the fill's transparency.
void read_shape_paint(const XmlElement* props, const XmlElement* style, std::span<const word::Rgb> theme,
                      word::InlineObject::Shape& shape) {
  const ShapePaint paint = shape_fill_and_line(props, style, theme);
  shape.fill = paint.fill;
  shape.stroke = paint.line;
  shape.stroke_width = paint.line ? paint.line_width : 0;
}

std::optional<word::InlineObject> read_wps(DocxReadContext& ctx, StoryState& st, const XmlElement& wsp_element,
                                           const Rels& rels, word::Float fl, float w, float h) {
  const XmlElement* wsp = &wsp_element;
  const XmlElement* props = wsp->child("wps:spPr");
  if (props) {
    if (std::optional<word::Rotation> rotation = read_xfrm_rotation(*props)) fl.set_rotation(*rotation);
  }
  const XmlElement* geometry = props ? props->child("a:prstGeom") : nullptr;
  // A shape without a preset geometry starts as a rectangle. For a custom outline this is
  // provisional, since the kind is replaced at the end once the outline has been read.
  const std::string_view preset = geometry ? geometry->attr("prst").value_or("rect") : "rect";
  word::InlineObject::Shape shape;
  shape.kind = shape_kind_from_preset(preset);
  shape.w = w;
  shape.h = h;
  shape.float_ = std::move(fl);
  const XmlElement* line = props ? props->child("a:ln") : nullptr;
  read_shape_paint(props, wsp->child("wps:style"), ctx.elements.theme_colors, shape);
  const bool connector = shape.kind == word::ShapeKind::Line || shape.kind == word::ShapeKind::StraightConnector ||
                         shape.kind == word::ShapeKind::ElbowConnector ||
                         shape.kind == word::ShapeKind::CurvedConnector;
  // Connectors enclose no area. The fill is dropped before the opacity check further down, which
  // tests shape.fill, so no fill opacity is recorded for a connector either.
  if (connector) shape.fill.reset();
  if (const XmlElement* effects = props ? props->child("a:effectLst") : nullptr)
    shape.effects = word::Boxed<word::ShapeEffects>::make(read_effect_list(*effects));
  word::ShapeExtra extra;
  if (line) {
    if (std::optional<word::LineDash> dash = line_dash_of(*line)) extra.dash = std::move(*dash);
    // An end has an arrow when its element carries a type other than "none"; an element without a
    // type counts as no arrow. The head end is the start of the line and the tail end is its
    // finish.
    auto arrow = [&](std::string_view end) {
      const XmlElement* e = line->child(end);
      const std::optional<std::string_view> type = e ? e->attr("type") : std::nullopt;
      return type && *type != "none";
    };
    extra.arrow_start = arrow("a:headEnd");
    extra.arrow_end = arrow("a:tailEnd");
  }
  if (preset == "roundRect" && geometry) {
    if (std::optional<int64_t> adj = avlst_guide_value(*geometry, "adj"))
      extra.corner = static_cast<float>(std::clamp<int64_t>(*adj, 0, 50000));
  }
  const XmlElement* body = wsp->child("wps:bodyPr");
  if (const XmlElement* warp = body ? body->child("a:prstTxWarp") : nullptr) extra.warp = read_text_warp(*warp);
  // A see-through solid fill keeps its opacity.
  if (shape.fill && props && props->child("a:solidFill")) {
    if (const float alpha = solid_fill_opacity(*props); alpha < 1) extra.fill_alpha = alpha;
  }
  if (!extra.is_empty()) shape.extra = word::Boxed<word::ShapeExtra>::make(std::move(extra));
  if (props) {
    if (std::optional<word::Freeform> freeform = freeform_from_custom_geometry(*props, w, h)) {
      // The outline opacity goes with the freeform, while the fill opacity has been put into
      // extra.fill_alpha above. Without an outline element it is fully opaque.
      freeform->alpha = line ? solid_fill_opacity(*line) : 1.0f;
      shape.freeform = word::SharedBox<word::Freeform>::make(std::move(*freeform));
    }
  }
  if (const XmlElement* non_visual = wsp->child("wps:cNvSpPr")) {
    const std::string_view box = non_visual->attr("txBox").value_or("");
    // The txBox mark makes a text box of whatever preset the shape has. Further down, a plain
    // rectangle with text content becomes one too, while an ellipse, for instance, keeps its kind
    // and merely gains a story.
    if (box == "1" || box == "true") shape.kind = word::ShapeKind::TextBox;
  }
  auto chain_number = [](std::optional<std::string_view> v) -> std::optional<uint32_t> {
    return v ? ascii::parse_unsigned<uint32_t>(trim(*v)) : std::nullopt;
  };
  if (const XmlElement* connector = wsp->child("wps:cNvCnPr")) {
    auto end = [&](std::string_view name) -> std::optional<word::ConnEnd> {
      const XmlElement* e = connector->child(name);
      if (!e) return std::nullopt;
      const std::optional<int64_t> id = parse_xml_int(e->attr("id").value_or(""));
      // Ids start at 1, so an end naming 0, a negative number or nothing readable counts as not
      // connected.
      if (!id || *id <= 0) return std::nullopt;
      word::ConnEnd out;
      out.id = drawing_id(*id);
      out.site = static_cast<uint32_t>(std::clamp<int64_t>(parse_xml_int(e->attr("idx").value_or("0")).value_or(0), 0, 64));
      // Collected for the whole document, so that it stays known which shape ids connectors refer
      // to.
      ctx.connected_ids.insert(out.id);
      return out;
    };
    std::optional<word::ConnEnd> start = end("a:stCxn"), finish = end("a:endCxn");
    if (start || finish) {
      // The extra box may already exist from the dash, arrow, corner, warp or opacity above;
      // making a new one without this check would wipe those.
      if (!shape.extra) shape.extra = word::Boxed<word::ShapeExtra>::make();
      shape.extra->start = start;
      shape.extra->end = finish;
    }
  }
  const XmlElement* txbx = wsp->child("wps:txbx");
  const XmlElement* content = txbx ? txbx->child("w:txbxContent") : nullptr;
  if (content && shape.kind == word::ShapeKind::Rectangle) shape.kind = word::ShapeKind::TextBox;
  // Boxes inside boxes are read for levels 0 to 3. Deeper content is left out, but the shape
  // itself is still returned without a story. Such a shape does not fall into the linked-box
  // branch either, because that branch asks for there to be no content.
  if (content && st.text_box_level < 4) {
    if (uint32_t id = read_text_box_part(ctx, st.text_box_level, *content, rels)) {
      shape.story = id;
      // The first box of a chain is recorded with sequence number 0, together with its story. That
      // is why a linked box below must have a number other than 0.
      if (auto chain = chain_number(txbx->attr("id"))) ctx.text_box_chains.emplace_back(*chain, 0, id);
    }
  } else if (const XmlElement* linked = wsp->child("wps:linkedTxbx"); !content && linked) {
    // A later box of a linked chain: an empty story the chain fills.
    shape.kind = word::ShapeKind::TextBox;
    auto chain = chain_number(linked->attr("id"));
    auto seq = chain_number(linked->attr("seq"));
    if (chain && seq && *seq != 0 && ctx.document.parts.size() < kMaxStoryParts) {
      // The later box gets a story with no blocks, so that it has an id to go into the chain list.
      // Without a chain number, or when the part limit is reached, it remains a text box without a
      // story.
      if (uint32_t id = ctx.document.add_part_id(word::PartKind::textBox, {})) {
        shape.story = id;
        ctx.text_box_chains.emplace_back(*chain, *seq, id);
      }
    }
  }
  // This has to wait until the story is registered, since read_text_box_body looks it up in the
  // document's parts by id.
  if (shape.story) read_text_box_body(ctx, *shape.story, body, wsp->child("wps:style"));
  // Last on purpose: a custom outline overrides the text-box kind set above, while the story stays
  // attached to the shape.
  if (shape.freeform) shape.kind = word::ShapeKind::Freeform;
  return word::InlineObject(std::move(shape));
}

// Where the children of a (nested) group land in the outer group's child
// coordinates: a point p of a child's space goes to offset + scale * p.
struct GroupPlacement {
  float ox = 0, oy = 0;
  float sx = 1, sy = 1;
};

// Nested groups are followed this many levels below the outer one.
constexpr uint32_t kMaxGroupNesting = 8;
constexpr float kMaxDrawingPoints = 14400;

const XmlElement* first_element_child(const XmlElement& e) {
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) return c;
  return nullptr;
}

// The child space of a group or canvas: its chExt when both values are
// above 0, else its extent (at least 1 each way).
std::pair<float, float> child_extent(const XfrmBox& x, float w, float h) {
  // The result is used as a divisor by read_group_children, hence the fallback of at least 1: a
  // group whose extent is 0 by 0 counts as 1 by 1.
  if (x.ch_ext && x.ch_ext->first > 0 && x.ch_ext->second > 0) return *x.ch_ext;
  return {std::max(w, 1.0f), std::max(h, 1.0f)};
}

XmlElement alternate_of(const XmlElement& choice, const XmlElement& fallback);

// Ink drawn among a group's members: the kept markup of its content part
// (with the picture fallback around it, when it has one, and that
// picture's name, shown in its place); none when the part is not ink.
struct ContentPartPieces {
  word::SharedBox<word::Embedded> source;
  std::string media;
};

std::optional<ContentPartPieces> read_group_content_part(DocxReadContext& ctx, const XmlElement& part,
                                                         const XmlElement* alternate, const Rels& rels) {
  const std::optional<word::InlineObject> read = read_content_part(ctx, part, rels);
  const auto* ink = read ? read->as<word::InlineObject::Graphic>() : nullptr;
  // The source is what matters here. Without kept markup the ink could not be written back, so the
  // caller turns to the fallback instead.
  if (!ink || !ink->graphic || !ink->graphic->source) return std::nullopt;
  ContentPartPieces out{ink->graphic->source, {}};
  const XmlElement* choice = alternate ? choose_alternate_content(*alternate) : nullptr;
  const XmlElement* fallback = alternate ? alternate->child("mc:Fallback") : nullptr;
  // The fallback is wrapped around the ink only when the chosen branch is a Choice; otherwise the
  // content part alone remains the kept markup. The same holds when the pair cannot be kept below.
  if (!choice || choice->name != "mc:Choice" || !fallback) return out;
  word::SharedBox<word::Embedded> kept = keep_embedded(ctx, alternate_of(*choice, *fallback), rels, {});
  if (!kept) return out;
  out.source = std::move(kept);
  if (const XmlElement* pic = fallback->child("pic:pic"))
    if (const auto picture = read_picture(ctx, *pic, rels, word::Float{}, 0, 0))
      if (const auto* image = picture->as<word::InlineObject::Image>()) out.media = image->media;
  return out;
}

// An ink drawing: a box showing a picture (or nothing) over the kept
// markup, turned as the content part's own transform says.
word::InlineObject::Graphic ink_graphic(ContentPartPieces pieces, const XmlElement& part, word::Float fl, float w,
                                        float h) {
  if (const XmlElement* xfrm = part.child("w14:xfrm"))
    if (std::optional<word::Rotation> rotation = read_xfrm_rotation(*xfrm)) fl.set_rotation(*rotation);
  word::Graphic g;
  g.kind = word::GraphicKind::Ink;
  g.w = w;
  g.h = h;
  word::GraphicItem::Image box;
  box.media = std::move(pieces.media);
  box.rect = {0, 0, w, h};
  // One image item is added even when no media name is known, so the ink has a box of its full
  // size. read_ink_alternate later replaces this item when the fallback offers a picture.
  g.items.push_back(word::GraphicItem{box});
  g.source = std::move(pieces.source);
  word::InlineObject::Graphic object;
  object.w = w;
  object.h = h;
  object.float_ = std::move(fl);
  object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  return object;
}

void read_group_children(DocxReadContext& ctx, StoryState& st, const XmlElement& container, const Rels& rels,
                         const GroupPlacement& placement, uint32_t nesting, std::vector<word::GroupChild>& out) {
  for (const XmlNode& node : container.children) {
    // Nested groups write into the same list, so the limit holds for the whole flattened group and
    // not for one level of it.
    if (out.size() >= word::GROUP_CHILDREN_MAX) return;
    const XmlElement* c = node.element();
    if (!c) continue;
    std::optional<ContentPartPieces> ink;
    if (c->name == "w14:contentPart") {
      ink = read_group_content_part(ctx, *c, nullptr, rels);
    } else if (c->name == "mc:AlternateContent") {
      const XmlElement* branch = choose_alternate_content(*c);
      const XmlElement* first = branch ? first_element_child(*branch) : nullptr;
      if (first && branch->name == "mc:Choice" && first->name == "w14:contentPart") {
        // Ink that cannot be read shows its fallback instead.
        ink = read_group_content_part(ctx, *first, c, rels);
        const XmlElement* fallback = ink ? nullptr : c->child("mc:Fallback");
        // From here on c is the element that is actually drawn: the content part when its ink was
        // read, otherwise the first element of the fallback, or null when there is none, which
        // skips the node.
        c = ink ? first : fallback ? first_element_child(*fallback) : nullptr;
      } else {
        c = first;
      }
      if (!c) continue;
    }
    const std::string_view name = c->name;
    const bool shape = name == "wps:wsp", picture = name == "pic:pic";
    const bool nested = name == "wpg:wgp" || name == "wpg:grpSp";
    const bool drawn_ink = ink && name == "w14:contentPart";
    // A content part whose ink could not be kept has drawn_ink false and is skipped here, along
    // with elements of other kinds.
    if (!shape && !picture && !nested && !drawn_ink) continue;
    // A content part holds its own transform.
    const XfrmBox x = read_xfrm(drawn_ink ? c : c->child(shape ? "wps:spPr" : picture ? "pic:spPr" : "wpg:grpSpPr"));
    if (nested) {
      if (nesting + 1 > kMaxGroupNesting) continue;
      const auto [ex, ey] = child_extent(x, x.cx, x.cy);
      const float kx = x.cx / ex, ky = x.cy / ey;
      const auto [cox, coy] = x.ch_off.value_or(std::pair{0.0f, 0.0f});
      // The inner child origin is shrunk by the group's scale and taken off its position. With an
      // identity placement, a group at x 100 and 200 wide, with child offset 20 and child width
      // 400, has kx 0.5 and inner.ox 90. A child at 40 lands at 90 + 0.5 * 40 = 110, which is 100
      // plus half of its distance 20 from the child origin.
      GroupPlacement inner;
      inner.ox = placement.ox + placement.sx * (x.x - cox * kx);
      inner.oy = placement.oy + placement.sy * (x.y - coy * ky);
      inner.sx = placement.sx * kx;
      inner.sy = placement.sy * ky;
      // A nested group leaves no object of its own: its members go straight into the outer list,
      // already converted to the outer group's child coordinates.
      read_group_children(ctx, st, *c, rels, inner, nesting + 1, out);
      continue;
    }
    const XmlElement* ink_props = drawn_ink ? c->child("w14:nvContentPartPr") : nullptr;
    const XmlElement* non_visual = drawn_ink ? (ink_props ? ink_props->child("w14:cNvPr") : nullptr)
                                   : shape   ? c->child("wps:cNvPr")
                                             : c->find("pic:cNvPr");
    word::Float fl;
    fl.alt = read_alt_text(non_visual);
    // The text is taken out of the placement here and put on the finished object through
    // set_alt_text, whichever reader made that object.
    fl.alt.text.clear();
    if (non_visual) {
      const std::optional<std::string_view> hidden = non_visual->attr("hidden");
      // Presence of the attribute is enough to hide the object unless its value is one of the
      // three spellings of false.
      fl.hidden = hidden && *hidden != "false" && *hidden != "off" && *hidden != "0";
    }
    // Non-finite products are dealt with before clamping, because comparisons with NaN fail and
    // std::clamp would let it through.
    const float w = std::clamp(word::finite_or(x.cx * placement.sx), 0.0f, kMaxDrawingPoints);
    const float h = std::clamp(word::finite_or(x.cy * placement.sy), 0.0f, kMaxDrawingPoints);
    const std::string alt = read_alt_text(non_visual).text;
    std::optional<word::InlineObject> object;
    if (drawn_ink) object = word::InlineObject(ink_graphic(std::move(*ink), *c, std::move(fl), w, h));
    else if (shape) object = read_wps(ctx, st, *c, rels, std::move(fl), w, h);
    else object = read_picture(ctx, *c, rels, std::move(fl), w, h);
    if (!object) continue;
    // Members keep their ids when they are shapes, so that the ends of connectors, which name
    // shapes by id, can be matched to them.
    if (shape) take_drawing_id(ctx, non_visual, *object);
    object->set_alt_text(alt);
    word::GroupChild child;
    child.x = std::clamp(word::finite_or(placement.ox + placement.sx * x.x), -kMaxDrawingPoints, kMaxDrawingPoints);
    child.y = std::clamp(word::finite_or(placement.oy + placement.sy * x.y), -kMaxDrawingPoints, kMaxDrawingPoints);
    child.obj = std::move(*object);
    out.push_back(std::move(child));
  }
}

std::optional<word::InlineObject> read_group_shape(DocxReadContext& ctx, StoryState& st, const XmlElement& wgp,
                                                   const Rels& rels, word::Float fl, float w, float h) {
  const XmlElement* props = wgp.child("wpg:grpSpPr");
  const XfrmBox x = read_xfrm(props);
  if (props) {
    if (std::optional<word::Rotation> rotation = read_xfrm_rotation(*props)) fl.set_rotation(*rotation);
  }
  word::InlineObject::Group group;
  std::tie(group.ch_w, group.ch_h) = child_extent(x, w, h);
  GroupPlacement placement;
  if (x.ch_off) {
    // Children are stored relative to the group's child origin: with a child offset of 50, a child
    // at 80 is stored at 30. The size of that child space goes into ch_w and ch_h, and no scaling
    // happens at this level.
    placement.ox = -x.ch_off->first;
    placement.oy = -x.ch_off->second;
  }
  read_group_children(ctx, st, wgp, rels, placement, 0, group.children);
  // A group in which no member could be read gives no object rather than an empty frame.
  if (group.children.empty()) return std::nullopt;
  group.w = w;
  group.h = h;
  group.float_ = std::move(fl);
  return word::InlineObject(std::move(group));
}


// The relationship `id` names when it is internal and of `type`.
const Relationship* usable_rel(const Rels& rels, std::optional<std::string_view> id, std::string_view type) {
  if (!id) return nullptr;
  const Relationship* rel = rel_by_id(rels, *id);
  if (!rel || rel->external || !rel_type_matches(rel->rel_type, type)) return nullptr;
  return rel;
}

// The ASCII digits of a part name's last path segment, in order.
std::string name_digits(std::string_view part) {
  auto slash = part.rfind('/');
  if (slash != std::string_view::npos) part.remove_prefix(slash + 1);
  return ascii_digits(part);
}

// A diagram's data part, and the id of its drawing part's relationship in
// `rels` as the data part's dataModelExt names it (when usable).
struct DiagramParts {
  const Relationship* data = nullptr;
  std::shared_ptr<const XmlElement> data_tree;
  const Relationship* drawing_by_ext = nullptr;
};

DiagramParts diagram_parts(DocxReadContext& ctx, const XmlElement& graphic_data, const Rels& rels) {
  DiagramParts out;
  const XmlElement* ids = graphic_data.child("dgm:relIds");
  out.data = ids ? usable_rel(rels, ids->attr("r:dm"), relationship_type_uri("diagramData")) : nullptr;
  if (!out.data) return out;
  out.data_tree = cached_part_tree(ctx, out.data->target);
  const XmlElement* ext = out.data_tree ? out.data_tree->find("dsp:dataModelExt") : nullptr;
  if (ext) {
    // The id stands in the data part but is looked up in the relationships of the part that holds
    // the drawing, which are the ones passed in.
    out.drawing_by_ext = usable_rel(rels, ext->attr("relId"), docx_detail::extension_relationship_type("diagramDrawing"));
  }
  return out;
}

// The drawing part of a diagram: the one its data part names, else the
// one whose file name carries the data part's digits.
const Relationship* diagram_drawing_rel(const DiagramParts& parts, const Rels& rels) {
  if (parts.drawing_by_ext) return parts.drawing_by_ext;
  if (!parts.data) return nullptr;
  // This is a match by naming habit: "word/diagrams/data2.xml" gives "2" and so finds
  // "word/diagrams/drawing2.xml". A data part whose name has no digits gives up here, as it would
  // match a drawing part that has none either.
  const std::string digits = name_digits(parts.data->target);
  if (digits.empty()) return nullptr;
  const std::string_view drawing_type = docx_detail::extension_relationship_type("diagramDrawing");
  for (const Relationship& r : rels) {
    if (!r.external && rel_type_matches(r.rel_type, drawing_type) && name_digits(r.target) == digits) return &r;
  }
  return nullptr;
}

uint64_t items_cost(const std::vector<word::GraphicItem>& items) {
  uint64_t cost = 0;
  for (const word::GraphicItem& item : items) {
    cost += 1;
    // A path is charged for its segments as well, so one item with 40 segments costs 41. Otherwise
    // a few very long paths would hardly touch the budget.
    if (const auto* path = std::get_if<word::GraphicItem::Path>(&item.v)) cost += path->segs.size();
  }
  return cost;
}

// A chart or SmartArt diagram: drawn from its part while the document's
// item budget lasts, editable when the part is one this system writes, and
// otherwise kept as read so the writer can put it back.
word::InlineObject read_chart_or_diagram(DocxReadContext& ctx, const XmlElement& graphic, const XmlElement& graphic_data,
                                         const Rels& rels, word::GraphicKind kind, word::Float fl, std::string alt,
                                         float w, float h) {
  const bool chart = kind == word::GraphicKind::Chart;
  DiagramParts diagram;
  std::vector<std::string> extra_ids;
  if (!chart) {
    diagram = diagram_parts(ctx, graphic_data, rels);
    // The markup of the diagram does not name its drawing part; only the data part does. Passing
    // the id separately has that part kept along with the ones the markup refers to.
    if (diagram.drawing_by_ext) extra_ids.push_back(diagram.drawing_by_ext->id);
  }
  word::SharedBox<word::Embedded> source = keep_embedded(ctx, graphic, rels, extra_ids);

  const Relationship* target = nullptr;
  if (chart) {
    const XmlElement* c = graphic_data.child("c:chart");
    target = c ? usable_rel(rels, c->attr("r:id"), relationship_type_uri("chart")) : nullptr;
  } else {
    target = diagram_drawing_rel(diagram, rels);
  }

  word::InlineObject::Graphic object;
  object.w = w;
  object.h = h;
  object.alt = std::move(alt);
  object.float_ = std::move(fl);
  // With no part to draw from, the object still takes its place at the right size, with no items
  // and just the kept markup.
  if (!target) {
    word::Graphic g;
    g.kind = kind;
    g.w = w;
    g.h = h;
    g.source = std::move(source);
    object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
    return word::InlineObject(std::move(object));
  }

  // The size belongs to the key because the items are laid out for one width and height; the same
  // chart at another size is drawn anew.
  auto key = std::make_tuple(target->target, static_cast<uint8_t>(kind), w, h);
  if (auto it = ctx.graphic_cache.find(key); it != ctx.graphic_cache.end()) {
    // Just the graphic is shared. The alternative text and the placement set above belong to this
    // occurrence, and nothing is charged to the budget.
    object.graphic = it->second;
    return word::InlineObject(std::move(object));
  }

  word::Graphic g;
  g.kind = kind;
  g.w = w;
  g.h = h;
  const std::span<const word::Rgb> theme = ctx.elements.theme_colors;
  std::shared_ptr<const XmlElement> part;
  // Once the budget is used up, further charts and diagrams are neither parsed nor drawn here and
  // go out with no items and their kept markup.
  if (ctx.graphic_budget > 0) {
    part = cached_part_tree(ctx, target->target);
    if (part && chart) {
      g.items = draw_chart_part(*part, theme, w, h);
    } else if (part) {
      const Rels drawing_rels = ctx.package.relationships(target->target);
      // Picture ids inside a diagram belong to the drawing part's own relationships, not to those
      // of the document part. The lookup holds drawing_rels by reference, so it must not be used
      // beyond this block.
      DiagramPictureLookup pictures = [&](std::string_view id) { return import_media(ctx, id, drawing_rels); };
      g.items = diagram_items_from_drawing(*part, theme, pictures, w, h);
    }
    const uint64_t cost = items_cost(g.items);
    // The cost is known only after drawing, so the drawing that overruns the budget is still kept:
    // with 10 left and a cost of 25 the items stay and the budget becomes 0, not a wrapped-round
    // huge number.
    ctx.graphic_budget = cost >= ctx.graphic_budget ? 0 : ctx.graphic_budget - cost;
  }
  bool editable = false;
  // Items exist only when the part was parsed, so testing them also guarantees that part is not
  // null where it is dereferenced below.
  if (!g.items.empty()) {
    if (chart) {
      if (std::optional<word::ChartSpec> spec = read_chart_xml(*part)) {
        g.chart = word::SharedBox<word::ChartSpec>::make(std::move(*spec));
        editable = true;
      }
    } else if (diagram.data_tree) {
      // The editable form of a diagram comes from its data part, while the items above came from
      // the drawing part; both have to be readable for it to count as editable.
      if (std::optional<word::SmartArtSpec> spec = read_smartart_data_model(*diagram.data_tree)) {
        g.smart_art = word::SharedBox<word::SmartArtSpec>::make(std::move(*spec));
        editable = true;
      }
    }
  }
  if (!editable) g.source = std::move(source);
  object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  ctx.graphic_cache.insert_or_assign(std::move(key), object.graphic);
  return word::InlineObject(std::move(object));
}

}  // namespace

namespace {

// The kept markup of `element` when the "r:id" of `ref` names a custom XML
// part of InkML content; none otherwise.
word::SharedBox<word::Embedded> keep_ink(DocxReadContext& ctx, const XmlElement* ref, const XmlElement& element,
                                         const Rels& rels) {
  const Relationship* rel = ref ? usable_rel(rels, ref->attr("r:id"), relationship_type_uri("customXml")) : nullptr;
  if (!rel) return {};
  if (!ctx.content_types) ctx.content_types = read_content_types(ctx.package);
  // The customXml relationship type covers other data as well, so the content type is what tells
  // ink from the rest.
  if (ctx.content_types->lookup(rel->target) != std::optional<std::string_view>("application/inkml+xml")) return {};
  return keep_embedded(ctx, element, rels, {});
}

// An ink drawing: a picture box over the kept markup of its InkML part.
std::optional<word::InlineObject> read_ink(DocxReadContext& ctx, const XmlElement& graphic, const XmlElement& data,
                                           const Rels& rels, word::Float fl, std::string alt, float w, float h) {
  const XmlElement* content = data.child("w14:contentPart");
  word::SharedBox<word::Embedded> source = keep_ink(ctx, content, graphic, rels);
  if (!source) return std::nullopt;
  // The content part cannot be null at this point, since keep_ink gives nothing without it. The
  // media name is empty: a picture, if there is one, is added by read_ink_alternate.
  word::InlineObject::Graphic object = ink_graphic({std::move(source), {}}, *content, std::move(fl), w, h);
  object.alt = std::move(alt);
  return word::InlineObject(std::move(object));
}

// The effect distances of a rotated object less what its rotated box
// already sticks out, never below 0 or above 1584 points.
void fit_effect_to_rotation(word::InlineObject& object, float w, float h) {
  word::Float* fl = object.float_anchor();
  if (!fl) return;
  const auto [dx, dy] = fl->rotated_extent(w, h);
  const std::array<float, 4> grow = {dx, dy, dx, dy};
  for (std::size_t i = 0; i < 4; ++i) {
    float& d = fl->effect[i];
    // A turned object already reaches beyond its unrotated box, and that part must not be counted
    // twice. An effect distance of 10 on the left with dx 4 becomes 6, and one of 3 becomes 0. The
    // order of the sides is left, top, right, bottom, as read_drawing fills them.
    if (d != 0) d = std::min(std::max(0.0f, d - grow[i]), 1584.0f);
  }
}

std::optional<word::InlineObject> read_drawing_content(DocxReadContext& ctx, StoryState& st, const XmlElement& data,
                                                       const XmlElement* doc_pr, const Rels& rels, word::Float fl,
                                                       float w, float h) {
  // The search for a blip goes below the direct children, so groups and canvases have to be ruled
  // out first: a picture among their members would otherwise turn the whole group into that one
  // picture.
  if (data.child("wpc:wpc") == nullptr && data.child("wpg:wgp") == nullptr && data.find("a:blip"))
    return read_picture(ctx, data, rels, std::move(fl), w, h);
  if (const XmlElement* wsp = data.child("wps:wsp")) {
    std::optional<word::InlineObject> shape = read_wps(ctx, st, *wsp, rels, std::move(fl), w, h);
    if (shape) take_drawing_id(ctx, doc_pr, *shape);
    if (auto* s = shape ? shape->as<word::InlineObject::Shape>() : nullptr; s && s->freeform && doc_pr) {
      // An ink stroke saved as a shape keeps its tool and order in its name.
      const std::string_view name = doc_pr->attr("name").value_or("");
      // Only a name recognised as an ink stroke changes the freeform; for other shapes the tool
      // and the order stay unset.
      if (std::optional<word::InkTool> tool = ink_tool_from_drawing_name(name)) {
        word::Freeform& freeform = s->freeform.make_mut();
        freeform.ink = tool;
        freeform.order = ink_index_from_drawing_name(name);
      }
    }
    return shape;
  }
  if (const XmlElement* wgp = data.child("wpg:wgp")) return read_group_shape(ctx, st, *wgp, rels, std::move(fl), w, h);
  if (const XmlElement* wpc = data.child("wpc:wpc")) {
    word::InlineObject::Group canvas;
    canvas.w = w;
    canvas.h = h;
    canvas.ch_w = std::max(w, 1.0f);
    canvas.ch_h = std::max(h, 1.0f);
    if (const XmlElement* ext = wpc->child("wpc:extLst")) {
      for (const XmlNode& n : ext->children) {
        const XmlElement* e = n.element();
        if (!e || e->name != "a:ext" || e->attr("uri") != std::optional<std::string_view>("urn:pennavelo:canvas-xfrm"))
          continue;
        // A canvas has no transform of its own in this markup, so its rotation is taken from an
        // extension element. The first extension with the matching uri decides, whether or not a
        // rotation can be read from it.
        if (std::optional<word::Rotation> rotation = read_xfrm_rotation(*e)) fl.set_rotation(*rotation);
        break;
      }
    }
    // Only a solid fill with a literal RGB value is taken for the canvas background and border;
    // other fills and theme colours leave the field empty.
    auto solid = [](const XmlElement* parent) -> std::optional<word::Rgb> {
      const XmlElement* fill = parent ? parent->child("a:solidFill") : nullptr;
      const XmlElement* rgb = fill ? fill->child("a:srgbClr") : nullptr;
      const std::optional<std::string_view> val = rgb ? rgb->attr("val") : std::nullopt;
      return val ? word::Rgb::parse_hex(*val) : std::nullopt;
    };
    word::CanvasStyle style;
    style.fill = solid(wpc->child("wpc:bg"));
    const XmlElement* whole = wpc->child("wpc:whole");
    if (const XmlElement* line = whole ? whole->child("a:ln") : nullptr) {
      style.stroke = solid(line);
      style.stroke_width = std::clamp(emu_points(line->attr("w")), 0.0f, 100.0f);
    }
    canvas.float_ = std::move(fl);
    canvas.canvas = style;
    // The child space of the canvas equals its size in points, so its members are read with the
    // identity placement, without offset or scale.
    read_group_children(ctx, st, *wpc, rels, GroupPlacement{}, 0, canvas.children);
    return word::InlineObject(std::move(canvas));
  }
  return std::nullopt;
}

}  // namespace

std::optional<word::InlineObject> read_drawing(DocxReadContext& ctx, StoryState& st, const XmlElement& drawing,
                                               const Rels& rels, uint32_t depth) {
  (void)depth;
  const XmlElement* holder = drawing.child("wp:inline");
  bool anchored = false;
  if (!holder) {
    holder = drawing.child("wp:anchor");
    anchored = holder != nullptr;
  }
  if (!holder) return std::nullopt;
  const XmlElement* extent = holder->child("wp:extent");
  float w = extent ? std::clamp(emu_points(extent->attr("cx")), 0.0f, 14400.0f) : 0;
  float h = extent ? std::clamp(emu_points(extent->attr("cy")), 0.0f, 14400.0f) : 0;
  word::Float fl = anchored ? read_anchor_float(*holder) : word::Float{};
  const XmlElement* doc_pr = holder->child("wp:docPr");
  // This comes after fl has been made, because the placement of an anchored drawing is assigned as
  // a whole and would overwrite these fields.
  fl.alt = read_alt_text(doc_pr);
  if (doc_pr) {
    // Raised as soon as the id is seen, for pictures and graphics too; take_drawing_id stores the
    // number itself later, for shapes.
    if (auto id = parse_xml_int(doc_pr->attr("id").value_or("")); id && *id > 0) ctx.drawing_ids = true;
    const std::optional<std::string_view> hidden = doc_pr->attr("hidden");
    fl.hidden = hidden && *hidden != "false" && *hidden != "off" && *hidden != "0";
  }
  if (const XmlElement* effect = holder->child("wp:effectExtent")) {
    const std::array<std::string_view, 4> sides = {"l", "t", "r", "b"};
    for (std::size_t i = 0; i < 4; ++i) fl.effect[i] = std::clamp(emu_points(effect->attr(sides[i])), -1584.0f, 1584.0f);
  }
  const XmlElement* graphic = holder->child("a:graphic");
  const XmlElement* data = graphic ? graphic->child("a:graphicData") : nullptr;
  if (!data) return std::nullopt;
  const std::string_view uri = data->attr("uri").value_or("");
  // The uri decides between the ink, chart and diagram readers. Other content is told apart by its
  // elements in read_drawing_content.
  if (uri == namespace_for_prefix("wpi")) {
    std::string alt = fl.alt.text;
    // Graphic objects have an alternative text of their own, so it is moved there and cleared in
    // the placement instead of being held twice. The chart branch below does the same.
    fl.alt.text.clear();
    std::optional<word::InlineObject> ink = read_ink(ctx, *graphic, *data, rels, std::move(fl), std::move(alt), w, h);
    if (ink) fit_effect_to_rotation(*ink, w, h);
    return ink;
  }
  if (uri.ends_with("/chart") || uri.ends_with("/diagram")) {
    const auto kind = uri.ends_with("/chart") ? word::GraphicKind::Chart : word::GraphicKind::Diagram;
    std::string alt = fl.alt.text;
    fl.alt.text.clear();
    return read_chart_or_diagram(ctx, *graphic, *data, rels, kind, std::move(fl), std::move(alt), w, h);
  }
  std::optional<word::InlineObject> object = read_drawing_content(ctx, st, *data, doc_pr, rels, std::move(fl), w, h);
  if (object) fit_effect_to_rotation(*object, w, h);
  return object;
}

namespace {

// The first a:graphicData below an element whose uri is `uri`.
bool holds_graphic_data(const XmlElement& e, std::string_view uri, std::size_t depth = 0) {
  if (depth > kMaxContentDepth) return false;
  for (const XmlNode& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    // A graphic data element settles the matter for this list of children, match or not; its own
    // contents and later siblings are not searched.
    if (c->name == "a:graphicData") return c->attr("uri").value_or("") == uri;
    if (holds_graphic_data(*c, uri, depth + 1)) return true;
  }
  return false;
}

// An mc:AlternateContent without attributes holding copies of a choice
// and the fallback, as the writer puts it back.
XmlElement alternate_of(const XmlElement& choice, const XmlElement& fallback) {
  // The new element declares no namespaces. It is meant for keep_embedded, which adds those the
  // copied branches need.
  XmlElement out;
  out.name = "mc:AlternateContent";
  out.children.push_back(XmlNode{choice});
  out.children.push_back(XmlNode{fallback});
  return out;
}

std::optional<word::InlineObject> read_ink_alternate(DocxReadContext& ctx, StoryState& st, const XmlElement& alt,
                                                     const Rels& rels, uint32_t depth) {
  const XmlElement* choice = choose_alternate_content(alt);
  if (!choice || choice->name != "mc:Choice") return std::nullopt;
  const XmlElement* drawing = choice->child("w:drawing");
  if (!drawing || !holds_graphic_data(*drawing, namespace_for_prefix("wpi"))) return std::nullopt;
  const XmlElement* fallback = alt.child("mc:Fallback");
  std::optional<word::InlineObject> picture;
  // The fallback is read before the ink so that its picture is at hand in both cases below: as the
  // result when the ink cannot be read, and as the image shown for the ink when it can.
  if (const XmlElement* pict = fallback ? fallback->child("w:pict") : nullptr) {
    std::vector<word::InlineObject> objects = read_vml_pict(ctx, st, *pict, rels, depth + 1);
    if (!objects.empty()) picture = std::move(objects.front());
  }
  std::optional<word::InlineObject> object = read_drawing(ctx, st, *drawing, rels, depth + 1);
  if (!object) return picture;
  auto* ink = object->as<word::InlineObject::Graphic>();
  if (!ink || !ink->graphic) return object;
  word::Graphic& g = ink->graphic.make_mut();
  if (const auto* image = picture ? picture->as<word::InlineObject::Image>() : nullptr) {
    word::GraphicItem::Image item;
    item.media = image->media;
    item.rect = {0, 0, g.w, g.h};
    // This replaces the single box made by ink_graphic, which has no picture name yet, with the
    // fallback picture stretched over the same area.
    g.items.assign(1, word::GraphicItem{item});
  }
  if (fallback) {
    // The source now holds both branches, so the fallback is written back together with the ink.
    // If the pair cannot be kept, the markup of the drawing alone stays as the source.
    if (word::SharedBox<word::Embedded> kept = keep_embedded(ctx, alternate_of(*choice, *fallback), rels, {}))
      g.source = std::move(kept);
  }
  return object;
}

// A chart of the newer chart family: not drawn, shown as the picture of
// its fallback, kept whole.
std::optional<word::InlineObject> read_chartex_alternate(DocxReadContext& ctx, StoryState& st, const XmlElement& alt,
                                                         const Rels& rels, uint32_t depth) {
  const XmlElement* choice = nullptr;
  // The Choice is picked by what it contains and not by choose_alternate_content, so it is found
  // whichever namespaces it requires.
  for (const XmlNode& n : alt.children) {
    const XmlElement* c = n.element();
    if (!c || c->name != "mc:Choice") continue;
    const XmlElement* drawing = c->child("w:drawing");
    if (drawing && holds_graphic_data(*drawing, namespace_for_prefix("cx"))) {
      choice = c;
      break;
    }
  }
  if (!choice) return std::nullopt;
  const std::string_view requires_ = trim(choice->attr("Requires").value_or(""));
  if (requires_.empty()) return std::nullopt;
  // Walks the blank-separated prefixes of the Requires list. In "cx1 ?" the first piece is "cx1"
  // and the second is "?", which makes the function give up; a list that ends without one passes.
  for (std::size_t at = 0; at < requires_.size();) {
    const std::size_t end = std::min(requires_.find_first_of(" \t\r\n", at), requires_.size());
    if (requires_.substr(at, end - at) == "?") return std::nullopt;
    at = requires_.find_first_not_of(" \t\r\n", end);
    if (at == std::string_view::npos) break;
  }
  const XmlElement* fallback = alt.child("mc:Fallback");
  if (!fallback) return std::nullopt;
  word::SharedBox<word::Embedded> kept = keep_embedded(ctx, alternate_of(*choice, *fallback), rels, {});
  // Without kept markup the chart would be lost on writing, so nothing is returned and the caller
  // reads the alternate content by its usual branch.
  if (!kept) return std::nullopt;
  const XmlElement* drawing = fallback->child("w:drawing");
  std::optional<word::InlineObject> read = drawing ? read_drawing(ctx, st, *drawing, rels, depth + 1) : std::nullopt;
  const auto* image = read ? read->as<word::InlineObject::Image>() : nullptr;
  // The size, placement and alternative text of the result all come from the fallback, so anything
  // but a picture there is of no use.
  if (!image) return std::nullopt;
  word::Graphic g;
  g.kind = word::GraphicKind::Chart;
  g.w = image->w;
  g.h = image->h;
  word::GraphicItem::Image item;
  item.media = image->media;
  item.rect = {0, 0, image->w, image->h};
  g.items.push_back(word::GraphicItem{item});
  g.source = std::move(kept);
  word::InlineObject::Graphic object;
  object.w = image->w;
  object.h = image->h;
  object.alt = image->alt;
  object.float_ = image->float_;
  object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  return word::InlineObject(std::move(object));
}

}  // namespace

std::optional<word::InlineObject> read_ole_object(DocxReadContext& ctx, StoryState& st, const XmlElement& object,
                                                  const Rels& rels, uint32_t depth) {
  std::optional<word::InlineObject> shown;
  // The w:object is handed over as if it were a w:pict, since its shapes and shape types are
  // direct children. Only the first object read stands for it, and the DrawingML child is tried
  // when the VML yields nothing.
  if (std::vector<word::InlineObject> vml = read_vml_pict(ctx, st, object, rels, depth); !vml.empty()) {
    shown = std::move(vml.front());
  } else if (const XmlElement* drawing = object.child("w:drawing")) {
    shown = read_drawing(ctx, st, *drawing, rels, depth + 1);
  }
  if (!shown) return std::nullopt;
  if (auto* image = shown->as<word::InlineObject::Image>()) image->ole = keep_embedded(ctx, object, rels, {});
  return shown;
}

std::optional<word::InlineObject> read_content_part(DocxReadContext& ctx, const XmlElement& part, const Rels& rels) {
  // The content part serves both as the element carrying the relationship id and as the markup to
  // keep.
  word::SharedBox<word::Embedded> kept = keep_ink(ctx, &part, part, rels);
  if (!kept) return std::nullopt;
  word::Graphic g;
  g.kind = word::GraphicKind::Ink;
  g.source = std::move(kept);
  word::InlineObject::Graphic object;
  object.graphic = word::SharedBox<word::Graphic>::make(std::move(g));
  return word::InlineObject(std::move(object));
}

std::optional<word::InlineObject> read_inline_alternate(DocxReadContext& ctx, StoryState& st, const XmlElement& alt,
                                                        const Rels& rels, uint32_t depth) {
  // The readers below pass a larger depth on to further ones, so room for two more levels is asked
  // for: at the limit of 256 a depth of 254 is accepted and 255 is not.
  if (depth + 2 > kMaxContentDepth) return std::nullopt;
  if (auto ink = read_ink_alternate(ctx, st, alt, rels, depth)) return ink;
  return read_chartex_alternate(ctx, st, alt, rels, depth);
}

namespace {

constexpr std::size_t kMaxVmlObjects = 1000;
constexpr uint32_t kMaxVmlGroupLevel = 7;

// A length of a VML style (points without a unit), 0 when missing or bad.
float vml_length(std::string_view style, std::string_view name) {
  auto v = css_property(style, name);
  if (!v) return 0;
  auto f = parse_xml_float(*v, 1.0f);
  return f && std::isfinite(*f) ? *f : 0;
}

// A missing attribute does not count as false, which is why VML shapes without "stroked" or
// "filled" are outlined and filled.
bool vml_false(std::optional<std::string_view> v) { return v && (*v == "false" || *v == "f" || *v == "0"); }

// Two lengths separated by a comma ("0,0" when missing).
std::pair<float, float> vml_point_attr(const XmlElement& e, std::string_view name) {
  const std::string_view text = e.attr(name).value_or("0,0");
  const std::size_t comma = text.find(',');
  auto part = [](std::string_view t) {
    auto f = parse_xml_float(trim(t), 1.0f);
    return f && std::isfinite(*f) ? std::clamp(*f, -kMaxDrawingPoints, kMaxDrawingPoints) : 0.0f;
  };
  // Text without a comma is taken as the first value, with 0 as the second.
  return {part(text.substr(0, comma)), comma == std::string_view::npos ? 0.0f : part(text.substr(comma + 1))};
}

std::string_view local_name_of(const XmlElement& e) {
  const std::size_t colon = e.name.rfind(':');
  return colon == std::string::npos ? std::string_view(e.name) : std::string_view(e.name).substr(colon + 1);
}

struct VmlScale {
  float sx = 1, sy = 1;
};

// The order is fixed by the lookup in read_vml_wordart, which takes the entry at type number minus
// 136: number 136 is textPlain and 144, at index 8, is textArchUp. The 40 entries cover the
// numbers 136 to 175.
constexpr std::array<std::string_view, 40> kWarpPresets = {
    "textPlain", "textStop", "textTriangle", "textTriangleInverted", "textChevron", "textChevronInverted",
    "textRingInside", "textRingOutside", "textArchUp", "textArchDown", "textCircle", "textButton",
    "textArchUpPour", "textArchDownPour", "textCirclePour", "textButtonPour", "textCurveUp", "textCurveDown",
    "textCascadeUp", "textCascadeDown", "textWave1", "textWave2", "textDoubleWave1", "textWave4", "textInflate",
    "textDeflate", "textInflateBottom", "textDeflateBottom", "textInflateTop", "textDeflateTop",
    "textDeflateInflate", "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft", "textFadeUp",
    "textFadeDown", "textSlantUp", "textSlantDown", "textCanUp", "textCanDown"};

// VML WordArt: its text in a text-box story of its own, the warp from its
// shape type number (136..175).
std::optional<word::InlineObject> read_vml_wordart(DocxReadContext& ctx, StoryState& st, const XmlElement& e,
                                                   const XmlElement* type, std::string_view type_ref,
                                                   const word::Float& fl, float w, float h, float stroke_width) {
  const XmlElement* path = e.child("v:textpath");
  // Returning nothing here tells read_vml_shape that this is no WordArt, and it goes on to treat
  // the element as an ordinary shape.
  if (!path || vml_false(path->attr("on"))) return std::nullopt;
  const std::optional<std::string_view> string = path->attr("string");
  if (!string) return std::nullopt;
  const std::string text = first_chars(*string, 200);
  if (trim(text).empty() || st.text_box_level >= 4 || ctx.document.parts.size() >= kMaxStoryParts) return std::nullopt;
  word::CharProps props;
  if (auto family = css_property(path->attr("style").value_or(""), "font-family")) {
    std::string_view f = trim(*family);
    while (!f.empty() && (f.front() == '"' || f.front() == '\'')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == '"' || f.back() == '\'')) f.remove_suffix(1);
    // Trimmed again once the quotes are gone, as blanks may stand inside them; a name that ends up
    // empty leaves the font unset.
    f = trim(f);
    if (!f.empty()) props.font = first_chars(f, 100);
  }
  // The type size follows from the height of the shape: 40 points high gives 30. Very low shapes
  // get 8 and very high ones 200.
  props.size = std::clamp(0.75f * h, 8.0f, 200.0f);
  std::optional<std::string_view> fill = e.attr("fillcolor");
  if (!fill && type) fill = type->attr("fillcolor");
  if (fill) {
    // The fill of the shape colours the letters. The box made below is given no fill from it,
    // since that would paint the area behind them.
    if (std::optional<word::Rgb> c = parse_vml_colour(*fill)) props.color = word::Color::of(*c);
  }
  word::BlockList blocks;
  blocks.push_back(word::Block::shared(word::Paragraph::from_text(text, props)));
  const uint32_t id = ctx.document.add_part_id(word::PartKind::textBox, std::move(blocks));
  if (!id) return std::nullopt;
  // The word fills its shape: no margins, centred top to bottom.
  word::TextBody& body = ctx.document.parts[id].body;
  body.inset = std::array<int64_t, 4>{0, 0, 0, 0};
  body.anchor = word::TextAnchor::center;
  word::InlineObject::Shape shape;
  shape.kind = word::ShapeKind::TextBox;
  shape.w = w;
  shape.h = h;
  shape.stroke_width = stroke_width;
  shape.float_ = fl;
  shape.story = id;
  if (std::optional<uint32_t> number = vml_shape_type_number(e, type, type_ref); number && *number >= 136 && *number <= 175) {
    word::ShapeExtra extra;
    extra.warp = word::TextWarp::from_preset(kWarpPresets[*number - 136]);
    if (!extra.is_empty()) shape.extra = word::Boxed<word::ShapeExtra>::make(std::move(extra));
  }
  return word::InlineObject(std::move(shape));
}

// How a VML text box's story sits in its shape: the insets of its
// v:textbox (a bare number is EMU; "o:insetmode" auto ignores them), its
// growing with the text, and the shape's vertical anchor.
static void read_vml_text_box_body(DocxReadContext& ctx, uint32_t story, const XmlElement& textbox,
                                   std::string_view style) {
  auto part = ctx.document.parts.find(story);
  if (part == ctx.document.parts.end()) return;
  word::TextBody& body = part->second.body;
  static constexpr std::array<int64_t, 4> kDefaults = {91440, 45720, 91440, 45720};
  std::array<int64_t, 4> inset = kDefaults;
  const std::optional<std::string_view> text = textbox.attr("inset");
  if (text && docx_detail::ascii_lowered(textbox.attr("o:insetmode").value_or("")) != "auto") {
    std::string_view rest = *text;
    for (std::size_t i = 0; i < 4 && !rest.empty(); ++i) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const std::optional<float> points = parse_xml_float(piece, 12700.0f);
      // A piece that cannot be read leaves the default of its side, and the loop goes on with the
      // next side; pieces after the fourth are ignored.
      if (!points || !std::isfinite(*points)) continue;
      // Rounds to the nearest EMU. This matters for the comparison with the defaults: 7.2 in
      // single precision is slightly less than 7.2, and cutting off the fraction would give 91439
      // instead of 91440. Negative insets become 0.
      const double emu = std::floor(double(std::max(*points, 0.0f)) * 12700.0 + 0.5);
      inset[i] = std::min<int64_t>(int64_t(emu), 20116800);
    }
  }
  if (inset == kDefaults) body.inset.reset();
  else body.inset = inset;
  const std::optional<std::string_view> fit = css_property(textbox.attr("style").value_or(""), "mso-fit-shape-to-text");
  body.auto_fit = fit && (docx_detail::ascii_lowered(*fit) == "true" || docx_detail::ascii_lowered(*fit) == "t");
  if (const std::optional<std::string_view> anchor = css_property(style, "v-text-anchor")) {
    // Only the first six letters are compared, so that combined values such as "middle-center"
    // count as centred too.
    if (anchor->size() >= 6 && anchor->substr(0, 6) == "middle") body.anchor = word::TextAnchor::center;
    else if (anchor->size() >= 6 && anchor->substr(0, 6) == "bottom") body.anchor = word::TextAnchor::bottom;
    else body.anchor = word::TextAnchor::top;
  }
}

std::optional<word::InlineObject> read_vml_shape(DocxReadContext& ctx, StoryState& st, const XmlElement& container,
                                                 const XmlElement& e, const Rels& rels,
                                                 std::optional<VmlScale> group) {
  const std::string_view style = e.attr("style").value_or("");
  const VmlScale scale = group.value_or(VmlScale{});
  word::Float fl;
  // Inside a group the position comes from read_vml_group_members, which reads left and top
  // itself, so only visibility and rotation are taken from the style here. A shape outside a group
  // gets its full placement from float_from_vml_style.
  if (group) {
    const std::optional<std::string_view> visibility = css_property(style, "visibility");
    if (visibility && visibility->size() == 6) {
      std::string lower(*visibility);
      for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      fl.hidden = lower == "hidden";
    }
    fl.set_rotation(rotation_from_vml_style(style));
  } else {
    fl = float_from_vml_style(e, style, false);
  }
  // The length is limited both before and after scaling, because a large group scale could carry
  // an acceptable length past the limit again.
  float w = std::min(std::clamp(vml_length(style, "width"), 0.0f, kMaxDrawingPoints) * scale.sx, kMaxDrawingPoints);
  float h = std::min(std::clamp(vml_length(style, "height"), 0.0f, kMaxDrawingPoints) * scale.sy, kMaxDrawingPoints);
  w = word::finite_or(w);
  h = word::finite_or(h);

  // Image data makes the element a picture whatever its own kind is. If the picture cannot be
  // imported, the result is nothing and not an empty shape.
  if (const XmlElement* data = e.find("v:imagedata")) {
    auto id = data->attr("r:id");
    if (!id) id = data->attr("r:pict");
    if (!id) return std::nullopt;
    auto media = import_media(ctx, *id, rels);
    if (!media) return std::nullopt;
    word::InlineObject::Image image;
    image.media = *media;
    image.w = w;
    image.h = h;
    image.alt = std::string(e.attr("alt").value_or(data->attr("o:title").value_or("")));
    image.float_ = std::move(fl);
    return word::InlineObject(std::move(image));
  }

  std::string_view type_ref = e.attr("type").value_or("");
  while (type_ref.starts_with('#')) type_ref.remove_prefix(1);
  const XmlElement* type = nullptr;
  for (const XmlNode& n : container.children) {
    const XmlElement* c = n.element();
    // The shape names its type as "#id", and types are looked up among the direct children of the
    // container, not inside groups. The first match supplies the attributes that the shape lacks.
    if (c && c->name == "v:shapetype" && c->attr("id") == std::optional(type_ref)) {
      type = c;
      break;
    }
  }
  auto attr = [&](std::string_view name) -> std::optional<std::string_view> {
    if (auto v = e.attr(name)) return v;
    return type ? type->attr(name) : std::nullopt;
  };
  word::InlineObject::Shape shape;
  shape.w = w;
  shape.h = h;
  if (!vml_false(attr("stroked"))) {
    const std::optional<std::string_view> color = attr("strokecolor");
    // Without a colour the outline is black, but a colour that cannot be parsed means no outline.
    // The fill below follows the same rule with white.
    shape.stroke = color ? parse_vml_colour(*color) : std::optional(word::Rgb(0, 0, 0));
  }
  {
    auto weight = attr("strokeweight") ? parse_xml_float(*attr("strokeweight"), 1.0f) : std::nullopt;
    // A missing, unreadable or non-finite weight gives the default of 0.75 points.
    shape.stroke_width = weight && std::isfinite(*weight) ? std::clamp(*weight, 0.0f, 100.0f) : 0.75f;
  }
  if (!vml_false(attr("filled"))) {
    const std::optional<std::string_view> color = attr("fillcolor");
    shape.fill = color ? parse_vml_colour(*color) : std::optional(word::Rgb(0xFF, 0xFF, 0xFF));
  }
  const std::string_view local = local_name_of(e);
  std::optional<word::ShapeKind> kind;
  if (local == "roundrect") kind = word::ShapeKind::RoundedRectangle;
  else if (local == "line") kind = word::ShapeKind::Line;
  else if (local == "rect") kind = word::ShapeKind::Rectangle;
  else if (local == "oval") kind = word::ShapeKind::Ellipse;
  else if (local == "shape") {
    const XmlElement* path = e.child("v:path");
    // A shape with a path of its own is not classified by its type number, as the path and not the
    // type says what it looks like. Its kind stays open, which lets the freeform branch below take
    // it.
    if (!e.attr("path") && !(path && path->attr("v"))) {
      if (auto number = vml_shape_type_number(e, type, type_ref)) kind = shape_kind_from_vml_type(*number);
    }
  }

  if (local == "shape") {
    if (std::optional<word::InlineObject> art = read_vml_wordart(ctx, st, e, type, type_ref, fl, w, h, shape.stroke_width))
      return art;
  }
  // Past the nesting limit the text is ignored and the element goes on as a plain shape.
  if (auto box = find_vml_textbox(e, 0); box && st.text_box_level < 4) {
    if (uint32_t id = read_text_box_part(ctx, st.text_box_level, *box->content, rels)) {
      shape.story = id;
      read_vml_text_box_body(ctx, id, *box->textbox, style);
    }
    // Shapes of unknown kind, rectangles and lines become text boxes once they hold text. Ellipses
    // and rounded rectangles keep their kind, so their outline is not lost.
    const bool boxed = !kind || *kind == word::ShapeKind::Rectangle || *kind == word::ShapeKind::Line ||
                       *kind == word::ShapeKind::StraightConnector || *kind == word::ShapeKind::ElbowConnector ||
                       *kind == word::ShapeKind::CurvedConnector;
    shape.kind = boxed ? word::ShapeKind::TextBox : *kind;
    shape.float_ = std::move(fl);
    return word::InlineObject(std::move(shape));
  }

  if (local == "shape" && !e.child("v:textpath")) {
    if (auto path = e.attr("path")) {
      if (std::optional<VmlFreeform> parsed = freeform_from_vml_path(*path, e.attr("coordsize"), e.attr("coordorigin"), w, h)) {
        std::optional<word::Rgb> fill = parsed->no_fill ? std::nullopt : shape.fill;
        if (const XmlElement* f = e.child("v:fill"); fill && f) {
          if (auto o = f->attr("opacity")) {
            if (auto v = parse_vml_fraction(*o); v && *v <= 0) fill.reset();
          }
        }
        std::optional<word::Rgb> stroke = parsed->no_stroke ? std::nullopt : shape.stroke;
        // With neither fill nor outline there would be nothing to see. The fill may have gone
        // because the path says so or because its opacity is 0 or less.
        if (!fill && !stroke) return std::nullopt;
        float alpha = 1;
        if (const XmlElement* sk = e.child("v:stroke")) {
          if (auto o = sk->attr("opacity")) alpha = parse_vml_fraction(*o).value_or(1.0f);
        }
        parsed->shape.alpha = alpha;
        shape.kind = word::ShapeKind::Freeform;
        shape.fill = fill;
        shape.stroke = stroke;
        shape.freeform = word::SharedBox<word::Freeform>::make(std::move(parsed->shape));
        shape.float_ = std::move(fl);
        return word::InlineObject(std::move(shape));
      }
    }
  }

  if (!kind) return std::nullopt;
  shape.kind = *kind;
  word::ShapeExtra extra;
  if (*kind == word::ShapeKind::Line) {
    if (const XmlElement* sk = e.child("v:stroke")) {
      auto arrow = [&](std::string_view name) {
        auto v = sk->attr(name);
        return v && *v != "none";
      };
      extra.arrow_start = arrow("startarrow");
      extra.arrow_end = arrow("endarrow");
    }
    // A line has no area to fill. Clearing the fill here also means that a line without an outline
    // is dropped by the check below and not kept for its default white fill.
    shape.fill.reset();
  }
  if (local == "line") {
    const auto [fx, fy] = vml_point_attr(e, "from");
    const auto [tx, ty] = vml_point_attr(e, "to");
    // The box starts at the smaller coordinate of each axis, and a line drawn backwards is
    // expressed by a flip. From "100,20" to "40,50" gives x + 40, y + 20, a size of 60 by 30 and a
    // horizontal flip. The offset stays in the units of the group, because read_vml_group_members
    // scales it together with left and top.
    fl.x = std::clamp(fl.x + std::min(fx, tx), -kMaxDrawingPoints, kMaxDrawingPoints);
    fl.y = std::clamp(fl.y + std::min(fy, ty), -kMaxDrawingPoints, kMaxDrawingPoints);
    if (fx > tx) fl.flip_h = !fl.flip_h;
    if (fy > ty) fl.flip_v = !fl.flip_v;
    shape.w = word::finite_or(std::min(scale.sx * std::abs(tx - fx), kMaxDrawingPoints));
    shape.h = word::finite_or(std::min(scale.sy * std::abs(ty - fy), kMaxDrawingPoints));
  }
  if (!shape.stroke && !shape.fill) return std::nullopt;
  if (!extra.is_empty()) shape.extra = word::Boxed<word::ShapeExtra>::make(std::move(extra));
  shape.float_ = std::move(fl);
  return word::InlineObject(std::move(shape));
}

// Takes a coordinate p of a group's members to p * s + d in the child space of the outermost
// group.
struct VmlPlacement {
  float dx = 0, dy = 0, sx = 1, sy = 1;
};

void read_vml_group_members(DocxReadContext& ctx, StoryState& st, const XmlElement& container, const XmlElement& g,
                            const Rels& rels, const VmlPlacement& at, uint32_t level,
                            std::vector<word::GroupChild>& out) {
  for (const XmlNode& n : g.children) {
    // As with DrawingML groups, the members of nested groups join the one list, so the limit
    // counts them together.
    if (out.size() >= word::GROUP_CHILDREN_MAX) return;
    const XmlElement* c = n.element();
    if (!c || !c->name.starts_with("v:") || local_name_of(*c) == "shapetype") continue;
    const std::string_view style = c->attr("style").value_or("");
    const float left = vml_length(style, "left"), top = vml_length(style, "top");
    const float width = vml_length(style, "width"), height = vml_length(style, "height");
    if (local_name_of(*c) == "group") {
      // Groups are entered from levels 0 to 6, so members lie at level 7 at the deepest; a group
      // below that is skipped with its contents.
      if (level > kMaxVmlGroupLevel - 1) continue;
      std::pair<float, float> cs = {std::max(width, 1.0f), std::max(height, 1.0f)};
      // The coordinate size divides the width and height below, so it is taken only when both
      // numbers are above 0. Otherwise the group's own size is used, at least 1 each way.
      if (auto p = parse_number_pair(*c, "coordsize"); p && p->first > 0 && p->second > 0) cs = *p;
      const std::pair<float, float> origin = parse_number_pair(*c, "coordorigin").value_or(std::pair{0.0f, 0.0f});
      const float ex = width / cs.first, ey = height / cs.second;
      VmlPlacement inner;
      // With an identity outer placement, a group at left 50 and 300 wide, with coordinate size
      // 3000 and origin 1000, has ex 0.1 and dx 50 - 100 = -50. A member at left 1500 then lands
      // at 150 - 50 = 100.
      inner.dx = (left - origin.first * ex) * at.sx + at.dx;
      inner.dy = (top - origin.second * ey) * at.sy + at.dy;
      inner.sx = ex * at.sx;
      inner.sy = ey * at.sy;
      // The container is passed down unchanged, because shape types are looked up among its
      // children and not in the nested group.
      read_vml_group_members(ctx, st, container, *c, rels, inner, level + 1, out);
      continue;
    }
    std::optional<word::InlineObject> obj = read_vml_shape(ctx, st, container, *c, rels, VmlScale{at.sx, at.sy});
    if (!obj) continue;
    float fx = 0, fy = 0;
    if (word::Float* fl = obj->float_anchor()) {
      fx = fl->x;
      fy = fl->y;
      // The offset moves from the placement into the child's position, where it is scaled with the
      // group; leaving it in both would count it twice.
      fl->x = fl->y = 0;
    }
    word::GroupChild child;
    child.x = std::clamp(word::finite_or((left + fx) * at.sx + at.dx), -kMaxDrawingPoints, kMaxDrawingPoints);
    child.y = std::clamp(word::finite_or((top + fy) * at.sy + at.dy), -kMaxDrawingPoints, kMaxDrawingPoints);
    child.obj = std::move(*obj);
    out.push_back(std::move(child));
  }
}

std::optional<word::InlineObject> read_vml_group(DocxReadContext& ctx, StoryState& st, const XmlElement& container,
                                                 const XmlElement& g, const Rels& rels) {
  const std::string_view style = g.attr("style").value_or("");
  word::InlineObject::Group group;
  group.w = std::clamp(vml_length(style, "width"), 0.0f, kMaxDrawingPoints);
  group.h = std::clamp(vml_length(style, "height"), 0.0f, kMaxDrawingPoints);
  group.float_ = float_from_vml_style(g, style, false);
  group.ch_w = std::max(group.w, 1.0f);
  group.ch_h = std::max(group.h, 1.0f);
  if (auto p = parse_number_pair(g, "coordsize"); p && p->first > 0 && p->second > 0) {
    group.ch_w = p->first;
    group.ch_h = p->second;
  }
  VmlPlacement at;
  if (auto origin = parse_number_pair(g, "coordorigin")) {
    // Subtracting the origin makes member coordinates start at 0: with an origin of -100, a member
    // at left -100 is stored at 0.
    at.dx = -origin->first;
    at.dy = -origin->second;
  }
  read_vml_group_members(ctx, st, container, g, rels, at, 0, group.children);
  if (group.children.empty()) return std::nullopt;
  return word::InlineObject(std::move(group));
}

}  // namespace

std::vector<word::InlineObject> read_vml_pict(DocxReadContext& ctx, StoryState& st, const XmlElement& pict,
                                              const Rels& rels, uint32_t depth) {
  (void)depth;
  std::vector<word::InlineObject> out;
  for (const auto& n : pict.children) {
    const XmlElement* e = n.element();
    if (!e || !e->name.starts_with("v:") || local_name_of(*e) == "shapetype") continue;
    if (st.header_footer) {
      if (std::optional<word::Watermark> mark = read_vml_watermark(*e)) {
        // The first watermark found is the one the settings keep. Later ones are still recognised
        // and skipped, so they do not turn up as shapes in the header or footer.
        if (!ctx.document.settings.watermark) ctx.document.settings.watermark = std::move(*mark);
        continue;
      }
    }
    if (out.size() >= kMaxVmlObjects) break;
    // The w:pict element is passed as the container, since the shape types that its shapes refer
    // to are its children.
    std::optional<word::InlineObject> obj = local_name_of(*e) == "group" ? read_vml_group(ctx, st, pict, *e, rels)
                                                                          : read_vml_shape(ctx, st, pict, *e, rels, {});
    if (obj) out.push_back(std::move(*obj));
  }
  return out;
}

}  // namespace tavix::docx_read
