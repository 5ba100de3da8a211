#include "src/shell/look.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/shell/tests/headless_ui.h"
#include "src/shell/tests/installed_fonts.h"
#include "src/paint/draw_list_painter.h"
#include "src/shell/zoom.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/ui_fallback.h"

namespace tavix {
namespace {

std::vector<uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DocumentFaces, FoundFacesEnterTheAtlasAndADamagedOneStaysOut) {
  test::HeadlessUi ui;
  const std::vector<uint8_t> real = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(real.size(), 1024u);
  // Passes the size and signature test, yet is no font.
  std::vector<uint8_t> damaged(4096, 0x41);
  damaged[0] = 0x00;
  damaged[1] = 0x01;
  damaged[2] = 0x00;
  damaged[3] = 0x00;
  ASSERT_TRUE(fonts::looks_like_font(damaged));

  fonts::FontScan scan;
  scan.faces[1][0] = real;     // "Arial" regular
  scan.faces[2][1] = damaged;  // "Times New Roman" bold
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const DocumentFaces faces = add_document_faces(atlas, scan, 20.0f);
  EXPECT_NE(faces[1][0], nullptr);
  EXPECT_EQ(faces[2][1], nullptr);
  EXPECT_EQ(faces[0][0], nullptr);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_NE(pixels, nullptr) << "the atlas still builds";
  EXPECT_TRUE(faces[1][0]->IsLoaded());

  const fonts::LoadedFaces loaded = loaded_of(faces);
  EXPECT_TRUE(loaded[1][0]);
  EXPECT_FALSE(loaded[2][1]);
  // Times New Roman bold, missing, is drawn with Arial's regular face.
  EXPECT_EQ(fonts::ui_font_family(loaded, 2, true, false), (fonts::FaceChoice{1, 0, false}));
}

// The interface fonts of each case go with the case's own context: they
// are forgotten when it ends, also when a check stopped it early.
class InterfaceFonts : public ::testing::Test {
 protected:
  void TearDown() override { forget_ui_fonts(); }

  test::HeadlessUi ui;
};

// Issue 44: Japanese sheet names showed as replacement marks: the
// interface font had no CJK glyphs. The set-up installs a CJK font and the
// interface fonts take its characters as fallback, Latin staying their own.
TEST_F(InterfaceFonts, JapaneseSheetNamesHaveGlyphs) {
  const std::optional<word::fonts::UiFallbackFont> face =
      word::fonts::find_ui_fallback_font(false, false, {0x30B7, 0x8868, 0x3042});
  ASSERT_TRUE(face) << "a CJK font is installed (fonts-noto-cjk)";
  const UiFonts fonts = test::installed_fonts(CjkFace{face->data, face->face_index});
  for (ImFont* font : {fonts.body, fonts.bold, fonts.mono}) {
    ASSERT_NE(font, nullptr);
    for (const ImWchar c : {ImWchar(0x30B7), ImWchar(0x30FC), ImWchar(0x30C8), ImWchar(0x8868), ImWchar(0x3042)}) {
      SCOPED_TRACE(static_cast<unsigned>(c));
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "シート, 表, あ";
    }
  }
}

// The interface draws these marks on its buttons, menus and status bar
// (the spinners' and zoom's minus sign, the drop-down and submenu arrows,
// the menu mark, ellipsis, middle dot, multiplication sign): each font the
// frame pushes must have them, from the text face or the merged symbols.
TEST_F(InterfaceFonts, TheMarksTheInterfaceDrawsHaveGlyphs) {
  const UiFonts fonts = test::installed_fonts();
  const struct {
    const char* name;
    ImFont* font;
  } faces[] = {{"body", fonts.body}, {"small", fonts.small}, {"bold", fonts.bold}, {"icons", fonts.icons}};
  for (const auto& face : faces) {
    ASSERT_NE(face.font, nullptr) << face.name;
    for (const ImWchar c : {ImWchar(0x2212), ImWchar(0x25BE), ImWchar(0x25B8), ImWchar(0x2261), ImWchar(0x2026),
                            ImWchar(0x00B7), ImWchar(0x00D7)}) {
      SCOPED_TRACE(std::string(face.name) + " U+" + std::to_string(static_cast<unsigned>(c)));
      const ImFontGlyph* glyph = face.font->FindGlyphNoFallback(c);
      ASSERT_NE(glyph, nullptr);
      // Present but rasterised to nothing is as missing to the user.
      EXPECT_TRUE(glyph->Visible);
      EXPECT_LT(glyph->Y0, glyph->Y1);
    }
  }
}

// The sheet's Data menu and ribbon label their filter "⧩  Filtro": the
// symbol lay outside every range the interface fonts take, so the menu
// showed a missing glyph. The symbols that start menu labels have glyphs in
// the body and bold fonts.
TEST_F(InterfaceFonts, TheSymbolsOfMenuLabelsHaveGlyphs) {
  const UiFonts fonts = test::installed_fonts();
  // ⧩ (filter), ⟲ (refresh), ⤓ (download), ⌨ (keyboard), ✓ (mark), 📑 (tabs).
  for (ImFont* font : {fonts.body, fonts.bold}) {
    ASSERT_NE(font, nullptr);
    for (const ImWchar c : {ImWchar(0x29E9), ImWchar(0x27F2), ImWchar(0x2913), ImWchar(0x2328), ImWchar(0x2713),
                            ImWchar(0x1F4D1)}) {
      SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(c)));
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
      ASSERT_NE(glyph, nullptr);
      EXPECT_TRUE(glyph->Visible);
    }
  }
}

