// The comments of a worksheet: every comment as a note (notes part and its
// VML shapes) and the threaded ones also in a threaded-comments part with
// their replies. The parts are numbered by the package's comments counter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

class Sheet;
struct SheetKeptWriter;

// Adds the parts and the worksheet's relationships (threaded comments,
// notes, VML drawing, in that order) and appends the legacyDrawing
// element. A sheet without comments gets nothing. With `kept`, the note
// shapes go into the sheet's kept VML drawing, which takes their part.
void append_notes(std::string& out, const Sheet& sheet, std::size_t sheet_index, XlsxPackage& package,
                  RelationshipList& relationships, const SheetKeptWriter* kept = nullptr);

// True for "YYYY-MM-DDTHH:MM:SS" followed by up to 21 characters out of
// digits and + - . : Z.
bool valid_comment_date(std::string_view text);

}  // namespace tavix
