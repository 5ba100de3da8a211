// Formula texts as package parts store them (no leading "=", future
// functions prefixed with "_xlfn.", lambda parameters with "_xlpm.") and as
// the model keeps them.
#pragma once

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

}  // namespace tavix
