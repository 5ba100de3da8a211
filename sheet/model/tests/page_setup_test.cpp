/*
 * Covers the print defaults, paper size lookup, editable ranges and password protection of a
 * sheet. Protection has two forms: a numeric hash, checked through a function the caller passes
 * in, and an iterated record, which set_password writes and which needs no such function. The
 * tests follow a sheet from no password, through a numeric value, to the iterated form and then a
 * damaged record.
 */
#include "sheet/model/page_setup.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(PrintSettings, NewSheetDefaults) {
  const PrintSettings p;
  EXPECT_EQ(p.orientation, PageOrientation::Portrait);
  EXPECT_EQ(p.paper, "Letter");
  EXPECT_EQ(p.scale, 100);
  const std::array<float, 6> margins{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  EXPECT_EQ(p.margins, margins);
  EXPECT_FALSE(p.print_area || p.title_rows || p.title_cols || p.fit_to);
  EXPECT_TRUE(p.row_breaks.empty() && p.col_breaks.empty());
  EXPECT_TRUE(p.hf_scale_with_doc);
  EXPECT_TRUE(p.hf_align_with_margins);
  EXPECT_FALSE(p.has_header_footer());
}

TEST(PrintSettings, HasHeaderFooterSeesEachText) {
  std::string PrintSettings::*fields[] = {&PrintSettings::header,       &PrintSettings::footer,
                                          &PrintSettings::first_header, &PrintSettings::first_footer,
                                          &PrintSettings::even_header,  &PrintSettings::even_footer};
  // Fresh settings in each pass leave just one text filled, so a field that has_header_footer
  // overlooks fails in its own pass.
  for (auto f : fields) {
    PrintSettings p;
    p.*f = "&P";
    EXPECT_TRUE(p.has_header_footer());
  }
}

TEST(PrintSettings, PaperSizes) {
  const auto f = [&](const auto& name) { return paper_size_points(name); };
  // Sizes are width by height in points, 72 to the inch: Letter is 8.5 x 72 = 612 by 11 x 72 =
  // 792. Case, spaces, "-" and "_" don't matter, however many there are. A tab is dropped at the
  // end but refused inside the name.
  expect_results<std::string_view, std::optional<std::pair<float, float>>>(f, {
      {" Us-Letter\t", std::pair{612.0f, 792.0f}},
      {"A_4", std::pair{595.28f, 841.89f}},
      {"a-4", std::pair{595.28f, 841.89f}},
      {"LEDGER", std::pair{1224.0f, 792.0f}},
      {"11x17", std::pair{792.0f, 1224.0f}},
      {"Executive", std::pair{522.0f, 756.0f}},
      {"A6", std::nullopt},
      {"Letter 2", std::nullopt},
      {"", std::nullopt},
      {"A\t4", std::nullopt},
      {std::string_view("a4\0", 3), std::nullopt},
      {"                                        letter", std::pair{612.0f, 792.0f}},
      {"l e t t e r _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", std::pair{612.0f, 792.0f}},
  });
}

TEST(EditRange, Contains) {
  EditRange e;
  EXPECT_FALSE(e.contains(0, 0));
  e.ranges = {RangeRef::from_corners(2, 1, 4, 3), RangeRef::single({10, 10})};
  // Both corners belong to a range: the first one spans rows 2 to 4 and columns 1 to 3.
  for (auto [r, c] : {std::pair{2u, 1u}, {2u, 3u}, {4u, 1u}, {4u, 3u}, {3u, 2u}, {10u, 10u}}) {
    EXPECT_TRUE(e.contains(r, c)) << r << "," << c;
  }
  // The first four points lie one step below, above, left and right of the first range; (10, 11)
  // lies just beside the single cell.
  for (auto [r, c] : {std::pair{5u, 1u}, {1u, 1u}, {3u, 0u}, {3u, 4u}, {10u, 11u}, {kMaxRow, kMaxCol}}) {
    EXPECT_FALSE(e.contains(r, c)) << r << "," << c;
  }
}

// Depends on the length alone: "abc" and "xyz" both give 3 x 1000003 = 3000009, while "abcd" gives
// 4000012.
uint64_t toy_numeric_hash(std::string_view s) { return s.size() * 1000003u; }

TEST(SheetProtection, PasswordChecks) {
  SheetProtection p;
  EXPECT_EQ(p.check_password("anything"), true);  // no password set

  // A numeric value as read from a stored workbook is verified only.
  p.password_hash = toy_numeric_hash("abc");
  EXPECT_EQ(p.check_password("xyz", toy_numeric_hash), true);  // the toy hash collides on length
  EXPECT_EQ(p.check_password("abcd", toy_numeric_hash), false);
  EXPECT_EQ(p.check_password("abc"), false);  // no hash function: no way in

  // Setting a password writes only the salted, iterated form.
  ASSERT_TRUE(p.set_password("s3cret"));
  ASSERT_TRUE(p.password);
  EXPECT_EQ(p.password->kind(), PasswordHashKind::Iterated);
  EXPECT_EQ(p.password->iterated_record().algorithm, "SHA-512");
  // The numeric value must be gone, so that the iterated record alone decides even when a numeric
  // hash function is passed.
  EXPECT_FALSE(p.password_hash);
  EXPECT_EQ(p.check_password("s3cret", toy_numeric_hash), true);
  EXPECT_EQ(p.check_password("xyz123", toy_numeric_hash), false);

  // Errors of a damaged record pass through.
  p.password = PasswordHash::iterated({"SHA-512", "###", "AAAA", 1});
  const auto v = p.check_password("s3cret");
  // Asks whether there is an answer at all. A wrong password would instead give a result holding
  // false.
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "the stored password hash is damaged");
}

TEST(SheetProtection, NoSecretInTheRecord) {
  SheetProtection p;
  ASSERT_TRUE(p.set_password("TopSecretWord"));
  const auto& r = p.password->iterated_record();
  for (const std::string* s : {&r.algorithm, &r.hash, &r.salt}) {
    EXPECT_EQ(s->find("TopSecretWord"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavix
