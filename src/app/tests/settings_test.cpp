/*
 * Follows the settings from memory to a JSON file and back: finding the folder from environment
 * variables, reading the text, writing it, and replacing the file on disk. The parse and format
 * tests work on strings alone, while the SettingsFiles tests use real files in a temporary folder.
 * Environment variables belong to the whole process, so the fixture clears them before a test and
 * puts them back after it. A test has to set a base variable before it loads or saves, or nothing
 * is read or written.
 */
#include "src/app/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "src/shell/options.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// Plays two parts: what a coordinate too large for a float reads as, and a value the writer cannot
// express as a JSON number.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A missing file and an empty one both give an empty string, so a test that depends on the
// difference has to check for it, as FailedWriteLeavesTheOldFile does.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so a test can place a settings file under a configuration
// folder that does not exist yet.
void write_bytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every test gets a private folder and an environment in which none of the
// three base variables is set, so nothing reaches the real home folder.
class SettingsFiles : public ::testing::Test {
 protected:
  // Each value is copied into a string before unsetenv, since the pointer from getenv may not
  // survive the change. An absent variable is kept as nullopt, apart from one set to empty, so
  // that TearDown can restore either state.
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name afterwards.
    std::string pattern = ::testing::TempDir() + "tavix_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }

  // The error code overload keeps a failed removal from throwing, which would skip restoring the
  // variables below.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

  // Uses root_/config as the configuration directory.
  fs::path use_xdg() {
    // Only the variable is set; the folder itself is not created, so a test can tell whether a
    // save made it.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    return root_ / "config";
  }

  // Listed from the strongest to the weakest, as BaseFolderPrecedence proves. Another variable
  // consulted for the base folder would have to be added here, or its real value would reach the
  // tests.
  static constexpr const char* kVariables[] = {"APPDATA", "XDG_CONFIG_HOME", "HOME"};
  // The name pointers refer to the string literals in kVariables, so they stay valid until
  // TearDown.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  fs::path root_;
};

