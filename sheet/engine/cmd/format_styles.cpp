// Named cell styles: the built-in table and its accent rules, the
// workbook's user styles, `home.cellStyle`, `home.newCellStyle` and
// `home.addIns`.
#include <algorithm>
#include <charconv>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// Names whose style is applied with the number_format_only flag set. The test in
// cell_style_command is exact and looks at the name alone, so a user style stored under one of
// these names gets the flag too. A number style added to builtin_cell_style needs an entry here to
// be applied the same way.
constexpr std::string_view kNumberFormatStyles[] = {"Comma", "Percent", "Currency", "Comma [0]", "Currency [0]"};

// A whole decimal text with an optional leading sign ("+" always allowed,
// "-" only when `allow_minus`), within the type.
template <class Int>
std::optional<Int> parse_decimal(std::string_view text, bool allow_minus) {
  // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. A second
  // sign is refused here, because "+-5" would otherwise be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  } else if (text.starts_with('-') && !allow_minus) {
    return std::nullopt;
  }
  Int value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is not a digit, so the end check is what refuses
  // "12x". A value outside Int sets ec: "40000" gives no result for int16_t.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "Accent" and 1..6.
std::optional<int> accent_number(std::string_view name) {
  if (!name.starts_with("Accent")) return std::nullopt;
  // The text after the six letters must be a whole number: "Accent3" gives 3, while "Accent",
  // "Accent7" and "Accent3x" give none.
  auto n = parse_decimal<int32_t>(name.substr(6), false);
  if (!n || *n < 1 || *n > 6) return std::nullopt;
  return *n;
}

Style solid_fill(Style s, Color fg) {
  s.fill = Fill{FillPattern::Solid, fg, Color::automatic()};
  return s;
}

BorderLine line(BorderLineStyle style, Color color) { return BorderLine{style, color}; }

}  // namespace

// Names match by exact case, and each style is built from a default Style, not from the cell's
// present one. Fixed names are tried first, then plain accents, then accents with a percent
// prefix; anything else gives no style. The theme is read only for the font name of "Title"; theme
// colours are stored as indexes.
std::optional<Style> builtin_cell_style(std::string_view name, const Theme& theme) {
  const Style base;
  const auto rgb = [](uint32_t v) { return Color::from_rgb(v); };
  const auto colored = [&](uint32_t font, std::optional<uint32_t> fill) {
    Style s = base;
    s.font.color = rgb(font);
    if (fill) s = solid_fill(s, rgb(*fill));
    return s;
  };
  const auto boxed = [&](Style s, BorderLineStyle style, uint32_t color) {
    s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = line(style, rgb(color));
    return s;
  };
  const auto bold = [](Style s) {
    s.font.bold = true;
    return s;
  };
  const auto heading = [&](float size, bool is_bold) {
    Style s = base;
    s.font.size = size;
    s.font.bold = is_bold;
    s.font.color = Color::from_theme(3);
    return s;
  };
  const auto number_format = [&](std::string_view code) {
    Style s = base;
    s.num_fmt = SharedStr(code);
    return s;
  };
  if (name == "Normal") return base;
  if (name == "Good") return colored(0x006100, 0xC6EFCE);
  if (name == "Bad") return colored(0x9C0006, 0xFFC7CE);
  if (name == "Neutral") return colored(0x9C5700, 0xFFEB9C);
  if (name == "Note") return boxed(solid_fill(base, rgb(0xFFFFCC)), BorderLineStyle::Thin, 0xB2B2B2);
  if (name == "Input") return boxed(colored(0x3F3F76, 0xFFCC99), BorderLineStyle::Thin, 0x7F7F7F);
  if (name == "Output") return boxed(bold(colored(0x3F3F3F, 0xF2F2F2)), BorderLineStyle::Thin, 0x3F3F3F);
  if (name == "Calculation") return boxed(bold(colored(0xFA7D00, 0xF2F2F2)), BorderLineStyle::Thin, 0x7F7F7F);
  if (name == "Check Cell") return boxed(bold(colored(0xFFFFFF, 0xA5A5A5)), BorderLineStyle::Double, 0x3F3F3F);
  if (name == "Linked Cell") {
    Style s = colored(0xFA7D00, std::nullopt);
    s.borders.bottom = line(BorderLineStyle::Double, rgb(0xFF8001));
    return s;
  }
  if (name == "Warning Text") return colored(0xFF0000, std::nullopt);
  if (name == "Explanatory Text") {
    Style s = colored(0x7F7F7F, std::nullopt);
    s.font.italic = true;
    return s;
  }
  if (name == "Title") {
    Style s = heading(18, false);
    s.font.name = theme.major_font;
    return s;
  }
  if (name == "Heading 1") {
    Style s = heading(15, true);
    s.borders.bottom = line(BorderLineStyle::Thick, Color::from_theme(4));
    return s;
  }
  if (name == "Heading 2") {
    Style s = heading(13, true);
    // The second argument is on the same scale as the accent tints below, where a "50% - " prefix
    // also comes to 500.
    s.borders.bottom = line(BorderLineStyle::Thick, Color::from_theme(4, 500));
    return s;
  }
  if (name == "Heading 3") {
    Style s = heading(11, true);
    s.borders.bottom = line(BorderLineStyle::Medium, Color::from_theme(4, 400));
    return s;
  }
  if (name == "Heading 4") return heading(11, true);
  if (name == "Total") {
    Style s = bold(base);
    s.borders.top = line(BorderLineStyle::Thin, Color::from_theme(4));
    s.borders.bottom = line(BorderLineStyle::Double, Color::from_theme(4));
    return s;
  }
  if (name == "Comma") return number_format(R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))");
  if (name == "Comma [0]") return number_format(R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))");
  if (name == "Currency") return number_format(R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))");
  if (name == "Currency [0]") return number_format(R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))");
  if (name == "Percent") return number_format("0%");

  // Accents 1 to 6 sit at theme indexes 4 to 9, hence n + 3.
  const auto accent = [&](int n, int16_t tint, uint8_t font_theme) {
    Style s = solid_fill(base, Color::from_theme(static_cast<uint8_t>(n + 3), tint));
    s.font.color = Color::from_theme(font_theme);
    return s;
  };
  if (auto n = accent_number(name)) return accent(*n, 0, 0);
  constexpr std::string_view kSeparator = "% - ";
  if (const std::size_t sep = name.find(kSeparator); sep != std::string_view::npos) {
    // What follows the separator must be a valid accent, so "40% - Accent9" is an unknown style.
    auto n = accent_number(name.substr(sep + kSeparator.size()));
    if (!n) return std::nullopt;
    auto percent = parse_decimal<int16_t>(name.substr(0, sep), true);
    // A prefix that does not parse as int16_t falls back to the plain accent.
    if (!percent) return accent(*n, 0, 0);
    // A lower percentage means a larger tint: 40 gives 1000 - 400 = 600, and 20 gives 800. The
    // clamp holds prefixes outside 0 to 100 to the ends: 150 would give -500 and becomes 0.
    const int tint = std::clamp(1000 - 10 * int(*percent), 0, 1000);
    // Below 60 percent the font takes theme colour 1; from 60 up it takes colour 0, as on the
    // plain accents.
    return accent(*n, static_cast<int16_t>(tint), *percent < 60 ? 1 : 0);
  }
  return std::nullopt;
}

