// Protection as SpreadsheetML: a worksheet's `sheetProtection` and
// `protectedRanges` elements and the password attributes that they and the
// workbook's `workbookProtection` carry.
//
// The writer computes no hash: it writes what the model holds. A password
// set in this program is always the salted, iterated form; a 16-bit legacy
// value can only have come from a file read, and is written back as read
// (dropping it would unprotect the sheet), never made anew.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/model/page_setup.h"
#include "sheet/model/password_hash.h"

namespace tavix {

// The attributes, each preceded by a space, with names under `prefix`
// ("" for the worksheet elements, "workbook" for workbookProtection):
// legacy -> password="00FF"; iterated -> algorithmName, hashValue,
// saltValue, spinCount.
std::string write_password_attributes(const PasswordHash& hash, std::string_view prefix);

// The `sheetProtection` element, or "" for an unprotected sheet.
std::string write_sheet_protection(const std::optional<SheetProtection>& protection);

// The `protectedRanges` element of the edit ranges that have cells, or "".
std::string write_protected_ranges(std::span<const EditRange> ranges);

}  // namespace tavix