TEST_F(SettingsFiles, BaseFolderPrecedence) {
  struct Case {
    const char* what;
    const char* appdata;
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  // An unset, empty or relative value passes the choice on to the next variable: APPDATA "rel"
  // with HOME "/h" ends at /h/.config/Tavix. Only HOME gets .config added; the other two are used
  // as the base folder directly.
  const Case cases[] = {
      {"APPDATA beats the other two", "/a", "/x", "/h", fs::path("/a/Tavix/impostazioni.json")},
      {"XDG_CONFIG_HOME beats HOME", nullptr, "/x", "/h", fs::path("/x/Tavix/impostazioni.json")},
      {"HOME alone gives .config", nullptr, nullptr, "/h", fs::path("/h/.config/Tavix/impostazioni.json")},
      {"an empty APPDATA counts as unset", "", "/x", "/h", fs::path("/x/Tavix/impostazioni.json")},
      {"an empty XDG_CONFIG_HOME counts as unset", nullptr, "", "/h", fs::path("/h/.config/Tavix/impostazioni.json")},
      {"a relative folder counts as unset", "rel", nullptr, "/h", fs::path("/h/.config/Tavix/impostazioni.json")},
      {"a relative HOME gives no folder", nullptr, nullptr, "h", std::nullopt},
      {"none of the three", nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a variable from an earlier case would win: the first one sets APPDATA to /a,
    // which beats everything after it.
    for (const char* name : kVariables) unsetenv(name);
    if (c.appdata) setenv("APPDATA", c.appdata, 1);
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
    if (c.home) setenv("HOME", c.home, 1);
    EXPECT_EQ(settings_path("Tavix"), c.expected);
  }
  // The last case left all three unset, so HOME alone decides here. The product folder comes from
  // the argument and the file name stays the same.
  setenv("HOME", "/h", 1);
  EXPECT_EQ(settings_path("Tessmoor"), fs::path("/h/.config/Tessmoor/impostazioni.json"));
}

TEST(SettingsParse, DefaultsAndPartialFiles) {
  auto empty = parse_settings("{}");
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_TRUE(empty->recent.empty());
  EXPECT_EQ(empty->formula_lang, FormulaLang::It);
  EXPECT_EQ(empty->pec.port, 993);
  EXPECT_EQ(empty->pec.days, 60u);
  // The default host is only required to be present, so changing it does not break this test.
  EXPECT_FALSE(empty->pec.host.empty());
  EXPECT_EQ(empty->pec.user, "");
  EXPECT_FALSE(empty->window.has_value());
  // Comparing the whole value also covers the fields not checked one by one above.
  EXPECT_EQ(*empty, AppSettings{});

  auto english = parse_settings(R"({"formula_lang": "En"})");
  ASSERT_TRUE(english.has_value()) << english.error();
  AppSettings expected;
  expected.formula_lang = FormulaLang::En;
  EXPECT_EQ(*english, expected);

  // Keys in any order, unknown keys skipped at every level, missing pec keys
  // defaulted, integers accepted as coordinates.
  auto mixed = parse_settings(R"( {"window": {"maximized": true, "height": 600, "width": 800.5, "y": -20, "x": 3,
                                  "screen": [1, {"a": null}]},
                                  "theme": {"dark": true}, "pec": {"user": "mario", "port": 995, "extra": 1},
                                  "recent": ["/a/b.tvdoc.json", "/c.xlsx"], "formula_lang": "It"}
                                  )");
  ASSERT_TRUE(mixed.has_value()) << mixed.error();
  EXPECT_EQ(mixed->recent, (std::vector<std::string>{"/a/b.tvdoc.json", "/c.xlsx"}));
  EXPECT_EQ(mixed->pec.user, "mario");
  EXPECT_EQ(mixed->pec.port, 995);
  // The pec keys fall back one at a time: the given port and user stay, while host and days take
  // their defaults.
  EXPECT_EQ(mixed->pec.host, PecConfig{}.host);
  EXPECT_EQ(mixed->pec.days, 60u);
  ASSERT_TRUE(mixed->window.has_value());
  EXPECT_EQ(mixed->window->x, 3.0f);
  EXPECT_EQ(mixed->window->y, -20.0f);
  EXPECT_EQ(mixed->window->width, 800.5f);
  EXPECT_EQ(mixed->window->height, 600.0f);
  EXPECT_TRUE(mixed->window->maximized);

  // Nesting far deeper than any file needs, inside an unknown key, neither
  // crashes the reader nor loses the known keys.
  const std::string deep = R"({"formula_lang": "En", "extra": )" + std::string(100000, '[') +
                           std::string(100000, ']') + "}";
  // The text holds 100,000 opening brackets. A reader that called itself once for each of them,
  // even just to skip the value, could run out of stack.
  auto nested = parse_settings(deep);
  ASSERT_TRUE(nested.has_value()) << nested.error();
  EXPECT_EQ(nested->formula_lang, FormulaLang::En);

  // A null window means no saved placement, and an empty pec means all its defaults. A null pec is
  // an error, as the next test shows.
  auto no_window = parse_settings(R"({"window": null, "pec": {}})");
  ASSERT_TRUE(no_window.has_value()) << no_window.error();
  EXPECT_FALSE(no_window->window.has_value());

  // The largest values 16 and 32 unsigned bits can hold. One more in either field, 65536 or
  // 4294967296, is refused in the next test.
  auto limits = parse_settings(R"({"pec": {"port": 65535, "days": 4294967295}})");
  ASSERT_TRUE(limits.has_value()) << limits.error();
  EXPECT_EQ(limits->pec.port, 65535);
  EXPECT_EQ(limits->pec.days, 4294967295u);

  // Beyond float32's range a coordinate becomes an infinity, never undefined.
  auto huge = parse_settings(R"({"window": {"x": 1e300, "y": -3.4028236e38, "width": 3.4028235e38, "height": 480,
                                 "maximized": false}})");
  // The largest float is about 3.4028235e38. The width rounds to it, while y, at -3.4028236e38,
  // lies past the halfway point to the next step and rounds to minus infinity.
  ASSERT_TRUE(huge.has_value()) << huge.error();
  EXPECT_EQ(huge->window->x, kInf);
  EXPECT_EQ(huge->window->y, -kInf);
  EXPECT_EQ(huge->window->width, std::numeric_limits<float>::max());
}

