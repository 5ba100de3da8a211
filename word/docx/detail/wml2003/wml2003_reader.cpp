// The WordprocessingML 2003 conversion: a tree-to-tree rewrite of the 2003
// vocabulary into OOXML parts. Most elements keep their names (both
// namespaces carry the prefix "w"); notes, section properties with their
// headers and footers, hyperlinks, list properties, number formats,
// annotations and the grouping wrappers have rules of their own.
#include "word/docx/wml2003_reader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "common/crypto/crypto.h"
#include "common/text/ascii.h"
#include "word/docx/detail/package/picture_types.h"
#include "word/docx/detail/wml2003/number_format_codes.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_trim.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

// The conversion compares element and attribute names by these prefixes, so the tree has to be
// parsed with this mapping.
constexpr NamespaceMapping kWordMl2003Namespaces[] = {
    {"w", "http://schemas.microsoft.com/office/word/2003/wordml"},
    {"wx", "http://schemas.microsoft.com/office/word/2003/auxHint"},
    {"aml", "http://schemas.microsoft.com/aml/2001/core"},
};

// The relationships of one part being written: Ids "rId1", "rId2", ... in
// the order first needed, an equal relationship reusing its Id.
struct RelationshipSet {
  std::vector<Relationship> rels;
  std::string add(std::string_view type, std::string_view target, bool external) {
    for (const auto& r : rels) {
      if (r.rel_type == type && r.target == target && r.external == external) return r.id;
    }
    rels.push_back({"rId" + std::to_string(rels.size() + 1), std::string(type), std::string(target), external});
    return rels.back().id;
  }
  std::string to_xml() const {
    std::string out(XML_DECLARATION);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& r : rels) {
      XmlAttrs attrs{{"Id", r.id}, {"Type", r.rel_type}, {"Target", r.target}};
      // Internal is the default mode of a relationship, so just the external ones carry the
      // attribute.
      if (r.external) attrs.emplace_back("TargetMode", "External");
      write_empty_element(out, "Relationship", attrs);
    }
    out += "</Relationships>";
    return out;
  }
};

// One header or footer taken out of a section: its file name within "word/", the 2003 element name
// that later selects the content type, and the finished root element.
struct HeaderFooterPart {
  std::string file;
  std::string name;
  XmlElement element;
};

// The state of one conversion, passed by reference through the convert functions. Content that
// OOXML keeps in separate parts is collected here while the body is walked, and
// wordml2003_to_package writes it out afterwards.
struct Context {
  // One set for each part, since relationship Ids are local to a part. Index 0 is the main
  // document, 1 the footnotes, 2 the endnotes, 3 the comments, and headers and footers follow from
  // 4. The vector grows during conversion, so sets are reached by index and no reference to one is
  // held across a convert call.
  std::vector<RelationshipSet> story_relationships = std::vector<RelationshipSet>(4);
  std::vector<XmlNode> footnotes, endnotes, comments;
  std::vector<HeaderFooterPart> header_footer_parts;
  // From a picture's "w:binData" name to its target relative to "word/". It has to be complete
  // before any content is converted, as images are looked up in it on the way.
  std::unordered_map<std::string, std::string> picture_targets;
  // The finished parts by full name, such as "word/styles.xml", until they are moved into the
  // Package.
  std::map<std::string, std::string> parts;
  // Footnotes and endnotes draw their ids from this one counter, starting at 1.
  std::int64_t next_note_id = 1;
  // Notes, comments, headers and footers count together towards kMaxWordMl2003Annotations.
  std::size_t annotation_count = 0;
  std::uint64_t picture_bytes = 0;
  // Not owned, and may be null, in which case warnings are dropped.
  std::vector<std::string>* warnings = nullptr;
};

using Nodes = std::vector<XmlNode>;

// Converts one element in the part `story`. The result is a list because an element can vanish,
// turn into one element, or dissolve into several. Declared ahead because it and the helpers below
// call each other.
Nodes convert_element(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth);

// Names without a prefix, with "xml", or with a prefix from WORD_NAMESPACES survive. Elements and
// attributes of other namespaces are dropped by the callers.
bool keeps_prefix(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view prefix = name.substr(0, colon);
  if (prefix == "xml") return true;
  return std::any_of(WORD_NAMESPACES.begin(), WORD_NAMESPACES.end(),
                     [&](const NamespaceRow& row) { return row.prefix == prefix; });
}

