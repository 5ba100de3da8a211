/*
 * Puts kept parts back into a newly written package under free names and corrects what refers to
 * them. Parts are named and written first; the name map lets the owner's relationships be added
 * again, and the new ids then go into the kept XML text. A sheet starts with
 * new_sheet_kept_writer, whose result the page setup, VML and element functions read. The workbook
 * goes through write_workbook_kept_items, which also drops chart sheets that no longer fit. All
 * names come from the package's one registry, where root relationships also wait until
 * add_kept_root_relationships.
 */
#include "sheet/xlsx/kept/kept_writer.h"

#include <array>
#include <charconv>
#include <deque>
#include <unordered_map>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/kept/kept_xml.h"
#include "sheet/xlsx/kept/vml_shapes.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"
#include "common/text/decimal.h"

namespace tavix {
namespace {

// Places of the package where kept parts usually live; a part there keeps
// its own name when it is free.
constexpr std::array<std::string_view, 12> kKnownKeptLocations{
    "customxml/",         "customui/",          "docprops/custom.xml", "xl/ctrlprops/",
    "xl/xmlmaps.xml",     "xl/querytables/",    "xl/externallinks/",   "xl/connections.xml",
    "xl/embeddings/",     "xl/activex/",        "xl/webextensions/",   "xl/printersettings/"};

// A name that other programs extract and show as it is meant: UTF-8, every
// segment non-empty, not "." or ".." or "_rels", without ":", "\" or
// control characters. A hostile package's name is never reused otherwise.
bool harmless_part_name(std::string_view name) {
  if (name.empty() || !utf8::is_well_formed(name)) return false;
  std::size_t segment_start = 0;
  // Running up to and including the size checks the last segment too. A leading, trailing or
  // doubled "/" leaves an empty segment and fails the name.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      const std::string_view segment = name.substr(segment_start, i - segment_start);
      // A "_rels" folder is where relationships parts live: a kept part
      // there could take the name of one and break the package.
      if (segment.empty() || segment == "." || segment == ".." || equals_ascii_caseless(segment, "_rels"))
        return false;
      segment_start = i + 1;
    }
  }
  // Works on code points, not bytes, because the bytes 0x80 to 0x9F also occur inside ordinary
  // multi-byte characters. The UTF-8 check above has to come first, as decoding relies on it.
  for (std::size_t i = 0; i < name.size();) {
    const utf8::Decoded d = utf8::decode(name, i);
    const char32_t c = d.code;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == ':' || c == '\\' || c == 0xFFFE || c == 0xFFFF)
      return false;
    i += d.length;
  }
  return true;
}

// An extension safe to write after a generated stem.
std::string plain_extension(std::string_view extension) {
  // The size includes the dot, so 1 to 15 letters or digits are accepted; no extension or a lone
  // "." becomes ".bin".
  if (extension.size() < 2 || extension.size() > 16) return ".bin";
  for (char c : extension.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return ".bin";
  return std::string(extension);
}

std::string rewritten(std::string_view text, const RelationshipIdMap& ids, bool& ok) {
  auto out = rewrite_relationship_ids(text, [&](std::string_view id) { return mapped_name(ids, id); });
  // On failure the text is empty and ok is false; callers then leave the whole element out instead
  // of writing ids that lead nowhere.
  ok = out.has_value();
  return out ? std::move(*out) : std::string();
}

}  // namespace