// One bad value fails the whole text: the caller gets an error, never settings with the good parts
// filled in.
TEST(SettingsParse, RefusesTheWholeFile) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // a fragment of the error, when worth checking
  };
  // These four fields are valid, as are the recent files and the language placed beside them
  // below, so the missing maximized is the one reason for the refusal.
  const char* const kWindowFields = R"("x": 1, "y": 2, "width": 800, "height": 600)";
  const std::string lacks_maximized =
      std::string(R"({"recent": ["/a"], "formula_lang": "En", "window": {)") + kWindowFields + "}}";
  // The table holds a pointer into lacks_maximized, which must outlive it. Duplicate keys are
  // refused even where the key itself is unknown and would be skipped, and integer fields go by
  // how the number is written: 993.0 and 1e3 are whole numbers but are still refused.
  const Case cases[] = {
      {"lower-case en", R"({"formula_lang": "en"})", "unknown variant `en`"},
      {"lower-case it", R"({"formula_lang": "it"})", "unknown variant `it`"},
      {"language not a string", R"({"formula_lang": 1})", nullptr},
      {"window lacks maximized", lacks_maximized.c_str(), "missing field `maximized`"},
      {"window lacks height", R"({"window": {"x": 1, "y": 2, "width": 800, "maximized": false}})",
       "missing field `height`"},
      {"window coordinate as text", R"({"window": {"x": "1", "y": 2, "width": 800, "height": 600,
        "maximized": false}})", nullptr},
      {"window coordinate null", R"({"window": {"x": null, "y": 2, "width": 800, "height": 600,
        "maximized": false}})", nullptr},
      {"maximized as a number", R"({"window": {"x": 1, "y": 2, "width": 800, "height": 600, "maximized": 1}})",
       nullptr},
      {"window an array", R"({"window": []})", nullptr},
      {"duplicate top-level key", R"({"recent": [], "recent": []})", "duplicate field `recent`"},
      {"duplicate key in pec", R"({"pec": {"port": 1, "port": 2}})", "duplicate field `port`"},
      {"duplicate key in window", R"({"window": {"x": 1, "x": 1, "y": 2, "width": 800, "height": 600,
        "maximized": false}})", "duplicate field `x`"},
      {"duplicate unknown key", R"({"theme": 1, "theme": 1})", "duplicate field `theme`"},
      {"duplicate key deep in an unknown value", R"({"more": [{"a": {"b": 1, "b": 2}}]})", "duplicate field `b`"},
      {"negative port", R"({"pec": {"port": -1}})", nullptr},
      {"port past 16 bits", R"({"pec": {"port": 65536}})", "65536"},
      {"port with a fraction", R"({"pec": {"port": 993.0}})", nullptr},
      {"port in exponent form", R"({"pec": {"port": 1e3}})", nullptr},
      {"port as text", R"({"pec": {"port": "993"}})", nullptr},
      {"days past 32 bits", R"({"pec": {"days": 4294967296}})", nullptr},
      {"host not a string", R"({"pec": {"host": null}})", nullptr},
      {"pec null", R"({"pec": null})", nullptr},
      {"recent null", R"({"recent": null})", nullptr},
      {"recent not a list", R"({"recent": "/a"})", nullptr},
      {"recent entry not text", R"({"recent": ["/a", 3]})", nullptr},
      {"root an array", R"([])", nullptr},
      {"root null", R"(null)", nullptr},
      {"empty text", "", nullptr},
      {"only white space", " \n\t", nullptr},
      {"text after the value", R"({} x)", nullptr},
      {"two values", R"({}{})", nullptr},
      {"unclosed object", R"({"recent": [])", nullptr},
      {"comment", "{} // note", nullptr},
      {"trailing comma", R"({"recent": [],})", nullptr},
      {"byte-order mark", "\xEF\xBB\xBF{}", nullptr},
      {"lone surrogate escape", R"({"recent": ["\ud800"]})", nullptr},
      {"NaN", R"({"window": {"x": NaN, "y": 2, "width": 800, "height": 600, "maximized": false}})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = parse_settings(c.text);
    ASSERT_FALSE(result.has_value());
    // Cases without a message check only that the text is refused, so the wording of those errors
    // may change freely.
    if (c.message) {
      EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
    }
  }
  // White space after the value is allowed.
  EXPECT_TRUE(parse_settings("{}\n \t\r\n").has_value());
}

