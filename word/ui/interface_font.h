#pragma once
// The system face that draws the Chinese, Japanese and Korean characters of
// the interface, whose own fonts have none. Found once per script, on first
// need, and kept for the rest of the run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace tavix::word::ui
