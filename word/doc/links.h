// Three text rules that readers, writers and commands share: which link
// targets a converter may keep, which links the canvas may open, and how a
// SmartArt item's text is cleaned.
#pragma once

#include <string>
#include <string_view>

namespace tavix::word {

// True for relative references and http, https or mailto addresses; false
// for network paths, drive letters and every other scheme. Control
// characters and spaces are removed everywhere before the scheme is read,
// so "java\tscript:" is refused.
bool is_allowed_link_target(std::string_view target);

// True when the text before the first ':' is http, https or mailto (ASCII
// case ignored); nothing is trimmed.
bool is_followable_link(std::string_view target);

inline constexpr std::string_view kOnlyWebLinksMessage =
    "Only web (http, https) and email (mailto) links can be followed";

// Leading white space and control characters skipped, at most 255
// characters with control characters as spaces, trailing white space
// removed.
std::string clean_smart_art_text(std::string_view text);

}  // namespace tavix::word
