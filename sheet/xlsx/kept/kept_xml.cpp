/*
 * Reads kept XML text event by event, copies it back with its relationship ids replaced, and picks
 * out the worksheet elements and chart-sheet entries to keep. The strict reader cuts the text into
 * byte ranges; the rewrite copies ranges that are not start or empty tags unchanged and rebuilds
 * those tags from their raw attributes, passing each reference to a callback. Listing ids runs
 * that same rewrite with a callback that only records, so both passes agree on what a reference
 * is. Damaged text gives none, not a partial result.
 */
#include "sheet/xlsx/kept/kept_xml.h"

#include <cstring>
#include <unordered_set>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "sheet/xlsx/detail/xml_tree.h"
#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// Checked before a start tag is pushed: with 255 elements open one more is accepted, with 256 the
// text is refused. An empty tag is never pushed, so it may still stand inside the innermost level.
constexpr std::size_t kMaxKeptXmlDepth = 256;

using ascii::is_xml_space;

// Empty when there is no colon. An attribute without a prefix is in no namespace, even under a
// default xmlns, so the rewrite never takes it for a reference.
std::string_view prefix_part(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

bool is_relationships_namespace(std::string_view value) {
  return value == xlsx_names::kRelationships || value == xlsx_names::kStrictRelationships;
}

// A raw attribute value written back between double quotes: a value that
// was single-quoted may hold a double quote, which must become a reference.
void append_double_quoted(std::string& out, std::string_view raw) {
  out += '"';
  for (char c : raw) {
    if (c == '"') out += "&quot;";
    else out += c;
  }
  out += '"';
}

}  // namespace