// The values differ from the defaults, such as port 143 against 993 and 30 days against 60, so a
// field lost on the way shows up. The path with quotes needs escaping, and 0.1f has no exact
// binary form. The user name is left empty, which is why the expected text below lacks that key.
AppSettings full_settings() {
  AppSettings s;
  s.recent = {"/home/ada/Lettera.tvdoc.json", "/tmp/conti \"2026\".xlsx"};
  s.formula_lang = FormulaLang::En;
  s.pec = {"imap.example.it", 143, "ada@pec.example.it", 30};
  s.window = WindowState{-8.0f, 0.1f, 1280.0f, 900.25f, true};
  s.interface_zoom = 1.25f;
  return s;
}

TEST(SettingsFormat, PrettyTextInFixedOrder) {
  // Whole coordinates keep a decimal part, so -8 is written as -8.0. The float nearest to 0.1 is
  // written as 0.1, not with the extra digits it would show once widened to a double. No line
  // break follows the last brace.
  EXPECT_EQ(format_settings(full_settings()),
            "{\n"
            "  \"recent\": [\n"
            "    \"/home/ada/Lettera.tvdoc.json\",\n"
            "    \"/tmp/conti \\\"2026\\\".xlsx\"\n"
            "  ],\n"
            "  \"formula_lang\": \"En\",\n"
            "  \"pec\": {\n"
            "    \"host\": \"imap.example.it\",\n"
            "    \"port\": 143,\n"
            "    \"user\": \"ada@pec.example.it\",\n"
            "    \"days\": 30\n"
            "  },\n"
            "  \"window\": {\n"
            "    \"x\": -8.0,\n"
            "    \"y\": 0.1,\n"
            "    \"width\": 1280.0,\n"
            "    \"height\": 900.25,\n"
            "    \"maximized\": true\n"
            "  },\n"
            "  \"interface_zoom\": 1.25\n"
            "}");
  // A host set here keeps the expected text independent of the built-in one.
  AppSettings defaults;
  defaults.pec.host = "h";
  // An empty list stays on one line, and a missing window is written as null rather than left out.
  EXPECT_EQ(format_settings(defaults),
            "{\n"
            "  \"recent\": [],\n"
            "  \"formula_lang\": \"It\",\n"
            "  \"pec\": {\n"
            "    \"host\": \"h\",\n"
            "    \"port\": 993,\n"
            "    \"user\": \"\",\n"
            "    \"days\": 60\n"
            "  },\n"
            "  \"window\": null,\n"
            "  \"interface_zoom\": 1.0\n"
            "}");
}

