// Reading aloud: the sentences and their languages, the speech program's
// arguments, the player through its commands (silent, and with a stand-in
// speech program that records what it was given), and moving past citations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/text/tests/expect_results.h"
#include "common/text/tests/texts_of.h"
#include "word/engine/detail/read_aloud.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/body_text.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::at;

using test::J;

// Checks reading aloud in three layers: text is cut into sentences and given a language and
// program arguments by plain functions, then the commands move through the sentences with speech
// disabled, and last a shell script takes the place of the speech program. With speech disabled
// nothing advances by itself, so the index can be checked after each command. With the script a
// worker moves the reading on in the background, so those tests wait for a state and don't assume
// one. The switch and the program list are set before playing starts.
std::vector<std::string> chunk_texts(const std::vector<ReadingChunk>& chunks) {
  return texts_of(chunks, &ReadingChunk::text);
}

std::vector<std::string> read_text(std::string_view text) {
  const Document doc = Document::from_plain_text(text);
  // Reads from the start of the body with no end position and with citations skipped.
  return chunk_texts(build_reading_chunks(doc, doc.story_start(StoryRef::body()), std::nullopt, true));
}

TEST(ReadingChunks, SentenceEnds) {
  // A full stop after a known abbreviation, an initial or inside a number doesn't end a sentence.
  // A small letter after the mark doesn't hold it together either: "Wait... what?" gives two. A
  // closing quotation mark stays with its sentence, a stretch of mere punctuation gives none, tabs
  // and runs of blanks become one blank, and the end of a paragraph ends the sentence even without
  // a mark.
  expect_results<std::string_view, std::vector<std::string>>(read_text, {
      {"Dr. Smith arrived. He sat.", {"Dr. Smith arrived.", "He sat."}},
      {"See e.g. the table. Next.", {"See e.g. the table.", "Next."}},
      {"It costs 3.50 dollars.", {"It costs 3.50 dollars."}},
      {"Wait... what?", {"Wait...", "what?"}},
      {"He said \xE2\x80\x9CGo!\xE2\x80\x9D Then left.", {"He said \xE2\x80\x9CGo!\xE2\x80\x9D", "Then left."}},
      {"J. Doe wrote it.", {"J. Doe wrote it."}},
      {"\xE2\x80\x94 ...", {}},
      {"one\ttwo   three", {"one two three"}},
      {"First line.\nSecond line", {"First line.", "Second line"}},
  });
}

TEST(ReadingChunks, LongSentencesAreCutAtSpacesAfter600Characters) {
  std::string text;
  while (text.size() < 1500) text += "abcd ";
  // The text has no sentence end, so length alone decides: two cuts a little after 600 characters
  // each, and a rest of about 300, make three pieces.
  text.resize(1500);
  const std::vector<std::string> chunks = read_text(text);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_GE(chunks[0].size(), 600u);
  // Words come every five characters, so the next blank is at most five beyond the limit. A cut
  // further on would mean that a blank was passed over.
  EXPECT_LE(chunks[0].size(), 605u);
}

TEST(ReadingChunks, RangesAndCitationFieldsSkipped) {
  Document doc = Document::from_plain_text("As shown . Later text.");
  // A citation field in place of the blank between "shown" and ".".
  InlineObject::Field cite;
  cite.instr = " ADDIN ZOTERO_ITEM CSL_CITATION {}";
  cite.result = "(Smith 2020)";
  // Offset 9 is after the blank that follows "shown". Skipping the field would leave "As shown ."
  // with a gap, so the expected "As shown." also proves that the blank before the full stop is
  // dropped.
  ASSERT_TRUE(doc.insert_object(at(0, 9), InlineObject(cite), CharProps{}));
  auto chunks = build_reading_chunks(doc, at(0, 0), std::nullopt, true);
  EXPECT_EQ(chunk_texts(chunks), (std::vector<std::string>{"As shown.", "Later text."}));
  EXPECT_EQ(chunks[0].start, at(0, 0));
  // With skipping off, the field is read by its result, not by its instruction.
  chunks = build_reading_chunks(doc, at(0, 0), std::nullopt, false);
  EXPECT_EQ(chunk_texts(chunks)[0], "As shown (Smith 2020).");
  // A stretch that ends inside the paragraph.
  chunks = build_reading_chunks(doc, at(0, 3), at(0, 8), true);
  EXPECT_EQ(chunk_texts(chunks), std::vector<std::string>{"shown"});
  EXPECT_EQ(chunks[0].start, at(0, 3));
  EXPECT_EQ(chunks[0].end, at(0, 8));
}

