// The program's own pictures: the logo at the sizes the interface draws it
// and the maker's mark, as PNG bytes built into the program.
#pragma once

#include <optional>
#include <span>

namespace tavix {

enum class PictureSet : unsigned char { Logo, Maker };

struct BuiltinPicture {
  PictureSet set;
  int size;  // pixels a side
  std::span<const unsigned char> png;
};

// Every picture, each set in ascending size (drawn by make_icon.py, compiled
// in from pictures/ by pictures.cmake).
std::span<const BuiltinPicture> builtin_pictures();

// The picture of `set` at exactly `size` pixels, if the program carries one.
inline std::optional<std::span<const unsigned char>> builtin_picture(PictureSet set, int size) {
  for (const BuiltinPicture& p : builtin_pictures())
    if (p.set == set && p.size == size) return p.png;
  return std::nullopt;
}

}  // namespace tavix
