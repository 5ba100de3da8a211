// The WMF record player: placeable header, WMF header, records against the
// shared playback context, and the frame report.
#include "word/metafile/detail/dib.h"
#include "word/metafile/detail/playback.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::metafile {

namespace {

// Plays a WMF byte sequence record by record into one PlaybackContext, then works out the
// picture's frame from the mapping left at the end. A placeable header whose box has a positive
// size maps that box to points before the first record runs. Records change the mapping, pen,
// brush or save stack, or draw with whatever these hold at that moment, so file order matters.
// Sizes in the file count 16-bit words, while offsets here are bytes from the start of the record,
// with the parameters from byte 6.
constexpr std::uint32_t PLACEABLE_KEY = 0x9AC6CDD7;

// A point of a record's parameters, stored y first, then x, from `at`.
Point yx_point(std::span<const std::uint8_t> r, std::size_t at) { return {double(i16_at(r, at + 2)), double(i16_at(r, at))}; }

// With these raster operations the bitmap plays no part in the result, so dib_blt fills the
// destination even when the record carries one.
bool fill_rop(std::uint32_t rop) { return rop == 0x000042 || rop == 0xF00021 || rop == 0xFF0062; }

void dib_blt(PlaybackContext& ctx, std::span<const std::uint8_t> r, std::uint32_t size, bool stretch) {
  const std::uint32_t rop = u32_at(r, 6);
  // The shortest record, in words, that can hold a bitmap. The bitmap starts at byte 26 or 22, so
  // 15 or 13 words leave it at least four bytes.
  const std::uint32_t full = stretch ? 15 : 13;
  if (size >= full) {
    const std::size_t d = stretch ? 18 : 14;  // destination height first, then width, y, x
    const Rect dest{double(i16_at(r, d + 6)), double(i16_at(r, d + 4)), double(i16_at(r, d + 2)),
                    double(i16_at(r, d))};
    Rect src;
    // Only the stretching form stores a source size; the other copies one to one and borrows the
    // destination's width and height.
    if (stretch) src = Rect{double(i16_at(r, 16)), double(i16_at(r, 14)), double(i16_at(r, 12)), double(i16_at(r, 10))};
    else src = Rect{double(i16_at(r, 12)), double(i16_at(r, 10)), dest.width, dest.height};
    if (fill_rop(rop)) ctx.fill_rect_by_rop(dest.x, dest.y, dest.width, dest.height, rop);
    else wmf_blit_dib(ctx, r, stretch ? 26 : 22, rop, dest, src);
    return;
  }
  // The form without a bitmap: a fill of the destination.
  const std::size_t d = stretch ? 20 : 16;
  // The destination fields sit two bytes further on than in the bitmap form, at 20 or 16 instead
  // of 18 or 14.
  ctx.fill_rect_by_rop(i16_at(r, d + 6), i16_at(r, d + 4), i16_at(r, d + 2), i16_at(r, d), rop);
}

}  // namespace

