/*
 * Builds a whole XLSX package in memory from a workbook. write_xlsx_package first validates, then
 * has the worksheets written, which fill the tables and counters of one shared XlsxPackage, and
 * only then writes the parts made from those tables, such as styles, shared strings and persons.
 * Relationships gather in lists beside the package, and each list is turned into a part after its
 * last entry. Content types, sorting and zipping come last because they need the full set of
 * parts. Errors return at once, and the half-built package is dropped with the function's locals.
 */
#include "sheet/xlsx/writers/package_writer.h"

#include <algorithm>
#include <charconv>

#include "common/package/zip_writer.h"
#include "sheet/core/text.h"
#include "sheet/xlsx/pivot/pivot_cache.h"
#include "sheet/xlsx/pivot/pivot_table_writer.h"
#include "sheet/xlsx/kept/kept_writer.h"
#include "sheet/xlsx/detail/theme_part.h"
#include "sheet/xlsx/writers/cell_picture_writer.h"
#include "sheet/xlsx/writers/doc_props.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/part_order.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/workbook_part.h"
#include "sheet/xlsx/writers/worksheet_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/text/decimal.h"

namespace tavix {
namespace {

constexpr std::string_view kWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr std::string_view kStylesType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr std::string_view kThemeType = "application/vnd.openxmlformats-officedocument.theme+xml";
constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::string_view kPersonType = "application/vnd.ms-excel.person+xml";
constexpr std::string_view kFeatureBagType = "application/vnd.ms-excel.featurepropertybag+xml";
constexpr std::string_view kVbaType = "application/vnd.ms-office.vbaProject";
constexpr std::string_view kCoreType = "application/vnd.openxmlformats-package.core-properties+xml";
constexpr std::string_view kAppType = "application/vnd.openxmlformats-officedocument.extended-properties+xml";
// Registered as the default type of the "rels" extension, which is why relationship parts are
// added without a type of their own.
constexpr std::string_view kRelsType = "application/vnd.openxmlformats-package.relationships+xml";


SpreadsheetFileError invalid(std::string detail) {
  return SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet, std::move(detail)};
}

// Unicode scalar values of UTF-8 text: every byte that does not continue a
// sequence starts one.
std::size_t character_count(std::string_view s) {
  // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. "é" is the
  // bytes C3 A9 and counts as one.
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Returns the first fault found, worded to follow the quoted sheet name in the error message, or
// nullopt for a usable name.
std::optional<std::string_view> sheet_name_fault(std::string_view name) {
  if (name.empty()) return "is blank";
  // Characters are counted, not bytes: 31 two-byte letters take 62 bytes and still pass.
  if (character_count(name) > 31) return "is longer than 31 characters";
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) return "contains one of : \\ / ? * [ ]";
  return std::nullopt;
}

// The format code "checkbox" marks a style that needs the feature property bag part. One such
// style in the workbook's table is enough, whether or not a cell uses it.
bool has_checkbox_style(const Workbook& workbook) {
  for (const Style& s : workbook.styles->styles())
    if (s.num_fmt == std::string_view("checkbox")) return true;
  return false;
}

}  // namespace

std::string_view workbook_content_type(XlsxFlavour flavour) {
  switch (flavour) {
    // Leaves the switch for the return at the end, which also serves a value outside the listed
    // flavours.
    case XlsxFlavour::PlainWorkbook: break;
    case XlsxFlavour::MacroWorkbook: return "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    case XlsxFlavour::Template: return "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
    case XlsxFlavour::MacroTemplate: return "application/vnd.ms-excel.template.macroEnabled.main+xml";
  }
  return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}

std::expected<void, SpreadsheetFileError> check_workbook_for_xlsx(const Workbook& workbook) {
  if (workbook.sheets.empty()) return std::unexpected(invalid("a workbook needs at least one sheet"));
  for (const auto& sheet : workbook.sheets) {
    for (const auto& [ref, picture] : sheet->cell_pictures) {
      // A picture may lie on a position without a cell, so the pointer is tested before the
      // formula.
      const CellPtr cell = sheet->cell_at(ref.row, ref.col);
      if (cell && cell->formula) return std::unexpected(invalid("a static cell picture cannot also contain a formula"));
    }
  }
  // Lowercased names of the sheets already passed. With "Data" and "DATA" the second sheet is the
  // one reported.
  std::vector<std::string> folded;
  folded.reserve(workbook.sheets.size());
  for (const auto& sheet : workbook.sheets) {
    std::optional<std::string_view> fault = sheet_name_fault(sheet->name);
    std::string lower = ascii_lower(sheet->name);
    // ASCII folding only, as the names compare in the file: "Straße" and
    // "STRASSE" are two names.
    if (!fault)
      for (const std::string& earlier : folded)
        if (earlier == lower) fault = "is used by another sheet";
    if (fault) {
      return std::unexpected(
          invalid("sheet name \"" + sheet->name + "\" " + std::string(*fault) + "; rename the sheet before saving as XLSX"));
    }
    // Added only after the comparison, or each name would clash with itself.
    folded.push_back(std::move(lower));
  }
  return {};
}

