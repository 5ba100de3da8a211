// The icon path language: tokens, commands, flattening into polylines
// (12 points a quadratic, 16 a cubic, 7.5 degree steps for arcs and
// circles, 15 for rounded corners), the parsed catalogue built once, and
// icon rendering.
#include "word/render/detail/canvas.h"
#include "common/text/utf8.h"
#include "word/render/icons.h"
#include "word/geom/length.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <variant>

namespace tavix::word::render {

namespace {

// A comma counts as plain white space, so "3,4", "3 4" and "3,,4" all read as the same two
// numbers.
bool separator(char32_t c) {
  return c == ',' || (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

using Token = std::variant<char, float>;

// Splits the text into letters and numbers, stopping at the first bad number. Letters need no
// space around them: "M3.5 12" gives M, 3.5 and 12.
std::expected<std::vector<Token>, std::string> tokenise(std::string_view s) {
  std::vector<Token> out;
  std::size_t at = 0;
  while (at < s.size()) {
    // A byte that starts no character stands for itself.
    const utf8::Decoded d = utf8::decode(s, at);
    const std::size_t n = d.length;
    const char32_t c = d.code;
    if (separator(c)) {
      at += n;
      continue;
    }
    // Any ASCII letter becomes a token, and run rejects the unknown ones. Numbers therefore can't
    // have an exponent: "1e5" splits into 1, e and 5.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out.emplace_back(char(c));
      at += n;
      continue;
    }
    // The first character is taken unseen, as it may be a sign; after it only digits and dots
    // belong to the number. "4-5" thus reads as 4 and -5.
    const std::size_t start = at;
    at += n;
    while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '.')) ++at;
    const std::string_view text = s.substr(start, at - start);
    std::string_view digits = text;
    // from_chars accepts a minus but no plus. A lone "+" leaves nothing and is refused below.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    float v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The number must use up its whole text: "1.2.3" is taken as one piece, but from_chars stops
    // after 1.2.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
      return std::unexpected("bad number " + std::string(text));
    out.emplace_back(v);
  }
  return out;
}

// Turns one path's text into polylines. `current` is the line being drawn; finished ones go to
// `out`, which the paths of an icon share.
struct Parser {
  std::vector<IconSubpath>& out;
  bool fill;
  std::vector<std::pair<float, float>> current;

  void complete(bool closed) {
    // A lone point draws nothing and is dropped. Filled outlines count as closed even without a Z.
    if (current.size() >= 2) out.push_back(IconSubpath{std::move(current), closed || fill, fill});
    current.clear();
  }

  // Returns an error message, or nullopt on success. After an error `out` may hold part of the
  // icon, which parse_svg_path discards.
  std::optional<std::string> run(std::string_view text) {
    auto tokens = tokenise(text);
    if (!tokens) return tokens.error();
    const auto& t = *tokens;
    char previous = 0;
    std::size_t i = 0;
    while (i < t.size()) {
      char command;
      if (const char* c = std::get_if<char>(&t[i])) {
        command = *c;
        ++i;
      } else if (previous == 'C' || previous == 'L' || previous == 'Q') {
        // Numbers without a letter repeat the last command. After M they continue as L, so "M1 2 3
        // 4" is a line from (1, 2) to (3, 4).
        command = previous;
      } else if (previous == 'M') {
        command = 'L';
      } else {
        return "number without a command";
      }
      int count;
      switch (command) {
        case 'M': case 'L': count = 2; break;
        case 'Q': count = 4; break;
        case 'C': count = 6; break;
        case 'A': case 'R': count = 5; break;
        case 'O': count = 3; break;
        case 'Z': count = 0; break;
        default: return "unknown command " + std::string(1, command);
      }
      // Six places suit the longest command, C.
      float v[6] = {};
      for (int k = 0; k < count; ++k, ++i) {
        if (i >= t.size() || !std::holds_alternative<float>(t[i]))
          return std::string(1, command) + " needs " + std::to_string(count) + " numbers";
        v[k] = std::get<float>(t[i]);
      }
      // Z, R and O leave no current point, so a line after them needs a new M. A is exempt because
      // it brings its own start.
      if ((command == 'L' || command == 'Q' || command == 'C') && current.empty())
        return std::string(1, command) + " without a current point";
      switch (command) {
        case 'M':
          complete(false);
          current.push_back({v[0], v[1]});
          break;
        case 'L': current.push_back({v[0], v[1]}); break;
        case 'Q': {
          // The start is copied, since push_back may move the vector's storage.
          const auto [x0, y0] = current.back();
          for (int k = 1; k <= 12; ++k) {
            const float s = float(k) / 12, u = 1 - s;
            current.push_back({u * u * x0 + 2 * u * s * v[0] + s * s * v[2], u * u * y0 + 2 * u * s * v[1] + s * s * v[3]});
          }
          break;
        }
        case 'C': {
          const auto [x0, y0] = current.back();
          for (int k = 1; k <= 16; ++k) {
            // At k = 16, s is exactly 1 and the curve ends on its given end point.
            const float s = float(k) * 0.0625f, u = 1 - s;
            const float a = u * u * u, b = 3 * u * u * s, c = 3 * u * s * s, d = s * s * s;
            current.push_back({a * x0 + b * v[0] + c * v[2] + d * v[4], a * y0 + b * v[1] + c * v[3] + d * v[5]});
          }
          break;
        }
        case 'A': {
          const float r = v[2], a0 = v[3], sweep = v[4] - v[3];
          // The negated tests also refuse NaN, and the limit of 720 degrees caps an arc at 96
          // steps.
          if (!(r > 0) || !(std::fabs(sweep) <= 720)) return "bad arc";
          // A sweep of 270 degrees takes 36 steps, hence 37 points.
          const int n = std::max(2, int(std::ceil(std::fabs(sweep) / 7.5f)));
          // Starting at k = 0 adds the arc's first point, so a line already in progress is joined
          // to it by a straight segment.
          for (int k = 0; k <= n; ++k) {
            const float angle = (a0 + float(k) * sweep / float(n)) * kDegToRad;
            current.push_back({v[0] + r * std::cos(angle), v[1] + r * std::sin(angle)});
          }
          break;
        }
        case 'R': {
          const float x = v[0], y = v[1], w = v[2], h = v[3];
          if (!(w > 0) || !(h > 0)) return "bad rectangle";
          complete(false);
          // The radius is held to half the shorter side: 5 on a 4 by 10 rectangle becomes 2.
          const float r = std::clamp(v[4], 0.0f, std::min(w, h) / 2);
          // Corner centres and start angles, clockwise from the top right; seven points 15 degrees
          // apart span each quarter turn.
          const float corners[4][3] = {{x + w - r, y + r, -90}, {x + w - r, y + h - r, 0}, {x + r, y + h - r, 90},
                                       {x + r, y + r, 180}};
          std::vector<std::pair<float, float>> pts;
          for (const auto& c : corners)
            for (int k = 0; k < 7; ++k) {
              const float angle = (c[2] + float(k) * 15) * kDegToRad;
              const std::pair<float, float> p{c[0] + r * std::cos(angle), c[1] + r * std::sin(angle)};
              // With radius 0 the seven points of a corner coincide and are kept once, leaving
              // four in total.
              if (pts.empty() || pts.back() != p) pts.push_back(p);
            }
          out.push_back(IconSubpath{std::move(pts), true, fill});
          break;
        }
        case 'O': {
          if (!(v[2] > 0)) return "bad circle";
          complete(false);
          std::vector<std::pair<float, float>> pts;
          // 48 steps of 7.5 degrees make 360; the first point isn't repeated, as the closed flag
          // joins the ends.
          for (int j = 0; j < 48; ++j) {
            const float angle = float(j) * 7.5f * kDegToRad;
            pts.push_back({v[0] + v[2] * std::cos(angle), v[1] + v[2] * std::sin(angle)});
          }
          out.push_back(IconSubpath{std::move(pts), true, fill});
          break;
        }
        case 'Z': complete(true); break;
      }
      previous = command;
    }
    // Stores a last line that no Z or M has ended.
    complete(false);
    return std::nullopt;
  }
};

}  // namespace