// Picks a name and reserves it in the registry. With the counter at 0, "xl/media/image1.png" is in
// no known location and becomes "xl/media/kept1.png"; "xl/embeddings/a.bin" keeps its name when
// free, else becomes "xl/embeddings/a_1.bin"; "a:b.xml" is not harmless and becomes
// "xl/kept1.xml".
std::string unique_kept_part_name(KeptNameRegistry& registry, std::string_view old_name) {
  const std::string lower = ascii_lower(old_name);
  const bool harmless = harmless_part_name(old_name);
  std::string_view name = old_name;
  while (name.starts_with('/')) name.remove_prefix(1);
  const std::size_t slash = name.rfind('/');
  std::string folder(slash == std::string_view::npos ? std::string_view() : name.substr(0, slash));
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
  std::string extension(dot == std::string_view::npos ? std::string_view() : file.substr(dot));

  std::string prefix = "kept";
  if (harmless) {
    bool known = false;
    for (std::string_view location : kKnownKeptLocations) known = known || lower.starts_with(location);
    if (known) {
      // The insert both tests and reserves the name. It uses the lower-cased form because part
      // names that differ only in ASCII case count as the same name in a package.
      if (registry.used_names.insert(lower).second) return std::string(old_name);
      prefix = std::string(stem) + "_";
    }
  } else {
    folder = "xl";
    extension = plain_extension(extension);
  }
  while (true) {
    // The counter is shared by all prefixes and goes on from its last value, so a taken candidate
    // leads to the next number. Once it stops rising at its maximum, the test below ends the loop.
    if (registry.counter != UINT32_MAX) ++registry.counter;
    std::string candidate = prefix + ascii::decimal_text(registry.counter) + extension;
    if (!folder.empty()) candidate = folder + "/" + candidate;
    if (registry.used_names.insert(ascii_lower(candidate)).second || registry.counter == UINT32_MAX) return candidate;
  }
}

void write_kept_part_relationships(const KeptNameMap& names, std::span<const PackageRelationship> relationships,
                                   std::string_view new_name, XlsxPackage& package) {
  if (relationships.empty()) return;
  package.add_part(relationships_part_name(new_name), std::nullopt, write_kept_relationships_part(relationships, names));
}

// Works in two passes because parts may refer to later ones or to each other: every new name has
// to be known before the first relationships part is written, or its targets would be missing from
// the map.
KeptNameMap write_kept_parts(XlsxPackage& package, std::span<const KeptPart> parts) {
  KeptNameMap names;
  for (const KeptPart& part : parts) {
    std::string normal = normalize_part_name(part.name);
    // The contains test comes before the call because unique_kept_part_name reserves a name and
    // may raise the counter even if emplace then added nothing.
    if (!names.contains(normal)) names.emplace(std::move(normal), unique_kept_part_name(package.kept_names, part.name));
  }
  std::unordered_set<std::string> written;
  for (const KeptPart& part : parts) {
    const std::string& new_name = names.at(normalize_part_name(part.name));
    // Of several parts with the same normalised name only the first is written, the one whose name
    // was used for the new name.
    if (!written.insert(new_name).second) continue;
    package.add_part(new_name, part.content_type, part.data ? *part.data : std::string());
    write_kept_part_relationships(names, part.relationships, new_name, package);
  }
  return names;
}

// Walks the internal relationships breadth first from the target, which is itself in the result.
// Names are normalised, so callers must normalise before looking one up.
std::unordered_set<std::string> reachable_kept_parts(std::span<const KeptPart> parts,
                                                     const PackageRelationship& relationship) {
  std::unordered_map<std::string, const KeptPart*> index;
  for (const KeptPart& part : parts) index.emplace(normalize_part_name(part.name), &part);
  std::unordered_set<std::string> reached;
  std::deque<std::string> queue{normalize_part_name(relationship.target)};
  while (!queue.empty()) {
    std::string name = std::move(queue.front());
    queue.pop_front();
    // A name already reached is not followed again, which ends the walk when parts refer to each
    // other in a circle.
    if (!reached.insert(name).second) continue;
    const auto it = index.find(name);
    // The name stays in the result even though no kept part has it.
    if (it == index.end()) continue;
    for (const PackageRelationship& r : it->second->relationships)
      if (!r.external) queue.push_back(normalize_part_name(r.target));
  }
  return reached;
}

SheetKeptWriter new_sheet_kept_writer(const Sheet& sheet, RelationshipList& relationships, XlsxPackage& package) {
  SheetKeptWriter writer;
  if (!sheet.kept_parts) return writer;
  writer.kept = sheet.kept_parts;
  // The order matters: the parts must be written to give the name map, and the relationships need
  // that map to find their new targets. Without kept parts the writer stays empty, and the
  // functions that take it test for that.
  writer.part_names = write_kept_parts(package, writer.kept->parts);
  writer.relationship_ids = readd_kept_relationships(relationships, writer.kept->relationships, writer.part_names);
  return writer;
}

