// The decisions of the formula help and the function wizard, apart from the
// toolkit: which function's argument list is open at the end of a formula,
// the argument rows of the wizard, the formula it builds and the functions
// its search and category show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/wizard/catalogue.h"

namespace tavix {

struct FunctionArgument {
  std::string text;  // as written, brackets included
  bool optional = false;
  bool operator==(const FunctionArgument&) const = default;
};

struct ArgumentList {
  std::vector<FunctionArgument> arguments;
  bool variadic = false;  // further arguments of the last kind may follow
  bool operator==(const ArgumentList&) const = default;
};

// The argument list of a worksheet function's catalogue entry, as the
// function wizard shows it: translated with `translate` (none: taken as
// given), split at semicolons, each argument trimmed, empty ones skipped;
// "..." marks the function as variadic and an argument starting with "[" is
// optional.
ArgumentList parse_argument_list(std::string_view argument_text, std::string_view (*translate)(std::string_view));

}  // namespace tavix

namespace tavix::wizard {

// The function whose argument list is open at the end of a formula being
// typed, and the argument being typed (from 0).
struct FunctionHelp {
  std::size_t entry = 0;  // index into function_catalogue()
  std::size_t argument = 0;
  bool operator==(const FunctionHelp&) const = default;
};

// The innermost "(" still open at the end of `formula` (text in double
// quotes skipped), the name before it looked up ignoring case among the
// English and Italian names, entry by entry, and the separators ("," with
// English names, ";" with Italian ones) met at that depth. None when no call
// is open or its name is not in the catalogue. Linear in the text.
std::optional<FunctionHelp> function_help_at_end(std::string_view formula, bool english_names);

// One piece of an argument list as the help line and the wizard show it.
struct ArgSpec {
  std::string name;  // without square brackets
  bool optional = false;
  bool operator==(const ArgSpec&) const = default;
};

struct ArgSpecs {
  std::vector<std::string> pieces;  // trimmed, as written ("[num2]", "...")
  std::vector<ArgSpec> args;        // the named arguments
  bool variadic = false;            // "..." ends the list
};

// The help line's pieces and the wizard's named arguments of an argument
// list: the arguments as written, then "..." for a variadic one; the names
// without their square brackets.
ArgSpecs arg_specs(const ArgumentList& list);
// The same of a syntax text already translated ("num1; [num2]; ...").
ArgSpecs parse_arg_specs(std::string_view syntax);

// Whether piece `piece` of the help line is the one being typed: its
// position equals `argument`; for a variadic list the last named argument
// also whenever `argument` lies past it.
bool help_piece_current(const ArgSpecs& specs, std::size_t piece, std::size_t argument) noexcept;

// The wizard's state: kept by the application between frames.
struct FunctionWizard {
  std::string search;
  std::size_t category = 0;            // index into kCategoryNames
  std::optional<std::size_t> function; // index into function_catalogue()
  std::vector<std::string> args;       // one text per row
  std::size_t active_arg = 0;          // the row a picked selection goes into
};

inline constexpr std::size_t kMaxWizardRows = 12;

// The number of argument rows: the declared arguments; for a variadic
// function at least one past the last non-blank text (1 when all are
// blank), never more than kMaxWizardRows.
std::size_t wizard_row_count(const ArgSpecs& specs, const std::vector<std::string>& args);

// The name of row `row` and whether it is optional: the declared argument,
// or for extra rows the last declared name without its trailing digits and
// the row's number from 1 ("num3"); `fallback_stem` ("valore", translated)
// when nothing is declared.
ArgSpec wizard_row_spec(const ArgSpecs& specs, std::size_t row, std::string_view fallback_stem);

// "=", the function's name in the formula language, "(", the argument texts
// without the trailing blank ones joined by ";" (Italian) or "," (English),
// ")". None without a chosen function.
std::optional<std::string> wizard_formula_text(const FunctionWizard& wizard, bool english_names);

// The catalogue entries the wizard lists for its search text and category:
// the category compared exactly (0: all), the search text found in the
// English or Italian name or the description, ignoring case.
std::vector<std::size_t> wizard_function_list(std::string_view search, std::size_t category);

// Case folding for comparisons that ignore case (full Unicode).
std::string fold_case(std::string_view text);

// Resets the state as opening the wizard does, with `function` chosen.
void reset_wizard(FunctionWizard& wizard, std::optional<std::size_t> function);

}  // namespace tavix::wizard
