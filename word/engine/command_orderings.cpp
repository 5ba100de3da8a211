#include "word/engine/command_orderings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavix::word {

namespace {

std::string lower_case(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

int sign(int v) { return (v > 0) - (v < 0); }

int compare_bytes(std::string_view a, std::string_view b) { return sign(a.compare(b)); }

// The total order of 64-bit floats: -NaN, -inf, negatives, -0, +0,
// positives, +inf, +NaN.
int compare_total(double a, double b) {
  auto key = [](double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  };
  const std::int64_t x = key(a), y = key(b);
  return (x > y) - (x < y);
}

template <class T>
int compare_lists(const std::vector<T>& a, const std::vector<T>& b) {
  const auto r = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// A decimal number read completely: optional sign, digits with an optional
// fraction, optional exponent; finite.
std::optional<double> decimal_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp_at = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == exp_at) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars takes no leading "+".
  const std::size_t start = s[0] == '+' ? 1 : 0;
  double v = 0;
  const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    return std::nullopt;  // beyond the finite range
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

template <class Less>
std::vector<std::size_t> stable_order(std::size_t n, Less less) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool ascii_case_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool autocorrect_entry_less(std::string_view a, std::string_view b) {
  const int lower = compare_bytes(lower_case(a), lower_case(b));
  if (lower != 0) return lower < 0;
  return a < b;
}

void sort_autocorrect_entries(std::vector<AutoCorrectEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AutoCorrectEntry& a, const AutoCorrectEntry& b) { return autocorrect_entry_less(a.first, b.first); });
}

int compare_table_sort_keys(const TableSortKey& a, const TableSortKey& b) {
  const auto* na = std::get_if<double>(&a);
  const auto* nb = std::get_if<double>(&b);
  if (na && nb) return compare_total(*na, *nb);
  if (na) return -1;
  if (nb) return 1;
  const auto& ta = std::get<TableSortText>(a);
  const auto& tb = std::get<TableSortText>(b);
  if (const int c = compare_lists(ta.primary, tb.primary)) return c;
  if (const int c = compare_lists(ta.secondary, tb.secondary)) return c;
  return compare_bytes(ta.text, tb.text);
}

std::vector<std::size_t> table_sort_order(std::span<const TableSortKey> keys, bool descending) {
  return stable_order(keys.size(), [&](std::size_t x, std::size_t y) {
    const int c = compare_table_sort_keys(keys[x], keys[y]);
    return descending ? c > 0 : c < 0;
  });
}

int compare_recipient_values(std::string_view a, std::string_view b) {
  const std::string_view ta = trim_white_space(a), tb = trim_white_space(b);
  const auto na = decimal_number(ta), nb = decimal_number(tb);
  if (na && nb) return compare_total(*na, *nb);
  if (na) return -1;
  if (nb) return 1;
  return compare_bytes(lower_case(ta), lower_case(tb));
}

std::vector<std::size_t> recipient_sort_order(std::span<const std::vector<std::string>> rows,
                                              std::span<const RecipientSortRule> rules) {
  const auto value = [&](std::size_t row, std::size_t column) -> std::string_view {
    return column < rows[row].size() ? std::string_view(rows[row][column]) : std::string_view();
  };
  return stable_order(rows.size(), [&](std::size_t x, std::size_t y) {
    for (const RecipientSortRule& rule : rules) {
      const int c = compare_recipient_values(value(x, rule.column), value(y, rule.column));
      if (c != 0) return rule.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

bool permission_names_match(std::span<const std::string> names, std::string_view user) {
  const std::string_view trimmed = trim_white_space(user);
  for (const std::string& name : names) {
    if (ascii_case_equal(name, "everyone") || ascii_case_equal(name, trimmed)) return true;
  }
  return false;
}

void sort_accessibility_issues(std::vector<JsonValue>& issues) {
  if (issues.size() < 2) return;
  const auto rank = [](const JsonValue& issue) {
    if (!issue.is_object()) return 2;
    const auto kind = issue.find("kind");
    if (kind == issue.end() || !kind->is_string()) return 2;
    const auto& s = kind->get_ref<const std::string&>();
    return s == "error" ? 0 : s == "warning" ? 1 : 2;
  };
  std::stable_sort(issues.begin(), issues.end(),
                   [&](const JsonValue& a, const JsonValue& b) { return rank(a) < rank(b); });
}

}  // namespace tavix::word
