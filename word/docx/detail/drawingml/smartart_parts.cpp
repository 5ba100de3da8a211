/*
 * Generates the five XML parts of a diagram from a SmartArtSpec and turns a data model of the same
 * form back into a spec. write_smartart_parts drives the writing: it takes the part names, makes
 * the drawing's relationship because the data model quotes its id, adds the parts and returns the
 * graphic that refers to them. The kLayouts table serves both directions, giving the writers their
 * URNs and algorithm settings and the reader the URNs it looks up. Reading ends by writing the
 * spec again and comparing, so a change to the data model's output also changes which documents
 * are recognised.
 */
#include "word/docx/detail/drawingml/smartart_lists.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/drawingml/preset_outlines.h"
#include "word/docx/detail/drawingml/smartart_parts.h"
#include "word/docx/detail/package/relationship_types.h"

#include <functional>

#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/package.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using word::SmartArtColors;
using word::SmartArtLayout;
using word::SmartArtSpec;

namespace {

// Written as the data model's qsTypeId and as the style definition's uniqueId, so that both parts
// name the same style.
constexpr std::string_view kQuickStyle = "urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1";

// One built-in layout: its catalogue entry, the algorithm and parameters of the outer node, and
// the preset shape write_items_body gives an item. The hierarchy and radial bodies name their
// shapes themselves and do not use item_shape.
struct LayoutRow {
  SmartArtLayout layout;
  std::string_view urn, title, desc, category, alg;
  std::vector<std::pair<std::string_view, std::string_view>> params;
  std::string_view item_shape;
};

// layout_row picks a row by the numeric value of the enumerator, so the rows have to follow the
// order of the enum. The reader searches by urn instead and takes the layout field of the row it
// finds.
const std::array<LayoutRow, 8> kLayouts{{
    {SmartArtLayout::BasicList, "urn:microsoft.com/office/officeart/2005/8/layout/default", "Basic List",
     "Shows items of equal weight as blocks in rows.", "list", "snake",
     {{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}}, "rect"},
    {SmartArtLayout::Process, "urn:microsoft.com/office/officeart/2005/8/layout/process1", "Basic Process",
     "Shows steps in order, left to right, with arrows between them.", "process", "lin",
     {{"linDir", "fromL"}, {"nodeVertAlign", "mid"}}, "roundRect"},
    {SmartArtLayout::Cycle, "urn:microsoft.com/office/officeart/2005/8/layout/cycle2", "Basic Cycle",
     "Shows steps that repeat, around a circle.", "cycle", "cycle", {{"stAng", "0"}, {"spanAng", "360"}}, "ellipse"},
    {SmartArtLayout::Hierarchy, "urn:microsoft.com/office/officeart/2005/8/layout/hierarchy1", "Hierarchy",
     "Shows a tree: each item below the item it belongs to.", "hierarchy", "hierChild",
     {{"linDir", "fromL"}, {"chAlign", "t"}}, "roundRect"},
    {SmartArtLayout::Pyramid, "urn:microsoft.com/office/officeart/2005/8/layout/pyramid1", "Basic Pyramid",
     "Shows parts that build on each other, largest at the bottom.", "pyramid", "pyra", {{"linDir", "fromT"}},
     "trapezoid"},
    {SmartArtLayout::Radial, "urn:microsoft.com/office/officeart/2005/8/layout/radial1", "Basic Radial",
     "Shows items around a central idea: the first item is the centre.", "cycle", "cycle",
     {{"stAng", "0"}, {"spanAng", "360"}, {"ctrShpMap", "fNode"}}, "ellipse"},
    {SmartArtLayout::Matrix, "urn:microsoft.com/office/officeart/2005/8/layout/matrix3", "Basic Matrix",
     "Shows parts of a whole as quadrants.", "matrix", "snake",
     {{"grDir", "tL"}, {"flowDir", "row"}, {"contDir", "sameDir"}}, "roundRect"},
    {SmartArtLayout::Venn, "urn:microsoft.com/office/officeart/2005/8/layout/venn1", "Basic Venn",
     "Shows overlapping ideas as overlapping circles.", "relationship", "cycle", {{"stAng", "0"}, {"spanAng", "360"}},
     "ellipse"},
}};

// The modulo keeps a value past the last row inside the table: 9 gives row 1.
const LayoutRow& layout_row(SmartArtLayout l) { return kLayouts[std::size_t(l) % kLayouts.size()]; }

// The accent number is the enumerator's value plus one, so value 0 ends in "accent1_2". The reader
// builds the same strings to recognise a scheme, so changing one here also changes what it
// accepts.
std::string colors_urn(SmartArtColors c) {
  if (c == SmartArtColors::Colorful) return "urn:microsoft.com/office/officeart/2005/8/colors/colorful1";
  return "urn:microsoft.com/office/officeart/2005/8/colors/accent" + std::to_string(int(c) + 1) + "_2";
}
std::string colors_category(SmartArtColors c) {
  if (c == SmartArtColors::Colorful) return "colorful";
  return "accent" + std::to_string(int(c) + 1);
}

using Params = const std::vector<std::pair<std::string_view, std::string_view>>&;

XmlAttrs attrs_of(Params list) {
  XmlAttrs out;
  for (const auto& [k, v] : list) out.emplace_back(std::string(k), std::string(v));
  return out;
}

void write_alg(std::string& out, std::string_view type, Params params) {
  const XmlAttrs a{{"type", std::string(type)}};
  if (params.empty()) {
    write_empty_element(out, "dgm:alg", a);
    return;
  }
  write_start_tag(out, "dgm:alg", a);
  for (const auto& [k, v] : params) write_empty_element(out, "dgm:param", {{"type", std::string(k)}, {"val", std::string(v)}});
  write_end_tag(out, "dgm:alg");
}

// One layout node in the fixed order: alg, shape, presOf, constraints,
// rules, then its children.
void layout_node(std::string& out, Params attrs, std::string_view alg, Params params, std::string_view shape_type,
                 Params pres_of, const std::function<void()>& children = {}) {
  write_start_tag(out, "dgm:layoutNode", attrs_of(attrs));
  write_alg(out, alg, params);
  XmlAttrs shape;
  // A node that draws no shape of its own, such as the outer "diagram" node, leaves out the type
  // attribute altogether; the empty r:blip is written in both cases.
  if (!shape_type.empty()) shape.emplace_back("type", std::string(shape_type));
  shape.emplace_back("r:blip", "");
  write_start_tag(out, "dgm:shape", shape);
  write_empty_element(out, "dgm:adjLst");
  write_end_tag(out, "dgm:shape");
  write_empty_element(out, "dgm:presOf", attrs_of(pres_of));
  write_empty_element(out, "dgm:constrLst");
  write_empty_element(out, "dgm:ruleLst");
  if (children) children();
  write_end_tag(out, "dgm:layoutNode");
}

// Body of the layouts that show their top-level items as a flat run: the loop takes the children
// of the document point and writes one text node for an item, with the shape from the table row.
void write_items_body(std::string& out, const LayoutRow& row) {
  const bool arrows = row.layout == SmartArtLayout::Process || row.layout == SmartArtLayout::Cycle;
  const std::string_view label = row.layout == SmartArtLayout::Venn ? "venn" : "node1";
  write_start_tag(out, "dgm:forEach", {{"name", "items"}, {"axis", "ch"}, {"ptType", "node"}});
  layout_node(out, {{"name", "item"}, {"styleLbl", label}}, "tx", {}, row.item_shape,
              {{"axis", "desc;self"}, {"ptType", "node;node"}, {"st", "1;1"}, {"cnt", "0;1"}});
  // The arrow loop sits inside the item loop, so an arrow node comes directly after its item, and
  // cnt 1 limits it to a single sibling transition.
  if (arrows) {
    write_start_tag(out, "dgm:forEach",
                    {{"name", "arrows"}, {"axis", "followSib"}, {"ptType", "sibTrans"}, {"cnt", "1"}});
    layout_node(out, {{"name", "arrow"}, {"styleLbl", "connector"}}, "conn", {{"dim", "2D"}}, "rightArrow",
                {{"axis", "self"}});
    write_end_tag(out, "dgm:forEach");
  }
  write_end_tag(out, "dgm:forEach");
}

// No depth is fixed here. The loop "branches" writes a node holding the item and a "below" node,
// and the loop "deeper" inside refers back to "branches" by name, so the same rule applies again
// one level down. The name and the ref have to be changed together.
void write_hierarchy_body(std::string& out) {
  write_start_tag(out, "dgm:forEach", {{"name", "branches"}, {"axis", "ch"}, {"ptType", "node"}});
  layout_node(out, {{"name", "branch"}}, "hierRoot", {}, "", {}, [&] {
    layout_node(out, {{"name", "item"}, {"styleLbl", "node1"}}, "tx", {}, "roundRect", {{"axis", "self"}});
    layout_node(out, {{"name", "below"}}, "hierChild", {{"chAlign", "t"}}, "", {}, [&] {
      // The connectors come from the parent transitions of the children, one for each child, and
      // run from the bottom centre of the upper box to the top centre of the lower one.
      write_start_tag(out, "dgm:forEach", {{"name", "joins"}, {"axis", "ch"}, {"ptType", "parTrans"}});
      layout_node(out, {{"name", "join"}, {"styleLbl", "connector"}}, "conn",
                  {{"dim", "1D"}, {"connRout", "bend"}, {"begPts", "bCtr"}, {"endPts", "tCtr"}}, "conn",
                  {{"axis", "self"}});
      write_end_tag(out, "dgm:forEach");
      write_empty_element(out, "dgm:forEach", {{"name", "deeper"}, {"ref", "branches"}});
    });
  });
  write_end_tag(out, "dgm:forEach");
}

// cnt 1 ends the outer loop after the first top-level item, which becomes the centre. The loop for
// the spokes is written inside the centre's node and therefore works from that item, not from the
// document point.
void write_radial_body(std::string& out) {
  write_start_tag(out, "dgm:forEach", {{"name", "middle"}, {"axis", "ch"}, {"ptType", "node"}, {"cnt", "1"}});
  layout_node(out, {{"name", "centre"}, {"styleLbl", "node1"}}, "tx", {}, "ellipse", {{"axis", "self"}}, [&] {
    write_start_tag(out, "dgm:forEach", {{"name", "around"}, {"axis", "ch"}, {"ptType", "node"}});
    layout_node(out, {{"name", "spoke"}, {"styleLbl", "node1"}}, "tx", {}, "ellipse",
                {{"axis", "desc;self"}, {"ptType", "node;node"}, {"st", "1;1"}, {"cnt", "0;1"}});
    write_end_tag(out, "dgm:forEach");
  });
  write_end_tag(out, "dgm:forEach");
}

// Common head of the layout, colour and style definitions, which put title, description and
// category list ahead of their own content. The colour and style definitions pass an empty
// description, and the element is still written.
void write_title_block(std::string& out, std::string_view title, std::string_view desc, std::string_view category) {
  write_empty_element(out, "dgm:title", {{"val", std::string(title)}});
  write_empty_element(out, "dgm:desc", {{"val", std::string(desc)}});
  write_start_tag(out, "dgm:catLst");
  write_empty_element(out, "dgm:cat", {{"type", std::string(category)}, {"pri", "1000"}});
  write_end_tag(out, "dgm:catLst");
}

// The style labels that the layout nodes above refer to. The colour and style definitions write
// one entry for each, so a new label on a layout node needs an entry here too.
constexpr std::array<std::string_view, 3> kStyleLabels{"node1", "connector", "venn"};

void scheme_colour(std::string& out, std::string_view val) {
  write_empty_element(out, "a:schemeClr", {{"val", std::string(val)}});
}

// `element` holding the one scheme colour `val`.
void scheme_colour_in(std::string& out, std::string_view element, const XmlAttrs& attrs, std::string_view val) {
  write_start_tag(out, element, attrs);
  scheme_colour(out, val);
  write_end_tag(out, element);
}

// The text colour of a style label.
std::string_view label_text_colour(std::string_view label) { return label == "venn" ? "tx1" : "lt1"; }

void write_scene(std::string& out) {
  write_start_tag(out, "dgm:scene3d");
  write_empty_element(out, "a:camera", {{"prst", "orthographicFront"}});
  write_empty_element(out, "a:lightRig", {{"rig", "threePt"}, {"dir", "t"}});
  write_end_tag(out, "dgm:scene3d");
}

// An empty text body: a:bodyPr, a:lstStyle and one paragraph end.
void empty_text(std::string& out) {
  write_start_tag(out, "dgm:t");
  write_empty_element(out, "a:bodyPr");
  write_empty_element(out, "a:lstStyle");
  write_start_tag(out, "a:p");
  write_empty_element(out, "a:endParaRPr", {{"lang", "en-US"}});
  write_end_tag(out, "a:p");
  write_end_tag(out, "dgm:t");
}

std::string model_id(std::size_t n) { return diagram_model_id(std::uint64_t(n)); }

}  // namespace

