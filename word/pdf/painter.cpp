// The page painter: display items become PDF drawing operators.
#include "word/doc/shape_effects.h"
#include "word/doc/soft_edge.h"
#include "word/layout/display.h"
#include "word/metafile/metafile.h"
#include "word/pdf/detail/glyph_text.h"
#include "word/pdf/detail/writer.h"
#include "word/render/render.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numbers>

namespace tavix::word::pdf::detail {

namespace {

// Exclusive bound on the size of a coordinate; usable() turns away anything at or past it, in
// either direction.
constexpr float MAX_COORD = 1'000'000;
// Bounds the link areas one painter collects. At the limit a run can still widen the last area,
// but no new one is added.
constexpr std::size_t MAX_LINK_AREAS = 10'000;

void num(std::string& out, double v) {
  pdf_number(out, float(v));
  out += ' ';
}

bool is_metafile(std::span<const std::uint8_t> b) { return metafile::is_metafile(b); }

// The size test comes first, so the three marker bytes can be read from empty or very short data.
bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// The colour components of a JPEG by libjpeg's header reading: 1 (grey)
// or 3 (RGB, stored as YCbCr) can go into the file as they are; anything
// else (CMYK, YCCK) is none.
std::optional<int> jpeg_pass_components(std::span<const std::uint8_t> bytes) {
  // mgr has to stay the first member: the error handler gets a pointer to it and casts that back
  // to Error to reach the jump buffer.
  struct Error {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
  };
  // Zeroed so that jpeg_destroy_decompress below also works when creation itself fails and no
  // memory manager was set up.
  jpeg_decompress_struct info{};
  Error error{};
  info.err = jpeg_std_error(&error.mgr);
  // libjpeg's own error_exit ends the process. This one jumps back to the setjmp instead, which
  // then returns 1, so the reading is skipped and the result stays empty.
  error.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Error*>(c->err)->jump, 1); };
  error.mgr.output_message = [](j_common_ptr) {};
  std::optional<int> result;
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Reading the header is enough, no pixels are decoded. Other precisions than 8 are refused
    // because the image dictionary says /BitsPerComponent 8.
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.data_precision == 8) {
      if (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) result = 1;
      if (info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB))
        result = 3;
    }
  }
  jpeg_destroy_decompress(&info);
  return result;
}

// Guards player(). Take it before reading or replacing the function, and let it go before calling
// the copy.
std::mutex& player_mutex() {
  static std::mutex m;
  return m;
}
// The player that turns a metafile into operators, metafile_pdf_operators until
// set_metafile_player_impl puts another in its place. The reference is to shared state, so use it
// only under player_mutex().
MetafilePlayer& player() {
  static MetafilePlayer p = metafile_pdf_operators;
  return p;
}

// The picture's pixels as the file takes them: RGB with its alpha apart
// (none when opaque), or a JPEG as it is stored when its colours allow.
void prepare_picture(const std::vector<std::uint8_t>& bytes, PreparedPicture& result) {
  auto pixmap = render::decode_picture(bytes);
  if (!pixmap) return;
  result.decoded = true;
  const std::size_t n = std::size_t(pixmap->width) * pixmap->height;
  std::string rgb(n * 3, '\0'), alpha(n, '\0');
  bool opaque = true;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t p = pixmap->pixels[i];
    const std::uint32_t a = p >> 24;
    // Pixels come with colours multiplied by alpha, while a PDF soft mask expects them undivided,
    // so each is divided back with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
    // Alpha 0 would divide by zero and gives 0; the cap covers a colour larger than its alpha.
    const auto straight = [&](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
    rgb[3 * i] = char(straight((p >> 16) & 0xFF));
    rgb[3 * i + 1] = char(straight((p >> 8) & 0xFF));
    rgb[3 * i + 2] = char(straight(p & 0xFF));
    alpha[i] = char(a);
    // A single pixel below 255 is enough to need the mask, and it also rules out passing a JPEG
    // through.
    opaque = opaque && a == 255;
  }
  result.size = "/Width " + std::to_string(pixmap->width) + " /Height " + std::to_string(pixmap->height) +
                " /BitsPerComponent 8";
  // A JPEG goes in as it is stored; the decoding above was its check.
  result.jpeg = is_jpeg(bytes) && opaque ? jpeg_pass_components(bytes) : std::nullopt;
  // With a JPEG the decoded pixels are dropped here and the stored bytes are written later from
  // doc.media. An empty alpha is how picture_object knows that no mask is needed.
  if (!result.jpeg) {
    result.rgb = std::move(rgb);
    if (!opaque) result.alpha = std::move(alpha);
  }
}

}  // namespace

// Decodes a picture at most once per slot, whichever thread asks first. The lock covers just the
// map lookup; the decoding runs under the slot's own once flag, so threads after other pictures
// don't wait for it, while those after the same one do. The returned pointer keeps the slot alive
// even after picture_object erases it from the map.
std::shared_ptr<PreparedPicture> ExportContext::prepared_picture(const std::string& media) {
  std::shared_ptr<PreparedPicture> slot;
  {
    std::lock_guard lock(shared_mutex);
    auto& entry = prepared[media];
    if (!entry) entry = std::make_shared<PreparedPicture>();
    slot = entry;
  }
  std::call_once(slot->once, [&] {
    // Media that is missing or null leaves the slot as it was made, which counts as not decoded.
    const auto it = doc.media.find(media);
    if (it != doc.media.end() && it->second) prepare_picture(*it->second, *slot);
  });
  return slot;
}

