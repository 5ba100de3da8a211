/*
 * Walks a worksheet's extension list and hands each item it knows to the matching reader:
 * sparkline groups are read here, data validations and conditional formats by their own readers.
 * Items are chosen by element name alone, so the attributes of the enclosing ext play no part, and
 * unknown names are skipped without an error.
 */
#include "sheet/xlsx/detail/ext_list_reader.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/cond_format_reader.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"
#include "sheet/xlsx/detail/validation_reader.h"

namespace tavix {

namespace {

void read_sparkline_group(const XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& group) {
  const auto type = group.attr_text("type");
  // A missing or unknown type falls through to Line.
  const SparklineKind kind = type == "column"    ? SparklineKind::Column
                             : type == "stacked" ? SparklineKind::WinLoss
                                                 : SparklineKind::Line;
  // Kind, colour and markers belong to the group, so they are read once and copied into each of
  // its sparklines.
  const SheetXmlElement* series = group.child("colorSeries");
  const Color color = series ? sheet_elements::read_color(*series, context.palette) : Color::automatic();
  const bool markers = sheet_elements::flag_true(group, "markers");
  const SheetXmlElement* list = group.child("sparklines");
  if (!list) return;
  for (const SheetXmlElement& s : list->children) {
    if (s.name != "sparkline") continue;
    const SheetXmlElement* where = s.child("sqref");
    if (!where) continue;
    const auto cell = parse_cell_ref(trim_unicode(where->text));
    if (!cell) continue;
    const SheetXmlElement* f = s.child("f");
    // A sparkline without a formula is kept with an empty text, while one whose cell is missing or
    // unreadable has been skipped above.
    sheet.sparklines.push_back(
        Sparkline{*cell, f ? std::string(trim_unicode(f->text)) : std::string(), kind, color, markers});
  }
}

}  // namespace

void read_extension_list(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk) {
  for (const SheetXmlElement& ext : element.children) {
    if (ext.name != "ext") continue;
    for (const SheetXmlElement& item : ext.children) {
      if (item.name == "sparklineGroups") {
        for (const SheetXmlElement& group : item.children) {
          if (group.name == "sparklineGroup") read_sparkline_group(context, sheet, group);
        }
      } else if (item.name == "dataValidations") {
        read_data_validations(sheet, item);
      } else if (item.name == "conditionalFormattings") {
        read_conditional_formatting_extension(context, sheet, item, walk);
      }
    }
  }
}

}  // namespace tavix
