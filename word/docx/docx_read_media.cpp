// Pictures and drawings: the one road of a picture into the media map,
// DrawingML pictures and text-box shapes, and VML pictures and text boxes.
#include <algorithm>
#include <cmath>

#include "word/docx/docx_read_context.h"
#include "word/docx/drawing_anchor_xml.h"
#include "word/docx/vml_shapes.h"
#include "word/docx/docx_shared.h"
#include "word/docx/xml_values.h"

namespace tavix::docx_read {

namespace {

// A bare number is in English Metric Units: "914400" gives 72 points. An absent or unreadable
// value gives 0, so callers need no error path.
float emu_points(std::optional<std::string_view> v) {
  if (!v) return 0;
  auto f = parse_xml_float(*v, 12700.0f);
  if (!f || !std::isfinite(*f)) return 0;
  return std::clamp(*f, -14400.0f, 14400.0f);
}

// Looks for the dot only after the last slash, so a dot in a folder name is not taken for an
// extension. "word/media/image1.PNG" gives "png"; no dot, a closing dot or more than 8 characters
// gives "bin".
std::string lower_extension(std::string_view part) {
  auto slash = part.rfind('/');
  auto name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "bin";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext.size() > 8) return "bin";
  return ext;
}

// Needs both width and height, or there is no size at all. The divisor of 1 makes a bare number
// count as points, and negative lengths become 0.
std::optional<std::pair<float, float>> vml_size(std::string_view style) {
  auto w = css_property(style, "width");
  auto h = css_property(style, "height");
  if (!w || !h) return std::nullopt;
  auto wp = parse_xml_float(*w, 1.0f);
  auto hp = parse_xml_float(*h, 1.0f);
  if (!wp || !hp) return std::nullopt;
  return std::make_pair(std::clamp(*wp, 0.0f, 14400.0f), std::clamp(*hp, 0.0f, 14400.0f));
}

}  // namespace

// Brings the picture behind a relationship into the document and returns its media name. External
// targets and absent or empty parts give none.
std::optional<std::string> import_media(DocxReadContext& ctx, std::string_view rel_id, const Rels& rels) {
  const Relationship* rel = rel_by_id(rels, rel_id);
  if (!rel || rel->external) return std::nullopt;
  // Keyed by the target part, not the relationship id, so a picture used several times, even under
  // different ids, is stored once.
  if (auto it = ctx.media_by_part.find(rel->target); it != ctx.media_by_part.end()) return it->second;
  PartBytes bytes = ctx.package.find_part(rel->target);
  if (!bytes || bytes->empty()) return std::nullopt;
  std::vector<uint8_t> data(bytes->begin(), bytes->end());
  std::string name = ctx.document.add_media(std::move(data), lower_extension(rel->target));
  ctx.media_by_part.emplace(rel->target, name);
  return name;
}