TEST(ReadingChunks, CitationFieldTest) {
  // The first word decides, in any case and after leading blanks. ADDIN alone isn't enough: a
  // known citation word has to follow it, and more letters may come after that word, as in
  // EN.REFLISTX.
  expect_results<std::string_view, bool>(is_citation_field, {
      {" CITATION Smi20 \\l 1033", true},  {"bibliography", true},
      {"ADDIN ZOTERO_ITEM CSL_CITATION", true}, {"ADDIN  csl_bibliography", true},
      {"ADDIN EN.CITE <x/>", true},       {"ADDIN EN.REFLISTX", true},
      {"ADDIN OTHER", false},              {"PAGE", false},
      {"", false},
  });
}

TEST(ReadingChunks, Languages) {
  // The arguments are the text, its language and a second language that the fa-IR row prefers to
  // the first. The letters overrule a language that doesn't fit them, but a fitting one is kept:
  // the same text gives "ru" under en-US and "uk-UA" under uk-UA. Latin text keeps its language,
  // and "12" is no language tag, so there is none.
  expect_calls<std::string_view, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>(
      speech_language, {
      {"\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1", "de-DE", std::nullopt, "el"},
      {"Good morning", "de-DE", std::nullopt, "de-DE"},
      {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "en-US", "fa-IR", "fa-IR"},
      {"\xD1\x97\xD0\xB6\xD0\xB0\xD0\xBA", "en-US", std::nullopt, "uk"},
      {"\xD0\xB4\xD0\xBE\xD0\xBC", "en-US", std::nullopt, "ru"},
      {"\xD0\xB4\xD0\xBE\xD0\xBC", "uk-UA", std::nullopt, "uk-UA"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE", "en-US", std::nullopt, "ja"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "en-US", std::nullopt, "zh"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "ja-JP", std::nullopt, "ja-JP"},
      {"\xE3\x81\xAE\xE3\x81\xAE", "zh-CN", std::nullopt, "ja"},
      {"plain", "12", std::nullopt, std::nullopt},
  });
  // 10 Greek letters among 60 Latin ones: no script.
  std::string mixed(60, 'a');
  // The share is 10 of 70 letters, one in seven, which is too few to overrule the marked language.
  for (int i = 0; i < 10; ++i) mixed += "\xCE\xB1";
  EXPECT_EQ(detect_script_language(mixed), std::nullopt);
}

TEST(SpeechProgram, Arguments) {
  // The speed is 180 times the rate: 0.5 gives 90 and 3 gives 540. The voice is the part of the
  // tag before the first hyphen, in small letters. English gets no voice argument, and neither
  // does a malformed tag such as "x_y". The sentence itself isn't among the arguments; it goes in
  // through standard input.
  expect_calls<float, std::optional<std::string>, std::vector<std::string>>(speech_arguments, {
      {1.0f, std::nullopt, {"-s", "180", "--stdin"}},
      {0.5f, "en-GB", {"-s", "90", "--stdin"}},
      {3.0f, "de-DE", {"-s", "540", "-v", "de", "--stdin"}},
      {1.0f, "zh-Hant-TW", {"-s", "180", "-v", "zh", "--stdin"}},
      {1.0f, "12", {"-s", "180", "--stdin"}},
      {1.0f, "x_y", {"-s", "180", "--stdin"}},
      {1.0f, "FRA", {"-s", "180", "-v", "fra", "--stdin"}},
  });
}

// --- the commands, silent


TEST(ReadAloudCommands, StartPauseStepAndStop) {
  Session empty;
  empty.state().speech.disabled = true;
  auto nothing = empty.execute("readAloud.playPause", JsonValue::object());
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().display(), "there's nothing to read");

  // Three sentences in two paragraphs, so the indexes run from 0 to 2.
  Session s(Document::from_plain_text("One. Two.\nThree."));
  s.state().speech.disabled = true;
  ASSERT_TRUE(s.execute("caret.docEnd", JsonValue::object()));
  auto r = s.execute("review.readAloud", JsonValue::object());
  ASSERT_TRUE(r) << r.error().display();
  // From the end of the body the whole body is read.
  EXPECT_EQ((*r)["state"], "playing");
  EXPECT_EQ((*r)["count"], 3);
  EXPECT_EQ((*r)["open"], true);
  EXPECT_EQ((*r)["current"]["text"], "One.");
  EXPECT_EQ((*r)["current"]["start"], pos_to_json(at(0, 0)));
  // Silent: the sentence stays current until a command moves on.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ((*s.execute("readAloud.status", JsonValue::object()))["index"], 0);
  // The command that starts reading also pauses it when it is already playing.
  EXPECT_EQ((*s.execute("review.readAloud", JsonValue::object()))["state"], "paused");
  EXPECT_EQ((*s.execute("readAloud.playPause", JsonValue::object()))["state"], "playing");
  // Stepping stops at both ends: previous at index 0 stays at 0, and next at index 2 stays at 2
  // without ending the reading.
  EXPECT_EQ((*s.execute("readAloud.previous", JsonValue::object()))["index"], 0);
  EXPECT_EQ((*s.execute("readAloud.next", JsonValue::object()))["index"], 1);
  EXPECT_EQ((*s.execute("readAloud.next", JsonValue::object()))["index"], 2);
  EXPECT_EQ((*s.execute("readAloud.next", JsonValue::object()))["index"], 2);
  auto stopped = s.execute("readAloud.stop", JsonValue::object());
  EXPECT_EQ((*stopped)["state"], "stopped");
  EXPECT_EQ((*stopped)["open"], false);
  EXPECT_EQ((*stopped)["current"], nullptr);
  // Next after stop plays the next sentence of the kept list.
  s.execute("readAloud.previous", JsonValue::object());
  auto again = s.execute("readAloud.status", JsonValue::object());
  EXPECT_EQ((*again)["state"], "playing");
  EXPECT_EQ((*again)["index"], 1);
}

