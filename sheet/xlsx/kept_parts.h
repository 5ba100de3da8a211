// What a workbook read from an XLSX package keeps of the parts its model
// does not cover (custom XML, printer settings, embedded objects, controls,
// chart sheets, links to other workbooks...), so that saving it as XLSX
// again writes them back.
//
// Kept content stays bytes: it is never parsed for meaning, run or
// refreshed (macros, ActiveX, OLE objects and external links included).
// Part names are only keys inside the packages read and written.
//
// Invariant: a record is complete once the reader hands it to the model and
// never changes afterwards; copies of the model share it, and the writers
// only read it, so one workbook can be saved any number of times.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// One part copied from the package read.
struct KeptPart {
  std::string name;  // the resolved target that led to it, not normalised
  std::string content_type;
  // Every relationship of the part as read, in file order; internal
  // targets are resolved part names, external ones as written.
  std::vector<PackageRelationship> relationships;
  std::shared_ptr<const std::string> data;
};

// An element of the worksheet or workbook part that refers to kept parts.
struct KeptElement {
  // The element's local name (for an AlternateContent wrapper the local
  // name of the first element of its Choice).
  std::string name;
  // The XML written back; for "pageSetup" the old relationship id of the
  // printer settings instead.
  std::string text;
};

// A chart sheet of the workbook, kept whole.
struct KeptChartSheet {
  std::string name;
  std::string relationship_id;
  uint64_t position = 0;  // model worksheets before it in the sheet order
  uint8_t state = 0;      // 0 visible, 1 hidden, 2 very hidden
};

// The kept record of one owner: the workbook or one worksheet.
struct KeptParts {
  std::vector<PackageRelationship> root_relationships;  // workbook only
  // Relationships of the owner's part (no two share an id).
  std::vector<PackageRelationship> relationships;
  std::vector<KeptPart> parts;  // in the order found
  std::vector<KeptElement> elements;
  std::vector<KeptChartSheet> chart_sheets;  // workbook only
  std::shared_ptr<const KeptPart> vml_drawing;  // worksheet only

  // True when nothing is held: such an owner gets no record.
  bool empty() const noexcept {
    return root_relationships.empty() && relationships.empty() && parts.empty() && elements.empty() &&
           chart_sheets.empty() && !vml_drawing;
  }
};

}  // namespace tavix
