// Page rendering: pixel sizes and budgets, the page background (colour,
// picture, watermark) and the bands painted on the worker threads.
#include "common/memory/cores.h"
#include "common/text/utf8.h"
#include "word/fonts/fontdb.h"
#include "word/geom/length.h"
#include "word/metafile/metafile.h"
#include "word/render/detail/canvas.h"
#include "word/render/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

namespace tavix::word::render {

namespace {

constexpr float MAX_PAGE_HEIGHT = 1'000'000;
// Bands below this height are not worth a thread of their own.
constexpr std::uint32_t MIN_BAND_ROWS = 64;

// NaN, infinite, zero and negative scales all become 1, so the sizes and transforms worked out
// from the result stay finite.
float sane_scale(float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; }

// The length test comes first so that the loop stays inside the four letters: "Tile" and "TILE"
// match, "tiles" does not.
bool equals_tile(std::string_view s) {
  if (s.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != "tile"[i]) return false;
  return true;
}

// Holds references, so the document, page and options must outlive it. At most one of the picture
// and the metafile size is set; with neither, no page picture is painted.
struct Background {
  const Document& doc;
  const LayoutPage& page;
  const RenderOptions& opt;
  PixmapPtr picture;
  // A metafile picture is drawn as vectors: its size at 96 pixels an inch.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> metafile_pixels;
};

// At most this many copies of a tiled metafile; past it the picture is
// stretched over the page (as the PDF export does).
constexpr double MAX_METAFILE_TILES = 4096;

// Hands the metafile to the item painter as an ordinary image item, once for the whole page or
// once per tile.
void paint_page_metafile(Canvas& cv, const Background& bg, const Transform& t, const CullRect& cull, double pw,
                         double ph, bool tile) {
  layout::display::Image image;
  image.media = bg.doc.settings.page_picture->media;
  image.rect = {0, 0, float(pw), float(ph)};
  if (tile) {
    // 72 / 96 = 0.75 point a pixel: a 200 x 100 pixel metafile makes tiles of 150 x 75 points, so
    // a 612 x 792 page takes ceil(4.08) x ceil(10.56) = 5 x 11 = 55 of them.
    const double tw = bg.metafile_pixels->first * 0.75, th = bg.metafile_pixels->second * 0.75;
    if (tw >= 1 && th >= 1 && std::ceil(pw / tw) * std::ceil(ph / th) <= MAX_METAFILE_TILES) {
      // Tiles past the page's edge fall outside the pixmap.
      for (double y = 0; y < ph; y += th)
        for (double x = 0; x < pw; x += tw) {
          image.rect = {float(x), float(y), float(tw), float(th)};
          paint_display_item(cv, bg.doc, DisplayItem(image), t, cull, bg.opt);
        }
      return;
    }
  }
  // Reached when stretching was asked for or the tiles are too small or too many; the rectangle is
  // still the whole page, since only the returning loop changes it.
  paint_display_item(cv, bg.doc, DisplayItem(image), t, cull, bg.opt);
}

void paint_page_picture(Canvas& cv, const Background& bg, const Transform& t, const CullRect& cull) {
  const auto& pic = bg.doc.settings.page_picture;
  if (!pic || (!bg.picture && !bg.metafile_pixels)) return;
  const double pw = bg.page.width, ph = std::min(bg.page.height, MAX_PAGE_HEIGHT);
  // The negated comparison also turns away NaN sizes.
  if (!(pw > 0 && ph > 0 && std::isfinite(pw) && std::isfinite(ph))) return;
  const bool tile = equals_tile(pic->fill_type);
  if (bg.metafile_pixels) return paint_page_metafile(cv, bg, t, cull, pw, ph, tile);
  const double iw = std::max<double>(bg.picture->width, 1), ih = std::max<double>(bg.picture->height, 1);
  // A tiled picture keeps its size at 96 pixels an inch; a stretched one fills the page on each
  // axis separately, so 800 pixels across 612 points give a scale of 0.765.
  const double sx = tile ? 0.75 : pw / iw, sy = tile ? 0.75 : ph / ih;
  cv.set_transform(t);
  cv.set_image(bg.picture, Transform::scale(sx, sy), tile);
  cv.fill_rect(0, 0, pw, ph);
}

// Measures the whole text first, since both the letter size and the starting point depend on its
// total advance, then fills the outlines one by one.
void paint_watermark(Canvas& cv, const Background& bg, const Transform& t) {
  const auto& wm = bg.doc.settings.watermark;
  if (!wm || wm->text.empty()) return;
  const fonts::FontFace* face = fonts::resolve_font(wm->font, false, false).face;
  if (!face) return;
  // Glyphs by the character map, one a code point: only ids and advances
  // of the run are used.
  std::vector<std::pair<std::uint32_t, double>> glyphs;
  double total = 0;
  const std::string& s = wm->text;
  for (std::size_t i = 0; i < s.size();) {
    // A byte that starts no character stands for itself.
    const utf8::Decoded d = utf8::decode(s, i);
    const char32_t ch = d.code;
    i += d.length;
    const std::uint32_t id = face->glyph_id(ch);
    const double adv = face->glyph_advance(id);
    glyphs.push_back({id, adv});
    total += adv;
  }
  const double em = std::max(face->units_per_em, 1.0);
  const double n_em = total / em;
  // Text without any advance would divide by zero below; a NaN total ends here too.
  if (!(n_em > 0)) return;
  // The text is centred on the page without its markup strip, and on no more than the top 2,000
  // points of a tall page.
  const double p = std::max(double(bg.page.width) - std::max(double(bg.page.markup_width), 0.0), 1.0);
  const double q = std::min(double(bg.page.height), 2000.0);
  double size, theta;
  if (wm->diagonal) {
    // The text spans half the diagonal, with letters of at most 200 points: on 612 x 792 the
    // diagonal is about 1,001, so text 5 em long gets a size of about 100.
    size = std::min(std::sqrt(p * p + q * q) * 0.5 / n_em, 200.0);
    // The y axis points down, so a negative angle makes the text climb from lower left to upper
    // right.
    theta = -std::atan(q / p);
  } else {
    size = std::min(p * 0.5 / n_em, 200.0);
    theta = 0;
  }
  cv.set_solid(map_view_color(bg.opt, wm->color), wm->semitransparent ? 89.0f / 255 : 204.0f / 255);
  // The rightmost factor applies first: glyphs are turned about the origin, then moved to the
  // centre, then mapped to pixels.
  const Transform frame = t * Transform::translate(p / 2, q / 2) *
                          Transform{std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), 0, 0};
  double pen = -n_em * size / 2;
  auto db = fonts::font_database();
  for (const auto& [id, adv] : glyphs) {
    if (const auto path = db->glyph_path(*face, id); path && !path->empty()) {
      // The baseline lies 0.35 of the size below the centre, which puts the letters themselves
      // roughly in the middle.
      cv.set_transform(frame * Transform::translate(pen, 0.35 * size) * Transform::scale(size / em, size / em));
      cv.fill_path(*path);
    }
    // Advances for glyphs without an outline as well, so that spaces keep their width.
    pen += adv * size / em;
  }
}

// Paints `height` rows starting at picture row `origin_y` into memory of width x height x 4 bytes.
// The order is page colour, page picture, watermark, then the items on top.
void paint_band(std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::uint32_t origin_y,
                const Document& doc, const Background* bg, const DisplayList& items, const RenderOptions& opt,
                const Transform& t, const CullRect& cull) {
  Canvas cv(reinterpret_cast<std::uint32_t*>(rows), width, height, origin_y);
  if (bg) {
    const Rgb page = map_view_color(opt, doc.settings.page_color.value_or(opt.page_color));
    // Works in pixels and not through `t`, so the colour fills the whole band even where the view
    // reaches past the page.
    cv.set_transform(Transform::translate(0, origin_y));
    cv.set_solid(page, 1);
    cv.fill_rect(0, 0, width, height);
    paint_page_picture(cv, *bg, t, cull);
    paint_watermark(cv, *bg, t);
  }
  for (const DisplayItem& item : items) paint_display_item(cv, doc, item, t, cull, opt);
  // The loop below rewrites the rows in place, so all drawing has to be finished first.
  cv.finish();
  // cairo's pixels are native 32-bit ARGB (B, G, R, A bytes here); the
  // pixmap is R, G, B, A: swap the red and blue bytes of every pixel, a
  // whole pixel at a time so the loop vectorises.
  std::uint32_t* px = reinterpret_cast<std::uint32_t*>(rows);
  for (std::uint64_t i = 0, n = std::uint64_t(width) * height; i < n; ++i) {
    // For example 0xFF112233 (red 11, blue 33) becomes 0xFF332211, which lies in memory as 11 22
    // 33 FF. Green and alpha stay where they are.
    const std::uint32_t v = px[i];
    px[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
  }
}

}  // namespace

// Rounds up so that a partly covered last pixel has room: 816.2 gives 817. Zero, negative and NaN
// lengths give 1.
std::uint32_t pixel_side(double v) {
  double c = std::ceil(v);
  std::uint32_t n;
  if (!(c > 0)) n = 0;  // negative and NaN
  else if (c > 4'294'967'040.0) n = 4'294'967'295u;
  else n = std::uint32_t(c);
  return std::clamp<std::uint32_t>(n, 1, MAX_PIXMAP_SIDE);
}

unsigned render_threads() {
  // The cores this process may run on, not the machine's: more bands than
  // cores only take turns.
  const unsigned n = usable_cores();
  // Leaves one core free: 1 core gives 1 thread, 4 give 3, 16 give 8. The test for n <= 1 keeps
  // the unsigned subtraction from wrapping.
  return std::clamp(n <= 1 ? 1u : n - 1, 1u, 8u);
}

// Limits the sides first and the pixel count second. Callers must use the returned size and
// transform together, as both may differ from what was asked.
RenderSize fit_render_size(std::uint32_t width, std::uint32_t height, const Transform& t) {
  const std::uint32_t w = std::clamp<std::uint32_t>(width, 1, MAX_PIXMAP_SIDE);
  const std::uint32_t h = std::clamp<std::uint32_t>(height, 1, MAX_PIXMAP_SIDE);
  const PixelSize fit = fit_pixel_budget(w, h, MAX_PIXMAP_PIXELS);
  // The budget may only shrink a side, and not below one pixel.
  const std::uint32_t fw = std::clamp<std::uint32_t>(fit.w, 1, w), fh = std::clamp<std::uint32_t>(fit.h, 1, h);
  RenderSize out{fw, fh, t};
  // The extra scale is applied after `t`, in pixel space, so a picture cut from 10,000 to 5,000
  // pixels wide still shows the same content at half the size.
  if (fw != w || fh != h) out.transform = Transform::scale(double(fw) / w, double(fh) / h) * t;
  return out;
}

namespace {

// What every band of one picture shares: its real size and transform, the
// page's background and the culling rectangle of a band of rows.
struct PicturePaint {
  RenderSize size;
  // Empty when no page is given; the items are then painted on transparent pixels.
  std::optional<Background> bg;
  // Initialised from `size`, which therefore has to be declared before it. Empty when the
  // transform has no inverse.
  std::optional<Transform> inverse;

  PicturePaint(const Document& doc, const LayoutPage* page, const RenderOptions& options, std::uint32_t width,
               std::uint32_t height, const Transform& t)
      : size(fit_render_size(width, height, t)), inverse(size.transform.inverse()) {
    if (!page) return;
    bg.emplace(Background{doc, *page, options, nullptr});
    if (const auto& pic = doc.settings.page_picture) {
      if (const auto it = doc.media.find(pic->media); it != doc.media.end() && it->second) {
        const auto px = picture_size(*it->second);
        // Multiplied in 64 bits so that the product cannot wrap. A picture of more than 8,192 x
        // 8,192 pixels, or with a zero side, is left out of the background.
        if (px && px->first && px->second && std::uint64_t(px->first) * px->second <= 67'108'864) {
          if (metafile::is_metafile(*it->second))
            bg->metafile_pixels = px;
          else
            bg->picture = cached_picture(doc.media, pic->media);
        }
      }
    }
  }

  // Page space around pixel rows y0..y1, `margin` points further up and down.
  CullRect cull(std::uint32_t y0, std::uint32_t y1, double margin = 40) const {
    if (!inverse) return CullRect{0, 0, -1, -1};
    const double w = size.width;
    double x0 = INFINITY, yy0 = INFINITY, x1 = -INFINITY, yy1 = -INFINITY;
    // All four corners are mapped, because under a turned transform any of them can be the
    // outermost.
    for (const auto& [px, py] : {std::pair<double, double>{0, y0}, {w, y0}, {0, y1}, {w, y1}}) {
      const auto [x, y] = inverse->apply(px, py);
      x0 = std::min(x0, x), yy0 = std::min(yy0, y), x1 = std::max(x1, x), yy1 = std::max(yy1, y);
    }
    // Sideways the room is 40 points whatever `margin` is. At scale 2, rows 0 to 400 of an 800
    // pixel wide picture give x from -40 to 440 and y from -40 to 240.
    return CullRect{x0 - 40, yy0 - margin, x1 + 40, yy1 + margin};
  }

  void paint(std::uint8_t* rows, std::uint32_t y0, std::uint32_t y1, const Document& doc, const DisplayList& items,
             const RenderOptions& options, const CullRect& cull) const {
    paint_band(rows, size.width, y1 - y0, y0, doc, bg ? &*bg : nullptr, items, options, size.transform, cull);
  }
};

}  // namespace

// Splits the picture in horizontal bands that write to separate slices of one buffer, so the
// threads need no lock for the pixels.
PagePixmap render_display_list(const Document& doc, const LayoutPage* page, const DisplayList& items,
                               const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                               const Transform& t, float, float, unsigned threads) {
  const PicturePaint paint(doc, page, options, width, height, t);
  const std::uint32_t w = paint.size.width, h = paint.size.height;
  PagePixmap out;
  out.width = w;
  out.height = h;
  out.data.assign(std::size_t(w) * h * 4, 0);
  // A height of 200 with 8 threads allows 200 / 64 = 3 bands, of 67, 67 and 66 rows; below 128
  // rows there is just one.
  const unsigned bands = std::clamp<unsigned>(std::min<std::uint32_t>(threads, h / MIN_BAND_ROWS), 1, 8);
  const std::uint32_t rows = (h + bands - 1) / bands;
  const auto run = [&](unsigned i) {
    const std::uint32_t y0 = i * rows, y1 = std::min(h, y0 + rows);
    if (y0 >= y1) return;
    paint.paint(out.data.data() + std::size_t(y0) * w * 4, y0, y1, doc, items, options, paint.cull(y0, y1));
  };
  if (bands == 1) {
    run(0);
  } else {
    // The calling thread paints band 0 itself. The pool's destructor joins the others at the end
    // of this block, before the pixmap is returned.
    std::vector<std::jthread> pool;
    for (unsigned i = 1; i < bands; ++i) pool.emplace_back(run, i);
    run(0);
  }
  return out;
}

PagePixmap render_display_list_rows(const Document& doc, const LayoutPage* page, const DisplayList& items,
                                    const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                                    const Transform& t, std::uint32_t first_row, std::uint32_t rows) {
  const PicturePaint paint(doc, page, options, width, height, t);
  const std::uint32_t w = paint.size.width, h = paint.size.height;
  // Clamped against the rows that remain, so `first_row` + `rows` cannot overflow; a start past
  // the end gives a pixmap of height 0.
  const std::uint32_t y0 = std::min(first_row, h), y1 = y0 + std::min(rows, h - y0);
  PagePixmap out;
  out.width = w;
  out.height = y1 - y0;
  out.data.assign(std::size_t(w) * out.height * 4, 0);
  if (y0 == y1) return out;
  // Every item that can reach the rows is painted, as on the whole page:
  // the rows are culled with room for ink far from an item's place, but
  // never beyond what the whole page paints.
  const CullRect whole = paint.cull(0, h);
  CullRect near = paint.cull(y0, y1, 240);
  near.y0 = std::max(near.y0, whole.y0);
  near.y1 = std::min(near.y1, whole.y1);
  paint.paint(out.data.data(), y0, y1, doc, items, options, near);
  return out;
}

// Tells whether painting is heavy enough for threads: a page picture, or images that add up to a
// quarter of the page. Only images at the top level of the list count, not those inside groups,
// and overlapping ones count in full.
bool worth_bands(const Document& doc, const DisplayList& items, float page_width, float page_height) {
  if (doc.settings.page_picture) return true;
  const double page_area = double(page_width) * double(page_height);
  if (!(page_area > 0)) return false;
  double pictures = 0;
  for (const DisplayItem& item : items)
    if (const auto* image = std::get_if<layout::display::Image>(&item.v))
      pictures += double(std::max(image->rect.width, 0.0f)) * double(std::max(image->rect.height, 0.0f));
  return pictures >= page_area / 4;
}

PagePixmap render_page_pixmap(const Document& doc, const LayoutPage& page, const RenderOptions& options,
                              std::uint32_t width, std::uint32_t height, const Transform& t) {
  const DisplayList items = layout::build_page_display_list(doc, page, options);
  return render_display_list(doc, &page, items, options, width, height, t, page.width, page.height,
                             worth_bands(doc, items, page.width, page.height) ? render_threads() : 1);
}

// The height is capped before scaling. A 612 x 792 page at 1.5 gives 918 x 1,188 pixels.
PageRaster page_raster(const LayoutPage& page, float scale) {
  const double s = sane_scale(scale);
  return PageRaster{pixel_side(double(page.width) * s),
                    pixel_side(std::min(double(page.height), double(MAX_PAGE_HEIGHT)) * s), Transform::scale(s, s)};
}

PagePixmap render_page_scaled(const Document& doc, const LayoutPage& page, const RenderOptions& options,
                              float scale) {
  const PageRaster r = page_raster(page, scale);
  return render_page_pixmap(doc, page, options, r.width, r.height, r.transform);
}

PagePixmap render_page_region(const Document& doc, const LayoutPage& page, const RenderOptions& options, float x,
                              float y, float width, float height, float scale) {
  const double s = sane_scale(scale);
  // The offset is in scaled pixels: with x = 100 and scale 2 it is -200, so page position 100
  // lands on pixel 0.
  return render_page_pixmap(doc, page, options, pixel_side(double(width) * s), pixel_side(double(height) * s),
                            Transform{s, 0, 0, s, -double(x) * s, -double(y) * s});
}

}  // namespace tavix::word::render
