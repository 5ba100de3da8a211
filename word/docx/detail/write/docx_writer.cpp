// The DOCX writer's entry and its package: the writer state set up, the
// main document and every other part in a fixed order, the parts kept from
// the opened file re-emitted with their relationships, then the package
// relationships and the content types put in front and the list packed
// into a ZIP archive.
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/xml/selections.h"
#include "word/docx/docx_writer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/package/app_properties.h"
#include "word/docx/detail/package/custom_properties.h"
#include "word/docx/detail/package/relationship_types.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/write/write_state.h"
#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/detail/wml/kept_xml.h"
#include "word/docx/detail/write/glossary_check.h"
#include "word/docx/detail/package/manifest.h"
#include "word/docx/detail/package/picture_types.h"
#include "word/docx/package.h"
#include "word/docx/personal_information.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/wml/omml.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/wml/section_props_xml.h"
#include "word/docx/detail/write/settings_merge.h"
#include "word/docx/detail/wml/table_props_xml.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/docx/xml_tree.h"
#include "word/proof/log.h"

namespace tavix {

namespace docx_write {

// Asking twice for the same type, target and external flag gives back the first id, so callers may
// add on every use without making duplicates. A new id counts from the list's size, and
// add_with_id may already have put that number in the list: with rId1 and rId3 present the size is
// 2, the candidate rId3 is taken, and the result is rId3a.
std::string Rels::add(std::string_view type, std::string_view target, bool external) {
  auto key = std::make_tuple(std::string(type), std::string(target), external);
  if (auto it = lookup.find(key); it != lookup.end()) return it->second;
  std::string id = "rId" + std::to_string(list.size() + 1);
  while (std::any_of(list.begin(), list.end(), [&](const PackageRelationship& r) { return r.id == id; })) id += "a";
  list.push_back({id, std::string(type), std::string(target), external});
  lookup.emplace(std::move(key), id);
  return id;
}

// For relationships whose id must stay as it is because copied bytes refer to it. The first holder
// of an id wins and a later one is dropped without notice. The entry isn't put into lookup, so a
// later add() of the same target makes a second relationship with an id of its own.
void Rels::add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external) {
  if (std::any_of(list.begin(), list.end(), [&](const PackageRelationship& r) { return r.id == id; })) return;
  list.push_back({std::string(id), std::string(type), std::string(target), external});
}

void log_record_docx(std::string_view target, std::string_view message) {
  word::proof::log(word::proof::LogLevel::Warning, target, message);
}

// Logs at once and also collects the message, because the collected list reaches the caller only
// at the end of write_parts, and only when the caller passed a vector for it.
void Writer::warn(std::string_view target, std::string message) {
  log_record_docx(target, message);
  warnings.push_back(std::move(message));
}

// Counts up before it returns, so the field holds the last id given out; write_parts therefore
// starts it one below the first id wanted. At 4294967295 it stays put rather than wrapping round
// to 0.
std::string Writer::next_drawing_id() {
  if (drawing_id < 4294967295u) ++drawing_id;
  return std::to_string(drawing_id);
}

// The first shape to ask for a number keeps it. Zero, which stands for no number, and a number
// that an earlier shape took both fall through to a fresh id. With shapes asking for 5, 5 and 0,
// the first gets 5 and the other two get the next two counter values.
std::string Writer::drawing_id_for_shape(std::uint32_t wanted) {
  if (wanted != 0 && used_shape_ids.insert(wanted).second) return std::to_string(wanted);
  return next_drawing_id();
}

TextBoxChainMap number_text_box_chains(const std::vector<std::vector<std::uint32_t>>& chains) {
  TextBoxChainMap out;
  index_ids_by_position(chains, 0, out);
  return out;
}

// A document that asks for its personal information to be removed names
// every author "Author"; one that asks for dates to be removed writes none.
XmlAttrs Writer::revision_attrs(std::uint32_t revision) {
  // The id comes from a counter of this write and not from the revision's index, so two pieces of
  // markup for one revision get different ids. An index past the end of the revisions leaves r
  // null, which gives the author "Unknown" and no date.
  XmlAttrs a{{"w:id", std::to_string(++revision_counter)}};
  const word::Revision* r = revision < doc.revisions.size() ? &doc.revisions[revision] : nullptr;
  if (doc.settings.remove_personal_info) a.emplace_back("w:author", std::string(kRemovedAuthor));
  else a.emplace_back("w:author", r && !r->author.empty() ? r->author : std::string("Unknown"));
  if (r && !doc.settings.remove_date_time && !r->date.empty()) a.emplace_back("w:date", r->date);
  return a;
}

namespace {

}  // namespace

XmlAttrs namespace_declarations() { return document_namespace_attrs(); }

namespace {

// Fills the digits from the right, four bits a round, and leaves leading zeros in place, so the
// result has eight upper-case digits: 0x2F gives "0000002F". Comment ids are compared as such
// strings, so the fixed width and letter case matter.
std::string hex8(std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
  return out;
}

// The last paragraph of a story, passing over tables at its end.
const word::Paragraph* last_story_paragraph(const word::BlockList& blocks) {
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
    if (const word::Paragraph* p = (*it)->para()) return p;
  // A story without a paragraph at its top level gives null; write_comment_parts then gives that
  // comment no paragraph id and leaves it out of the extension parts.
  return nullptr;
}

}  // namespace

std::string dec(std::int64_t v) { return std::to_string(v); }

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The negative branch
// rounds the magnitude, because floor(v + 0.5) alone would turn -2.5 into -2. NaN and the
// infinities give 0, as casting them to an integer is undefined.
std::int64_t round_away(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

namespace {

// Opens the root and leaves it open: the caller must close it with write_end_tag of the same name.
// The root carries the full set of namespace declarations, so content written below needs none of
// its own.
std::string part_start(std::string_view root) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, root, namespace_declarations());
  return out;
}

// Points to twentieths of a point, with the limits given in points and applied before the scaling:
// 36 gives "720", and 2000 under a limit of 1584 gives "31680". A value that isn't finite gives
// "0" whatever the limits are.
std::string twips(float v, float lo, float hi) {
  float c = std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
  return dec(round_away(double(c) * 20));
}

std::string lower(std::string_view s) { return docx_detail::ascii_lowered(s); }

// Gathers the package in writing order together with what [Content_Types].xml must say about it:
// overrides holds a type for a part's full name, defaults holds a type for a file extension.
// write_parts turns both into XML at the very end, when no more parts can come.
struct PartList {
  std::vector<WrittenPart> parts;
  ContentTypeOverrides overrides;
  DefaultContentTypes defaults;

  // A part with relationships brings its companion along: "word/header1.xml" puts
  // "word/_rels/header1.xml.rels" in front of itself. The rels must therefore be complete when
  // this is called, since they are turned into text here. An empty content_type writes no override
  // and leaves the part to the default for its extension, as the media files do.
  void add(std::string name, std::string data, std::string_view content_type, const Rels& rels) {
    if (!rels.empty()) {
      auto slash = name.rfind('/');
      std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
      std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
      parts.push_back({folder + "_rels/" + file + ".rels", write_relationships_xml(rels.list)});
    }
    // The override has to be built before the next statement moves the name away. Names in the
    // list have no leading slash, while an override's PartName needs one.
    if (!content_type.empty()) overrides.emplace_back("/" + name, std::string(content_type));
    parts.push_back({std::move(name), std::move(data)});
  }
};

// ---- stories in their own parts

std::string story_part(Writer& w, std::string_view root, const word::BlockList& blocks, Rels& rels) {
  // Writing the blocks is what fills rels, so the caller may hand rels to PartList::add only after
  // this returns.
  std::string out = part_start(root);
  docx_write::write_blocks(w, out, blocks, rels, 0);
  write_end_tag(out, root);
  return out;
}

// The watermark's text: its first 200 characters, trimmed; empty when it
// has none.
std::string_view watermark_text(const word::Watermark& wm) {
  return docx_detail::trim_unicode(utf8::first_chars(wm.text, 200));
}

// to_chars ignores the locale, where printf could put a decimal comma into the CSS. The 32 bytes
// are ample for the watermark sizes passed in, which are clamped to 2000 at most.
std::string one_decimal(double value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

}  // namespace

// Builds one run with a WordArt shape centred on the margins, or nothing when the trimmed text is
// empty. The section gives only the page size. shape_number goes into the shape's id, so the
// caller passes a different one for each header to keep the ids apart.
std::optional<std::string> write_watermark_run(const word::Watermark& wm, std::uint32_t shape_number,
                                               const word::SectionProps& section) {
  const std::string_view text = watermark_text(wm);
  if (text.empty()) return std::nullopt;
  std::string font = css_safe_text_limited(docx_detail::trim_unicode(utf8::first_chars(wm.font, 100)));
  if (font.empty()) font = word::Watermark::default_draft().font;
  // WordArt is stretched to its shape: half the page's width (or its
  // diagonal) wide, and high enough for the characters at their usual
  // proportion.
  const auto page = [](float v) { return std::clamp(std::isnan(v) ? 72.0 : double(v), 72.0, 4000.0); };
  // The page helper turns NaN into 72 and holds each side between 72 and 4000 points, so the sizes
  // below stay finite. On a 612 by 792 page a diagonal mark has 1000.9 points across and so a
  // width of 500.5; five characters then give a height of 500.45 / (5 * 0.55), which is written as
  // 182.0.
  double across = page(section.page_w);
  if (wm.diagonal) across = std::sqrt(across * across + page(section.page_h) * page(section.page_h));
  const double width = std::clamp(across / 2, 36.0, 2000.0);
  std::size_t chars = 0;
  // Counts characters and not bytes, stepping by the length each decode reports. A byte count
  // would make text with accents or non-Latin letters too low.
  for (std::size_t i = 0; i < text.size(); ++chars) i += utf8::decode(text, i).length;
  const double height = std::clamp(width / (double(std::max<std::size_t>(chars, 1)) * 0.55), 12.0, 400.0);
  std::string style = "position:absolute;margin-left:0;margin-top:0;width:" + one_decimal(width) +
                      "pt;height:" + one_decimal(height) + "pt;";
  if (wm.diagonal) style += "rotation:315;";
  style += "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
           "mso-position-vertical:center;mso-position-vertical-relative:margin";
  std::string out;
  write_start_tag(out, "w:r");
  write_start_tag(out, "w:rPr");
  write_empty_element(out, "w:noProof");
  write_end_tag(out, "w:rPr");
  write_start_tag(out, "w:pict");
  // The shape type is written again in every watermark run, since each header is a part of its own
  // and the "#_x0000_t136" reference below must be resolved inside that part.
  write_start_tag(out, "v:shapetype",
                  {{"id", "_x0000_t136"},
                   {"coordsize", "21600,21600"},
                   {"o:spt", "136"},
                   {"path", "m0,0l21600,0m0,21600l21600,21600e"}});
  write_empty_element(out, "v:path", {{"textpathok", "t"}});
  write_empty_element(out, "v:textpath", {{"on", "t"}, {"fitshape", "t"}});
  write_end_tag(out, "v:shapetype");
  write_start_tag(out, "v:shape",
                  {{"id", "PowerPlusWaterMarkObject" + std::to_string(shape_number)},
                   {"type", "#_x0000_t136"},
                   {"style", style},
                   {"o:allowincell", "f"},
                   {"fillcolor", "#" + wm.color.to_hex()},
                   {"stroked", "f"}});
  // Half opacity is a child element of the shape; without it the fill colour is shown solid.
  if (wm.semitransparent) write_empty_element(out, "v:fill", {{"opacity", ".5"}});
  write_empty_element(out, "v:textpath", {{"style", "font-family:\"" + font + "\";font-size:1pt"},
                                          {"string", std::string(text)}});
  write_end_tag(out, "v:shape");
  write_end_tag(out, "w:pict");
  write_end_tag(out, "w:r");
  return out;
}

namespace {

// The largest id no story part has, for the header a watermark needs when
// the sections have none.
std::uint32_t spare_story_id(const word::Document& doc) {
  // The search runs down from the top of the range, away from ids that count up from low values.
  // What matters is that doc.parts has no entry under the result: the header loop in write_parts
  // then finds no story and writes a header that holds nothing but the watermark.
  std::uint32_t id = UINT32_MAX;
  while (id > 0 && doc.parts.contains(id)) --id;
  return id;
}

}  // namespace

// Calls must come in the document's section order, as headers_seen builds up from one to the next
// to decide where a watermark header is needed. Header and footer parts aren't written here: this
// allots their file names and queues them in header_footer_list, which write_parts works through
// after the body.
void write_section_props(Writer& w, std::string& out, const word::SectionProps& props, Rels& rels) {
  write_start_tag(out, "w:sectPr");
  // A section with no header of a page kind that no earlier section had
  // shows the watermark through its own header (later sections inherit it).
  word::HeaderSet headers = props.headers;
  // The three page kinds are handled apart. A first-page header is added only when the section has
  // a title page, and an even-page one only when the settings use even and odd headers. The
  // section's own header is left in place, because the mark is put into every header part anyway.
  if (w.watermark_header) {
    if (!headers.default_ && !w.headers_seen[0]) headers.default_ = w.watermark_header;
    if (props.title_page && !headers.first && !w.headers_seen[1]) headers.first = w.watermark_header;
    if (w.doc.settings.even_odd_headers && !headers.even && !w.headers_seen[2]) headers.even = w.watermark_header;
  }
  // Recorded after the substitution, so a watermark header counts as seen. The next section
  // without a header of that kind then inherits it and needs no reference of its own.
  w.headers_seen[0] = w.headers_seen[0] || headers.default_.has_value();
  w.headers_seen[1] = w.headers_seen[1] || headers.first.has_value();
  w.headers_seen[2] = w.headers_seen[2] || headers.even.has_value();
  auto refs = [&](const word::HeaderSet& set, bool footer) {
    const std::pair<const std::optional<std::uint32_t>*, const char*> kinds[] = {
        {&set.default_, "default"}, {&set.first, "first"}, {&set.even, "even"}};
    for (const auto& [id, type] : kinds) {
      if (!*id) continue;
      // The watermark header's id has no entry in doc.parts, so the check below would drop it.
      // Every other id must name an existing story of header or footer kind; a stale id is passed
      // over and writes no reference.
      if (footer || **id != w.watermark_header) {
        auto part = w.doc.parts.find(**id);
        if (part == w.doc.parts.end()) continue;
        if (part->second.kind != word::PartKind::header && part->second.kind != word::PartKind::footer) continue;
      }
      // Names are kept by story id, so sections that share a story share one part. The first use
      // picks the lowest free number, and the name enters taken_names so that parts copied from
      // the opened file keep off it: with header1.xml taken, the next new header is header2.xml.
      auto it = w.header_footer_names.find(**id);
      if (it == w.header_footer_names.end()) {
        std::size_t n = 1;
        std::string stem = footer ? "footer" : "header";
        std::string name;
        do {
          name = stem + std::to_string(n++) + ".xml";
        } while (w.taken_names.contains("word/" + name));
        w.taken_names.insert("word/" + name);
        it = w.header_footer_names.emplace(**id, name).first;
        // The queue keeps the order in which sections first named the stories, and the position in
        // it later serves as the watermark's shape number.
        w.header_footer_list.emplace_back(name, **id, footer);
      }
      std::string rid = rels.add(relationship_type_uri(footer ? "footer" : "header"), it->second);
      write_empty_element(out, footer ? "w:footerReference" : "w:headerReference", {{"w:type", type}, {"r:id", rid}});
    }
  };
  refs(headers, false);
  refs(props.footers, true);
  // The schema fixes the order inside w:sectPr: references first, then the section's own
  // properties, and the tracked change last, which is why the three steps can't be swapped.
  write_sect_pr_children(out, props);
  if (props.fmt_change) {
    write_property_change(out, w, "w:sectPrChange", "w:sectPr", props.fmt_change->rev,
                          [&](std::string& o) { write_sect_pr_children(o, props.fmt_change->old); });
  }
  write_end_tag(out, "w:sectPr");
}

}  // namespace docx_write

