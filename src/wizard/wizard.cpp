/*
 * Works out what the function wizard and the formula help line show, without drawing anything.
 * Functions travel as catalogue positions, and the folded names keep the catalogue's order, so a
 * match in one is an index into the other. Argument texts pass through parse_argument_list and
 * then arg_specs, which gives the pieces to display and the bare names the rows use. The wizard's
 * state belongs to the caller, who resets it for a function before filling in arguments.
 */
#include "src/wizard/wizard.h"
#include "common/text/ascii.h"

#include <algorithm>
#include <array>
#include <span>

#include <unicode/unistr.h>

namespace tavix::wizard {

namespace {

using ascii::trim;

bool blank(std::string_view s) noexcept { return trim(s).empty(); }

// A byte of a function name: ASCII letters and digits, "." and "_", and
// every byte of a non-ASCII character (the accented letters of the Italian
// names).
bool name_byte(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c >= 0x80;
}

// The catalogue's names folded once, English and Italian side by side.
struct FoldedName {
  std::string english;
  std::string italian;
};

// Folded on first use and kept, so that a lookup folds only the typed text. The order must stay
// that of function_catalogue(), because callers use the position as a catalogue index.
const std::vector<FoldedName>& folded_names() {
  static const std::vector<FoldedName> names = [] {
    std::vector<FoldedName> out;
    for (const CatalogueEntry& e : function_catalogue()) out.push_back({fold_case(e.english), fold_case(e.italian)});
    return out;
  }();
  return names;
}

}  // namespace

// Makes spellings that differ only in case equal byte for byte. Plain ASCII avoids the detour
// through UTF-16; other text uses ICU's full folding, which can change the length ("ß" becomes
// "ss"), so positions in the result do not map back to the input.
std::string fold_case(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.foldCase();
  u.toUTF8String(out);
  return out;
}

// Finds the innermost open "(", counts the separators after it, then reads the name before it. In
// "=SE(A1>0;SOMMA(B1;" the parentheses at 3 and 14 are open; one ";" follows the second, and
// stepping back from it gives SOMMA, so the answer is SUM with argument 1.
std::optional<FunctionHelp> function_help_at_end(std::string_view formula, bool english_names) {
  // Forward, so that a string left open at the end is known to be open: the
  // innermost "(" still open, outside strings.
  const char separator = english_names ? ',' : ';';
  std::size_t open_count = 0;
  std::optional<std::size_t> innermost;
  {
    // Positions of the open parentheses; only the innermost is needed at the
    // end, so the stack is kept in place in a small vector.
    std::vector<std::size_t> stack;
    bool quoted = false;
    for (std::size_t i = 0; i < formula.size(); ++i) {
      const char c = formula[i];
      if (c == '"') {
        quoted = !quoted;  // a doubled quote inside a string toggles twice
      } else if (!quoted) {
        if (c == '(') {
          stack.push_back(i);
        } else if (c == ')' && !stack.empty()) {
          stack.pop_back();
        }
      }
    }
    open_count = stack.size();
    if (open_count > 0) innermost = stack.back();
  }
  if (!innermost) return std::nullopt;

  // Separators at that depth, from the "(" to the end.
  std::size_t argument = 0;
  {
    std::size_t depth = 0;
    // Starting outside a string is correct, since only parentheses outside strings were pushed.
    bool quoted = false;
    for (std::size_t i = *innermost + 1; i < formula.size(); ++i) {
      const char c = formula[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted) {
        if (c == '(') {
          ++depth;
        } else if (c == ')') {
          // A ")" at depth 0 would already have closed the innermost call in the first scan; the
          // test keeps the unsigned depth from wrapping.
          if (depth > 0) --depth;
        } else if (c == separator && depth == 0) {
          ++argument;
        }
      }
    }
  }

  std::size_t start = *innermost;
  while (start > 0 && name_byte(static_cast<unsigned char>(formula[start - 1]))) --start;
  const std::string_view name = formula.substr(start, *innermost - start);
  // A bare grouping parenthesis, as in "=(1+", has no name before it. An outer call is not tried
  // in its place.
  if (name.empty()) return std::nullopt;
  const std::string folded = fold_case(name);
  const std::vector<FoldedName>& names = folded_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].english == folded || names[i].italian == folded) return FunctionHelp{i, argument};
  return std::nullopt;
}

ArgSpecs arg_specs(const ArgumentList& list) {
  ArgSpecs out;
  for (const FunctionArgument& a : list.arguments) {
    out.pieces.push_back(a.text);
    std::string_view name = a.text;
    // An optional argument's text starts with "[", so there is a character to remove.
    if (a.optional) name.remove_prefix(1);
    if (!name.empty() && name.back() == ']') name.remove_suffix(1);
    out.args.push_back(ArgSpec{std::string(trim(name)), a.optional});
  }
  if (list.variadic) {
    // Goes last and only into the pieces, so args counts named arguments alone; help_piece_current
    // relies on that position.
    out.pieces.emplace_back("...");
    out.variadic = true;
  }
  return out;
}

