/*
 * Compares conditional-format thresholds, finds a rule's style and builds the evenly spaced
 * percent thresholds of a new icon set.
 */
#include "sheet/model/cond_format.h"

#include <cmath>
#include <type_traits>

namespace tavix {

bool operator==(const CfValueKind& a, const CfValueKind& b) noexcept {
  if (a.type != b.type) return false;
  switch (a.type) {
    // A leftover number or formula does not make two Min or two Max thresholds differ.
    case CfValueType::Min:
    case CfValueType::Max: return true;
    case CfValueType::Number:
    case CfValueType::Percent:
    case CfValueType::Percentile: return a.number == b.number;
    case CfValueType::Formula: return a.formula == b.formula;
  }
  return false;
}

const Style* rule_style(const CfRule& r) noexcept {
  return std::visit(
      [](const auto& rule) -> const Style* {
        // Tests for the member itself, so a new rule struct with a style needs no change here.
        if constexpr (requires { rule.style; }) {
          return &rule.style;
        } else {
          return nullptr;
        }
      },
      r);
}

uint32_t icon_set_size(std::string_view set_name) noexcept {
  if (set_name.empty()) return 3;
  const char c = set_name.front();
  if (c == '4') return 4;
  if (c >= '5' && c <= '9') return 5;
  return 3;
}

std::vector<CfValueKind> default_icon_thresholds(std::string_view set_name) {
  const uint32_t n = icon_set_size(set_name);
  std::vector<CfValueKind> out;
  out.reserve(n);
  // 100.0 keeps the division in floating point: with n = 3 and i = 2, 66.67 rounds to 67, not 66.
  for (uint32_t i = 0; i < n; ++i) {
    // std::round takes halves away from zero.
    out.push_back(CfValueKind::percent(std::round(i * 100.0 / n)));
  }
  return out;
}

}  // namespace tavix
