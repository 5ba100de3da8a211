// Drawings and pictures of the binary reader: OfficeArt records built here
// byte by byte (the drawing group, shape properties, BLIPs and picture
// headers, anchors and text-box ranges), each bound on both sides, and the
// LibreOffice-made fixture with an inline and an anchored picture, shapes,
// a text box and a group compared with what LibreOffice reads from it.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "word/docbin/detail/docbin_internal.h"
#include "word/docbin/docbin.h"
#include "word/docbin/tests/doc_builder.h"

namespace tavix {
namespace {

using namespace docbin;
using Buf = std::vector<std::uint8_t>;

// Writes the low byte first, whatever the byte order of the machine, and drops bits above 16. The
// document streams are built with the overloads on std::string from doc_builder.h; these append to
// a byte vector.
void add16(Buf& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void add32(Buf& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void add(Buf& b, const Buf& more) { b.insert(b.end(), more.begin(), more.end()); }

// One OfficeArt record: its header and body.
Buf rec(std::uint16_t type, std::uint16_t instance, const Buf& body, unsigned ver = 0) {
  Buf out;
  // The low 4 bits hold the version and the upper 12 the instance, so type 0xF00A with instance 1
  // and version 2 starts with the bytes 12 00 0A F0. The length written after the type leaves out
  // the 8 header bytes, which is why tests that need a bare body call subspan(8).
  add16(out, (instance << 4) | (ver & 0xF));
  add16(out, type);
  add32(out, static_cast<std::uint32_t>(body.size()));
  add(out, body);
  return out;
}
Buf cat(std::initializer_list<Buf> parts) {
  Buf out;
  for (const Buf& p : parts) add(out, p);
  return out;
}

// One entry of a property table. With an empty `complex`, `op` is the value itself; with bytes in
// `complex`, the tests pass their count as `op` and set the top bit of `opid`, as in 0x8381.
struct Prop {
  std::uint16_t opid;
  std::uint32_t op;
  Buf complex;
};
// Fixed 6-byte entries come first and the variable data follows them in the same order, so a body
// has to be built in two parts. The instance carries the number of entries, which tells where the
// data starts: with 11 properties it begins at byte 66.
Buf fopt(const std::vector<Prop>& props, std::uint16_t type = 0xF00B) {
  Buf body, tail;
  for (const Prop& p : props) {
    add16(body, p.opid);
    add32(body, p.op);
    add(tail, p.complex);
  }
  add(body, tail);
  return rec(type, static_cast<std::uint16_t>(props.size()), body, 3);
}
// The shape type has no field in the body; it travels in the record's instance, and the body holds
// the id and then the flags. The tests use flag 0x1 for a group shape, 0x4 for the patriarch and
// 0x8 for a deleted shape.
Buf fsp(std::uint16_t spt, std::uint32_t spid, std::uint32_t flags = 0) {
  Buf b;
  add32(b, spid);
  add32(b, flags);
  return rec(0xF00A, spt, b, 2);
}
// The four edges are written as left, top, right, bottom. Type 0xF009 gives a group's own
// coordinate space, and 0xF00F gives the place of a shape in the space of the group around it.
Buf anchor(std::uint16_t type, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t bo) {
  Buf b;
  for (std::int32_t v : {l, t, r, bo}) add32(b, static_cast<std::uint32_t>(v));
  return rec(type, 0, b);
}
// Version 0xF marks a container, whose body is a run of further records. `sp` wraps the records of
// one shape; `spgr` wraps a group, whose first `sp` describes the group itself.
Buf sp(std::initializer_list<Buf> children) { return rec(0xF004, 0, cat(children), 0xF); }
Buf spgr(std::initializer_list<Buf> children) { return rec(0xF003, 0, cat(children), 0xF); }

ShapeRecord shape_of(const Buf& body) {
  std::size_t budget = 1000;
  return read_shape(body, budget);
}

// The result points into `b` and copies nothing, so the buffer must outlive each use. A temporary
// is fine within one full expression, but a view that is kept, as in the `store` vectors below,
// needs a named buffer behind it.
Bytes view(const Buf& b) { return Bytes(b.data(), b.size()); }

// A bitmap BLIP of the given type: 16 bytes of id, a tag, the data.
Buf bitmap_blip(std::uint16_t type, const Buf& data, std::uint16_t instance = 0x46A) {
  // The data starts 17 bytes into the body, which fits an even instance such as the default 0x46A.
  // An odd instance announces a second 16-byte id, so passing one here would make the reader look
  // for the data 16 bytes too late.
  Buf body(16, 0xAB);
  body.push_back(0xFF);
  add(body, data);
  return rec(type, instance, body);
}
// The stored bytes follow a 50-byte header: the id at 0, the uncompressed size at 16, 24 bytes
// left zero, the stored size at 44, the compression at 48 and a filter byte at 49. Compression 0
// means a zlib stream and 0xFE means plain bytes. `cb_save` lets a test declare a stored size that
// differs from what is there.
Buf metafile_blip(std::uint16_t type, const Buf& stored, std::uint32_t cb_size, std::uint8_t compression,
                  std::optional<std::uint32_t> cb_save = std::nullopt) {
  Buf body(16, 0xCD);
  add32(body, cb_size);
  body.resize(body.size() + 24, 0);
  add32(body, cb_save.value_or(static_cast<std::uint32_t>(stored.size())));
  body.push_back(compression);
  body.push_back(0xFE);
  add(body, stored);
  return rec(type, 0x3D4, body);
}
// An FBSE with the BLIP embedded after it.
Buf fbse(const Buf& blip) {
  // Returns the body without a record header, the form in which the BLIP store holds its entries.
  // Where a whole record is needed, the caller wraps the result in rec(0xF007, ...). The size and
  // stream offset at bytes 20 and 28 stay zero because the BLIP is embedded.
  Buf body(36, 0);
  add(body, blip);
  return body;
}
Buf zlib_of(const Buf& in) {
  // compressBound gives the worst case to allocate. compress then replaces `n` with the length it
  // really wrote, so the buffer has to be cut to `n` or the stream would end in stray zeros.
  uLongf n = compressBound(static_cast<uLong>(in.size()));
  Buf out(n);
  compress(out.data(), &n, in.data(), static_cast<uLong>(in.size()));
  out.resize(n);
  return out;
}

// A signature with a few bytes after it, not a picture that can be decoded; that is enough where
// the reader passes the bytes through. The sizes, 12 here and 7 for the JPEG, enter the budget
// sums below.
const Buf kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4};
const Buf kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9};

// A 2 x 2 bitmap, 24 bits a pixel, bottom-up rows padded to 4 bytes.
Buf dib_2x2() {
  // The header takes 40 bytes, with the bits per pixel at offset 14, where a later test overwrites
  // them. The image size is 16 because a row of two 3-byte pixels is 6 bytes, padded to 8, and
  // there are two rows.
  Buf b;
  add32(b, 40);
  add32(b, 2);
  add32(b, 2);
  add16(b, 1);
  add16(b, 24);
  add32(b, 0);
  add32(b, 16);
  for (int i = 0; i < 4; ++i) add32(b, 0);
  for (int row = 0; row < 2; ++row) {
    for (int px = 0; px < 2; ++px) add(b, {0x10, 0x20, 0xF0});
    add(b, {0, 0});
  }
  return b;
}

// The budget counts records, not bytes, and is lowered in place, so one limit can span several
// calls. Two records take it from 100 to 98, and the stray byte at the end costs nothing.
TEST(DocbinOfficeArt, RecordsSplitWithinTheirContainerAndBudget) {
  // A record claiming more than is left is cut to what is there.
  Buf body = cat({rec(0xF00A, 1, {1, 2, 3, 4}), rec(0xF00D, 0, {})});
  body.push_back(0);  // fewer than 8 bytes left: no record
  std::size_t budget = 100;
  auto records = read_art_records(view(body), budget);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].rec_type, 0xF00A);
  EXPECT_EQ(records[0].instance, 1);
  EXPECT_EQ(records[0].body.size(), 4u);
  EXPECT_EQ(budget, 98u);
  Buf cut = rec(0xF00B, 0, Buf(20, 0));
  // The header still claims 20 bytes, but 14 - 8 = 6 are left after it. The reader has to return
  // those 6 instead of rejecting the record or reading past the end.
  cut.resize(14);
  budget = 100;
  records = read_art_records(view(cut), budget);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].body.size(), 6u);
  budget = 1;
  EXPECT_EQ(read_art_records(view(body), budget).size(), 1u);
  EXPECT_EQ(budget, 0u);
}

