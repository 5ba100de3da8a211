#include "word/ui/interface_font.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {
namespace {

// The catalogue texts a script's face is checked against: the languages of
// that script only, chosen by the two flags.
TEST(InterfaceCjkFont, TheFlagsChooseTheLanguagesWhoseTextsAreChecked) {
  const auto catalogue_of = [](std::string_view code) { return language_by_tag(code)->catalogue_text; };
  struct Case {
    bool chinese, korean;
    std::vector<std::string_view> codes;
  };
  const Case cases[] = {
      {false, false, {"ja"}},
      {false, true, {"ko"}},
      {true, false, {"zh-hans", "zh-hant"}},
      {true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chinese) + std::to_string(c.korean));
    const CjkInterfaceTexts texts = cjk_interface_texts(c.chinese, c.korean);
    ASSERT_EQ(texts.catalogue_texts.size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(texts.catalogue_texts[i].data(), catalogue_of(c.codes[i]).data()) << c.codes[i];
    // Every language's own name, in table order, one blank between.
    EXPECT_TRUE(texts.names.starts_with("English \xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87 "));
    EXPECT_NE(texts.names.find(" Italiano "), std::string::npos);
    EXPECT_TRUE(texts.names.ends_with(" Hrvatski"));
  }
}

// One face per script, found once: Korean wins over Chinese, and asking
// again gives the same face without a new search.
TEST(InterfaceCjkFont, EachScriptIsSearchedOnceAndKoreanWinsOverChinese) {
  const InterfaceCjkFont* korean = interface_cjk_font(false, true);
  EXPECT_EQ(interface_cjk_font(true, true), korean);
  EXPECT_EQ(interface_cjk_font(false, true), korean);
  const InterfaceCjkFont* japanese = interface_cjk_font(false, false);
  EXPECT_EQ(interface_cjk_font(false, false), japanese);
  // The test machine has a CJK font (fonts-noto-cjk): the Japanese face,
  // the one the window installs, is found and is a real font file.
  ASSERT_NE(japanese, nullptr);
  EXPECT_FALSE(japanese->face_name.empty());
  EXPECT_GT(japanese->data.size(), 1000u);
}

}  // namespace
}  // namespace tavix::word::ui
