/*
 * Runs the file commands for properties, author name, document summary and PNG export, and checks
 * what each leaves behind. A test builds a small document from plain text, sends a command with
 * JSON arguments, and compares the reply or the error text with the document, the session or the
 * bytes on disk. Some tests write through `state()` first, to plant values that the command then
 * has to keep, replace or remove. The refusal cases also check that nothing changed. The PNG tests
 * write to the temp folder under names that carry the process id.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "word/engine/detail/file_commands.h"
#include "word/engine/detail/properties.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/flow_model.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

TEST(FileProperties, CoreTexts) {
  ObjectDoc d("ab");
  d.s.state().document.core.title = "Old";
  // Neither null nor a number is an error here: the command succeeds and skips the member. That
  // differs from `custom` below, where a wrong type refuses the whole call.
  d.ok("file.properties", R"({"title": null, "subject": 5})");
  EXPECT_EQ(d.s.document().core.title, "Old") << "a value of another type leaves the property alone";
  // An empty string does clear a property, unlike null. Two argument names differ from the members
  // they set: `author` goes to `creator` and `comments` to `description`.
  const JsonValue r = d.ok("file.properties",
                           R"({"title": "", "subject": "S", "author": "A", "keywords": "K", "comments": "C", "category": "G"})");
  const CoreProps& c = d.s.document().core;
  EXPECT_EQ(c.title, "");
  EXPECT_EQ(c.subject, "S");
  EXPECT_EQ(c.creator, "A");
  EXPECT_EQ(c.keywords, "K");
  EXPECT_EQ(c.description, "C");
  EXPECT_EQ(c.category, "G");
  // Sorted before the comparison, so the order of the reply's members doesn't matter. The list is
  // the ten core keys plus `custom`.
  std::vector<std::string> keys;
  for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"category", "created", "creator", "custom", "description", "keywords",
                                            "lastModifiedBy", "modified", "revision", "subject", "title"}));
  EXPECT_EQ(r["creator"], "A");
  EXPECT_EQ(d.s.undo().back()->label, "Properties");
}

// Every core property comes out under its key, the revision as a number.
TEST(FileProperties, CoreValueHoldsEveryMember) {
  Document doc;
  // Filled by position, so the order of the members in `CoreProps` matters here. Each text is
  // different, which makes two swapped members show up in the comparison.
  doc.core = CoreProps{"T", "S", "C", "K", "D", "G", "L", "2024-01-02T03:04:05Z", "2024-02-03T04:05:06Z", 7};
  EXPECT_EQ(file_cmd::core_properties_value(doc), test::J(R"({"title": "T", "subject": "S", "creator": "C",
      "keywords": "K", "description": "D", "category": "G", "lastModifiedBy": "L",
      "created": "2024-01-02T03:04:05Z", "modified": "2024-02-03T04:05:06Z", "revision": 7})"));
  // A document with nothing set gives empty strings and revision 0, not null or absent keys.
  EXPECT_EQ(file_cmd::core_properties_value(Document{}), test::J(R"({"title": "", "subject": "", "creator": "",
      "keywords": "", "description": "", "category": "", "lastModifiedBy": "", "created": "", "modified": "",
      "revision": 0})"));
}

TEST(FileProperties, CustomProperties) {
  ObjectDoc d("ab");
  // Planted with another case and a number type, so the update has to find the name regardless of
  // case and also change the type: "Client": "Acme" turns {CLIENT, i4, 7} into {CLIENT, lpwstr,
  // Acme}.
  d.s.state().document.custom_props.push_back(CustomProp{"CLIENT", "i4", "7"});
  d.s.state().document.custom_props.push_back(CustomProp{"Gone", "lpwstr", "x"});
  const JsonValue r = d.ok("file.properties", R"({"custom": {"Client": "Acme", "gone": null, "New": "n", "absent": null}})");
  // Two at the start, "gone" removes one and "New" adds one. Null for the unknown name "absent" is
  // accepted and adds nothing.
  ASSERT_EQ(d.s.document().custom_props.size(), 2u);
  EXPECT_EQ(d.s.document().custom_props[0], (CustomProp{"CLIENT", "lpwstr", "Acme"})) << "the existing name's case stays";
  EXPECT_EQ(d.s.document().custom_props[1], (CustomProp{"New", "lpwstr", "n"}));
  EXPECT_EQ(r["custom"].size(), 2u);
  const std::vector<CustomProp> before = d.s.document().custom_props;
  // An empty object is valid, unlike null or an array: it changes nothing and the reply still
  // lists the custom properties.
  EXPECT_TRUE(d.ok("file.properties", R"({"custom": {}})").contains("custom"));
  EXPECT_EQ(d.s.document().custom_props, before);
}

TEST(FileProperties, CustomRefusalsChangeNothing) {
  // One byte over the limit, the smallest value that has to be refused.
  const std::string long_value(kMaxCustomPropertyValueBytes + 1, 'v');
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {R"({"custom": null})", "bad parameters: `custom` must be an object of name → string or null"},
      {R"({"custom": [1]})", "bad parameters: `custom` must be an object of name → string or null"},
      {R"({"custom": {"   ": "x"}})", "bad parameters: custom property names are 1–255 characters"},
      {R"({"custom": {")" + std::string(256, 'n') + R"(": "x"}})",
       "bad parameters: custom property names are 1–255 characters"},
      {R"({"custom": {"Num": 5}})", "bad parameters: custom property `Num` must be a string (≤ 1048576 bytes) or null"},
      {R"({"custom": {"Big": ")" + long_value + R"("}})",
       "bad parameters: custom property `Big` must be a string (≤ 1048576 bytes) or null"},
      // Entries before the failing one are rolled back with it.
      {R"({"title": "T", "custom": {"A": "ok", "B": 1}})",
       "bad parameters: custom property `B` must be a string (≤ 1048576 bytes) or null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.substr(0, 60));
    // A new document for each row, so the checks for an empty list and an empty title can't be
    // affected by an earlier row.
    ObjectDoc d("ab");
    EXPECT_EQ(d.fails("file.properties", c.args), c.message);
    EXPECT_TRUE(d.s.document().custom_props.empty());
    EXPECT_EQ(d.s.document().core.title, "");
  }
  // The other side of the 256-character row above: the longest name that is still accepted.
  ObjectDoc d("ab");
  d.ok("file.properties", R"({"custom": {")" + std::string(255, 'n') + R"(": "x"}})");
  EXPECT_EQ(d.s.document().custom_props.size(), 1u) << "255 characters are allowed";
}

TEST(FileSetAuthor, CleansTheName) {
  struct Case {
    std::string args;
    std::string stored;  // empty: refused with `message`
    std::string message;
  };
  // Control characters are dropped, not turned into spaces, so "Ada\nLovelace" joins up. U+0085 is
  // a control character outside ASCII, and the space after it goes too. A name with nothing left
  // after the cleaning is refused as blank, with a different message from a missing name or one
  // that isn't a string.
  const Case cases[] = {
      {R"({"name": "  Ada Lovelace  "})", "Ada Lovelace", ""},
      {R"({"name": "Ada\nLovelace"})", "AdaLovelace", ""},
      {R"({"name": "Ada\u0085 "})", "Ada", ""},
      {R"({"name": " \t \t "})", "", "bad parameters: `name` must not be blank"},
      {R"({"name": "\u0001\u0002"})", "", "bad parameters: `name` must not be blank"},
      {R"({"name": 5})", "", "bad parameters: `name` (string) is required"},
      {"{}", "", "bad parameters: `name` (string) is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ObjectDoc d("ab");
    const std::string before = d.s.user_name();
    const std::uint64_t undo = d.s.undo_depth();
    if (c.stored.empty()) {
      EXPECT_EQ(d.fails("file.setAuthor", c.args), c.message);
      EXPECT_EQ(d.s.user_name(), before);
      continue;
    }
    const JsonValue r = d.ok("file.setAuthor", c.args);
    EXPECT_EQ(d.s.user_name(), c.stored);
    EXPECT_EQ(r["name"], c.stored);
    EXPECT_TRUE(r.contains("focus"));
    // The name belongs to the session and not to the document, so setting it must not mark the
    // file as changed or add an undo step.
    EXPECT_FALSE(d.s.modified());
    EXPECT_EQ(d.s.undo_depth(), undo);
  }
}

TEST(FileSetAuthor, KeepsAtMost255Characters) {
  std::string name;
  // "è" takes two bytes in UTF-8, so a limit counted in bytes would give a different result: 300
  // characters are cut to 255, which is 510 bytes.
  for (int i = 0; i < 300; ++i) name += "è";
  EXPECT_EQ(clean_user_name(name), std::string(name.data(), 255 * 2));
  // A cut that ends in a space loses the space.
  EXPECT_EQ(clean_user_name(std::string(254, 'a') + "  b"), std::string(254, 'a'));
}

TEST(FileInfo, SummarisesTheDocument) {
  // The form feed starts a new page inside the same paragraph, hence two pages but one paragraph,
  // and it still separates "two" from "three" as words.
  ObjectDoc d("one two\fthree");
  const JsonValue r = d.ok("file.info");
  EXPECT_TRUE(r["path"].is_null());
  EXPECT_EQ(r["dirty"], false);
  EXPECT_EQ(r["pages"], 2);
  EXPECT_EQ(r["words"], 3);
  EXPECT_EQ(r["paragraphs"], 1);
  EXPECT_EQ(r["sections"], 1);
  EXPECT_EQ(r["comments"], 0);
  EXPECT_EQ(r["encrypted"], false);
  EXPECT_EQ(r["trackChanges"], false);
  EXPECT_TRUE(r["layoutMs"].is_number_float());
  // The ten core keys only; custom properties aren't among them.
  EXPECT_EQ(r["properties"].size(), 10u);
}

std::string export_temp_path(std::string_view name) {
  return (std::filesystem::temp_directory_path() / ("tavix-png-" + std::to_string(::getpid()) + "-" + std::string(name)))
      .string();
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileExportPng, PagesAndScales) {
  ObjectDoc d("first page\fsecond page\fthird");
  const std::string path = export_temp_path("page.png");
  // `page` is pasted in as raw JSON, so a caller can pass a number or a quoted string. Every call
  // overwrites the same file, so the bytes are read back before the next export.
  auto page_png = [&](std::string page) {
    const JsonValue r = d.ok("file.exportPng", R"({"path": ")" + path + R"(", "scale": 0.5, "page": )" + page + "}");
    return read_all(path);
  };
  const std::string one = page_png("1"), two = page_png("2");
  EXPECT_NE(one, two);
  // Pages below 1 count as page 1 and a fraction is cut off, so 2.9 is page 2.
  EXPECT_EQ(page_png("0"), one);
  EXPECT_EQ(page_png("-3"), one);
  EXPECT_EQ(page_png("2.9"), two);
  EXPECT_EQ(page_png("\"2\""), one) << "a page that is no number is page 1";

  struct Case {
    std::string scale;
    std::uint32_t width;
  };
  // The page is 612 points wide: 0.5 gives 306 pixels. Scale 0 is raised to 0.1, about 61 pixels,
  // and a scale that is no number falls back to 2, which gives 1224.
  for (const Case& c : {Case{"0", 61}, Case{"0.5", 306}, Case{"\"big\"", 1224}}) {
    SCOPED_TRACE(c.scale);
    const JsonValue r = d.ok("file.exportPng", R"({"path": ")" + path + R"(", "scale": )" + c.scale + "}");
    EXPECT_NEAR(r["width"].get<double>(), c.width, 1.0);
    EXPECT_EQ(r["path"], path);
    const std::string bytes = read_all(path);
    EXPECT_EQ(r["bytes"], bytes.size());
    const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    // The size is read from the picture itself, so the reply can't report a width or height that
    // the file doesn't have.
    const auto size = formats::picture_pixel_size(raw);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, r["width"].get<std::uint32_t>());
    EXPECT_EQ(size->second, r["height"].get<std::uint32_t>());
  }
  std::filesystem::remove(path);
}

TEST(FileExportPng, RefusalsAndTheDialog) {
  ObjectDoc d("a\fb\fc");
  // Without a path nothing is exported: the command succeeds and asks the interface to open its
  // export dialog.
  const JsonValue r = d.ok("file.exportPng");
  EXPECT_EQ(r, JsonValue({{"exported", false}}));
  EXPECT_EQ(d.s.ui_requests().back(), JsonValue({{"open", "exportPng"}}));
  const std::string path = export_temp_path("none.png");
  // A page past the end is refused, while one below 1 is moved to page 1. The refusal comes before
  // any file is created.
  EXPECT_EQ(d.fails("file.exportPng", R"({"path": ")" + path + R"(", "page": 4})"), "bad parameters: no page 4");
  EXPECT_FALSE(std::filesystem::exists(path));
  const std::string unwritable = d.fails("file.exportPng", R"({"path": "/no/such/folder/p.png", "scale": 0.1})");
  EXPECT_NE(unwritable, "(succeeded)");
  EXPECT_NE(unwritable.find("/no/such/folder/p.png"), std::string::npos) << unwritable;
}

}  // namespace
}  // namespace tavix::word
