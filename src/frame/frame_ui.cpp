#include "src/frame/frame_ui.h"

#include "src/frame_windows/pec_window.h"

#include "src/pageview/grid_block.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <imgui_internal.h>

#include "src/frame_windows/about.h"
#include "src/pageview/cell_controls.h"
#include "src/frame_windows/data_windows.h"
#include "src/frame_windows/whatif_windows.h"
#include "src/pageview/insert_blocks.h"
#include "src/frame_windows/source_window.h"
#include "src/app/find.h"
#include "src/pageview/formula_bar.h"
#include "src/frame_windows/function_wizard.h"
#include "src/frame_windows/pivot_panel.h"
#include "src/shell/dialog_window.h"
#include "src/shell/look.h"
#include "src/shell/zoom.h"
#include "src/frame_windows/page_setup_window.h"
#include "src/pageview/page_strip.h"
#include "src/pageview/page_view.h"
#include "src/pageview/word_block_canvas.h"
#include "src/frame_tabs/status_aggregates.h"
#include "src/frame_tabs/text_import_window.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "word/ui/canvas/canvas_view.h"
#include "src/frame_tabs/ribbon_content.h"
#include "word/ui/status_bar.h"

namespace tavix {

namespace {


// Margins in points: left, right, top, bottom.
struct Margins {
  float left, right, top, bottom;
};

struct PanelSpec {
  const char* id;
  bool top;
  unsigned fill;
  Margins margins;
  std::optional<unsigned> line;  // the separator towards the central area
  // The height the band is given in the window's first frame, about what
  // its content needs: the toolkit would otherwise hide a band that sizes
  // itself for that frame, and a first frame that takes long (a large
  // workbook opened at start) would show the grid without the ribbon and
  // the formula bar.
  float first_height = 0;
};

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;

// A full-width band at `y` whose height follows its content. Returns the
// height drawn.
template <typename Content>
float panel(const PanelSpec& spec, float y, float width, Content&& content) {
  ImGui::SetNextWindowPos(ImVec2(0, y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
  if (spec.first_height > 0) ImGui::SetNextWindowSize(ImVec2(width, spec.first_height), ImGuiCond_FirstUseEver);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui_color(spec.fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(spec.margins.left, spec.margins.top));
  float height = 0;
  if (ImGui::Begin(spec.id, nullptr, kPanelFlags)) {
    content();
    // The toolkit pads both sides alike; the difference goes below.
    if (spec.margins.bottom > spec.margins.top) ImGui::Dummy(ImVec2(0, spec.margins.bottom - spec.margins.top));
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    height = size.y;
    if (spec.line) {
      const float line_y = spec.top ? pos.y + size.y - 0.5f : pos.y + 0.5f;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, line_y), ImVec2(pos.x + size.x, line_y), ui_color(*spec.line),
                                          1.0f);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  return height;
}

const PanelSpec kTitleBand{"title_band", true, 0x2B579A, {10, 12, 5, 5}, std::nullopt, 38};
const PanelSpec kRibbon{"ribbon", true, 0xFFFFFF, {8, 8, 2, 6}, 0xD9DDE3, 131};
const PanelSpec kFormulaBar{"formula_bar", true, 0xF3F4F6, {10, 10, 6, 6}, 0xD9DDE3, 36};
const PanelSpec kStatus{"status", false, 0xF3F4F6, {10, 10, 4, 4}, 0xE1E1E1, 32};
const PanelSpec kPages{"pages", false, 0xF0F2F5, {10, 10, 3, 3}, 0xDCDCDC, 32};

void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

// The maker's name of the logo's hover text and the band's right end; the
// product owner supplies it.
constexpr std::string_view kMakerName = "";

void paint_icon(ImDrawList* list, ImVec2 min, ImVec2 max, std::span<const SizedTexture> set) {
  if (auto id = pick_icon(set, max.x - min.x, ImGui::GetIO().DisplayFramebufferScale.x)) list->AddImage(*id, min, max);
}

// A glyph button of the title band; `enabled` false draws it dimmed and
// ignores clicks. Returns whether it was clicked.
bool band_button(const char* glyph, const char* id, std::string_view hint, bool enabled) {
  ImGui::PushStyleColor(ImGuiCol_Text, enabled ? ui_color(0xFFFFFF) : ui_color(0xFFFFFF, 110));
  ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);  // the colour above is the dimming
  if (!enabled) ImGui::BeginDisabled();
  const std::string label = std::string(glyph) + "###" + id;
  const bool clicked = ImGui::Button(label.c_str(), ImVec2(32, 28));
  if (!enabled) ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    const std::string text(translate_ui_text(hint));
    ImGui::SetTooltip("%s", text.c_str());
  }
  return clicked && enabled;
}

void title_band(Application& app, const FrameUi& ui) {
  const UiFonts& fonts = ui_fonts();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
  const ImVec2 row_min = ImGui::GetCursorScreenPos();

  // The logo: 28 x 28 points that open the About window.
  if (ImGui::InvisibleButton("logo", ImVec2(28, 28))) app.about_open = true;
  if (ImGui::IsItemHovered()) {
    std::string tip = "Tavix";
    if (!kMakerName.empty()) tip += " \u00B7 " + std::string(kMakerName);
    ImGui::SetTooltip("%s", tip.c_str());
  }
  paint_icon(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ui.logo_icons);
  ImGui::SameLine(0, 4 + 8);

  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x1E4075));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x16315C));
  if (fonts.icons != nullptr) ImGui::PushFont(fonts.icons);
  if (band_button("\U0001F4BE", "save", "Salva (Ctrl+S)", true)) {
    app.commit_cell_edit();
    app.save();
  }
  ImGui::SameLine();
  // Undo and redo act where the focus is: in a Word block, its own steps;
  // elsewhere the window's newest step, handed to the engine that made it.
  // The hints say where they act.
  word::ui::Editor* in_block = active_word_editor(app);
  const bool can_undo = in_block != nullptr ? in_block->command_enabled("edit.undo") : !app.undo_stack.empty();
  const bool can_redo = in_block != nullptr ? in_block->command_enabled("edit.redo") : !app.redo_stack.empty();
  const bool word_undo = in_block != nullptr || (!app.undo_stack.empty() && app.undo_stack.back().is_word());
  const bool word_redo = in_block != nullptr || (!app.redo_stack.empty() && app.redo_stack.back().is_word());
  if (band_button("\u21B6", "undo", word_undo ? "Annulla nel documento Word (Ctrl+Z)" : "Annulla (Ctrl+Z)", can_undo)) {
    if (in_block == nullptr) app.undo();
    else run_word_command(app, "edit.undo");
  }
  ImGui::SameLine();
  if (band_button("\u21B7", "redo", word_redo ? "Ripeti nel documento Word (Ctrl+Y)" : "Ripeti (Ctrl+Y)", can_redo)) {
    if (in_block == nullptr) app.redo();
    else run_word_command(app, "edit.redo");
  }
  if (fonts.icons != nullptr) ImGui::PopFont();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar();

  // The title is painted, not laid out: centred on the whole band, it never
  // pushes the buttons or the right-hand content aside.
  const ImVec2 wpos = ImGui::GetWindowPos();
  const float band_w = ImGui::GetWindowSize().x;
  const std::string title = window_title_text(app);
  ImFont* font = fonts.body != nullptr ? fonts.body : ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(14.5f, FLT_MAX, 0, title.c_str());
  const float centre_y = row_min.y + 14;
  ImGui::GetWindowDrawList()->AddText(font, 14.5f, ImVec2(wpos.x + (band_w - size.x) / 2, centre_y - size.y / 2),
                                      ui_color(0xFFFFFF), title.c_str());

  // The right end: the maker's name.
  if (!kMakerName.empty()) {
    const std::string maker(kMakerName);
    const ImVec2 msize = font->CalcTextSizeA(12.0f, FLT_MAX, 0, maker.c_str());
    const float right = wpos.x + band_w - 12;
    ImGui::GetWindowDrawList()->AddText(font, 12.0f, ImVec2(right - msize.x, centre_y - msize.y / 2),
                                        ui_color(0xFFFFFF, 170), maker.c_str());
  }
  ImGui::PopStyleVar();
}

