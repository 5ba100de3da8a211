// Picture bytes of a Word document as the page renderer meets them: probed,
// decoded within the pixel budget, and painted by a display-list item onto
// a small page. Nothing crashes, hangs or allocates past the limits; a
// decoded picture has the probed size and a full pixel buffer, and the
// page keeps its size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "word/render/render.h"

using namespace tavix;
using namespace tavix::word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto probed = render::picture_size(bytes);
  const auto picture = render::decode_picture(bytes);
  if (picture) {
    fuzz::check(probed.has_value(), "decoded a picture whose size cannot be probed");
    fuzz::check(picture->width == probed->first && picture->height == probed->second, "decoded size differs",
                std::to_string(picture->width), std::to_string(probed->first));
    fuzz::check(picture->pixels.size() == std::size_t(picture->width) * picture->height, "pixel buffer size");
    fuzz::check(std::uint64_t(picture->width) * picture->height <= render::PICTURE_DECODE_BYTES / 8,
                "decoded past the budget");
  }
  Document doc;
  doc.media["fuzz"] = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  layout::display::Image image;
  image.media = "fuzz";
  image.rect = {1, 1, 14, 10};
  image.crop = {0.1f, 0, 0.2f, 0.05f};
  layout::LayoutPage page;
  page.width = 16;
  page.height = 12;
  const auto pm = render::render_display_list(doc, &page, {image}, {}, 16, 12, {}, 16, 12, 1);
  fuzz::check(pm.width == 16 && pm.height == 12 && pm.data.size() == 16u * 12 * 4, "page size changed");
  return 0;
}
