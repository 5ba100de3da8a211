/*
 * Turns lengths into the decimal attribute texts written for the sides of an element, the
 * four-sided functions applying one conversion to each side on its own.
 */
#include "word/docx/detail/xml/side_measurements.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

std::string pt_to_emu_text(float points) { return pt_to_emu_string(points); }

std::string pt_to_twips_text(float points) {
  // The product is rounded in single precision: half-way cases depend on it.
  const float product = std::clamp(points, -kXmlMaxPoints, kXmlMaxPoints) * 20.0f;
  // The clamp has already bounded infinities, so this catches NaN. An ordinary 36 pt becomes 720,
  // and 20000 pt is first cut to 14400 and gives 288000.
  if (!std::isfinite(product)) return "0";
  return docx_detail::decimal(docx_detail::round_f32(product));
}

SideTexts effect_extent_texts(float left, float top, float right, float bottom) {
  return {pt_to_emu_text(left), pt_to_emu_text(top), pt_to_emu_text(right), pt_to_emu_text(bottom)};
}

SideTexts text_distance_texts(float left, float top, float right, float bottom) {
  return {pt_to_twips_text(left), pt_to_twips_text(top), pt_to_twips_text(right), pt_to_twips_text(bottom)};
}

SideTexts inset_texts(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
  static constexpr std::uint32_t kMax = 20116800;
  // The cap is applied before formatting: 91440 passes unchanged, 30000000 is written as 20116800.
  const auto t = [](std::uint32_t v) { return docx_detail::decimal(std::uint64_t(std::min(v, kMax))); };
  return {t(left), t(top), t(right), t(bottom)};
}

}  // namespace tavix
