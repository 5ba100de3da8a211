// The EMF record player: header and frame, records against the shared
// playback context. EMF+ comments are not read.
#include "word/metafile/detail/dib.h"
#include "word/metafile/detail/playback.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::metafile {

namespace {

// Walks an enhanced metafile record by record and turns the supported drawing and state records
// into calls on one PlaybackContext. play_emf first takes the frame and the pixels per millimetre
// from the header, then steps through the records by their stated size, skipping types it does not
// handle. Cases that read fields check the record size first, and the small helpers decode point
// lists and transforms. Pen, brush, mapping, path bracket and finished commands all live in the
// context, so record order decides what a shape looks like. The commands are moved into the result
// at the end.
constexpr std::uint32_t EMF_SIGNATURE = 0x464D4520;

// Point records: count at 24, points from 28.
std::optional<std::vector<Point>> record_points(std::span<const std::uint8_t> r, bool wide) {
  const std::uint32_t count = u32_at(r, 24);
  if (count > MAX_POINTS) return std::nullopt;
  // Callers check for at least 28 bytes before calling, because a subspan offset past the end is
  // undefined. read_points rejects a count that the remaining bytes cannot hold, so such a record
  // draws nothing.
  return read_points(r.subspan(28), count, wide);
}

// Poly-poly records: polyline count at 24, counts from 32, points after.
bool poly_poly(PlaybackContext& ctx, std::span<const std::uint8_t> r, bool wide, bool close) {
  // Held in 64 bits so that 32 + 4 * n cannot wrap for a huge count; the size test also keeps the
  // later subspan offset inside the record.
  const std::uint64_t n = u32_at(r, 24);
  if (n > MAX_POINTS || 32 + 4 * n > r.size()) return false;
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(n));
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    counts[i] = u32_at(r, 32 + 4 * i);
    total += counts[i];
    if (total > MAX_POINTS) return false;
  }
  const auto pts = read_points(r.subspan(std::size_t(32 + 4 * n)), total, wide);
  if (!pts) return false;
  // Here close doubles as the fill flag: polygons are closed and filled, polylines are left open
  // and stroked.
  ctx.draw_path(poly_polygon_path(*pts, counts, close), close, true);
  return true;
}

// Reads six floats, 24 bytes, in the order m11, m12, m21, m22, dx, dy. With the matrix at offset 8
// a record must therefore have 32 bytes.
Xform xform_at(std::span<const std::uint8_t> r, std::size_t at) {
  return Xform{f32_at(r, at), f32_at(r, at + 4), f32_at(r, at + 8), f32_at(r, at + 12), f32_at(r, at + 16),
               f32_at(r, at + 20)};
}

Point pt(std::span<const std::uint8_t> r, std::size_t at) { return {double(i32_at(r, at)), double(i32_at(r, at + 4))}; }

// Blackness, pattern copy and whiteness need no source bitmap. These are the same codes
// fill_rect_by_rop handles, so the two lists must stay in step.
bool fill_rop(std::uint32_t rop) { return rop == 0x000042 || rop == 0xF00021 || rop == 0xFF0062; }

}  // namespace

