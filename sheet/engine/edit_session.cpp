#include "sheet/engine/detail/edit_session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "sheet/calc/recalc.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/detail/table_sync.h"
#include "common/text/decimal.h"

namespace tavix {

void EditSession::put_cell(std::size_t sheet, uint32_t row, uint32_t col, Cell cell) {
  Sheet* s = workbook.sheet_mut(sheet);
  if (s == nullptr) return;
  s->set_cell(row, col, std::move(cell));
  mark_changed(sheet, row, col);
}

Workbook begin_edit_session(const Workbook& workbook) {
  // Copying the record copies the list of sheet references (every sheet
  // stays shared) and the references of the copy-on-write tables.
  return workbook;
}

// --- profile lines

std::string format_elapsed(uint64_t ns) {
  struct Unit {
    uint64_t per;  // nanoseconds in one unit
    int decimals;  // digits below the unit that a nanosecond count carries
    std::string_view name;
  };
  static constexpr Unit kUnits[] = {
      {1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "\xC2\xB5s"}, {1, 0, "ns"}};
  const Unit* unit = &kUnits[3];
  for (const Unit& u : kUnits) {
    if (ns >= u.per) {
      unit = &u;
      break;
    }
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ns / unit->per);
  (void)ec;
  std::string out(buf, end);
  if (unit->decimals > 0) {
    uint64_t frac = ns % unit->per;
    if (frac != 0) {
      std::string digits(static_cast<std::size_t>(unit->decimals), '0');
      for (int i = unit->decimals - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + frac % 10);
        frac /= 10;
      }
      while (!digits.empty() && digits.back() == '0') digits.pop_back();
      out += '.';
      out += digits;
    }
  }
  out += unit->name;
  return out;
}

namespace {

class CommitProfile {
public:
  CommitProfile() : on_(std::getenv("TABELLIUM_PROFILE") != nullptr), start_(std::chrono::steady_clock::now()) {}

  void line(std::string_view head, std::string_view tail = {}) const {
    if (!on_) return;
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    std::string text(head);
    text += format_elapsed(ns < 0 ? 0 : static_cast<uint64_t>(ns));
    text += tail;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
  }

private:
  bool on_;
  std::chrono::steady_clock::time_point start_;
};

// The working copy's sheet paired with a sheet of the window's workbook:
// the same name (ASCII case ignored), as the structure commands keep names
// of the sheets they do not rename. Null when there is none, or when it is
// still the very same shared sheet (nothing written there).
const Sheet* edited_counterpart(const Workbook& after, const Shared<Sheet>& before) {
  auto index = after.sheet_index(before->name);
  if (!index) return nullptr;
  const Shared<Sheet>& candidate = after.sheets[*index];
  if (candidate == before) return nullptr;
  return candidate.get();
}

}  // namespace

// --- commit checks

std::expected<void, std::string> check_locked_cell_edit(const Sheet& sheet, uint32_t row, uint32_t col,
                                                        const std::vector<UnlockedRange>& unlocked) {
  const EditRange* first_with_password = nullptr;
  for (const EditRange& range : sheet.edit_ranges) {
    if (!range.contains(row, col)) continue;
    if (!range.password) return {};
    for (const UnlockedRange& u : unlocked) {
      if (u.sheet == sheet.name && u.title == range.title) return {};
    }
    if (first_with_password == nullptr) first_with_password = &range;
  }
  if (first_with_password != nullptr) {
    return std::unexpected("The range \"" + first_with_password->title +
                           "\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).");
  }
  return protected_sheet_error();
}

std::expected<void, std::string> compare_edited_sheets(const Workbook& before, const Workbook& after,
                                                       const std::vector<UnlockedRange>& unlocked) {
  for (const Shared<Sheet>& old_sheet : before.sheets) {
    if (!old_sheet->protection) continue;
    const Sheet* new_sheet = edited_counterpart(after, old_sheet);
    if (new_sheet == nullptr || !new_sheet->protection) continue;
    // Only the bands the command wrote are looked into.
    for (const CellRef& at : old_sheet->cells.changed_cells(new_sheet->cells)) {
      if (cells_unchanged(old_sheet->cell_at(at.row, at.col).get(), new_sheet->cell_at(at.row, at.col).get())) continue;
      const Style& style = before.styles->get(old_sheet->style_id_at(at.row, at.col));
      if (!style.protection.locked) continue;
      if (auto allowed = check_locked_cell_edit(*old_sheet, at.row, at.col, unlocked); !allowed) return allowed;
    }
  }
  return {};
}

