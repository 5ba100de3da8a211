#include "src/main/look.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace tavix {

namespace {

UiFonts g_fonts;

ImVec4 rgb(unsigned hex, float alpha = 1.0f) {
  return ImGui::ColorConvertU32ToFloat4(ui_color(hex, static_cast<unsigned>(alpha * 255.0f + 0.5f)));
}

// Latin, punctuation, currency, arrows and the symbols the chrome uses
// ("▸", "⌨", "✓", box drawing, geometric shapes). Non-BMP pictographs come
// from a symbol font once the document fonts are installed.
const ImWchar* interface_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x024F,  // Latin
      0x0370, 0x03FF,  // Greek (units, formulas)
      0x2000, 0x206F,  // general punctuation
      0x20A0, 0x20CF,  // currency
      0x2100, 0x214F,  // letter-like symbols
      0x2190, 0x21FF,  // arrows
      0x2200, 0x22FF,  // mathematical operators
      0x2300, 0x23FF,  // technical symbols
      0x2500, 0x25FF,  // box drawing, blocks, geometric shapes
      0x2600, 0x27BF,  // symbols and dingbats
      0xFFFD, 0xFFFD,  // replacement character
      0,
  };
  return ranges;
}

// Pictographs the chrome shows ("💾", "🗄", "🧾", ...) and symbols beyond
// the text font's, taken from a symbol font merged into each text font.
const ImWchar* symbol_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x2190, 0x21FF,    // arrows
      0x2300, 0x23FF,    // technical symbols
      0x2600, 0x27BF,    // symbols and dingbats
      0x2B00, 0x2BFF,    // more arrows and shapes
      0x1F300, 0x1FAFF,  // pictographs
      0,
  };
  return ranges;
}

ImFont* add_font(const std::optional<std::string>& file, const std::optional<std::string>& symbols, float size) {
  ImGuiIO& io = ImGui::GetIO();
  ImFont* font = nullptr;
  if (file) {
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    font = io.Fonts->AddFontFromFileTTF(file->c_str(), size, &config, interface_glyph_ranges());
  }
  if (font == nullptr) {
    ImFontConfig config;
    config.SizePixels = size;
    font = io.Fonts->AddFontDefault(&config);
  }
  if (symbols) {
    // Glyphs the text font already has stay the text font's.
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    io.Fonts->AddFontFromFileTTF(symbols->c_str(), size, &merge, symbol_glyph_ranges());
  }
  return font;
}

}  // namespace

void apply_light_style() {
  ImGui::StyleColorsLight();
  ImGuiStyle& s = ImGui::GetStyle();
  s.ItemSpacing = ImVec2(6, 5);
  s.FramePadding = ImVec2(8, 4);
  s.WindowRounding = 10;
  s.ChildRounding = 10;
  s.PopupRounding = 8;
  s.FrameRounding = 5;
  s.GrabRounding = 5;
  s.TabRounding = 5;
  s.WindowBorderSize = 1;
  s.PopupBorderSize = 1;
  s.FrameBorderSize = 1;

  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = rgb(0x24292F);
  c[ImGuiCol_WindowBg] = rgb(0xFFFFFF);
  c[ImGuiCol_ChildBg] = rgb(0xF3F4F6, 0.0f);
  c[ImGuiCol_PopupBg] = rgb(0xFFFFFF);
  c[ImGuiCol_MenuBarBg] = rgb(0xF3F4F6);
  c[ImGuiCol_Border] = rgb(0xD9DDE3);
  c[ImGuiCol_BorderShadow] = rgb(0x000000, 0.0f);
  c[ImGuiCol_FrameBg] = rgb(0xF4F5F7);
  c[ImGuiCol_FrameBgHovered] = rgb(0xE3ECF7);
  c[ImGuiCol_FrameBgActive] = rgb(0xC9DCF2);
  c[ImGuiCol_Button] = rgb(0xF4F5F7);
  c[ImGuiCol_ButtonHovered] = rgb(0xE3ECF7);
  c[ImGuiCol_ButtonActive] = rgb(0xC9DCF2);
  c[ImGuiCol_Header] = rgb(0xE3ECF7);
  c[ImGuiCol_HeaderHovered] = rgb(0xE3ECF7);
  c[ImGuiCol_HeaderActive] = rgb(0xC9DCF2);
  c[ImGuiCol_TitleBg] = rgb(0xF3F4F6);
  c[ImGuiCol_TitleBgActive] = rgb(0xF3F4F6);
  c[ImGuiCol_TitleBgCollapsed] = rgb(0xF3F4F6);
  c[ImGuiCol_Separator] = rgb(0xD9DDE3);
  c[ImGuiCol_CheckMark] = rgb(0x2B579A);
  c[ImGuiCol_SliderGrab] = rgb(0x9DB8DC);
  c[ImGuiCol_SliderGrabActive] = rgb(0x2B579A);
  c[ImGuiCol_TextSelectedBg] = rgb(0xCCE0F5);
  c[ImGuiCol_NavHighlight] = rgb(0x2B579A);
  c[ImGuiCol_TableRowBgAlt] = rgb(0xF7F8FA);
  c[ImGuiCol_ModalWindowDimBg] = rgb(0x1F242B, 0.35f);
}

std::optional<std::string> find_font_file(const std::string& pattern_text) {
  if (FcInit() != FcTrue) return std::nullopt;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (pattern == nullptr) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

UiFonts install_ui_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  const std::optional<std::string> sans = find_font_file("sans-serif");
  const std::optional<std::string> mono = find_font_file("monospace");
  // Only a font that really is the symbol font: fontconfig answers every
  // pattern with its best match, which would merge the text font again.
  std::optional<std::string> symbols = find_font_file("Symbola");
  if (symbols && symbols->find("Symbola") == std::string::npos) symbols.reset();
  g_fonts.body = add_font(sans, symbols, 14.0f);  // first added: the default font
  // The pictographs are drawn at the body size (regular and bold) and on the
  // glyph buttons only: each merged copy costs the atlas room.
  g_fonts.small = add_font(sans, std::nullopt, 11.5f);
  g_fonts.heading = add_font(sans, std::nullopt, 20.0f);
  g_fonts.mono = add_font(mono, std::nullopt, 13.0f);
  g_fonts.icons = add_font(sans, symbols, 17.0f);
  const std::optional<std::string> bold = find_font_file("sans-serif:bold");
  g_fonts.bold = add_font(bold, symbols, 14.0f);  // page names carry a pictograph
  g_fonts.bold_title = add_font(bold, std::nullopt, 15.0f);
  io.FontDefault = g_fonts.body;
  return g_fonts;
}

const UiFonts& ui_fonts() { return g_fonts; }

bool tooltip_due() {
  if (!ImGui::IsItemHovered()) return false;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Items without an identity (plain text) keep no hover time: at once.
  return g.HoveredId == 0 || g.HoveredIdTimer >= kTooltipDelay;
}

}  // namespace tavix
