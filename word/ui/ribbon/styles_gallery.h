// The Home tab's styles gallery: the document's quick styles as tiles, each
// drawn in its own look, with "Create a Style", "Clear Formatting" and
// "Apply Styles…" beside them. Resting the pointer on a tile shows the
// selection in that style until the pointer leaves; a click applies it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

class Editor;

// One tile: the style's id, its name as the interface shows it (a built-in
// style's in the interface language) and its look.
struct GalleryStyle {
  std::string id;
  std::string name;
  float size = 11;
  bool bold = false, italic = false;
  std::optional<Rgb> colour;  // none: automatic
};
// The quick styles of the document that no list hides, paragraph and
// character styles, in the order of their priority (then the sheet's).
std::vector<GalleryStyle> gallery_styles(const Session& session);

// What the document was before a tile's preview changed it.
struct StylePreview {
  std::string style;  // the id previewed
  PreviewMark saved;  // what the session puts back when the preview ends
};

// Shows the selection in `style` (ending another preview first); nothing
// when the style cannot be applied there.
void begin_style_preview(Editor& editor, const std::string& style);
// Puts the document back as it was before the preview; nothing without one.
void end_style_preview(Editor& editor);

// Tiles shown at once (at most).
inline constexpr std::size_t kGalleryTiles = 5;
inline constexpr float kGalleryTileWidth = 78.f, kGalleryTileHeight = 68.f;

// The gallery at the cursor, as tall as the ribbon's three rows, with
// `tiles` tiles; answers the width it took. `hovered` receives the id of the
// tile under the pointer.
float styles_gallery(Ui& ui, Editor& editor, std::string* hovered,
                     std::size_t tiles = kGalleryTiles);
// How many tiles the gallery shows so that a ribbon `content_width` wide
// with `shown` tiles fits `width`: fewer tiles in a narrow window, at least
// one and at most kGalleryTiles (what still does not fit scrolls).
std::size_t gallery_tiles_for(float width, float content_width, std::size_t shown);

}  // namespace tavix::word::ui
