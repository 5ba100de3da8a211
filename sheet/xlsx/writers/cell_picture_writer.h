// The parts that carry pictures placed in cells: each picture becomes a
// media part, a rich value of the `_localImage` structure pointing at it
// through the rich-value relationships, and a block of the workbook's
// metadata part, whose position is the `vm` number of the picture's cells.
//
// Limits, each checked before anything of the picture concerned is added:
// at most 100,000 pictures, 16 MiB per picture and 128 MiB in all; each a
// PNG or JPEG of 1 to 8192 pixels a side and at most 16 million pixels.
#pragma once

#include <expected>

#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

inline constexpr std::size_t kMaxWrittenCellPictures = 100'000;
inline constexpr uint64_t kMaxWrittenCellPictureBytes = 16ull << 20;
inline constexpr uint64_t kMaxWrittenCellPictureTotal = 128ull << 20;

// Adds the media, rich-data and metadata parts of `package.cell_pictures`
// with their relationships (the workbook's in `workbook_relationships`),
// the metadata part holding the dynamic-array type first when the package
// needs it. The first limit broken is the error; the package writer then
// drops the whole package.
std::expected<void, SpreadsheetFileError> write_cell_picture_parts(XlsxPackage& package,
                                                                   RelationshipList& workbook_relationships);

}  // namespace tavix
