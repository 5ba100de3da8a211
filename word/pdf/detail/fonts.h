// Embedded fonts of one PDF: the glyphs each face drew, their text, and the
// subset font programs written when the document is finished.
#pragma once

#include "common/pdf/pdf_syntax.h"
#include "word/fonts/fontdb.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix::word::pdf::detail {

inline constexpr std::uint64_t MAX_EMBED_BYTES = 536'870'912;

struct PdfFont {
  const fonts::FontFace* face = nullptr;
  std::uint32_t resource = 0;  // /F<resource>
  std::uint64_t object = 0;    // the Type0 font dictionary
  double units_per_em = 1000;
  // Glyph id -> its advance in thousandths of an em (as the /W array says).
  std::map<std::uint32_t, std::int32_t> widths;
  // Glyph id -> the text it stands for (the first text met).
  std::unordered_map<std::uint32_t, std::string> text;
  std::int32_t width(std::uint32_t glyph) {
    if (glyph < width_by_glyph.size() && width_by_glyph[glyph] != kNoWidth) return width_by_glyph[glyph];
    return first_width(glyph);
  }
  // The same widths by glyph id, for the painter's lookups (kNoWidth: not
  // asked for yet).
  static constexpr std::int32_t kNoWidth = INT32_MIN;
  std::vector<std::int32_t> width_by_glyph;

 private:
  std::int32_t first_width(std::uint32_t glyph);
};

// A font the writer could not embed: the reason and the face.
struct FontEmbedFailure {
  std::string reason;
  std::uint32_t face_id = 0;
};

// The subset font program of the glyphs the pages drew; it reads only the
// font and its face, so fonts are subset side by side.
struct FontProgram {
  std::string bytes;
  bool cff = false;
};
std::expected<FontProgram, FontEmbedFailure> subset_font(const PdfFont& font);

// Writes the font's objects (Type0, CID font, descriptor, font file,
// ToUnicode) into the file, the Type0 dictionary as `font.object`.
void write_font(PdfFile& file, const PdfFont& font, FontProgram&& program, bool compress);

}  // namespace tavix::word::pdf::detail
