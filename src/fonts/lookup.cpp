/*
 * Finds font files on the machine and reads them into memory. scan_fonts goes through the file
 * names of each family and face, lets find_font_file read the first match in the given folders,
 * and keeps the bytes if looks_like_font accepts them. FontScan::loaded then reduces the result to
 * the yes/no table from which faces are chosen.
 */
#include "src/fonts/lookup.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tavix::fonts {

namespace {

// Rows follow the family numbers of family_name and columns are bold + 2 * italic, so [1][2] is
// Arial Italic. Changing either order would load one face under another's name.
constexpr std::array<std::array<std::string_view, kFaceCount>, kFamilyCount> kFaceFiles{{
    {"calibri.ttf|Calibri.ttf", "calibrib.ttf|Calibri Bold.ttf", "calibrii.ttf|Calibri Italic.ttf",
     "calibriz.ttf|Calibri Bold Italic.ttf"},
    {"arial.ttf|Arial.ttf", "arialbd.ttf|Arial Bold.ttf", "ariali.ttf|Arial Italic.ttf",
     "arialbi.ttf|Arial Bold Italic.ttf"},
    {"times.ttf|Times New Roman.ttf", "timesbd.ttf|Times New Roman Bold.ttf", "timesi.ttf|Times New Roman Italic.ttf",
     "timesbi.ttf|Times New Roman Bold Italic.ttf"},
    {"georgia.ttf|Georgia.ttf", "georgiab.ttf|Georgia Bold.ttf", "georgiai.ttf|Georgia Italic.ttf",
     "georgiaz.ttf|Georgia Bold Italic.ttf"},
    {"verdana.ttf|Verdana.ttf", "verdanab.ttf|Verdana Bold.ttf", "verdanai.ttf|Verdana Italic.ttf",
     "verdanaz.ttf|Verdana Bold Italic.ttf"},
    {"segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf", "segoeuiz.ttf"},
    {"cour.ttf|Courier New.ttf", "courbd.ttf|Courier New Bold.ttf", "couri.ttf|Courier New Italic.ttf",
     "courbi.ttf|Courier New Bold Italic.ttf"},
}};

std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// A read error gives none instead of a partial font. An empty file gives an empty vector, which
// still counts as read.
std::optional<std::vector<uint8_t>> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    // A std::string must not be built from a null pointer. The value is copied because the
    // environment's storage can change later.
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::vector<std::string> font_dirs(const EnvLookup& env) {
  std::vector<std::string> out{
      "/usr/share/fonts/truetype/msttcorefonts",
      "/System/Library/Fonts/Supplemental",
      "/System/Library/Fonts",
      "/Library/Fonts",
      "/Library/Fonts/Microsoft",
  };
  // An empty HOME is skipped, as join would turn it into the relative path "Library/Fonts". An
  // empty `env` function is treated like an unset variable.
  if (std::optional<std::string> home = env ? env("HOME") : std::nullopt; home && !home->empty())
    out.push_back(join(*home, "Library/Fonts"));
  out.emplace_back("/Applications/Microsoft Word.app/Contents/Resources/DFonts");
  return out;
}

std::optional<std::vector<uint8_t>> find_font_file(const std::vector<std::string>& folders,
                                                   std::string_view alternatives) {
  std::size_t start = 0;
  // For "a.ttf|b.ttf" the first pass takes "a.ttf" and moves start to 6, the second finds no bar,
  // takes "b.ttf" and ends. The <= admits a trailing bar, where start equals the size and substr
  // still returns an empty name.
  while (start <= alternatives.size()) {
    const std::size_t bar = alternatives.find('|', start);
    const std::string_view name =
        alternatives.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // An empty name would make join return the folder itself.
    if (!name.empty()) {
      for (const std::string& folder : folders)
        if (auto bytes = read_whole(join(folder, name))) return bytes;
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return std::nullopt;
}

bool looks_like_font(const std::vector<uint8_t>& b) noexcept {
  // Must come first: the tests below index the first four bytes without checking.
  if (b.size() < 1024) return false;
  const bool truetype = b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0;
  const bool otto = b[0] == 'O' && b[1] == 'T' && b[2] == 'T' && b[3] == 'O';
  const bool apple = b[0] == 't' && b[1] == 'r' && b[2] == 'u' && b[3] == 'e';
  return truetype || otto || apple;
}

std::string_view face_files(std::size_t family, std::size_t face) noexcept {
  // Out of range gives an empty list of names, for which find_font_file returns none.
  return family < kFamilyCount && face < kFaceCount ? kFaceFiles[family][face] : std::string_view{};
}

LoadedFaces FontScan::loaded() const noexcept {
  LoadedFaces out{};
  for (std::size_t f = 0; f < kFamilyCount; ++f)
    for (std::size_t k = 0; k < kFaceCount; ++k) out[f][k] = faces[f][k].has_value();
  // A face that was missing or failed the test is false here, so ui_font_family does not choose
  // it.
  return out;
}

FontScan scan_fonts(const std::vector<std::string>& folders) {
  FontScan out;
  // The symbol face passes the same test as the others: a damaged file
  // handed to the toolkit would fail its whole font atlas.
  if (auto bytes = find_font_file(folders, kSymbolFiles); bytes && looks_like_font(*bytes)) out.symbols = std::move(bytes);
  for (std::size_t f = 0; f < kFamilyCount; ++f)
    for (std::size_t k = 0; k < kFaceCount; ++k)
      if (auto bytes = find_font_file(folders, kFaceFiles[f][k]); bytes && looks_like_font(*bytes))
        out.faces[f][k] = std::move(bytes);
  return out;
}

}  // namespace tavix::fonts