TEST(DocbinOfficeArt, ShapePropertiesAndLaterValuesWin) {
  // The description is UTF-16 with a closing zero: 8 bytes of text, 2 of terminator and the odd
  // one, 11 in all. The terminator must not show up in the resulting "Logo".
  Buf desc;
  for (char16_t c : std::u16string(u"Logo")) add16(desc, c);
  add16(desc, 0);
  desc.push_back('x');  // odd length: the last byte is not read
  // Rotation and crops are 16.16 fixed point: -90 * 65536 reads as -90, 0x4000 as 0.25, and
  // 0x20000 as 2, which is clamped. The second table, of type 0xF122, sets 0x0104 again, so
  // picture index 9 replaces 7.
  Buf body = cat({fsp(3, 1025, 0x40 | 0x80),
                  fopt({{0x0004, static_cast<std::uint32_t>(-90 * 65536)},
                        {0x0100, 0x4000},
                        {0x0102, 0x10000 * 2},  // above 0.99: clamped
                        {0x0104, 7},
                        {0x0181, 0x0800FF00},  // scheme colour: ignored
                        {0x01C0, 0x00332211},
                        {0x01BF, 0x00000000},  // fUsefFilled off: unset
                        {0x01FF, (1u << 19)},  // fUsefLine on, fLine off
                        {0x0385, 12700},
                        {0x0390, 1},
                        {0x8381, static_cast<std::uint32_t>(desc.size()), desc}}),
                  fopt({{0x0104, 9}}, 0xF122), anchor(0xF00F, 1, 2, 3, 4), rec(0xF00D, 0, {})});
  // Property order and array order differ for crops: 0x0100 is the top edge and lands in crop[1],
  // while 0x0102 is the left edge and lands in crop[0]. Colours keep red in the low byte, so
  // 0x00332211 becomes 11, 22, 33.
  const ShapeRecord s = shape_of(body);
  EXPECT_EQ(s.spt, 3);
  EXPECT_EQ(s.spid, 1025u);
  EXPECT_EQ(s.flags, 0xC0u);
  EXPECT_FLOAT_EQ(s.rotation, -90);
  EXPECT_FLOAT_EQ(s.crop[1], 0.25f);
  EXPECT_FLOAT_EQ(s.crop[0], 0.99f);
  EXPECT_EQ(s.pib, 9u);
  EXPECT_FALSE(s.fill_color);
  EXPECT_EQ(s.line_color, (word::Rgb{0x11, 0x22, 0x33}));
  EXPECT_EQ(s.filled, TriState::Unset);
  // A boolean property pairs a value bit with a "use" bit 16 places higher. Bit 19 set with bit 3
  // clear is an explicit False, whereas a clear use bit leaves the state Unset, so that a default
  // can still apply.
  EXPECT_EQ(s.stroked, TriState::False);
  EXPECT_EQ(s.wrap_dist[1], 12700u);
  EXPECT_FALSE(s.wrap_dist[0]);
  EXPECT_EQ(s.posrelh, 1u);
  EXPECT_EQ(s.description, "Logo");
  ASSERT_TRUE(s.child_anchor);
  EXPECT_EQ(s.child_anchor->bottom, 4);
  EXPECT_TRUE(s.has_client_textbox);
}

TEST(DocbinOfficeArt, DrawingGroupStoreAndMaps) {
  // The store skips records other than FBSE; drawings 0 and 2 go to the
  // main and header maps; a repeated id keeps the first node; a deleted
  // child disappears while a deleted group shape keeps its group; a
  // ninth drawing is not read.
  const Buf store = rec(0xF001, 3, cat({rec(0xF007, 5, Buf(36, 1)), rec(0xF00B, 0, {}), rec(0xF007, 5, Buf(40, 2))}), 0xF);
  const Buf dgg = rec(0xF000, 0, cat({rec(0xF006, 0, Buf(16, 0)), store}), 0xF);
  // Builds one drawing: a label byte, which stands outside the records, then the 0xF002 container.
  // Flags 0x5 make the leading shape a group and the patriarch, the root that holds the other
  // shapes and is not drawn itself.
  auto drawing = [](std::uint8_t lbl, std::initializer_list<Buf> shapes) {
    Buf out{lbl};
    Buf top = cat({sp({fsp(0, 1024, 0x5)})});
    for (const Buf& s : shapes) add(top, s);
    add(out, rec(0xF002, 0, cat({rec(0xF008, 0, Buf(8, 0)), spgr({top})}), 0xF));
    return out;
  };
  // spgr({top}) wraps the whole list: the patriarch first, then the shapes.
  Buf group = spgr({sp({fsp(0, 2000, 0x8 | 0x1)}), sp({fsp(1, 2001)}), sp({fsp(1, 2002, 0x8)})});
  Buf content = dgg;
  add(content, drawing(0, {sp({fsp(1, 1025)}), sp({fsp(3, 1025)}), group}));
  add(content, drawing(2, {sp({fsp(1, 3000)})}));
  // Six fillers after the two drawings above make eight, so the one that holds shape 9999 is the
  // ninth and falls past the limit.
  for (int i = 0; i < 6; ++i) add(content, drawing(1, {}));
  add(content, drawing(0, {sp({fsp(1, 9999)})}));
  const OfficeArtContent art = read_officeart_content(view(content));
  // Two of the three store records are FBSEs. Their body sizes differ, 36 and 40, so the check on
  // the second entry also shows that the 0xF00B record between them took no slot and shifted no
  // index.
  ASSERT_EQ(art.blip_store.size(), 2u);
  EXPECT_EQ(art.blip_store[1].size(), 40u);
  ASSERT_TRUE(art.main_drawings.contains(1025));
  EXPECT_EQ(art.main_drawings.at(1025).shape.spt, 1);
  ASSERT_TRUE(art.main_drawings.contains(2000));
  // Shape 2000 carries the deleted flag together with the group flag and is still here. Of its two
  // children, 2002 is deleted, which leaves 2001.
  const ShapeNode& g = art.main_drawings.at(2000);
  EXPECT_TRUE(g.group);
  ASSERT_EQ(g.children.size(), 1u);
  EXPECT_EQ(g.children[0].shape.spid, 2001u);
  EXPECT_FALSE(art.main_drawings.contains(1024));  // the patriarch
  EXPECT_FALSE(art.main_drawings.contains(9999));
  EXPECT_TRUE(art.header_drawings.contains(3000));

  // Without a drawing-group record first the drawings are still read.
  Buf plain = rec(0xF00B, 0, {});
  add(plain, drawing(0, {sp({fsp(1, 77)})}));
  const OfficeArtContent other = read_officeart_content(view(plain));
  EXPECT_TRUE(other.blip_store.empty());
  EXPECT_TRUE(other.main_drawings.contains(77));
  EXPECT_TRUE(read_officeart_content(view(Buf(7, 0))).main_drawings.empty());
}