std::optional<std::string> kept_page_setup_relationship_id(const SheetKeptWriter& writer) {
  if (!writer.kept) return std::nullopt;
  for (const KeptElement& e : writer.kept->elements) {
    if (e.name != "pageSetup") continue;
    if (writer.relationship_ids.empty()) return std::nullopt;
    // For pageSetup the element's text is the bare old relationship id, not XML, so it is looked
    // up directly. Only the first pageSetup element counts.
    return mapped_name(writer.relationship_ids, e.text);
  }
  return std::nullopt;
}

// Writes the kept drawing as a part of its own and links it from the sheet. merge_note_shapes
// instead combines the kept text with a generated drawing, so using both for one sheet would put
// the kept shapes in twice.
std::optional<std::string> write_kept_vml_drawing(const SheetKeptWriter& writer, RelationshipList& relationships,
                                                  XlsxPackage& package) {
  if (!writer.kept || !writer.kept->vml_drawing) return std::nullopt;
  const KeptPart& drawing = *writer.kept->vml_drawing;
  const std::string name = unique_kept_part_name(package.kept_names, drawing.name);
  package.add_part(name, xlsx_names::kVmlDrawingType, drawing.data ? *drawing.data : std::string());
  write_kept_part_relationships(writer.part_names, drawing.relationships, name, package);
  return add_relationship(relationships, "vmlDrawing", "/" + name);
}

std::string merge_note_shapes(const SheetKeptWriter& writer, std::string_view generated, std::string_view part_name,
                              XlsxPackage& package) {
  if (!writer.kept || !writer.kept->vml_drawing) return std::string(generated);
  const KeptPart& drawing = *writer.kept->vml_drawing;
  // The kept shapes end up in the generated drawing, so their relationships, with old ids, are
  // written for that part's name and not for the drawing's old one.
  write_kept_part_relationships(writer.part_names, drawing.relationships, part_name, package);
  // Kept only when valid UTF-8, so the bytes are the text.
  const std::string_view kept_text = drawing.data ? std::string_view(*drawing.data) : std::string_view();
  return merge_note_shape_text(kept_text, generated);
}

std::string kept_sheet_elements_text(const SheetKeptWriter& writer) {
  std::string out;
  if (!writer.kept) return out;
  // The worksheet schema fixes this order of elements, so the outer loop goes by name and not by
  // the order in which the elements were kept.
  for (std::string_view group : {"picture", "oleObjects", "controls"}) {
    for (const KeptElement& e : writer.kept->elements) {
      if (e.name != group) continue;
      bool ok = false;
      std::string text = rewritten(e.text, writer.relationship_ids, ok);
      if (ok) out += text;
    }
  }
  return out;
}

// --- the workbook

