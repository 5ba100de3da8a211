// MathML files (.mml): a document holding one equation, read from and
// written as a MathML document (an XML declaration and one math element).
// A MathML file above 16 MiB is refused before it is read; one without a
// math element that yields an equation is an error, and so is writing a
// document that does not hold exactly one equation.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "word/doc/document.h"

namespace tavix::formats {

inline constexpr std::size_t kMathmlMaxFileBytes = 16u << 20;

std::expected<word::Document, std::string> read_mathml_document(std::string_view bytes);
std::expected<std::string, std::string> write_mathml_document(const word::Document& document);

}  // namespace tavix::formats