TEST(DocbinOfficeArt, GroupsNestElevenLevelsDeep) {
  // Builds from the inside out: the innermost group gets id 500 + levels, and each round wraps the
  // result in a group with its own shape first. The inner group is therefore the sole child at
  // each level, which lets depth_of follow children[0].
  auto nested = [](unsigned levels) {
    Buf inner = spgr({sp({fsp(0, 500 + levels)})});
    for (unsigned i = 1; i < levels; ++i) inner = spgr({sp({fsp(0, 500 + levels - i)}), inner});
    return inner;
  };
  auto depth_of = [](const ShapeNode& n) {
    unsigned d = 1;
    for (const ShapeNode* p = &n; !p->children.empty(); p = &p->children[0]) ++d;
    return d;
  };
  // The outermost group is read at depth 0 and eleven more may nest in it, twelve in all. With 13
  // levels the innermost is left out and the rest survive; the tree is not rejected as a whole.
  for (auto [levels, kept] : {std::pair{12u, 12u}, std::pair{13u, 12u}}) {
    const Buf b = nested(levels);
    std::size_t budget = 10'000;
    auto node = read_shape_group(view(b).subspan(8), 0, budget);
    ASSERT_TRUE(node);
    EXPECT_EQ(depth_of(*node), kept) << levels;
  }
  std::size_t budget = 100;
  // The group's first child is a bare 0xF00A record, not a shape container, so there is nothing to
  // describe the group and no node comes back.
  EXPECT_FALSE(read_shape_group(view(spgr({fsp(1, 1)})).subspan(8), 0, budget));
}

TEST(DocbinMedia, BlipKindsAndTheirLimits) {
  // subspan(8) strips the header, so the instance and type are handed over beside the body. The
  // 0x6E0 given here decides the layout, not the 0x46A that bitmap_blip wrote into the header.
  auto decoded = decode_blip({view(bitmap_blip(0xF01E, kPng)).subspan(8), 0x6E0, 0xF01E}, 1000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ext, "png");
  EXPECT_EQ(decoded->bytes, kPng);
  // An odd instance has a second id of 16 bytes.
  Buf two_ids(32, 0);
  two_ids.push_back(0xFF);
  add(two_ids, kJpeg);
  decoded = decode_blip({view(two_ids), 0x46B, 0xF01D}, 1000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bytes, kJpeg);
  EXPECT_EQ(decoded->ext, "jpeg");
  // A picture larger than the budget left gives none.
  EXPECT_FALSE(decode_blip({view(bitmap_blip(0xF01E, kPng)).subspan(8), 0x6E0, 0xF01E}, kPng.size() - 1));
  EXPECT_FALSE(decode_blip({view(bitmap_blip(0xF020, kPng)).subspan(8), 0, 0xF020}, 1000));

  const Buf emf(300, 0x42);
  const Buf z = zlib_of(emf);
  // Rebuilds what the record reader would give, taking the type from bytes 2 and 3 of the header.
  // The body is a view into `record`, so `r` must not be reassigned until decode_blip has
  // returned.
  auto meta = [](const Buf& record) { return ArtRecord{view(record).subspan(8), 0x3D4, u16(view(record), 2)}; };
  Buf r = metafile_blip(0xF01A, z, 300, 0);
  decoded = decode_blip(meta(r), 1000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ext, "emf");
  EXPECT_EQ(decoded->bytes, emf);
  // The stream inflates to 300 bytes. A declared size of 299 stops it even though the budget of
  // 1000 has room, so the declared size is a limit in its own right. With a declared size of 0,
  // the budget of 299 does the stopping instead.
  r = metafile_blip(0xF01A, z, 299, 0);  // inflates past its declared size
  EXPECT_FALSE(decode_blip(meta(r), 1000));
  r = metafile_blip(0xF01A, z, 0, 0);  // no size: the budget is the limit
  EXPECT_FALSE(decode_blip(meta(r), 299));
  r = metafile_blip(0xF01A, Buf{1, 2, 3}, 300, 0);  // damaged stream
  EXPECT_FALSE(decode_blip(meta(r), 1000));
  // The declared stored size is 0, so there is no picture although three bytes follow. The next
  // case differs in stating the true size and succeeds, and its uncompressed size of 0 does no
  // harm to plain data.
  r = metafile_blip(0xF01B, Buf{1, 2, 3}, 0, 0xFE, 0);
  EXPECT_FALSE(decode_blip(meta(r), 1000));
  r = metafile_blip(0xF01B, Buf{1, 2, 3}, 0, 0xFE);
  decoded = decode_blip(meta(r), 1000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ext, "wmf");
  EXPECT_EQ(decoded->bytes, (Buf{1, 2, 3}));
  r = metafile_blip(0xF01C, Buf{1, 2, 3}, 0, 0xFE);
  decoded = decode_blip(meta(r), 1000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ext, "pict");
  EXPECT_TRUE(decoded->cannot_draw);
}

