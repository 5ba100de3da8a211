// Reading aloud: the sentences of a stretch of one story with their
// languages, and the player that speaks them on its own "read-aloud"
// thread through espeak-ng (else espeak), steered by the commands through
// one shared state under a mutex.
//
// The worker never touches the document: it reads its own copies of the
// sentences. Commands interrupt it by raising the generation: the worker
// polls it every 30 ms while the speech program runs and kills the program
// when it changed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

constexpr std::size_t kMaxReadingChunks = 20000;

// The sentences from `start` to `end` (none: the end of the start's story).
std::vector<ReadingChunk> build_reading_chunks(const Document& doc, const Pos& start, const std::optional<Pos>& end,
                                               bool skip_citations);
// CITATION, BIBLIOGRAPHY, and the ADDIN fields of the reference managers.
bool is_citation_field(std::string_view instruction);
std::optional<std::string> speech_language(std::string_view text, const std::optional<std::string>& lang,
                                           const std::optional<std::string>& lang_bidi);
std::optional<std::string> detect_script_language(std::string_view text);
std::optional<std::string> valid_language_tag(std::string_view text);
bool language_matches_script(std::string_view code, std::string_view tag);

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

// The arguments of the speech program for one sentence: "-s", words per
// minute, then "-v" and the voice when the language names one, "--stdin".
std::vector<std::string> speech_arguments(float rate, const std::optional<std::string>& language);

// Player operations; each ends by starting the worker when it must run.
void speech_load(SpeechControl& c, std::vector<ReadingChunk> sentences);
void speech_toggle(SpeechControl& c);
void speech_step(SpeechControl& c, int direction);
void speech_stop(SpeechControl& c);
void speech_set_rate(SpeechControl& c, float rate);
// The sentence being read, while reading and before the end.
std::optional<ReadingChunk> current_sentence(const SpeechControl& c);

}  // namespace tavix::word
