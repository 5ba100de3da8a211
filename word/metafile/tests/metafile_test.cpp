// Metafile playback: small WMF and EMF byte sequences built here, played
// and checked command by command, with the limits on both sides.
#include "word/metafile/metafile.h"
#include "word/metafile/detail/dib.h"
#include "word/metafile/detail/playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace tavix::word::metafile;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds metafiles in memory with little-endian append helpers and two builders, Wmf and Emf,
// whose record calls chain and whose done() adds the end record. Tests that check device space
// call play_wmf or play_emf directly; those that check the final size or scaled coordinates go
// through play_metafile. The later groups skip the file format and drive PlaybackContext, the
// bitmap functions or the placement functions with hand-made values. Records are given by number,
// with parameters in the order the format stores them, which for WMF often means y before x and
// bottom before top.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }
// Overwrites four bytes that must already exist, for patching a field inside a prepared buffer.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// ---- WMF ----

struct Wmf {
  // Left public so that tests can damage a header or play a sequence without its end record.
  Bytes b;
  explicit Wmf(bool placeable = false, std::array<std::int16_t, 4> box = {}, std::uint16_t units = 1440) {
    if (placeable) {
      // The placeable header takes 22 bytes, the offset where the player expects the ordinary
      // header. Its last word is left at 0 because the player does not read it.
      put32(b, 0x9AC6CDD7), put16(b, 0);
      for (auto v : box) put16(b, std::uint16_t(v));
      put16(b, units), put32(b, 0), put16(b, 0);
    }
    // Nine words in all: three with meaning to the detector, then six zeros.
    put16(b, 1), put16(b, 9), put16(b, 0x0300);
    for (int i = 0; i < 6; ++i) put16(b, 0);
  }
  Wmf& rec(std::uint16_t function, std::vector<std::int32_t> words) {
    // The size counts the three words of the record header too, so a record without parameters has
    // size 3.
    put32(b, std::uint32_t(3 + words.size())), put16(b, function);
    // Narrowing keeps the low 16 bits, so negative coordinates and values such as 0x8005 can share
    // one list.
    for (auto w : words) put16(b, std::uint16_t(w));
    return *this;
  }
  Wmf& raw(std::uint16_t function, const Bytes& params) {
    // The parameters must have an even number of bytes, since the size is stored in words and an
    // odd byte would be rounded away.
    put32(b, std::uint32_t(3 + params.size() / 2)), put16(b, function);
    b.insert(b.end(), params.begin(), params.end());
    return *this;
  }
  Bytes done() {
    // Appends to the builder itself and returns a copy. A second call adds another end record,
    // which does no harm because playback stops at the first.
    rec(0, {});
    return b;
  }
};

// ---- EMF ----

struct Emf {
  // The default frame of 2540 x 2540 hundredths of a millimetre is one inch square. The reference
  // device of 1000 pixels over 250 mm gives 4 pixels per millimetre.
  Bytes b;
  Emf(std::array<std::int32_t, 4> bounds = {0, 0, 100, 100}, std::array<std::int32_t, 4> frame = {0, 0, 2540, 2540},
      std::array<std::int32_t, 4> ref = {1000, 1000, 250, 250}) {
    put32(b, 1), put32(b, 88);
    for (auto v : bounds) put32(b, std::uint32_t(v));
    for (auto v : frame) put32(b, std::uint32_t(v));
    // Lands at byte 40, after two leading fields and two rectangles of 16 bytes, where is_metafile
    // looks for it.
    put32(b, 0x464D4520);
    while (b.size() < 72) put32(b, 0);
    // Four more values from byte 72 complete the 88 bytes announced as the header size.
    for (auto v : ref) put32(b, std::uint32_t(v));
  }
  Emf& rec(std::uint32_t type, std::vector<std::int32_t> params) {
    // Unlike WMF, the size is in bytes and includes the 8 bytes of type and size.
    put32(b, type), put32(b, std::uint32_t(8 + 4 * params.size()));
    for (auto p : params) put32(b, std::uint32_t(p));
    return *this;
  }
  Emf& raw(std::uint32_t type, const Bytes& params) {
    // No padding is added, so the caller must pass a multiple of 4 bytes to get a well-formed
    // record.
    put32(b, type), put32(b, std::uint32_t(8 + params.size()));
    b.insert(b.end(), params.begin(), params.end());
    return *this;
  }
  Bytes done() {
    rec(14, {0, 0, 0});
    return b;
  }
};

float bits_to_float(std::uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
// World transforms are stored as floats; this gives the bit pattern to put into an integer
// parameter list.
std::uint32_t float_bits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// A BITMAPINFOHEADER (40 bytes) followed by palette entries.
Bytes dib_header(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression = 0,
                 std::uint32_t used = 0, std::uint32_t size = 40) {
  // `size` is both the value in the first field and the length filled up with zeros, so 124 gives
  // a whole V5 header. A negative height means rows stored top to bottom.
  Bytes b;
  put32(b, size), put32(b, std::uint32_t(w)), put32(b, std::uint32_t(h)), put16(b, 1), put16(b, bits);
  put32(b, compression), put32(b, 0), put32(b, 0), put32(b, 0), put32(b, used), put32(b, 0);
  while (b.size() < size) b.push_back(0);
  return b;
}

// 2 x 2 bottom-up 24-bit: bottom row red, green; top row blue, white.
Bytes dib_2x2() {
  Bytes d = dib_header(2, 2, 24);
  // Each pixel is blue, green, red. A row of two pixels takes 6 bytes and is padded to 8, because
  // rows are aligned to 4 bytes.
  const std::uint8_t rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  d.insert(d.end(), rows, rows + 16);
  return d;
}

// Packs each pixel as 0xAABBGGRR, the layout of Colour, so expected values read the same for
// images and fills.
std::vector<std::uint32_t> pixels(const Bytes& rgba) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.push_back(rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16) | (std::uint32_t(rgba[i + 3]) << 24));
  return out;
}

