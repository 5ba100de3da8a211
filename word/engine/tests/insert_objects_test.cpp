/*
 * Exercises the commands that insert pictures, icons, shapes and text boxes, along with the
 * lenient base64 decoder. A typical test builds an ObjectDoc, sets the selection straight in the
 * session state where it matters, runs a command by name with JSON text, then compares the reply
 * with the inserted object, the paragraph text and the new selection. Offsets are byte offsets,
 * and an object occupies the three bytes of OBJECT_MARKER, so a picture placed at offset 1 leaves
 * the caret at 4. Sizes are in points: a bitmap pixel counts 0.75 pt, and anything wider than the
 * 468 pt text column is narrowed with its proportions kept.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "word/doc/drawing.h"
#include "word/engine/detail/insert_objects.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/tests/sections_fixture.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/data_uri.h"
#include "word/formats/flow_model.h"
#include "word/render/icons.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;
using test::png_header_bytes;

std::string bytes_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Pins down what the decoder forgives. Spaces, tabs, CR and LF are skipped, and so is "=" wherever
// it stands, so "Y=W=Jj==" still reads as the four symbols YWJj. Vertical tab, form feed and other
// foreign characters fail the whole decode. A single symbol left over carries 6 bits, too few for
// a byte, and is dropped without an error.
TEST(Base64Lenient, Decoding) {
  struct Case {
    std::string text;
    // Empty means the decode must fail, except in the "-_-_" row, which the loop checks separately
    // and whose entry here is not read.
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"YWJj", "abc"},
      {" Y W\nJ\r\tj ", "abc"},
      {"Y=W=Jj==", "abc"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"", ""},
      {"YWJjZ", "abc"},      // one leftover character adds nothing
      {"Z", ""},
      {"-_-_", std::nullopt},  // see below: URL-safe symbols
      {"YW*j", std::nullopt},
      {"YW\vJj", std::nullopt},
      {"YW\fJj", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = decode_base64_lenient(c.text);
    // This row has to leave the loop before the general check, which would take its nullopt as an
    // expected failure. The four symbols have the values 62, 63, 62, 63, which make the bytes FB
    // FF BF, the same as for "+/+/".
    if (c.text == "-_-_") {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, *decode_base64_lenient("+/+/")) << "URL-safe symbols decode like + and /";
      continue;
    }
    ASSERT_EQ(got.has_value(), c.bytes.has_value());
    if (got) EXPECT_EQ(bytes_text(*got), *c.bytes);
  }
}

// Ties the two directions together: the encoder's padded output must match the text exactly, and
// the decoder must give back the same bytes. Three bytes need no padding, two take one "=" and one
// takes two.
TEST(Base64Lenient, ReadsWhatTheEncoderWrites) {
  struct Case {
    std::string bytes, text;
  };
  for (const Case& c : {Case{"abc", "YWJj"}, Case{"ab", "YWI="}, Case{"a", "YQ=="}, Case{"", ""}}) {
    SCOPED_TRACE(c.bytes);
    const std::vector<std::uint8_t> raw(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(formats::encode_base64(raw), c.text);
    EXPECT_EQ(*decode_base64_lenient(c.text), raw);
  }
}

std::string png_data(std::uint32_t w, std::uint32_t h) { return formats::encode_base64(png_header_bytes(w, h)); }

// Null covers both no object at the position and an object of another kind, so a test should
// assert on the result before reading through it.
const InlineObject::Image* picture_at(const ObjectDoc& d, const Pos& p) {
  const InlineObject* o = d.object(p);
  return o ? o->as<InlineObject::Image>() : nullptr;
}

TEST(InsertPicture, WithoutDataOrPathTheDialogIsAsked) {
  ObjectDoc d("ab");
  const std::string before = sections_test::doc_text(d.s.document());
  // A path that isn't a string counts as no path. With no data either, the command succeeds,
  // replies with the current selection and queues a request to open the dialog, leaving the
  // document alone.
  const JsonValue r = d.ok("insert.picture", R"({"path": 5})");
  EXPECT_EQ(r, d.s.selection_value());
  EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
  EXPECT_EQ(d.s.ui_requests(), std::vector<JsonValue>{JsonValue({{"open", "insertPicture"}})});
}

// The given width sets the scale and the height follows the picture's own ratio: 200 x 100 px is
// 150 x 75 pt, and a width of 300 makes it 300 x 150. A width of 1 is raised to 4, giving height
// 2, and 936 is brought down to 468, giving 234. A width that isn't a number is ignored.
TEST(InsertPicture, Sizes) {
  struct Case {
    std::uint32_t px_w, px_h;
    // Spliced into the JSON object after "alt", so an entry has to start with its own comma.
    std::string extra;
    float w, h;
  };
  const Case cases[] = {
      {200, 100, "", 150, 75},
      {200, 100, R"(, "width": 300)", 300, 150},
      {200, 100, R"(, "width": 1)", 4, 2},
      {200, 100, R"(, "width": "wide")", 150, 75},
      {2000, 1000, "", 468, 234},  // 1500 x 750 pt, narrowed to the 468 pt text width
      {200, 100, R"(, "width": 936)", 468, 234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.px_w) + c.extra);
    ObjectDoc d("abcd");
    // Covers "bc", the part of "abcd" that the picture must replace.
    d.s.state().selection = Selection{ObjectDoc::at(0, 1), ObjectDoc::at(0, 3)};
    const JsonValue r = d.ok("insert.picture", R"({"data": ")" + png_data(c.px_w, c.px_h) + R"(", "alt": "a cat")" +
                                                   c.extra + "}");
    EXPECT_FLOAT_EQ(r["width"].get<float>(), c.w);
    EXPECT_FLOAT_EQ(r["height"].get<float>(), c.h);
    const auto* img = picture_at(d, ObjectDoc::at(0, 1));
    ASSERT_NE(img, nullptr) << "the selection is replaced by the picture";
    EXPECT_FLOAT_EQ(img->w, c.w);
    EXPECT_FLOAT_EQ(img->h, c.h);
    EXPECT_EQ(img->alt, "a cat");
    // The reply's media name is the key under which the document stores the bytes, so the object
    // and the reply have to agree on it.
    EXPECT_EQ(img->media, r["media"].get<std::string>());
    EXPECT_EQ(img->float_.wrap, WrapKind::Inline);
    EXPECT_EQ(d.s.document().paragraph_at(ObjectDoc::at(0, 0))->text, "a" + std::string(OBJECT_MARKER) + "d");
    // The caret lands just after the picture: offset 1 plus the marker's three bytes.
    EXPECT_EQ(d.s.selection(), Selection::collapsed_at(ObjectDoc::at(0, 4)));
  }
}

// A Windows metafile of a `w` x `h` window holding nothing but its extent.
std::string wmf_data(std::uint16_t w, std::uint16_t h) {
  std::vector<std::uint8_t> b;
  // Appends one 16-bit word, low byte first. Higher bits are cut off, so a 32-bit field has to be
  // passed as two words, the low one first.
  const auto word = [&](std::uint32_t v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t(v >> 8));
  };
  // The header is 9 words long. Its 17 is the length of the whole file in words, 9 + 5 + 3 for the
  // header and the two records below, and its 5 is the length of the longest record. Both need
  // changing if a record is added.
  for (std::uint32_t v : {1u, 9u, 0x0300u, 17u, 0u, 0u, 5u, 0u, 0u}) word(v);
  // Each record starts with its own length in words, as a low and a high word. The height comes
  // before the width here.
  for (std::uint32_t v : {5u, 0u, 0x020Cu, std::uint32_t(h), std::uint32_t(w)}) word(v);  // window extent
  for (std::uint32_t v : {3u, 0u, 0u}) word(v);                                           // end of file
  return formats::encode_base64(b);
}

// Metafile units are taken as points, without the 0.75 used for pixels: a 400 x 200 window gives a
// 400 x 200 pt picture.
TEST(InsertPicture, MetafilesTakeTheirSizeCappedAtTheLongestSide) {
  struct Case {
    std::uint16_t w, h;
    float want_w, want_h;
  };
  // 3000 x 1500 is first capped to 1584 x 792, then narrowed to the text.
  for (const Case& c : {Case{400, 200, 400, 200}, Case{3000, 1500, 468, 234}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    ObjectDoc d("ab");
    const JsonValue r = d.ok("insert.picture", R"({"data": ")" + wmf_data(c.w, c.h) + R"("})");
    EXPECT_FLOAT_EQ(r["width"].get<float>(), c.want_w);
    EXPECT_FLOAT_EQ(r["height"].get<float>(), c.want_h);
    // The command gets bytes and no file name, so the extension has to come from recognising the
    // data.
    EXPECT_TRUE(r["media"].get<std::string>().ends_with(".wmf")) << r["media"];
  }
}

// The process id in the name keeps test processes running at the same time from overwriting each
// other's files.
std::string picture_temp_path(std::string_view name) {
  return (std::filesystem::temp_directory_path() / ("tavix-pic-" + std::to_string(::getpid()) + "-" + std::string(name)))
      .string();
}

TEST(InsertPicture, FromAPathAndDataWins) {
  const std::string path = picture_temp_path("p.png");
  {
    const std::vector<std::uint8_t> b = png_header_bytes(40, 20);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  ObjectDoc d("");
  // Building the object and dumping it escapes the path, which pasting it into a raw string would
  // not do. The 40 px width becomes 30 pt.
  const JsonValue r = d.ok("insert.picture", JsonValue{{"path", path}}.dump());
  EXPECT_FLOAT_EQ(r["width"].get<float>(), 30);
  EXPECT_EQ(r["media"], "image1.png");
  // With both, the data is used and the path not read.
  const JsonValue both = d.ok("insert.picture", JsonValue{{"path", "/no/such/file.png"}, {"data", png_data(8, 4)}}.dump());
  EXPECT_FLOAT_EQ(both["width"].get<float>(), 6);
  std::filesystem::remove(path);

  // The path is repeated in the error, so the user can see which file could not be read.
  const std::string missing = d.fails("insert.picture", R"({"path": "/no/such/file.png"})");
  EXPECT_NE(missing.find("/no/such/file.png"), std::string::npos) << missing;
}

// Two stages can refuse the data, with different messages. Text that isn't base64 is a parameter
// error, while bytes that decode but aren't a readable picture get the list of formats. The bare
// six-byte GIF signature belongs to the second group: it names a format but has no dimensions
// behind it.
TEST(InsertPicture, BadBytesChangeNothing) {
  struct Case {
    std::string data;
    std::string message;
  };
  const Case cases[] = {
      {"YW*j", "bad parameters: bad base64 data"},
      {formats::encode_base64(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}),
       "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)"},
      {"", "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ObjectDoc d("ab");
    const std::string before = sections_test::doc_text(d.s.document());
    EXPECT_EQ(d.fails("insert.picture", JsonValue{{"data", c.data}}.dump()), c.message);
    EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
    // A refused picture must not leave its bytes behind in the media map, where no object would
    // refer to them.
    EXPECT_TRUE(d.s.document().media.empty());
  }
}

TEST(InsertPicture, PastTwoHundredMegabytesNothingIsDecoded) {
  ObjectDoc d("ab");
  std::vector<std::uint8_t> big = png_header_bytes(10, 10);
  // Growing the vector appends zeros and keeps the valid header in front, so the size is the one
  // reason left to refuse it.
  big.resize(kInsertMaxPictureBytes + 1);
  const auto r = insert_picture_bytes(d.s, std::move(big), std::nullopt, "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "image is larger than 200 MB");
  EXPECT_TRUE(d.s.document().media.empty());

  // The limit itself is allowed. Together with the case above, this fixes the comparison to a
  // single byte.
  std::vector<std::uint8_t> limit = png_header_bytes(10, 10);
  limit.resize(kInsertMaxPictureBytes);
  EXPECT_TRUE(insert_picture_bytes(d.s, std::move(limit), std::nullopt, "")) << "exactly 200 MB is taken";
}

TEST(InsertPicture, AFilePastTwoHundredMegabytesIsRefused) {
  const std::string path = picture_temp_path("big.png");
  {
    const std::vector<std::uint8_t> b = png_header_bytes(10, 10);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Lengthens the file on disk without building 200 MB in memory. The PNG header stays at the
  // front, so the refusal has to come from the length.
  std::filesystem::resize_file(path, kInsertMaxPictureBytes + 1);
  ObjectDoc d("ab");
  const std::string before = sections_test::doc_text(d.s.document());
  EXPECT_EQ(d.fails("insert.picture", JsonValue{{"path", path}}.dump()), "image is larger than 200 MB");
  EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
  EXPECT_TRUE(d.s.document().media.empty());
  std::filesystem::remove(path);
}

// Both inserts succeed, but the second finds identical bytes in the document and reuses their
// media name instead of adding an entry.
TEST(InsertPicture, TheSameBytesAreStoredOnce) {
  ObjectDoc d("ab");
  const std::string args = R"({"data": ")" + png_data(10, 10) + R"("})";
  const JsonValue a = d.ok("insert.picture", args);
  const JsonValue b = d.ok("insert.picture", args);
  EXPECT_EQ(a["media"], b["media"]);
  EXPECT_EQ(d.s.document().media.size(), 1u);
}

// Paste special takes the base64 text under "picture" and gives the same results as
// insert.picture: 40 px becomes 30 pt, and bad text brings the same message.
TEST(InsertPicture, PasteSpecialAsAPictureInsertsIt) {
  ObjectDoc d("ab");
  const JsonValue r = d.ok("edit.pasteSpecial", R"({"as": "picture", "picture": ")" + png_data(40, 20) + R"("})");
  EXPECT_EQ(r["pastedAs"], "picture");
  EXPECT_FLOAT_EQ(r["width"].get<float>(), 30);
  ASSERT_NE(picture_at(d, ObjectDoc::at(0, 0)), nullptr);
  EXPECT_EQ(d.fails("edit.pasteSpecial", R"({"as": "picture", "picture": "not*base64"})"),
            "bad parameters: bad base64 data");
}

// Pixel size of a stored picture, or 0 x 0 when the entry is absent, holds no bytes or can't be
// measured. A test then fails on a plain comparison instead of dereferencing nothing.
std::pair<std::uint32_t, std::uint32_t> media_pixels(const Session& s, const std::string& media) {
  const auto it = s.document().media.find(media);
  if (it == s.document().media.end() || !it->second) return {0, 0};
  return formats::picture_pixel_size(*it->second).value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
}

TEST(InsertIcon, ListsTheLibrary) {
  ObjectDoc d("ab");
  const JsonValue all = d.ok("insert.icon");
  ASSERT_EQ(all["icons"].size(), render::icon_library().size());
  const JsonValue& first = all["icons"][0];
  EXPECT_EQ(first["id"], std::string(render::icon_library()[0].id));
  EXPECT_TRUE(first["keywords"].is_array());
  EXPECT_EQ(d.s.ui_requests().back(), JsonValue({{"open", "icons"}}));

  // The category is matched after trimming and without regard to case, while the reply keeps the
  // library's own spelling.
  const JsonValue weather = d.ok("insert.icon", R"({"category": "  wEATHER "})");
  ASSERT_FALSE(weather["icons"].empty());
  for (const JsonValue& icon : weather["icons"]) EXPECT_EQ(icon["category"], "Weather");
  // An unknown category gives the full list, not an empty one.
  EXPECT_EQ(d.ok("insert.icon", R"({"category": "Nowhere"})")["icons"].size(), all["icons"].size());
  EXPECT_TRUE(d.s.document().media.empty()) << "listing changes nothing";
}

// Without an id the command just lists icons, so undo depth, change counter and modified flag must
// all stay put. With an id, the same command adds exactly one undo step.
TEST(InsertIcon, ListingLeavesNoUndoStepAndNoChange) {
  ObjectDoc d("ab");
  const std::size_t steps = d.s.undo().size();
  const auto changes = d.s.change_counter();
  const bool modified = d.s.modified();
  (void)d.ok("insert.icon");
  (void)d.ok("insert.icon", R"({"query": "sun"})");
  EXPECT_EQ(d.s.undo().size(), steps);
  EXPECT_EQ(d.s.change_counter(), changes);
  EXPECT_EQ(d.s.modified(), modified);
  // Inserting one is a step and a change.
  (void)d.ok("insert.icon", R"({"id": ")" + std::string(render::icon_library()[0].id) + R"("})");
  EXPECT_EQ(d.s.undo().size(), steps + 1);
  EXPECT_GT(d.s.change_counter(), changes);
  EXPECT_TRUE(d.s.modified());
}

// The size in points is clamped to 4 to 1584, and the bitmap is drawn at 300 px per inch within 64
// to 1024 px. So 36 pt gives 150 px, 4 pt would give about 17 and is raised to 64, and 1584 pt
// would give 6600 and is cut to 1024.
TEST(InsertIcon, SizesAndColours) {
  const std::string id(render::icon_library()[0].id);
  struct Case {
    std::string extra;
    float pt;
    std::uint32_t px;
  };
  const Case cases[] = {
      {"", 72, 300},
      {R"(, "size": 1)", 4, 64},
      {R"(, "size": 5000)", 1584, 1024},
      {R"(, "size": 36)", 36, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    ObjectDoc d("");
    // Spaces around the id are trimmed before the lookup, and the reply carries the id without
    // them.
    const JsonValue r = d.ok("insert.icon", R"({"id": " )" + id + R"( ")" + c.extra + "}");
    EXPECT_EQ(r["icon"], id);
    // The width on the page is also held to the text column, so the icon of 1584 pt is placed at
    // 468.
    EXPECT_FLOAT_EQ(r["width"].get<float>(), std::min(c.pt, 468.0f));
    EXPECT_EQ(media_pixels(d.s, r["media"].get<std::string>()), (std::pair{c.px, c.px}));
    EXPECT_EQ(picture_at(d, ObjectDoc::at(0, 0))->alt, std::string(render::icon_library()[0].label));
  }
  ObjectDoc red("");
  // The hash sign and the case of the hex digits make no difference. Both calls draw the same
  // bytes, which are stored once and so share a media name.
  const JsonValue with_hash = red.ok("insert.icon", R"({"id": ")" + id + R"(", "color": "#FF0000"})");
  const JsonValue without = red.ok("insert.icon", R"({"id": ")" + id + R"(", "color": "ff0000"})");
  EXPECT_EQ(with_hash["media"], without["media"]) << "the same red picture";
  const JsonValue black = red.ok("insert.icon", R"({"id": ")" + id + R"("})");
  EXPECT_NE(black["media"], with_hash["media"]);
}

TEST(InsertIcon, Refusals) {
  ObjectDoc d("ab");
  const std::string id(render::icon_library()[0].id);
  EXPECT_EQ(d.fails("insert.icon", R"({"id": "no-such\"icon"})"),
            R"(bad parameters: no icon "no-such\"icon" (insert.icon without an id lists them))");
  // A colour that isn't six hex digits is an error here, whereas insert.shape accepts the command
  // and falls back.
  EXPECT_EQ(d.fails("insert.icon", R"({"id": ")" + id + R"(", "color": "red"})"),
            "bad parameters: bad color red: use RRGGBB");
  EXPECT_TRUE(d.s.document().media.empty());
}

const InlineObject::Shape& shape_at(const ObjectDoc& d, const Pos& p) { return d.as<InlineObject::Shape>(p); }

// Covers defaults, limits and fallbacks. Lines and elbow connectors get no fill. A line is at
// least 1 pt high, but a connector may have height 0. Other sizes are clamped, as in 1 x 9000
// becoming 4 x 2000. An unreadable fill means no fill, while an unreadable stroke falls back to
// the default, and an arrow value that isn't a string is ignored.
TEST(InsertShape, KindsSizesAndColours) {
  struct Case {
    std::string args;
    ShapeKind kind;
    float w, h;
    std::optional<Rgb> fill;
    Rgb stroke;
    bool start, end;
  };
  const Rgb blue{0x15, 0x60, 0x82}, dark{0x0E, 0x40, 0x5A};
  const Case cases[] = {
      {"{}", ShapeKind::Rectangle, 108, 72, blue, dark, false, false},
      {R"({"kind": "line"})", ShapeKind::Line, 108, 1, std::nullopt, dark, false, false},
      {R"({"kind": "line", "height": 0})", ShapeKind::Line, 108, 1, std::nullopt, dark, false, false},
      {R"({"kind": "elbowConnector", "height": 0})", ShapeKind::ElbowConnector, 108, 0, std::nullopt, dark, false, false},
      {R"({"kind": "ellipse", "width": 1, "height": 9000})", ShapeKind::Ellipse, 4, 2000, blue, dark, false, false},
      {R"({"fill": "nonsense", "stroke": "nonsense"})", ShapeKind::Rectangle, 108, 72, std::nullopt, dark, false, false},
      {R"({"fill": "#00FF00", "stroke": "112233"})", ShapeKind::Rectangle, 108, 72, Rgb{0, 0xFF, 0}, Rgb{0x11, 0x22, 0x33},
       false, false},
      {R"({"kind": "arrow", "arrow": "both"})", ShapeKind::Arrow, 108, 72, blue, dark, true, true},
      {R"({"kind": "line", "arrow": "end"})", ShapeKind::Line, 108, 1, std::nullopt, dark, false, true},
      {R"({"arrow": 3})", ShapeKind::Rectangle, 108, 72, blue, dark, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ObjectDoc d("one two");
    d.s.state().selection = Selection{ObjectDoc::at(0, 0), ObjectDoc::at(0, 3)};
    d.ok("insert.shape", c.args);
    // The shape goes in at the end of the selection, after "one". Unlike a picture, it doesn't
    // replace the selected text.
    const Pos at = ObjectDoc::at(0, 3);
    const auto& sh = shape_at(d, at);
    EXPECT_EQ(sh.kind, c.kind);
    EXPECT_FLOAT_EQ(sh.w, c.w);
    EXPECT_FLOAT_EQ(sh.h, c.h);
    EXPECT_EQ(sh.fill, c.fill);
    EXPECT_EQ(sh.stroke, c.stroke);
    EXPECT_FLOAT_EQ(sh.stroke_width, 1);
    EXPECT_FALSE(sh.story);
    // Arrowheads live in the optional extra data, and a shape without it has none.
    EXPECT_EQ(sh.extra ? sh.extra->arrow_start : false, c.start);
    EXPECT_EQ(sh.extra ? sh.extra->arrow_end : false, c.end);
    EXPECT_EQ(d.s.document().paragraph_at(at)->text, "one" + std::string(OBJECT_MARKER) + " two")
        << "the selected word stays in front of the shape";
    // The selection runs from 3 to 6, exactly the marker's three bytes.
    EXPECT_EQ(d.s.selection(), (Selection{at, ObjectDoc::at(0, 6)})) << "the new shape is selected";
  }
}

TEST(InsertShape, Refusals) {
  ObjectDoc d("ab");
  const std::string before = sections_test::doc_text(d.s.document());
  // An unknown word for the arrow is refused, although a value of another type is ignored. For the
  // kind, both are refused.
  EXPECT_EQ(d.fails("insert.shape", R"({"arrow": "sideways"})"),
            "bad parameters: `arrow`: none, start, end or both, not `sideways`");
  const std::string kind = d.fails("insert.shape", R"({"kind": "blob"})");
  // Finding the prefix at position 0 checks how the message starts and leaves the rest of its
  // wording free.
  EXPECT_EQ(kind.rfind("bad parameters: ", 0), 0u) << kind;
  EXPECT_NE(kind.find("blob"), std::string::npos) << kind;
  EXPECT_EQ(d.fails("insert.shape", R"({"kind": 4})").rfind("bad parameters: ", 0), 0u);
  EXPECT_EQ(sections_test::doc_text(d.s.document()), before);
}

// The reply's story number is the key of a new part that holds the box's text, and the shape
// points to it by the same number. The caret moves to the end of that story, so the next command
// acts inside the box.
TEST(InsertTextBox, MakesABoxAndPutsTheCaretInside) {
  ObjectDoc d("ab");
  const JsonValue r = d.ok("insert.textBox");
  const std::uint32_t id = r["story"].get<std::uint32_t>();
  ASSERT_TRUE(d.s.document().parts.contains(id));
  EXPECT_EQ(d.s.document().parts.at(id).kind, PartKind::textBox);
  const auto& sh = shape_at(d, ObjectDoc::at(0, 0));
  EXPECT_EQ(sh.kind, ShapeKind::TextBox);
  EXPECT_FLOAT_EQ(sh.w, 144);
  EXPECT_FLOAT_EQ(sh.h, 72);
  EXPECT_EQ(sh.fill, (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(sh.stroke, (Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(sh.stroke_width, 0.75f);
  EXPECT_EQ(sh.story, id);
  EXPECT_EQ(d.s.selection(), Selection::collapsed_at(d.s.document().story_end(StoryRef::of_part(id))));

  // The caret is now in the box, so a second one is refused. The refusal must not move it, as the
  // text typed next has to land in this story.
  EXPECT_EQ(d.fails("insert.textBox"), "not available: insert.textBox: text boxes can't go inside a text box");
  d.ok("text.insert", R"({"text": "inside"})");
  EXPECT_EQ(d.s.document().story_text(StoryRef::of_part(id)), "inside");
}

TEST(InsertTextBox, TextAndClampedSizes) {
  ObjectDoc d("abc");
  // Selects "b", which the box replaces. The width of 10 is raised to 18 and the height of 5000
  // cut to 2000.
  d.s.state().selection = Selection{ObjectDoc::at(0, 1), ObjectDoc::at(0, 2)};
  const JsonValue r = d.ok("insert.textBox", R"({"text": "hello", "width": 10, "height": 5000})");
  const std::uint32_t id = r["story"].get<std::uint32_t>();
  EXPECT_EQ(d.s.document().story_text(StoryRef::of_part(id)), "hello");
  const auto& sh = shape_at(d, ObjectDoc::at(0, 1));
  EXPECT_FLOAT_EQ(sh.w, 18);
  EXPECT_FLOAT_EQ(sh.h, 2000);
  EXPECT_EQ(d.s.document().paragraph_at(ObjectDoc::at(0, 0))->text, "a" + std::string(OBJECT_MARKER) + "c");
  EXPECT_EQ(d.s.selection().focus, d.s.document().story_end(StoryRef::of_part(id)));
}

TEST(InsertTextBox, DeletingTheBoxTakesItsStoryAndUndoBringsItBack) {
  ObjectDoc d("ab");
  const std::uint32_t id = d.ok("insert.textBox", R"({"text": "dentro"})")["story"].get<std::uint32_t>();
  // Inserting the box left the caret in its story, so the selection has to be put back in the body
  // before the delete.
  d.s.state().selection = Selection{ObjectDoc::at(0, 0), ObjectDoc::at(0, 3)};  // the box's marker
  d.ok("text.delete");
  EXPECT_EQ(d.s.document().paragraph_at(ObjectDoc::at(0, 0))->text, "ab");
  EXPECT_FALSE(d.s.document().parts.contains(id)) << "nothing shows the box's text any more";
  // One undo must restore both the marker and the part, or the shape would point to a story that
  // doesn't exist.
  d.ok("edit.undo");
  ASSERT_TRUE(d.s.document().parts.contains(id));
  EXPECT_EQ(d.s.document().story_text(StoryRef::of_part(id)), "dentro");
}

TEST(InsertTextBox, AvailableInHeadersAndNotes) {
  ObjectDoc d("ab");
  const JsonValue header = d.ok("insert.header", R"({"text": "h"})");
  // The result is a reason for refusing, so empty means that a box can be inserted. Once the box
  // is in and the caret inside it, the same call has a reason to give.
  EXPECT_FALSE(text_box_availability(d.s)) << "the caret is in the header";
  d.ok("insert.textBox");
  EXPECT_TRUE(text_box_availability(d.s));
  (void)header;
}

}  // namespace
}  // namespace tavix::word