void collect_formula_texts(const SheetXmlElement& element, std::vector<std::string>& texts) {
  // Depth first without recursion: parsed trees are at most 256 deep, but
  // an explicit stack costs nothing here.
  std::vector<const SheetXmlElement*> stack{&element};
  while (!stack.empty()) {
    const SheetXmlElement* e = stack.back();
    stack.pop_back();
    if (e->name == "f") {
      const std::string_view text = trim_unicode(e->text);
      if (!text.empty()) texts.emplace_back(text);
    }
    // Pushing the children in reverse makes the stack pop them in document order, so the formulas
    // come out as they stand in the part.
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Collects the sheet names that stand before a "!" without parsing the formula fully.
// "(Sheet1!$A$1,'Q1 ''24'!B2)" gives Sheet1 and Q1 '24. Names that start with "[" refer to another
// workbook and are left out, since they say nothing about this one's sheets. Repeated names are
// returned repeatedly.
std::vector<std::string> formula_sheet_names(std::string_view f) {
  std::vector<std::string> names;
  std::size_t i = 0;
  const auto delimiter = [](char c) { return c == ' ' || c == '!' || c == '\'' || c == '(' || c == ')' || c == ','; };
  while (i < f.size()) {
    if (f[i] == '\'') {
      std::string name;
      std::size_t j = i + 1;
      bool closed = false;
      while (j < f.size()) {
        if (f[j] == '\'') {
          // A doubled quote inside a quoted name stands for one quote and does not close it.
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            name += '\'';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        name += f[j++];
      }
      // Without a closing quote the rest cannot be split into names, so the scan ends with those
      // found so far.
      if (!closed) break;
      if (j + 1 < f.size() && f[j + 1] == '!' && !name.empty() && name.front() != '[') {
        names.push_back(std::move(name));
        i = j + 2;
      } else {
        i = j + 1;
      }
      continue;
    }
    std::size_t j = i;
    while (j < f.size() && !delimiter(f[j])) ++j;
    // The text ran out without a delimiter, so no "!" follows and the last word is a cell
    // reference or the like.
    if (j >= f.size()) break;
    const std::string_view name = f.substr(i, j - i);
    if (f[j] == '!') {
      if (!name.empty() && name.front() != '[') names.emplace_back(name);
      i = j + 1;
    } else {
      // After a word, i stops on the delimiter so that a quote there opens a quoted name in the
      // next round. With an empty word i is already on the delimiter and must step over it, or the
      // loop would never advance.
      i = name.empty() ? j + 1 : j;
    }
  }
  return names;
}

bool keep_chart_sheet(const Workbook& workbook, const KeptParts& kept, const KeptChartSheet& chart_sheet) {
  // A sheet of the workbook already has this name, and sheet names must be unique.
  if (!matches_no_sheet(workbook, chart_sheet.name)) return false;
  const PackageRelationship* relationship = nullptr;
  for (const PackageRelationship& r : kept.relationships) {
    if (r.id == chart_sheet.relationship_id) {
      relationship = &r;
      break;
    }
  }
  if (!relationship) return false;
  const std::unordered_set<std::string> reached = reachable_kept_parts(kept.parts, *relationship);
  std::vector<std::string> formulas;
  for (const KeptPart& part : kept.parts) {
    if (!reached.contains(normalize_part_name(part.name))) continue;
    // Only chart content is searched for references; a part that has no data or does not parse
    // adds no formulas and so does not cause the chart sheet to be dropped.
    if (part.content_type.find("chart") == std::string::npos || !part.data) continue;
    auto tree = parse_sheet_xml_tree(*part.data);
    if (tree) collect_formula_texts(*tree, formulas);
  }
  for (const std::string& formula : formulas)
    for (const std::string& name : formula_sheet_names(formula))
      if (matches_no_sheet(workbook, name)) return false;
  return true;
}

WorkbookKeptItems write_workbook_kept_items(const Workbook& workbook, RelationshipList& relationships,
                                            XlsxPackage& package) {
  WorkbookKeptItems items;
  if (!workbook.kept_parts) return items;
  const KeptParts& kept = *workbook.kept_parts;

  std::vector<const KeptChartSheet*> written;
  std::unordered_set<std::string> dropped_ids;
  // First gathers what the dropped chart sheets reach, then loses what the remaining relationships
  // reach too. If a dropped sheet reaches parts A, B and C and a remaining relationship reaches C,
  // only A and B are left out of the package.
  std::unordered_set<std::string> exclusive;
  for (const KeptChartSheet& cs : kept.chart_sheets) {
    if (keep_chart_sheet(workbook, kept, cs)) {
      written.push_back(&cs);
      continue;
    }
    dropped_ids.insert(cs.relationship_id);
    for (const PackageRelationship& r : kept.relationships) {
      if (r.id != cs.relationship_id) continue;
      exclusive.merge(reachable_kept_parts(kept.parts, r));
      break;
    }
  }
  if (!exclusive.empty()) {
    for (const PackageRelationship& r : kept.relationships) {
      // Relationships of dropped chart sheets must not count here, or they would rescue their own
      // parts.
      if (dropped_ids.contains(r.id)) continue;
      for (const std::string& name : reachable_kept_parts(kept.parts, r)) exclusive.erase(name);
    }
  }
  std::vector<KeptPart> parts;
  parts.reserve(kept.parts.size());
  for (const KeptPart& part : kept.parts)
    if (!exclusive.contains(normalize_part_name(part.name))) parts.push_back(part);
  const KeptNameMap names = write_kept_parts(package, parts);

  std::vector<PackageRelationship> readded;
  for (const PackageRelationship& r : kept.relationships)
    if (!dropped_ids.contains(r.id)) readded.push_back(r);
  const RelationshipIdMap ids = readd_kept_relationships(relationships, readded, names);

  // Targets are mapped now, while the name map exists; the queue then holds finished targets. A
  // relationship whose part was not written is not queued.
  for (const PackageRelationship& r : kept.root_relationships)
    if (const std::optional<std::string> target = map_kept_target(r, names))
      package.kept_names.queued_root_relationships.emplace_back(r.rel_type, *target, r.external);

  for (const KeptElement& e : kept.elements) {
    if (e.name != "externalReferences") continue;
    bool ok = false;
    std::string text = rewritten(e.text, ids, ok);
    if (ok) items.external_references += text;
  }
  for (const KeptChartSheet* cs : written) {
    const auto it = ids.find(cs->relationship_id);
    // Without a new id the entry would refer to no relationship, so the chart sheet is left out of
    // the list.
    if (it == ids.end()) continue;
    KeptChartSheet out = *cs;
    out.relationship_id = it->second;
    items.chart_sheets.push_back(std::move(out));
  }
  return items;
}

// Joins the texts exactly as kept, with no relationship ids rewritten. Elements that hold ids,
// such as externalReferences, have to come from write_workbook_kept_items.
std::string kept_workbook_element_text(const Workbook& workbook, std::string_view name) {
  std::string out;
  if (!workbook.kept_parts) return out;
  for (const KeptElement& e : workbook.kept_parts->elements)
    if (e.name == name) out += e.text;
  return out;
}

void add_kept_root_relationships(RelationshipList& root_relationships, KeptNameRegistry& registry) {
  for (const auto& [type, target, external] : registry.queued_root_relationships)
    add_kept_relationship(root_relationships, type, target, external);
  // Clearing makes a second call add nothing. The call has to come after the writers have queued
  // their relationships, since later ones would miss this list.
  registry.queued_root_relationships.clear();
}

// Meant to be called with a rising index between the ordinary sheets and once more with final set.
// For positions 0, 2 and 7 and three sheets, the calls with 0, 1 and 2 write the first two
// entries, and the final call with 3 writes the last, whose position lies beyond the sheets.
std::string write_kept_chart_sheet_entries(std::span<const KeptChartSheet> chart_sheets, uint64_t index, bool final,
                                           uint32_t& next_sheet_id) {
  std::string out;
  for (const KeptChartSheet& cs : chart_sheets) {
    if (final ? cs.position < index : cs.position != index) continue;
    out += "<sheet name=\"";
    // The first 31 characters.
    std::size_t cut = 0, count = 0;
    // Continuation bytes are passed without counting, and the loop stops at the first byte of the
    // 32nd character, so the cut never splits one. A name of 40 two-byte characters is cut at 62
    // bytes.
    for (; cut < cs.name.size(); ++cut) {
      if ((static_cast<unsigned char>(cs.name[cut]) & 0xC0) == 0x80) continue;
      if (count == 31) break;
      ++count;
    }
    append_escaped_xml_attr(out, std::string_view(cs.name).substr(0, cut));
    out += "\" sheetId=\"";
    out += ascii::decimal_text(next_sheet_id);
    // The counter belongs to the caller and carries on across calls, so entries written at
    // different positions get different ids until it reaches its maximum.
    if (next_sheet_id != UINT32_MAX) ++next_sheet_id;
    out += '"';
    if (cs.state == 1) out += " state=\"hidden\"";
    else if (cs.state != 0) out += " state=\"veryHidden\"";
    out += " r:id=\"";
    append_escaped_xml_attr(out, cs.relationship_id);
    out += "\"/>";
  }
  return out;
}

}  // namespace tavix
