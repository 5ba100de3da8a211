/*
 * Draws one frame of the application with ImGui, splitting the display into bands stacked from the
 * top, bands stacked from the bottom and a central area in what is left between them. draw_frame
 * runs begin_frame first and end_frame last, and between them calls the drawing helpers in a fixed
 * order. The bands go through panel(), which returns a height that moves the next band and is kept
 * in FrameUi for placing the bottom bands. The helpers read the Application while drawing; the
 * windows write their open flags back, and the save prompt hands its answer to draw_frame, which
 * applies it after the prompt is drawn.
 */
#include "src/main/frame_ui.h"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>

#include "src/main/look.h"
#include "src/main/translate.h"

namespace tavix {

namespace {

// Takes colours as 0xRRGGBB: 0x2B579A gives red 0x2B, green 0x57, blue 0x9A, opaque unless an
// alpha is passed.
constexpr ImU32 col(unsigned hex, unsigned alpha = 0xFF) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}


// Margins in points: left, right, top, bottom.
struct Margins {
  float left, right, top, bottom;
};

// Describes one band for panel(). The id is also the ImGui window name, so two bands must not
// share one; top decides which edge carries the separator.
struct PanelSpec {
  const char* id;
  bool top;
  unsigned fill;
  Margins margins;
  std::optional<unsigned> line;  // the separator towards the central area
};

// NoBringToFrontOnFocus keeps a clicked band from rising above the About and shortcuts windows.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;

// A full-width band at `y` whose height follows its content. Returns the
// height drawn.
template <typename Content>
float panel(const PanelSpec& spec, float y, float width, Content&& content) {
  ImGui::SetNextWindowPos(ImVec2(0, y));
  // Equal minimum and maximum widths pin the band to the display's width, while the auto-resize
  // flag leaves the height to the content.
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, col(spec.fill));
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
    // ImGui settles an auto-resized window's size in Begin, from content measured in an earlier
    // frame, so a change of content reaches this height one frame later.
    height = size.y;
    if (spec.line) {
      // The half point centres the one-point line just inside the band: a top band at y 30 with
      // height 40 gets its line at 69.5, a bottom band at y 30 gets it at 30.5.
      const float line_y = spec.top ? pos.y + size.y - 0.5f : pos.y + 0.5f;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, line_y), ImVec2(pos.x + size.x, line_y), col(*spec.line),
                                          1.0f);
    }
  }
  // ImGui wants End even when Begin returned false. The height is then still 0, and the next band
  // takes the same y.
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  return height;
}

const PanelSpec kTitleBand{"title_band", true, 0x2B579A, {10, 12, 5, 5}, std::nullopt};
// Top 2 and bottom 6 make panel() add a spacer 4 high after the content.
const PanelSpec kRibbon{"ribbon", true, 0xFFFFFF, {8, 8, 2, 6}, 0xD9DDE3};
const PanelSpec kFormulaBar{"formula_bar", true, 0xF3F4F6, {10, 10, 6, 6}, 0xD9DDE3};
const PanelSpec kStatus{"status", false, 0xF3F4F6, {10, 10, 4, 4}, 0xE1E1E1};
const PanelSpec kPages{"pages", false, 0xF0F2F5, {10, 10, 3, 3}, 0xDCDCDC};

// Draws the characters as they are, so a percent sign in a document name is not read as a format;
// the explicit end means the view needs no terminating null.
void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

void title_band(Application& app, const FrameUi& ui) {
  if (ui.logo != nullptr) {
    ImGui::Image(ui.logo, ImVec2(20, 20));
    ImGui::SameLine();
  }
  ImGui::PushStyleColor(ImGuiCol_Text, col(0xFFFFFF));
  text(app.document_name());
  ImGui::PopStyleColor();
}

void status_bar(Application& app) {
  text(app.status_text);
  const std::string zoom = std::to_string(static_cast<int>(std::lround(app.zoom * 100))) + "%";
  // The width is measured first so that the percentage can end at the right edge: with that edge
  // at 990 and a text 30 wide it starts at 960.
  const float w = ImGui::CalcTextSize(zoom.c_str()).x;
  // After the status text the cursor is back at the start of the next line, so the max keeps the
  // percentage from starting left of the padding in a narrow window.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
  text(zoom);
}

void page_strip(Application& app) {
  for (std::size_t i = 0; i < app.document.pages.size(); ++i) {
    // SameLine goes before every name but the first, so the strip stays on one row.
    if (i > 0) ImGui::SameLine();
    const std::string& name = app.document.pages[i].name;
    if (i == app.document.active_page) {
      ImGui::PushStyleColor(ImGuiCol_Text, col(0x2B579A));
      text(name);
      ImGui::PopStyleColor();
    } else {
      text(name);
    }
  }
}