// The position of a row matters: write_smartart_parts matches names, contents and ids to the rows
// by index and takes row 4 as the drawing. The drawing has no id attribute because the graphic
// does not refer to it; the data model does, through relId.
const std::array<SmartArtPartKind, 5> SMARTART_PARTS{{
    {"word/diagrams/data", "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData", "r:dm"},
    {"word/diagrams/layout", "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout", "r:lo"},
    {"word/diagrams/quickStyle", "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle", "r:qs"},
    {"word/diagrams/colors", "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors", "r:cs"},
    {"word/diagrams/drawing", "application/vnd.ms-office.drawingml.diagramDrawing+xml",
     docx_detail::extension_relationship_type("diagramDrawing"), ""},
}};

std::string write_smartart_layout_def(SmartArtLayout layout) {
  const LayoutRow& row = layout_row(layout);
  std::string out(XML_DECLARATION);
  write_start_tag(out, "dgm:layoutDef",
                  {xmlns_attr("dgm"), xmlns_attr("a"), xmlns_attr("r"),
                   {"uniqueId", std::string(row.urn)}});
  write_title_block(out, row.title, row.desc, row.category);
  // The outer node carries the algorithm of the table row for every layout, and only its content
  // differs. Process, for example, gets "lin" with linDir fromL and nodeVertAlign mid around the
  // flat item body.
  layout_node(out, {{"name", "diagram"}}, row.alg, row.params, "", {}, [&] {
    if (layout == SmartArtLayout::Hierarchy) write_hierarchy_body(out);
    else if (layout == SmartArtLayout::Radial) write_radial_body(out);
    else write_items_body(out, row);
  });
  write_end_tag(out, "dgm:layoutDef");
  return out;
}

