// The reading aloud family: read aloud, play and pause, next and previous
// sentence, stop, speed, skipping citations, the status, and moving the
// caret past a citation.
#include <algorithm>
#include <array>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "word/engine/command.h"
#include "word/engine/detail/read_aloud.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

constexpr std::string_view kSpeech = "Review › Speech";

// No default case, so a compiler can warn when a new PlayState goes unhandled. `stopped` breaks
// out to the final return, which also catches a value outside the enum.
std::string_view play_state_name(PlayState s) {
  switch (s) {
    case PlayState::playing: return "playing";
    case PlayState::paused: return "paused";
    case PlayState::stopped: break;
  }
  return "stopped";
}

// Builds the reply that the reading commands share. The player's mutex is held for the whole
// snapshot, so state, index, count and current sentence belong to the same moment. Callers must
// not hold that mutex when they call this.
JsonValue speech_status(const Session& s) {
  SpeechPlayer& p = *s.state().speech.player;
  std::lock_guard lock(p.mutex);
  JsonValue current = nullptr;
  // `current` stays null while stopped, even if sentences are still loaded. The index test guards
  // the lookup below, since an index equal to the count would read past the end.
  if (p.status != PlayState::stopped && p.index < p.sentences.size()) {
    const ReadingChunk& c = p.sentences[p.index];
    current = JsonValue{{"text", c.text}, {"start", pos_to_json(c.start)}, {"end", pos_to_json(c.end)}};
  }
  return JsonValue{{"state", play_state_name(p.status)},
                   {"open", s.state().speech.open},
                   {"index", p.index},
                   {"count", p.sentences.size()},
                   {"rate", static_cast<double>(p.rate)},
                   {"skipCitations", s.state().speech.skip_citations},
                   {"current", std::move(current)},
                   {"error", p.error ? JsonValue(*p.error) : JsonValue(nullptr)}};
}

// Returns a copy taken under the lock. The lock is released before the caller acts on it, so the
// answer is a snapshot and not a hold on the player.
PlayState play_state(const Session& s) {
  std::lock_guard lock(s.state().speech.player->mutex);
  return s.state().speech.player->status;
}

// Starts reading when the player is stopped, otherwise toggles it. `skipCitations` is stored
// before that choice, so it is kept on a toggle too, but the sentences already loaded are not
// rebuilt here. A selection limits the reading to its two ends; a bare caret reads from there with
// no end given.
CommandResult review_read_aloud(Session& s, const JsonValue& args) {
  if (auto skip = arg_bool(args, "skipCitations")) s.state().speech.skip_citations = *skip;
  if (play_state(s) != PlayState::stopped) {
    speech_toggle(s.state().speech);
    return speech_status(s);
  }
  std::vector<ReadingChunk> chunks;
  const auto [start, end] = s.state().selection.ordered();
  if (start != end) {
    chunks = build_reading_chunks(s.state().document, start, end, s.state().speech.skip_citations);
  } else {
    chunks = build_reading_chunks(s.state().document, start, std::nullopt, s.state().speech.skip_citations);
    // Nothing readable after the caret, for instance when it sits behind the last text, restarts
    // from the beginning of the same story. A selection gets no such second try and ends in the
    // error below.
    if (chunks.empty()) {
      chunks = build_reading_chunks(s.state().document, s.state().document.story_start(start.story), std::nullopt,
                                    s.state().speech.skip_citations);
    }
  }
  if (chunks.empty()) return std::unexpected(SessionError::failed("there's nothing to read"));
  speech_load(s.state().speech, std::move(chunks));
  return speech_status(s);
}

CommandResult read_aloud_play_pause(Session& s, const JsonValue& args) {
  bool held = false;
  {
    // The lock is confined to this block because review_read_aloud and speech_status take the same
    // mutex themselves; holding it longer would make this thread lock it twice.
    std::lock_guard lock(s.state().speech.player->mutex);
    // Tests for loaded sentences, not for the play state, so a stopped player that still holds
    // sentences is toggled rather than loaded anew.
    held = !s.state().speech.player->sentences.empty();
  }
  if (!held) return review_read_aloud(s, args);
  speech_toggle(s.state().speech);
  return speech_status(s);
}

CommandResult read_aloud_next(Session& s, const JsonValue&) {
  speech_step(s.state().speech, +1);
  return speech_status(s);
}

CommandResult read_aloud_previous(Session& s, const JsonValue&) {
  speech_step(s.state().speech, -1);
  return speech_status(s);
}

CommandResult read_aloud_stop(Session& s, const JsonValue&) {
  speech_stop(s.state().speech);
  return speech_status(s);
}

CommandResult read_aloud_speed(Session& s, const JsonValue& args) {
  std::optional<float> rate;
  // `value` wins over `rate`. A key that is missing, not a number or not finite falls through to
  // the next one, and the error comes only when both fail.
  for (std::string_view key : {"value", "rate"}) {
    const JsonValue& v = arg(args, key);
    if (!v.is_number()) continue;
    const float f = static_cast<float>(v.get<double>());
    // Tested after the narrowing to float, so the check covers the very number handed to
    // speech_set_rate.
    if (std::isfinite(f)) {
      rate = f;
      break;
    }
  }
  if (!rate) return std::unexpected(SessionError::bad_params("`value` (number, 0.5…3) is required"));
  speech_set_rate(s.state().speech, *rate);
  return speech_status(s);
}

