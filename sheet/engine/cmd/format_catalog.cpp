// The formatting family's 48 records in their fixed order, and the adapters
// that give shared handlers their fixed argument.
//
// A record whose handler has not landed carries nullptr and is left out of
// the catalogue, so its id stays unknown until it lands; its place in the
// order is kept by this list.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/command.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

// A shared handler with its fixed arguments, as a command handler.
template <auto Handler, auto... Fixed>
CommandResult bound(EngineState& state, const JsonValue& params) {
  // Fixed holds template arguments, so each combination is a function of its own with the plain
  // command signature and nothing stored: bound<step_indent, -1> calls step_indent(state, params,
  // -1). The handler's result, error or not, is returned unchanged.
  return Handler(state, params, Fixed...);
}
// The flag is settled at compile time while `params` passes through whole, so set_style_flag
// itself still reads whatever the caller sent, such as `range` or `on`.
template <StyleFlag F>
constexpr CommandHandler flag_adapter = bound<set_style_flag, F>;
// These records act as toggles, because set_horizontal_alignment writes General when the active
// cell already has A and `on` is absent. Running home.alignLeft twice on a General cell gives
// Left, then General.
template <HAlign A>
constexpr CommandHandler halign_adapter = bound<set_horizontal_alignment, A>;
// Unlike the horizontal adapters these do not toggle: set_vertical_alignment writes A each time,
// so running the same command again asks for the same alignment.
template <VAlign A>
constexpr CommandHandler valign_adapter = bound<set_vertical_alignment, A>;
// The sign gives the direction: 1 serves home.increaseIndent and -1 serves home.decreaseIndent,
// both through step_indent.
template <int Step>
constexpr CommandHandler indent_adapter = bound<step_indent, Step>;
// The cast fixes the type that `auto... Fixed` deduces, so the argument reaches step_decimals as
// an int32_t. As with indents, 1 is the increase record and -1 the decrease record.
template <int Step>
constexpr CommandHandler decimals_adapter = bound<step_decimals, int32_t(Step)>;
// Here the direction is a bool rather than a signed step: true for home.increaseFontSize, false
// for home.decreaseFontSize.
template <bool Up>
constexpr CommandHandler font_size_adapter = bound<step_font_size, Up>;
// Unmerging is a mode of merge_command too, so a change to that handler reaches all four merge
// records.
template <MergeMode M>
constexpr CommandHandler merge_adapter = bound<merge_command, M>;
// The order of the two bools matters and the compiler cannot check it: rows or columns first, hide
// or unhide second. <false, true> is Hide Columns; swapped to <true, false> it would be Unhide
// Rows.
template <bool Rows, bool Hide>
constexpr CommandHandler hide_adapter = bound<hide_lines, Rows, Hide>;
CommandResult accounting_adapter(EngineState& state, const JsonValue& params) {
  // `symbol` is described but not read: the code always shows "$".
  return apply_number_format(state, params, kAccountingFormat);
}
// A function is written out because the fixed argument is text, and a string literal cannot be a
// template argument of `bound`.
CommandResult percent_adapter(EngineState& state, const JsonValue& params) {
  // The format code is fixed here, while `params` still goes along for the target range.
  return apply_number_format(state, params, "0%");
}
// Same shape as percent_adapter, with the code taken from the shared constant kCommaFormat.
CommandResult comma_adapter(EngineState& state, const JsonValue& params) {
  return apply_number_format(state, params, kCommaFormat);
}

// Builds one catalogue entry and fills in what the whole family shares, so a command that needs
// other availability or must not be undoable has to call command_record directly. The `params`
// text only describes the arguments; nothing here checks a call against it, and each handler reads
// its own parameters.
CommandRecord record(Shortcut shortcut, std::string_view id, std::string_view label, const Menu& menu,
                     std::string_view params, CommandHandler handler) {
  // Every record needs an open workbook and is recordable and undoable.
  return command_record(shortcut, id, label, menu, params, workbook_open_available, handler, true, true);
}

}  // namespace

