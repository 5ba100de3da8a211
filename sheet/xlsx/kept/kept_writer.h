// Writing kept parts back into a new XLSX package: fresh part names that
// never collide, each part with its content type and relationships part,
// the owners' relationships re-added under new ids and the kept XML
// rewritten to use them; the workbook-level items (chart sheets, links,
// workbook part pieces) and the per-worksheet ones (printer settings,
// VML drawing, picture, oleObjects and controls elements).
//
// Nothing here fails or adds a notice: what cannot be carried over (a
// relationship to a part not written, an element whose XML cannot be
// rewritten, a chart sheet whose sheets are gone) is left out. The kept
// records are only read, so every save writes them again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sheet/xlsx/kept/kept_names.h"
#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

class Sheet;
class Workbook;

// --- part names and parts

// A kept part keeps its own name in one of the known kept locations when
// the name is free and harmless (every segment printable, without ":" or
// control characters, no "_rels" folder); any other gets a generated one: "{stem}_{n}{ext}"
// for a taken known location, "kept{n}{ext}" elsewhere, in the old folder
// (a harmful name gets "xl/kept{n}" and a plain extension).
std::string unique_kept_part_name(KeptNameRegistry& registry, std::string_view old_name);

// Names every part first (one name per normalised old name), then writes
// each once with its content type and, when it has relationships, its
// relationships part. Returns normalised old name -> new name.
KeptNameMap write_kept_parts(XlsxPackage& package, std::span<const KeptPart> parts);

// The normalised names reachable from `relationship` over the internal
// relationships of `parts` (its own target included, kept part or not).
std::unordered_set<std::string> reachable_kept_parts(std::span<const KeptPart> parts,
                                                     const PackageRelationship& relationship);

// The relationships part of a written kept part, named after its new name;
// nothing for an empty list.
void write_kept_part_relationships(const KeptNameMap& names, std::span<const PackageRelationship> relationships,
                                   std::string_view new_name, XlsxPackage& package);

// --- worksheets

struct SheetKeptWriter {
  KeptNameMap part_names;
  RelationshipIdMap relationship_ids;
  std::shared_ptr<const KeptParts> kept;
};

// Writes the sheet's kept parts and re-adds its kept relationships to the
// worksheet's list; called before the page setup is written.
SheetKeptWriter new_sheet_kept_writer(const Sheet& sheet, RelationshipList& relationships, XlsxPackage& package);

// The new id of the kept printer settings, for `pageSetup`'s r:id.
std::optional<std::string> kept_page_setup_relationship_id(const SheetKeptWriter& writer);

// For a sheet without notes: the kept VML drawing as a part of its own;
// returns the id of the worksheet's new relationship to it.
std::optional<std::string> write_kept_vml_drawing(const SheetKeptWriter& writer, RelationshipList& relationships,
                                                  XlsxPackage& package);

// For a sheet with notes: the text to store under `part_name` (the notes
// drawing), the generated note shapes merged into the kept drawing. Writes
// the kept drawing's relationships for `part_name`.
std::string merge_note_shapes(const SheetKeptWriter& writer, std::string_view generated, std::string_view part_name,
                              XlsxPackage& package);

// The kept picture, oleObjects and controls elements, in that order, with
// their relationship ids replaced; "" when none.
std::string kept_sheet_elements_text(const SheetKeptWriter& writer);

// --- the workbook

struct WorkbookKeptItems {
  std::string external_references;
  // The chart sheets written, with their new relationship ids.
  std::vector<KeptChartSheet> chart_sheets;
};

// Writes the workbook's kept parts and re-adds its kept relationships to
// the workbook part's list, still empty, so that they take the first ids.
// Chart sheets whose name is taken or whose charts name a sheet that is
// gone are left out with every part only they need.
WorkbookKeptItems write_workbook_kept_items(const Workbook& workbook, RelationshipList& relationships,
                                            XlsxPackage& package);

// The kept workbook elements of that name ("fileVersion", "ext"), in order.
std::string kept_workbook_element_text(const Workbook& workbook, std::string_view name);

// Adds the queued kept root relationships after the writer's own.
void add_kept_root_relationships(RelationshipList& root_relationships, KeptNameRegistry& registry);

// The `sheet` entries of the chart sheets standing before the worksheet at
// `index` (`final`: at or after it), sheet ids taken from `next_sheet_id`.
std::string write_kept_chart_sheet_entries(std::span<const KeptChartSheet> chart_sheets, uint64_t index, bool final,
                                           uint32_t& next_sheet_id);

// Whether a chart sheet can be written again: its name is free among the
// model's sheets and every sheet its charts' formulas name still exists.
bool keep_chart_sheet(const Workbook& workbook, const KeptParts& kept, const KeptChartSheet& chart_sheet);

// The texts of every `f` element of the tree, trimmed, depth first.
void collect_formula_texts(const SheetXmlElement& element, std::vector<std::string>& texts);

// The sheet names standing before a "!" in a formula; references to other
// workbooks ("[1]Sheet1!A1") give none.
std::vector<std::string> formula_sheet_names(std::string_view formula);

}  // namespace tavix