using namespace docx_write;

std::string_view docx_main_content_type(DocxKind kind) {
  switch (kind) {
    case DocxKind::Docx: return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    case DocxKind::Docm: return "application/vnd.ms-word.document.macroEnabled.main+xml";
    case DocxKind::Dotx: return "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    case DocxKind::Dotm: return "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
  }
  // Reached only by a value outside the four enumerators, which is then treated as a plain
  // document.
  return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
}

namespace {

// A table style's own block: the whole table's band size, borders and cell
// margins, then each region's format in the fixed order, an empty region
// left out.
void write_table_style_block(std::string& out, const word::TableStyleParts& t) {
  if (t.band_size || t.borders || t.cell_margins) {
    write_start_tag(out, "w:tblPr");
    // The band size is held to 1 to 1000, so a stored 0 is written as 1 and a band has at least
    // one row.
    if (t.band_size) write_val_element(out, "w:tblStyleRowBandSize", dec(std::clamp<std::uint32_t>(*t.band_size, 1, 1000)));
    if (t.borders) write_borders(out, "w:tblBorders", *t.borders, "w:insideH");
    if (t.cell_margins) {
      const auto& m = *t.cell_margins;
      write_margins(out, "w:tblCellMar", MarginSides{m[0], m[1], m[2], m[3]});
    }
    write_end_tag(out, "w:tblPr");
  }
  using word::TableRegion;
  static constexpr TableRegion kOrder[] = {
      TableRegion::WholeTable, TableRegion::Band1Vert, TableRegion::Band2Vert, TableRegion::Band1Horz,
      TableRegion::Band2Horz,  TableRegion::FirstCol,  TableRegion::LastCol,   TableRegion::FirstRow,
      TableRegion::LastRow,    TableRegion::NeCell,    TableRegion::NwCell,    TableRegion::SeCell,
      TableRegion::SwCell};
  for (const TableRegion r : kOrder) {
    const word::PartFormat f = t.part_format(r);
    const bool whole = r == TableRegion::WholeTable;
    const bool has_chr = !(f.chr == word::CharProps{});
    // The whole table's borders belong in the w:tblBorders written above from t.borders. Borders
    // in the WholeTable region's format are therefore not repeated as cell borders, and a region
    // that has nothing else is skipped by the next check.
    const bool borders = f.borders && !whole;
    if (!f.align && !f.v_align && !has_chr && !f.fill && !borders) continue;
    write_start_tag(out, "w:tblStylePr", {{"w:type", std::string(word::enum_name(r))}});
    if (f.align) {
      // The paragraph writer takes a full ParaProps, so the alignment goes into an otherwise empty
      // one; that way only the alignment comes out.
      word::ParaProps para;
      para.align = f.align;
      write_start_tag(out, "w:pPr");
      write_para_props_children(out, para, false);
      write_end_tag(out, "w:pPr");
    }
    if (has_chr) write_run_props(out, f.chr);
    if (borders || f.fill || f.v_align) {
      write_start_tag(out, "w:tcPr");
      if (borders) write_borders(out, "w:tcBorders", *f.borders, "w:insideH");
      if (f.fill) write_shading(out, *f.fill);
      if (f.v_align) {
        write_val_element(out, "w:vAlign", word::enum_name(*f.v_align));
      }
      write_end_tag(out, "w:tcPr");
    }
    write_end_tag(out, "w:tblStylePr");
  }
}

// Turns a style sheet into a complete part, in the order the schema wants: defaults, latent
// styles, then the styles. It needs neither the writer state nor relationships, so the same call
// serves the main document and the glossary.
std::string write_styles_part(const word::StyleSheet& sheet) {
  std::string out = part_start("w:styles");
  write_start_tag(out, "w:docDefaults");
  write_start_tag(out, "w:rPrDefault");
  write_start_tag(out, "w:rPr");
  write_char_props_children(out, sheet.default_chr);
  write_end_tag(out, "w:rPr");
  write_end_tag(out, "w:rPrDefault");
  // The paragraph defaults are written when they hold something or when default_para_present says
  // that the element was there, even if empty.
  if (sheet.default_para_present || !(sheet.default_para == word::ParaProps{})) {
    write_start_tag(out, "w:pPrDefault");
    write_start_tag(out, "w:pPr");
    write_para_props_children(out, sheet.default_para, false);
    write_end_tag(out, "w:pPr");
    write_end_tag(out, "w:pPrDefault");
  }
  write_end_tag(out, "w:docDefaults");
  if (sheet.latent_styles) write_raw(out, *sheet.latent_styles);
  static constexpr std::string_view kinds[] = {"paragraph", "character", "table", "numbering"};
  static constexpr std::string_view canonical[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
  bool flagged[4] = {};
  // Both name tables are indexed by the style's kind, and masking with 3 keeps the index inside
  // their four entries. flagged notes which kinds have a style explicitly marked as default; this
  // has to be known before the loop, since the marked style may come later in the list than the
  // canonical one.
  for (const word::StyleKind kind : explicit_default_style_kinds(sheet.styles)) flagged[static_cast<int>(kind) & 3] = true;
  static constexpr std::pair<std::string_view, std::string_view> builtin[] = {
      {"caption", "caption"}, {"header", "header"}, {"footer", "footer"}, {"footnote text", "footnote text"},
      {"footnote reference", "footnote reference"}, {"endnote text", "endnote text"},
      {"endnote reference", "endnote reference"}, {"annotation text", "annotation text"},
      {"annotation reference", "annotation reference"}, {"annotation subject", "annotation subject"},
      {"table of figures", "table of figures"}, {"normal indent", "normal indent"}, {"line number", "line number"},
      {"page number", "page number"}, {"index heading", "index heading"}, {"envelope address", "envelope address"},
      {"envelope return", "envelope return"}, {"toa heading", "toa heading"},
      {"table of authorities", "table of authorities"}};
  for (const auto& s : sheet.styles) {
    const int k = static_cast<int>(s.kind) & 3;
    XmlAttrs a{{"w:type", std::string(kinds[k])}, {"w:styleId", s.id}};
    // A style with the canonical id becomes the default of its kind only when no style of that
    // kind is marked: an unmarked "Normal" gets w:default="1" unless some other paragraph style
    // has the mark. Without the second test a kind could end up with two defaults.
    if (s.default_ || (s.id == canonical[k] && !flagged[k])) a.emplace_back("w:default", "1");
    if (!s.builtin) a.emplace_back("w:customStyle", "1");
    write_start_tag(out, "w:style", a);
    // A style without a name goes by its id. The name is then brought to the lower-case form that
    // Word uses for its built-in styles, so that the style is taken for the built-in one:
    // "Footnote Text" becomes "footnote text".
    std::string name = s.name.empty() ? s.id : s.name;
    bool hit = false;
    for (const auto& [from, to] : builtin) {
      if (lower(name) == from) {
        name = std::string(to);
        hit = true;
        break;
      }
    }
    if (!hit) {
      for (std::string_view prefix : {"Heading ", "TOC ", "Index "}) {
        // Exactly one digit must follow the prefix, and the prefix is compared with its letter
        // case: "Heading 1" becomes "heading 1" and "TOC 3" becomes "toc 3", while "Heading 10"
        // and "Heading 1 Char" stay as they are.
        if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '9') {
          name = lower(prefix) + name.back();
          break;
        }
      }
    }
    write_val_element(out, "w:name", name);
    if (s.based_on) write_val_element(out, "w:basedOn", *s.based_on);
    if (s.next) write_val_element(out, "w:next", *s.next);
    if (s.linked) write_val_element(out, "w:link", *s.linked);
    if (s.priority) write_val_element(out, "w:uiPriority", dec(*s.priority));
    if (s.hidden) {
      write_empty_element(out, "w:semiHidden");
      write_empty_element(out, "w:unhideWhenUsed");
    }
    if (s.quick) write_empty_element(out, "w:qFormat");
    if (s.locked) write_empty_element(out, "w:locked");
    // Character styles hold no paragraph properties and numbering styles no run properties, so
    // each is left out for that kind even if the model carries some.
    if (s.kind != word::StyleKind::Character && !(s.para == word::ParaProps{})) {
      write_start_tag(out, "w:pPr");
      write_para_props_children(out, s.para, false);
      write_end_tag(out, "w:pPr");
    }
    if (s.kind != word::StyleKind::Numbering) write_run_props(out, s.chr);
    if (s.table) write_table_style_block(out, *s.table);
    write_end_tag(out, "w:style");
  }
  write_end_tag(out, "w:styles");
  return out;
}

// Serves the abstract definitions and the level overrides alike, so both keep the same child
// order, which the schema prescribes. index is the level from 0 to 8; the callers keep it in that
// range.
void write_numbering_level(std::string& out, std::size_t index, const word::Level& l) {
  write_start_tag(out, "w:lvl", {{"w:ilvl", dec(std::int64_t(index))}});
  write_val_element(out, "w:start", dec(l.start));
  write_val_element(out, "w:numFmt", word::num_format_name(l.format));
  // An explicit 0 says that the level never starts again. A restart after a certain level is
  // written only for 1 to 9. With neither element, the format's usual rule applies and the level
  // restarts after any higher one.
  if (!l.restart) {
    write_val_element(out, "w:lvlRestart", "0");
  } else if (l.restart_after && *l.restart_after >= 1 && *l.restart_after <= 9) {
    write_val_element(out, "w:lvlRestart", dec(*l.restart_after));
  }
  if (l.style) write_val_element(out, "w:pStyle", *l.style);
  if (l.legal) write_empty_element(out, "w:isLgl");
  if (l.suffix == word::LevelSuffix::Space) write_val_element(out, "w:suff", "space");
  if (l.suffix == word::LevelSuffix::Nothing) write_val_element(out, "w:suff", "nothing");
  write_val_element(out, "w:lvlText", l.text);
  static constexpr std::string_view aligns[] = {"left", "center", "right", "both", "distribute"};
  // An alignment past the end of the table is read as its last entry. The order of the names must
  // match the enumerators, because the value is used directly as the index.
  write_val_element(out, "w:lvlJc", aligns[std::min<std::size_t>(static_cast<std::size_t>(l.align), 4)]);
  write_start_tag(out, "w:pPr");
  if (l.tab && std::isfinite(*l.tab)) {
    write_start_tag(out, "w:tabs");
    write_empty_element(out, "w:tab", {{"w:val", "num"}, {"w:pos", twips(*l.tab, -1584, 1584)}});
    write_end_tag(out, "w:tabs");
  }
  XmlAttrs ind{{"w:left", twips(l.indent, -14400, 14400)}};
  // A negative hanging indent is a first-line indent with its sign turned: 18 gives
  // w:hanging="360" and -36 gives w:firstLine="720". The test is written as a negation so that NaN
  // takes the hanging branch too, where twips makes it 0.
  if (!(l.hanging < 0)) {
    ind.emplace_back("w:hanging", twips(std::min(l.hanging, 14400.0f), -14400, 14400));
  } else {
    ind.emplace_back("w:firstLine", twips(std::min(-l.hanging, 14400.0f), -14400, 14400));
  }
  write_empty_element(out, "w:ind", ind);
  write_end_tag(out, "w:pPr");
  write_run_props(out, l.chr);
  write_end_tag(out, "w:lvl");
}

// Every w:abstractNum has to come before the first w:num in this part, hence two separate loops.
// Ids are written as the model holds them, and each w:num points to its definition by abstract_id.
std::string write_numbering_part(const word::Numbering& n) {
  std::string out = part_start("w:numbering");
  std::set<std::string> nsids;
  for (const auto& a : n.abstracts) {
    write_start_tag(out, "w:abstractNum", {{"w:abstractNumId", dec(a.id)}});
    // An nsid identifies one list definition, so when several share it only the first writes it
    // and the others go without.
    if (a.nsid && nsids.insert(*a.nsid).second) write_val_element(out, "w:nsid", *a.nsid);
    write_val_element(out, "w:multiLevelType",
                      a.multi_level_type ? *a.multi_level_type : a.levels.size() < 2 ? "singleLevel" : "multilevel");
    if (a.tmpl) write_val_element(out, "w:tmpl", *a.tmpl);
    if (a.name) write_val_element(out, "w:name", *a.name);
    // The format has nine levels; any beyond those are dropped.
    for (std::size_t i = 0; i < a.levels.size() && i < 9; ++i) write_numbering_level(out, i, a.levels[i]);
    write_end_tag(out, "w:abstractNum");
  }
  for (const auto& num : n.nums) {
    write_start_tag(out, "w:num", {{"w:numId", dec(num.id)}});
    write_val_element(out, "w:abstractNumId", dec(num.abstract_id));
    // Walking the levels and not the override lists puts the output in ascending order and joins a
    // start and a level override of one level in a single element. When a level has several
    // overrides the first wins. A level number above 8 counts as 8, so an override stored for
    // level 12 is written for level 8.
    for (std::uint8_t i = 0; i < 9; ++i) {
      const std::pair<std::uint8_t, std::uint32_t>* start = nullptr;
      const std::pair<std::uint8_t, word::Level>* level = nullptr;
      for (const auto& s : num.start_overrides)
        if (std::min<std::uint8_t>(s.first, 8) == i && !start) start = &s;
      for (const auto& l : num.level_overrides)
        if (std::min<std::uint8_t>(l.first, 8) == i && !level) level = &l;
      if (!start && !level) continue;
      write_start_tag(out, "w:lvlOverride", {{"w:ilvl", dec(i)}});
      if (start) write_val_element(out, "w:startOverride", dec(start->second));
      if (level) write_numbering_level(out, i, level->second);
      write_end_tag(out, "w:lvlOverride");
    }
    write_end_tag(out, "w:num");
  }
  write_end_tag(out, "w:numbering");
  return out;
}

// Lets the settings leave out a value that equals the format's default, with 0.01 point of room
// for rounding. NaN and the infinities count as not far, so they are left out as well.
bool far_from(float v, float d) { return std::isfinite(v) && std::fabs(v - d) > 0.01f; }

// `recorded`: the settings whose privacy flags the part records.
std::string write_settings_part(const word::Document& doc, const word::Settings& recorded,
                                const std::optional<std::string>& template_id, bool footnotes, bool endnotes) {
  // All but the two privacy flags are read from here. The flags come from recorded, because for a
  // whole copy write_parts clears them in its own copy of the document to keep names and dates,
  // yet the part must still ask for their removal. The elements below follow the schema's order,
  // so a new one has to go in its proper place.
  const word::Settings& s = doc.settings;
  std::string out = part_start("w:settings");
  XmlAttrs zoom;
  if (s.zoom && s.zoom->fit) {
    static constexpr std::string_view fits[] = {"fullPage", "bestFit", "textFit"};
    zoom.emplace_back("w:val", std::string(fits[static_cast<int>(*s.zoom->fit) % 3]));
  }
  zoom.emplace_back("w:percent", dec(s.zoom ? std::clamp<std::uint32_t>(s.zoom->percent, 10, 500) : 100));
  write_empty_element(out, "w:zoom", zoom);
  if (recorded.remove_personal_info) write_empty_element(out, "w:removePersonalInformation");
  if (recorded.remove_date_time) write_empty_element(out, "w:removeDateAndTime");
  if (s.page_color || s.page_picture) write_empty_element(out, "w:displayBackgroundShape");
  if (s.mirror_margins) write_empty_element(out, "w:mirrorMargins");
  if (template_id) write_empty_element(out, "w:attachedTemplate", {{"r:id", *template_id}});
  if (s.link_styles) write_empty_element(out, "w:linkStyles");
  if (s.track_changes) write_empty_element(out, "w:trackRevisions");
  if (!s.track_moves) write_empty_element(out, "w:doNotTrackMoves");
  if (s.protection) {
    XmlAttrs a;
    // A protection of "none" leaves out the kind of edit but still writes w:enforcement, so a
    // document that only guards its formatting keeps that guard.
    if (*s.protection != "none") a.emplace_back("w:edit", *s.protection);
    if (s.protect_formatting) a.emplace_back("w:formatting", "1");
    a.emplace_back("w:enforcement", "1");
    static constexpr std::string_view hash_names[] = {
        "w:algorithmName", "w:hashValue", "w:saltValue", "w:spinCount", "w:cryptProviderType",
        "w:cryptAlgorithmClass", "w:cryptAlgorithmType", "w:cryptAlgorithmSid", "w:cryptSpinCount",
        "w:cryptProvider", "w:algIdExt", "w:algIdExtSource", "w:cryptProviderTypeExt",
        "w:cryptProviderTypeExtSource", "w:hash", "w:salt"};
    // The outer loop runs over the known attribute names, which fixes their order, drops keys that
    // aren't in the list and takes the first value when a key occurs twice. Two attributes of one
    // name would make the XML ill-formed.
    for (std::string_view n : hash_names) {
      for (const auto& [k, v] : s.protect_hash) {
        if (k == n) {
          a.emplace_back(std::string(n), v);
          break;
        }
      }
    }
    write_empty_element(out, "w:documentProtection", a);
  }
  // Held between 1 and 1584 points; 36 points give 720. The lower limit keeps a stored 0 from
  // producing tab stops with no distance between them.
  write_val_element(out, "w:defaultTabStop", twips(s.default_tab, 1, 1584));
  if (s.auto_hyphenation) write_empty_element(out, "w:autoHyphenation");
  if (s.consecutive_hyphen_limit != 0)
    write_val_element(out, "w:consecutiveHyphenLimit", dec(std::min<std::uint32_t>(s.consecutive_hyphen_limit, 32767)));
  if (far_from(s.hyphenation_zone, 18)) write_val_element(out, "w:hyphenationZone", twips(s.hyphenation_zone, 0, 1584));
  if (!s.hyphenate_caps) write_empty_element(out, "w:doNotHyphenateCaps");
  if (s.even_odd_headers) write_empty_element(out, "w:evenAndOddHeaders");
  if (far_from(s.grid_h, 9)) write_val_element(out, "w:drawingGridHorizontalSpacing", twips(s.grid_h, 0.5f, 1584));
  if (far_from(s.grid_v, 9)) write_val_element(out, "w:drawingGridVerticalSpacing", twips(s.grid_v, 0.5f, 1584));
  write_val_element(out, "w:characterSpacingControl", "doNotCompress");
  // The ids -1, 0 and 1 listed here must be the ones the notes step in write_parts gives to the
  // separator, the continuation separator and the continuation notice. The condition matches as
  // well: that step writes a notes part when there are notes or stored separators, and a reference
  // here without that part would point to nothing.
  auto note_pr = [&](const char* name, const char* child, const word::NoteProps& props, bool written,
                     const std::optional<word::NoteSeparators>& seps) {
    write_start_tag(out, name);
    word::NoteProps shown = props;
    write_note_pr_children(out, shown);
    if (written || seps) {
      write_empty_element(out, child, {{"w:id", "-1"}});
      write_empty_element(out, child, {{"w:id", "0"}});
      if (seps && !seps->continuation_notice.empty()) write_empty_element(out, child, {{"w:id", "1"}});
    }
    write_end_tag(out, name);
  };
  note_pr("w:footnotePr", "w:footnote", s.footnote_pr, footnotes, doc.footnote_separators);
  note_pr("w:endnotePr", "w:endnote", s.endnote_pr, endnotes, doc.endnote_separators);
  write_start_tag(out, "w:compat");
  if (s.sum_paragraph_spacing) write_empty_element(out, "w:doNotUseHTMLParagraphAutoSpacing");
  if (s.allow_space_of_same_style_in_table) write_empty_element(out, "w:allowSpaceOfSameStyleInTable");
  // Held between 11 and 15, the modes from Word 2003 to Word 2013 and later.
  write_empty_element(out, "w:compatSetting",
                      {{"w:name", "compatibilityMode"},
                       {"w:uri", "http://schemas.microsoft.com/office/word"},
                       {"w:val", dec(std::clamp<std::uint32_t>(s.compat_mode, 11, 15))}});
  write_end_tag(out, "w:compat");
  if (s.math) write_math_props(out, *s.math);
  write_end_tag(out, "w:settings");
  return out;
}

std::string write_theme_part(const word::Settings& s) {
  const std::string name = s.theme_name.empty() ? std::string("Corallo") : s.theme_name;
  static constexpr std::string_view slots[] = {"a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2",
                                               "a:accent3", "a:accent4", "a:accent5", "a:accent6", "a:hlink",
                                               "a:folHlink"};
  const auto defaults = word::Settings::default_theme_colors();
  std::string out(XML_DECLARATION);
  write_start_tag(out, "a:theme", {xmlns_attr("a"), {"name", name}});
  write_start_tag(out, "a:themeElements");
  write_start_tag(out, "a:clrScheme", {{"name", name}});
  // The twelve slots follow the order of the theme's colour scheme. A theme with fewer colours is
  // filled up from the defaults at the same positions, since the scheme needs all twelve elements.
  for (std::size_t i = 0; i < 12; ++i) {
    word::Rgb c = i < s.theme_colors.size() ? s.theme_colors[i] : defaults[i];
    write_start_tag(out, slots[i]);
    write_empty_element(out, "a:srgbClr", {{"val", c.to_hex()}});
    write_end_tag(out, slots[i]);
  }
  write_end_tag(out, "a:clrScheme");
  write_start_tag(out, "a:fontScheme", {{"name", name}});
  for (auto [el, face] : {std::pair<const char*, const std::string*>{"a:majorFont", &s.major_font},
                          {"a:minorFont", &s.minor_font}}) {
    write_start_tag(out, el);
    write_empty_element(out, "a:latin", {{"typeface", *face}});
    write_empty_element(out, "a:ea", {{"typeface", ""}});
    write_empty_element(out, "a:cs", {{"typeface", ""}});
    write_end_tag(out, el);
  }
  write_end_tag(out, "a:fontScheme");
  write_start_tag(out, "a:fmtScheme", {{"name", name}});
  // phClr stands for the colour of whatever object uses the style. The schema asks for at least
  // three fills, lines, effects and background fills each, so the plain entry is repeated. Line
  // widths are in EMU, 12700 to the point, so the three lines are 0.5, 1 and 1.5 points wide.
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  out += "<a:fillStyleLst>" + fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>";
  for (const char* wdt : {"6350", "12700", "19050"}) {
    out += std::string("<a:ln w=\"") + wdt + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + fill +
           "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
  }
  out += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  out += "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill + "</a:bgFillStyleLst>";
  write_end_tag(out, "a:fmtScheme");
  write_end_tag(out, "a:themeElements");
  write_empty_element(out, "a:objectDefaults");
  write_empty_element(out, "a:extraClrSchemeLst");
  write_end_tag(out, "a:theme");
  return out;
}

std::string write_font_table(const std::vector<std::string>& roman) {
  std::string out = part_start("w:fonts");
  for (const auto& f : roman) {
    write_start_tag(out, "w:font", {{"w:name", f}});
    write_val_element(out, "w:family", "roman");
    write_end_tag(out, "w:font");
  }
  write_end_tag(out, "w:fonts");
  return out;
}

std::string write_core_part(const word::CoreProps& core, bool remove_personal_info) {
  // The properties are passed through core_as_saved first, and everything below reads that copy,
  // so what the removal setting does to them is decided there and not field by field here.
  const word::CoreProps c = core_as_saved(core, remove_personal_info);
  std::string out(XML_DECLARATION);
  write_start_tag(out, "cp:coreProperties",
                  {xmlns_attr("cp"),
                   xmlns_attr("dc"),
                   xmlns_attr("dcterms"),
                   {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
                   xmlns_attr("xsi")});
  using C = word::CoreProps;
  // Pairs an element name with a pointer to the string member that feeds it, so one loop writes
  // all plain texts. An empty one writes no element, and a revision of 0 is likewise treated as
  // not set.
  struct Field {
    const char* name;
    std::string C::*text;
  };
  static constexpr Field kTexts[] = {
      {"dc:title", &C::title},           {"dc:subject", &C::subject},
      {"dc:creator", &C::creator},       {"cp:keywords", &C::keywords},
      {"dc:description", &C::description}, {"cp:lastModifiedBy", &C::last_modified_by},
      {"cp:category", &C::category},
  };
  for (const Field& f : kTexts)
    if (!(c.*f.text).empty()) write_text_element(out, f.name, {}, c.*f.text);
  if (c.revision != 0) write_text_element(out, "cp:revision", {}, dec(c.revision));
  if (!c.created.empty()) write_text_element(out, "dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}}, c.created);
  if (!c.modified.empty()) write_text_element(out, "dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}}, c.modified);
  write_end_tag(out, "cp:coreProperties");
  return out;
}

// doc.passthrough holds two sorts of entries: bytes of parts under their package names, and the
// records under "pennavelo:" keys. A missing key and a null entry both give an empty string, so
// callers needn't tell them apart.
std::string kept_text(const word::Document& doc, std::string_view key) {
  auto it = doc.passthrough.find(std::string(key));
  if (it == doc.passthrough.end() || !it->second) return {};
  return std::string(it->second->begin(), it->second->end());
}

std::string write_app_part(const word::Document& doc) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, "Properties",
                  {{"xmlns", std::string(namespace_for_prefix("ep"))},
                   xmlns_attr("vt")});
  write_text_element(out, "Application", {}, "Tavix");
  write_text_element(out, "Words", {}, dec(static_cast<std::int64_t>(doc.body_word_count())));
  write_text_element(out, "Paragraphs", {}, dec(static_cast<std::int64_t>(doc.body_paragraph_count())));
  write_text_element(out, "DocSecurity", {}, "0");
  // The opened file's own extended properties that the model does not
  // cover: only the known names, from the first lines kept, and never the
  // people's names when the document asks for them to be removed.
  const std::string kept = docx_detail::lossy_utf8(kept_text(doc, "pennavelo:app.kept"));
  std::size_t start = 0;
  // Each kept line is a name, a tab and the value. Only the first tab separates, so more tabs stay
  // in the value; a line without one is skipped but still counts towards the eight.
  for (int line_number = 0; line_number < 8 && start < kept.size(); ++line_number) {
    std::size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    std::string_view line(kept.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, tab);
    if (!docx_detail::is_kept_app_property(name)) continue;
    if (doc.settings.remove_personal_info && docx_detail::is_personal_app_property(name)) continue;
    write_text_element(out, name, {}, line.substr(tab + 1));
  }
  write_end_tag(out, "Properties");
  return out;
}

// Breaks at "\n" and drops one "\r" before it. A newline at the end makes no extra line, while an
// empty line in between is kept: "a\r\n\nb\n" gives "a", "" and "b". Reading stops at limit, which
// bounds the work on a long record.
std::vector<std::string> split_lines(std::string_view text, std::size_t limit) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size() && out.size() < limit) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

// Empty fields are kept, so the number of fields is one more than the number of tabs; the callers
// rely on that when they test for exactly three. An empty line gives one empty field.
std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t t = line.find('\t', start);
    out.emplace_back(line.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
    if (t == std::string_view::npos) break;
    start = t + 1;
  }
  return out;
}

}  // namespace