std::string write_smartart_colors_def(SmartArtColors colors) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, "dgm:colorsDef",
                  {xmlns_attr("dgm"), xmlns_attr("a"), {"uniqueId", colors_urn(colors)}});
  const bool colorful = colors == SmartArtColors::Colorful;
  write_title_block(out, colorful ? std::string("Colorful") : "Accent " + std::to_string(int(colors) + 1), "",
                    colors_category(colors));
  for (std::string_view label : kStyleLabels) {
    write_start_tag(out, "dgm:styleLbl", {{"name", std::string(label)}});
    // An accent scheme has a single fill colour to repeat, whereas Colorful lists accent1 to
    // accent6 and needs the cycle method to get past the first.
    write_start_tag(out, "dgm:fillClrLst", {{"meth", colorful ? "cycle" : "repeat"}});
    if (colorful)
      for (const std::string& name : accent_colour_names(1, 6)) scheme_colour(out, name);
    else
      scheme_colour(out, "accent" + std::to_string(int(colors) + 1));
    write_end_tag(out, "dgm:fillClrLst");
    scheme_colour_in(out, "dgm:linClrLst", {{"meth", "repeat"}}, "lt1");
    write_empty_element(out, "dgm:effectClrLst");
    write_empty_element(out, "dgm:txLinClrLst");
    // The style definition takes its font colour from the same function, so both parts agree: tx1
    // on the venn label, lt1 on the other two.
    scheme_colour_in(out, "dgm:txFillClrLst", {{"meth", "repeat"}}, label_text_colour(label));
    write_empty_element(out, "dgm:txEffectClrLst");
    write_end_tag(out, "dgm:styleLbl");
  }
  write_end_tag(out, "dgm:colorsDef");
  return out;
}

