// Windows metafiles (WMF, plain or placeable, and EMF) embedded as pictures,
// played into a resolution-independent list of drawing commands.
//
// The road of a picture: `is_metafile` decides on the first bytes; then
// `play_metafile` runs the WMF or EMF record player against one playback
// context (src/playback.h: mapping, pen, brush, object table, save stack,
// path bracket, size limits), chooses the picture frame (the player's own
// report, else the bounding box of what was drawn) and rescales the
// device-space commands into output units; `metafile_to_paths` places a
// picture in a destination rectangle for the painters, and
// `take_command_image` hands an image command's pixels over.
//
// Output units: the origin is the top-left corner of the frame; one unit
// is one point when the frame's physical size is known, else one device
// unit of the player. Text records are not drawn.
//
// Nothing here keeps global state: any thread may play a metafile.
// Hostile input is bounded before anything is allocated: 200,000 commands,
// 268,435,456 bytes of paths and pixels, 1,024 saved states, 4,096 objects,
// 2,000,000 path elements in a bracket and points in a record, 40,000,000
// pixels a bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <tuple>
#include <variant>
#include <vector>

namespace tavix::word::metafile {

// Colours are 0xAABBGGRR: bytes red, green, blue, alpha in memory order.
using Colour = std::uint32_t;

enum class ElementKind : std::uint32_t { MoveTo = 0, LineTo = 1, CubicTo = 2, Close = 3 };

// MoveTo and LineTo use p[0]; CubicTo uses p[0], p[1] (controls) and p[2].
struct MetafilePathElement {
  ElementKind kind = ElementKind::MoveTo;
  std::array<std::array<float, 2>, 3> p{};
};

struct MetafileStroke {
  Colour colour = 0xFF000000;
  float width = 0;
};

struct MetafilePath {
  std::optional<Colour> fill;
  bool even_odd = true;
  std::optional<MetafileStroke> stroke;
  std::vector<MetafilePathElement> elements;  // at least two
};

// Straight (not premultiplied) RGBA, rows top to bottom; mirroring is
// already applied, so width and height are never negative.
struct MetafileImage {
  std::uint32_t pixel_width = 0, pixel_height = 0;
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

using MetafileCommand = std::variant<MetafilePath, MetafileImage>;

struct MetafilePicture {
  std::vector<MetafileCommand> commands;  // paint order
  float width = 0, height = 0;            // natural size in output units
};

enum class MetafileError { NotMetafile, BadHeader, NoRecords };

bool is_metafile(std::span<const std::uint8_t> data);
std::expected<MetafilePicture, MetafileError> play_metafile(std::span<const std::uint8_t> data);

// A placed path: elements with 64-bit points, destination coordinates.
struct PlacedPathElement {
  ElementKind kind = ElementKind::MoveTo;
  std::array<std::array<double, 2>, 3> p{};
};

struct PlacedShape {
  std::optional<std::pair<Colour, double>> stroke;  // colour, width
  std::vector<PlacedPathElement> path;
  std::optional<Colour> fill;
  bool even_odd = true;
};

struct PlacedImage {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t command_index = 0;  // into the picture's commands
};

using PlacedMetafileItem = std::variant<PlacedShape, PlacedImage>;

// dest: x0, y0, x1, y1; crop: left, top, right, bottom fractions.
std::vector<PlacedMetafileItem> metafile_to_paths(const MetafilePicture& picture, const std::array<double, 4>& dest,
                                                  const std::array<float, 4>& crop);

// Moves an image command's pixels out (width, height, RGBA) when its size
// lies in 1..30,000 a side and its buffer is whole; an image's pixels are
// dropped either way. A path gives nothing and stays as it is.
std::optional<std::tuple<std::uint32_t, std::uint32_t, std::vector<std::uint8_t>>> take_command_image(
    MetafileCommand& command);

}  // namespace tavix::word::metafile