// Tells whether a name belongs to the sort the writer makes itself, so that a kept part can't take
// it: relationship parts, document properties apart from a thumbnail, and headers and footers. The
// name must already be in lower case, as the comparisons are exact.
bool docx_write::is_reserved_part_name(std::string_view l) {
  if (l.size() <= 4) return false;
  if (l.ends_with(".rels")) return true;
  if (l.starts_with("_rels/")) return true;
  if (l.starts_with("docprops/") && !l.starts_with("docprops/thumbnail.")) return true;
  if ((l.starts_with("word/header") || l.starts_with("word/footer")) && l.ends_with(".xml")) return true;
  return false;
}

// Gives a kept part a name that nothing else in the package has, and records it. Part names are
// compared without regard to letter case, so taken_names holds them in lower case, while the
// returned name keeps its own spelling.
std::string PreservedParts::unique_part_name(const std::string& name) {
  std::string n = name;
  // A reserved name isn't varied but exchanged for a neutral one, because a number added to
  // "word/header1.xml" would still give a reserved name.
  if (is_reserved_part_name(lower(n))) n = "word/embeddings/part.xml";
  if (w.taken_names.insert(lower(n)).second) return n;
  // The extension starts at the file name's last "." when that is not its
  // first byte; "word/.data" has none.
  const std::size_t file = n.rfind('/') == std::string::npos ? 0 : n.rfind('/') + 1;
  const std::size_t dot = n.rfind('.');
  std::string stem = n, ext;
  if (dot != std::string::npos && dot > file) {
    stem = n.substr(0, dot);
    ext = n.substr(dot);
  }
  // One counter for each wanted name, so that many parts of one name don't search from the start
  // every time. It begins at 1 and is raised before use: the second "word/embeddings/a.bin"
  // becomes "a_2.bin", the third "a_3.bin".
  std::uint32_t& counter = name_counters.try_emplace(n, 1).first->second;
  for (;;) {
    if (counter == UINT32_MAX) return stem + "_" + std::to_string(counter) + ext;  // every name is taken
    ++counter;
    std::string cand = stem + "_" + std::to_string(counter) + ext;
    if (is_reserved_part_name(lower(cand))) continue;
    if (w.taken_names.insert(lower(cand)).second) return cand;
  }
}

