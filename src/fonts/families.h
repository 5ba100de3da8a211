// The document font families the program knows by name, and the choice of
// the face that draws a family with a bold/italic request. Workbooks and
// documents name fonts by family (Calibri, Arial, ...); the program ships
// none of them, so drawing code turns a name into one of seven families and
// then into a face that was really found on the machine, or the interface's
// own proportional face.
//
// The table of loaded faces is process-wide: set once, by the first font
// installation, and only read afterwards (main thread).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::fonts {

inline constexpr std::size_t kFamilyCount = 7;
inline constexpr std::size_t kFaceCount = 4;  // regular, bold, italic, bold italic

// Calibri, Arial, Times New Roman, Georgia, Verdana, Segoe UI, Courier New.
std::string_view family_name(std::size_t family) noexcept;

// The family whose display name equals the whole name ignoring ASCII case;
// none for any other text (extra spaces included).
std::optional<std::size_t> font_family_index(std::string_view name) noexcept;

// Which faces were loaded: [family][bold + 2 * italic].
using LoadedFaces = std::array<std::array<bool, kFaceCount>, kFamilyCount>;

// The table set by the first installation; none before. A second call
// leaves the first table in place.
const std::optional<LoadedFaces>& loaded_faces() noexcept;
void set_loaded_faces(const LoadedFaces& faces) noexcept;

// A face to draw with: a loaded face of a family, or the interface's
// proportional face when `family` is none.
struct FaceChoice {
  std::optional<std::size_t> family;
  std::size_t face = 0;
  bool synthetic_italic = false;  // italic asked for, no italic face used
  friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// The face for family `family` (0..6; anything else is the interface face)
// with the request. Never a synthesized bold: a bold request without a bold
// face draws the regular one. Arial stands in for a family whose regular
// face is missing.
FaceChoice ui_font_family(const std::optional<LoadedFaces>& table, std::size_t family, bool bold, bool italic) noexcept;
inline FaceChoice ui_font_family(std::size_t family, bool bold, bool italic) noexcept {
  return ui_font_family(loaded_faces(), family, bold, italic);
}

// The registered name of a face: "Calibri#0", "Times New Roman#3".
std::string face_name(std::size_t family, std::size_t face);

}  // namespace tavix::fonts
