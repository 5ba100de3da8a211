// Pictures placed in cells: the chain from the workbook's metadata part
// through the rich-value parts and their relationships to the image parts,
// read into one picture (or none) per value-metadata block. A cell with
// `vm="n"` shows the picture at position n - 1.
//
// Every flaw costs only the pictures concerned and adds a notice; only a
// part of the chain too large to read, more than 100,000 records of one kind
// or an unreadable relationships part end the read with an error.
#pragma once

#include "sheet/model/objects.h"
#include "sheet/xlsx/detail/read_context.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr uint64_t kMaxCellPicturePartBytes = 16ull << 20;     // 16,777,216
inline constexpr uint64_t kMaxCellPictureTotalBytes = 128ull << 20;   // 134,217,728
inline constexpr std::size_t kMaxCellPictureRecords = 100'000;

using CellPictureList = std::vector<std::shared_ptr<const CellPicture>>;

// One entry per `bk` of the metadata part's `valueMetadata`, in order.
std::expected<CellPictureList, SpreadsheetFileError> read_cell_pictures(
    XlsxReadContext& context, const std::vector<RelationshipRecord>& workbook_relationships);

// The target of the one internal relationship of kind `kind`, or none: an
// external one or two whose targets differ add a notice; duplicates naming
// the same part are one.
std::optional<std::string> find_cell_picture_relationship(Notices& notices,
                                                          const std::vector<RelationshipRecord>& relationships,
                                                          std::string_view kind);

}  // namespace tavix
