/*
 * Draws the single line above a sheet block: an icon, the title, the visible size and small
 * buttons that change how many rows and columns show. The texts and the target sizes come from
 * helpers that do no drawing and work from a SheetView. A title under edit lives in app.title_edit
 * as a block index and its text, so one title at a time can be open, and finish_title_edit closes
 * it. A size click is remembered while the line is drawn and goes to apply_block_size after the
 * ImGui stacks are popped.
 */
#include "src/pageview/detail/block_header.h"

#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "sheet/core/text.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

constexpr float kRowHeight = 20;
constexpr float kSpacing = 4;
constexpr float kTitleFieldWidth = 130;

std::string size_text(const doc::SheetView& view) {
  return std::to_string(view.rows) + "×" + std::to_string(view.cols);
}

std::string size_text(UsedSize used) { return std::to_string(used.rows) + "×" + std::to_string(used.cols); }

void hover_text(std::string_view text) {
  if (text.empty() || !tooltip_due()) return;
  // The copy supplies the terminating null that a string_view may lack, and passing it through
  // "%s" keeps a percent sign in the text from being read as a format.
  const std::string t(text);
  ImGui::SetTooltip("%s", t.c_str());
}

// The entry of the block the grid shows, or null.
doc::SheetView* shown_view(Application& app, std::size_t block) {
  if (block >= app.document.blocks.size()) return nullptr;
  doc::WorkbookBlock* wb = app.document.blocks[block].sheet();
  if (wb == nullptr || wb->sheets.empty()) return nullptr;
  // An active index past the end falls back to the last sheet. The empty check above must come
  // first, since size() - 1 would wrap on an empty list.
  return &wb->sheets[std::min(wb->active, wb->sheets.size() - 1)];
}

}  // namespace

BlockDescription block_description(std::string_view title, const doc::SheetView& view, bool english) {
  BlockDescription d;
  // The sheet's name is left out when the title already says it: 20 rows by 8 columns of sheet
  // "Dati" read "20×8" under the title "Dati", and "Dati · 20×8" under "Budget".
  d.label = title == view.name ? size_text(view) : view.name + " · " + size_text(view);
  const std::string rows = std::to_string(view.rows);
  const std::string cols = std::to_string(view.cols);
  d.hover = english ? "Sheet " + view.name + ": " + rows + " rows × " + cols + " columns visible"
                    : "Foglio " + view.name + ": " + rows + " righe × " + cols + " colonne visibili";
  return d;
}

BlockDescription block_description(std::string_view title, const doc::SheetView& view, bool english,
                                   std::optional<UsedSize> used) {
  BlockDescription d = block_description(title, view, english);
  if (!used) return d;
  // With 500×12 in use, the English label "20×8" grows to "20×8 of 500×12".
  d.label += (english ? " of " : " di ") + size_text(*used);
  d.hover += english ? ". The sheet's data reach " + size_text(*used) +
                           ": \"Show all\" shows them, and Ctrl+arrows, Ctrl+End, PageDown and Find ▸ Go to "
                           "reach any cell."
                     : ". I dati del foglio arrivano a " + size_text(*used) +
                           ": «Mostra tutto» li mostra, e Ctrl+frecce, Ctrl+Fine, Pag giù e Trova ▸ Vai a "
                           "raggiungono ogni cella.";
  return d;
}

std::optional<UsedSize> hidden_beyond(const Sheet* sheet, const doc::SheetView& view) {
  if (sheet == nullptr) return std::nullopt;
  const std::optional<RangeRef> area = sheet->used_range();
  if (!area) return std::nullopt;
  // The end is a zero-based position, so one is added to get a count from the sheet's first cell:
  // data ending at row index 499 and column index 11 give 500×12, even when the first rows are
  // empty.
  const UsedSize used{area->end.row + 1, area->end.col + 1};
  // Both directions must fit for nothing to be hidden; a sheet of 5 rows and 40 columns still
  // counts as hidden in a 20×8 view.
  if (used.rows <= view.rows && used.cols <= view.cols) return std::nullopt;
  return used;
}

// Each button carries the complete size to apply, not a difference. At a limit it is disabled and
// carries the present size, so one row never becomes zero and UINT32_MAX never wraps.
std::array<BlockSizeButton, 4> block_size_buttons(const doc::SheetView& view) {
  const uint32_t r = view.rows;
  const uint32_t c = view.cols;
  return {{
      {"+riga", "Mostra una riga in più", true, r < UINT32_MAX, r < UINT32_MAX ? r + 1 : r, c},
      {"−riga", "", true, r >= 2, r >= 2 ? r - 1 : r, c},
      {"+col", "Mostra una colonna in più", false, c < kMaxShownColumns, r, c < kMaxShownColumns ? c + 1 : c},
      {"−col", "", false, c >= 2, r, c >= 2 ? c - 1 : c},
  }};
}

