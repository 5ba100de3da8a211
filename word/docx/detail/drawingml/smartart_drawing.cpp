/*
 * Turns a SmartArt spec into shapes with positions in points and writes them as a dsp:drawing XML
 * document. One layout function per diagram kind fills a shared Builder. A single font size is
 * then chosen so that the text fits its boxes across the diagram, and the shapes are written in
 * the order they were added, so later ones paint over earlier ones. Font fitting must come after
 * layout, because it measures against the finished text boxes. The preview takes the same route
 * and parses the written XML back into graphic items.
 */
#include "word/docx/detail/drawingml/smartart_lists.h"
#include "word/docx/detail/drawingml/smartart_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/smartart_reader.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using word::SmartArtColors;
using word::SmartArtLayout;
using word::SmartArtSpec;

namespace {

double sin_deg(double d) { return std::sin(d * std::numbers::pi / 180.0); }
double cos_deg(double d) { return std::cos(d * std::numbers::pi / 180.0); }

// Element k of a series: the scheme's accent, or accents cycling for colorful.
int colour_of(SmartArtColors c, std::size_t k) {
  // The accents repeat after six: k = 7 gives 7 % 6 + 1 = accent 2.
  if (c == SmartArtColors::Colorful) return int(k % 6) + 1;
  // A single-accent scheme ignores k. Its enumerator value plus one is the accent number, so the
  // order of the SmartArtColors enumerators matters here.
  return int(c) + 1;
}
int base_colour(SmartArtColors c) { return c == SmartArtColors::Colorful ? 1 : int(c) + 1; }

// Collects the shapes of one diagram in painting order, with W and H as the drawing area. It holds
// the spec by reference, so the spec must outlive it.
struct Builder {
  const SmartArtSpec& spec;
  double W, H;
  std::vector<DiagramShape> shapes;

  // The reference points into the shapes vector, and the next add may reallocate it. Finish
  // setting up one shape before adding another. The text area starts out as the whole shape.
  DiagramShape& add(std::string geometry, double x, double y, double w, double h) {
    DiagramShape s;
    s.geometry = std::move(geometry);
    s.x = float(x);
    s.y = float(y);
    s.width = float(w);
    s.height = float(h);
    s.text_x = s.x;
    s.text_y = s.y;
    s.text_width = s.width;
    s.text_height = s.height;
    shapes.push_back(std::move(s));
    return shapes.back();
  }
  // Both numbers are fractions of the shape, and the text area is centred only when size is 1 - 2
  // * inset. With 0.06 and 0.88, a shape at x = 20 that is 100 wide gets text from 26 to 114.
  static void text_box(DiagramShape& s, double inset, double size) {
    s.text_x = float(s.x + inset * s.width);
    s.text_y = float(s.y + inset * s.height);
    s.text_width = float(size * s.width);
    s.text_height = float(size * s.height);
  }
  // Shape `s` shows item `index` (with its descendants when asked) in its
  // text box, `inset` of the shape in from its corner and `size` of it
  // each way.
  void item_text(DiagramShape& s, double inset, double size, std::size_t index, bool with_descendants) const {
    text_box(s, inset, size);
    s.paragraphs = item_paragraphs(spec, index, with_descendants);
  }
  DiagramShape& box(std::string geometry, double x, double y, double w, double h, int accent) {
    DiagramShape& s = add(std::move(geometry), x, y, w, h);
    s.fill = DiagramFill::of_accent(accent);
    s.outline = DiagramFill::light();
    s.outline_width = 1;
    return s;
  }
  // The box is given as it stands before turning; the rotation, in degrees, turns it about its
  // centre. The tint is in thousandths of a percent, so 60000 is 60%.
  void arrow(double x, double y, double w, double h, int accent, float rotation = 0) {
    DiagramShape& s = add("rightArrow", x, y, w, h);
    s.fill = DiagramFill::of_accent(accent, 60000);
    s.outline_width = 1;
    s.rotation = rotation;
    text_box(s, 0.06, 0.88);
  }
  // The line preset runs from the top left to the bottom right of its box, so a line sloping the
  // other way needs a flip. From (0, 10) to (20, 0) the product is 20 * -10, below zero, and the
  // box is mirrored. Level and upright lines give 0 and stay as they are.
  void connector(double ax, double ay, double bx, double by, int accent) {
    DiagramShape& s = add("line", std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay));
    s.outline = DiagramFill::of_accent(accent, 60000);
    s.outline_width = 1.5f;
    s.flip_h = (bx - ax) * (by - ay) < 0;
  }
};

