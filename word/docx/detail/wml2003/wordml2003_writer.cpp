/*
 * Converts a word-processing package into one flat WordprocessingML 2003 XML string. The
 * write_wordml2003 entry points turn a document into parts and then a Package;
 * write_wordml2003_package indexes notes, comments, styles and numbering into a Wordml2003Context,
 * walks the body, and assembles the output tree. That walk is a mutual recursion between
 * convert_element, which picks a rule by element name, and convert_children. The context carries
 * the annotation numbers, embedded pictures and inclusion limits shared by the whole walk. It has
 * to be filled before the body is converted, because note and comment references are replaced in
 * place by the text they point to.
 */
#include "word/docx/wordml2003_writer.h"

#include "word/docx/detail/xml/selections.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/crypto/crypto.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml2003/number_format_codes.h"
#include "word/docx/docx_writer.h"
#include "word/docx/detail/xml/element_queries.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_trim.h"
#include "common/text/ascii.h"

namespace tavix {

namespace {

using docx_detail::trim_unicode;
using Rels = std::vector<Relationship>;

// The WordprocessingML local names that have the same meaning in 2003.
constexpr auto kKeptNames = [] {
  // A w: element missing from this table is dropped with its whole subtree, unless convert_element
  // handles it by name first, as it does for w:hyperlink or w:numPr. The array size is explicit:
  // one name too many does not compile, while a name too few leaves an empty entry that sorts to
  // the front. Adjust the count with the list.
  std::array<std::string_view, 173> a{
      "b", "i", "p", "r", "t", "u", "w", "br", "cr", "cs", "em", "jc", "sz", "tc", "tr", "bar", "bCs", "bdr", "col",
      "ftr", "hdr", "iCs", "ind", "lvl", "pPr", "rPr", "rtl", "shd", "sym", "tab", "tbl", "tcW", "top", "bidi", "caps",
      "cols", "ilvl", "kern", "lang", "left", "link", "name", "next", "pBdr", "pgSz", "suff", "szCs", "tabs", "tblW",
      "tcPr", "trPr", "type", "color", "divId", "isLgl", "lvlJc", "pgMar", "pgNum", "right", "start", "style", "tblPr",
      "tcMar", "tl2br", "tr2bl", "bottom", "effect", "emboss", "hidden", "hMerge", "legacy", "locked", "noWrap",
      "pStyle", "rFonts", "rStyle", "sectPr", "shadow", "strike", "tblInd", "tblpPr", "vAlign", "vanish", "vMerge",
      "wAfter", "aliases", "basedOn", "between", "binData", "delText", "docGrid", "dstrike", "fitText", "fldChar",
      "framePr", "gridCol", "imprint", "insideH", "insideV", "kinsoku", "lvlText", "noProof", "outline", "qFormat",
      "spacing", "tblGrid", "titlePg", "wBefore", "formProt", "gridSpan", "keepNext", "paperSrc", "position",
      "tblStyle", "trHeight", "wordWrap", "cantSplit", "fldSimple", "gridAfter", "highlight", "instrText", "keepLines",
      "lnNumType", "noEndnote", "pgBorders", "pgNumType", "rtlGutter", "separator", "smallCaps", "tblHeader",
      "tblLayout", "tcBorders", "tcFitText", "vertAlign", "webHidden", "bidiVisual", "endnoteRef", "gridBefore",
      "lvlRestart", "outlineLvl", "semiHidden", "snapToGrid", "softHyphen", "specVanish", "tblBorders", "tblCellMar",
      "tblOverlap", "tblStylePr", "autoSpaceDE", "autoSpaceDN", "footnoteRef", "lvlOverride", "autoRedefine",
      "topLinePunct", "widowControl", "annotationRef", "mirrorIndents", "noBreakHyphen", "overflowPunct",
      "startOverride", "textAlignment", "textDirection", "adjustRightInd", "tblCellSpacing", "eastAsianLayout",
      "pageBreakBefore", "textboxTightWrap", "contextualSpacing", "suppressAutoHyphens", "suppressLineNumbers",
      "tblStyleColBandSize", "tblStyleRowBandSize", "continuationSeparator"};
  // Sorting at compile time lets the list above stay grouped by length, while in_table still gets
  // the order its binary search needs.
  std::sort(a.begin(), a.end());
  return a;
}();

// Elements whose w:val is a switch. convert_attributes rewrites their value to on or off, so a
// name added here must not be one whose w:val carries another kind of value.
constexpr auto kOnOffNames = [] {
  std::array<std::string_view, 45> a{
      "b", "i", "cs", "bCs", "iCs", "rtl", "caps", "bidi", "isLgl", "strike", "shadow", "emboss", "vanish", "noWrap",
      "hidden", "locked", "dstrike", "outline", "imprint", "noProof", "qFormat", "kinsoku", "titlePg", "keepNext",
      "wordWrap", "smallCaps", "webHidden", "keepLines", "tblHeader", "cantSplit", "tcFitText", "snapToGrid",
      "specVanish", "semiHidden", "autoSpaceDE", "autoSpaceDN", "widowControl", "topLinePunct", "overflowPunct",
      "mirrorIndents", "adjustRightInd", "pageBreakBefore", "contextualSpacing", "suppressLineNumbers",
      "suppressAutoHyphens"};
  std::sort(a.begin(), a.end());
  return a;
}();

// Needs a sorted table; on an unsorted one the binary search would miss names without any error.
template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::binary_search(table.begin(), table.end(), name);
}

// Exact attribute lookup: the converter must not take "id" for "w:id".
std::optional<std::string_view> exact_attr(const XmlElement& e, std::string_view name) {
  // The returned view points into the element's own attribute string, so it must not outlive the
  // element or a change to its attributes. Nullopt means absent; a present but empty attribute
  // gives an empty view.
  for (const auto& [k, v] : e.attributes)
    if (k == name) return std::string_view(v);
  return std::nullopt;
}

XmlElement element(std::string name, XmlAttrs attrs = {}, XmlNodes children = {}) {
  return XmlElement{std::move(name), std::move(attrs), std::move(children)};
}

// The pointer refers into the given vector, and null means no such id. Ids are local to one part,
// so callers must pass the relationships of the part that holds the reference.
const Relationship* find_rel(const Rels& rels, std::string_view id) {
  for (const Relationship& r : rels)
    if (r.id == id) return &r;
  return nullptr;
}

const Relationship* first_of_type(const Rels& rels, std::string_view type) {
  for (const Relationship& r : rels)
    if (rel_type_matches(r.rel_type, type)) return &r;
  return nullptr;
}

// A missing part and a part that fails to parse both become nullopt, so a broken header or styles
// part is left out instead of failing the export. The main document does not go through here,
// because its parse error has to reach the caller.
std::optional<XmlElement> parse_part(const Package& package, std::string_view name) {
  auto read = package.read_xml_part(name);
  if (!read || !*read) return std::nullopt;
  return std::move(**read);
}

// Matching is case-sensitive, and any other text passes through unchanged. For example, "1" and
// "true" both give "on", while "True" stays "True".
std::string on_off_value(std::string_view v) {
  if (v == "1" || v == "on" || v == "true") return "on";
  if (v == "0" || v == "off" || v == "false") return "off";
  return std::string(v);
}

// The content argument has three outcomes: nullopt writes no aml:content, as the start and end
// marks need; an empty list writes an empty aml:content; anything else is moved inside it.
XmlElement make_annotation(std::string_view type, int64_t number, XmlAttrs attrs, std::optional<XmlNodes> content) {
  XmlAttrs all;
  all.reserve(attrs.size() + 2);
  all.emplace_back("aml:id", std::to_string(number));
  for (auto& a : attrs) all.push_back(std::move(a));
  all.emplace_back("w:type", std::string(type));
  XmlElement out = element("aml:annotation", std::move(all));
  if (content) out.children.emplace_back(element("aml:content", {}, std::move(*content)));
  return out;
}

// An absent source attribute adds nothing, while an empty one is copied as empty.
void copy_attr(XmlAttrs& out, const XmlElement& from, std::string_view source, std::string_view target) {
  if (auto v = exact_attr(from, source)) out.emplace_back(std::string(target), std::string(*v));
}

// Moves the element in. Building the vector from a braced list would copy the element with its
// whole subtree.
XmlNodes single(XmlElement e) {
  XmlNodes out;
  out.emplace_back(std::move(e));
  return out;
}

// The result is engaged even when both children are missing, which is why convert_element
// dereferences it unchecked. w:numId becomes w:ilfo, the same value lists_element writes on
// w:list, and that ties a paragraph to its list: numId 5 here finds the w:list whose w:ilfo is 5.
std::optional<XmlElement> convert_list_reference(const XmlElement& num_pr) {
  XmlElement out = element("w:listPr");
  if (const XmlElement* ilvl = num_pr.child("w:ilvl"))
    if (auto v = exact_attr(*ilvl, "w:val")) out.children.emplace_back(element("w:ilvl", {{"w:val", std::string(*v)}}));
  if (const XmlElement* id = num_pr.child("w:numId"))
    if (auto v = exact_attr(*id, "w:val")) out.children.emplace_back(element("w:ilfo", {{"w:val", std::string(*v)}}));
  return out;
}

// The target stores a numeric code where the source has a format name; a missing w:val is treated
// as decimal.
XmlElement convert_number_format(const XmlElement& num_fmt) {
  const std::string_view v = exact_attr(num_fmt, "w:val").value_or("decimal");
  return element("w:nfc", {{"w:val", std::to_string(docx_detail::number_format_code(v))}});
}

XmlNodes convert_revision(Wordml2003Context& ctx, const XmlElement& e, const Rels& rels, std::string_view parent,
                          std::size_t depth, std::string_view type) {
  // Inside run or row properties the element is a bare marker with no content to wrap, so it is
  // dropped there.
  if (parent == "w:rPr" || parent == "w:trPr") return {};
  const int64_t number = annotation_number(ctx, 'r', exact_attr(e, "w:id").value_or(""));
  XmlAttrs attrs;
  copy_attr(attrs, e, "w:author", "aml:author");
  copy_attr(attrs, e, "w:date", "aml:createdate");
  // The children are judged against the surrounding parent, not against the revision element, so
  // rules that test the parent still apply inside an insertion. The number is taken before this
  // call, so an outer revision is numbered ahead of those nested in it.
  XmlNodes content = convert_children(ctx, e, rels, parent, depth);
  return single(make_annotation(type, number, std::move(attrs), std::move(content)));
}

// Start and end marks pass the same kind and id and so receive the same number, which is how the
// pair stays matched. Comment ranges use 'c', as does convert_comment_reference, so range and
// comment text agree as well. A mark without an id could not be paired and is dropped.
XmlNodes convert_mark(Wordml2003Context& ctx, const XmlElement& e, char kind, std::string_view type, bool named) {
  const auto id = exact_attr(e, "w:id");
  if (!id) return {};
  const int64_t number = annotation_number(ctx, kind, *id);
  XmlAttrs attrs;
  if (named) attrs.emplace_back("w:name", std::string(exact_attr(e, "w:name").value_or("")));
  return single(make_annotation(type, number, std::move(attrs), std::nullopt));
}

// One budget covers footnotes, endnotes, comments, headers and footers together. A note that is
// referenced many times is expanded anew each time, so this cap is what bounds the growth of the
// output.
bool may_include(const Wordml2003Context& ctx) { return ctx.included < kWordMl2003MaxIncluded; }

XmlNodes convert_note_reference(Wordml2003Context& ctx, const XmlElement& e, std::size_t depth, bool footnote) {
  const auto id = exact_attr(e, "w:id");
  // A reference met while another story is being expanded gives nothing. Without this check, a
  // note that refers to itself would expand again inside its own text.
  if (!id || ctx.including || !may_include(ctx)) return {};
  const auto& notes = footnote ? ctx.footnotes : ctx.endnotes;
  const auto it = notes.find(std::string(*id));
  if (it == notes.end()) return {};
  ++ctx.included;
  ctx.including = true;
  // The note's relationship ids belong to the notes part, so its own relationships are passed
  // here, not those of the document. Depth carries on from the reference, so the included text
  // still counts towards the depth limit.
  XmlNodes content = convert_children(ctx, it->second, footnote ? ctx.footnote_relationships : ctx.endnote_relationships,
                                      footnote ? "w:footnote" : "w:endnote", depth);
  // A plain reset is enough because the check at the top only lets the code get here when the flag
  // was false.
  ctx.including = false;
  return single(element(footnote ? "w:footnote" : "w:endnote", {}, std::move(content)));
}

XmlNodes convert_comment_reference(Wordml2003Context& ctx, const XmlElement& e, std::size_t depth) {
  const auto id = exact_attr(e, "w:id");
  if (!id || ctx.including || !may_include(ctx) || ctx.comments.empty()) return {};
  const auto it = ctx.comments.find(std::string(*id));
  if (it == ctx.comments.end()) return {};
  ++ctx.included;
  // Uses the same kind and id as the range marks. If the range start was converted earlier, this
  // returns the number already given out instead of a new one.
  const int64_t number = annotation_number(ctx, 'c', *id);
  ctx.including = true;
  XmlNodes content = convert_children(ctx, it->second, ctx.comment_relationships, "w:comment", depth);
  ctx.including = false;
  XmlAttrs attrs;
  // Author, date and initials sit on the comment itself, not on the reference in the text, so they
  // are read from the indexed element.
  copy_attr(attrs, it->second, "w:author", "aml:author");
  copy_attr(attrs, it->second, "w:date", "aml:createdate");
  copy_attr(attrs, it->second, "w:initials", "w:initials");
  return single(make_annotation("Word.Comment", number, std::move(attrs), std::move(content)));
}

XmlNodes convert_section(Wordml2003Context& ctx, const XmlElement& section, const Rels& rels, std::size_t depth) {
  // Headers and footers are collected apart from the other settings so that they come first in the
  // result, wherever the references stood in the source.
  XmlNodes stories, others;
  for (const XmlNode& node : section.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    const bool header = c->name == "w:headerReference";
    if (header || c->name == "w:footerReference") {
      const auto id = exact_attr(*c, "r:id");
      if (!may_include(ctx) || !id || rels.empty()) continue;
      const Relationship* rel = find_rel(rels, *id);
      // An external target is not a part of the package, so there is nothing to read and the
      // reference is skipped. The inclusion count below goes up only once the part has parsed.
      if (!rel || rel->external) continue;
      auto root = parse_part(*ctx.package, rel->target);
      if (!root) continue;
      ++ctx.included;
      const Rels part_rels = ctx.package->relationships(rel->target);
      const std::string_view source_type = exact_attr(*c, "w:type").value_or("");
      // Anything other than "first" or "even", including a missing type, becomes "odd". The
      // source's "default" header thus ends up as the odd-page one.
      const std::string_view type = source_type == "first" ? "first" : source_type == "even" ? "even" : "odd";
      // Unlike the note functions, this one runs whether or not a story is already being expanded,
      // so the earlier flag is saved and put back. Resetting it to false would allow note
      // references again in the rest of an outer story. Setting it keeps notes and comments out of
      // headers and footers.
      const bool saved = ctx.including;
      ctx.including = true;
      XmlNodes content = convert_children(ctx, *root, part_rels, header ? "w:hdr" : "w:ftr", depth + 1);
      ctx.including = saved;
      stories.emplace_back(element(header ? "w:hdr" : "w:ftr", {{"w:type", std::string(type)}}, std::move(content)));
      continue;
    }
    for (XmlNode& n : convert_element(ctx, *c, rels, "w:sectPr", depth + 1)) others.push_back(std::move(n));
  }
  for (XmlNode& n : others) stories.push_back(std::move(n));
  return single(element("w:sectPr", {}, std::move(stories)));
}

XmlNodes convert_hyperlink(Wordml2003Context& ctx, const XmlElement& e, const Rels& rels, std::size_t depth) {
  XmlAttrs attrs;
  // Only an external relationship yields w:dest. If the id is missing or does not resolve, the
  // w:hlink is still written with its children, so the link text survives.
  if (auto id = exact_attr(e, "r:id"))
    if (const Relationship* rel = find_rel(rels, *id); rel && rel->external) attrs.emplace_back("w:dest", rel->target);
  copy_attr(attrs, e, "w:anchor", "w:bookmark");
  copy_attr(attrs, e, "w:tooltip", "w:screenTip");
  copy_attr(attrs, e, "w:tgtFrame", "w:target");
  return single(element("w:hlink", std::move(attrs), convert_children(ctx, e, rels, "w:hlink", depth)));
}

XmlNodes convert_pict(Wordml2003Context& ctx, const XmlElement& e, const Rels& rels, std::size_t depth) {
  // The children must be converted first, because v:imagedata elements inside them queue their
  // picture bytes in pending_pictures. The queue is then emptied in front of the children, so each
  // w:binData stands ahead of the shape that names it.
  XmlNodes children = convert_children(ctx, e, rels, "w:pict", depth);
  XmlNodes all;
  for (XmlElement& b : ctx.pending_pictures) all.emplace_back(std::move(b));
  ctx.pending_pictures.clear();
  for (XmlNode& n : children) all.push_back(std::move(n));
  return single(element("w:pict", {}, std::move(all)));
}

// The v:imagedata rule: the embedded copy replaces the relationship.
bool point_image_data(Wordml2003Context& ctx, const XmlElement& source, XmlElement& target, const Rels& rels) {
  // The ids are read from the source element because convert_attributes does not carry r:
  // attributes over to the target. A false result makes convert_element drop the whole
  // v:imagedata.
  auto id = exact_attr(source, "r:id");
  if (!id) id = exact_attr(source, "r:pict");
  if (!id) return false;
  const Relationship* rel = find_rel(rels, *id);
  if (!rel) return false;
  auto picture = bin_data_for_part(ctx, rel->target);
  if (!picture) return false;
  // convert_attributes keeps unprefixed VML attributes, so an old src may be on the target
  // already. It has to go before the new one is added, as XML forbids the same attribute twice on
  // an element.
  remove_source_attribute(target);
  target.attributes.emplace_back("src", *picture);
  return true;
}

// A number attribute of the drawing's first element of that name: trimmed
// decimal text, 0 when it is missing or not finite.
double first_number(const XmlElement& root, std::string_view element_name, std::string_view attr_name) {
  const XmlElement* e = root.find(element_name);
  if (!e) return 0;
  const auto v = exact_attr(*e, attr_name);
  if (!v) return 0;
  const std::string_view t = trim_unicode(*v);
  double d = 0;
  // The whole text must be consumed, so "12px" gives 0 and not 12. from_chars ignores the locale
  // and also accepts "inf" and "nan", hence the finiteness test.
  const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d)) return 0;
  return d;
}

