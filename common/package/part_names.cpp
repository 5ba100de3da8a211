/*
 * Works on part names and relationship targets as plain text, keeping no state between calls.
 * Normalizing, splitting and resolving all drop leading slashes, but only normalizing folds case.
 * A resolved target keeps its case, so compare it with other names through the normal form.
 */
#include "common/package/part_names.h"

#include <vector>

#include "common/text/split.h"

namespace tavix {
namespace {

constexpr char ascii_lower_char(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string normalize_part_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    // Testing the output rather than the position drops only leading slashes: "/Xl//A.xml" becomes
    // "xl//a.xml".
    if (c == '/' && out.empty()) continue;
    out.push_back(ascii_lower_char(c));
  }
  return out;
}

// Both views point into the caller's characters, which must outlive them.
std::pair<std::string_view, std::string_view> split_part_name(std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), name};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

std::string relationships_part_name(std::string_view source) {
  const auto [folder, file] = split_part_name(source);
  std::string out = folder.empty() ? std::string() : std::string(folder) + "/";
  out += "_rels/";
  out += file;
  out += ".rels";
  return out;
}

bool unsafe_part_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = name.find_first_of("/\\", from);
    const std::string_view seg = name.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (seg == "." || seg == "..") return true;
    if (at == std::string_view::npos) return false;
    from = at + 1;
  }
}

std::string resolve_part_target(std::string_view source_folder, std::string_view target) {
  std::string t(target);
  for (char& c : t) {
    if (c == '\\') c = '/';
  }
  // A target that is only a fragment becomes empty here and resolves to the source folder itself.
  if (const auto hash = t.find('#'); hash != std::string::npos) t.resize(hash);

  std::vector<std::string_view> segments;
  const auto push_pieces = [&](std::string_view s) {
    for (const std::string_view piece : split_at(s, '/')) {
      if (piece.empty() || piece == ".") continue;
      if (piece == "..") {
        if (!segments.empty()) segments.pop_back();
        continue;
      }
      segments.push_back(piece);
    }
  };
  // A leading slash means the package root, so the folder is skipped. Otherwise "xl/worksheets"
  // with "../media/a.png" pushes two segments, pops "worksheets" and gives "xl/media/a.png".
  if (!t.starts_with('/')) push_pieces(source_folder);
  push_pieces(t);

  std::string out;
  for (std::string_view s : segments) {
    if (!out.empty()) out.push_back('/');
    out.append(s);
  }
  return out;
}

}  // namespace tavix