// Issue 69: large headings were drawn blurred, scaled up from a 14-pixel
// bake. Text larger than the ordinary bake comes from a bake at least as
// large as itself; ordinary text keeps the ordinary fonts.
TEST_F(InterfaceFonts, LargeTextIsDrawnFromALargeBake) {
  const UiFonts fonts = test::installed_fonts();
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    paint::FontSpec spec;
    spec.bold = bold;
    spec.family = paint::kUiFamily;  // the interface's faces
    spec.size = 14;
    EXPECT_EQ(face_for(spec), bold ? fonts.bold : fonts.body);
    spec.size = 32;
    ImFont* large = face_for(spec);
    ASSERT_NE(large, nullptr);
    EXPECT_GE(large->FontSize, 32.0f);
    EXPECT_NE(large->FindGlyphNoFallback(ImWchar(0xE0)), nullptr);
  }
}

// The medium and semi-bold interface faces are faces of those weights, as
// the font file says, not the regular or bold one; the editor's painter
// draws semi-bold text with the semi-bold one.
TEST_F(InterfaceFonts, TheMediumAndSemiBoldFacesAreRealFacesOfTheirWeights) {
  const UiFonts fonts = test::installed_fonts();
  struct Case {
    const char* name;
    ImFont* font;
    FT_UShort weight;
  };
  const Case cases[] = {{"medium", fonts.medium, 500}, {"semibold", fonts.semibold, 600},
                        {"large semibold", fonts.semibold_large, 600}};
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.font == nullptr) {
      std::printf("no %s face is installed (fc-list : family style | grep -i semi): skipped\n", c.name);
      continue;
    }
    ASSERT_NE(c.font->ConfigData, nullptr);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, static_cast<const FT_Byte*>(c.font->ConfigData->FontData),
                                 c.font->ConfigData->FontDataSize, 0, &face),
              0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->usWeightClass, c.weight) << face->family_name << " " << face->style_name;
    EXPECT_NE(c.font->FindGlyphNoFallback(ImWchar('7')), nullptr);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (fonts.semibold == nullptr)
    GTEST_SKIP() << "no semi-bold face is installed (fc-list : family style | grep -i semi)";
  EXPECT_EQ(paint::semibold_font(12), fonts.semibold);
  EXPECT_EQ(paint::semibold_font(30), fonts.semibold_large);
  paint::DrawListPainter painter(ImGui::GetForegroundDrawList());
  EXPECT_TRUE(painter.has_semibold());
  forget_ui_fonts();
  EXPECT_EQ(paint::semibold_font(12), nullptr);
}

