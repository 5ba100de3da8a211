// Pictures and the media budget: BLIP-store entries and inline pictures of
// the Data stream turned into entries of the document's media map. JPEG,
// PNG, TIFF, EMF and WMF are kept as they are, a device-independent bitmap
// is wrapped into a BMP file and converted to PNG, a compressed metafile is
// inflated. Every picture is resolved once per read; at most 5,000 of them
// and 256 MiB of bytes are stored.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

namespace {

constexpr std::uint64_t kMetafileCap = 0x4000000;
// The side and byte limits work together: a square of 8192 pixels takes exactly 256 MiB at four
// bytes a pixel, while one of 16384 passes the side limit but would need 1 GiB and is refused.
constexpr std::uint32_t kMaxBitmapSide = 16384;
constexpr std::uint64_t kMaxBitmapBytes = 0x10000000;
constexpr std::size_t kInlineRecordBudget = 10'000;
constexpr std::size_t kMaxWarnings = 10;

// Without a list to write to the text is dropped, so callers need no test of their own.
void warn(MediaContext& ctx, std::string text) {
  if (ctx.warnings) ctx.warnings->push_back(std::move(text));
}

// Counts failed pictures as well, since both caches also keep failures. The cap on pictures thus
// limits the work done and not just the number stored.
std::uint64_t cache_entries(const MediaContext& ctx) { return ctx.inline_cache.size() + ctx.blip_cache.size(); }

// Lowest byte first, as the BMP header needs it: 54 is written as 36 00 00 00 in hexadecimal.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Inflates a zlib stream into at most `limit` bytes; none when the stream
// is damaged, ends early, gives nothing or would give more.
std::optional<std::vector<std::uint8_t>> inflate_limited(Bytes in, std::uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[16384];
  z.next_in = const_cast<Bytef*>(in.data());
  // zlib counts its input in 32 bits, so the length is clamped to fit instead of being truncated
  // by the cast.
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), 0xFFFFFFFFu));
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = sizeof chunk - z.avail_out;
    // Tested before the chunk is appended, so the output never grows beyond the limit, however far
    // the stream would expand.
    if (out.size() + got > limit) {
      rc = Z_DATA_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + got);
    // No output and no input left means that the stream ended before its end mark.
    if (rc == Z_OK && got == 0 && z.avail_in == 0) {
      rc = Z_BUF_ERROR;
      break;
    }
  }
  // The breaks of the loop lead here too, so zlib's state is released on success and on failure.
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out.empty()) return std::nullopt;
  return out;
}