// The active page as a sheet of paper: the text of its paragraphs and a
// line per workbook block, until the page view draws the blocks themselves.
void central_area(Application& app, float top, float bottom, float width) {
  ImGui::SetNextWindowPos(ImVec2(0, top));
  // When the bands together are taller than the display, bottom falls above top; the clamp keeps
  // the height from going negative.
  ImGui::SetNextWindowSize(ImVec2(width, std::max(0.0f, bottom - top)));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, col(0xE6E8EC));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::Begin("central", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
    const float zoom = document_zoom();
    constexpr float kPointsPerPixel = 0.75f;  // 72 points per 96 pixels
    const float paper_w = app.page_setup.width * kPointsPerPixel * zoom;
    const float margin = app.page_setup.margin_left * kPointsPerPixel * zoom;
    const float avail = ImGui::GetContentRegionAvail().x;
    // Centres the sheet, but never closer than 16 to the left edge: 1000 available and a sheet 600
    // wide give x 200, while a sheet wider than the area starts at 16.
    const float x = std::max(16.0f, (avail - paper_w) / 2);
    ImGui::SetCursorPos(ImVec2(x, 16));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, col(0xFFFFFF));
    ImGui::PushStyleColor(ImGuiCol_Border, col(0xD5D9DE));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0);
    // ImGui reads the padding when a window begins, so the page margin has to be pushed before
    // BeginChild.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
    ImGui::BeginChild("paper", ImVec2(paper_w, app.page_setup.height * kPointsPerPixel * zoom), true,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    ImGui::PushStyleColor(ImGuiCol_Text, col(0x1F242B));
    for (const doc::DocBlock& block : app.document.blocks) {
      if (const doc::TextBlock* t = block.text()) {
        // Position 0 wraps at the right end of the sheet's content region.
        ImGui::PushTextWrapPos(0);
        // An empty paragraph is drawn as one space and so still takes a line on the sheet.
        text(t->text.empty() ? std::string_view(" ") : std::string_view(t->text));
        ImGui::PopTextWrapPos();
      } else if (const doc::WorkbookBlock* wb = block.sheet()) {
        text("\u25A6 " + wb->title);
      }
    }
    ImGui::PopStyleColor();
    ImGui::EndChild();
    // The pushes unwind by level: the text colour inside the child, then the sheet's two variables
    // and two colours, and after End the three variables and one colour of the central window.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    ImGui::Dummy(ImVec2(0, 16));
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

void about_window(Application& app) {
  if (!app.about_open) return;
  ImGui::SetNextWindowSize(ImVec2(600, 0), ImGuiCond_Always);
  // ImGui takes the window's identity from the part after ###, so a change of language alters the
  // title without making a new window.
  const std::string title = std::string(translate_ui_text("Informazioni su Tavix")) + "###about";
  bool open = true;
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    text("Tavix");
  }
  ImGui::End();
  // The close button clears open; storing it makes the next frame return early.
  app.about_open = open;
}

void shortcuts_window(Application& app) {
  if (!app.shortcuts_open) return;
  // The size is only a starting one, so a resize by the user holds while the program runs;
  // NoSavedSettings keeps it out of the settings file.
  ImGui::SetNextWindowSize(ImVec2(520, 460), ImGuiCond_FirstUseEver);
  const std::string title = std::string(translate_ui_text("⌨  Scorciatoie da tastiera")) + "###shortcuts";
  bool open = true;
  ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  ImGui::End();
  app.shortcuts_open = open;
}