// Places boxes of proportion 3:2 in a grid, trying each column count from 1 to n and keeping the
// one that gives the widest boxes.
void basic_list(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  auto size_of = [&](std::size_t c) {
    const std::size_t rows = (n + c - 1) / c;
    // The box width that c columns allow: limited across by 90% of the area's width, and down by
    // 90% of its height, where a box is w / 1.5 high. The 10% held back leaves room for the gaps
    // of a tenth of a box.
    return std::min(0.9 * b.W / double(c), 0.9 * 1.5 * b.H / double(rows));
  };
  std::size_t c = 1;
  double best = size_of(1);
  for (std::size_t k = 2; k <= n; ++k)
    if (const double s = size_of(k); s >= best) {
      best = s;
      c = k;
    }
  const std::size_t r = (n + c - 1) / c;
  const double w = best, h = w / 1.5;
  const double y0 = (b.H - (double(r) * h + double(r - 1) * 0.1 * h)) / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t row = k / c, col = k % c;
    // The last row may be short and is centred on its own: with five items in three columns it
    // holds 5 - 3 = 2 boxes.
    const std::size_t m = row == r - 1 ? n - c * row : c;
    const double left = (b.W - (double(m) * w + double(m - 1) * 0.1 * w)) / 2;
    DiagramShape& s = b.box("rect", left + double(col) * 1.1 * w, y0 + double(row) * 1.1 * h, w, h,
                            colour_of(b.spec.colors, k));
    b.item_text(s, 0.06, 0.88, top[k], true);
  }
}

// Sets the boxes in one row with an arrow in each gap. The n boxes and n - 1 gaps of 0.45 box
// widths fill the width exactly: three items in 390 give w = 390 / 3.9 = 100, gaps of 45 and a
// pitch of 145.
void process(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  const double nf = double(std::max<std::size_t>(n, 1));
  const double w = b.W / (nf + (nf - 1) * 0.45);
  const double h = std::min(0.6 * w, 0.9 * b.H);
  const double g = 0.45 * w, pitch = w + g;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    // The arrow takes 62% of the gap and is centred in it, so it touches neither box. Its
    // thickness is bounded by both the box height and the gap.
    const double a = 0.62 * g, t = std::min(0.35 * h, 0.7 * g);
    b.arrow(double(j) * pitch + w + (g - a) / 2, b.H / 2 - t / 2, a, t, colour_of(b.spec.colors, j));
  }
  for (std::size_t k = 0; k < n; ++k) {
    DiagramShape& s = b.box("roundRect", double(k) * pitch, (b.H - h) / 2, w, h, colour_of(b.spec.colors, k));
    b.item_text(s, 0.06, 0.88, top[k], true);
  }
}

