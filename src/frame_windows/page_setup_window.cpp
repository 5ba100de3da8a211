/*
 * Edits a page's margins, orientation and size in a window that works on a copy of the document's
 * page setup. Opening makes the copy; each frame takes it out of the application, draws the body
 * on it and then applies it, drops it or puts it back. Lengths are kept in pixels at 96 per inch,
 * while the fields show centimetres in Italian and inches in English, and their limits are given
 * in centimetres in both. The zoom that fits the page's width to the available space is computed
 * here as well.
 */
#include "src/frame_windows/page_setup_window.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "common/text/ascii.h"
#include "sheet/core/conventions.h"
#include "src/frame_actions/block_actions.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// Pixels in one displayed unit. Showing divides by it and reading multiplies by it, so both
// directions must use the same `english` value.
double unit_pixels(bool english) { return english ? 96.0 : kPixelsPerCm; }

void heading(std::string_view italian) {
  ImGui::Dummy(ImVec2(0, 4));
  const UiFonts& fonts = ui_fonts();
  // The push and the pop hang on the same test; ImGui's font stack would be left unbalanced if
  // only one of them ran.
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  const std::string_view t = translate_ui_text(italian);
  ImGui::TextUnformatted(t.data(), t.data() + t.size());
  if (fonts.bold != nullptr) ImGui::PopFont();
}

void label(std::string_view italian) {
  // Lowers the text to the baseline of the framed field that follows on the same line.
  ImGui::AlignTextToFramePadding();
  const std::string_view t = translate_ui_text(italian);
  ImGui::TextUnformatted(t.data(), t.data() + t.size());
}

}  // namespace

std::optional<double> parse_length_number(std::string_view text, bool english) {
  text = ascii::trim_blanks(text);
  // The length is measured after trimming, so surrounding blanks do not count towards the 64
  // characters.
  if (text.empty() || text.size() > 64) return std::nullopt;
  // A length is a plain number: no percent, currency or date, which the
  // grid's reading would otherwise take.
  if (text.find_first_not_of("0123456789+-.,eE") != std::string_view::npos) return std::nullopt;
  // Read as a cell reads what is typed into it: in Italian "2,5" and
  // "1.234,5", never "2.5" silently as a decimal.
  const std::optional<double> value =
      parse_number_text_in(text, false, english ? TextConventions::English : TextConventions::Italian);
  // Negative numbers pass here; `length_from_text` raises them to the field's lower limit.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string length_text(float pixels, bool english) {
  // A value that is not finite is shown as zero. 96 pixels read "2,54" in Italian and "1.00" in
  // English.
  const double shown = std::isfinite(pixels) ? static_cast<double>(pixels) / unit_pixels(english) : 0.0;
  // Large enough for any finite float: even the greatest, divided by the unit, needs about 40
  // characters with two decimals.
  char digits[64];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, shown, std::chars_format::fixed, 2);
  std::string out = ec == std::errc() ? std::string(digits, end) : std::string("0.00");
  if (!english) std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

std::optional<float> length_from_text(std::string_view text, float lo_cm, float hi_cm, bool english) {
  const std::optional<double> typed = parse_length_number(text, english);
  if (!typed) return std::nullopt;
  const double lo = lo_cm * kPixelsPerCm;
  const double hi = hi_cm * kPixelsPerCm;
  // `std::clamp` needs lo_cm no greater than hi_cm. It works on doubles before the narrowing, so a
  // huge input ends at the limit and does not overflow the float. "2,5" in Italian gives about
  // 94.49 pixels; "50" inches with a limit of 120 cm gives 4800, cut to about 4535.4.
  return static_cast<float>(std::clamp(*typed * unit_pixels(english), lo, hi));
}

bool length_field(const char* id, float& pixels, float lo_cm, float hi_cm, bool english, std::string_view tooltip) {
  // Gives each field its own scope, since they all use the same inner label "##len".
  ImGui::PushID(id);
  std::string shown = length_text(pixels, english);
  ImGui::SetNextItemWidth(90);
  ImGui::InputText("##len", &shown, ImGuiInputTextFlags_AutoSelectAll);
  // The hover and deactivation tests refer to the last item drawn, so they must come before the
  // unit text.
  if (!tooltip.empty() && ImGui::IsItemHovered()) {
    const std::string tip(translate_ui_text(tooltip));
    // The tip is passed as an argument, so a "%" in a translation is not read as a format.
    ImGui::SetTooltip("%s", tip.c_str());
  }
  bool changed = false;
  // The field keeps what is typed in its own state while it has the
  // keyboard; the number is read once the edit ends (Enter, Tab, a click
  // elsewhere). Escape has already put the old text back.
  if (ImGui::IsItemDeactivated()) {
    // The state is returned only if it belongs to this field; otherwise the pixels stay as they
    // are.
    if (const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID())) {
      const std::string_view typed(state->TextA.Data != nullptr ? state->TextA.Data : "",
                                   static_cast<std::size_t>(std::max(0, state->CurLenA)));
      // Unreadable text changes nothing, and the next frame shows the stored length again because
      // `shown` is rebuilt from `pixels`.
      if (std::optional<float> value = length_from_text(typed, lo_cm, hi_cm, english); value && *value != pixels) {
        pixels = *value;
        changed = true;
      }
    }
  }
  ImGui::SameLine(0, 4);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(english ? "in" : "cm");
  ImGui::PopID();
  return changed;
}

// Must stay equal to the bound in `bound_margins`, or a field would accept a margin that is then
// cut. A4 is 21 cm wide, so its limit is 7 cm.
float margin_limit(const PageGeometry& page) noexcept { return std::min(page.width, page.height) / 3.0f; }

