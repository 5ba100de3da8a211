// Kept markup written back: embedded objects, kept charts and diagrams and
// ink drawings, each with copies of the parts it needs, fresh relationship
// ids and, where the model holds them, its current place, size and turn.
#include <algorithm>
#include <cmath>
#include <set>

#include "word/docx/detail/xml/selections.h"
#include "word/doc/drawing.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/write/write_state.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/wml/kept_xml.h"
#include "word/docx/detail/drawingml/vml_style.h"
#include "word/docx/package.h"
#include "word/docx/detail/drawingml/shape_props_xml.h"
#include "word/docx/detail/xml/xml_trim.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix::docx_write {

namespace {

// The recursive walks below start at depth 0 and stop past this level, so markup nested deeper
// than 256 keeps its old values there instead of using up the stack.
constexpr std::uint32_t kMaxKeptDepth = 256;

std::string offset_text(float points) { return docx_detail::decimal(position_to_emu(points)); }
std::string extent_text(float points) { return docx_detail::decimal(extent_to_emu(points)); }

// The old rotation and flip attributes go first, because appending to an element that still had
// them would give duplicate attributes, which is not well-formed XML.
void set_rotation_attributes(XmlElement& e, const word::Float& f) {
  remove_rotation_and_flips(e);
  for (auto& a : xfrm_rotation_attrs(f.rotation())) e.attributes.emplace_back(std::move(a));
}

XmlElement new_element_with_attributes(std::string name, std::pair<std::string, std::string> a,
                                       std::pair<std::string, std::string> b) {
  XmlElement e;
  e.name = std::move(name);
  e.attributes.push_back(std::move(a));
  e.attributes.push_back(std::move(b));
  return e;
}

// A diagram data part names its drawing part by an id written in its text.
bool is_diagram_data(const OutputPart& p) { return p.content_type.find("diagramData") != std::string::npos; }

}  // namespace

// Wraps the markup in a made-up "kept" root, so a fragment with several top-level nodes still
// parses as one tree and its prefixes are declared. The element returned is that wrapper; the
// markup's own nodes are its children. Markup that does not parse gives nullopt.
std::optional<XmlElement> parse_kept_fragment(std::string_view markup) {
  std::string wrapped;
  XmlAttrs ns = namespace_declarations();
  // Relies on mc:Ignorable being the last entry of the list; if the order changed, this would drop
  // a namespace declaration instead.
  ns.pop_back();  // mc:Ignorable
  write_start_tag(wrapped, "kept", ns);
  wrapped += markup;
  write_end_tag(wrapped, "kept");
  auto tree = parse_xml_tree(wrapped);
  if (!tree) return std::nullopt;
  return std::move(*tree);
}

// Takes the first element under the wrapper, skipping text before it and dropping whatever
// follows. Empty or text-only markup gives nullopt, just as a parse failure does.
std::optional<XmlElement> parse_kept_markup(std::string_view markup) {
  std::optional<XmlElement> tree = parse_kept_fragment(markup);
  if (!tree) return std::nullopt;
  for (XmlNode& n : tree->children) {
    if (XmlElement* e = n.element()) return std::move(*e);
  }
  return std::nullopt;
}

// placement holds x, y, width and height in points, in that order. The walk goes no further down
// once it meets a transform, but sibling branches are still visited, so several transforms would
// all get the same box.
void reposition_kept_drawing(XmlElement& e, const std::array<float, 4>& placement, const word::Float& f,
                             std::uint32_t depth) {
  if (depth > kMaxKeptDepth) return;
  if (e.name == "a:xfrm" || e.name == "w14:xfrm") {
    set_rotation_attributes(e, f);
    remove_offset_and_extent(e);
    // Both inserts go to the front, so the extent is put in first and the offset then lands before
    // it, the order the schema wants. Other children stay behind them.
    e.children.insert(e.children.begin(), XmlNode{new_element_with_attributes("a:ext", {"cx", extent_text(placement[2])},
                                                                             {"cy", extent_text(placement[3])})});
    e.children.insert(e.children.begin(), XmlNode{new_element_with_attributes("a:off", {"x", offset_text(placement[0])},
                                                                             {"y", offset_text(placement[1])})});
    return;
  }
  for (XmlNode& n : e.children) {
    if (XmlElement* c = n.element()) reposition_kept_drawing(*c, placement, f, depth + 1);
  }
}

