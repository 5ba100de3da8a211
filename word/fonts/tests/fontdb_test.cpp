/*
 * Checks a font database against small fonts built in memory, from reading names out of raw bytes
 * to drawing glyphs. A FixtureFont becomes bytes through build_font; the bytes then go to
 * describe_font_file and make_font_face, into a database through add_fonts, or into a scratch
 * folder that the database scans when asked. Later tests ask for a family and style, or resolve a
 * requested name to a face and check whether it was substituted. Tests that need installed fonts
 * skip when these are missing. The HOME variable and the database behind resolve_font belong to
 * the whole process, so changes to them reach beyond one test.
 */
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::fonts {
namespace {

using namespace test;

// The folder name holds the process id, so test processes running side by side do not meet. Within
// one process the name must differ between folders alive at the same time, as both would otherwise
// use one path.
struct TempDir : test::ScratchFolder {
  explicit TempDir(const std::string& name) : ScratchFolder("tavix_fonts_", name) {}
};

// A database without the packaged start-up faces.
std::unique_ptr<FontDb> empty_db(std::vector<std::filesystem::path> folders = {}) {
  // The explicit empty list of byte spans stands in for the compiled-in faces that the
  // one-argument constructor loads. Tests can then count faces and generations from zero.
  return std::make_unique<FontDb>(std::move(folders), std::vector<std::span<const std::uint8_t>>{});
}

// Describes the bytes and builds a face from the first description, the way a database would for a
// one-face file. A failed build is recorded as a test failure and gives a null pointer, so callers
// that go on to read the face assert on it or dereference it at once.
FacePtr face_of(const std::vector<std::uint8_t>& bytes, std::uint32_t index = 0) {
  auto d = describe_font_file(bytes);
  EXPECT_FALSE(d.empty());
  // EXPECT_FALSE above records an empty description but does not stop, so at(0) matters: it throws
  // where d[0] would read past the end.
  auto f = make_font_face(FontData::shared(bytes), index, d.at(0).family, d.at(0).style, d.at(0).legacy_family,
                          d.at(0).variations);
  EXPECT_TRUE(f);
  return f ? *f : nullptr;
}

// Name IDs 16 and 17 win over IDs 1 and 2 for the family and style, while the ID 1 name is kept as
// legacy_family. Documents may carry either form, so both have to survive.
TEST(FaceDescription, NamesAndFallbacks) {
  auto f = simple_font("Source Sans 3 Semibold", "Regular");
  f.names.push_back({16, "Source Sans 3"});
  f.names.push_back({17, "Semibold"});
  f.names.push_back({16, "Fuente", 0x0C0A});  // Spanish
  f.names.push_back({16, "Source Sans 3", 0x0407});  // German, same as English: left out
  auto d = describe_font_file(build_font(f));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].family, "Source Sans 3");
  EXPECT_EQ(d[0].style, "Semibold");
  EXPECT_EQ(d[0].legacy_family, "Source Sans 3 Semibold");
  ASSERT_EQ(d[0].localized.size(), 1u);
  EXPECT_EQ(d[0].localized[0].name, "Fuente");
  // A localized entry also records the main family it stands for, which lets a translated name
  // lead back to it.
  EXPECT_EQ(d[0].localized[0].family, "Source Sans 3");
  // Compares the language part alone, so the test does not fix how the region is written.
  EXPECT_EQ(d[0].localized[0].language.substr(0, 2), "es");

  // Without ID 16 the ID 1 name is the family as it stands, even when it ends in a weight word. An
  // empty subfamily becomes Regular.
  auto plain = describe_font_file(build_font(simple_font("Source Sans 3 Semibold", "")));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].family, "Source Sans 3 Semibold");
  EXPECT_EQ(plain[0].style, "Regular");

  FixtureFont nameless = simple_font("x", "y");
  // A subfamily without any family name describes no face at all.
  nameless.names = {{2, "Bold"}};
  EXPECT_TRUE(describe_font_file(build_font(nameless)).empty());
  // Four bytes are a valid signature with no table directory behind it; the reader must stop there
  // and return nothing.
  EXPECT_TRUE(describe_font_file(std::vector<std::uint8_t>{'O', 'T', 'T', 'O'}).empty());
}

TEST(FaceDescription, LocalizedNamesAreCapped) {
  auto f = simple_font("Fam", "Regular");
  // The language ids run from 0x0401 to 0x0450. They pass through 0x0409, the fixture's default
  // language, and 0x0410, which the long name below uses again. The checks are therefore upper
  // bounds and do not say which names are kept.
  for (int i = 0; i < 80; ++i) f.names.push_back({1, "Nom" + std::to_string(i), std::uint16_t(0x0401 + i)});
  f.names.push_back({1, std::string(200, 'z'), 0x0410});
  auto d = describe_font_file(build_font(f));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_LE(d[0].localized.size(), 64u);
  for (const auto& l : d[0].localized) EXPECT_LE(l.name.size(), 128u);
}