void apply_block_size(Application& app, std::size_t block, uint32_t rows, uint32_t cols) {
  // Taken before the view changes, so that undo brings back the old size.
  app.snapshot_for_edit();
  if (doc::SheetView* view = shown_view(app, block)) {
    view->rows = rows;
    view->cols = cols;
  }
  app.current_block = block;
}

void finish_title_edit(Application& app, bool escape) {
  if (!app.title_edit) return;
  const std::size_t block = app.title_edit->first;
  // The text and the index are copied out before the reset below destroys the pair that holds
  // them. Escape or a blank text then ends the edit with no undo step and the old title in place.
  const std::string typed(trim_unicode(app.title_edit->second));
  app.title_edit.reset();
  if (escape || typed.empty()) return;
  app.snapshot_for_edit();
  if (block < app.document.blocks.size()) {
    if (doc::WorkbookBlock* wb = app.document.blocks[block].sheet()) wb->title = typed;
  }
}

void draw_block_header(float width, Application& app, std::size_t block, std::string title, doc::SheetView view) {
  const UiFonts& fonts = ui_fonts();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::PushID("block_header");
  // The block's index goes into the ID because every header uses the same button labels; without
  // it the "+col" of two blocks would clash.
  ImGui::PushID(static_cast<int>(block));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSpacing, ImGui::GetStyle().ItemSpacing.y));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 2));

  // Items are centred on the line, whatever their own height.
  auto place = [&](float item_height) {
    // Keeps x and moves y alone: an item 16 high starts 2 below the top of the 20 high line, and
    // one taller than the line starts at its top.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + std::max(0.0f, (kRowHeight - item_height) / 2)));
  };
  const float line = ImGui::GetTextLineHeight();

  place(line);
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ui_color(0x1D6F42)), "▦");

  ImGui::SameLine();
  if (app.title_edit && app.title_edit->first == block) {
    place(ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(kTitleFieldWidth);
    // The request is cleared as it is served, so focus is taken once. The call applies to the next
    // item and has to stand before InputText.
    if (app.title_focus_request) {
      app.title_focus_request = false;
      ImGui::SetKeyboardFocusHere();
    }
    const std::string id = "##title" + std::to_string(block);
    ImGui::InputText(id.c_str(), &app.title_edit->second);
    // Asks about the item just submitted, so nothing may be drawn between the field and this test.
    if (ImGui::IsItemDeactivated()) finish_title_edit(app, ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
  } else {
    place(line);
    if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ui_color(0x1F242B)), "%s", title.c_str());
    if (fonts.bold != nullptr) ImGui::PopFont();
    hover_text(translate_ui_text("Cartella di lavoro · doppio clic per cambiare il titolo"));
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      app.title_edit = std::pair<std::size_t, std::string>{block, title};
      app.title_focus_request = true;
    }
  }

  if (fonts.small != nullptr) ImGui::PushFont(fonts.small);
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x606873));
  const std::optional<UsedSize> beyond = hidden_beyond(app.document.find_sheet(view.name), view);
  const BlockDescription description = block_description(title, view, app.english(), beyond);
  ImGui::SameLine();
  place(ImGui::GetTextLineHeight());
  ImGui::TextUnformatted(description.label.c_str());
  hover_text(description.hover);

  // Holds the click until the end, so the rest of the line is still drawn with the sizes it began
  // with.
  std::optional<BlockSizeButton> clicked;
  ImGui::SameLine(0, kSpacing + 2);
  for (const BlockSizeButton& b : block_size_buttons(view)) {
    place(ImGui::GetFrameHeight());
    ImGui::BeginDisabled(!b.enabled);
    const std::string label(b.translate_label ? translate_ui_text(b.label) : b.label);
    if (ImGui::SmallButton(label.c_str()) && b.enabled) clicked = b;
    ImGui::EndDisabled();
    if (!b.hover.empty()) hover_text(translate_ui_text(b.hover));
    ImGui::SameLine();
  }
  if (beyond) {
    // The way to what the block does not show yet.
    place(ImGui::GetFrameHeight());
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1D6F42));
    // The larger of the two sizes is taken in each direction, so nothing shown gets hidden: a 20×8
    // view of data reaching 500×3 becomes 500×8.
    if (ImGui::SmallButton(translate_ui_text("Mostra tutto")))
      clicked = BlockSizeButton{"", "", false, true, std::max(view.rows, beyond->rows), std::max(view.cols, beyond->cols)};
    ImGui::PopStyleColor();
    hover_text(translate_ui_text("Mostra tutte le righe e le colonne usate del foglio"));
    ImGui::SameLine();
  }
  ImGui::NewLine();
  ImGui::PopStyleColor();
  if (fonts.small != nullptr) ImGui::PopFont();

  ImGui::PopStyleVar(2);
  ImGui::PopID();
  ImGui::PopID();
  // The line takes its full size, however narrow its items were.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, kRowHeight));

  if (clicked) apply_block_size(app, block, clicked->rows, clicked->cols);
}

}  // namespace tavix