CommandResult cell_style_command(EngineState& state, const JsonValue& params) {
  const std::string name(param_str(params, "name").value_or("Normal"));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  std::optional<Style> named;
  // User styles come first and ignore ASCII case, so one named "good" replaces the built-in
  // "Good". Without a user style, "good" is unknown, since the built-in lookup is exact.
  for (const auto& [user_name, style] : *wb.cell_styles) {
    if (equals_ascii_caseless(user_name, name)) {
      named = style;
      break;
    }
  }
  if (!named) named = builtin_cell_style(name, wb.theme);
  if (!named) return invalid_params("home.cellStyle", "unknown cell style `" + name + "`");
  const bool number_format_only = std::ranges::find(kNumberFormatStyles, name) != std::end(kNumberFormatStyles);
  // restyle_target checks the ranges and sheet protection before any edit. Its cache calls this
  // once per distinct old style id, so the result must depend on the id alone, never on the cell's
  // position.
  return restyle_target(state, params, [&](StyleTable& styles, StyleId id) {
    return style_with_cell_style(styles, id, *named, number_format_only);
  });
}

CommandResult new_cell_style_command(EngineState& state, const JsonValue& params) {
  auto name = param_str(params, "name");
  if (!name) return invalid_params("home.newCellStyle", missing_param_detail("name"));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  const std::size_t active = static_cast<std::size_t>(wb.active_sheet);
  const Sheet* sheet = wb.sheet(active);
  if (sheet == nullptr) return no_workbook();
  auto from = param_cell_named(state, params, "fromCell", active);
  if (!from) return std::unexpected(std::move(from.error()));
  // An invalid `fromCell` has already returned its error; only an absent one falls back to the
  // active cell.
  const CellRef at = from->value_or(window->active_cell);
  const Style style = wb.styles->get(sheet->style_id_at(at.row, at.col));
  const std::string text(*name);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    auto& list = session.workbook.cell_styles.mut();
    // The old entry must go before the new one is appended: cell_style_command takes the first
    // match, so a leftover would hide the new definition. Redefining "Mine" as "MINE" therefore
    // leaves one entry, at the end of the list. Only the list changes; no cell is restyled.
    std::erase_if(list, [&](const auto& entry) { return equals_ascii_caseless(entry.first, text); });
    list.emplace_back(text, style);
    return JsonValue{{"name", text}};
  });
}

// Neither argument is read and no edit is run, so the answer is the same with or without an open
// workbook.
CommandResult add_ins_command(EngineState&, const JsonValue&) {
  return JsonValue{{"addIns", JsonValue::array()}, {"hint", "Use tabellium-cli mcp or Automate \xE2\x80\xBA scripts"}};
}

}  // namespace tavix