// The modal shown while a file action waits; returns the answer given this
// frame, if any.
std::optional<SaveAnswer> save_prompt(Application& app, const FrameKeys& keys) {
  if (!app.pending_action) return std::nullopt;
  // Opens the popup once, when the action is first seen pending. The identity depends on ImGui's
  // ID stack, so this call and BeginPopupModal must stay at the same level.
  if (!ImGui::IsPopupOpen("save_prompt")) ImGui::OpenPopup("save_prompt");
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  std::optional<SaveAnswer> answer;
  if (ImGui::BeginPopupModal("save_prompt", nullptr,
                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove)) {
    // The keys are read before anything is drawn.
    if (keys.enter) answer = SaveAnswer::Save;
    // Tested after Enter, so Cancel wins if both keys arrive in one frame.
    if (keys.escape) answer = SaveAnswer::Cancel;
    const SavePromptTexts t = save_prompt_texts(app);
    const UiFonts& fonts = ui_fonts();
    ImGui::PushStyleColor(ImGuiCol_Text, col(0x1F242B));
    // Without a heading font the current one stays in use; PopFont must keep the same condition or
    // the font stack goes out of balance.
    if (fonts.heading != nullptr) ImGui::PushFont(fonts.heading);
    text(t.heading);
    if (fonts.heading != nullptr) ImGui::PopFont();
    text(t.state);
    ImGui::PopStyleColor();
    ImGui::PushStyleColor(ImGuiCol_Text, col(0x6B7380));
    // The prompt sizes itself to its content, so without a wrap position a long question would
    // stretch it on a single line.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460);
    text(t.question);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Spacing();

    const std::string save = std::string(translate_ui_text("Salva")) + "   " + std::string(translate_ui_text("Invio")) +
                             "###save";
    ImGui::PushStyleColor(ImGuiCol_Button, col(0x2B579A));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, col(0x3A68AD));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, col(0x1F4580));
    ImGui::PushStyleColor(ImGuiCol_Text, col(0xFFFFFF));
    // The true argument leaves the ### part out of the measure. A label 70 wide gives 86 and is
    // raised to 104; one 100 wide gives 116.
    const float save_w = std::max(104.0f, ImGui::CalcTextSize(save.c_str(), nullptr, true).x + 16);
    // Button stands left of the && so that it is drawn even when a key has already answered; the
    // test on answer then lets the key's choice stand.
    if (ImGui::Button(save.c_str(), ImVec2(save_w, 32)) && !answer) answer = SaveAnswer::Save;
    ImGui::PopStyleColor(4);
    ImGui::SameLine();
    const std::string cancel = std::string(translate_ui_text("Annulla")) + "   Esc###cancel";
    if (ImGui::Button(cancel.c_str(), ImVec2(0, 32)) && !answer) answer = SaveAnswer::Cancel;
    ImGui::SameLine();
    const std::string dont = std::string(translate_ui_text("Non salvare")) + "###dontsave";
    if (ImGui::Button(dont.c_str(), ImVec2(0, 32)) && !answer) answer = SaveAnswer::DontSave;

    // A click outside the prompt counts as Cancel.
    if (!answer && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        !ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup))
      answer = SaveAnswer::Cancel;
    if (answer) ImGui::CloseCurrentPopup();
    // Unlike End, EndPopup may be called only when BeginPopupModal returned true.
    ImGui::EndPopup();
  }
  return answer;
}

}  // namespace

void draw_frame(Application& app, const FrameInput& input, WindowCommands& commands, FrameUi& ui) {
  // Steps 1 to 4: window bookkeeping, close request, zoom. Step 5 (shortcuts,
  // grid keys, clipboard) joins here with the grid.
  begin_frame(app, input, commands);

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float width = vp->Size.x;
  // 7. The panels, in their fixed order; bottom panels are placed by the
  // height they had in the last frame.
  float top = 0;
  ui.panel_heights[0] = panel(kTitleBand, top, width, [&] { title_band(app, ui); });
  top += ui.panel_heights[0];
  app.ribbon_height = ui.panel_heights[1] = panel(kRibbon, top, width, [] { ImGui::Dummy(ImVec2(0, 24)); });
  top += ui.panel_heights[1];
  // While the bar is hidden, top does not advance and a focus request stays set until the bar is
  // shown.
  if (app.show_formula_bar) {
    const bool focus = app.focus_formula_bar;
    app.focus_formula_bar = false;  // one-shot: handed to the bar
    ui.panel_heights[2] = panel(kFormulaBar, top, width, [focus] {
      (void)focus;
      ImGui::Dummy(ImVec2(0, 22));
    });
    top += ui.panel_heights[2];
  }
  float bottom = vp->Size.y;
  // The stored heights start at zero, so in the first frame this band sits at the display's lower
  // edge. With 800 high and a stored height of 24 it goes to 776.
  const float status_y = bottom - ui.panel_heights[3];
  ui.panel_heights[3] = panel(kStatus, status_y, width, [&] { status_bar(app); });
  bottom -= ui.panel_heights[3];
  const float pages_y = bottom - ui.panel_heights[4];
  ui.panel_heights[4] = panel(kPages, pages_y, width, [&] { page_strip(app); });
  // What remains goes to the central area: 800 high, top bands 120, status 24 and pages 22 leave
  // bottom at 754 and a height of 634.
  bottom -= ui.panel_heights[4];

  // 8. The central area.
  central_area(app, top, bottom, width);

  // 9, 10, 14: help key, About, shortcuts. Jobs, document dialogs, find,
  // page setup, wizard and filter windows take their places here as they
  // come.
  handle_help_key(app, input.keys);
  about_window(app);
  shortcuts_window(app);

  // 18. The save prompt, last of all windows.
  if (std::optional<SaveAnswer> answer = save_prompt(app, input.keys)) answer_save_prompt(app, *answer);

  // 19. The window title.
  end_frame(app, commands);
}

}  // namespace tavix