// Spaces circles evenly on a ring, the first at the top and the rest clockwise, since y grows
// downwards. The arrows are added first so that the circles paint over them.
void cycle(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  const double D0 = std::min(b.W, b.H), cx = b.W / 2, cy = b.H / 2;
  // A single item has no neighbour to be spaced from, so it gets a plain centred circle of half
  // the shorter side.
  if (n == 1) {
    const double d = D0 / 2;
    DiagramShape& s = b.box("ellipse", cx - d / 2, cy - d / 2, d, d, colour_of(b.spec.colors, 0));
    b.item_text(s, 0.15, 0.7, top[0], true);
    return;
  }
  const double s = sin_deg(180.0 / double(n)), cap = 0.32 * D0;
  double d = cap;
  // The diameter depends on the ring and the ring on the diameter, so the value is found by
  // repetition. Neighbouring centres are (D0 - d) * s apart, and a circle may take 62% of that.
  // For D0 = 100 and n = 4 the steps give about 29.8, 30.8, 30.4 and 30.5. The factor s * 0.62 is
  // below 1, so each uncapped step reduces the error.
  for (int i = 0; i < 4; ++i) d = std::min((D0 - d) * s * 0.62, cap);
  // R keeps the circles inside the shorter side. L is 60% of the clear space between two
  // neighbouring circles; at 2 points or less the arrows are left out.
  const double R = (D0 - d) / 2, L = (2 * R * s - d) * 0.6;
  if (L > 2) {
    const double t = std::min(0.25 * d, 0.6 * L);
    for (std::size_t k = 0; k < n; ++k) {
      // The arrow sits halfway round from item k to the next and points along the ring, a quarter
      // turn on from its angle. With n = 4 and k = 0, th is -45 and the rotation 45, which is down
      // to the right.
      const double th = double(k) * 360.0 / double(n) - 90 + 180.0 / double(n);
      double rot = std::fmod(th + 90, 360.0);
      if (rot < 0) rot += 360;
      const double px = cx + R * cos_deg(th), py = cy + R * sin_deg(th);
      b.arrow(px - L / 2, py - t / 2, L, t, colour_of(b.spec.colors, k), float(rot));
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double th = double(k) * 360.0 / double(n) - 90;
    const double px = cx + R * cos_deg(th), py = cy + R * sin_deg(th);
    DiagramShape& sh = b.box("ellipse", px - d / 2, py - d / 2, d, d, colour_of(b.spec.colors, k));
    b.item_text(sh, 0.15, 0.7, top[k], true);
  }
}

// Draws a tree with one row per level. Each leaf gets an equal share of the width and a parent
// spans the shares of its children, so subtrees stand side by side. With two leaves under A and B
// itself a leaf, in a width of 300, A gets 200 and B gets 100.
void hierarchy(Builder& b) {
  const auto& items = b.spec.items;
  const std::size_t n = items.size();
  const auto parents = word::smart_art_parents(items);
  std::vector<std::vector<std::size_t>> children(n);
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < n; ++i) {
    if (parents[i]) children[*parents[i]].push_back(i);
    else roots.push_back(i);
  }
  // Parents come before their children, so one backward pass sums leaves.
  std::vector<double> leaves(n, 0);
  for (std::size_t i = n; i-- > 0;) {
    double sum = 0;
    for (std::size_t c : children[i]) sum += leaves[c];
    leaves[i] = children[i].empty() ? 1 : sum;
  }
  double T = 0;
  for (std::size_t r : roots) T += leaves[r];
  // Keeps the divisions by T below defined when there are no items.
  T = std::max(T, 1.0);
  std::uint8_t max_level = 0;
  for (const auto& it : items) max_level = std::max(max_level, it.level);
  const double rh = b.H / (double(max_level) + 1);
  // A box is at most 88% of one leaf's share wide, and at most 1.8 times the 62% of a row that
  // boxes may fill, so a small tree does not get very wide boxes.
  const double bw = std::min(0.88 * b.W / T, 1.8 * 0.62 * rh);
  const double bh = std::min(0.8 * bw, 0.62 * rh);
  const double yo = (rh - bh) / 2;
  std::vector<double> left(n, 0), width(n, 0);
  double cursor = 0;
  for (std::size_t r : roots) {
    left[r] = cursor;
    width[r] = leaves[r] * b.W / T;
    cursor += width[r];
  }
  // This pass must run forwards: a parent's left edge has to be set before it is handed on to its
  // children, which come later in the list.
  for (std::size_t i = 0; i < n; ++i) {
    double at = left[i];
    for (std::size_t c : children[i]) {
      left[c] = at;
      width[c] = leaves[c] * b.W / T;
      at += width[c];
    }
  }
  auto centre = [&](std::size_t i) { return left[i] + width[i] / 2; };
  auto top_of = [&](std::size_t i) { return double(items[i].level) * rh + yo; };
  for (std::size_t p = 0; p < n; ++p) {
    if (children[p].empty()) continue;
    const int colour = colour_of(b.spec.colors, p);
    const double bottom = top_of(p) + bh, child_top = top_of(children[p].front());
    const double mid = (child_top + bottom) / 2;
    // Each family is joined by a stem down from the parent, a bar halfway between the rows and a
    // drop to each child. The connectors are added before the boxes, so the boxes lie on top.
    b.connector(centre(p), bottom, centre(p), mid, colour);
    double lo = centre(children[p].front()), hi = lo;
    for (std::size_t c : children[p]) {
      lo = std::min(lo, centre(c));
      hi = std::max(hi, centre(c));
    }
    // A lone child has its bar's two ends at one point, so no bar is drawn and the stem and the
    // drop make one line.
    if (hi - lo > 0.5) b.connector(lo, mid, hi, mid, colour);
    for (std::size_t c : children[p]) b.connector(centre(c), mid, centre(c), child_top, colour);
  }
  for (std::size_t i = 0; i < n; ++i) {
    DiagramShape& s = b.box("roundRect", centre(i) - bw / 2, top_of(i), bw, bh, colour_of(b.spec.colors, i));
    // Descendants are left out because each has a box of its own.
    b.item_text(s, 0.06, 0.88, i, false);
  }
}

