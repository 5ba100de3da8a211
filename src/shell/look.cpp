#include "src/shell/look.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "src/paint/draw_list_painter.h"


namespace tavix {

namespace {

UiFonts g_fonts;
DocumentFaces g_document_faces{};
DocumentFaces g_large_document_faces{};
ImFont* g_large_body = nullptr;
ImFont* g_large_bold = nullptr;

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
      0x2070, 0x209F,  // superscripts and subscripts ("A⁺", "x₂")
      0x20A0, 0x20CF,  // currency
      0x2100, 0x214F,  // letter-like symbols
      0x2190, 0x21FF,  // arrows
      0x2200, 0x22FF,  // mathematical operators
      0x2300, 0x23FF,  // technical symbols
      0x2500, 0x25FF,  // box drawing, blocks, geometric shapes
      0x2600, 0x27BF,  // symbols and dingbats
      0x27C0, 0x27FF,  // supplemental arrows A ("⟲")
      0x2900, 0x297F,  // supplemental arrows B ("⤓")
      0xFFFD, 0xFFFD,  // replacement character
      0,
  };
  return ranges;
}

// The letters and punctuation of text drawn large (headings, titles): the
// large bakes take only these, so the atlas stays small.
const ImWchar* text_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x024F,  // Latin
      0x2000, 0x206F,  // general punctuation
      0x20A0, 0x20CF,  // currency
      0xFFFD, 0xFFFD,  // replacement character
      0,
  };
  return ranges;
}

// Text up to this size is drawn from the ordinary bakes; larger text from
// the large ones, which the toolkit scales down instead of up (a heading
// scaled up from a 14-pixel bake was blurred).
constexpr float kDocumentBake = 20.0f;
constexpr float kLargeBake = 36.0f;

// Pictographs the chrome shows ("💾", "🗄", "📑", ...) and symbols beyond
// the text font's, taken from a symbol font merged into each text font
// (Arial's metric twin, Liberation Sans, lacks the shapes and operators the
// ribbon's buttons show).
const ImWchar* symbol_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x2190, 0x21FF,    // arrows
      0x2200, 0x22FF,    // mathematical operators ("≡", "⋯")
      0x2300, 0x23FF,    // technical symbols
      0x25A0, 0x25FF,    // geometric shapes ("▾", "▸")
      0x2600, 0x27BF,    // symbols and dingbats
      0x27C0, 0x27FF,    // supplemental arrows A
      0x2900, 0x297F,    // supplemental arrows B
      0x2980, 0x29FF,    // more mathematical symbols (the filter's "⧩")
      0x2B00, 0x2BFF,    // more arrows and shapes
      0x1F300, 0x1FAFF,  // pictographs
      0,
  };
  return ranges;
}

// The marks the chrome draws in every size (the spinners' and zoom's minus
// sign, drop-down and submenu arrows, the menu mark): the small, heading
// and monospace fonts take these from the symbol font, without the
// pictographs that only the body-size fonts carry.
const ImWchar* mark_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x2190, 0x21FF,  // arrows
      0x2200, 0x22FF,  // mathematical operators ("−", "≡", "⋯")
      0x25A0, 0x25FF,  // geometric shapes ("▾", "▸")
      0,
  };
  return ranges;
}

// FreeType opens the face: a file that only looks like a font is refused
// here, because one face the atlas cannot open fails the whole atlas.
bool face_opens(const std::vector<uint8_t>& bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

// A font from bytes in memory; the atlas keeps its own copy. None when the
// bytes do not open as a face.
ImFont* add_font_bytes(ImFontAtlas& atlas, const std::vector<uint8_t>& bytes, float size, const ImFontConfig& base,
                       const ImWchar* ranges) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX) || !face_opens(bytes)) return nullptr;
  void* copy = IM_ALLOC(bytes.size());
  std::memcpy(copy, bytes.data(), bytes.size());
  ImFontConfig config = base;
  config.FontDataOwnedByAtlas = true;
  return atlas.AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), size, &config, ranges);
}