std::expected<void, std::string> check_array_edits(const Workbook& before, const Workbook& after) {
  for (const Shared<Sheet>& old_sheet : before.sheets) {
    if (old_sheet->spills.empty()) continue;
    const Sheet* new_sheet = edited_counterpart(after, old_sheet);
    if (new_sheet == nullptr) continue;
    // The array formulas among the spilling anchors, found once a written
    // cell lies in a spill: a paste over the spills of a column of dynamic
    // formulas then looks at no anchor for each cell.
    std::optional<std::vector<RangeRef>> arrays;
    for (const CellRef& at : old_sheet->cells.changed_cells(new_sheet->cells)) {
      if (!new_sheet->cells.has_content(at.row, at.col)) continue;
      if (!old_sheet->spills.contains(at)) continue;
      if (cells_unchanged(old_sheet->cell_at(at.row, at.col).get(), new_sheet->cell_at(at.row, at.col).get())) continue;
      if (!arrays) {
        arrays.emplace();
        for (const auto& [anchor, area] : old_sheet->spill_ranges) {
          (void)area;
          const CellPtr head = new_sheet->cell_at(anchor.row, anchor.col);
          if (head == nullptr || !head->formula || !head->formula->array) continue;
          if (head->formula->array->start == anchor) arrays->push_back(*head->formula->array);
        }
      }
      for (const RangeRef& recorded : *arrays) {
        if (recorded.start != at && recorded.contains(at)) {
          return std::unexpected(std::string("You can't change part of an array."));
        }
      }
    }
  }
  return {};
}

// --- row heights

float estimate_text_width(std::string_view line, float font_size, bool bold) {
  float sum = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    const utf8::Decoded d = utf8::decode(line, pos);
    pos += d.length;
    const char32_t c = d.valid ? d.code : utf8::kReplacement;
    float factor;
    switch (c) {
      case U' ': case U'(': case U')': case U'-': case U'I': case U'f': case U'r': case U't':
        factor = 0.38f;
        break;
      case U'!': case U'\'': case U',': case U'.': case U':': case U';': case U'i': case U'j': case U'l': case U'|':
        factor = 0.28f;
        break;
      case U'M': case U'W': case U'm': case U'w':
        factor = 0.85f;
        break;
      default:
        if (c >= U'A' && c <= U'Z') factor = 0.65f;
        else if (c >= U'0' && c <= U'9') factor = 0.56f;
        else if (c < 0x80) factor = 0.52f;
        else factor = 1.0f;
    }
    sum += factor;
  }
  return font_size * sum * (bold ? 1.07f : 1.0f) * 96.0f / 72.0f;
}

std::vector<std::string_view> cell_text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t lf = text.find('\n', from);
    std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }
  return lines;
}

namespace {

bool line_info_empty(const LineInfo& info) noexcept {
  return !info.size && !info.style && !info.hidden && info.outline == 0 && !info.collapsed && !info.custom;
}

// The automatic height of a row: the default, or the tallest of its cells.
float measured_row_height(const Workbook& workbook, const Sheet& sheet, uint32_t row) {
  const float d = sheet.default_row_height;
  float h = d;
  for (const RowCellEntry e : sheet.cells.iter_row(row, 0, kMaxCol)) {
    const Style& style = workbook.styles->get(e.cell.style);
    const float s = style.font.size;
    const float scaled = d * s / 11.0f;
    const float rounded = std::round(s * 1.8f);
    const float one_line = std::isnan(scaled) ? rounded : std::max(rounded, scaled);
    float cell_height;
    if (e.cell.value.is_empty() && !e.cell.formula) {
      if (!(s > 11.0f)) continue;
      cell_height = one_line;
    } else {
      const std::string text = grid_cell_text(workbook, sheet, row, e.col);
      const std::vector<std::string_view> lines = cell_text_lines(text);
      std::size_t count = std::max<std::size_t>(lines.size(), 1);
      const float col_width = sheet.column_width(e.col);  // 0 for a hidden column
      // A hidden column shows none of its text, so wrapping it against a
      // width of nothing would only blow its row up to the cap: its lines
      // are counted as written.
      if (style.align.wrap && col_width > 0) {
        const float available = std::max(1.0f, std::max(col_width, 1.0f) - 6.0f);
        std::size_t wrapped = 0;
        for (std::string_view line : lines) {
          if (line.ends_with('\r')) line.remove_suffix(1);  // nor one that ends the text
          const float w = estimate_text_width(line, s, style.font.bold);
          const float parts = std::ceil(w / available);
          wrapped += parts > 1.0f ? static_cast<std::size_t>(parts) : 1;
        }
        count = std::max<std::size_t>(wrapped, 1);
      }
      cell_height = count > 1 ? std::ceil(s * 96.0f / 72.0f * 1.22f * static_cast<float>(count) + 5.0f) : one_line;
    }
    cell_height = std::min(cell_height, kMaxAutoRowHeight);
    h = std::max(h, cell_height);
  }
  return h;
}

}  // namespace