TEST(DocbinMedia, BitmapsBecomePngOrStayBmp) {
  struct Case {
    std::uint32_t bi_size;
    std::uint16_t bits;
    std::uint32_t compression, clr_used;
    std::optional<std::uint32_t> offset;
  };
  // The offset is the 14-byte file header, plus the info header, plus masks, plus 4 bytes a
  // palette entry. 8 bits give 14 + 40 + 256 * 4 = 1078, and a claimed 1000 colours is held to
  // 256. Compression 3 adds 12 bytes of masks (66) and 6 adds 16 (70), but a 124-byte header
  // already contains them, so 14 + 124 = 138. Two colours at 24 bits give 62. Header sizes 11 and
  // 125 are out of range.
  for (const Case& c : {Case{40, 8, 0, 0, 1078u}, Case{40, 32, 3, 0, 66u}, Case{40, 32, 6, 0, 70u},
                        Case{40, 8, 0, 1000, 1078u}, Case{40, 24, 0, 2, 62u}, Case{124, 24, 3, 0, 138u},
                        Case{11, 8, 0, 0, std::nullopt}, Case{125, 8, 0, 0, std::nullopt}}) {
    Buf dib;
    add32(dib, c.bi_size);
    add32(dib, 1);
    add32(dib, 1);
    add16(dib, 1);
    add16(dib, c.bits);
    add32(dib, c.compression);
    add32(dib, 0);
    add32(dib, 0);
    add32(dib, 0);
    add32(dib, c.clr_used);
    EXPECT_EQ(dib_pixel_offset(view(dib)), c.offset) << c.bi_size << " " << c.bits;
  }
  // The 12-byte header has 16-bit width and height and palette entries of 3 bytes, not 4. One bit
  // a pixel means two colours, so 14 + 12 + 2 * 3 = 32.
  Buf core;
  add32(core, 12);
  add16(core, 1);
  add16(core, 1);
  add16(core, 1);
  add16(core, 1);
  EXPECT_EQ(dib_pixel_offset(view(core)), 32u);

  auto png = decode_blip({view(bitmap_blip(0xF01F, dib_2x2())).subspan(8), 0x7A8, 0xF01F}, 100000);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->ext, "png");
  EXPECT_FALSE(png->cannot_draw);
  EXPECT_EQ(image_format_of(view(png->bytes)), "png");
  // A bitmap the decoder refuses (7 bits a pixel) is kept as BMP.
  Buf broken = dib_2x2();
  broken[14] = 7;
  auto bmp = decode_blip({view(bitmap_blip(0xF01F, broken)).subspan(8), 0x7A8, 0xF01F}, 100000);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->ext, "bmp");
  EXPECT_TRUE(bmp->cannot_draw);
  // The 14 bytes more are the file header, which a bitmap inside a BLIP lacks and a BMP file
  // needs; it starts with 'B'.
  EXPECT_EQ(bmp->bytes.size(), broken.size() + 14);
  EXPECT_EQ(bmp->bytes[0], 'B');
}

TEST(DocbinMedia, BlipIndexCachesNamesAndBudget) {
  const Buf a = fbse(bitmap_blip(0xF01E, kPng));
  const Buf b = fbse(bitmap_blip(0xF01D, kJpeg));
  const Buf c = fbse(metafile_blip(0xF01A, zlib_of(Buf(50, 7)), 50, 0));
  const Buf pict = fbse(metafile_blip(0xF01C, Buf{9}, 0, 0xFE));
  const Buf bad = fbse(bitmap_blip(0xF020, kPng));
  // The entries are views, so the five buffers above must stay alive as long as the store. Indexes
  // into it count from 1.
  const std::vector<Bytes> store{view(a), view(b), view(c), view(pict), view(bad)};
  std::vector<std::string> warnings;
  MediaContext ctx;
  ctx.warnings = &warnings;
  EXPECT_EQ(picture_for_blip_index(ctx, 1, store, {}), "image1.png");
  EXPECT_EQ(picture_for_blip_index(ctx, 2, store, {}), "image2.jpeg");
  EXPECT_EQ(picture_for_blip_index(ctx, 3, store, {}), "image3.emf");
  // Asking again for index 1 answers from the cache and uses up no number: the next new picture is
  // image4, not image5.
  EXPECT_EQ(picture_for_blip_index(ctx, 1, store, {}), "image1.png");
  EXPECT_EQ(picture_for_blip_index(ctx, 4, store, {}), "image4.pict");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "docbin: picture `image4.pict` is in a format Pennavelo can't draw (pict); it shows as a placeholder");
  EXPECT_FALSE(picture_for_blip_index(ctx, 5, store, {}));
  // A failed decode is remembered as an empty entry, so the same bad BLIP is not tried again.
  // Indexes 0 and 6 lie outside the store of five and leave no trace in the cache.
  EXPECT_TRUE(ctx.blip_cache.contains(5));
  EXPECT_FALSE(picture_for_blip_index(ctx, 0, store, {}));
  EXPECT_FALSE(picture_for_blip_index(ctx, 6, store, {}));
  EXPECT_FALSE(ctx.blip_cache.contains(0));
  EXPECT_FALSE(ctx.blip_cache.contains(6));
  EXPECT_EQ(ctx.media_map.size(), 4u);
  // The budget is charged with decoded bytes: 12 + 7 + 50 + 1 = 70. The metafile counts with its
  // inflated 50 bytes, not with its compressed size, and the repeated request for index 1 adds
  // nothing.
  EXPECT_EQ(ctx.used_bytes, kPng.size() + kJpeg.size() + 50 + 1);

  // The byte budget: a picture over what is left gives none, a smaller one
  // after it still fits.
  MediaContext tight;
  tight.budget_bytes = kPng.size() - 1;
  EXPECT_FALSE(picture_for_blip_index(tight, 1, store, {}));
  // The name is image1 because the picture that was refused took no number.
  EXPECT_EQ(picture_for_blip_index(tight, 2, store, {}), "image1.jpeg");

  // The cap on distinct pictures: cached ones still resolve.
  MediaContext full;
  EXPECT_TRUE(picture_for_blip_index(full, 1, store, {}));
  // The cap covers the inline and the BLIP cache together and counts empty entries as well.
  // Filling the inline cache with nullopt therefore reaches it without decoding thousands of
  // pictures.
  for (std::uint32_t i = 0; full.inline_cache.size() + full.blip_cache.size() < kMaxPictures; ++i) {
    full.inline_cache.emplace(i, std::nullopt);
  }
  EXPECT_FALSE(picture_for_blip_index(full, 2, store, {}));
  EXPECT_EQ(picture_for_blip_index(full, 1, store, {}), "image1.png");
}

TEST(DocbinMedia, DelayedBlipsComeFromTheirStream) {
  Buf delay(10, 0);
  const Buf blip = bitmap_blip(0xF01E, kPng);
  add(delay, blip);
  Buf entry(36, 0);
  // Byte 20 holds the length of the BLIP record and byte 28 its offset in the delay stream. The
  // length is 8 + 17 + 12 = 37, so one byte is enough. The entry ends at 36 bytes with no BLIP
  // embedded, which sends the reader to the stream.
  entry[20] = static_cast<std::uint8_t>(blip.size());
  entry[28] = 10;
  auto got = fetch_blip(view(entry), view(delay), 1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, kPng);
  entry[28] = 200;  // past the stream
  EXPECT_FALSE(fetch_blip(view(entry), view(delay), 1000));
  EXPECT_FALSE(fetch_blip(view(Buf(33, 0)), view(delay), 1000));
}