// The picture as an image object (with a soft mask for its alpha), made
// once per media name.
PictureObject ExportContext::picture_object(const std::string& media) {
  // Failures are cached as well, so a broken picture is tried and warned about once. This return
  // also means the pixel buffers below are moved out of the slot a single time.
  if (const auto it = pictures.find(media); it != pictures.end()) return it->second;
  PictureObject result;
  const auto it = doc.media.find(media);
  if (it != doc.media.end() && it->second) {
    const std::shared_ptr<PreparedPicture> pic = prepared_picture(media);
    if (pic->decoded && pic->jpeg) {
      const auto& bytes = *it->second;
      // The stored JPEG bytes are written unchanged. Only the colour space depends on the header
      // reading: one component is grey, three are RGB.
      result.object = file.reserve();
      const std::string dict = std::string("/Type /XObject /Subtype /Image /ColorSpace ") +
                               (*pic->jpeg == 1 ? "/DeviceGray " : "/DeviceRGB ") + pic->size +
                               " /Interpolate true /Filter /DCTDecode";
      file.stream(result.object, dict, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  false);
      result.resource = next_resource++;
    } else if (pic->decoded) {
      std::uint64_t mask = 0;
      if (!pic->alpha.empty()) {
        // The mask gets its number before the image is written, since the image's dictionary
        // refers to it. A mask of 0 means there is none.
        mask = file.reserve();
        file.stream_taking(mask, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray " + pic->size,
                           std::move(pic->alpha), true);
      }
      result.object = file.reserve();
      std::string dict = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB " + pic->size;
      if (mask) dict += " /SMask " + std::to_string(mask) + " 0 R";
      file.stream_taking(result.object, dict, std::move(pic->rgb), true);
      result.resource = next_resource++;
    }
    // The file holds the pixels now.
    std::lock_guard lock(shared_mutex);
    // Drops the map's share of the slot so the memory can go. From here on the entry in pictures
    // answers for this media name.
    prepared.erase(media);
  }
  // Object number 0 stands for no picture; image() paints its grey box on seeing it.
  if (!result.object) log_warning("PDF: picture `" + media + "` could not be decoded");
  pictures.emplace(media, result);
  return result;
}

void log_warning(const std::string& message) { std::fprintf(stderr, "[pennavelo_pdf] %s\n", message.c_str()); }