// One line of text in at most `room` points: a longer one is cut with an
// ellipsis and shown whole in a tooltip while the pointer rests on it.
void fitted_text(std::string_view s, float room) {
  const char* end = s.data() + s.size();
  const ImVec2 size = ImGui::CalcTextSize(s.data(), end);
  if (size.x <= room) {
    text(s);
    return;
  }
  room = std::max(room, 0.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(room, size.y));
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, ImVec2(at.x + room, at.y + size.y), at.x + room,
                            at.x + room, s.data(), end, &size);
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
    ImGui::TextUnformatted(s.data(), end);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
}

void status_bar(Application& app) {
  // A Word block with the focus: its caret's page and its own zoom.
  word::ui::Editor* editor = active_word_editor(app);
  std::optional<word::ui::EditorStatusFields> word_fields;
  if (editor != nullptr) word_fields = word::ui::editor_status_fields(*editor);
  // The zoom controls, laid out from the right end.
  const std::string percent =
      (word_fields ? word_fields->zoom_text : std::to_string(static_cast<int>(std::lround(app.zoom * 100))) + "%") +
      "###zoom100";
  const ImGuiStyle& style = ImGui::GetStyle();
  auto width = [&](const char* label) { return ImGui::CalcTextSize(label, nullptr, true).x + style.FramePadding.x * 2; };
  // The aggregates of the selected numbers stand before them.
  const std::string aggregates = status_aggregates_text(app);
  const float aggregates_w = aggregates.empty() ? 0 : ImGui::CalcTextSize(aggregates.c_str()).x + style.ItemSpacing.x * 3;
  const float total = width("+") + width("\u2212") + width(percent.c_str()) + style.ItemSpacing.x * 2 + aggregates_w;
  const float controls_x = ImGui::GetWindowContentRegionMax().x - total;

  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
  if (word_fields) {
    text(word_fields->page_text);
    ImGui::SameLine(0, 24);
  }
  fitted_text(app.status_line(), controls_x - style.ItemSpacing.x - ImGui::GetCursorPosX());
  ImGui::PopStyleColor();
  ImGui::SameLine(std::max(ImGui::GetCursorPosX() + style.ItemSpacing.x, controls_x));
  if (!aggregates.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
    ImGui::TextUnformatted(aggregates.c_str());
    ImGui::PopStyleColor();
    ImGui::SameLine(0, style.ItemSpacing.x * 3);
  }
  auto tooltip = [](std::string_view hint) {
    if (ImGui::IsItemHovered()) {
      const std::string t(translate_ui_text(hint));
      ImGui::SetTooltip("%s", t.c_str());
    }
  };
  // Laid out from the right: "+" at the end, "−" before it, the percentage first.
  auto zoom_step = [&](ZoomStep step, std::string_view command) {
    if (word_fields) run_word_command(app, command);
    else step_zoom(app, step);
  };
  if (ImGui::SmallButton(percent.c_str())) zoom_step(ZoomStep::Reset, "view.zoom100");
  tooltip("Torna al 100%");
  ImGui::SameLine();
  if (ImGui::SmallButton("\u2212")) zoom_step(ZoomStep::Out, "view.zoomOut");
  tooltip("Rimpicciolisci");
  ImGui::SameLine();
  if (ImGui::SmallButton("+")) zoom_step(ZoomStep::In, "view.zoomIn");
  tooltip("Ingrandisci (Ctrl + rotella)");
}

