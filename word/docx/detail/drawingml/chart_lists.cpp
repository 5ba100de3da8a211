/*
 * Turns number texts and point counts of charts into lists whose positions matter, so a gap stays
 * as an absent entry. Two readers share one number parser: the strict one gives up at the first
 * bad text, the lenient one makes it a gap. Series caches go through the lenient one, so an
 * unreadable point costs only itself. Counts are parsed separately as integers, where failure
 * becomes 0 and so cannot raise a maximum.
 */
#include "word/docx/detail/drawingml/chart_lists.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/docx/detail/drawingml/chart_xml.h"

namespace tavix {

namespace {

// A finite number in plain decimal syntax, no spaces around it.
std::optional<double> finite_number(std::string_view text) { return parse_chart_number(text); }

// "val" as an unsigned decimal with an optional "+"; 0 for anything else.
std::uint64_t point_count_value(const XmlElement& element) {
  const XmlElement* count = element.find("c:ptCount");
  const auto val = count ? count->attr("val") : std::nullopt;
  if (!val) return 0;
  std::string_view t = *val;
  // std::from_chars rejects a leading plus, so one is removed first: "+12" gives 12, "++12" gives
  // 0.
  if (t.starts_with('+')) t.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // Parsing must reach the end of the text: "12x" stops at the x and gives 0, as does a value too
  // large for 64 bits.
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return 0;
  return n;
}

}  // namespace

std::optional<OptionalValues> parse_cached_values(std::span<const std::string> texts) {
  OptionalValues out;
  out.reserve(texts.size());
  for (const std::string& t : texts) {
    if (t.empty()) {
      out.emplace_back();
      continue;
    }
    const auto v = finite_number(t);
    // Values already read are discarded too: "1", "", "x" yields no list here, but 1, absent,
    // absent from parse_optional_values.
    if (!v) return std::nullopt;
    out.emplace_back(*v);
  }
  return out;
}

OptionalValues parse_optional_values(std::span<const std::string> texts) {
  OptionalValues out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(t.empty() ? std::nullopt : finite_number(t));
  return out;
}

OptionalValues category_numbers(std::size_t n) {
  OptionalValues out;
  out.reserve(n);
  for (std::size_t k = 1; k <= n; ++k) out.emplace_back(double(k));
  return out;
}

// Positions count from 0, and a present but empty string is not missing.
std::vector<std::size_t> missing_point_indices(std::span<const std::optional<std::string>> points) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!points[i]) out.push_back(i);
  return out;
}

// Null elements are skipped; with none left the result is `start`. Counts 5 and "x" with `start` 3
// give 5.
std::uint64_t max_point_count(std::span<const XmlElement* const> elements, std::uint64_t start) {
  std::uint64_t best = start;
  for (const XmlElement* e : elements)
    if (e) best = std::max(best, point_count_value(*e));
  return best;
}

std::vector<std::pair<std::string, OptionalValues>> read_series_caches(std::span<const XmlElement* const> series,
                                                                      bool y_values) {
  std::vector<std::pair<std::string, OptionalValues>> out;
  // A null series still adds an entry, with empty name and values, so entry i belongs to series i.
  for (const XmlElement* s : series) {
    std::string name;
    if (const XmlElement* tx = s ? s->child("c:tx") : nullptr)
      if (const XmlElement* v = tx->child("c:v")) name = v->text();
    OptionalValues values;
    if (const XmlElement* val = s ? s->child(y_values ? "c:yVal" : "c:val") : nullptr)
      values = parse_optional_values(read_point_texts(*val));
    out.emplace_back(std::move(name), std::move(values));
  }
  return out;
}

}  // namespace tavix