// Both at() and std::get throw on a missing command or an image, so a wrong result fails the test
// instead of reading out of bounds.
const MetafilePath& path_at(const MetafilePicture& p, std::size_t i) { return std::get<MetafilePath>(p.commands.at(i)); }

}  // namespace

TEST(MetafileDetection, Table) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  Bytes emf43(43, 0), emf44(44, 0), emf_ok(44, 0);
  // The two EMF cases without a signature differ only in length: at 43 bytes the signature is not
  // looked at, at 44 it is read and found to be 0.
  emf43[0] = emf44[0] = emf_ok[0] = 1;
  set32(emf_ok, 40, 0x464D4520);
  // 43 bytes with first word 1 is a plain-WMF question: low 16 bits 1, but
  // header size 0, so no.
  Bytes wmf_v2 = Wmf().b, wmf_v1 = Wmf().b;
  // Bytes 4 and 5 hold the version, low byte first, so these give 0x0200 and 0x0100.
  wmf_v2[4] = 0, wmf_v2[5] = 2;
  wmf_v1[4] = 0, wmf_v1[5] = 1;
  Bytes disk = Wmf().b;
  disk[0] = 2;
  const Case cases[] = {
      {"three bytes", {1, 0, 9}, false},
      {"emf 43 bytes", emf43, false},
      {"emf without signature", emf44, false},
      {"emf", emf_ok, true},
      {"placeable key alone", {0xD7, 0xCD, 0xC6, 0x9A}, true},
      {"plain wmf v3", Wmf().b, true},
      {"plain wmf v1", wmf_v1, true},
      {"plain wmf disk", disk, true},
      {"plain wmf version 0x0200", wmf_v2, false},
      {"wmf header five bytes", {1, 0, 9, 0, 0}, false},
      {"png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_metafile(c.bytes), c.expected);
    if (!c.expected) {
      // Playback must refuse exactly what detection refuses, before either record player runs.
      EXPECT_EQ(play_metafile(c.bytes).error(), MetafileError::NotMetafile);
    }
  }
}

TEST(WmfPlayer, PlaceableRectangleScaledIntoPoints) {
  // 1440 units per inch, box 1440 x 720: 72 x 36 points.
  Wmf w(true, {0, 0, 1440, 720});
  w.rec(0x02FC, {0, 0x00FF, 0x0000, 0});                 // solid red brush -> object 0
  w.rec(0x012D, {0});                                    // select it
  w.rec(0x041B, {720, 1440, 0, 0});                      // rectangle (bottom, right, top, left)
  const auto pic = play_metafile(w.done());
  ASSERT_TRUE(pic);
  EXPECT_FLOAT_EQ(pic->width, 72);
  EXPECT_FLOAT_EQ(pic->height, 36);
  ASSERT_EQ(pic->commands.size(), 1u);
  const auto& p = path_at(*pic, 0);
  EXPECT_EQ(p.fill, 0xFF0000FFu);
  ASSERT_TRUE(p.stroke);
  EXPECT_EQ(p.stroke->colour, 0xFF000000u);
  // A MoveTo, three LineTo and a Close. Element 2 is the corner opposite the start, so it carries
  // the full width and height.
  ASSERT_EQ(p.elements.size(), 5u);
  EXPECT_FLOAT_EQ(p.elements[2].p[0][0], 72);
  EXPECT_FLOAT_EQ(p.elements[2].p[0][1], 36);
  EXPECT_EQ(p.elements[4].kind, ElementKind::Close);
}

// No map mode record is sent, so the mode stays 1 and the frame comes from mapping the window
// rectangle, not from the derived viewport.
TEST(WmfPlayer, PolylineWithWindowExtentAndNullBrush) {
  Wmf w;
  w.rec(0x020C, {50, 100});  // window ext y, x: frame from window extent
  w.rec(0x012D, {0x8005});   // null brush
  // A count of 3, then x, y pairs. A polyline is not closed, so three points give three elements
  // and no Close.
  w.rec(0x0325, {3, 0, 0, 100, 0, 100, 50});
  const auto pic = play_metafile(w.done());
  ASSERT_TRUE(pic);
  EXPECT_FLOAT_EQ(pic->width, 100);
  EXPECT_FLOAT_EQ(pic->height, 50);
  ASSERT_EQ(pic->commands.size(), 1u);
  const auto& p = path_at(*pic, 0);
  EXPECT_FALSE(p.fill);
  EXPECT_EQ(p.elements.size(), 3u);
  EXPECT_FLOAT_EQ(p.elements[2].p[0][1], 50);
}

TEST(WmfPlayer, MirroredWindowExtentAndFrames) {
  PlaybackContext probe;
  Wmf w;
  w.rec(0x0103, {8});
  // Stored y first: the window is -2000 wide and 1000 high. The derived viewport is 2000 x 1000,
  // so the x scale is -1 and the y scale is 1.
  w.rec(0x020C, {1000, -2000});
  // Right is -10 and left is 0. Element 1 is the top right corner, the first one to show the
  // mirroring.
  w.rec(0x041B, {10, -10, 0, 0});
  const auto played = play_wmf(w.done());
  ASSERT_TRUE(played);
  EXPECT_EQ(played->frame_kind, FrameKind::Measured);
  EXPECT_DOUBLE_EQ(played->frame_size.x, 2000);
  EXPECT_DOUBLE_EQ(played->frame_size.y, 1000);
  const auto& p = std::get<DevicePath>(played->commands.at(0));
  EXPECT_DOUBLE_EQ(p.elements[1].p[0].x, 10);  // x mirrored: -10 -> 10
}

