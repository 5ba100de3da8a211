// The one error value of the document model's edit operations, and the text
// forms of an index path and a story reference that its texts embed.
//
// Model edits fail with an EditError and change nothing they have not
// validated; the editing engine shows `edit_error_text` inside its own
// command errors, so the texts are fixed English strings.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavix::word {

// Locates a block inside a story: zero or more (table block, row, cell)
// triples, then the index of the block in the innermost block list.
using IndexPath = std::vector<std::uint32_t>;

// A story selector: the body (kind 0) or a part of the part map (kind 1,
// with its id). Every ordering of stories puts the body first and the parts
// after it by ascending id, which is the order of the members below.
struct StoryRef {
  std::uint32_t kind = 0;
  std::uint32_t part = 0;  // used only when kind is 1

  static constexpr StoryRef body() { return {0, 0}; }
  static constexpr StoryRef of_part(std::uint32_t id) { return {1, id}; }
  constexpr bool is_body() const { return kind == 0; }

  friend constexpr bool operator==(StoryRef a, StoryRef b) {
    return a.kind == b.kind && (a.kind == 0 || a.part == b.part);
  }
  friend constexpr auto operator<=>(StoryRef a, StoryRef b) {
    if (a.kind != b.kind) return a.kind <=> b.kind;
    return a.kind == 0 ? std::strong_ordering::equal : a.part <=> b.part;
  }
};

// "0/3/1/2"; the empty path gives "".
std::string index_path_text(const IndexPath& path);

// "Body", or "Part(7)".
std::string story_ref_text(StoryRef story);

struct EditError {
  struct BadOffset {
    std::uint64_t offset = 0;
    friend bool operator==(const BadOffset&, const BadOffset&) = default;
  };
  struct NoParagraph {
    std::string path;  // an index path already written as text
    friend bool operator==(const NoParagraph&, const NoParagraph&) = default;
  };
  struct NoStory {
    StoryRef story;
    friend bool operator==(const NoStory&, const NoStory&) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };

  std::variant<BadOffset, NoParagraph, NoStory, Message> kind;

  static EditError bad_offset(std::uint64_t offset) { return {BadOffset{offset}}; }
  static EditError no_paragraph(const IndexPath& path) {
    return {NoParagraph{index_path_text(path)}};
  }
  static EditError no_story(StoryRef story) { return {NoStory{story}}; }
  static EditError message(std::string text) { return {Message{std::move(text)}}; }

  friend bool operator==(const EditError&, const EditError&) = default;
};

// The short English text of an error.
std::string edit_error_text(const EditError& error);

}  // namespace tavix::word
