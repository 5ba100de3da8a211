// Pivot items: the identity, label, shown value and sort keys of the item a
// source value makes, date groups, and the item order. The pivot style
// scheme lives here too, being as small a rule over a name.
#include <bit>
#include <charconv>
#include <cstring>

#include "sheet/core/input.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The array rule: an array stands for its first element, an empty one for
// the empty value.
Value single(const Value& v) { return v.is_array() ? v.scalar_copy() : v; }

// A uint64_t has at most 20 digits, so the buffer always suffices. to_chars writes no terminator,
// hence the append by range.
void append_u64(uint64_t n, std::string& out) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void append_shortest(double d, std::string& out) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

// The group number of a date serial under a grouping: the year, the
// quarter, the month, or month x 100 + day; none when the grouping is off
// or the number is no valid serial.
std::optional<double> date_group_number(bool date_1904, double serial, PivotDateGroup group) {
  if (group == PivotDateGroup::None) return std::nullopt;
  // Written as a negated >= so that NaN is rejected along with negative serials. The upper bound
  // is exclusive and depends on the date system.
  if (!(serial >= 0) || serial >= (date_1904 ? 2957004.0 : 2958466.0)) return std::nullopt;
  const auto dt = serial_to_datetime(date_1904, serial);
  if (!dt) return std::nullopt;
  const int month = std::clamp(dt->month, 1, 12);
  switch (group) {
    case PivotDateGroup::Years: return double(dt->year);
    // Integer division groups the months in threes: May gives (5 - 1) / 3 + 1 = 2.
    case PivotDateGroup::Quarters: return double((month - 1) / 3 + 1);
    case PivotDateGroup::Months: return double(month);
    case PivotDateGroup::Days: return double(month * 100 + dt->day);
    case PivotDateGroup::None: break;
  }
  return std::nullopt;
}

// The label of a group number.
std::string date_group_label(double number, PivotDateGroup group) {
  const int g = int(number);
  switch (group) {
    case PivotDateGroup::Years: return std::to_string(g);
    case PivotDateGroup::Quarters: return "Qtr" + std::to_string(g);
    case PivotDateGroup::Months: return std::string(kMonths[std::clamp(g, 1, 12) - 1]);
    // Undoes the month x 100 + day packing: 314 splits into day 14 and month 3, giving "14-Mar".
    case PivotDateGroup::Days: return std::to_string(g % 100) + "-" + std::string(kMonths[std::clamp(g / 100, 1, 12) - 1]);
    case PivotDateGroup::None: break;
  }
  return {};
}

}  // namespace

// Writes the item's identity into out, replacing what it held, so a caller can reuse one buffer.
// The first letter keeps kinds apart: the text "TRUE" becomes "ttrue", the boolean "lTRUE". Keys
// compare only under the same grouping, since "g3" can be the third quarter or March.
void pivot_item_key(bool date_1904, const Value& raw, PivotDateGroup group, std::string& out) {
  out.clear();
  const Value v = single(raw);
  switch (v.kind()) {
    case ValueKind::Empty: out = "b"; return;
    case ValueKind::Number: {
      // A number that cannot be grouped falls through to the plain number key, so it stays an item
      // of its own.
      if (const auto g = date_group_number(date_1904, v.as_number(), group)) {
        out = "g";
        append_shortest(*g, out);
        return;
      }
      out = "n";
      // The key takes the exact bits of the double, so two numbers that a format shows alike
      // remain separate items.
      append_u64(std::bit_cast<uint64_t>(v.as_number()), out);
      return;
    }
    // Folding makes texts that differ only in case one item.
    case ValueKind::Text: out = "t"; append_fold_lower(out, v.as_text()); return;
    case ValueKind::Bool: out = v.as_bool() ? "lTRUE" : "lFALSE"; return;
    case ValueKind::Error: out = "e"; out.append(error_literal(v.as_error())); return;
    case ValueKind::Array: out = "b"; return;  // a nested array: treated as blank
  }
}