TEST(WmfPlayer, RefusalsAndEmptyPictures) {
  // EOF first: no records.
  EXPECT_EQ(play_metafile(Wmf().done()).error(), MetafileError::NoRecords);
  // A text record only: success, nothing drawn, 0 x 0.
  Wmf text;
  // The player has no case for this function but still counts it as dispatched, which is what
  // separates an empty picture from NoRecords.
  text.rec(0x0521, {2, 'h' | ('i' << 8), 0, 0});
  const auto pic = play_metafile(text.done());
  ASSERT_TRUE(pic);
  EXPECT_TRUE(pic->commands.empty());
  EXPECT_EQ(pic->width, 0);
  // Header size below 9 and a truncated placeable header.
  Bytes bad = Wmf().done();
  // Byte 2 is the low byte of the header size in words. play_wmf is called directly because
  // is_metafile accepts only 9 and would answer NotMetafile first.
  bad[2] = 8;
  EXPECT_EQ(play_wmf(bad).error(), MetafileError::BadHeader);
  // Thirteen bytes: the key is enough for detection, but the box needs 14.
  EXPECT_EQ(play_metafile(Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0}).error(), MetafileError::BadHeader);
  // A record running past the end stops playback before it.
  Wmf past;
  past.rec(0x041B, {10, 10, 0, 0});
  Bytes cut = past.b;
  // The record announces 7 words, 14 bytes, and only 12 are left.
  cut.resize(cut.size() - 2);
  EXPECT_EQ(play_metafile(cut).error(), MetafileError::NoRecords);
}

// The zero-width box is ignored, so coordinates keep a scale of 1, no frame is reported, and the
// picture takes the bounds of the rectangle, 20 x 10.
TEST(WmfPlayer, PlaceableZeroWidthKeepsTextMapping) {
  Wmf w(true, {0, 0, 0, 720});
  w.rec(0x041B, {10, 20, 0, 0});
  const auto played = play_wmf(w.done());
  ASSERT_TRUE(played);
  EXPECT_EQ(played->frame_kind, FrameKind::Unknown);
  const auto pic = play_metafile(w.done());
  EXPECT_FLOAT_EQ(pic->width, 20);
  EXPECT_FLOAT_EQ(pic->height, 10);
}

TEST(WmfPlayer, ObjectsStockAndPlaceholders) {
  Wmf w;
  // Parameters are style, width, an unused second width, then the colour as low and high word.
  w.rec(0x02FA, {0, 3, 0, 0x00FF, 0});           // red pen, width 3 -> 0
  w.rec(0x02FB, {});                             // font -> 1
  w.rec(0x02FA, {0, 1, 0, 0xFF00, 0});           // pen -> 2
  w.rec(0x012D, {0});
  w.rec(0x012D, {1});                            // a font: nothing changes
  // The top bit selects a stock object, not slot 4 of the table. The red pen must survive both
  // this and the font selected before.
  w.rec(0x012D, {0x8004});                       // black stock brush
  w.rec(0x041B, {10, 10, 0, 0});
  const auto played = play_wmf(w.done());
  ASSERT_TRUE(played);
  const auto& p = std::get<DevicePath>(played->commands.at(0));
  EXPECT_EQ(p.fill, 0xFF000000u);
  EXPECT_EQ(p.stroke->colour, 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(p.stroke->width, 3);
}

TEST(WmfPlayer, DibBitBltPatcopyFillsAndDibIsPlaced) {
  Wmf w;
  w.rec(0x02FC, {0, 0xFF00, 0x0000, 0});
  w.rec(0x012D, {0});
  // PATCOPY with a bitmap still fills the destination.
  Bytes params;
  // The parameters start at byte 6 of the record, so every offset in this vector is 6 less than
  // the record offset.
  put32(params, 0xF00021);
  for (std::int16_t v : {0, 0, 2, 2, 0, 0, 0}) put16(params, std::uint16_t(v));  // ..., h, w, y, x at 14..20
  params[8] = 2, params[10] = 2;  // height at 14, width at 16 (record offsets)
  const Bytes dib = dib_2x2();
  params.insert(params.end(), dib.begin(), dib.end());
  w.raw(0x0940, params);
  // SRCCOPY through META_STRETCHDIB: rop 6, usage 10, src h 12, w 14, y 16, x 18, dst h 20, w 22, y 24, x 26.
  Bytes s;
  put32(s, 0xCC0020);
  for (std::int16_t v : {0, 2, 2, 0, 0, 20, 20, 5, 5}) put16(s, std::uint16_t(v));
  s.insert(s.end(), dib.begin(), dib.end());
  w.raw(0x0F43, s);
  const auto played = play_wmf(w.done());
  ASSERT_TRUE(played);
  ASSERT_EQ(played->commands.size(), 2u);
  // The green of the selected brush shows that the bitmap's own colours were not used.
  EXPECT_EQ(std::get<DevicePath>(played->commands[0]).fill, 0xFF00FF00u);
  const auto& im = std::get<DeviceImage>(played->commands[1]);
  EXPECT_EQ(im.pixel_width, 2u);
  EXPECT_DOUBLE_EQ(im.x, 5);
  EXPECT_DOUBLE_EQ(im.width, 20);
  // The file stores the bottom row first; the decoded image starts with the top row, blue and
  // white.
  EXPECT_EQ(pixels(im.pixels), (std::vector<std::uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00}));
}

TEST(WmfPlayer, PolyPolygonCountsSumPastTheLimitIsSkipped) {
  Wmf w;
  // Two polygons of 3 points and a valid one after a hostile count.
  w.rec(0x0538, {2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30});
  w.rec(0x0538, {32, /*counts summing to 2,000,001*/ 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
                 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
                 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 33951});
  const auto played = play_wmf(w.done());
  ASSERT_TRUE(played);
  ASSERT_EQ(played->commands.size(), 1u);
  // Two closed triangles of four elements each, a MoveTo, two LineTo and a Close, all from the
  // first record.
  EXPECT_EQ(std::get<DevicePath>(played->commands[0]).elements.size(), 8u);
}