std::string write_smartart_style_def() {
  std::string out(XML_DECLARATION);
  write_start_tag(out, "dgm:styleDef",
                  {xmlns_attr("dgm"), xmlns_attr("a"), {"uniqueId", std::string(kQuickStyle)}});
  write_title_block(out, "Flat", "", "simple");
  // The scene is written once for the definition as a whole and again inside each label.
  write_scene(out);
  for (std::string_view label : kStyleLabels) {
    write_start_tag(out, "dgm:styleLbl", {{"name", std::string(label)}});
    write_scene(out);
    write_empty_element(out, "dgm:sp3d");
    write_empty_element(out, "dgm:txPr");
    write_start_tag(out, "dgm:style");
    // The first entry has to spell out std::pair because the element type of the list is deduced
    // from it; the bare braces after it only convert. The idx values select entries of the theme's
    // line, fill and effect styles, 0 meaning no effect.
    for (const auto& [name, idx] : {std::pair{"a:lnRef", "2"}, {"a:fillRef", "1"}, {"a:effectRef", "0"}}) {
      write_start_tag(out, name, {{"idx", idx}});
      write_empty_element(out, "a:scrgbClr", {{"r", "0"}, {"g", "0"}, {"b", "0"}});
      write_end_tag(out, name);
    }
    scheme_colour_in(out, "a:fontRef", {{"idx", "minor"}}, label_text_colour(label));
    write_end_tag(out, "dgm:style");
    write_end_tag(out, "dgm:styleLbl");
  }
  write_end_tag(out, "dgm:styleDef");
  return out;
}