// Stops at the maximum instead of overflowing, which would be undefined for a signed integer. Once
// there, later numbers repeat.
void bump(int64_t& counter) {
  if (counter < std::numeric_limits<int64_t>::max()) ++counter;
}

}  // namespace

// Serves element and attribute names alike, and only those with the w: prefix. The match is exact
// and case-sensitive: "w:szCs" gives "w:sz-cs" and "w:eastAsia" gives "w:fareast", while a name
// without an entry is returned as it is.
std::string convert_name(std::string_view name) {
  if (!name.starts_with("w:")) return std::string(name);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kRenames{{
      {"bCs", "b-cs"},
      {"iCs", "i-cs"},
      {"szCs", "sz-cs"},
      {"hAnsi", "h-ansi"},
      {"hRule", "h-rule"},
      {"vMerge", "vmerge"},
      {"hMerge", "hmerge"},
      {"eastAsia", "fareast"},
      {"lineRule", "line-rule"},
      {"firstLine", "first-line"},
      {"linePitch", "line-pitch"},
      {"leftChars", "left-chars"},
      {"rightChars", "right-chars"},
      {"hangingChars", "hanging-chars"},
      {"firstLineChars", "first-line-chars"},
  }};
  const std::string_view local = name.substr(2);
  for (const auto& [from, to] : kRenames)
    if (from == local) return "w:" + std::string(to);
  return std::string(name);
}

