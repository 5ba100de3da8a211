// Formula texts as package parts store them (no leading "=", future
// functions prefixed with "_xlfn.", lambda parameters with "_xlpm.",
// implicit intersection, spills and trims as function calls, structured
// references in full) and as the model keeps them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// The file's text in the model's form: one leading "=" removed; when the
// rest parses, rewritten from the file's conventions and printed back;
// otherwise the rest unchanged. Never fails.
std::string normalise_file_formula(std::string_view file_text);

// The model's text in the file's form: one leading "=" removed; when the
// rest parses, printed in the file's form; otherwise the rest unchanged.
std::string formula_to_file_text(std::string_view model_text);

// How a file spells a function added to the format after its first version
// ("_xlfn.XLOOKUP", "_xlfn._xlws.SORT"); none for every other function.
std::optional<std::string> future_function_file_name(std::string_view name);

// True when `text` may hold something of the file's own spelling that the
// model spells otherwise (a "_xl" prefix, in any letter case); texts without
// one read the same in both forms, which spares a reader a parse.
bool has_file_spelling(std::string_view text) noexcept;

}  // namespace tavix
