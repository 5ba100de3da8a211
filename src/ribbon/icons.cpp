/*
 * Draws each icon as a few fills, strokes and lines placed around the centre of the box it is
 * given. Most measures are fixed offsets in points, so a larger box moves such an icon without
 * enlarging it; the page-width arrow and the formula field take measures from the box instead.
 * Later calls paint over earlier ones, so the order within a painter is part of the picture:
 * surfaces first, then outlines and rules, then details on top. Translucent colours go through the
 * two helpers that premultiply them.
 */
#include "src/ribbon/icons.h"

#include <cmath>
#include <numbers>

namespace tavix::ribbon {

namespace {

using paint::Rect;
using paint::Rgba;
using paint::Vec2;

constexpr Rgba kWhite = paint::opaque(0xFFFFFF);
// Used for the table icon's arrow and for the wrap icon's sheet, whatever colour the caller
// passes.
constexpr Rgba kGreen = paint::opaque(0x217346);

// C at p: red, green and blue times p, rounded, with the alpha given; then
// premultiplied as the painter takes colours.
Rgba tinted(Rgba c, float p, uint8_t alpha) noexcept {
  // Rounds twice, first the tint and then the premultiplied value: 200 at p 0.35 and alpha 89
  // gives 70, then 70 * 89 / 255 = 24.4, so 24. The cap matters only for p above 1.
  auto ch = [&](uint8_t v) {
    const float s = std::min(255.0f, std::floor(static_cast<float>(v) * p + 0.5f));
    return static_cast<uint8_t>(std::lround(s * static_cast<float>(alpha) / 255.0f));
  };
  // The alpha of `c` is ignored. The callers here pass p times 255, rounded, as in 0.35 with 89 or
  // 0.20 with 51; keep the pair in step when changing a tint.
  return Rgba{ch(c.r), ch(c.g), ch(c.b), alpha};
}

// The colour at alpha `a` (premultiplied).
Rgba with_alpha(Rgba c, uint8_t a) noexcept { return paint::scaled(c, static_cast<float>(a) / 255.0f); }

// Takes half measures: 14 and 12 give a rectangle of 28 x 24.
Rect around(Vec2 c, float half_w, float half_h) noexcept { return {c.x - half_w, c.y - half_h, c.x + half_w, c.y + half_h}; }

}  // namespace

Vec2 centre(const Rect& box) noexcept { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

void paint_table_icon(paint::Painter& p, const Rect& box, Rgba c) {
  const Rect card = around(centre(box), 14, 12);
  p.fill_rect(card, kWhite, 2);
  p.fill_rect({card.left, card.top, card.right, card.top + 6}, tinted(c, 0.35f, 89), 2);
  // Starts below the header row, so the two translucent tints do not overlap.
  p.fill_rect({card.left, card.top + 6, card.left + 9, card.bottom}, tinted(c, 0.20f, 51));
  p.stroke_rect(card, c, 1.3f, 2);
  p.line({card.left + 9, card.top}, {card.left + 9, card.bottom}, c, 1);
  p.line({card.left, card.top + 6}, {card.right, card.top + 6}, c, 1);
  // The arrow runs down to the bend and then left to the tip, where two short strokes going 3
  // points back form the head.
  const Vec2 bend{card.right - 5, card.bottom - 5};
  const Vec2 tip{card.right - 15, card.bottom - 5};
  p.line({card.right - 5, card.top + 10}, bend, kGreen, 1.6f);
  p.line(bend, tip, kGreen, 1.6f);
  p.line(tip, {card.right - 12, card.bottom - 8}, kGreen, 1.6f);
  p.line(tip, {card.right - 12, card.bottom - 2}, kGreen, 1.6f);
}

void paint_grid_icon(paint::Painter& p, const Rect& box, Rgba c, bool headings) {
  const Rect card = around(centre(box), 14, 12);
  const Rgba rule = tinted(c, 0.70f, 179);
  if (!headings) {
    p.stroke_rect(card, c, 1.2f, 2);
    // Steps of 7 and 6 points cut the 28 x 24 card into four columns and four rows.
    for (float d : {7.0f, 14.0f, 21.0f}) p.line({card.left + d, card.top}, {card.left + d, card.bottom}, rule, 0.8f);
    for (float d : {6.0f, 12.0f, 18.0f}) p.line({card.left, card.top + d}, {card.right, card.top + d}, rule, 0.8f);
    return;
  }
  const Rgba band = tinted(c, 0.25f, 64);
  // Both bands start at the card's corner, so the 7 x 7 square there is tinted twice and looks
  // densest.
  p.fill_rect({card.left, card.top, card.right, card.top + 7}, band, 1);
  p.fill_rect({card.left, card.top, card.left + 7, card.bottom}, band, 1);
  p.stroke_rect(card, c, 1.2f, 2);
  for (int k = 1; k <= 3; ++k) {
    // Only the part beyond the 7-point headings is divided by four: columns are (28 - 7) / 4 =
    // 5.25 wide and rows (24 - 7) / 4 = 4.25 high. The rules still run through the headings.
    const float x = card.left + 7 + static_cast<float>(k) * (card.width() - 7) / 4;
    const float y = card.top + 7 + static_cast<float>(k) * (card.height() - 7) / 4;
    p.line({x, card.top}, {x, card.bottom}, rule, 0.8f);
    p.line({card.left, y}, {card.right, y}, rule, 0.8f);
  }
  // The heading borders come last, in the full colour, so that they stand out over the paler
  // rules.
  p.line({card.left + 7, card.top}, {card.left + 7, card.bottom}, c, 1.2f);
  p.line({card.left, card.top + 7}, {card.right, card.top + 7}, c, 1.2f);
}

// Counts lines from the first position downwards. A height of 27 and a margin of 1 give an inset
// of 6.5, a first line at 7.5 and a limit of 20, so five lines, the last at 19.5. With a margin of
// 3 the first line, at 16.5, is already past the limit of 11 and the count stays 0. The cap of 64
// ends the loop for any height.
PageLines page_icon_lines(float page_height, float margin) noexcept {
  PageLines l;
  const float m = margin * 4.5f + 2;
  l.inset = m;
  l.first = m + 1;
  const float last = page_height - m - 0.5f;  // a line must lie above this
  for (float y = l.first; y < last && l.count < 64; y += 3) ++l.count;
  return l;
}

void paint_page_icon(paint::Painter& p, const Rect& box, Rgba c, bool landscape, float margin) {
  const Rect page = landscape ? around(centre(box), 15, 11) : around(centre(box), 10, 13.5f);
  p.fill_rect(page, kWhite, 2);
  p.stroke_rect(page, c, 1.2f, 2);
  const PageLines l = page_icon_lines(page.height(), margin);
  const Rgba text = tinted(c, 0.55f, 140);
  for (int i = 0; i < l.count; ++i) {
    // The spacing of 3 has to match the step in page_icon_lines, or the lines would miss the limit
    // counted there.
    const float y = page.top + l.first + 3 * static_cast<float>(i);
    p.line({page.left + l.inset, y}, {page.right - l.inset, y}, text, 1);
  }
}

void paint_page_width_icon(paint::Painter& p, const Rect& box, Rgba c) {
  const Vec2 o = centre(box);
  const Rect page = around(o, box.width() * 0.55f / 2, box.height() * 0.80f / 2);
  p.fill_rect(page, kWhite, 2);
  p.stroke_rect(page, c, 1.2f, 2);
  // The arrow spans 90 % of the box and the page only 55 %, so both heads lie outside the page.
  const float half = box.width() * 0.45f;
  p.line({o.x - half, o.y}, {o.x + half, o.y}, c, 1.6f);
  const float head = half / 4;
  const float a = 36.0f * std::numbers::pi_v<float> / 180.0f;
  const float dx = head * std::cos(a);
  const float dy = head * std::sin(a);
  for (float side : {-1.0f, 1.0f}) {
    // `side` mirrors the head: its strokes run from the tip back towards the centre, 36 degrees
    // above and below the shaft.
    const Vec2 tip{o.x + side * half, o.y};
    p.line(tip, {tip.x - side * dx, tip.y - dy}, c, 1.6f);
    p.line(tip, {tip.x - side * dx, tip.y + dy}, c, 1.6f);
  }
}

void paint_formula_box_icon(paint::Painter& p, const Rect& box, Rgba c) {
  const Vec2 o = centre(box);
  const Rect field = around(o, box.width() * 0.95f / 2, 7);
  p.fill_rect(field, kWhite, 3);
  p.stroke_rect(field, c, 1.2f, 3);
  paint::FontSpec font;
  font.family = 5;  // Segoe UI, as the document faces fall back
  font.bold = font.italic = true;
  font.size = 11;
  const paint::TextJob job = paint::single_section_job("\u0192x", font, c);
  // Measured first, because the text is placed by its top left corner; half the height centres it
  // on the field.
  const paint::TextSize size = p.measure(job);
  p.text({field.left + 5, o.y - size.height / 2}, job);
}

void paint_letter_icon(paint::Painter& p, const Rect& box, Rgba c, float size) {
  const Vec2 o = centre(box);
  paint::FontSpec font;
  font.family = 5;  // Segoe UI, as the document faces fall back
  font.bold = true;
  font.size = size;
  const paint::TextJob job = paint::single_section_job("A", font, c);
  const paint::TextSize measured = p.measure(job);
  p.text({o.x - measured.width / 2, o.y - measured.height / 2}, job);
}

// Only 0 gives the three stripes; every other value takes the second branch.
void paint_flag_icon(paint::Painter& p, const Rect& box, int flag) {
  const Rect f = around(centre(box), 16, 11);
  if (flag == 0) {
    const float third = f.width() / 3;
    p.fill_rect({f.left, f.top, f.left + third, f.bottom}, paint::opaque(0x009246));
    p.fill_rect({f.left + third, f.top, f.right - third, f.bottom}, kWhite);
    p.fill_rect({f.right - third, f.top, f.right, f.bottom}, paint::opaque(0xCE2B37));
  } else {
    const Rgba red = paint::opaque(0xC8102E);
    // The thick diagonals end in the corners and would stick out of the flag without the clip. It
    // ends with this branch, before the outline is drawn.
    paint::ClipScope clip(p, f);
    p.fill_rect(f, paint::opaque(0x012169));
    p.line({f.left, f.top}, {f.right, f.bottom}, kWhite, 4.5f);
    p.line({f.left, f.bottom}, {f.right, f.top}, kWhite, 4.5f);
    p.line({f.left, f.top}, {f.right, f.bottom}, red, 1.5f);
    p.line({f.left, f.bottom}, {f.right, f.top}, red, 1.5f);
    const Vec2 o = centre(f);
    // The white bars are 7 points wide and the red ones 4, which leaves a white edge of 1.5 on
    // each side. Both cover the diagonals drawn before.
    p.fill_rect({o.x - 3.5f, f.top, o.x + 3.5f, f.bottom}, kWhite);
    p.fill_rect({f.left, o.y - 3.5f, f.right, o.y + 3.5f}, kWhite);
    p.fill_rect({o.x - 2, f.top, o.x + 2, f.bottom}, red);
    p.fill_rect({f.left, o.y - 2, f.right, o.y + 2}, red);
  }
  p.stroke_rect(f, with_alpha(paint::opaque(0x000000), 60), 1.0f, 2);
}

void paint_wrap_icon(paint::Painter& p, const Rect& box, Rgba c, int variant) {
  const Vec2 o = centre(box);
  const Rgba text = with_alpha(c, 153);
  // Takes a rectangle relative to the centre of the box, moves it into place and rules it into
  // three by three cells.
  auto sheet = [&](Rect r) {
    r = {o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom};
    p.fill_rect(r, with_alpha(kGreen, 31), 2);
    p.stroke_rect(r, kGreen, 1.2f, 2);
    for (int k = 1; k <= 2; ++k) {
      const float x = r.left + r.width() * static_cast<float>(k) / 3;
      const float y = r.top + r.height() * static_cast<float>(k) / 3;
      p.line({x, r.top}, {x, r.bottom}, kGreen, 0.8f);
      p.line({r.left, y}, {r.right, y}, kGreen, 0.8f);
    }
  };
  auto lines = [&](float from, float to, std::initializer_list<float> ys) {
    for (float y : ys) p.line({o.x + from, o.y + y}, {o.x + to, o.y + y}, text, 1.2f);
  };
  // The lines are 3.5 points apart and stop 3 points short of a sheet beside them. Any variant
  // other than 0 and 1 is drawn as 2.
  switch (variant) {
    case 0:
      lines(-16, 16, {-12, -8.5f});
      sheet({-10, -5, 10, 5});
      lines(-16, 16, {8.5f, 12});
      break;
    case 1:
      sheet({-16, -9, 0, 9});
      lines(3, 16, {-10, -6.5f, -3, 0.5f, 4, 7.5f, 11});
      break;
    default:
      lines(-16, -3, {-10, -6.5f, -3, 0.5f, 4, 7.5f, 11});
      sheet({0, -9, 16, 9});
      break;
  }
}

void paint_picture_icon(paint::Painter& p, const Rect& box, Rgba c) {
  const Vec2 o = centre(box);
  const Rect frame = around(o, 15, 11.5f);
  p.fill_rect(frame, paint::opaque(0xE8F1FB), 2);
  p.stroke_rect(frame, c, 1.3f, 2);
  p.fill_circle({o.x + 7, o.y - 4.5f}, 3, paint::opaque(0xF2C32E));
  const Rgba mountain = paint::opaque(0x107C41);
  p.fill_polygon({{o.x - 13, o.y + 9.5f}, {o.x - 4, o.y - 1.5f}, {o.x + 5, o.y + 9.5f}}, mountain);
  // The second mountain is translucent, so the first shows through where they overlap.
  p.fill_polygon({{o.x - 2, o.y + 9.5f}, {o.x + 5, o.y + 2.5f}, {o.x + 13, o.y + 9.5f}}, with_alpha(mountain, 179));
}

void paint_shapes_icon(paint::Painter& p, const Rect& box) {
  const Vec2 o = centre(box);
  p.fill_circle({o.x - 5, o.y - 3}, 8, paint::opaque(0x2B7CD3));
  // Drawn second, so the square covers the lower right of the circle.
  p.fill_rect(around({o.x + 5, o.y + 5}, 7, 7), paint::opaque(0xE87D2B), 1);
}

void paint_tiles_icon(paint::Painter& p, const Rect& box) {
  const Vec2 o = centre(box);
  // 10-point tiles, 1 point each side of the centre lines: a 2-point gap.
  p.fill_rect({o.x - 11, o.y - 11, o.x - 1, o.y - 1}, paint::opaque(0x2B7CD3), 2);
  p.fill_rect({o.x + 1, o.y - 11, o.x + 11, o.y - 1}, paint::opaque(0xE87D2B), 2);
  p.fill_rect({o.x - 11, o.y + 1, o.x - 1, o.y + 11}, paint::opaque(0x107C41), 2);
  p.fill_rect({o.x + 1, o.y + 1, o.x + 11, o.y + 11}, paint::opaque(0x8855C8), 2);
}

}  // namespace tavix::ribbon