std::string PreservedParts::numbered_part_name(std::string_view prefix, std::string_view suffix) {
  const std::string_view stems[] = {prefix};
  return numbered_part_names(stems, suffix).front();
}

// Finds one number that is free for every stem, so that parts which belong together share it. If
// "word/glossary1.xml" is free but "word/glossaryStyles1.xml" is taken, all of them move on to 2.
// The names are entered as taken only once the whole set fits.
std::vector<std::string> PreservedParts::numbered_part_names(std::span<const std::string_view> stems,
                                                             std::string_view suffix) {
  for (std::uint32_t n = 1;; ++n) {
    std::vector<std::string> names;
    bool free = true;
    for (std::string_view stem : stems) {
      names.push_back(std::string(stem) + std::to_string(n) + std::string(suffix));
      const std::string l = lower(names.back());
      free = free && !is_reserved_part_name(l) && !w.taken_names.contains(l);
    }
    if (free || n == UINT32_MAX) {
      for (const std::string& name : names) w.taken_names.insert(lower(name));
      return names;
    }
  }
}

// Both a manifest entry and non-null bytes are needed. copy_part relies on this: its claim step
// reads the bytes without looking again, so it may be called only after this returned true.
bool PreservedParts::is_kept(std::string_view name) const {
  auto m = manifest.find(name);
  auto bytes = w.doc.passthrough.find(std::string(name));
  return m != manifest.end() && bytes != w.doc.passthrough.end() && bytes->second;
}

// Adds up what copying these parts would cost, together with every part reached through internal
// relationships: the bytes plus 4096 for each, the same charge copy_part makes. Parts of 10000 and
// 2000 bytes give 20192. The visited set ends cycles, at most 4096 parts are counted, and the sum
// stops at UINT64_MAX and doesn't wrap.
std::uint64_t PreservedParts::closure_size(const std::vector<std::string>& roots) const {
  std::set<std::string> visited;
  // Reversed because the work list is taken from its end; the first root is then visited first.
  std::vector<std::string> todo(roots.rbegin(), roots.rend());
  std::uint64_t total = 0;
  const auto add = [&](std::uint64_t n) { total = total > UINT64_MAX - n ? UINT64_MAX : total + n; };
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    if (visited.contains(name) || visited.size() >= 4096) continue;
    visited.insert(name);
    if (auto bytes = w.doc.passthrough.find(name); bytes != w.doc.passthrough.end() && bytes->second)
      add(bytes->second->size());
    add(4096);
    if (auto m = manifest.find(name); m != manifest.end())
      for (const Relationship& r : m->second.relationships)
        if (!r.external) todo.push_back(r.target);
  }
  return total;
}

