/*
 * Fills one sheet with its merges, hyperlinks, protection, editable ranges and filter, each from
 * its own already parsed worksheet element. The functions do not depend on each other; the
 * hyperlink reader alone carries a count in the walk state, which bounds the cells filled over
 * several calls. Entries whose reference does not read are skipped, so one bad entry does not cost
 * the others.
 */
#include "sheet/xlsx/detail/merges_links_reader.h"

#include "sheet/xlsx/detail/filter_password_reader.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

namespace tavix {

using sheet_elements::flag_false;
using sheet_elements::flag_true;

// A merge of one cell, such as B2:B2, joins nothing and is dropped.
void read_merge_cells(Sheet& sheet, const SheetXmlElement& element) {
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "mergeCell") continue;
    const auto range = sheet_elements::ref_range(c);
    if (!range || range->start == range->end) continue;
    sheet.merges.push_back(*range);
  }
}

// The target comes from the relationship, the location attribute, or both. Target "book.xlsx" with
// location "Data!A1" becomes "book.xlsx#Data!A1"; location "#Data!A1" alone becomes "Data!A1" and
// counts as internal.
void read_hyperlinks(XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships,
                     const SheetXmlElement& element, WorksheetWalk& walk) {
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "hyperlink") continue;
    const auto range = sheet_elements::ref_range(c);
    if (!range) continue;

    std::string target;
    if (auto id = c.attr_text("id")) {
      if (const RelationshipRecord* rel = relationship_with_id(walk, relationships, *id)) target = rel->target;
    }
    // Taken before the location is added, because afterwards an internal link has a non-empty
    // target too.
    const bool external = !target.empty();
    if (auto location = c.attr_text("location"); location && !location->empty()) {
      if (!target.empty()) {
        target += '#';
        target += *location;
      } else {
        std::string_view rest = *location;
        while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
        target = std::string(rest);
      }
    }
    if (target.empty()) continue;

    Hyperlink link{std::move(target), std::nullopt, external};
    if (auto tooltip = c.attr_text("tooltip")) link.tooltip = std::string(*tooltip);
    // The model keeps links by cell, so a range is spread out: A1:B3 stores six copies. A single
    // reference can cover a whole sheet, hence the limit inside the loop. Where ranges overlap,
    // the later link wins, yet both count towards the limit.
    for (uint32_t row = range->start.row; row <= range->end.row; ++row) {
      for (uint32_t col = range->start.col; col <= range->end.col; ++col) {
        if (walk.hyperlink_cells >= kMaxHyperlinkCells) {
          push_notice(context.notices, "sheet \"" + sheet.name + "\": hyperlinks past the first " +
                                           std::to_string(kMaxHyperlinkCells) + " cells were dropped");
          return;
        }
        ++walk.hyperlink_cells;
        sheet.hyperlinks.insert_or_assign(CellRef{row, col}, link);
      }
    }
  }
}

void read_sheet_protection(Sheet& sheet, const SheetXmlElement& element) {
  if (!flag_true(element, "sheet")) return;
  SheetProtection p;
  p.password = read_password_hash(element, "");
  p.password_hash = std::nullopt;
  // The file's attributes say what is forbidden, the model's fields what is allowed, so the sense
  // is turned round: selectLockedCells="1" gives select_locked false, and formatCells="0" gives
  // format_cells true. The two helpers differ because the standard leaves selecting allowed and
  // the other actions locked when the attribute is absent.
  p.select_locked = !flag_true(element, "selectLockedCells");
  p.select_unlocked = !flag_true(element, "selectUnlockedCells");
  p.format_cells = flag_false(element, "formatCells");
  p.format_columns = flag_false(element, "formatColumns");
  p.format_rows = flag_false(element, "formatRows");
  p.insert_columns = flag_false(element, "insertColumns");
  p.insert_rows = flag_false(element, "insertRows");
  p.delete_columns = flag_false(element, "deleteColumns");
  p.delete_rows = flag_false(element, "deleteRows");
  p.sort = flag_false(element, "sort");
  p.autofilter = flag_false(element, "autoFilter");
  sheet.protection = std::move(p);
}

void read_protected_ranges(Sheet& sheet, const SheetXmlElement& element) {
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "protectedRange") continue;
    EditRange range;
    // A missing sqref is read as an empty list, and an entry that covers no range is skipped.
    range.ranges = sheet_elements::parse_range_list(c.attr_text("sqref").value_or(""));
    if (range.ranges.empty()) continue;
    range.password = read_password_hash(c, "");
    range.title = std::string(c.attr_text("name").value_or(""));
    if (auto descriptor = c.attr_text("securityDescriptor")) range.security_descriptor = std::string(*descriptor);
    sheet.edit_ranges.push_back(std::move(range));
  }
}

void read_sheet_auto_filter(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element) {
  sheet.autofilter = read_auto_filter(context, element);
}

}  // namespace tavix
