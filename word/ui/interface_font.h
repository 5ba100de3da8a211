#pragma once
// The system face that draws the Chinese, Japanese and Korean characters of
// the interface, whose own fonts have none. Found once per script, on first
// need, and kept for the rest of the run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "word/fonts/fontdb.h"

namespace tavix::word::ui {

struct InterfaceCjkFont {
  std::string face_name;
  std::vector<std::uint8_t> data;
  std::uint32_t face_index = 0;  // the face inside a collection file
};

// The interface texts a script's face must draw: the catalogues of the
// languages of that script (Korean when `korean`, else the two Chinese ones
// when `chinese`, else Japanese) and every language's own name.
struct CjkInterfaceTexts {
  std::vector<std::string_view> catalogue_texts;
  std::string names;  // the native names of all languages, one blank between
};
CjkInterfaceTexts cjk_interface_texts(bool chinese, bool korean);

// The face for the script the flags choose (Korean whatever `chinese` says,
// else Chinese, else Japanese), or null when the interface texts need none
// or no installed face serves them. The first call for a script searches;
// every later one returns the same face.
const InterfaceCjkFont* interface_cjk_font(bool chinese, bool korean);

// Faces added to the interface's fonts while the program runs, for the
// characters typed that the interface's own fonts do not draw (Devanagari,
// Chinese, ...): the faces in the order they were needed, the characters
// each must bring into the fonts, and a count that grows with every
// addition, by which the window knows to build its fonts again. Main
// thread only.
struct InterfaceFallbacks {
  struct Face {
    fonts::FacePtr face;
    std::u32string chars;  // those of the characters seen that this face draws
  };
  std::vector<Face> faces;
  std::uint64_t generation = 0;
};
const InterfaceFallbacks& interface_fallbacks();

// Whether a character needs no fallback face: the interface's fonts as the
// window built them draw it, or could not take it from any face; the
// window sets it with its fonts (unset: every character beyond U+024F
// needs one).
void set_interface_draws(std::function<bool(char32_t)> draws);

// Takes the characters of `text` that the interface's fonts do not draw
// into the fallback faces: a face already added that has one takes it,
// else the font database's fallback for it is added; a face taken for a
// character also takes the others of its stretch of 128 code points that
// it has. True when anything
// was added (the window then builds its fonts again before the next
// frame); a character no face has is left out.
bool add_interface_fallbacks_for(std::string_view text);

// Forgets the added faces (tests).
void forget_interface_fallbacks();

}  // namespace tavix::word::ui
