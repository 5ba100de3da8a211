// The pictures a fragment carries. A picture object names its bytes in the
// document's media store; a fragment keeps the bytes of the names its objects
// use, so what it holds shows the same pictures in any document it goes
// into, and pieces from different documents keep their own when one is
// appended to another.
#pragma once

#include <map>
#include <string>

#include "word/doc/document.h"

namespace tavix::word::detail {

// The entries of `media` that the fragment's picture objects name (its
// blocks and its parts, group members included), put into `fragment.media`.
void collect_fragment_media(const MediaMap& media, Fragment& fragment);

// Renames the pictures of the fragment's objects by the map (old name to
// new); the fragment's own media store is left as it is.
void rename_fragment_pictures(Fragment& fragment, const std::map<std::string, std::string>& names);

// Both hold the same bytes.
bool same_media(const MediaBytes& a, const MediaBytes& b);

// A picture name not used in either store, "image<n>.<ext>" with the
// extension of `name` ("png" when it has none).
std::string free_media_name(const MediaMap& a, const MediaMap& b, std::string_view name);

}  // namespace tavix::word::detail
