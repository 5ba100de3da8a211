// Calculated fields: a formula over field names, compiled by replacing each
// field with a variable __pcf<i> and parsing the result as an ordinary
// formula; evaluated for one report cell as LET(__pcf0, value, ..., expr).
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "sheet/calc/side_eval.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/walk.h"

namespace tavix {

namespace {

// Applies to the trimmed text after its leading "=" is removed. It also keeps the scanner's
// offsets well within the int32_t that `next_code_point` uses.
constexpr std::size_t kMaxFormulaBytes = 8192;
// The field asked for is at depth 0, so one reached at depth 65 gives an error instead of deeper
// recursion.
constexpr unsigned kMaxCalcDepth = 64;

// The code point at `i` and the position after it; a broken byte reads as
// itself.
std::pair<UChar32, std::size_t> next_code_point(std::string_view s, std::size_t i) {
  UChar32 c = 0;
  int32_t at = int32_t(i);
  // Reads the byte at `i` without a test, so `i` must be below the size. A broken sequence sets
  // `c` negative, and the fallback then moves on by one byte so that scans always advance.
  U8_NEXT(s.data(), at, int32_t(s.size()), c);
  if (c < 0) return {UChar32(static_cast<unsigned char>(s[i])), i + 1};
  return {c, std::size_t(at)};
}

bool ascii_letter(UChar32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(UChar32 c) { return c >= '0' && c <= '9'; }
bool identifier_start(UChar32 c) { return ascii_letter(c) || c == '_' || (c > 0xA9 && u_isalpha(c)); }
bool identifier_part(UChar32 c) {
  if (ascii_letter(c) || ascii_digit(c) || c == '_' || c == '.') return true;
  if (c > 0xA9 && u_isalpha(c)) return true;
  if (c > 0xB1) {
    // Admits digits of other scripts, letter-like numerals and characters such as "²", so "Net²"
    // stays one name.
    const int8_t t = u_charType(c);
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
  }
  return false;
}

// Trimmed, then ASCII case-insensitively equal.
bool same_name(std::string_view a, std::string_view b) { return pivot_name_equal(pivot_trim(a), pivot_trim(b)); }

// Reduces an array to one scalar, since a calculated field yields a single value; other values
// pass through.
Value first_of(const Value& v) {
  if (!v.is_array()) return v;
  return v.scalar_copy();
}

FormulaExpr constant(const Value& raw) {
  const Value v = first_of(raw);
  switch (v.kind()) {
    case ValueKind::Number: return FormulaExpr::number(v.as_number());
    case ValueKind::Text: return FormulaExpr::text(v.as_text());
    case ValueKind::Bool: return FormulaExpr::boolean(v.as_bool());
    case ValueKind::Error: return FormulaExpr::error(v.as_error());
    // Empty values, like kinds not listed above, enter the formula as 0.
    default: return FormulaExpr::number(0);
  }
}

}  // namespace

// Scans once from left to right, copying literals and operators and replacing field names, then
// parses the rewritten text. With a field Sales, "=Sales*2" becomes "__pcf0*2" and `variables`
// holds Sales.
std::expected<CompiledCalcField, std::string> compile_calc_field(std::string_view formula,
                                                                 const PivotNameResolver& resolve) {
  std::string_view text = pivot_trim(formula);
  if (!text.empty() && text.front() == '=') text = pivot_trim(text.substr(1));
  if (text.empty()) return std::unexpected(std::string("The formula is empty."));
  if (text.size() > kMaxFormulaBytes) return std::unexpected(std::string("The formula is too long."));

  CompiledCalcField out;
  std::string rewritten;
  // The number in the placeholder must be the field's position in `out.variables`, because
  // evaluation rebuilds the names from those positions.
  auto variable = [&](const std::string& field) { rewritten += calc_field_placeholder(field, out.variables); };
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    // Text values are copied whole, so a field name inside quotes is not replaced. A doubled quote
    // stays doubled for the parser and does not end the text.
    if (ch == '"') {
      std::size_t j = i + 1;
      while (true) {
        if (j >= text.size()) return std::unexpected(std::string("The formula has an unterminated text value."));
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      rewritten.append(text.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    // Apostrophes mark a field name explicitly, so one that does not resolve is an error, unlike a
    // bare word. 'Year''s end' is looked up as "Year's end".
    if (ch == '\'') {
      std::string name;
      std::size_t j = i + 1;
      while (true) {
        if (j >= text.size()) return std::unexpected(std::string("The formula has an unterminated field name."));
        if (text[j] == '\'') {
          if (j + 1 < text.size() && text[j + 1] == '\'') {
            name += '\'';
            j += 2;
            continue;
          }
          break;
        }
        name += text[j++];
      }
      const auto found = resolve(name);
      if (!found) return std::unexpected("There's no field named '" + name + "'.");
      variable(*found);
      i = j + 1;
      continue;
    }
    // Numbers are taken before words; otherwise the "E5" of "1E5" could be read as a field. Text
    // such as "1.2.3" is copied whole and left to the parser.
    if (ascii_digit(UChar32(ch)) || (ch == '.' && i + 1 < text.size() && ascii_digit(UChar32(text[i + 1])))) {
      std::size_t j = i;
      while (j < text.size() && (ascii_digit(UChar32(text[j])) || text[j] == '.')) ++j;
      if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        // The exponent belongs to the number only when a digit follows: "2e-3" is taken whole,
        // while "2e" leaves its "e" to be scanned as a word.
        if (k < text.size() && ascii_digit(UChar32(text[k]))) {
          while (k < text.size() && ascii_digit(UChar32(text[k]))) ++k;
          j = k;
        }
      }
      rewritten.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    const auto [cp, after] = next_code_point(text, i);
    if (identifier_start(cp)) {
      std::size_t j = after;
      while (j < text.size()) {
        const auto [c2, a2] = next_code_point(text, j);
        if (!identifier_part(c2)) break;
        j = a2;
      }
      const std::string_view word = text.substr(i, j - i);
      // A function name: "(" after any white space.
      std::size_t k = j;
      while (k < text.size()) {
        const auto [c3, a3] = next_code_point(text, k);
        if (!u_isUWhiteSpace(c3)) break;
        k = a3;
      }
      // A word before "(" is never looked up as a field, so SUM( stays a function even beside a
      // field named Sum, which can still be written as 'Sum'.
      const bool call = k < text.size() && text[k] == '(';
      const auto found = call ? std::nullopt : resolve(word);
      if (found) {
        variable(*found);
      } else {
        // Words that are no field, such as TRUE, stay as written for the parser and the node check
        // below.
        rewritten.append(word);
      }
      i = j;
      continue;
    }
    // Copies the whole code point, so a multi-byte character is not split.
    rewritten.append(text.substr(i, after - i));
    i = after;
  }

  auto parsed = parse_formula(rewritten);
  if (!parsed) return std::unexpected(std::string("The formula contains an error."));
  std::optional<std::string> problem;
  for_each_node(*parsed, [&](const FormulaExpr& node) { check_calc_field_refs(node, problem); });
  if (problem) return std::unexpected(*problem);
  out.expr = std::move(*parsed);
  return out;
}

CalcFieldSet compile_calc_fields(std::span<const PivotCalcField> fields, std::span<const std::string> source_fields) {
  CalcFieldSet set;
  const std::size_t n = std::min(fields.size(), kPivotMaxCalcFields);
  // All names are gathered before anything is compiled, so a formula may refer to a later field or
  // to itself. Fields past the limit are ignored.
  for (std::size_t i = 0; i < n; ++i) set.names.push_back(fields[i].name);
  const std::vector<std::string> sources(source_fields.begin(), source_fields.end());
  // Source columns are found before calculated fields of the same name.
  const PivotNameResolver resolve = [&](std::string_view name) { return find_name_in_lists(name, sources, set.names); };
  // A failed compilation is stored as its error, which keeps `compiled` and `names` aligned by
  // index.
  for (std::size_t i = 0; i < n; ++i) set.compiled.push_back(compile_calc_field(fields[i].formula, resolve));
  return set;
}

std::optional<std::size_t> find_calc_field(const CalcFieldSet& set, std::string_view name) {
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    // With duplicate names the first one wins.
    if (same_name(set.names[i], name)) return i;
  }
  return std::nullopt;
}

bool calc_field_is_circular(const CalcFieldSet& set, std::size_t index) {
  if (index >= set.compiled.size() || !set.compiled[index]) return false;
  std::vector<std::size_t> stack;
  std::vector<bool> seen(set.names.size(), false);
  auto push_refs = [&](std::size_t of) {
    for (const std::string& v : set.compiled[of]->variables) {
      if (auto k = find_calc_field(set, v)) stack.push_back(*k);
    }
  };
  // Starts from the field's references and not the field itself, so meeting `index` later proves a
  // loop. If A uses B and B uses A, B is popped, pushes A, and A matches.
  push_refs(index);
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    if (k == index) return true;
    // Ends loops that do not pass through `index`; a field that merely leads into such a loop is
    // not reported as circular.
    if (seen[k]) continue;
    seen[k] = true;
    if (set.compiled[k]) push_refs(k);
  }
  return false;
}

std::vector<std::string> calc_field_source_fields(const CalcFieldSet& set, std::size_t index) {
  std::vector<std::string> out;
  if (index >= set.compiled.size()) return out;
  // Follows calculated fields down to the source fields beneath them. With Margin = Profit/Sales
  // and Profit = Sales-Cost, Margin yields Sales and then Cost.
  std::vector<std::size_t> stack{index};
  std::vector<bool> seen(set.names.size(), false);
  while (!stack.empty()) {
    const std::size_t k = stack.back();
    stack.pop_back();
    if (seen[k]) continue;
    seen[k] = true;
    if (!set.compiled[k]) continue;
    for (const std::string& v : set.compiled[k]->variables) {
      if (auto c = find_calc_field(set, v)) {
        stack.push_back(*c);
      } else {
        push_if_absent_caseless(out, v, out);
      }
    }
  }
  return out;
}

Value evaluate_calc_field(const Workbook& workbook, const CalcFieldSet& set, std::size_t index,
                          const std::function<Value(std::string_view)>& source) {
  // The cache lasts for one call only, because `source` supplies the values for a single report
  // cell.
  std::vector<std::optional<Value>> cache(set.names.size());
  std::vector<bool> visiting(set.names.size(), false);
  std::function<Value(std::size_t, unsigned)> eval = [&](std::size_t i, unsigned depth) -> Value {
    if (i >= set.compiled.size() || depth > kMaxCalcDepth) return Value::error(CellError::Ref);
    if (cache[i]) return *cache[i];
    // A field reached again while still being evaluated gives an error value, which ends the
    // recursion. The formula that asked for it receives that error as an ordinary argument.
    if (visiting[i]) return Value::error(CellError::Ref);
    if (!set.compiled[i]) return Value::error(CellError::Name);
    // Must be set before the loop below, where the recursion into other fields happens.
    visiting[i] = true;
    const CompiledCalcField& f = *set.compiled[i];
    std::vector<FormulaExpr> args;
    for (std::size_t v = 0; v < f.variables.size(); ++v) {
      const auto calc = find_calc_field(set, f.variables[v]);
      const Value x = calc ? eval(*calc, depth + 1) : source(f.variables[v]);
      // Binds each placeholder to its value: "Sales*2" with Sales at 50 is evaluated as
      // LET(__pcf0, 50, __pcf0*2), giving 100.
      args.push_back(FormulaExpr::name("__pcf" + std::to_string(v)));
      args.push_back(constant(x));
    }
    Value result;
    // LET needs at least one name and value, so a formula without fields is evaluated directly.
    if (args.empty()) {
      result = evaluate_in_cell(workbook, 0, 0, 0, f.expr);
    } else {
      args.push_back(f.expr);
      result = evaluate_in_cell(workbook, 0, 0, 0, FormulaExpr::function("LET", std::move(args)));
    }
    result = first_of(result);
    if (result.is_empty()) result = Value::number(0);
    visiting[i] = false;
    // Keeps a field used by several others from being evaluated again for each of them.
    cache[i] = result;
    return result;
  };
  return eval(index, 0);
}

}  // namespace tavix