void autofit_row_after_edit(Workbook& workbook, std::size_t sheet_index, uint32_t row) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  const auto record = sheet->rows.find(row);
  const LineInfo* info = record == sheet->rows.end() ? nullptr : &record->second;
  if (info != nullptr && info->custom) return;

  const bool measure = row_needs_autofit(sheet->cells.iter_row(row, 0, kMaxCol), *workbook.styles);

  std::optional<float> size;
  if (measure) {
    const float h = measured_row_height(workbook, *sheet, row);
    if (std::fabs(h - sheet->default_row_height) >= 0.5f) size = h;
  } else if (info == nullptr || !info->size) {
    return;  // nothing to measure and no height to clear
  }

  // The sheet is written only when its record changes, so a row whose height
  // stays leaves the sheet shared.
  LineInfo updated = info != nullptr ? *info : LineInfo{};
  updated.size = size;
  const bool remove = line_info_empty(updated);
  if (info == nullptr ? remove : (!remove && updated == *info)) return;
  Sheet* target = workbook.sheet_mut(sheet_index);
  if (remove) {
    target->rows.erase(row);
  } else {
    target->rows[row] = updated;
  }
}

// --- the frame

CommandResult run_edit(EngineState& state, EditBody body) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const CommitProfile profile;
  const uint64_t document_id = window->document_id;

  EditSession session{
      .workbook = begin_edit_session(*window->workbook),
      .changed_cells = {},
      .rows_to_fit = {},
      .selection = window->selection,
      .active_cell = window->active_cell,
      .anchor = window->anchor,
  };

  CommandResult result = body(session);
  if (!result) return result;

  // The body may have run code that installed or closed windows: find the
  // window again by its document id, never through a kept pointer.
  window = state.window_by_document_id(document_id);
  if (window == nullptr) return command_message("the workbook was closed while the command ran");
  const Workbook& before = *window->workbook;

  const std::size_t marked = session.changed_cells.size();
  sync_tables_after_edit(session);
  if (session.changed_cells.size() != marked) session.moved_rows.reset();
  if (!session.cells_moved) {
    if (auto ok = compare_edited_sheets(before, session.workbook, window->unlocked_ranges); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
  }
  if (!session.full_recalc) {
    if (auto ok = check_array_edits(before, session.workbook); !ok) return std::unexpected(std::move(ok.error()));
  }
  if (session.changed_cells.size() <= kMaxRowsToFitFromChanges) {
    session.rows_to_fit.insert(session.rows_to_fit.end(), session.changed_cells.begin(),
                               session.changed_cells.end());
  }
  profile.line("commit: edit ", ", " + ascii::decimal_text(session.changed_cells.size()) + " changed");

  if (session.full_recalc && session.moved_rows) {
    recalculate_keeping_circular_results(*window, session.workbook, [&] {
      recalculate_after_moving_rows(window->calc, session.workbook, *session.moved_rows);
    });
  } else if (session.full_recalc) {
    recalculate_keeping_circular_results(*window, session.workbook,
                                         [&] { recalculate_workbook(window->calc, session.workbook); });
  } else if (!session.changed_cells.empty()) {
    recalculate_changed_cells(window->calc, session.workbook, session.changed_cells);
  }
  profile.line("commit: + recalc ");

  std::vector<CellKey>& rows = session.rows_to_fit;
  std::sort(rows.begin(), rows.end(), [](const CellKey& a, const CellKey& b) {
    return a.sheet != b.sheet ? a.sheet < b.sheet : a.row < b.row;
  });
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const CellKey& a, const CellKey& b) { return a.sheet == b.sheet && a.row == b.row; }),
             rows.end());
  for (const CellKey& k : rows) autofit_row_after_edit(session.workbook, static_cast<std::size_t>(k.sheet), k.row);
  profile.line("commit: + rows ");

  // A new reference after every successful edit, also when nothing changed:
  // the executor sees the change of identity and pushes the undo step.
  window->workbook = std::make_shared<Workbook>(std::move(session.workbook));
  // The window's selection is never empty; a body that emptied its copy
  // keeps the window's own.
  if (!session.selection.empty()) window->selection = std::move(session.selection);
  window->active_cell = session.active_cell;
  window->anchor = session.anchor;
  return result;
}

CommandResult run_sheet_edit(EngineState& state, std::size_t index, SheetEditBody body) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* target = session.sheet_mut(index);
    if (target == nullptr) return command_message("no such sheet");
    return body(session, *target);
  });
}

}  // namespace tavix