TEST(SettingsFormat, TheInterfaceSizeReadsBackWithinItsRange) {
  // A refused text gives nullopt, so it cannot be mistaken for the default size of 1.0.
  const auto zoom = [](std::string_view text) -> std::optional<float> {
    const auto read = parse_settings(text);
    if (!read) return std::nullopt;
    return read->interface_zoom;
  };
  // A size out of range is not an error and is not moved to the nearest limit: both 2.0 and 0.5
  // give 1.0. Text in place of the number still refuses the whole file, as the check after the
  // table shows.
  expect_results<std::string_view, std::optional<float>>(zoom, {
      {R"({})", 1.0f},
      {R"({"interface_zoom": 1.5})", 1.5f},
      {R"({"interface_zoom": 1.25})", 1.25f},
      {R"({"interface_zoom": 2.0})", 1.0f},
      {R"({"interface_zoom": 0.5})", 1.0f},
  });
  EXPECT_FALSE(parse_settings(R"({"interface_zoom": "big"})").has_value());
}

TEST(SettingsFormat, EverythingWrittenReadsBack) {
  AppSettings s = full_settings();
  // The last entry needs its length of 12 spelled out: built from the literal alone, the string
  // would stop at the nul after four characters.
  s.recent = {"plain", "quote \" and backslash \\", "controls \x01\b\f\n\r\t\x1f end", "città € 😀",
              std::string("nul \0 inside", 12)};
  s.pec.user = "tab\tuser";
  s.user_name = "Mario \"Rossi\" è";
  const auto back = parse_settings(format_settings(s));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, s);
  // The user's name is written only once given: older files stay as they were.
  s.user_name.clear();
  // The key is absent from the text, not written as an empty string, and a missing key reads back
  // as an empty name.
  EXPECT_EQ(format_settings(s).find("user_name"), std::string::npos);
  EXPECT_EQ(parse_settings(format_settings(s))->user_name, "");

  // Every float32 coordinate comes back bit for bit from its shortest text.
  std::mt19937 random(20261216);
  // Drawing the bits rather than the value spreads the samples over all exponents, tiny and huge
  // numbers included. The generator's seed is fixed, so a failure can be repeated.
  std::uniform_int_distribution<std::uint32_t> bits;
  // Picked for their edges: negative zero, the smallest subnormal at 1e-45, both ends of the
  // finite range, and 16777217, which a float cannot hold and stores as 16777216.
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                               16777217.0f, 0.3f, 1e20f, -9999.5f};
  while (values.size() < 4000) {
    const float f = std::bit_cast<float>(bits(random));
    // Infinities and NaN have no JSON number; NoWrittenFileIsRefused covers what the writer does
    // with them.
    if (std::isfinite(f)) values.push_back(f);
  }
  // Each round uses four values as one window, so the 4000 values make 1000 round trips.
  for (std::size_t i = 0; i + 3 < values.size(); i += 4) {
    s.window = WindowState{values[i], values[i + 1], values[i + 2], values[i + 3], false};
    const auto read = parse_settings(format_settings(s));
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_TRUE(read->window.has_value());
    // Compared as bits because 0.0f == -0.0f is true and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->window->x), std::bit_cast<std::uint32_t>(values[i]));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->window->y), std::bit_cast<std::uint32_t>(values[i + 1]));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->window->width), std::bit_cast<std::uint32_t>(values[i + 2]));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->window->height), std::bit_cast<std::uint32_t>(values[i + 3]));
  }
}

