/*
 * Drives the picture and alt-text commands on a document holding one object and reads the changed
 * object back. `Pictured` puts a picture into the paragraph "abc" and selects it, since the
 * commands act on the selection; its `set` prepares states such as a crop or a float directly in
 * the document. The inherited `ok` and `fails` run a command and check that it succeeds or return
 * its error. Sizes are display sizes, separate from the pixel size of the stored image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/data_uri.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

struct Pictured : ObjectDoc {
  Pos pic;
  // The default display size is 2:1 while the pixels are 4:3, so a result shows whether a command
  // used the current proportions or the image's own.
  explicit Pictured(float w = 200, float h = 100, std::uint32_t px_w = 640, std::uint32_t px_h = 480) : ObjectDoc("abc") {
    pic = add_picture(at(0, 1), px_w, px_h, w, h);
    select(pic);
  }
  const InlineObject::Image& img() const { return as<InlineObject::Image>(pic); }
  // Edits the picture in place without running a command, to set up a state before the command
  // under test.
  void set(const std::function<void(InlineObject::Image&)>& change) {
    auto para = s.state().document.paragraph_at_or_err(pic);
    change(*(*para)->object_at_mut(static_cast<std::size_t>(pic.off))->as<InlineObject::Image>());
  }
};

TEST(PictureSize, SidesAndProportions) {
  struct Case {
    float w, h;
    const char* args;
    float want_w, want_h;
  };
  // Sides are held between 1 and 4000. A lone width fixes the factor after clamping: 100 x 1 at
  // width 8000 becomes 4000, factor 40, height 40 and not 80. With a height of 0.01 the same
  // factor gives 0.4, which is raised to 1. When both sides are given each is clamped on its own.
  // The original size is 0.75 per pixel, 640 x 480 giving 480 x 360, and a scale then applies to
  // that size. A width that is not a number counts as not given.
  const Case cases[] = {
      {6000, 3000, R"({})", 4000, 2000},
      {0.5f, 2, R"({})", 1, 4},
      {200, 100, R"({"width": 300})", 300, 150},
      {200, 100, R"({"width": 300, "lockAspect": false})", 300, 100},
      {200, 100, R"({"height": 50})", 100, 50},
      {200, 100, R"({"width": 5000, "height": 100})", 4000, 100},
      {100, 1, R"({"width": 8000})", 4000, 40},
      {100, 0.01f, R"({"width": 8000})", 4000, 1},
      {200, 100, R"({"scale": 50})", 100, 50},
      {200, 100, R"({"width": "wide"})", 200, 100},
      {200, 100, R"({"original": true})", 480, 360},
      {200, 100, R"({"original": true, "scale": 50})", 240, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Pictured p(c.w, c.h);
    p.ok("picture.size", c.args);
    EXPECT_FLOAT_EQ(p.img().w, c.want_w);
    EXPECT_FLOAT_EQ(p.img().h, c.want_h);
  }
}

TEST(PictureSize, OriginalLessTheCropAndNotForShapes) {
  Pictured p;
  // The crop holds left, top, right and bottom as fractions. Cutting a tenth at the left and at
  // the right leaves 0.8 of the original width, 480 * 0.8 = 384, and the full height of 360.
  p.set([](InlineObject::Image& i) { i.crop = {0.1f, 0, 0.1f, 0}; });
  p.ok("picture.size", R"({"original": true})");
  EXPECT_FLOAT_EQ(p.img().w, 384);
  EXPECT_FLOAT_EQ(p.img().h, 360);

  ObjectDoc d("abc");
  // A shape has no image to take a size from, so the request is refused instead of falling back to
  // the current size.
  const Pos shape = d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Ellipse, 10, 10));
  d.select(shape);
  EXPECT_EQ(d.fails("picture.size", R"({"original": true})"),
            "not available: only a picture whose image can be read has an original size");
}

TEST(PictureSize, CanvasFrameGrowsWithoutScalingItsMembers) {
  for (const bool canvas : {true, false}) {
    SCOPED_TRACE(canvas);
    ObjectDoc d("abc");
    InlineObject::Group g;
    // Frame and child space start equal, so members are drawn at scale 1. Growing a canvas must
    // grow the child space with it to keep that scale; a plain group keeps its child space of 100,
    // so at width 200 its members are drawn twice as wide.
    g.w = g.h = g.ch_w = g.ch_h = 100;
    if (canvas) g.canvas = CanvasStyle{};
    const Pos pos = d.add(ObjectDoc::at(0, 0), InlineObject(std::move(g)));
    d.select(pos);
    d.ok("picture.size", R"({"width": 200, "height": 150})");
    const auto& got = d.as<InlineObject::Group>(pos);
    EXPECT_FLOAT_EQ(got.w, 200);
    EXPECT_FLOAT_EQ(got.ch_w, canvas ? 200 : 100);
    EXPECT_FLOAT_EQ(got.ch_h, canvas ? 150 : 100);
  }
}

TEST(PictureCrop, FractionsAreClampedAndAFloatingPictureKeepsItsVisiblePart) {
  Pictured p;
  // A single side can be cropped by at most 0.45, and a negative fraction becomes 0.
  p.ok("picture.crop", R"({"left": 0.6, "top": -1, "bottom": 0.2})");
  EXPECT_EQ(p.img().crop, (std::array<float, 4>{0.45f, 0, 0, 0.2f}));
  p.ok("picture.crop", R"({"right": 0.1})");  // sides left out are uncropped
  EXPECT_EQ(p.img().crop, (std::array<float, 4>{0, 0, 0.1f, 0}));
  EXPECT_FLOAT_EQ(p.img().w, 200);  // no new size: it stays

  // `dx` is how far the picture's x must move so that the part still visible stays where it was on
  // the page.
  struct Case {
    bool flip_h;
    bool aligned;
    bool floating;
    float dx;
  };
  // Cropping 0.2 at the left of a picture 200 wide removes 40, so x moves from 10 to 50. When
  // flipped, the image's left side lies at the right on the page and x stays. A picture placed by
  // alignment or inline is not positioned by x, so that is left alone too.
  for (const Case& c : {Case{false, false, true, 40}, Case{true, false, true, 0}, Case{false, true, true, 0},
                        Case{false, false, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.flip_h << c.aligned << c.floating);
    Pictured q;
    q.set([&](InlineObject::Image& i) {
      i.float_.wrap = c.floating ? WrapKind::Square : WrapKind::Inline;
      i.float_.flip_h = c.flip_h;
      if (c.aligned) i.float_.h_align = FloatAlign::Center;
      i.float_.x = 10;
    });
    // The width of 160 is the 0.8 of 200 that remains, so the visible part keeps its scale.
    q.ok("picture.crop", R"({"left": 0.2, "width": 160})");
    EXPECT_FLOAT_EQ(q.img().float_.x, 10 + c.dx);
    EXPECT_FLOAT_EQ(q.img().w, 160);
  }
}

TEST(PictureAltText, TextsGoWhereEachKindKeepsThem) {
  Pictured p;
  // A picture keeps its text in its own `alt` field and the title and decorative mark in the
  // float's alt record. The shape further down keeps all of them in the float's record.
  p.ok("picture.altText", R"({"text": "A cat", "title": "Cat", "decorative": true})");
  EXPECT_EQ(p.img().alt, "A cat");
  EXPECT_EQ(p.img().float_.alt.title, "Cat");
  EXPECT_TRUE(p.img().float_.alt.decorative);
  EXPECT_EQ(p.fails("picture.altText", R"({"title": "x"})"), "bad parameters: `text` (string) is required");

  ObjectDoc d("abc");
  const Pos shape = d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Star, 10, 10));
  d.select(shape);
  // `object.altText` takes any one of the three values, whereas `picture.altText` insists on
  // `text`.
  EXPECT_EQ(d.fails("object.altText"), "bad parameters: `text`, `title` or `decorative` is required");
  d.ok("object.altText", R"({"decorative": true})");
  EXPECT_TRUE(d.float_of(shape).alt.decorative);
  EXPECT_EQ(d.float_of(shape).alt.text, "");
  // Titles are cut at 10000, so 2000 of these characters are dropped without an error.
  const std::string long_title(12000, 'x');
  d.ok("object.altText", std::string(R"({"title": ")") + long_title + "\", \"text\": \"Star\"}");
  EXPECT_EQ(d.float_of(shape).alt.title.size(), 10000u);
  EXPECT_EQ(d.float_of(shape).alt.text, "Star");
}

TEST(PictureReset, BackToTheFirstOriginalWithoutCrop) {
  Pictured p;
  const std::string original = p.img().media;
  // The map leads from the name of a derived image to the name of the image it came from. Reset
  // follows it, here without "second.png" being stored at all.
  p.s.state().picture_originals["second.png"] = original;
  p.set([](InlineObject::Image& i) {
    i.media = "second.png";
    i.crop = {0.1f, 0.1f, 0, 0};
  });
  p.ok("picture.reset");
  EXPECT_EQ(p.img().media, original);
  EXPECT_EQ(p.img().crop, (std::array<float, 4>{}));
  EXPECT_FLOAT_EQ(p.img().w, 200);
  // Reset only reads the map; the entry stays for other uses of the derived image.
  EXPECT_TRUE(p.s.state().picture_originals.contains("second.png"));
}

TEST(PictureChange, NewBytesKeepSizeAndCrop) {
  Pictured p;
  p.set([](InlineObject::Image& i) { i.crop = {0.1f, 0, 0, 0}; });
  // Only the start of a GIF, with no picture data after it. That is enough for the command, which
  // goes by the leading bytes and not by a full decode.
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 5, 0, 0, 0, 0};
  const std::size_t media_before = p.s.document().media.size();
  p.ok("picture.change", std::string(R"({"data": ")") + formats::encode_base64(gif) + "\"}");
  EXPECT_EQ(p.s.document().media.size(), media_before + 1);
  EXPECT_TRUE(p.img().media.ends_with(".gif")) << p.img().media;
  EXPECT_FLOAT_EQ(p.img().crop[0], 0.1f);
  EXPECT_FLOAT_EQ(p.img().w, 200);
  // The same bytes again share the stored item.
  p.ok("picture.change", std::string(R"({"data": ")") + formats::encode_base64(gif) + "\"}");
  // The count is still one above the start, so repeated changes to the same image do not make the
  // document grow.
  EXPECT_EQ(p.s.document().media.size(), media_before + 1);

  // From a file.
  const auto path = std::filesystem::temp_directory_path() / ("tavix_picture_change_" + std::to_string(::getpid()) + ".png");
  {
    // The inner block closes the stream, which writes out its buffer, before the command opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    const auto png = test::png_header_bytes(2, 2);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  p.ok("picture.change", std::string(R"({"path": ")") + path.string() + "\"}");
  EXPECT_TRUE(p.img().media.ends_with(".png"));
  std::filesystem::remove(path);
}

TEST(PictureChange, BadSourcesChangeNothing) {
  Pictured p;
  const std::string media = p.img().media;
  const std::size_t media_before = p.s.document().media.size();
  struct Case {
    std::string args;
    std::string error;
  };
  // The data passes through base64 decoding first and the image check second, so valid base64 of
  // plain text gets a different error from broken base64.
  const Case cases[] = {
      {R"({"data": "aGVsbG8h"})", "not a supported image"},  // six bytes of text
      {R"({"data": "*?*"})", "bad parameters: bad base64"},
      {R"({})", "bad parameters: `path` or `data` required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(p.fails("picture.change", c.args), c.error);
    // The item count shows that rejected bytes were not stored on the way to the error.
    EXPECT_EQ(p.s.document().media.size(), media_before);
    EXPECT_EQ(p.img().media, media);
  }
  // Only the start is compared, since the rest of the message depends on why the file could not be
  // opened.
  EXPECT_TRUE(p.fails("picture.change", R"({"path": "/nonexistent/tavix/x.png"})").starts_with("/nonexistent/tavix/x.png"));
}

TEST(PictureCommands, AMarkerThatIsNoLongerAPictureIsNoSelection) {
  Pictured p;
  // Only the object behind the marker is swapped. The marker character and the selection over it
  // stay, so the command has to look at the object's kind and not just at the selection.
  auto para = p.s.state().document.paragraph_at_or_err(p.pic);
  (*para)->objects[0] = InlineObject(InlineObject::BookmarkStart{"gone"});
  EXPECT_EQ(p.fails("picture.crop", R"({"left": 0.1})"), "not available: picture.crop: select a picture first");
}

}  // namespace
}  // namespace tavix::word
