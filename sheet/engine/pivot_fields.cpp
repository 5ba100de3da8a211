#include "sheet/engine/detail/pivot_fields.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <unordered_set>

namespace tavix {

namespace {

// An item's key: a kind letter, then the value. Blank is one key, so all
// blanks form the single "(blank)" item.
std::string item_key(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty: return "b";
    case ValueKind::Text: {
      std::string key = "t";
      icu::UnicodeString::fromUTF8(icu::StringPiece(v.as_text().data(), int32_t(v.as_text().size())))
          .toLower(icu::Locale::getRoot())
          .toUTF8String(key);
      return key;
    }
    case ValueKind::Number: {
      // -0 and 0 are one item.
      const double d = v.as_number() == 0 ? 0.0 : v.as_number();
      std::string key = "n";
      key.append(reinterpret_cast<const char*>(&d), sizeof d);
      return key;
    }
    case ValueKind::Bool: return v.as_bool() ? "l1" : "l0";
    case ValueKind::Error: return "e" + std::to_string(int(v.as_error()));
    case ValueKind::Array: return "a" + v.display_text();
  }
  return "?";
}

}  // namespace

bool pivot_row_candidate(bool numeric, std::size_t row_limit, PivotItemCounter count_items) {
  if (numeric) return false;
  const std::size_t n = count_items(kPivotRowItemCap);
  if (n == 0 || n > kPivotRowMaxItems) return false;
  if (row_limit < kPivotRowRepeatFrom) return true;
  return n < row_limit;
}

std::size_t count_pivot_items(std::span<const Value> values, std::size_t limit) {
  std::unordered_set<std::string> seen;
  for (const Value& v : values) {
    if (seen.size() >= limit) break;
    seen.insert(item_key(v));
  }
  return seen.size();
}

}  // namespace tavix
