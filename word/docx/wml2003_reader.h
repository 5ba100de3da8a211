// WordprocessingML 2003 files (one XML document with the root
// w:wordDocument) read by translating them, XML to XML, into the part set
// of a DOCX package, which the DOCX reader then reads like any package:
// the body, notes, comments, headers and footers, styles, lists, pictures
// (base64 inside the file) and the core document properties.
//
// Bounded like every reader: 256 levels of nesting, 4096 pictures and 512
// MiB of decoded picture data, 50,000 notes, comments and header or footer
// parts together. Content beyond the nesting and annotation limits is left
// out; the picture limits end the read with an error.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "word/docx/docx_error.h"
#include "word/docx/package.h"

namespace tavix {

inline constexpr std::size_t kMaxWordMl2003Pictures = 4096;
inline constexpr std::uint64_t kMaxWordMl2003PictureBytes = std::uint64_t(1) << 29;
inline constexpr std::size_t kMaxWordMl2003Annotations = 50'000;

// The package a WordprocessingML 2003 file stands for; warnings (skipped
// pictures) are appended to `warnings` when given.
std::expected<Package, DocxError> wordml2003_to_package(std::string_view bytes,
                                                        std::vector<std::string>* warnings = nullptr);

}  // namespace tavix