std::expected<PlaybackResult, MetafileError> play_wmf(std::span<const std::uint8_t> data) {
  PlaybackContext ctx;
  bool placeable_frame = false, frame_from_window_ext = false;
  Point size_points;
  std::size_t header_at = 0;
  double bl = 0, bt = 0, br = 0, bb = 0;
  if (data.size() >= 4 && u32_at(data, 0) == PLACEABLE_KEY) {
    if (data.size() < 14) return std::unexpected(MetafileError::BadHeader);
    bl = i16_at(data, 6), bt = i16_at(data, 8), br = i16_at(data, 10), bb = i16_at(data, 12);
    double units = data.size() < 16 ? 0 : u16_at(data, 14);
    if (units == 0) units = 1440;
    // An empty or inverted box is ignored rather than refused: the default mapping stays and the
    // frame is found later by other means.
    if (br - bl > 0 && bb - bt > 0) {
      placeable_frame = true;
      // A box of 1440 x 720 at 1440 units an inch gives 72 x 36 points. With that as viewport
      // extent, device space is already in points.
      size_points = {(br - bl) * 72 / units, (bb - bt) * 72 / units};
      ctx.mapping.map_mode = 8;
      ctx.mapping.window_org = {bl, bt};
      ctx.mapping.window_ext = {br - bl, bb - bt};
      ctx.mapping.viewport_org = {0, 0};
      ctx.mapping.viewport_ext = size_points;
    }
    header_at = 22;
  }
  // The first test must come first, or the subtraction would wrap round for data shorter than the
  // placeable header.
  if (header_at > data.size() || data.size() - header_at < 4) return std::unexpected(MetafileError::BadHeader);
  const std::uint16_t header_words = u16_at(data, header_at + 2);
  if (header_words < 9) return std::unexpected(MetafileError::BadHeader);

  std::uint64_t at = header_at + 2 * std::uint64_t(header_words);
  std::size_t dispatched = 0;
  while (at <= data.size() && data.size() - at >= 6) {
    const std::uint64_t size = u32_at(data, std::size_t(at));
    const std::uint16_t function = u16_at(data, std::size_t(at + 4));
    // A size below 3 words could not even cover the record's own header, and 0 would never
    // advance. Function 0 is the end record; it stops the loop before being counted.
    if (size < 3 || 2 * size > data.size() - at || function == 0) break;
    const auto r = data.subspan(std::size_t(at), std::size_t(2 * size));
    const auto point_list = [&](bool close, bool fill) {
      // Point lists store x before y, unlike the single points that yx_point reads. Callers check
      // for four words first, so byte 8 is within the record.
      const auto pts = read_points(r.subspan(8), u16_at(r, 6), false);
      if (pts) ctx.draw_poly(*pts, close, fill, true);
    };
    switch (function) {
      case 0x001E: ctx.save_state(); break;
      case 0x00F7:
      case 0x0142:
      case 0x01F9:
      case 0x02FB:
      // Objects that are not drawn still take a slot, because later records select by slot number:
      // pen, font, pen must land in 0, 1 and 2.
      case 0x06FF: ctx.create_object(Placeholder{}); break;
      case 0x0103:
        if (size >= 4) ctx.mapping.map_mode = u16_at(r, 6);
        break;
      case 0x0104:
        if (size >= 4) ctx.rop2_nop = u16_at(r, 6) == 11;
        break;
      case 0x0106:
        if (size >= 4) ctx.even_odd = u16_at(r, 6) != 2;
        break;
      case 0x0127:
        if (size >= 4) ctx.restore_state(i16_at(r, 6));
        break;
      case 0x012D:
        if (size >= 4) {
          const std::uint16_t i = u16_at(r, 6);
          // The top bit marks a stock object. It moves from bit 15 to bit 31, so 0x8005 becomes
          // 0x80000005.
          ctx.select_object(i & 0x8000 ? (0x80000000u | (i & 0x7FFFu)) : i);
        }
        break;
      case 0x01F0:
        if (size >= 4) ctx.delete_object(u16_at(r, 6));
        break;
      case 0x020B:
        if (size >= 5) ctx.mapping.window_org = yx_point(r, 6);
        break;
      case 0x020C:
        if (size >= 5) ctx.mapping.window_ext = yx_point(r, 6), ctx.window_ext_set = true;
        break;
      case 0x020D:
        if (size >= 5) ctx.mapping.viewport_org = yx_point(r, 6);
        break;
      case 0x020E:
        if (size >= 5) ctx.mapping.viewport_ext = yx_point(r, 6), ctx.viewport_ext_set = true;
        break;
      case 0x0213:
        if (size >= 5) {
          const Point p = yx_point(r, 6);
          ctx.line_to_points(std::span(&p, 1), false, true);
        }
        break;
      case 0x0214:
        if (size >= 5) ctx.move_to(i16_at(r, 8), i16_at(r, 6));
        break;
      case 0x02FA:
        // The stored colour has no alpha, so the top byte is forced to opaque.
        if (size >= 8) ctx.create_object(Pen{double(i16_at(r, 8)), u16_at(r, 6), u32_at(r, 12) | 0xFF000000u});
        break;
      case 0x02FC:
        if (size >= 6) ctx.create_object(Brush{u16_at(r, 6), u32_at(r, 8) | 0xFF000000u});
        break;
      case 0x0324:
        if (size >= 4) point_list(true, true);
        break;
      case 0x0325:
        if (size >= 4) point_list(false, false);
        break;
      case 0x0418:
        if (size >= 7) ctx.draw_path(ellipse_path(i16_at(r, 12), i16_at(r, 10), i16_at(r, 8), i16_at(r, 6)), true, true);
        break;
      case 0x041B:
        if (size >= 7) ctx.rectangle(i16_at(r, 12), i16_at(r, 10), i16_at(r, 8), i16_at(r, 6));
        break;
      case 0x0538:
        if (size >= 4) {
          const std::size_t polygons = u16_at(r, 6);
          std::vector<std::uint64_t> counts;
          std::uint64_t total = 0;
          bool ok = true;
          for (std::size_t i = 0; i < polygons && ok; ++i) {
            if (8 + 2 * i + 2 > r.size()) ok = false;
            else counts.push_back(u16_at(r, 8 + 2 * i)), total += counts.back();
          }
          // Leaves the switch only: the record is skipped but still counts as dispatched, and
          // playback goes on.
          if (!ok || total > MAX_POINTS) break;
          const auto pts = read_points(r.subspan(std::min(r.size(), 8 + 2 * polygons)), total, false);
          if (pts) ctx.draw_path(poly_polygon_path(*pts, counts, true), true, true);
        }
        break;
      case 0x061C:
        if (size >= 9)
          ctx.draw_path(round_rect_path(i16_at(r, 16), i16_at(r, 14), i16_at(r, 12), i16_at(r, 10), i16_at(r, 8),
                                        i16_at(r, 6)),
                        true, true);
        break;
      case 0x0817:
      case 0x081A:
      case 0x0830:
        if (size >= 11) {
          // An arc is an open curve and is only stroked; chord and pie are closed and filled too.
          const int kind = function == 0x0817 ? 0 : function == 0x0830 ? 1 : 2;
          ctx.draw_path(arc_chord_pie_path(kind, i16_at(r, 20), i16_at(r, 18), i16_at(r, 16), i16_at(r, 14),
                                           yx_point(r, 10),
                                           yx_point(r, 6)),
                        kind != 0, true);
        }
        break;
      case 0x0940:
        if (size >= 5) dib_blt(ctx, r, std::uint32_t(size), false);
        break;
      case 0x0B41:
        if (size >= 5) dib_blt(ctx, r, std::uint32_t(size), true);
        break;
      case 0x0F43: {
        const Rect dest{double(i16_at(r, 26)), double(i16_at(r, 24)), double(i16_at(r, 22)), double(i16_at(r, 20))};
        const Rect src{double(i16_at(r, 18)), double(i16_at(r, 16)), double(i16_at(r, 14)), double(i16_at(r, 12))};
        wmf_blit_dib(ctx, r, 28, u32_at(r, 6), dest, src);
        break;
      }
      default: break;
    }
    ++dispatched;
    // The first window extent without a viewport extent also becomes the viewport, by absolute
    // value, so one logical unit is one device unit while a negative extent still mirrors. A
    // window of -2000 x 1000 gives a viewport of 2000 x 1000. Later window extents rescale into
    // this same viewport.
    if (function == 0x020C && !placeable_frame && !frame_from_window_ext && !ctx.viewport_ext_set &&
        ctx.window_ext_set) {
      ctx.mapping.viewport_ext = {std::fabs(ctx.mapping.window_ext.x), std::fabs(ctx.mapping.window_ext.y)};
      frame_from_window_ext = true;
    }
    if (ctx.limit_reached) break;
    at += 2 * size;
  }
  if (dispatched == 0) return std::unexpected(MetafileError::NoRecords);

  PlaybackResult result;
  result.size_points = size_points;
  const std::uint32_t mode = ctx.mapping.map_mode;
  // A mirrored mapping can swap the corners, hence the minimum and the absolute differences.
  const auto mapped_frame = [&](Point a, Point b) {
    const Point p = ctx.map_to_device(a.x, a.y), q = ctx.map_to_device(b.x, b.y);
    result.frame_origin = {std::min(p.x, q.x), std::min(p.y, q.y)};
    result.frame_size = {std::fabs(q.x - p.x), std::fabs(q.y - p.y)};
  };
  if (placeable_frame) {
    // Here the viewport still holds the size in points, so the frame needs no mapping.
    if (!ctx.viewport_ext_set && (mode == 7 || mode == 8)) {
      result.frame_kind = FrameKind::Physical;
      result.frame_size = size_points;
    } else {
      mapped_frame({bl, bt}, {br, bb});
      const Point s = result.frame_size;
      // A box that collapses under the final mapping cannot be scaled to points, so the choice is
      // left to play_metafile.
      result.frame_kind = s.x != 0 && s.y != 0 && !std::isnan(s.x) && !std::isnan(s.y) ? FrameKind::Physical
                                                                                        : FrameKind::Unknown;
    }
  } else if (frame_from_window_ext && !ctx.viewport_ext_set && (mode == 7 || mode == 8)) {
    // The origin stays at 0, 0; the size is the viewport derived from the first window extent.
    result.frame_kind = FrameKind::Measured;
    result.frame_size = ctx.mapping.viewport_ext;
  } else if (ctx.window_ext_set) {
    const Mapping& m = ctx.mapping;
    mapped_frame(m.window_org, {m.window_org.x + m.window_ext.x, m.window_org.y + m.window_ext.y});
    result.frame_kind = FrameKind::Measured;
  }
  result.commands = std::move(ctx.commands);
  return result;
}

}  // namespace tavix::word::metafile