// Expects `i` to be a valid index into `rest`, which the loop in rename_2003_name ensures.
void append_upper(std::string& out, std::string_view rest, std::size_t& i) {
  // The character after a hyphen, upper-cased (ASCII letters; other
  // characters of the 2003 names are kept as they are).
  const char c = rest[i];
  out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  ++i;
}

// The 2003 form writes hyphens where OOXML uses capitals, so "w:line-rule" becomes "w:lineRule".
// Three names differ in case or wording without a hyphen to show it and are listed first. Names
// outside "w:" are left as they are.
std::string rename_2003_name(std::string_view name) {
  if (name == "w:fareast") return "w:eastAsia";
  if (name == "w:vmerge") return "w:vMerge";
  if (name == "w:hmerge") return "w:hMerge";
  if (!name.starts_with("w:")) return std::string(name);
  std::string out = "w:";
  std::string_view local = name.substr(2);
  bool upper = false;
  for (std::size_t i = 0; i < local.size();) {
    if (local[i] == '-') {
      upper = true;
      ++i;
      continue;
    }
    if (upper) {
      append_upper(out, local, i);
      upper = false;
    } else {
      out += local[i++];
    }
  }
  return out;
}

// Applies the prefix filter and the renaming to attribute names; values pass through unchanged.
std::vector<std::pair<std::string, std::string>> convert_attributes(
    const std::vector<std::pair<std::string, std::string>>& attrs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : attrs) {
    if (keeps_prefix(name)) out.emplace_back(rename_2003_name(name), value);
  }
  return out;
}

XmlElement val_element(std::string name, std::string_view value) {
  XmlElement e;
  e.name = std::move(name);
  e.attributes.emplace_back("w:val", std::string(value));
  return e;
}

XmlElement bare(std::string name, std::vector<std::pair<std::string, std::string>> attrs = {}) {
  XmlElement e;
  e.name = std::move(name);
  e.attributes = std::move(attrs);
  return e;
}

Nodes convert_children(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth) {
  Nodes out;
  for (const auto& child : e.children) {
    if (const std::string* t = child.text()) {
      out.emplace_back(*t);
    } else if (const XmlElement* c = child.element()) {
      // The converted nodes are spliced into the parent's list, so a wrapper that dissolves leaves
      // its children in the right place. Raising the depth here is what makes the limit in
      // convert_element take effect.
      for (auto& n : convert_element(ctx, *c, story, depth + 1)) out.push_back(std::move(n));
    }
  }
  return out;
}

// Turns a numeric list code into a format name: " +4 " gives "lowerLetter" and "23" gives
// "bullet". Missing, empty, signed negative or otherwise non-numeric text gives "decimal".
std::string_view number_format(std::optional<std::string_view> value) {
  if (!value) return "decimal";
  std::string_view v = ascii::trim(*value);
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return "decimal";
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return "decimal";
    n = n * 10 + std::uint64_t(c - '0');
    // Checked after each digit, so the next multiplication by ten starts from at most 32 bits and
    // cannot overflow 64.
    if (n > 0xFFFFFFFFull) return "decimal";
  }
  return docx_detail::number_format_of_code(n);
}

// Moves an inline note into its own list and leaves a reference with the same id in its place.
// Notes with a "w:type" and notes beyond the limit disappear together with their reference, so no
// reference points to a missing note.
Nodes convert_note(Context& ctx, const XmlElement& e, std::size_t depth) {
  if (e.attr("w:type") || ctx.annotation_count >= kMaxWordMl2003Annotations) return {};
  ++ctx.annotation_count;
  // The id is taken before the content is converted, so a note nested inside gets a later one and
  // the two cannot clash.
  const std::int64_t id = ctx.next_note_id;
  if (ctx.next_note_id < INT64_MAX) ++ctx.next_note_id;
  const bool foot = e.name == "w:footnote";
  XmlElement note = bare(e.name, {{"w:id", std::to_string(id)}});
  // The content is converted under the note part's story, so its links and pictures are registered
  // with that part and not with the document.
  note.children = convert_children(ctx, e, foot ? 1 : 2, depth);
  (foot ? ctx.footnotes : ctx.endnotes).emplace_back(std::move(note));
  Nodes out;
  out.emplace_back(bare(foot ? "w:footnoteReference" : "w:endnoteReference", {{"w:id", std::to_string(id)}}));
  return out;
}

