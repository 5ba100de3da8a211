// Document pictures probed, decoded within limits (libpng, libjpeg, giflib) and kept
// in one process-wide cache keyed by media name and the identity of the
// shared media buffer.
#include "word/render/render.h"

#include "word/geom/length.h"
#include "word/render/detail/metafiles.h"
#include "word/proof/log.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavix::word::render {

namespace {

// Half the decode budget divided by the four bytes of an RGBA pixel. A JPEG of 10,000 by 6,000
// makes 60,000,000 pixels and passes, while 10,000 by 7,000 is refused.
constexpr std::uint64_t MAX_DECODE_PIXELS = PICTURE_DECODE_BYTES / 8;  // 67,108,864

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
// Ten bytes are required, not just the six of the signature, because picture_size reads the screen
// size from bytes 6 to 9 without another check.
bool is_gif(std::span<const std::uint8_t> b) {
  return b.size() >= 10 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0);
}

struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to this part, and on_jpeg_error casts
  // it to the whole JpegError to reach the jump buffer.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg does not expect error_exit to return, so control leaves its frames by jumping to the
// setjmp in jpeg_read.
void on_jpeg_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
// Replaces the default handler, which would print to stderr.
void on_jpeg_message(j_common_ptr) {}

// Reads the header, and the pixels too when `pixels` is given. The size is
// checked against the limits between the two.
bool jpeg_read(std::span<const std::uint8_t> bytes, std::uint32_t& w, std::uint32_t& h,
               std::vector<std::uint8_t>* pixels) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_jpeg_error;
  err.mgr.output_message = on_jpeg_message;
  std::vector<std::uint8_t> row;
  // Reached with 0 on the way in and with 1 when a later libjpeg call here fails, so it has to be
  // armed before the decompressor is created. The caller's w and h may already be set when this
  // returns false.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = long(PICTURE_DECODE_BYTES);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  w = cinfo.image_width;
  h = cinfo.image_height;
  // A size probe ends here without meeting the limits; decode_picture applies its own to the size
  // it gets.
  if (!pixels) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  if (w == 0 || h == 0 || w > 65'535 || h > 65'535 || std::uint64_t(w) * h > MAX_DECODE_PIXELS) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Asks libjpeg for four bytes per pixel with opaque alpha, the layout the buffer below is sized
  // for. It must be set between the header read and the start of decompression.
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  // The row offsets below use w and four bytes per pixel, so the output must match the header
  // exactly or rows would land in the wrong place.
  if (cinfo.output_width != w || cinfo.output_height != h || cinfo.output_components != 4) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  pixels->assign(std::size_t(w) * h * 4, 0);
  // jpeg_read_scanlines advances output_scanline itself, which both moves the loop on and picks
  // the next row's place in the buffer.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW dst = pixels->data() + std::size_t(cinfo.output_scanline) * w * 4;
    jpeg_read_scanlines(&cinfo, &dst, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct GifSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};
// Feeds giflib from memory. The count never passes the end, so `at` stays within the span and the
// subtraction cannot wrap. Near the end fewer bytes than asked are returned, which giflib takes as
// a read error.
int read_gif(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t take = std::min<std::size_t>(std::size_t(std::max(n, 0)), src->bytes.size() - src->at);
  std::memcpy(out, src->bytes.data() + src->at, take);
  src->at += take;
  return int(take);
}