CommandResult read_aloud_skip_citations(Session& s, const JsonValue& args) {
  const std::optional<bool> value = arg_bool(args, "value");
  const bool next = value.value_or(!s.state().speech.skip_citations);
  // Asking for the setting already in force returns here, so the running sentence isn't reloaded
  // and started again.
  if (next == s.state().speech.skip_citations) return speech_status(s);
  s.state().speech.skip_citations = next;
  const std::optional<ReadingChunk> current = current_sentence(s.state().speech);
  if (current) {
    // Read before speech_load, which replaces what the player holds. The toggle after the load
    // returns a paused reader to its pause; it counts on the load having started playback.
    const bool paused = play_state(s) == PlayState::paused;
    std::vector<ReadingChunk> chunks = build_reading_chunks(s.state().document, current->start, std::nullopt, next);
    // When nothing is left to read under the new setting, the old sentences stay loaded, though
    // the setting itself has already changed.
    if (!chunks.empty()) {
      speech_load(s.state().speech, std::move(chunks));
      if (paused) speech_toggle(s.state().speech);
    }
  }
  return speech_status(s);
}

CommandResult read_aloud_status(Session& s, const JsonValue&) { return speech_status(s); }

// Tells whether the text between two citations merely separates them: "; " does, " and " fails at
// the "a". Empty text counts as a gap, so adjoining citations join. U8_NEXT advances `i` itself,
// hence the loop has no increment.
bool citation_gap(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, text.size(), c);
    if (c == ',' || c == ';') continue;
    // U8_NEXT yields a negative value for malformed UTF-8, which is refused before the property
    // lookup.
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  }
  return true;
}

// Collects the citations of the caret's story, finds the first one ending after the caret, then
// stretches over neighbours separated by citation_gap text. With citations at 10–13 and 15–18 and
// "; " between them, a caret at 11 lands on 18. With a selection, the search starts from its
// earlier end.
CommandResult caret_past_citation(Session& s, const JsonValue&) {
  const Pos caret = s.state().selection.ordered().first;
  const StoryRef story = caret.story;
  std::vector<std::pair<Pos, Pos>> citations;
  for (const FieldRange& f : s.state().document.field_ranges(story)) {
    if (!is_citation_field(f.instr)) continue;
    Pos end = f.end;
    // An inline object takes 3 offsets, so a field whose end is recorded at 20 is passed at 23.
    // The object form below gets the same 3.
    end.off += 3;
    citations.emplace_back(f.start, end);
  }
  visit_story_objects(s.state().document, story, [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    const auto* f = o.as<InlineObject::Field>();
    if (f && is_citation_field(f->instr)) citations.emplace_back(at, Pos{at.story, at.path, at.off + 3});
  });
  // Two sources were appended one after the other, while the scan and the joining below need
  // document order.
  std::stable_sort(citations.begin(), citations.end(),
                   [](const auto& a, const auto& b) { return compare_pos(a.first, b.first) < 0; });
  // A citation ending exactly at the caret is skipped, so running the command again moves on to
  // the next one instead of staying put.
  std::size_t i = 0;
  while (i < citations.size() && compare_pos(citations[i].second, caret) <= 0) ++i;
  if (i == citations.size()) return std::unexpected(SessionError::failed("there's no citation after the caret"));
  Pos end = citations[i].second;
  for (std::size_t k = i + 1; k < citations.size(); ++k) {
    const Pos& next = citations[k].first;
    // Joining stays within one paragraph. A citation that starts before the current end, as a
    // nested one does, stops it; otherwise the length given to substr would be negative.
    if (!(next.story == end.story) || next.path != end.path || next.off < end.off) break;
    const Paragraph* p = s.state().document.paragraph_at(end);
    // Together with the order test above, this keeps both offsets inside the text, so substr can't
    // throw.
    if (!p || next.off > p->text.size()) break;
    if (!citation_gap(std::string_view(p->text).substr(end.off, next.off - end.off))) break;
    end = citations[k].second;
  }
  s.state().selection = Selection::collapsed_at(s.state().document.clamp_position(end));
  s.state().goal_x.reset();
  return s.selection_value();
}

}  // namespace

void register_read_aloud_commands(std::vector<CommandSpec>& out) {
  const std::array records{
      CommandSpec{"review.readAloud", "Read Aloud", kSpeech, "Mod+Alt+Space", R"~({"skipCitations"?: bool})~", nullptr,
                  review_read_aloud, false},
      CommandSpec{"readAloud.playPause", "Play/Pause", kSpeech, "", "{}", nullptr, read_aloud_play_pause, false},
      CommandSpec{"readAloud.next", "Next Sentence", kSpeech, "", "{}", nullptr, read_aloud_next, false},
      CommandSpec{"readAloud.previous", "Previous Sentence", kSpeech, "", "{}", nullptr, read_aloud_previous, false},
      CommandSpec{"readAloud.stop", "Stop Reading", kSpeech, "", "{}", nullptr, read_aloud_stop, false},
      CommandSpec{"readAloud.speed", "Reading Speed", kSpeech, "", R"~({"value": number (0.5…3, 1 = normal)})~",
                  nullptr, read_aloud_speed, false},
      CommandSpec{"readAloud.skipCitations", "Skip Citations and Bibliography", kSpeech, "",
                  R"~({"value"?: bool})~", nullptr, read_aloud_skip_citations, false},
      CommandSpec{"readAloud.status", "Read Aloud Status", kSpeech, "", "{}", nullptr, read_aloud_status, false},
      CommandSpec{"caret.pastCitation", "Move Past Citation", "Zotero › Citations", "", "{}", nullptr,
                  caret_past_citation, false},
  };
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
