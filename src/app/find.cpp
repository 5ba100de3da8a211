#include "src/app/find.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_stdlib.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/text/decimal.h"
#include "sheet/core/ref.h"
#include "common/text/utf8.h"
#include "src/app/app.h"
#include "src/grid/draw.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// The number of characters of the full Unicode lower-case form.
std::size_t full_lower_length(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower();
  return static_cast<std::size_t>(u.countChar32());
}

// The first occurrence of `needle` in `hay` at or after `from`.
std::optional<std::size_t> find_from(const std::u32string& hay, const std::u32string& needle, std::size_t from) {
  if (needle.empty() || from > hay.size()) return std::nullopt;
  const std::size_t at = std::u32string_view(hay).find(needle, from);
  if (at == std::u32string_view::npos) return std::nullopt;
  return at;
}

// The cells a workbook block shows, in search order, from `start` on: the
// first whose shown text contains the searched text. Returns the entry, the
// row, the column and the position.
struct CellHit {
  std::size_t entry = 0;
  uint32_t row = 0;
  uint32_t col = 0;
  uint64_t position = 0;
};

std::optional<CellHit> find_in_block(const Application& app, const doc::WorkbookBlock& block, uint64_t start) {
  const FindPanel& panel = app.find;
  const Workbook& workbook = app.document.workbook();
  const bool italian = !app.english();
  for (std::size_t e = 0; e < block.sheets.size(); ++e) {
    const doc::SheetView& view = block.sheets[e];
    // A sheet the workbook no longer has counts as empty cells.
    const Sheet* sheet = app.document.find_sheet(view.name);
    if (sheet == nullptr || view.rows == 0 || view.cols == 0) continue;
    const uint64_t base = static_cast<uint64_t>(e) * kFindEntryStride;
    const uint64_t cells = static_cast<uint64_t>(view.rows) * view.cols;
    if (base + cells <= start) continue;
    const uint64_t first = start > base ? start - base : 0;
    for (uint64_t k = first; k < cells; ++k) {
      const auto row = static_cast<uint32_t>(k / view.cols);
      const auto col = static_cast<uint32_t>(k % view.cols);
      // The text as the grid draws it: in Italian "2,5", "VERO" and dates
      // day first, which is what the user reads and types to find.
      const std::string shown =
          grid::interface_cell_text(workbook, *sheet, row, col, workbook.styles->get(sheet->style_id_at(row, col)), italian);
      if (shown.empty()) continue;
      if (find_contains(shown, panel.find_text, panel.match_case)) return CellHit{e, row, col, base + k};
    }
  }
  return std::nullopt;
}

void found_in_text(Application& app, std::size_t block, std::size_t position, std::size_t length) {
  const doc::TextBlock& paragraph = *app.document.blocks[block].text();
  app.find_match = FindMatch{block, position};
  app.pending_cursor = TextRange{paragraph.id, position, position + length};
  app.sheet_active = false;
  app.status_text = format_ui_text("Trovato «{}».", {app.find.find_text});
}

void found_in_cell(Application& app, std::size_t block, const CellHit& hit) {
  app.find_match = FindMatch{block, hit.position};
  app.commit_cell_edit();
  doc::WorkbookBlock& wb = *app.document.blocks[block].sheet();
  wb.active = hit.entry;
  const std::string sheet = wb.sheets[hit.entry].name;
  app.sheet_selection = ActiveSelection{sheet, hit.row, hit.col, hit.row, hit.col};
  app.sheet_active = true;
  app.reload_cell_text();
  app.status_text =
      format_ui_text("Trovato «{}» in {}!{}.", {app.find.find_text, sheet, CellRef{hit.row, hit.col}.to_a1()});
}

// One visit of a block from `start`; true when an occurrence was found (and
// made current). `in_cell` tells where.
bool search_block(Application& app, std::size_t index, uint64_t start, const std::u32string& needle, bool& in_cell) {
  const doc::DocBlock& block = app.document.blocks[index];
  if (const doc::TextBlock* t = block.text()) {
    const std::u32string hay = find_fold(t->text, app.find.match_case);
    if (start > hay.size()) return false;
    if (std::optional<std::size_t> at = find_from(hay, needle, static_cast<std::size_t>(start))) {
      found_in_text(app, index, *at, needle.size());
      in_cell = false;
      return true;
    }
    return false;
  }
  if (const doc::WorkbookBlock* wb = block.sheet()) {
    if (std::optional<CellHit> hit = find_in_block(app, *wb, start)) {
      found_in_cell(app, index, *hit);
      in_cell = true;
      return true;
    }
  }
  return false;
}