TEST(ReadAloudCommands, SpeedAndSkipCitations) {
  Session s(Document::from_plain_text("One. Two."));
  s.state().speech.disabled = true;
  struct Case {
    std::string_view args;
    std::optional<double> rate;  // none: refused
  };
  // Numbers outside 0.5 to 3 are pulled to the nearer end, and `rate` is taken in place of
  // `value`. A value as large as 1e300 is refused and not pulled to 3, the same as text or a
  // missing value.
  const Case cases[] = {{R"({"value":5})", 3.0},     {R"({"value":0.1})", 0.5}, {R"({"rate":2})", 2.0},
                        {R"({"value":"fast"})", {}}, {R"({"value":1e300})", {}}, {"{}", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("readAloud.speed", J(c.args));
    if (!c.rate) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), "bad parameters: `value` (number, 0.5…3) is required");
    } else {
      ASSERT_TRUE(r);
      EXPECT_DOUBLE_EQ((*r)["rate"].get<double>(), *c.rate);
    }
  }
  auto same = s.execute("readAloud.skipCitations", J(R"({"value":true})"));
  EXPECT_EQ((*same)["skipCitations"], true);
  // A boolean sets the option; anything else, or no value, flips it. It was true after the call
  // above, so "no" makes it false because it flips, not because of what it says.
  auto toggled = s.execute("readAloud.skipCitations", J(R"({"value":"no"})"));
  EXPECT_EQ((*toggled)["skipCitations"], false);
  // While paused, a new setting gathers again and stays paused.
  ASSERT_TRUE(s.execute("review.readAloud", JsonValue::object()));
  ASSERT_TRUE(s.execute("readAloud.next", JsonValue::object()));
  ASSERT_TRUE(s.execute("readAloud.playPause", JsonValue::object()));
  // No value, so the option flips back to true. The list is built again from the current sentence
  // on, not from the start: reading stood at "Two.", so the new list holds that one sentence.
  auto regathered = s.execute("readAloud.skipCitations", JsonValue::object());
  EXPECT_EQ((*regathered)["state"], "paused");
  EXPECT_EQ((*regathered)["count"], 1);
  EXPECT_EQ((*regathered)["current"]["text"], "Two.");
}