// Copies a kept part and all it reaches into w.output and returns its new name, or nothing when it
// isn't kept or the budget is used up. map leads from old to new names, so a part asked for again
// costs nothing and isn't copied twice.
std::optional<std::string> PreservedParts::copy_part(const std::string& name, std::map<std::string, std::string>& map) {
  if (auto it = map.find(name); it != map.end()) return it->second;
  if (!is_kept(name)) return std::nullopt;
  // The copies together stay within the object budget: a part that would
  // pass it is not copied, and relationships to it are dropped.
  const auto claim = [&](const std::string& part) {
    const std::uint64_t bytes = w.doc.passthrough.find(part)->second->size() + 4096;
    if (bytes > object_budget) return false;
    object_budget -= bytes;
    return true;
  };
  if (!claim(name)) return std::nullopt;
  const std::string first = unique_part_name(name);
  // Entered before the relationships are followed. A part that points back to this one, directly
  // or through others, then finds the name and doesn't start another copy.
  map.emplace(name, first);
  // Depth first, the part discovered last taken first; each part is named
  // when its first relationship to it is met.
  std::vector<std::string> stack{name};
  while (!stack.empty()) {
    const std::string source = std::move(stack.back());
    stack.pop_back();
    const std::string new_name = map.at(source);
    auto m = manifest.find(source);
    auto bytes = w.doc.passthrough.find(source);
    if (m == manifest.end() || bytes == w.doc.passthrough.end() || !bytes->second) continue;
    Rels rels;
    for (const Relationship& r : m->second.relationships) {
      // The relationships keep their ids, since the part's bytes are copied unchanged and refer to
      // them. Only the targets of internal ones change, to the new names.
      if (r.external) {
        rels.add_with_id(r.id, r.rel_type, r.target, true);
        continue;
      }
      auto target = map.find(r.target);
      if (target == map.end()) {
        // A target that isn't kept or doesn't fit the budget loses its relationship, while the
        // part that names it is still copied.
        if (!is_kept(r.target) || !claim(r.target)) continue;
        target = map.emplace(r.target, unique_part_name(r.target)).first;
        stack.push_back(r.target);
      }
      // Taken from the new name of the source to the new name of the target, as renaming may have
      // moved either into another folder.
      rels.add_with_id(r.id, r.rel_type, relative_target(new_name, target->second), false);
    }
    const std::string& type = m->second.content_type;
    w.output.push_back({new_name, std::string(bytes->second->begin(), bytes->second->end()),
                        type.empty() ? std::string("application/octet-stream") : type, std::move(rels)});
  }
  return first;
}

namespace {

constexpr std::string_view kCustomXmlType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
constexpr std::string_view kGlossaryType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument";

}  // namespace

// Each record line has three fields: the owner, the relationship type and the part. Owner 'D' is
// the main document, whose targets are relative to word/document.xml; for any other owner the name
// is used from the package root, as write_parts does with 'P'. Lines of another shape or type are
// skipped.
void PreservedParts::copy_custom_xml_roots(char owner, Rels& rels) {
  for (const std::string& line : split_lines(kept_text(w.doc, "pennavelo:customXml.roots"), 2048)) {
    auto f = split_tabs(line);
    if (f.size() != 3 || f[0].size() != 1 || f[0][0] != owner || !rel_type_matches(f[1], kCustomXmlType)) continue;
    auto target = copy_part(f[2]);
    if (!target) continue;
    rels.add(f[1], owner == 'D' ? relative_target("word/document.xml", *target) : *target);
  }
}

void PreservedParts::copy_unmodelled_roots(char owner, Rels& rels) {
  for (const std::string& line : split_lines(kept_text(w.doc, "pennavelo:unmodelled.roots"), 2048)) {
    auto f = split_tabs(line);
    if (f.size() != 3 || f[0].size() != 1 || f[0][0] != owner) continue;
    // glossary_written also holds when the glossary was emptied, so the opened file's glossary
    // isn't brought back in either case. write_parts has to set it before calling this.
    if (owner == 'D' && glossary_written && rel_type_matches(f[1], kGlossaryType)) continue;
    // The people part pairs each reviewer's name with an account.
    if (w.doc.settings.remove_personal_info && rel_type_matches(f[1], docx_detail::extension_relationship_type("people"))) continue;
    auto target = copy_part(f[2]);
    if (!target) continue;
    rels.add(f[1], owner == 'D' ? relative_target("word/document.xml", *target) : *target);
  }
}

bool PreservedParts::copy_font_table(Rels& document_rels) {
  if (!is_kept("word/fontTable.xml")) return false;
  // write_parts reserves this name in advance. Without the release, unique_part_name would find it
  // taken and rename the copy to "word/fontTable_2.xml". That function enters the name again.
  w.taken_names.erase("word/fonttable.xml");  // held for a table of the writer's own
  // A map of its own lets this copy ignore names given to parts that were copied earlier for other
  // owners, so the table and the fonts it embeds are copied for this use.
  std::map<std::string, std::string> fresh;
  const auto name = copy_part("word/fontTable.xml", fresh);
  if (!name) return false;
  document_rels.add(relationship_type_uri("fontTable"), relative_target("word/document.xml", *name));
  return true;
}

// Asks in advance what copy_unmodelled_roots would find: a glossary record of the main document
// whose part is still kept or has already been copied. write_parts needs the answer before it
// decides to write a glossary of its own.
bool PreservedParts::has_kept_glossary() const {
  for (const std::string& line : split_lines(kept_text(w.doc, "pennavelo:unmodelled.roots"), 2048)) {
    auto f = split_tabs(line);
    if (f.size() == 3 && f[0] == "D" && rel_type_matches(f[1], kGlossaryType) &&
        (renames.contains(f[2]) || is_kept(f[2])))
      return true;
  }
  return false;
}

