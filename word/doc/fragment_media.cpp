// The pictures a fragment carries (see detail/fragment_media.h).
#include "word/doc/detail/fragment_media.h"

#include <functional>
#include <vector>

namespace tavix::word::detail {

namespace {

// Calls `fn` with every picture name of the object, group members included.
void for_each_picture(InlineObject& o, const std::function<void(std::string&)>& fn, std::uint32_t depth = 0) {
  // Groups at depth 0 to 15 are opened, which bounds the recursion: an image inside 16 nested
  // groups is still reached, one inside 17 is not.
  if (auto* image = o.as<InlineObject::Image>()) {
    fn(image->media);
  } else if (auto* group = o.as<InlineObject::Group>(); group && depth < 16) {
    for (GroupChild& c : group->children) for_each_picture(c.obj, fn, depth + 1);
  }
}

// Must visit the same objects as for_each_picture, because the renaming below uses this walk to
// decide which shared blocks to change.
void for_each_picture_const(const InlineObject& o, const std::function<void(const std::string&)>& fn,
                            std::uint32_t depth = 0) {
  if (const auto* image = o.as<InlineObject::Image>()) {
    fn(image->media);
  } else if (const auto* group = o.as<InlineObject::Group>(); group && depth < 16) {
    for (const GroupChild& c : group->children) for_each_picture_const(c.obj, fn, depth + 1);
  }
}

bool names_a_picture(const InlineObject& o) {
  bool found = false;
  for_each_picture_const(o, [&](const std::string&) { found = true; });
  return found;
}

}  // namespace

void collect_fragment_media(const MediaMap& media, Fragment& fragment) {
  if (media.empty()) return;
  const auto take = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) {
      for_each_picture_const(o, [&](const std::string& name) {
        // An entry the fragment already carries under this name is kept. A name that `media` does
        // not know is passed over, so the picture stays without an entry.
        if (fragment.media.contains(name)) return;
        if (const auto it = media.find(name); it != media.end()) fragment.media.emplace(name, it->second);
      });
    }
  };
  for (const Block& b : fragment.blocks) Block::for_each_paragraph(b, take);
  for (const auto& [id, part] : fragment.parts) {
    for (const SharedBlock& h : part.blocks) Block::for_each_paragraph(*h, take);
  }
}

void rename_fragment_pictures(Fragment& fragment, const std::map<std::string, std::string>& names) {
  if (names.empty()) return;
  const auto rename = [&](Paragraph& p) {
    bool changed = false;
    for (InlineObject& o : p.objects) {
      for_each_picture(o, [&](std::string& name) {
        // Each name is looked up once per visit, so a map from a to b and from b to a swaps the
        // two within a paragraph.
        if (const auto it = names.find(name); it != names.end()) {
          name = it->second;
          changed = true;
        }
      });
    }
    // Paragraphs in which no name was replaced keep their revision.
    if (changed) p.renew_rev();
  };
  const auto refers = [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects)
      if (names_a_picture(o)) return true;
    return false;
  };
  for (Block& b : fragment.blocks) Block::for_each_paragraph_mut(b, rename);
  for (auto& [id, part] : fragment.parts) {
    for (SharedBlock& h : part.blocks) {
      // Blocks of parts are held through shared handles, so a read-only pass comes first and
      // make_private is called only for blocks that name a picture, whether or not that name is in
      // the map.
      bool any = false;
      Block::for_each_paragraph(*h, [&](const Paragraph& p) { any = any || refers(p); });
      if (any) Block::for_each_paragraph_mut(Block::make_private(h), rename);
    }
  }
}

// Comparing the handles first avoids reading the bytes when both are the same. Two empty handles
// are equal; an empty one never equals a filled one.
bool same_media(const MediaBytes& a, const MediaBytes& b) { return a == b || (a && b && *a == *b); }

std::string free_media_name(const MediaMap& a, const MediaMap& b, std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot, or with nothing after its last dot, gets "png".
  const std::string ext = dot == std::string_view::npos || dot + 1 == name.size() ? std::string("png")
                                                                                  : std::string(name.substr(dot + 1));
  // Starts above the combined entry count and moves up until both maps lack the name. With 2 and 3
  // entries and "photo.jpg", the first candidate is image6.jpg.
  for (std::uint64_t n = a.size() + b.size() + 1;; ++n) {
    std::string candidate = "image" + std::to_string(n) + "." + ext;
    if (!a.contains(candidate) && !b.contains(candidate)) return candidate;
  }
}

}  // namespace tavix::word::detail