TEST(ReadAloudCommands, MovePastCitations) {
  Session s;
  s.state().speech.disabled = true;
  InlineObject::Field cite;
  cite.instr = "CITATION x";
  cite.result = "(x)";
  // "See " [cite 4-7] "; " [cite 9-12] " and " [cite 17-20] " end."
  Paragraph p = Paragraph::from_text("See ", CharProps{});
  // An assertion inside the lambda leaves the lambda alone, not the test; the test would go on
  // with a citation missing and fail at the offsets below.
  const auto add_cite = [&] {
    ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(cite), CharProps{}));
  };
  add_cite();
  ASSERT_TRUE(p.insert_text(p.text.size(), "; ", CharProps{}));
  add_cite();
  ASSERT_TRUE(p.insert_text(p.text.size(), " and ", CharProps{}));
  add_cite();
  ASSERT_TRUE(p.insert_text(p.text.size(), " end.", CharProps{}));
  // This replaces the whole body, so the selection is then set anew to a position that exists in
  // the new paragraph.
  ASSERT_TRUE(s.state().document.set_story_blocks(StoryRef::body(), BlockList{Block::shared(p)}));
  s.state().selection = Selection::collapsed_at(at(0, 0));
  auto r = s.execute("caret.pastCitation", JsonValue::object());
  ASSERT_TRUE(r) << r.error().display();
  // The first two, separated by "; ", are passed together.
  EXPECT_EQ(s.selection().focus, at(0, 4 + 3 + 2 + 3));
  ASSERT_TRUE(s.execute("caret.pastCitation", JsonValue::object()));
  // From 12, " and " adds 5 and the last field 3, which makes 20. Words between two citations keep
  // them apart, so this one takes a step of its own.
  EXPECT_EQ(s.selection().focus, at(0, 12 + 5 + 3));
  auto none = s.execute("caret.pastCitation", JsonValue::object());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "there's no citation after the caret");
  EXPECT_EQ(s.selection().focus, at(0, 20));
}

// --- a stand-in speech program