// ---- EMF ----

TEST(EmfPlayer, PhysicalFrameAndPixelsPerMm) {
  Emf e;
  e.rec(43, {0, 0, 101, 101});
  const auto played = play_emf(e.done());
  ASSERT_TRUE(played);
  EXPECT_EQ(played->frame_kind, FrameKind::Physical);
  // An inch is 25.4 mm, at 4 pixels per millimetre 101.6 pixels, and 72 points.
  EXPECT_NEAR(played->frame_size.x, 101.6, 1e-9);
  EXPECT_NEAR(played->size_points.x, 72, 1e-9);
  // 4 pixels per mm: map mode 2 (0.1 mm) scales by 0.4.
  Emf m;
  m.rec(17, {2});
  // In this map mode y grows upwards, so -100 units become +40 pixels: 100 * 0.1 mm * 4 pixels,
  // with the sign turned.
  m.rec(43, {0, 0, 100, -100});
  const auto mm = play_emf(m.done());
  const auto& p = std::get<DevicePath>(mm->commands.at(0));
  EXPECT_NEAR(p.elements[2].p[0].x, 40, 1e-9);
  EXPECT_NEAR(p.elements[2].p[0].y, 40, 1e-9);
}

TEST(EmfPlayer, MeasuredFrameFromBounds) {
  // With an empty physical frame the player falls back to the bounds, 100 x 50 with its origin at
  // 10, 20.
  Emf e({10, 20, 110, 70}, {0, 0, 0, 0});
  e.rec(43, {10, 20, 110, 70});
  const auto played = play_emf(e.done());
  ASSERT_TRUE(played);
  EXPECT_EQ(played->frame_kind, FrameKind::Measured);
  EXPECT_DOUBLE_EQ(played->frame_origin.x, 10);
  EXPECT_DOUBLE_EQ(played->frame_size.y, 50);
  const auto pic = play_metafile(e.done());
  EXPECT_FLOAT_EQ(pic->width, 100);
  // play_metafile subtracts the frame origin, so the corner at x = 10 moves to 0.
  EXPECT_FLOAT_EQ(path_at(*pic, 0).elements[0].p[0][0], 0);
}

TEST(EmfPlayer, FramingFaults) {
  Emf e;
  EXPECT_EQ(play_metafile(Emf().done()).error(), MetafileError::NoRecords);
  Emf odd;
  odd.rec(43, {0, 0, 10, 10});
  Bytes b = odd.b;
  put32(b, 43), put32(b, 10), put16(b, 0);  // size 10: not a multiple of 4
  // Zeros follow so that the announced size fits in the data; only the size rule can stop
  // playback. The rectangle drawn before it is kept.
  b.insert(b.end(), 30, 0);
  const auto played = play_emf(b);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->commands.size(), 1u);
  Bytes short_header(43, 0);
  // Called directly, since play_metafile would already refuse these bytes as no metafile.
  EXPECT_EQ(play_emf(short_header).error(), MetafileError::BadHeader);
}

TEST(EmfPlayer, PathBracketIsConsumed) {
  Emf e;
  e.rec(59, {});
  // Inside the bracket the rectangle is collected and not drawn. The first 62 paints and empties
  // the collected path, so the second has nothing to paint.
  e.rec(43, {0, 0, 10, 10});
  e.rec(60, {});
  e.rec(62, {0, 0, 0, 0});
  e.rec(62, {0, 0, 0, 0});
  const auto played = play_emf(e.done());
  ASSERT_TRUE(played);
  ASSERT_EQ(played->commands.size(), 1u);
  const auto& p = std::get<DevicePath>(played->commands[0]);
  EXPECT_TRUE(p.fill);
  EXPECT_FALSE(p.stroke);
}

TEST(EmfPlayer, ExtendedPenWidthOnlyWhenGeometric) {
  for (const auto& [style, width] : {std::pair{0x10000, 5.0}, std::pair{0, 0.0}}) {
    SCOPED_TRACE(style);
    Emf e;
    // The sixth value is the pen style, then come width, brush style and colour. The width of 5
    // counts only with style bit 0x10000; otherwise it becomes 0.
    e.rec(95, {1, 0, 0, 0, 0, style, 5, 0, 0x00FF});
    e.rec(37, {1});
    e.rec(4, {0, 0, 0, 0, 2, 0, 0, 10, 10});
    const auto played = play_emf(e.done());
    const auto& p = std::get<DevicePath>(played->commands.at(0));
    EXPECT_DOUBLE_EQ(p.stroke->width, width);
    EXPECT_EQ(p.stroke->colour, 0xFF0000FFu);
  }
  Emf null_brush;
  // Brush style 1 makes the pen itself invisible, so the line produces no command at all, not a
  // path without a stroke.
  null_brush.rec(95, {1, 0, 0, 0, 0, 0x10000, 5, 1, 0});
  null_brush.rec(37, {1});
  null_brush.rec(4, {0, 0, 0, 0, 2, 0, 0, 10, 10});
  EXPECT_TRUE(play_emf(null_brush.done())->commands.empty());
}

