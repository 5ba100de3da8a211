// Recovery of unsaved documents: the session's link to the recovery worker,
// "file.recover" with a link, the copies the worker keeps on the disk and the
// AutoRecover decisions of when to keep and when to drop them.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/recovery_worker.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"
#include "word/formats/document_reading.h"

namespace tavix::word {
namespace {

namespace fs = std::filesystem;
using Kind = RecoveryRequest::Kind;

using test::J;
std::string body_text(const Document& d) { return d.story_text(StoryRef::body()); }

// The folders a run made, removed when the test program ends.
struct ScratchFolders {
  std::vector<fs::path> made;
  // The overload with an error code is used so that a folder that can't be removed doesn't throw
  // out of a destructor.
  ~ScratchFolders() {
    std::error_code ignored;
    for (const fs::path& dir : made) fs::remove_all(dir, ignored);
  }
};

fs::path scratch(std::string_view name) {
  // Built on the first call and destroyed at program exit, so the folders outlive the single tests
  // and all go at the end.
  static ScratchFolders folders;
  // The process id keeps test programs running at the same time out of each other's folders. The
  // folder is emptied first, as an earlier process may have had the same id.
  auto dir = fs::temp_directory_path() / ("tavix-recovery-" + std::to_string(::getpid()) + "-" + std::string(name));
  fs::remove_all(dir);
  fs::create_directories(dir);
  folders.made.push_back(dir);
  return dir;
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no set order; sorting lets callers compare the result with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Turns the session's side until `done` holds (the worker runs elsewhere).
template <class Pred>
RecoveryNews tick_until(Session& s, AutoRecoverClock& clock, double now, Pred done) {
  // A tick reports only its own news, so what an earlier turn brought is gathered here and isn't
  // lost when later turns bring nothing.
  RecoveryNews last;
  // At most 500 turns of 10 ms, about five seconds. Running out of turns is not reported, so
  // callers check the state afterwards. If `done` holds at the start, no tick runs at all.
  for (int i = 0; i < 500 && !done(); ++i) {
    RecoveryNews news = recovery_tick(s, clock, now);
    if (news.restored) last.restored = news.restored;
    if (news.failure) last.failure = news.failure;
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return last;
}

// A session linked to a channel that no worker reads: what it sends stays there.
std::shared_ptr<RecoveryChannel> idle_link(Session& s, std::vector<RecoveryCopy> copies = {}) {
  // The channel is shared with the caller, who can read requests or place replies as the worker
  // would. The copies are put in directly, as if a listing had already arrived.
  auto channel = std::make_shared<RecoveryChannel>();
  s.state().recovery.emplace(channel);
  s.state().recovery->copies = std::move(copies);
  s.state().recovery->enabled = true;
  return channel;
}

void type_text(Session& s, std::string_view text) {
  // A failed assertion here ends this helper, not the test that called it.
  ASSERT_TRUE(s.execute("text.insert", JsonValue{{"text", std::string(text)}}));
}

TEST(RecoveryNames, CopiesAreNamedSafelyAndFoundByTheirNames) {
  // Each name is a valid recovery id that gives back the process id.
  const auto named = [](std::string_view label) {
    // 1798507800 is 2026-12-29 01:30:00 UTC, which gives the stamp 20261229-013000; 42 is the
    // process id and 1 a number that keeps copies of one process apart.
    const std::string name = recovery_copy_name(label, 1798507800, 42, 1);
    EXPECT_TRUE(valid_recovery_id(name)) << name;
    EXPECT_EQ(recovery_copy_pid(name), 42u) << name;
    return name;
  };
  // Characters that don't belong in a name become underscores byte by byte: "../" gives three, and
  // à, two bytes in UTF-8, gives two. Leading spaces are dropped, a leading dot is replaced so
  // that the file isn't hidden, and an empty label becomes "Document".
  expect_results<std::string_view, std::string_view>(named, {
      {"Report", "Report~20261229-013000-42-1.recovery.docx"},
      {"../etc/passwd", "___etc_passwd~20261229-013000-42-1.recovery.docx"},
      {"Città", "Citt__~20261229-013000-42-1.recovery.docx"},
      {"", "Document~20261229-013000-42-1.recovery.docx"},
      {"  .hidden", "_hidden~20261229-013000-42-1.recovery.docx"},
  });
  // An id is joined to the recovery folder as a file name, so slashes and a leading dot are
  // refused. The suffix, the "~" and a label before it are required as well.
  for (std::string_view bad : {"x.docx", "../a~1.recovery.docx", ".a~1.recovery.docx", "a/b~1.recovery.docx",
                               "plain.recovery.docx", ".recovery.docx"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(valid_recovery_id(bad));
  }
}

TEST(RecoveryNames, FolderFollowsTheStateHome) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned. From here on the two
  // pointers only tell whether the variables were set.
  const std::string saved_state = state ? state : "", saved_home = home ? home : "";
  setenv("XDG_STATE_HOME", "/s", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(default_recovery_folder(), fs::path("/s/Tavix/recovery"));
  // An empty variable counts as unset, so the folder falls back to the one under HOME.
  setenv("XDG_STATE_HOME", "", 1);
  EXPECT_EQ(default_recovery_folder(), fs::path("/h/.local/state/Tavix/recovery"));
  unsetenv("HOME");
  // With neither variable usable there is no folder, and the function says so instead of choosing
  // another place.
  EXPECT_EQ(default_recovery_folder(), std::nullopt);
  // The environment belongs to the whole test program, so it is put back for the tests that
  // follow. If HOME was missing at the start, the unsetenv above has already restored that.
  if (state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  else unsetenv("XDG_STATE_HOME");
  if (home) setenv("HOME", saved_home.c_str(), 1);
}

TEST(RecoveryNames, ListingSkipsWhatIsNotACopy) {
  const fs::path dir = scratch("listing");
  const std::string older = recovery_copy_name("Old", 1798500000, 7, 1);
  const std::string newer = recovery_copy_name("New", 1798507800, 7, 2);
  // Two real copies, a leftover temporary file and an ordinary document; the last two must not be
  // listed.
  for (const std::string& name : {older, newer, std::string(".pennavelo-save-1-1.tmp"), std::string("notes.docx")})
    std::ofstream(dir / name) << "x";
  // A folder can carry a perfectly valid copy name, so the listing has to look at the kind of
  // entry as well.
  fs::create_directory(dir / recovery_copy_name("Folder", 1798507800, 7, 3));
  fs::last_write_time(dir / older, fs::file_time_type::clock::now() - std::chrono::hours(2));
  const std::vector<RecoveryCopy> copies = list_recovery_copies(dir);
  ASSERT_EQ(copies.size(), 2u);
  // The newest copy comes first. The name is the label before the "~", and the time is read from
  // the stamp in the name, not from the file, which was written a moment ago.
  EXPECT_EQ(copies[0], (RecoveryCopy{newer, "New", "2026-12-29 01:30"}));
  EXPECT_EQ(copies[1].id, older);
  // A folder that doesn't exist yet gives an empty list, not an error; it is made only when the
  // first copy is stored.
  EXPECT_TRUE(list_recovery_copies(dir / "missing").empty());
}

TEST(RecoveryNames, CopiesOfThisRunAreToldFromThoseOfEarlierRuns) {
  constexpr std::int64_t start = 1798507800;  // 2026-12-29 01:30:00 UTC
  expect_calls<std::string_view, std::string_view, bool>(
      [&](std::string_view, std::string_view id) { return made_by_run(id, 42, start); }, {
      {"this process, after the start", "A~20261229-013500-42-1.recovery.docx", true},
      {"this process, the start's second", "A~20261229-013000-42-1.recovery.docx", true},
      {"same id, an earlier run", "A~20261229-012959-42-1.recovery.docx", false},
      {"another process", "A~20261229-013500-43-1.recovery.docx", false},
      {"no stamp", "A~x-42-1.recovery.docx", false},
      {"a month that isn't", "A~20261329-013500-42-1.recovery.docx", false},
  });
  // The 61 seconds show that minutes and seconds both survive the way into the name and back:
  // 01:30:00 becomes 01:31:01.
  EXPECT_EQ(recovery_copy_time(recovery_copy_name("B", start + 61, 7, 1)), start + 61);

  // The process's own copies, stamped now, are left out of the list; one an
  // earlier run of the same process id left (stamped before now) stays.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::uint64_t pid = std::uint64_t(::getpid());
  const RecoveryCopy mine{recovery_copy_name("Mine", now, pid, 1), "Mine", ""};
  const RecoveryCopy earlier{recovery_copy_name("Earlier", 1798507800, pid, 1), "Earlier", ""};
  const RecoveryCopy other{recovery_copy_name("Other", now, pid + 1, 1), "Other", ""};
  // Just `mine` goes. `earlier` shares the process id but has an older stamp, and `other` has the
  // same stamp but a different process id.
  EXPECT_EQ(copies_of_earlier_runs({mine, earlier, other}), (std::vector<RecoveryCopy>{earlier, other}));
}

TEST(RecoveryCommand, RequestsThroughALink) {
  // Either `error` is expected, or the command succeeds and `sent` tells which request reaches the
  // channel. With both empty the command reports the status and sends nothing.
  struct Case {
    std::string_view args;
    std::optional<std::string_view> error;
    std::optional<Kind> sent;
  };
  // Asking for restore and discard together is refused before the ids are looked up: neither "a"
  // nor "b" exists, yet the message is about the choice.
  const Case cases[] = {
      {R"({})", std::nullopt, std::nullopt},
      {R"({"refresh": true})", std::nullopt, Kind::refresh},
      {R"({"refresh": false})", "bad parameters: refresh must be true", std::nullopt},
      {R"({"refresh": "yes"})", "bad parameters: refresh must be true", std::nullopt},
      {R"({"restore": 5})", "bad parameters: restore must be a recovery id", std::nullopt},
      {R"({"discard": []})", "bad parameters: discard must be a recovery id", std::nullopt},
      {R"({"restore": "nope"})", "no such recovery copy", std::nullopt},
      {R"({"discard": "a~1.recovery.docx"})", std::nullopt, Kind::discard},
      {R"({"restore": "a~1.recovery.docx"})", std::nullopt, Kind::restore},
      {R"({"restore": "a", "discard": "b"})", "bad parameters: choose restore or discard", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A new session for each case, because with no worker to answer, a link that has sent a
    // request stays busy.
    Session s;
    auto channel = idle_link(s, {{"a~1.recovery.docx", "a", "2026-12-30 10:00"}});
    auto r = s.execute("file.recover", J(c.args));
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), *c.error);
      // A refused command must not leave the link busy, as no reply would ever come to free it.
      EXPECT_FALSE(s.recovery()->busy);
      continue;
    }
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ((*r)["documents"], J(R"([{"id": "a~1.recovery.docx", "name": "a", "savedAt": "2026-12-30 10:00"}])"));
    EXPECT_EQ((*r)["enabled"], true);
    EXPECT_EQ((*r)["busy"], c.sent.has_value());
    if (c.sent) {
      // The link is busy until the reply comes: a second request is refused.
      EXPECT_EQ(s.execute("file.recover", J(R"({"refresh": true})")).error().display(),
                "recovery is busy; try again when it finishes");
      // Closing the session's end doesn't lose what is already queued: the request is still handed
      // out.
      channel->close_session();
      auto request = channel->next_request();
      ASSERT_TRUE(request);
      EXPECT_EQ(request->kind, *c.sent);
      // A restore carries the generation and the change count at the time of asking, so that an
      // answer can be recognised as too late once the document has changed.
      if (c.sent == Kind::restore) {
        EXPECT_EQ(request->generation, s.generation());
        EXPECT_EQ(request->revision, s.change_counter());
      }
    }
  }
}

TEST(RecoveryCommand, SendFailuresKeepTheirTexts) {
  Session s;
  auto channel = idle_link(s);
  for (std::size_t i = 0; i < RecoveryChannel::kCapacity; ++i) {
    ASSERT_FALSE(s.state().recovery->send(RecoveryRequest{}));
    // No worker answers here, so the flag is cleared by hand to fill the channel up to kCapacity.
    s.state().recovery->busy = false;
  }
  // `send` returns the error text, or nothing on success. The failed send must leave the link
  // idle, as checked next.
  EXPECT_EQ(s.state().recovery->send(RecoveryRequest{}), "sending on a full channel");
  EXPECT_FALSE(s.recovery()->busy);
  // The channel is still full at this point, so being closed is reported ahead of being full.
  channel->close_worker();
  EXPECT_EQ(s.state().recovery->send(RecoveryRequest{}), "sending on a closed channel");
  s.state().recovery->available = false;
  EXPECT_EQ(s.execute("file.recover", J(R"({"refresh": true})")).error().display(), "recovery worker is unavailable");
}

TEST(RecoveryCommand, ProtectionWaitsForARestoreAndRefusesIt) {
  Session s;
  auto channel = idle_link(s);
  s.state().recovery->own_copy_id = "mine~1.recovery.docx";
  // The own copy belongs to the document of this generation; while the two match, protecting the
  // document has to deal with that copy first.
  s.state().recovery->tracked_generation = s.state().generation;
  s.state().recovery->busy = true;
  // The reply is queued before the command runs, so the wait inside file.encrypt finds it at once.
  // It brings a restored document, which would replace the one being protected, and the command is
  // refused without setting the password.
  channel->reply(RecoveryReply{RestoredDocument{std::make_shared<Document>(), "x", "x", 1, 1}, {}});
  auto r = s.execute("file.encrypt", J(R"({"password": "pw"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "finish recovery before protecting this document");
  EXPECT_FALSE(s.state().save_password);
  // A copy tracked for an earlier document is not this one's: nothing waits.
  s.state().recovery->tracked_generation = s.state().generation - 1;
  // Nobody will answer this time, so the command can succeed only if it doesn't wait for the busy
  // link.
  s.state().recovery->busy = true;
  EXPECT_TRUE(s.execute("file.encrypt", J(R"({"password": "pw"})")));
}

TEST(AutoRecover, WhenCopiesAreKeptAndDropped) {
  struct Case {
    std::string_view what;
    bool modified, own_copy, busy, password, replaced;
    double now;
    std::uint64_t stored_revision_offset;  // 0: the session's revision is stored
    AutoRecoverStep step;
  };
  // `step` is what an idle link would do. Storing needs a change newer than the stored revision
  // and a full minute, so 59,999 ms gives none and 60,000 ms store. Discarding doesn't wait:
  // saved, protected and replaced documents drop their copy after just 1,000 ms.
  const Case cases[] = {
      {"no changes", false, false, false, false, false, 90'000, 1, AutoRecoverStep::none},
      {"changes, under a minute", true, false, false, false, false, 59'999, 1, AutoRecoverStep::none},
      {"changes, a minute on", true, false, false, false, false, 60'000, 1, AutoRecoverStep::store},
      {"nothing new since the copy", true, true, false, false, false, 90'000, 0, AutoRecoverStep::none},
      {"saved since the copy", false, true, false, false, false, 1'000, 0, AutoRecoverStep::discard},
      {"protected", true, true, false, true, false, 1'000, 1, AutoRecoverStep::discard},
      {"protected, no copy", true, false, false, true, false, 90'000, 1, AutoRecoverStep::none},
      {"replaced", true, true, false, false, true, 1'000, 1, AutoRecoverStep::discard},
      {"worker busy", true, false, true, false, false, 90'000, 1, AutoRecoverStep::store},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto channel = idle_link(s);
    s.state().modified = c.modified;
    if (c.password) s.state().save_password = "pw";
    if (c.own_copy) s.state().recovery->own_copy_id = "mine~1.recovery.docx";
    s.state().recovery->tracked_generation = c.replaced ? s.state().generation - 1 : s.state().generation;
    s.state().recovery->busy = c.busy;
    // The last store is at 0, so `now` is also the time elapsed. An offset of 1 makes the stored
    // revision one change older than the session's.
    AutoRecoverClock clock{0, s.change_counter() - c.stored_revision_offset, s.generation()};
    // A busy link takes no new request, which overrides the step in the table.
    EXPECT_EQ(autorecover_step(s, clock, c.now), c.busy ? AutoRecoverStep::none : c.step);
  }
  Session unlinked;
  unlinked.state().modified = true;
  // Without a link there is nowhere to store, however long the changes have waited.
  EXPECT_EQ(autorecover_step(unlinked, {}, 1e9), AutoRecoverStep::none);
}

// The window sleeps until AutoRecover's next step: a changed document wakes
// it when its minute is up, a document with nothing new never does.
TEST(AutoRecover, TheWaitUntilTheNextStep) {
  struct Case {
    std::string_view what;
    bool modified, own_copy, busy;
    double last_store, now;
    std::uint64_t stored_revision_offset;  // 0: the session's revision is stored
    std::optional<double> wait;
  };
  // The wait is what remains of the minute: last store at 1,000 and now 5,000 leave 61,000 - 5,000
  // = 56,000 ms. An overdue store gives 0, never a negative wait. A last store of 0 means the
  // clock hasn't started, so the full minute lies ahead. An empty value means there is nothing to
  // wake up for.
  const Case cases[] = {
      {"nothing changed", false, false, false, 1'000, 5'000, 1, std::nullopt},
      {"copied, nothing new since", true, true, false, 1'000, 5'000, 0, std::nullopt},
      {"changed, 4 s into the minute", true, false, false, 1'000, 5'000, 1, 56'000},
      {"changed, the minute is up", true, false, false, 1'000, 61'000, 1, 0},
      {"changed, long overdue", true, false, false, 1'000, 900'000, 1, 0},
      {"the clock not started yet", true, false, false, 0, 5'000, 1, 60'000},
      {"saved since the copy: it goes now", false, true, false, 1'000, 5'000, 0, 0},
      {"the worker busy", true, false, true, 1'000, 5'000, 1, kAutoRecoverBusyPollMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto channel = idle_link(s);
    s.state().modified = c.modified;
    if (c.own_copy) s.state().recovery->own_copy_id = "mine~1.recovery.docx";
    s.state().recovery->tracked_generation = s.state().generation;
    s.state().recovery->busy = c.busy;
    AutoRecoverClock clock{c.last_store, s.change_counter() - c.stored_revision_offset, s.generation()};
    EXPECT_EQ(autorecover_wait_ms(s, clock, c.now), c.wait);
  }
  Session unlinked;
  unlinked.state().modified = true;
  // No link means no step to wait for, even with a changed document, so the window may sleep on.
  EXPECT_EQ(autorecover_wait_ms(unlinked, {}, 1e9), std::nullopt);
}

TEST(AutoRecover, CopiesGoToTheRecoveryFolderAndLeaveWhenSaved) {
  const fs::path dir = scratch("worker");
  const fs::path copies = dir / "copies";
  const fs::path user_file = dir / "letter.docx";
  Session s;
  // Saving first gives the session a file name, from which the copy takes its label "letter".
  ASSERT_TRUE(s.execute("file.save", JsonValue{{"path", user_file.string()}}));
  const auto user_bytes = fs::file_size(user_file);
  connect_recovery(s, copies);
  AutoRecoverClock clock;
  type_text(s, "first words");
  recovery_tick(s, clock, 1'000);  // starts the clock
  EXPECT_FALSE(fs::exists(copies));
  // 61,000 is one minute after the tick that started the clock, the earliest time at which a copy
  // is due.
  tick_until(s, clock, 61'000, [&] { return s.recovery()->own_copy_id.has_value(); });
  ASSERT_TRUE(s.recovery()->own_copy_id);
  const std::string id = *s.recovery()->own_copy_id;
  EXPECT_TRUE(id.starts_with("letter~"));
  EXPECT_EQ(files_in(copies), std::vector<std::string>{id});
  EXPECT_EQ(fs::file_size(user_file), user_bytes);  // the user's file is never touched
  // The folder is open to its owner alone, since copies hold the text of unsaved documents. The
  // mask leaves out bits beyond the usual permissions.
  EXPECT_EQ(fs::status(copies).permissions() & fs::perms::all, fs::perms::owner_all);

  // Later changes go over the same copy.
  type_text(s, " and more");
  // This tick sends the request and makes the link busy. Without it the condition below would hold
  // at once and nothing would be stored.
  recovery_tick(s, clock, 200'000);
  tick_until(s, clock, 200'000, [&] { return !s.recovery()->busy; });
  EXPECT_EQ(files_in(copies), std::vector<std::string>{id});
  // Reading the file back shows that the second store replaced the contents, not just that the
  // name stayed.
  auto reread = tavix::open_document_file((copies / id).string(), std::nullopt);
  ASSERT_TRUE(reread);
  EXPECT_EQ(body_text(reread->document), "first words and more");

  // Saved: the copy goes.
  ASSERT_TRUE(s.execute("file.save", JsonValue::object()));
  // One millisecond after the last tick is enough, because dropping a copy doesn't wait for the
  // minute. Both conditions are needed: the id must be gone and the worker's answer must be in.
  tick_until(s, clock, 200'001, [&] { return !s.recovery()->own_copy_id && !s.recovery()->busy; });
  EXPECT_TRUE(files_in(copies).empty());
}

// The names and dates of the people who reviewed it, wherever the
// document holds them.
std::set<std::string> reviewers_and_dates(const Document& d) {
  // A set makes the comparison independent of order and repetition.
  std::set<std::string> out;
  for (const auto& [id, c] : d.comments.get()) out.insert({c.author, c.initials, c.date});
  for (const Revision& r : d.revisions.get()) out.insert({r.author, r.date});
  out.insert({d.core.creator, d.core.last_modified_by});
  // Empty strings stand for fields that aren't filled in and would otherwise count as a name.
  out.erase("");
  return out;
}

// A document that asks the files it is saved to for no names and no dates
// keeps both in its recovery copy, which restores it as it was, the two
// settings included.
TEST(AutoRecover, ACopyKeepsTheNamesAndDatesSavedFilesLeaveOut) {
  const fs::path dir = scratch("people");
  Session s;
  ASSERT_TRUE(s.execute("file.open", JsonValue{{"path", TAVIX_DOCX_FIXTURES "/personal-everywhere.docx"}}));
  // With either setting off, the names and dates would be kept anyway and the case would prove
  // nothing.
  ASSERT_TRUE(s.document().settings.remove_personal_info && s.document().settings.remove_date_time);
  connect_recovery(s, dir);
  AutoRecoverClock clock;
  // A document without changes gets no copy, so something has to be typed first.
  type_text(s, "x");
  recovery_tick(s, clock, 1'000);
  tick_until(s, clock, 61'000, [&] { return s.recovery()->own_copy_id.has_value() && !s.recovery()->busy; });
  ASSERT_TRUE(s.recovery()->own_copy_id);
  auto copy = tavix::open_document_file((dir / *s.recovery()->own_copy_id).string(), std::nullopt);
  ASSERT_TRUE(copy) << copy.error();
  const Document& restored = copy->document;
  EXPECT_TRUE(restored.settings.remove_personal_info);
  EXPECT_TRUE(restored.settings.remove_date_time);
  const std::set<std::string> held = reviewers_and_dates(s.document());
  EXPECT_TRUE(held.contains("Carla Commenter") && held.contains("2025-03-19T09:00:00Z")) << "the case shows nothing otherwise";
  // Compared with the open document, not a fixed list, so that names and dates must match as a
  // whole.
  EXPECT_EQ(reviewers_and_dates(restored), held);
  // The part listing people must be in both or in neither.
  EXPECT_EQ(restored.passthrough.contains("word/people.xml"), s.document().passthrough.contains("word/people.xml"));
  EXPECT_EQ(body_text(restored), body_text(s.document()));
}

TEST(AutoRecover, RestoreOpensTheCopyAndADamagedOneIsKept) {
  const fs::path dir = scratch("restore");
  {
    // A separate session writes a real document, which is then renamed to look like a copy left by
    // another process.
    Session writer;
    type_text(writer, "kept text");
    ASSERT_TRUE(writer.execute("file.save", JsonValue{{"path", (dir / "source.docx").string()}}));
  }
  const std::string good = recovery_copy_name("Minutes", 1798507800, 1, 1);
  const std::string bad = recovery_copy_name("Broken", 1798500000, 1, 2);
  fs::rename(dir / "source.docx", dir / good);
  // The first four bytes are the signature of a ZIP package and the rest is not one, so the damage
  // shows when the file is opened, not from its name.
  std::ofstream(dir / bad) << "PK\x03\x04 not really a package";

  Session s;
  connect_recovery(s, dir);
  AutoRecoverClock clock;
  auto status = s.execute("file.recover", JsonValue::object());
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["documents"].size(), 2u);

  ASSERT_TRUE(s.execute("file.recover", JsonValue{{"restore", bad}}));
  // The times passed from here on are a few milliseconds, far below a minute, so AutoRecover
  // stores nothing in between.
  RecoveryNews news = tick_until(s, clock, 1, [&] { return !s.recovery()->busy; });
  ASSERT_TRUE(news.failure);
  EXPECT_TRUE(news.failure->starts_with(bad + ": ")) << *news.failure;
  EXPECT_TRUE(fs::exists(dir / bad));
  // The failure is news once, but it stays in the status for whoever asks later.
  EXPECT_EQ((*s.execute("file.recover", JsonValue::object()))["error"], *news.failure);

  const std::uint64_t generation = s.generation();
  ASSERT_TRUE(s.execute("file.recover", JsonValue{{"restore", good}}));
  news = tick_until(s, clock, 2, [&] { return !s.recovery()->busy; });
  EXPECT_EQ(news.restored, "Minutes");
  EXPECT_EQ(body_text(s.document()), "kept text");
  // The restored document counts as a new one, so what was tracked for the old generation no
  // longer applies.
  EXPECT_GT(s.generation(), generation);
  // The copy's location must not become the document's own path. The document has a name but no
  // file, and counts as changed because nothing has been saved yet.
  EXPECT_FALSE(s.file_path());
  EXPECT_EQ(s.document_name(), "Minutes");
  EXPECT_TRUE(s.modified());
  // The session takes over the copy it restored, so it is dropped or overwritten like one the
  // session made itself.
  EXPECT_EQ(s.recovery()->own_copy_id, good);

  // A restore answered after the document changed is not applied.
  ASSERT_TRUE(s.execute("file.recover", JsonValue{{"restore", good}}));
  // Answers are taken in by a tick, and none has run since the request, so the change comes before
  // the answer however fast the worker is.
  type_text(s, "!");
  news = tick_until(s, clock, 3, [&] { return !s.recovery()->busy; });
  EXPECT_FALSE(news.restored);
  // The text typed meanwhile survives. It stands at the front because the cursor is at the start
  // after a restore.
  EXPECT_EQ(body_text(s.document()), "!kept text");

  // Discarding one by the user removes it.
  ASSERT_TRUE(s.execute("file.recover", JsonValue{{"discard", bad}}));
  tick_until(s, clock, 4, [&] { return !s.recovery()->busy; });
  EXPECT_FALSE(fs::exists(dir / bad));
}

// A session that ends (closed, replaced, the program quitting) takes its own
// copy with it, also one the worker was still writing; copies it doesn't
// own stay.
TEST(AutoRecover, AnEndingSessionTakesItsOwnCopyWithIt) {
  const fs::path dir = scratch("ending");
  const std::string left = recovery_copy_name("Left", 1798507800, 1, 1);
  std::ofstream(dir / left) << "x";
  // Once with the copy finished, once with its request still open when the session ends.
  for (const bool in_flight : {false, true}) {
    SCOPED_TRACE(in_flight);
    {
      Session s;
      connect_recovery(s, dir);
      AutoRecoverClock clock;
      type_text(s, "unsaved");
      // The clock starts at 1, because 0 means that it hasn't started; 70,000 is then more than a
      // minute later.
      recovery_tick(s, clock, 1);
      recovery_tick(s, clock, 70'000);  // the copy is asked for
      ASSERT_TRUE(s.recovery()->busy);
      if (!in_flight) {
        tick_until(s, clock, 70'000, [&] { return !s.recovery()->busy; });
        ASSERT_TRUE(s.recovery()->own_copy_id);
        ASSERT_EQ(files_in(dir).size(), 2u);
      }
    }
    // Checked right after the session is gone, with no waiting, so ending it must let an open
    // write finish and remove the result before it returns.
    EXPECT_EQ(files_in(dir), std::vector<std::string>{left});
  }
}

TEST(AutoRecover, ProtectingDiscardsTheOwnCopyFirst) {
  const fs::path dir = scratch("protect");
  Session s;
  connect_recovery(s, dir);
  AutoRecoverClock clock;
  type_text(s, "secret");
  recovery_tick(s, clock, 1);
  // Both conditions matter: a finished copy must exist, with nothing left in flight, before
  // protection is turned on.
  tick_until(s, clock, 70'000, [&] { return s.recovery()->own_copy_id && !s.recovery()->busy; });
  ASSERT_EQ(files_in(dir).size(), 1u);
  ASSERT_TRUE(s.execute("file.encrypt", J(R"({"password": "pw"})")));
  // No tick runs between the command and this check, so file.encrypt itself has to wait until the
  // unprotected copy is off the disk.
  EXPECT_TRUE(files_in(dir).empty());
  EXPECT_FALSE(s.recovery()->own_copy_id);
  // Far beyond a minute and with unsaved changes, so only the password can be holding the copy
  // back.
  recovery_tick(s, clock, 500'000);
  EXPECT_FALSE(s.recovery()->busy);  // a protected document gets no copy
}

}  // namespace
}  // namespace tavix::word