TEST(FontFaceBuild, MetricsWeightAndItalic) {
  auto f = simple_font("Fam Black", "Regular");
  f.upem = 2048;
  auto face = face_of(build_font(f));
  ASSERT_TRUE(face);
  // Metrics stay in font units: the ascender is still 800 after the em grows from 1000 to 2048.
  // The descent is given as a positive distance, so the table's -200 reads as 200.
  EXPECT_EQ(face->units_per_em, 2048);
  EXPECT_EQ(face->ascent, 800);
  EXPECT_EQ(face->descent, 200);
  EXPECT_EQ(face->cap_height, 700);
  EXPECT_EQ(face->x_height, 500);
  EXPECT_EQ(face->weight, 900);  // the legacy family's last word
  EXPECT_FALSE(face->italic);
  EXPECT_EQ(face->debug_string(), "FontFace(Fam Black Regular)");

  // The family still ends in Black, but a weight class of 600 holds. Above, with the class at the
  // fixture's default of 400, the word decided and gave 900.
  f.weight_class = 600;
  EXPECT_EQ(face_of(build_font(f))->weight, 600);

  auto v0 = simple_font("Old", "Italic");
  v0.os2_version = 0;
  v0.fs_selection = 0;
  auto old = face_of(build_font(v0));
  EXPECT_TRUE(old->italic);              // from the style name
  // The fallback is 0.72 of the ascent: 0.72 * 800 = 576 units.
  EXPECT_EQ(old->cap_height, 0.72 * 800);  // no cap height in OS/2 version 0
  EXPECT_FALSE(old->is_cjk());

  auto no_os2 = simple_font("Mac", "Whatever");
  // With no OS/2 table the head table's macStyle decides. Bit 0 is bold and bit 1 italic, so 3
  // sets both; the style name "Whatever" gives no hint of either.
  no_os2.os2_version.reset();
  no_os2.mac_style = 3;
  auto mac = face_of(build_font(no_os2));
  EXPECT_EQ(mac->weight, 700);
  EXPECT_TRUE(mac->italic);

  // Two faces built from the same bytes still get different ids, and no face here has id 0.
  // Sharing an id would let one face be taken for the other wherever the id is the key.
  auto a = face_of(build_font(f)), b = face_of(build_font(f));
  EXPECT_NE(a->id, b->id);
  EXPECT_NE(a->id, 0u);
}

TEST(FontFaceQueries, CoverageGlyphsAndAdvances) {
  auto f = simple_font("Cov", "Regular");
  // The three code points cover an ordinary letter, the last one of the Basic Multilingual Plane
  // and one beyond it.
  f.cmap = {{'A', 1}, {0xFFFF, 1}, {0x1F600, 2}};
  f.upem = 2048;
  auto face = face_of(build_font(f));
  EXPECT_TRUE(face->has_glyph('A'));
  EXPECT_FALSE(face->has_glyph('B'));
  EXPECT_TRUE(face->has_glyph(0xFFFF));
  // The coverage bitmap has 64 code points to a word: 0xFFFF = 1023 * 64 + 63, the top bit of the
  // last word.
  EXPECT_EQ(face->coverage()[1023] >> 63, 1u);
  EXPECT_TRUE(face->has_glyph(0x1F600));
  EXPECT_EQ(face->glyph_id('A'), 1u);
  // Glyph 0 is the answer for a character the font lacks.
  EXPECT_EQ(face->glyph_id('Z'), 0u);
  EXPECT_EQ(face->glyph_advance(1), 601);
  // The font has three glyphs, so 999 is out of range and gets half an em: 2048 / 2 = 1024.
  EXPECT_EQ(face->glyph_advance(999), 1024.0);
  auto map = face->char_map();
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[2], (std::pair<std::uint32_t, std::uint32_t>{0x1F600, 2}));

  auto astral = simple_font("Astral", "Regular");
  // U+10000 is the first code point past the bitmap, whose 1024 words end at U+FFFF. The words
  // must all stay zero, and has_glyph has to find the character some other way.
  astral.cmap = {{0x10000, 1}};
  auto af = face_of(build_font(astral));
  for (auto w : af->coverage()) EXPECT_EQ(w, 0u);
  EXPECT_TRUE(af->has_glyph(0x10000));

  // Family matching ignores case and accepts the full name, but a style name alone is no match.
  EXPECT_TRUE(face->matches_family("cov"));
  EXPECT_TRUE(face->matches_family("Cov Regular"));  // full name
  EXPECT_FALSE(face->matches_family("Regular"));
}

TEST(FontFaceQueries, CjkFromCodePagesOrCharacters) {
  auto f = simple_font("Cjk", "Regular");
  // Bit 17 of the OS/2 code page range declares Japanese support, which is enough without any CJK
  // character in the cmap.
  f.code_pages = 1u << 17;
  EXPECT_TRUE(face_of(build_font(f))->is_cjk());
  f.code_pages = 0;
  // With no code page bits set the characters decide. These three ideographs are enough; removing
  // U+65E5 below leaves two, which are not.
  f.cmap = {{0x4E2D, 1}, {0x56FD, 1}, {0x65E5, 1}};
  EXPECT_TRUE(face_of(build_font(f))->is_cjk());
  f.cmap.pop_back();
  EXPECT_FALSE(face_of(build_font(f))->is_cjk());
}

