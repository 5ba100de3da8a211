// The starting states of the layout family's dialogs (line numbers,
// hyphenation, table formula, sort, split cells, text to table,
// picture size), what their OK hands to the commands, and two helpers:
// the separator character of Convert Text to Table and the position
// object the manual hyphenation walk hands to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/engine/session.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/records.h"

namespace tavix::word::ui {

class Editor;

// Lengths shown in the interface's unit (inches, centimetres, ...).
struct LineNumbersDialog {
  std::string restart = "restartPage";  // "restartPage", "restartSection" or "continuous"
  bool enabled = false;
  std::uint32_t start = 1, count_by = 1;
  float distance = 0;  // in the unit
  bool distance_auto = true;
  friend bool operator==(const LineNumbersDialog&, const LineNumbersDialog&) = default;
};

struct HyphenationDialog {
  bool automatic = false, caps = true;
  float zone = 0;  // in the unit
  std::uint32_t limit = 0;
  friend bool operator==(const HyphenationDialog&, const HyphenationDialog&) = default;
};

struct TableFormulaDialog {
  std::string formula;  // "=SUM(ABOVE)", "=SUM(LEFT)" or "="
  friend bool operator==(const TableFormulaDialog&, const TableFormulaDialog&) = default;
};

struct TableSortDialog {
  std::vector<std::string> columns;  // the first row's cell texts
  std::uint32_t column = 0;
  bool descending = false;
  bool header = false;  // the first row is a header row
  friend bool operator==(const TableSortDialog&, const TableSortDialog&) = default;
};

struct SplitCellsDialog {
  std::uint32_t columns = 2, rows = 1;
  bool merge_first = false;
  std::uint32_t cell_positions = 1;  // cells covered, 1..3969
  std::uint32_t grid_end = 1;        // one cell: the end of its grid columns, else 1
  std::uint32_t initial_columns = 2, initial_rows = 1;
  friend bool operator==(const SplitCellsDialog&, const SplitCellsDialog&) = default;
};

struct TextToTableDialog {
  std::string separator = "paragraph";  // "tab", "comma", "paragraph" or "other"
  std::string other = "-";
  std::string column_width;  // "Auto" in the interface language, or a length
  std::string autofit = "initial";
  std::uint64_t columns = 1, rows = 0;
  friend bool operator==(const TextToTableDialog&, const TextToTableDialog&) = default;
};

struct PictureSizeDialog {
  Pos at;
  float width = 0, height = 0;  // points
  float initial_width = 0, initial_height = 0;
  bool picture = false;
  std::string media;
  std::optional<std::pair<float, float>> original;  // the picture at 100%, less what is cropped
  friend bool operator==(const PictureSizeDialog&, const PictureSizeDialog&) = default;
};

using LayoutDialogState = std::variant<LineNumbersDialog, HyphenationDialog, TableFormulaDialog,
                                       TableSortDialog, SplitCellsDialog, TextToTableDialog, PictureSizeDialog>;

// The state a layout dialog opens with, each dialog's builder named by its
// row of the dialog table: none for a dialog without one or when the
// document offers nothing to work on (a table dialog outside tables,
// Picture Size without a selected object).
std::optional<LayoutDialogState> layout_dialog_state(std::string_view name, const Session& session);
std::optional<LayoutDialogState> line_numbers_state(const Session& session);
std::optional<LayoutDialogState> hyphenation_state(const Session& session);
std::optional<LayoutDialogState> table_formula_state(const Session& session);
std::optional<LayoutDialogState> table_sort_state(const Session& session);
std::optional<LayoutDialogState> split_cells_state(const Session& session);
std::optional<LayoutDialogState> text_to_table_state(const Session& session);
std::optional<LayoutDialogState> picture_size_state(const Session& session);
// The fields of the dialogs whose OK builds its command's arguments, as the
// user leaves them: the state is written under these keys, and OK reads
// them back (a number typed where a field wants one; a member that is not
// of its kind keeps the default here). A text that may be typed as digits
// alone is kept as the value it holds.
struct LineNumbersFields {
  bool enabled = false;
  JsonValue restart;
  double start = 1, count_by = 1, distance = 0;
  bool distance_auto = false;
  static constexpr auto fields() {
    using F = LineNumbersFields;
    using form::field;
    return std::tuple{field("enabled", &F::enabled),   field("restart", &F::restart),   field("start", &F::start),
                      field("countBy", &F::count_by),  field("distance", &F::distance), field("distanceAuto", &F::distance_auto)};
  }
};

struct HyphenationFields {
  bool automatic = false, caps = false;
  double zone = 0, limit = 0;
  static constexpr auto fields() {
    using F = HyphenationFields;
    using form::field;
    return std::tuple{field("auto", &F::automatic), field("caps", &F::caps), field("zone", &F::zone), field("limit", &F::limit)};
  }
};

// Sort: the table's columns by the texts of their first row, the column
// sorted by (from 1), the order, and whether the first row is a header.
struct TableSortFields {
  JsonValue columns = JsonValue::array();
  double column = 1;
  bool descending = false, header = false;
  static constexpr auto fields() {
    using F = TableSortFields;
    using form::field;
    return std::tuple{field("columns", &F::columns), field("column", &F::column), field("descending", &F::descending),
                      field("header", &F::header)};
  }
};

struct SplitCellsFields {
  double columns = 2, rows = 1;
  bool merge_first = false;
  static constexpr auto fields() {
    using F = SplitCellsFields;
    using form::field;
    return std::tuple{field("columns", &F::columns), field("rows", &F::rows), field("mergeFirst", &F::merge_first)};
  }
};

struct TextToTableFields {
  JsonValue separator, other, column_width, autofit;
  double columns = 1, rows = 0;
  static constexpr auto fields() {
    using F = TextToTableFields;
    using form::field;
    return std::tuple{field("separator", &F::separator),      field("other", &F::other),
                      field("columnWidth", &F::column_width), field("autofit", &F::autofit),
                      field("columns", &F::columns),          field("rows", &F::rows)};
  }
};

struct PictureSizeFields {
  double width = 0, height = 0;
  static constexpr auto fields() {
    using F = PictureSizeFields;
    using form::field;
    return std::tuple{field("width", &F::width), field("height", &F::height)};
  }
};

// The state as the dialog's fields, named as the dialog's OK hands them on.
JsonValue layout_dialog_json(const LayoutDialogState& state, const Session& session);

// The arguments OK gives the command of a dialog whose fields are not
// simply the command's arguments, from the fields as typed (`fields`,
// numbers read): line numbers, hyphenation, sort, split cells, text to
// table, picture size, AutoCorrect.
JsonValue line_numbers_arguments(const JsonValue& fields, const Session& session);
JsonValue hyphenation_arguments(const JsonValue& fields, const Session& session);
JsonValue table_sort_arguments(const JsonValue& fields, const Session& session);
JsonValue split_cells_arguments(const JsonValue& fields, const Session& session);
JsonValue text_to_table_arguments(const JsonValue& fields, const Session& session);
JsonValue picture_size_arguments(const JsonValue& fields, const Session& session);
JsonValue auto_correct_arguments(const JsonValue& fields, const Session& session);

// "tab" gives TAB, "comma" ",", "other" the first character of `other`
// ("-" when it is empty); any other separator splits by paragraph only.
std::optional<char32_t> text_separator_char(std::string_view separator, std::string_view other);
// A copy of `position` (an empty object when it is not an object) with
// its "off" set to `offset`.
tavix::JsonValue position_with_offset(const tavix::JsonValue& position, std::uint64_t offset);

}  // namespace tavix::word::ui