void draw_margin_fields(PageGeometry& page, bool english) {
  // In the field's own limits: centimetres.
  const float limit_cm = static_cast<float>(margin_limit(page) / kPixelsPerCm);
  // The pointers lead into `page`, so the fields edit it directly. Two pairs fill each row, which
  // is why a new row starts at every even index.
  const std::pair<std::string_view, float*> rows[] = {{"Superiore:", &page.margin_top},
                                                      {"Inferiore:", &page.margin_bottom},
                                                      {"Sinistra:", &page.margin_left},
                                                      {"Destro:", &page.margin_right}};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i % 2 == 0) ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(rows[i].first);
    ImGui::TableNextColumn();
    // The untranslated label serves as the identity, so it does not depend on the interface
    // language.
    length_field(std::string(rows[i].first).c_str(), *rows[i].second, 0.0f, limit_cm, english);
  }
}

// The margins are not adjusted here; a caller that lets the page shrink has to run `bound_margins`
// afterwards.
void draw_page_size_fields(PageGeometry& page, bool english) {
  const std::pair<std::string_view, float*> rows[] = {{"Larghezza", &page.width}, {"Altezza", &page.height}};
  const std::string_view tips[] = {"Larghezza della pagina", "Altezza della pagina"};
  for (std::size_t i = 0; i < 2; ++i) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(rows[i].first);
    ImGui::TableNextColumn();
    length_field(std::string(rows[i].first).c_str(), *rows[i].second, 5.0f, 120.0f, english, tips[i]);
  }
}

PageSetupAnswer draw_page_setup_body(PageGeometry& page, bool english) {
  PageSetupAnswer answer = PageSetupAnswer::None;
  heading("Margini");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  if (ImGui::BeginTable("imposta_margini", 4, ImGuiTableFlags_SizingFixedFit)) {
    draw_margin_fields(page, english);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();

  heading("Orientamento");
  // Only the flag changes. Width and height are not swapped, so the paper size is still recognised
  // after a turn.
  if (ImGui::RadioButton(translate_ui_text("Verticale"), !page.landscape)) page.landscape = false;
  ImGui::SameLine();
  if (ImGui::RadioButton(translate_ui_text("Orizzontale"), page.landscape)) page.landscape = true;

  heading("Carta");
  label("Dimensioni carta:");
  ImGui::SameLine();
  paper_size_combo("imposta_carta", page, english);
  label("Larghezza:");
  ImGui::SameLine();
  length_field("page_width", page.width, 5.0f, 120.0f, english);
  ImGui::SameLine();
  label("Altezza:");
  ImGui::SameLine();
  length_field("page_height", page.height, 5.0f, 120.0f, english);

  // After the size fields, so a smaller page cuts the margins in this frame.
  bound_margins(page);

  ImGui::Dummy(ImVec2(0, 8));
  const std::string cancel = std::string(translate_ui_text("Annulla")) + "###setup_cancel";
  const ImGuiStyle& style = ImGui::GetStyle();
  // The last argument leaves the text after "##" out of the measure, so the identity does not
  // widen the button.
  const float cancel_w = ImGui::CalcTextSize(cancel.c_str(), nullptr, true).x + style.FramePadding.x * 2;
  const float ok_w = std::max(56.0f, ImGui::CalcTextSize("OK").x + style.FramePadding.x * 2);
  // Places both buttons at the right end: a content edge at 444 with widths 70 and 56 and a
  // spacing of 8 starts them at 310. The outer maximum stops them moving left of the normal start
  // in a narrow window.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(),
                                ImGui::GetWindowContentRegionMax().x - cancel_w - ok_w - style.ItemSpacing.x));
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x2B579A));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x3A68AD));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x1F4580));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (ImGui::Button("OK###setup_ok", ImVec2(ok_w, 26))) answer = PageSetupAnswer::Confirm;
  ImGui::PopStyleColor(4);
  ImGui::SameLine();
  if (ImGui::Button(cancel.c_str(), ImVec2(cancel_w, 26))) answer = PageSetupAnswer::Cancel;
  return answer;
}

// Called while the window is open, this starts again from the document's setup and drops the edits
// made so far.
void open_page_setup(Application& app) { app.page_setup_edit = app.page_setup; }

void page_setup_window(Application& app) {
  if (!app.page_setup_edit) return;
  // Taken out for its turn; put back only while the window stays open.
  PageGeometry edit = *app.page_setup_edit;
  app.page_setup_edit.reset();
  const std::string title = std::string(translate_ui_text("Imposta pagina")) + "###page_setup";
  bool open = true;
  PageSetupAnswer answer = PageSetupAnswer::None;
  ImGui::SetNextWindowSize(ImVec2(460, 0), ImGuiCond_FirstUseEver);
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                                         ImGuiWindowFlags_AlwaysAutoResize))
    answer = draw_page_setup_body(edit, app.english());
  ImGui::End();
  // Only this branch changes the document's setup. A frame whose body was not drawn leaves the
  // answer at `None`, so the copy is kept while `open` holds.
  if (answer == PageSetupAnswer::Confirm) {
    app.page_setup = edit;
  } else if (answer == PageSetupAnswer::None && open) {
    app.page_setup_edit = edit;
  }
}

void fit_page_width_zoom(Application& app) {
  const float page_width = paper_size(app.page_setup, 1.0f).width;
  // Negated so that NaN is refused along with zero and negative widths; the zoom then stays
  // unchanged.
  if (!(app.available_width > 0) || !(page_width > 0)) return;
  // An available width of 1000 and an A4 page of about 794 give 1000 / 842, about 1.19, before
  // `stepped_zoom`.
  app.zoom = stepped_zoom(app.available_width / (page_width + 48.0f));
  set_document_zoom(app.zoom);
}

}  // namespace tavix
