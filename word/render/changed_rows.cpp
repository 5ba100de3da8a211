// The rows of a page picture that an edit can change: the two display
// lists compared from both ends, and the vertical reach of the items in
// between, old and new.
#include "word/fonts/fontdb.h"
#include "word/render/render.h"

#include <algorithm>
#include <cmath>
#include <concepts>

namespace tavix::word::render {

namespace {

// Finds the pixel rows that can differ between two display lists. changed_rows skips the equal
// items at both ends, gathers the vertical extent of what is left in both lists into one Reach,
// and maps it through the page transform to a clamped span of rows. An empty span means that no
// row changes, while nullopt means that the change could not be bounded. Comparison and reach both
// recurse through groups, so each is a pair of functions, one for a list and one for an item, that
// call each other.
bool same_list(const DisplayList& a, const DisplayList& b);

// A wrong "different" only widens the span, but a wrong "equal" would leave stale rows, so types
// without an equality operator count as different.
bool same_item(const DisplayItem& a, const DisplayItem& b) {
  if (a.v.index() != b.v.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.v);
        if constexpr (std::same_as<T, layout::TaggedGroup>)
          return x.text == y.text && x.flag == y.flag && same_list(x.items, y.items);
        else if constexpr (std::same_as<T, layout::ClipGroup>)
          return x.rect == y.rect && same_list(x.items, y.items);
        else if constexpr (std::equality_comparable<T>)
          return x == y;
        else
          return false;  // told apart only by painting them
      },
      a.v);
}

bool same_list(const DisplayList& a, const DisplayList& b) {
  // The size test must come first: std::equal reads as many items from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_item);
}

// Page-space top and bottom an item's pixels stay within.
struct Reach {
  // The limits start inverted, so the first add sets both, and top above bottom still means that
  // nothing was added.
  double top = INFINITY, bottom = -INFINITY;
  // Once false this stays false, and the limits no longer mean anything.
  bool known = true;
  // Takes the two ends in either order.
  void add(double y0, double y1) {
    if (!std::isfinite(y0) || !std::isfinite(y1)) {
      known = false;
      return;
    }
    top = std::min({top, y0, y1});
    bottom = std::max({bottom, y0, y1});
  }
};

void reach_of(const DisplayItem& item, Reach& r);

void reach_of_list(const DisplayList& items, Reach& r) {
  for (const DisplayItem& item : items) {
    if (!r.known) return;
    reach_of(item, r);
  }
}

