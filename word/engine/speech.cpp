// The read-aloud player: its operations, the "read-aloud" worker thread
// and one sentence spoken by the speech program
// (word/engine/detail/read_aloud.h).
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <variant>

#include "common/text/ascii.h"
#include "word/engine/detail/read_aloud.h"

// POSIX leaves this declaration to the program; it is passed on at spawn so that the speech
// program inherits our environment.
extern char** environ;

namespace tavix::word {

// Only the exact value "off" disables speech. A disabled control still runs the worker, which then
// waits on each sentence instead of speaking it.
SpeechControl SpeechControl::make() {
  SpeechControl c;
  const char* v = std::getenv("PENNAVELO_SPEECH");
  c.disabled = v && std::string_view(v) == "off";
  return c;
}

// The worker is detached and shares ownership of the player, so nothing is joined here. Stopping,
// raising the generation and waking it make it kill a running program and leave. A control without
// a player has nothing to stop.
SpeechControl::~SpeechControl() {
  if (!player) return;
  std::lock_guard lock(player->mutex);
  player->status = PlayState::stopped;
  ++player->generation;
  player->wake.notify_all();
}

// Scales the rate to words per minute: 1.0 gives "180" and 1.5 gives "270". NaN and values beyond
// the 64-bit range are handled apart because casting them to an integer is undefined.
std::vector<std::string> speech_arguments(float rate, const std::optional<std::string>& language) {
  const double wpm = std::round(static_cast<double>(rate) * 180.0);
  std::int64_t n = 0;
  if (std::isnan(wpm)) {
    n = 0;
  } else if (wpm >= 9.2e18) {
    n = std::numeric_limits<std::int64_t>::max();
  } else if (wpm <= -9.2e18) {
    n = std::numeric_limits<std::int64_t>::min();
  } else {
    n = static_cast<std::int64_t>(wpm);
  }
  std::vector<std::string> args{"-s", std::to_string(n)};
  if (language) {
    if (const std::optional<std::string> tag = valid_language_tag(*language)) {
      // Only the primary part is used, so "pt-BR" gives `-v pt`; without a hyphen, `substr` keeps
      // the whole tag. English adds no `-v` and leaves the program on its default voice.
      std::string primary = tag->substr(0, tag->find('-'));
      const bool letters = (primary.size() == 2 || primary.size() == 3) &&
                           std::all_of(primary.begin(), primary.end(), [](char c) {
                             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                           });
      if (letters) {
        primary = ascii::lowered(primary);
        if (primary != "en") {
          args.push_back("-v");
          args.push_back(primary);
        }
      }
    }
  }
  args.push_back("--stdin");
  return args;
}

namespace {

// `voice_given` lets the worker tell a failure that may be due to the requested voice, which is
// worth a second try without it.
struct SpeechFinished {
  bool voice_given = false;
  bool succeeded = false;
};
struct SpeechInterrupted {};
struct SpeechFailure {
  std::string text;
};
using SpeechOutcome = std::variant<SpeechFinished, SpeechInterrupted, SpeechFailure>;

std::string system_error_text(int code) { return std::system_category().message(code); }

// Starts one program with its standard input a pipe (returned) and its
// output discarded; errno-style code on failure.
std::expected<std::pair<pid_t, int>, int> spawn_speech_program(const std::string& program,
                                                                const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec keeps the original pipe ends out of the child, which gets only the copy made as
  // descriptor 0. A write end left open there would keep it from ever seeing end of input.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Returns its error code instead of setting `errno`, and looks the program up on `PATH`.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our read end closed, writing to a program that has ended fails instead of blocking on a
  // full pipe.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return std::unexpected(rc);
  }
  return std::make_pair(pid, fds[1]);
}

// Speaks one sentence with the first of `programs` that starts, and blocks until it ends or the
// generation changes. Call it without the player's mutex, which it locks itself. If none starts,
// the failure carries the last program's reason.
SpeechOutcome speak_chunk(const std::string& text, const std::optional<std::string>& language, float rate,
                          SpeechPlayer& player, std::uint64_t generation, const std::vector<std::string>& programs) {
  const std::vector<std::string> args = speech_arguments(rate, language);
  bool voice_given = false;
  for (const std::string& a : args) voice_given = voice_given || a == "-v";
  std::string reason = "no speech program on this system";
  std::optional<std::pair<pid_t, int>> started;
  for (const std::string& program : programs) {
    auto s = spawn_speech_program(program, args);
    if (s) {
      started = *s;
      break;
    }
    reason = system_error_text(s.error());
  }
  if (!started) return SpeechFailure{"Read Aloud couldn't start the speech program: " + reason};
  const auto [pid, input] = *started;
  // The whole text goes in; write errors only mean the program ended early.
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(input, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Closing the pipe is what tells the program that the text is complete.
  close(input);
  for (;;) {
    int status = 0;
    // Polls without blocking, because the thread must watch both the child and the player's
    // generation.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return SpeechFinished{voice_given, WIFEXITED(status) && WEXITSTATUS(status) == 0};
    if (done < 0 && errno != EINTR) return SpeechFailure{system_error_text(errno)};
    std::unique_lock lock(player.mutex);
    // Waits at most 30 ms, and wakes at once when a command moves on.
    player.wake.wait_for(lock, std::chrono::milliseconds(30), [&] { return player.generation != generation; });
    if (player.generation != generation) {
      // Unlocks first so commands needn't wait for the child to die. The `waitpid` after the kill
      // reaps it, or it would stay a zombie.
      lock.unlock();
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return SpeechInterrupted{};
    }
  }
}

void speech_worker(std::shared_ptr<SpeechPlayer> player, bool silent) {
  // A program that ends before reading its text must not end us.
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);
  SpeechPlayer& p = *player;
  std::unique_lock lock(p.mutex);
  for (;;) {
    // Waiting releases the mutex, so commands can change the player while it is paused.
    p.wake.wait(lock, [&] { return p.status != PlayState::paused; });
    if (p.status == PlayState::stopped) break;
    if (p.index >= p.sentences.size()) {
      p.status = PlayState::stopped;
      break;
    }
    // Copies everything the sentence needs while locked, since `speech_load` may replace the list
    // during speaking.
    const std::string text = p.sentences[p.index].text;
    const std::optional<std::string> language = p.sentences[p.index].language;
    const std::uint64_t generation = p.generation;
    const float rate = p.rate;
    const std::vector<std::string> programs = p.programs;
    lock.unlock();
    SpeechOutcome outcome = SpeechInterrupted{};
    if (!silent) {
      outcome = speak_chunk(text, language, rate, p, generation, programs);
      // A failed run with a requested voice is repeated once with the default voice.
      if (const auto* f = std::get_if<SpeechFinished>(&outcome); f && f->voice_given && !f->succeeded) {
        outcome = speak_chunk(text, std::nullopt, rate, p, generation, programs);
      }
      lock.lock();
    } else {
      lock.lock();
      // In silent mode a sentence never ends by itself; only a command moves the worker on.
      p.wake.wait(lock, [&] { return p.generation != generation; });
    }
    // A command has already set index and status, so the outcome is dropped. Otherwise, stepping
    // from sentence 3 to 4 would be followed by the increment below and skip to 5.
    if (p.generation != generation) continue;
    if (std::holds_alternative<SpeechFinished>(outcome)) {
      ++p.index;
      if (p.index >= p.sentences.size()) {
        p.status = PlayState::stopped;
        break;
      }
    } else if (const auto* failure = std::get_if<SpeechFailure>(&outcome)) {
      p.status = PlayState::stopped;
      p.error = failure->text;
      break;
    }
  }
  // Cleared under the same lock hold that saw or set the stopped status, so a later play command
  // finds no worker and starts a new one.
  p.worker_running = false;
}

void ensure_worker(SpeechControl& c) {
  std::shared_ptr<SpeechPlayer> player = c.player;
  std::lock_guard lock(player->mutex);
  if (player->status != PlayState::playing || player->worker_running) return;
  // Set before the thread exists and while locked, so two commands can't both start a worker. The
  // handler below undoes it if creation fails.
  player->worker_running = true;
  try {
    std::thread worker([player, silent = c.disabled] {
      pthread_setname_np(pthread_self(), "read-aloud");
      speech_worker(player, silent);
    });
    worker.detach();
  } catch (const std::system_error& e) {
    player->worker_running = false;
    player->status = PlayState::stopped;
    player->error = std::string("couldn't start Read Aloud: ") + e.what();
  }
}

// Needs the player's mutex held. The new generation makes the worker abandon its current sentence
// and read the player's state afresh.
void bump(SpeechPlayer& p) {
  ++p.generation;
  p.wake.notify_all();
}

}  // namespace