std::string write_smartart_data_model(const SmartArtSpec& spec, std::string_view drawing_rel_id) {
  const LayoutRow& row = layout_row(spec.layout);
  std::string out(XML_DECLARATION);
  write_start_tag(out, "dgm:dataModel", {xmlns_attr("dgm"), xmlns_attr("a")});
  write_start_tag(out, "dgm:ptLst");
  // The document point has to come first, because the reader takes the first dgm:pt as the
  // document and gives up if it is of another type.
  write_start_tag(out, "dgm:pt", {{"modelId", model_id(0)}, {"type", "doc"}});
  write_empty_element(out, "dgm:prSet",
                      {{"loTypeId", std::string(row.urn)},
                       {"loCatId", std::string(row.category)},
                       {"qsTypeId", std::string(kQuickStyle)},
                       {"qsCatId", "simple"},
                       {"csTypeId", colors_urn(spec.colors)},
                       {"csCatId", colors_category(spec.colors)}});
  write_empty_element(out, "dgm:spPr");
  empty_text(out);
  write_end_tag(out, "dgm:pt");
  // Writes a transition point. `cxn` is the connection it belongs to, and that connection names
  // the point in return through parTransId or sibTransId, so both sides must use the same numbers.
  auto transition = [&](std::size_t id, std::string_view type, std::size_t cxn) {
    write_start_tag(out, "dgm:pt", {{"modelId", model_id(id)}, {"type", std::string(type)}, {"cxnId", model_id(cxn)}});
    write_empty_element(out, "dgm:prSet");
    write_empty_element(out, "dgm:spPr");
    empty_text(out);
    write_end_tag(out, "dgm:pt");
  };
  // Item i owns four consecutive numbers: 4i+1 for its point, 4i+2 for its connection, 4i+3 for
  // the parent transition and 4i+4 for the sibling transition. Item 0 has 1 to 4 and item 2 has 9
  // to 12; 0 is left for the document point.
  for (std::size_t i = 0; i < spec.items.size(); ++i) {
    write_start_tag(out, "dgm:pt", {{"modelId", model_id(4 * i + 1)}});
    write_empty_element(out, "dgm:prSet");
    write_empty_element(out, "dgm:spPr");
    write_start_tag(out, "dgm:t");
    write_empty_element(out, "a:bodyPr");
    write_empty_element(out, "a:lstStyle");
    write_start_tag(out, "a:p");
    write_start_tag(out, "a:r");
    write_empty_element(out, "a:rPr", {{"lang", "en-US"}});
    write_text_element(out, "a:t", {}, spec.items[i].text);
    write_end_tag(out, "a:r");
    write_end_tag(out, "a:p");
    write_end_tag(out, "dgm:t");
    write_end_tag(out, "dgm:pt");
    transition(4 * i + 3, "parTrans", 4 * i + 2);
    transition(4 * i + 4, "sibTrans", 4 * i + 2);
  }
  write_end_tag(out, "dgm:ptLst");
  // Without items the list is one empty element and has no end tag to write, so the test before
  // the end tag below must stay the same as this one.
  if (spec.items.empty()) write_empty_element(out, "dgm:cxnLst");
  else write_start_tag(out, "dgm:cxnLst");
  const auto parents = word::smart_art_parents(spec.items);
  std::vector<std::size_t> child_counts(spec.items.size() + 1, 0);  // the last slot: the document point
  for (std::size_t i = 0; i < spec.items.size(); ++i) {
    // srcOrd counts the children of one parent from 0 in item order. If items 1 and 2 belong to
    // item 0 while items 0 and 3 have no parent, the four connections get 0, 0, 1 and 1: item 3 is
    // the second child of the document point.
    const std::size_t parent_slot = parents[i] ? *parents[i] : spec.items.size();
    write_empty_element(out, "dgm:cxn",
                        {{"modelId", model_id(4 * i + 2)},
                         {"srcId", parents[i] ? model_id(4 * *parents[i] + 1) : model_id(0)},
                         {"destId", model_id(4 * i + 1)},
                         {"srcOrd", std::to_string(child_counts[parent_slot]++)},
                         {"destOrd", "0"},
                         {"parTransId", model_id(4 * i + 3)},
                         {"sibTransId", model_id(4 * i + 4)}});
  }
  if (!spec.items.empty()) write_end_tag(out, "dgm:cxnLst");
  write_empty_element(out, "dgm:bg");
  write_empty_element(out, "dgm:whole");
  // The extension holds the relationship id of the drawing part. It is the one link from the
  // diagram to its drawing, as dgm:relIds has no attribute for it.
  write_start_tag(out, "dgm:extLst");
  write_start_tag(out, "a:ext", {{"uri", std::string(namespace_for_prefix("dsp"))}});
  write_empty_element(out, "dsp:dataModelExt",
                      {xmlns_attr("dsp"),
                       {"relId", std::string(drawing_rel_id)},
                       {"minVer", std::string(namespace_for_prefix("dgm"))}});
  write_end_tag(out, "a:ext");
  write_end_tag(out, "dgm:extLst");
  write_end_tag(out, "dgm:dataModel");
  return out;
}