std::expected<PlaybackResult, MetafileError> play_emf(std::span<const std::uint8_t> data) {
  if (data.size() < 44 || u32_at(data, 0) != 1 || u32_at(data, 40) != EMF_SIGNATURE)
    return std::unexpected(MetafileError::BadHeader);
  PlaybackContext ctx;
  PlaybackResult result;
  const double bl = i32_at(data, 8), bt = i32_at(data, 12), br = i32_at(data, 16), bb = i32_at(data, 20);
  const double fl = i32_at(data, 24), ft = i32_at(data, 28), fr = i32_at(data, 32), fb = i32_at(data, 36);
  // Device size in pixels (72, 76) and in millimetres (80, 84) must all be positive, which keeps
  // the divisions below from dividing by zero.
  const bool has_ref = data.size() >= 88 && i32_at(data, 72) > 0 && i32_at(data, 76) > 0 && i32_at(data, 80) > 0 &&
                       i32_at(data, 84) > 0;
  const double ppx = has_ref ? double(i32_at(data, 72)) / i32_at(data, 80) : 0;
  const double ppy = has_ref ? double(i32_at(data, 76)) / i32_at(data, 84) : 0;
  if (data.size() >= 76 && fl < fr && ft < fb && has_ref) {
    // The frame is in hundredths of a millimetre, hence the division by 100. A device of 1920
    // pixels over 480 mm has ppx 4, so a frame 10000 wide becomes 400 pixels, and about 283.5
    // points at 72/2540 points per unit.
    const double kx = ppx / 100, ky = ppy / 100;
    result.frame_kind = FrameKind::Physical;
    result.frame_origin = {kx * fl, ky * ft};
    result.frame_size = {kx * (fr - fl), ky * (fb - ft)};
    result.size_points = {(fr - fl) * 0.028346456692913385, (fb - ft) * 0.028346456692913385};
  } else if (bl < br && bt < bb) {
    result.frame_kind = FrameKind::Measured;
    result.frame_origin = {bl, bt};
    result.frame_size = {br - bl, bb - bt};
  }
  if (has_ref && ppx > 0 && ppy > 0 && std::isfinite(ppx) && std::isfinite(ppy)) ctx.mapping.pixels_per_mm = {ppx, ppy};

  // A stated header size under 88 is raised to 88, so the walk does not begin among the header
  // fields read above; a header of 108 bytes starts it at 108.
  std::uint64_t at = std::max<std::uint64_t>(u32_at(data, 4), 88);
  std::size_t dispatched = 0;
  // The first test must precede the subtraction, which is unsigned and would wrap if at had passed
  // the end.
  while (at <= data.size() && data.size() - at >= 8) {
    const std::uint32_t type = u32_at(data, std::size_t(at));
    const std::uint64_t size = u32_at(data, std::size_t(at + 4));
    // A size of 0 would keep the loop on one record forever, and one past the end would break the
    // subspan. Type 14 is the end-of-file record. Whatever was drawn before the stop is kept.
    if (size < 8 || size % 4 != 0 || size > data.size() - at || type == 14) break;
    const auto r = data.subspan(std::size_t(at), std::size_t(size));
    switch (type) {
      case 2:
      case 85:
        // Types 85 to 91 are the 16-bit twins of 2 to 8, so the type also tells record_points how
        // wide a coordinate is. The first point is the start, the rest are taken in threes.
        if (size >= 28)
          if (auto p = record_points(r, type == 2); p && !p->empty())
            ctx.poly_bezier((*p)[0], std::span(*p).subspan(1));
        break;
      case 3:
      case 86:
      case 4:
      case 87:
        if (size >= 28)
          if (auto p = record_points(r, type < 80)) {
            const bool polygon = type == 3 || type == 86;
            ctx.draw_poly(*p, polygon, polygon, true);
          }
        break;
      case 5:
      case 88:
        if (size >= 28)
          if (auto p = record_points(r, type == 5)) ctx.poly_bezier_to(*p);
        break;
      case 6:
      case 89:
        if (size >= 28)
          if (auto p = record_points(r, type == 6)) ctx.line_to_points(*p, false, true);
        break;
      case 7:
      case 90:
      case 8:
      case 91:
        if (size >= 28) poly_poly(ctx, r, type < 80, type == 8 || type == 91);
        break;
      case 9:
        if (size >= 16) ctx.mapping.window_ext = pt(r, 8), ctx.window_ext_set = true;
        break;
      case 10:
        if (size >= 16) ctx.mapping.window_org = pt(r, 8);
        break;
      case 11:
        if (size >= 16) ctx.mapping.viewport_ext = pt(r, 8), ctx.viewport_ext_set = true;
        break;
      case 12:
        if (size >= 16) ctx.mapping.viewport_org = pt(r, 8);
        break;
      case 17:
        if (size >= 12) ctx.mapping.map_mode = u32_at(r, 8);
        break;
      case 19:
        // Mode 2 is winding; other values fall back to even-odd.
        if (size >= 12) ctx.even_odd = u32_at(r, 8) != 2;
        break;
      case 20:
        // Raster mode 11 leaves the destination unchanged, so emit drops shapes while this flag is
        // set.
        if (size >= 12) ctx.rop2_nop = u32_at(r, 8) == 11;
        break;
      case 27:
        if (size >= 16) ctx.move_to(i32_at(r, 8), i32_at(r, 12));
        break;
      case 33: ctx.save_state(); break;
      case 34:
        if (size >= 12) ctx.restore_state(i32_at(r, 8));
        break;
      case 35:
        if (size >= 32) ctx.modify_world_transform(xform_at(r, 8), 4);
        break;
      case 36:
        if (size >= 36) ctx.modify_world_transform(xform_at(r, 8), u32_at(r, 32));
        break;
      case 37:
        if (size >= 12) ctx.select_object(u32_at(r, 8));
        break;
      case 38:
        // The width is the x half of a point, so offset 20 is passed over. Colours in the file
        // carry no alpha; setting the top byte makes them opaque, as in the stock colours of
        // select_object.
        if (size >= 28) ctx.create_object_at(u32_at(r, 8), Pen{double(i32_at(r, 16)), u32_at(r, 12), u32_at(r, 24) | 0xFF000000u});
        break;
      case 39:
        if (size >= 20) ctx.create_object_at(u32_at(r, 8), Brush{u32_at(r, 12), u32_at(r, 16) | 0xFF000000u});
        break;
      case 40:
        if (size >= 12) ctx.delete_object(u32_at(r, 8));
        break;
      case 42:
        if (size >= 24) ctx.draw_path(ellipse_path(i32_at(r, 8), i32_at(r, 12), i32_at(r, 16), i32_at(r, 20)), true, true);
        break;
      case 43:
        if (size >= 24) ctx.rectangle(i32_at(r, 8), i32_at(r, 12), i32_at(r, 16), i32_at(r, 20));
        break;
      case 44:
        if (size >= 32)
          ctx.draw_path(round_rect_path(i32_at(r, 8), i32_at(r, 12), i32_at(r, 16), i32_at(r, 20), i32_at(r, 24),
                                        i32_at(r, 28)),
                        true, true);
        break;
      case 45:
      case 46:
      case 47:
        if (size >= 40) {
          const int kind = type - 45;  // arc, chord, pie
          // Kinds 1 and 2 enclose an area and are filled; a plain arc, kind 0, is stroked alone.
          ctx.draw_path(arc_chord_pie_path(kind, i32_at(r, 8), i32_at(r, 12), i32_at(r, 16), i32_at(r, 20), pt(r, 24),
                                           pt(r, 32)),
                        kind != 0, true);
        }
        break;
      case 54:
        if (size >= 16) {
          const Point p = pt(r, 8);
          ctx.line_to_points(std::span(&p, 1), false, true);
        }
        break;
      case 59: ctx.begin_path(); break;
      case 60: ctx.end_path(); break;
      case 61: ctx.close_figure(); break;
      // The flags are fill, then stroke: 62 fills the collected path, 63 does both and 64 strokes
      // it.
      case 62: ctx.paint_bracket_path(true, false); break;
      case 63: ctx.paint_bracket_path(true, true); break;
      case 64: ctx.paint_bracket_path(false, true); break;
      case 76:
      case 77:
        if (size >= 44) {
          const Rect dest{double(i32_at(r, 24)), double(i32_at(r, 28)), double(i32_at(r, 32)), double(i32_at(r, 36))};
          const std::uint32_t rop = u32_at(r, 40);
          // Tested before the bitmap fields are touched, since these operations carry no source
          // and would otherwise draw nothing.
          if (fill_rop(rop)) {
            ctx.fill_rect_by_rop(dest.x, dest.y, dest.width, dest.height, rop);
            break;
          }
          // Type 76 has no source extent, so width and height stay 0; type 77 stores them after
          // the bitmap fields, at 100 and 104.
          Rect src{size >= 48 ? double(i32_at(r, 44)) : 0, size >= 52 ? double(i32_at(r, 48)) : 0, 0, 0};
          if (type == 77) {
            src.width = size >= 104 ? double(i32_at(r, 100)) : 0;
            src.height = size >= 108 ? double(i32_at(r, 104)) : 0;
          }
          emf_blit_dib(ctx, r, 84, 92, dest, src, RasterOp{rop});
        }
        break;
      case 80:
        if (size >= 72) {
          const double sw = i32_at(r, 40), sh = i32_at(r, 44);
          if (!(sw > 0 && sh > 0)) break;
          const Rect dest{double(i32_at(r, 24)), double(i32_at(r, 28)), sw, sh};
          // The supplied bits begin at the scan line stored at 68, so the source y is made
          // relative to it: y 120 with first scan 100 becomes 20.
          const Rect src{double(i32_at(r, 32)), double(i32_at(r, 36)) - double(u32_at(r, 68)), sw, sh};
          emf_blit_dib(ctx, r, 48, 56, dest, src, RasterOp{0xCC0020});
        }
        break;
      case 81:
        if (size >= 72) {
          const Rect dest{double(i32_at(r, 24)), double(i32_at(r, 28)), size >= 76 ? double(i32_at(r, 72)) : 0,
                          size >= 80 ? double(i32_at(r, 76)) : 0};
          const Rect src{double(i32_at(r, 32)), double(i32_at(r, 36)), double(i32_at(r, 40)), double(i32_at(r, 44))};
          emf_blit_dib(ctx, r, 48, 56, dest, src, RasterOp{u32_at(r, 68)});
        }
        break;
      case 95:
        if (size >= 44) {
          const std::uint32_t style = u32_at(r, 28);
          // The type bits are zero for a cosmetic pen, whose width is dropped to 0 so
          // stroke_from_pen leaves it unscaled. Style 0x10000 with width 30 keeps 30.
          const double width = (style & 0xF0000) != 0 ? double(u32_at(r, 32)) : 0;
          // A null brush (1) makes the pen invisible, expressed as pen style 5, which
          // stroke_from_pen turns into no stroke.
          const std::uint32_t kept = u32_at(r, 36) == 1 ? 5 : (style & 0xF);
          ctx.create_object_at(u32_at(r, 8), Pen{width, kept, u32_at(r, 40) | 0xFF000000u});
        }
        break;
      case 114:
        if (size >= 44) {
          const Rect dest{double(i32_at(r, 24)), double(i32_at(r, 28)), double(i32_at(r, 32)), double(i32_at(r, 36))};
          const Rect src{size >= 48 ? double(i32_at(r, 44)) : 0, size >= 52 ? double(i32_at(r, 48)) : 0,
                         size >= 104 ? double(i32_at(r, 100)) : 0, size >= 108 ? double(i32_at(r, 104)) : 0};
          // Byte 42 is the constant alpha and bit 0 of byte 43 says the pixels carry their own;
          // the 44-byte check covers both.
          emf_blit_dib(ctx, r, 84, 92, dest, src, AlphaBlend{r[42], (r[43] & 1) != 0});
        }
        break;
      default: break;
    }
    // Unknown and too-short records count as well, so NoRecords means the walk found no
    // well-formed record before the end, not that nothing was drawn.
    ++dispatched;
    // Tested after the record has run: commands emitted before the limit are still returned as a
    // successful result.
    if (ctx.limit_reached) break;
    at += size;
  }
  if (dispatched == 0) return std::unexpected(MetafileError::NoRecords);
  result.commands = std::move(ctx.commands);
  return result;
}

}  // namespace tavix::word::metafile