XmlElement convert_hlink(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth) {
  XmlElement out = bare("w:hyperlink");
  // The address becomes an external relationship of the part the link stands in. A link with just
  // a bookmark gets no "r:id" and keeps its anchor.
  if (auto dest = e.attr("w:dest"); dest && !dest->empty() && story < ctx.story_relationships.size()) {
    out.attributes.emplace_back("r:id",
                                ctx.story_relationships[story].add(relationship_type_uri("hyperlink"), *dest, true));
  }
  if (auto v = e.attr("w:bookmark")) out.attributes.emplace_back("w:anchor", std::string(*v));
  if (auto v = e.attr("w:screenTip")) out.attributes.emplace_back("w:tooltip", std::string(*v));
  if (auto v = e.attr("w:target")) out.attributes.emplace_back("w:tgtFrame", std::string(*v));
  out.children = convert_children(ctx, e, story, depth);
  return out;
}

// A paragraph's "w:ilfo" becomes "w:numId", matching build_numbering, which gives each "w:num" the
// ilfo of its list. Children other than these two are dropped.
XmlElement convert_list_pr(const XmlElement& e) {
  XmlElement out = bare("w:numPr");
  if (const XmlElement* l = e.child("w:ilvl"); l && l->attr("w:val")) out.children.emplace_back(val_element("w:ilvl", *l->attr("w:val")));
  if (const XmlElement* l = e.child("w:ilfo"); l && l->attr("w:val")) out.children.emplace_back(val_element("w:numId", *l->attr("w:val")));
  return out;
}

// Headers and footers are written inside the section in the 2003 form. Each becomes a separate
// part with a reference left behind, while the other children are converted in place.
XmlElement convert_sect_pr(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth) {
  XmlElement out = bare("w:sectPr", convert_attributes(e.attributes));
  Nodes refs, rest;
  for (const auto& child : e.children) {
    const XmlElement* c = child.element();
    if (!c) continue;
    if (c->name == "w:hdr" || c->name == "w:ftr") {
      if (ctx.annotation_count >= kMaxWordMl2003Annotations) continue;
      ++ctx.annotation_count;
      const auto t = c->attr("w:type");
      // Types other than "first" and "even", a missing one included, become "default".
      const std::string type = t == "first" ? "first" : t == "even" ? "even" : "default";
      const std::size_t k = ctx.header_footer_parts.size();
      // The set is added before the header's content is converted, so that a link or picture
      // inside finds story 4 + k in place.
      ctx.story_relationships.emplace_back();
      const bool header = c->name == "w:hdr";
      XmlElement part = bare(c->name, document_namespace_attrs());
      part.children = convert_children(ctx, *c, 4 + k, depth + 1);
      // Headers and footers share one running number: a header followed by a footer gives
      // "header1.xml" and "footer2.xml".
      const std::string file = std::string(header ? "header" : "footer") + std::to_string(k + 1) + ".xml";
      ctx.header_footer_parts.push_back({file, c->name, std::move(part)});
      std::string id;
      if (story < ctx.story_relationships.size()) {
        // The reference belongs to the part holding the section, so its Id comes from `story`, not
        // from the header's own set.
        id = ctx.story_relationships[story].add(relationship_type_uri(header ? "header" : "footer"), file, false);
      }
      refs.emplace_back(bare(header ? "w:headerReference" : "w:footerReference", {{"w:type", type}, {"r:id", id}}));
      continue;
    }
    for (auto& n : convert_element(ctx, *c, story, depth + 1)) rest.push_back(std::move(n));
  }
  // The schema wants the header and footer references ahead of the other section children,
  // wherever they stood in the source.
  for (auto& n : refs) out.children.push_back(std::move(n));
  for (auto& n : rest) out.children.push_back(std::move(n));
  return out;
}

