/*
 * Maps font names to family numbers and picks a loaded face for a request, falling back step by
 * step to the interface face.
 */
#include "src/fonts/families.h"

#include "sheet/core/text.h"

namespace tavix::fonts {

namespace {

constexpr std::array<std::string_view, kFamilyCount> kNames{"Calibri", "Arial",    "Times New Roman", "Georgia",
                                                            "Verdana", "Segoe UI", "Courier New"};

std::optional<LoadedFaces> g_loaded;

}  // namespace

std::string_view family_name(std::size_t family) noexcept { return family < kFamilyCount ? kNames[family] : ""; }

std::optional<std::size_t> font_family_index(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kFamilyCount; ++i)
    if (equals_ascii_caseless(name, kNames[i])) return i;
  return std::nullopt;
}

const std::optional<LoadedFaces>& loaded_faces() noexcept { return g_loaded; }

void set_loaded_faces(const LoadedFaces& faces) noexcept {
  if (!g_loaded) g_loaded = faces;
}

FaceChoice ui_font_family(const std::optional<LoadedFaces>& table, std::size_t family, bool bold, bool italic) noexcept {
  if (!table || family >= kFamilyCount) return {std::nullopt, 0, italic};
  const LoadedFaces& t = *table;
  std::size_t g = family;
  // Family 1 is Arial. It replaces a family without a regular face even if that family has others,
  // but only when its own regular face is loaded.
  if (!t[family][0] && family != 1 && t[1][0]) g = 1;
  const std::size_t k = (bold ? 1u : 0u) + (italic ? 2u : 0u);
  if (t[g][k]) return {g, k, false};
  // Bold outranks italic: bold italic without face 3 gives face 1 slanted, and without face 1 the
  // regular face slanted, even if a true italic is loaded.
  if (bold && t[g][1]) return {g, 1, italic};
  if (t[g][0]) return {g, 0, italic};
  return {std::nullopt, 0, italic};
}

std::string face_name(std::size_t family, std::size_t face) {
  return std::string(family_name(family)) + "#" + std::to_string(face);
}

}  // namespace tavix::fonts