// Stacks n bands of equal height whose width grows evenly down to the base B. The top band is a
// triangle and the others are trapezoids; band k is k * B / n wide at its top and (k + 1) * B / n
// at its bottom, so the sloping sides line up.
void pyramid(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  const double nf = double(n);
  const double B = std::min(b.W, 1.3 * b.H), xo = (b.W - B) / 2, th = b.H / nf;
  for (std::size_t k = 0; k < n; ++k) {
    const int colour = colour_of(b.spec.colors, k);
    if (k == 0) {
      const double w0 = B / nf;
      DiagramShape& s = b.box("triangle", xo + (B - w0) / 2, 0, w0, th, colour);
      // A triangle is narrow at the top, so its text keeps to the middle 56% of the width and
      // starts 40% of the way down.
      s.text_x = float(s.x + 0.22 * w0);
      s.text_y = float(0.4 * th);
      s.text_width = float(0.56 * w0);
      s.text_height = float(0.56 * th);
      s.paragraphs = item_paragraphs(b.spec, top[k], true);
      continue;
    }
    const double bot = double(k + 1) * B / nf, a = double(k) * B / nf;
    const double y = double(k) * th;
    DiagramShape& s = b.box("trapezoid", xo + (B - bot) / 2, y, bot, th, colour);
    // The trapezoid preset takes its slant as a share of the shorter side, in 100000ths. With B =
    // 300, three bands and th = 100, band 1 is 100 wide above and 200 below, so the inset is 50 of
    // 100 and adj is 50000. The floor of 0.01 avoids dividing by zero.
    double adj = std::round(((bot - a) / 2) / std::max(std::min(bot, th), 0.01) * 100000);
    if (std::isnan(adj)) adj = 0;
    s.adjust = std::int64_t(std::clamp(adj, 0.0, 10000000.0));
    // The text is as wide as 80% of the band's mean width, 120 in that case, because the top edge
    // is shorter than the bottom.
    const double tw = 0.8 * (a + bot) / 2;
    s.text_x = float(b.W / 2 - tw / 2);
    s.text_y = float(y + 0.08 * th);
    s.text_width = float(tw);
    s.text_height = float(0.84 * th);
    s.paragraphs = item_paragraphs(b.spec, top[k], true);
  }
}

// Puts item 0 in a centre circle and the spoke items on a ring around it. The connectors run from
// centre to centre and are added first, so that the circles cover their ends.
void radial(Builder& b) {
  const auto& items = b.spec.items;
  const std::vector<std::size_t> spokes = radial_spoke_indices(word::smart_art_parents(items), items.size());
  const std::size_t n = spokes.size();
  const double D0 = std::min(b.W, b.H), cx = b.W / 2, cy = b.H / 2;
  const int base = base_colour(b.spec.colors);
  auto centre_circle = [&](double dc) {
    DiagramShape& s = b.box("ellipse", cx - dc / 2, cy - dc / 2, dc, dc, base);
    b.item_text(s, 0.15, 0.7, 0, false);
  };
  if (n == 0) {
    centre_circle(D0 / 2);
    return;
  }
  // For one spoke the sine of 180 degrees is about zero and would shrink its circle to nothing, so
  // the spacing factor is set to 1.
  const double s = n == 1 ? 1.0 : sin_deg(180.0 / double(n)), cap = 0.24 * D0;
  double d = cap;
  for (int i = 0; i < 4; ++i) d = std::min((D0 - d) * s * 0.85, cap);
  const double R = (D0 - d) / 2;
  // The centre circle stops 3% of D0 short of the spoke circles, and its diameter is held between
  // 5% and 36% of D0. For D0 = 100 and six spokes, d is 24 and R is 38; the space allows 46, so
  // the cap of 36 applies.
  const double dc = std::max(std::min(2 * (R - d / 2 - 0.03 * D0), 0.36 * D0), 0.05 * D0);
  for (std::size_t k = 0; k < n; ++k) {
    const double th = double(k) * 360.0 / double(n) - 90;
    b.connector(cx, cy, cx + R * cos_deg(th), cy + R * sin_deg(th), base);
  }
  centre_circle(dc);
  for (std::size_t k = 0; k < n; ++k) {
    const double th = double(k) * 360.0 / double(n) - 90;
    // The centre has accent 1, so colourful spokes start at accent 2 and come round to accent 1 at
    // the sixth.
    const int colour = b.spec.colors == SmartArtColors::Colorful ? int((k + 1) % 6) + 1 : base;
    DiagramShape& sh =
        b.box("ellipse", cx + R * cos_deg(th) - d / 2, cy + R * sin_deg(th) - d / 2, d, d, colour);
    b.item_text(sh, 0.15, 0.7, spokes[k], true);
  }
}

// Fills a grid of square cells row by row, with the smallest column count whose square holds all
// the items: five items take three columns and two rows. A short last row stays at the left,
// unlike in basic_list.
void matrix(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  std::size_t c = 1;
  while (c * c < n) ++c;
  const std::size_t r = (n + c - 1) / c;
  const double cs = std::min(b.W / double(c), b.H / double(r));
  // Each tile is 96% of its cell, with 2% left free on every side.
  const double x0 = (b.W - double(c) * cs) / 2, y0 = (b.H - double(r) * cs) / 2, side = 0.96 * cs;
  for (std::size_t k = 0; k < n; ++k) {
    DiagramShape& s = b.box("roundRect", x0 + double(k % c) * cs + 0.02 * cs, y0 + double(k / c) * cs + 0.02 * cs,
                            side, side, colour_of(b.spec.colors, k));
    b.item_text(s, 0.1, 0.8, top[k], true);
  }
}