// The symbol face of the font folders, when found, fills in the glyphs the
// font added last lacks (the proportional and the monospace face).
void merge_symbol_face(const fonts::FontScan& scan, float size) {
  if (!scan.symbols) return;
  ImFontConfig merge;
  merge.MergeMode = true;
  // The symbol font's own hinting flattens thin strokes (its minus sign
  // came out zero pixels tall); the light hinter keeps them.
  merge.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  merge.OversampleH = 1;
  merge.OversampleV = 1;
  (void)add_font_bytes(*ImGui::GetIO().Fonts, *scan.symbols, size, merge, symbol_glyph_ranges());
}

// Kana, the common ideographs and CJK punctuation, fullwidth forms.
const ImWchar* cjk_glyph_ranges() { return ImGui::GetIO().Fonts->GetGlyphRangesJapanese(); }

// Fills in the CJK characters the font added last lacks, so no text a
// workbook holds is drawn as replacement marks. The face's bytes are large
// (a CJK collection runs to tens of megabytes): every size merged reads the
// caller's one copy, which outlives the atlas.
// Merges a face whose bytes the caller keeps (they outlive the atlas) into
// the font added last, for the characters of `ranges`.
void merge_borrowed_face(std::span<const std::uint8_t> data, std::uint32_t face_index, float size,
                         const ImWchar* ranges) {
  if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return;
  ImFontConfig merge;
  merge.MergeMode = true;
  merge.OversampleH = 1;
  merge.OversampleV = 1;
  merge.FontNo = static_cast<int>(face_index);
  merge.FontDataOwnedByAtlas = false;
  // The toolkit takes the bytes as mutable but only reads them.
  ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                                            size, &merge, ranges);
}

void merge_cjk_face(const CjkFace& face, float size) {
  merge_borrowed_face(face.data, face.face_index, size, cjk_glyph_ranges());
}

// The fallback faces of this install and the glyph ranges each brings
// (the atlas reads the ranges when it is built, so they live until the
// next install).
std::vector<FallbackFace> g_fallbacks;
std::vector<std::vector<ImWchar>> g_fallback_ranges;

void take_fallbacks(std::span<const FallbackFace> fallbacks) {
  g_fallbacks.assign(fallbacks.begin(), fallbacks.end());
  g_fallback_ranges.clear();
  for (const FallbackFace& face : g_fallbacks) {
    std::vector<ImWchar> ranges;
    for (char32_t c : face.chars) {
      if (c == 0 || c > 0xFFFF) continue;  // the atlas holds the Basic Multilingual Plane
      ranges.push_back(ImWchar(c));
      ranges.push_back(ImWchar(c));
    }
    ranges.push_back(0);
    g_fallback_ranges.push_back(std::move(ranges));
  }
}

// Fills in, in the font added last, the characters the fallback faces were
// added for.
void add_fallback_faces(float size) {
  for (std::size_t i = 0; i < g_fallbacks.size(); ++i)
    if (g_fallback_ranges[i].size() >= 3)
      merge_borrowed_face(g_fallbacks[i].data, g_fallbacks[i].face_index, size, g_fallback_ranges[i].data());
}