std::string_view local_part(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::optional<std::vector<RawXmlAttribute>> raw_xml_attributes(std::string_view s) {
  std::vector<RawXmlAttribute> out;
  std::size_t i = 0;
  while (true) {
    // Marks where the previous value ended. In a="1"b="2" no space is skipped after the first
    // value, so i still equals this on the second turn and the list is refused. The first
    // attribute is exempt because out is still empty.
    const std::size_t before = i;
    while (i < s.size() && is_xml_space(s[i])) ++i;
    if (i >= s.size()) return out;
    if (i == before && !out.empty()) return std::nullopt;  // no space between two attributes
    const std::size_t name_start = i;
    while (i < s.size() && !is_xml_space(s[i]) && s[i] != '=') ++i;
    const std::string_view name = s.substr(name_start, i - name_start);
    // The slash matters for a tag like <a/ b="1">: the reader hands over everything after the
    // name, the first "name" here is "/", and the tag is refused.
    if (name.empty() || name.find_first_of("\"'<>/") != std::string_view::npos) return std::nullopt;
    while (i < s.size() && is_xml_space(s[i])) ++i;
    if (i >= s.size() || s[i] != '=') return std::nullopt;
    ++i;
    while (i < s.size() && is_xml_space(s[i])) ++i;
    if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return std::nullopt;
    // Only the quote character that opened the value closes it, so the other kind may stand
    // inside.
    const std::size_t close = s.find(s[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = s.substr(i + 1, close - i - 1);
    if (value.find('<') != std::string_view::npos) return std::nullopt;
    out.push_back({name, value});
    i = close + 1;
  }
}

// Each event ends where the next one begins, so the ranges cover the text without gaps and a
// caller can copy it back by range. Names and attributes are views into the text, and open_ holds
// such views between calls, so the text must outlive the reader.
std::expected<std::optional<StrictXmlEvent>, std::string> StrictXmlReader::next() {
  using Kind = StrictXmlEvent::Kind;
  const std::string_view t = text_;
  // A successful but empty result means the end of the text; an unexpected one means damage, here
  // an element left open.
  if (pos_ >= t.size()) {
    if (!open_.empty()) return std::unexpected("element " + std::string(open_.back()) + " is not closed");
    return std::optional<StrictXmlEvent>{};
  }
  StrictXmlEvent e;
  e.begin = pos_;
  if (t[pos_] != '<') {
    const std::size_t lt = t.find('<', pos_);
    pos_ = lt == std::string_view::npos ? t.size() : lt;
    e.kind = Kind::Text;
    e.end = pos_;
    return e;
  }
  const std::string_view rest = t.substr(pos_);
  auto until = [&](std::string_view close, std::string_view what) -> std::expected<std::optional<StrictXmlEvent>, std::string> {
    const std::size_t at = t.find(close, pos_ + 2);
    if (at == std::string_view::npos) return std::unexpected(std::string(what) + " is not closed");
    pos_ = at + close.size();
    e.kind = Kind::Other;
    e.end = pos_;
    return e;
  };
  // The comment and CDATA tests must come before the general "<!" test, whose prefix they share.
  // Taken as a declaration, <!-- a > b --> would end at its first ">".
  if (rest.starts_with("<!--")) return until("-->", "a comment");
  if (rest.starts_with("<![CDATA[")) return until("]]>", "a CDATA section");
  if (rest.starts_with("<?")) return until("?>", "a processing instruction");
  if (rest.starts_with("<!")) {
    // A document type declaration, its internal subset skipped whole.
    int brackets = 0;
    // In <!DOCTYPE a [<!ENTITY b "c">]> the first ">" is met with brackets at 1 and passed over;
    // the last one is met at 0 and ends the event.
    for (std::size_t i = pos_ + 2; i < t.size(); ++i) {
      if (t[i] == '[') ++brackets;
      else if (t[i] == ']') --brackets;
      else if (t[i] == '>' && brackets <= 0) {
        pos_ = i + 1;
        e.kind = Kind::Other;
        e.end = pos_;
        return e;
      }
    }
    return std::unexpected("a declaration is not closed");
  }
  if (rest.starts_with("</")) {
    const std::size_t gt = t.find('>', pos_);
    if (gt == std::string_view::npos) return std::unexpected("an end tag is not closed");
    std::string_view name = t.substr(pos_ + 2, gt - pos_ - 2);
    while (!name.empty() && is_xml_space(name.back())) name.remove_suffix(1);
    // Qualified names are compared as written, prefix included. The empty check comes first
    // because back() needs an open element.
    if (open_.empty() || open_.back() != name) return std::unexpected("end tag " + std::string(name) + " does not match");
    open_.pop_back();
    pos_ = gt + 1;
    e.kind = Kind::End;
    e.name = name;
    e.end = pos_;
    return e;
  }
  std::size_t i = pos_ + 1;
  while (i < t.size() && !is_xml_space(t[i]) && t[i] != '/' && t[i] != '>') ++i;
  const std::string_view name = t.substr(pos_ + 1, i - pos_ - 1);
  if (name.empty() || name.find_first_of("<\"'=") != std::string_view::npos) return std::unexpected("a tag has no name");
  const std::size_t attrs_start = i;
  while (true) {
    if (i >= t.size()) return std::unexpected("tag " + std::string(name) + " is not closed");
    const char c = t[i];
    // Quoted values are jumped over whole, so the ">" in <a b="x>y"> does not end the tag.
    if (c == '"' || c == '\'') {
      const std::size_t close = t.find(c, i + 1);
      if (close == std::string_view::npos) return std::unexpected("an attribute value is not closed");
      i = close + 1;
      continue;
    }
    if (c == '<') return std::unexpected("tag " + std::string(name) + " is not closed");
    if (c == '>') break;
    ++i;
  }
  // In <a/> the name stops at the slash, so attrs_start is the slash and i is one past it; the
  // slash is then cut from attrs, leaving it empty. In <a> i equals attrs_start and the tag is a
  // start tag.
  const bool empty = i > attrs_start && t[i - 1] == '/';
  e.name = name;
  e.attrs = t.substr(attrs_start, (empty ? i - 1 : i) - attrs_start);
  if (!raw_xml_attributes(e.attrs)) return std::unexpected("tag " + std::string(name) + " has a damaged attribute");
  pos_ = i + 1;
  e.end = pos_;
  if (empty) {
    e.kind = Kind::Empty;
  } else {
    e.kind = Kind::Start;
    if (open_.size() >= kMaxKeptXmlDepth) return std::unexpected(std::string("XML nested too deeply"));
    open_.push_back(name);
  }
  return e;
}

// A prefix counts only if its declaration stands in this text, in the same tag or an earlier one.
// That is why keep_sheet_element copies the worksheet root's declarations into the element.
std::optional<std::string> rewrite_relationship_ids(std::string_view text, const RelationshipIdCallback& callback) {
  using Kind = StrictXmlEvent::Kind;
  std::unordered_set<std::string> prefixes;
  std::string out;
  out.reserve(text.size() + 16);
  StrictXmlReader reader(text);
  while (true) {
    auto event = reader.next();
    if (!event) return std::nullopt;
    if (!*event) break;
    const StrictXmlEvent& e = **event;
    if (e.kind != Kind::Start && e.kind != Kind::Empty) {
      out.append(text.substr(e.begin, e.end - e.begin));
      continue;
    }
    const auto attributes = raw_xml_attributes(e.attrs);
    if (!attributes) return std::nullopt;
    // A separate pass before any output, because a declaration may follow its use in the same tag,
    // as in <a r:id="rId1" xmlns:r="...">. The size test skips a bare "xmlns:" with no prefix
    // after it.
    for (const RawXmlAttribute& a : *attributes)
      if (a.name.size() > 6 && a.name.starts_with("xmlns:") && is_relationships_namespace(a.value))
        prefixes.emplace(a.name.substr(6));
    out += '<';
    out += e.name;
    // Rebuilding evens out the spacing and quotes: <a  b = 'c' /> becomes <a b="c"/>.
    for (const RawXmlAttribute& a : *attributes) {
      out += ' ';
      out += a.name;
      out += '=';
      const std::string_view prefix = prefix_part(a.name);
      // Values copied here stay raw, so their character references survive without a second
      // escaping. What is left is any attribute with a bound prefix, whatever its local name.
      if (a.name.starts_with("xmlns") || prefix.empty() || !prefixes.contains(std::string(prefix))) {
        append_double_quoted(out, a.value);
        continue;
      }
      if (!utf8::is_well_formed(a.value)) return std::nullopt;
      // The callback sees the value as written, references undecoded, while its answer is plain
      // text and gets escaped. One refused id drops the whole text, so no old id is left pointing
      // at the wrong part.
      const std::optional<std::string> id = callback(a.value);
      if (!id) return std::nullopt;
      out += '"';
      append_escaped_xml_attr(out, *id);
      out += '"';
    }
    out += e.kind == Kind::Empty ? "/>" : ">";
  }
  // The copied ranges and raw values were not checked one by one; this covers them all at once.
  if (!utf8::is_well_formed(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> relationship_ids_in(std::string_view text) {
  std::vector<std::string> ids;
  if (!rewrite_relationship_ids(text, [&](std::string_view id) { return record_name(ids, id); })) return std::nullopt;
  return ids;
}

// Cut out of its worksheet, an element loses the root's declarations, and the rewrite would then
// copy its old ids unchanged. They go right after the tag name: <picture r:id="rId3"/> becomes
// <picture xmlns:r="..." r:id="rId3"/>.
void keep_sheet_element(std::vector<KeptElement>& elements, std::string_view text, std::string_view name,
                        std::span<const std::pair<std::string, std::string>> declarations) {
  std::string made;
  std::size_t name_end = std::string_view::npos;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (is_xml_space(text[i]) || text[i] == '/' || text[i] == '>') {
      name_end = i;
      break;
    }
  }
  if (name_end == std::string_view::npos) {
    made = std::string(text);
  } else {
    const std::string_view start_tag = text.substr(0, text.find('>'));
    std::string extra;
    for (const auto& [prefix, ns] : declarations) {
      // The element's own declaration wins, since the same attribute twice would not be
      // well-formed. The "=" in the search keeps xmlns:r2 from passing for xmlns:r.
      if (start_tag.find("xmlns:" + prefix + "=") != std::string_view::npos) continue;
      extra += " xmlns:";
      extra += prefix;
      extra += "=\"";
      extra += ns;
      extra += '"';
    }
    made.reserve(text.size() + extra.size());
    made.append(text.substr(0, name_end));
    made += extra;
    made.append(text.substr(name_end));
  }
  std::string kind(name);
  // Only the kind comes from inside the wrapper; the text stored is the whole wrapper. One that
  // cannot be parsed, or whose Choice is missing or empty, is not kept.
  if (name == "AlternateContent") {
    auto tree = parse_sheet_xml_tree(made);
    if (!tree) return;
    const SheetXmlElement* choice = tree->child("Choice");
    if (!choice || choice->children.empty()) return;
    kind = choice->children.front().name;
  }
  if (kind != "oleObjects" && kind != "controls" && kind != "picture") return;
  for (const KeptElement& e : elements)
    if (e.name == kind) return;
  elements.push_back(KeptElement{std::move(kind), std::move(made)});
}

// For the entries worksheet, chart, worksheet, chart with flags true, false, true, false, the
// result pairs 1 with the second entry and 2 with the fourth. The pointers lead into
// `workbook_children`, which must outlive the result.
std::vector<std::pair<uint64_t, const SheetXmlElement*>> find_chart_sheets(
    const std::vector<SheetXmlElement>& workbook_children, std::span<const PackageRelationship> relationships,
    const std::vector<bool>& worksheet_flags) {
  std::vector<std::pair<uint64_t, const SheetXmlElement*>> out;
  const SheetXmlElement* sheets = nullptr;
  for (const SheetXmlElement& c : workbook_children) {
    if (c.name == "sheets") {
      sheets = &c;
      break;
    }
  }
  if (!sheets) return out;
  static constexpr std::string_view kChartSheet[] = {"chartsheet"};
  std::size_t i = 0;
  uint64_t worksheets = 0;
  for (const SheetXmlElement& s : sheets->children) {
    if (s.name != "sheet") continue;
    // Flags are matched by position among the `sheet` entries, so i must advance for each of them,
    // skipped or not. An entry beyond the end of the flags counts as not read.
    const bool flagged = i < worksheet_flags.size() && worksheet_flags[i];
    ++i;
    if (flagged) {
      ++worksheets;
      continue;
    }
    const auto id = s.attr_text("id");
    if (!id) continue;
    for (const PackageRelationship& r : relationships) {
      // The first relationship with the id settles the matter, even when its kind is another.
      if (r.id != *id) continue;
      if (relationship_kind_in(r, kChartSheet)) out.emplace_back(worksheets, &s);
      break;
    }
  }
  return out;
}

std::optional<std::string> element_relationship_id(std::string_view start_tag) {
  // The id as the tree reader gives an attribute: references decoded, so
  // that it matches the relationship's Id as the relationships part reads.
  std::optional<std::string> id = find_prefixed_id_attr(start_tag);
  if (!id || !utf8::is_well_formed(*id)) return std::nullopt;
  return id;
}

}  // namespace tavix