// A picture header at the start of a Data stream with the bytes after it.
Buf picf(std::uint16_t mm, std::int16_t dxa, std::int16_t dya, std::uint16_t mx, std::uint16_t my, const Buf& after,
         std::uint16_t cb_header = 68) {
  // The first field is the total length, header included. `cb_header` changes the stated header
  // size alone; the real header stays at 68 bytes, so a test can claim a wrong size without moving
  // the data.
  Buf b(68, 0);
  const std::uint32_t lcb = static_cast<std::uint32_t>(68 + after.size());
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(lcb >> (8 * i));
  b[4] = static_cast<std::uint8_t>(cb_header);
  b[5] = static_cast<std::uint8_t>(cb_header >> 8);
  b[6] = static_cast<std::uint8_t>(mm);
  b[7] = static_cast<std::uint8_t>(mm >> 8);
  auto put = [&](std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put(28, static_cast<std::uint16_t>(dxa));
  put(30, static_cast<std::uint16_t>(dya));
  put(32, mx);
  put(34, my);
  add(b, after);
  return b;
}

TEST(DocbinMedia, InlinePicturesSizeCropAndScale) {
  // Cropping a quarter off the left and the right leaves half the width. The height has no crop,
  // which is why it is 20 points (400 twips) in each case below.
  const Buf shape = sp({fsp(75, 1), fopt({{0x0102, 0x4000}, {0x0103, 0x4000}, {0x0104, 1}})});
  const Buf container = cat({rec(0xF008, 0, {}), shape, rec(0xF007, 0, fbse(bitmap_blip(0xF01E, kPng)))});
  struct Case {
    std::int16_t dxa;
    std::uint16_t mx;
    float w;
  };
  // Width is twips / 20, times the half left by the crop, times mx / 1000: 2000 gives 100, then
  // 50, then 25 at 500. A zero width becomes 1 point, and a zero scale counts as 100 %. For 20000
  // with scale 5 the result is 5, a hundredth of 500, so the scale has a floor of 1 %. The last
  // case would be about 1638 and is held to 1584.
  for (const Case& c : {Case{2000, 500, 25}, Case{0, 1000, 1}, Case{2000, 0, 50}, Case{20000, 5, 5},
                        Case{1000, 65535, 1584}}) {
    MediaContext ctx;
    const Buf data = picf(0x64, c.dxa, 400, c.mx, 1000, container);
    auto pic = read_inline_picture(ctx, view(data), 0);
    ASSERT_TRUE(pic) << c.dxa;
    EXPECT_FLOAT_EQ(pic->w, c.w) << c.dxa << " " << c.mx;
    EXPECT_FLOAT_EQ(pic->h, 20);
    EXPECT_EQ(pic->media, "image1.png");
    EXPECT_FLOAT_EQ(pic->crop[0], 0.25f);
  }
  // The shape-file form has a name first; a header size out of range
  // counts as 68.
  {
    // The name is a length byte and its characters, and it has to be skipped before the records
    // can be read. 200 twips are 10 points and the crop leaves 5; a scale of 0 again counts as 100
    // %.
    Buf named{3, 'a', 'b', 'c'};
    add(named, container);
    MediaContext ctx;
    const Buf data = picf(0x66, 200, 200, 0, 0, named, 300);
    auto pic = read_inline_picture(ctx, view(data), 0);
    ASSERT_TRUE(pic);
    EXPECT_FLOAT_EQ(pic->w, 5);
  }
  // A raw picture: the signature at one of the listed offsets only.
  for (auto [lead, found] : {std::pair{0, true}, std::pair{8, true}, std::pair{4, false}, std::pair{9, false}}) {
    // The lead bytes push the signature away from the end of the header. Offsets 0 and 8 are
    // accepted, 4 and 9 are not, so this is a fixed list of places and not a search. The stored
    // picture starts at the signature, without the lead.
    Buf raw(static_cast<std::size_t>(lead), 0);
    add(raw, kPng);
    MediaContext ctx;
    const Buf data = picf(0x08, 1440, 720, 2000, 0, raw);
    auto pic = read_inline_picture(ctx, view(data), 0);
    EXPECT_EQ(pic.has_value(), found) << lead;
    if (pic) {
      EXPECT_FLOAT_EQ(pic->w, 144);
      EXPECT_FLOAT_EQ(pic->h, 36);
      EXPECT_EQ(*ctx.media_map.at(pic->media), kPng);
    }
  }
  // Too short at the offset: none, and remembered.
  MediaContext ctx;
  const Buf data = picf(0x08, 1440, 720, 0, 0, kPng);
  // The vertical scale ends at byte 36 of the header, so 35 bytes are one too few. The failure is
  // cached under its offset like a success, and a second read at offset 0 gives the same name
  // without a second media entry.
  EXPECT_FALSE(read_inline_picture(ctx, view(data), static_cast<std::uint32_t>(data.size() - 35)));
  EXPECT_TRUE(ctx.inline_cache.contains(static_cast<std::uint32_t>(data.size() - 35)));
  EXPECT_FALSE(read_inline_picture(ctx, view(data), static_cast<std::uint32_t>(data.size() + 1)));
  auto first = read_inline_picture(ctx, view(data), 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(read_inline_picture(ctx, view(data), 0)->media, first->media);
  EXPECT_EQ(ctx.media_map.size(), 1u);
}

TEST(DocbinMedia, ImageSignatures) {
  EXPECT_EQ(image_format_of(view(kPng)), "png");
  EXPECT_EQ(image_format_of(view(kJpeg)), "jpeg");
  EXPECT_EQ(image_format_of(view(Buf{0xFF, 0xD8, 0xFF})), "jpeg");
  // GIF needs more than its three letters: "GIF" alone falls through to "bmp", which is the answer
  // for bytes no signature matches, while three bytes are enough for JPEG.
  EXPECT_EQ(image_format_of(view(Buf{'G', 'I', 'F', '8', '9'})), "gif");
  EXPECT_EQ(image_format_of(view(Buf{'G', 'I', 'F'})), "bmp");
  EXPECT_EQ(image_format_of(view(Buf{1})), "bmp");
  Buf at32(32, 0);
  add(at32, {'B', 'M'});
  EXPECT_EQ(find_image_signature(view(at32)), 32u);
  Buf at32_cut(32, 0);
  at32_cut.push_back('B');
  EXPECT_FALSE(find_image_signature(view(at32_cut)));
}

// A PLC of SPA anchors: CPs then 26-byte records.
Buf spa_plc(const std::vector<std::pair<std::uint32_t, std::array<std::int32_t, 5>>>& entries, std::uint16_t flags) {
  // A PLC of n entries has n + 1 positions, here closed by 1000, and then n records, so a reader
  // can work out n as (size - 4) / 30. The five numbers of an entry are the shape id, left, top,
  // right and bottom; the flags are shared by all entries.
  Buf b;
  for (const auto& e : entries) add32(b, e.first);
  add32(b, 1000);
  for (const auto& e : entries) {
    for (std::int32_t v : e.second) add32(b, static_cast<std::uint32_t>(v));
    add16(b, flags);
    add32(b, 0);
  }
  return b;
}

// Holds single shapes keyed by their id. subspan(8) removes the `sp` header because read_shape
// expects the child records; groups go through read_shape_group and are added by the test.
DrawingMap map_of(std::initializer_list<Buf> shapes) {
  DrawingMap m;
  for (const Buf& s : shapes) {
    std::size_t budget = 1000;
    ShapeNode n;
    n.shape = read_shape(view(s).subspan(8), budget);
    m.emplace(n.shape.spid, n);
  }
  return m;
}

TEST(DocbinAnchors, PositionSizeRotationAndWrap) {
  struct Case {
    std::array<std::int32_t, 5> spa;
    std::int32_t rotation;
    std::uint16_t flags;
    float x, y, w, h, rot;
    word::WrapKind wrap;
  };
  // Twips become points by / 20. A quarter turn swaps the sides about the centre: 100 x 50 centred
  // on (50, 25) becomes 50 x 100 at (25, -25), and -90 is reported as 270. The wrap kind sits from
  // bit 5 up, and bit 14 turns kind 3 from in front of the text to behind it. The fourth case
  // holds x at 3168 instead of 5000 and a negative height at 0.
  const std::vector<Case> cases = {
      {{1, 0, 0, 2000, 1000}, 90, 0, 25, -25, 50, 100, 90, word::WrapKind::Square},
      {{1, 0, 0, 2000, 1000}, -90, 3 << 5, 25, -25, 50, 100, 270, word::WrapKind::InFrontOfText},
      {{1, 0, 0, 2000, 1000}, 0, (3 << 5) | (1 << 14), 0, 0, 100, 50, 0, word::WrapKind::BehindText},
      {{1, 100000, 0, 100100, -100}, 0, 1 << 5, 3168, 0, 5, 0, 0, word::WrapKind::TopAndBottom},
      {{1, 0, 0, 200, 200}, 0, 2 << 5, 0, 0, 10, 10, 0, word::WrapKind::Square},
      {{1, 0, 0, 200, 200}, 0, 5 << 5, 0, 0, 10, 10, 0, word::WrapKind::Through},
  };
  for (const Case& c : cases) {
    const Buf rect = sp({fsp(1, 1), fopt({{0x0004, static_cast<std::uint32_t>(c.rotation * 65536)}})});
    const DrawingMap m = map_of({rect});
    const Buf plc = spa_plc({{5, c.spa}}, c.flags);
    MediaContext media;
    auto objs = read_anchored_objects(view(plc), std::pair{0u, static_cast<std::uint32_t>(plc.size())}, 100, m, {},
                                      media);
    ASSERT_EQ(objs.size(), 1u);
    // The position is the PLC's 5 plus the base of 100 passed in, which places the anchor in the
    // document and not just in its own part.
    EXPECT_EQ(objs[0].cp, 105u);
    const word::Float* f = objs[0].object.float_anchor();
    ASSERT_TRUE(f);
    const auto* s = objs[0].object.as<word::InlineObject::Shape>();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(f->x, c.x) << c.rotation;
    EXPECT_FLOAT_EQ(f->y, c.y) << c.rotation;
    EXPECT_FLOAT_EQ(s->w, c.w) << c.rotation;
    EXPECT_FLOAT_EQ(s->h, c.h) << c.rotation;
    EXPECT_FLOAT_EQ(f->rot, c.rot);
    EXPECT_EQ(f->wrap, c.wrap);
  }
}

TEST(DocbinAnchors, RelationsAlignmentDistancesAndKinds) {
  // Values of 7 for the two relations are out of range and fall back to column and paragraph,
  // overriding what the flags say. Alignment 0 means none and 2 means centred. The distance is in
  // EMU: 254000 / 12700 = 20 points.
  const Buf a = sp({fsp(1, 1), fopt({{0x0390, 7}, {0x0392, 7}, {0x038F, 0}, {0x0391, 2}, {0x0386, 254000},
                                     {0x0181, 0x08000000}, {0x01BF, 0}})});
  const Buf b = sp({fsp(3, 2), rec(0xF00D, 0, {}), fopt({{0x01BF, (1u << 20)}, {0x01C0, 0x00102030}, {0x01CB, 25400}})});
  const Buf c = sp({fsp(202, 3)});
  const Buf d = sp({fsp(0, 4)});
  const Buf e = sp({fsp(20, 5)});
  const DrawingMap m = map_of({a, b, c, d, e});
  // The shared flags put 3 in bits 1-2 and 1 in bits 3-4, which the ellipse, having no properties
  // of its own for it, shows as character and page. Shape 1 comes first in the PLC but has the
  // highest CP, so it must end up last.
  const Buf plc = spa_plc({{10, {1, 0, 0, 20, 20}}, {3, {2, 0, 0, 20, 20}}, {3, {3, 0, 0, 20, 20}},
                           {4, {4, 0, 0, 20, 20}}, {4, {99, 0, 0, 20, 20}}, {6, {5, 0, 0, 20, 20}}},
                          (3 << 1) | (1 << 3));
  // Maps a shape id to its story. Shape 2 has a client text box and an entry here and gets story
  // 40; shape 3 is of the text-box type but has neither, so it stays a text box without a story.
  std::unordered_map<std::int32_t, std::uint32_t> boxes{{2, 40}};
  DrawingSources sources{nullptr, {}, &boxes};
  std::vector<std::string> warnings;
  MediaContext media;
  media.warnings = &warnings;
  auto objs =
      read_anchored_objects(view(plc), std::pair{0u, static_cast<std::uint32_t>(plc.size())}, 0, m, sources, media);
  ASSERT_EQ(objs.size(), 4u);
  // Sorted by CP, equal CPs in PLC order.
  EXPECT_EQ(objs[0].cp, 3u);
  const auto* ellipse = objs[0].object.as<word::InlineObject::Shape>();
  ASSERT_TRUE(ellipse);
  EXPECT_EQ(ellipse->kind, word::ShapeKind::Ellipse);
  EXPECT_EQ(ellipse->story, 40u);
  EXPECT_FALSE(ellipse->fill);
  EXPECT_EQ(ellipse->stroke, (word::Rgb{0x30, 0x20, 0x10}));
  EXPECT_FLOAT_EQ(ellipse->stroke_width, 2);
  EXPECT_EQ(ellipse->float_.h_rel, word::RelativeFrom::Character);
  EXPECT_EQ(ellipse->float_.v_rel, word::RelativeFrom::Page);
  const auto* box = objs[1].object.as<word::InlineObject::Shape>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kind, word::ShapeKind::TextBox);
  EXPECT_FALSE(box->story);
  EXPECT_EQ(box->fill, (word::Rgb{255, 255, 255}));
  // With no line width given, the default is 0.75 points; the ellipse above states 25400 EMU,
  // which is 2 points.
  EXPECT_FLOAT_EQ(box->stroke_width, 0.75f);
  const auto* line = objs[2].object.as<word::InlineObject::Shape>();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, word::ShapeKind::Line);
  EXPECT_FALSE(line->fill);
  const auto* rect = objs[3].object.as<word::InlineObject::Shape>();
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->kind, word::ShapeKind::Rectangle);
  EXPECT_EQ(rect->fill, (word::Rgb{255, 255, 255}));  // scheme colour ignored, fill unset still fills
  EXPECT_EQ(rect->float_.h_rel, word::RelativeFrom::Column);
  EXPECT_EQ(rect->float_.v_rel, word::RelativeFrom::Paragraph);
  EXPECT_FALSE(rect->float_.h_align);
  EXPECT_EQ(rect->float_.v_align, word::FloatAlign::Center);
  EXPECT_FLOAT_EQ(rect->float_.dist, 20);
  EXPECT_FLOAT_EQ(rect->float_.dist_top, 0);
  // The shape without a type is dropped and counted; the unknown id is not.
  EXPECT_EQ(media.dropped_count, 1u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "docbin: picture at CP 4 could not be read (or a picture cap was reached) and was dropped");

  Buf short_plc(3, 0);
  EXPECT_TRUE(read_anchored_objects(view(short_plc), std::pair{0u, 3u}, 0, m, sources, media).empty());
}

