/*
 * Exercises two steps for a font the user adds: prepare_font_bytes checks the raw bytes and
 * unwraps web fonts, and FontDb adds the faces, picks a free file name, may store a copy and later
 * removes the family again. The fonts are generated and each database starts empty, so a face that
 * is found was put there by the test. to_woff supplies web fonts, sound or damaged. Messages are
 * compared word for word, so rewording one in the library means changing it here too.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "word/fonts/fontdb.h"
#include "word/fonts/tests/font_fixtures.h"
#include "word/proof/log.h"

namespace tavix::word::fonts {
namespace {

using test::build_collection;
using test::build_font;
using test::simple_font;
using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<FontDb> empty_db() {
  return std::make_unique<FontDb>(std::vector<std::filesystem::path>{}, std::vector<std::span<const std::uint8_t>>{});
}

// Appends big-endian, the byte order of both sfnt and WOFF.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

// Wraps an sfnt into WOFF 1.0 with its tables stored as they are.
Bytes to_woff(const Bytes& sfnt, std::optional<std::uint32_t> total = std::nullopt, bool break_zlib = false) {
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(sfnt[at]) << 24) | (std::uint32_t(sfnt[at + 1]) << 16) | (std::uint32_t(sfnt[at + 2]) << 8) |
           sfnt[at + 3];
  };
  // The table count is at byte 4 of the sfnt header; the 16-byte table records start at byte 12.
  const std::uint16_t n = std::uint16_t((sfnt[4] << 8) | sfnt[5]);
  Bytes out;
  for (char c : std::string("wOFF")) out.push_back(std::uint8_t(c));
  // The flavour is the sfnt's own first four bytes. It lands at byte 4 of the output, which is
  // where PrepareBytes overwrites it.
  put32(out, be32(0));
  put32(out, 0);
  put16(out, n);
  put16(out, 0);
  // The declared unpacked size. A caller can pass a false one to test the size limit without
  // building a large font.
  put32(out, total.value_or(std::uint32_t(sfnt.size())));
  out.resize(44, 0);
  // Table data starts after the 44-byte header and one 20-byte entry per table, so 10 tables would
  // put it at 244.
  std::uint32_t at = 44 + 20u * n;
  Bytes data;
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::size_t rec = 12 + 16 * i;
    const std::uint32_t off = be32(rec + 8), len = be32(rec + 12);
    put32(out, be32(rec));
    put32(out, at + std::uint32_t(data.size()));
    // A stored length equal to the original means plain bytes, a smaller one means zlib. One byte
    // less makes the reader inflate plain table data, which fails as damaged.
    put32(out, break_zlib && i == 0 ? len - 1 : len);  // shorter: claims compression
    put32(out, len);
    put32(out, 0);
    // Padding each table to four bytes keeps the next one's offset aligned, since that offset is
    // taken from data.size().
    data.insert(data.end(), sfnt.begin() + off, sfnt.begin() + off + len);
    while (data.size() % 4) data.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(UserFonts, PrepareBytes) {
  struct Case {
    Bytes bytes;
    std::string message;
  };
  auto font = build_font(simple_font("W", "Regular"));
  auto not_sfnt = to_woff(font);
  not_sfnt[4] = 'x';  // the wrapped flavour
  Bytes fake(font.begin(), font.end());
  // Sizes in the messages are rounded up to whole units of 1024 * 1024 bytes: 134'217'729 is 128
  // of them plus one byte, hence 129 MB. That font is small and fails on its declared size alone.
  // A file of exactly MAX_FONT_FILE_BYTES passes the size check and fails on its signature
  // instead.
  const Case cases[] = {
      {{}, "the font file is empty"},
      {Bytes(MAX_FONT_FILE_BYTES + 1, 0), "the font file is too large (51 MB; at most 50 MB)"},
      {Bytes(MAX_FONT_FILE_BYTES, 0), "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)"},
      {to_woff(font, 134'217'729u), "the font file is too large (129 MB; at most 50 MB)"},
      {not_sfnt, "the web font couldn't be read: it doesn't hold a TrueType or OpenType font"},
      {to_woff(font, std::nullopt, true), "the web font couldn't be read: damaged file"},
      {Bytes{'w', 'O', 'F', '2', 1, 2, 3}, "the web font couldn't be read: GenericError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = prepare_font_bytes(c.bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
  }
  auto ok = prepare_font_bytes(to_woff(font));
  ASSERT_TRUE(ok);
  EXPECT_EQ(detect_font_kind(*ok), FontFileKind::TrueType);
  EXPECT_EQ(describe_font_file(*ok).at(0).family, "W");
  // Four signature bytes are enough here, as this step doesn't parse the tables. The next test
  // shows add_user_font rejecting the same bytes.
  EXPECT_TRUE(prepare_font_bytes(Bytes{'O', 'T', 'T', 'O'}));
}

TEST(UserFonts, AddListRemove) {
  auto db = empty_db();
  auto otto = db->add_user_font("x.otf", Bytes{'O', 'T', 'T', 'O'});
  ASSERT_FALSE(otto);
  EXPECT_EQ(otto.error().message(), "the font couldn't be read: not a valid OpenType file");

  auto foo = build_font(simple_font("Foo", "Regular"));
  auto a = db->add_user_font("/tmp/Foo.ttf", foo);
  ASSERT_TRUE(a);
  // The folder part of the given path is dropped from the entry's name.
  EXPECT_EQ(a->font.file, "Foo.ttf");
  EXPECT_FALSE(a->warning);
  EXPECT_FALSE(a->font.stored_path);
  EXPECT_EQ(db->generation(), 1u);
  auto again = db->add_user_font("Foo.ttf", foo);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "already available: Foo");
  // Another style of a family already present is no duplicate, but its file name is taken, so it
  // gets a number.
  auto b = db->add_user_font("Foo.ttf", build_font(simple_font("Foo", "Bold")));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->font.file, "Foo-2.ttf");
  // Names are compared without regard to case: Foo.ttf and Foo-2.ttf are taken, which leaves
  // foo-3, and the extension comes out in lower case.
  auto c = db->add_user_font("foo.TTF", build_font(simple_font("Bar", "Regular")));
  EXPECT_EQ(c->font.file, "foo-3.ttf");
  EXPECT_EQ(db->list_user_fonts().size(), 3u);

  auto none = db->remove_user_font("Nope");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Nope isn't a font you added");
  // Removal goes by family name, ignoring case, and takes both Foo entries at once; Bar stays.
  auto removed = db->remove_user_font("foo");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 2u);
  EXPECT_EQ(db->list_user_fonts().size(), 1u);
  EXPECT_FALSE(db->find_face("Foo", "Regular"));
  EXPECT_TRUE(db->find_face("Bar", "Regular"));
}

TEST(UserFonts, PartlyPresentFilesAndFaceCap) {
  auto db = empty_db();
  // The style is in lower case on purpose: it must still count as the collection's Regular, so
  // that only Bold is added.
  db->add_fonts({{std::nullopt, build_font(simple_font("Dup", "regular"))}});
  auto r = db->add_user_font("dup.ttc", build_collection({simple_font("Dup", "Regular"), simple_font("Dup", "Bold")}));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->font.added_faces.size(), 1u);
  EXPECT_EQ(r->font.added_faces[0].second, "Bold");
  EXPECT_EQ(r->font.file, "dup.ttc");

  std::vector<test::FixtureFont> many;
  // One face over the limit rejects the whole collection; without its last face the same
  // collection, now at 256, is accepted.
  for (int i = 0; i < 257; ++i) many.push_back(simple_font("M" + std::to_string(i), "Regular"));
  auto over = db->add_user_font("m.ttc", build_collection(many));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the font couldn't be read: more than 256 faces");
  many.pop_back();
  EXPECT_TRUE(db->add_user_font("m.ttc", build_collection(many)));

  auto nochars = simple_font("Empty", "Regular");
  nochars.cmap.clear();
  auto e = db->add_user_font("e.ttf", build_font(nochars));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "the font couldn't be read: Empty Regular maps no characters");

  // Families that differ only in case are listed once, in the first spelling and in order of
  // appearance.
  UserFont u{"f", {{"Foo", "Bold"}, {"FOO", "Italic"}, {"Bar", "Regular"}}, {1, 2, 3}, std::nullopt};
  EXPECT_EQ(u.family_names(), (std::vector<std::string>{"Foo", "Bar"}));
}

TEST(UserFonts, StoredCopies) {
  auto dir = std::filesystem::temp_directory_path() / ("tavix_user_fonts_" + std::to_string(::getpid()));
  // An earlier run that stopped at a failed ASSERT never reached the cleanup at the end, so
  // leftovers go first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The database doesn't know this file, yet its name counts as taken: the new copy becomes
  // Foo-2.ttf and this one isn't overwritten.
  std::ofstream(dir / "Foo.ttf") << "already here";
  auto db = empty_db();
  db->set_user_font_dir(dir);
  auto r = db->add_user_font("Foo.ttf", build_font(simple_font("Foo", "Regular")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->font.file, "Foo-2.ttf");
  ASSERT_TRUE(r->font.stored_path);
  EXPECT_TRUE(std::filesystem::exists(*r->font.stored_path));
  EXPECT_EQ(db->list_user_fonts().at(0).file, "Foo-2.ttf");
  std::filesystem::remove(*r->font.stored_path);  // deleted by hand: removal still succeeds
  EXPECT_TRUE(db->remove_user_font("Foo"));

  // A folder that cannot be made: the font stays added, with a warning to
  // the caller and one in the program's log.
  std::vector<std::string> logged;
  const proof::LogSink before = proof::set_log_sink([&](proof::LogLevel level, std::string_view target, std::string_view m) {
    if (level == proof::LogLevel::Warning && target == "pennavelo_fonts::fontdb::user") logged.emplace_back(m);
  });
  // Foo.ttf is a regular file, so no folder can be made below it, whatever rights the test runs
  // with.
  db->set_user_font_dir(dir / "Foo.ttf" / "sub");
  auto w = db->add_user_font("Baz.ttf", build_font(simple_font("Baz", "Regular")));
  // Restored before the first ASSERT, which could leave the test early while the sink still refers
  // to the local vector.
  proof::set_log_sink(before);
  ASSERT_TRUE(w);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("couldn't store the font Baz.ttf in " + (dir / "Foo.ttf" / "sub").string() + ": "))
      << logged[0];
  ASSERT_TRUE(w->warning);
  EXPECT_TRUE(w->warning->starts_with("added for this session only: couldn't store it in " + (dir / "Foo.ttf" / "sub").string() + ": "));
  EXPECT_TRUE(db->find_face("Baz", "Regular"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavix::word::fonts