// The PNG writer's callback. It appends, so the result is right whether the data comes in one
// piece or in several.
void append_png(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

// The BMP file decoded under the size limits and written again as PNG.
std::optional<std::vector<std::uint8_t>> bmp_to_png(const std::vector<std::uint8_t>& bmp, std::uint64_t remaining) {
  // The decoder takes its length as an int.
  if (bmp.size() > 0x7FFFFFFF) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  const int size = static_cast<int>(bmp.size());
  // Reads just the dimensions, so that a picture that is too large is refused before memory for
  // its pixels is taken.
  if (!stbi_info_from_memory(bmp.data(), size, &w, &h, &channels)) return std::nullopt;
  if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxBitmapSide || std::uint32_t(h) > kMaxBitmapSide) return std::nullopt;
  const std::uint64_t need = std::uint64_t(w) * std::uint64_t(h) * 4;
  if (need > std::min(remaining, kMaxBitmapBytes)) return std::nullopt;
  // Asks for four channels whatever the file has; the size check above and the row length of w * 4
  // below depend on that.
  unsigned char* pixels = stbi_load_from_memory(bmp.data(), size, &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  // Fast compression, the filter chosen row by row: set once, before the
  // first picture is written (the settings are the library's globals).
  static const bool fast = [] {
    stbi_write_png_compression_level = 1;
    stbi_write_force_png_filter = -1;
    return true;
  }();
  (void)fast;
  std::vector<std::uint8_t> png;
  const int ok = stbi_write_png_to_func(append_png, &png, w, h, 4, pixels, w * 4);
  // Freed before the result is looked at, so a failed write does not leak the pixels.
  stbi_image_free(pixels);
  if (!ok || png.empty()) return std::nullopt;
  return png;
}

// Puts the 14-byte file header, which the stored bitmap lacks, in front of the data. A bitmap of 2
// x 2 pixels at 24 bits with a 40-byte header has 56 bytes, so the header gets file size 70 and
// pixel offset 54.
std::optional<DecodedBlip> decode_dib(Bytes data, std::uint64_t remaining) {
  auto offset = dib_pixel_offset(data);
  if (!offset) return std::nullopt;
  // The wrapped file must fit both the remaining budget and the 32-bit size field of its header.
  if (remaining < std::uint64_t(data.size()) + 14 || std::uint64_t(data.size()) + 14 > 0xFFFFFFFFu) return std::nullopt;
  std::vector<std::uint8_t> bmp{'B', 'M'};
  bmp.reserve(data.size() + 14);
  put_u32(bmp, static_cast<std::uint32_t>(data.size() + 14));
  put_u32(bmp, 0);
  put_u32(bmp, *offset);
  bmp.insert(bmp.end(), data.begin(), data.end());
  if (auto png = bmp_to_png(bmp, remaining)) return DecodedBlip{std::move(*png), "png", false};
  // When the conversion fails or is over a limit, the BMP itself is kept and marked as not
  // drawable, so the picture keeps its place in the document.
  return DecodedBlip{std::move(bmp), "bmp", true};
}

bool starts_with(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> sig) {
  // The position is tested first; otherwise the subtraction would wrap for a span shorter than
  // `at`.
  if (at > b.size() || b.size() - at < sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

float clamp_points(float v) {
  // std::clamp passes NaN through, so values that are not finite are handled before it.
  if (!std::isfinite(v)) return 1;
  return std::clamp(v, 1.0f, 1584.0f);
}

// Scales are in thousandths: 500 gives 0.5. Zero means that none is set and gives 1, and 5 is
// raised to the lower bound of 0.01.
float scale_of(std::uint16_t m) { return m == 0 ? 1.0f : std::clamp(m / 1000.0f, 0.01f, 100.0f); }

}  // namespace

void MediaContext::picture_dropped(std::uint32_t cp) {
  if (dropped_count < kMaxWarnings) {
    warn(*this, "docbin: picture at CP " + std::to_string(cp) +
                    " could not be read (or a picture cap was reached) and was dropped");
  }
  // Counts on after the warnings have stopped, and halts at the maximum so that a wrap to 0 cannot
  // start them again.
  if (dropped_count < UINT64_MAX) ++dropped_count;
}

// The pixels follow the file header, the bitmap header, any separate colour masks and the palette.
// With a 40-byte header and 8 bits a pixel that is 14 + 40 + 256 x 4 = 1078. The 14 is counted
// although `dib` starts after the file header, because the result goes into the finished BMP file.
std::optional<std::uint32_t> dib_pixel_offset(Bytes dib) {
  if (dib.size() < 4) return std::nullopt;
  const std::uint32_t bi_size = u32(dib, 0);
  if (bi_size < 12 || bi_size > 124) return std::nullopt;
  std::uint64_t entries = 0, entry_size = 4, extra = 0;
  // The old 12-byte header has three-byte palette entries and no field for their number, so the
  // number follows from the bit depth.
  if (bi_size == 12) {
    if (dib.size() < 12) return std::nullopt;
    const std::uint16_t bits = u16(dib, 10);
    entries = bits <= 8 ? (1ull << bits) : 0;
    entry_size = 3;
  } else {
    if (dib.size() < 36) return std::nullopt;
    const std::uint32_t compression = u32(dib, 16);
    const std::uint32_t clr_used = u32(dib, 32);
    const std::uint16_t bits = u16(dib, 14);
    // A stated number of colours wins over the bit depth and is cut to 256. Without one, depths of
    // up to 8 bits have a full palette and deeper ones have none.
    entries = clr_used != 0 ? std::min<std::uint32_t>(clr_used, 256) : bits <= 8 ? (1ull << bits) : 0;
    // Only behind a 40-byte header are the masks extra data. With 16 bits and compression 3 the
    // offset is 14 + 40 + 12 = 66.
    if (bi_size == 40 && compression == 3) extra = 12;
    if (bi_size == 40 && compression == 6) extra = 16;
  }
  const std::uint64_t offset = 14 + std::uint64_t(bi_size) + entries * entry_size + extra;
  if (offset > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(offset);
}

std::optional<DecodedBlip> decode_blip(const ArtRecord& record, std::uint64_t remaining) {
  // The body opens with one 16-byte identifier, or with two when the instance number is odd.
  const std::size_t uid = 16 + ((record.instance & 1) ? 16 : 0);
  const Bytes body = record.body;
  switch (record.rec_type) {
    case 0xF01D:
    case 0xF02A:
    case 0xF01E:
    case 0xF01F:
    case 0xF029: {
      if (body.size() <= uid + 1) return std::nullopt;
      // One more byte stands between the identifiers and the picture data.
      const Bytes data = body.subspan(uid + 1);
      if (data.size() > remaining) return std::nullopt;
      if (record.rec_type == 0xF01F) return decode_dib(data, remaining);
      const char* ext = record.rec_type == 0xF01E ? "png" : record.rec_type == 0xF029 ? "tiff" : "jpeg";
      return DecodedBlip{std::vector<std::uint8_t>(data.begin(), data.end()), ext, false};
    }
    case 0xF01A:
    case 0xF01B:
    case 0xF01C: {
      if (body.size() < uid + 34) return std::nullopt;
      // A metafile has a 34-byte header behind its identifiers: the inflated size at 0, the stored
      // size at 28 and the compression at 32, where 0 means deflated.
      const Bytes header = body.subspan(uid, 34);
      const std::uint64_t cap = std::min(remaining, kMetafileCap);
      const std::uint32_t cb_size = u32(header, 0);
      const std::uint32_t cb_save = u32(header, 28);
      const std::uint8_t compression = header[32];
      // The stored size is cut to what the body has, so a wrong value cannot reach past the
      // record.
      const std::size_t avail = std::min<std::uint64_t>(body.size() - uid - 34, cb_save);
      const Bytes stored = body.subspan(uid + 34, avail);
      std::vector<std::uint8_t> bytes;
      if (compression == 0) {
        // The stated size is the limit when there is one, so a stream that inflates to more than
        // its header says is refused.
        auto inflated = inflate_limited(stored, cb_size != 0 ? std::min<std::uint64_t>(cap, cb_size) : cap);
        if (!inflated) return std::nullopt;
        bytes = std::move(*inflated);
      } else {
        if (avail == 0 || avail > cap) return std::nullopt;
        bytes.assign(stored.begin(), stored.end());
      }
      if (record.rec_type == 0xF01C) return DecodedBlip{std::move(bytes), "pict", true};
      return DecodedBlip{std::move(bytes), record.rec_type == 0xF01A ? "emf" : "wmf", false};
    }
    default: return std::nullopt;
  }
}

// Finds the picture of a store entry either inside the entry, behind its 36 bytes and its name, or
// at an offset in the `delay` stream. A name length of 10 puts the record at 46, and its own
// header needs the entry to have at least 54 bytes.
std::optional<DecodedBlip> fetch_blip(Bytes fbse, Bytes delay, std::uint64_t remaining) {
  if (fbse.size() < 34) return std::nullopt;
  const std::size_t e = 36 + std::size_t(fbse[33]);
  ArtRecord rec;
  if (fbse.size() >= e + 8) {
    // The low four bits of the first word are the version; the instance number is in the upper
    // twelve.
    rec.instance = u16(fbse, e) >> 4;
    rec.rec_type = u16(fbse, e + 2);
    rec.body = fbse.subspan(e + 8, std::min<std::uint64_t>(u32(fbse, e + 4), fbse.size() - e - 8));
  } else {
    const std::uint64_t fo = u32(fbse, 28);
    if (fo > delay.size()) return std::nullopt;
    // The window is at least eight bytes where the stream allows it, because the record header
    // must be readable even if the stated size is smaller.
    const std::uint64_t end = std::min<std::uint64_t>(delay.size(), fo + std::max<std::uint64_t>(u32(fbse, 20), 8));
    const Bytes window = delay.subspan(fo, end - fo);
    if (window.size() < 8) return std::nullopt;
    rec.instance = u16(window, 0) >> 4;
    rec.rec_type = u16(window, 2);
    rec.body = window.subspan(8, std::min<std::uint64_t>(u32(window, 4), window.size() - 8));
  }
  return decode_blip(rec, remaining);
}

std::optional<std::string> store_media(MediaContext& ctx, std::vector<std::uint8_t> bytes, std::string_view ext,
                                       bool cannot_draw) {
  const std::uint64_t size = bytes.size();
  // The first test keeps the sum in the second from wrapping. A refusal comes before anything is
  // changed, so the count of used bytes and the map stay as they were.
  if (size > UINT64_MAX - ctx.used_bytes || ctx.used_bytes + size > ctx.budget_bytes) return std::nullopt;
  // Numbered from the size of the map, so the names stay distinct only as long as no entry is
  // taken out of it.
  const std::string name = "image" + std::to_string(ctx.media_map.size() + 1) + "." + std::string(ext);
  if (cannot_draw) {
    if (ctx.placeholder_count < kMaxWarnings) {
      warn(ctx, "docbin: picture `" + name + "` is in a format Pennavelo can't draw (" + std::string(ext) +
                    "); it shows as a placeholder");
    }
    if (ctx.placeholder_count < UINT64_MAX) ++ctx.placeholder_count;
  }
  ctx.media_map[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  ctx.used_bytes += size;
  return name;
}

std::optional<std::string> picture_for_blip_index(MediaContext& ctx, std::uint32_t pib,
                                                  const std::vector<Bytes>& store, Bytes delay) {
  // Looked up before the cap is tested, so pictures already resolved stay available once the cap
  // is reached, and repeated uses share one media entry.
  if (auto it = ctx.blip_cache.find(pib); it != ctx.blip_cache.end()) return it->second;
  // The index counts from 1 and 0 means no picture. These refusals are not cached.
  if (cache_entries(ctx) >= kMaxPictures || pib == 0 || pib > store.size()) return std::nullopt;
  std::optional<std::string> name;
  if (auto blip = fetch_blip(store[pib - 1], delay, ctx.remaining())) {
    name = store_media(ctx, std::move(blip->bytes), blip->ext, blip->cannot_draw);
  }
  // A failure is stored as well, so a damaged picture used many times is decoded once.
  ctx.blip_cache.emplace(pib, name);
  return name;
}

std::optional<std::size_t> find_image_signature(Bytes bytes) {
  // The offsets are tried in ascending order and the lowest one with a known signature wins.
  for (std::size_t at : {0, 8, 12, 16, 20, 22, 24, 32}) {
    if (starts_with(bytes, at, {0x89, 0x50, 0x4E, 0x47}) || starts_with(bytes, at, {0xFF, 0xD8, 0xFF}) ||
        starts_with(bytes, at, {'G', 'I', 'F', '8'}) || starts_with(bytes, at, {'B', 'M'})) {
      return at;
    }
  }
  return std::nullopt;
}

std::string image_format_of(Bytes bytes) {
  if (bytes.size() >= 4) {
    if (starts_with(bytes, 0, {0x89, 0x50, 0x4E, 0x47})) return "png";
    if (starts_with(bytes, 0, {'G', 'I', 'F', '8'})) return "gif";
  }
  if (starts_with(bytes, 0, {0xFF, 0xD8, 0xFF})) return "jpeg";
  // No test is needed for the last format, because the caller passes data that starts with one of
  // the four signatures.
  return "bmp";
}

std::optional<std::pair<DecodedBlip, ShapeRecord>> read_inline_shape_picture(Bytes bytes, Bytes data,
                                                                             std::uint64_t remaining) {
  if (bytes.size() < 8) return std::nullopt;
  std::size_t budget = kInlineRecordBudget;
  const std::vector<ArtRecord> records = read_art_records(bytes, budget);
  // The first shape gives the crop, the description and the picture number; shapes after it are
  // not looked at.
  auto sp = std::find_if(records.begin(), records.end(), [](const ArtRecord& r) { return r.rec_type == 0xF004; });
  if (sp == records.end()) return std::nullopt;
  ShapeRecord shape = read_shape(sp->body, budget);
  std::vector<Bytes> fbse;
  for (const ArtRecord& r : records) {
    if (r.rec_type == 0xF007) fbse.push_back(r.body);
  }
  if (fbse.empty()) return std::nullopt;
  // The picture number counts from 1 among the store entries found in these records. If it is
  // absent or out of range, the first entry is taken.
  const Bytes chosen = shape.pib && *shape.pib >= 1 && *shape.pib <= fbse.size() ? fbse[*shape.pib - 1] : fbse[0];
  auto blip = fetch_blip(chosen, data, remaining);
  if (!blip) return std::nullopt;
  return std::pair{std::move(*blip), std::move(shape)};
}

// Resolves the picture at an offset of the Data stream, either through its shape records or by
// looking for an image signature in the raw bytes. A result of none means that it could not be
// read or that a cap was reached.
std::optional<InlinePicture> read_inline_picture(MediaContext& ctx, Bytes data, std::uint32_t offset) {
  if (auto it = ctx.inline_cache.find(offset); it != ctx.inline_cache.end()) return it->second;
  if (cache_entries(ctx) >= kMaxPictures) return std::nullopt;
  // The work is in a lambda so that its many early returns all come back here and are cached with
  // the successes.
  auto result = [&]() -> std::optional<InlinePicture> {
    if (ctx.used_bytes >= ctx.budget_bytes || offset > data.size() || data.size() - offset < 36) return std::nullopt;
    const Bytes picf = data.subspan(offset);
    const std::uint32_t lcb = u32(picf, 0);
    const std::uint16_t cb_header = u16(picf, 4);
    const std::uint16_t mm = u16(picf, 6);
    // A header length outside 32 to 256 is not believed and is replaced by 68.
    const std::size_t header = cb_header >= 32 && cb_header <= 256 ? cb_header : 68;
    const std::size_t end = std::min<std::uint64_t>(picf.size(), lcb);
    const std::uint64_t remaining = ctx.remaining();
    // Sizes are in twentieths of a point: 1440 gives 72 points.
    const float w0 = s16(picf, 28) / 20.0f, h0 = s16(picf, 30) / 20.0f;
    const float xs = scale_of(u16(picf, 32)), ys = scale_of(u16(picf, 34));
    InlinePicture out;
    if (mm == 0x0064 || mm == 0x0066) {
      std::size_t start = header;
      // In this form a name stands between the header and the records, with its length in one byte
      // in front. A header of 68 bytes and a name of 5 put the records at 68 + 1 + 5 = 74.
      if (mm == 0x0066) {
        if (picf.size() <= header) return std::nullopt;
        start = header + 1 + picf[header];
      }
      if (start > end) return std::nullopt;
      auto pic = read_inline_shape_picture(picf.subspan(start, end - start), data, remaining);
      if (!pic) return std::nullopt;
      auto& [blip, shape] = *pic;
      auto name = store_media(ctx, std::move(blip.bytes), blip.ext, blip.cannot_draw);
      if (!name) return std::nullopt;
      out.media = std::move(*name);
      out.alt = shape.description;
      out.crop = shape.crop;
      // The crop values are fractions of the side: 144 points with a quarter cut off left and
      // right give 72. The floor of 0.01 keeps a crop of the full width from giving zero or a
      // negative size.
      out.w = clamp_points(std::max(1 - shape.crop[0] - shape.crop[2], 0.01f) * w0 * xs);
      out.h = clamp_points(std::max(1 - shape.crop[1] - shape.crop[3], 0.01f) * h0 * ys);
      return out;
    }
    if (end < header) return std::nullopt;
    const Bytes raw = picf.subspan(header, end - header);
    auto k = find_image_signature(raw);
    if (!k) return std::nullopt;
    const Bytes pic = raw.subspan(*k);
    // Checked before the bytes are copied, although store_media tests the budget again.
    if (pic.size() > remaining) return std::nullopt;
    auto name = store_media(ctx, std::vector<std::uint8_t>(pic.begin(), pic.end()), image_format_of(pic), false);
    if (!name) return std::nullopt;
    out.media = std::move(*name);
    out.w = clamp_points(w0 * xs);
    out.h = clamp_points(h0 * ys);
    return out;
  }();
  ctx.inline_cache.emplace(offset, result);
  return result;
}

// Copies the fields, so the same picture can be placed more than once, with the objects sharing
// the media name and not the bytes.
word::InlineObject image_of(const InlinePicture& picture) {
  word::InlineObject::Image image;
  image.media = picture.media;
  image.alt = picture.alt;
  image.crop = picture.crop;
  image.w = picture.w;
  image.h = picture.h;
  return word::InlineObject(std::move(image));
}

}  // namespace tavix::docbin