// The first frame of a GIF over its logical screen, straight RGBA. Frames
// are read line by line after their size is checked against the screen,
// so a frame header cannot ask for more than the screen's pixels.
bool gif_read(std::span<const std::uint8_t> bytes, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>& rgba) {
  GifSource src{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, read_gif, &error);
  if (!gif) return false;
  bool ok = false;
  // No pixel index is negative, so -1 means that no colour is transparent.
  int transparent = -1;
  // Zeroed pixels are fully transparent, and whatever the frame does not cover stays that way. The
  // caller must have bounded w and h already, since this allocates the whole screen.
  rgba.assign(std::size_t(w) * h * 4, 0);
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
      // The block starts with its length, then the flags, whose low bit says that a transparent
      // index is given in the fifth byte. This extension comes before the frame it applies to.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      // The remaining sub-blocks must be read to the end, or the next record would be looked for
      // in the middle of this one. A failure sets code to -1 because a break here would leave only
      // the inner loop.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          ext = nullptr;
          code = -1;
        }
      }
      if (code == -1) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& d = gif->Image;
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Interlace ||
        std::uint64_t(d.Left) + d.Width > w || std::uint64_t(d.Top) + d.Height > h)
      break;  // interlaced first frames are rare in documents and refused
    // A frame's own colours take precedence over the shared ones of the screen.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map) break;
    std::vector<GifPixelType> line(std::size_t(d.Width));
    ok = true;
    for (int y = 0; y < d.Height && ok; ++y) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        ok = false;
        break;
      }
      // Frame rows are placed on the screen by their offset. With a screen 10 wide and a frame at
      // left 2, top 3, row 0 starts at byte (3 * 10 + 2) * 4 = 128.
      std::uint8_t* dst = rgba.data() + (std::size_t(d.Top + y) * w + d.Left) * 4;
      for (int x = 0; x < d.Width; ++x, dst += 4) {
        const int index = line[std::size_t(x)];
        // Transparent pixels and indexes beyond the colour map are left as zeroed above.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType c = map->Colors[index];
        dst[0] = c.Red, dst[1] = c.Green, dst[2] = c.Blue, dst[3] = 255;
      }
    }
    break;  // the first frame only
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// A media item's bytes and what was made of them, with its cost in bytes.
template <class Made> struct CacheEntry {
  // Holding the buffer keeps it alive, so a different buffer cannot turn up at the same address
  // and be mistaken for this one.
  MediaBytes bytes;
  Made made;
  std::uint64_t cost = 0;
};
// Entries by media name under one lock, with the sum of their costs.
template <class Made> struct MediaCache {
  std::mutex mutex;
  std::unordered_map<std::string, CacheEntry<Made>> entries;
  std::uint64_t total = 0;

  // What was made of these very bytes under the name, if still kept.
  std::optional<Made> find(const std::string& name, const MediaBytes& bytes) {
    std::lock_guard lock(mutex);
    const auto e = entries.find(name);
    if (e != entries.end() && e->second.bytes == bytes) return e->second.made;
    return std::nullopt;
  }
  // Keeps `made` under the name unless it alone costs more than the whole
  // cache may; a full cache is emptied whole (no entry is evicted alone).
  void store(const std::string& name, const MediaBytes& bytes, const Made& made, std::uint64_t cost) {
    std::lock_guard lock(mutex);
    if (cost > PICTURE_CACHE_BYTES) return;
    // The old entry's cost is taken off before the fullness test, so replacing a name does not
    // count it twice.
    if (const auto e = entries.find(name); e != entries.end()) {
      total -= std::min(total, e->second.cost);
      entries.erase(e);
    }
    // If the limit were 100 and the total 80, storing a cost of 30 would empty the cache and leave
    // a total of 30. Callers still holding a shared pointer keep their picture.
    if (entries.size() >= PICTURE_CACHE_ENTRIES || total + cost > PICTURE_CACHE_BYTES) {
      entries.clear();
      total = 0;
    }
    entries[name] = CacheEntry<Made>{bytes, made, cost};
    total += cost;
  }
};
using PictureCache = MediaCache<PixmapPtr>;
using MetafileCache = MediaCache<PlayedMetafilePtr>;
PictureCache& picture_cache() {
  static PictureCache cache;
  return cache;
}
// A separate instance from the picture cache, so the entry and byte limits apply to each of the
// two on its own.
MetafileCache& metafile_cache() {
  static MetafileCache cache;
  return cache;
}

