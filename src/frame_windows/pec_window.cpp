#include "src/frame_windows/pec_window.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "common/crypto/crypto.h"
#include "src/app/app.h"
#include "src/app/translate.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/shell/password_field.h"

namespace tavix {

namespace {

constexpr std::uint16_t kImapsPort = 993;

constexpr PecProvider kProviders[] = {
    {"Aruba PEC (…@pec.it)", "imaps.pec.aruba.it"},
    {"Legalmail (InfoCert)", "mbox.cert.legalmail.it"},
    {"Altro: scrivi il server IMAP qui sotto", ""},
};

const char* translated(std::string_view italian) { return translate_ui_text(italian).data(); }

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// A numeric field dragged or typed, held within [lo, hi].
void bounded_number(const char* id, std::uint32_t& value, std::uint32_t lo, std::uint32_t hi, float width) {
  int v = static_cast<int>(std::clamp(value, lo, hi));
  ImGui::SetNextItemWidth(width);
  ImGui::DragInt(id, &v, 1.0f, static_cast<int>(lo), static_cast<int>(hi), "%d", ImGuiSliderFlags_AlwaysClamp);
  value = static_cast<std::uint32_t>(std::clamp(v, static_cast<int>(lo), static_cast<int>(hi)));
}

void label_cell(std::string_view italian) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  if (!italian.empty()) ImGui::TextUnformatted(translated(italian));
  ImGui::TableNextColumn();
}

void draw_pec_server_row(PecConfig& config) {
  ImGui::SetNextItemWidth(200);
  ImGui::InputText("##pec_host", &config.host);
  ImGui::SameLine();
  ImGui::TextUnformatted(translated("porta"));
  ImGui::SameLine();
  std::uint32_t port = config.port;
  bounded_number("##pec_port", port, 1, 65535, 70);
  config.port = static_cast<std::uint16_t>(port);
}

void draw_pec_password_row(Application& app, bool stored) {
  ImGui::SetNextItemWidth(200);
  password_field("##pec_password", stored ? translated("salvata nel portachiavi") : "", app.pec_password);
  if (!stored) return;
  ImGui::SameLine();
  if (ImGui::Button(translated("Dimentica"))) app.forget_stored_pec_password();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", translated("Toglie la password dal portachiavi del sistema"));
}

void draw_pec_period_row(PecConfig& config) {
  ImGui::TextUnformatted(translated("ultimi"));
  ImGui::SameLine();
  bounded_number("##pec_days", config.days, 1, 730, 70);
  ImGui::SameLine();
  ImGui::TextUnformatted(translated("giorni"));
}

}  // namespace

std::span<const PecProvider> pec_providers() { return kProviders; }

std::string pec_provider_shown(const PecConfig& config) {
  if (config.port == kImapsPort) {
    if (config.host == kProviders[1].host) return std::string(kProviders[1].label);
    if (config.host == kProviders[0].host) return std::string(kProviders[0].label);
  }
  return std::string(translate_ui_text("Altro"));
}

void choose_pec_provider(PecConfig& config, std::size_t index) {
  if (index >= std::size(kProviders) || kProviders[index].host.empty()) return;
  config.host = std::string(kProviders[index].host);
  config.port = kImapsPort;
}

bool pec_download_enabled(const PecConfig& config, bool busy) {
  return !busy && !blank(config.host) && !blank(config.user);
}

void draw_pec_form(Application& app) {
  PecConfig& config = app.settings.pec;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 4));
  // Both columns as wide as what they hold: the labels, then the fields.
  if (!ImGui::BeginTable("pec_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::PopStyleVar();
    return;
  }
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthFixed);
  label_cell("Gestore");
  ImGui::SetNextItemWidth(260);
  const std::string shown = pec_provider_shown(config);
  if (ImGui::BeginCombo("##pec_provider", shown.c_str())) {
    for (std::size_t i = 0; i < std::size(kProviders); ++i) {
      const char* label = kProviders[i].host.empty() ? translated(kProviders[i].label) : kProviders[i].label.data();
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(label, shown == label)) choose_pec_provider(config, i);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  label_cell("Server IMAP");
  draw_pec_server_row(config);
  label_cell("Indirizzo PEC");
  ImGui::SetNextItemWidth(260);
  ImGui::InputTextWithHint("##pec_user", "fatture@pec.azienda.it", &config.user);
  label_cell("Password");
  draw_pec_password_row(app, app.pec_password_stored());
  label_cell("");
  ImGui::Checkbox(translated("Ricorda la password nel portachiavi del sistema"), &app.pec_remember);
  label_cell("Periodo");
  draw_pec_period_row(config);
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

PecWindowRequests draw_pec_window_body(Application& app) {
  PecWindowRequests requests;
  const bool busy = app.pec_job.has_value();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 470);
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  ImGui::TextWrapped("%s", translated("Con il codice destinatario 0000000 lo SDI consegna le fatture alla PEC "
                                      "dell'azienda. Tavix legge la casella in sola lettura (non cancella, non sposta "
                                      "e non segna come letto nulla) e importa le fatture nella pagina «Fatture "
                                      "ricevute»; quelle già presenti non vengono duplicate."));
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::BeginDisabled(busy);
  draw_pec_form(app);
  ImGui::EndDisabled();
  ImGui::Dummy(ImVec2(0, 6));
  if (busy) {
    // A turning quarter circle: the reading is running.
    const float r = 6;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float t = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(ImVec2(at.x + r, at.y + ImGui::GetTextLineHeight() / 2), r, t, t + 4.5f, 16);
    draw->PathStroke(ui_color(0x2B579A), 0, 2);
    ImGui::Dummy(ImVec2(2 * r + 4, ImGui::GetTextLineHeight()));
    ImGui::SameLine();
    ImGui::TextUnformatted(app.pec_status.c_str());
  } else if (!app.pec_status.empty()) {
    ImGui::TextWrapped("%s", app.pec_status.c_str());
  }
  ImGui::Separator();
  // The buttons from the right end of the row.
  const float row_right = ImGui::GetCursorPosX() + std::max(470.0f, ImGui::GetContentRegionAvail().x);
  const std::string download = translated("📥 Scarica");
  const std::string close = translated("Chiudi");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float close_w = std::max(80.0f, ImGui::CalcTextSize(close.c_str()).x + 2 * style.FramePadding.x);
  const float download_w = std::max(110.0f, ImGui::CalcTextSize(download.c_str()).x + 2 * style.FramePadding.x);
  ImGui::SetCursorPosX(row_right - close_w - style.ItemSpacing.x - download_w);
  ImGui::BeginDisabled(!pec_download_enabled(app.settings.pec, busy));
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x2B579A));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ImGui::Button(download.c_str(), ImVec2(download_w, 28))) requests.download = true;
  ImGui::PopStyleColor(2);
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button(close.c_str(), ImVec2(close_w, 28))) requests.close = true;
  return requests;
}

void pec_window(Application& app) {
  if (!app.pec_open) return;
  ImGui::SetNextWindowSize(ImVec2(470 + 2 * ImGui::GetStyle().WindowPadding.x, 0), ImGuiCond_Always);
  const std::string title = std::string(translate_ui_text("📨 Fatture ricevute dalla PEC")) + "###pec";
  bool open = true;
  PecWindowRequests requests;
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    requests = draw_pec_window_body(app);
  }
  ImGui::End();
  app.pec_open = open && !requests.close;
  if (requests.download) app.start_pec_reading();
  // A password typed and not used goes with the window.
  if (!app.pec_open) wipe_text(app.pec_password);
}

}  // namespace tavix
