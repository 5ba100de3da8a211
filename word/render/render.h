// The CPU raster renderer of word-processing pages: display lists (built by
// word/layout) become premultiplied RGBA pixel maps.
//
// The road of a page: `render_page_scaled` or `render_page_region` work out
// the pixel size and the page-to-pixel transform, then `render_page_pixmap`
// clamps the size (16,000 pixels a side, 100,000,000 pixels, so at most
// 400,000,000 bytes) before anything is allocated, builds the display list
// once, and cuts the pixmap into horizontal bands painted on a private pool
// of 1 to 8 worker threads when the page is worth it (`worth_bands`). Each
// band paints the page colour, the page picture, the watermark and then
// every display item through `paint_display_item`, in list order.
//
// Pixels are premultiplied RGBA, 8 bits a channel, everywhere inside the
// renderer; straight alpha exists only in `unpremultiplied_rgba` and the PNG
// writer. Nothing here fails towards its caller: bad numbers are replaced,
// missing pictures become a grey placeholder, and the worst result is a
// 1 x 1 pixmap.
//
// Caches that outlive a call (decoded pictures here, glyph outlines in the
// font database) are process-wide, each behind its own mutex that is never
// held while decoding or drawing.
#pragma once

#include "word/doc/document.h"
#include "word/layout/display.h"
#include "word/fonts/color.h"
#include "word/layout/pages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::word::render {

using layout::DisplayItem;
using layout::DisplayList;
using layout::LayoutPage;
using layout::PaintStop;
using layout::RenderOptions;

// ---- pixmaps ----

inline constexpr std::uint32_t MAX_PIXMAP_SIDE = 16'000;
inline constexpr std::uint64_t MAX_PIXMAP_PIXELS = 100'000'000;  // 400,000,000 bytes