TEST(EmfPlayer, BitmapRecords) {
  // DSTINVERT without bitmap draws nothing.
  Emf inv;
  inv.rec(76, {0, 0, 0, 0, 0, 0, 10, 10, 0x550009});
  EXPECT_TRUE(play_emf(inv.done())->commands.empty());
  // SETDIBITSTODEVICE with source height 0 is skipped; with 2 x 2 it places the bitmap.
  const Bytes dib = dib_2x2();
  auto setdib = [&](std::int32_t h) {
    // Positions in this vector are 8 less than in the record, because the type and size come
    // first. The bitmap header therefore starts at 8 + 64 = 72 and the bits at 72 + 40 = 112.
    Bytes p(64, 0);  // fields 8..71 of the record
    set32(p, 16, 0), set32(p, 20, 0);             // dest x, y at 24, 28
    set32(p, 32, 2), set32(p, 36, std::uint32_t(h));  // source width, height at 40, 44
    set32(p, 40, 72), set32(p, 44, 40);           // header offset, size at 48, 52
    set32(p, 48, 112), set32(p, 52, 16);          // bits at 56, 60
    p.insert(p.end(), dib.begin(), dib.end());
    Emf e;
    e.raw(80, p);
    return play_emf(e.done());
  };
  EXPECT_TRUE(setdib(0)->commands.empty());
  const auto two = setdib(2);
  ASSERT_EQ(two->commands.size(), 1u);
  // The first pixel is blue, from the top row, so the rows have been turned over here as well.
  EXPECT_EQ(pixels(std::get<DeviceImage>(two->commands[0]).pixels)[0], 0xFFFF0000u);
  // ALPHABLEND with constant alpha 128 and no per-pixel alpha.
  Bytes a(100, 0);  // fields 8..107
  set32(a, 24, 10), set32(a, 28, 10);  // dest width, height at 32, 36
  a[34] = 128;                          // constant alpha at 42
  set32(a, 76, 108), set32(a, 80, 40);  // header at 84, 88
  set32(a, 84, 148), set32(a, 88, 16);  // bits at 92, 96
  a.insert(a.end(), dib.begin(), dib.end());
  Emf blend;
  blend.raw(114, a);
  const auto b = play_emf(blend.done());
  ASSERT_EQ(b->commands.size(), 1u);
  // The bitmap is opaque, so the constant alpha alone decides the result: 128 for every pixel.
  for (auto px : pixels(std::get<DeviceImage>(b->commands[0]).pixels)) EXPECT_EQ(px >> 24, 128u);
}

TEST(EmfPlayer, WorldTransformAndSaveRestore) {
  Emf e;
  e.rec(33, {});
  // Scale 2 with an x offset of 5: the corner at 10 maps to 10 * 2 + 5 = 25. After the restore it
  // maps to 10 again, so the transform is part of the saved state.
  e.rec(35, {int(float_bits(2)), 0, 0, int(float_bits(2)), int(float_bits(5)), 0});
  e.rec(43, {0, 0, 10, 10});
  e.rec(34, {-1});
  e.rec(43, {0, 0, 10, 10});
  const auto played = play_emf(e.done());
  ASSERT_EQ(played->commands.size(), 2u);
  EXPECT_DOUBLE_EQ(std::get<DevicePath>(played->commands[0]).elements[2].p[0].x, 25);
  EXPECT_DOUBLE_EQ(std::get<DevicePath>(played->commands[1]).elements[2].p[0].x, 10);
  (void)bits_to_float;
}

// The save stack ends playback at its 1,025th entry (what came before is
// kept); the object table drops its 4,097th object and playback goes on.
TEST(Players, LimitsEndOrDropInsidePlayback) {
  for (const auto& [saves, drawn] : {std::pair{1024, 2u}, std::pair{1025, 1u}}) {
    SCOPED_TRACE(saves);
    Emf e;
    // Drawn before the saves, this rectangle must survive in both cases. The second one appears
    // only when the stack has not overflowed.
    e.rec(43, {0, 0, 5, 5});
    for (int i = 0; i < saves; ++i) e.rec(33, {});
    e.rec(43, {0, 0, 10, 10});
    EXPECT_EQ(play_emf(e.done())->commands.size(), drawn);
  }
  Wmf w;
  for (int i = 0; i < 4096; ++i) w.rec(0x02FC, {0, 0x00FF, 0, 0});  // red brushes fill the table
  w.rec(0x02FC, {0, 0xFF00, 0, 0});                                 // green: dropped
  // Slot 4095 is the last one. A red fill shows that the extra brush neither replaced it nor
  // stopped the later records.
  w.rec(0x012D, {4095});
  w.rec(0x041B, {10, 10, 0, 0});
  const auto played = play_wmf(w.done());
  ASSERT_EQ(played->commands.size(), 1u);
  EXPECT_EQ(std::get<DevicePath>(played->commands[0]).fill, 0xFF0000FFu);
}

// ---- playback context ----

TEST(PlaybackContext, MappingAndPenWidths) {
  PlaybackContext c;
  c.mapping.map_mode = 7;
  c.mapping.window_ext = {100, 50};
  // The raw scales are 1 and -2. Mode 7 keeps both axes equal by taking the smaller size, 1, while
  // each axis keeps its own sign.
  c.mapping.viewport_ext = {100, -100};
  EXPECT_DOUBLE_EQ(c.map_scale().x, 1);
  EXPECT_DOUBLE_EQ(c.map_scale().y, -1);
  PlaybackContext m;
  m.mapping.map_mode = 2;
  m.pen.width = 2;
  // Two units of 0.1 mm, turned into pixels by the default resolution. A width of 0 has to stay 0
  // under any scale.
  EXPECT_DOUBLE_EQ(m.stroke_from_pen()->width, 2 * 0.1 * 3.7795275590551185);
  m.pen.width = 0;
  EXPECT_DOUBLE_EQ(m.stroke_from_pen()->width, 0);
}

TEST(PlaybackContext, HatchedBrushAndNullPenDrawNothing) {
  PlaybackContext c;
  // Brush style 2 is not filled and pen style 5 is not stroked. With neither left, no command is
  // added, so the result is not an invisible path.
  c.brush = Brush{2, 0xFF00FF00};
  c.pen.style = 5;
  const Point pts[] = {{0, 0}, {10, 0}, {10, 10}};
  c.draw_poly(pts, true, true, true);
  EXPECT_TRUE(c.commands.empty());
}