// Accepts a whole number that fits 64 bits, with an optional sign. from_chars takes a minus but no
// plus, so a plus is removed first, and a minus after it is refused: "12", "+12" and "-12" pass,
// while "+-12", "12a" and the empty string do not.
bool id_text_ok(std::string_view v) {
  std::string_view digits = v;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const std::string_view unsigned_part = !v.starts_with('+') && digits.starts_with('-') ? digits.substr(1) : digits;
  if (unsigned_part.empty() || unsigned_part.front() < '0' || unsigned_part.front() > '9') return false;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// The attributes comments and tracked changes have in common. Author and date are left out when
// the source has none.
std::vector<std::pair<std::string, std::string>> revision_attributes(const std::string& id, const XmlElement& e) {
  std::vector<std::pair<std::string, std::string>> out{{"w:id", id}};
  if (auto a = e.attr("aml:author")) out.emplace_back("w:author", std::string(*a));
  if (auto d = e.attr("aml:createdate")) out.emplace_back("w:date", std::string(*d));
  return out;
}

// A node list of one element without children.
Nodes single_element(std::string name, std::vector<std::pair<std::string, std::string>> attrs) {
  Nodes out;
  out.emplace_back(bare(std::move(name), std::move(attrs)));
  return out;
}

// The 2003 form uses one element for comments, bookmarks and tracked changes, told apart by
// "w:type". A missing or unlisted type yields nothing, and the content goes with it. An id that is
// not a number is replaced by "0".
Nodes convert_annotation(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth) {
  const auto raw_id = e.attr("aml:id");
  const std::string id = raw_id && id_text_ok(*raw_id) ? std::string(*raw_id) : std::string("0");
  const auto type = e.attr("w:type");
  Nodes out;
  if (!type) return out;
  auto content = [&](std::size_t s) {
    const XmlElement* c = e.child("aml:content");
    return c ? convert_children(ctx, *c, s, depth + 1) : Nodes{};
  };
  if (*type == "Word.Comment") {
    if (ctx.annotation_count >= kMaxWordMl2003Annotations) return out;
    ++ctx.annotation_count;
    auto attrs = revision_attributes(id, e);
    if (auto i = e.attr("w:initials")) attrs.emplace_back("w:initials", std::string(*i));
    XmlElement comment = bare("w:comment", std::move(attrs));
    // Story 3 is the comments part, so relationships made by the comment's content are registered
    // there.
    comment.children = content(3);
    ctx.comments.emplace_back(std::move(comment));
    return single_element("w:commentReference", {{"w:id", id}});
  } else if (*type == "Word.Comment.Start") {
    return single_element("w:commentRangeStart", {{"w:id", id}});
  } else if (*type == "Word.Comment.End") {
    return single_element("w:commentRangeEnd", {{"w:id", id}});
  } else if (*type == "Word.Bookmark.Start") {
    return single_element("w:bookmarkStart", {{"w:id", id}, {"w:name", std::string(e.attr("w:name").value_or(""))}});
  } else if (*type == "Word.Bookmark.End") {
    return single_element("w:bookmarkEnd", {{"w:id", id}});
  } else if (*type == "Word.Insertion" || *type == "Word.Deletion") {
    XmlElement rev = bare(*type == "Word.Insertion" ? "w:ins" : "w:del", revision_attributes(id, e));
    // Inserted and deleted content stays where it is in the text, so it is converted in the
    // surrounding story.
    rev.children = content(story);
    out.emplace_back(std::move(rev));
  }
  return out;
}

Nodes convert_element(Context& ctx, const XmlElement& e, std::size_t story, std::size_t depth) {
  Nodes out;
  // Content nested deeper than the limit is dropped, which also bounds the recursion.
  if (depth > kMaxXmlDepth) return out;
  const std::string& n = e.name;
  if (n == "w:nfc") {
    out.emplace_back(val_element("w:numFmt", number_format(e.attr("w:val"))));
    return out;
  }
  // These wrappers have no counterpart in OOXML, so their children take their place.
  if (n == "wx:sect" || n == "wx:sub-section" || n == "wx:pBdrGroup") return convert_children(ctx, e, story, depth);
  // Fonts, styles and lists are built from the root by build_styles and build_numbering, and
  // pictures have been collected by collect_bin_data, so converting them here would put them into
  // the body as well. The remaining names are dropped.
  if (n == "w:fonts" || n == "w:docPr" || n == "w:lists" || n == "w:styles" || n == "w:latentStyles" ||
      n == "w:binData" || n == "w:versionOfBuiltInStyleNames") {
    return out;
  }
  if (n == "w:hlink") {
    out.emplace_back(convert_hlink(ctx, e, story, depth));
    return out;
  }
  if (n == "w:listPr") {
    out.emplace_back(convert_list_pr(e));
    return out;
  }
  if (n == "w:sectPr") {
    out.emplace_back(convert_sect_pr(ctx, e, story, depth));
    return out;
  }
  if (n == "w:footnote" || n == "w:endnote") return convert_note(ctx, e, depth);
  if (n == "aml:annotation") return convert_annotation(ctx, e, story, depth);
  if (!keeps_prefix(n)) return out;
  XmlElement converted = bare(rename_2003_name(n), convert_attributes(e.attributes));
  converted.children = convert_children(ctx, e, story, depth);
  if (converted.name == "v:imagedata") {
    if (auto src = e.attr("src")) {
      // The source names the "w:binData" entry. A name without a collected picture leaves the
      // element unchanged.
      auto it = ctx.picture_targets.find(std::string(*src));
      if (it != ctx.picture_targets.end() && story < ctx.story_relationships.size()) {
        const std::string id = ctx.story_relationships[story].add(relationship_type_uri("image"), it->second, false);
        // An older relationship id would clash with the new one, so it is removed before "r:id" is
        // added.
        remove_relationship_id(converted);
        converted.attributes.emplace_back("r:id", id);
      }
    }
  }
  if (converted.name == "w:style") {
    for (auto& [name, value] : converted.attributes) {
      if (name == "w:default" && value == "on") value = "1";
    }
  }
  if (converted.name == "w:r") {
    // A run written inside a run (as some writers of the 2003 form do)
    // becomes the run after it: a run holds no runs, and its text would
    // be lost.
    Nodes inner;
    std::vector<XmlNode> kept;
    // The children have been converted already, so deeper nesting is flat by now: for a run A
    // holding B, which holds C, B and C are both children of A here, and the result is A, B, C.
    for (auto& child : converted.children) {
      const XmlElement* c = child.element();
      if (c && c->name == "w:r") inner.push_back(std::move(child));
      else kept.push_back(std::move(child));
    }
    converted.children = std::move(kept);
    out.emplace_back(std::move(converted));
    for (auto& n : inner) out.push_back(std::move(n));
    return out;
  }
  out.emplace_back(std::move(converted));
  return out;
}

// The bytes decide first, and the name's extension is a fallback for content that matches no
// signature. The result ends up in a part name and a content type entry, so it is limited to five
// lower-case letters or digits: "chart.TIFF" gives "tiff", and anything unsuitable gives "bin".
std::string picture_extension(const std::vector<std::uint8_t>& d, std::string_view name) {
  auto starts = [&](std::initializer_list<int> sig) {
    if (d.size() < sig.size()) return false;
    std::size_t i = 0;
    for (int b : sig) {
      if (d[i++] != b) return false;
    }
    return true;
  };
  if (d.size() >= 4 && starts({0x89, 'P', 'N', 'G'})) return "png";
  if (d.size() >= 2 && starts({0xFF, 0xD8})) return "jpeg";
  if (d.size() >= 4 && starts({'G', 'I', 'F', '8'})) return "gif";
  if (d.size() >= 2 && starts({'B', 'M'})) return "bmp";
  // The " EMF" mark sits at offset 40, so at least 44 bytes are needed before it can be compared.
  if (d.size() >= 44 && d[40] == ' ' && d[41] == 'E' && d[42] == 'M' && d[43] == 'F') return "emf";
  if (d.size() >= 4 && (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({0x01, 0x00, 0x09, 0x00}))) return "wmf";
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "bin";
  std::string ext(name.substr(dot + 1));
  if (ext.empty() || ext.size() > 5) return "bin";
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "bin";
  }
  // Both extensions already have a default content type in the package, so a picture using one
  // would be declared as something else.
  if (ext == "rels" || ext == "xml") return "bin";
  return ext;
}