void central_area(Application& app, PageViewState& page_view, float top, float bottom, float width) {
  ImGui::SetNextWindowPos(ImVec2(0, top));
  ImGui::SetNextWindowSize(ImVec2(width, std::max(0.0f, bottom - top)));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui_color(0xE6E8EC));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // A Word file shown alone: its editor's canvas fills the area and has
  // scroll bars of its own, so the area shows none; the pages shown when
  // the file did not open for editing scroll with the area's bars.
  const doc::WordBlock* alone = word_pages_view_shown(app) ? first_word_block(app) : nullptr;
  const word::ui::Host no_host;
  const WordCanvasState& canvas = page_view.word_canvas;
  const bool canvas_alone =
      alone != nullptr && ensure_word_editor(app, *alone, canvas.host != nullptr ? *canvas.host : no_host) != nullptr;
  // Not NoDecoration: that would take the scrollbars away with the title.
  const ImGuiWindowFlags scrolling = canvas_alone ? ImGuiWindowFlags_NoScrollbar
                                                  : ImGuiWindowFlags_AlwaysVerticalScrollbar |
                                                        ImGuiWindowFlags_HorizontalScrollbar;
  if (ImGui::Begin("central", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoBringToFrontOnFocus | scrolling)) {
    if (word_pages_view_shown(app)) {
      // One that did not open says why.
      const doc::WordBlock* block = alone;
      const ImVec2 room = ImGui::GetContentRegionAvail();
      if (block == nullptr || !word_block_canvas(app, page_view.word_canvas, *block, room.x, room.y, true)) {
        std::vector<std::size_t> drawn;
        draw_word_pages(app, page_view.word_pages, word_view_scale(document_zoom()), drawn);
      }
    } else {
      paged_view(app, page_view);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

void about_window(Application& app, float top) {
  if (!app.about_open) return;
  // Below the ribbon, which is drawn over every window: never under it.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + std::max(0.0f, (vp->Size.x - 600) / 2), vp->Pos.y + top + 12),
                          ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(600, 0), ImGuiCond_Always);
  const std::string title = std::string(translate_ui_text("Informazioni su Tavix")) + "###about";
  bool open = true;
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    // Kept below the ribbon as the ribbon grows, or when dragged up.
    if (ImGui::GetWindowPos().y < vp->Pos.y + top) ImGui::SetWindowPos(ImVec2(ImGui::GetWindowPos().x, vp->Pos.y + top + 12));
    // A low window shortens the text area, so the whole window, its Close
    // button included, stays above the status bar (measured on the last
    // frame's size).
    const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    const float overflow = bottom - (vp->Pos.y + vp->Size.y - 40);
    app.about.shortfall = std::clamp(app.about.shortfall + overflow, 0.0f, 260.0f);
    if (draw_about_body(app)) open = false;
  }
  ImGui::End();
  app.about_open = open;
}

