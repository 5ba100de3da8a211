#include <gtest/gtest.h>

#include "word/ui/detail/clipboard.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;

TEST(PictureFileList, Rules) {
  struct Case {
    std::string text;
    bool list;
  };
  std::string twenty, twenty_one;
  for (int i = 0; i < 20; ++i) twenty += "/p/" + std::to_string(i) + ".png\n# note\n\n";
  twenty_one = twenty + "/p/x.png";
  const Case cases[] = {
      {"file:///home/user/a.PNG", true}, {"/home/user/a.png", true}, {"home/user/a.png", false},
      {"file://a.png", true},           {"FILE:///x.png", false},    {"/tmp/photo.jpeg\r\n/tmp/d.emf", true},
      {"/tmp/scan.tiff", false},        {"/tmp/picture", false},     {"# only\n# comments", false},
      {twenty, true},                   {twenty_one, false},         {"/a.png\nrelative.png", false},
      {"/tmp/.png", false},             {std::string(65537, ' ') + "/a.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(is_picture_file_list(c.text), c.list);
  }
}

TEST(MirrorBracket, Pairs) {
  EXPECT_EQ(mirror_bracket(U'('), U')');
  EXPECT_EQ(mirror_bracket(U']'), U'[');
  EXPECT_EQ(mirror_bracket(0xAB), char32_t(0xBB));
  EXPECT_EQ(mirror_bracket(0x203A), char32_t(0x2039));
  EXPECT_EQ(mirror_bracket(U'a'), U'a');
}

TEST_F(EditorFixture, PasteFillsTheArgumentsFromTheClipboard) {
  clipboard.data = {"testo", std::string("<b>html</b>"), std::string("{\\rtf1 x}")};
  JsonValue args = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", args));
  EXPECT_EQ(args, (JsonValue{{"text", "testo"}, {"html", "<b>html</b>"}, {"rtf", "{\\rtf1 x}"}}));

  JsonValue given = {{"text", "mio"}};
  int reads = clipboard.reads;
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", given));
  EXPECT_EQ(given["text"], "mio");
  EXPECT_TRUE(given.contains("html"));  // still added
  EXPECT_GT(clipboard.reads, reads);

  JsonValue text_only = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.pasteText", text_only));
  EXPECT_EQ(text_only, (JsonValue{{"text", "testo"}}));

  JsonValue picture = {{"picture", "AAAA"}};
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.pasteSpecial", picture));
  EXPECT_FALSE(picture.contains("html"));
  EXPECT_FALSE(picture.contains("rtf"));

  JsonValue other = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.copy", other));
  EXPECT_TRUE(other.empty());
}

TEST_F(EditorFixture, RichPasteLimitIsSixteenMebibytes) {
  clipboard.data.text = "t";
  clipboard.data.html = std::string(kMaxRichPasteBytes, 'a');
  clipboard.data.rtf = std::string(kMaxRichPasteBytes + 1, 'a');
  JsonValue args = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", args));
  EXPECT_TRUE(args.contains("html"));
  EXPECT_FALSE(args.contains("rtf"));
  clipboard.data.html = "   \n";
  JsonValue blank = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", blank));
  EXPECT_FALSE(blank.contains("html"));
}

TEST_F(EditorFixture, PasteOfAnEmptyClipboardSaysSo) {
  auto failed = editor->run_command("edit.paste", JsonValue::object());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the clipboard is empty");
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "the clipboard is empty");
}

TEST_F(EditorFixture, PasteThroughTheEntryUsesTheClipboardText) {
  clipboard.data.text = "incollato";
  ASSERT_TRUE(editor->run_command("edit.paste", JsonValue::object()));
  EXPECT_EQ(body(), "incollato");
}

TEST_F(EditorFixture, CopyPlacesTextAndHtml) {
  place_copy_on_clipboard(*editor, JsonValue{{"text", "a"}, {"html", "<p>a</p>"}});
  ASSERT_EQ(clipboard.written.size(), 1u);
  EXPECT_EQ(clipboard.written[0].text, "a");
  EXPECT_EQ(clipboard.written[0].html, "<p>a</p>");
  place_copy_on_clipboard(*editor, JsonValue{{"html", "<p>b</p>"}});
  EXPECT_EQ(clipboard.written.back().text, "");  // the older text no longer lingers
  place_copy_on_clipboard(*editor, JsonValue::object());
  EXPECT_EQ(clipboard.written.size(), 2u);
}

}  // namespace
}  // namespace tavix::word::ui
