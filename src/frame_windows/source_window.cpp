#include "src/frame_windows/source_window.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "common/crypto/crypto.h"
#include "src/app/translate.h"
#include "src/fonti_ui/preview.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"

namespace tavix {

namespace {

// The hover text of the last item.
void item_tooltip(const char* fmt, const char* text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip(fmt, text);
}

constexpr float kWidth = 640;

std::string tr(std::string_view italian) { return std::string(translate_ui_text(italian)); }

bool string_field(const char* id, std::string& text, const ImVec2& size, const char* hint, bool multiline) {
  if (multiline) return ImGui::InputTextMultiline(id, &text, size);
  ImGui::SetNextItemWidth(size.x);
  return ImGui::InputTextWithHint(id, hint, &text);
}

// The table or query to read, and the buttons of the connection test and
// the preview.
void table_or_query(SourceWindowState& state) {
  const std::string table = tr("Tabella");
  const std::string query = tr("Query");
  if (ImGui::RadioButton(table.c_str(), !state.query_mode)) state.query_mode = false;
  ImGui::SameLine();
  if (ImGui::RadioButton(query.c_str(), state.query_mode)) state.query_mode = true;
  if (state.query_mode) {
    string_field("##ext_query", state.source.query, ImVec2(kWidth - 20, 66), "", true);
    if (state.source.query.empty())
      ImGui::TextDisabled("%s", translate_ui_text("SELECT … FROM … WHERE …  (nel linguaggio SQL della fonte)"));
  } else {
    ImGui::SetNextItemWidth(320);
    if (ImGui::BeginCombo("##ext_table", state.source.table.c_str())) {
      for (const std::string& name : state.tables)
        if (ImGui::Selectable(name.c_str(), name == state.source.table)) state.source.table = name;
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    string_field("##ext_table_typed", state.source.table, ImVec2(200, 0), "", false);
  }
  const std::string test = tr("🗄 Prova connessione");
  if (ImGui::Button(test.c_str())) state.request = JobKind::tables();
  item_tooltip("%s", translate_ui_text("Si collega alla fonte ed elenca tabelle e viste"));
  ImGui::SameLine();
  const std::string preview = tr("👁 Anteprima");
  if (ImGui::Button(preview.c_str())) state.request = JobKind::preview();
  item_tooltip("%s", translate_ui_text("Mostra le prime righe senza importarle"));
}

void spinner() {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float r = ImGui::GetTextLineHeight() / 2 - 1;
  const ImVec2 c(p.x + r + 1, p.y + r + 1);
  const float a = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PathArcTo(c, r, a, a + 4.5f, 16);
  list->PathStroke(ui_color(0x217346), 0, 2);
  ImGui::Dummy(ImVec2(2 * r + 2, 2 * r + 2));
}

}  // namespace

SourceWindowLayout source_window_body(Application& app, bool busy, bool& close,
                                      const fonti_ui::FormServices& services) {
  SourceWindowLayout layout;
  SourceWindowState& state = app.source_window;
  ImGui::PushItemWidth(kWidth);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWidth);
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  ImGui::TextUnformatted(translate_ui_text(
      "Collega un database e importa una tabella o il risultato di una query in un foglio nuovo, con le "
      "intestazioni. Il foglio ricorda la fonte: «Aggiorna» rilegge i dati. Le password non si salvano nel "
      "documento."));
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::BeginDisabled(busy);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 3.5f));
  if (ImGui::BeginTable("ext_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    fonti_ui::draw_source_form(state, app.english(), services);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  table_or_query(state);
  ImGui::EndDisabled();
  if (state.preview) {
    // The window sizes itself to its content: the preview gets the height
    // of its rows (at most the area's limit), not the space left.
    const float rows = static_cast<float>(state.preview->rows.size() + 1);
    const float needed = rows * (ImGui::GetTextLineHeight() + fonti_ui::kPreviewRowSpacing + 1) +
                         ImGui::GetStyle().ScrollbarSize + ImGui::GetStyle().WindowPadding.y;
    ImGui::BeginGroup();
    if (ImGui::BeginChild("ext_preview_box", ImVec2(kWidth, std::min(needed, fonti_ui::kPreviewMaxHeight)), false,
                          ImGuiWindowFlags_NoScrollbar))
      fonti_ui::ext_preview_area([&] { fonti_ui::draw_source_preview_grid(*state.preview, app.english()); });
    ImGui::EndChild();
    ImGui::EndGroup();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                                        ui_color(0xD0D7DE), 4);
  }
  ImGui::Dummy(ImVec2(0, 4));
  if (busy) {
    spinner();
    ImGui::SameLine();
    ImGui::TextUnformatted(translate_ui_text("Collegamento alla fonte in corso…"));
  } else if (state.message) {
    ImGui::PushStyleColor(ImGuiCol_Text, state.message->ok ? ui_color(0x217346) : ui_color(0xC0392B));
    const std::string line = (state.message->ok ? "✓ " : "⚠ ") + state.message->text;
    ImGui::TextWrapped("%s", line.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::Separator();
  // The buttons, from the right end.
  const std::string main_label = tr(state.sheet ? "⟳ Aggiorna il foglio" : "📥 Importa");
  const std::string close_label = tr("Chiudi");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float main_w = std::max(130.0f, ImGui::CalcTextSize(main_label.c_str()).x + style.FramePadding.x * 2);
  const float close_w = std::max(80.0f, ImGui::CalcTextSize(close_label.c_str()).x + style.FramePadding.x * 2);
  const float row_left = ImGui::GetCursorPosX();
  ImGui::SetCursorPosX(row_left + std::max(0.0f, kWidth - main_w - close_w - style.ItemSpacing.x));
  ImGui::BeginDisabled(busy);
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x217346));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x2A8A55));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x1E5B34));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ui_fonts().bold != nullptr) ImGui::PushFont(ui_fonts().bold);
  if (ImGui::Button(main_label.c_str(), ImVec2(main_w, 28))) state.request = JobKind::import(state.sheet);
  layout.main_min = ImGui::GetItemRectMin();
  layout.main_max = ImGui::GetItemRectMax();
  layout.main_label = main_label;
  if (ui_fonts().bold != nullptr) ImGui::PopFont();
  ImGui::PopStyleColor(4);
  {
    const std::string limit = std::to_string(fonti::kImportRowLimit);
    const std::string tip = app.english() ? "Imports up to " + limit + " rows with headers"
                                          : "Importa fino a " + limit + " righe con le intestazioni";
    item_tooltip("%s", tip.c_str());
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button(close_label.c_str(), ImVec2(close_w, 28))) close = true;
  layout.close_min = ImGui::GetItemRectMin();
  layout.close_max = ImGui::GetItemRectMax();
  ImGui::PopTextWrapPos();
  ImGui::PopItemWidth();
  return layout;
}

std::optional<SourceWindowLayout> source_window(Application& app, const fonti_ui::FormServices& services) {
  if (!app.source_open) return std::nullopt;
  std::optional<SourceWindowLayout> layout;
  const bool busy = std::any_of(app.jobs.begin(), app.jobs.end(),
                                [](const BackgroundJob& j) { return j.kind.type != JobKind::Type::Refresh; });
  const std::string title =
      (app.source_window.sheet ? format_ui_text("🗄 Fonte dei dati del foglio {}", {*app.source_window.sheet})
                               : tr("🗄 Importa dati da una fonte esterna")) +
      "###fonte_esterna";
  bool open = true;
  bool close = false;
  ImGui::SetNextWindowSize(ImVec2(kWidth + 2 * ImGui::GetStyle().WindowPadding.x, 0), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
    layout = source_window_body(app, busy, close, services);
  ImGui::End();
  if (std::optional<JobKind> request = std::exchange(app.source_window.request, std::nullopt))
    start_source_request(app, std::move(*request));
  // A password typed and not imported with goes with the window.
  if (!open || close) {
    app.source_open = false;
    wipe_text(app.source_window.password);
  }
  return layout;
}

}  // namespace tavix
