/*
 * Decodes an OpenType MATH table into lookup maps, finds a face that carries one for equation
 * layout, and measures the ink box of a glyph outline. A family name goes from math_font, which
 * caches by name and database generation, to math_font_in, which tries candidates, and then to
 * face_math_data, which caches parse results by face id. Parsing reads through Reader, so
 * truncated data gives shorter or default results. The ink box code stands apart and keeps no
 * state.
 */
#include "word/fonts/math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "word/fonts/detail/platform.h"

namespace tavix::word::fonts {

namespace {

// Order is preference: math_font_in tries these after the requested family and stops at the first
// that yields a parsed table.
constexpr std::string_view MATH_FAMILIES[] = {
    "Cambria Math",         "STIX Two Math",         "XITS Math",         "Libertinus Math",
    "TeX Gyre Termes Math", "TeX Gyre Pagella Math", "Latin Modern Math", "DejaVu Math TeX Gyre",
    "Asana Math",           "Noto Sans Math"};

// Fills coverage slots that no range assigned. Glyph ids read here are 16-bit, so none can equal
// it.
constexpr std::uint32_t HOLE = 0xFFFFFFFFu;

// Bounds-checked big-endian reads over one table.
struct Reader {
  std::span<const std::uint8_t> t;
  // Subtracts instead of adding at + n, so a huge offset cannot wrap round and pass.
  bool fits(std::size_t at, std::size_t n) const { return at <= t.size() && n <= t.size() - at; }
  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (!fits(at, 2)) return std::nullopt;
    return std::uint16_t((t[at] << 8) | t[at + 1]);
  }
  std::optional<std::int16_t> s16(std::size_t at) const {
    auto v = u16(at);
    return v ? std::optional<std::int16_t>(std::int16_t(*v)) : std::nullopt;
  }
  // An offset counts when it is non-zero and lands inside the table.
  std::optional<std::size_t> offset(std::size_t field, std::size_t base) const {
    // The stored value counts from base, not from the field itself: base 200 with 30 stored gives
    // 230, which a table of 230 bytes refuses.
    auto v = u16(field);
    if (!v || *v == 0 || base + *v >= t.size()) return std::nullopt;
    return base + *v;
  }
};

// Returns glyph ids placed by coverage index, so element i belongs to record i of the caller's
// array. An unknown format gives an empty list, and truncated data keeps what was read before the
// cut.
std::vector<std::uint32_t> coverage(const Reader& r, std::size_t t) {
  std::vector<std::uint32_t> out;
  auto format = r.u16(t);
  if (!format) return out;
  auto count = r.u16(t + 2).value_or(0);
  if (*format == 1) {
    for (std::size_t i = 0; i < count; ++i) {
      auto g = r.u16(t + 4 + 2 * i);
      if (!g) break;
      out.push_back(*g);
    }
  } else if (*format == 2) {
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t at = t + 4 + 6 * i;
      if (!r.fits(at, 6)) break;
      auto start = *r.u16(at), end = *r.u16(at + 2), index = *r.u16(at + 4);
      if (end < start) continue;
      for (std::uint32_t g = start; g <= end; ++g) {
        // A range 40 to 42 with index 5 fills slots 5, 6 and 7; slots 0 to 4 stay HOLE unless
        // another range covers them.
        std::uint32_t ci = index + (g - start);
        // Index plus span could reach 131,070, so this bounds the vector. Only the current range
        // is cut short; later ones are still read.
        if (ci >= 70'000) break;
        if (out.size() <= ci) out.resize(ci + 1, HOLE);
        out[ci] = g;
      }
    }
  }
  return out;
}

void glyph_values(const Reader& r, std::size_t t, std::unordered_map<std::uint32_t, float>& map) {
  auto cov_at = r.offset(t, t);
  if (!cov_at) return;
  auto cov = coverage(r, *cov_at);
  auto count = r.u16(t + 2);
  if (!count || *count == 0) return;
  for (std::size_t i = 0; i < *count && i < cov.size(); ++i) {
    // Records are four bytes apart, but only the signed value in the first two is used; the device
    // offset after it is ignored.
    auto v = r.s16(t + 4 + 4 * i);
    if (!v) continue;
    if (cov[i] != HOLE) map[cov[i]] = float(*v);
  }
}

// Offsets for coverage and constructions both count from v; p is the field holding the coverage
// offset and q the start of an array of n construction offsets. The budget is passed by reference
// so that successive calls draw on one allowance.
void constructions(const Reader& r, std::size_t v, std::size_t p, std::size_t n, std::size_t q,
                   std::unordered_map<std::uint32_t, GlyphConstruction>& map, std::size_t& budget) {
  auto cov_at = r.offset(p, v);
  if (!cov_at) return;
  auto cov = coverage(r, *cov_at);
  for (std::size_t i = 0; i < n && i < cov.size(); ++i) {
    // Many glyphs may share one construction's records: a hostile table
    // of a few bytes would otherwise expand to hundreds of megabytes.
    if (budget == 0) return;
    auto k = r.offset(q + 2 * i, v);
    if (!k) continue;
    GlyphConstruction c;
    if (r.fits(*k + 2, 2)) {
      std::size_t count = std::min<std::size_t>(*r.u16(*k + 2), 256);
      for (std::size_t j = 0; j < count; ++j) {
        std::size_t at = *k + 4 + 4 * j;
        if (!r.fits(at, 4)) break;
        c.variants.push_back({*r.u16(at), float(*r.u16(at + 2))});
      }
    }
    // The first field leads to the assembly, which may be absent while variants exist. Its part
    // count sits at +4, after a four-byte value record, and the ten-byte parts start at +6.
    if (auto a = r.offset(*k, *k); a && r.fits(*a, 6)) {
      std::size_t count = std::min<std::size_t>(*r.u16(*a + 4), 64);
      for (std::size_t j = 0; j < count; ++j) {
        std::size_t at = *a + 6 + 10 * j;
        if (!r.fits(at, 10)) break;
        c.parts.push_back({*r.u16(at), float(*r.u16(at + 2)), float(*r.u16(at + 4)), float(*r.u16(at + 6)),
                           (*r.u16(at + 8) & 1) != 0});
      }
    }
    // Charged after reading, so the last construction may overshoot. With 10 left and 30 records
    // read, min brings the budget to 0 where a plain subtraction would wrap.
    budget -= std::min(budget, c.variants.size() + c.parts.size());
    if (cov[i] != HOLE) map[cov[i]] = std::move(c);
  }
}

}  // namespace

