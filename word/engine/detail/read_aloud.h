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
#include "word/engine/speech_player.h"

namespace tavix::word {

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

// The arguments of the speech program for one sentence: "-s", words per
// minute, then "-v" and the voice when the language names one, "--stdin".
std::vector<std::string> speech_arguments(float rate, const std::optional<std::string>& language);

// Player operations; each ends by starting the worker when it must run.
void speech_load(SpeechControl& c, std::vector<ReadingChunk> sentences);
void speech_toggle(SpeechControl& c);
void speech_step(SpeechControl& c, int direction);
void speech_stop(SpeechControl& c);
void speech_set_rate(SpeechControl& c, float rate);

}  // namespace tavix::word
