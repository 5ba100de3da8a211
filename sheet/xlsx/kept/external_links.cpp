/*
 * Rewrites relative externalLinkPath targets so that they lead to the same files once the workbook
 * is saved in another folder. The old and new folders are normalised into segment lists; each
 * target is walked from the old folder to a full path, then written out relative to the new one.
 * The caller's workbook is left untouched, and an empty result means that nothing was rebased.
 */
#include "sheet/xlsx/external_links.h"

#include <array>
#include <memory>
#include <utility>

#include "common/text/hex.h"
#include "common/text/utf8.h"
#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/kept/kept_relationships.h"

namespace tavix {
namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Starts with "/" or "\", or with a URI scheme before its first ":" (which
// covers file: and http: URIs and drive letters).
bool absolute_target(std::string_view t) {
  if (t.starts_with('/') || t.starts_with('\\')) return true;
  // A drive letter passes as a one-letter scheme: in "C:\a.xlsx" the colon is at 1, so the loop
  // has nothing to test. In "a/b:c.xlsx" the "/" before the colon fails the loop and the target
  // counts as relative.
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon == 0 || !ascii_letter(t[0])) return false;
  for (char c : t.substr(1, colon - 1))
    if (!(ascii_letter(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.')) return false;
  return true;
}

std::string percent_decode(std::string_view piece) {
  std::string out;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == '%' && i + 2 < piece.size() && ascii::hex_value(piece[i + 1]) >= 0 &&
        ascii::hex_value(piece[i + 2]) >= 0) {
      out += char(ascii::hex_value(piece[i + 1]) * 16 + ascii::hex_value(piece[i + 2]));
      i += 2;
    } else {
      out += piece[i];
    }
  }
  // When the decoded bytes are not UTF-8 the piece stays as written, escapes included.
  if (!utf8::is_well_formed(out)) return std::string(piece);
  return out;
}

// The new target for `target`, or none when it is left alone.
std::optional<std::string> rebased_target(std::string_view target, const AbsolutePath& source,
                                          const AbsolutePath& destination) {
  if (target.empty() || absolute_target(target)) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> stack;
  // Each entry pairs the decoded name, used for comparing with folders, with the encoded form that
  // is written out; pieces of the target keep their own spelling.
  for (const std::string& s : source.segments) stack.emplace_back(s, percent_encode_segment(s));
  std::size_t start = 0;
  for (std::size_t i = 0; i <= target.size(); ++i) {
    if (i < target.size() && target[i] != '/' && target[i] != '\\') continue;
    const std::string_view piece = target.substr(start, i - start);
    start = i + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      // A target that climbs above the root names no path, so it is left as it is.
      if (stack.empty()) return std::nullopt;
      stack.pop_back();
      continue;
    }
    stack.emplace_back(percent_decode(piece), std::string(piece));
  }
  if (stack.empty()) return std::nullopt;
  const std::size_t k = stack.size();
  const std::size_t n = destination.segments.size();
  // Stopping at k - 1 keeps the last segment out of the shared prefix, so the result is never
  // empty. Target "../data/b.xlsx" moved from /home/a to /home/c/d: the stack is home, data,
  // b.xlsx, common is 1, and the result is "../../data/b.xlsx".
  std::size_t common = 0;
  while (common < k - 1 && common < n && stack[common].first == destination.segments[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < n; ++i) out += "../";
  for (std::size_t i = common; i < k; ++i) {
    if (i > common) out += '/';
    out += stack[i].second;
  }
  return out;
}

}  // namespace

std::optional<AbsolutePath> normalise_absolute_path(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  AbsolutePath out{"/", {}};
  std::size_t start = 1;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string_view segment = path.substr(start, i - start);
    start = i + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!out.segments.empty()) out.segments.pop_back();
      continue;
    }
    out.segments.emplace_back(segment);
  }
  return out;
}

std::string percent_encode_segment(std::string_view text) {
  static constexpr std::string_view kKept = "!$&'()+,-.;=@_~";
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 characters pass through unchanged. "%" is not in the kept set, so
    // it becomes "%25" and percent_decode gets it back.
    if (u >= 0x80 || ascii_letter(c) || ascii_digit(c) || kKept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      ascii::append_hex(out, u, 2);
    }
  }
  return out;
}

std::optional<Workbook> rebase_external_links(const Workbook& workbook, std::string_view destination) {
  if (!workbook.kept_parts || !workbook.kept_source) return std::nullopt;
  const std::optional<AbsolutePath> source = normalise_absolute_path(*workbook.kept_source);
  const std::optional<AbsolutePath> target = normalise_absolute_path(destination);
  if (!source || !target || *source == *target) return std::nullopt;
  static constexpr std::array<std::string_view, 1> kLinkPath{"externalLinkPath"};
  std::optional<KeptParts> copy;
  const KeptParts& kept = *workbook.kept_parts;
  for (std::size_t p = 0; p < kept.parts.size(); ++p) {
    for (std::size_t r = 0; r < kept.parts[p].relationships.size(); ++r) {
      const PackageRelationship& rel = kept.parts[p].relationships[r];
      if (!rel.external || !relationship_kind_in(rel, kLinkPath)) continue;
      std::optional<std::string> rebased = rebased_target(rel.target, *source, *target);
      if (!rebased) continue;
      // The copy is made once, at the first changed target; rel still refers to the original
      // parts, so the loops go on reading those.
      if (!copy) copy = kept;
      copy->parts[p].relationships[r].target = std::move(*rebased);
    }
  }
  if (!copy) return std::nullopt;
  Workbook out = workbook;
  out.kept_parts = std::make_shared<const KeptParts>(std::move(*copy));
  return out;
}

}  // namespace tavix