const char* translated(std::string_view italian) { return translate_ui_text(italian).data(); }

}  // namespace

std::u32string find_fold(std::string_view text, bool match_case) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    i += d.length;
    const char32_t c = d.valid ? d.code : utf8::kReplacement;
    out.push_back(match_case ? c : static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return out;
}

bool find_contains(std::string_view haystack, std::string_view needle, bool match_case) {
  if (needle.empty()) return true;
  if (match_case) return haystack.find(needle) != std::string_view::npos;
  return find_from(find_fold(haystack, false), find_fold(needle, false), 0).has_value();
}

void open_find(Application& app, bool replace) {
  app.find.open = true;
  app.find.replace_mode = replace;
  app.find.focus_find_field = true;
}

bool find_next(Application& app) {
  if (app.find.find_text.empty()) return false;
  const std::size_t count = app.document.blocks.size();
  if (count == 0) return false;
  const std::u32string needle = find_fold(app.find.find_text, app.find.match_case);
  std::size_t first = 0;
  uint64_t start = 0;
  if (app.find_match && app.find_match->block < count) {
    first = app.find_match->block;
    start = app.find_match->position + 1;
  }
  // The blocks from the current one to the end, then from the first one
  // round to the current one again, which is visited from its beginning
  // last: occurrences before the current one in its block come last.
  bool in_cell = false;
  for (std::size_t step = 0; step <= count; ++step) {
    const std::size_t index = (first + step) % count;
    if (search_block(app, index, step == 0 ? start : 0, needle, in_cell)) return in_cell;
  }
  app.find_match.reset();
  app.status_text = format_ui_text("«{}» non trovato.", {app.find.find_text});
  return false;
}

bool replace_one(Application& app) {
  if (app.find.find_text.empty()) return false;
  if (app.find_match && app.find_match->block < app.document.blocks.size()) {
    const FindMatch match = *app.find_match;
    if (const doc::TextBlock* t = app.document.blocks[match.block].text()) {
      const std::u32string hay = find_fold(t->text, app.find.match_case);
      const std::u32string needle = find_fold(app.find.find_text, app.find.match_case);
      if (match.position + needle.size() <= hay.size() &&
          std::u32string_view(hay).substr(static_cast<std::size_t>(match.position), needle.size()) == needle) {
        app.snapshot_for_edit();
        doc::TextBlock& paragraph = *app.document.blocks[match.block].text();
        const auto at = static_cast<std::size_t>(match.position);
        paragraph.replace_range(at, at + needle.size(), app.find.replace_text);
        const std::size_t inserted = utf8::count(app.find.replace_text);
        app.find_match = FindMatch{match.block, inserted == 0 ? match.position : match.position + inserted - 1};
      }
    }
  }
  return find_next(app);
}