TEST(DocbinAnchors, PicturesAndGroups) {
  const Buf store0 = fbse(bitmap_blip(0xF01E, kPng));
  const std::vector<Bytes> store{view(store0)};
  const Buf pic = sp({fsp(1, 1), fopt({{0x0104, 1}, {0x8381, 4, Buf{'A', 0, 0, 0}}})});
  // The group's space runs from (100,100) to (300,200), so it is 200 x 100 units and children are
  // placed relative to its corner. The nested group carries both anchors: 0xF009 for its own space
  // and 0xF00F for its place in the parent.
  Buf group_bytes = spgr({sp({fsp(0, 2), anchor(0xF009, 100, 100, 300, 200)}),
                          sp({fsp(1, 3), anchor(0xF00F, 100, 100, 200, 150)}),
                          sp({fsp(3, 4)}),  // no child anchor: skipped
                          spgr({sp({fsp(0, 5), anchor(0xF009, 0, 0, 10, 10), anchor(0xF00F, 200, 100, 300, 200)}),
                                sp({fsp(1, 6), anchor(0xF00F, 5, 5, 10, 10)})})});
  std::size_t budget = 1000;
  DrawingMap m = map_of({pic});
  m.emplace(2, *read_shape_group(view(group_bytes).subspan(8), 0, budget));
  Buf lonely_bytes = spgr({sp({fsp(0, 7)}), sp({fsp(1, 8)})});
  m.emplace(7, *read_shape_group(view(lonely_bytes).subspan(8), 0, budget));
  const Buf plc = spa_plc({{1, {1, 0, 0, 400, 200}}, {2, {2, 0, 0, 4000, 2000}}, {3, {7, 0, 0, 20, 20}}}, 0);
  DrawingSources sources{&store, {}, nullptr};
  MediaContext media;
  auto objs =
      read_anchored_objects(view(plc), std::pair{0u, static_cast<std::uint32_t>(plc.size())}, 0, m, sources, media);
  ASSERT_EQ(objs.size(), 2u);
  const auto* image = objs[0].object.as<word::InlineObject::Image>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->media, "image1.png");
  EXPECT_EQ(image->alt, "A");
  EXPECT_FLOAT_EQ(image->w, 20);
  EXPECT_EQ(image->float_.wrap, word::WrapKind::Square);
  const auto* group = objs[1].object.as<word::InlineObject::Group>();
  ASSERT_TRUE(group);
  EXPECT_FLOAT_EQ(group->w, 200);
  EXPECT_FLOAT_EQ(group->ch_w, 200);
  EXPECT_FLOAT_EQ(group->ch_h, 100);
  // The shape without an anchor is gone, and the nested group is flattened: its one child appears
  // directly in the outer list with its coordinates already converted.
  ASSERT_EQ(group->children.size(), 2u);
  EXPECT_FLOAT_EQ(group->children[0].x, 0);
  EXPECT_FLOAT_EQ(group->children[0].y, 0);
  EXPECT_EQ(group->children[0].obj.as<word::InlineObject::Shape>()->w, 100);
  EXPECT_EQ(group->children[0].obj.float_anchor()->wrap, word::WrapKind::Inline);
  // The nested group maps its 10 x 10 box onto (200,100)-(300,200): scale
  // 10, so its child at (5,5) lands at 150 + 100 - 100 = (150, 50).
  EXPECT_FLOAT_EQ(group->children[1].x, 150);
  EXPECT_FLOAT_EQ(group->children[1].y, 50);
  EXPECT_FLOAT_EQ(group->children[1].obj.as<word::InlineObject::Shape>()->w, 50);
  EXPECT_EQ(media.dropped_count, 1u);  // the group whose only child has no anchor
  EXPECT_EQ(media.media_map.size(), 1u);
}

