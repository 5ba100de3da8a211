// EQ field instructions with the overstrike switch ("eq \o\ac(○,A)"): the
// form in which documents store enclosed characters (one or two characters
// drawn inside a circle, square, triangle or diamond). Only the overstrike
// form is understood; every other EQ instruction is not recognised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

enum class EqAlign : std::uint8_t { left, center, right };

struct EqOverstrike {
  std::vector<std::string> args;  // unescaped, at most 16
  EqAlign align = EqAlign::center;
  friend bool operator==(const EqOverstrike&, const EqOverstrike&) = default;
};

enum class EncloseStyle : std::uint8_t { shrink, enlarge };
enum class EncloseShape : std::uint8_t { circle, square, triangle, diamond };

struct EnclosedChars {
  std::string text;
  EncloseStyle style = EncloseStyle::shrink;
  EncloseShape shape = EncloseShape::circle;
  friend bool operator==(const EnclosedChars&, const EnclosedChars&) = default;
};

inline constexpr std::size_t kEqMaxArgs = 16;

std::optional<EqOverstrike> parse_eq_overstrike(std::string_view instr);
std::optional<EnclosedChars> parse_eq_field_code(std::string_view instr);
std::optional<EncloseShape> enclose_shape_from_char(std::string_view text);
std::optional<EncloseShape> enclose_shape_from_name(std::string_view name);
std::optional<EncloseStyle> enclose_style_from_name(std::string_view name);
// The character that draws a shape: ○ □ △ ◇.
char32_t enclose_shape_char(EncloseShape shape);
// One character, or two that are not wide; no control character or object mark.
bool can_enclose_text(std::string_view text);
// "eq \o\ac(○,A)", without and with the style suffix " \* enlarge".
std::string eq_enclose_code(const EnclosedChars& e);
std::string eq_enclose_field_code(const EnclosedChars& e);

}  // namespace tavix::word