// What the writer cannot put in the file as it is must not make the file
// unreadable: the recent files and the language would be lost with it.
TEST(SettingsFormat, NoWrittenFileIsRefused) {
  AppSettings s = full_settings();
  // One infinite width costs the whole window, not just that field, while the recent files and the
  // language come through unchanged.
  s.window = WindowState{0.0f, 0.0f, kInf, 900.0f, false};
  auto back = parse_settings(format_settings(s));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_FALSE(back->window.has_value());
  EXPECT_EQ(back->recent, s.recent);
  EXPECT_EQ(back->formula_lang, FormulaLang::En);

  // NaN takes the same way out as infinity: no window is read back.
  s.window = WindowState{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1000.0f, 900.0f, false};
  back = parse_settings(format_settings(s));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_FALSE(back->window.has_value());

  // Each stray byte becomes U+FFFD, the bytes EF BF BD. The space after \xC3 is kept, because it
  // is not a continuation byte and so is not swallowed with it.
  s.pec.user = "bad \xC3 byte \xFF";
  s.recent = {"/ok", "/not\xE9utf8"};
  back = parse_settings(format_settings(s));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->pec.user, "bad \xEF\xBF\xBD byte \xEF\xBF\xBD");
  EXPECT_EQ(back->recent.size(), 2u);

  // Quotes, backslashes and control characters are escaped as JSON has them.
  s.pec.user = "q\"b\\\b\f\n\r\t\x01\x1F\x7F \xC3\xA8";
  const std::string written = format_settings(s);
  EXPECT_NE(written.find(R"("q\"b\\\b\f\n\r\t\u0001\u001f)" "\x7F \xC3\xA8\""), std::string::npos) << written;
  back = parse_settings(written);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->pec.user, s.pec.user);
}

TEST(RecentFiles, NewestFirstAtMostTenNoDuplicates) {
  AppSettings s;
  // Fills the list exactly to its limit, from /f1 as the oldest to /f10 as the newest.
  for (int i = 1; i <= 10; ++i) add_recent_file(s, "/f" + std::to_string(i));
  ASSERT_EQ(s.recent.size(), 10u);
  EXPECT_EQ(s.recent.front(), "/f10");
  EXPECT_EQ(s.recent.back(), "/f1");

  add_recent_file(s, "/f11");  // the eleventh drops the oldest
  ASSERT_EQ(s.recent.size(), 10u);
  EXPECT_EQ(s.recent.front(), "/f11");
  EXPECT_EQ(s.recent.back(), "/f2");

  add_recent_file(s, "/f9");  // third in the list: moved to the front, not repeated
  // The old entry is removed before the new one goes to the front, so the length stays at ten and
  // /f2 is not pushed out.
  EXPECT_EQ(s.recent, (std::vector<std::string>{"/f9", "/f11", "/f10", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3",
                                                "/f2"}));
  add_recent_file(s, "/F9");  // exact comparison
  EXPECT_EQ(s.recent.front(), "/F9");
  EXPECT_EQ(s.recent[1], "/f9");

  // The path is dropped, not repaired: with its last byte replaced it would no longer name the
  // same file.
  const auto before = s.recent;
  add_recent_file(s, "/bad\xFF");  // could not be written to the file
  EXPECT_EQ(s.recent, before);
}

// Two outcomes are kept apart: a first file that cannot be read leads on to the older folder,
// while one that is read but does not parse gives the defaults.
TEST_F(SettingsFiles, OlderFolderIsReadOnlyWhenTheFirstCannotBeRead) {
  const fs::path config = use_xdg();
  const fs::path tavix = config / "Tavix" / "impostazioni.json";
  const fs::path older = config / "Tessmoor" / "impostazioni.json";
  const std::string older_text = R"({"recent": ["/old.xlsx"], "formula_lang": "En"})";
  // Its values differ from the defaults, so a load shows at once which of the two sources it used.
  write_bytes(older, older_text);

  // Only the older file: its values.
  AppSettings s = load_settings();
  EXPECT_EQ(s.recent, std::vector<std::string>{"/old.xlsx"});
  EXPECT_EQ(s.formula_lang, FormulaLang::En);

  // The first change creates the product's file and leaves the older one.
  remember_recent_file(s, "/new.tvdoc.json");
  ASSERT_TRUE(fs::exists(tavix));
  EXPECT_EQ(read_bytes(older), older_text);
  // /old.xlsx was loaded from the older file and is written along with the new entry, so the first
  // save carries the earlier values over.
  EXPECT_EQ(load_settings().recent, (std::vector<std::string>{"/new.tvdoc.json", "/old.xlsx"}));

  // A product file that is read but damaged gives the defaults, not the
  // older file's values, and stays on disk as it was.
  const std::string damaged = R"({"formula_lang": "En", "recent": [)";
  write_bytes(tavix, damaged);
  EXPECT_EQ(load_settings(), AppSettings{});
  EXPECT_EQ(read_bytes(tavix), damaged);

  // One that cannot be read as UTF-8 text counts as unreadable.
  write_bytes(tavix, "{\"recent\": [\"/caf\xE9\"]}");
  EXPECT_EQ(load_settings().recent, std::vector<std::string>{"/old.xlsx"});

  // So does a folder in the file's place.
  fs::remove(tavix);
  // The path exists but has no text to read, so existence alone is not enough to stop the search.
  fs::create_directory(tavix);
  EXPECT_EQ(load_settings().recent, std::vector<std::string>{"/old.xlsx"});
}

