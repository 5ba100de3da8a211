// The texts of document chart drawings without fonts: n characters at size
// s are taken to be n x s x 0.55 points wide. Category labels wrap into at
// most three lines and long texts end in "…".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Characters (Unicode scalar values) x size x 0.55.
float estimated_text_width(std::string_view text, float size);
std::size_t char_count(std::string_view text);

std::vector<std::string> wrap_label_lines(std::string_view text, float width, float size);
std::string ellipsize_label(std::string_view text, float width, float size);

}  // namespace tavix
