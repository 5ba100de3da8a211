// The formula help's scan of a formula being typed: any text, in either
// formula language, gives no help or a catalogue entry with an argument
// index no larger than the separators in the text; the argument lists of
// any text split into trimmed, non-empty pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/wizard/wizard.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool english : {false, true}) {
    const auto help = wizard::function_help_at_end(text, english);
    if (!help) continue;
    fuzz::check(help->entry < wizard::function_catalogue().size(), "entry outside the catalogue", text, "");
    const auto separators = static_cast<std::size_t>(std::count(text.begin(), text.end(), english ? ',' : ';'));
    fuzz::check(help->argument <= separators, "more arguments than separators", text, "");
  }
  const wizard::ArgSpecs specs = wizard::parse_arg_specs(text);
  for (const std::string& piece : specs.pieces)
    fuzz::check(!piece.empty() && piece.front() != ' ' && piece.back() != ' ', "untrimmed piece", text, piece);
  fuzz::check(wizard::wizard_row_count(specs, {}) <= std::max(specs.args.size(), wizard::kMaxWizardRows),
              "too many rows", text, "");
  return 0;
}