// Overlaps equal circles on a ring. The discs, the outlines and the texts are added in three
// separate passes, so that no disc covers another's outline or text.
void venn(Builder& b, const std::vector<std::size_t>& top) {
  const std::size_t n = top.size();
  if (n == 0) return;
  const double D0 = std::min(b.W, b.H), cx = b.W / 2, cy = b.H / 2;
  const double nf = double(n);
  // R = f * r puts neighbouring centres 1.5 radii apart, so the circles overlap by half a radius.
  // A single circle has f = 0 and sits at the centre.
  const double f = n >= 2 ? std::max(0.75 / sin_deg(180.0 / nf), 0.6) : 0.0;
  // Chosen so that R + r is half of D0. Two circles in D0 = 350 have f = 0.75, r = 350 / 3.5 = 100
  // and R = 75.
  const double r = D0 / (2 * (1 + f)), R = f * r;
  // Two circles stand side by side, starting at the left; otherwise the first is at the top.
  const double th0 = n == 2 ? 180.0 : -90.0;
  auto angle = [&](std::size_t k) { return double(k) * 360.0 / nf + th0; };
  for (std::size_t k = 0; k < n; ++k) {
    const double px = cx + R * cos_deg(angle(k)), py = cy + R * sin_deg(angle(k));
    DiagramShape& s = b.add("ellipse", px - r, py - r, 2 * r, 2 * r);
    s.fill = DiagramFill::of_accent(colour_of(b.spec.colors, k), 40000);
    s.alpha = 60000;
    s.outline_width = 1;
    Builder::text_box(s, 0.06, 0.88);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double px = cx + R * cos_deg(angle(k)), py = cy + R * sin_deg(angle(k));
    DiagramShape& s = b.add("ellipse", px - r, py - r, 2 * r, 2 * r);
    s.outline = DiagramFill::of_accent(colour_of(b.spec.colors, k));
    s.outline_width = 1.5f;
    Builder::text_box(s, 0.06, 0.88);
  }
  for (std::size_t k = 0; k < n; ++k) {
    // The text moves 0.35 radii outwards from its circle's centre, away from where the circles
    // overlap.
    const double reach = n >= 2 ? R + 0.35 * r : 0.0;
    const double px = cx + reach * cos_deg(angle(k)), py = cy + reach * sin_deg(angle(k));
    const double w = 1.1 * r, h = 0.8 * r;
    DiagramShape& s = b.add("rect", px - w / 2, py - h / 2, w, h);
    s.dark_text = true;
    s.paragraphs = item_paragraphs(b.spec, top[k], true);
  }
}

// Counts code points and not bytes, so that accented or non-Latin text is not measured as too
// wide. The loop needs decode_utf8 to give a length of at least one.
std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += docx_detail::decode_utf8(s, i).len) ++n;
  return n;
}

// 80% of the main size, rounded to a half point: 13 gives 10.4 and so 10.5. Both the fitting and
// the writing use it, so the size measured is the size written.
double detail_size(double s) { return std::round(s * 0.8 * 2) / 2; }

// Estimates without font metrics whether the texts fit at main size s: 0.55 of the size per
// character across and 1.2 per line down. Shapes without paragraphs are passed over.
bool fits(std::span<const DiagramShape> shapes, double s) {
  const double ds = detail_size(s);
  for (const DiagramShape& sh : shapes) {
    if (sh.paragraphs.empty()) continue;
    double total = 0;
    for (const DiagramParagraph& p : sh.paragraphs) {
      const double size = p.detail ? ds : s;
      bool ok = true;
      docx_detail::for_each_token(p.text, [&](std::string_view w) {
        // A single word wider than its box rejects the size, so that words need not be broken. Ten
        // characters at 12 points count as 66 points.
        if (double(scalar_count(w)) * size * 0.55 > sh.text_width) ok = false;
        return ok;
      });
      if (!ok) return false;
      const auto lines = wrap_text_lines(p.text, 10000, float(size), sh.text_width);
      // A blank paragraph still takes up one line.
      total += double(std::max<std::size_t>(lines.size(), 1)) * size * 1.2;
    }
    if (total > sh.text_height) return false;
  }
  return true;
}

// Half away from zero, as an integer text.
std::string emu(double points, bool extent) {
  // There are 12700 EMU to a point, so 1.5 points give 19050. Extents must not be negative, while
  // offsets may be. Values that are not finite become 0 and large ones are capped before the cast,
  // which is undefined for a value that int64 cannot hold.
  double v = points * 12700.0;
  if (extent) {
    if (std::isnan(v) || v < 0) v = 0;
    if (std::isinf(v)) v = 0;
    v = std::min(v, 1e9);
  } else {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e9, 1e9);
  }
  return std::to_string(std::int64_t(std::round(v)));
}