// The prefix decides what survives. Unprefixed, v:, o: and w10: attributes are kept only on VML
// elements, w: attributes are kept and renamed on any element, and of the xml: ones only xml:space
// remains. Other prefixes, such as r:, are dropped, so code that needs a relationship id must read
// it from the source element.
XmlAttrs convert_attributes(const XmlElement& e) {
  const std::string_view name = e.name;
  const bool vml = name.starts_with("v:") || name.starts_with("o:") || name.starts_with("w10:");
  const std::string_view local = name.starts_with("w:") ? name.substr(2) : std::string_view();
  const bool on_off_element = !local.empty() && in_table(kOnOffNames, local);
  XmlAttrs out;
  for (const auto& [k, v] : e.attributes) {
    const std::size_t colon = k.find(':');
    if (colon == std::string::npos) {
      if (vml) out.emplace_back(k, v);
      continue;
    }
    const std::string_view prefix = std::string_view(k).substr(0, colon);
    if (prefix == "v" || prefix == "o" || prefix == "w10") {
      if (vml) out.emplace_back(k, v);
    } else if (prefix == "xml") {
      if (k == "xml:space") out.emplace_back(k, v);
    } else if (prefix == "w") {
      // Lowering the name first lets one test catch both w:themeColor and w:asciiTheme.
      // Revision-save ids and theme references are left out.
      const std::string lower = ascii::lowered(std::string_view(k).substr(colon + 1));
      if (lower.starts_with("rsid") || lower.find("theme") != std::string::npos) continue;
      // Normalising depends on the element, since w:val on most names is not a switch. For
      // example, w:val="0" on w:b becomes "off", while on w:spacing or w:ilvl it stays "0".
      const bool normalise = (k == "w:val" && on_off_element) ||
                             ((k == "w:default" || k == "w:customStyle") && name == "w:style");
      out.emplace_back(convert_name(k), normalise ? on_off_value(v) : v);
    }
  }
  return out;
}

