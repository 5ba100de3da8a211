/*
 * Decides whether an enclosure field was made by enlarging the symbol or by shrinking the text.
 * The instruction is parsed for shape and text, the byte offsets of both are found in it, and the
 * size marks in effect at those offsets are compared with each other and with the base size.
 */
#include "word/docx/detail/wml/enclosed_chars.h"

#include "word/docx/detail/unicode.h"

namespace tavix {

namespace {

// The last mark at or before `offset`.
const SizeMark* mark_at(const std::vector<SizeMark>& marks, std::size_t offset) {
  const SizeMark* found = nullptr;
  for (const SizeMark& m : marks) {
    // Relies on the marks being in increasing order of offset.
    if (m.offset > offset) break;
    found = &m;
  }
  return found;
}

}  // namespace

std::optional<word::EnclosedChars> read_enclosed_characters(const EqFieldRecord& field) {
  auto parsed = word::parse_eq_field_code(field.instruction);
  if (!parsed) return std::nullopt;
  const std::string_view instr = field.instruction;
  std::size_t p = std::string_view::npos;
  for (std::size_t i = 0; i < instr.size();) {
    const auto c = docx_detail::decode_utf8(instr, i);
    if (c.valid && c.ch >= 0x80) {  // every enclosure symbol lies outside ASCII
      const auto shape = word::enclose_shape_from_char(instr.substr(i, c.len));
      if (shape && *shape == parsed->shape) {
        p = i;
        break;
      }
    }
    i += c.len;
  }
  if (p == std::string_view::npos) return std::nullopt;
  std::size_t q = p;
  if (!parsed->text.empty()) {
    const auto first = docx_detail::decode_utf8(parsed->text, 0);
    const std::size_t at = instr.find(std::string_view(parsed->text).substr(0, first.len), p);
    // When the text is not found after the symbol, q stays at the symbol; both sizes are then
    // equal and the style is shrink.
    if (at != std::string_view::npos) q = at;
  }
  bool enlarge = false;
  const SizeMark* symbol = mark_at(field.marks, p);
  if (symbol && symbol->size) {
    const float s = *symbol->size;
    const SizeMark* text = mark_at(field.marks, q);
    if (text && text->size) {
      const float t = *text->size;
      if (s <= t + 0.01f) enlarge = false;
      else enlarge = !field.base_size || t >= *field.base_size - 0.01f;
    } else {
      enlarge = !field.base_size || s > *field.base_size + 0.01f;
    }
  }
  parsed->style = enlarge ? word::EncloseStyle::enlarge : word::EncloseStyle::shrink;
  return parsed;
}

}  // namespace tavix