// The renderer's result: width x height x 4 bytes, rows top to bottom,
// each pixel red, green, blue, alpha with the colour premultiplied.
struct PagePixmap {
  std::vector<std::uint8_t> data;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A decoded picture in the rasteriser's own form: premultiplied, one 32-bit
// pixel a value (alpha in the high byte, then red, green, blue), sides
// 1..65,535. Shared by the caches and the painters; never changed once made.
struct Pixmap {
  std::uint16_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // The premultiplied red, green, blue, alpha bytes of one pixel.
  std::array<std::uint8_t, 4> rgba(std::uint32_t x, std::uint32_t y) const;
};
using PixmapPtr = std::shared_ptr<const Pixmap>;

// ---- colours and conversions ----

Rgb map_view_color(const RenderOptions& options, Rgb c);
Rgb map_shading_color(const RenderOptions& options, Rgb c);
// `background`: bit 0 presence, bytes 1..3 red, green, blue.
Rgb map_text_color(const RenderOptions& options, Rgb c, std::uint32_t background);
std::uint32_t pack_background(const std::optional<Rgb>& background);
// An opacity as the alpha the rasteriser gets: clamped to 0..1, in 8-bit
// steps (0.5 gives 127 / 255); NaN gives 0.
float opacity_alpha(float opacity);

// Each colour byte becomes (c * a + 127) / 255; the length stays.
std::vector<std::uint8_t> premultiply_rgba8(std::span<const std::uint8_t> rgba);
// Nothing unless both sides are 1..65,535 and there are exactly w * h * 4
// bytes of straight RGBA.
std::optional<Pixmap> pixmap_from_rgba8(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> rgba);

struct ColorStop {
  float offset = 0;
  std::array<float, 4> rgba{};
};
// The stops of a text-effect gradient, mapped through the text colour
// mapping (with `text` set) or the view colour mapping.
std::vector<ColorStop> paint_stops_to_color_stops(const std::vector<PaintStop>& stops, bool text,
                                                  std::uint32_t background, const RenderOptions& options);

// ---- fonts a document carries ----

// Adds the fonts embedded in a Word document's font table (their scrambling
// undone, each under the family name the document gives it) to the
// process-wide font database, so that layout and drawing find them; call
// before laying the document out. A font the database cannot use is left
// out. Returns the number of faces added (0 when the database had them).
std::size_t register_document_fonts(const Document& doc);

// ---- PNG and straight alpha ----

std::vector<std::uint8_t> unpremultiplied_rgba(const PagePixmap& pixmap);
// The same in place: what the window's textures take, without a copy of
// the page.
void unpremultiply(PagePixmap& pixmap);
// A complete 8-bit RGBA PNG file, or empty (the reason is logged).
std::vector<std::uint8_t> pixmap_to_png(const PagePixmap& pixmap);

// ---- pictures ----

inline constexpr std::uint64_t PICTURE_DECODE_BYTES = 536'870'912;
inline constexpr std::uint64_t PICTURE_CACHE_BYTES = 134'217'728;
inline constexpr std::size_t PICTURE_CACHE_ENTRIES = 256;

// Pixel size from the header alone (PNG, JPEG, GIF), or nothing. A WMF or
// EMF metafile gives its natural size in points as pixels at 96 per inch
// (rounded up).
std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_size(std::span<const std::uint8_t> bytes);
// The size an inserted metafile picture takes: its natural size in points,
// the longer side at most 1,584 (22 inches), and its kind, "emf" or "wmf".
struct MetafilePictureInfo {
  float width = 0, height = 0;
  std::string kind;
  bool operator==(const MetafilePictureInfo&) const = default;
};
std::optional<MetafilePictureInfo> metafile_picture_info(std::span<const std::uint8_t> bytes);
// PNG, JPEG and the first frame of a GIF; at most 67,108,864 pixels (8 bytes a pixel within 512 MiB); nothing on any
// failure.
std::optional<Pixmap> decode_picture(std::span<const std::uint8_t> bytes);
// The decoded picture of a media name; a failed decode is remembered for as
// long as the media bytes stay the same shared buffer.
PixmapPtr cached_picture(const MediaMap& media, std::string_view name);
struct PictureCacheStats {
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
};
PictureCacheStats picture_cache_stats();
// Each value 0 when not finite, else clamped to 0..0.95.
std::array<double, 4> crop_fractions(const std::array<float, 4>& crop);

// ---- colour and bitmap glyph images ----

// A glyph of a colour font: a bitmap over its placement (x0, y0, x1, y1 in
// font units, y down), or the font's recorded colour drawing commands (font
// units, y up).
struct GlyphBitmap {
  PixmapPtr pixmap;
  std::array<double, 4> placement{};
};
using GlyphImage = std::variant<GlyphBitmap, std::vector<fonts::ColorCommand>>;
using GlyphImagePtr = std::shared_ptr<const GlyphImage>;

inline constexpr std::size_t GLYPH_IMAGE_ENTRIES = 4'095;  // found by an insertion
inline constexpr std::uint64_t GLYPH_IMAGE_BYTES = 67'108'864;

// 1, 2, 4, ... 4,096 pixels per em (the next power of two, at least 1); 64
// when not finite.
std::uint32_t glyph_size_bucket(double pixels_per_em);
// The image of a glyph at its size bucket; absent results are cached too.
GlyphImagePtr glyph_image(const fonts::FontFace& face, std::uint32_t glyph, double pixels_per_em, bool use_cache);
std::optional<GlyphImage> build_glyph_image(const fonts::FontFace& face, std::uint32_t glyph, std::uint32_t ppem);
// Embedded BGRA bitmap bytes as a pixmap, colours capped at alpha; nothing
// unless both sides are 1..65,535 and the bytes suffice.
std::optional<Pixmap> bgra_glyph_pixmap(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height);
// An embedded PNG of a declared size (1..2,048 a side) decoded within it.
std::optional<Pixmap> png_glyph_pixmap(std::span<const std::uint8_t> png, std::uint32_t width, std::uint32_t height);
struct GlyphImageCacheStats {
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
};
GlyphImageCacheStats glyph_image_cache_stats();
std::vector<ColorStop> convert_color_stops(const std::vector<fonts::ColorStop>& stops,
                                           const std::array<float, 4>& foreground);

// ---- painting ----

// (a, b, c, d, e, f): (x, y) -> (a x + c y + e, b x + d y + f).
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // This map after `inner`: (this * inner)(p) = this(inner(p)).
  Transform operator*(const Transform& inner) const;
  std::pair<double, double> apply(double x, double y) const;
  std::optional<Transform> inverse() const;
};

struct CullRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool visible(double rx0, double ry0, double rx1, double ry1) const;
};

class Canvas;  // the rasteriser context of one band (private)

// Draws a glyph image at the glyph transform `t0` (font units, y down, to
// pixels) with the foreground colour, em size and opacity.
void paint_glyph_image(Canvas& canvas, const GlyphImage& image, const Transform& t0,
                       const std::array<float, 4>& foreground, double em, float opacity);

void paint_display_item(Canvas& canvas, const Document& doc, const DisplayItem& item, const Transform& t,
                        const CullRect& cull, const RenderOptions& options);
// The outline of a preset shape in (x0, y0, x1, y1).
layout::GeoPath shape_outline(std::uint8_t kind, double x0, double y0, double x1, double y1,
                              std::int32_t adjust_mode, std::uint32_t adjust_value);

// ---- pages ----