int64_t annotation_number(Wordml2003Context& ctx, char kind, std::string_view id) {
  // The kind is part of the key because a bookmark and a revision may both use id 3 in the source,
  // yet all annotations share one aml:id sequence here. With the counter at 7, the start of
  // bookmark 3 takes 7 and moves the counter to 8; its end mark finds the entry "b3" and gets 7
  // again.
  std::string key(1, kind);
  key.append(id);
  const auto [it, inserted] = ctx.annotation_numbers.try_emplace(std::move(key), ctx.next_annotation);
  if (inserted) bump(ctx.next_annotation);
  return it->second;
}

// The parent is the name the children are to be judged under, which need not be the name of e:
// unwrapped containers pass on their own parent. Text is copied unchanged. An element may turn
// into no nodes, one or several, so results are spliced into the list.
XmlNodes convert_children(Wordml2003Context& ctx, const XmlElement& e, const Rels& rels, std::string_view parent,
                          std::size_t depth) {
  XmlNodes out;
  for (const XmlNode& node : e.children) {
    if (const std::string* t = node.text()) {
      out.emplace_back(*t);
      continue;
    }
    for (XmlNode& n : convert_element(ctx, *node.element(), rels, parent, depth + 1)) out.push_back(std::move(n));
  }
  return out;
}

