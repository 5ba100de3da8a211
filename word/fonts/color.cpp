/*
 * Turns one glyph of a colour font into either a flat list of drawing commands or a positioned
 * bitmap. color_glyph opens the face and looks first for COLR version 1 paints, then for version 0
 * layers. Both go through a ColorGlyphRecorder, which turns palette indexes into colours and
 * appends commands until a limit is reached. Pushes and pops must balance, and
 * finish_color_commands refuses a list that overflowed or does not. When no usable list results,
 * the embedded bitmap strike nearest the requested size is scaled to font units instead.
 * has_color_glyphs is the cheaper question for a whole face, remembered by face id.
 */
#include "word/fonts/color.h"

#include <algorithm>
#include <cmath>
#include <shared_mutex>
#include <unordered_map>

#include "word/fonts/detail/platform.h"
#include FT_COLOR_H
#include FT_BITMAP_H
#include FT_MULTIPLE_MASTERS_H

namespace tavix::word::fonts {

namespace {

float clamp_alpha(float a) {
  // NaN and infinity become fully opaque instead of reaching std::clamp, which cannot bring a NaN
  // into range.
  if (!std::isfinite(a)) return 1.0f;
  return std::clamp(a, 0.0f, 1.0f);
}

double fx(FT_Fixed v) { return double(v) / 65536.0; }

// Walks a COLR v1 paint graph into the recorder, within a depth limit and
// without revisiting a colour glyph already on the path.
struct Walker {
  FT_Face face;
  // Held by reference: the walker appends to the caller's recorder, and the caller decides from
  // `failed` whether to use the result.
  ColorGlyphRecorder& rec;
  // The colour glyphs open on the current path, starting with the glyph asked for, so a glyph that
  // refers to itself is caught. A glyph is taken off when its paint is done, so two sibling
  // branches may use the same one.
  std::vector<std::uint32_t> glyph_stack;
  // Once set it stays set and each further walk returns at once. Callers still issue their pops on
  // the way out.
  bool failed = false;
  static constexpr int MAX_DEPTH = 64;

  // Reading advances the iterator inside `line`, so a colour line yields its stops once. At most
  // 1024 are taken. Alpha is a 2.14 number, so 8192 / 16384 gives 0.5, while the offset is 16.16
  // and goes through fx.
  std::vector<RawStop> stops(FT_ColorLine& line) {
    std::vector<RawStop> out;
    FT_ColorStop stop;
    int guard = 0;
    while (guard++ < 1024 && FT_Get_Colorline_Stops(face, &stop, &line.color_stop_iterator))
      out.push_back({float(fx(stop.stop_offset)), stop.color.palette_index, float(stop.color.alpha) / 16384.0f});
    return out;
  }

  std::vector<ColorStop> sorted(const std::vector<RawStop>& raw) {
    auto s = resolve_color_stops(raw, rec.palette());
    // Stops may come in any order in the font. The stable sort keeps those with equal offsets in
    // font order, which matters for a hard edge: two stops at 0.5 must not swap colours.
    // resolve_color_stops has already dropped NaN offsets, which would break the comparison.
    std::stable_sort(s.begin(), s.end(), [](const ColorStop& a, const ColorStop& b) { return a.offset < b.offset; });
    return s;
  }

  // Fills with the gradient `b`, its geometry set, over the stops and the
  // extend mode of its colour line.
  template <class Gradient>
  void fill_gradient(Gradient b, FT_ColorLine& line) {
    b.stops = sorted(stops(line));
    b.extend = std::uint8_t(line.extend);
    rec.fill(std::move(b));
  }

  // The matrix is {xx, yx, xy, yy, dx, dy}: x' = xx·x + xy·y + dx and y' = yx·x + yy·y + dy. It
  // applies to what the child paints, since the pop follows directly after the walk.
  void transformed(const std::array<float, 6>& m, FT_OpaquePaint child, int depth) {
    rec.push_transform(m);
    walk(child, depth + 1);
    rec.pop_transform();
  }