// The keyboard shortcuts window's reference table: section, then rows of
// key text (translated only where it holds words) and description.
struct ShortcutRow {
  std::string_view keys;
  bool translate_keys;
  std::string_view description;
};
struct ShortcutSection {
  std::string_view title;
  std::span<const ShortcutRow> rows;
};

constexpr ShortcutRow kDocumentKeys[] = {
    {"Ctrl+N / Ctrl+O / Ctrl+S", false, "Nuovo, apri, salva"},
    {"Ctrl+P", false, "Stampa"},
    {"Ctrl+Z / Ctrl+Y", false, "Annulla, ripeti"},
    {"Ctrl+F / Ctrl+H", false, "Trova, sostituisci"},
    {"Ctrl + rotella, Ctrl + / \u2212, Ctrl 0", true, "Zoom della pagina"},
    {"F1", false, "Questa finestra"},
};
constexpr ShortcutRow kTextKeys[] = {
    {"Ctrl+B / Ctrl+I / Ctrl+U", false, "Grassetto, corsivo, sottolineato"},
    {"Ctrl+L / Ctrl+E / Ctrl+R / Ctrl+J", false, "Allinea a sinistra, centra, a destra, giustifica"},
    {"Invio / Maiusc+Invio", true, "Nuovo paragrafo / a capo nello stesso"},
    {"Tab / Maiusc+Tab", true, "Livello degli elenchi"},
    {"Tasto destro", true, "Menu del testo"},
};
constexpr ShortcutRow kCellKeys[] = {
    {"Frecce, Maiusc+frecce", true, "Sposta, estende la selezione"},
    {"F2 o doppio clic", true, "Modifica la cella"},
    {"Invio / Tab / Esc", true, "Conferma e scende, a destra, annulla"},
    {"Canc", true, "Svuota le celle"},
    {"Ctrl+C / Ctrl+X / Ctrl+V", false, "Copia, taglia, incolla"},
    {"Ctrl+D / Ctrl+R", false, "Riempi in basso, a destra"},
    {"Ctrl+Maiusc+L", true, "Filtro sulle colonne"},
    {"Tasto destro", true, "Menu delle celle"},
};
constexpr ShortcutRow kFormulaKeys[] = {
    {"=", false, "Inizia una formula; poi clic sulle celle per citarle"},
    {"\u0192x", false, "Inserisci funzione, con aiuto agli argomenti"},
};
constexpr ShortcutSection kShortcutSections[] = {
    {"Documento", kDocumentKeys},
    {"Testo", kTextKeys},
    {"Celle", kCellKeys},
    {"Formule", kFormulaKeys},
};

// The rows of one section into the two-column grid the caller opened: the
// keys in the monospace face whatever the language, then the description.
void draw_shortcut_rows(std::span<const ShortcutRow> rows) {
  const UiFonts& fonts = ui_fonts();
  for (const ShortcutRow& row : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    if (fonts.mono != nullptr) ImGui::PushFont(fonts.mono);
    text(row.translate_keys ? translate_ui_text(row.keys) : row.keys);
    if (fonts.mono != nullptr) ImGui::PopFont();
    ImGui::TableNextColumn();
    text(translate_ui_text(row.description));
  }
}

void shortcuts_body() {
  const UiFonts& fonts = ui_fonts();
  for (const ShortcutSection& section : kShortcutSections) {
    const std::string title(translate_ui_text(section.title));
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
    if (fonts.bold_title != nullptr) ImGui::PushFont(fonts.bold_title);
    text(title);
    if (fonts.bold_title != nullptr) ImGui::PopFont();
    ImGui::PopStyleColor();
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 2));
    // Each grid is named by its section, so equal rows of two sections
    // ("Tasto destro") never clash.
    if (ImGui::BeginTable(title.c_str(), 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      draw_shortcut_rows(section.rows);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 8));
  }
}

