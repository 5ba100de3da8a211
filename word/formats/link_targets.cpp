/*
 * Decides whether a link target may become a link: it normalises a copy first, so that blanks or
 * backslashes cannot hide the start or the scheme, and then judges what stands before the first
 * colon.
 */
#include "word/formats/link_targets.h"

#include <string>

#include "common/text/ascii.h"

namespace tavix::formats {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool is_safe_link_target(std::string_view target) {
  std::string t;
  t.reserve(target.size());
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) continue;
    t += c == '\\' ? '/' : c;
  }
  if (t.empty() || t.starts_with("//")) return false;
  const std::size_t colon = t.find(':');
  if (colon == std::string::npos) return true;
  const std::string_view scheme = std::string_view(t).substr(0, colon);
  bool is_scheme = !scheme.empty() && ascii_letter(scheme[0]);
  for (char c : scheme) {
    if (!(ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) is_scheme = false;
  }
  // The colon belongs to a relative target here: in "a/b:c" the slash cannot be part of a scheme.
  if (!is_scheme) return true;
  return ascii::iequal(scheme, "http") || ascii::iequal(scheme, "https") ||
         ascii::iequal(scheme, "mailto");
}

}  // namespace tavix::formats
