#include "src/main/look.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "src/main/tests/headless_ui.h"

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

}  // namespace
}  // namespace tavix