void reach_of(const DisplayItem& item, Reach& r) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::same_as<T, layout::GlyphRun>) {
          // A run without font or glyphs adds nothing, so a change in such runs alone gives an
          // empty span.
          if (!v.font || v.glyphs.empty()) return;
          // Ink is allowed half as far again as the face's own ascent and
          // descent (at least an em up and half an em down), and emboldening.
          const double em = std::max(v.font->units_per_em, 1.0);
          const double size = std::abs(double(v.size));
          // For size 12, em 1000 and ascent 800 the ratio 0.8 is raised to 1, giving 18 + 1.2 + 1
          // = 20.2 above the baseline.
          const double up = 1.5 * size * std::max(v.font->ascent / em, 1.0) + 0.1 * size + 1;
          const double down = 1.5 * size * std::max(v.font->descent / em, 0.5) + 0.1 * size + 1;
          for (const layout::PlacedGlyph& g : v.glyphs) r.add(double(g.y) - up, double(g.y) + down);
        } else if constexpr (std::same_as<T, layout::FillRect>) {
          r.add(double(v.y) - 1, double(v.y) + double(v.h) + 1);
          // The second add covers a negative height. With y 10 and h -4 the first gives 7 to 9 and
          // this one 5 to 11.
          r.add(double(v.y) + double(v.h) - 1, double(v.y) + 1);
        } else if constexpr (std::same_as<T, layout::display::Line>) {
          const double pad = 3 * std::abs(double(v.width)) + 2;
          r.add(double(v.y0) - pad, double(v.y0) + pad);
          r.add(double(v.y1) - pad, double(v.y1) + pad);
        } else if constexpr (std::same_as<T, layout::display::Image>) {
          r.add(double(v.rect.y) - 1, double(v.rect.y) + double(v.rect.height) + 1);
          r.add(double(v.rect.y) + double(v.rect.height) - 1, double(v.rect.y) + 1);
        } else if constexpr (std::same_as<T, layout::Polyline>) {
          const double pad = 2 * std::abs(double(v.width)) + 1;
          for (const auto& [x, y] : v.points) r.add(double(y) - pad, double(y) + pad);
        } else if constexpr (std::same_as<T, layout::PathItem>) {
          // A cubic stays within its control points.
          const double pad = 2 * std::abs(double(v.stroke_width)) + 2;
          for (const layout::StoredPathElement& e : v.elements) {
            // Verb 2 has three points to cover, verbs 0 and 1 have one, and the others add none.
            const int points = e.verb == 0 || e.verb == 1 ? 1 : e.verb == 2 ? 3 : 0;
            for (int i = 0; i < points; ++i) r.add(double(e.pts[i].second) - pad, double(e.pts[i].second) + pad);
          }
        } else if constexpr (std::same_as<T, layout::MarkGlyph> || std::same_as<T, layout::MarkLabel>) {
          const double size = std::abs(double(v.size));
          r.add(double(v.y) - 2 * size - 1, double(v.y) + size + 1);
        } else if constexpr (std::same_as<T, layout::TaggedGroup>) {
          reach_of_list(v.items, r);
        } else if constexpr (std::same_as<T, layout::ClipGroup>) {
          // Its items are painted inside its rectangle only.
          r.add(double(v.rect.y) - 1, double(v.rect.y) + double(v.rect.height) + 1);
          // The rectangle alone bounds the group, so an item of unknown reach inside it does no
          // harm here.
          r.add(double(v.rect.y) + double(v.rect.height) - 1, double(v.rect.y) + 1);
        } else {
          r.known = false;
        }
      },
      item.v);
}

}  // namespace

std::optional<RowSpan> changed_rows(const DisplayList& was, const DisplayList& now, const Transform& t,
                                    std::uint32_t height) {
  std::size_t prefix = 0;
  while (prefix < was.size() && prefix < now.size() && same_item(was[prefix], now[prefix])) ++prefix;
  std::size_t suffix = 0;
  // Counting the prefix in keeps the two runs from overlapping. For A A against A A A the prefix
  // is 2, the suffix stays 0, and only the third new item is measured.
  while (suffix + prefix < was.size() && suffix + prefix < now.size() &&
         same_item(was[was.size() - 1 - suffix], now[now.size() - 1 - suffix]))
    ++suffix;
  Reach r;
  // Old items count because their pixels must be cleared, new ones because theirs must be drawn.
  for (std::size_t i = prefix; i + suffix < was.size() && r.known; ++i) reach_of(was[i], r);
  for (std::size_t i = prefix; i + suffix < now.size() && r.known; ++i) reach_of(now[i], r);
  // With b or c set, rows and columns mix and the vertical reach is not enough. This comes before
  // the empty test, so even equal lists give nullopt under such a transform.
  if (!r.known || t.b != 0 || t.c != 0 || !(t.d != 0) || !std::isfinite(t.d) || !std::isfinite(t.f)) return std::nullopt;
  if (r.top > r.bottom) return RowSpan{};  // nothing that paints differs
  double y0 = t.d * r.top + t.f, y1 = t.d * r.bottom + t.f;
  // A negative d turns the page over and swaps the ends.
  if (y0 > y1) std::swap(y0, y1);
  // Two more rows each way for anti-aliasing.
  const double first = std::clamp(std::floor(y0) - 2, 0.0, double(height));
  // The end is exclusive. Mapped limits 20.6 and 40.2 give rows 18 up to 43 on a page tall enough.
  const double end = std::clamp(std::ceil(y1) + 2, 0.0, double(height));
  if (!(first < end)) return RowSpan{};
  return RowSpan{std::uint32_t(first), std::uint32_t(end)};
}

}  // namespace tavix::word::render