void replace_all(Application& app) {
  const FindPanel& panel = app.find;
  if (panel.find_text.empty()) return;
  app.commit_cell_edit();
  // The document as it was becomes an undo step only when something was
  // replaced: a replace that changed nothing leaves the document unmodified.
  doc::DocSnapshot before = app.document_snapshot();
  const std::u32string needle = find_fold(panel.find_text, panel.match_case);
  uint64_t in_text = 0;
  std::vector<std::size_t> hits;
  for (doc::DocBlock& block : app.document.blocks) {
    doc::TextBlock* t = block.text();
    if (t == nullptr || t->text.empty()) continue;
    const std::u32string hay = find_fold(t->text, panel.match_case);
    // A paragraph whose lower-case form has another length is left as it
    // is: its case-blind occurrences are not safely placed in the original.
    if (!panel.match_case && full_lower_length(t->text) != hay.size()) continue;
    hits.clear();
    for (std::optional<std::size_t> at = find_from(hay, needle, 0); at; at = find_from(hay, needle, *at + needle.size()))
      hits.push_back(*at);
    // From the last to the first, so the earlier positions stay valid.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) t->replace_range(*it, *it + needle.size(), panel.replace_text);
    in_text += hits.size();
  }

  uint64_t in_cells = 0;
  const std::vector<std::string> sheets = app.document.shown_sheet_names();
  if (!sheets.empty()) {
    JsonValue args = JsonValue::object();
    args["what"] = panel.find_text;
    args["with"] = panel.replace_text;
    args["matchCase"] = panel.match_case;
    args["all"] = true;
    args["within"] = "workbook";
    const CommandResult result =
        app.document.run_sheet_command(sheets.front(), 0, 0, RangeRef::single(CellRef{0, 0}), "edit.replace", args);
    if (result && result->is_object()) {
      const JsonValue* n = nullptr;
      if (result->contains("replaced"))
        n = &(*result)["replaced"];
      else if (result->contains("count"))
        n = &(*result)["count"];
      if (n != nullptr && n->is_number_integer() && n->get<int64_t>() >= 0) in_cells = n->get<uint64_t>();
    }
  }
  if (in_text + in_cells > 0) {
    app.push_undo(std::move(before));
    app.typing_undo.reset();
  }
  if (app.sheet_selection) app.reload_cell_text();
  app.cell_edit.cancel();
  app.status_text = format_ui_text("Sostituzioni: {} nel testo, {} nelle celle.",
                                   {ascii::decimal_text(in_text), ascii::decimal_text(in_cells)});
}

bool run_find_request(Application& app) {
  const FindRequest request = std::exchange(app.find.request, FindRequest::None);
  if (app.find.find_text.empty()) return false;
  switch (request) {
    case FindRequest::None: return false;
    case FindRequest::Next: return find_next(app);
    case FindRequest::One: return replace_one(app);
    case FindRequest::All: replace_all(app); return false;
  }
  return false;
}

// --- drawing

namespace {

// A new row of the fields' table: `label` in its first column, the next
// item 220 wide in the second.
void field_row(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(220);
}

}  // namespace

void draw_find_fields(FindPanel& panel) {
  field_row(translated("Trova:"));
  if (std::exchange(panel.focus_find_field, false)) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##find_text", &panel.find_text);
  // Enter asks for the next match; leaving the field any other way does not.
  if (ImGui::IsItemDeactivated() &&
      (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
    panel.request = FindRequest::Next;
  if (!panel.replace_mode) return;
  field_row(translated("Sostituisci con:"));
  ImGui::InputText("##replace_text", &panel.replace_text);
}

void draw_find_body(FindPanel& panel) {
  if (ImGui::BeginTable("find_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    draw_find_fields(panel);
    ImGui::EndTable();
  }
  ImGui::Checkbox(translated("Maiuscole/minuscole"), &panel.match_case);
  if (ImGui::Button(translated("Trova successivo"))) panel.request = FindRequest::Next;
  ImGui::SameLine();
  if (panel.replace_mode) {
    if (ImGui::Button(translated("Sostituisci"))) panel.request = FindRequest::One;
    ImGui::SameLine();
    if (ImGui::Button(translated("Sostituisci tutto"))) panel.request = FindRequest::All;
  } else if (ImGui::Button(translated("Sostituisci…"))) {
    panel.replace_mode = true;
  }
  const UiFonts& fonts = ui_fonts();
  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  ImGui::TextUnformatted(translated("Cerca nel testo e nelle celle di tutti i fogli."));
  ImGui::PopStyleColor();
  if (fonts.small != nullptr) ImGui::PopFont();
}

std::string_view find_window_title(bool replace_mode) {
  return translate_ui_text(replace_mode ? "Trova e sostituisci" : "Trova");
}

void draw_find_window(Application& app) {
  if (!app.find.open) return;
  ImGui::SetNextWindowSize(ImVec2(420, 160), ImGuiCond_FirstUseEver);
  // The title changes with the mode; the window stays the same window.
  const std::string title = std::string(find_window_title(app.find.replace_mode)) + "###find";
  bool open = true;
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
    draw_find_body(app.find);
  ImGui::End();
  if (!open) app.find.open = false;
  // The keys then act on the found cell, not on the find field.
  if (run_find_request(app)) ImGui::SetWindowFocus(nullptr);
}

}  // namespace tavix