// Walks the whole tree and decodes each named picture into a media part. Exceeding a size limit
// fails the conversion, while bad base64 costs just that picture and a warning.
std::expected<void, DocxError> collect_bin_data(Context& ctx, const XmlElement& e, std::size_t depth) {
  if (depth > kMaxXmlDepth) return {};
  for (const auto& child : e.children) {
    const XmlElement* c = child.element();
    if (!c) continue;
    if (c->name != "w:binData") {
      auto r = collect_bin_data(ctx, *c, depth + 1);
      if (!r) return r;
      continue;
    }
    auto name = c->attr("w:name");
    if (!name) continue;
    const std::string key(*name);
    // The first picture of a name wins. Pictures beyond the count limit are skipped without an
    // error.
    if (ctx.picture_targets.contains(key) || ctx.picture_targets.size() >= kMaxWordMl2003Pictures) continue;
    std::string text;
    for (const auto& t : c->children) {
      if (const std::string* s = t.text()) {
        push_without_ascii_whitespace(text, *s);
        // The size is checked as the text grows, so an oversized picture is noticed before all of
        // it has been copied. This leaves just the inner loop; the same test after it returns the
        // error.
        if (text.size() > 357'913'943) break;
      }
    }
    if (text.size() > 357'913'943) {
      return std::unexpected(DocxError::limit_exceeded("picture " + key + " is larger than the size limit"));
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    // The decoder takes unpadded base64, which is why the trailing "=" signs were removed.
    auto bytes = base64_decode_unpadded(text);
    if (!bytes) {
      if (ctx.warnings) ctx.warnings->push_back("wordml2003: skipping picture " + key + ": invalid base64");
      continue;
    }
    // The total counts decoded bytes over all pictures, not the length of the base64 text.
    ctx.picture_bytes = std::min<std::uint64_t>(ctx.picture_bytes + bytes->size(), UINT64_MAX / 2);
    if (ctx.picture_bytes > kMaxWordMl2003PictureBytes) {
      return std::unexpected(DocxError::limit_exceeded("pictures larger than the size limit"));
    }
    // The number follows the count of pictures stored, and the entry is added right below, so each
    // file name is unique even when two pictures have the same extension.
    const std::string target = "media/image" + std::to_string(ctx.picture_targets.size() + 1) + "." + picture_extension(*bytes, key);
    ctx.parts["word/" + target] = std::string(bytes->begin(), bytes->end());
    ctx.picture_targets.emplace(key, target);
  }
  return {};
}

void write_converted_part(Context& ctx, const std::string& name, const XmlElement& e) {
  std::string out(XML_DECLARATION);
  e.write_to(out, 0);
  ctx.parts[name] = std::move(out);
}

// A part without relationships gets no ".rels" file. Call it once nothing more will be added to
// the story, since the set is turned into text here.
void write_story_relationships(Context& ctx, const std::string& file, std::size_t story) {
  if (story < ctx.story_relationships.size() && !ctx.story_relationships[story].rels.empty()) {
    ctx.parts["word/_rels/" + file + ".rels"] = ctx.story_relationships[story].to_xml();
  }
}

// The default fonts become document defaults, four elements deep, and come first as the schema
// requires. Of the children of "w:styles" just the "w:style" elements are converted. A source
// without styles still gives a valid root element.
XmlElement build_styles(Context& ctx, const XmlElement& root) {
  XmlElement styles = bare("w:styles", document_namespace_attrs());
  if (const XmlElement* fonts = root.child("w:fonts")) {
    if (const XmlElement* defaults = fonts->child("w:defaultFonts")) {
      XmlElement fontsel = bare("w:rFonts", convert_attributes(defaults->attributes));
      XmlElement rpr = bare("w:rPr");
      rpr.children.emplace_back(std::move(fontsel));
      XmlElement rpr_default = bare("w:rPrDefault");
      rpr_default.children.emplace_back(std::move(rpr));
      XmlElement doc_defaults = bare("w:docDefaults");
      doc_defaults.children.emplace_back(std::move(rpr_default));
      styles.children.emplace_back(std::move(doc_defaults));
    }
  }
  if (const XmlElement* source = root.child("w:styles")) {
    for (const auto& child : source->children) {
      const XmlElement* s = child.element();
      if (!s || s->name != "w:style") continue;
      for (auto& n : convert_element(ctx, *s, 0, 2)) styles.children.push_back(std::move(n));
    }
  }
  return styles;
}

// A "w:listDef" becomes a "w:abstractNum" and a "w:list" a "w:num" that points to it. A list with
// ilfo 3 and ilst 1 gives numId 3 with abstractNumId 1, and paragraphs with ilfo 3 find it through
// convert_list_pr. Entries lacking one of these ids are skipped.
XmlElement build_numbering(Context& ctx, const XmlElement& lists) {
  XmlElement numbering = bare("w:numbering", document_namespace_attrs());
  Nodes nums;
  for (const auto& child : lists.children) {
    const XmlElement* c = child.element();
    if (!c) continue;
    if (c->name == "w:listDef") {
      auto id = c->attr("w:listDefId");
      if (!id) continue;
      XmlElement abs = bare("w:abstractNum", {{"w:abstractNumId", std::string(*id)}});
      for (const auto& gc : c->children) {
        const XmlElement* g = gc.element();
        if (!g) continue;
        if (g->name == "w:lsid") {
          abs.children.emplace_back(val_element("w:nsid", g->attr("w:val").value_or("")));
        } else if (g->name == "w:listStyleLink") {
          abs.children.emplace_back(val_element("w:numStyleLink", g->attr("w:val").value_or("")));
        } else if (g->name == "w:plt") {
          const auto v = g->attr("w:val");
          // Values other than the two named ones, a missing one included, become "multilevel".
          abs.children.emplace_back(val_element(
              "w:multiLevelType", v == "HybridMultilevel" ? "hybridMultilevel" : v == "SingleLevel" ? "singleLevel" : "multilevel"));
        } else {
          // The levels pass through the general conversion, which is where their "w:nfc" codes
          // turn into format names.
          for (auto& n : convert_element(ctx, *g, 0, 2)) abs.children.push_back(std::move(n));
        }
      }
      numbering.children.emplace_back(std::move(abs));
    } else if (c->name == "w:list") {
      auto ilfo = c->attr("w:ilfo");
      auto ilst = c->child_val("w:ilst");
      if (!ilfo || !ilst) continue;
      XmlElement num = bare("w:num", {{"w:numId", std::string(*ilfo)}});
      num.children.emplace_back(val_element("w:abstractNumId", *ilst));
      for (const auto& gc : c->children) {
        const XmlElement* g = gc.element();
        if (!g || g->name != "w:lvlOverride") continue;
        for (auto& n : convert_element(ctx, *g, 0, 2)) num.children.push_back(std::move(n));
      }
      nums.emplace_back(std::move(num));
    }
  }
  // The schema wants all abstract definitions before the first "w:num", so these were held back
  // while the source was read.
  for (auto& n : nums) numbering.children.push_back(std::move(n));
  return numbering;
}

// Copies the known document properties under their OOXML names. Missing and blank ones are left
// out, and the others are trimmed.
std::string build_core(const XmlElement& props) {
  std::string out(XML_DECLARATION);
  write_start_tag(out, "cp:coreProperties",
                  {xmlns_attr("cp"),
                   xmlns_attr("dc"),
                   xmlns_attr("dcterms")});
  static constexpr std::pair<std::string_view, std::string_view> rows[] = {
      {"o:Title", "dc:title"},          {"o:Subject", "dc:subject"},       {"o:Author", "dc:creator"},
      {"o:Keywords", "cp:keywords"},    {"o:Description", "dc:description"}, {"o:LastAuthor", "cp:lastModifiedBy"},
      {"o:Revision", "cp:revision"},    {"o:Category", "cp:category"},     {"o:Created", "dcterms:created"},
      {"o:LastSaved", "dcterms:modified"}};
  for (auto [from, to] : rows) {
    const XmlElement* e = props.child(from);
    if (!e) continue;
    const std::string text = e->text();
    const std::string_view t = ascii::trim(text);
    if (!t.empty()) write_text_element(out, to, {}, t);
  }
  write_end_tag(out, "cp:coreProperties");
  return out;
}

}  // namespace