// A fallback face added for characters typed brings them into every
// proportional font, never into the monospace one.
TEST_F(InterfaceFonts, AFallbackFaceBringsItsCharactersIntoTheProportionalFonts) {
  const auto face = word::fonts::font_database()->fallback_face_for_char(0x0915, word::fonts::NO_EXCLUDED_FACE);
  if (!face) GTEST_SKIP() << "no installed font has Devanagari letters";
  const FallbackFace fallback{(*face)->data.bytes(), (*face)->index, U"\u0915\u0916"};
  const UiFonts plain = test::installed_fonts();
  EXPECT_EQ(plain.body->FindGlyphNoFallback(ImWchar(0x0915)), nullptr);
  const UiFonts fonts = test::installed_fonts({}, std::span(&fallback, 1));
  for (ImFont* font : {fonts.body, fonts.small, fonts.heading, fonts.icons, fonts.bold, fonts.bold_title}) {
    ASSERT_NE(font, nullptr);
    SCOPED_TRACE(font->FontSize);
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar(0x0915)), nullptr);
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar(0x0916)), nullptr);
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar('a')), nullptr);  // the interface's own letters stay
  }
  EXPECT_EQ(fonts.mono->FindGlyphNoFallback(ImWchar(0x0915)), nullptr);
}

std::vector<std::string> face_names(std::span<const UiFontFace> family) {
  std::vector<std::string> out;
  for (const UiFontFace& face : family) out.push_back(face.name);
  return out;
}

// The families of the interface's font set, first face first: the
// compiled-in faces lead, the symbol faces stand where the toolkit's own
// would, and the faces the system adds come last, in every family but
// monospace, which takes only the CJK face (the formulas it shows may hold
// CJK text).
TEST(InterfaceFontSet, TheFamiliesListTheirFacesInOrder) {
  const std::uint8_t byte = 0;
  const std::span<const std::uint8_t> bytes(&byte, 1);
  const UiFontFace symbola{"Symbola", bytes, 0, UiFontFace::Kind::Symbols};
  const FallbackFace devanagari{bytes, 0, U"\u0915", "Noto Sans Devanagari", "Regular", 41};
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<UiFontFace> symbols;
    CjkFace cjk;
    std::vector<FallbackFace> fallbacks;
    Names proportional, monospace, medium, semibold;
  };
  const Case cases[] = {
      {"nothing from the system", {}, {}, {},
       {"Inter", "SourceSans"}, {"Mono"}, {"InterMedium", "Inter", "SourceSans"},
       {"InterSemiBold", "Inter", "SourceSans"}},
      {"a symbol face and a fallback face", {symbola}, {}, {devanagari},
       {"Inter", "Symbola", "SourceSans", "fallback Noto Sans Devanagari Regular 41"}, {"Mono", "Symbola"},
       {"InterMedium", "Inter", "SourceSans", "fallback Noto Sans Devanagari Regular 41"},
       {"InterSemiBold", "Inter", "SourceSans", "fallback Noto Sans Devanagari Regular 41"}},
      {"a CJK face before the fallback face", {}, {bytes, 2, "Noto Sans CJK JP"}, {devanagari},
       {"Inter", "SourceSans", "system Noto Sans CJK JP", "fallback Noto Sans Devanagari Regular 41"},
       {"Mono", "system Noto Sans CJK JP"},
       {"InterMedium", "Inter", "SourceSans", "system Noto Sans CJK JP", "fallback Noto Sans Devanagari Regular 41"},
       {"InterSemiBold", "Inter", "SourceSans", "system Noto Sans CJK JP",
        "fallback Noto Sans Devanagari Regular 41"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UiFontSet set = ui_font_set(c.symbols, c.cjk, c.fallbacks);
    EXPECT_EQ(face_names(set.proportional), c.proportional);
    EXPECT_EQ(face_names(set.monospace), c.monospace);
    EXPECT_EQ(face_names(set.medium), c.medium);
    EXPECT_EQ(face_names(set.semibold), c.semibold);
  }
  // The faces added keep their bytes, their face in the file and, for a
  // fallback face, its place among the fallbacks (its characters).
  const FallbackFace second{bytes, 3, U"\u0B95", "Noto Sans Tamil", "Regular", 42};
  const FallbackFace both[] = {devanagari, second};
  const UiFontSet set = ui_font_set({}, {bytes, 2, "Noto Sans CJK JP"}, both);
  ASSERT_EQ(set.proportional.size(), 5u);
  const UiFontFace& cjk = set.proportional[2];
  EXPECT_EQ(cjk.kind, UiFontFace::Kind::Cjk);
  EXPECT_EQ(cjk.data.data(), bytes.data());
  EXPECT_EQ(cjk.face_index, 2u);
  const UiFontFace& tamil = set.proportional[4];
  EXPECT_EQ(tamil.kind, UiFontFace::Kind::Fallback);
  EXPECT_EQ(tamil.face_index, 3u);
  EXPECT_EQ(tamil.fallback, 1u);
}

// Issue 139: on a machine without Inter or a "sans-serif" font the
// interface drew without glyphs. Its own faces are the program's
// compiled-in files, each the face its name says, read in place: the atlas
// borrows the program's bytes, copying and reading nothing.
TEST(InterfaceFontSet, TheInterfaceFacesAreTheCompiledInFilesReadInPlace) {
  const UiFontSet set = ui_font_set({}, {}, {});
  const struct {
    const UiFontFace& face;
    const char* postscript;
  } cases[] = {{set.proportional[0], "Inter-Regular"},   {set.proportional[1], "SourceSans3-Regular"},
               {set.medium[0], "Inter-Medium"},          {set.semibold[0], "Inter-SemiBold"},
               {set.monospace[0], "JetBrainsMono-Regular"}};
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const auto& files = word::fonts::compiled_in_files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face.name);
    EXPECT_EQ(c.face.kind, UiFontFace::Kind::Text);
    EXPECT_TRUE(std::ranges::any_of(files, [&](std::span<const std::uint8_t> f) { return f.data() == c.face.data.data(); }));
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, c.face.data.data(), FT_Long(c.face.data.size()), 0, &face), 0);
    EXPECT_STREQ(FT_Get_Postscript_Name(face), c.postscript);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);

  test::HeadlessUi ui;
  const UiFonts fonts = test::installed_fonts();
  const struct {
    const char* name;
    ImFont* font;
    const UiFontFace& face;
  } installed[] = {{"body", fonts.body, set.proportional[0]},       {"heading", fonts.heading, set.proportional[0]},
                   {"mono", fonts.mono, set.monospace[0]},          {"bold", fonts.bold, set.semibold[0]},
                   {"medium", fonts.medium, set.medium[0]},         {"semibold", fonts.semibold, set.semibold[0]}};
  for (const auto& c : installed) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.font, nullptr);
    ASSERT_NE(c.font->ConfigData, nullptr);
    EXPECT_EQ(c.font->ConfigData->FontData, c.face.data.data());
    EXPECT_FALSE(c.font->ConfigData->FontDataOwnedByAtlas);
    // "Salva", "è", "€".
    for (const ImWchar ch : {ImWchar('S'), ImWchar('a'), ImWchar('l'), ImWchar('v'), ImWchar(0xE8), ImWchar(0x20AC)})
      EXPECT_NE(c.font->FindGlyphNoFallback(ch), nullptr) << "U+" << static_cast<unsigned>(ch);
  }
  forget_ui_fonts();
}