// Fails only when the major version is not 1 or the constants are missing or too short. The glyph
// and variant subtables are optional and leave their maps empty.
std::optional<MathData> parse_math_table(std::span<const std::uint8_t> table) {
  Reader r{table};
  if (r.u16(0) != std::optional<std::uint16_t>(1)) return std::nullopt;
  auto c = r.offset(4, 0);
  if (!c || !r.fits(*c, 8)) return std::nullopt;
  MathData m;
  m.script_percent_scale_down = *r.s16(*c);
  m.script_script_percent_scale_down = *r.s16(*c + 2);
  m.delimited_sub_formula_min_height = *r.u16(*c + 4);
  m.display_operator_min_height = *r.u16(*c + 6);
  // The 51 four-byte records start at +8, so they end at 8 + 204 = 212, where the final percentage
  // is read.
  for (std::size_t i = 0; i < 51; ++i) m.constants[i] = float(r.s16(*c + 8 + 4 * i).value_or(0));
  m.radical_degree_bottom_raise_percent = r.fits(*c + 212, 2) ? float(*r.s16(*c + 212)) : 60.0f;
  if (auto g = r.offset(6, 0)) {
    if (auto t = r.offset(*g, *g)) glyph_values(r, *t, m.italics_corrections);
    if (auto t = r.offset(*g + 2, *g)) glyph_values(r, *t, m.top_accent_attachments);
  }
  if (table.size() >= 10) {
    if (auto v = r.offset(8, 0)) {
      m.min_connector_overlap = r.u16(*v).value_or(0);
      std::size_t vert = r.u16(*v + 6).value_or(0), horiz = r.u16(*v + 8).value_or(0);
      // Vertical constructions spend from this first, so a table that exhausts it there gets no
      // horizontal ones.
      std::size_t budget = MAX_MATH_CONSTRUCTION_RECORDS;
      constructions(r, *v, *v + 2, vert, *v + 10, m.vertical_constructions, budget);
      constructions(r, *v, *v + 4, horiz, *v + 10 + 2 * vert, m.horizontal_constructions, budget);
    }
  }
  return m;
}

// A null result is cached too, so a face without a usable table is not parsed again. Parsing
// happens outside the lock; two threads may both do it, and the later store wins. Entries are
// never dropped, so an id must keep naming the same face.
std::shared_ptr<const MathData> face_math_data(const FontFace& face) {
  static std::mutex* mutex = new std::mutex;
  static auto* cache = new std::unordered_map<std::uint32_t, std::shared_ptr<const MathData>>;
  {
    std::lock_guard lock(*mutex);
    if (auto it = cache->find(face.id); it != cache->end()) return it->second;
  }
  std::shared_ptr<const MathData> value;
  if (auto* font = face.shaping_font_ref()) {
    hb_blob_t* b = hb_face_reference_table(hb_font_get_face(font), make_tag('M', 'A', 'T', 'H'));
    unsigned len = 0;
    const char* d = hb_blob_get_data(b, &len);
    if (len > 0) {
      auto parsed = parse_math_table({reinterpret_cast<const std::uint8_t*>(d), len});
      if (parsed) value = std::make_shared<const MathData>(std::move(*parsed));
    }
    // d points into the blob, so it may be released only after parsing has copied the values out.
    hb_blob_destroy(b);
  }
  std::lock_guard lock(*mutex);
  (*cache)[face.id] = value;
  return value;
}