std::size_t xlsx_active_tab(const Workbook& workbook) {
  const auto& sheets = workbook.sheets;
  // The range test has to come first, since it guards the index into sheets.
  if (workbook.active_sheet < sheets.size() &&
      sheets[static_cast<std::size_t>(workbook.active_sheet)]->visibility == SheetVisibility::Visible)
    return static_cast<std::size_t>(workbook.active_sheet);
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i]->visibility == SheetVisibility::Visible) return i;
  // Reached when no sheet is visible, or when there are no sheets at all; the caller must not
  // index with the result in the second case.
  return 0;
}

std::optional<uint32_t> number_format_id_for_code(std::string_view code,
                                                  const std::unordered_map<std::string, uint32_t>& custom_ids) {
  // Built-in codes win, so a custom id for the same code is used only when no built-in id exists.
  if (const auto id = builtin_number_format_id(code)) return id;
  if (const auto it = custom_ids.find(std::string(code)); it != custom_ids.end()) return it->second;
  return std::nullopt;
}

std::expected<std::string, SpreadsheetFileError> zip_package_parts(
    std::string_view content_types, const std::vector<std::pair<std::string, std::string>>& parts,
    const std::unordered_map<std::string, SplicedText>& spliced) {
  std::vector<ZipWriteEntry> entries;
  entries.reserve(parts.size() + 1);
  entries.push_back({"[Content_Types].xml", content_types});
  for (const auto& [name, bytes] : parts) {
    ZipWriteEntry e{name, bytes};
    // Only an empty part is looked up, so bytes held in parts take precedence over a spliced text
    // of the same name. The entry keeps a pointer into the map, which therefore must stay
    // unchanged until the archive is written.
    if (bytes.empty())
      if (const auto found = spliced.find(name); found != spliced.end()) e.spliced = &found->second;
    entries.push_back(e);
  }
  auto archive = write_zip_archive(entries);
  if (!archive) return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidZip, std::move(archive.error().detail)});
  return std::move(*archive);
}