void write_off_ext(std::string& out, double x, double y, double w, double h) {
  write_empty_element(out, "a:off", {{"x", emu(x, false)}, {"y", emu(y, false)}});
  write_empty_element(out, "a:ext", {{"cx", emu(w, true)}, {"cy", emu(h, true)}});
}

// The schema fixes this order: line, fill, effect, then font. The font colour follows the same
// dark or light choice as the text runs.
void write_style_refs(std::string& out, bool dark) {
  write_start_tag(out, "dsp:style");
  for (const auto& [name, idx] : {std::pair{"a:lnRef", "2"}, {"a:fillRef", "1"}, {"a:effectRef", "0"}}) {
    write_start_tag(out, name, {{"idx", idx}});
    write_empty_element(out, "a:scrgbClr", {{"r", "0"}, {"g", "0"}, {"b", "0"}});
    write_end_tag(out, name);
  }
  write_start_tag(out, "a:fontRef", {{"idx", "minor"}});
  write_empty_element(out, "a:schemeClr", {{"val", dark ? "tx1" : "lt1"}});
  write_end_tag(out, "a:fontRef");
  write_end_tag(out, "dsp:style");
}

// An empty shape as large as the diagram, underneath the others. A reader
// that sizes the drawing by its shapes (LibreOffice does, and stretches them
// to the frame) then keeps every shape where it stands; no fill, no line,
// no text, so it shows nothing.
void write_frame_shape(std::string& out, double width, double height) {
  write_start_tag(out, "dsp:sp", {{"modelId", std::string(kDiagramFrameModelId)}});
  write_start_tag(out, "dsp:nvSpPr");
  write_empty_element(out, "dsp:cNvPr", {{"id", "0"}, {"name", ""}});
  write_empty_element(out, "dsp:cNvSpPr");
  write_end_tag(out, "dsp:nvSpPr");
  write_start_tag(out, "dsp:spPr");
  write_start_tag(out, "a:xfrm");
  write_off_ext(out, 0, 0, width, height);
  write_end_tag(out, "a:xfrm");
  write_start_tag(out, "a:prstGeom", {{"prst", "rect"}});
  write_empty_element(out, "a:avLst");
  write_end_tag(out, "a:prstGeom");
  write_empty_element(out, "a:noFill");
  write_start_tag(out, "a:ln");
  write_empty_element(out, "a:noFill");
  write_end_tag(out, "a:ln");
  write_end_tag(out, "dsp:spPr");
  write_end_tag(out, "dsp:sp");
}