MathFont math_font_in(FontDb& db, std::string_view family) {
  std::vector<std::string_view> cands{family};
  cands.insert(cands.end(), std::begin(MATH_FAMILIES), std::end(MATH_FAMILIES));
  for (auto c : cands) {
    if (!db.has_family(c)) continue;
    auto f = db.face_for_style(c, "Regular");
    // The database may answer with a face of another family, which must not pass for this
    // candidate.
    if (!equal_ignoring_ascii_case(f->family, c)) continue;
    auto m = face_math_data(*f);
    if (!m) continue;
    return {&FontDb::pin_face(f), m};
  }
  // Without a math face the caller still gets an ordinary regular one, with math null, so math
  // must be tested before use.
  return {resolve_font_in(db, family, false, false).face, nullptr};
}

MathFont math_font(std::string_view family) {
  struct Cache {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::unordered_map<std::string, MathFont> map;
  };
  static Cache* cache = new Cache;
  auto db = font_database();
  const auto g = db->generation();
  {
    std::lock_guard lock(cache->mutex);
    if (cache->generation != g) {
      cache->map.clear();
      cache->generation = g;
    } else if (!cache->map.empty()) {
      if (auto it = cache->map.find(std::string(family)); it != cache->map.end()) return it->second;
    }
  }
  MathFont result = math_font_in(*db, family);
  if (family.size() <= 256) {
    std::lock_guard lock(cache->mutex);
    // The lock was released during the search, and another thread may have moved the cache to a
    // new generation. A result from the old one is returned but not stored.
    if (cache->generation == g) {
      if (cache->map.size() > 1023) cache->map.clear();
      cache->map[std::string(family)] = result;
    }
  }
  return result;
}

std::optional<std::array<float, 4>> glyph_ink_bounds(FontDb& db, const FontFace& face, std::uint32_t glyph) {
  auto path = db.glyph_path(face, glyph);
  if (path->empty()) return std::nullopt;
  // The box starts inside out so the first point sets all four sides. If no point is added, the
  // infinities remain and the finite check at the end returns nullopt.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  // Extremes of a curve: the end points, plus the interior roots of the
  // derivative of each coordinate.
  auto quad_extrema = [&](double p0, double p1, double p2, auto&& at) {
    // For 0, 10, 0 this gives d = -20 and t = 0.5, where the curve peaks at 5, not at the control
    // value 10. When d is 0 the coordinate is linear and its end points suffice.
    double d = p0 - 2 * p1 + p2;
    if (d != 0) {
      double t = (p0 - p1) / d;
      if (t > 0 && t < 1) at(t);
    }
  };
  auto cubic_extrema = [&](double p0, double p1, double p2, double p3, auto&& at) {
    // Coefficients of the derivative divided by 3. For 0, 10, 10, 0 they are 0, -20 and 10, so the
    // linear branch finds t = 0.5, and the peak is 7.5.
    double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    if (std::abs(a) < 1e-12) {
      if (b != 0) {
        double t = -c / b;
        if (t > 0 && t < 1) at(t);
      }
      return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    for (double s : {-1.0, 1.0}) {
      double t = (-b + s * std::sqrt(disc)) / (2 * a);
      if (t > 0 && t < 1) at(t);
    }
  };
  double cx = 0, cy = 0;
  for (const auto& e : *path) {
    const auto& v = e.v;
    switch (e.kind) {
      case PathElement::MoveTo:
      case PathElement::LineTo:
        add(v[0], v[1]);
        cx = v[0], cy = v[1];
        break;
      case PathElement::QuadTo: {
        add(v[2], v[3]);
        auto point = [&](double t) {
          double u = 1 - t;
          add(u * u * cx + 2 * u * t * v[0] + t * t * v[2], u * u * cy + 2 * u * t * v[1] + t * t * v[3]);
        };
        quad_extrema(cx, v[0], v[2], point);
        quad_extrema(cy, v[1], v[3], point);
        // point captures cx and cy by reference, so they may advance only after both extrema
        // searches.
        cx = v[2], cy = v[3];
        break;
      }
      case PathElement::CurveTo: {
        add(v[4], v[5]);
        auto point = [&](double t) {
          double u = 1 - t;
          add(u * u * u * cx + 3 * u * u * t * v[0] + 3 * u * t * t * v[2] + t * t * t * v[4],
              u * u * u * cy + 3 * u * u * t * v[1] + 3 * u * t * t * v[3] + t * t * t * v[5]);
        };
        cubic_extrema(cx, v[0], v[2], v[4], point);
        cubic_extrema(cy, v[1], v[3], v[5], point);
        cx = v[4], cy = v[5];
        break;
      }
      case PathElement::ClosePath:
        break;
    }
  }
  // Path y runs downward, so negating swaps the limits: y from -700 to 10 becomes -10 to 700.
  std::array<float, 4> out{float(x0), float(-y1), float(x1), float(-y0)};
  for (float f : out)
    if (!std::isfinite(f)) return std::nullopt;
  return out;
}

}  // namespace tavix::word::fonts