void shortcuts_window(Application& app) {
  if (!app.shortcuts_open) return;
  ImGui::SetNextWindowSize(ImVec2(520, 460), ImGuiCond_FirstUseEver);
  const std::string title = std::string(translate_ui_text("⌨  Scorciatoie da tastiera")) + "###shortcuts";
  bool open = true;
  if (begin_dialog_window(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
    shortcuts_body();
  ImGui::End();
  app.shortcuts_open = open;
}

// The modal shown while a file action waits; returns the answer given this
// frame, if any.
std::optional<SaveAnswer> save_prompt(Application& app, const FrameKeys& keys, FrameUi& ui) {
  ui.save_prompt.reset();
  if (!app.pending_action) return std::nullopt;
  std::optional<SaveAnswer> answer;
  // The bands reach the prompt's edges: the window keeps no padding of its
  // own, each band its inner margin.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const bool shown = begin_centred_prompt("save_prompt");
  ImGui::PopStyleVar();
  if (shown) {
    // The keys are read before anything is drawn.
    const bool keys_count = prompt_takes_keys();
    if (keys.enter && keys_count) answer = SaveAnswer::Save;
    if (keys.escape && keys_count) answer = SaveAnswer::Cancel;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    constexpr float kWidth = 440, kCircle = 44;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The header band: the 💾 circle, then the title and message lines.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 24, origin.y + 22));
    ImGui::BeginGroup();
    const ImVec2 circle = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kCircle, kCircle));
    const ImVec2 centre(circle.x + kCircle / 2, circle.y + kCircle / 2);
    draw->AddCircleFilled(centre, kCircle / 2, ui_color(0xE8EEF7));
    const char* glyph = "\U0001F4BE";
    const ImVec2 glyph_size = ImGui::CalcTextSize(glyph);
    draw->AddText(ImVec2(centre.x - glyph_size.x / 2, centre.y - glyph_size.y / 2), ui_color(0x1F4580), glyph);
    ImGui::SameLine(0, 14);
    ImGui::BeginGroup();
    const SavePromptTexts t = save_prompt_texts(app);
    const UiFonts& fonts = ui_fonts();
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
    if (fonts.heading != nullptr) ImGui::PushFont(fonts.heading);
    text(t.heading);
    if (fonts.heading != nullptr) ImGui::PopFont();
    // A long file name wraps inside the card like the question below it.
    ImGui::PushTextWrapPos(origin.x - ImGui::GetWindowPos().x + kWidth - 24);
    text(t.state);
    ImGui::PopStyleColor();
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x6B7380));
    text(t.question);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndGroup();
    ImGui::EndGroup();
    const float header_bottom = ImGui::GetItemRectMax().y + 18;

    // The footer band, light grey with its lower corners rounded, holds the
    // buttons; its fill goes under them once their row is known.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 24, header_bottom + 12));
    ImGui::BeginGroup();
    const std::string save = std::string(translate_ui_text("Salva")) + "   " + std::string(translate_ui_text("Invio")) +
                             "###save";
    ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x2B579A));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x3A68AD));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x1F4580));
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
    const float save_w = std::max(104.0f, ImGui::CalcTextSize(save.c_str(), nullptr, true).x + 16);
    SavePromptLayout layout;
    if (ImGui::Button(save.c_str(), ImVec2(save_w, 32)) && !answer) answer = SaveAnswer::Save;
    layout.save_min = ImGui::GetItemRectMin();
    layout.save_max = ImGui::GetItemRectMax();
    ImGui::PopStyleColor(4);
    ImGui::SameLine();
    // The other two stand out white on the grey band.
    ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0xFFFFFF));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0xE9ECF0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0xDDE1E6));
    const std::string cancel = std::string(translate_ui_text("Annulla")) + "   Esc###cancel";
    if (ImGui::Button(cancel.c_str(), ImVec2(0, 32)) && !answer) answer = SaveAnswer::Cancel;
    layout.cancel_min = ImGui::GetItemRectMin();
    layout.cancel_max = ImGui::GetItemRectMax();
    ImGui::SameLine();
    const std::string dont = std::string(translate_ui_text("Non salvare")) + "###dontsave";
    if (ImGui::Button(dont.c_str(), ImVec2(0, 32)) && !answer) answer = SaveAnswer::DontSave;
    layout.dont_save_min = ImGui::GetItemRectMin();
    layout.dont_save_max = ImGui::GetItemRectMax();
    ImGui::PopStyleColor(3);
    ImGui::EndGroup();
    const float footer_bottom = ImGui::GetItemRectMax().y + 12;
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(ImVec2(origin.x, header_bottom), ImVec2(origin.x + kWidth, footer_bottom),
                        ui_color(0xF4F5F7), 10, ImDrawFlags_RoundCornersBottom);
    draw->ChannelsMerge();
    // The contents are exactly the bands' width and height.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, footer_bottom));
    ImGui::Dummy(ImVec2(kWidth, 0));
    ImGui::PopStyleVar();

    // A click outside the prompt counts as Cancel. The test is the
    // prompt's rectangle, not the toolkit's hover state: on the frame of a
    // press the pressed button holds the mouse, and a hover test would then
    // read a click on "Non salvare" as a click outside.
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowSize().x, min.y + ImGui::GetWindowSize().y);
    if (!answer && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsMouseHoveringRect(min, max, false))
      answer = SaveAnswer::Cancel;
    layout.window_min = min;
    layout.window_max = max;
    ui.save_prompt = layout;
    if (answer) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return answer;
}