// The generation counts calls that really added a face. Empty input, unreadable bytes and faces
// already present leave it alone, so anything cached against it stays valid.
TEST(FontDatabase, AddFontsDeduplicatesAndRenames) {
  auto db = empty_db();
  EXPECT_EQ(db->add_fonts({}), 0u);
  EXPECT_EQ(db->generation(), 0u);
  EXPECT_EQ(db->add_fonts({{std::nullopt, {1, 2, 3}}}), 0u);
  EXPECT_EQ(db->generation(), 0u);

  auto a = build_font(simple_font("Alpha", "Regular"));
  // Faces are the same when family and style agree ignoring case, so the second of this pair is
  // dropped even though both arrive in one call.
  auto a2 = build_font(simple_font("ALPHA", "regular"));
  EXPECT_EQ(db->add_fonts({{std::nullopt, a}, {std::nullopt, a2}}), 1u);
  EXPECT_EQ(db->generation(), 1u);
  EXPECT_EQ(db->add_fonts({{std::nullopt, a}}), 0u);
  EXPECT_EQ(db->generation(), 1u);

  auto b = build_font(simple_font("Beta", "Bold"));
  // A name passed with the bytes is trimmed and replaces both family names, while the style still
  // comes from the file.
  EXPECT_EQ(db->add_fonts({{std::string("  Embedded Name  "), b}}), 1u);
  auto faces = db->faces();
  EXPECT_EQ(faces.back()->family, "Embedded Name");
  EXPECT_EQ(faces.back()->legacy_family, "Embedded Name");
  EXPECT_EQ(faces.back()->style, "Bold");

  auto c = build_font(simple_font("Gamma", "Regular"));
  // When the given name differs from the file's own in case alone, the file's spelling is kept.
  db->add_fonts({{std::string("gAMMA"), c}});
  EXPECT_EQ(db->faces().back()->family, "Gamma");
  auto d = build_font(simple_font("Delta", "Regular"));
  // A name of nothing but spaces counts as no name.
  db->add_fonts({{std::string("   "), d}});
  EXPECT_EQ(db->faces().back()->family, "Delta");
  auto e = build_font(simple_font("Epsilon", "Regular"));
  // An overlong name is cut to 128 bytes instead of being refused.
  db->add_fonts({{std::string(300, 'n'), e}});
  EXPECT_EQ(db->faces().back()->family, std::string(128, 'n'));
  // Renamed into a face already present: dropped.
  auto g = build_font(simple_font("Zeta", "Regular"));
  // The duplicate check uses the new name, not the one in the file: Zeta Regular arrives as Alpha
  // Regular, which is already there.
  EXPECT_EQ(db->add_fonts({{std::string("Alpha"), g}}), 0u);
}

TEST(FontDatabase, CollectionWithBrokenFace) {
  auto good1 = simple_font("One", "Regular");
  auto bad = simple_font("Two", "Regular");
  bad.names.clear();  // no family: described as nothing
  auto good3 = simple_font("Three", "Regular");
  auto db = empty_db();
  // The second face cannot be described, yet the third is still added: one bad face does not end
  // the reading of a collection.
  EXPECT_EQ(db->add_fonts({{std::nullopt, build_collection({good1, bad, good3})}}), 2u);
  // A header claiming billions of faces: only the offsets present are tried.
  std::vector<std::uint8_t> hostile{'t', 't', 'c', 'f', 0, 1, 0, 0, 0x8c, 0x8c, 0x8c, 0x8c};
  // After the 12-byte header, 2048 bytes leave room for (2048 - 12) / 4 = 509 offsets. Each of
  // them reads 0x8c8c8c8c, far past the end, so no face comes out.
  hostile.resize(2048, 0x8c);
  EXPECT_TRUE(describe_font_file(hostile).empty());
}

// Pinning hands out a reference to the face object itself, and pinning it again gives the same
// one. The slot count ends above the face's id.
TEST(FontDatabase, PinFace) {
  auto face = face_of(build_font(simple_font("Pin", "Regular")));
  const FontFace& p1 = FontDb::pin_face(face);
  const FontFace& p2 = FontDb::pin_face(face);
  EXPECT_EQ(&p1, &p2);
  EXPECT_EQ(&p1, face.get());
  EXPECT_GT(FontDb::pinned_slots(), face->id);
}

TEST(SystemScan, FolderList) {
  // Copies the value into a string, because the pointer from getenv may not outlive the setenv and
  // unsetenv calls below.
  auto old = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  ::unsetenv("HOME");
  // Without HOME the two per-user folders drop out of the list, rather than being formed from an
  // empty path.
  EXPECT_EQ(system_font_folders().size(), 2u);
  ::setenv("HOME", "/home/x", 1);
  auto f = system_font_folders();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], "/usr/share/fonts");
  EXPECT_EQ(f[3], "/home/x/.local/share/fonts");
  if (old)
    ::setenv("HOME", old->c_str(), 1);
  else
    ::unsetenv("HOME");
}

// One tree holds a file for each rule of the scan, and the table further down gives how many
// catalogue entries each family should have. Each file has its own family name, so a wrong count
// points to one rule.
TEST(SystemScan, CatalogRulesAndLimits) {
  TempDir dir("scan");
  // The extension is matched ignoring case.
  dir.write("a/Upper.TTF", build_font(simple_font("Upper", "Regular")));
  dir.write("a/web.woff", build_font(simple_font("Web", "Regular")));
  // std::filesystem treats ".ttf" as a file name without an extension, so this one is passed over.
  dir.write("a/.ttf", build_font(simple_font("Dotonly", "Regular")));
  // The extension here is ".ttf~", which is not a font extension.
  dir.write("a/backup.ttf~", build_font(simple_font("Backup", "Regular")));
  // Folders starting with a dot are searched too; users' fonts often live below one, such as
  // .local.
  dir.write(".hidden/Hidden.otc", build_font(simple_font("Hidden", "Regular")));
  dir.write("c/coll.ttc", build_collection({simple_font("C1", "Regular"), simple_font("C2", "Bold"),
                                             simple_font("C3", "Italic")}));
  // The header claims 1000 faces and the extra offsets repeat the one real face. The scan stops at
  // 256 and does not merge the repeats.
  dir.write("c/many.ttc", build_collection({simple_font("Many", "Regular")}, 1000));
  dir.write("c/zero.ttc", build_collection({simple_font("Zero", "Regular")}, 0));
  auto big = simple_font("BigName", "Regular");
  // A name table of 2 MiB is over the probe limit, so the file is left out. The next font has a
  // table of exactly MAX_PROBED_TABLE_BYTES and is read: the limit itself is allowed.
  big.name_pad = 2 * 1024 * 1024;
  dir.write("d/big.ttf", build_font(big));
  auto limit = simple_font("LimitName", "Regular");
  limit.name_pad = MAX_PROBED_TABLE_BYTES;
  dir.write("d/limit.ttf", build_font(limit));
  auto bitmap = simple_font("Emoji", "Regular");
  bitmap.outlines = false;
  // A CBDT table holds colour bitmaps, so this font can draw without glyf and loca and is listed.
  // Bare, below, has neither outlines nor bitmaps and is not.
  bitmap.extra.push_back({"CBDT", std::vector<std::uint8_t>(8, 0)});
  dir.write("d/emoji.ttf", build_font(bitmap));
  auto bare = simple_font("Bare", "Regular");
  bare.outlines = false;
  dir.write("d/bare.ttf", build_font(bare));
  // The header announces nine tables and the file ends right there.
  dir.write("d/trunc.ttf", {0, 1, 0, 0, 0, 9});
  // The link leads back to the root. A scan that followed it blindly would go round without end or
  // list the same files again.
  std::filesystem::create_directory_symlink(dir.path, dir.path / "a" / "loop");

  // The second folder lies inside the first, so its files can be reached twice; a count of 1 for
  // Upper shows that they are listed once.
  auto entries = catalog_folders({dir.path, dir.path / "a"});
  auto count = [&](std::string_view family) {
    return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.face.family == family; });
  };
  expect_results<std::string_view, std::ptrdiff_t>(count, {
      {"Upper", 1},
      {"Web", 0},
      {"Dotonly", 0},
      {"Backup", 0},
      {"Hidden", 1},
      {"Many", 256},
      {"Zero", 0},
      {"BigName", 0},
      {"LimitName", 1},
      {"Emoji", 1},
      {"Bare", 0},
  });
  // Files are probed side by side; each file's faces stay together, in
  // their order.
  const auto c1 = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.face.family == "C1"; });
  // Guards the c1[1] and c1[2] reads below, also when C1 was not found and c1 is the end iterator.
  ASSERT_GE(std::distance(c1, entries.end()), 3);
  EXPECT_EQ(c1[1].face.family, "C2");
  EXPECT_EQ(c1[2].face.family, "C3");
  std::vector<std::string> coll;
  for (const auto& e : entries)
    if (e.path.filename() == "coll.ttc") {
      coll.push_back(e.face.family);
      EXPECT_EQ(e.face.index, 0u);
    }
  EXPECT_EQ(coll, (std::vector<std::string>{"C1", "C2", "C3"}));
}

