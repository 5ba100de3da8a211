#include "src/shell/look.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "common/files/files.h"
#include "src/paint/draw_list_painter.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/ui_fallback.h"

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
bool face_opens(std::span<const uint8_t> bytes) {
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

// A font from bytes that outlive the atlas (compiled in, or kept by their
// owner), read in place: none is copied.
ImFont* add_borrowed_font(std::span<const std::uint8_t> data, std::uint32_t face_index, float size,
                          const ImFontConfig& base, const ImWchar* ranges) {
  if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  ImFontConfig config = base;
  config.FontNo = static_cast<int>(face_index);
  // The toolkit copies bytes it does not own and frees those it owns: it is
  // handed them as its own, so it keeps the pointer, and then told they are
  // not, so it never frees them. It takes them as mutable but only reads.
  config.FontDataOwnedByAtlas = true;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                                            size, &config, ranges);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// Kana, the common ideographs and CJK punctuation, fullwidth forms.
const ImWchar* cjk_glyph_ranges() { return ImGui::GetIO().Fonts->GetGlyphRangesJapanese(); }

// The fallback faces of this install and the glyph ranges each brings
// (the atlas reads the ranges when it is built, so they live until the
// next install).
std::vector<std::vector<ImWchar>> g_fallback_ranges;

void take_fallback_ranges(std::span<const FallbackFace> fallbacks) {
  g_fallback_ranges.clear();
  for (const FallbackFace& face : fallbacks) {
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

// The file of fontconfig's best match for a pattern.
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

// The symbol faces the system offers and their bytes, which the atlas
// borrows until the next install: Symbola, found by fontconfig, and the
// symbol face of the font folders (Segoe UI Symbol).
struct SymbolFaces {
  std::vector<uint8_t> symbola;
  std::vector<uint8_t> folders;
};
SymbolFaces g_symbol_faces;

// A symbol font is a few megabytes: one past the fallback faces' limit is
// not one.
std::vector<uint8_t> read_font_file(const std::string& path) {
  auto bytes = files::read_whole_file_bytes(path, word::fonts::MAX_UI_FALLBACK_FACE_BYTES);
  if (!bytes || !face_opens(*bytes)) return {};
  return std::move(*bytes);
}

std::vector<UiFontFace> take_symbol_faces(std::optional<std::vector<uint8_t>> folders_face) {
  g_symbol_faces = {};
  // Only a font that really is the symbol font: fontconfig answers every
  // pattern with its best match, which would merge the text font again.
  if (const std::optional<std::string> file = find_font_file("Symbola");
      file && file->find("Symbola") != std::string::npos)
    g_symbol_faces.symbola = read_font_file(*file);
  if (folders_face && face_opens(*folders_face)) g_symbol_faces.folders = std::move(*folders_face);
  std::vector<UiFontFace> out;
  if (!g_symbol_faces.symbola.empty())
    out.push_back({"Symbola", g_symbol_faces.symbola, 0, UiFontFace::Kind::Symbols});
  if (!g_symbol_faces.folders.empty())
    out.push_back({"Segoe UI Symbol", g_symbol_faces.folders, 0, UiFontFace::Kind::Symbols});
  return out;
}

// The compiled-in faces of the interface, by their place in the program's
// list of font files.
UiFontFace compiled_in(const char* name, std::size_t file) {
  const auto& files = word::fonts::compiled_in_files();
  return {name, file < files.size() ? files[file] : std::span<const std::uint8_t>{}, 0, UiFontFace::Kind::Text};
}
constexpr std::size_t kSourceSansFile = 0;
constexpr std::size_t kInterFile = 9;
constexpr std::size_t kInterMediumFile = 10;
constexpr std::size_t kInterSemiBoldFile = 11;
constexpr std::size_t kMonoFile = 12;

// Which characters one font of the interface takes from its family's
// faces: the text faces' `text`, the symbol faces' `symbols` (none when
// null), the CJK face's with `cjk`, the fallback faces' with `fallbacks`.
// CJK glyphs are many: only the fonts that draw names and cell text carry
// them.
struct Bake {
  float size = 14;
  const ImWchar* text = nullptr;
  const ImWchar* symbols = nullptr;
  bool cjk = false;
  bool fallbacks = false;
};

const ImWchar* ranges_for(const UiFontFace& face, const Bake& bake) {
  switch (face.kind) {
    case UiFontFace::Kind::Text: return bake.text;
    case UiFontFace::Kind::Symbols: return bake.symbols;
    case UiFontFace::Kind::Cjk: return bake.cjk ? cjk_glyph_ranges() : nullptr;
    case UiFontFace::Kind::Fallback:
      if (!bake.fallbacks || face.fallback >= g_fallback_ranges.size() || g_fallback_ranges[face.fallback].size() < 3)
        return nullptr;
      return g_fallback_ranges[face.fallback].data();
  }
  return nullptr;
}

// One font of a family: its first face, then each later one merged for the
// characters the earlier ones lack (the atlas keeps a glyph it already
// has). Should the first face not load, the toolkit's own font stands in.
ImFont* add_family_font(std::span<const UiFontFace> family, const Bake& bake) {
  ImFont* font = nullptr;
  for (const UiFontFace& face : family) {
    const ImWchar* ranges = ranges_for(face, bake);
    if (ranges == nullptr) continue;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.MergeMode = font != nullptr;
    // The symbol font's own hinting flattens thin strokes (its minus sign
    // came out zero pixels tall); the light hinter keeps them.
    if (face.kind == UiFontFace::Kind::Symbols) config.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    std::strncpy(config.Name, face.name.c_str(), sizeof(config.Name) - 1);
    ImFont* added = add_borrowed_font(face.data, face.face_index, bake.size, config, ranges);
    if (font == nullptr) font = added;
  }
  if (font == nullptr) {
    ImFontConfig config;
    config.SizePixels = bake.size;
    font = ImGui::GetIO().Fonts->AddFontDefault(&config);
  }
  return font;
}

// The bold fonts' family: the proportional one led by the semi-bold face.
std::vector<UiFontFace> bold_family(const UiFontSet& set) {
  std::vector<UiFontFace> out = set.proportional;
  out.insert(out.begin(), compiled_in("InterSemiBold", kInterSemiBoldFile));
  return out;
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

UiFontSet ui_font_set(std::span<const UiFontFace> symbols, const CjkFace& cjk, std::span<const FallbackFace> fallbacks) {
  // The faces the system adds, in the order they came: they end every
  // proportional family.
  std::optional<UiFontFace> cjk_face;
  if (!cjk.data.empty()) cjk_face = UiFontFace{"system " + cjk.name, cjk.data, cjk.face_index, UiFontFace::Kind::Cjk};
  std::vector<UiFontFace> system;
  if (cjk_face) system.push_back(*cjk_face);
  for (std::size_t i = 0; i < fallbacks.size(); ++i) {
    const FallbackFace& f = fallbacks[i];
    char id[16];
    const auto [end, ec] = std::to_chars(id, id + sizeof id, f.id);
    (void)ec;  // sixteen characters hold every 32-bit number
    system.push_back({"fallback " + f.family + " " + f.style + " " + std::string(id, end), f.data, f.face_index,
                      UiFontFace::Kind::Fallback, i});
  }
  const UiFontFace inter = compiled_in("Inter", kInterFile);
  const UiFontFace source_sans = compiled_in("SourceSans", kSourceSansFile);
  UiFontSet set;
  set.proportional.push_back(inter);
  set.proportional.insert(set.proportional.end(), symbols.begin(), symbols.end());
  set.proportional.push_back(source_sans);
  set.proportional.insert(set.proportional.end(), system.begin(), system.end());
  set.monospace.push_back(compiled_in("Mono", kMonoFile));
  set.monospace.insert(set.monospace.end(), symbols.begin(), symbols.end());
  if (cjk_face) set.monospace.push_back(*cjk_face);
  for (auto [family, first] : {std::pair{&set.medium, compiled_in("InterMedium", kInterMediumFile)},
                               std::pair{&set.semibold, compiled_in("InterSemiBold", kInterSemiBoldFile)}}) {
    *family = {first, inter, source_sans};
    family->insert(family->end(), system.begin(), system.end());
  }
  return set;
}

UiFonts install_ui_fonts(const CjkFace& cjk, std::span<const FallbackFace> fallbacks) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();  // before the bytes the atlas borrowed are replaced
  take_fallback_ranges(fallbacks);
  // The document families found in the font folders (none on most Linux
  // machines, and the program runs without any).
  fonts::FontScan scan = fonts::scan_fonts(fonts::font_dirs(fonts::process_environment()));
  const std::vector<UiFontFace> symbols = take_symbol_faces(std::move(scan.symbols));
  const UiFontSet set = ui_font_set(symbols, cjk, fallbacks);
  const std::vector<UiFontFace> bold = bold_family(set);
  const ImWchar* text = interface_glyph_ranges();
  // The pictographs are drawn at the body size (regular and bold) and on
  // the glyph buttons only: each merged copy costs the atlas room; the
  // other sizes take the marks the chrome draws everywhere.
  const ImWchar* all_symbols = symbol_glyph_ranges();
  const ImWchar* marks = mark_glyph_ranges();
  g_fonts.body = add_family_font(set.proportional, {14.0f, text, all_symbols, true, true});  // the default font
  g_fonts.small = add_family_font(set.proportional, {11.5f, text, marks, false, true});
  g_fonts.heading = add_family_font(set.proportional, {20.0f, text, marks, false, true});
  g_fonts.mono = add_family_font(set.monospace, {13.0f, text, marks, true, false});
  g_fonts.icons = add_family_font(set.proportional, {17.0f, text, all_symbols, false, true});
  // Page names carry a pictograph; the active sheet's tab may carry CJK.
  g_fonts.bold = add_family_font(bold, {14.0f, text, all_symbols, true, true});
  g_fonts.bold_title = add_family_font(bold, {15.0f, text, nullptr, false, true});
  g_fonts.medium = add_family_font(set.medium, {14.0f, text, nullptr, false, true});
  g_fonts.semibold = add_family_font(set.semibold, {14.0f, text, nullptr, false, true});
  g_fonts.semibold_large = add_family_font(set.semibold, {20.0f, text, nullptr, false, true});
  paint::set_semibold_fonts(g_fonts.semibold, g_fonts.semibold_large);
  io.FontDefault = g_fonts.body;
  // Cells draw their fonts at any size from one bake per face, and large
  // text from a second, larger one.
  g_document_faces = add_document_faces(*io.Fonts, scan, kDocumentBake, false);
  g_large_document_faces = add_document_faces(*io.Fonts, scan, kLargeBake, true);
  g_large_body = add_family_font(set.proportional, {kLargeBake, text_glyph_ranges()});
  g_large_bold = add_family_font(bold, {kLargeBake, text_glyph_ranges()});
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

bool tooltip_due() { return ImGui::IsItemHovered() && hover_delay_passed(); }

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