// Returns a list because an element may vanish, be replaced, or be unwrapped into several
// siblings. The named cases must stay ahead of the table lookup: w:sectPr, for one, is also in the
// table and would otherwise be copied without its headers and footers.
XmlNodes convert_element(Wordml2003Context& ctx, const XmlElement& e, const Rels& rels, std::string_view parent,
                         std::size_t depth) {
  // Bounds the recursion on deeply nested input. An element exactly at the limit is still
  // converted; anything deeper is dropped with its subtree.
  if (depth > kWordMl2003MaxDepth) return {};
  const std::string_view name = e.name;
  // A content control has no wrapper in the output. Its content takes its place under the same
  // parent, and a control without w:sdtContent disappears.
  if (name == "w:sdt") {
    const XmlElement* content = e.child("w:sdtContent");
    return content ? convert_children(ctx, *content, rels, parent, depth) : XmlNodes{};
  }
  // Only the fallback branch is followed; without one the whole element is dropped.
  if (name == "mc:AlternateContent") {
    const XmlElement* fallback = e.child("mc:Fallback");
    return fallback ? convert_children(ctx, *fallback, rels, parent, depth) : XmlNodes{};
  }
  if (name == "w:ins" || name == "w:moveTo") return convert_revision(ctx, e, rels, parent, depth, "Word.Insertion");
  if (name == "w:del" || name == "w:moveFrom") return convert_revision(ctx, e, rels, parent, depth, "Word.Deletion");
  if (name == "w:pict") return convert_pict(ctx, e, rels, depth);
  if (name == "w:drawing") return convert_drawing(ctx, e, rels);
  // The parent tests matter: w:numPr and w:numFmt are not in the table, so under any other parent
  // they fall through and are dropped.
  if (name == "w:numPr" && parent == "w:pPr") return single(*convert_list_reference(e));
  if (name == "w:numFmt" && parent == "w:lvl") return single(convert_number_format(e));
  if (name == "w:sectPr") return convert_section(ctx, e, rels, depth);
  if (name == "w:tblLook") {
    const auto v = exact_attr(e, "w:val");
    return v ? single(element("w:tblLook", {{"w:val", std::string(*v)}})) : XmlNodes{};
  }
  if (name == "w:hyperlink") return convert_hyperlink(ctx, e, rels, depth);
  if (name == "w:bookmarkStart") return convert_mark(ctx, e, 'b', "Word.Bookmark.Start", true);
  if (name == "w:bookmarkEnd") return convert_mark(ctx, e, 'b', "Word.Bookmark.End", false);
  if (name == "w:commentRangeStart") return convert_mark(ctx, e, 'c', "Word.Comment.Start", false);
  if (name == "w:commentRangeEnd") return convert_mark(ctx, e, 'c', "Word.Comment.End", false);
  if (name == "w:footnoteReference") return convert_note_reference(ctx, e, depth, true);
  if (name == "w:endnoteReference") return convert_note_reference(ctx, e, depth, false);
  if (name == "w:commentReference") return convert_comment_reference(ctx, e, depth);
  if (name == "w:object" || name == "w:txbxContent") return {};

  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view prefix = name.substr(0, colon);
  // VML and Office names pass on their prefix alone, while w: names must be in the table.
  // Everything rejected here goes with its children, including any text.
  const bool kept = prefix == "o" || prefix == "v" || prefix == "w10" ||
                    (prefix == "w" && in_table(kKeptNames, name.substr(colon + 1)));
  if (!kept) return {};
  XmlElement out = element(convert_name(name), convert_attributes(e));
  if (name == "v:imagedata" && !point_image_data(ctx, e, out, rels)) return {};
  // The source name is passed as parent, not the converted one, because the parent tests compare
  // against source spellings such as "w:rPr".
  out.children = convert_children(ctx, e, rels, name, depth);
  return single(std::move(out));
}

std::string format_points(double value) {
  if (!std::isfinite(value)) value = 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  // Zeros are stripped before the point, in two passes, so zeros of the whole part survive:
  // "100.00" becomes "100." and then "100", and "72.50" becomes "72.5".
  std::string s(buf, r.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  if (s.empty() || s == "-") s = "0";
  return s;
}

// Gives the name under which a picture part is embedded, or nullopt if it cannot be. On first use
// it also queues a w:binData in pending_pictures, so a caller building a w:pict must empty that
// queue into it afterwards.
std::optional<std::string> bin_data_for_part(Wordml2003Context& ctx, std::string_view part) {
  // A part already embedded gives back its earlier name and queues nothing, so the bytes are
  // written once however often the picture is used.
  if (auto it = ctx.media.find(std::string(part)); it != ctx.media.end()) return it->second;
  const std::size_t dot = part.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == part.size()) return std::nullopt;
  const std::string ext = ascii::lowered(part.substr(dot + 1));
  static constexpr std::array<std::string_view, 9> kExtensions{"png", "jpg", "jpeg", "gif", "bmp",
                                                               "emf", "wmf", "tif", "tiff"};
  if (std::find(kExtensions.begin(), kExtensions.end(), ext) == kExtensions.end()) return std::nullopt;
  if (ctx.media.size() >= kWordMl2003MaxPictures) return std::nullopt;
  const PartBytes bytes = ctx.package ? ctx.package->find_part(part) : nullptr;
  if (!bytes) return std::nullopt;
  // The media map grows only when a picture is embedded, so its size gives each one a fresh
  // number. The first PNG gets 1, padded to 0001, and a name ending in 03000001.png.
  std::string number = std::to_string(ctx.media.size() + 1);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  std::string picture = "wordml://0300" + number + "." + ext;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
  XmlElement bin = element("w:binData", {{"w:name", picture}, {"xml:space", "preserve"}});
  bin.children.emplace_back(base64_encode(std::span<const uint8_t>(data, bytes->size())));
  ctx.pending_pictures.push_back(std::move(bin));
  ctx.media.emplace(std::string(part), picture);
  return picture;
}

