/*
 * Checks link targets against a short list of schemes and tidies SmartArt text. The keep rule
 * strips its input and accepts targets without a scheme, while the follow rule reads the input as
 * given and demands one. Both use the same scheme list.
 */
#include "word/doc/links.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"

namespace tavix::word {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_web_scheme(std::string_view scheme) {
  return eq_ignore_ascii_case_long(scheme, "http") || eq_ignore_ascii_case_long(scheme, "https") ||
         eq_ignore_ascii_case_long(scheme, "mailto");
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool is_allowed_link_target(std::string_view target) {
  const std::string t = strip_spaces_and_controls(target);
  if (t.empty()) return false;
  std::string slashes = t;
  // Backslashes count as slashes in this copy, so a target starting with two of either kind, or
  // one of each, is a network path.
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  if (slashes.size() >= 2 && slashes[0] == '/' && slashes[1] == '/') return false;

  const std::size_t colon = t.find(':');
  if (colon == std::string::npos || colon == 0) return true;
  const std::string_view scheme = std::string_view(t).substr(0, colon);
  // A character that cannot belong to a scheme makes the colon part of a path: a/b:c is relative,
  // while C:\x has the scheme C and is refused.
  if (!is_ascii_letter(scheme[0])) return true;
  for (char c : scheme.substr(1)) {
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return true;
  }
  return is_web_scheme(scheme);
}

bool is_followable_link(std::string_view target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  return is_web_scheme(target.substr(0, colon));
}

std::string clean_smart_art_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (!d.valid || !(is_white_space(d.code) || is_control(d.code))) break;
    i += d.length;
  }
  // The limit counts from the first kept character, so skipped ones do not use it up.
  std::string out = replace_control_chars(text.substr(i), 255);
  out.resize(trim_end_whitespace(out).size());
  return out;
}

}  // namespace tavix::word