namespace {

// Runs `change` on the player under its mutex, then starts the worker when
// the player must play.
template <class F>
void change_player(SpeechControl& c, F change) {
  {
    // The inner scope releases the mutex before `ensure_worker`, which locks it again.
    SpeechPlayer& p = *c.player;
    std::lock_guard lock(p.mutex);
    change(p);
  }
  ensure_worker(c);
}

}  // namespace

void speech_load(SpeechControl& c, std::vector<ReadingChunk> sentences) {
  c.open = true;
  change_player(c, [&](SpeechPlayer& p) {
    p.sentences = std::move(sentences);
    p.status = p.sentences.empty() ? PlayState::stopped : PlayState::playing;
    p.index = 0;
    p.error.reset();
    bump(p);
  });
}

// Pausing kills the running program but keeps the index, so resuming repeats the sentence from its
// start. After the last sentence, the index equals the count and playing begins again at 0.
void speech_toggle(SpeechControl& c) {
  change_player(c, [](SpeechPlayer& p) {
    if (p.status == PlayState::playing) {
      p.status = PlayState::paused;
    } else if (!p.sentences.empty()) {
      p.status = PlayState::playing;
      if (p.index >= p.sentences.size()) p.index = 0;
    } else {
      p.status = PlayState::stopped;
    }
    bump(p);
  });
}