TEST(SystemScan, EnsureCatalogOnceAcrossThreads) {
  TempDir dir("once");
  dir.write("x.ttf", build_font(simple_font("Once", "Regular")));
  auto db = empty_db({dir.path});
  std::thread t1([&] { db->ensure_catalog(); }), t2([&] { db->ensure_catalog(); });
  t1.join();
  t2.join();
  // A stamp of 1 after two simultaneous calls means that a single scan was made. Cataloguing does
  // not raise the generation, since no face was added by hand.
  EXPECT_EQ(db->catalog_stamp(), 1u);
  EXPECT_EQ(db->generation(), 0u);
  EXPECT_EQ(db->catalog().size(), 1u);
}

TEST(Matching, StylesFromLoadedFamily) {
  TempDir dir("match");
  dir.write("r.ttf", build_font(simple_font("Fam", "Regular")));
  auto it = simple_font("Fam", "Italic");
  it.fs_selection = 1;
  dir.write("i.ttf", build_font(it));
  auto book = simple_font("Bk", "Book");
  dir.write("book.ttf", build_font(book));
  auto bold = simple_font("Bk", "Bold");
  bold.weight_class = 700;
  dir.write("bold.ttf", build_font(bold));
  auto db = empty_db({dir.path});
  // find_face looks at loaded faces and does not load from the catalogue. has_family does consult
  // the catalogue, and face_for_style loads the family before it searches, so the order of these
  // lines matters.
  EXPECT_FALSE(db->find_face("Fam", "Regular"));  // nothing loaded yet
  EXPECT_TRUE(db->has_family("fam"));
  auto reg = db->face_for_style("Fam", "Regular");
  EXPECT_EQ(reg->style, "Regular");
  // The family has Regular and Italic. Bold finds no bold face and falls to Regular; Bold Italic
  // keeps the slant and gives up the weight.
  EXPECT_EQ((*db->find_face("Fam", "Bold"))->style, "Regular");
  EXPECT_EQ((*db->find_face("Fam", "Bold Italic"))->style, "Italic");
  // Book stands in for Regular because the only other face of the family is Bold.
  EXPECT_EQ(db->face_for_style("Bk", "Regular")->style, "Book");
  EXPECT_EQ((*db->find_face("Fam Italic", "Bold"))->style, "Italic");  // full name, any style
  // Loading a family again adds nothing, and faces loaded from the catalogue leave the generation
  // at 0.
  auto before = db->faces().size();
  db->load_family("Fam");
  EXPECT_EQ(db->faces().size(), before);
  EXPECT_EQ(db->generation(), 0u);
  EXPECT_EQ((*db->find_face("Fam", "Regular{}"))->style, "Regular");  // no axes: settings unread
  EXPECT_EQ((*db->find_face("Fam", "Regular{wght:650}"))->style, "Regular");  // no axes: base face

  auto preview = db->standalone_face("Bk");
  ASSERT_TRUE(preview);
  EXPECT_EQ((*preview)->style, "Book");
}

