#pragma once
// Small font files made byte by byte, so tests control every table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavix::word::fonts::test {

struct NameRecord {
  std::uint16_t id;
  std::string text;           // ASCII or UTF-8; written as UTF-16
  std::uint16_t lcid = 0x409;  // Windows language id
};

struct FixtureFont {
  std::vector<NameRecord> names;
  std::uint16_t upem = 1000;
  std::int16_t ascender = 800, descender = -200, line_gap = 0;
  std::uint16_t win_ascent = 900, win_descent = 300;
  std::optional<std::uint16_t> os2_version = 4;  // none: no OS/2 table
  std::uint16_t weight_class = 400;
  std::uint16_t fs_selection = 0x40;
  std::uint32_t code_pages = 1;
  std::int16_t cap_height = 700, x_height = 500;
  std::uint16_t mac_style = 0;
  // (code point, glyph): glyph 1 is a square, glyph 2 is empty.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> cmap{{' ', 2}, {'A', 1}, {'B', 1}};
  std::uint16_t glyphs = 3;
  std::uint16_t advance = 600;
  bool outlines = true;                   // glyf and loca
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra;  // more tables
  std::optional<std::uint32_t> name_pad;  // grow the name table to this size
};

FixtureFont simple_font(const std::string& family, const std::string& style);
// An fvar table with one "wght" axis (100 to 900, default 400) and named
// instances (subfamily name id, weight).
std::vector<std::uint8_t> fvar_table(const std::vector<std::pair<std::uint16_t, float>>& instances);
std::vector<std::uint8_t> build_font(const FixtureFont& f);
// A collection; `claimed` overrides the face count in the header (the
// extra offsets repeat the last face's).
std::vector<std::uint8_t> build_collection(const std::vector<FixtureFont>& faces,
                                           std::optional<std::uint32_t> claimed = std::nullopt);

// An empty folder under the temporary directory, named prefix + name + "_"
// + the process id; removed with everything in it at the end.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder(const std::string& prefix, const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Writes `bytes` at `rel` below the folder, making the folders between.
  void write(const std::string& rel, const std::vector<std::uint8_t>& bytes) const;
};

}  // namespace tavix::word::fonts::test
