/*
 * Draws the ribbon button for a new workbook block and its popup, and hands the finished form on
 * for insertion. A click on the button repairs the form and opens the popup, which is then redrawn
 * on each frame that it stays open. The form's values stay in the application, so the grid, the
 * text fields and the spinners all edit the same state. A click on the grid or on "Inserisci" only
 * raises the `insert` flag. Once the popup has been ended, the flag leads to the insertion, which
 * checks the name again before it touches the document.
 */
#include "src/frame_actions/block_actions.h"
#include "common/text/ascii.h"
#include "src/frame_windows/new_workbook.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "src/doc/workbook_blocks.h"
#include "src/app/app.h"
#include "src/app/translate.h"
#include "src/ribbon/spinner.h"
#include "src/ribbon/widgets.h"

namespace tavix {

namespace {

// Side of one grid cell, shared by the drawing and the hover test so that they agree. The 17-point
// squares in `size_grid` are sized for this value and must change with it.
constexpr float kCell = 20;
constexpr ImU32 kGreen = IM_COL32(33, 115, 70, 255);
constexpr ImU32 kGrey = IM_COL32(102, 110, 122, 255);
constexpr ImU32 kLightGreen = IM_COL32(198, 230, 210, 255);
constexpr ImU32 kLightGrey = IM_COL32(200, 200, 200, 255);
constexpr ImU32 kRed = IM_COL32(198, 40, 40, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kDark = IM_COL32(31, 36, 43, 255);

// Puts `value` in place of each "{}": "={}!A1" with "Spese" gives "=Spese!A1". The inserted value
// is not scanned again, and a single "{" at the end of the pattern is copied as it is.
std::string fill(std::string_view pattern, std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "{}") == 0) {
      out += value;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// ImGui scales text per window, so the wanted size is turned into a ratio: 12 on a 16-point font
// gives 0.75. The scale goes back to 1 and not to its former value, so a caller's own scale would
// be lost.
void coloured_text(ImU32 colour, float size, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::SetWindowFontScale(size / ImGui::GetFont()->FontSize);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
}

void badge() {
  // Read before `Dummy`, which reserves the square and moves the cursor past it; the draw list
  // calls below take up no layout space themselves.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(34, 34));
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, ImVec2(min.x + 34, min.y + 34), kGreen, 7);
  const char* glyph = "\u25A6";
  const ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(20, 1e9f, 0, glyph);
  list->AddText(ImGui::GetFont(), 20, ImVec2(min.x + 17 - ts.x / 2, min.y + 17 - ts.y / 2), kWhite, glyph);
}

void heading() {
  // The group turns both lines into one item, so the `SameLine` after the badge places them
  // together beside it.
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
  coloured_text(kDark, 15, translate_ui_text("Nuova cartella di Excel"));
  coloured_text(kGrey, 11, translate_ui_text("Tabella con formule, collegabile agli altri fogli"));
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// The size grid: returns the hovered size, and sets `insert` on a click.
std::optional<GridSize> size_grid(Application& app, bool& insert) {
  // The button moves the cursor, so the grid's corner is taken first; both the hover offset and
  // the squares are measured from it.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("size_grid", ImVec2(kCell * kNewBookGridCols, kCell * kNewBookGridRows));
  std::optional<GridSize> hover;
  if (ImGui::IsItemHovered()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    hover = new_book_grid_hover(mouse.x - min.x, mouse.y - min.y);
  }
  const GridSize lit = new_book_highlight(hover, app.new_sheet_rows, app.new_sheet_cols);
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (uint32_t r = 0; r < kNewBookGridRows; ++r) {
    for (uint32_t c = 0; c < kNewBookGridCols; ++c) {
      // An inset of 1.5 and a side of 17 leave 1.5 free on each side of a 20-point cell, so
      // neighbouring squares stand 3 apart.
      const ImVec2 a(min.x + static_cast<float>(c) * kCell + 1.5f, min.y + static_cast<float>(r) * kCell + 1.5f);
      const ImVec2 b(a.x + 17, a.y + 17);
      // Indices start at 0 and sizes at 1: a size of 3 by 2 lights rows 0 to 2 and columns 0 to 1.
      const bool on = r < lit.rows && c < lit.cols;
      list->AddRectFilled(a, b, on ? kLightGreen : kWhite, 2);
      list->AddRect(a, b, on ? kGreen : kLightGrey, 2, 0, 1.0f);
    }
  }
  // The hovered size is stored in the form before `insert` is raised, because the insertion
  // receives nothing but the application.
  if (clicked && hover) {
    app.new_sheet_rows = hover->rows;
    app.new_sheet_cols = hover->cols;
    insert = true;
  }
  return hover;
}

void grey_label(std::string_view italian) {
  ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
  ImGui::TextUnformatted(translate_ui_text(italian).data(),
                         translate_ui_text(italian).data() + translate_ui_text(italian).size());
  ImGui::PopStyleColor();
}

// The field edits the string itself, growing it as the user types: no
// fixed buffer that would cut a long title.
void text_field(const char* id, std::string& value, std::string_view hint) {
  ImGui::SetNextItemWidth(180);
  const std::string h(translate_ui_text(hint));
  ImGui::InputTextWithHint(id, h.c_str(), &value);
}

}  // namespace

std::optional<GridSize> new_book_grid_hover(float dx, float dy) noexcept {
  // Written as negated comparisons so that NaN is refused too; this and the upper bound keep the
  // casts below within range.
  if (!(dx >= 0) || !(dy >= 0)) return std::nullopt;
  const float gw = kCell * kNewBookGridCols;
  const float gh = kCell * kNewBookGridRows;
  if (dx > gw || dy > gh) return std::nullopt;
  const auto rows = static_cast<uint32_t>(std::floor(dy / kCell)) + 1;
  const auto cols = static_cast<uint32_t>(std::floor(dx / kCell)) + 1;
  // The far edges count as inside: dx = 200 gives column 11, which is cut to 10. An ordinary
  // offset of (45, 10) gives row 1, column 3.
  return GridSize{std::min(rows, kNewBookGridRows), std::min(cols, kNewBookGridCols)};
}

// Without a hover the form's own size is lit, cut to the grid: 50 rows by 5 columns lights 8 by 5.
GridSize new_book_highlight(const std::optional<GridSize>& hover, uint32_t rows, uint32_t cols) noexcept {
  if (hover) return *hover;
  return {std::min(rows, kNewBookGridRows), std::min(cols, kNewBookGridCols)};
}

// Unlike the highlight, the label does not cut the form's size, so 50 rows read as 50 although the
// grid can light only 8.
std::string new_book_size_label(const std::optional<GridSize>& hover, uint32_t rows, uint32_t cols, bool english) {
  const GridSize s = hover ? *hover : GridSize{rows, cols};
  const std::string r = std::to_string(s.rows);
  const std::string c = std::to_string(s.cols);
  if (english) return r + " rows \u00D7 " + c + " columns" + (hover ? " \u00B7 click to insert" : "");
  return r + " righe \u00D7 " + c + " colonne" + (hover ? " \u00B7 clic per inserire" : "");
}

std::expected<std::string, doc::DocError> check_new_sheet_name(const doc::CompositeDocument& doc,
                                                               std::string_view name) {
  // The view points into the caller's text, hence the copy made for the result. Blank names are
  // caught here to get their own message before the document's rules are asked.
  const std::string_view trimmed = ascii::trim_blanks(name);
  if (trimmed.empty()) return std::unexpected(doc::DocError{"Il nome non può essere vuoto.", "The name cannot be empty."});
  if (auto ok = doc.check_sheet_name(trimmed, std::nullopt); !ok) return std::unexpected(ok.error());
  return std::string(trimmed);
}

void prepare_new_workbook_form(Application& app) {
  // An acceptable name survives from one opening to the next. A title is replaced only when empty;
  // whether it is already in use is not checked here.
  if (!check_new_sheet_name(app.document, app.new_sheet_name)) app.new_sheet_name = doc::next_free_sheet_name(app.document);
  if (app.new_block_title.empty()) app.new_block_title = doc::next_free_workbook_title(app.document);
}

bool insert_new_workbook(Application& app) {
  // Stores the text still being typed in a cell before the selection moves to the new sheet. It
  // stays stored even when the name is then refused.
  app.commit_cell_edit();
  // A blank name has its own message; the rest of the checks, the place of
  // the block and the status line are those of every workbook insertion.
  if (const auto name = check_new_sheet_name(app.document, app.new_sheet_name); !name) {
    app.set_status(name.error());
    return false;
  }
  return insert_workbook_block(app);
}

// Must run between `BeginPopup` and `EndPopup`, since it closes the current popup. The grid comes
// before the spinners, so a size changed in a spinner shows in the grid on the next frame.
void draw_new_workbook_popup(Application& app, bool& insert) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  ImGui::Dummy(ImVec2(300, 0));  // the content's width
  badge();
  ImGui::SameLine();
  heading();
  ImGui::Separator();