// An opacity that is NaN or infinite counts as fully opaque, so a bad value shows the item rather
// than hiding it. Finite ones are clamped to 0..1.
float opacity_of(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// NaN fails the finite test, so painters can check a coordinate with this alone before writing it.
bool usable(float v) { return std::isfinite(v) && std::abs(v) < MAX_COORD; }

// Whether the face can go into the file. A refusal for size or variations sets error; a face
// without data is refused with error left empty, so callers must go by the return value and not by
// the text.
bool embeddable(const fonts::FontFace& face, std::string& error) {
  const auto bytes = face.data.bytes();
  const bool bad_variation = face.variations.size() > 256 ||
                             std::any_of(face.variations.begin(), face.variations.end(),
                                         [](const fonts::Variation& v) { return !std::isfinite(v.value); });
  if (bytes.size() > MAX_EMBED_BYTES) error = "font exceeds the 536870912-byte embedding limit";
  else if (bad_variation) error = "font variation coordinates must be finite and number at most 256";
  else return !bytes.empty();
  return false;
}

// The one PdfFont of a face for the whole file, made on first use. The result is null for an
// excluded face and for one that cannot be embedded. The context owns the font, which keeps a
// plain pointer to the face, so the face has to outlive it.
PdfFont* ExportContext::font_for_face(const fonts::FontFace& face) {
  if (excluded_fonts.count(face.id)) return nullptr;
  auto it = fonts.find(face.id);
  if (it != fonts.end()) return it->second.get();
  std::unique_ptr<PdfFont> font;
  std::string error;
  if (embeddable(face, error)) {
    font = std::make_unique<PdfFont>();
    font->face = &face;
    font->resource = next_resource++;
    font->object = file.reserve();
    // Kept at 1 or more because glyph measures are divided by it.
    font->units_per_em = std::max(face.units_per_em, 1.0);
  } else if (font_error.empty()) {
    font_error = error;
  }
  // A refused face is stored as null, so the next run in it finds the entry and does not repeat
  // the test.
  return fonts.emplace(face.id, std::move(font)).first->second.get();
}

// Glyph to character, the reverse of the face's own map, built once per face under the lock. The
// reference outlives the lock because a slot is filled only while empty and the map behind it is
// not changed afterwards.
const std::unordered_map<std::uint32_t, char32_t>& ExportContext::char_map_for_face(const fonts::FontFace& face) {
  std::lock_guard lock(shared_mutex);
  auto& slot = char_maps[face.id];
  if (!slot) {
    auto map = std::make_shared<std::unordered_map<std::uint32_t, char32_t>>();
    auto pairs = face.char_map();
    // Several characters may share a glyph, and emplace keeps the first, so sorting makes the
    // lowest code point win: a glyph for both U+0020 and U+00A0 reads as U+0020.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [cp, gid] : pairs) map->emplace(gid, char32_t(cp));
    slot = std::move(map);
  }
  return *slot;
}

// An empty function is accepted: image() tests its copy before calling it and then paints the grey
// box for metafiles.
void set_metafile_player_impl(MetafilePlayer p) {
  std::lock_guard lock(player_mutex());
  player() = std::move(p);
}

// Opens a graphics state and applies t inside the current frame. The matrix and the opacity are
// saved alongside the q so that they follow what the PDF reader will have in force; each push
// needs its pop.
void PagePainter::push(const Affine& t) {
  out_ += "q ";
  num(out_, t.a), num(out_, t.b), num(out_, t.c), num(out_, t.d), num(out_, t.e), num(out_, t.f);
  out_ += "cm\n";
  // The product maps local points straight to the outermost frame, which the link areas of
  // glyph_run depend on.
  stack_.push_back(stack_.back() * t);
  alpha_stack_.push_back(alpha_);
}

void PagePainter::pop() {
  // The bottom matrix belongs to the page and has no q of its own, so a surplus pop writes
  // nothing.
  if (stack_.size() <= 1) return;
  out_ += "Q\n";
  stack_.pop_back();
  // Q brings back the opacity in force at the matching q. If alpha_ kept the inner value,
  // set_opacity could take a needed change for a repeat and skip it.
  alpha_ = alpha_stack_.back();
  alpha_stack_.pop_back();
}

// Opacity is set through a named graphics state, one for each of 256 steps: 0.5 becomes
// lround(127.5) = 128 and is written as "/GA128 gs". A value already in force writes nothing.
void PagePainter::set_opacity(float opacity) {
  const auto a = std::uint32_t(std::lround(opacity_of(opacity) * 255));
  if (a == alpha_) return;
  // Painting directly, the step gets its object number now. With a share, the file is left alone
  // and the step is noted in uses the first time this share meets it.
  if (!share_) {
    auto [it, fresh] = ctx_.opacities.emplace(a, 0);
    if (fresh) it->second = ctx_.file.reserve();
  } else if (share_->opacities.insert(a).second) {
    share_->uses.push_back({PageShare::Use::Kind::Opacity, nullptr, {}, a});
  }
  out_ += "/GA";
  append_pdf_uint(out_, a);
  out_ += " gs\n";
  alpha_ = a;
}

// Same contract as ExtContext's font_for_face, but with a share the font belongs to the share and
// nothing is reserved in the file.
PdfFont* PagePainter::font_for(const fonts::FontFace& face) {
  if (!share_) return ctx_.font_for_face(face);
  if (ctx_.excluded_fonts.count(face.id)) return nullptr;
  auto it = share_->fonts.find(face.id);
  if (it != share_->fonts.end()) return it->second.get();
  std::unique_ptr<PdfFont> font;
  std::string error;
  if (embeddable(face, error)) {
    font = std::make_unique<PdfFont>();
    font->face = &face;
    // The index of the entry pushed to uses below, not a final resource number. The two must stay
    // in step, so nothing may be pushed in between.
    font->resource = std::uint32_t(share_->uses.size());
    font->units_per_em = std::max(face.units_per_em, 1.0);
  }
  // Noted for a refused face as well, whose font is stored as null.
  share_->uses.push_back({PageShare::Use::Kind::Font, &face, {}, 0});
  return share_->fonts.emplace(face.id, std::move(font)).first->second.get();
}

// With a share, object is just a flag, 1 for a picture that can be shown and 0 for one that
// cannot, and resource is an index into uses. Neither may be written to the file as a number.
PictureObject PagePainter::picture(const std::string& media) {
  if (!share_) return ctx_.picture_object(media);
  if (const auto it = share_->pictures.find(media); it != share_->pictures.end()) return it->second;
  PictureObject pic;
  // Pages painted earlier are in the file already.
  if (const auto it = ctx_.pictures.find(media); it != ctx_.pictures.end()) pic.object = it->second.object ? 1 : 0;
  else pic.object = ctx_.prepared_picture(media)->decoded ? 1 : 0;
  pic.resource = std::uint32_t(share_->uses.size());
  share_->uses.push_back({PageShare::Use::Kind::Picture, nullptr, media, 0});
  // Later uses on the same share come back from here, so a picture takes one place in uses however
  // often it is painted.
  share_->pictures.emplace(media, pic);
  return pic;
}

// Writes the number, or with a share writes nothing and notes the place in the text where it
// belongs. After "/F" the output then goes straight on with " 1 Tf" and the noted offset points
// between the two. The offsets hold only as long as out_ is appended to and never edited before
// them.
void PagePainter::resource_number(std::uint32_t resource) {
  if (share_) share_->numbers.push_back({out_.size(), resource});
  else append_pdf_uint(out_, resource);
}

void PagePainter::color(Rgb c, bool stroke) {
  num(out_, c.r / 255.0), num(out_, c.g / 255.0), num(out_, c.b / 255.0);
  out_ += stroke ? "RG\n" : "rg\n";
}

// Writes the path's construction operators and no painting operator; the caller has to follow with
// one. Colour and line settings go before this call, since PDF does not allow them inside a path.
void PagePainter::geo(const layout::GeoPath& path) {
  // Tracked for QuadTo, which needs the point the curve starts from although the element does not
  // hold it.
  double cx = 0, cy = 0, sx = 0, sy = 0;  // current point, subpath start
  for (const auto& e : path) {
    switch (e.kind) {
      case fonts::PathElement::MoveTo:
        num(out_, e.v[0]), num(out_, e.v[1]), out_ += "m\n";
        cx = sx = e.v[0], cy = sy = e.v[1];
        break;
      case fonts::PathElement::LineTo:
        num(out_, e.v[0]), num(out_, e.v[1]), out_ += "l\n";
        cx = e.v[0], cy = e.v[1];
        break;
      case fonts::PathElement::QuadTo:
        // PDF has cubic pieces only: the same curve with control points
        // two thirds of the way to the quadratic one.
        num(out_, cx + 2.0 / 3 * (e.v[0] - cx)), num(out_, cy + 2.0 / 3 * (e.v[1] - cy));
        // In one dimension, from 0 with control 3 to 6, the cubic control points are 0 + 2/3 * 3 =
        // 2 and 6 + 2/3 * (3 - 6) = 4.
        num(out_, e.v[2] + 2.0 / 3 * (e.v[0] - e.v[2])), num(out_, e.v[3] + 2.0 / 3 * (e.v[1] - e.v[3]));
        num(out_, e.v[2]), num(out_, e.v[3]), out_ += "c\n";
        cx = e.v[2], cy = e.v[3];
        break;
      case fonts::PathElement::CurveTo:
        for (int i = 0; i < 6; ++i) num(out_, e.v[i]);
        out_ += "c\n";
        cx = e.v[4], cy = e.v[5];
        break;
      case fonts::PathElement::ClosePath:
        out_ += "h\n";
        // Closing moves the current point back to the start of the subpath, and a curve may follow
        // without a new MoveTo.
        cx = sx, cy = sy;
        break;
    }
  }
}

// Opacity and colour come first, then the path, then the fill by nonzero winding. The opacity
// stays in force afterwards, so callers set their own for what they paint next.
void PagePainter::fill_geo(const layout::GeoPath& path, Rgb c, float opacity) {
  if (path.empty()) return;
  set_opacity(opacity);
  color(c, false);
  geo(path);
  out_ += "f\n";
}

void PagePainter::paint(const layout::DisplayList& items) {
  for (const auto& item : items) paint_item(item);
}

// Sends an item to its painter, and groups back through paint() inside their own graphics state. A
// return in here leaves just this one item: a group with an unusable frame is dropped with its
// contents and the list goes on.
void PagePainter::paint_item(const layout::DisplayItem& item) {
  using namespace layout::display;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, GlyphRun>) glyph_run(v);
        else if constexpr (std::is_same_v<T, FillRect>) fill_rect(v);
        else if constexpr (std::is_same_v<T, Line>) line(v);
        else if constexpr (std::is_same_v<T, Image>) image(v);
        else if constexpr (std::is_same_v<T, Shape>) shape(v);
        else if constexpr (std::is_same_v<T, Polyline>) polyline(v);
        else if constexpr (std::is_same_v<T, PathItem>) path_item(v);
        else if constexpr (std::is_same_v<T, TaggedGroup>) paint(v.items);
        else if constexpr (std::is_same_v<T, TurnedGroup>) {
          if (!usable(v.origin.first) || !usable(v.origin.second)) return;
          // Without a quarter turn the group is only moved to its origin. With y downward, turn 1
          // takes (10, 0) to (0, 10), which is clockwise; turn 2 takes it to (0, -10),
          // counterclockwise.
          Affine t{1, 0, 0, 1, v.origin.first, v.origin.second};
          if (v.turn == 1) t = {0, 1, -1, 0, v.origin.first, v.origin.second};
          else if (v.turn == 2) t = {0, -1, 1, 0, v.origin.first, v.origin.second};
          push(t);
          paint(v.items);
          pop();
        } else if constexpr (std::is_same_v<T, RotatedGroup>) {
          const float cx = v.center.first, cy = v.center.second;
          if (!usable(cx) || !usable(cy)) return;
          // The matrix is read off the rotation by sending three points through it: the images of
          // the unit steps, less the image of the centre, are its two columns.
          const auto o = v.rotation.apply_to_point(cx, cy, cx, cy);
          const auto ux = v.rotation.apply_to_point(cx, cy, cx + 1, cy);
          const auto uy = v.rotation.apply_to_point(cx, cy, cx, cy + 1);
          Affine t{ux.x - o.x, ux.y - o.y, uy.x - o.x, uy.y - o.y, 0, 0};
          // Chosen so that the centre lands on its image. For a clockwise quarter turn about (5,
          // 5) the columns are (0, 1) and (-1, 0), which gives e = 5 + 5 = 10 and f = 5 - 5 = 0.
          t.e = o.x - (t.a * cx + t.c * cy);
          t.f = o.y - (t.b * cx + t.d * cy);
          // One NaN or infinity among the six makes the sum non-finite, so a single test covers
          // them.
          if (!std::isfinite(t.a + t.b + t.c + t.d + t.e + t.f)) return;
          push(t);
          paint(v.items);
          pop();
        } else if constexpr (std::is_same_v<T, ClipGroup>) {
          const auto& r = v.rect;
          if (!usable(r.x) || !usable(r.y) || !usable(r.width) || !usable(r.height)) return;
          // The identity matrix is pushed for its q: a clip can only be undone by the matching Q.
          push(Affine{});
          num(out_, r.x), num(out_, r.y), num(out_, std::max(r.width, 0.0f)), num(out_, std::max(r.height, 0.0f));
          out_ += "re W n\n";
          paint(v.items);
          pop();
        } else if constexpr (std::is_same_v<T, EffectsText>) effects_text(v);
        // Formatting marks are a view of the screen only: never printed.
      },
      item.v);
}

