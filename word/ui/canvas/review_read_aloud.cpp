// The read-aloud highlight: asked once per frame by the page painting.
#include "word/ui/canvas/detail/review_read_aloud.h"

#include "word/engine/speech_player.h"

namespace tavix::word::ui {

std::optional<std::pair<Pos, Pos>> read_aloud_range(const Session& session, bool highlight) {
  if (!highlight) return std::nullopt;
  const auto sentence = current_sentence(session.speech());
  if (!sentence) return std::nullopt;
  return std::pair{session.document().clamp_position(sentence->start), session.document().clamp_position(sentence->end)};
}

}  // namespace tavix::word::ui