bool xml_tree_equal(const XmlElement& a, const XmlElement& b, std::size_t depth) { return chart_xml_equal(a, b, depth); }

// Builds a candidate spec step by step and returns nothing as soon as a step fails. The steps
// check only what they need in order to go on; the comparison at the end decides about the rest.
std::optional<SmartArtSpec> read_smartart_data_model(const XmlElement& root) {
  const XmlElement* points = root.child("dgm:ptLst");
  const XmlElement* doc = points ? points->child("dgm:pt") : nullptr;
  if (!doc || doc->attr("type") != "doc") return std::nullopt;
  const XmlElement* pr = doc->child("dgm:prSet");
  if (!pr) return std::nullopt;
  SmartArtSpec spec;
  const auto lo = pr->attr("loTypeId");
  const auto cs = pr->attr("csTypeId");
  bool layout_found = false, colors_found = false;
  // A missing loTypeId is an empty optional and equals no urn, so it is refused below in the same
  // way as an unknown layout.
  for (const LayoutRow& row : kLayouts)
    if (lo == row.urn) {
      spec.layout = row.layout;
      layout_found = true;
      break;
    }
  // The scheme is found by building the URN of each candidate, which needs Colorful to stay the
  // last enumerator: one placed after it would not be tried.
  for (int c = 0; c <= int(SmartArtColors::Colorful); ++c)
    if (cs && *cs == colors_urn(SmartArtColors(c))) {
      spec.colors = SmartArtColors(c);
      colors_found = true;
      break;
    }
  if (!layout_found || !colors_found) return std::nullopt;
  // The relationship id depends on the document and has no place in the spec. It is kept so that
  // the write at the end can repeat it and not differ there.
  const XmlElement* ext = root.find("dsp:dataModelExt");
  const auto rel_id = ext ? ext->attr("relId") : std::nullopt;
  if (!rel_id) return std::nullopt;

  // A node point while its level is being worked out. `id` views a string in `ids`, which
  // therefore has to outlive the nodes, and `level` stays empty until a connection leads to the
  // point.
  struct Node {
    const XmlElement* point;
    std::optional<std::string_view> id;
    std::optional<std::uint8_t> level;
  };
  const std::vector<const XmlElement*> node_points = diagram_node_points(*points);
  if (node_points.size() > kDataModelMaxNodes) return std::nullopt;
  // A point without an identifier can be given no level: the graphic is
  // not read.
  const std::vector<std::string> ids = diagram_model_ids(node_points);
  // Points without an id are missing from `ids`, so only equal sizes guarantee that ids[i] belongs
  // to node_points[i] in the loop below.
  if (ids.size() != node_points.size()) return std::nullopt;
  std::vector<Node> nodes;
  for (std::size_t i = 0; i < node_points.size(); ++i) nodes.push_back({node_points[i], ids[i], std::nullopt});
  const auto doc_id = doc->attr("modelId");
  if (!doc_id) return std::nullopt;
  // Returns a pointer into `nodes`, valid because the vector no longer grows from here on. If two
  // points share an id, the first one is found.
  auto node_with = [&](std::string_view id) -> Node* {
    for (Node& n : nodes)
      if (n.id == id) return &n;
    return nullptr;
  };
  const XmlElement* connections = root.child("dgm:cxnLst");
  if (!connections) return std::nullopt;
  std::size_t seen = 0;
  for (const XmlNode& n : connections->children) {
    const XmlElement* c = n.element();
    if (!c || c->name != "dgm:cxn") continue;
    // Only dgm:cxn elements count. The writer makes one connection per item, so the connections of
    // 100 nodes just fit, and the loop stops at the 101st.
    if (seen++ >= kDataModelMaxConnections) break;
    const auto dest_id = c->attr("destId");
    Node* dest = dest_id ? node_with(*dest_id) : nullptr;
    if (!dest) return std::nullopt;
    const auto src_id = c->attr("srcId");
    if (!src_id) return std::nullopt;
    std::uint8_t level = 0;
    // A child of the document point has level 0; any other is one below its source. The source
    // must already have its level from an earlier connection, so a list that names a child before
    // its parent is refused.
    if (*src_id != *doc_id) {
      const Node* src = node_with(*src_id);
      // 255 is the largest value the level type holds, and one more would wrap round to 0, making
      // a very deep item look like a top-level one.
      if (!src || !src->level || *src->level >= 255) return std::nullopt;
      level = std::uint8_t(*src->level + 1);
    }
    dest->level = level;
  }
  // The nodes are split into two lists matched by position. A point that no connection reached is
  // passed on with an empty level, not left out, which keeps the two in step.
  std::vector<const XmlElement*> item_points;
  std::vector<std::optional<std::uint8_t>> levels;
  for (const Node& n : nodes) {
    item_points.push_back(n.point);
    levels.push_back(n.level);
  }
  auto texts = diagram_point_texts(item_points, levels);
  if (!texts) return std::nullopt;
  for (auto& [text, level] : *texts) {
    word::SmartArtItem item;
    item.text = std::move(text);
    item.level = level;
    spec.items.push_back(std::move(item));
  }
  // The deciding test. Whatever the spec has no field for is absent from the rewritten tree, so
  // this comparison is where it shows. Without it such content would be dropped silently when the
  // diagram is next written.
  const auto written = parse_xml_tree(write_smartart_data_model(spec, *rel_id));
  if (!written || !xml_tree_equal(root, *written, 0)) return std::nullopt;
  return spec;
}