namespace {

std::string write_glossary_part(Writer& w, Rels& rels) {
  std::string out = part_start("w:glossaryDocument");
  write_start_tag(out, "w:docParts");
  static constexpr std::string_view types[] = {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"};
  static constexpr std::string_view behaviors[] = {"content", "p", "pg"};
  // Blocks in an entry may refer to pictures or links; those relationships go into the glossary's
  // own rels and not into the main document's, because ids are looked up in the part that uses
  // them.
  for (const word::BuildingBlock& bb : w.doc.glossary) {
    write_start_tag(out, "w:docPart");
    write_start_tag(out, "w:docPartPr");
    write_val_element(out, "w:name", bb.name);
    if (!bb.style.empty()) write_val_element(out, "w:style", bb.style);
    write_start_tag(out, "w:category");
    write_val_element(out, "w:name", bb.category.empty() ? std::string("General") : bb.category);
    write_val_element(out, "w:gallery", bb.gallery.empty() ? std::string("docParts") : bb.gallery);
    write_end_tag(out, "w:category");
    write_filtered_vals(out, "w:types", "w:type", bb.types, types);
    write_filtered_vals(out, "w:behaviors", "w:behavior", bb.behaviors, behaviors);
    if (!bb.description.empty()) write_val_element(out, "w:description", bb.description);
    if (!bb.guid.empty()) write_val_element(out, "w:guid", bb.guid);
    write_end_tag(out, "w:docPartPr");
    write_start_tag(out, "w:docPartBody");
    // An entry without blocks still gets one empty paragraph, so that its body isn't empty. A
    // missing category or gallery is likewise filled in above with "General" and "docParts".
    if (bb.blocks.empty()) {
      write_empty_element(out, "w:p");
    } else {
      write_blocks(w, out, bb.blocks, rels, 0);
    }
    write_end_tag(out, "w:docPartBody");
    write_end_tag(out, "w:docPart");
  }
  write_end_tag(out, "w:docParts");
  write_end_tag(out, "w:glossaryDocument");
  return out;
}

// The extension a picture's bytes call for; "bin" for bytes of no known
// picture format.
std::string_view media_extension_of(const std::vector<std::uint8_t>& b) {
  // Checks the length first, so short or empty data simply fails to match. The characters are cast
  // to unsigned because a byte such as 0x89 is negative where char is signed and would not compare
  // equal.
  const auto at = [&](std::size_t offset, std::string_view magic) {
    return b.size() >= offset + magic.size() && std::equal(magic.begin(), magic.end(), b.begin() + std::ptrdiff_t(offset),
                                                           [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
  };
  if (at(0, "\x89PNG")) return "png";
  if (at(0, "\xFF\xD8")) return "jpeg";
  if (at(0, "GIF8")) return "gif";
  if (at(0, "BM")) return "bmp";
  if (at(0, "RIFF") && at(8, "WEBP")) return "webp";
  // The lengths are given because both signatures contain a zero byte, at which a plain literal
  // would end.
  if (at(0, std::string_view("II*\0", 4)) || at(0, std::string_view("MM\0*", 4))) return "tiff";
  if (at(0, "\xD7\xCD\xC6\x9A")) return "wmf";
  // An EMF file has its signature at byte 40 and not at the start, so data shorter than 44 bytes
  // can't match.
  if (at(40, " EMF")) return "emf";
  if (at(0, "<svg") || at(0, "<?xml")) return "svg";
  return "bin";
}

// A media key as a package file name under "word/media/": the key's safe
// characters when they end in a picture extension, else those characters
// (or "image") with the extension the bytes call for; "_2", "_3", ... after
// the stem when the name (in any letter case) is taken.
std::string media_file_name(const std::string& key, const word::MediaBytes& bytes, std::set<std::string>& taken) {
  // The result isn't entered in taken; the caller has to do that before asking for the next name.
  // Assuming the reduction leaves the key alone, "photo.png" is kept, while "photo.dat" holding
  // PNG bytes becomes "photo.dat.png", since the whole reduced key is used as the stem.
  const std::string reduced = safe_file_name_limited(key);
  std::string candidate;
  const std::size_t dot = reduced.rfind('.');
  if (dot != std::string::npos && dot > 0 && !reduced.starts_with('.') && docx_detail::picture_content_type_of_name(reduced) != "application/octet-stream") {
    candidate = reduced;
  } else {
    std::string_view stem = reduced;
    while (stem.starts_with('.')) stem.remove_prefix(1);
    while (stem.ends_with('.')) stem.remove_suffix(1);
    static const std::vector<std::uint8_t> none;
    candidate = std::string(stem.empty() ? std::string_view("image") : stem) + "." +
                std::string(media_extension_of(bytes ? *bytes : none));
  }
  const std::size_t last = candidate.rfind('.');
  const std::string stem = last == std::string::npos ? candidate : candidate.substr(0, last);
  const std::string ext = last == std::string::npos ? "bin" : candidate.substr(last + 1);
  // The first repeat gets 2: if "photo.png" is taken, "Photo.png" becomes "Photo_2.png". The test
  // uses the lower-case name, as two names that differ only in letter case count as the same part.
  for (std::uint64_t n = 2; taken.contains("word/media/" + lower(candidate)); ++n)
    candidate = stem + "_" + std::to_string(n) + "." + ext;
  return candidate;
}

std::string_view trim_blank(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}

std::string_view source_type_name(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"", "Book"}, {"art", "Art"}, {"book", "Book"}, {"site", "InternetSite"}, {"website", "InternetSite"},
      {"internetsite", "InternetSite"}, {"case", "Case"}, {"film", "Film"}, {"misc", "Misc"}, {"other", "Misc"},
      {"report", "Report"}, {"patent", "Patent"}, {"thesis", "Thesis"}, {"chapter", "BookSection"},
      {"booksection", "BookSection"}, {"article", "JournalArticle"}, {"journal", "JournalArticle"},
      {"journalarticle", "JournalArticle"}, {"standard", "Standard"}, {"interview", "Interview"},
      {"periodical", "ArticleInAPeriodical"}, {"articleinaperiodical", "ArticleInAPeriodical"},
      {"conference", "ConferenceProceedings"}, {"proceedings", "ConferenceProceedings"},
      {"conferenceproceedings", "ConferenceProceedings"}, {"performance", "Performance"},
      {"soundrecording", "SoundRecording"}, {"electronicsource", "ElectronicSource"},
      {"documentfrominternetsite", "DocumentFromInternetSite"}};
  // The kind is compared in lower case and several spellings lead to one type. An empty or unknown
  // kind becomes a book, so each source has a type.
  const std::string l = lower(kind);
  for (const auto& [k, v] : table)
    if (l == k) return v;
  return "Book";
}

// Writes one person for each entry of a semicolon list. With a comma, the part before it is the
// last name and the rest is split at blanks: "Doe, Jane Q. R." gives the last name "Doe", the
// first name "Jane" and the middle name "Q. R.". Without a comma the whole entry is the last name,
// even if it has several words.
void write_name_list(std::string& out, std::string_view names) {
  write_start_tag(out, "b:NameList");
  for (const std::string& person : split_semicolon_list(names)) {
    const std::string_view name = person;
    write_start_tag(out, "b:Person");
    std::string_view given;
    if (auto comma = name.find(','); comma != std::string_view::npos) {
      write_text_element(out, "b:Last", {}, trim_blank(name.substr(0, comma)));
      given = trim_blank(name.substr(comma + 1));
    } else {
      write_text_element(out, "b:Last", {}, name);
    }
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < given.size();) {
      while (i < given.size() && (given[i] == ' ' || given[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < given.size() && given[j] != ' ' && given[j] != '\t') ++j;
      if (j > i) words.push_back(given.substr(i, j - i));
      i = j;
    }
    if (!words.empty()) {
      write_text_element(out, "b:First", {}, words[0]);
      if (words.size() > 1) {
        std::string middle;
        for (std::size_t k = 1; k < words.size(); ++k) middle += (k > 1 ? " " : "") + std::string(words[k]);
        write_text_element(out, "b:Middle", {}, middle);
      }
    }
    write_end_tag(out, "b:Person");
  }
  write_end_tag(out, "b:NameList");
}

std::string write_bibliography_item(const word::Document& doc) {
  std::string style(trim_blank(doc.settings.bib_style.value_or("")));
  if (style.empty()) style = "APA";
  // The style's name is kept in full for display, while the file name uses only what
  // ascii_alphanumerics leaves. If nothing is left it falls back to APA, so the path isn't a bare
  // extension.
  std::string file = ascii_alphanumerics(style);
  if (file.empty()) file = "APA";
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/bibliography";
  std::string out(XML_DECLARATION);
  write_start_tag(out, "b:Sources", {{"SelectedStyle", "\\" + file + ".XSL"}, {"StyleName", style}, {"xmlns:b", ns}, {"xmlns", ns}});
  for (const word::Source& src : doc.sources) {
    write_start_tag(out, "b:Source");
    write_text_element(out, "b:Tag", {}, src.tag);
    write_text_element(out, "b:SourceType", {}, source_type_name(src.kind));
    if (!src.author.empty() || !src.editor.empty()) {
      write_start_tag(out, "b:Author");
      // The outer b:Author is a container for all roles, and the inner one of the same name is the
      // author role. It is written when either an author or an editor exists, and an empty role is
      // left out of it.
      for (const auto& [role, names] : {std::pair{"b:Author", &src.author}, std::pair{"b:Editor", &src.editor}}) {
        if (names->empty()) continue;
        write_start_tag(out, role);
        write_name_list(out, *names);
        write_end_tag(out, role);
      }
      write_end_tag(out, "b:Author");
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"b:Title", &src.title}, {"b:Year", &src.year}, {"b:Month", &src.month}, {"b:Day", &src.day},
        {"b:City", &src.city}, {"b:Publisher", &src.publisher}, {"b:JournalName", &src.journal},
        {"b:Edition", &src.edition}, {"b:Volume", &src.volume}, {"b:Issue", &src.issue}, {"b:Pages", &src.pages},
        {"b:URL", &src.url}};
    for (const auto& [name, value] : texts)
      if (!value->empty()) write_text_element(out, name, {}, *value);
    if (!src.accessed.empty()) {
      const std::string_view t = trim_blank(src.accessed);
      // A dash is preferred to a slash as the separator. "2024-03-05" gives year, month and day,
      // and "2024/3" gives year and month. With any other number of pieces no separate fields are
      // written; the text as entered goes into b:Accessed in each case.
      const char sep = t.find('-') != std::string_view::npos ? '-' : t.find('/') != std::string_view::npos ? '/' : 0;
      std::vector<std::string_view> pieces;
      if (sep) {
        std::size_t start = 0;
        for (;;) {
          std::size_t end = t.find(sep, start);
          pieces.push_back(trim_blank(t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
          if (end == std::string_view::npos) break;
          start = end + 1;
        }
      }
      static constexpr const char* names[] = {"b:YearAccessed", "b:MonthAccessed", "b:DayAccessed"};
      if (pieces.size() == 2 || pieces.size() == 3) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
          if (!pieces[i].empty()) write_text_element(out, names[i], {}, pieces[i]);
      }
      write_text_element(out, "b:Accessed", {}, src.accessed);
    }
    if (!src.doi.empty()) {
      write_text_element(out, "b:DOI", {}, src.doi);
      write_text_element(out, "b:StandardNumber", {}, src.doi);
    }
    write_end_tag(out, "b:Source");
  }
  write_end_tag(out, "b:Sources");
  return out;
}

}  // namespace

namespace {

// The root start tag of a comment extension part: its own declarations only.
std::string extension_part_start(std::string_view root, XmlAttrs declarations) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, root, declarations);
  return out;
}

// The four comment parts. Each comment's last paragraph gets its paraId
// before the comment stories are written, so that the paragraph writer
// gives it to the start tag; the extension parts key on those ids. A
// document that asks for personal information or dates to be removed
// writes every author "Author" with initials "A", and no date.
void write_comment_parts(Writer& w, Rels& doc_rels, PartList& pkg) {
  const word::Document& doc = w.doc;
  const bool personal = doc.settings.remove_personal_info;
  const bool dates = doc.settings.remove_date_time;
  // The list keeps the comments' order for the extension parts, and the map answers whether a
  // parent comment has an id. Both are filled for all comments first, so a reply may stand before
  // its parent.
  std::vector<std::pair<std::uint32_t, std::string>> para_list;
  std::map<std::uint32_t, std::string> para_ids;
  std::uint32_t i = 0;
  for (const auto& [id, c] : doc.comments) {
    // Counts each comment, also those skipped below for want of a paragraph, so an id depends only
    // on the comment's position. The third comment gets 0x10000001 + 2, that is "10000003".
    const std::uint32_t number = i++;
    auto part = doc.parts.find(c.part);
    if (part == doc.parts.end()) continue;
    const word::Paragraph* last = last_story_paragraph(part->second.blocks);
    if (last == nullptr) continue;
    std::string para_id = hex8(0x10000001u + number);
    // Keyed by the paragraph's address, so the document's blocks must stay where they are until
    // the stories below have been written.
    w.comment_paragraph_ids[last] = para_id;
    para_ids[id] = para_id;
    para_list.emplace_back(id, std::move(para_id));
  }

  Rels rels;
  std::string out = part_start("w:comments");
  for (const auto& [id, c] : doc.comments) {
    XmlAttrs a{{"w:id", dec(id)}};
    a.emplace_back("w:author", personal ? std::string(kRemovedAuthor) : c.author.empty() ? std::string("Unknown") : c.author);
    if (!c.date.empty() && !dates) a.emplace_back("w:date", c.date);
    if (personal) a.emplace_back("w:initials", std::string(kRemovedInitials));
    else if (!c.initials.empty()) a.emplace_back("w:initials", c.initials);
    write_start_tag(out, "w:comment", a);
    auto part = doc.parts.find(c.part);
    // A comment without text still holds its one empty paragraph.
    const word::BlockList empty{word::Block::shared(word::Paragraph::make())};
    write_blocks(w, out, part != doc.parts.end() && !part->second.blocks.empty() ? part->second.blocks : empty, rels, 0);
    write_end_tag(out, "w:comment");
  }
  write_end_tag(out, "w:comments");
  // The ids belong to this part's paragraphs only: a paragraph handle the
  // body shares gets none there.
  w.comment_paragraph_ids.clear();
  doc_rels.add(relationship_type_uri("comments"), "comments.xml");
  pkg.add("word/comments.xml", std::move(out),
          "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml", rels);

  std::string ext = extension_part_start(
      "w15:commentsEx", {xmlns_attr("w15"), xmlns_attr("mc")});
  for (const auto& [id, para_id] : para_list) {
    const word::Comment& c = doc.comments.at(id);
    XmlAttrs a{{"w15:paraId", para_id}};
    // A parent is named only when it has an id of its own; otherwise the reply is written as a
    // comment that stands alone, and no id points to nothing.
    if (c.parent && para_ids.contains(*c.parent)) a.emplace_back("w15:paraIdParent", para_ids[*c.parent]);
    a.emplace_back("w15:done", c.resolved ? "1" : "0");
    write_empty_element(ext, "w15:commentEx", a);
  }
  write_end_tag(ext, "w15:commentsEx");
  doc_rels.add(docx_detail::extension_relationship_type("commentsExtended"), "commentsExtended.xml");
  pkg.add("word/commentsExtended.xml", std::move(ext),
          "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml", {});
  // With no paragraph ids there is nothing to link, so the two id parts below aren't written. The
  // comments part and the extended part are already in the package by now.
  if (para_list.empty()) return;

  // Durable ids: a comment keeps its own while valid and not given yet in
  // this write; any other gets the next number that no comment stores.
  std::set<std::string> stored;
  for (const auto& [id, c] : doc.comments)
    if (c.durable_id) stored.insert(*c.durable_id);
  std::set<std::string> given;
  std::uint32_t counter = 0x10000000u;
  std::string ids = extension_part_start("w16cid:commentsIds", {xmlns_attr("mc"),
                                                                xmlns_attr("w16cid"),
                                                                {"mc:Ignorable", "w16cid"}});
  std::string exts = extension_part_start("w16cex:commentsExtensible",
                                          {xmlns_attr("mc"),
                                           xmlns_attr("w16cex"),
                                           {"mc:Ignorable", "w16cex"}});
  for (const auto& [id, para_id] : para_list) {
    const word::Comment& c = doc.comments.at(id);
    std::string durable;
    // The comment's own id counts only if it parses and no earlier comment used it in this write.
    // It is written again through hex8, so that the comparisons work on one spelling.
    if (std::optional<std::uint32_t> own = c.durable_id ? parse_durable_id(*c.durable_id) : std::nullopt;
        own && !given.contains(hex8(*own))) {
      durable = hex8(*own);
    } else {
      // The first id tried is "10000001". Ids stored by any comment are skipped even when that
      // comment comes later, so it can still keep its own. At the top of the range the counter
      // stays put and the loop ends.
      do {
        if (counter != 0xFFFFFFFFu) ++counter;
        durable = hex8(counter);
      } while ((given.contains(durable) || stored.contains(durable)) && counter != 0xFFFFFFFFu);
    }
    given.insert(durable);
    std::optional<std::string> utc;
    if (!dates) {
      // The stored UTC time is preferred. The comment's date takes its place only if it ends in
      // 'Z' and so is in UTC already; a local time can't be converted here and writes no
      // attribute.
      if (c.date_utc) utc = *c.date_utc;
      else if (!c.date.empty() && c.date.back() == 'Z') utc = c.date;
    }
    write_empty_element(ids, "w16cid:commentId", {{"w16cid:paraId", para_id}, {"w16cid:durableId", durable}});
    XmlAttrs a{{"w16cex:durableId", durable}};
    if (utc) a.emplace_back("w16cex:dateUtc", *utc);
    write_empty_element(exts, "w16cex:commentExtensible", a);
  }
  write_end_tag(ids, "w16cid:commentsIds");
  write_end_tag(exts, "w16cex:commentsExtensible");
  doc_rels.add(docx_detail::extension_relationship_type("commentsIds"), "commentsIds.xml");
  pkg.add("word/commentsIds.xml", std::move(ids),
          "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml", {});
  doc_rels.add(docx_detail::extension_relationship_type("commentsExtensible"), "commentsExtensible.xml");
  pkg.add("word/commentsExtensible.xml", std::move(exts),
          "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml", {});
}

}  // namespace