// Scales the offset and size already in each w14:xfrm by new size over read size, where
// reposition_kept_drawing overwrites them. Going from a read width of 100 to 150 gives fx 1.5, so
// cx 914400 becomes 1371600. Elements named a:xfrm are not scaled.
void rescale_kept_drawing(XmlElement& e, const word::Float& f, std::uint32_t depth, float read_w, float read_h,
                          float new_w, float new_h) {
  if (depth > kMaxKeptDepth) return;
  if (e.name != "w14:xfrm") {
    for (XmlNode& n : e.children) {
      if (XmlElement* c = n.element()) rescale_kept_drawing(*c, f, depth + 1, read_w, read_h, new_w, new_h);
    }
    return;
  }
  set_rotation_attributes(e, f);
  // A read size that is zero, negative or not finite gives factor 1, which avoids a division by
  // zero and leaves the axis alone. A negative new size counts as 0.
  const auto factor = [](float now, float read) {
    if (!std::isfinite(now) || !std::isfinite(read) || read <= 0) return 1.0;
    return double(std::max(now, 0.0f)) / double(read);
  };
  const double fx = factor(new_w, read_w);
  const double fy = factor(new_h, read_h);
  for (XmlNode& n : e.children) {
    XmlElement* c = n.element();
    if (!c || (c->name != "a:off" && c->name != "a:ext")) continue;
    const bool off = c->name == "a:off";
    // Offsets may be negative but extents may not, so the lower bound depends on the element.
    // Clamping comes before rounding, so the value fits a 64-bit integer.
    const double lo = off ? -182880000.0 : 0.0;
    for (auto& [name, value] : c->attributes) {
      double k = 1;
      if (name == "x" || name == "cx") k = fx;
      else if (name == "y" || name == "cy") k = fy;
      else continue;
      // With an unchanged axis the original text stays exactly as read, with no parsing, clamping
      // or rounding.
      if (k == 1) continue;
      const std::optional<int64_t> v = docx_detail::parse_strict_int(value);
      if (!v) continue;
      const double scaled = std::clamp(double(*v) * k, lo, 182880000.0);
      value = docx_detail::decimal(docx_detail::round_double_i64(scaled));
    }
  }
}

// Walks the tree and writes the model's turn, size and description into both DrawingML and VML
// forms. Width and height are in points. An a:xfrm ends the descent and keeps its a:off, since
// only its extent is resized.
void place_kept_drawing(Writer& w, XmlElement& e, const word::Float& f, std::string_view descr, std::uint32_t depth,
                        float width, float height) {
  if (depth > kMaxKeptDepth) return;
  if (e.name == "a:xfrm") {
    set_rotation_attributes(e, f);
    for (XmlNode& n : e.children) {
      XmlElement* c = n.element();
      if (c && c->name == "a:ext") set_extent_emu(*c, width, height);
    }
    return;
  }
  if (e.name == "v:shape") {
    for (auto& [n, v] : e.attributes) {
      if (n == "style") v = rebuild_vml_style(v, f, width, height);
    }
    set_attribute(e, "alt", descr);
  } else if (e.name == "wp:docPr") {
    // Each wp:docPr takes the next number from the writer's counter, so kept markup does not bring
    // back an id used elsewhere. The counter stops at the 32-bit maximum rather than wrapping to
    // 0.
    if (w.drawing_id < 4294967295u) ++w.drawing_id;
    for (auto& [n, v] : e.attributes) {
      if (n == "id") v = std::to_string(w.drawing_id);
    }
    set_attribute(e, "descr", descr);
  } else if (e.name == "wp:extent") {
    set_extent_emu(e, width, height);
  } else if (e.name == "wp:inline" || e.name == "wp:anchor") {
    // A turned drawing without wp:effectExtent gets an empty one right after wp:extent, where the
    // schema expects it. This must happen before the child loop at the end, which then reaches the
    // new element and fills in its sides.
    if (!has_effect_extent_child(e.children) && f.rotation().angle != 0) {
      if (const auto i = extent_child_position(e.children)) {
        XmlElement effect;
        effect.name = "wp:effectExtent";
        e.children.insert(e.children.begin() + std::ptrdiff_t(*i + 1), XmlNode{std::move(effect)});
      }
    }
  } else if (e.name == "wp:effectExtent") {
    remove_side_attributes(e);
    // The growth from turning is added on both sides of its axis, on top of the effect's own
    // margins: gx 10 and a left margin of 2 give l as 12 points, written in EMU.
    const auto [gx, gy] = f.rotated_extent(width, height);
    const auto eff = f.clamped_effect_extent();
    e.attributes.emplace_back("l", offset_text(gx + eff[0]));
    e.attributes.emplace_back("t", offset_text(gy + eff[1]));
    e.attributes.emplace_back("r", offset_text(gx + eff[2]));
    e.attributes.emplace_back("b", offset_text(gy + eff[3]));
  }
  for (XmlNode& n : e.children) {
    if (XmlElement* c = n.element()) place_kept_drawing(w, *c, f, descr, depth + 1, width, height);
  }
}