// Adds to `cost` rather than setting it, so the caller starts it with the size of the encoded
// bytes. Path elements and decoded image pixels are counted.
PlayedMetafilePtr play_for_painter(std::span<const std::uint8_t> bytes, std::string_view name, std::uint64_t& cost) {
  auto played = metafile::play_metafile(bytes);
  if (!played) {
    proof::log(proof::LogLevel::Warning, "pennavelo_render::pictures",
               "picture `" + std::string(name) + "` is a metafile that could not be read");
    return nullptr;
  }
  auto out = std::make_shared<PlayedMetafile>();
  out->picture = std::move(*played);
  // `images` runs parallel to `commands`: slot i belongs to command i and stays null for paths and
  // for images that gave no pixmap.
  out->images.resize(out->picture.commands.size());
  for (std::size_t i = 0; i < out->picture.commands.size(); ++i) {
    auto& c = out->picture.commands[i];
    if (std::holds_alternative<metafile::MetafilePath>(c)) {
      cost += std::get<metafile::MetafilePath>(c).elements.size() * sizeof(metafile::MetafilePathElement);
      continue;
    }
    if (auto taken = metafile::take_command_image(c)) {
      const auto& [w, h, rgba] = *taken;
      if (auto pm = pixmap_from_rgba8(w, h, rgba)) {
        cost += std::uint64_t(w) * h * 4;
        out->images[i] = std::make_shared<const Pixmap>(std::move(*pm));
      }
    }
  }
  return out;
}

}  // namespace

// Chooses the format by leading bytes, not by name. Apart from metafiles, which have to be played,
// the size comes from the header without decoding pixels.
std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_size(std::span<const std::uint8_t> bytes) {
  if (is_png(bytes)) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    const std::pair<std::uint32_t, std::uint32_t> size{image.width, image.height};
    png_image_free(&image);
    return size;
  }
  if (is_jpeg(bytes)) {
    std::uint32_t w = 0, h = 0;
    if (!jpeg_read(bytes, w, h, nullptr)) return std::nullopt;
    return std::pair{w, h};
  }
  // Both sizes are little-endian 16-bit values: bytes 0x40 0x01 give 0x140, or 320.
  if (is_gif(bytes)) return std::pair<std::uint32_t, std::uint32_t>{std::uint32_t(bytes[6] | bytes[7] << 8),
                                                                   std::uint32_t(bytes[8] | bytes[9] << 8)};
  if (metafile::is_metafile(bytes)) {
    // A metafile has no pixels: its natural size in points is given as
    // pixels at 96 per inch, the size it shows at 100 %.
    const auto played = metafile::play_metafile(bytes);
    if (!played) return std::nullopt;
    // 72 points give 96 pixels and 73 give 98, rounded up from 97.33. The small subtraction keeps
    // a rounding error just above a whole number from adding a pixel.
    const double w = std::ceil(double(played->width) * 4 / 3 - 1e-6), h = std::ceil(double(played->height) * 4 / 3 - 1e-6);
    // Written as a negated test so that NaN fails it too; the upper bound keeps the conversion to
    // 32 bits defined.
    if (!(w >= 1 && h >= 1 && w <= 4'294'967'295.0 && h <= 4'294'967'295.0)) return std::nullopt;
    return std::pair{std::uint32_t(w), std::uint32_t(h)};
  }
  return std::nullopt;
}

std::optional<MetafilePictureInfo> metafile_picture_info(std::span<const std::uint8_t> bytes) {
  if (!metafile::is_metafile(bytes)) return std::nullopt;
  const auto played = metafile::play_metafile(bytes);
  if (!played) return std::nullopt;
  const float w = played->width, h = played->height;
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return std::nullopt;
  // Scales both sides alike so the longer is at most 1584, and never enlarges: 3168 by 792 gets k
  // = 0.5 and becomes 1584 by 396.
  const float k = std::min(1584.0f / std::max(w, h), 1.0f);
  // The first four bytes, read as a little-endian number, equal 1 for an EMF; other metafiles are
  // reported as "wmf".
  const bool emf = bytes.size() >= 4 && (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24) == 1;
  return MetafilePictureInfo{w * k, h * k, emf ? "emf" : "wmf"};
}

