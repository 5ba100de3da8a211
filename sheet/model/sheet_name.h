// Sheet names: the rule set that decides whether a text may name a sheet,
// and the default name of a new sheet.
//
// Names compare byte for byte after folding only the ASCII letters A-Z, so
// "Data" and "DATA" clash but "É" and "é" do not. The operations take the
// workbook's sheet names as a plain list, in sheet order; the workbook
// passes its own names.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavix {

inline constexpr std::size_t kMaxSheetNameChars = 31;

// True when the names are equal ignoring the letter case of A-Z only.
bool sheet_names_equal(std::string_view a, std::string_view b) noexcept;

// Position of the first name equal to `name` under sheet_names_equal.
std::optional<std::size_t> find_sheet_name(std::span<const std::string_view> names, std::string_view name) noexcept;

// Nothing when `name` may name a sheet, else the message of the first rule
// it breaks. With keep_own, a clash whose first match is the sheet at
// own_index is allowed (a rename that keeps the name or changes its case).
std::optional<std::string_view> validate_sheet_name(std::span<const std::string_view> names, std::string_view name,
                                                    bool keep_own, std::size_t own_index) noexcept;

// validate_sheet_name for a name a user gives (renaming a sheet, naming a
// new one): also refuses, with the message of the forbidden characters, the
// characters no saved workbook can carry in a sheet name (the controls
// U+0000..U+001F, U+FFFE and U+FFFF). A name read from a file is checked by
// validate_sheet_name alone and kept as the file gives it.
std::optional<std::string_view> validate_typed_sheet_name(std::span<const std::string_view> names,
                                                          std::string_view name, bool keep_own,
                                                          std::size_t own_index) noexcept;

// "Sheet" + the smallest n >= 1 that no sheet uses.
std::string unused_sheet_name(std::span<const std::string_view> names);

}  // namespace tavix