// At 150 % the window counts fewer, larger points: a click at the pixel
// (300, 150) lands on the point (200, 100); at 100 % nothing changes.
TEST(InterfaceZoom, TheFrameIsDrawnLargerAndThePointerReadInItsPoints) {
  test::HeadlessUi ui(1200, 900);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.MousePos = ImVec2(300, 150);
  apply_interface_zoom(io, 1.0f);
  EXPECT_EQ(io.DisplaySize.x, 1200);
  EXPECT_EQ(io.MousePos.x, 300);
  apply_interface_zoom(io, 1.5f);
  EXPECT_FLOAT_EQ(io.DisplaySize.x, 800);
  EXPECT_FLOAT_EQ(io.DisplaySize.y, 600);
  EXPECT_FLOAT_EQ(io.DisplayFramebufferScale.x, 1.5f);
  EXPECT_FLOAT_EQ(io.MousePos.x, 200);
  EXPECT_FLOAT_EQ(io.MousePos.y, 100);
  // A pointer outside the window stays unknown.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  apply_interface_zoom(io, 1.25f);
  EXPECT_EQ(io.MousePos.x, -FLT_MAX);
  // The setting stays within 1..1.5.
  set_interface_zoom(2.0f);
  EXPECT_EQ(interface_zoom(), 1.5f);
  set_interface_zoom(1.0f);
  EXPECT_EQ(interface_zoom(), 1.0f);
}

}  // namespace
}  // namespace tavix