// Writes a run as one text object, or as outlines when its face is excluded. The link area is
// recorded first and so does not depend on the font. Next each glyph's text goes to the font,
// which decides whether an ActualText span is needed, and last the glyphs are placed one by one.
void PagePainter::glyph_run(const layout::GlyphRun& run) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(run.size > 0) || !std::isfinite(run.size) || run.size > 5000 || run.glyphs.empty() || !run.font) return;
  for (const auto& g : run.glyphs)
    if (!usable(g.x) || !usable(g.y)) return;
  const fonts::FontFace& face = *run.font;
  const float opacity = opacity_of(run.opacity);
  if (run.background) {
    // Highlight and shading come as their own fill items; nothing to do.
  }
  if (run.link) {
    // The run's area: from its first to past its last glyph, 0.85 of the
    // size above the baseline and 0.25 below; runs next to one another with
    // the same target make one area.
    const auto& first = run.glyphs.front();
    const auto& last = run.glyphs.back();
    // The advance is in font units: 500 of 1000 units at size 12 is 6.
    const double adv = face.glyph_advance(last.id) * run.size / std::max(face.units_per_em, 1.0);
    const double lx = std::isnan(last.x) ? first.x : last.x;
    const double x0 = std::min<double>(first.x, lx), x1 = std::max<double>(first.x, lx) + adv;
    const double top = first.y - 0.85 * run.size, bottom = first.y + 0.25 * run.size;
    const Affine& m = stack_.back();
    double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
    // Under a turn any corner may become the leftmost or topmost, so the area is the bounding box
    // of the four transformed corners.
    for (const auto& [px, py] : {std::pair<double, double>{x0, top}, {x1, top}, {x0, bottom}, {x1, bottom}}) {
      const auto [qx, qy] = m.apply(px, py);
      l = std::min(l, qx), r = std::max(r, qx), t = std::min(t, qy), b = std::max(b, qy);
    }
    if (usable(float(l)) && usable(float(t)) && usable(float(r)) && usable(float(b))) {
      auto& links = links_;
      // Joins the last area when the target is the same, the tops differ by less than 0.5 and the
      // gap is below the font size: at size 10, a run starting at 104 joins an area ending at 100,
      // one starting at 111 does not.
      if (!links.empty() && links.back().target == *run.link && std::abs(links.back().top - t) < 0.5 &&
          l - links.back().right < run.size) {
        links.back().left = std::min(links.back().left, float(l));
        links.back().right = std::max(links.back().right, float(r));
      } else if (links.size() < MAX_LINK_AREAS) {
        links.push_back({float(l), float(t), float(r), float(b), *run.link});
      }
    }
  }
  PdfFont* font = font_for(face);
  if (!font) {
    // Only a face listed in excluded_fonts goes on to the outlines. With another face that has no
    // font the run is left out after the warning.
    if (!ctx_.excluded_fonts.count(face.id)) {
      log_warning("PDF: font " + face.family + " " + face.style + " could not be embedded");
      return;
    }
    // The face could not be embedded: its glyphs as filled outlines.
    const layout::GeoPath path = layout::glyph_outline_path(face, run.glyphs, run.oblique != 0, run.size);
    if (path.empty()) return;
    set_opacity(opacity);
    color(run.color, false);
    // Bold is imitated by stroking the outlines in the fill colour: at size 20 the line is 0.6
    // wide and adds 0.3 on each side of the edge.
    if (run.embolden) {
      color(run.color, true);
      num(out_, 0.03 * run.size);
      out_ += "w 0 J 0 j 10 M []0 d\n";
    }
    geo(path);
    out_ += run.embolden ? "B\n" : "f\n";
    return;
  }
  // The text of each glyph and the order they are written in. A glyph whose
  // text differs from what the font's map already gives it puts the whole
  // run's text in an ActualText span, so extraction sees the run's own
  // characters.
  const auto& map = ctx_.char_map_for_face(face);
  const GlyphText attached = glyph_text_ranges(run.glyphs, run.text, run.text_ranges, [&](std::uint32_t gid) {
    const auto it = map.find(gid);
    return it == map.end() ? std::nullopt : std::optional<char32_t>(it->second);
  });
  bool actual = false;
  std::optional<ByteRange> last;
  for (const std::size_t i : attached.order) {
    const auto [s, e] = attached.ranges[i];
    // Glyphs sharing a range (a ligature's parts, marks) carry it once.
    std::string_view piece;
    // The range is checked against the text before it is cut. An empty or bad range, or one equal
    // to the glyph's before it, leaves the piece empty.
    if (!(last && *last == attached.ranges[i]) && s < e && e <= attached.text.size())
      piece = std::string_view(attached.text).substr(s, e - s);
    last = attached.ranges[i];
    const std::uint32_t gid = run.glyphs[i].id;
    // The font keeps one text per glyph. The first one seen is stored; a later, different one
    // fills it in if it was empty and otherwise makes this run carry its own text.
    if (const auto it = font->text.find(gid); it == font->text.end()) {
      font->text.emplace(gid, std::string(piece));
    } else if (it->second != piece) {
      if (share_) share_->mixed[face.id].insert(gid);
      if (it->second.empty()) it->second = piece;
      else actual = true;
    }
    font->width(gid);
  }
  if (actual) {
    // The span opens before BT and is closed after ET, so the marked content and the text object
    // nest properly.
    out_ += "/Span << /ActualText ";
    out_ += pdf_text_string_whole(attached.text);
    out_ += " >> BDC\n";
  }
  set_opacity(opacity);
  out_ += "BT\n/F";
  // The font is set at size 1 because the real size is in the text matrix below.
  resource_number(font->resource);
  out_ += " 1 Tf\n";
  color(run.color, false);
  if (run.embolden) {
    color(run.color, true);
    // Rendering mode 2 fills and strokes the glyphs, with the stroke as wide as for outlines.
    num(out_, 0.03 * run.size);
    out_ += "w 2 Tr\n";
  }
  const double s = run.size;
  const double slant = run.oblique ? 0.21 * s : 0;
  bool open = false;
  double pen_x = 0, line_y = 0;
  for (const std::size_t i : attached.order) {
    const auto& g = run.glyphs[i];
    const double adv = font->width(g.id) * s / 1000.0;
    double gap = g.x - pen_x;
    // A new text matrix is written for the first glyph, for a change of baseline and for a jump of
    // more than four sizes. Smaller moves along the line become numbers in the TJ array.
    if (!open || g.y != line_y || std::abs(gap) > 4 * s) {
      if (open) out_ += ">] TJ\n";  // the hex string closes before the array
      // The matrix carries size, slant and the flip from the page's downward y to the font's
      // upward y: size 10 with oblique gives "10 0 2.1 -10 x y".
      num(out_, s), out_ += "0 ", num(out_, slant), num(out_, -s), num(out_, g.x), num(out_, g.y);
      out_ += "Tm [<";
      open = true;
      line_y = g.y;
    } else if (std::abs(gap) * 1000 / s >= 0.5) {
      out_ += '>';
      pdf_number(out_, float(-gap * 1000 / s));
      out_ += '<';
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Codes are two bytes, always four hex digits: glyph 0x1A3 is written 01A3. Larger ids are
    // capped so that the digit lookup stays within its table.
    const std::uint32_t id = std::min<std::uint32_t>(g.id, 0xFFFF);
    const char hex[4] = {kHex[id >> 12], kHex[(id >> 8) & 0xF], kHex[(id >> 4) & 0xF], kHex[id & 0xF]};
    out_.append(hex, 4);
    pen_x = g.x + adv;
  }
  out_ += ">] TJ\n";
  // The rendering mode outlasts ET, so the next run would come out bold without this.
  if (run.embolden) out_ += "0 Tr\n";
  out_ += "ET\n";
  if (actual) out_ += "EMC\n";
}