std::string write_smartart_parts(SmartArtPartSink& sink, const SmartArtSpec& spec, float width, float height) {
  std::array<std::string_view, 5> stems;
  for (std::size_t i = 0; i < 5; ++i) stems[i] = SMARTART_PARTS[i].stem;
  const auto names = sink.choose_part_names(stems, ".xml");
  // This is checked before the first relationship or part is added, so a failure leaves no
  // half-registered diagram in the sink.
  if (!names) return {};
  // The drawing comes last in the table, but its id is needed for the data model's content. The
  // loop below asks for the same relationship again, and since the sink keeps the id of an equal
  // one, ids[4] is the same as drawing_id.
  const std::string drawing_id = sink.add_relationship(SMARTART_PARTS[4].relationship_type,
                                                       relative_target("word/document.xml", (*names)[4]));
  // The contents stand in the order of SMARTART_PARTS, because the loop pairs them with names and
  // content types by index alone.
  const std::array<std::string, 5> contents{write_smartart_data_model(spec, drawing_id),
                                            write_smartart_layout_def(spec.layout), write_smartart_style_def(),
                                            write_smartart_colors_def(spec.colors),
                                            write_smartart_drawing_part(spec, width, height)};
  std::array<std::string, 5> ids;
  for (std::size_t i = 0; i < 5; ++i) {
    sink.add_part((*names)[i], contents[i], SMARTART_PARTS[i].content_type);
    ids[i] = sink.add_relationship(SMARTART_PARTS[i].relationship_type, relative_target("word/document.xml", (*names)[i]));
  }
  std::string out;
  // The fragment declares the prefixes it uses on its own elements, so it does not depend on the
  // declarations of the document it is placed in.
  write_start_tag(out, "a:graphic", {xmlns_attr("a")});
  write_start_tag(out, "a:graphicData", {{"uri", std::string(namespace_for_prefix("dgm"))}});
  // These attribute names repeat the id_attribute column of SMARTART_PARTS and have to be kept
  // equal to it by hand.
  write_empty_element(out, "dgm:relIds",
                      {xmlns_attr("dgm"),
                       xmlns_attr("r"),
                       {"r:dm", ids[0]},
                       {"r:lo", ids[1]},
                       {"r:qs", ids[2]},
                       {"r:cs", ids[3]}});
  write_end_tag(out, "a:graphicData");
  write_end_tag(out, "a:graphic");
  return out;
}

}  // namespace tavix
