/*
 * Gathers what the model does not cover into one KeptParts record, starting from the relationships
 * of the package root and of the workbook part. Parts are copied through keep_related_parts, while
 * small workbook elements are rebuilt as XML text from the parsed tree. One visited set runs
 * through all these copies, so the order of the steps decides which item reaches a shared part
 * first. A failing item leaves a notice and the rest goes on. When keeping is switched off or the
 * record stays empty, the caller gets a null pointer.
 */
#include "sheet/xlsx/kept/workbook_items.h"

#include <array>

#include "sheet/core/text.h"

#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/kept/kept_xml.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// Relationship kinds followed from the package root; other root relationships are passed over
// without a notice.
constexpr std::array<std::string_view, 3> kRootItemKinds{"extensibility", "webextensiontaskpanes",
                                                         "custom-properties"};
constexpr std::array<std::string_view, 3> kWorkbookItemKinds{"xmlMaps", "connections", "customXml"};
// What a chart sheet's parts may lead to although the writers make such
// parts for the model's own charts.
constexpr std::array<std::string_view, 7> kChartSheetKinds{"chartsheet", "drawing",         "chart",
                                                           "chartex",    "chartstyle",      "chartcolorstyle",
                                                           "chartusershapes"};
constexpr std::string_view kCalcFeaturesUri = "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}";

// Links are kept all together or not at all. Formulas name an external workbook by its place in
// this list, [2] being the second, so leaving out a single broken link would shift the numbers of
// those after it.
void keep_external_links(PartKeeper& keeper, XlsxReadContext& context, KeptParts& kept, PartNameSet& visited,
                         const SheetXmlElement& workbook, const std::vector<PackageRelationship>& relationships) {
  const SheetXmlElement* references = workbook.child("externalReferences");
  if (!references) return;
  const std::vector<std::string> ids = sheet_elements::child_attr_values(*references, "externalReference", "id");
  if (ids.empty()) return;
  std::string reason;
  if (const auto links = resolve_external_link_ids(ids, relationships); !links) {
    reason = "a link has no part";
  } else if (auto done = keep_related_parts(keeper, context, kept, *links, visited); !done) {
    reason = std::move(done.error());
  }
  if (!reason.empty()) {
    push_notice(context.notices, "links to external workbooks were dropped: " + reason);
    return;
  }
  // The r prefix is declared on the element itself, so the fragment does not depend on what its
  // surroundings declare.
  std::string text = "<externalReferences xmlns:r=\"";
  text += xlsx_names::kRelationships;
  text += "\">";
  // Ids go back unchanged and in file order, so the relationships kept for the workbook part must
  // still carry the same ids.
  for (const std::string& id : ids) {
    text += "<externalReference";
    append_text_attr(text, "r:id", id);
    text += "/>";
  }
  text += "</externalReferences>";
  kept.elements.push_back(KeptElement{"externalReferences", std::move(text)});
  push_notice(context.notices, std::string_view("links to external workbooks were kept; they are not followed or refreshed"));
}

// Copies five known attributes and drops others. An absent one is skipped rather than written
// empty: with just appName "xl" and lastEdited "7" the text becomes <fileVersion appName="xl"
// lastEdited="7"/>.
void keep_file_version(KeptParts& kept, const SheetXmlElement& workbook) {
  const SheetXmlElement* version = workbook.child("fileVersion");
  if (!version) return;
  std::string text = "<fileVersion";
  for (std::string_view attr : {"appName", "lastEdited", "lowestEdited", "rupBuild", "codeName"}) {
    const auto value = version->attr_text(attr);
    if (!value) continue;
    text += ' ';
    text += attr;
    text += "=\"";
    append_escaped_xml_attr(text, *value);
    text += '"';
  }
  text += "/>";
  kept.elements.push_back(KeptElement{"fileVersion", std::move(text)});
}

// Rebuilds the extension entry instead of copying it, because the tree holds local names without
// prefixes; the xcalcf prefix is therefore declared anew on the entry. A feature without a name is
// left out.
void keep_calc_features(KeptParts& kept, const SheetXmlElement& workbook) {
  const SheetXmlElement* ext = sheet_elements::extension_with_uri(workbook, kCalcFeaturesUri);
  const SheetXmlElement* features = ext ? ext->child("calcFeatures") : nullptr;
  if (!features) return;
  std::string text = "<ext uri=\"";
  text += kCalcFeaturesUri;
  text += "\" xmlns:xcalcf=\"";
  text += xlsx_names::kCalcFeatures;
  text += "\"><xcalcf:calcFeatures>";
  for (const SheetXmlElement& f : features->children) {
    if (f.name != "feature") continue;
    const auto name = f.attr_text("name");
    if (!name) continue;
    text += "<xcalcf:feature";
    append_text_attr(text, "name", *name);
    text += "/>";
  }
  text += "</xcalcf:calcFeatures></ext>";
  kept.elements.push_back(KeptElement{"ext", std::move(text)});
}

}  // namespace