TEST(PlaybackContext, RestoreLevels) {
  PlaybackContext c;
  for (int i = 0; i < 3; ++i) {
    // The saved widths are 1, 2 and 3, and the current width is still 3 after the loop.
    c.pen.width = i + 1;
    c.save_state();
  }
  // A positive number names a level counted from the bottom; level 5 does not exist, so nothing
  // changes.
  c.restore_state(5);
  EXPECT_EQ(c.saved.size(), 3u);
  c.restore_state(-1);
  EXPECT_EQ(c.saved.size(), 2u);
  EXPECT_DOUBLE_EQ(c.pen.width, 3);
  // Level 1 is the oldest entry. It is restored, and the entry above it is discarded as well.
  c.restore_state(1);
  EXPECT_TRUE(c.saved.empty());
  EXPECT_DOUBLE_EQ(c.pen.width, 1);
  // The smallest 32-bit value has no positive counterpart, so negating it as an int32 would
  // overflow. On an empty stack the call only has to return.
  c.restore_state(std::numeric_limits<std::int32_t>::min());
}

TEST(PlaybackContext, Limits) {
  // Save stack: 1024 saves fine, the 1025th ends playback.
  PlaybackContext s;
  for (std::size_t i = 0; i < MAX_SAVED; ++i) s.save_state();
  EXPECT_FALSE(s.limit_reached);
  s.save_state();
  EXPECT_TRUE(s.limit_reached);
  // Object table: the 4097th object is dropped without ending playback.
  PlaybackContext o;
  for (std::size_t i = 0; i < MAX_OBJECTS + 1; ++i) o.create_object(Brush{0, std::uint32_t(i)});
  EXPECT_EQ(o.objects.size(), MAX_OBJECTS);
  EXPECT_FALSE(o.limit_reached);
  // Index 4095 is still within the table and replaces an entry; 4096 is outside it and is ignored.
  o.create_object_at(4095, Pen{});
  o.create_object_at(4096, Pen{});
  EXPECT_EQ(o.objects.size(), MAX_OBJECTS);
  // Commands: 200,000 fine, one more ends playback.
  PlaybackContext k;
  for (std::size_t i = 0; i < MAX_COMMANDS; ++i) k.fill_solid_rect(0, 0, 1, 1, 0xFF000000);
  EXPECT_FALSE(k.limit_reached);
  k.fill_solid_rect(0, 0, 1, 1, 0xFF000000);
  EXPECT_TRUE(k.limit_reached);
  EXPECT_EQ(k.commands.size(), MAX_COMMANDS);
  // Bytes: a rectangle (280 bytes) fits exactly, the next does not.
  PlaybackContext b;
  // A rectangle has five elements at 56 bytes each. The budget is preset because drawing up to it
  // would take far too long.
  b.emitted_bytes = MAX_EMITTED_BYTES - 280;
  b.fill_solid_rect(0, 0, 1, 1, 0xFF000000);
  EXPECT_FALSE(b.limit_reached);
  b.fill_solid_rect(0, 0, 1, 1, 0xFF000000);
  EXPECT_TRUE(b.limit_reached);
}

TEST(PlaybackContext, ObjectIndicesAndFreeSlots) {
  PlaybackContext c;
  // Creating at slot 3 also makes slots 0 to 2, which stay free for create_object to fill.
  c.create_object_at(3, Pen{1, 0, 0xFF0000FF});
  EXPECT_EQ(c.objects.size(), 4u);
  c.create_object(Brush{0, 0xFF00FF00});  // lowest free slot: 0
  EXPECT_TRUE(std::holds_alternative<Brush>(c.objects[0]));
  c.delete_object(3);
  c.select_object(3);
  // The pen in slot 3 had width 1. It was deleted before being selected, so the current pen keeps
  // its default width of 0.
  EXPECT_DOUBLE_EQ(c.pen.width, 0);
}

TEST(PlaybackContext, FillByRopAndArcs) {
  PlaybackContext c;
  // With an invisible brush, the operation that paints with the brush draws nothing. Operation
  // 0x000042 fills in black whatever the brush is, and the open bracket does not hold it back.
  c.brush.style = 1;
  c.in_path_bracket = true;
  c.fill_rect_by_rop(0, 0, 5, 5, 0xF00021);
  EXPECT_TRUE(c.commands.empty());
  c.fill_rect_by_rop(0, 0, 5, 5, 0x000042);
  ASSERT_EQ(c.commands.size(), 1u);
  EXPECT_EQ(std::get<DevicePath>(c.commands[0]).fill, 0xFF000000u);
  // Start and end on one ray: a full ellipse traced backwards (4 cubics).
  const auto arc = arc_chord_pie_path(0, 0, 0, 10, 10, {10, 5}, {20, 5});
  ASSERT_EQ(arc.size(), 5u);
  EXPECT_NEAR(arc.back().p[2].x, 10, 1e-9);
  EXPECT_NEAR(arc[1].p[2].y, 0, 1e-9);  // first quarter goes up (decreasing angle)
  // A corner larger than the rectangle: zero-length lines, ellipse-like.
  const auto rr = round_rect_path(0, 0, 10, 10, 40, 40);
  // The corner radii are limited to half a side, 5, so the top edge starts and ends at the same
  // point.
  EXPECT_DOUBLE_EQ(rr[0].p[0].x, 5);
  EXPECT_DOUBLE_EQ(rr[1].p[0].x, 5);
}

// ---- DIB ----

