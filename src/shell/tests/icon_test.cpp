#include "src/shell/icon.h"
#include "src/shell/shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tavix {
namespace {

std::vector<unsigned char> builtin_bytes() {
  auto png = builtin_icon_png();
  return {png.begin(), png.end()};
}

std::uint32_t crc32(std::span<const unsigned char> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_be32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v) {
  bytes[at] = static_cast<unsigned char>(v >> 24);
  bytes[at + 1] = static_cast<unsigned char>(v >> 16);
  bytes[at + 2] = static_cast<unsigned char>(v >> 8);
  bytes[at + 3] = static_cast<unsigned char>(v);
}

TEST(Icon, BuiltinLogoDecodesTo32By32Rgba) {
  auto icon = decode_png_rgba(builtin_icon_png());
  ASSERT_TRUE(icon.has_value()) << icon.error();
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  ASSERT_EQ(icon->pixels.size(), 32u * 32u * 4u);
  // Rounded corners are transparent, the middle is opaque: the alpha channel
  // survived the round trip through PNG.
  EXPECT_EQ(icon->pixels[3], 0);
  EXPECT_EQ(icon->pixels[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Icon, DamagedDataIsAnErrorNotACrash) {
  const std::vector<unsigned char> good = builtin_bytes();
  std::vector<std::vector<unsigned char>> damaged;
  damaged.push_back({});
  damaged.push_back({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  damaged.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 8));   // signature only
  damaged.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 40));  // cut inside the data
  damaged.push_back(std::vector<unsigned char>(good.begin(), good.end() - 20));    // cut before the end
  std::vector<unsigned char> flipped = good;
  flipped[flipped.size() / 2] ^= 0xFF;  // inside the compressed pixels: checksum fails
  damaged.push_back(flipped);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    auto decoded = decode_png_rgba(damaged[i]);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_FALSE(decoded.error().empty());
  }
}

TEST(Icon, HugePictureRefusedBeforeDecoding) {
  // The logo's file with its header claiming other sizes (checksum mended).
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    bool refused;  // otherwise read on, and failing on the too short pixel data
  };
  const Case cases[] = {
      {16385, 32, true}, {32, 16385, true}, {16384, 16384, true}, {1000000, 1, true},
      {16384, 32, false}, {32, 16384, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::vector<unsigned char> bytes = builtin_bytes();
    // IHDR: width at 16, height at 20, its checksum over type and data at 29.
    put_be32(bytes, 16, c.width);
    put_be32(bytes, 20, c.height);
    put_be32(bytes, 29, crc32(std::span<const unsigned char>(bytes).subspan(12, 17)));
    auto decoded = decode_png_rgba(bytes);
    ASSERT_FALSE(decoded.has_value());
    if (c.refused) {
      EXPECT_EQ(decoded.error(), "PNG troppo grande");
    } else {
      EXPECT_NE(decoded.error(), "PNG troppo grande");
    }
  }
}

// Uploads counted by size; no texture is made of bytes that are no picture.
class CountingTextures final : public Textures {
 public:
  std::expected<ImTextureID, std::string> upload_rgba(int width, int height,
                                                      std::span<const std::uint8_t> rgba) override {
    sizes.emplace_back(width, height);
    if (refuse) return std::unexpected(std::string("no room"));
    EXPECT_EQ(rgba.size(), static_cast<std::size_t>(width) * height * 4);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(sizes.size()));
  }
  void free_texture(ImTextureID) override {}
  std::vector<std::pair<int, int>> sizes;
  bool refuse = false;
};

TEST(PictureTexture, ThePictureIsUploadedAtItsSizeAndNothingElseIs) {
  CountingTextures textures;
  const std::optional<ImTextureID> id = load_picture_texture(textures, builtin_icon_png());
  ASSERT_TRUE(id);
  EXPECT_EQ(textures.sizes, (std::vector<std::pair<int, int>>{{32, 32}}));
  const std::vector<unsigned char> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(load_picture_texture(textures, junk));
  EXPECT_EQ(textures.sizes.size(), 1u) << "bytes that are no picture reached the renderer";
  textures.refuse = true;
  EXPECT_FALSE(load_picture_texture(textures, builtin_icon_png()));
}

}  // namespace
}  // namespace tavix