TEST(DocbinAnchors, ManyAnchorsOfOneLargeGroupAreCapped) {
  ShapeNode group;
  group.group = true;
  group.shape.spid = 9;
  for (int i = 0; i < 1000; ++i) {
    ShapeNode leaf;
    leaf.shape.spt = 1;
    // A child without an anchor would be skipped, and then the group would have nothing to draw
    // and would not count towards the cap.
    leaf.shape.child_anchor = ArtRect{i, 0, i + 1, 1};
    group.children.push_back(leaf);
  }
  DrawingMap m;
  m.emplace(9, group);
  std::vector<std::pair<std::uint32_t, std::array<std::int32_t, 5>>> entries;
  for (std::uint32_t i = 0; i < 300; ++i) entries.push_back({i, {9, 0, 0, 20, 20}});
  const Buf plc = spa_plc(entries, 0);
  MediaContext media;
  auto objs = read_anchored_objects(view(plc), std::pair{0u, static_cast<std::uint32_t>(plc.size())}, 0, m, {}, media);
  // 199 groups of 1,001 objects fit in 200,000; the 200th does not.
  EXPECT_EQ(objs.size(), 199u);
  // The cap looks at the sum across anchors: 199 * 1,001 = 199,199, and one more group would make
  // 200,200. The other 101 are dropped whole, not shortened. This keeps a small file from
  // multiplying one group into a huge document.
  EXPECT_EQ(media.dropped_count, 101u);
  EXPECT_LE(media.drawn_objects, kMaxDrawnObjects);
}

TEST(DocbinAnchors, TextBoxRanges) {
  // Five positions delimit four 22-byte records, with the shape id at byte 14 of each. The fourth
  // runs from 5 to 30 but has id 0, and it gives no range either.
  Buf plc;
  for (std::uint32_t cp : {0u, 10u, 10u, 5u, 30u}) add32(plc, cp);
  for (std::int32_t lid : {7, 8, 9, 0}) {
    Buf e(22, 0);
    for (int i = 0; i < 4; ++i) e[14 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lid) >> (8 * i));
    add(plc, e);
  }
  auto ranges = read_text_box_ranges(view(plc), std::pair{0u, static_cast<std::uint32_t>(plc.size())});
  // The second is empty and the third goes backwards.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].lid, 7);
  EXPECT_EQ(ranges[0].end, 10u);
  EXPECT_TRUE(read_text_box_ranges(view(plc), std::nullopt).empty());
  // Starting at 4 with the full size would run 4 bytes past the stream, so the whole table is
  // refused instead of being cut short.
  EXPECT_TRUE(read_text_box_ranges(view(plc), std::pair{4u, static_cast<std::uint32_t>(plc.size())}).empty());
}