TEST(Dib, DecodingTable) {
  const Bytes d = dib_2x2();
  // The empty source rectangle stands for the whole bitmap: all four pixels come back.
  const auto whole = decode_dib(std::span(d).first(40), std::span(d).subspan(40), false, {}, {0, 0, 2, 2});
  ASSERT_TRUE(whole);
  EXPECT_EQ(pixels(whole->rgba), (std::vector<std::uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00}));
  // 4 bits, 2 colours used, pixel value 5: opaque black.
  Bytes four = dib_header(2, 1, 4, 0, 2);
  for (std::uint8_t v : {0, 0, 255, 0, 0, 255, 0, 0}) four.push_back(v);
  // The high half of each byte comes first: index 5 has no palette entry, index 1 is green.
  const Bytes bits4{0x51, 0, 0, 0};
  const auto p4 = decode_dib(four, bits4, false, {}, {0, 0, 2, 1});
  ASSERT_TRUE(p4);
  EXPECT_EQ(pixels(p4->rgba), (std::vector<std::uint32_t>{0xFF000000, 0xFF00FF00}));
  // 16-bit BI_RGB.
  const Bytes h16 = dib_header(2, -1, 16);
  // Two pixels with five bits a channel. All channels at 31 must reach 255, not 248, and channels
  // at 1 become 8.
  const Bytes b16{0xFF, 0x7F, 0x21, 0x04};
  const auto p16 = decode_dib(h16, b16, false, {}, {0, 0, 2, 1});
  ASSERT_TRUE(p16);
  EXPECT_EQ(pixels(p16->rgba), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF080808}));
  // RLE8 refused; header too short refused; the 12-byte core header refused.
  EXPECT_FALSE(decode_dib(dib_header(2, 1, 8, 1), Bytes(8, 0), false, {}, {}));
  EXPECT_FALSE(decode_dib(Bytes(35, 0), Bytes(8, 0), false, {}, {}));
  // Bits too short for the rows.
  EXPECT_FALSE(decode_dib(std::span(d).first(40), std::span(d).subspan(40, 15), false, {}, {0, 0, 2, 2}));
}

TEST(Dib, BitfieldsInAV5Header) {
  Bytes h = dib_header(1, 1, 32, 3, 0, 124);
  // In this header the masks lie inside it, from byte 40. With the alpha flag set, the top byte of
  // the pixel, 0x80, becomes its alpha.
  set32(h, 40, 0x000000FF), set32(h, 44, 0x0000FF00), set32(h, 48, 0x00FF0000);
  const Bytes bits{0x11, 0x22, 0x33, 0x80};
  const auto p = decode_dib(h, bits, true, {}, {0, 0, 1, 1});
  ASSERT_TRUE(p);
  EXPECT_EQ(pixels(p->rgba)[0], 0x80332211u);
  // With a 40-byte header the masks are 12 bytes after it.
  Bytes h40 = dib_header(1, 1, 16, 3);
  put32(h40, 0xF800), put32(h40, 0x07E0), put32(h40, 0x001F);
  const auto q = decode_dib(h40, Bytes{0x00, 0xF8, 0, 0}, false, {}, {0, 0, 1, 1});
  ASSERT_TRUE(q);
  EXPECT_EQ(pixels(q->rgba)[0], 0xFF0000FFu);
  // The masks need 40 + 12 = 52 bytes, one more than this.
  EXPECT_FALSE(decode_dib(std::span(h40).first(51), Bytes(4, 0), false, {}, {}));
}

TEST(Dib, SourceRectangleOutsideTheBitmapKeepsProportions) {
  Bytes h = dib_header(10, -1, 24);
  // The source covers columns -10 to 10, of which only the right half exists. Those 10 columns
  // take the right half of the destination, 100 to 200.
  const auto p = decode_dib(h, Bytes(32, 0), false, {-10, 0, 20, 1}, {0, 0, 200, 1});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 10u);
  EXPECT_DOUBLE_EQ(p->dest.x, 100);
  EXPECT_DOUBLE_EQ(p->dest.width, 100);
  // This source begins just past the last column, so nothing overlaps.
  EXPECT_FALSE(decode_dib(h, Bytes(32, 0), false, {10, 0, 5, 1}, {0, 0, 200, 1}));
}

TEST(Dib, PixelCapBothSides) {
  // 40,000,000 x 1 at 1 bit: accepted (one pixel decoded through the source
  // rectangle); one pixel more is refused before anything is read.
  const Bytes bits(5'000'000, 0xFF);
  Bytes at = dib_header(40'000'000, 1, 1);
  put32(at, 0), put32(at, 0x00FFFFFF);
  const auto ok = decode_dib(at, bits, false, {0, 0, 1, 1}, {0, 0, 1, 1});
  ASSERT_TRUE(ok);
  EXPECT_EQ(pixels(ok->rgba)[0], 0xFFFFFFFFu);
  Bytes over = dib_header(40'000'001, 1, 1);
  put32(over, 0), put32(over, 0x00FFFFFF);
  // The bits are long enough for the wider row, 5,000,004 bytes after alignment, so the pixel
  // count is the reason for the refusal.
  EXPECT_FALSE(decode_dib(over, Bytes(5'000'004, 0), false, {0, 0, 1, 1}, {0, 0, 1, 1}));
}

TEST(Dib, BlitModesAndMirroring) {
  // One black, one white and one half-transparent pixel, as RGBA.
  DecodedImage im{{0, 0, 0, 255, 255, 255, 255, 255, 10, 20, 30, 128}, 3, 1, {}};
  DecodedImage paint = im, and_ = im, pre = im;
  // Painting with OR leaves the target unchanged where the source is black, so black becomes
  // transparent. AND works the other way round, so white does.
  apply_blit_mode(paint, RasterOp{0xEE0086});
  EXPECT_EQ(paint.rgba[3], 0);
  EXPECT_EQ(paint.rgba[7], 255);
  apply_blit_mode(and_, RasterOp{0x8800C6});
  EXPECT_EQ(and_.rgba[3], 255);
  EXPECT_EQ(and_.rgba[7], 0);
  apply_blit_mode(pre, AlphaBlend{255, true});
  // Colours multiplied by alpha are divided by it again, rounding to nearest: (64 + 2550) / 128
  // gives 20.
  EXPECT_EQ(pre.rgba[8], std::uint8_t((64 + 10 * 255) / 128));
  EXPECT_EQ(pre.rgba[11], 128);
  // A destination with negative width mirrors and gives a positive width.
  PlaybackContext c;
  // The destination runs from 10 back to 0. The pixels are reversed, so the one with red 2 comes
  // first.
  DecodedImage m{{1, 0, 0, 255, 2, 0, 0, 255}, 2, 1, {10, 0, -10, 1}};
  push_image(c, m);
  const auto& d = std::get<DeviceImage>(c.commands.at(0));
  EXPECT_DOUBLE_EQ(d.x, 0);
  EXPECT_DOUBLE_EQ(d.width, 10);
  EXPECT_EQ(d.pixels[0], 2);
}