// Builds a new VML picture instead of converting the drawing's children. Only the first picture
// reference, the size and the description are carried over; a drawing without an embedded picture,
// such as a chart, gives nothing.
XmlNodes convert_drawing(Wordml2003Context& ctx, const XmlElement& drawing, const Rels& rels) {
  const XmlElement* blip = drawing.find("a:blip");
  if (!blip) return {};
  const auto embed = exact_attr(*blip, "r:embed");
  if (!embed) return {};
  const Relationship* rel = find_rel(rels, *embed);
  if (!rel || rel->external) return {};
  const auto picture = bin_data_for_part(ctx, rel->target);
  if (!picture) return {};
  // There are 12700 EMU to a point, so an extent of 914400 gives "72". Clamping keeps negative or
  // huge extents out of the style text, and a missing extent comes out as 0.
  auto points = [](double emu) { return format_points(std::clamp(emu / 12700.0, 0.0, 31680.0)); };
  const std::string width = points(first_number(drawing, "wp:extent", "cx"));
  const std::string height = points(first_number(drawing, "wp:extent", "cy"));
  std::string descr;
  if (const XmlElement* doc_pr = drawing.find("wp:docPr"))
    if (auto d = exact_attr(*doc_pr, "descr")) descr = std::string(*d);
  const std::string id = "_x0000_i" + std::to_string(ctx.next_picture);
  bump(ctx.next_picture);
  XmlNodes all;
  // Empties the queue that bin_data_for_part may just have filled. When the picture was embedded
  // earlier the queue can be empty, and the shape then refers to the existing data by name.
  for (XmlElement& b : ctx.pending_pictures) all.emplace_back(std::move(b));
  ctx.pending_pictures.clear();
  // The path runs around the corners of the 21600 by 21600 coordinate box, which the width and
  // height in the style then scale to the picture's size.
  XmlAttrs shape_attrs{{"id", id},
                       {"style", "width:" + width + "pt;height:" + height + "pt"},
                       {"coordsize", "21600,21600"},
                       {"o:spt", "75"},
                       {"path", "m0,0l0,21600,21600,21600,21600,0xe"},
                       {"filled", "f"},
                       {"stroked", "f"}};
  if (!descr.empty()) shape_attrs.emplace_back("alt", descr);
  XmlElement shape = element("v:shape", std::move(shape_attrs));
  shape.children.emplace_back(element("v:imagedata", {{"src", *picture}, {"o:title", descr}}));
  all.emplace_back(std::move(shape));
  return single(element("w:pict", {}, std::move(all)));
}

namespace {

// The style's property element gets the document defaults it does not
// set itself, the style's own children winning by element name.
void merge_doc_defaults(XmlElement& style, std::string_view prop, const std::vector<XmlNode>& defaults) {
  // The merge works on whole elements, not attributes: if the style has its own w:spacing, the
  // default w:spacing is ignored entirely, even for attributes the style leaves unset.
  if (defaults.empty()) return;
  XmlElement* target = nullptr;
  for (XmlNode& n : style.children)
    if (XmlElement* c = n.element(); c && c->name == prop) {
      target = c;
      break;
    }
  if (!target) {
    // Finds where a missing property element belongs: w:pPr goes before w:rPr, and both go before
    // the first child whose name starts with "w:t", such as w:tblPr. With no such child it goes at
    // the end.
    std::size_t at = style.children.size();
    for (std::size_t i = 0; i < style.children.size(); ++i) {
      const XmlElement* c = style.children[i].element();
      if (!c) continue;
      if ((prop == "w:pPr" && c->name == "w:rPr") || c->name.starts_with("w:t")) {
        at = i;
        break;
      }
    }
    style.children.insert(style.children.begin() + std::ptrdiff_t(at), XmlNode(element(std::string(prop))));
    // Fetched again by index because the insertion may have moved the vector's elements in memory.
    target = style.children[at].element();
  }
  const std::vector<std::string> own = element_child_names(target->children);
  // These views point into the strings of own, which therefore has to stay alive until the
  // defaults have been filtered.
  const std::vector<std::string_view> own_names(own.begin(), own.end());
  std::vector<XmlElement> default_elements;
  for (const XmlNode& d : defaults)
    if (const XmlElement* c = d.element()) default_elements.push_back(*c);
  XmlNodes merged;
  for (XmlElement& c : cloned_children_except(default_elements, own_names)) merged.emplace_back(std::move(c));
  for (XmlNode& n : target->children) merged.push_back(std::move(n));
  target->children = std::move(merged);
}

// Accepts null and gives null as soon as a step is missing, so a chain of optional children needs
// just one check.
const XmlElement* path(const XmlElement* e, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (!e) return nullptr;
    e = e->child(n);
  }
  return e;
}

void index_notes(const Package& package, const Rels& doc_rels, std::string_view type, std::string_view item,
                 std::unordered_map<std::string, XmlElement>& index, Rels& rels) {
  const Relationship* rel = first_of_type(doc_rels, type);
  if (!rel) return;
  if (auto root = parse_part(package, rel->target))
    for (const XmlNode& n : root->children) {
      const XmlElement* c = n.element();
      // An entry with a w:type, such as a footnote separator, is not an ordinary note, so it is
      // not indexed and a reference to it yields nothing.
      if (!c || c->name != item || exact_attr(*c, "w:type")) continue;
      const auto id = exact_attr(*c, "w:id");
      if (!id) continue;
      // The element is copied because the parsed part is gone after this function. If an id occurs
      // twice, the last entry wins.
      index.insert_or_assign(std::string(*id), *c);
    }
  // Kept beside the index because links and pictures inside the notes use ids of this part.
  rels = package.relationships(rel->target);
}