// Returns the element ready to insert, or nullopt when the budget, the parse or a needed part
// fails. A null placement leaves position, size and description as they were kept.
std::optional<XmlElement> write_embedded_object(Writer& w, const word::Embedded& embedded, Rels& rels,
                                                const EmbeddingPlacement* placement) {
  // Checked before subtracting, so the budget cannot drop below zero. With 1000 left, objects of
  // 600 and then 500 bytes write only the first, while a later one of 400 still fits.
  if (embedded.xml.size() > w.markup_budget) {
    w.warn(kEmbedLog, "docx: too much embedded-object markup; the rest is left out");
    return std::nullopt;
  }
  w.markup_budget -= embedded.xml.size();
  std::optional<XmlElement> tree = parse_kept_markup(embedded.xml);
  if (!tree) return std::nullopt;

  std::vector<std::string> referenced;
  collect_rel_ids(*tree, referenced);
  // An external reference needs no part in the package; an internal one counts only if its target
  // was kept.
  const auto usable = [&](const word::EmbeddedRef& r) { return r.external || (w.kept && w.kept->is_kept(r.target)); };
  if (!referenced.empty()) {
    // Every id the markup uses is checked before anything is copied, so an object that fails here
    // leaves no stray parts or relationships in the output.
    bool all = !embedded.refs.empty();
    for (const std::string& id : referenced) {
      if (!all) break;
      all = std::any_of(embedded.refs.begin(), embedded.refs.end(),
                        [&](const word::EmbeddedRef& r) { return r.id == id && usable(r); });
    }
    if (!all) {
      w.warn(kEmbedLog, "docx: an embedded object's parts are missing; it is left out");
      return std::nullopt;
    }
  }

  // Parts another object already copied are copied again for this one,
  // while the budget for second copies lasts.
  std::map<std::string, std::string> own_map;
  std::map<std::string, std::string>* map = nullptr;
  if (w.kept) {
    map = &w.kept->renames;
    const std::vector<std::string> internal = internal_targets(embedded.refs);
    const bool shared =
        std::any_of(internal.begin(), internal.end(), [&](const std::string& t) { return w.kept->renames.contains(t); });
    if (shared) {
      const std::uint64_t size = w.kept->closure_size(internal);
      // own_map starts empty, so this object gets fresh copies. When the budget does not cover
      // them, the shared map stays in use and the object goes through the renames already
      // recorded.
      if (size <= w.second_copy_budget) {
        w.second_copy_budget -= size;
        map = &own_map;
      }
    }
  }

  // Marks where this object's new parts begin. Earlier diagram data parts already carry their
  // final ids and must not be remapped with this object's map.
  const std::size_t first_added = w.output.size();
  RelIdMap ids;
  if (!(referenced.empty() && embedded.refs.empty())) {
    for (const word::EmbeddedRef& r : embedded.refs) {
      if (r.external) {
        ids[r.id] = rels.add(r.kind, r.target, true);
        continue;
      }
      if (!w.kept || !map) continue;
      const std::optional<std::string> copy = w.kept->copy_part(r.target, *map);
      // A failed copy only leaves its id out of the map; the check after the loop rejects the
      // object if the markup really uses that id.
      if (!copy) continue;
      ids[r.id] = rels.add(r.kind, relative_target("word/document.xml", *copy), false);
    }
  }
  for (const std::string& id : referenced) {
    if (!ids.contains(id)) {
      w.warn(kEmbedLog, "docx: an embedded object lost a part; it is left out");
      return std::nullopt;
    }
  }
  // The ids inside diagram data text must change through the same map as the ids in the markup, or
  // the diagram would no longer find its drawing part.
  for (std::size_t i = first_added; i < w.output.size(); ++i) {
    if (is_diagram_data(w.output[i])) w.output[i].data = remap_rel_id_text(w.output[i].data, ids);
  }
  remap_rel_ids(*tree, ids);
  if (placement) place_kept_drawing(w, *tree, placement->float_, placement->descr, 0, placement->w, placement->h);
  return tree;
}

}  // namespace tavix::docx_write

namespace tavix {

// True for a root of w:contentPart or a:graphic, or for mc:AlternateContent whose mc:Choice has a
// w:drawing with an a:graphic. The fallback branch is not looked at, and markup that does not
// parse counts as having no drawing.
bool kept_xml_has_drawing(std::string_view xml) {
  using docx_write::parse_kept_markup;
  const std::optional<XmlElement> root = parse_kept_markup(xml);
  if (!root) return false;
  if (root->name == "w:contentPart" || root->name == "a:graphic") return true;
  if (root->name != "mc:AlternateContent") return false;
  const XmlElement* choice = root->child("mc:Choice");
  const XmlElement* drawing = choice ? choice->child("w:drawing") : nullptr;
  return drawing && drawing->find("a:graphic");
}

}  // namespace tavix