void PagePainter::fill_rect(const layout::FillRect& r) {
  // Empty and negative sizes are dropped, not turned round.
  if (!usable(r.x) || !usable(r.y) || !usable(r.w) || !usable(r.h) || !(r.w > 0) || !(r.h > 0)) return;
  set_opacity(r.opacity);
  color(r.color, false);
  num(out_, r.x), num(out_, r.y), num(out_, r.w), num(out_, r.h);
  out_ += "re f\n";
}

// Draws a rule in its style. Dash and cap settings changed for a style are put back to the
// defaults after it, because other painters do not all set them.
void PagePainter::line(const layout::display::Line& l) {
  if (!usable(l.x0) || !usable(l.y0) || !usable(l.x1) || !usable(l.y1)) return;
  const double w = std::isfinite(l.width) ? std::clamp(l.width, 0.1f, 100.0f) : 0.5;
  set_opacity(l.opacity);
  color(l.color, true);
  const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
  const auto segment = [&](double ox, double oy) {
    num(out_, l.x0 + ox), num(out_, l.y0 + oy), out_ += "m ";
    num(out_, l.x1 + ox), num(out_, l.y1 + oy), out_ += "l S\n";
  };
  using layout::LineStyle;
  switch (l.style) {
    case LineStyle::Dotted:
    case LineStyle::Dashed:
      num(out_, w), out_ += "w 0 J 0 j [";
      // At width 1 a dotted line is 1 on and 2 off, a dashed one 4 on and 2 off, so both patterns
      // grow with the width.
      num(out_, l.style == LineStyle::Dotted ? w : 4 * w);
      pdf_number(out_, float(2 * w));
      out_ += "] 0 d\n";
      segment(0, 0);
      out_ += "[] 0 d\n";
      return;
    case LineStyle::Double: {
      // The lower bound keeps the division below defined for a line of no length.
      const double len = std::max(std::hypot(dx, dy), 0.001);
      // Offset along the line's normal. At width 1 the strokes are 0.6 wide with centres at 0.9 on
      // either side, which leaves 1.2 clear between them.
      const double nx = 0.9 * w * -dy / len, ny = 0.9 * w * dx / len;
      num(out_, 0.6 * w), out_ += "w 0 J 0 j\n";
      segment(nx, ny);
      segment(-nx, -ny);
      return;
    }
    case LineStyle::Wave: {
      const double len = std::hypot(dx, dy);
      if (len < 0.001) return;
      // a is how far control points lie off the line, step the length of one half wave. At width
      // 0.5 they are 0.8 and 1.6, and the curve itself swings half of a.
      const double a = std::max(1.2 * w, 0.8), step = 2 * a;
      const double ux = dx / len, uy = dy / len, nx = -uy * a, ny = ux * a;
      num(out_, 0.8 * w), out_ += "w 1 J 0 j\n";
      num(out_, l.x0), num(out_, l.y0), out_ += "m\n";
      // Quadratic pieces as cubics with the same curve.
      double t0 = 0, sign = -1, px = l.x0, py = l.y0;
      while (true) {
        // The last piece is cut short to end on the line's end; its control point stays in the
        // middle of what is left.
        const double t1 = std::min(t0 + step, len), tm = (t0 + t1) / 2;
        const double cx = l.x0 + ux * tm + nx * sign, cy = l.y0 + uy * tm + ny * sign;
        const double ex = l.x0 + ux * t1, ey = l.y0 + uy * t1;
        num(out_, px + 2.0 / 3 * (cx - px)), num(out_, py + 2.0 / 3 * (cy - py));
        num(out_, ex + 2.0 / 3 * (cx - ex)), num(out_, ey + 2.0 / 3 * (cy - ey));
        num(out_, ex), num(out_, ey), out_ += "c\n";
        px = ex, py = ey;
        // The second test bounds the output: the smallest step is 1.6, so a line yields at most
        // 12,500 pieces.
        if (t1 >= len || t1 >= 20'000) break;
        sign = -sign;
        t0 = t1;
      }
      out_ += "S 0 J\n";
      return;
    }
    default:
      num(out_, w), out_ += "w 0 J 0 j\n";
      segment(0, 0);
  }
}

// Paints a picture by one of three ways: a metafile as operators from the player, a pixel picture
// as an image object, and a grey box for whatever could not be read or found.
void PagePainter::image(const layout::display::Image& im) {
  const auto& r = im.rect;
  if (!usable(r.x) || !usable(r.y) || !usable(r.width) || !usable(r.height) || !(r.width > 0) || !(r.height > 0))
    return;
  const auto it = ctx_.doc.media.find(im.media);
  const bool found = it != ctx_.doc.media.end() && it->second;
  if (found && is_metafile(*it->second)) {
    std::optional<std::string> ops;
    {
      MetafilePlayer play;
      {
        std::lock_guard lock(player_mutex());
        // Copied under the lock and called outside it, so a long metafile does not hold up other
        // painters and a replaced player does not change under a call.
        play = player();
      }
      if (play) ops = play(*it->second, r.width, r.height);
    }
    if (ops) {
      // The player draws in a box that starts at 0, 0, so the frame is moved to the rectangle's
      // corner.
      push(Affine{1, 0, 0, 1, r.x, r.y});
      out_ += *ops;
      out_ += '\n';
      pop();
      return;
    }
    log_warning("PDF: metafile `" + im.media + "` could not be read");
  }
  // A metafile that gets this far has failed above; it must not go to the pixel decoder and takes
  // the empty object instead, which leads to the grey box.
  const PictureObject pic = found && !is_metafile(*it->second) ? picture(im.media) : PictureObject{};
  if (!pic.object) {
    // A grey box where the picture cannot be shown.
    set_opacity(1);
    color(Rgb{208, 208, 208}, false);
    num(out_, r.x), num(out_, r.y), num(out_, r.width), num(out_, r.height);
    out_ += "re f\n";
    return;
  }
  const auto crop = render::crop_fractions(im.crop);  // left, top, right, bottom
  // The part of the picture left after cropping. The lower bound keeps the scale at 20 times or
  // less when the crops add up to the whole picture or more.
  const double fw = std::max(1.0 - crop[0] - crop[2], 0.05), fh = std::max(1.0 - crop[1] - crop[3], 0.05);
  // The whole picture is scaled so that its visible part fills the rectangle, and the clip hides
  // the rest. With a quarter cropped left and right, a width of 100 gives w = 200 and x moves 50
  // to the left.
  const double w = r.width / fw, h = r.height / fh;
  const double x = r.x - crop[0] * w, y = r.y - crop[1] * h;
  push(Affine{});
  // Set after the push, so that pop() restores the earlier opacity along with the clip.
  set_opacity(im.opacity);
  num(out_, r.x), num(out_, r.y), num(out_, r.width), num(out_, r.height);
  out_ += "re W n\n";
  // Image space has y upward: flip it into the page frame.
  num(out_, w), out_ += "0 0 ", num(out_, -h), num(out_, x), num(out_, y + h);
  out_ += "cm /Im";
  resource_number(pic.resource);
  out_ += " Do\n";
  pop();
}

// Paints in layers from the back: shadow, glow, then fill and outline. A soft edge on a filled
// shape takes the place of the last two.
void PagePainter::shape(const layout::display::Shape& s) {
  const auto& r = s.rect;
  if (!usable(r.x) || !usable(r.y) || !usable(r.width) || !usable(r.height)) return;
  const bool line_kind = s.kind == 7 || s.kind == 13 || s.kind == 14 || s.kind == 15;
  const float big = std::max(r.width, r.height), small = std::min(r.width, r.height);
  // The line kinds may be flat in one direction, such as a horizontal line of height 0. The others
  // need both sides above zero.
  if (!(line_kind ? big > 0 && small >= 0 : r.width > 0 && r.height > 0)) return;
  const bool filled = s.fill.has_value() && s.kind != 7;
  const bool outlined = s.stroke.has_value();
  if (!filled && !outlined) return;
  // The shape code takes two opposite corners, the callers here have a corner and a size.
  const auto outline_in = [&](double x, double y, double w, double h) {
    return render::shape_outline(s.kind, x, y, x + w, y + h, s.adjust.first, s.adjust.second);
  };
  const float lw = std::isfinite(s.stroke_width) ? std::clamp(s.stroke_width, 0.25f, 200.0f) : 0.75f;
  const ShapeEffects fx = shadow_params(s.effects);
  // One layer of a shadow or glow: the outline grown and moved, filled, or
  // for an outline-only shape stroked wider.
  const auto layer = [&](Rgb c, float alpha, float grow, double dx, double dy) {
    if (filled) {
      // Half the outline's width is added because the stroke reaches that far past the rectangle:
      // with lw 2 and grow 3, e is 4 and a width of 100 becomes 108. A negative grow shrinks the
      // layer.
      const double e = grow + (outlined ? lw / 2 : 0);
      fill_geo(outline_in(r.x - e + dx, r.y - e + dy, r.width + 2 * e, r.height + 2 * e), c, alpha);
    } else if (lw + 2 * grow > 0.05f) {
      set_opacity(alpha);
      color(c, true);
      num(out_, 2 * grow + lw);
      out_ += "w 0 J 0 j [] 0 d\n";
      geo(outline_in(r.x + dx, r.y + dy, r.width, r.height));
      out_ += "S\n";
    }
  };
  if (fx.shadow || fx.glow || fx.soft_edge) {
    if (fx.shadow) {
      const Point off = fx.shadow->offset();
      // The layers run from half the blur inside the edge to half outside it: a blur of 8 covers
      // -4 to 4.
      for (const ShadowLayer& l : shadow_paint_spec(-fx.shadow->blur / 2, fx.shadow->blur / 2,
                                                    opacity_from_transparency(*fx.shadow)))
        layer(fx.shadow->color, l.alpha, l.offset, off.x, off.y);
    }
    if (fx.glow)
      for (const ShadowLayer& l : shadow_paint_spec(0, fx.glow->size, opacity_from_transparency_second(*fx.glow)))
        layer(fx.glow->color, l.alpha, l.offset, 0, 0);
  }
  if (fx.soft_edge && filled) {
    // Soft edges replace the plain fill and the outline.
    const float radius = std::max(0.0f, std::min(*fx.soft_edge, small * 0.5f));
    for (const ShadowLayer& l : shadow_paint_spec(-radius, 0, 1))
      fill_geo(outline_in(r.x - l.offset, r.y - l.offset, r.width + 2 * l.offset, r.height + 2 * l.offset), *s.fill,
               l.alpha);
    return;
  }
  const layout::GeoPath outline = outline_in(r.x, r.y, r.width, r.height);
  if (outline.empty()) return;
  // A see-through fill is painted on its own: one operator for fill and
  // outline would lay the fill's opacity on the outline too.
  const bool see_through = filled && opacity_of(s.fill_alpha) < 1;
  if (see_through) {
    fill_geo(outline, *s.fill, s.fill_alpha);
    if (!outlined) return;
  }
  const bool fill_here = filled && !see_through;
  // fill_geo may have left the fill's opacity in force; the outline is painted opaque.
  set_opacity(1);
  if (fill_here) color(*s.fill, false);
  if (outlined) {
    color(*s.stroke, true);
    num(out_, lw);
    out_ += "w 0 J 0 j 10 M [" + dash_array_text(s.dash) + "] 0 d\n";
  }
  geo(outline);
  out_ += fill_here && outlined ? "B\n" : fill_here ? "f\n" : "S\n";
  // The dash pattern is part of the graphics state and would carry over to later strokes that set
  // none.
  if (outlined && !s.dash.empty()) out_ += "[] 0 d\n";
}

void PagePainter::polyline(const layout::Polyline& p) {
  std::vector<std::pair<float, float>> points;
  // Unusable points are left out one by one, and the points on either side are then joined
  // directly.
  for (const auto& [x, y] : p.points)
    if (usable(x) && usable(y)) points.push_back({x, y});
  if (points.empty()) return;
  if (points.size() == 1) points.push_back(points.front());  // a dot under the round caps
  set_opacity(p.opacity);
  color(p.color, true);
  num(out_, std::isfinite(p.width) ? std::clamp(p.width, 0.25f, 200.0f) : 1.0f);
  out_ += "w 1 J 1 j\n";
  bool first = true;
  for (const auto& [x, y] : points) {
    num(out_, x), num(out_, y);
    out_ += first ? "m\n" : "l\n";
    first = false;
  }
  // Caps and joins go back to the defaults, which path_item counts on as it writes neither.
  out_ += "S 0 J 0 j\n";
}

void PagePainter::path_item(const layout::PathItem& p) {
  if (p.elements.empty() || (!p.fill && !p.stroke)) return;
  // Unlike in a polyline, one unusable point drops the whole item, since a curve cannot do without
  // one of its points.
  for (const auto& e : p.elements)
    for (const auto& [x, y] : e.pts)
      if (!usable(x) || !usable(y)) return;
  const layout::GeoPath path = layout::stored_path_to_bezier(p.elements);
  // A see-through fill on its own, as for shapes.
  const bool see_through = p.fill && opacity_of(p.fill_alpha) < 1;
  if (see_through) {
    fill_geo(path, *p.fill, p.fill_alpha);
    if (!p.stroke) return;
  }
  const bool filled = p.fill && !see_through;
  set_opacity(1);
  if (filled) color(*p.fill, false);
  if (p.stroke) {
    color(*p.stroke, true);
    // A width that is zero, negative or not finite becomes 0.75; others are held between 0.25 and
    // 200.
    num(out_, std::isfinite(p.stroke_width) && p.stroke_width > 0 ? std::clamp(p.stroke_width, 0.25f, 200.0f) : 0.75f);
    out_ += "w [" + dash_array_text(p.dash) + "] 0 d\n";
  }
  geo(path);
  out_ += filled && p.stroke ? "B\n" : filled ? "f\n" : "S\n";
  if (p.stroke && !p.dash.empty()) out_ += "[] 0 d\n";
}

// Paints the layers in the order effect_paint_layers returns them, each with its own opacity and
// colour. effects is dereferenced without a test, so it must be set whenever the path is not
// empty.
void PagePainter::effects_text(const layout::EffectsText& e) {
  if (e.path.empty()) return;
  for (const auto& layer : layout::effect_paint_layers(e.path, *e.effects, e.color, e.opacity)) {
    Rgb c = e.color;
    float alpha = 1;
    if (const auto* solid = std::get_if<layout::SolidPaint>(&layer.paint)) c = solid->color, alpha = solid->alpha;
    else if (const auto* grad = std::get_if<layout::LinearGradientPaint>(&layer.paint); grad && !grad->stops.empty())
      c = grad->stops.front().color, alpha = grad->stops.front().alpha;
    set_opacity(alpha);
    // Kind 1 is stroked, other kinds are filled. A stroke width of 0 is let through, which PDF
    // draws as the thinnest line of the device.
    if (layer.kind == 1) {
      color(c, true);
      num(out_, std::isfinite(layer.stroke_width) ? std::clamp(layer.stroke_width, 0.0f, 200.0f) : 0.75f);
      out_ += "w\n";
      geo(layer.path);
      out_ += "S\n";
    } else {
      color(c, false);
      geo(layer.path);
      out_ += "f\n";
    }
  }
}

}  // namespace tavix::word::pdf::detail