void speech_step(SpeechControl& c, int direction) {
  change_player(c, [direction](SpeechPlayer& p) {
    const std::uint64_t count = p.sentences.size();
    std::uint64_t i = std::min(p.index, count);
    if (direction > 0) {
      i = i == UINT64_MAX ? i : i + 1;
    } else if (i > 0) {
      --i;
    }
    // Keeps the index on a real sentence: with 5 sentences, stepping forward from 4 stays at 4,
    // and stepping back from the finished position 5 gives 4. A stopped player starts playing,
    // while a paused one stays paused.
    p.index = count == 0 ? 0 : std::min(i, count - 1);
    if (p.status == PlayState::stopped && count > 0) p.status = PlayState::playing;
    bump(p);
  });
}

void speech_stop(SpeechControl& c) {
  c.open = false;
  change_player(c, [](SpeechPlayer& p) {
    p.status = PlayState::stopped;
    bump(p);
  });
}

void speech_set_rate(SpeechControl& c, float rate) {
  change_player(c, [rate](SpeechPlayer& p) {
    p.rate = std::clamp(rate, 0.5f, 3.0f);
    // While playing, the current sentence restarts at the new rate; otherwise the worker picks the
    // rate up with its next sentence.
    if (p.status == PlayState::playing) bump(p);
  });
}

// A paused player still reports its sentence. The result is a copy, so it stays valid after the
// lock is released.
std::optional<ReadingChunk> current_sentence(const SpeechControl& c) {
  SpeechPlayer& p = *c.player;
  std::lock_guard lock(p.mutex);
  if (p.status == PlayState::stopped || p.index >= p.sentences.size()) return std::nullopt;
  return p.sentences[p.index];
}

}  // namespace tavix::word
