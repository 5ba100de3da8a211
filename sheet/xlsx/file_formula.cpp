#include "sheet/xlsx/file_formula.h"

namespace tavix {
namespace {

std::string_view without_equals(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

}  // namespace

// Placeholder until the conversions between the two forms land: only the
// leading "=" is dropped.
std::string normalise_file_formula(std::string_view file_text) { return std::string(without_equals(file_text)); }

std::string formula_to_file_text(std::string_view model_text) { return std::string(without_equals(model_text)); }

}  // namespace tavix