// Reads one DrawingML drawing as a picture or a shape. An inline holder wins over an anchored one,
// and only the anchored one has its float settings read. A picture is tried before a shape;
// without a holder, graphic data or a usable picture the result is none.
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
  // Set for inline drawings too, since the picture branch takes its alternative text from here.
  fl.alt = read_alt_text(doc_pr);
  if (doc_pr) {
    // Noted as soon as a positive id is seen, even if the drawing is then found unusable and none
    // is returned.
    if (auto id = parse_xml_int(doc_pr->attr("id").value_or("")); id && *id > 0) ctx.drawing_ids = true;
  }
  const XmlElement* graphic = holder->child("a:graphic");
  const XmlElement* data = graphic ? graphic->child("a:graphicData") : nullptr;
  if (!data) return std::nullopt;
  if (const XmlElement* pic = data->child("pic:pic")) {
    const XmlElement* fill = pic->child("pic:blipFill");
    const XmlElement* blip = fill ? fill->child("a:blip") : nullptr;
    auto id = blip ? blip->attr("r:embed") : std::nullopt;
    if (!id) return std::nullopt;
    auto media = import_media(ctx, *id, rels);
    if (!media) return std::nullopt;
    word::InlineObject::Image image;
    image.media = *media;
    image.w = w;
    image.h = h;
    // Copied before `fl` is moved on the next line; the other way round the text would already be
    // gone.
    image.alt = fl.alt.text;
    image.float_ = std::move(fl);
    if (const XmlElement* src = fill->child("a:srcRect")) {
      // Crop edges are in 100000ths of the picture: l="25000" gives 0.25. Absent or unreadable
      // edges count as 0, and negative ones are raised to 0.
      auto pct = [&](std::string_view name) {
        auto v = parse_xml_int(src->attr(name).value_or("0")).value_or(0);
        return std::clamp(static_cast<float>(v) / 100000.0f, 0.0f, 1.0f);
      };
      image.crop = {pct("l"), pct("t"), pct("r"), pct("b")};
    }
    return word::InlineObject(std::move(image));
  }
  if (const XmlElement* wsp = data->child("wps:wsp")) {
    word::InlineObject::Shape shape;
    shape.kind = word::ShapeKind::Rectangle;
    shape.w = w;
    shape.h = h;
    shape.float_ = std::move(fl);
    // Reads an unsigned 32-bit number from digits alone, after trimming and one optional plus
    // sign. Testing the limit after each digit keeps n small enough that the next multiplication
    // by ten cannot wrap in 64 bits.
    auto chain_number = [](std::optional<std::string_view> v) -> std::optional<uint32_t> {
      if (!v) return std::nullopt;
      std::string_view t = trim(*v);
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      if (t.empty()) return std::nullopt;
      uint64_t n = 0;
      for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > UINT32_MAX) return std::nullopt;
      }
      return static_cast<uint32_t>(n);
    };
    const XmlElement* txbx = wsp->child("wps:txbx");
    const XmlElement* content = txbx ? txbx->child("w:txbxContent") : nullptr;
    // Text boxes are read at levels 0 to 3 only, which bounds the recursion through nested boxes.
    // Deeper ones are still returned, but as a rectangle without a story.
    if (content && st.text_box_level < 4) {
      shape.kind = word::ShapeKind::TextBox;
      if (uint32_t id = read_text_box_part(ctx, st.text_box_level, *content, rels)) {
        shape.story = id;
        // The box that holds the content enters its chain with sequence number 0; the linked boxes
        // below follow with their own numbers.
        if (auto chain = chain_number(txbx->attr("id"))) ctx.text_box_chains.emplace_back(*chain, 0, id);
      }
    } else if (const XmlElement* linked = wsp->child("wps:linkedTxbx"); !content && linked) {
      // A later box of a linked chain: an empty story the chain fills.
      shape.kind = word::ShapeKind::TextBox;
      auto chain = chain_number(linked->attr("id"));
      auto seq = chain_number(linked->attr("seq"));
      // Sequence 0 belongs to the box with the content, so a linked box must have another number.
      // Without both numbers, or once the part limit is reached, the box is kept but gets no
      // story.
      if (chain && seq && *seq != 0 && ctx.document.parts.size() < kMaxStoryParts) {
        if (uint32_t id = ctx.document.add_part_id(word::PartKind::textBox, {})) {
          shape.story = id;
          ctx.text_box_chains.emplace_back(*chain, *seq, id);
        }
      }
    }
    return word::InlineObject(std::move(shape));
  }
  return std::nullopt;
}

// Turns the direct "v:" children of a VML picture into objects, in document order, each giving at
// most one. A picture is looked for before a text box, and a child with neither adds nothing.
std::vector<word::InlineObject> read_vml_pict(DocxReadContext& ctx, StoryState& st, const XmlElement& pict,
                                              const Rels& rels, uint32_t depth) {
  (void)depth;
  std::vector<word::InlineObject> out;
  for (const auto& n : pict.children) {
    const XmlElement* shape = n.element();
    if (!shape || shape->name.size() < 3 || !shape->name.starts_with("v:")) continue;
    // Counts the objects made, not the children seen, so skipped children do not use up the limit.
    if (out.size() >= word::GROUP_CHILDREN_MAX) break;
    const std::string_view style = shape->attr("style").value_or("");
    // A missing or unreadable size becomes 0 by 0 rather than dropping the object.
    auto size = vml_size(style).value_or(std::make_pair(0.0f, 0.0f));
    if (const XmlElement* data = shape->child("v:imagedata")) {
      auto id = data->attr("r:id");
      // "r:pict" is read only when "r:id" is absent, not when "r:id" leads to no picture.
      if (!id) id = data->attr("r:pict");
      if (!id) continue;
      auto media = import_media(ctx, *id, rels);
      if (!media) continue;
      word::InlineObject::Image image;
      image.media = *media;
      image.w = size.first;
      image.h = size.second;
      image.float_ = float_from_vml_style(*shape, style, false);
      out.emplace_back(std::move(image));
      continue;
    }
    const XmlElement* box = shape->child("v:textbox");
    const XmlElement* content = box ? box->child("w:txbxContent") : nullptr;
    // Past the nesting limit the box is left out altogether, unlike in read_drawing, where a
    // rectangle remains.
    if (content && st.text_box_level < 4) {
      word::InlineObject::Shape s;
      s.kind = word::ShapeKind::TextBox;
      s.w = size.first;
      s.h = size.second;
      if (uint32_t id = read_text_box_part(ctx, st.text_box_level, *content, rels)) s.story = id;
      out.emplace_back(std::move(s));
    }
  }
  return out;
}

}  // namespace tavix::docx_read
