// The pixel size a JPEG file's frame header gives, read from the bytes
// without decoding them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace tavix {

// Width and height of the first frame header (SOFn), found by walking the
// markers after the start of image; none when a marker is broken, the file
// ends first, or the image ends or its scan data begins before any frame
// header. A side may be zero: the caller decides whether that is a size.
std::optional<std::pair<uint32_t, uint32_t>> jpeg_frame_size(std::span<const uint8_t> bytes) noexcept;

}  // namespace tavix