  const std::optional<GridSize> hover = size_grid(app, insert);
  coloured_text(hover ? kGreen : kGrey, 12,
                new_book_size_label(hover, app.new_sheet_rows, app.new_sheet_cols, app.english()));
  ImGui::Separator();

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, 8));
  if (ImGui::BeginTable("new_book", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableNextColumn();
    grey_label("Titolo");
    ImGui::TableNextColumn();
    text_field("##title", app.new_block_title, "es. Preventivo");
    ImGui::TableNextColumn();
    grey_label("Primo foglio");
    ImGui::TableNextColumn();
    text_field("##sheet", app.new_sheet_name, "es. Spese");
    const std::string_view hint = translate_ui_text("Trascina o scrivi un numero");
    ImGui::TableNextColumn();
    grey_label("Righe");
    ImGui::TableNextColumn();
    // The spinner's limit is far above the grid's 8 rows, so larger sheets are set here.
    ribbon::number_spinner("rows", app.new_sheet_rows, kNewBookMaxRows, hint);
    ImGui::TableNextColumn();
    grey_label("Colonne");
    ImGui::TableNextColumn();
    ribbon::number_spinner("cols", app.new_sheet_cols, kMaxShownColumns, hint);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();

  // Checked after the text fields, so the message and the button follow what was typed in this
  // same frame.
  const auto name = check_new_sheet_name(app.document, app.new_sheet_name);
  if (name) {
    const std::string line = app.english() ? fill("In formulas: ={}!A1 \u00B7 more sheets with + below the grid", *name)
                                           : fill("Nelle formule: ={}!A1 \u00B7 altri fogli con + sotto la griglia", *name);
    coloured_text(kGrey, 11, line);
  } else {
    coloured_text(kRed, 11.5f, "\u26A0 " + name.error().text(app.english()));
  }
  ImGui::Separator();

  // "Inserisci": strong white on green, enabled only for an accepted name.
  ImGui::BeginDisabled(!name);
  ImGui::PushStyleColor(ImGuiCol_Button, kGreen);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(29, 100, 61, 255));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(24, 86, 52, 255));
  ImGui::PushStyleColor(ImGuiCol_Text, kWhite);
  // The part after "###" alone forms the ImGui identity, so the button stays the same item when
  // the language changes.
  const std::string ins = std::string(translate_ui_text("Inserisci")) + "###insert";
  if (ImGui::Button(ins.c_str(), ImVec2(92, 28))) insert = true;
  ImGui::PopStyleColor(4);
  ImGui::EndDisabled();
  ImGui::SameLine();
  const std::string cancel = std::string(translate_ui_text("Annulla")) + "###cancel";
  if (ImGui::Button(cancel.c_str(), ImVec2(80, 28))) ImGui::CloseCurrentPopup();
  ImGui::PopStyleVar();
  // Closes the popup for a grid click and for the button alike, while it is still the current one.
  if (insert) ImGui::CloseCurrentPopup();
}

void new_workbook_button(Application& app) {
  const std::string label = "\u25A6  " + std::string(translate_ui_text("Cartella \u23F7"));
  const std::string id = label + "###new_workbook";
  if (ImGui::Button(id.c_str(), ImVec2(0, 26))) {
    // Done on the click only: on every frame it would refill a name or title the user has just
    // emptied to type another.
    prepare_new_workbook_form(app);
    ImGui::OpenPopup("new_workbook_popup");
  }
  ribbon::item_tooltip(translate_ui_text("Inserisce una cartella di lavoro (tabella con formule) nel punto del cursore"));
  bool insert = false;
  if (ImGui::BeginPopup("new_workbook_popup")) {
    draw_new_workbook_popup(app, insert);
    ImGui::EndPopup();
  }
  // Runs after `EndPopup`, so the document does not change while the popup is being drawn.
  if (insert) insert_new_workbook(app);
}

}  // namespace tavix
