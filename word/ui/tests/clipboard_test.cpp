/*
 * Exercises the way between the system clipboard and the document in both directions. The first
 * tests take the pure rules: which text is a list of picture files, which paths are pictures, and
 * when raw pixels can become a PNG. The rest run on an editor with a fake clipboard, whose data is
 * what a paste reads and whose written list collects what a copy places. A paste fills its
 * command's arguments from the clipboard, then the command runs, and a refusal comes back as an
 * error and also stands in the status line.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/crypto/crypto.h"
#include "word/engine/picture_png.h"
#include "word/proof/log.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/tests/fakes.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;

TEST(PictureFileList, Rules) {
  // Comment lines and blank lines don't count towards the limit: this text has 20 paths in 60
  // lines and is accepted, while one more path makes it 21 and turns the whole list down.
  std::string twenty, twenty_one;
  for (int i = 0; i < 20; ++i) twenty += "/p/" + std::to_string(i) + ".png\n# note\n\n";
  twenty_one = twenty + "/p/x.png";
  // One bad line rejects the list, whether it is relative or not a picture, so a text is taken
  // either as files or as plain text and never in part. A list with nothing but comments is no
  // list. Line ends may be CR LF.
  expect_results<std::string, bool>(is_picture_file_list, {
      {"file:///home/user/a.PNG", true}, {"/home/user/a.png", true}, {"home/user/a.png", false},
      {"file://a.png", true},           {"FILE:///x.png", false},    {"/tmp/photo.jpeg\r\n/tmp/d.emf", true},
      {"/tmp/scan.tiff", false},        {"/tmp/picture", false},     {"# only\n# comments", false},
      {twenty, true},                   {twenty_one, false},         {"/a.png\nrelative.png", false},
      {"/tmp/.png", false},             {std::string(65537, ' ') + "/a.png", false},
  });
}

TEST(PicturePath, Extensions) {
  // The ending is what follows the last dot of the last path component, in either case, and a name
  // must stand before it. So /x/.hidden.png passes, while /x/.png and /x.png/y don't. Unlike the
  // list above, a relative name is enough here.
  expect_results<std::string_view, bool>(is_picture_path, {
      {"/a/b.png", true},     {"photo.JPG", true},    {"/x/y.jpeg", true},  {"c.Gif", true},
      {"d.bmp", true},        {"e.WEBP", true},       {"f.wmf", true},      {"g.emf", true},
      {"/a.tar.png", true},   {"/x/.hidden.png", true}, {"/x/y.jpe", false}, {"/x/y.tif", false},
      {"/x/y.png.", false},   {"/x/.png", false},     {".png", false},      {"/x/png", false},
      {"/x.png/y", false},    {"/x/y.pngg", false},   {"", false},          {"/x/y.p\xC3\xA9g", false},
  });
}

TEST(ClipboardPicturePng, LimitsAndDamage) {
  struct Case {
    std::uint64_t width, height;
    std::size_t bytes;
    std::string error;
  };
  const std::string damaged = "the clipboard picture is damaged (its size doesn't match its pixels)";
  // The checks run in the order empty, too large, damaged. 10000 x 5001 is 50,010,000 pixels and
  // counts as too large though it brings no bytes at all. 2^40 x 2^40 doesn't fit in 64 bits, and
  // a wrapped product must not let it through. At 2 x 2 the pixels need exactly 16 bytes, so 15
  // and 17 both fail.
  const Case cases[] = {
      {0, 5, 0, "the clipboard picture is empty"},
      {5, 0, 0, "the clipboard picture is empty"},
      {16001, 1, 64004, "the clipboard picture is too large to paste (16001 \u00d7 1 pixels)"},
      {1, 16001, 64004, "the clipboard picture is too large to paste (1 \u00d7 16001 pixels)"},
      {10000, 5001, 0, "the clipboard picture is too large to paste (10000 \u00d7 5001 pixels)"},
      {std::uint64_t(1) << 40, std::uint64_t(1) << 40, 0,
       "the clipboard picture is too large to paste (1099511627776 \u00d7 1099511627776 pixels)"},
      // Exactly 50,000,000 pixels passes the limits: only the bytes are wrong.
      {16000, 3125, 16, damaged},
      {2, 2, 15, damaged},
      {2, 2, 17, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<std::uint8_t> pixels(c.bytes, 0x7F);
    const auto png = clipboard_picture_png(c.width, c.height, pixels);
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error(), c.error);
  }
  std::vector<std::uint8_t> pixels(3 * 2 * 4, 0);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 10);
  const auto png = clipboard_picture_png(3, 2, pixels);
  ASSERT_TRUE(png) << png.error();
  // A PNG begins with an 8 byte signature and a 25 byte header chunk, 33 in all, so the bytes read
  // below are sure to exist.
  ASSERT_GT(png->size(), 33u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  // Width and height are big-endian numbers at bytes 16 to 19 and 20 to 23, so small values show
  // in the last byte of each. Byte 25 is the colour type.
  EXPECT_EQ((*png)[19], 3);  // width and height in the header
  EXPECT_EQ((*png)[23], 2);
  EXPECT_EQ((*png)[25], 6);  // RGBA
}

TEST_F(EditorFixture, PictureFilesOverTwoHundredMegabytesStopThePaste) {
  make("ab");
  // The process id keeps test programs that run at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavix-paste-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<std::uint8_t> pixels(4 * 4 * 4, 0xC0);
  const auto png = clipboard_picture_png(4, 4, pixels);
  ASSERT_TRUE(png);
  const std::string small = (dir / "small.png").string(), big = (dir / "big.PNG").string();
  {
    // The inner block closes the stream, so the bytes are on disk before the paste opens the file.
    std::ofstream out(small, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
  }
  { std::ofstream out(big, std::ios::binary); }
  std::filesystem::resize_file(big, kMaxPastedPictureBytes + 1);  // sparse
  const std::size_t media = editor->session->document().media.size();
  // The list mixes a file URL with plain paths, and the oversized file stands second, so one
  // picture has already gone in when the paste stops.
  const auto answer = paste_picture_files(*editor, "file://" + small + "\n" + big + "\n" + small);
  // The answer has two layers. The outer one says whether the text was a list of picture files at
  // all, the inner one whether pasting them worked.
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->error(), big + " is larger than 200 MB");
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, big + " is larger than 200 MB");
  EXPECT_EQ(editor->session->document().media.size(), media + 1);  // the picture before it stays
  // Text that names no picture files is left to the text paste.
  EXPECT_FALSE(paste_picture_files(*editor, "/tmp/notes.txt"));
  std::filesystem::remove_all(dir);
}

TEST(MirrorBracket, Pairs) {
  // Brackets map both ways, opening to closing and back, for ASCII as well as for single and
  // double angle quotes. Any other character comes back as it is.
  EXPECT_EQ(mirror_bracket(U'('), U')');
  EXPECT_EQ(mirror_bracket(U']'), U'[');
  EXPECT_EQ(mirror_bracket(0xAB), char32_t(0xBB));
  EXPECT_EQ(mirror_bracket(0x203A), char32_t(0x2039));
  EXPECT_EQ(mirror_bracket(U'a'), U'a');
}

TEST_F(EditorFixture, PasteFillsTheArgumentsFromTheClipboard) {
  clipboard.data = {"testo", std::string("<b>html</b>"), std::string("{\\rtf1 x}")};
  JsonValue args = JsonValue::object();
  // A false result is the good one here: there is nothing to report, and the arguments have been
  // filled in place.
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", args));
  EXPECT_EQ(args, (JsonValue{{"text", "testo"}, {"html", "<b>html</b>"}, {"rtf", "{\\rtf1 x}"}}));

  // Text the caller already gave wins over the clipboard's, but the other forms are still fetched,
  // which the count of reads confirms.
  JsonValue given = {{"text", "mio"}};
  int reads = clipboard.reads;
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", given));
  EXPECT_EQ(given["text"], "mio");
  EXPECT_TRUE(given.contains("html"));  // still added
  EXPECT_GT(clipboard.reads, reads);

  JsonValue text_only = JsonValue::object();
  // Pasting as text takes the text alone, so no formatted form can reach the command.
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.pasteText", text_only));
  EXPECT_EQ(text_only, (JsonValue{{"text", "testo"}}));

  // A picture given by the caller keeps the clipboard's HTML and RTF out, so they can't compete
  // with the picture that was asked for.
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
  // The limit is inclusive: exactly kMaxRichPasteBytes goes through, and one byte more drops that
  // form. The size is judged for each form by itself, and the paste goes on with what is left.
  clipboard.data.html = std::string(kMaxRichPasteBytes, 'a');
  clipboard.data.rtf = std::string(kMaxRichPasteBytes + 1, 'a');
  JsonValue args = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", args));
  EXPECT_TRUE(args.contains("html"));
  EXPECT_FALSE(args.contains("rtf"));
  // HTML made only of white space counts as absent, so it can't stand in the way of the text.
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
  // A copy without text still writes an entry, with the text set to empty. Leaving it untouched
  // would let the next paste bring back the earlier "a".
  place_copy_on_clipboard(*editor, JsonValue{{"html", "<p>b</p>"}});
  EXPECT_EQ(clipboard.written.back().text, "");  // the older text no longer lingers
  // A result with neither form writes nothing, so the clipboard keeps its content and the count
  // stays at 2.
  place_copy_on_clipboard(*editor, JsonValue::object());
  EXPECT_EQ(clipboard.written.size(), 2u);
}

// What a failed paste says about a clipboard that held something else.
TEST_F(EditorFixture, AFailedPasteSaysWhatTheClipboardHolds) {
  struct Case {
    std::vector<std::string> formats, too_large;
    std::string failure, message;
  };
  // Names that only serve the clipboard protocol are left out, and a list of nothing else counts
  // as empty. A repeated name is shown once. At most six names are given: of eight, a to f are
  // listed and the rest become "2 more". A form known to be too large is named with its limit.
  const Case cases[] = {
      {{"TARGETS", "TIMESTAMP", "chromium/x-web-custom-data", "application/x-qt-image"}, {}, "",
       "the clipboard is empty"},
      {{"TARGETS", "application/x-thing", "video/mp4", "video/mp4"}, {}, "",
       "nothing on the clipboard can be pasted here (it holds application/x-thing, video/mp4)"},
      {{"a", "b", "c", "d", "e", "f", "g", "h"}, {}, "",
       "nothing on the clipboard can be pasted here (it holds a, b, c, d, e, f and 2 more)"},
      {{"image/png"}, {"picture"}, "", "`picture` is larger than 96 MB"},
      {{"text/html"}, {"html"}, "", "`html` is larger than 16 MB"},
      {{}, {}, "the program that holds the clipboard did not answer",
       "the program that holds the clipboard did not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    clipboard.data = {};
    clipboard.data.formats = c.formats;
    clipboard.data.too_large = c.too_large;
    clipboard.data.failure = c.failure;
    auto failed = editor->run_command("edit.paste", JsonValue::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.message);
    // A refused paste must leave the document untouched, and the next case relies on the body
    // still being empty.
    EXPECT_EQ(body(), "");
  }
}

TEST_F(EditorFixture, APictureAloneOnTheClipboardIsPastedAndOfferedToPasteSpecial) {
  PictureImage image;
  image.width = 3;
  image.height = 2;
  // 3 x 2 pixels at four bytes each make 24.
  image.rgba.assign(24, 200);
  auto png = encode_picture_png(image);
  ASSERT_TRUE(png);
  clipboard.data.picture = std::string(png->begin(), png->end());
  JsonValue special = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.pasteSpecial", special));
  ASSERT_TRUE(special.contains("picture"));
  // The picture travels inside the JSON arguments as base64, so it is decoded before it is
  // compared with the PNG bytes.
  EXPECT_EQ(base64_decode(special["picture"].get<std::string>()), *png);
  JsonValue plain = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.paste", plain));
  EXPECT_FALSE(plain.contains("picture")) << "plain Paste inserts it only when nothing else pastes";
  auto pasted = editor->run_command("edit.paste", JsonValue::object());
  ASSERT_TRUE(pasted) << pasted.error();
  EXPECT_EQ(session().document().media.size(), 1u);
  // Copying that picture alone offers it as itself, with its RTF form.
  ASSERT_TRUE(editor->run_command("select.all", JsonValue::object()));
  ASSERT_TRUE(editor->run_command("edit.copy", JsonValue::object()));
  ASSERT_FALSE(clipboard.written.empty());
  EXPECT_EQ(clipboard.written.back().picture, std::string(png->begin(), png->end()));
  ASSERT_TRUE(clipboard.written.back().rtf);
  EXPECT_TRUE(clipboard.written.back().rtf->starts_with("{\\rtf"));
}

TEST_F(EditorFixture, RawPixelsOnTheClipboardArePastedAsAPng) {
  clipboard.data = {};
  // 2 x 1 pixels at four bytes each make the 8 bytes, so these pixels pass the size check and are
  // encoded.
  clipboard.data.pixels = ClipboardData::Pixels{2, 1, std::vector<std::uint8_t>(8, 90)};
  auto pasted = editor->run_command("edit.paste", JsonValue::object());
  ASSERT_TRUE(pasted) << pasted.error();
  ASSERT_EQ(session().document().media.size(), 1u);
  const auto& bytes = *session().document().media.begin()->second;
  ASSERT_GE(bytes.size(), 8u);
  // The first byte of the signature is not a letter, so the comparison takes the three after it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 1, 3), "PNG");
  // Paste Special is offered the same PNG.
  JsonValue special = JsonValue::object();
  EXPECT_FALSE(fill_paste_arguments(*editor, "edit.pasteSpecial", special));
  EXPECT_TRUE(special.contains("picture"));
}

TEST_F(EditorFixture, AClipboardPictureThatCantBeUsedSaysWhy) {
  struct Case {
    std::optional<ClipboardData::Pixels> pixels;
    std::string failure, message;
  };
  const Case cases[] = {
      {ClipboardData::Pixels{0, 4, {}}, "", "the clipboard picture is empty"},
      {ClipboardData::Pixels{16001, 1, {}}, "", "the clipboard picture is too large to paste (16001 \u00d7 1 pixels)"},
      {ClipboardData::Pixels{2, 2, std::vector<std::uint8_t>(15, 0)}, "",
       "the clipboard picture is damaged (its size doesn't match its pixels)"},
      {std::nullopt, "the image was cut short", "the picture on the clipboard couldn't be read: the image was cut short"},
  };
  // Each refusal is also a warning in the program's log.
  std::vector<std::string> logged;
  // The log sink is shared by the whole program. The one it replaces is kept and put back after
  // the loop, because this one writes into a local vector that ends with the test.
  const proof::LogSink before = proof::set_log_sink([&](proof::LogLevel level, std::string_view target, std::string_view m) {
    if (level == proof::LogLevel::Warning && target == "pennavelo_ui::clipboard") logged.emplace_back(m);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    clipboard.data = {};
    clipboard.data.pixels = c.pixels;
    // A failure to read the picture has its own field, apart from the failure of the whole
    // clipboard, and its text is put behind a sentence that names the picture.
    clipboard.data.picture_failure = c.failure;
    logged.clear();
    auto failed = editor->run_command("edit.paste", JsonValue::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.message);
    // The list is cleared before each paste, so this also checks that a refusal is logged once and
    // not repeated on its way to the status line.
    EXPECT_EQ(logged, std::vector<std::string>{c.message});
    ASSERT_TRUE(editor->status);
    EXPECT_EQ(editor->status->text, c.message);
    EXPECT_TRUE(session().document().media.empty());
  }
  proof::set_log_sink(before);
}

}  // namespace
}  // namespace tavix::word::ui
