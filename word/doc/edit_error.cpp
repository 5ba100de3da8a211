/*
 * Builds the text forms of index paths, story references and edit errors by appending decimal
 * numbers to fixed English words, with the error text chosen by the variant's active alternative.
 */
#include "word/doc/edit_error.h"

#include "common/text/decimal.h"

namespace tavix::word {

std::string index_path_text(const IndexPath& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i) out += '/';
    out += ascii::decimal_text(path[i]);
  }
  return out;
}

std::string story_ref_text(StoryRef story) {
  if (story.is_body()) return "Body";
  std::string out = "Part(";
  out += ascii::decimal_text(story.part);
  out += ')';
  return out;
}

std::string edit_error_text(const EditError& error) {
  struct Visitor {
    std::string operator()(const EditError::BadOffset& e) const {
      std::string out = "offset ";
      out += ascii::decimal_text(e.offset);
      out += " is not a character boundary in the paragraph";
      return out;
    }
    std::string operator()(const EditError::NoParagraph& e) const {
      return "no paragraph at " + e.path;
    }
    std::string operator()(const EditError::NoStory& e) const {
      return "no story " + story_ref_text(e.story);
    }
    std::string operator()(const EditError::Message& e) const { return e.text; }
  };
  // The visitor needs an overload for each alternative of `kind`, so adding one without its text
  // does not compile.
  return std::visit(Visitor{}, error.kind);
}

}  // namespace tavix::word
