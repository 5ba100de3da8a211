#pragma once
// A system face for the Chinese, Japanese and Korean texts of the editor
// interface, whose own faces have no such glyphs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

struct UiFallbackFont {
  std::string family;
  std::vector<std::uint8_t> data;
  std::uint32_t face_index = 0;
};

inline constexpr std::size_t MAX_SAMPLE_CHARS = 4096;
inline constexpr std::uint64_t MAX_UI_FONT_FILE_BYTES = 134'217'728;
inline constexpr std::uint32_t MAX_UI_COLLECTION_FACES = 64;

bool is_cjk_char(std::uint32_t c);
// No face for CJK text is compiled in: always empty.
std::vector<std::span<const std::uint8_t>> ui_cjk_faces(bool simplified_chinese, bool korean);
std::vector<std::uint32_t> uncovered_cjk_chars(const std::vector<std::string_view>& texts,
                                               const std::vector<std::span<const std::uint8_t>>& faces);
std::optional<UiFallbackFont> find_ui_fallback_font(bool simplified_chinese, bool korean,
                                                    const std::vector<std::uint32_t>& sample);
// The same search under the given folders.
std::optional<UiFallbackFont> find_ui_fallback_font_in(const std::vector<std::filesystem::path>& folders,
                                                       bool simplified_chinese, bool korean,
                                                       const std::vector<std::uint32_t>& sample);

// Fallback faces added to the interface's fonts while the editor runs:
// none with a file larger than this.
inline constexpr std::uint64_t MAX_UI_FALLBACK_FACE_BYTES = 16'777'216;

// The faces of `db` that must be added to the interface's fonts so that
// every character of `text` can be drawn, in the order the characters
// first need them. Characters below U+0250 and white space are left to the
// interface's own fonts; a character that `drawn` says those fonts draw, or
// that a face of `current` or one chosen here has, needs nothing; for any
// other the database's first fallback face whose file is at most
// MAX_UI_FALLBACK_FACE_BYTES is taken (a larger one is passed over for the
// next face that covers the character), unless there is none or it is in
// `current`.
std::vector<FacePtr> fallback_faces_for_text(FontDb& db, std::string_view text, std::span<const FacePtr> current,
                                             const std::function<bool(char32_t)>& drawn = {});

}  // namespace tavix::word::fonts