std::optional<Pixmap> decode_picture(std::span<const std::uint8_t> bytes) {
  const auto size = picture_size(bytes);
  if (!size) return std::nullopt;
  const auto [w, h] = *size;
  // The budget is checked on the header's size, before any pixel exists.
  if (!pixel_buffer_fits(w, h, PICTURE_DECODE_BYTES)) return std::nullopt;
  if (w > 65'535 || h > 65'535) return std::nullopt;
  std::vector<std::uint8_t> rgba;
  if (is_png(bytes)) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // The limits were checked on the size from picture_size, so this second header read must agree
    // before the buffer is sized from it.
    if (image.width != w || image.height != h) {
      png_image_free(&image);
      return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // No background colour is needed because the format keeps alpha, and a row stride of 0 means
    // tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      png_image_free(&image);
      return std::nullopt;
    }
  } else if (is_jpeg(bytes)) {
    std::uint32_t jw = 0, jh = 0;
    if (!jpeg_read(bytes, jw, jh, &rgba) || jw != w || jh != h) return std::nullopt;
  } else if (is_gif(bytes)) {
    if (!gif_read(bytes, w, h, rgba)) return std::nullopt;
  } else {  // a metafile is drawn as vectors, never decoded to pixels
    return std::nullopt;
  }
  return pixmap_from_rgba8(w, h, rgba);
}

PixmapPtr cached_picture(const MediaMap& media, std::string_view name) {
  const auto it = media.find(std::string(name));
  if (it == media.end() || !it->second) return nullptr;
  const MediaBytes& bytes = it->second;
  PictureCache& cache = picture_cache();
  // The lock is held only inside find and store, not while decoding. Two threads may therefore
  // decode the same picture at once, and the later store replaces the earlier.
  if (auto kept = cache.find(it->first, bytes)) return *kept;
  PixmapPtr result;
  if (auto decoded = decode_picture(*bytes)) result = std::make_shared<const Pixmap>(std::move(*decoded));
  // The encoded bytes count as well because the entry holds them: a 100 by 50 picture from 3,000
  // bytes costs 20,000 + 3,000 = 23,000. A failed decode is stored as null at the cost of its
  // bytes, so it is not retried while kept.
  const std::uint64_t cost = (result ? std::uint64_t(result->width) * result->height * 4 : 0) + bytes->size();
  cache.store(it->first, bytes, result, cost);
  return result;
}

PlayedMetafilePtr cached_metafile(const MediaMap& media, std::string_view name) {
  const auto it = media.find(std::string(name));
  if (it == media.end() || !it->second || !metafile::is_metafile(*it->second)) return nullptr;
  const MediaBytes& bytes = it->second;
  MetafileCache& cache = metafile_cache();
  if (auto kept = cache.find(it->first, bytes)) return *kept;
  std::uint64_t cost = bytes->size();
  // A null result is stored too, so the warning for an unreadable metafile is not repeated while
  // its entry is kept.
  PlayedMetafilePtr result = play_for_painter(*bytes, name, cost);
  cache.store(it->first, bytes, result, cost);
  return result;
}

PictureCacheStats picture_cache_stats() {
  PictureCache& cache = picture_cache();
  // One lock covers both reads so that the count and the total belong to the same moment.
  // Metafiles are not included.
  std::lock_guard lock(cache.mutex);
  return {cache.entries.size(), cache.total};
}

std::array<double, 4> crop_fractions(const std::array<float, 4>& crop) {
  std::array<double, 4> out{};
  // Each edge is limited on its own: -0.1 becomes 0 and 1.2 becomes 0.95. Finiteness is tested
  // first because clamp would let NaN through.
  for (int i = 0; i < 4; ++i) out[i] = std::isfinite(crop[i]) ? std::clamp(double(crop[i]), 0.0, 0.95) : 0.0;
  return out;
}

}  // namespace tavix::word::render
