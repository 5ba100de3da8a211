// The fonts a Word document carries (set by its reader), handed to the font
// database before the document is laid out or drawn.
#include "word/render/render.h"

#include "word/fonts/fontdb.h"

namespace tavix::word::render {

std::size_t register_document_fonts(const Document& doc) {
  std::vector<fonts::FontBlob> blobs;
  for (const EmbeddedFont& font : doc.embedded_fonts) {
    // What is no usable font file (a wrong key leaves scrambled bytes) is
    // left out without a word.
    auto prepared = fonts::prepare_font_bytes(font.data);
    if (!prepared) continue;
    blobs.push_back({font.name.empty() ? std::nullopt : std::optional<std::string>(font.name),
                     std::move(*prepared)});
  }
  if (blobs.empty()) return 0;
  return fonts::font_database()->add_fonts(std::move(blobs));
}

}  // namespace tavix::word::render