// The question before a workbook file that keeps less is written: Enter
// or "Salva in CSV" writes it (and it is not asked again for the file),
// Escape or "Annulla" leaves it unsaved.
void workbook_loss_prompt(Application& app, const FrameKeys& keys) {
  if (!app.workbook_loss_question || app.pending_action) return;
  if (!begin_centred_prompt("workbook_loss_prompt")) return;
  std::optional<bool> answer;
  const bool keys_count = prompt_takes_keys();
  if (keys.enter && keys_count) answer = true;
  if (keys.escape && keys_count) answer = false;
  prompt_title_and_text(
      translate_ui_text("Salvare in CSV?"),
      translate_ui_text("Il file CSV conserva soltanto i valori del foglio attivo: le formule, i formati e gli altri "
                        "fogli non vi restano."),
      460);
  ImGui::Spacing();
  const std::string save = std::string(translate_ui_text("Salva in CSV")) + "###csv_save";
  if (ImGui::Button(save.c_str(), ImVec2(0, 32)) && !answer) answer = true;
  ImGui::SameLine();
  const std::string cancel = std::string(translate_ui_text("Annulla")) + "   Esc###csv_cancel";
  if (ImGui::Button(cancel.c_str(), ImVec2(0, 32)) && !answer) answer = false;
  if (answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (answer) app.answer_workbook_loss(*answer);
}

// What an opened file lost, until the user has read it: Enter, Escape or
// "OK" closes it.
void open_notice_prompt(Application& app, const FrameKeys& keys) {
  if (!app.open_notice || app.pending_action || app.workbook_loss_question) return;
  if (!begin_centred_prompt("open_notice_prompt")) return;
  bool close = (keys.enter || keys.escape) && prompt_takes_keys();
  prompt_title_and_text(translate_ui_text("Il file non è stato letto per intero"), app.open_notice->c_str(), 460);
  ImGui::Spacing();
  if (ImGui::Button("OK###open_notice_ok", ImVec2(96, 32))) close = true;
  if (close) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (close) app.open_notice.reset();
}

// Whether the user did something this frame: pressed a mouse button, a key
// other than a modifier alone, or typed a character. Moving the pointer or
// the wheel only looks.
bool user_acted_this_frame() {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.InputQueueCharacters.Size > 0) return true;
  for (bool clicked : io.MouseClicked)
    if (clicked) return true;
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k) {
    // GLFW's modifier keys (Shift, Control, Alt, Super, left and right).
    if (io.KeysDownDuration[k] == 0.0f && !(k >= 340 && k <= 347)) return true;
  }
  return false;
}

}  // namespace

std::optional<ImTextureID> pick_icon(std::span<const SizedTexture> set, float width, float pixels_per_point) {
  if (set.empty()) return std::nullopt;
  const double wanted = std::round(static_cast<double>(width) * static_cast<double>(pixels_per_point));
  // NaN and negative sizes want the smallest texture; huge ones the largest.
  const uint32_t want = !(wanted > 0) ? 0 : wanted >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(wanted);
  for (const SizedTexture& t : set)
    if (t.size >= want) return t.id;
  return set.back().id;
}

