#include "word/fonts/ui_fallback.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "word/fonts/tests/font_fixtures.h"

namespace tavix::word::fonts {
namespace {

using namespace test;

struct Folder : test::ScratchFolder {
  explicit Folder(const std::string& name) : ScratchFolder("tavix_ui_", name) {}
};

FixtureFont cjk(const std::string& family, const std::string& style, std::vector<std::uint32_t> cps) {
  auto f = simple_font(family, style);
  f.cmap.clear();
  for (auto c : cps) f.cmap.push_back({c, 1});
  return f;
}

TEST(UiFallback, CjkCharacters) {
  for (std::uint32_t c : {0x3000u, 0x3131u, 0x20000u, 0x4E00u, 0xFF01u}) EXPECT_TRUE(is_cjk_char(c)) << c;
  for (std::uint32_t c : {0x1100u, 0x2E7Fu, 0x40000u, 0x61u}) EXPECT_FALSE(is_cjk_char(c)) << c;
  for (bool a : {false, true})
    for (bool b : {false, true}) EXPECT_TRUE(ui_cjk_faces(a, b).empty());
  EXPECT_TRUE(uncovered_cjk_chars({"plain text"}, {}).empty());
  EXPECT_EQ(uncovered_cjk_chars({"\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5", "\xE3\x80\x80"}, {}),
            (std::vector<std::uint32_t>{0x3000, 0x65E5, 0x672C}));
  auto covering = build_font(cjk("K", "Regular", {0x65E5}));
  std::vector<std::uint8_t> junk{1, 2, 3};
  EXPECT_EQ(uncovered_cjk_chars({"\xE6\x97\xA5\xE6\x9C\xAC"}, {junk, covering}), (std::vector<std::uint32_t>{0x672C}));
}

TEST(UiFallback, SearchOrderAndChoice) {
  Folder a("a"), b("b");
  // A directory where a file is listed, and a file tagged "true": skipped.
  std::filesystem::create_directories(a.path / "noto-cjk/NotoSansCJKjp-Regular.otf");
  auto tagged = build_font(cjk("Tagged", "Regular", {0x306E}));
  tagged[0] = 't', tagged[1] = 'r', tagged[2] = 'u', tagged[3] = 'e';
  b.write("noto-cjk/NotoSansCJKjp-Regular.otf", tagged);
  // A collection: the tie on coverage goes to the regular face.
  b.write("noto-cjk/NotoSansCJK-Regular.ttc",
          build_collection({cjk("Bold One", "Bold", {0x306E}), cjk("Reg One", "Regular", {0x306E})}));
  auto r = find_ui_fallback_font_in({a.path, b.path}, false, false, {0x306E, 0x3042});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->family, "Reg One");
  EXPECT_EQ(r->face_index, 1u);
  EXPECT_FALSE(r->data.empty());

  // Simplified Chinese: among equal regular faces the " SC" name wins.
  b.write("truetype/wqy/wqy-microhei.ttc",
          build_collection({cjk("Plain", "Regular", {0x9875}), cjk("Name SC", "Regular", {0x9875})}));
  auto sc = find_ui_fallback_font_in({b.path}, true, false, {});
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->family, "Name SC");  // the first file lacks the default U+9875
  EXPECT_EQ(sc->face_index, 1u);
}

TEST(UiFallback, CollectionCapAndNothingFound) {
  Folder f("cap");
  std::vector<FixtureFont> faces;
  for (int i = 0; i < 70; ++i) faces.push_back(cjk("F" + std::to_string(i), "Regular", {0x306E}));
  faces[65] = cjk("Late", "Regular", {0x306E, 0x3042});
  f.write("noto-cjk/NotoSansCJKjp-Regular.otf", build_collection(faces));
  auto r = find_ui_fallback_font_in({f.path}, false, false, {0x306E, 0x3042});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->face_index, 0u);
  EXPECT_FALSE(find_ui_fallback_font_in({f.path}, false, true, {0xD55C}));
  EXPECT_FALSE(find_ui_fallback_font_in({f.path / "missing"}, false, false, {}));
}

TEST(UiFallback, ThisMachinesCjkFont) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
    GTEST_SKIP() << "fonts-noto-cjk is not installed";
  auto r = find_ui_fallback_font(false, false, {});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->family.starts_with("Noto Sans CJK")) << r->family;
}

}  // namespace
}  // namespace tavix::word::fonts