class StandInSpeech : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side out of each other's directories;
    // shared files would mix up the recorded arguments.
    dir_ = std::filesystem::temp_directory_path() /
           ("tavix-speech-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A program that records its arguments and its input, then waits `seconds`.
  std::string program(std::string_view name, int seconds, int exit_code = 0) {
    const std::filesystem::path path = dir_ / std::string(name);
    // The script appends, so several starts add up in one file, one line of arguments per start.
    // `cat` returns when its input is closed, and the `echo` after it ends the sentence with a
    // newline. The stream is a temporary, so the file is written and closed by the end of this
    // statement, before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" >> '" << (dir_ / "args").string() << "'\ncat >> '"
                        << (dir_ / "input").string() << "'\necho >> '" << (dir_ / "input").string() << "'\nsleep "
                        << seconds << "\nexit " << exit_code << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string recorded(std::string_view file) const {
    // A file that doesn't exist yet reads as empty text, so a test can poll it before the program
    // has started.
    std::ifstream in(dir_ / std::string(file));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Waits (bounded) until `done` holds.
  template <class F>
  bool eventually(F done) const {
    // 500 tries 10 ms apart, about five seconds, which bounds a hang. A condition that holds
    // sooner ends the wait at once.
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Asks through the status command, as a client would, and takes for granted that it succeeds.
  static std::string state(Session& s) { return (*s.execute("readAloud.status", JsonValue::object()))["state"]; }

  std::filesystem::path dir_;
};

TEST_F(StandInSpeech, SpeaksEachSentenceWithTheRateAndVoice) {
  Session s(Document::from_plain_text("First one. Second one."));
  s.state().speech.disabled = false;
  // The programs are tried in order. The first doesn't exist and must be passed over without
  // ending the reading or leaving a line in the record.
  s.state().speech.player->programs = {(dir_ / "missing-program").string(), program("speak", 0)};
  ASSERT_TRUE(s.execute("readAloud.speed", J(R"({"value":2})")));
  ASSERT_TRUE(s.execute("review.readAloud", JsonValue::object()));
  ASSERT_TRUE(eventually([&] { return state(s) == "stopped"; }));
  // Rate 2 gives 360, and text without a language gives no voice argument. Two lines mean one
  // start of the program per sentence.
  EXPECT_EQ(recorded("args"), "-s 360 --stdin\n-s 360 --stdin\n");
  EXPECT_EQ(recorded("input"), "First one.\nSecond one.\n");
  // After the last sentence has been spoken the index is the count, 2, one past the end; stepping
  // by command stays on the last sentence instead.
  EXPECT_EQ((*s.execute("readAloud.status", JsonValue::object()))["index"], 2);
}

TEST_F(StandInSpeech, ARejectedVoiceIsRetriedWithout) {
  Session s(Document::from_plain_text("Guten Tag."));
  auto p = s.state().document.paragraph_at_or_err(at(0, 0));
  ASSERT_TRUE(p);
  // 0 to 10 covers the whole of "Guten Tag.", so the sentence asks for the voice "de".
  ASSERT_TRUE((*p)->format_range(0, 10, [](CharProps& c) { c.lang = "de-DE"; }));
  s.state().speech.disabled = false;
  s.state().speech.player->programs = {program("speak", 0, 1)};
  ASSERT_TRUE(s.execute("review.readAloud", JsonValue::object()));
  ASSERT_TRUE(eventually([&] { return state(s) == "stopped"; }));
  // The script fails on both starts, yet there are just two lines: one try with the voice, one
  // without, and then the reading ends and doesn't loop.
  EXPECT_EQ(recorded("args"), "-s 180 -v de --stdin\n-s 180 --stdin\n");
}

TEST_F(StandInSpeech, StopKillsTheProgramAndNoProgramIsAFailure) {
  Session s(Document::from_plain_text("A long sentence."));
  s.state().speech.disabled = false;
  // The script sleeps for 30 seconds, far longer than the wait below lasts. The worker can end in
  // time only if the program is killed.
  s.state().speech.player->programs = {program("speak", 30)};
  ASSERT_TRUE(s.execute("review.readAloud", JsonValue::object()));
  // Waits for the input and not just for the "playing" state, so that the program is known to be
  // running when the stop arrives.
  ASSERT_TRUE(eventually([&] { return !recorded("input").empty(); }));
  ASSERT_TRUE(s.execute("readAloud.stop", JsonValue::object()));
  // The worker ends once it has killed the program.
  ASSERT_TRUE(eventually([&] {
    // The worker's thread changes this flag, so it is read under the player's mutex.
    std::lock_guard lock(s.state().speech.player->mutex);
    return !s.state().speech.player->worker_running;
  }));
  EXPECT_EQ(state(s), "stopped");

  Session none(Document::from_plain_text("Text."));
  none.state().speech.disabled = false;
  none.state().speech.player->programs = {(dir_ / "no-such-program").string()};
  // Starting succeeds even though no program can be run, because the attempt is made in the
  // background. The failure shows up later as a stopped state with an error text in the status.
  ASSERT_TRUE(none.execute("review.readAloud", JsonValue::object()));
  ASSERT_TRUE(eventually([&] { return state(none) == "stopped"; }));
  const JsonValue status = *none.execute("readAloud.status", JsonValue::object());
  ASSERT_TRUE(status["error"].is_string());
  EXPECT_TRUE(status["error"].get<std::string>().starts_with("Read Aloud couldn't start the speech program: "));
}

}  // namespace
}  // namespace tavix::word