TEST(Dib, ImageBytesAgainstTheBudgetBeforeDecoding) {
  // A 2 x 2 bitmap is 16 bytes: it fits with 16 bytes left, and with 15 it
  // ends playback without its pixels ever being allocated.
  Bytes params;
  put32(params, 0xCC0020);
  for (std::int16_t v : {0, 2, 2, 0, 0, 2, 2, 0, 0}) put16(params, std::uint16_t(v));
  const Bytes dib = dib_2x2();
  params.insert(params.end(), dib.begin(), dib.end());
  Bytes record;
  // Built by hand because wmf_blit_dib takes the whole record and the bitmap's offset in it: 6
  // bytes of header and 22 of parameters make 28.
  put32(record, std::uint32_t(3 + params.size() / 2)), put16(record, 0x0F43);
  record.insert(record.end(), params.begin(), params.end());
  for (const auto& [left, fits] : {std::pair{std::uint64_t(16), true}, std::pair{std::uint64_t(15), false}}) {
    SCOPED_TRACE(left);
    PlaybackContext c;
    c.emitted_bytes = MAX_EMITTED_BYTES - left;
    wmf_blit_dib(c, record, 28, 0xCC0020, {0, 0, 2, 2}, {0, 0, 2, 2});
    EXPECT_EQ(c.commands.size(), fits ? 1u : 0u);
    EXPECT_EQ(c.limit_reached, !fits);
  }
  const auto over = decode_dib(std::span(dib).first(40), std::span(dib).subspan(40), false, {}, {0, 0, 2, 2}, 15);
  // An image over budget is still a result, with a flag and no pixels, so the caller can tell it
  // from a bitmap that cannot be decoded.
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->over_budget);
  EXPECT_TRUE(over->rgba.empty());
}

// ---- placement and hand-over ----

TEST(Placement, CropAndScale) {
  Wmf w(true, {0, 0, 1440, 720});
  w.rec(0x041B, {720, 1440, 0, 0});
  const auto pic = play_metafile(w.done());
  ASSERT_TRUE(pic);
  // The destination is 144 x 72 for a picture of 72 x 36, a scale of 2: the far corner lands at
  // 100 + 144 and 100 + 72.
  const auto items = metafile_to_paths(*pic, {100, 100, 244, 172}, {0, 0, 0, 0});
  ASSERT_EQ(items.size(), 1u);
  const auto& s = std::get<PlacedShape>(items[0]);
  EXPECT_DOUBLE_EQ(s.path[2].p[0][0], 244);
  EXPECT_DOUBLE_EQ(s.path[2].p[0][1], 172);
  // Crop 0.5 and 0.5 leaves 5% visible, not nothing.
  const auto cropped = metafile_to_paths(*pic, {0, 0, 72, 36}, {0.5f, 0, 0.5f, 0});
  ASSERT_EQ(cropped.size(), 1u);
  // The visible 5% starts at x = 36 and is stretched 20 times, so the right edge of the picture
  // lands at 720, well outside the destination.
  EXPECT_NEAR(std::get<PlacedShape>(cropped[0]).path[2].p[0][0], (72 - 36) * 20.0, 1e-3);
  EXPECT_TRUE(metafile_to_paths(*pic, {0, 0, 0, 36}, {}).empty());
  // A picture of size 0 x 0 would make the scale infinite, so nothing is placed.
  EXPECT_TRUE(metafile_to_paths(MetafilePicture{}, {0, 0, 10, 10}, {}).empty());
}

TEST(Placement, TakeCommandImage) {
  MetafileCommand ok = MetafileImage{2, 1, 0, 0, 1, 1, Bytes(8, 7)};
  const auto taken = take_command_image(ok);
  ASSERT_TRUE(taken);
  EXPECT_EQ(std::get<2>(*taken).size(), 8u);
  EXPECT_TRUE(std::get<MetafileImage>(ok).pixels.empty());
  // The buffer is whole and only the side is one too long. The pixels are gone all the same after
  // the refusal.
  MetafileCommand wide = MetafileImage{30'001, 1, 0, 0, 1, 1, Bytes(30'001 * 4, 1)};
  EXPECT_FALSE(take_command_image(wide));
  EXPECT_TRUE(std::get<MetafileImage>(wide).pixels.empty());
  MetafileCommand edge = MetafileImage{30'000, 1, 0, 0, 1, 1, Bytes(30'000 * 4, 1)};
  EXPECT_TRUE(take_command_image(edge));
  MetafileCommand path = MetafilePath{};
  EXPECT_FALSE(take_command_image(path));
}

TEST(Placement, CollapsedPathIsDropped) {
  // A polyline of one point makes a single MoveTo: absent.
  Wmf w;
  w.rec(0x0325, {1, 5, 5});
  // Two points give a MoveTo and a LineTo, the shortest path that is kept.
  w.rec(0x0325, {2, 0, 0, 10, 10});
  const auto pic = play_metafile(w.done());
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->commands.size(), 1u);
}
