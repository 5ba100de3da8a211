// Number-format commands: a format by name or code, the accounting, percent
// and comma presets, and one decimal place more or less.
#include <string>
#include <utility>
#include <vector>

#include "common/text/utf8.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/params.h"

namespace tavix {

const std::string_view kAccountingFormat = R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))";
const std::string_view kCommaFormat = R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))";

// Names are matched with exact case. Anything not in the table is returned unchanged and so serves
// as a format code itself: "0.000" stays "0.000", and so does a misspelt name.
std::string number_format_for_name(std::string_view name) {
  struct Named {
    std::string_view name;
    std::string_view code;
  };
  static constexpr Named kNamed[] = {
      {"General", "General"},
      {"Number", "0.00"},
      {"Currency", R"("$"#,##0.00)"},
      {"Short Date", "m/d/yyyy"},
      {"Long Date", "[$-F800]dddd, mmmm dd, yyyy"},
      {"Time", "[$-F400]h:mm:ss AM/PM"},
      {"Percentage", "0.00%"},
      {"Fraction", "# ?/?"},
      {"Scientific", "0.00E+00"},
      {"Text", "@"},
  };
  if (name == "Accounting") return std::string(kAccountingFormat);
  if (name == "Comma") return std::string(kCommaFormat);
  for (const Named& n : kNamed) {
    if (n.name == name) return std::string(n.code);
  }
  return std::string(name);
}

// Adds or removes one decimal place in a single section. Only the sign of `step` matters: above 0
// adds a place, anything else removes one. "#,##0.00" becomes "#,##0.000" or "#,##0.0".
std::string step_format_section_decimals(std::string_view section, int32_t step) {
  // Positions are byte offsets of whole characters: the placeholders and
  // the point are ASCII, so inserting or removing at them never splits a
  // character.
  bool in_quotes = false;
  bool in_brackets = false;
  std::optional<std::size_t> last_placeholder;
  std::optional<std::size_t> point;
  for (std::size_t pos = 0; pos < section.size();) {
    const utf8::Decoded d = utf8::decode(section, pos);
    const std::size_t at = pos;
    pos += d.length;
    const char32_t c = d.valid ? d.code : utf8::kReplacement;
    // Quoted text and bracketed parts are passed over so that their characters are not taken for
    // placeholders; the zeros in "[$-F800]" would otherwise count as digits.
    if (c == U'"') {
      in_quotes = !in_quotes;
      continue;
    }
    if (!in_quotes && c == U'[') {
      in_brackets = true;
      continue;
    }
    if (!in_quotes && c == U']') {
      in_brackets = false;
      continue;
    }
    if (in_quotes || in_brackets) continue;
    if (c == U'#' || c == U'0' || c == U'?') {
      last_placeholder = at;
    } else if (c == U'.') {
      if (!point) point = at;
    } else if (c == U'E' || c == U'e') {
      // Stops at the exponent so that its digits are not taken for the last placeholder:
      // "0.00E+00" grows to "0.000E+00", not "0.00E+000".
      break;
    }
  }
  std::string out(section);
  // A section without digit placeholders, such as "@", has no decimals to change.
  if (!last_placeholder) return out;
  const std::size_t after = *last_placeholder + 1;
  if (step > 0) {
    // Inserting right after the last placeholder keeps any suffix in place: "0%" becomes "0.0%".
    out.insert(after, point ? "0" : ".0");
    return out;
  }
  if (point && *last_placeholder > *point) {
    // The last remaining decimal takes the point with it, so "0.0%" becomes "0%" and not "0.%".
    if (*last_placeholder == *point + 1) {
      out.erase(*point, 2);
    } else {
      out.erase(*last_placeholder, 1);
    }
  }
  return out;
}

std::string step_format_decimals(std::string_view code, const Value& value, int32_t step) {
  // General has no placeholders to edit, so the count starts from the decimals the value shows.
  // For 1.5, a step of 1 gives "0.00" and a step of -1 gives "0". A value that is not a number
  // counts as having none.
  if (code == "General") {
    int64_t decimals = 0;
    if (value.is_number()) {
      const std::string text = format_general_number(value.as_number());
      if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        decimals = static_cast<int64_t>(text.size() - dot - 1);
      }
    }
    const int64_t n = decimals + step;
    if (n <= 0) return "0";
    return "0." + std::string(static_cast<std::size_t>(n), '0');
  }
  std::string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t semi = code.find(';', from);
    const std::string_view section = code.substr(from, semi == std::string_view::npos ? std::string_view::npos
                                                                                       : semi - from);
    // Each section is stepped on its own so that positive and negative numbers keep matching
    // places: "0.00;(0.00)" becomes "0.000;(0.000)".
    out += step_format_section_decimals(section, step);
    if (semi == std::string_view::npos) break;
    out += ';';
    from = semi + 1;
  }
  return out;
}

CommandResult apply_number_format(EngineState& state, const JsonValue& params, std::string_view code) {
  // Every new style shares the one text.
  const SharedStr shared = shared_str_from(code);
  // Only the number format is replaced; the rest of each cell's style is carried over in the copy.
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    Style copy = styles.get(id);
    copy.num_fmt = shared;
    return styles.intern(std::move(copy));
  });
}

CommandResult set_number_format(EngineState& state, const JsonValue& params) {
  std::string code;
  // `code` wins when both are given and is not looked up as a name, so a code of "Number" is
  // stored as that text.
  if (auto given = param_str(params, "code")) {
    code = std::string(*given);
  } else if (auto name = param_str(params, "format")) {
    code = number_format_for_name(*name);
  } else {
    return invalid_params("home.numberFormat", "missing `format` or `code`");
  }
  return apply_number_format(state, params, code);
}

// The new code is worked out once, from the active cell's format and value, and then given to the
// whole target, replacing whatever formats the other cells had.
CommandResult step_decimals(EngineState& state, const JsonValue& params, int32_t step) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  const Sheet* sheet = wb.sheet(static_cast<std::size_t>(wb.active_sheet));
  if (sheet == nullptr) return no_workbook();
  const CellRef at = window->active_cell;
  const Style& style = wb.styles->get(sheet->style_id_at(at.row, at.col));
  // `style` refers into the style table, so the new code is built as a string of its own before
  // the edit below adds styles to that table.
  const std::string code = step_format_decimals(style.num_fmt.view(), sheet->value_at(at.row, at.col), step);
  return apply_number_format(state, params, code);
}

}  // namespace tavix