TEST(DocbinStory, DrawnObjectsAndDroppedPictures) {
  // Two shapes anchored at the one drawing character, both placed in PLC
  // order; twelve picture characters without a location are dropped, the
  // first ten with a warning.
  auto drawing = [](std::initializer_list<Buf> shapes) {
    Buf out{0};
    Buf top = sp({fsp(0, 1024, 0x5)});
    for (const Buf& s : shapes) add(top, s);
    add(out, rec(0xF002, 0, spgr({top}), 0xF));
    return out;
  };
  Buf art = rec(0xF000, 0, {}, 0xF);
  add(art, drawing({sp({fsp(1, 1)}), sp({fsp(3, 2)})}));
  const Buf plc = spa_plc({{1, {1, 0, 0, 200, 200}}, {1, {2, 0, 0, 400, 400}}}, 0);
  DocBuilder d;
  // The literal is split after \x08 because B is a hex digit and would otherwise join the escape.
  // A is CP 0, the drawing character CP 1, B CP 2, and the picture characters are CPs 3 to 14.
  d.text = "A\x08" "B" + std::string(12, '\x01') + "\r";
  d.extra_table.assign(art.begin(), art.end());
  d.extra_table.append(plc.begin(), plc.end());
  // Offsets count from the start of extra_table; DocBuilder::file adds the size of the Clx in
  // front of it. The PLC follows the art data, so its offset is the art's size.
  d.pairs = {{50, {0u, static_cast<std::uint32_t>(art.size())}},
             {40, {static_cast<std::uint32_t>(art.size()), static_cast<std::uint32_t>(plc.size())}}};
  const std::string file = d.file();
  std::vector<std::string> warnings;
  auto doc = open_doc(bytes_of(file), std::nullopt, &warnings);
  ASSERT_TRUE(doc) << doc.error().fmt();
  const word::Paragraph* p = doc->body.at(0)->para();
  ASSERT_TRUE(p);
  // The bytes EF BF BC are U+FFFC, the object placeholder. One drawing character yields two of
  // them, one for each shape anchored there, and the dropped pictures leave no placeholder behind.
  EXPECT_EQ(p->text, "A\xEF\xBF\xBC\xEF\xBF\xBC" "B");
  ASSERT_EQ(p->objects.size(), 2u);
  EXPECT_EQ(p->objects[0].as<word::InlineObject::Shape>()->kind, word::ShapeKind::Rectangle);
  EXPECT_FLOAT_EQ(p->objects[0].as<word::InlineObject::Shape>()->w, 10);
  EXPECT_EQ(p->objects[1].as<word::InlineObject::Shape>()->kind, word::ShapeKind::Ellipse);
  ASSERT_EQ(warnings.size(), 10u);
  EXPECT_EQ(warnings[0], "docbin: picture at CP 3 could not be read (or a picture cap was reached) and was dropped");
  EXPECT_EQ(warnings[9], "docbin: picture at CP 12 could not be read (or a picture cap was reached) and was dropped");
  EXPECT_TRUE(doc->media.empty());
}

// ---- the LibreOffice-made fixture ----

std::vector<std::uint8_t> load(const std::string& name) {
  std::ifstream in(std::string(TAVIX_DOC_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Produces a line in the format of the LibreOffice list so the two can be compared word by word. A
// shape counts as a text box when it has a story, whatever its kind, and a group is written
// without a size.
std::string describe(const word::InlineObject& o, const char* anchor) {
  char size[64];
  auto put = [&](const char* kind, float w, float h) {
    std::snprintf(size, sizeof size, "%s %s %.1f %.1f", kind, anchor, w, h);
    return std::string(size);
  };
  if (const auto* i = o.as<word::InlineObject::Image>()) return put("image", i->w, i->h);
  if (const auto* s = o.as<word::InlineObject::Shape>()) {
    const char* kind = s->story ? "textbox" : s->kind == word::ShapeKind::Ellipse ? "ellipse" : "rectangle";
    return put(kind, s->w, s->h);
  }
  if (o.is<word::InlineObject::Group>()) return std::string("group ") + anchor;
  return "other";
}

TEST(DocFixtures, DrawingsReadAsLibreOfficeReadsThem) {
  std::vector<std::string> warnings;
  auto doc = open_doc(load("drawings.doc"), std::nullopt, &warnings);
  ASSERT_TRUE(doc) << doc.error().fmt();
  // The streamed message is evaluated only when the check fails, so front() is not reached while
  // the list is empty.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  std::vector<std::string> ours, texts;
  const word::InlineObject::Shape* text_box = nullptr;
  const word::InlineObject::Group* group = nullptr;
  for (const auto& b : doc->body) {
    const word::Paragraph* p = b->para();
    if (!p) continue;
    std::string text;
    for (std::size_t i = 0; i < p->text.size(); ++i) {
      // The placeholder is three bytes in UTF-8; adding 2 and the loop's own step moves past it.
      // It has to go because the LibreOffice text has no such characters.
      if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
        i += 2;
        continue;
      }
      text += p->text[i];
    }
    texts.push_back(text);
    for (const auto& o : p->objects) {
      if (!o.float_anchor()) continue;
      ours.push_back(describe(o, o.float_anchor()->wrap == word::WrapKind::Inline ? "as-char" : "char"));
      // Both pointers refer into `doc`, which must stay alive until the checks at the end.
      if (const auto* s = o.as<word::InlineObject::Shape>(); s && s->story) text_box = s;
      if (const auto* g = o.as<word::InlineObject::Group>()) group = g;
    }
  }
  std::ifstream lo(std::string(TAVIX_DOC_FIXTURES) + "/drawings.doc.lo-objects.txt");
  std::vector<std::string> theirs;
  for (std::string line; std::getline(lo, line);) theirs.push_back(line);
  // Has to stop the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // Sizes within a point of LibreOffice's (it rounds through inches).
    std::istringstream a(ours[i]), b(theirs[i]);
    std::string ka, kb, aa, ab;
    a >> ka >> aa;
    b >> kb >> ab;
    EXPECT_EQ(ka + " " + aa, kb + " " + ab) << i;
    float wa = 0, ha = 0, wb = 0, hb = 0;
    // A group line has no numbers, so this read fails and the size check is skipped for it.
    if (b >> wb >> hb) {
      a >> wa >> ha;
      EXPECT_NEAR(wa, wb, 1.0) << ours[i] << " / " << theirs[i];
      EXPECT_NEAR(ha, hb, 1.0) << ours[i] << " / " << theirs[i];
    }
  }
  std::ifstream lo_text(std::string(TAVIX_DOC_FIXTURES) + "/drawings.doc.lo.txt");
  std::vector<std::string> lo_lines;
  for (std::string line; std::getline(lo_text, line);) lo_lines.push_back(line);
  EXPECT_EQ(texts, lo_lines);
  // The pictures are in the media map, the text box has its story.
  EXPECT_EQ(doc->media.size(), 2u);
  for (const auto& [name, bytes] : doc->media) {
    EXPECT_TRUE(name.ends_with(".png")) << name;
    EXPECT_EQ(image_format_of(Bytes(bytes->data(), bytes->size())), "png");
  }
  ASSERT_TRUE(text_box);
  const word::BlockList* story = doc->story(word::StoryRef::of_part(*text_box->story));
  ASSERT_TRUE(story);
  ASSERT_FALSE(story->empty());
  EXPECT_EQ((*story)[0]->para()->text, "Text in a box");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->children.size(), 2u);
  // LibreOffice places the group's ellipse 85.0 x 14.2 points from its
  // rectangle (1.1811 x 0.1965 inches).
  ASSERT_GT(group->ch_w, 0);
  ASSERT_GT(group->ch_h, 0);
  // Child positions are in the group's own units; multiplying by w / ch_w turns them into points.
  // The two assertions above keep the division away from zero.
  EXPECT_NEAR((group->children[1].x - group->children[0].x) * group->w / group->ch_w, 85.0, 1.0);
  EXPECT_NEAR((group->children[1].y - group->children[0].y) * group->h / group->ch_h, 14.2, 1.0);
}

}  // namespace
}  // namespace tavix