TEST(Matching, VariableFaces) {
  auto f = simple_font("Var", "Regular");
  f.names.push_back({256, "Weight"});
  f.names.push_back({257, "Regular"});
  f.names.push_back({258, "Bold"});
  f.names.push_back({259, "bold"});
  // Of the four instances, 257 repeats the default Regular and 259 repeats Bold in another case,
  // while 300 has no name record. The default face and Bold remain.
  f.extra.push_back({"fvar", test::fvar_table({{257, 400}, {258, 700}, {259, 700}, {300, 500}})});
  auto bytes = build_font(f);
  auto d = describe_font_file(bytes);
  ASSERT_EQ(d.size(), 2u);  // the repeated and the nameless instances are left out
  EXPECT_EQ(d[1].style, "Bold");
  ASSERT_EQ(d[1].variations.size(), 1u);
  EXPECT_EQ(d[1].variations[0].tag, make_tag('w', 'g', 'h', 't'));
  EXPECT_EQ(d[1].variations[0].value, 700);
  // A named instance has no full name of its own; the one in the name table belongs to the default
  // face.
  EXPECT_FALSE(d[1].full_name);

  TempDir dir("var");
  dir.write("var.ttf", bytes);
  EXPECT_EQ(catalog_folders({dir.path}).size(), 2u);

  auto db = empty_db();
  EXPECT_EQ(db->add_fonts({{std::nullopt, bytes}}), 2u);
  // The weight comes from the instance's axis value, as the OS/2 table still says 400.
  EXPECT_EQ((*db->find_face("Var", "Bold"))->weight, 700);
  // Axis settings in braces after the style ask for a face at that point of the axis. It is made
  // on demand, and its style keeps the settings.
  auto inst = db->find_face("Var", "Regular{wght:650}");
  ASSERT_TRUE(inst);
  EXPECT_EQ((*inst)->style, "Regular{wght:650}");
  EXPECT_EQ((*inst)->weight, 650);
  ASSERT_EQ((*inst)->coords.size(), 1u);
  // The coordinate is relative to the default: (650 - 400) / (900 - 400) = 0.5 of the way to the
  // maximum. The test checks the sign and leaves the number format open.
  EXPECT_GT((*inst)->coords[0], 0);
  // The same request returns the same object, so one setting does not pile up faces.
  EXPECT_EQ(db->find_face("Var", "Regular{wght:650}")->get(), inst->get());
  // Without the closing brace the text is an unknown style rather than settings, and ordinary
  // matching still finds a face. Closed braces that are empty, have a tag that is not four letters
  // or a value that is not a number find none, as the next three lines show.
  EXPECT_TRUE(db->find_face("Var", "Regular{wght:650"));
  EXPECT_FALSE(db->find_face("Var", "Regular{}"));
  EXPECT_FALSE(db->find_face("Var", "Regular{weight:650}"));
  EXPECT_FALSE(db->find_face("Var", "Regular{wght:heavy}"));
}

// The fonts the program carries, as every new database lists them: first,
// in this order, before the faces of any system folder.
TEST(CompiledInFonts, NewDatabaseStartsWithThemInOrder) {
  struct Expected {
    const char* family;
    const char* style;
    const char* legacy_family;  // from name ID 1
    double units_per_em;
  };
  const std::vector<Expected> table = {
      {"Source Sans 3", "Regular", "Source Sans 3", 1000},
      {"Source Sans 3", "Semibold", "Source Sans 3 Semibold", 1000},
      {"Source Sans 3", "Bold", "Source Sans 3", 1000},
      {"Source Sans 3", "Italic", "Source Sans 3", 1000},
      {"Source Serif 4", "Regular", "Source Serif 4", 1000},
      {"Source Serif 4", "Italic", "Source Serif 4", 1000},
      {"Source Serif 4", "Semibold", "Source Serif 4 Semibold", 1000},
      {"Source Serif 4", "Bold", "Source Serif 4", 1000},
      {"Source Serif 4", "Bold Italic", "Source Serif 4", 1000},
      {"Inter", "Regular", "Inter", 2048},
      {"Inter", "Medium", "Inter Medium", 2048},
      {"Inter", "SemiBold", "Inter SemiBold", 2048},
      {"JetBrains Mono", "Regular", "JetBrains Mono", 1000},
  };
  const auto& files = compiled_in_files();
  // Stops here on a mismatch, because the loop below uses one index for the table, the faces and
  // the files.
  ASSERT_EQ(files.size(), table.size());
  TempDir dir("compiled_in");
  dir.write("other.ttf", build_font(simple_font("Other", "Regular")));
  FontDb db({dir.path});
  db.load_family("Other");
  auto faces = db.faces();
  ASSERT_EQ(faces.size(), table.size() + 1);
  EXPECT_EQ(faces.back()->family, "Other");
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const FontFace& f = *faces[i];
    EXPECT_EQ(f.family, table[i].family);
    EXPECT_EQ(f.style, table[i].style);
    EXPECT_EQ(f.legacy_family, table[i].legacy_family);
    EXPECT_EQ(f.units_per_em, table[i].units_per_em);
    // Borrowed in place from the program's data: no copy.
    EXPECT_TRUE(f.data.compiled_in());
    EXPECT_EQ(f.data.bytes().data(), files[i].data());
    EXPECT_EQ(f.data.bytes().size(), files[i].size());
    // Whole TrueType files (quadratic outlines), each drawing its letters.
    EXPECT_EQ(detect_font_kind(files[i]), FontFileKind::TrueType);
    // Glyph 0 is the missing-glyph shape, which often has an outline of its own and would let the
    // next check pass for the wrong reason.
    ASSERT_NE(f.glyph_id('A'), 0u);
    const auto outline = f.glyph_outline(f.glyph_id('A'));
    ASSERT_FALSE(outline.empty());
    EXPECT_TRUE(std::none_of(outline.begin(), outline.end(),
                             [](const PathElement& e) { return e.kind == PathElement::CurveTo; }));
  }
  // A family and style the table names finds that very face.
  auto semibold = db.find_face("Source Sans 3", "Semibold");
  ASSERT_TRUE(semibold);
  EXPECT_EQ(semibold->get(), faces[1].get());
  EXPECT_EQ((*semibold)->legacy_family, "Source Sans 3 Semibold");
}

