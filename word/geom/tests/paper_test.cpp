// Paper table, locale parsing and the defaults derived from a locale.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "word/geom/paper.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

TEST(PaperSize, TableLookupTrimsAndIgnoresAsciiCase) {
  expect_results<std::string, std::optional<PaperSize>>(parse_paper_size, {
      {"Letter", PaperSize{"Letter", 612, 792}},
      {"  a4 \t", PaperSize{"A4", 595.28f, 841.89f}},
      {"ENVELOPE #10", PaperSize{"Envelope #10", 297, 684}},
      {"b5 (jis)", PaperSize{"B5 (JIS)", 515.9f, 728.5f}},
      {"\u3000envelope dl\u00a0", PaperSize{"Envelope DL", 311.8f, 623.6f}},
      {"A4 paper", std::nullopt},
      {"B5", std::nullopt},
      {"", std::nullopt},
  });
  EXPECT_EQ(paper_sizes().size(), 12u);
}

TEST(Locale, Parse) {
  // Each row: the text and the language and region read from it, joined by
  // "_"; the paper and the units stay "by region" (2) whatever the text says.
  const auto parsed = [](const char* text) {
    const LocaleInfo l = parse_locale(text);
    EXPECT_EQ(l.letter_paper, 2) << text;
    EXPECT_EQ(l.imperial_units, 2) << text;
    return l.language + "_" + l.region;
  };
  expect_each(parsed, {
      {"it_IT.UTF-8", "it_IT"},
      {"pt-BR", "pt_BR"},
      {"es_419", "es_419"},
      {"sr_Latn_RS", "sr_RS"},
      {"en", "en_US"},
      {"fr", "fr_"},
      {"de_ch", "de_CH"},
      {"FIL_ph", "fil_PH"},
      {"de_DE@euro", "de_DE"},
      {"  nl_BE  ", "nl_BE"},
      {"en_x_GB", "en_US"},   // a one-character part ends the scan
      {"de_12_AT", "de_AT"},  // two digits are no region: skipped
      {"C", "en_US"},
      {"POSIX", "en_US"},
      {"", "en_US"},
      {"english_US", "en_US"},
      {"e1_US", "en_US"},
      {".UTF-8", "en_US"},
  });
}

TEST(Locale, OnlyTheFirst64CharactersAreRead) {
  // The region lies past the 64th character and is not seen.
  const std::string text = "de_" + std::string(61, 'x') + "_AT";
  EXPECT_EQ(parse_locale(text).region, "");
  EXPECT_EQ(parse_locale("de_" + std::string(58, 'x') + "_AT").region, "AT");
}

TEST(Locale, DecimalSeparator) {
  struct Case {
    std::string language, region;
    char sep;
  };
  const Case cases[] = {
      {"fr", "", ','},   {"de", "CH", '.'}, {"de", "LI", '.'}, {"de", "AT", ','},
      {"it", "CH", '.'}, {"it", "IT", ','}, {"es", "MX", '.'}, {"es", "ES", ','},
      {"es", "419", '.'}, {"es", "AR", ','}, {"en", "ZA", ','}, {"en", "GB", '.'},
      {"en", "US", '.'}, {"ja", "JP", '.'}, {"mn", "MN", '.'},  // mn is not in this list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + "/" + c.region);
    LocaleInfo l;
    l.language = c.language;
    l.region = c.region;
    EXPECT_EQ(decimal_separator(l), c.sep);
  }
}

TEST(Locale, PaperAndUnits) {
  EXPECT_EQ(paper_for_locale(parse_locale("en_CA")).name, "Letter");
  EXPECT_EQ(paper_for_locale(parse_locale("en_GB")).name, "A4");
  EXPECT_EQ(paper_for_locale(parse_locale("fr")).name, "A4");
  LocaleInfo german = parse_locale("de_DE");
  EXPECT_EQ(paper_for_locale(german).name, "A4");
  german.letter_paper = 1;
  EXPECT_EQ(paper_for_locale(german).name, "Letter");
  EXPECT_EQ(paper_for_locale(german).width, 612.0f);
  LocaleInfo us = default_locale();
  us.letter_paper = 0;
  EXPECT_EQ(paper_for_locale(us).name, "A4");

  EXPECT_FALSE(locale_uses_metric(parse_locale("en_US")));
  EXPECT_FALSE(locale_uses_metric(parse_locale("my_MM")));
  EXPECT_TRUE(locale_uses_metric(parse_locale("en_GB")));
  EXPECT_TRUE(locale_uses_metric(parse_locale("fr")));
  LocaleInfo choice = parse_locale("en_US");
  choice.imperial_units = 0;
  EXPECT_TRUE(locale_uses_metric(choice));
  choice = parse_locale("fr_FR");
  choice.imperial_units = 1;
  EXPECT_FALSE(locale_uses_metric(choice));
}

}  // namespace
}  // namespace tavix::word