TEST_F(SettingsFiles, SavedFileIsTheFormattedTextAndReadsBack) {
  // Both bases are set, and APPDATA has to win for the save as well as the load. The config folder
  // must not even be created.
  setenv("APPDATA", (root_ / "appdata").c_str(), 1);
  use_xdg();
  const AppSettings s = full_settings();
  save_settings(s);
  const fs::path file = root_ / "appdata" / "Tavix" / "impostazioni.json";
  // The file holds exactly the formatted text, with no line break or other byte added.
  EXPECT_EQ(read_bytes(file), format_settings(s));
  EXPECT_EQ(load_settings(), s);
  EXPECT_FALSE(fs::exists(root_ / "config"));
  // Nothing but the file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// Issue 69: exported files were written 0600. A file the user exports
// follows the umask, a replaced one keeps its permissions, and only the
// settings stay private.
TEST_F(SettingsFiles, UserFilesFollowTheUmaskAndSettingsStayPrivate) {
  // The mask is shared by the whole process, so the last line puts it back. 027 takes write from
  // the group and all rights from others: 0666 without those bits is 0640, the mode expected for a
  // new export.
  const mode_t old_mask = ::umask(027);
  EXPECT_EQ(current_umask(), mode_t{027});
  // A file that cannot be examined gives 07777, which matches none of the modes expected below, so
  // a missing file fails the check.
  auto mode_of = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t{07777};
  };
  const fs::path exported = root_ / "export.pdf";
  ASSERT_TRUE(write_file_replacing(exported, "uno"));
  EXPECT_EQ(mode_of(exported), mode_t{0640});
  // chmod ignores the umask, and 0604 is a mode a new file would not get under it. Finding it
  // again after the second write shows that the mode came from the replaced file.
  ASSERT_EQ(::chmod(exported.c_str(), 0604), 0);
  ASSERT_TRUE(write_file_replacing(exported, "due"));
  EXPECT_EQ(mode_of(exported), mode_t{0604}) << "a replaced file keeps its permissions";
  EXPECT_EQ(read_bytes(exported), "due");
  const fs::path settings = root_ / "impostazioni.json";
  // Under this mask an ordinary new file would be 0640, so 0600 here comes from the Private
  // argument.
  ASSERT_TRUE(write_file_replacing(settings, "{}", FileAccess::Private));
  EXPECT_EQ(mode_of(settings), mode_t{0600});
  ::umask(old_mask);
}

TEST_F(SettingsFiles, WithoutABaseFolderNothingIsReadOrWritten) {
  // SetUp left the three variables unset, so there is no settings path and loading gives the
  // defaults.
  EXPECT_EQ(load_settings(), AppSettings{});
  AppSettings s;
  remember_recent_file(s, "/a");  // must not write anywhere or fail
  // The list in memory is updated even though nothing can be stored.
  EXPECT_EQ(s.recent, std::vector<std::string>{"/a"});
}

