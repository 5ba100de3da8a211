/*
 * Checks how a font family name becomes an index and how a requested style becomes a face to draw
 * with. LoadedFaces is read as [family][face], where face 0 is regular, 1 bold and 3 bold italic,
 * and FaceChoice returns both indexes plus a slant flag.
 */
#include <gtest/gtest.h>

#include "src/fonts/families.h"
#include "common/text/tests/expect_results.h"

namespace tavix::fonts {
namespace {

TEST(FontFamilyTest, NamesMatchWholeIgnoringAsciiCase) {
  // The trailing space and "Arial Black" must give no index, which rules out trimming and prefix
  // matching.
  expect_results<std::string_view, std::optional<std::size_t>>(font_family_index, {
      {"TIMES NEW ROMAN", 2}, {"Times New Roman ", std::nullopt}, {"calibri", 0}, {"Segoe UI", 5},
      {"Courier New", 6},     {"Arial Black", std::nullopt},      {"", std::nullopt},
  });
}

TEST(FontFamilyTest, FaceChoiceFallsBackWithoutSynthesizingBold) {
  LoadedFaces none{};
  LoadedFaces arial_only{};
  arial_only[1][0] = true;
  LoadedFaces georgia_bold{};
  georgia_bold[3][1] = true;
  LoadedFaces calibri_full{};
  calibri_full[0] = {true, true, true, true};
  struct Case {
    const char* what;
    std::optional<LoadedFaces> table;
    std::size_t family;
    bool bold, italic;
    FaceChoice expected;
  };
  // With only Arial regular loaded, Calibri bold italic gives {1, 0, true}: the slant survives and
  // the bold is dropped. Georgia bold does not stand in for a missing Georgia regular.
  const Case cases[] = {
      {"no table yet", std::nullopt, 0, false, true, {std::nullopt, 0, true}},
      {"nothing loaded", none, 2, true, false, {std::nullopt, 0, false}},
      {"family out of range", calibri_full, 9, false, false, {std::nullopt, 0, false}},
      {"Calibri bold italic drawn with Arial regular, slanted", arial_only, 0, true, true, {1, 0, true}},
      {"Georgia bold alone", georgia_bold, 3, true, false, {3, 1, false}},
      {"Georgia regular missing, no Arial", georgia_bold, 3, false, false, {std::nullopt, 0, false}},
      {"exact face", calibri_full, 0, true, true, {0, 3, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ui_font_family(c.table, c.family, c.bold, c.italic), c.expected);
  }
  EXPECT_EQ(face_name(2, 3), "Times New Roman#3");
}

}  // namespace
}  // namespace tavix::fonts
