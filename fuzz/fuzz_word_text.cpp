// The text readers of the word-processing model: legacy form-field markup,
// numbers in document text, sort keys, text boundaries, symbol fonts, link
// rules, SmartArt names and texts, code pages and locale texts; and, when
// the first byte's bit 6 is set, wrap polygons, hulls and freeforms made of
// the bytes as numbers. Otherwise the first byte picks a language tag and a
// symbol font; the rest is the text.
// Properties: no crash or hang, results inside their stated limits, and the
// boundary operations consistent with each other.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "common/text/utf8.h"
#include "word/doc/code_pages.h"
#include "word/doc/form_field.h"
#include "word/doc/freeform.h"
#include "word/doc/links.h"
#include "word/doc/numbers_in_text.h"
#include "word/doc/smart_art.h"
#include "word/doc/sort_keys.h"
#include "word/doc/symbol_fonts.h"
#include "word/doc/text_boundaries.h"
#include "word/doc/text_filters.h"
#include "word/doc/wrap.h"
#include "word/geom/paper.h"

using namespace tavix;
using namespace tavix::word;

namespace {

// Text that does not parse as a form field returns at once. For the rest, the parsed values are
// checked first, then the markup is rewritten from the original text and parsed again to see that
// writer and reader agree.
void form_field(std::string_view text) {
  const auto f = parse_legacy_form_field(text);
  if (!f) return;
  if (const auto* dd = std::get_if<LegacyFormField::DropDown>(&f->v)) {
    fuzz::check(dd->entries.size() <= FORM_FIELD_MAX_ENTRIES, "too many drop-down entries", text);
    // Zero passes even with no entries, where 0 < 0 would fail. With three entries, 0 to 2 pass.
    fuzz::check(dd->selected == 0 || dd->selected < dd->entries.size(), "selection outside the entries", text);
  }
  if (const auto* box = std::get_if<LegacyFormField::CheckBox>(&f->v); box && box->size) {
    fuzz::check(std::isfinite(*box->size) && *box->size > 0 && *box->size <= 1584, "check box size out of range",
                text);
  }
  // Filling in: what is written is what the reader then finds.
  if (const auto* box = std::get_if<LegacyFormField::CheckBox>(&f->v)) {
    // The writer gets the original markup, not the parsed field. The result must still parse as a
    // check box, with the opposite state: one read as unchecked has to come back checked.
    const std::string toggled = form_data_with_checked(text, !box->checked);
    const auto back = parse_legacy_form_field(toggled);
    const auto* now = back ? std::get_if<LegacyFormField::CheckBox>(&back->v) : nullptr;
    fuzz::check(now && now->checked == !box->checked,
                "a toggled check box reads back otherwise", text, toggled);
  }
  if (const auto* dd = std::get_if<LegacyFormField::DropDown>(&f->v); dd && !dd->entries.empty()) {
    // The last entry is the highest valid index. The test for an empty list above matters, since
    // size() - 1 would wrap around on zero.
    const std::size_t index = dd->entries.size() - 1;
    const std::string chosen = form_data_with_result(text, index);
    const auto back = parse_legacy_form_field(chosen);
    const auto* now = back ? std::get_if<LegacyFormField::DropDown>(&back->v) : nullptr;
    // If the rewritten markup yields fewer entries than before, the index may have no entry there,
    // and any selection is accepted: index 2 against two entries passes.
    fuzz::check(now && (now->selected == index || index >= now->entries.size()),
                "a chosen drop-down entry reads back otherwise", text, chosen);
  }
}

void numbers(std::string_view text, std::optional<std::string_view> tag) {
  const auto n = parse_localized_number(text, tag);
  if (n) {
    fuzz::check(!std::isnan(*n), "a number read as NaN", text);
    // A written number reads back as itself (to two decimals).
    if (std::isfinite(*n) && std::fabs(*n) < 1e15) {
      // Infinite values and magnitudes from 1e15 up skip this round trip. Writing and reading use
      // the same tag, so both follow the same language's conventions.
      const std::string written = format_localized_number(*n, tag);
      const auto back = parse_localized_number(written, tag);
      fuzz::check(back.has_value(), "a written number does not read back", text, written);
      // 0.005 is half a unit of the second decimal: 1.239 written as 1.24 is off by 0.001. The
      // relative part allows for double precision at large values, adding 0.1 at 1e14.
      fuzz::check(std::fabs(*back - *n) <= 0.005 + std::fabs(*n) * 1e-15, "a written number reads back changed",
                  text, written);
    }
  }
  const std::string_view stripped = strip_number_affixes(text);
  // The result must be a view into the text itself, so both ends are compared as pointers. An
  // empty result has to point into the text too; a default-constructed view would fail.
  fuzz::check(stripped.data() >= text.data() && stripped.data() + stripped.size() <= text.data() + text.size(),
              "affixes stripped outside the text", text);
}

void sort_key(std::string_view text, std::optional<std::string_view> tag) {
  const SortKey key = collation_sort_key(text, tag);
  fuzz::check(key.primaries.size() == key.secondaries.size(), "one secondary per primary", text);
  fuzz::check(utf8::is_well_formed(key.text), "key text not UTF-8", text);
  (void)index_heading_letter(text, tag);
}

void boundaries(std::string_view text) {
  // Listed offsets lie strictly below text.size(), so the end of the text is never in the list,
  // although the next boundary checked further down may equal it.
  const auto list = cluster_boundaries(text);
  for (std::size_t i = 0; i < list.size(); ++i) {
    fuzz::check(list[i] < text.size() && (i == 0 || list[i] > list[i - 1]), "cluster list not ascending", text);
  }
  // Spot checks at a few offsets keep the run linear in the text.
  for (std::size_t off : {std::size_t{0}, text.size() / 3, text.size() / 2, text.size()}) {
    // The offsets are plain byte positions, so they can fall inside a character or cluster: ten
    // bytes give 0, 3, 5 and 10. For empty text all four are 0.
    const std::size_t next = next_cluster_boundary(text, off);
    const std::size_t prev = prev_cluster_boundary(text, off);
    fuzz::check(next <= text.size() && is_cluster_boundary(text, next), "next boundary not a boundary", text);
    fuzz::check(prev <= off && is_cluster_boundary(text, prev), "previous boundary not a boundary", text);
    fuzz::check(off >= text.size() || next > off || next == text.size(), "next boundary did not move", text);
    fuzz::check(prev_delete_boundary(text, off) <= off, "backspace moved forwards", text);
    const auto [start, end] = word_range_at(text, off);
    fuzz::check(start <= end && end <= text.size(), "word range out of order", text);
    fuzz::check(prev_word_start(text, off) <= std::max(off, std::size_t{0}), "word start moved forwards", text);
    fuzz::check(next_word_start(text, off) <= text.size(), "next word past the end", text);
  }
  // Short texts: the list agrees with the single test at every offset.
  if (text.size() <= 64) {
    // k is the next list entry not yet met. With a list of {0, 3}, offset 0 moves k to 1, offsets
    // 1 and 2 must test false, and 3 must test true. One pass is enough because the list ascends.
    std::size_t k = 0;
    for (std::size_t off = 0; off < text.size(); ++off) {
      const bool listed = k < list.size() && list[k] == off;
      if (listed) ++k;
      fuzz::check(is_cluster_boundary(text, off) == listed, "cluster list and test disagree", text);
    }
  }
  // Breaks lie strictly inside the text, so empty text must give none.
  for (std::size_t b : myanmar_syllable_breaks(text)) fuzz::check(b > 0 && b < text.size(), "break offset", text);
  (void)starts_rtl(text);
  (void)contains_rtl(text);
}

void filters(std::string_view text, std::string_view font) {
  // The input is raw bytes, so well-formed output is demanded only when the input was well-formed.
  const bool valid = utf8::is_well_formed(text);
  const std::string symbols = symbol_font_text(font, text);
  if (valid) fuzz::check(utf8::is_well_formed(symbols), "symbol text not UTF-8", text);
  const std::string cleaned = clean_smart_art_text(text);
  fuzz::check(utf8::count(cleaned) <= 255, "SmartArt text too long", text);
  (void)is_allowed_link_target(text);
  (void)is_followable_link(text);
  (void)parse_smart_art_layout(text);
  (void)parse_smart_art_colors(text);
  const std::string_view trimmed = trim_blanks_and_currency(text);
  fuzz::check(trimmed.size() <= text.size(), "trim grew the text", text);
  (void)keep_alphanumerics(text);
  (void)replace_control_chars(text, 64);
  (void)parse_locale(text);
  (void)parse_paper_size(text);
}

// The rest of the input as numbers: integer points for the hull and the
// simplification, float points for wrap polygons and freeforms.
void geometry(std::string_view bytes) {
  std::vector<WrapPoint> ints;
  std::vector<Point> floats;
  // Each point takes eight bytes, and a tail of up to seven is dropped. Writing i + 8 on the left
  // avoids the unsigned wrap that size() - 8 would have on short input.
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::int32_t x = 0, y = 0;
    float fx = 0, fy = 0;
    // memcpy is used because the bytes may not be aligned. The same four bytes serve as integer
    // and float, so the floats can be NaN or infinite.
    std::memcpy(&x, bytes.data() + i, 4);
    std::memcpy(&y, bytes.data() + i + 4, 4);
    std::memcpy(&fx, bytes.data() + i, 4);
    std::memcpy(&fy, bytes.data() + i + 4, 4);
    ints.push_back({x, y});
    floats.push_back({fx, fy});
  }
  const std::vector<WrapPoint> hull = convex_hull(ints);
  for (const WrapPoint& p : hull) {
    fuzz::check(std::find(ints.begin(), ints.end(), p) != ints.end(), "hull vertex not an input point");
  }
  // The cast keeps the remainder in 0 to 7. A negative char could give a negative remainder, which
  // would become a huge size_t.
  const std::size_t limit = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]) % 8;
  const std::vector<WrapPoint> simple = simplify_polygon(ints, limit);
  // A limit below 3 still permits three vertices, and returning the input at its full size is
  // accepted too.
  fuzz::check(simple.size() <= std::max<std::size_t>(limit, 3) || simple.size() == ints.size(), "too many vertices");
  if (const auto poly = WrapPolygon::from_unit_points(floats, false)) {
    fuzz::check(poly->points.size() >= 3 && poly->points.size() <= 1024, "wrap polygon size");
    for (const WrapPoint& p : poly->points) {
      fuzz::check(std::abs(p.x) <= 86400 && std::abs(p.y) <= 86400, "wrap polygon point out of range");
    }
  }
  Freeform f;
  f.paths.push_back({floats, true});
  f.w = floats.empty() ? 0 : floats[0].x;
  f.h = floats.empty() ? 0 : floats[0].y;
  // Points, width and height are raw input until here, so they may be zero, negative or not
  // finite. The finiteness check below holds only after this call.
  f.normalize();
  (void)ink_distance_in_box(f, 1, 2, 300, 200, 5, 5);
  for (const FreePath& path : f.paths) {
    for (const Point& p : path.pts) fuzz::check(std::isfinite(p.x) && std::isfinite(p.y), "freeform point not finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kTags[] = {"de", "en", "fr", "cs", "sv-SE", "hu", "de-CH", "es-419"};
  static constexpr std::string_view kFonts[] = {"Symbol", "Wingdings", "Wingdings 2", "Webdings"};
  const std::uint8_t pick = data[0];
  // Bits 0 to 2 pick the tag unless bit 3 is set, and bits 4 and 5 pick the font: 0x12 gives "fr"
  // and "Wingdings". The masks match the table sizes, eight and four, so they must change
  // together.
  const std::optional<std::string_view> tag =
      (pick & 8) ? std::nullopt : std::optional<std::string_view>(kTags[pick & 7]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (pick & 0x40) {
    geometry(text);
    return 0;
  }

  form_field(text);
  numbers(text, tag);
  sort_key(text, tag);
  boundaries(text);
  filters(text, kFonts[(pick >> 4) & 3]);
  for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const char32_t c = decode_codepage_byte_dos(static_cast<std::uint16_t>(pick * 7 + 437), byte);
    // Surrogates are not characters on their own and have no valid UTF-8 form.
    fuzz::check(!(c >= 0xD800 && c <= 0xDFFF), "a code page gave a surrogate");
  }
  return 0;
}
