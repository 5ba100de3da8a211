#pragma once
// Thin owners of the font-parsing (FreeType) and shaping (HarfBuzz) handles.

#include <cstdint>
#include <memory>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace tavix::word::fonts::detail {

// The FreeType library of the calling thread (FreeType libraries are not
// shared between threads).
FT_Library thread_freetype();

struct FtFaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FtFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceCloser>;

// Opens face `index` of the bytes; null when they do not parse.
FtFace open_ft(std::span<const std::uint8_t> bytes, std::uint32_t index);

struct HbBlob {
  hb_blob_t* p = nullptr;
  explicit HbBlob(std::span<const std::uint8_t> bytes)
      : p(hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                         HB_MEMORY_MODE_READONLY, nullptr, nullptr)) {}
  ~HbBlob() { hb_blob_destroy(p); }
  HbBlob(const HbBlob&) = delete;
  HbBlob& operator=(const HbBlob&) = delete;
};

struct HbFace {
  hb_face_t* p = nullptr;
  HbFace(hb_blob_t* blob, unsigned index) : p(hb_face_create(blob, index)) {}
  ~HbFace() { hb_face_destroy(p); }
  HbFace(const HbFace&) = delete;
  HbFace& operator=(const HbFace&) = delete;
};

// The shaper's data of one face: its face and a font in font units at the
// face's own variation location.
struct Shaping {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  ~Shaping() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
  }
};

// Length of a table of the face; 0 when absent.
unsigned table_length(hb_face_t* face, std::uint32_t tag);

}  // namespace tavix::word::fonts::detail