ArgSpecs parse_arg_specs(std::string_view syntax) { return arg_specs(parse_argument_list(syntax, nullptr)); }

bool help_piece_current(const ArgSpecs& specs, std::size_t piece, std::size_t argument) noexcept {
  if (piece == argument) return true;
  // With fewer than two pieces there is no named one before "...", and the subtraction below would
  // wrap.
  if (!specs.variadic || specs.pieces.size() < 2) return false;
  const std::size_t last_named = specs.pieces.size() - 2;
  return piece == last_named && argument > last_named;
}

std::size_t wizard_row_count(const ArgSpecs& specs, const std::vector<std::string>& args) {
  const std::size_t declared = specs.args.size();
  if (!specs.variadic) return declared;
  std::size_t wanted = 1;
  for (std::size_t i = args.size(); i > 0; --i) {
    if (!blank(args[i - 1])) {
      wanted = i + 1;  // the position of the last filled row plus 2
      break;
    }
  }
  // For SUM with two filled texts, wanted is 3 against 2 declared, so a fresh empty row appears.
  // Blank texts at the end do not add rows.
  return std::min(std::max(declared, wanted), kMaxWizardRows);
}

// Rows past the declared ones continue the last name without its digits: after "rif", row 1
// becomes "rif2". The fallback stem serves only lists that name no argument.
ArgSpec wizard_row_spec(const ArgSpecs& specs, std::size_t row, std::string_view fallback_stem) {
  if (row < specs.args.size()) return specs.args[row];
  std::string stem(fallback_stem);
  if (!specs.args.empty()) {
    std::string_view last = specs.args.back().name;
    while (!last.empty() && last.back() >= '0' && last.back() <= '9') last.remove_suffix(1);
    stem = std::string(last);
  }
  return ArgSpec{stem + std::to_string(row + 1), true};
}

std::optional<std::string> wizard_formula_text(const FunctionWizard& wizard, bool english_names) {
  const std::span<const CatalogueEntry> all = function_catalogue();
  if (!wizard.function || *wizard.function >= all.size()) return std::nullopt;
  const CatalogueEntry& entry = all[*wizard.function];
  // Only blanks at the end are dropped. One between filled arguments keeps its place, since
  // removing it would shift the later ones.
  std::size_t used = wizard.args.size();
  while (used > 0 && blank(wizard.args[used - 1])) --used;
  std::string out = "=";
  out += english_names ? entry.english : entry.italian;
  out += '(';
  for (std::size_t i = 0; i < used; ++i) {
    if (i > 0) out += english_names ? ',' : ';';
    out += wizard.args[i];
  }
  out += ')';
  return out;
}

std::vector<std::size_t> wizard_function_list(std::string_view search, std::size_t category) {
  const std::span<const CatalogueEntry> all = function_catalogue();
  const std::string needle = fold_case(trim(search));
  const std::vector<FoldedName>& names = folded_names();
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Category 0, or one beyond the list of names, filters nothing.
    if (category > 0 && category < kCategoryNames.size() && all[i].category != kCategoryNames[category]) continue;
    // Both sides are folded, so a plain substring search ignores case; an empty search accepts
    // each entry.
    if (!needle.empty() && names[i].english.find(needle) == std::string::npos &&
        names[i].italian.find(needle) == std::string::npos &&
        fold_case(all[i].description).find(needle) == std::string::npos)
      continue;
    out.push_back(i);
  }
  return out;
}

// Clears the typed arguments as well, so none written for the former function carry over.
void reset_wizard(FunctionWizard& wizard, std::optional<std::size_t> function) {
  wizard.search.clear();
  wizard.category = 0;
  wizard.function = function;
  wizard.args.clear();
  wizard.active_arg = 0;
}

}  // namespace tavix::wizard

namespace tavix {

ArgumentList parse_argument_list(std::string_view argument_text, std::string_view (*translate)(std::string_view)) {
  ArgumentList list;
  // Translated as a whole before splitting, so the translation must keep the semicolons, the
  // brackets and "...".
  std::string_view rest = translate != nullptr ? translate(argument_text) : argument_text;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view item = ascii::trim(rest.substr(0, semicolon));
    if (item == "...") {
      list.variadic = true;
    } else if (!item.empty()) {
      // The brackets stay in the text for display, and the leading one alone decides that the
      // argument is optional.
      list.arguments.push_back({std::string(item), item.front() == '['});
    }
    // Must come before the removal below: npos + 1 wraps to 0, nothing would be removed and the
    // loop would not end.
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return list;
}

}  // namespace tavix