void write_shape(std::string& out, const DiagramShape& s, std::size_t k, double main_size) {
  // The id comes only from the shape's position in the list, so the same spec and size give the
  // same ids each time. The first shape's id ends in 000000010000.
  write_start_tag(out, "dsp:sp", {{"modelId", diagram_model_id(std::uint64_t(k) + 65536)}});
  write_start_tag(out, "dsp:nvSpPr");
  write_empty_element(out, "dsp:cNvPr", {{"id", "0"}, {"name", ""}});
  write_empty_element(out, "dsp:cNvSpPr");
  write_end_tag(out, "dsp:nvSpPr");
  write_start_tag(out, "dsp:spPr");
  XmlAttrs xfrm;
  if (s.rotation != 0 || std::isnan(s.rotation)) {
    // The rotation is brought into 0 to 360 degrees and written in 60000ths of a degree: -90
    // becomes 270 and then 16200000.
    double r = std::fmod(double(s.rotation), 360.0);
    if (r < 0) r += 360;
    if (std::isnan(r)) r = 0;
    xfrm.emplace_back("rot", std::to_string(std::int64_t(std::round(r * 60000))));
  }
  if (s.flip_h) xfrm.emplace_back("flipH", "1");
  write_start_tag(out, "a:xfrm", xfrm);
  write_off_ext(out, s.x, s.y, s.width, s.height);
  write_end_tag(out, "a:xfrm");
  write_start_tag(out, "a:prstGeom", {{"prst", s.geometry}});
  if (s.adjust) {
    write_start_tag(out, "a:avLst");
    write_empty_element(out, "a:gd", {{"name", "adj"}, {"fmla", "val " + std::to_string(*s.adjust)}});
    write_end_tag(out, "a:avLst");
  } else {
    write_empty_element(out, "a:avLst");
  }
  write_end_tag(out, "a:prstGeom");
  write_diagram_fill(out, s.fill, s.alpha);
  if (s.outline.kind != DiagramFill::Kind::None && s.outline_width > 0) {
    write_start_tag(out, "a:ln", {{"w", emu(s.outline_width, true)}});
    write_diagram_fill(out, s.outline, std::nullopt);
  } else {
    // The line is switched off explicitly. Without this element the style's lnRef, written below
    // with idx 2, would give the shape a line from the theme.
    write_start_tag(out, "a:ln");
    write_empty_element(out, "a:noFill");
  }
  write_end_tag(out, "a:ln");
  write_end_tag(out, "dsp:spPr");
  write_style_refs(out, s.dark_text);
  if (!s.paragraphs.empty()) {
    const std::string colour = s.dark_text ? "tx1" : "lt1";
    write_start_tag(out, "dsp:txBody");
    // The insets are zero because dsp:txXfrm below already gives the reduced text area, and any
    // further margin would upset the fitted font size.
    write_start_tag(out, "a:bodyPr",
                    {{"spcFirstLastPara", "0"}, {"vert", "horz"}, {"wrap", "square"}, {"lIns", "0"}, {"tIns", "0"},
                     {"rIns", "0"}, {"bIns", "0"}, {"numCol", "1"}, {"spcCol", "0"}, {"anchor", "ctr"},
                     {"anchorCtr", "0"}});
    write_empty_element(out, "a:noAutofit");
    write_end_tag(out, "a:bodyPr");
    write_empty_element(out, "a:lstStyle");
    for (const DiagramParagraph& p : s.paragraphs) {
      const double size = p.detail ? detail_size(main_size) : main_size;
      // Font sizes are written in hundredths of a point: 10.5 becomes 1050.
      const std::string sz = std::to_string(std::int64_t(std::round(size * 100)));
      write_start_tag(out, "a:p");
      write_start_tag(out, "a:pPr", {{"lvl", p.detail ? "1" : "0"}, {"algn", p.detail ? "l" : "ctr"}});
      // Automatic bullets are off because item_paragraphs puts the bullet character into the text
      // of detail lines.
      write_empty_element(out, "a:buNone");
      write_end_tag(out, "a:pPr");
      if (!p.text.empty()) {
        write_start_tag(out, "a:r");
        write_start_tag(out, "a:rPr", {{"lang", "en-US"}, {"sz", sz}});
        write_start_tag(out, "a:solidFill");
        write_empty_element(out, "a:schemeClr", {{"val", colour}});
        write_end_tag(out, "a:solidFill");
        write_end_tag(out, "a:rPr");
        // Controls have no place in drawing text: each becomes a space.
        write_text_element(out, "a:t", {}, controls_to_spaces(p.text));
        write_end_tag(out, "a:r");
      } else {
        // A paragraph without a run carries its size here, so that the blank line keeps the height
        // that was allowed for it.
        write_empty_element(out, "a:endParaRPr", {{"lang", "en-US"}, {"sz", sz}});
      }
      write_end_tag(out, "a:p");
    }
    write_end_tag(out, "dsp:txBody");
    write_start_tag(out, "dsp:txXfrm");
    write_off_ext(out, s.text_x, s.text_y, s.text_width, s.text_height);
    write_end_tag(out, "dsp:txXfrm");
  }
  write_end_tag(out, "dsp:sp");
}

}  // namespace

// Writes the low 48 bits of n as the twelve hex digits of the last group, highest digit first;
// higher bits are dropped. Different numbers below 2^48 therefore give different ids.
std::string diagram_model_id(std::uint64_t n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "{5743A57A-0000-4000-8000-";
  for (int shift = 44; shift >= 0; shift -= 4) out.push_back(kHex[(n >> shift) & 0xF]);
  out.push_back('}');
  return out;
}

// The item's own text comes first as a main paragraph. Its descendants follow in list order, all
// as one level of detail however deep they are.
std::vector<DiagramParagraph> item_paragraphs(const SmartArtSpec& spec, std::size_t index, bool with_descendants) {
  std::vector<DiagramParagraph> out;
  if (index >= spec.items.size()) {
    // An index past the end gives one blank paragraph and not an empty list, so a radial diagram
    // without items still gets a centre circle.
    out.push_back({});
    return out;
  }
  out.push_back({spec.items[index].text, false});
  if (with_descendants) {
    const auto [first, end] = word::smart_art_subtree(spec.items, index);
    for (std::size_t i = first; i < end; ++i) out.push_back({"\xE2\x80\xA2 " + spec.items[i].text, true});
  }
  return out;
}

std::vector<DiagramShape> diagram_layout_shapes(const SmartArtSpec& spec, float width, float height) {
  Builder b{spec, double(width), double(height), {}};
  // Six of the layouts draw one shape or group per top-level item; hierarchy and radial work out
  // their own structure from the item levels.
  const auto top = top_level_item_indices(spec.items);
  switch (spec.layout) {
    case SmartArtLayout::BasicList: basic_list(b, top); break;
    case SmartArtLayout::Process: process(b, top); break;
    case SmartArtLayout::Cycle: cycle(b, top); break;
    case SmartArtLayout::Hierarchy: hierarchy(b); break;
    case SmartArtLayout::Pyramid: pyramid(b, top); break;
    case SmartArtLayout::Radial: radial(b); break;
    case SmartArtLayout::Matrix: matrix(b, top); break;
    case SmartArtLayout::Venn: venn(b, top); break;
  }
  // A member of a local object is not moved on return by itself, so without the move the whole
  // vector would be copied.
  return std::move(b.shapes);
}