// Runs the conversion in an order that matters: pictures first, then the body, which fills the
// note, comment and header lists, then the parts made from those lists, and the document's
// relationships after everything has been registered. The content types come last, since they
// depend on which parts exist.
std::expected<Package, DocxError> wordml2003_to_package(std::string_view bytes, std::vector<std::string>* warnings) {
  auto tree = parse_xml_tree(bytes, kWordMl2003Namespaces);
  if (!tree) return std::unexpected(tree.error());
  const XmlElement& root = *tree;
  // Other XML formats are refused here, before anything is converted.
  if (root.name != "w:wordDocument") return std::unexpected(DocxError::not_word_document("root element is " + root.name));
  Context ctx;
  ctx.warnings = warnings;
  if (auto r = collect_bin_data(ctx, root, 0); !r) return std::unexpected(r.error());

  XmlElement body = bare("w:body");
  if (const XmlElement* source = root.child("w:body")) body.children = convert_children(ctx, *source, 0, 1);
  // Dissolved section wrappers can leave several section properties directly in the body, while
  // OOXML allows one there, as the last child. The last one is found from the end, held aside
  // while remove_section_properties works on the body, and then put back at the end.
  for (std::size_t i = body.children.size(); i-- > 0;) {
    const XmlElement* e = body.children[i].element();
    if (!e || e->name != "w:sectPr") continue;
    XmlNode last = std::move(body.children[i]);
    body.children.erase(body.children.begin() + static_cast<std::ptrdiff_t>(i));
    remove_section_properties(body);
    body.children.push_back(std::move(last));
    break;
  }
  XmlElement document = bare("w:document", document_namespace_attrs());
  document.children.emplace_back(std::move(body));

  std::vector<std::pair<std::string, std::string>> overrides;
  // The styles part is written even when the source has no styles.
  write_converted_part(ctx, "word/styles.xml", build_styles(ctx, root));
  ctx.story_relationships[0].add(relationship_type_uri("styles"), "styles.xml", false);
  // Each entry pairs a part name with the word that completes its content type further down, so
  // "styles" ends up as "wordprocessingml.styles+xml".
  overrides.emplace_back("/word/styles.xml", "styles");
  if (const XmlElement* lists = root.child("w:lists")) {
    write_converted_part(ctx, "word/numbering.xml", build_numbering(ctx, *lists));
    ctx.story_relationships[0].add(relationship_type_uri("numbering"), "numbering.xml", false);
    overrides.emplace_back("/word/numbering.xml", "numbering");
  }
  // One row for each collected list. `base` serves as file name, relationship type and content
  // type word alike, and `story` has to be the index the content was converted under.
  struct NoteRow {
    const char* root;
    const char* base;
    std::size_t story;
    Nodes* list;
  };
  const NoteRow rows[] = {{"w:footnotes", "footnotes", 1, &ctx.footnotes},
                          {"w:endnotes", "endnotes", 2, &ctx.endnotes},
                          {"w:comments", "comments", 3, &ctx.comments}};
  for (const auto& row : rows) {
    // A document without such notes gets neither the part nor a relationship to it.
    if (row.list->empty()) continue;
    const std::string file = std::string(row.base) + ".xml";
    XmlElement part = bare(row.root, document_namespace_attrs());
    part.children = std::move(*row.list);
    write_converted_part(ctx, "word/" + file, part);
    write_story_relationships(ctx, file, row.story);
    ctx.story_relationships[0].add(relationship_type_uri(row.base), file, false);
    overrides.emplace_back("/word/" + file, row.base);
  }
  for (std::size_t k = 0; k < ctx.header_footer_parts.size(); ++k) {
    const auto& hf = ctx.header_footer_parts[k];
    write_converted_part(ctx, "word/" + hf.file, hf.element);
    // Uses the same 4 + k numbering as convert_sect_pr. The document's own relationships to these
    // files were made there, so none are added here.
    write_story_relationships(ctx, hf.file, 4 + k);
    overrides.emplace_back("/word/" + hf.file, hf.name == "w:ftr" ? "footer" : "header");
  }
  write_converted_part(ctx, "word/document.xml", document);
  // Has to come after the styles, numbering, notes and comments have added themselves to story 0;
  // a relationship added later would be missing from the file.
  write_story_relationships(ctx, "document.xml", 0);

  RelationshipSet package_rels;
  package_rels.add(relationship_type_uri("officeDocument"), "word/document.xml", false);
  if (const XmlElement* props = root.child("o:DocumentProperties")) {
    ctx.parts["docProps/core.xml"] = build_core(*props);
    package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                     "docProps/core.xml", false);
  }
  ctx.parts["_rels/.rels"] = package_rels.to_xml();

  std::string types(XML_DECLARATION);
  types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  types += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
  types += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  std::vector<std::string> exts;
  for (const auto& [name, target] : ctx.picture_targets) {
    const auto dot = target.rfind('.');
    if (dot != std::string::npos) exts.push_back(target.substr(dot + 1));
  }
  // An extension may be declared once, and std::unique removes just adjacent duplicates, hence the
  // sort. It also makes the output independent of the hash map's order.
  std::sort(exts.begin(), exts.end());
  exts.erase(std::unique(exts.begin(), exts.end()), exts.end());
  for (const auto& ext : exts)
    write_empty_element(types, "Default",
                        {{"Extension", ext}, {"ContentType", std::string(docx_detail::picture_content_type(ext))}});
  types += "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  for (const auto& [part, kind] : overrides) {
    write_empty_element(types, "Override",
                        {{"PartName", part},
                         {"ContentType", "application/vnd.openxmlformats-officedocument.wordprocessingml." + kind + "+xml"}});
  }
  if (ctx.parts.contains("docProps/core.xml")) {
    types += "<Override PartName=\"/docProps/core.xml\" "
             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  }
  types += "</Types>";
  ctx.parts["[Content_Types].xml"] = std::move(types);

  Package::PartMap parts;
  // The text is moved into shared strings, so ctx.parts holds names without usable contents from
  // here on.
  for (auto& [name, data] : ctx.parts) parts.emplace(name, std::make_shared<const std::string>(std::move(data)));
  return Package(std::move(parts));
}

}  // namespace tavix
