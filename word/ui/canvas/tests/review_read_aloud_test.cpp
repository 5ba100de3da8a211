// The read-aloud highlight range.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/speech_player.h"
#include "word/ui/canvas/detail/review_read_aloud.h"

namespace tavix::word::ui {
namespace {

Pos read_aloud_at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

TEST(ReadAloudHighlight, TheSentenceBeingSpokenClamped) {
  Session s(Document::from_plain_text("First sentence here. Second one.\nNext."));
  // Nothing loaded: nothing to mark.
  EXPECT_FALSE(read_aloud_range(s, true));
  {
    SpeechPlayer& p = *s.speech().player;
    std::lock_guard lock(p.mutex);
    p.sentences = {ReadingChunk{"Second one.", read_aloud_at(0, 21), read_aloud_at(0, 32), std::nullopt}};
    p.status = PlayState::paused;
    p.index = 0;
  }
  EXPECT_EQ(read_aloud_range(s, true), (std::pair{read_aloud_at(0, 21), read_aloud_at(0, 32)}));
  // The flag off: nothing, even while a sentence is current.
  EXPECT_FALSE(read_aloud_range(s, false));
  // The paragraph shortened by an edit: the range ends at its new end.
  ASSERT_TRUE(s.execute("select.range", JsonValue{{"anchor", pos_to_json(read_aloud_at(0, 25))},
                                                  {"focus", pos_to_json(read_aloud_at(0, 32))}}));
  ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
  EXPECT_EQ(read_aloud_range(s, true), (std::pair{read_aloud_at(0, 21), read_aloud_at(0, 25)}));
  // Past the last sentence, or stopped: nothing.
  {
    SpeechPlayer& p = *s.speech().player;
    std::lock_guard lock(p.mutex);
    p.index = 1;
  }
  EXPECT_FALSE(read_aloud_range(s, true));
  {
    SpeechPlayer& p = *s.speech().player;
    std::lock_guard lock(p.mutex);
    p.index = 0;
    p.status = PlayState::stopped;
  }
  EXPECT_FALSE(read_aloud_range(s, true));
}

}  // namespace
}  // namespace tavix::word::ui