TEST_F(SettingsFiles, UnwritableLocationIsIgnored) {
  // The base is a file, so the folders cannot be created.
  write_bytes(root_ / "plain", "x");
  // A plain file cannot contain the Tavix folder, whoever runs the test, root included. The path
  // is absolute, so settings_path still returns it and the failure comes only when writing.
  setenv("APPDATA", (root_ / "plain").c_str(), 1);
  AppSettings s = full_settings();
  // save_settings keeps the failure to itself, while write_settings_file reports it to its caller;
  // both are tried on the same location.
  save_settings(s);
  EXPECT_FALSE(write_settings_file(*settings_path("Tavix"), s).has_value());
  EXPECT_EQ(read_bytes(root_ / "plain"), "x");
  EXPECT_EQ(load_settings(), AppSettings{});
}

// A save that fails while writing leaves the old file whole and no temporary
// file behind. The write is made to fail with the file size limit, which
// holds for root too.
TEST_F(SettingsFiles, FailedWriteLeavesTheOldFile) {
  const fs::path config = use_xdg();
  const fs::path file = config / "Tavix" / "impostazioni.json";
  AppSettings old_settings;
  old_settings.recent = {"/kept.tvdoc.json"};
  save_settings(old_settings);
  const std::string old_text = read_bytes(file);
  ASSERT_FALSE(old_text.empty());

  AppSettings bigger = full_settings();
  // Ten paths of 4000 characters make the new text over 40,000 bytes, well beyond the old one, so
  // a limit equal to the old size still stops the write.
  bigger.recent.assign(10, std::string(4000, 'p'));
  const std::string new_text = format_settings(bigger);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The limits stop the write at different points: before the first byte, after one, after as many
  // as the old file has, and with a single byte left to go.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{old_text.size()}, rlim_t{new_text.size() - 1}}) {
    SCOPED_TRACE(limit);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the signal lets
    // the write fail with an error that the code under test can handle.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so a process without
    // privileges can raise the soft one again.
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = write_settings_file(file, bigger);
    save_settings(bigger);
    // The limit covers every file the process writes, including test output sent to a file, so it
    // is lifted before the checks that may print.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(read_bytes(file), old_text);
    // The one entry is the settings file itself; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  }
  // With the limit lifted the same save goes through.
  ASSERT_TRUE(write_settings_file(file, bigger).has_value());
  EXPECT_EQ(read_bytes(file), new_text);
}

// The window options read the placement from the settings file.
TEST_F(SettingsFiles, SavedPlacementReachesTheWindowOptions) {
  use_xdg();
  struct Case {
    const char* what;
    WindowState saved;
    bool used;
  };
  // The narrowest width accepted here is 720; 719 is refused. Windows places minimised windows at
  // -32000, where a restored window could not be seen.
  const Case cases[] = {
      {"usable", {40, 30, 1000, 700, false}, true},
      {"parked at x = -32000", {-32000, 30, 1000, 700, false}, false},
      {"width 719", {40, 30, 719, 700, false}, false},
      {"width 720", {40, 30, 720, 700, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppSettings s;
    s.window = c.saved;
    save_settings(s);
    // The placement goes through the saved file rather than straight from the case, so writing,
    // reading and checking are tested together.
    const NativeOptions options = build_native_options(Renderer::OpenGl, load_settings().window);
    EXPECT_EQ(options.position.has_value(), c.used);
    // A refused placement is dropped as a whole: for the width of 719 the height of 700 is not
    // kept either, and the window opens at 1280 by 900 with no position.
    EXPECT_EQ(options.inner_size.width, c.used ? c.saved.width : 1280.0f);
    EXPECT_EQ(options.inner_size.height, c.used ? c.saved.height : 900.0f);
  }
}

}  // namespace
}  // namespace tavix
