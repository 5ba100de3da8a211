// What every element reader of a Word document looks things up in while it
// turns property elements into model records: the theme's colours and
// fonts, the colour-scheme mapping and the style ids the style sheet was
// given. The DOCX reader fills one per document; element readers only read
// it, so one context serves any number of readers at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/char_props.h"

namespace tavix {

struct XmlElement;
struct ReadContext;

// The theme's font scheme: Latin and complex-script faces of the major
// (headings) and minor (body) sets, each absent when the theme gives none.
struct ThemeFonts {
  std::optional<std::string> major_latin;
  std::optional<std::string> minor_latin;
  std::optional<std::string> major_cs;
  std::optional<std::string> minor_cs;
};

struct ReadContext {
  // dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink; possibly shorter.
  std::vector<word::Rgb> theme_colors;
  // For tx1, bg1, tx2, bg2, accent1..6, hlink, folHlink: the index into
  // `theme_colors` each stands for.
  std::optional<std::array<std::uint8_t, 12>> color_map;
  ThemeFonts theme_fonts;
  // Style ids as the file spells them -> the model's ids; an id missing
  // here is used as it is.
  std::map<std::string, std::string, std::less<>> style_ids;
};

}  // namespace tavix