// Tries 24 points down to 5.5 in half-point steps and takes the first size at which all the shapes
// fit, so the whole diagram shares one main size. If none fits it returns 5, and the text may then
// overflow.
float fit_diagram_font_size(std::span<const DiagramShape> shapes) {
  if (shapes.empty()) return 24;
  for (int half = 48; half >= 11; --half)
    if (fits(shapes, half / 2.0)) return float(half / 2.0);
  return 5;
}

// Alpha is written only for accent fills; a light fill or no fill ignores it. Accent numbers
// outside 1 to 6 are brought to the nearest end.
void write_diagram_fill(std::string& out, const DiagramFill& fill, std::optional<std::int32_t> alpha) {
  switch (fill.kind) {
    case DiagramFill::Kind::None: write_empty_element(out, "a:noFill"); return;
    case DiagramFill::Kind::Light:
      write_start_tag(out, "a:solidFill");
      write_empty_element(out, "a:schemeClr", {{"val", "lt1"}});
      write_end_tag(out, "a:solidFill");
      return;
    case DiagramFill::Kind::Accent: {
      const int accent = std::clamp(fill.accent == 0 ? 1 : fill.accent, 1, 6);
      const XmlAttrs attrs{{"val", "accent" + std::to_string(accent)}};
      write_start_tag(out, "a:solidFill");
      if (!fill.tint && !alpha) {
        write_empty_element(out, "a:schemeClr", attrs);
      } else {
        write_start_tag(out, "a:schemeClr", attrs);
        if (fill.tint) write_empty_element(out, "a:tint", {{"val", std::to_string(*fill.tint)}});
        if (alpha) write_empty_element(out, "a:alpha", {{"val", std::to_string(*alpha)}});
        write_end_tag(out, "a:schemeClr");
      }
      write_end_tag(out, "a:solidFill");
      return;
    }
  }
}

namespace {

std::string drawing_text(const SmartArtSpec& spec, float width, float height, bool with_frame) {
  // A size that is not finite becomes 0. The limit of 20000 points is 254 million EMU, well under
  // the cap in emu.
  auto clamp_size = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 20000.0f) : 0.0f; };
  const float W = clamp_size(width), H = clamp_size(height);
  std::vector<DiagramShape> shapes;
  // With an area under one point either way, or with no items, the result is still a complete
  // drawing, but its shape tree is empty.
  if (W >= 1 && H >= 1 && !spec.items.empty()) shapes = diagram_layout_shapes(spec, W, H);
  const double main_size = fit_diagram_font_size(shapes);

  std::string out(XML_DECLARATION);
  write_start_tag(out, "dsp:drawing",
                  {xmlns_attr("dgm"),
                   xmlns_attr("dsp"),
                   xmlns_attr("a")});
  write_start_tag(out, "dsp:spTree");
  write_start_tag(out, "dsp:nvGrpSpPr");
  write_empty_element(out, "dsp:cNvPr", {{"id", "0"}, {"name", ""}});
  write_empty_element(out, "dsp:cNvGrpSpPr");
  write_end_tag(out, "dsp:nvGrpSpPr");
  write_empty_element(out, "dsp:grpSpPr");
  // The frame has to be written first so that it lies beneath the other shapes; an empty drawing
  // gets none.
  if (with_frame && !shapes.empty()) write_frame_shape(out, W, H);
  for (std::size_t k = 0; k < shapes.size(); ++k) write_shape(out, shapes[k], k, main_size);
  write_end_tag(out, "dsp:spTree");
  write_end_tag(out, "dsp:drawing");
  return out;
}

}  // namespace

std::string write_smartart_drawing(const SmartArtSpec& spec, float width, float height) {
  return drawing_text(spec, width, height, false);
}

std::string write_smartart_drawing_part(const SmartArtSpec& spec, float width, float height) {
  return drawing_text(spec, width, height, true);
}

// Goes through the written XML instead of using the layout directly, so the preview follows what
// is written to the document. It uses the form without the frame shape. XML that does not parse
// gives no items, and the picture lookup is empty because these drawings contain no pictures.
std::vector<word::GraphicItem> smartart_preview_items(const SmartArtSpec& spec, std::span<const word::Rgb> theme_colors,
                                                      float width, float height) {
  const auto root = parse_xml_tree(write_smartart_drawing(spec, width, height));
  if (!root) return {};
  return diagram_items_from_drawing(*root, theme_colors, DiagramPictureLookup(), width, height);
}

}  // namespace tavix
