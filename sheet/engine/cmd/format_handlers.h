// The handlers of the formatting family, for its catalogue and its tests,
// and for the catalogues that register the family's other six commands
// (`home.conditionalFormat`, `home.clearRules`, `home.manageRules`,
// `home.drawBorder`, `home.newCellStyle`, `home.addIns`).
// Each takes the engine state and the parameter object and answers JSON or
// the error text; the shared handlers take the fixed argument their
// commands' adapters give them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/cond_format.h"
#include "sheet/model/style.h"

namespace tavix {

// --- fonts, colours, on/off
enum class StyleFlag : uint8_t { Bold, Italic, Strike, Superscript, Subscript, Wrap, Shrink, Locked };
CommandResult set_style_flag(EngineState& state, const JsonValue& params, StyleFlag flag);
CommandResult set_underline(EngineState& state, const JsonValue& params);
// `set_underline` with `style` forced to "double".
CommandResult set_double_underline(EngineState& state, const JsonValue& params);
CommandResult set_font_name(EngineState& state, const JsonValue& params);
CommandResult set_font_size(EngineState& state, const JsonValue& params);
CommandResult step_font_size(EngineState& state, const JsonValue& params, bool up);
CommandResult set_font_color(EngineState& state, const JsonValue& params);
CommandResult set_fill_color(EngineState& state, const JsonValue& params);

// --- alignment, indent, orientation, merges
CommandResult set_horizontal_alignment(EngineState& state, const JsonValue& params, HAlign align);
CommandResult set_vertical_alignment(EngineState& state, const JsonValue& params, VAlign align);
CommandResult step_indent(EngineState& state, const JsonValue& params, int step);
CommandResult set_orientation(EngineState& state, const JsonValue& params);
enum class MergeMode : uint8_t { Center, Across, Cells, Unmerge };
CommandResult merge_command(EngineState& state, const JsonValue& params, MergeMode mode);

// --- number formats
CommandResult set_number_format(EngineState& state, const JsonValue& params);
CommandResult apply_number_format(EngineState& state, const JsonValue& params, std::string_view code);
CommandResult step_decimals(EngineState& state, const JsonValue& params, int32_t step);

// --- borders, Format Cells, cell styles
CommandResult borders_command(EngineState& state, const JsonValue& params);
CommandResult draw_border_command(EngineState& state, const JsonValue& params);
CommandResult format_cells_command(EngineState& state, const JsonValue& params);
CommandResult cell_style_command(EngineState& state, const JsonValue& params);
CommandResult new_cell_style_command(EngineState& state, const JsonValue& params);
CommandResult add_ins_command(EngineState& state, const JsonValue& params);
// The built-in cell style of that exact name, or none.
std::optional<Style> builtin_cell_style(std::string_view name, const Theme& theme);

// --- conditional formats
CommandResult conditional_format_command(EngineState& state, const JsonValue& params);
CommandResult clear_rules_command(EngineState& state, const JsonValue& params);
CommandResult manage_rules_command(EngineState& state, const JsonValue& params);
// A plain text as the formula of a CellIs bound: a number as it is, "=..."
// without its equals signs, anything else as a quoted text literal.
std::string value_to_cf_formula(std::string_view text);
// The comparison a conditional format's or a validation's `operator` names
// ("greaterThan" and the like as aliases); none for another word.
std::optional<CompareOp> compare_op_named(std::string_view name);
// A threshold object {type?, value?}; `fallback` when not an object.
CfValueKind read_cf_threshold(const JsonValue* value, CfValueKind fallback);

// --- notes and comments
enum class NoteKind : uint8_t { Note, Comment };
// Stores a new note or comment record for the cell of the sheet (author,
// text, no replies), replacing any record there, in one edit; {"cell": A1}.
// "no such sheet" when the index names none.
CommandResult add_note_or_comment(EngineState& state, std::size_t sheet_index, CellRef cell, std::string author,
                                  std::string text, NoteKind kind);
// The parameters of `review.newNote` and `review.newComment`: `sheet`,
// `range` and `cell` as every command reads them (the active cell without
// `cell`), `text` (a string, else empty) and `author` (a string, else the
// engine's user name), handed to add_note_or_comment.
CommandResult note_or_comment_params(EngineState& state, const JsonValue& params, NoteKind kind);

// --- rows and columns
CommandResult row_height_command(EngineState& state, const JsonValue& params);
CommandResult column_width_command(EngineState& state, const JsonValue& params);
CommandResult autofit_row_height_command(EngineState& state, const JsonValue& params);
CommandResult autofit_column_width_command(EngineState& state, const JsonValue& params);
CommandResult default_width_command(EngineState& state, const JsonValue& params);
CommandResult hide_lines(EngineState& state, const JsonValue& params, bool rows, bool hide);

}  // namespace tavix