// The file of fontconfig's best match for a pattern ("sans-serif",
// "monospace:weight=bold"); with a weight, only a face of exactly that
// weight (fontconfig answers a semi-bold request with the bold face of a
// family without one).
std::optional<std::string> matched_font_file(const std::string& pattern_text, std::optional<int> weight) {
  if (FcInit() != FcTrue) return std::nullopt;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (pattern == nullptr) return std::nullopt;
  if (weight) {
    FcPatternAddInteger(pattern, FC_WEIGHT, *weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    int got = -1;
    const bool weighs = !weight || (FcPatternGetInteger(match, FC_WEIGHT, 0, &got) == FcResultMatch && got == *weight);
    if (weighs && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// The interface family's face of that weight, else Inter's.
std::optional<std::string> weighted_interface_file(int weight) {
  if (auto file = matched_font_file("sans-serif", weight)) return file;
  return matched_font_file("Inter", weight);
}

ImFont* add_weighted_font(const std::optional<std::string>& file, float size) {
  if (!file) return nullptr;
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(file->c_str(), size, &config, interface_glyph_ranges());
  if (font != nullptr) add_fallback_faces(size);
  return font;
}

// The interface face the document fonts offer: Segoe UI, else Arial.
const std::vector<uint8_t>* interface_face(const fonts::FontScan& scan) {
  if (scan.faces[5][0]) return &*scan.faces[5][0];
  if (scan.faces[1][0]) return &*scan.faces[1][0];
  return nullptr;
}

ImFont* add_font(const std::optional<std::string>& file, const std::optional<std::string>& symbols, float size,
                 const std::vector<uint8_t>* face = nullptr, const ImWchar* symbol_ranges = symbol_glyph_ranges()) {
  ImGuiIO& io = ImGui::GetIO();
  ImFont* font = nullptr;
  if (face != nullptr) {
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    font = add_font_bytes(*io.Fonts, *face, size, config, interface_glyph_ranges());
  }
  if (font == nullptr && file) {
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
    // The symbol font's own hinting flattens thin strokes (its minus sign
    // came out zero pixels tall); the light hinter keeps them.
    merge.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    io.Fonts->AddFontFromFileTTF(symbols->c_str(), size, &merge, symbol_ranges);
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
  return matched_font_file(pattern_text, std::nullopt);
}

DocumentFaces add_document_faces(ImFontAtlas& atlas, const fonts::FontScan& scan, float size, bool large) {
  DocumentFaces out{};
  for (std::size_t f = 0; f < fonts::kFamilyCount; ++f) {
    for (std::size_t k = 0; k < fonts::kFaceCount; ++k) {
      if (!scan.faces[f][k]) continue;
      // Large text is mostly headings: regular and bold only.
      if (large && k >= 2) continue;
      ImFontConfig config;
      config.OversampleH = large ? 1 : 2;
      config.OversampleV = 1;
      const std::string name = fonts::face_name(f, k);
      std::strncpy(config.Name, name.c_str(), sizeof(config.Name) - 1);
      // A file that passed the signature test may still be damaged: the
      // atlas then has no font for it and the face counts as missing.
      out[f][k] = add_font_bytes(atlas, *scan.faces[f][k], size, config,
                                 large ? text_glyph_ranges() : interface_glyph_ranges());
    }
  }
  return out;
}

fonts::LoadedFaces loaded_of(const DocumentFaces& faces) noexcept {
  fonts::LoadedFaces loaded{};
  for (std::size_t f = 0; f < fonts::kFamilyCount; ++f)
    for (std::size_t k = 0; k < fonts::kFaceCount; ++k) loaded[f][k] = faces[f][k] != nullptr;
  return loaded;
}

const DocumentFaces& document_faces() { return g_document_faces; }

ImFont* face_for(const paint::FontSpec& spec) {
  const bool large = spec.size > kDocumentBake + 2;
  if (spec.family < fonts::kFamilyCount) {
    const std::size_t k = (spec.bold ? 1 : 0) + (spec.italic ? 2 : 0);
    if (ImFont* f = g_document_faces[spec.family][k]) {
      ImFont* big = g_large_document_faces[spec.family][k];
      return large && big != nullptr ? big : f;
    }
  }
  ImFont* regular = large && g_large_body != nullptr ? g_large_body : g_fonts.body;
  ImFont* bold = large && g_large_bold != nullptr ? g_large_bold : g_fonts.bold;
  return spec.bold && bold != nullptr ? bold : regular;
}

const paint::FontResolver& interface_fonts() {
  static const paint::FontResolver fonts = [](const paint::FontSpec& spec) { return face_for(spec); };
  return fonts;
}

UiFonts install_ui_fonts(const CjkFace& cjk, std::span<const FallbackFace> fallbacks) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  take_fallbacks(fallbacks);
  // The document families found in the font folders (none on most Linux
  // machines, and the program runs without any).
  const fonts::FontScan scan = fonts::scan_fonts(fonts::font_dirs(fonts::process_environment()));
  const std::optional<std::string> sans = find_font_file("sans-serif");
  const std::optional<std::string> mono = find_font_file("monospace");
  // Only a font that really is the symbol font: fontconfig answers every
  // pattern with its best match, which would merge the text font again.
  std::optional<std::string> symbols = find_font_file("Symbola");
  if (symbols && symbols->find("Symbola") == std::string::npos) symbols.reset();
  g_fonts.body = add_font(sans, symbols, 14.0f, interface_face(scan));  // first added: the default font
  merge_symbol_face(scan, 14.0f);
  merge_cjk_face(cjk, 14.0f);
  add_fallback_faces(14.0f);
  // The pictographs are drawn at the body size (regular and bold) and on the
  // glyph buttons only: each merged copy costs the atlas room.
  g_fonts.small = add_font(sans, symbols, 11.5f, nullptr, mark_glyph_ranges());
  add_fallback_faces(11.5f);
  g_fonts.heading = add_font(sans, symbols, 20.0f, nullptr, mark_glyph_ranges());
  add_fallback_faces(20.0f);
  g_fonts.mono = add_font(mono, symbols, 13.0f, nullptr, mark_glyph_ranges());
  merge_symbol_face(scan, 13.0f);
  merge_cjk_face(cjk, 13.0f);
  g_fonts.icons = add_font(sans, symbols, 17.0f);
  add_fallback_faces(17.0f);
  const std::optional<std::string> bold = find_font_file("sans-serif:bold");
  g_fonts.bold = add_font(bold, symbols, 14.0f);  // page names carry a pictograph
  merge_cjk_face(cjk, 14.0f);  // the active sheet's tab
  add_fallback_faces(14.0f);
  g_fonts.bold_title = add_font(bold, std::nullopt, 15.0f);
  add_fallback_faces(15.0f);
  g_fonts.medium = add_weighted_font(weighted_interface_file(FC_WEIGHT_MEDIUM), 14.0f);
  const std::optional<std::string> semibold = weighted_interface_file(FC_WEIGHT_SEMIBOLD);
  g_fonts.semibold = add_weighted_font(semibold, 14.0f);
  g_fonts.semibold_large = add_weighted_font(semibold, 20.0f);
  paint::set_semibold_fonts(g_fonts.semibold, g_fonts.semibold_large);
  io.FontDefault = g_fonts.body;
  // Cells draw their fonts at any size from one bake per face, and large
  // text from a second, larger one.
  g_document_faces = add_document_faces(*io.Fonts, scan, kDocumentBake, false);
  g_large_document_faces = add_document_faces(*io.Fonts, scan, kLargeBake, true);
  {
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    const std::vector<uint8_t>* face = interface_face(scan);
    g_large_body = face != nullptr ? add_font_bytes(*io.Fonts, *face, kLargeBake, config, text_glyph_ranges()) : nullptr;
    if (g_large_body == nullptr && sans)
      g_large_body = io.Fonts->AddFontFromFileTTF(sans->c_str(), kLargeBake, &config, text_glyph_ranges());
    if (bold) g_large_bold = io.Fonts->AddFontFromFileTTF(bold->c_str(), kLargeBake, &config, text_glyph_ranges());
  }
  fonts::set_loaded_faces(loaded_of(g_document_faces));
  return g_fonts;
}

const UiFonts& ui_fonts() { return g_fonts; }

void forget_ui_fonts() {
  g_fonts = UiFonts{};
  paint::set_semibold_fonts(nullptr, nullptr);
  g_document_faces = DocumentFaces{};
  g_large_document_faces = DocumentFaces{};
  g_large_body = nullptr;
  g_large_bold = nullptr;
  fonts::set_loaded_faces(loaded_of(g_document_faces));
}

bool tooltip_due() {
  if (!ImGui::IsItemHovered()) return false;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Items without an identity (plain text) keep no hover time: at once.
  return g.HoveredId == 0 || g.HoveredIdTimer >= kTooltipDelay;
}

bool begin_centred_prompt(const char* id) {
  if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  return ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
}

bool prompt_takes_keys() { return !ImGui::IsWindowAppearing(); }

bool modal_prompt_open() {
  return ImGui::GetCurrentContext() != nullptr && ImGui::GetTopMostPopupModal() != nullptr;
}

void prompt_title_and_text(const char* title, const char* text, float width) {
  ImGui::TextUnformatted(title);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
}

}  // namespace tavix
