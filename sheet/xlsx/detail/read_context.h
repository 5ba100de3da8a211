// The state of one XLSX read, handed to every part reader: the package, the
// workbook-wide tables read before the worksheets (shared strings, styles,
// value metadata, threaded-comment persons) and the notice list.
//
// Built by the workbook reader before any worksheet is read and owned by it
// for the whole read; the worksheet reader changes only `notices`,
// `cf_extension_ids` and `next_table_id`.
#pragma once

#include "sheet/core/value.h"
#include "sheet/model/style.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/package.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavix {

struct CellPicture;

struct XlsxReadContext {
  explicit XlsxReadContext(ZipPackage pkg) : package(std::move(pkg)) {}

  Notices notices;
  ZipPackage package;
  // The shared string table as cell values, by position, which cells share
  // instead of copying.
  std::vector<Value> shared_string_values;
  // The model style id of each cell format (`cellXfs` entry), by position.
  std::vector<StyleId> style_ids;
  // The differential formats (`dxfs`) as styles, by position.
  std::vector<Style> differential_formats;
  // The cell pictures by value-metadata index (none until cell pictures
  // are read).
  std::vector<std::shared_ptr<const CellPicture>> value_metadata;
  bool date1904 = false;
  // What the file's column widths (in digit widths) are multiplied by before
  // they become pixels: the file's width unit over the one this workbook's
  // default font gives when it is written again (1 unless they differ; see
  // column_width_scale).
  double column_width_scale = 1.0;
  // The indexed colour palette of the styles part (the default 64 colours
  // unless the part overrides them), as 0xRRGGBB.
  std::vector<uint32_t> palette;
  // Threaded-comment person id -> display name.
  std::map<std::string, std::string> persons;
  // Working list of the worksheet reader: (extension id, index into the
  // sheet's cond_formats); emptied at the start of each worksheet's walk.
  std::vector<std::pair<std::string, size_t>> cf_extension_ids;
  // Id of the next table read; runs on across the worksheets of one read.
  uint32_t next_table_id = 1;
  // Id of the next picture, chart or shape read; runs on across the
  // drawings of one read and stops at its largest value instead of wrapping.
  uint32_t next_drawing_id = 1;
};

}  // namespace tavix