std::expected<std::string, SpreadsheetFileError> write_xlsx_package(const Workbook& workbook, XlsxFlavour flavour,
                                                                  Notices* notices) {
  // Nothing has been built at this point, so a refused workbook costs no work. The later steps
  // also rely on there being at least one sheet.
  if (auto checked = check_workbook_for_xlsx(workbook); !checked) return std::unexpected(checked.error());

  XlsxPackage package;
  package.add_default_type("rels", kRelsType);
  package.add_default_type("xml", "application/xml");
  const std::size_t active_tab = xlsx_active_tab(workbook);
  // With no visible sheet the active tab is 0, so the flag passed to append_sheet_entry below is
  // true for the first sheet alone.
  bool all_hidden = true;
  for (const auto& sheet : workbook.sheets)
    if (sheet->visibility == SheetVisibility::Visible) all_hidden = false;

  RelationshipList workbook_rels;
  PivotWriteContext pivots;
  // Kept workbook relationships take the first ids.
  const WorkbookKeptItems kept = write_workbook_kept_items(workbook, workbook_rels, package);
  std::string sheets_text;
  uint32_t sheet_id = 1;
  for (std::size_t p = 0; p < workbook.sheets.size(); ++p) {
    // Kept chart sheets that belong before worksheet p are entered first, so that the sheet list
    // keeps its order. The call after the loop passes true and takes those behind the last
    // worksheet.
    sheets_text += write_kept_chart_sheet_entries(kept.chart_sheets, p, false, sheet_id);
    WorksheetXml sheet = write_worksheet_xml(workbook, p, p == active_tab, package);
    // Gets the sheet's relationship list to work on, so it has to run before that list is written
    // out as a part.
    write_pivot_caches(pivots, workbook, p, package, sheet.relationships, notices);
    const std::string number = ascii::decimal_text(p + 1);
    package.add_part("xl/worksheets/sheet" + number + ".xml", kWorksheetType, std::move(sheet.xml));
    // A sheet without relationships gets no .rels part.
    if (!sheet.relationships.empty())
      package.add_part("xl/worksheets/_rels/sheet" + number + ".xml.rels", std::nullopt,
                       write_relationships_xml(sheet.relationships));
    // The path is relative to the xl/ folder of the workbook part. The returned id links the
    // sheet's entry in the workbook text to its worksheet part.
    const std::string rel_id = add_relationship(workbook_rels, "worksheet", "worksheets/sheet" + number + ".xml");
    append_sheet_entry(sheets_text, *workbook.sheets[p], sheet_id, rel_id, all_hidden && p == active_tab);
    ++sheet_id;
  }
  sheets_text += write_kept_chart_sheet_entries(kept.chart_sheets, workbook.sheets.size(), true, sheet_id);

  WorkbookPartInputs inputs;
  inputs.active_tab = active_tab;
  inputs.sheets_text = sheets_text;
  // Takes the workbook's relationship list too, so it must come before that list is written.
  const std::string pivot_caches_text = write_pivot_cache_list(pivots, workbook_rels);
  inputs.pivot_caches_text = pivot_caches_text;
  const std::string file_version = kept_workbook_element_text(workbook, "fileVersion");
  const std::string kept_ext = kept_workbook_element_text(workbook, "ext");
  inputs.file_version_text = file_version;
  inputs.kept_ext_text = kept_ext;
  inputs.external_references_text = kept.external_references;
  for (const KeptChartSheet& chart_sheet : kept.chart_sheets)
    inputs.chart_sheet_positions.push_back(static_cast<std::size_t>(chart_sheet.position));
  // Handed over in ascending order, whatever the order of the kept chart sheets.
  std::sort(inputs.chart_sheet_positions.begin(), inputs.chart_sheet_positions.end());
  // Only the text is made here. It is stored much further down, and its place in the archive comes
  // from its rank, not from the moment it is added.
  std::string workbook_xml = write_workbook_xml(workbook, package, inputs);

  // The styles part is built first, for the number-format ids the pivot
  // tables look up, and stored after their parts.
  StylesPart styles = write_styles_part(workbook, package.dxfs, collect_pivot_number_formats(pivots, workbook));
  // The callback reads custom_format_ids from styles, so styles has to outlive this call. The dxfs
  // were passed to the styles writer only after the worksheets had filled them.
  write_pivot_table_parts(pivots, workbook, package, [&](std::string_view code) {
    return number_format_id_for_code(code, styles.custom_format_ids);
  });
  package.add_part("xl/styles.xml", kStylesType, std::move(styles.xml));
  add_relationship(workbook_rels, "styles", "styles.xml");

  if (has_checkbox_style(workbook)) {
    package.add_part("xl/featurePropertyBag/featurePropertyBag.xml", kFeatureBagType, feature_property_bag_xml());
    add_relationship_of_type(workbook_rels, xlsx_names::kFeaturePropertyBagRelationship,
                             "featurePropertyBag/featurePropertyBag.xml");
  }

  package.add_part("xl/theme/theme1.xml", kThemeType, write_theme_part(workbook.theme));
  add_relationship(workbook_rels, "theme", "theme/theme1.xml");

  package.add_part("xl/sharedStrings.xml", kSharedStringsType, write_shared_strings_xml(package.shared_strings));
  // The table is written after the worksheets, because a string interned later would have an index
  // with no entry in this part.
  add_relationship(workbook_rels, "sharedStrings", "sharedStrings.xml");

  // The two branches exclude each other, so the metadata part is not produced twice.
  if (!package.cell_pictures.pictures.empty()) {
    // Its metadata part also carries the dynamic-array type when needed.
    if (auto done = write_cell_picture_parts(package, workbook_rels); !done) return std::unexpected(done.error());
  } else if (package.needs_dynamic_array_metadata) {
    package.add_part("xl/metadata.xml", xlsx_names::kSheetMetadataType, dynamic_array_metadata_xml());
    add_relationship(workbook_rels, "sheetMetadata", "metadata.xml");
  }

  // Filled by person_id while threaded comments are written; a workbook without them gets no
  // persons part. The list goes out in its stored order, as the identifiers come from the
  // positions.
  if (!package.persons.empty()) {
    package.add_part("xl/persons/person.xml", kPersonType, write_persons_xml(package.persons));
    add_relationship_of_type(workbook_rels, xlsx_names::kPersonRelationship, "persons/person.xml");
  }

  package.add_part("xl/workbook.xml", workbook_content_type(flavour), std::move(workbook_xml));

  const bool macro_flavour = flavour == XlsxFlavour::MacroWorkbook || flavour == XlsxFlavour::MacroTemplate;
  // A project in a workbook saved under a flavour without macros is left out without an error.
  // vba_project must point to an optional; only that optional may be empty.
  if (macro_flavour && workbook.vba_project->has_value()) {
    add_relationship(workbook_rels, "vbaProject", "vbaProject.bin");
    // The first star follows the pointer and the second opens the optional, which was just found
    // to hold a value.
    const std::vector<uint8_t>& project = **workbook.vba_project;
    package.add_part("xl/vbaProject.bin", kVbaType, std::string(project.begin(), project.end()));
  }

  package.add_part("xl/_rels/workbook.xml.rels", std::nullopt, write_relationships_xml(workbook_rels));
  package.add_part("docProps/core.xml", kCoreType, write_core_properties_xml(workbook.props));
  package.add_part("docProps/app.xml", kAppType, write_app_properties_xml(workbook.props));

  // These targets start at the package root, unlike those of workbook_rels, which are relative to
  // xl/.
  RelationshipList root_rels;
  add_relationship(root_rels, "officeDocument", "xl/workbook.xml");
  add_relationship(root_rels, "core-properties", "docProps/core.xml");
  add_relationship(root_rels, "extended-properties", "docProps/app.xml");
  add_kept_root_relationships(root_rels, package.kept_names);
  package.add_part("_rels/.rels", std::nullopt, write_relationships_xml(root_rels));

  // Has to follow the last add_part, since each part added with a type brings an override. The
  // result is passed separately and is not an entry of parts, so sorting cannot move it.
  const std::string content_types = write_content_types_xml(package);
  sort_package_parts(package.parts);
  return zip_package_parts(content_types, package.parts, package.spliced_parts);
}

}  // namespace tavix