// Pixel sides for a float size: saturating, then clamped to 1..16,000.
std::uint32_t pixel_side(double v);
// The worker count of a rendering: the cores the process may use - 1,
// clamped to 1..8.
unsigned render_threads();
// Whether a page is painted in bands: each band walks every display item
// and the bands share the glyph masks, so a page of text paints faster in
// one; a page picture, or pictures covering a quarter of the page or more,
// have enough pixels of their own to share out.
bool worth_bands(const Document& doc, const DisplayList& items, float page_width, float page_height);

// The pixel size a pixmap really gets, and the transform scaled to match:
// both sides clamped to 1..16,000, then shrunk in proportion into
// 100,000,000 pixels. Nothing is allocated before this.
struct RenderSize {
  std::uint32_t width = 1, height = 1;
  Transform transform;
};
RenderSize fit_render_size(std::uint32_t width, std::uint32_t height, const Transform& t);

// The pixel size and transform `render_page_scaled` asks of
// `render_page_pixmap` for a page at a scale.
struct PageRaster {
  std::uint32_t width = 1, height = 1;
  Transform transform;
};
PageRaster page_raster(const LayoutPage& page, float scale);
PagePixmap render_page_scaled(const Document& doc, const LayoutPage& page, const RenderOptions& options,
                              float scale);
PagePixmap render_page_region(const Document& doc, const LayoutPage& page, const RenderOptions& options, float x,
                              float y, float width, float height, float scale);
PagePixmap render_page_pixmap(const Document& doc, const LayoutPage& page, const RenderOptions& options,
                              std::uint32_t width, std::uint32_t height, const Transform& t);
// The same pipeline for a list the caller already has, with the page
// background and decorations of `page` (none when null): what the tests and
// `render_page_pixmap` share.
PagePixmap render_display_list(const Document& doc, const LayoutPage* page, const DisplayList& items,
                               const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                               const Transform& t, float page_width, float page_height, unsigned threads);

// Pixel rows first_row .. first_row + rows of what `render_display_list`
// paints for the same list, page, size and transform (one thread), pixel
// for pixel: what a picture whose page changed in a band takes in.
PagePixmap render_display_list_rows(const Document& doc, const LayoutPage* page, const DisplayList& items,
                                    const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                                    const Transform& t, std::uint32_t first_row, std::uint32_t rows);

// The pixel rows [first, end) of a picture `height` rows tall painted from
// `now` with transform `t` that can differ from one painted from `was` over
// the same page, size and transform: the rows reached by the items the two
// lists do not share at their ends, with room for glyphs' ink; first ==
// end when the lists paint alike. None when such an item cannot be bounded
// (a shape, a turned or rotated group, text effects) or `t` turns.
struct RowSpan {
  std::uint32_t first = 0, end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
std::optional<RowSpan> changed_rows(const DisplayList& was, const DisplayList& now, const Transform& t,
                                    std::uint32_t height);

// ---- previews ----

// A list of items at a scale on a transparent pixmap, on the calling thread
// (the image that follows the pointer while an object is dragged). Item
// point (x, y) lands on pixel (0, 0).
PagePixmap render_items_region(const Document& doc, const DisplayList& items, const RenderOptions& options, float x,
                               float y, float width, float height, float scale);
// The colour a page shows at a point from its page colour and filled
// rectangles and shapes (text and pictures are ignored): red in the low
// byte, then green, then blue.
std::uint32_t color_under_point(const Document& doc, const LayoutPage& page, const RenderOptions& options, float x,
                                float y);
// The same walk over a display list the caller already has.
std::uint32_t color_under_point_in(const DisplayList& items, Rgb page_color, const RenderOptions& options, float x,
                                   float y);
// A text sample in one face, black on white, on the calling thread.
PagePixmap render_font_sample(const fonts::FontFace& face, std::string_view text, float size, float width,
                              float height, float start_x, float scale);

// ---- pictures a scrolling view keeps ----

// The bytes of page pictures a view that scrolls through a document keeps
// (96 MiB: about 26 A4 pages at 100 %).
inline constexpr std::uint64_t VIEW_PICTURE_BYTES = 100'663'296;

// A page picture a view holds: its page and its size in bytes.
struct KeptPicture {
  std::size_t page = 0;
  std::uint64_t bytes = 0;
};

// The pages whose pictures a view lets go, with pages first..last in view:
// the pictures of the pages in view stay, then those nearest to them (the
// nearer first, of two as near the one after the view) while all kept fit
// `budget` bytes; the rest go, in page order.
std::vector<std::size_t> pictures_to_drop(std::span<const KeptPicture> kept, std::size_t first, std::size_t last,
                                          std::uint64_t budget = VIEW_PICTURE_BYTES);

}  // namespace tavix::word::render
