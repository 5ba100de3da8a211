// What a worksheet read from XLSX keeps beyond the model: query tables,
// single-cell tables, printer settings, embedded objects, form controls,
// the legacy VML drawing that carries those controls and objects, and a
// background picture. Each item that cannot be kept is dropped alone, with
// a notice; nothing here fails the read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/kept/part_keeper.h"
#include "sheet/xlsx/detail/part_paths.h"

namespace tavix {

inline constexpr std::size_t kMaxKeptElementBytes = 4ull << 20;
inline constexpr uint64_t kMaxKeptVmlBytes = 16ull << 20;

// What the worksheet part says about its kept objects, gathered from the
// part's bytes while the worksheet reader holds them, so that the part is
// read (and counted against the package's budget) only once.
struct SheetObjectScan {
  enum class State { NotRead, Read, Failed };
  State state = State::NotRead;
  // The root's namespace declarations (prefix, namespace).
  std::vector<std::pair<std::string, std::string>> declarations;
  std::optional<std::string> legacy_drawing_id;
  std::optional<std::string> page_setup_id;
  // picture, oleObjects, controls: at most one of each, in document order.
  std::vector<KeptElement> elements;
};

// True when one of the relationships leads to printer settings, embedded
// objects, controls or a picture: only then is the worksheet part scanned.
bool sheet_needs_object_scan(const std::vector<RelationshipRecord>& relationships);

// Looks at the root element and its direct children only, each child taken
// whole up to its end tag. Damaged XML or text that is not UTF-8 (after a
// UTF-16 document is converted) gives the state Failed.
SheetObjectScan scan_sheet_objects(std::string_view bytes);

// Called once per worksheet, in workbook order, after the worksheet is
// read; none when the worksheet keeps nothing.
std::shared_ptr<const KeptParts> keep_sheet_items(PartKeeper& keeper, XlsxReadContext& context,
                                                  std::string_view part_name, std::string_view sheet_name,
                                                  const SheetObjectScan& scan);

// Drops every kept element but the background picture, order kept: what a
// sheet keeps when its controls and embedded objects cannot be kept.
void keep_background_picture(std::vector<KeptElement>& elements);

}  // namespace tavix