namespace {

// With `whole`, the parts of a copy the program keeps for itself: nothing
// the settings ask saved files to leave out is left out, and the settings
// part still asks it.
std::expected<std::vector<WrittenPart>, DocxError> write_parts(const word::Document& source, DocxKind kind,
                                                               std::vector<std::string>* warnings, bool whole) {
  // The source is const and is copied only when something must change. From here on doc is either
  // that copy or the source itself, and cleaned must outlive every use of doc and of the writer
  // built on it.
  std::optional<word::Document> cleaned;
  if (source.has_orphan_field_markers()) {
    cleaned = source;
    cleaned->remove_orphan_field_markers();
  }
  if (whole && removes_personal_information(source)) {
    if (!cleaned) cleaned = source;
    // Turned off in the copy only, which makes every later step keep names and dates. The settings
    // part is given source.settings as well and so still records both wishes.
    cleaned->settings.remove_personal_info = false;
    cleaned->settings.remove_date_time = false;
  }
  const word::Document& doc = cleaned ? *cleaned : source;
  Writer w(doc);
  {
    // One below the next free shape number, since next_drawing_id counts up before it returns; new
    // drawings then start right after the document's own shapes. A value of 0 is left at 0.
    const std::uint32_t next = doc.next_shape_id();
    w.drawing_id = next > 0 ? next - 1 : 0;
  }
  if (doc.settings.watermark && !watermark_text(*doc.settings.watermark).empty()) w.watermark_header = spare_story_id(doc);
  // Reserved before any kept part or media file gets a name, so that none of them can take a name
  // the writer may need, whether or not that part is written this time. They are in lower case
  // because taken_names is searched that way.
  for (const char* n : {"word/document.xml", "word/styles.xml", "word/numbering.xml", "word/settings.xml",
                        "word/theme/theme1.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml",
                        "word/commentsextended.xml", "word/commentsids.xml", "word/commentsextensible.xml",
                        "[content_types].xml", "word/vbaproject.bin", "word/fonttable.xml"})
    w.taken_names.insert(n);
  if (!doc.sources.empty()) {
    w.taken_names.insert("customxml/item1.xml");
    w.taken_names.insert("customxml/itemprops1.xml");
  }
  for (const std::string& line : split_lines(kept_text(doc, "pennavelo:vbaProject.related"), SIZE_MAX)) {
    auto f = split_tabs(line);
    if (f.size() >= 2) w.taken_names.insert(lower(f[1]));
  }
  w.linked_boxes = number_text_box_chains(doc.text_box_chains());
  // Every media entry gets its file name before the stories are written, because the stories refer
  // to pictures by that name. Which files really go into the package is decided later from
  // referenced_media.
  for (const auto& [key, bytes] : doc.media) {
    std::string file = media_file_name(key, bytes, w.taken_names);
    w.taken_names.insert("word/media/" + lower(file));
    w.media_file_names[key] = std::move(file);
  }
  // The parts kept from the opened package, which embedded objects in the
  // stories copy as they are written.
  PreservedParts copier{w, parse_part_manifest(kept_text(doc, "pennavelo:embedded.parts")), {}, {}};
  // The writer only borrows the copier, which lives in this function. Embedded objects met while
  // stories are written are copied through it at that moment.
  w.kept = &copier;
  w.comment_style = comment_reference_style_id(*doc.styles);
  w.reply_marks = unmarked_replies(doc);
  w.footnote_notice = doc.footnote_separators && !doc.footnote_separators->continuation_notice.empty();
  w.endnote_notice = doc.endnote_separators && !doc.endnote_separators->continuation_notice.empty();
  // Notes are written in story order, so that a second read numbers them
  // as the first one did.
  for (const auto& [id, part] : doc.parts) {
    if (part.kind == word::PartKind::footnote) {
      // Ids 0 and -1 belong to the separators, and a continuation notice takes 1. Ordinary notes
      // therefore count from 1, or from 2 when there is a notice. This has to be done before the
      // body is written, as the references there need the ids.
      w.footnote_ids[id] = static_cast<std::uint32_t>(w.footnotes.size()) + (w.footnote_notice ? 2 : 1);
      w.footnotes.push_back(id);
    } else if (part.kind == word::PartKind::endnote) {
      w.endnote_ids[id] = static_cast<std::uint32_t>(w.endnotes.size()) + (w.endnote_notice ? 2 : 1);
      w.endnotes.push_back(id);
    }
  }

  Rels doc_rels;
  PartList pkg;

  // The main document body.
  std::string body = part_start("w:document");
  if (doc.settings.page_color || doc.settings.page_picture) {
    XmlAttrs a;
    if (doc.settings.page_color) a.emplace_back("w:color", doc.settings.page_color->to_hex());
    if (doc.settings.page_picture && w.media_file_names.contains(doc.settings.page_picture->media)) {
      const auto& pic = *doc.settings.page_picture;
      write_start_tag(body, "w:background", a);
      std::string rid = doc_rels.add(relationship_type_uri("image"), "media/" + w.media_file_names[pic.media]);
      // Marks the file as used. Without this the media step further down would leave the picture
      // out, and the relationship just added would point to a missing part.
      w.referenced_media.insert(w.media_file_names[pic.media]);
      write_start_tag(body, "v:background", {{"id", "_x0000_s1025"}, {"o:bwmode", "white"}});
      XmlAttrs fa{{"r:id", rid}};
      if (!pic.fill_type.empty()) fa.emplace_back("type", pic.fill_type);
      if (!pic.title.empty()) fa.emplace_back("o:title", pic.title);
      write_empty_element(body, "v:fill", fa);
      write_end_tag(body, "v:background");
      write_end_tag(body, "w:background");
    } else if (doc.settings.page_color) {
      // A background picture whose bytes are gone leaves the colour, if any.
      write_empty_element(body, "w:background", a);
    }
  }
  write_start_tag(body, "w:body");
  if (doc.body.empty()) {
    write_empty_element(body, "w:p");
  } else {
    write_blocks(w, body, doc.body, doc_rels, 0, true);
  }
  // The last section's properties are a direct child of the body and come after all blocks. Once
  // they are written, the list of headers and footers named by the body's sections is complete.
  write_section_props(w, body, doc.last_section, doc_rels);
  write_end_tag(body, "w:body");
  write_end_tag(body, "w:document");

  // Headers and footers, in the order sections named them; the watermark
  // goes in every header (the one made for it has no story).
  const word::BlockList no_blocks;
  for (std::size_t i = 0; i < w.header_footer_list.size(); ++i) {
    // The entry is copied and the size is read anew each round, so the loop stays valid even if
    // the list should grow while a story is written.
    const auto [file, id, footer] = w.header_footer_list[i];
    Rels rels;
    if (!footer && doc.settings.watermark)
      w.pending_watermark = write_watermark_run(*doc.settings.watermark, std::uint32_t(i + 1), doc.last_section);
    const auto story = doc.parts.find(id);
    std::string text = story_part(w, footer ? "w:ftr" : "w:hdr", story != doc.parts.end() ? story->second.blocks : no_blocks, rels);
    // Cleared after each part, so that a mark a story didn't use can't appear in the next part,
    // which may be a footer.
    w.pending_watermark.reset();
    pkg.add("word/" + file, std::move(text),
            footer ? "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"
                   : "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
            rels);
  }

  // The glossary, unless the opened package's own is re-emitted unchanged.
  bool glossary_written = false;
  // Three outcomes follow. A glossary with entries is written anew if it was changed or if the
  // opened file has none to copy. An unchanged one that is still kept is left to
  // copy_unmodelled_roots. One that was changed to empty only sets the flag, which keeps the old
  // part out.
  const bool changed = glossary_changed(doc);
  if ((changed && !doc.glossary.empty()) ||
      (!changed && !doc.glossary.empty() && !copier.has_kept_glossary())) {
    glossary_written = true;
    static constexpr std::string_view kGlossaryStems[] = {"word/glossary", "word/glossaryStyles", "word/glossaryNumbering"};
    const std::vector<std::string> names = copier.numbered_part_names(kGlossaryStems, ".xml");
    // Cuts out the number the three names share, so that the targets below can be formed with it.
    // "word/glossary12.xml" has 19 characters and "word/glossary.xml" has 17, so two characters
    // are taken: "12".
    const std::string stem = names[0].substr(std::string_view("word/glossary").size(),
                                             names[0].size() - std::string_view("word/glossary.xml").size());
    Rels rels;
    std::string text = write_glossary_part(w, rels);
    // The numbering part and its relationship depend on the same condition; one without the other
    // would leave a broken link or a stray part.
    const bool numbered = !doc.numbering->abstracts.empty() || !doc.numbering->nums.empty();
    rels.add(relationship_type_uri("styles"), "glossaryStyles" + stem + ".xml");
    if (numbered) rels.add(relationship_type_uri("numbering"), "glossaryNumbering" + stem + ".xml");
    doc_rels.add(relationship_type_uri("glossaryDocument"), "glossary" + stem + ".xml");
    pkg.add("word/glossary" + stem + ".xml", std::move(text),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml", rels);
    pkg.add("word/glossaryStyles" + stem + ".xml", write_styles_part(*doc.styles),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml", {});
    if (numbered) {
      pkg.add("word/glossaryNumbering" + stem + ".xml", write_numbering_part(*doc.numbering),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", {});
    }
  } else if (changed) {
    glossary_written = true;
  }

  // Notes.
  auto notes = [&](bool foot) {
    const auto& list = foot ? w.footnotes : w.endnotes;
    const auto& seps = foot ? doc.footnote_separators : doc.endnote_separators;
    // Stored separators are enough to write the part, even without any notes; write_settings_part
    // lists them under the same condition.
    if (list.empty() && !seps) return;
    const char* root = foot ? "w:footnotes" : "w:endnotes";
    const char* el = foot ? "w:footnote" : "w:endnote";
    Rels rels;
    std::string out = part_start(root);
    auto special = [&](const char* type, const char* id, const word::BlockList* blocks, bool continuation) {
      write_start_tag(out, el, {{"w:type", type}, {"w:id", id}});
      // A story read from a file holds a paragraph at least: an empty one
      // is one the document does not have.
      if (blocks && !blocks->empty()) {
        write_blocks(w, out, *blocks, rels, 0);
      } else {
        out += continuation ? "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
                              "<w:r><w:continuationSeparator/></w:r></w:p>"
                            : "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
                              "<w:r><w:separator/></w:r></w:p>";
      }
      write_end_tag(out, el);
    };
    // The format expects both separator entries, so they are written even when the document has
    // none; the built-in paragraphs then stand in. The ids must agree with those in the settings
    // and with the numbering of the notes above.
    special("separator", "-1", seps ? &seps->separator : nullptr, false);
    special("continuationSeparator", "0", seps ? &seps->continuation_separator : nullptr, true);
    if (seps && !seps->continuation_notice.empty()) {
      write_start_tag(out, el, {{"w:type", "continuationNotice"}, {"w:id", "1"}});
      write_blocks(w, out, seps->continuation_notice, rels, 0);
      write_end_tag(out, el);
    }
    const auto& ids = foot ? w.footnote_ids : w.endnote_ids;
    for (std::uint32_t story : list) {
      write_start_tag(out, el, {{"w:id", dec(ids.at(story))}});
      // These fields tell the block writer which note it is in and that the note's own mark is
      // still to be written. They are cleared after each note, so that separators and later
      // stories aren't taken for note text.
      w.note_kind = foot ? word::NoteKind::Footnote : word::NoteKind::Endnote;
      w.note_story = story;
      w.note_mark_pending = true;
      write_blocks(w, out, doc.parts.at(story).blocks, rels, 0);
      w.note_kind.reset();
      w.note_mark_pending = false;
      write_end_tag(out, el);
    }
    write_end_tag(out, root);
    doc_rels.add(relationship_type_uri(foot ? "footnotes" : "endnotes"), foot ? "footnotes.xml" : "endnotes.xml");
    pkg.add(foot ? "word/footnotes.xml" : "word/endnotes.xml", std::move(out),
            foot ? "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"
                 : "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml",
            rels);
  };
  notes(true);
  notes(false);

  // Comments, with the paragraph ids of their last paragraphs.
  if (!doc.comments.empty()) write_comment_parts(w, doc_rels, pkg);

  // Styles and numbering.
  doc_rels.add(relationship_type_uri("styles"), "styles.xml");
  pkg.add("word/styles.xml", write_styles_part(*doc.styles),
          "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml", {});
  if (!doc.numbering->abstracts.empty() || !doc.numbering->nums.empty()) {
    doc_rels.add(relationship_type_uri("numbering"), "numbering.xml");
    pkg.add("word/numbering.xml", write_numbering_part(*doc.numbering),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", {});
  }

  // Settings, merged into the kept settings part when there is one.
  {
    doc_rels.add(relationship_type_uri("settings"), "settings.xml");
    Rels rels;
    std::optional<std::string> template_id;
    if (doc.settings.attached_template) {
      std::string_view t = *doc.settings.attached_template;
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      // The template is an external target, held in the settings part's own relationships. A path
      // of nothing but blanks gives no id, and then w:attachedTemplate isn't written either.
      if (!t.empty()) template_id = rels.add(relationship_type_uri("attachedTemplate"), t, true);
    }
    std::string text = write_settings_part(doc, source.settings, template_id, !w.footnotes.empty(), !w.endnotes.empty());
    const std::string kept = kept_text(doc, "pennavelo:settings.orig");
    if (!kept.empty()) {
      // If the merge gives no result, the newly written settings are used as they are, so the part
      // is there in any case.
      if (auto merged = merge_settings(kept, text)) text = std::move(*merged);
    }
    pkg.add("word/settings.xml", std::move(text),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml", rels);
  }
  doc_rels.add(relationship_type_uri("theme"), "theme/theme1.xml");
  pkg.add("word/theme/theme1.xml", write_theme_part(doc.settings), "application/vnd.openxmlformats-officedocument.theme+xml", {});
  // The opened file's font table goes back with the fonts it embeds; a
  // document without one gets a table of its serif fonts.
  if (!copier.copy_font_table(doc_rels) && !doc.settings.roman_fonts.empty()) {
    doc_rels.add(relationship_type_uri("fontTable"), "fontTable.xml");
    pkg.add("word/fontTable.xml", write_font_table(doc.settings.roman_fonts),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml", {});
  }

  // Media the written content refers to.
  for (const auto& [key, file] : w.media_file_names) {
    // Pictures that nothing in the written content used are left out. This must come after all
    // stories, since each of them may add to referenced_media.
    if (!w.referenced_media.contains(file)) continue;
    const auto& bytes = doc.media.at(key);
    auto dot = file.rfind('.');
    std::string ext = lower(dot == std::string::npos ? file : file.substr(dot + 1));
    // Media files are typed by their extension, one default for all files that share it, and for
    // that reason the part is added with an empty content type. An entry without bytes is still
    // written, as an empty file, because something refers to it.
    pkg.defaults.insert_or_assign(ext, docx_detail::picture_content_type_of_name(file));
    pkg.add("word/media/" + file, bytes ? std::string(bytes->begin(), bytes->end()) : std::string(), "", {});
  }

  // Kept parts and their roots.
  Rels package_rels;
  copier.glossary_written = glossary_written;
  copier.copy_custom_xml_roots('D', doc_rels);
  copier.copy_custom_xml_roots('P', package_rels);
  copier.copy_unmodelled_roots('D', doc_rels);
  copier.copy_unmodelled_roots('P', package_rels);
  // w.output holds the objects copied while stories were written as well as the roots copied just
  // now, so it may be emptied only after the last copy. Their relationships were completed in
  // copy_part.
  for (OutputPart& p : w.output) pkg.add(std::move(p.name), std::move(p.data), p.content_type, p.rels);

  // The macro project, for the kinds that hold one.
  const bool macro = (static_cast<int>(kind) & 1) != 0;
  if (!macro) {
    auto vba = doc.passthrough.find("word/vbaProject.bin");
    if (vba != doc.passthrough.end() && vba->second && !vba->second->empty()) {
      w.warn(kWriteLog, std::string("docx: ") + (kind == DocxKind::Docx ? "Document" : "Template") +
                            " can't hold macros; the VBA project is left out");
    }
  }
  if (macro) {
    if (auto vba = doc.passthrough.find("word/vbaProject.bin");
        vba != doc.passthrough.end() && vba->second && !vba->second->empty()) {
      Rels rels;
      // The related parts go first, then the project with its relationships.
      // A related part lives beside the project and never takes the name of
      // a part the package already has: a second entry of one name would
      // make the archive unreadable.
      std::set<std::string> present, written;
      // Taken when all other parts are in the list except the main document, which is added
      // further down; for that reason its name is tested separately below.
      for (const WrittenPart& p : pkg.parts) present.insert(lower(p.name));
      const std::string lines = docx_detail::lossy_utf8(kept_text(doc, "pennavelo:vbaProject.related"));
      for (const std::string& line : split_lines(lines, 64)) {
        auto f = split_tabs(line);
        if (f.size() != 3) continue;
        const std::string& name = f[1];
        if (!name.starts_with("word/") || name.size() == 5) continue;
        auto bytes = doc.passthrough.find(name);
        if (bytes == doc.passthrough.end() || !bytes->second) continue;
        const std::string low = lower(name);
        // A part may be listed more than once with different relationship types. The second time
        // only the relationship is added, since the part itself is already in the package.
        const bool again = written.contains(low);
        if (!again && (low == "word/vbaproject.bin" || low == "word/document.xml" || low.ends_with(".rels") ||
                       present.contains(low)))
          continue;
        // Relationships of the project are relative to "word/", whose five characters are cut off:
        // "word/vbaData.xml" becomes "vbaData.xml". A colon in the first segment would be read as
        // a URI scheme, so such a target gets "./" in front.
        std::string target = name.substr(5);
        if (target.substr(0, target.find('/')).find(':') != std::string::npos) target = "./" + target;
        rels.add(f[0], target);
        if (again) continue;
        written.insert(low);
        pkg.add(name, std::string(bytes->second->begin(), bytes->second->end()), f[2], {});
      }
      doc_rels.add(std::string(package_names::kVbaProjectRelationship), "vbaProject.bin");
      pkg.add("word/vbaProject.bin", std::string(vba->second->begin(), vba->second->end()),
              "application/vnd.ms-office.vbaProject", rels);
    }
  }

  // The main document and its relationships in front.
  pkg.parts.insert(pkg.parts.begin(), {"word/_rels/document.xml.rels", write_relationships_xml(doc_rels.list)});
  pkg.parts.insert(pkg.parts.begin(), {"word/document.xml", std::move(body)});
  pkg.overrides.insert(pkg.overrides.begin(), {"/word/document.xml", std::string(docx_main_content_type(kind))});

  // Added after the kept roots of the package, so the ids given to those come first in the
  // numbering.
  package_rels.add(relationship_type_uri("officeDocument"), "word/document.xml");
  package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                   "docProps/core.xml");
  package_rels.add(relationship_type_uri("extended-properties"), "docProps/app.xml");
  pkg.add("docProps/core.xml", write_core_part(doc.core, doc.settings.remove_personal_info),
          "application/vnd.openxmlformats-package.core-properties+xml", {});
  pkg.add("docProps/app.xml", write_app_part(doc),
          "application/vnd.openxmlformats-officedocument.extended-properties+xml", {});
  if (!doc.custom_props.empty()) {
    package_rels.add(relationship_type_uri("custom-properties"), "docProps/custom.xml");
    pkg.add("docProps/custom.xml", write_custom_properties(doc.custom_props),
            "application/vnd.openxmlformats-officedocument.custom-properties+xml", {});
  }

  if (!doc.sources.empty()) {
    package_rels.add(relationship_type_uri("customXml"), "customXml/item1.xml");
    // The bibliography is a data item of two parts: the sources, and a properties part that names
    // their schema. The relationship between them is what lets a reader know what the item holds.
    // Both names were reserved at the start when the document has sources.
    Rels rels;
    rels.add(relationship_type_uri("customXmlProps"), "itemProps1.xml");
    pkg.add("customXml/item1.xml", write_bibliography_item(doc), "application/vnd.openxmlformats-officedocument.customXml+xml",
            rels);
    std::string props(XML_DECLARATION);
    write_start_tag(props, "ds:datastoreItem",
                    {{"xmlns:ds", "http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
                     {"ds:itemID", "{3315B9A8-2323-4554-B8B2-1234567890AB}"}});
    write_start_tag(props, "ds:schemaRefs");
    write_empty_element(props, "ds:schemaRef", {{"ds:uri", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"}});
    write_end_tag(props, "ds:schemaRefs");
    write_end_tag(props, "ds:datastoreItem");
    pkg.add("customXml/itemProps1.xml", std::move(props),
            "application/vnd.openxmlformats-officedocument.customXmlProperties+xml", {});
  }
  pkg.parts.insert(pkg.parts.begin(), {"_rels/.rels", write_relationships_xml(package_rels.list)});
  // These two extensions get fixed entries in front, so they are taken out of the collected ones;
  // an extension listed twice would make the content types invalid.
  pkg.defaults.erase("xml");
  pkg.defaults.erase("rels");
  DefaultContentTypes defaults = pkg.defaults;
  defaults.emplace("rels", "application/vnd.openxmlformats-package.relationships+xml");
  defaults.emplace("xml", "application/xml");
  // "rels" and "xml" first, then the media extensions in order.
  std::string types(XML_DECLARATION);
  write_start_tag(types, "Types", {{"xmlns", std::string(package_names::kContentTypes)}});
  append_default_content_type(types, "rels", "application/vnd.openxmlformats-package.relationships+xml");
  append_default_content_type(types, "xml", "application/xml");
  for (const auto& [ext, type] : pkg.defaults) append_default_content_type(types, ext, type);
  for (const auto& [name, type] : pkg.overrides) {
    write_empty_element(types, "Override", XmlAttrs{{"PartName", name}, {"ContentType", type}});
  }
  write_end_tag(types, "Types");
  // Inserted last, so it stands first in the archive, followed by the package relationships and
  // the main document.
  pkg.parts.insert(pkg.parts.begin(), {"[Content_Types].xml", std::move(types)});
  // The writer names no reviewer and dates no review of such a document;
  // markup kept as read (a content control's properties, math, a glossary
  // copied whole) still does, as the opened file had it.
  if (doc.settings.remove_personal_info || doc.settings.remove_date_time)
    for (WrittenPart& part : pkg.parts)
      if (part.name.starts_with("word/") && part.name.ends_with(".xml"))
        part.data = without_review_marks(part.data, doc.settings.remove_personal_info, doc.settings.remove_date_time);
  // The messages were logged as they arose, so nothing is lost when the caller passed no list.
  // Whatever the caller's vector held before is replaced.
  if (warnings) *warnings = std::move(w.warnings);
  return std::move(pkg.parts);
}

// Hands an error through unchanged, or moves the parts' names and bytes into the list the ZIP
// writer takes. The order of that list is the order set up in write_parts.
std::expected<std::string, DocxError> packed(std::expected<std::vector<WrittenPart>, DocxError> parts) {
  if (!parts) return std::unexpected(parts.error());
  std::vector<std::pair<std::string, std::string>> list;
  list.reserve(parts->size());
  for (WrittenPart& p : *parts) list.emplace_back(std::move(p.name), std::move(p.data));
  return write_package(list);
}

}  // namespace

std::expected<std::vector<WrittenPart>, DocxError> write_docx_parts(const word::Document& document, DocxKind kind,
                                                                    std::vector<std::string>* warnings) {
  return write_parts(document, kind, warnings, false);
}

std::expected<std::string, DocxError> write_docx(const word::Document& document, DocxKind kind,
                                                 std::vector<std::string>* warnings) {
  return packed(write_parts(document, kind, warnings, false));
}

// For the program's own copy: names and dates stay in even when the settings ask for their
// removal, and the settings still record that wish. Warnings go to the log only, as no list is
// passed.
std::expected<std::string, DocxError> write_docx_whole(const word::Document& document) {
  return packed(write_parts(document, DocxKind::Docx, nullptr, true));
}

std::expected<std::string, DocxError> write_docx_for_app(const word::Document& document) {
  return write_docx(document, DocxKind::Docx);
}

}  // namespace tavix