// With no system font at all, every search ends in a compiled-in family.
TEST(CompiledInFonts, ServeAMachineWithoutFonts) {
  FontDb db({});
  struct Case {
    const char* family;
    const char* style;
    const char* found_family;
    const char* found_style;
  };
  // The fallback family still honours the style asked for, so Bold stays Bold. The 650 setting is
  // dropped because the fallback face has no axes to apply it to.
  for (const Case& c : std::vector<Case>{{"Nowhere", "Bold", "Source Sans 3", "Bold"},
                                         {"Nowhere", "Regular{wght:650}", "Source Sans 3", "Regular"},
                                         {"Inter", "Medium", "Inter", "Medium"},
                                         {"Source Serif 4", "Bold Italic", "Source Serif 4", "Bold Italic"}}) {
    SCOPED_TRACE(std::string(c.family) + " " + c.style);
    auto f = db.face_for_style(c.family, c.style);
    EXPECT_EQ(f->family, c.found_family);
    EXPECT_EQ(f->style, c.found_style);
  }
  struct Resolved {
    const char* name;
    bool bold, italic;
    const char* family;
    const char* style;
  };
  // The requested name steers the choice: serif for Times New Roman, monospaced for Courier New
  // and sans for the rest. Bold and italic are met by real faces of those families.
  for (const Resolved& c : std::vector<Resolved>{{"Some Unknown Face", false, false, "Source Sans 3", "Regular"},
                                                 {"Arial", true, false, "Source Sans 3", "Bold"},
                                                 {"Times New Roman", false, true, "Source Serif 4", "Italic"},
                                                 {"Courier New", false, false, "JetBrains Mono", "Regular"}}) {
    SCOPED_TRACE(c.name);
    auto r = resolve_font_in(db, c.name, c.bold, c.italic);
    ASSERT_TRUE(r.face);
    EXPECT_EQ(r.face->family, c.family);
    EXPECT_EQ(r.face->style, c.style);
    EXPECT_TRUE(r.substituted);
  }
}

TEST(CompiledInFonts, LastResortFaceOfAnEmptyDatabase) {
  // Two threads asking at once get one face, built once.
  FacePtr first, second;
  {
    // Each jthread joins when the block closes, so both pointers are written before they are read
    // below.
    std::jthread a([&] { first = compiled_in_face(); });
    std::jthread b([&] { second = compiled_in_face(); });
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());

  auto db = empty_db();
  // The last resort is a single Regular face, so Bold gets it as well.
  for (const char* style : {"Bold", "Regular"}) {
    auto f = db->face_for_style("Nowhere", style);
    EXPECT_EQ(f.get(), first.get());
  }
  EXPECT_EQ(first->family, "Source Sans 3");
  EXPECT_EQ(first->style, "Regular");
  EXPECT_EQ(first->legacy_family, "Source Sans 3");
  EXPECT_TRUE(first->localized.empty());
  // The same bytes as a database's first face, but a face of its own, so
  // the two never share cached outlines.
  FontDb full({});
  const FacePtr regular = full.faces().front();
  EXPECT_EQ(first->data.bytes().data(), regular->data.bytes().data());
  EXPECT_NE(first->id, regular->id);
}