std::shared_ptr<const KeptParts> keep_workbook_items(PartKeeper& keeper, XlsxReadContext& context,
                                                     std::string_view workbook_part, const SheetXmlElement& workbook,
                                                     const std::vector<bool>& worksheet_flags) {
  // Relationships that cannot be read count as an empty list, so the workbook still opens and just
  // has nothing to follow from here.
  std::vector<PackageRelationship> relationships =
      read_part_relationships(context.package, workbook_part).value_or(std::vector<PackageRelationship>{});
  // Looked up before the keep test because the notices below name the chart sheets even when
  // nothing is kept.
  const auto chart_sheets = find_chart_sheets(workbook.children, relationships, worksheet_flags);
  if (!keeper.keep) {
    for (const auto& [position, element] : chart_sheets)
      push_notice(context.notices, "chart sheet \"" + std::string(element->attr_text("name").value_or("")) +
                                       "\" was skipped and is not kept on save");
    if (keeper.strict)
      push_notice(context.notices, std::string_view("unmodelled content of a Strict Open XML workbook (custom XML, "
                                                    "links, controls\u2026) is not kept on save"));
    return nullptr;
  }

  KeptParts kept;
  PartNameSet visited;
  // The empty part name asks for the relationships of the package root.
  for (const PackageRelationship& r :
       read_part_relationships(context.package, "").value_or(std::vector<PackageRelationship>{})) {
    if (!relationship_kind_in(r, kRootItemKinds)) continue;
    // keep_related_parts files relationships under the owner's part, but these belong to the
    // package root. A scratch record takes them first, and they then move to root_relationships.
    // On failure the scratch record is discarded, so no half-copied item reaches the result.
    KeptParts scratch;
    const std::array<PackageRelationship, 1> one{r};
    if (auto done = keep_related_parts(keeper, context, scratch, one, visited); !done) {
      push_notice(context.notices, std::string(r.kind()) + " was dropped: " + done.error());
      continue;
    }
    for (KeptPart& p : scratch.parts) kept.parts.push_back(std::move(p));
    for (PackageRelationship& k : scratch.relationships) kept.root_relationships.push_back(std::move(k));
  }

  // Each relationship is handed over as a list of one, so a failure costs that item alone and the
  // notice can name its part.
  for (const PackageRelationship& r : relationships) {
    if (!relationship_kind_in(r, kWorkbookItemKinds)) continue;
    const std::array<PackageRelationship, 1> one{r};
    if (auto done = keep_related_parts(keeper, context, kept, one, visited); !done)
      push_notice(context.notices,
                  std::string(r.kind()) + " part " + r.target + " was dropped: " + done.error());
  }

  for (const auto& [position, element] : chart_sheets) {
    const std::string name(element->attr_text("name").value_or(""));
    const std::string id(element->attr_text("id").value_or(""));
    const PackageRelationship* r = nullptr;
    for (const PackageRelationship& candidate : relationships) {
      if (candidate.id == id) {
        r = &candidate;
        break;
      }
    }
    if (!r) continue;  // find_chart_sheets only returns entries whose relationship exists
    const std::array<PackageRelationship, 1> one{*r};
    // The extra kinds widen what may be followed for this call, since a chart sheet is useless
    // without its drawing and charts.
    if (auto done = keep_related_parts(keeper, context, kept, one, visited, kChartSheetKinds); !done) {
      push_notice(context.notices, "chart sheet \"" + name + "\" was dropped: " + done.error());
      continue;
    }
    // An absent or unknown state falls through to 0, visible; "hidden" gives 1 and "veryHidden"
    // gives 2.
    const auto state = element->attr_text("state");
    const uint8_t code = state == "veryHidden" ? 2 : state == "hidden" ? 1 : 0;
    kept.chart_sheets.push_back(KeptChartSheet{name, r->id, position, code});
  }

  keep_external_links(keeper, context, kept, visited, workbook, relationships);
  keep_file_version(kept, workbook);
  keep_calc_features(kept, workbook);
  // A null pointer stands for no record. A lone fileVersion element is already enough to make one.
  if (kept.empty()) return nullptr;
  return std::make_shared<const KeptParts>(std::move(kept));
}

}  // namespace tavix
