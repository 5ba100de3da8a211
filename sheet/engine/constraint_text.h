// A solver constraint written as text ("B5 <= 10"), as the solver command
// reads it and as the what-if window shows and sends it.
#pragma once

#include <optional>
#include <string_view>

namespace tavix {

// The two sides of a constraint text and the relation between them, each
// side without the blanks around it. The text is cut at the first of "<=",
// ">=", "=<", "=>", "≤", "≥" and "==" it holds, else at a lone "="; none
// for a text without a relation ("B2 int").
struct ConstraintTextSides {
  std::string_view lhs, relation, rhs;
};
std::optional<ConstraintTextSides> constraint_text_sides(std::string_view text);

}  // namespace tavix