namespace tavix::word::fonts {
namespace {

// The faces a text needs beyond the interface's fonts: one per new face, in
// the order the characters first need them, none for Latin text or white
// space, none for what the fonts in use already draw.
TEST(UiFallbackFaces, ATextAddsTheFacesItsCharactersNeedOnce) {
  auto db = std::make_unique<FontDb>(std::vector<std::filesystem::path>{}, std::vector<std::span<const std::uint8_t>>{});
  std::vector<FontBlob> blobs;
  const std::pair<const char*, std::vector<std::pair<std::uint32_t, std::uint16_t>>> fonts[] = {
      {"Deva", {{0x0915, 1}, {0x0916, 1}}}, {"Han", {{0x4E00, 1}, {0x2003, 1}}}, {"Latin", {{'a', 1}, {0x00E9, 1}}}};
  for (const auto& [family, cmap] : fonts) {
    FixtureFont font = test::simple_font(family, "Regular");
    font.cmap = cmap;
    blobs.push_back({std::nullopt, build_font(font)});
  }
  db->insert_fonts(std::move(blobs));
  FacePtr deva;
  for (const FacePtr& f : db->faces())
    if (f->family == "Deva") deva = f;
  ASSERT_TRUE(deva);
  const auto families = [](const std::vector<FacePtr>& faces) {
    std::vector<std::string> out;
    for (const FacePtr& f : faces) out.push_back(f->family);
    return out;
  };
  struct Case {
    std::string text;
    std::vector<FacePtr> current;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xC3\xA8 \xC8\x80", {}, {}},                                   // below U+0250, even unknown
      {"\xE0\xA4\x95\xE0\xA4\x96", {}, {"Deva"}},                                  // two letters, one face
      {"\xE4\xB8\x80 \xE0\xA4\x95", {}, {"Han", "Deva"}},                          // in the order first needed
      {"\xE0\xA4\x95\xE4\xB8\x80", {deva}, {"Han"}},                               // Deva in use already
      {"\xE2\x80\x83\xE3\x80\x80", {}, {}},                                        // white space
      {"\xEA\xB0\x80", {}, {}},                                                    // nothing has it
      {std::string("\xE0\xA4\x95", 2), {}, {}},                                    // a broken sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(families(fallback_faces_for_text(*db, c.text, c.current)), c.added);
  }
  // What the interface's own fonts draw needs no face.
  const auto drawn = [](char32_t c) { return c == 0x0915 || c == 0x0916; };
  EXPECT_TRUE(fallback_faces_for_text(*db, "\xE0\xA4\x95", {}, drawn).empty());
}

// A face whose file is too large for the interface is passed over for the
// next face that covers the character, whether that face is loaded already
// or still a file in the font folders; a character only the large face
// covers gets none.
TEST(UiFallbackFaces, AFaceTooLargeGivesWayToASmallerOneThatCoversTheCharacter) {
  const auto face_of = [](const std::string& family, std::vector<std::uint32_t> cps, bool large) {
    FixtureFont font = test::simple_font(family, "Regular");
    font.cmap.clear();
    for (const std::uint32_t c : cps) font.cmap.push_back({c, 1});
    if (large) font.extra.push_back({"zpad", std::vector<std::uint8_t>(MAX_UI_FALLBACK_FACE_BYTES + 1, 0)});
    return build_font(font);
  };
  const std::vector<std::uint8_t> large = face_of("Noto Sans CJK SC", {0xD55C, 0xAC00}, true);
  const std::vector<std::uint8_t> small = face_of("WenQuanYi Micro Hei", {0xD55C}, false);
  ASSERT_GT(large.size(), MAX_UI_FALLBACK_FACE_BYTES);
  const auto families = [](const std::vector<FacePtr>& faces) {
    std::vector<std::string> out;
    for (const FacePtr& f : faces) out.push_back(f->family);
    return out;
  };
  const std::string han = "\xED\x95\x9C", ga = "\xEA\xB0\x80";  // U+D55C, U+AC00

  // Both faces loaded, the large one first in the database's order.
  {
    auto db = std::make_unique<FontDb>(std::vector<std::filesystem::path>{}, std::vector<std::span<const std::uint8_t>>{});
    std::vector<FontBlob> blobs;
    blobs.push_back({std::nullopt, large});
    blobs.push_back({std::nullopt, small});
    db->insert_fonts(std::move(blobs));
    ASSERT_EQ((*db->fallback_face_for_char(0xD55C, NO_EXCLUDED_FACE))->family, "Noto Sans CJK SC");
    EXPECT_EQ(families(fallback_faces_for_text(*db, han, {})), (std::vector<std::string>{"WenQuanYi Micro Hei"}));
    EXPECT_TRUE(fallback_faces_for_text(*db, ga, {}).empty());
  }
  // Both faces' files in a font folder: the large one is found by name first.
  {
    Folder folder("large");
    folder.write("opentype/noto/NotoSansCJK-Regular.otf", large);
    folder.write("truetype/wqy/wqy-microhei.ttf", small);
    auto db = std::make_unique<FontDb>(std::vector<std::filesystem::path>{folder.path},
                                       std::vector<std::span<const std::uint8_t>>{});
    EXPECT_EQ(families(fallback_faces_for_text(*db, han + ga, {})), (std::vector<std::string>{"WenQuanYi Micro Hei"}));
    EXPECT_TRUE(fallback_faces_for_text(*db, ga, {}).empty());
    EXPECT_EQ(families(fallback_faces_for_text(*db, han, {})), (std::vector<std::string>{"WenQuanYi Micro Hei"}));
  }
}

}  // namespace
}  // namespace tavix::word::fonts