XmlElement document_properties(const word::CoreProps& p) {
  XmlElement out = element("o:DocumentProperties");
  // Values that are empty after trimming produce no element, so an unset property is absent
  // instead of blank.
  auto add = [&](std::string_view name, std::string_view value) {
    const std::string_view t = trim_unicode(value);
    if (t.empty()) return;
    XmlElement e = element(std::string(name));
    e.children.emplace_back(std::string(t));
    out.children.emplace_back(std::move(e));
  };
  add("o:Title", p.title);
  add("o:Subject", p.subject);
  add("o:Author", p.creator);
  add("o:Keywords", p.keywords);
  add("o:Description", p.description);
  add("o:LastAuthor", p.last_modified_by);
  if (p.revision != 0) add("o:Revision", std::to_string(p.revision));
  add("o:Created", p.created);
  add("o:LastSaved", p.modified);
  add("o:Category", p.category);
  return out;
}

// Splits numbering into w:listDef and w:list entries. A paragraph's w:ilfo selects a w:list, whose
// w:ilst names the w:listDefId holding the levels. Two passes put all definitions ahead of the
// lists, and if neither kind exists no element is written.
std::optional<XmlElement> lists_element(Wordml2003Context& ctx, const XmlElement& numbering) {
  const Rels none;
  XmlNodes defs, lists;
  for (const XmlNode& n : numbering.children) {
    const XmlElement* a = n.element();
    if (!a || a->name != "w:abstractNum") continue;
    const auto id = exact_attr(*a, "w:abstractNumId");
    if (!id) continue;
    XmlElement def = element("w:listDef", {{"w:listDefId", std::string(*id)}});
    for (const XmlNode& cn : a->children) {
      const XmlElement* c = cn.element();
      if (!c) continue;
      const std::string val(exact_attr(*c, "w:val").value_or(""));
      if (c->name == "w:lvl") {
        // The relationship list is empty, so anything here that depends on a relationship resolves
        // to nothing. Going through convert_element gives each w:numFmt its w:lvl parent, which is
        // what triggers the numeric format code.
        for (XmlNode& r : convert_element(ctx, *c, none, "w:abstractNum", 3)) def.children.push_back(std::move(r));
      } else if (c->name == "w:nsid") {
        def.children.emplace_back(element("w:lsid", {{"w:val", val}}));
      } else if (c->name == "w:numStyleLink") {
        def.children.emplace_back(element("w:listStyleLink", {{"w:val", val}}));
      } else if (c->name == "w:multiLevelType") {
        // A missing or unknown type falls back to "Multilevel".
        const char* plt = val == "hybridMultilevel" ? "HybridMultilevel" : val == "singleLevel" ? "SingleLevel" : "Multilevel";
        def.children.emplace_back(element("w:plt", {{"w:val", plt}}));
      }
    }
    defs.emplace_back(std::move(def));
  }
  for (const XmlNode& n : numbering.children) {
    const XmlElement* num = n.element();
    if (!num || num->name != "w:num") continue;
    const auto id = exact_attr(*num, "w:numId");
    const XmlElement* abstract = num->child("w:abstractNumId");
    const auto abstract_id = abstract ? exact_attr(*abstract, "w:val") : std::nullopt;
    // A list lacking either id could not be referenced or would point to no definition, so it is
    // skipped.
    if (!id || !abstract_id) continue;
    XmlElement list = element("w:list", {{"w:ilfo", std::string(*id)}});
    list.children.emplace_back(element("w:ilst", {{"w:val", std::string(*abstract_id)}}));
    for (const XmlNode& cn : num->children)
      if (const XmlElement* c = cn.element(); c && c->name == "w:lvlOverride")
        for (XmlNode& r : convert_element(ctx, *c, none, "w:num", 3)) list.children.push_back(std::move(r));
    lists.emplace_back(std::move(list));
  }
  if (defs.empty() && lists.empty()) return std::nullopt;
  for (XmlNode& l : lists) defs.push_back(std::move(l));
  return element("w:lists", {}, std::move(defs));
}

XmlElement styles_element(Wordml2003Context& ctx) {
  XmlElement out = element("w:styles");
  if (!ctx.styles) return out;
  const XmlElement& styles = *ctx.styles;
  const XmlElement* run_defaults = path(&styles, {"w:docDefaults", "w:rPrDefault", "w:rPr"});
  const XmlElement* para_defaults = path(&styles, {"w:docDefaults", "w:pPrDefault", "w:pPr"});
  const XmlNodes no_nodes;
  const Rels none;
  for (const XmlNode& n : styles.children) {
    const XmlElement* s = n.element();
    if (!s || s->name != "w:style") continue;
    // Works on a copy, since the merge changes the style while the parsed styles stay as they were
    // read.
    XmlElement style = *s;
    const auto def = exact_attr(style, "w:default");
    // The document defaults have no element of their own in this output, so they are folded into
    // the default paragraph style. They are merged before conversion so that they go through the
    // same renaming and filtering as the style's own properties.
    if (exact_attr(style, "w:type") == "paragraph" && def && (*def == "1" || *def == "on" || *def == "true")) {
      merge_doc_defaults(style, "w:pPr", para_defaults ? para_defaults->children : no_nodes);
      merge_doc_defaults(style, "w:rPr", run_defaults ? run_defaults->children : no_nodes);
    }
    for (XmlNode& r : convert_element(ctx, style, none, "w:styles", 2)) out.children.push_back(std::move(r));
  }
  return out;
}

}  // namespace

