// Borders: the eighteen presets of `home.borders` and `home.drawBorder`,
// which maps an edge name to a preset and runs `home.borders`.
//
// A preset decides a cell's lines from where the cell sits in its range
// (first or last row, first or last column, inside), so a cell's new style
// depends on its old style id and those four flags only: the results are
// cached under that pair, and a range of two million cells of a few styles
// interns a handful of records.
#include <optional>
#include <unordered_map>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr uint64_t kMaxBorderCells = 2'000'000;

enum PositionFlag : uint8_t { kFirstRow = 1, kLastRow = 2, kFirstCol = 4, kLastCol = 8 };

BorderLineStyle line_style_param(const JsonValue& params) {
  // Each style by its command word ("mediumDashed"), but for
  // MediumDashDotDot, which no name gives.
  if (auto name = param_str(params, "style")) {
    const std::optional<BorderLineStyle> style = enum_from_command_word<BorderLineStyle>(*name);
    if (style && *style != BorderLineStyle::MediumDashDotDot) return *style;
  }
  return BorderLineStyle::Thin;
}

// The lines a preset sets on a cell with the given position flags.
void apply_preset(Borders& b, std::string_view preset, uint8_t flags, BorderLine line) {
  const bool first_row = flags & kFirstRow, last_row = flags & kLastRow;
  const bool first_col = flags & kFirstCol, last_col = flags & kLastCol;
  const BorderLine thick{BorderLineStyle::Thick, line.color};
  const BorderLine dbl{BorderLineStyle::Double, line.color};
  if (preset == "bottom") {
    if (last_row) b.bottom = line;
  } else if (preset == "top") {
    if (first_row) b.top = line;
  } else if (preset == "left") {
    if (first_col) b.left = line;
  } else if (preset == "right") {
    if (last_col) b.right = line;
  } else if (preset == "none") {
    b = Borders{};
  } else if (preset == "all") {
    b.left = b.right = b.top = b.bottom = line;
  } else if (preset == "outside" || preset == "thickOutside") {
    const BorderLine l = preset == "thickOutside" ? thick : line;
    if (first_row) b.top = l;
    if (last_row) b.bottom = l;
    if (first_col) b.left = l;
    if (last_col) b.right = l;
  } else if (preset == "thickBottom") {
    if (last_row) b.bottom = thick;
  } else if (preset == "doubleBottom") {
    if (last_row) b.bottom = dbl;
  } else if (preset == "topBottom" || preset == "topThickBottom" || preset == "topDoubleBottom") {
    if (first_row) b.top = line;
    if (last_row) b.bottom = preset == "topBottom" ? line : preset == "topThickBottom" ? thick : dbl;
  } else if (preset == "insideHorizontal" || preset == "insideVertical" || preset == "inside") {
    if (preset != "insideVertical") {
      if (!first_row) b.top = line;
      if (!last_row) b.bottom = line;
    }
    if (preset != "insideHorizontal") {
      if (!first_col) b.left = line;
      if (!last_col) b.right = line;
    }
  } else if (preset == "diagonalDown") {
    b.diag_down = line;
  } else if (preset == "diagonalUp") {
    b.diag_up = line;
  }
}

// The neighbour's line that faces the range, cleared.
StyleId clear_facing_border(StyleTable& styles, StyleId id, int row_offset, int col_offset) {
  Style s = styles.get(id);
  BorderLine& line = row_offset == -1   ? s.borders.bottom
                     : row_offset == 1  ? s.borders.top
                     : col_offset == -1 ? s.borders.right
                                        : s.borders.left;
  line = BorderLine{};
  return styles.intern(std::move(s));
}

}  // namespace

CommandResult borders_command(EngineState& state, const JsonValue& params) {
  const std::string preset(param_str(params, "preset").value_or("bottom"));
  const Color color = parse_color_param(param_value(params, "color")).value_or(Color::automatic());
  const BorderLine line{line_style_param(params), color};
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  if (auto allowed = check_format_allowed(state, sheet_index, FormatPermission::Cells); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  const std::size_t si = sheet_index;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    StyleTable& styles = session.workbook.styles.mut();
    // (old id << 4 | position flags) -> new id.
    std::unordered_map<uint64_t, StyleId> cache;
    for (const RangeRef& range : ranges) {
      if (range.rows() * range.cols() > kMaxBorderCells) return invalid_params("home.borders", "selection too large");
      Sheet* sheet = session.sheet_mut(si);
      if (sheet == nullptr) return command_message("no such sheet");
      const auto flags_at = [&](uint32_t row, uint32_t col) -> uint8_t {
        return (row == range.start.row ? kFirstRow : 0) | (row == range.end.row ? kLastRow : 0) |
               (col == range.start.col ? kFirstCol : 0) | (col == range.end.col ? kLastCol : 0);
      };
      restyle_block(
          *sheet, range,
          [&](uint32_t row, uint32_t col, StyleId old) {
            const uint8_t flags = flags_at(row, col);
            auto [it, inserted] = cache.try_emplace(uint64_t(old) << 4 | flags, 0);
            if (inserted) {
              Style s = styles.get(old);
              apply_preset(s.borders, preset, flags, line);
              it->second = styles.intern(std::move(s));
            }
            return it->second;
          },
          true);
      if (preset != "none") continue;
      // "none" also clears the neighbours' lines that face the range.
      const auto clear = [&](uint32_t row, uint32_t col, int dr, int dc) {
        const int64_t nr = int64_t(row) + dr, nc = int64_t(col) + dc;
        if (nr < 0 || nc < 0 || nr > kMaxRow || nc > kMaxCol) return;
        const auto r = static_cast<uint32_t>(nr), c = static_cast<uint32_t>(nc);
        const StyleId was = sheet->style_id_at(r, c);
        const StyleId now = clear_facing_border(styles, was, dr, dc);
        if (now != was) sheet->set_style_at(r, c, now);
      };
      for (uint32_t col = range.start.col;; ++col) {
        clear(range.start.row, col, -1, 0);
        clear(range.end.row, col, 1, 0);
        if (col == range.end.col) break;
      }
      for (uint32_t row = range.start.row;; ++row) {
        clear(row, range.start.col, 0, -1);
        clear(row, range.end.col, 0, 1);
        if (row == range.end.row) break;
      }
    }
    return JsonValue();
  });
}

CommandResult draw_border_command(EngineState& state, const JsonValue& params) {
  std::string_view preset = "all";
  if (auto edge = param_str(params, "edge")) {
    if (*edge == "top" || *edge == "bottom" || *edge == "left" || *edge == "right") preset = *edge;
    else if (*edge == "outline") preset = "outside";
  }
  JsonValue forwarded = params.is_object() && !params.empty() ? params : JsonValue::object();
  forwarded["preset"] = std::string(preset);
  return execute_command(state, "home.borders", std::move(forwarded));
}

}  // namespace tavix