// Builds the full item for one value. Its switch must class values as pivot_item_key does, or the
// key and the label would describe different items. kind_rank sets the order of kinds: numbers and
// date groups, text, booleans, errors, then blanks.
PivotItem make_pivot_item(bool date_1904, const Value& raw, PivotDateGroup group, std::string_view number_format,
                          uint64_t first_seen) {
  PivotItem item;
  item.first_seen = first_seen;
  pivot_item_key(date_1904, raw, group, item.key);
  const Value v = single(raw);
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Array:
      item.label = "(blank)";
      item.value = Value::text_from_str(item.label);
      item.kind_rank = 4;
      break;
    case ValueKind::Number:
      if (const auto g = date_group_number(date_1904, v.as_number(), group)) {
        item.label = date_group_label(*g, group);
        // A grouped date shows its label as text, while sort_number keeps the group number, so
        // months sort by calendar and not by spelling: Apr is 4 and Jan is 1.
        item.value = Value::text_from_str(item.label);
        item.sort_number = *g;
      } else {
        item.label = format_value(v, *parsed_number_format(number_format), date_1904).text;
        item.value = v;
        item.sort_number = v.as_number();
        item.is_number = true;
      }
      item.kind_rank = 0;
      break;
    case ValueKind::Text:
      // The label keeps the spelling of the value passed in, although the key ignores case.
      item.label = std::string(v.as_text());
      item.value = v;
      item.kind_rank = 1;
      break;
    case ValueKind::Bool:
      item.label = v.as_bool() ? "TRUE" : "FALSE";
      item.value = v;
      item.sort_number = v.as_bool() ? 1 : 0;
      item.kind_rank = 2;
      break;
    case ValueKind::Error:
      item.label = std::string(error_literal(v.as_error()));
      item.value = v;
      item.kind_rank = 3;
      break;
  }
  append_fold_lower(item.sort_label, item.label);
  return item;
}

std::string pivot_item_label(bool date_1904, const Value& value, PivotDateGroup group, std::string_view number_format) {
  // The label does not depend on first_seen, so 0 will do. Going through make_pivot_item keeps
  // this label equal to the item's own.
  return make_pivot_item(date_1904, value, group, number_format, 0).label;
}

// With PivotSort::None only first_seen counts. Otherwise the order goes by kind, then number, then
// folded label. Texts are given no sort_number, so their label decides.
std::weak_ordering compare_pivot_items(const PivotItem& a, const PivotItem& b, PivotSort sort) noexcept {
  if (sort == PivotSort::None) return a.first_seen <=> b.first_seen;
  auto asc = [&]() -> std::weak_ordering {
    if (a.kind_rank != b.kind_rank) return a.kind_rank <=> b.kind_rank;
    // A plain <=> on doubles yields a partial ordering, which does not convert to the weak
    // ordering returned here. strong_order gives a total order, even for NaN.
    const std::strong_ordering n = std::strong_order(a.sort_number, b.sort_number);
    if (n != 0) return n;
    return a.sort_label <=> b.sort_label;
  };
  const std::weak_ordering r = asc();
  // Comparing 0 with the result swaps less and greater. This reverses the kinds too, so blanks
  // come last ascending and first descending.
  return sort == PivotSort::Desc ? 0 <=> r : r;
}

// --- style scheme

PivotStyleScheme pivot_style_scheme(std::string_view name) noexcept {
  enum class Family { Light, Medium, Dark, None } family = Family::None;
  // The prefix is optional: "PivotStyleLight16" and "Light16" give the same scheme.
  if (name.size() > 9 && name.starts_with("PivotStyle")) name.remove_prefix(10);
  std::string_view rest;
  if (name.size() < 5) {
    if (name == "Dark") family = Family::Dark;
  } else if (name.starts_with("Light")) {
    family = Family::Light, rest = name.substr(5);
  } else if (name.starts_with("Medium")) {
    family = Family::Medium, rest = name.substr(6);
  } else if (name.starts_with("Dark")) {
    family = Family::Dark, rest = name.substr(4);
  }
  std::optional<uint32_t> n;
  if (family != Family::None) {
    std::string_view digits = rest;
    // from_chars accepts no leading plus, so one is dropped first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    uint32_t value = 0;
    if (!digits.empty()) {
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // The number counts only if all the remaining characters were read and the value fits; "9x"
      // or an overflow leaves n empty.
      if (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) n = value;
    }
  }
  // Numbers repeat in cycles of seven. Medium9 gives k = 8 % 7 = 1 and theme index 4; Medium7
  // gives k = 6 and index 9; Medium8 gives k = 0 and index 1. A missing number counts as k = 1,
  // and an unknown family takes index 4 whatever k is.
  const uint32_t k = !n ? 1 : *n == 0 ? 0 : (*n - 1) % 7;
  const uint8_t t = family == Family::None ? 4 : k == 0 ? 1 : uint8_t(k + 3);
  PivotStyleScheme s;
  switch (family) {
    case Family::Medium:
      s.header_fill = Color::from_theme(t, 0);
      s.header_font = Color::from_theme(0, 0);
      s.rule = Color::from_theme(t, 0);
      s.filter_fill = Color::from_theme(t, 800);
      break;
    case Family::Dark:
      s.header_fill = Color::from_theme(1, 0);
      s.header_font = Color::from_theme(0, 0);
      s.rule = Color::from_theme(t, 0);
      s.filter_fill = Color::from_theme(t, 600);
      break;
    case Family::Light:
    // An unrecognised name gets the light layout. header_font is not set here and keeps its
    // default.
    case Family::None:
      s.header_fill = Color::from_theme(t, 800);
      s.rule = Color::from_theme(t, 400);
      s.filter_fill = Color::from_theme(t, 800);
      break;
  }
  return s;
}

}  // namespace tavix
