/*
 * Turns the auto-filter element and the password attributes of sheet XML into model values.
 * read_auto_filter needs a readable range, then reads each filterColumn into at most one criterion
 * keyed by its colId; a column that gives none is left out and the rest of the filter is kept.
 * read_password_hash builds its attribute names from a prefix, so one reader serves elements that
 * spell them differently. The two parts share no state.
 */
#include "sheet/xlsx/detail/filter_password_reader.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

#include <algorithm>
#include <cmath>

namespace tavix {

using sheet_elements::flag_false;
using sheet_elements::flag_true;

namespace {

// The kinds are tried in a fixed order and the first child found decides, even when it gives no
// criterion: a column with an unsupported dynamicFilter returns none without looking at a
// colorFilter beside it.
std::optional<FilterCriterion> read_filter_column(XlsxReadContext& context, const SheetXmlElement& column) {
  if (const SheetXmlElement* filters = column.child("filters")) {
    return filter::Values{sheet_elements::child_attr_values(*filters, "filter", "val"), flag_true(*filters, "blank")};
  }
  if (const SheetXmlElement* custom = column.child("customFilters")) {
    filter::Custom out;
    out.and_ = flag_true(*custom, "and");
    // The first customFilter goes to `a` and the second to `b`, where the loop stops, so further
    // ones are ignored. With only one, `b` keeps its default; with none, the column has no
    // criterion.
    int taken = 0;
    for (const SheetXmlElement& c : custom->children) {
      if (c.name != "customFilter") continue;
      if (taken == 0) {
        out.a = read_custom_filter_condition(c);
      } else {
        out.b = read_custom_filter_condition(c);
        break;
      }
      ++taken;
    }
    if (taken == 0) return std::nullopt;
    return out;
  }
  if (const SheetXmlElement* top = column.child("top10")) {
    // Clamped before the cast because converting a double outside the range of uint32_t is
    // undefined. A missing val gives 10, -5 gives 0 and 12.7 is cut to 12.
    const double val = std::clamp(top->attr_f64("val").value_or(10.0), 0.0, 1'000'000'000.0);
    return filter::Top10{flag_false(*top, "top"), flag_true(*top, "percent"), static_cast<uint32_t>(val)};
  }
  if (const SheetXmlElement* dynamic = column.child("dynamicFilter")) {
    const auto type = dynamic->attr_text("type");
    if (type == "aboveAverage") return filter::AboveAverage{true};
    if (type == "belowAverage") return filter::AboveAverage{false};
    push_notice(context.notices, std::string_view("date filters in AutoFilters are not supported"));
    return std::nullopt;
  }
  if (const SheetXmlElement* color = column.child("colorFilter")) {
    const auto dxf = color->attr_u32("dxfId");
    // dxfId is an index taken from the file, so it must be checked against the table before use.
    if (!dxf || *dxf >= context.differential_formats.size()) return std::nullopt;
    const Style& style = context.differential_formats[*dxf];
    if (flag_false(*color, "cellColor")) return filter::FontColor{style.font.color};
    return filter::FillColor{style.fill.fg};
  }
  if (const SheetXmlElement* icon = column.child("iconFilter")) {
    const auto set = icon->attr_text("iconSet");
    if (!set) return std::nullopt;
    return filter::Icon{std::string(*set), icon->attr_u32("iconId")};
  }
  return std::nullopt;
}

// A 16-bit hexadecimal number: one optional "+", any number of leading
// zeros, at most FFFF.
std::optional<uint16_t> read_legacy_hash(std::string_view text) {
  text = trim_unicode(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = uint32_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = uint32_t(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = uint32_t(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Testing after each digit keeps the value at or below FFFF before the next multiplication, so
    // a text of any length cannot overflow. "+00ff" gives 255; "10000" reaches 65536 at its fifth
    // digit and is refused.
    value = value * 16 + digit;
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<AutoFilter> read_auto_filter(XlsxReadContext& context, const SheetXmlElement& element) {
  const auto range = sheet_elements::ref_range(element);
  if (!range) return std::nullopt;
  AutoFilter out;
  out.range = *range;
  for (const SheetXmlElement& column : element.children) {
    if (column.name != "filterColumn") continue;
    const auto id = column.attr_u32("colId");
    if (!id) continue;
    // When a colId comes twice the later criterion replaces the earlier one, but a later column
    // that yields none leaves the earlier in place.
    if (auto criterion = read_filter_column(context, column)) out.criteria.insert_or_assign(*id, std::move(*criterion));
  }
  return out;
}

filter::Comparison read_custom_filter_condition(const SheetXmlElement& element) {
  const auto op = element.attr_text("operator");
  // Also the result for a missing or unknown operator. A missing val becomes an empty text.
  std::string comparison = "=";
  if (op == "lessThan") {
    comparison = "<";
  } else if (op == "notEqual") {
    comparison = "<>";
  } else if (op == "greaterThan") {
    comparison = ">";
  } else if (op == "lessThanOrEqual") {
    comparison = "<=";
  } else if (op == "greaterThanOrEqual") {
    comparison = ">=";
  }
  return {std::move(comparison), std::string(element.attr_text("val").value_or(""))};
}

// Joins the two in camel case: "workbook" and "hashValue" give "workbookHashValue". Without a
// prefix the name stays as it is, and only an ASCII lower-case first letter is raised.
std::string prefixed_attribute_name(std::string_view prefix, std::string_view name) {
  if (prefix.empty()) return std::string(name);
  std::string out(prefix);
  if (!name.empty()) {
    const char first = name.front();
    out += (first >= 'a' && first <= 'z') ? char(first - 'a' + 'A') : first;
    out += name.substr(1);
  }
  return out;
}

std::optional<PasswordHash> read_password_hash(const SheetXmlElement& element, std::string_view prefix) {
  auto attr = [&](std::string_view name) { return element.attr_text(prefixed_attribute_name(prefix, name)); };
  const auto algorithm = attr("algorithmName");
  const auto hash = attr("hashValue");
  // Either attribute is enough to choose this form, and a `password` attribute beside it is then
  // ignored. Missing parts become empty texts and a missing spin count 0, so an incomplete record
  // still counts as a password being set.
  if (algorithm || hash) {
    IteratedPasswordHash record;
    record.algorithm = std::string(algorithm.value_or(""));
    record.hash = std::string(hash.value_or(""));
    record.salt = std::string(attr("saltValue").value_or(""));
    record.spin_count = element.attr_u32(prefixed_attribute_name(prefix, "spinCount")).value_or(0);
    return PasswordHash::iterated(std::move(record));
  }
  const auto legacy = attr("password");
  if (!legacy) return std::nullopt;
  if (auto value = read_legacy_hash(*legacy)) return PasswordHash::legacy(*value);
  // Unreadable: a record that no password can match, never "no password".
  return PasswordHash::iterated(IteratedPasswordHash{});
}

}  // namespace tavix