TEST(Matching, ListsAndLanguageTags) {
  // Chinese is split by script: zh-Hant-TW goes with zh-HK, both traditional, while plain zh goes
  // with zh-CN and not with zh-TW. Other languages compare by their first part, ignoring case and
  // region.
  expect_calls<const char*, const char*, bool>(
      language_tags_match, {
      {"it-IT", "it", true},  {"zh-Hant-TW", "zh-HK", true}, {"zh", "zh-CN", true},
      {"zh", "zh", false},    {"zh", "zh-TW", false},      {"", "en", false},
      {"ja", "ja-jp", true},  {"ja", "ko", false}});
  // A lower score is closer to a regular face. Medium and Bold score their distance from weight
  // 400 (500 - 400 = 100, 700 - 400 = 300), a slant costs more than either, and the exact name
  // Regular beats them all.
  EXPECT_EQ(regular_style_score("Regular"), -1);
  EXPECT_EQ(regular_style_score("Medium"), 100);
  EXPECT_EQ(regular_style_score("Bold"), 300);
  EXPECT_EQ(regular_style_score("Italic"), 1000);

  auto db = empty_db();
  auto ja = simple_font("Gothic", "Regular");
  ja.names.push_back({1, "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 0x0411});
  db->add_fonts({{std::nullopt, build_font(simple_font("arial", "Regular"))},
                 {std::nullopt, build_font(simple_font("Arial", "Bold"))},
                 {std::nullopt, build_font(simple_font("Zapf", "Regular"))},
                 {std::nullopt, build_font(ja)}});
  // "arial" and "Arial" merge into one entry with the spelling added first, and the order ignores
  // case.
  EXPECT_EQ(db->all_family_names(), (std::vector<std::string>{"arial", "Gothic", "Zapf"}));
  auto ja_names = db->family_names_for_language("ja");
  // Gothic is listed by its Japanese name, and the sort uses the name shown: its first byte 0xE3
  // puts it after Zapf.
  EXPECT_EQ(ja_names, (std::vector<std::string>{"arial", "Zapf", "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}));
  EXPECT_EQ(db->canonical_family("\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"), "Gothic");
  EXPECT_TRUE(db->has_family("\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"));
}

TEST(Matching, FamilyListingSortsByLowerCaseForms) {
  // ASCII and non-ASCII names in one listing: lower-case forms compared
  // as bytes, so É (U+00E9 lower-cased) follows every ASCII letter, and
  // the name first listed of two equal ignoring case is kept.
  auto db = empty_db();
  // The literal is split after \x89 because the c of "clat" is a hex digit and would be read as
  // part of the escape.
  db->add_fonts({{std::nullopt, build_font(simple_font("\xC3\x89" "clat", "Regular"))},
                 {std::nullopt, build_font(simple_font("zed", "Regular"))},
                 {std::nullopt, build_font(simple_font("ALPHA", "Regular"))},
                 {std::nullopt, build_font(simple_font("alpha", "Bold"))},
                 {std::nullopt, build_font(simple_font("Beta", "Regular"))}});
  EXPECT_EQ(db->all_family_names(), (std::vector<std::string>{"ALPHA", "Beta", "zed", "\xC3\x89" "clat"}));
  EXPECT_EQ(db->family_names_for_language("en"),
            (std::vector<std::string>{"ALPHA", "Beta", "zed", "\xC3\x89" "clat"}));
}

TEST(Resolution, NameRules) {
  EXPECT_EQ(strip_font_script_suffix("Arial Cyr"), "Arial");
  // Removing this suffix would leave an empty name, so the text is returned unchanged.
  EXPECT_EQ(strip_font_script_suffix(" Cyr"), " Cyr");
  // One suffix is removed per call, and a name without a suffix keeps its trailing spaces, as the
  // next line shows.
  EXPECT_EQ(strip_font_script_suffix("Times New Roman (Arabic) (Arabic)"), "Times New Roman (Arabic)");
  EXPECT_EQ(strip_font_script_suffix("X  "), "X  ");
  EXPECT_TRUE(is_thai_font_name("Cordia New"));
  EXPECT_TRUE(is_thai_font_name("AngsanaUPC"));
  EXPECT_TRUE(is_thai_font_name("th Something"));
  EXPECT_FALSE(is_thai_font_name("Arial"));
}

// The substitutes the database picks among fonts the test names: a folder
// holding links to Debian's Liberation, DejaVu and (as tools/setup installs
// them) Carlito and Caladea files, so the fonts the machine happens to have
// beside them do not decide.
TEST(Resolution, SubstitutesOnThisMachine) {
  const std::filesystem::path liberation = "/usr/share/fonts/truetype/liberation2";
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
  const std::filesystem::path crosextra = "/usr/share/fonts/truetype/crosextra";
  // Kept apart so that the same cases can run on a folder with the metric twins and on one without
  // them.
  std::vector<std::filesystem::path> base_files, twin_files;
  for (const char* family : {"Sans", "Serif", "Mono"})
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
      base_files.push_back(liberation / ("Liberation" + std::string(family) + "-" + style + ".ttf"));
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"})
    base_files.push_back(dejavu / file);
  for (const char* family : {"Carlito", "Caladea"})
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
      twin_files.push_back(crosextra / (std::string(family) + "-" + style + ".ttf"));
  for (const auto& files : {base_files, twin_files})
    for (const auto& f : files)
      if (!std::filesystem::exists(f)) GTEST_SKIP() << f << " is not installed (tools/setup installs it)";

  struct Case {
    const char* name;
    bool bold, italic;
    const char* family;
    bool substituted;
    const char* style = nullptr;  // the face's style, when it matters
  };
  // A name is not substituted when its family is there once a script suffix is removed, as with
  // DejaVu Sans Cyr. Unknown names are steered by words in them: Fira Code goes to a monospaced
  // face, Bodoni Serif to a serif one.
  const std::vector<Case> without_twins = {
      {"Arial", false, false, "Liberation Sans", true},
      {"Arial Cyr", true, false, "Liberation Sans", true},
      {"DejaVu Sans Cyr", false, false, "DejaVu Sans", false},
      {"Liberation Serif", false, true, "Liberation Serif", false},
      {"Fira Code", false, false, "Liberation Mono", true},
      {"Bodoni Serif", false, false, "Liberation Serif", true},
      {"Times New Roman", false, false, "Liberation Serif", true},
      {"Calibri", false, false, "Liberation Sans", true},
      {"Cambria", false, false, "Liberation Serif", true},
  };
  // With the metric twins of Calibri and Cambria, they come first among
  // the sans and serif substitutes; Arial and Times New Roman keep theirs.
  const std::vector<Case> with_twins = {
      {"Calibri", false, false, "Carlito", true, "Regular"},
      {"Calibri", true, true, "Carlito", true, "Bold Italic"},
      {"Cambria", false, false, "Caladea", true, "Regular"},
      {"Cambria", true, false, "Caladea", true, "Bold"},
      {"Bodoni Serif", false, false, "Caladea", true},
      {"Some Unknown Face", false, false, "Carlito", true},
      {"Arial", false, false, "Liberation Sans", true},
      {"Times New Roman", false, false, "Liberation Serif", true},
      {"Fira Code", false, false, "Liberation Mono", true},
      {"Carlito", false, true, "Carlito", false, "Italic"},
  };
  struct Machine {
    const char* name;
    bool twins;
    const std::vector<Case>& cases;
  };
  for (const Machine& m : {Machine{"without Carlito and Caladea", false, without_twins},
                           Machine{"with Carlito and Caladea", true, with_twins}}) {
    SCOPED_TRACE(m.name);
    TempDir folder(m.twins ? "twins" : "base");
    std::vector<std::filesystem::path> files = base_files;
    if (m.twins) files.insert(files.end(), twin_files.begin(), twin_files.end());
    // Links keep the original file names, so the extension rules apply as they would to the real
    // files, and the scan has to follow links to files.
    for (const auto& f : files) std::filesystem::create_symlink(f, folder.path / f.filename());
    FontDb db({folder.path});
    for (const auto& c : m.cases) {
      SCOPED_TRACE(c.name);
      auto r = resolve_font_in(db, c.name, c.bold, c.italic);
      ASSERT_TRUE(r.face);
      EXPECT_EQ(r.face->family, c.family);
      if (c.style) {
        EXPECT_EQ(r.face->style, c.style);
      }
      EXPECT_EQ(r.substituted, c.substituted);
      // Each family expected here has real bold and italic files, so no style should be imitated.
      EXPECT_FALSE(r.synthetic_bold);
      EXPECT_FALSE(r.synthetic_italic);
    }
    // DejaVu Sans has no italic face named so on Debian core: the oblique counts.
    auto r = resolve_font_in(db, "DejaVu Sans", true, true);
    EXPECT_EQ(r.face->family, "DejaVu Sans");
  }
}

TEST(Resolution, ProcessCacheFollowsGeneration) {
  auto a = resolve_font("Some Unknown Face", false, false);
  auto b = resolve_font("Some Unknown Face", false, false);
  EXPECT_EQ(a.face, b.face);
  EXPECT_TRUE(a.substituted);
  // This is the database resolve_font uses. Adding a face raises its generation, so the substitute
  // remembered for this name must give way to the real font. The face stays there for the rest of
  // the process.
  auto db = font_database();
  db->add_fonts({{std::nullopt, build_font(simple_font("Some Unknown Face", "Regular"))}});
  auto c = resolve_font("Some Unknown Face", false, false);
  EXPECT_FALSE(c.substituted);
  EXPECT_EQ(c.face->family, "Some Unknown Face");
  // The family has a Regular face and no bold, so the bold is imitated rather than taken from
  // another family.
  EXPECT_TRUE(resolve_font("Some Unknown Face", true, false).synthetic_bold);
  auto longname = std::string(300, 'q');
  EXPECT_TRUE(resolve_font(longname, false, false).substituted);
}

TEST(Resolution, LineMetrics) {
  auto f = simple_font("Lm", "Regular");
  f.ascender = 900;
  f.descender = -300;
  f.line_gap = 100;
  // The line gap is added above the line: 900 + 100 = 1000, with the descent left at 300.
  EXPECT_EQ(face_line_metrics(*face_of(build_font(f))), (std::pair<double, double>{1000, 300}));
  f.line_gap = 1200;
  // A gap of 1200 in a 1000-unit em is not added, which would have given an ascent of 2100.
  EXPECT_EQ(face_line_metrics(*face_of(build_font(f))), (std::pair<double, double>{900, 300}));  // win metrics
}

TEST(Outlines, PathsAndCache) {
  auto db = empty_db();
  auto face = face_of(build_font(simple_font("Out", "Regular")));
  auto path = db->glyph_path(*face, 1);
  ASSERT_GE(path->size(), 5u);
  EXPECT_EQ(path->front().kind, PathElement::MoveTo);
  EXPECT_EQ(path->back().kind, PathElement::ClosePath);
  bool found = false;
  // Looks for the square's corner at (100, 700) in the font. Paths have y pointing down, so it
  // appears as (100, -700).
  for (const auto& e : *path)
    if (e.kind == PathElement::LineTo && e.v[0] == 100 && e.v[1] == -700) found = true;
  EXPECT_TRUE(found);
  if (!found)
    for (const auto& e : *path) ADD_FAILURE() << int(e.kind) << " " << e.v[0] << " " << e.v[1];
  EXPECT_TRUE(db->glyph_path(*face, 2)->empty());  // a space
  EXPECT_EQ(db->glyph_path(*face, 1).get(), path.get());
  EXPECT_TRUE(db->glyph_path(*face, 77)->empty());  // beyond the glyphs
  auto other = face_of(build_font(simple_font("Out2", "Regular")));
  EXPECT_NE(db->glyph_path(*other, 1).get(), path.get());
  // The cache is keyed by face and glyph: glyphs 1, 2 and 77 of the first face and glyph 1 of the
  // second. Empty paths take an entry too, while the repeated request did not add one.
  EXPECT_EQ(db->glyph_path_count(), 4u);

  FontFace broken;  // no data: nothing opens
  EXPECT_TRUE(broken.glyph_outline(1).empty());
  EXPECT_FALSE(broken.has_glyph('A'));
  EXPECT_EQ(broken.glyph_id('A'), 0u);
  EXPECT_TRUE(broken.char_map().empty());
}

TEST(Outlines, CacheIsEmptiedWhenFull) {
  auto db = empty_db();
  auto face = face_of(build_font(simple_font("Full", "Regular")));
  auto kept = db->glyph_path(*face, 1);
  // Glyphs from 100 on do not exist in this font, so each entry is an empty path and filling the
  // cache is cheap. Together with glyph 1 they reach the limit exactly.
  for (std::uint32_t g = 100; db->glyph_path_count() < MAX_GLYPH_PATHS; ++g) db->glyph_path(*face, g);
  EXPECT_EQ(db->glyph_path_count(), MAX_GLYPH_PATHS);
  // This glyph must not be cached yet, as a hit would change nothing. The full cache is emptied
  // and then takes the new path, which leaves one entry.
  db->glyph_path(*face, 9'000'000);
  EXPECT_EQ(db->glyph_path_count(), 1u);
  // The caller's pointer shares ownership of the path, so emptying the cache does not free it.
  EXPECT_EQ(kept->front().kind, PathElement::MoveTo);  // still usable
}

TEST(Outlines, CubicAndQuadraticFacesOnThisMachine) {
  const char* otf = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
  const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(otf) || !std::filesystem::exists(ttf)) GTEST_SKIP() << "Inter or DejaVu Sans missing";
  auto kinds = [](const char* file) {
    auto f = face_of(*read_font_file(file));
    auto p = f->glyph_outline(f->glyph_id('O'));
    std::set<int> k;
    // Collects the segment kinds used in the letter O, a round shape that cannot be drawn without
    // curves.
    for (const auto& e : p) k.insert(e.kind);
    return k;
  };
  // The OpenType file with PostScript outlines gives cubic curves and the TrueType file quadratic
  // ones; each passes through in its own form instead of being converted.
  EXPECT_TRUE(kinds(otf).contains(PathElement::CurveTo));
  EXPECT_TRUE(kinds(ttf).contains(PathElement::QuadTo));
}

}  // namespace
}  // namespace tavix::word::fonts
