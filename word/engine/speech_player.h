// The session's reading-aloud player as the editor sees it: the sentences
// being read and where the reading stands. Only the read-aloud commands
// steer it; the editor reads the sentence being spoken to mark it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

// One sentence to speak: its cleaned text, its place (one paragraph) and
// the language to speak it in.
struct ReadingChunk {
  std::string text;
  Pos start;
  Pos end;
  std::optional<std::string> language;
  friend bool operator==(const ReadingChunk&, const ReadingChunk&) = default;
};

enum class PlayState : std::uint8_t { stopped, playing, paused };

struct SpeechPlayer {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<ReadingChunk> sentences;
  std::optional<std::string> error;
  std::uint64_t index = 0;
  std::uint64_t generation = 0;
  float rate = 1.0f;
  bool worker_running = false;
  PlayState status = PlayState::stopped;
  // The speech programs tried in order; tests put a stand-in here.
  std::vector<std::string> programs{"espeak-ng", "espeak"};
};

// The session's reading-aloud state.
struct SpeechControl {
  std::shared_ptr<SpeechPlayer> player = std::make_shared<SpeechPlayer>();
  bool disabled = false;  // PENNAVELO_SPEECH=off when the session was made
  bool skip_citations = true;
  bool open = false;

  // Reads PENNAVELO_SPEECH.
  static SpeechControl make();
  SpeechControl() = default;
  SpeechControl(SpeechControl&&) = default;
  SpeechControl& operator=(SpeechControl&&) = default;
  // Stops the reading, so that the worker ends with the session.
  ~SpeechControl();
};

// The sentence being read, while reading and before the end.
std::optional<ReadingChunk> current_sentence(const SpeechControl& c);

}  // namespace tavix::word