std::expected<std::string, DocxError> write_wordml2003_package(const Package& package, const word::CoreProps& props) {
  std::string main = "word/document.xml";
  const Rels root_rels = package.relationships("");
  // The package's own relationship names the main part, but only if that part really exists;
  // otherwise the usual path set above is kept.
  if (const Relationship* r = first_of_type(root_rels, relationship_type_uri("officeDocument"));
      r && package.find_part(r->target))
    main = r->target;

  Wordml2003Context ctx;
  ctx.package = &package;
  ctx.document_relationships = package.relationships(main);
  index_notes(package, ctx.document_relationships, relationship_type_uri("footnotes"), "w:footnote", ctx.footnotes,
              ctx.footnote_relationships);
  index_notes(package, ctx.document_relationships, relationship_type_uri("endnotes"), "w:endnote", ctx.endnotes,
              ctx.endnote_relationships);
  index_notes(package, ctx.document_relationships, relationship_type_uri("comments"), "w:comment", ctx.comments,
              ctx.comment_relationships);
  if (const Relationship* r = first_of_type(ctx.document_relationships, relationship_type_uri("styles")))
    ctx.styles = parse_part(package, r->target);
  if (const Relationship* r = first_of_type(ctx.document_relationships, relationship_type_uri("numbering")))
    ctx.numbering = parse_part(package, r->target);

  XmlNodes body;
  // A main part that does not parse ends the export with its error. If the part or its w:body is
  // missing, the result is still a complete document with an empty body.
  if (auto read = package.read_xml_part(main)) {
    if (!*read) return std::unexpected(read->error());
    if (const XmlElement* b = (*read)->child("w:body"))
      body = convert_children(ctx, *b, ctx.document_relationships, "w:body", 1);
  }

  // Every prefix the conversion can emit must be declared here or the result is not well-formed to
  // a namespace-aware reader. r and mc are absent because no name with those prefixes gets
  // through.
  constexpr std::pair<std::string_view, std::string_view> kNamespaces[] = {
      {"w", "http://schemas.microsoft.com/office/word/2003/wordml"},
      {"wx", "http://schemas.microsoft.com/office/word/2003/auxHint"},
      {"o", "urn:schemas-microsoft-com:office:office"},
      {"v", "urn:schemas-microsoft-com:vml"},
      {"w10", "urn:schemas-microsoft-com:office:word"},
      {"aml", "http://schemas.microsoft.com/aml/2001/core"},
  };
  XmlAttrs root_attrs = xmlns_attributes(kNamespaces);
  // The "no" for embedded objects fits convert_element, which drops w:object.
  root_attrs.insert(root_attrs.end(), {{"w:macrosPresent", "no"},
                                       {"w:embeddedObjPresent", "no"},
                                       {"w:ocxPresent", "no"},
                                       {"xml:space", "preserve"}});
  XmlElement root = element("w:wordDocument", std::move(root_attrs));
  root.children.emplace_back(document_properties(props));
  if (ctx.styles)
    if (const XmlElement* fonts = path(&*ctx.styles, {"w:docDefaults", "w:rPrDefault", "w:rPr", "w:rFonts"})) {
      XmlAttrs attrs = convert_attributes(*fonts);
      // Theme attributes are filtered out, so a w:rFonts that names only theme fonts leaves
      // nothing, and no w:fonts is written.
      if (!attrs.empty())
        root.children.emplace_back(element("w:fonts", {}, single(element("w:defaultFonts", std::move(attrs)))));
    }
  if (ctx.numbering)
    if (auto lists = lists_element(ctx, *ctx.numbering)) root.children.emplace_back(std::move(*lists));
  // Written even without a styles part, then as an empty element. The children of the root are
  // appended in output order, although the body was converted earlier.
  root.children.emplace_back(styles_element(ctx));
  root.children.emplace_back(
      element("w:docPr", {}, {XmlNode(element("w:view", {{"w:val", "print"}})),
                              XmlNode(element("w:zoom", {{"w:percent", "100"}}))}));
  root.children.emplace_back(element("w:body", {}, single(element("wx:sect", {}, std::move(body)))));

  // The mso-application instruction is what lets Windows open the .xml file in Word instead of a
  // general XML viewer.
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n";
  root.write_to(out, 0);
  return out;
}

std::expected<std::string, DocxError> write_wordml2003_parts(std::span<const std::pair<std::string, std::string>> parts,
                                                             const word::CoreProps& props) {
  Package::PartMap map;
  // The bytes are copied, so the caller's parts need not outlive the call. If a name occurs twice,
  // the last part wins.
  for (const auto& [name, bytes] : parts) map.insert_or_assign(name, std::make_shared<const std::string>(bytes));
  return write_wordml2003_package(Package(std::move(map)), props);
}

// The writer callback supplies the package parts and its error is passed on unchanged. The
// properties in the output come from doc.core, not from the core part among those parts, so the
// removal of personal information has to be applied here too.
std::expected<std::string, DocxError> write_wordml2003(const word::Document& doc, const DocxPartsWriter& write_parts) {
  auto parts = write_parts(doc);
  if (!parts) return std::unexpected(parts.error());
  // As in the package's own core part: no creator and no last editor when
  // the document asks for personal information to be removed.
  word::CoreProps props = doc.core;
  if (doc.settings.remove_personal_info) {
    props.creator.clear();
    props.last_modified_by.clear();
  }
  return write_wordml2003_parts(*parts, props);
}

// Uses the regular docx writer as the source of parts, so this format is always derived from the
// same package a .docx export would produce. Names and data are moved over, since the written
// parts are not needed afterwards.
std::expected<std::string, DocxError> write_wordml2003(const word::Document& doc) {
  return write_wordml2003(doc, [](const word::Document& d) -> std::expected<DocxPartList, DocxError> {
    auto parts = write_docx_parts(d, DocxKind::Docx);
    if (!parts) return std::unexpected(parts.error());
    DocxPartList list;
    list.reserve(parts->size());
    for (WrittenPart& p : *parts) list.emplace_back(std::move(p.name), std::move(p.data));
    return list;
  });
}

}  // namespace tavix