  void walk(FT_OpaquePaint opaque, int depth) {
    if (failed) return;
    if (depth > MAX_DEPTH) {
      failed = true;
      return;
    }
    FT_COLR_Paint p;
    if (!FT_Get_Paint(face, opaque, &p)) {
      failed = true;
      return;
    }
    switch (p.format) {
      case FT_COLR_PAINTFORMAT_COLR_LAYERS: {
        FT_OpaquePaint layer{nullptr, 0};
        // A copy of the iterator, because FT_Get_Paint_Layers moves it forward. Layers are painted
        // in the order it gives, later ones over earlier ones.
        auto it = p.u.colr_layers.layer_iterator;
        int guard = 0;
        while (!failed && guard++ < 65536 && FT_Get_Paint_Layers(face, &it, &layer)) walk(layer, depth + 1);
        break;
      }
      case FT_COLR_PAINTFORMAT_SOLID:
        rec.fill_solid(p.u.solid.color.palette_index, float(p.u.solid.color.alpha) / 16384.0f);
        break;
      case FT_COLR_PAINTFORMAT_LINEAR_GRADIENT: {
        auto& g = p.u.linear_gradient;
        LinearGradient b;
        b.p0 = {fx(g.p0.x), fx(g.p0.y)};
        b.p1 = {fx(g.p1.x), fx(g.p1.y)};
        fill_gradient(std::move(b), g.colorline);
        break;
      }
      case FT_COLR_PAINTFORMAT_RADIAL_GRADIENT: {
        auto& g = p.u.radial_gradient;
        RadialGradient b;
        b.c0 = {float(fx(g.c0.x)), float(fx(g.c0.y))};
        b.r0 = fx(g.r0);
        b.c1 = {fx(g.c1.x), fx(g.c1.y)};
        b.r1 = fx(g.r1);
        fill_gradient(std::move(b), g.colorline);
        break;
      }
      case FT_COLR_PAINTFORMAT_SWEEP_GRADIENT: {
        auto& g = p.u.sweep_gradient;
        SweepGradient b;
        b.centre = {float(fx(g.center.x)), float(fx(g.center.y))};
        b.start_angle = fx(g.start_angle);
        b.end_angle = fx(g.end_angle);
        fill_gradient(std::move(b), g.colorline);
        break;
      }
      case FT_COLR_PAINTFORMAT_GLYPH:
        // The glyph only supplies a shape; the colour comes from the child paint, drawn while the
        // clip is in force.
        rec.push_clip_glyph(p.u.glyph.glyphID);
        walk(p.u.glyph.paint, depth + 1);
        rec.pop_clip();
        break;
      case FT_COLR_PAINTFORMAT_COLR_GLYPH: {
        auto gid = p.u.colr_glyph.glyphID;
        if (std::find(glyph_stack.begin(), glyph_stack.end(), gid) != glyph_stack.end()) {
          failed = true;
          return;
        }
        FT_OpaquePaint child{nullptr, 0};
        // A glyph without a version 1 paint draws nothing here and does not fail the walk.
        if (!FT_Get_Color_Glyph_Paint(face, gid, FT_COLOR_NO_ROOT_TRANSFORM, &child)) break;
        glyph_stack.push_back(gid);
        walk(child, depth + 1);
        glyph_stack.pop_back();
        break;
      }
      case FT_COLR_PAINTFORMAT_TRANSFORM: {
        auto& a = p.u.transform.affine;
        transformed({float(fx(a.xx)), float(fx(a.yx)), float(fx(a.xy)), float(fx(a.yy)), float(fx(a.dx)),
                     float(fx(a.dy))},
                    p.u.transform.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_TRANSLATE:
        transformed({1, 0, 0, 1, float(fx(p.u.translate.dx)), float(fx(p.u.translate.dy))}, p.u.translate.paint,
                    depth);
        break;
      case FT_COLR_PAINTFORMAT_SCALE: {
        auto& s = p.u.scale;
        float sx = float(fx(s.scale_x)), sy = float(fx(s.scale_y));
        float cx = float(fx(s.center_x)), cy = float(fx(s.center_y));
        // Scaling about a centre folded into one matrix: the offset cx - sx·cx keeps the centre in
        // place. With sx = 2 and cx = 100 the offset is -100, so x = 100 stays at 100 and x = 150
        // goes to 200.
        transformed({sx, 0, 0, sy, cx - sx * cx, cy - sy * cy}, s.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_ROTATE: {
        auto& r = p.u.rotate;
        // Angles are in half turns.
        double a = fx(r.angle) * M_PI;
        float c = float(std::cos(a)), s = float(std::sin(a));
        float cx = float(fx(r.center_x)), cy = float(fx(r.center_y));
        // The offsets keep the centre fixed. For a quarter turn (angle 0.5, c = 0, s = 1) about
        // (100, 0) they are 100 and -100, so (100, 0) maps to itself and (200, 0) to (100, 100).
        transformed({c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy}, r.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_SKEW: {
        auto& k = p.u.skew;
        float tx = float(std::tan(fx(k.x_skew_angle) * M_PI)), ty = float(std::tan(fx(k.y_skew_angle) * M_PI));
        float cx = float(fx(k.center_x)), cy = float(fx(k.center_y));
        // A positive x skew moves points with larger y to the left, hence -tx. The offsets cancel
        // the shear at the centre: x' = cx - tx·cy + tx·cy = cx.
        transformed({1, ty, -tx, 1, tx * cy, -ty * cx}, k.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_COMPOSITE:
        walk(p.u.composite.backdrop_paint, depth + 1);
        rec.push_layer(std::uint8_t(p.u.composite.composite_mode));
        walk(p.u.composite.source_paint, depth + 1);
        rec.pop_layer();
        break;
      default:
        // An unknown paint format gives up the whole glyph, so color_glyph falls through to
        // bitmaps instead of showing a partial picture.
        failed = true;
        break;
    }
  }
};

}  // namespace

// Every append asks here first. The overflow flag is never cleared in this code, so one refused
// command, even a pop, makes finish_color_commands reject the list.
bool ColorGlyphRecorder::room() {
  if (commands.size() >= MAX_COLOR_COMMANDS) {
    overflow = true;
    return false;
  }
  return true;
}

GlyphColor ColorGlyphRecorder::resolve(std::uint16_t index, float alpha) const {
  alpha = clamp_alpha(alpha);
  GlyphColor c;
  // Index 0xFFFF means the text colour, which is not known yet; only the alpha is recorded, for
  // use when the glyph is drawn.
  if (index == 0xFFFF) {
    c.foreground = true;
    c.alpha = alpha;
    return c;
  }
  if (index >= palette_.size()) return c;  // transparent black
  const auto& e = palette_[index];
  c.r = e[0], c.g = e[1], c.b = e[2];
  // The stop's or layer's alpha multiplies the palette entry's own: 0.5 with 255 gives 127.5,
  // rounded to 128.
  c.a = std::uint8_t(std::clamp(std::round(alpha * float(e[3])), 0.0f, 255.0f));
  return c;
}

void ColorGlyphRecorder::push_transform(const std::array<float, 6>& m) {
  if (!room()) return;
  ColorCommand c;
  c.kind = ColorCommand::PushTransform;
  for (int i = 0; i < 6; ++i) c.transform[std::size_t(i)] = m[std::size_t(i)];
  commands.push_back(std::move(c));
}
void ColorGlyphRecorder::pop_transform() {
  if (room()) commands.push_back({ColorCommand::PopTransform, {}, {}, 0, {}});
}
void ColorGlyphRecorder::push_clip_glyph(std::uint32_t glyph) {
  auto path = face_.glyph_outline(glyph);
  if (!room()) return;
  // Each element holds up to three points as x, y pairs, so the odd slots are the y values.
  // Turning their sign brings the outline to the upward y axis of the paints and the clip box. An
  // empty outline still pushes a clip, which keeps the later pop_clip matched.
  for (auto& e : path) {
    e.v[1] = -e.v[1];
    e.v[3] = -e.v[3];
    e.v[5] = -e.v[5];
  }
  ColorCommand c;
  c.kind = ColorCommand::PushClip;
  c.clip = std::move(path);
  commands.push_back(std::move(c));
}
void ColorGlyphRecorder::push_clip_box(float x0, float y0, float x1, float y1) {
  if (!room()) return;
  ColorCommand c;
  c.kind = ColorCommand::PushClip;
  c.clip = {{PathElement::MoveTo, {x0, y0}}, {PathElement::LineTo, {x1, y0}}, {PathElement::LineTo, {x1, y1}},
            {PathElement::LineTo, {x0, y1}}, {PathElement::ClosePath, {}}};
  commands.push_back(std::move(c));
}
void ColorGlyphRecorder::pop_clip() {
  if (room()) commands.push_back({ColorCommand::PopClip, {}, {}, 0, {}});
}
void ColorGlyphRecorder::fill(ColorBrush brush) {
  if (!room()) return;
  ColorCommand c;
  c.kind = ColorCommand::FillBrush;
  c.brush = std::move(brush);
  commands.push_back(std::move(c));
}
void ColorGlyphRecorder::fill_solid(std::uint16_t index, float alpha) { fill(SolidBrush{resolve(index, alpha)}); }
void ColorGlyphRecorder::fill_glyph(std::uint32_t glyph, const std::optional<std::array<float, 6>>& brush_transform,
                                    std::uint16_t index, float alpha) {
  push_clip_glyph(glyph);
  // Pushed inside the clip, so the transform moves the brush and leaves the glyph's shape where it
  // is. The pops run in the reverse order.
  if (brush_transform) push_transform(*brush_transform);
  fill_solid(index, alpha);
  if (brush_transform) pop_transform();
  pop_clip();
}
void ColorGlyphRecorder::push_layer(std::uint8_t mode) {
  if (!room()) return;
  ColorCommand c;
  c.kind = ColorCommand::PushLayer;
  c.composite = mode;
  commands.push_back(std::move(c));
}
void ColorGlyphRecorder::pop_layer() {
  if (room()) commands.push_back({ColorCommand::PopLayer, {}, {}, 0, {}});
}

// Takes the commands out of the recorder, which is spent afterwards. The running depth may not
// drop below zero and must end at zero: push, pop, pop fails at the third command, and a lone push
// fails at the end.
std::optional<std::vector<ColorCommand>> finish_color_commands(ColorGlyphRecorder&& rec) {
  if (rec.overflow) return std::nullopt;
  long depth = 0;
  for (const auto& c : rec.commands) {
    switch (c.kind) {
      case ColorCommand::PushTransform:
      case ColorCommand::PushClip:
      case ColorCommand::PushLayer: ++depth; break;
      case ColorCommand::PopTransform:
      case ColorCommand::PopClip:
      case ColorCommand::PopLayer:
        if (--depth < 0) return std::nullopt;
        break;
      case ColorCommand::FillBrush: break;
    }
  }
  if (depth != 0) return std::nullopt;
  return std::move(rec.commands);
}

std::vector<ColorStop> resolve_color_stops(const std::vector<RawStop>& stops,
                                           const std::vector<std::array<std::uint8_t, 4>>& palette) {
  // A throwaway face reference is not needed for colour resolution alone.
  static const FontFace none;
  // resolve reads only the palette, so the empty face is never asked for anything. It is static
  // because it must outlive the recorder that refers to it.
  ColorGlyphRecorder r(none, palette);
  std::vector<ColorStop> out;
  for (const auto& s : stops) {
    // A stop without a usable position is left out; the others keep their order.
    if (!std::isfinite(s.offset)) continue;
    out.push_back({r.resolve(s.palette_index, s.alpha), s.offset});
  }
  return out;
}

// Zero, negative and non-finite sizes become 64, and larger ones stop at 4096. A NaN let through
// would make every comparison in the strike search false, leaving the first strike chosen.
float bitmap_request_size(float px) {
  if (std::isfinite(px) && px > 0) return std::min(px, 4096.0f);
  return 64.0f;
}

// Places a bitmap in font units with y growing downwards. The inner offsets are in bitmap pixels
// and get scaled; the bearings are added as they are. With U = 1000, ppem 100, a 100 by 100 image,
// inner offsets 5 and 80 and no bearings, the scale is 10: left 50, right 1050, top -800, bottom
// 200.
std::optional<BitmapImage> bitmap_glyph_image(const EmbeddedBitmap& b, double U) {
  if (b.width < 1 || b.width > 2048 || b.height < 1 || b.height > 2048) return std::nullopt;
  BitmapImage img;
  if (b.kind == EmbeddedBitmap::Png) {
    img.format = BitmapImage::Png;
    // PNG data is passed on undecoded; width and height are taken from the caller.
    img.bytes = b.data;
  } else if (b.kind == EmbeddedBitmap::Bgra) {
    // BGRA rows must be packed without padding. The size limits above keep this product to 16 MiB
    // at most, and bytes beyond it are dropped.
    const std::size_t need = std::size_t(b.width) * b.height * 4;
    if (b.data.size() < need) return std::nullopt;
    img.format = BitmapImage::Bgra;
    img.bytes.assign(b.data.begin(), b.data.begin() + std::ptrdiff_t(need));
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(b.ppem_x) || !(b.ppem_x > 0) || !std::isfinite(b.ppem_y) || !(b.ppem_y > 0)) return std::nullopt;
  if (!std::isfinite(U) || !(U > 0)) return std::nullopt;
  const double sx = U / b.ppem_x, sy = U / b.ppem_y;
  const double left = b.bearing_x + b.inner_x * sx;
  double top_up = b.bearing_y + b.inner_y * sy;
  // The vertical offset then refers to the image's bottom edge, so the scaled height is added to
  // reach the top.
  if (b.bottom_left_origin) top_up += b.height * sy;
  const double right = left + b.width * sx;
  const double bottom = b.height * sy - top_up;
  // Finite inputs can still overflow in the divisions and products, so the results are checked
  // too.
  if (!std::isfinite(left) || !std::isfinite(top_up) || !std::isfinite(right) || !std::isfinite(bottom))
    return std::nullopt;
  img.left = left, img.top = -top_up, img.right = right, img.bottom = bottom;
  img.width = b.width, img.height = b.height, img.ppem = b.ppem_y;
  return img;
}

namespace {

// True when the face opens and has a non-empty COLR, sbix or CBDT table. This speaks for the face
// only: color_glyph can still return nothing for a particular glyph.
bool read_color_tables(const FontFace& face) {
  auto bytes = face.data.bytes();
  if (!detail::open_ft(bytes, face.index)) return false;
  detail::HbBlob blob(bytes);
  detail::HbFace f(blob.p, face.index);
  return detail::table_length(f.p, make_tag('C', 'O', 'L', 'R')) > 0 ||
         detail::table_length(f.p, make_tag('s', 'b', 'i', 'x')) > 0 ||
         detail::table_length(f.p, make_tag('C', 'B', 'D', 'T')) > 0;
}

}  // namespace

bool has_color_glyphs(const FontFace& face) {
  // Every glyph run drawn asks, and opening the face to look costs far more
  // than the run; a face's bytes never change and its id is never reused,
  // so the answer is kept by id (0: a face not built by the database).
  if (face.id == 0) return read_color_tables(face);
  static std::shared_mutex mutex;
  static std::unordered_map<std::uint32_t, bool> known;
  {
    // Readers share the lock, and it is released before the slow look at the font. Two threads may
    // therefore both read the same face; emplace keeps the first answer, and both are equal.
    std::shared_lock lock(mutex);
    if (const auto it = known.find(face.id); it != known.end()) return it->second;
  }
  const bool colour = read_color_tables(face);
  std::unique_lock lock(mutex);
  known.emplace(face.id, colour);
  return colour;
}

std::optional<GlyphImage> color_glyph(const FontFace& face, std::uint32_t glyph, float pixel_size) {
  auto ft = detail::open_ft(face.data.bytes(), face.index);
  if (!ft) return std::nullopt;
  FT_Face f = ft.get();
  // Sizes so that one pixel is one font unit: COLR values come out unscaled.
  FT_UInt upem = FT_UInt(std::max(1.0, face.units_per_em));
  // Colours are copied by name into red, green, blue, alpha order, the order resolve reads.
  // Palette 0 is used. A font without one leaves this empty, and then only the text colour index
  // gives visible paint.
  std::vector<std::array<std::uint8_t, 4>> palette;
  FT_Palette_Data pd;
  if (FT_Palette_Data_Get(f, &pd) == 0 && pd.num_palettes > 0) {
    FT_Color* colors = nullptr;
    if (FT_Palette_Select(f, 0, &colors) == 0 && colors)
      for (FT_UShort i = 0; i < pd.num_palette_entries; ++i)
        palette.push_back({colors[i].red, colors[i].green, colors[i].blue, colors[i].alpha});
  }
  if (FT_IS_SCALABLE(f)) FT_Set_Pixel_Sizes(f, upem, upem);
  if (!face.coords.empty()) {
    std::vector<FT_Fixed> c;
    // Coordinates are normalised 2.14 values and FreeType wants 16.16, so each is multiplied by 4:
    // 8192 (0.5) becomes 32768. They must be set before the paints are fetched, since a variable
    // font's paint values depend on them.
    for (auto v : face.coords) c.push_back(FT_Fixed(v) * 4);
    FT_Set_Var_Blend_Coordinates(f, FT_UInt(c.size()), c.data());
  }
  FT_OpaquePaint root{nullptr, 0};
  // Without the root transform FreeType adds none of its own for the current size, so the graph
  // stays in font units.
  bool v1 = FT_Get_Color_Glyph_Paint(f, glyph, FT_COLOR_NO_ROOT_TRANSFORM, &root);
  FT_LayerIterator layers{};
  FT_UInt layer_glyph = 0, layer_color = 0;
  bool v0 = false;
  if (!v1) {
    // A null pointer starts the layer iteration. This call already fetches the first layer, which
    // is why the loop below draws before asking for the next.
    layers.p = nullptr;
    v0 = FT_Get_Color_Glyph_Layer(f, glyph, &layer_glyph, &layer_color, &layers);
  }
  if (v1 || v0) {
    ColorGlyphRecorder rec(face, palette);
    bool ok = true;
    if (v1) {
      FT_ClipBox box;
      // The clip box is in 26.6 units, hence the division by 64. It encloses the whole walk and is
      // popped even after a failure.
      bool clip = FT_Get_Color_Glyph_ClipBox(f, glyph, &box);
      if (clip)
        rec.push_clip_box(float(box.bottom_left.x) / 64.0f, float(box.bottom_left.y) / 64.0f,
                          float(box.top_right.x) / 64.0f, float(box.top_right.y) / 64.0f);
      Walker w{f, rec, {glyph}};
      w.walk(root, 0);
      ok = !w.failed;
      if (clip) rec.pop_clip();
    } else {
      int guard = 0;
      do {
        rec.fill_glyph(layer_glyph, std::nullopt, std::uint16_t(layer_color), 1.0f);
      } while (guard++ < 65536 && FT_Get_Color_Glyph_Layer(f, glyph, &layer_glyph, &layer_color, &layers));
    }
    if (ok)
      if (auto cmds = finish_color_commands(std::move(rec))) return GlyphImage(std::move(*cmds));
  }
  // Embedded bitmaps: the strike nearest the requested size.
  if (!FT_HAS_FIXED_SIZES(f) || f->num_fixed_sizes <= 0) return std::nullopt;
  // Strikes are compared by vertical ppem, also 26.6. Only a strictly smaller distance replaces
  // the best, so a tie keeps the earlier strike: for 64, strikes of 48 and 80 give 48.
  const float want = bitmap_request_size(pixel_size);
  int best = 0;
  for (int i = 1; i < f->num_fixed_sizes; ++i)
    if (std::abs(float(f->available_sizes[i].y_ppem) / 64.0f - want) <
        std::abs(float(f->available_sizes[best].y_ppem) / 64.0f - want))
      best = i;
  if (FT_Select_Size(f, best) != 0) return std::nullopt;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
  const auto* slot = f->glyph;
  // FT_LOAD_COLOR permits colour but does not ensure it; an outline or a grey bitmap is turned
  // away here.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return std::nullopt;
  EmbeddedBitmap b;
  b.kind = EmbeddedBitmap::Bgra;
  b.width = slot->bitmap.width;
  b.height = slot->bitmap.rows;
  // The same limits as in bitmap_glyph_image, tested before the pixels are copied.
  if (b.width == 0 || b.height == 0 || b.width > 2048 || b.height > 2048) return std::nullopt;
  for (unsigned row = 0; row < b.height; ++row) {
    // A row in FreeType's buffer can be longer than its pixels. Stepping by pitch and copying
    // width · 4 bytes yields the packed rows that bitmap_glyph_image expects.
    const auto* src = slot->bitmap.buffer + std::ptrdiff_t(row) * slot->bitmap.pitch;
    b.data.insert(b.data.end(), src, src + b.width * 4);
  }
  b.ppem_x = float(f->available_sizes[best].x_ppem) / 64.0f;
  b.ppem_y = float(f->available_sizes[best].y_ppem) / 64.0f;
  b.inner_x = slot->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline to the top row, in pixels of the strike,
  // so bitmap_glyph_image scales it by units per em over ppem.
  b.inner_y = slot->bitmap_top;
  auto img = bitmap_glyph_image(b, face.units_per_em);
  if (!img) return std::nullopt;
  return GlyphImage(std::move(*img));
}

}  // namespace tavix::word::fonts