void draw_frame(Application& app, FrameInput& input, WindowCommands& commands, FrameUi& ui) {
  // While a prompt waits for its answer it alone has the keyboard: no
  // shortcut, cell key, typed letter or paste reaches the document behind
  // it, only the Enter and Escape the prompt answers to; nor does a zoom.
  // A dialog or field of the Word editor holds the keys the same way (it
  // reads them itself).
  const word::ui::Editor* focused_editor = active_word_editor(app);
  const bool editor_dialog = focused_editor != nullptr && word::ui::chrome_has_keys(*focused_editor);
  if (prompt_holds_keys(app) || editor_dialog) {
    input.shortcuts.presses.clear();
    input.shortcuts.events.clear();
    input.zoom_factor = 1.0f;
    input.keys = FrameKeys{.enter = input.keys.enter, .escape = input.keys.escape};
  }
  // A zoom by the wheel over a Word canvas that takes the wheel is its
  // editor's (the canvas reads the wheel itself); anywhere else it is the
  // application's, and the wheel scrolls nothing as well. Never both.
  if (std::fabs(input.zoom_factor - 1.0f) > 0.0001f) {
    ImGuiIO& io = ImGui::GetIO();
    // (The canvas zooms with Ctrl; Super alone stays the application's.)
    if (io.KeyCtrl && ui.page_view.word_canvas.takes_wheel_zoom(io.MousePos)) {
      input.zoom_factor = 1.0f;
    } else {
      io.MouseWheel = 0.0f;
      io.MouseWheelH = 0.0f;
    }
  }
  // Steps 1 to 4: window bookkeeping, close request, zoom.
  begin_frame(app, input, commands);
  // The last message was about what came before this action.
  end_status_on_action(app, user_acted_this_frame());
  // A zoom by the wheel keeps the point under the pointer in place.
  if (std::fabs(input.zoom_factor - 1.0f) > 0.0001f) ui.page_view.word_pages.zoom_at_pointer = true;
  // 5. Shortcuts, the keys of the sheet selection, clipboard and typing.
  ShortcutOutput shortcut_out;
  handle_shortcuts(app, input.shortcuts, shortcut_out);
  if (shortcut_out.clipboard) commands.clipboard = std::move(shortcut_out.clipboard);

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float width = vp->Size.x;
  // 7. The panels, in their fixed order; bottom panels are placed by the
  // height they had in the last frame.
  float top = 0;
  // A Word view in focus mode or full screen shows its document alone,
  // without the window's bands (Escape in it brings them back).
  // The page's Word editor (the block with the focus, or the Word file
  // shown alone) gives the ribbon; it is made before the first ribbon is
  // drawn, so a Word file never opens under the sheets' ribbon.
  ui.editor_host.files = &ui.word_files;
  ui.word_files.kept_in = app.word_file_path ? app.word_file_path : app.file_path;
  ui.page_view.word_canvas.host = &ui.editor_host;
  word::ui::Editor* const shown_word = shown_word_editor(app, ui.page_view.word_canvas);
  const word::ui::Editor* word_view = active_word_editor(app);
  const bool immersive =
      word_view != nullptr && (word_view->session->view().focus_mode || word_view->session->view().full_screen);
  commands.full_screen = word_view != nullptr && word_view->session->view().full_screen;
  float bottom = vp->Size.y;
  if (immersive) {
    for (float& h : ui.panel_heights) h = 0;
    // The editor's menus, panes and dialogs come with its ribbon, which
    // draws no band of its own now: a window of no height and no input
    // holds it.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 1));
    if (ImGui::Begin("##word_immersive", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs |
                         ImGuiWindowFlags_NoBringToFrontOnFocus))
      draw_ribbon(app, shown_word);
    ImGui::End();
    app.ribbon_height = 0;
  } else {
  ui.panel_heights[0] = panel(kTitleBand, top, width, [&] { title_band(app, ui); });
  top += ui.panel_heights[0];
  app.ribbon_height = ui.panel_heights[1] = panel(kRibbon, top, width, [&] { draw_ribbon(app, shown_word); });
  top += ui.panel_heights[1];
  // The formula bar is the sheets': a Word block with the focus has none,
  // but its band stays empty so that the pages do not jump under the
  // pointer each time the focus enters or leaves the block. A Word file
  // shown alone has no block to enter or leave: no band, whether or not a
  // page with sheets was shown before it.
  if (app.show_formula_bar && shown_word == nullptr) {
    const bool focus = app.focus_formula_bar;
    app.focus_formula_bar = false;  // one-shot: handed to the bar
    ui.panel_heights[2] = panel(kFormulaBar, top, width, [&app, focus] { draw_formula_bar_panel(app, focus); });
    top += ui.panel_heights[2];
  } else if (app.show_formula_bar && !word_pages_view_shown(app)) {
    top += ui.panel_heights[2];
  }
  // In the first frame the bottom bands stand by their first heights.
  if (ui.panel_heights[3] == 0) ui.panel_heights[3] = kStatus.first_height;
  if (ui.panel_heights[4] == 0) ui.panel_heights[4] = kPages.first_height;
  const float status_y = bottom - ui.panel_heights[3];
  ui.panel_heights[3] = panel(kStatus, status_y, width, [&] { status_bar(app); });
  bottom -= ui.panel_heights[3];
  const float pages_y = bottom - ui.panel_heights[4];
  ui.panel_heights[4] = panel(kPages, pages_y, width, [&] { draw_page_strip(app, ui.page_strip); });
  bottom -= ui.panel_heights[4];
  }

  // 8. The central area.
  ui.page_view.word_canvas.collect();
  ui.page_view.word_canvas.forget_gone(app);
  offer_word_recovery_at_start(app);
  central_area(app, ui.page_view, top, bottom, width);
  ui.page_view.word_canvas.take_in_rows();
  if (std::optional<double> after = std::exchange(ui.page_view.word_canvas.repaint_after, std::nullopt))
    commands.repaint_after = commands.repaint_after ? std::min(*commands.repaint_after, *after) : *after;
  // AutoRecover keeps its own time: an edited document gets its copy when
  // due even while the window has nothing else to draw.
  if (std::optional<double> after = tick_word_recovery(app))
    commands.repaint_after = commands.repaint_after ? std::min(*commands.repaint_after, *after) : *after;

  // 9, 10, 14: help key, About, shortcuts. Jobs, document dialogs, find,
  // page setup, wizard and filter windows take their places here as they
  // come.
  handle_help_key(app, input.keys);
  about_window(app, ui.panel_heights[0] + ui.panel_heights[1]);
  word_password_window(app);
  text_import_window(app);
  word_recovery_offer_window(app);
  // 12. The data-source jobs: what finished is applied in start order,
  // then the data-source window and the job it asks for.
  apply_job_results(app, poll_jobs(app, commands), [](Application& a) { return insertion_point(a); });
  source_window(app);
  // 11. The certified-mail reading, polled whether its window is open or
  // not, then its window.
  if (app.poll_pec_job()) commands.repaint_after = kJobRepaintDelay;
  pec_window(app);
  // 13. The document dialogs: the in-cell control window and popup.
  document_dialogs(app);
  figure_text_window(app);
  sheet_shape_text_window(app);
  figure_keys(app);
  shortcuts_window(app);
  // 15. Find and replace.
  draw_find_window(app);
  // 16. The page setup window and the function wizard.
  page_setup_window(app);
  function_wizard_window(app);
  // 17. The column filter popup, the sort window and the what-if windows.
  data_windows(app);
  whatif_windows(app);
  pivot_window(app);

  // The editors' file commands, now that no editor is drawing: they may
  // replace the document.
  run_word_file_requests(app, ui.word_files);

  // 18. The save prompt, last of all windows.
  if (std::optional<SaveAnswer> answer = save_prompt(app, input.keys, ui)) answer_save_prompt(app, *answer);
  workbook_loss_prompt(app, input.keys);
  open_notice_prompt(app, input.keys);

  // Escape closes the menu or popup on top (the toolkit does so only with
  // keyboard navigation, which the window leaves off). A toolkit field being
  // typed in takes the key first, and the save prompt answers it itself. A
  // paragraph with the caret holds the keyboard too, but has no use for
  // Escape: it does not keep a menu open over it.
  {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (escape_pressed_outside_fields() && g.OpenPopupStack.Size > 0) {
      const ImGuiWindow* top = g.OpenPopupStack.back().Window;
      if (top == nullptr || (top->Flags & ImGuiWindowFlags_Modal) == 0)
        ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    }
  }

  // A popup or menu opened this frame is measured before it is shown: it
  // shows in the next frame, which must come without waiting for input.
  // A child area scrolled out of sight (a block's sheet tabs above the
  // view, every child of a window at its smallest) is hidden in every
  // frame and waits for nothing: counted, it kept the idle window drawing.
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    const bool child_area = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
                            (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) == 0;
    if (w->Active && !child_area && (w->HiddenFramesCannotSkipItems > 0 || w->HiddenFramesCanSkipItems > 0)) {
      commands.repaint_after = 0.0;
      break;
    }
  }

  // 19. The window title.
  end_frame(app, commands);
}

}  // namespace tavix
