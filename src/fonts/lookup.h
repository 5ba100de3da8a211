// Finding the font files of the document families on the machine: the
// folders searched in order, the file names tried per face, and the test
// that a file is a font at all. Reading only: the faces found are handed to
// the widget toolkit by the window's font installation.
//
// On Linux the Windows folders are left out: "C:\Windows\Fonts" would be a
// relative path, read from whatever the current folder is.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/fonts/families.h"

namespace tavix::fonts {

// An environment variable's value, or none when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_environment();

// The folders searched, in order (the Linux core-fonts folder, the macOS
// folders, then the home folder's Library/Fonts and Word's fonts). Entries
// stay whether or not the folder exists.
std::vector<std::string> font_dirs(const EnvLookup& env);

// The whole content of the first readable file: each "|"-separated
// alternative is looked for in every folder before the next alternative.
std::optional<std::vector<uint8_t>> find_font_file(const std::vector<std::string>& folders,
                                                   std::string_view alternatives);

// At least 1024 bytes starting with 00 01 00 00 (TrueType), "OTTO"
// (OpenType) or "true" (Apple TrueType).
bool looks_like_font(const std::vector<uint8_t>& bytes) noexcept;

// The file names tried for a face, "|"-separated.
std::string_view face_files(std::size_t family, std::size_t face) noexcept;
inline constexpr std::string_view kSymbolFiles = "seguisym.ttf|Apple Symbols.ttf";

// Every face found, and the symbol face, each only when it passed the test.
struct FontScan {
  std::array<std::array<std::optional<std::vector<uint8_t>>, kFaceCount>, kFamilyCount> faces;
  std::optional<std::vector<uint8_t>> symbols;
  LoadedFaces loaded() const noexcept;
};
FontScan scan_fonts(const std::vector<std::string>& folders);

}  // namespace tavix::fonts