// Returns the full list, including any record whose handler is nullptr; format_catalog is the
// function that filters those. The vector's order is the catalogue's order, so a new command goes
// in at its intended place rather than at the end.
std::vector<CommandRecord> formatting_commands() {
  // An empty optional, passed by the records that have no keyboard shortcut.
  const Shortcut none;
  const Menu font{"Home", "Font"};
  const Menu format{"Home", "Cells", "Format"};
  const Menu alignment{"Home", "Alignment"};
  const Menu number{"Home", "Number"};
  const Menu styles{"Home", "Styles"};
  // Extends the path of `format` by one level, so the two must be changed together if the Format
  // menu is renamed or moved.
  const Menu hide{"Home", "Cells", "Format", "Hide & Unhide"};
  // An empty path, used by home.shrinkToFit, which has an id and a label but no menu position.
  const Menu no_menu{};
  // Ids are more than labels: draw_border_command runs "home.borders" by that string, and handlers
  // repeat their ids in error messages, so renaming one here means changing those strings as well.
  return {
      record("Cmd+B", "home.bold", "Bold", font, "{range?, on?: bool}", flag_adapter<StyleFlag::Bold>),
      record("Cmd+I", "home.italic", "Italic", font, "{range?, on?}", flag_adapter<StyleFlag::Italic>),
      record("Cmd+U", "home.underline", "Underline", font,
             "{range?, on?, style?: single|double|singleAccounting|doubleAccounting}", set_underline),
      record(none, "home.doubleUnderline", "Double Underline", font, "{range?}", set_double_underline),
      record("Cmd+Shift+X", "home.strikethrough", "Strikethrough", font, "{range?, on?}",
             flag_adapter<StyleFlag::Strike>),
      record(none, "home.superscript", "Superscript", font, "{range?, on?}", flag_adapter<StyleFlag::Superscript>),
      record(none, "home.subscript", "Subscript", font, "{range?, on?}", flag_adapter<StyleFlag::Subscript>),
      record(none, "home.fontName", "Font", font, "{range?, name: \"Calibri\"}", set_font_name),
      record(none, "home.fontSize", "Font Size", font, "{range?, size: 11}", set_font_size),
      record("Cmd+Shift+>", "home.increaseFontSize", "Increase Font Size", font, "{range?}",
             font_size_adapter<true>),
      record("Cmd+Shift+<", "home.decreaseFontSize", "Decrease Font Size", font, "{range?}",
             font_size_adapter<false>),
      record(none, "home.fontColor", "Font Color", font,
             "{range?, color: \"#C00000\" | \"auto\" | {theme: 4, tint: -0.25}}", set_font_color),
      record(none, "home.fillColor", "Fill Color", font, "{range?, color: \"#FFFF00\" | \"none\" | {theme, tint}}",
             set_fill_color),
      record(none, "home.borders", "Borders", font,
             "{range?, preset: bottom|top|left|right|none|all|outside|thickOutside|thickBottom|doubleBottom|"
             "topBottom|topThickBottom|topDoubleBottom|insideHorizontal|insideVertical|inside|diagonalDown|"
             "diagonalUp, style?: thin|medium|thick|dashed|dotted|double|hair\u2026, color?}",
             borders_command),
      record("Cmd+1", "home.formatCells", "Format Cells\u2026", format,
             "{range?, style: {font?, fill?, borders?, align?, numFmt?, protection?}} (partial Style JSON merged in)",
             format_cells_command),
      record("Cmd+L", "home.alignLeft", "Align Left", alignment, "{range?}", halign_adapter<HAlign::Left>),
      record("Cmd+E", "home.alignCenter", "Center", alignment, "{range?}", halign_adapter<HAlign::Center>),
      record(none, "home.alignRight", "Align Right", alignment, "{range?}", halign_adapter<HAlign::Right>),
      record(none, "home.justify", "Justify", alignment, "{range?}", halign_adapter<HAlign::Justify>),
      record(none, "home.alignTop", "Top Align", alignment, "{range?}", valign_adapter<VAlign::Top>),
      record(none, "home.alignMiddle", "Middle Align", alignment, "{range?}", valign_adapter<VAlign::Center>),
      record(none, "home.alignBottom", "Bottom Align", alignment, "{range?}", valign_adapter<VAlign::Bottom>),
      record(none, "home.wrapText", "Wrap Text", alignment, "{range?, on?}", flag_adapter<StyleFlag::Wrap>),
      record(none, "home.shrinkToFit", "Shrink to Fit", no_menu, "{range?, on?}", flag_adapter<StyleFlag::Shrink>),
      record("Ctrl+Alt+Tab", "home.increaseIndent", "Increase Indent", alignment, "{range?}", indent_adapter<1>),
      record("Ctrl+Alt+Shift+Tab", "home.decreaseIndent", "Decrease Indent", alignment, "{range?}",
             indent_adapter<-1>),
      record(none, "home.orientation", "Orientation", alignment,
             "{range?, angle: -90..90 | \"vertical\" | \"counterclockwise\" | \"clockwise\" | \"up\" | \"down\" | 0}",
             set_orientation),
      record(none, "home.mergeCenter", "Merge & Center", alignment, "{range?}", merge_adapter<MergeMode::Center>),
      record(none, "home.mergeAcross", "Merge Across", alignment, "{range?}", merge_adapter<MergeMode::Across>),
      record(none, "home.mergeCells", "Merge Cells", alignment, "{range?}", merge_adapter<MergeMode::Cells>),
      record(none, "home.unmergeCells", "Unmerge Cells", alignment, "{range?}", merge_adapter<MergeMode::Unmerge>),
      record(none, "home.numberFormat", "Number Format", number,
             "{range?, format: \"General\"|\"Number\"|\"Currency\"|\"Accounting\"|\"Short Date\"|\"Long Date\"|"
             "\"Time\"|\"Percentage\"|\"Fraction\"|\"Scientific\"|\"Text\" | code: \"0.00\"}",
             set_number_format),
      record(none, "home.accounting", "Accounting Number Format", number, "{range?, symbol?: \"$\"}",
             accounting_adapter),
      record("Ctrl+Shift+%", "home.percent", "Percent Style", number, "{range?}", percent_adapter),
      record(none, "home.comma", "Comma Style", number, "{range?}", comma_adapter),
      record(none, "home.increaseDecimal", "Increase Decimal", number, "{range?}", decimals_adapter<1>),
      record(none, "home.decreaseDecimal", "Decrease Decimal", number, "{range?}", decimals_adapter<-1>),
      record(none, "home.cellStyle", "Cell Styles", styles,
             "{range?, name: \"Good\"|\"Bad\"|\"Neutral\"|\"Heading 1\"|\"Title\"|\"Total\"|\"Accent1\"\u2026|"
             "\"Normal\"}",
             cell_style_command),
      record(none, "home.rowHeight", "Row Height\u2026", format,
             "{rows?: \"2:5\" | \"2:2,4:5\", height: 20 (points on screen)}", row_height_command),
      record(none, "home.columnWidth", "Column Width\u2026", format,
             "{cols?: \"B:D\" | \"B:B,D:F\", width: 64 (points) | chars: 8.43}", column_width_command),
      record(none, "home.autofitRowHeight", "AutoFit Row Height", format, "{rows?}",
             autofit_row_height_command),
      record(none, "home.autofitColumnWidth", "AutoFit Column Width", format, "{cols?}",
             autofit_column_width_command),
      record(none, "home.defaultWidth", "Default Width\u2026", format, "{width: 64}",
             default_width_command),
      record("Cmd+9", "home.hideRows", "Hide Rows", hide, "{rows?}", hide_adapter<true, true>),
      record("Cmd+0", "home.hideColumns", "Hide Columns", hide, "{cols?}", hide_adapter<false, true>),
      record("Cmd+Shift+9", "home.unhideRows", "Unhide Rows", hide, "{rows?}", hide_adapter<true, false>),
      record("Cmd+Shift+0", "home.unhideColumns", "Unhide Columns", hide, "{cols?}", hide_adapter<false, false>),
      record(none, "home.lockCell", "Lock Cell", format, "{range?, on?}", flag_adapter<StyleFlag::Locked>),
  };
}

// Gives the list without the records that cannot run. The vector is built anew on each call and
// belongs to the caller.
std::vector<CommandRecord> format_catalog() {
  std::vector<CommandRecord> all = formatting_commands();
  // erase_if keeps the survivors in their relative order, so a removed record leaves the order of
  // the others as it was. When every handler is set, nothing is removed.
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

}  // namespace tavix
