// Parts the model does not represent, kept whole for the writer: one part,
// a part with everything it reaches, and the roots the main flow keeps
// (custom XML data and relationships of types the reader does not model).
#include <algorithm>
#include <array>

#include "word/docx/detail/read/docx_read_context.h"
#include "word/docx/detail/wml/kept_xml.h"
#include "common/text/ascii.h"

namespace tavix::docx_read {

namespace {

// Copies parts that the document model has no place for into the passthrough map as raw bytes, and
// records their content types and relationships for the writer. keep_part takes one part and
// keep_part_tree follows internal relationships from it. keep_embedded starts from the
// relationship ids of one element, keep_unmodelled_parts from the package and the main part. They
// share ctx.kept_parts, which also serves as the visited set. The manifest text is made from that
// map at the end of keep_unmodelled_parts, so a part kept after that call would be absent from it.
bool has_breaks(std::string_view s) { return s.find_first_of("\t\n\r") != std::string_view::npos; }

std::string_view last_segment(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

constexpr std::array<std::string_view, 36> kModelledTypes = {
    "officeDocument", "core-properties", "extended-properties", "custom-properties", "styles", "numbering",
    "settings", "theme", "fontTable", "footnotes", "endnotes", "comments", "commentsExtended", "commentsIds",
    "commentsExtensible", "customXml", "vbaProject", "header", "footer", "image", "hyperlink", "oleObject",
    "package", "chart", "chartEx", "diagramData", "diagramDrawing", "diagramLayout", "diagramQuickStyle",
    "diagramColors", "video", "audio", "media", "control", "subDocument", "ink"};

bool modelled(std::string_view type) {
  return std::find(kModelledTypes.begin(), kModelledTypes.end(), last_segment(type)) != kModelledTypes.end();
}

// Package-level targets may come with the root's "/"; part names are kept
// without it.
std::string_view part_name(std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  return name;
}

word::MediaBytes bytes_of(std::string_view text) {
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

const ContentTypes& content_types(DocxReadContext& ctx) {
  // Read at first use and then held in the context, where the ink reader looks into the same
  // field.
  if (!ctx.content_types) ctx.content_types = read_content_types(ctx.package);
  return *ctx.content_types;
}

}  // namespace

bool keep_part(DocxReadContext& ctx, std::string_view name) {
  name = part_name(name);
  const std::string lower = ascii::lowered(name);
  // Names are compared in lower case, so "/Word/Document.xml" is refused when the main part is
  // "word/document.xml". Names with tabs or line breaks are refused because they would break the
  // tab-separated root lists below.
  if (name.empty() || has_breaks(name) || lower.ends_with(".rels") || lower == "[content_types].xml" ||
      lower == ascii::lowered(part_name(ctx.main_part))) {
    ctx.warn("docx: not carrying part " + std::string(name) + " for an embedded object");
    return false;
  }
  if (ctx.kept_parts.size() >= kMaxKeptParts) {
    ctx.warn("docx: more than 4096 parts for embedded objects; the rest are dropped");
    return false;
  }
  PartBytes bytes = ctx.package.find_part(name);
  if (!bytes) {
    ctx.warn("docx: part " + std::string(name) + " of an embedded object is missing");
    return false;
  }
  std::string type(content_types(ctx).lookup(name).value_or(""));
  if (type.empty() || has_breaks(type)) type = "application/octet-stream";
  // try_emplace leaves bytes already stored under this name alone, while insert_or_assign resets
  // the manifest entry with an empty relationship list. Callers therefore check kept_parts first,
  // or a part already walked would lose its relationships.
  ctx.document.passthrough.try_emplace(std::string(name), bytes_of(*bytes));
  ctx.kept_parts.insert_or_assign(std::string(name), ManifestPart{std::move(type), {}});
  return true;
}

bool keep_part_tree(DocxReadContext& ctx, std::string_view name) {
  name = part_name(name);
  if (ctx.kept_parts.contains(name)) return true;
  if (!keep_part(ctx, name)) return false;
  std::vector<std::string> work = {std::string(name)};
  while (!work.empty()) {
    const std::string part = std::move(work.back());
    work.pop_back();
    std::vector<Relationship> kept;
    for (const Relationship& r : ctx.package.relationships(part)) {
      if (kept.size() >= kMaxKeptRelationships) {
        ctx.warn("docx: part " + part + " has more than 1024 relationships; the rest are dropped");
        break;
      }
      if (r.id.empty() || r.rel_type.empty() || r.target.empty() || has_breaks(r.id) || has_breaks(r.rel_type) ||
          has_breaks(r.target))
        continue;
      // Of several relationships with one id, the first that passes the checks above is kept.
      if (std::any_of(kept.begin(), kept.end(), [&](const Relationship& k) { return k.id == r.id; })) continue;
      Relationship rel = r;
      if (!rel.external) rel.target = std::string(part_name(rel.target));
      if (!rel.external && !ctx.kept_parts.contains(rel.target)) {
        // keep_part enters the target in kept_parts before it is queued, so two parts that refer
        // to each other are walked once each and the loop ends. A target that cannot be kept costs
        // its relationship, not the part that names it.
        if (!keep_part(ctx, rel.target)) continue;
        work.push_back(rel.target);
      }
      kept.push_back(std::move(rel));
    }
    ctx.kept_parts[part].relationships = std::move(kept);
  }
  return true;
}

void keep_unmodelled_parts(DocxReadContext& ctx, const Rels& package_rels) {
  struct Source {
    const char* code;
    const Rels& rels;
  };
  const Source sources[] = {{"P", package_rels}, {"D", ctx.main_rels}};
  // Custom XML data. The bibliography, when the model holds one, and ink
  // are read elsewhere.
  std::string custom;
  for (const Source& source : sources) {
    std::size_t seen = 0;
    for (const Relationship& r : source.rels) {
      if (r.external || last_segment(r.rel_type) != "customXml") continue;
      if (++seen > kMaxKeptRelationships) break;
      if (has_breaks(r.rel_type) || has_breaks(r.target)) continue;
      if (!ctx.document.sources.empty()) {
        // The bibliography is in the model; the writer makes its own part.
        auto tree = ctx.package.read_xml_part(r.target);
        if (tree && *tree && (*tree)->local_name() == "Sources") continue;
      }
      if (content_types(ctx).lookup(r.target).value_or("") == "application/inkml+xml") continue;
      // A root line holds the source code, the type and the part name, separated by tabs: "P" for
      // a package relationship and "D" for one of the main part.
      if (keep_part_tree(ctx, r.target))
        custom.append(source.code).append("\t" + r.rel_type + "\t").append(part_name(r.target)).append("\n");
    }
  }
  if (!custom.empty()) ctx.document.passthrough["pennavelo:customXml.roots"] = bytes_of(custom);

  // Relationships of types the reader does not model; of the main part's,
  // only those its markup does not name (the content readers saw those).
  const PartBytes main = ctx.package.find_part(ctx.main_part);
  const std::string_view main_xml = main ? std::string_view(*main) : std::string_view();
  std::string roots;
  for (const Source& source : sources) {
    std::size_t seen = 0;
    bool glossary = false;
    for (const Relationship& r : source.rels) {
      if (r.external) continue;
      if (++seen > kMaxKeptRelationships) break;
      if (modelled(r.rel_type)) continue;
      if (source.code[0] == 'D') {
        // The id is searched with its quotes in the raw markup, so "rId7" is not mistaken for a
        // use of "rId70".
        if (main_xml.find("\"" + r.id + "\"") != std::string_view::npos) continue;
        if (last_segment(r.rel_type) == "glossaryDocument") {
          if (glossary) continue;
          glossary = true;
        }
      }
      if (has_breaks(r.rel_type) || has_breaks(r.target)) continue;
      if (keep_part_tree(ctx, r.target))
        roots.append(source.code).append("\t" + r.rel_type + "\t").append(part_name(r.target)).append("\n");
    }
  }
  if (!roots.empty()) ctx.document.passthrough["pennavelo:unmodelled.roots"] = bytes_of(roots);
  // Written last, because both loops above still add to kept_parts.
  if (!ctx.kept_parts.empty())
    ctx.document.passthrough["pennavelo:embedded.parts"] = bytes_of(write_part_manifest(ctx.kept_parts));
}

}  // namespace tavix::docx_read

namespace tavix::docx_read {

namespace {

word::EmbeddedRef embedded_ref(const Relationship& rel) {
  word::EmbeddedRef ref;
  ref.id = rel.id;
  ref.kind = rel.rel_type;
  ref.target = rel.external ? rel.target : std::string(part_name(rel.target));
  ref.external = rel.external;
  return ref;
}

}  // namespace

word::SharedBox<word::Embedded> keep_embedded(DocxReadContext& ctx, const XmlElement& element, const Rels& rels,
                                              const std::vector<std::string>& extra_ids) {
  std::vector<std::string> ids;
  if (!collect_rel_ids_bounded(element, ids)) return {};
  word::Embedded kept;
  for (const std::string& id : ids) {
    const Relationship* rel = rel_by_id(rels, id);
    if (!rel) return {};
    if (!rel->external && !keep_part_tree(ctx, rel->target)) return {};
    kept.refs.push_back(embedded_ref(*rel));
  }
  for (const std::string& id : extra_ids) {
    // Extra ids are optional: one that is external, unknown or cannot be kept is passed over,
    // while a failing id from the markup itself gives up the whole element.
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    const Relationship* rel = rel_by_id(rels, id);
    if (!rel || rel->external || !keep_part_tree(ctx, rel->target)) continue;
    kept.refs.push_back(embedded_ref(*rel));
  }
  // Standalone, so that the markup parses wherever it is written again.
  std::optional<std::string> xml = fragment_with_namespaces(element);
  if (!xml) return {};
  kept.xml = std::move(*xml);
  return word::SharedBox<word::Embedded>::make(std::move(kept));
}

}  // namespace tavix::docx_read
