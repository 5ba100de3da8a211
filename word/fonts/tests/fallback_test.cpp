/*
 * Checks how a font is found for a character that the current face lacks: the ranking of families,
 * the search through loaded faces, the loading of files from the catalogue, and the coverage cache
 * on disk. Fixture fonts carry hand-picked character maps, so each test decides exactly which face
 * covers what. db_with puts such fonts straight into a database and can also give it folders to
 * search. Tests that need real files write them under a temporary folder named after the process
 * and remove it at the end.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "word/fonts/detail/coverage_cache.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"

namespace tavix::word::fonts {
namespace {

using namespace test;

// Replaces the whole default character map, so the face covers the listed code points and no
// others.
FixtureFont font_with(const std::string& family, const std::string& style,
                      std::vector<std::pair<std::uint32_t, std::uint16_t>> cmap) {
  auto f = simple_font(family, style);
  f.cmap = std::move(cmap);
  return f;
}

// Fonts go in as bytes without a path, in the given order, and the tests index faces() by that
// order. The folders are handed to the database separately, for its catalogue.
std::unique_ptr<FontDb> db_with(std::vector<FixtureFont> fonts, std::vector<std::filesystem::path> folders = {}) {
  auto db = std::make_unique<FontDb>(std::move(folders), std::vector<std::span<const std::uint8_t>>{});
  std::vector<FontBlob> blobs;
  for (const auto& f : fonts) blobs.push_back({std::nullopt, build_font(f)});
  db->insert_fonts(std::move(blobs));
  return db;
}

// A family's rank is its place in the script's list, and an unlisted family gets the number after
// the last. For U+0A85 the two listed families get 0 and 1, and Arial gets 2. Case is ignored but
// the whole name must match, so "NIRMALA UI" is 0 while "Nirmala UI Semilight" falls to 7.
TEST(FallbackOrder, ScriptRanks) {
  struct Case {
    std::uint32_t c;
    const char* family;
    std::uint32_t rank;
  };
  const Case cases[] = {
      {0x0E01, "Tahoma", 2},          {0x0E01, "Noto Looped Thai", 6}, {0x0E01, "Sarabun", 7},
      {0x0A85, "Nirmala UI", 0},      {0x0A85, "Noto Sans Gujarati", 1}, {0x0A85, "Arial", 2},
      {0x1A20, "Noto Sans Tai Tham", 0}, {0x1A20, "Noto Sans TaiTham", 1}, {0x0915, "NIRMALA UI", 0},
      {0x0915, "Nirmala UI Semilight", 7}, {'a', "Anything", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(script_family_rank(c.c, c.family), c.rank);
  }
  EXPECT_TRUE(is_complex_script_char(0x0627));
  // The Arabic comma and the danda are punctuation shared between scripts, so neither counts as
  // complex, yet the comma still counts as Arabic below.
  EXPECT_FALSE(is_complex_script_char(0x060C));
  EXPECT_FALSE(is_complex_script_char(0x0964));
  EXPECT_TRUE(is_complex_script_char(0x0710));
  EXPECT_TRUE(is_rtl_or_arabic(0x0710));
  EXPECT_TRUE(is_rtl_or_arabic(0x060C));
  EXPECT_FALSE(is_rtl_or_arabic('a'));
}

TEST(FallbackOrder, KeyFields) {
  auto db = db_with({});
  auto make = [&](const std::string& fam, std::uint16_t weight) {
    auto f = simple_font(fam, "Regular");
    f.weight_class = weight;
    auto bytes = build_font(f);
    return *make_font_face(FontData::shared(bytes), 0, fam, "Regular", fam, {});
  };
  FallbackOrderContext none;
  // The distance is measured from 400 without a sign, so 350 and 450 tie.
  EXPECT_EQ(fallback_order_key(*make("A", 350), none).weight_distance, 50);
  EXPECT_EQ(fallback_order_key(*make("A", 450), none).weight_distance, 50);
  auto src = fallback_order_key(*make("source sans 3", 400), none);
  EXPECT_FALSE(src.not_source_sans);
  // The match takes the whole family name, ignoring case, so a longer name that merely starts with
  // it doesn't count.
  EXPECT_TRUE(fallback_order_key(*make("Source Sans 3 Semibold", 400), none).not_source_sans);
  FallbackOrderContext rtl{true, 0x0627};
  auto k = fallback_order_key(*make("Arial", 400), rtl);
  EXPECT_EQ(k.rtl_rank, 5);
  EXPECT_TRUE(k.lacks_gsub);  // the fixture has no GSUB
  auto gsub = simple_font("G", "Regular");
  // Ten bytes is the size of a GSUB 1.0 header. Presence is judged by length: ten zero bytes pass,
  // and nine, tried below, do not.
  gsub.extra.push_back({"GSUB", std::vector<std::uint8_t>(10, 0)});
  auto gb = build_font(gsub);
  EXPECT_FALSE(fallback_order_key(**make_font_face(FontData::shared(gb), 0, "G", "Regular", "G", {}), rtl).lacks_gsub);
  gsub.extra.back().second.resize(9);
  auto gb9 = build_font(gsub);
  EXPECT_TRUE(fallback_order_key(**make_font_face(FontData::shared(gb9), 0, "G", "Regular", "G", {}), rtl).lacks_gsub);
}

TEST(FallbackOrder, FamilyListingOrder) {
  // Letters are ordered by code point, not by a language's rules, so the accented E sorts after Z.
  // The literal is split because the c after \x89 would otherwise be read as one more hex digit.
  EXPECT_TRUE(compare_family_names("Zapf", "\xC3\x89" "clat"));
  // Names that differ only in case are equal: neither comes before the other, whichever way they
  // are asked.
  EXPECT_FALSE(compare_family_names("arial", "Arial"));
  EXPECT_FALSE(compare_family_names("Arial", "arial"));
  EXPECT_EQ(unicode_lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");  // final sigma
}

// Face 0 has just A, face 1 has the snowman and A, and face 2, the bold of the same family, has
// just A. The expectations below follow from that.
TEST(FallbackSearch, LoadedFacesExcludedIdsAndStyles) {
  auto db = db_with({font_with("Plain", "Regular", {{'A', 1}}),
                     font_with("Sym", "Regular", {{0x2603, 1}, {'A', 1}}),
                     font_with("Sym", "Bold", {{'A', 1}})});
  auto faces = db->faces();
  ASSERT_EQ(faces.size(), 3u);
  auto f = db->fallback_face_for_char(0x2603, NO_EXCLUDED_FACE);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->family, "Sym");
  // The only face with the character is excluded, so there is no answer.
  EXPECT_FALSE(db->fallback_face_for_char(0x2603, faces[1]->id));
  // The bold face lacks the character: the regular one stays.
  auto b = db->styled_fallback_for_char(0x2603, NO_EXCLUDED_FACE, true, false);
  EXPECT_EQ((*b)->style, "Regular");
  // With Plain excluded the search lands in Sym, and this time the bold face has the character
  // too, so the style request is met.
  auto ab = db->styled_fallback_for_char('A', faces[0]->id, true, false);
  EXPECT_EQ((*ab)->style, "Bold");
  EXPECT_FALSE(db->styled_fallback_for_cluster({}, NO_EXCLUDED_FACE, false, false));
  // One face must cover the entire cluster. A repeated character changes nothing, but a single
  // uncovered one, such as B below, leaves no answer. An empty cluster has none either.
  auto cl = db->styled_fallback_for_cluster({0x2603, 'A', 'A'}, faces[0]->id, false, false);
  ASSERT_TRUE(cl);
  EXPECT_EQ((*cl)->id, faces[1]->id);
  EXPECT_FALSE(db->styled_fallback_for_cluster({0x2603, 'B'}, NO_EXCLUDED_FACE, false, false));
}

TEST(FallbackSearch, LoadsCoveringFileFromCatalog) {
  // The process id keeps parallel runs apart. The folder is cleared first because an earlier run
  // with the same id may have left files.
  auto dir = std::filesystem::temp_directory_path() / ("tavix_fonts_fb_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::vector<std::uint8_t>& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  write("a.ttf", build_font(font_with("Other", "Regular", {{'Q', 1}})));
  write("b.ttf", build_font(font_with("Snowman", "Regular", {{0x2603, 1}})));
  // The one loaded face has only A, so the snowman has to come from the folder.
  auto db = db_with({font_with("Base", "Regular", {{'A', 1}})}, {dir});
  // Neither the plain space nor the ideographic one may cause a font to be loaded.
  EXPECT_FALSE(db->load_fallback_fonts(' '));
  EXPECT_FALSE(db->load_fallback_fonts(0x3000));
  auto f = db->fallback_face_for_char(0x2603, NO_EXCLUDED_FACE);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->family, "Snowman");
  EXPECT_EQ(db->faces().size(), 2u);  // only the covering file was loaded
  // Neither inserting fonts nor loading a fallback file moves the generation.
  EXPECT_EQ(db->generation(), 0u);
  // Nothing covers U+2604: the second ask is answered without loading again.
  EXPECT_FALSE(db->fallback_face_for_char(0x2604, NO_EXCLUDED_FACE));
  EXPECT_FALSE(db->fallback_face_for_char(0x2604, NO_EXCLUDED_FACE));
  EXPECT_EQ(db->faces().size(), 2u);
  std::filesystem::remove_all(dir);
}

// What a search learnt of the catalogue's files is kept on disk: the next
// run trusts it for each file of the same size and time, reads a changed
// file again, and rebuilds a damaged cache or one naming files now gone.
TEST(FallbackSearch, CoverageCacheIsUsedRebuiltAndNeverTrustedDamaged) {
  namespace fs = std::filesystem;
  // The cache gets a folder beside the scanned one, and that folder isn't created here: the first
  // save has to make it.
  const fs::path dir = fs::temp_directory_path() / ("tavix_fonts_cov_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "fonts");
  const auto write = [](const fs::path& path, const std::vector<std::uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  const fs::path a = dir / "fonts" / "a.ttf", b = dir / "fonts" / "b.ttf", cache = dir / "cache" / "font-coverage";
  write(a, build_font(font_with("Other", "Regular", {{'Q', 1}})));
  write(b, build_font(font_with("Snowman", "Regular", {{0x2603, 1}})));
  // Whether a fresh process (database) finds the snowman, with the cache.
  const auto finds_snowman = [&] {
    auto db = db_with({font_with("Base", "Regular", {{'A', 1}})}, {dir / "fonts"});
    // Must come before the search, which is what reads and writes the cache. Each call makes a new
    // database, so only this file carries knowledge from one call to the next.
    db->set_coverage_cache_file(cache);
    return db->fallback_face_for_char(0x2603, NO_EXCLUDED_FACE).has_value();
  };
  // A missing file reads as empty text, and text that doesn't parse gives nullopt, so callers
  // assert the result before using it.
  const auto records = [&] {
    std::ifstream in(cache, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return detail::parse_coverage_cache(text);
  };
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  // There is no cache yet, so the fonts themselves are read. Both get a record, including a.ttf,
  // which doesn't have the character.
  ASSERT_TRUE(finds_snowman());
  auto kept = records();
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 2u);
  // Both ends of a range are inclusive, so a single character is a range with equal ends.
  EXPECT_EQ(kept->at(b).ranges, (Ranges{{0x2603, 0x2603}}));
  EXPECT_EQ(kept->at(a).ranges, (Ranges{{'Q', 'Q'}}));

  // Used: a cache that says the unchanged b.ttf covers nothing is believed,
  // so b.ttf is not read.
  kept->at(b).ranges.clear();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next search opens it. Size and time are kept as recorded, and only the ranges are false.
  std::ofstream(cache, std::ios::binary) << detail::coverage_cache_text(*kept);
  EXPECT_FALSE(finds_snowman());

  // A changed file is read again, and its record written anew.
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(5));
  // The bytes and the size are as before, so the time moved by five seconds is the only sign of
  // change. The cache still claims that b.ttf covers nothing, so success proves that the font was
  // read.
  EXPECT_TRUE(finds_snowman());
  ASSERT_TRUE(records());
  EXPECT_EQ(records()->at(b).ranges, (Ranges{{0x2603, 0x2603}}));

  // Damaged in any way: ignored whole and rewritten.
  const std::string good = detail::coverage_cache_text(*records());
  // The four cases are text of another kind, a cache cut three bytes short, a good one with an
  // extra line, and a right first line followed by a record for a file outside the catalogue.
  // After each, exactly the two real fonts must be on record.
  for (const std::string& damaged :
       {std::string("garbage"), good.substr(0, good.size() - 3), good + "1 2 1 9 8 /x\n",
        std::string("tavix font coverage 1\n5 6 1 1 /nowhere\n")}) {
    SCOPED_TRACE(damaged);
    std::ofstream(cache, std::ios::binary) << damaged;
    EXPECT_TRUE(finds_snowman());
    ASSERT_TRUE(records());
    EXPECT_EQ(records()->size(), 2u);
  }

  // A font removed from the catalogue leaves the cache.
  fs::remove(a);
  EXPECT_TRUE(finds_snowman());
  ASSERT_TRUE(records());
  EXPECT_FALSE(records()->contains(a));
  fs::remove_all(dir);
}

// The cache lives in the user's cache folder: XDG_CACHE_HOME when it is an
// absolute path, else ~/.cache; without either nothing is kept.
TEST(FallbackSearch, CoverageCacheFolder) {
  // A null variable means unset, which differs from empty, and a null want means that no cache
  // path is expected.
  struct Case {
    const char *xdg, *home, *want;
  };
  const Case cases[] = {{"/x", "/h", "/x/tavix/font-coverage"},
                        {"", "/h", "/h/.cache/tavix/font-coverage"},
                        {"rel", "/h", "/h/.cache/tavix/font-coverage"},
                        {nullptr, nullptr, nullptr}};
  // Copies the value, since the pointer from getenv may stop being valid once setenv or unsetenv
  // runs.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  // The environment belongs to the whole process, so both variables are saved here and put back
  // after the loop for later tests.
  const auto old_xdg = saved("XDG_CACHE_HOME"), old_home = saved("HOME");
  const auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
  for (const Case& c : cases) {
    set("XDG_CACHE_HOME", c.xdg);
    set("HOME", c.home);
    const auto file = detail::default_coverage_cache_file();
    if (c.want) EXPECT_EQ(file, std::filesystem::path(c.want));
    else EXPECT_FALSE(file);
  }
  set("XDG_CACHE_HOME", old_xdg ? old_xdg->c_str() : nullptr);
  set("HOME", old_home ? old_home->c_str() : nullptr);
}

TEST(FallbackSearch, RangesOfFontFiles) {
  std::vector<FixtureFont> faces;
  // Every face covers one character of its own, two apart so that neighbours can't merge into one
  // range. The 256 ranges then show that faces beyond the first 256 are ignored, and the last
  // begins at 0x10000 + 510.
  for (std::uint32_t i = 0; i < 300; ++i) faces.push_back(font_with("F" + std::to_string(i), "Regular", {{0x10000 + 2 * i, 1}}));
  auto ranges = font_file_ranges(build_collection(faces));
  ASSERT_EQ(ranges.size(), 256u);
  EXPECT_EQ(ranges.back().first, 0x10000u + 2 * 255);

  auto many = simple_font("Many", "Regular");
  many.cmap.clear();
  // Only even code points are mapped, so each stays a range by itself, five more than the cap
  // allows.
  for (std::uint32_t c = 0; c < 2 * (MAX_COVERAGE_RANGES + 5); c += 2) many.cmap.push_back({c, 1});
  auto capped = font_file_ranges(build_font(many));
  EXPECT_EQ(capped.size(), MAX_COVERAGE_RANGES);

  auto wide = simple_font("Wide", "Regular");
  wide.cmap.clear();
  // One character in every 0x1000, up to 0x10F000, spreads 272 single characters over the whole
  // Unicode range.
  for (std::uint32_t c = 0; c < 0x10FFFF; c += 0x1000) wide.cmap.push_back({c, 1});
  EXPECT_FALSE(font_file_ranges(build_font(wide)).empty());
  // Bytes that are no font give an empty list.
  EXPECT_TRUE(font_file_ranges(std::vector<std::uint8_t>{'x', 'y'}).empty());
}

}  // namespace
}  // namespace tavix::word::fonts
