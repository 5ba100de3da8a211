/*
 * Checks the message given for the edit errors built here, the slash-separated text of index
 * paths, and the order of story references.
 */
#include "word/doc/edit_error.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

namespace tavix::word {
namespace {

TEST(EditError, Texts) {
  // The id 4294967295 is the largest 32-bit unsigned value, so it must be printed as unsigned; a
  // signed conversion would show -1.
  expect_results<EditError, const char*>(edit_error_text, {
      {EditError::bad_offset(7), "offset 7 is not a character boundary in the paragraph"},
      {EditError::no_paragraph({0, 3, 1, 2}), "no paragraph at 0/3/1/2"},
      {EditError::no_paragraph({}), "no paragraph at "},
      {EditError::no_story(StoryRef::body()), "no story Body"},
      {EditError::no_story(StoryRef::of_part(7)), "no story Part(7)"},
      {EditError::no_story(StoryRef::of_part(4294967295u)), "no story Part(4294967295)"},
      {EditError::message("range spans stories"), "range spans stories"},
  });
}

TEST(EditError, IndexPathText) {
  EXPECT_EQ(index_path_text({5}), "5");
  EXPECT_EQ(index_path_text({}), "");
  EXPECT_EQ(index_path_text({0, 3, 1, 2}), "0/3/1/2");
}

TEST(StoryRef, BodyBeforePartsByAscendingId) {
  EXPECT_LT(StoryRef::body(), StoryRef::of_part(0));
  // Ids 2 and 10 tell numeric order from text order, where "10" would come first.
  EXPECT_LT(StoryRef::of_part(2), StoryRef::of_part(10));
  // The part id of a body reference means nothing.
  EXPECT_EQ((StoryRef{0, 5}), StoryRef::body());
}

}  // namespace
}  // namespace tavix::word