// A new Parser for each path means no current point carries over. The icon's id is put before an
// error.
std::expected<std::vector<IconSubpath>, std::string> parse_svg_path(const IconDef& icon) {
  std::vector<IconSubpath> out;
  for (const IconPathDef& path : icon.paths) {
    Parser p{out, path.kind == 1, {}};
    if (auto error = p.run(path.data)) return std::unexpected(std::string(icon.id) + ": " + *error);
  }
  return out;
}

const std::vector<std::vector<IconSubpath>>& parsed_icon_paths() {
  static const std::vector<std::vector<IconSubpath>> parsed = [] {
    std::vector<std::vector<IconSubpath>> all;
    for (const IconDef& icon : icon_library()) {
      auto r = parse_svg_path(icon);
      if (!r) std::fprintf(stderr, "[pennavelo_render::icon_lib] icon library: %s\n", r.error().c_str());
      // A failed icon still gets an empty entry, or the later ones would shift against
      // icon_library.
      all.push_back(r ? std::move(*r) : std::vector<IconSubpath>{});
    }
    return all;
  }();
  return parsed;
}

// Draws in one opaque colour on a transparent square. Red is the lowest byte of `colour`: 0x0000FF
// is pure red, and the top byte is ignored.
PagePixmap render_icon(const IconDef& icon, std::uint32_t size, std::uint32_t colour) {
  size = std::clamp<std::uint32_t>(size, 8, 4096);
  PagePixmap out;
  out.width = out.height = size;
  out.data.assign(std::size_t(size) * size * 4, 0);
  const auto& parsed = parsed_icon_paths();
  const auto& table = icon_library();
  const std::vector<IconSubpath>* paths = nullptr;
  // Outlines are found by id, not taken from `icon.paths`; an id outside the table gives a blank
  // image.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].id == icon.id) paths = &parsed[i];
  {
    Canvas cv(reinterpret_cast<std::uint32_t*>(out.data.data()), size, size, 0);
    // Maps the 24-unit grid to pixels: size 48 gives a scale of 2.
    cv.set_transform(Transform::scale(size / 24.0, size / 24.0));
    cv.set_solid((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 1);
    cv.set_stroke({2, Join::Round, Cap::Round, {}});
    if (paths)
      for (const IconSubpath& sp : *paths) {
        layout::GeoPath p;
        p.reserve(sp.points.size() + 1);
        for (std::size_t k = 0; k < sp.points.size(); ++k)
          p.push_back({k ? fonts::PathElement::LineTo : fonts::PathElement::MoveTo,
                       {double(sp.points[k].first), double(sp.points[k].second)}});
        if (sp.closed) p.push_back({fonts::PathElement::ClosePath, {}});
        if (sp.fill) cv.fill_path(p);
        else cv.stroke_path(p);
      }
    // Drawing must be finished before the bytes are swapped below.
    cv.finish();
  }
  // cairo's native ARGB words (B, G, R, A bytes) become R, G, B, A.
  for (std::size_t i = 0; i + 4 <= out.data.size(); i += 4) std::swap(out.data[i], out.data[i + 2]);
  return out;
}

}  // namespace tavix::word::render
