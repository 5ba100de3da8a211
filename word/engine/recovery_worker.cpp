/*
 * Keeps recovery copies of unsaved documents as files in one folder, and decides when a session
 * stores, discards or restores one. A worker thread takes requests from the channel, does the file
 * work and answers each with an outcome and a fresh listing of the folder. A file's name is its id
 * and holds the label, a UTC stamp, the process id and a counter, from which the list texts and
 * the copy's origin are read back. On the session side, connect_recovery starts the worker, and
 * recovery_tick first applies replies and then carries out what autorecover_step chooses.
 */
#include "word/engine/recovery_worker.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "word/engine/detail/safe_write.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/document_reading.h"
#include "word/docx/docx_writer.h"

namespace tavix::word {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// The name part of an id ("{name}~..."), as the list shows it.
std::string label_of(std::string_view id) {
  const std::size_t tilde = id.rfind('~');
  return std::string(id.substr(0, tilde == std::string_view::npos ? 0 : tilde));
}

// "yyyy-mm-dd hh:mm" (UTC) of the stamp in an id, else empty.
std::string detail_of(std::string_view id) {
  const std::size_t tilde = id.rfind('~');
  // After the tilde the stamp needs 15 characters: with the tilde at 6, the id must be at least 22
  // long. "20240102-030405" then gives "2024-01-02 03:04".
  if (tilde == std::string_view::npos || id.size() < tilde + 16) return {};
  const std::string_view s = id.substr(tilde + 1, 15);  // yyyymmdd-hhmmss
  std::string out;
  out.append(s.substr(0, 4)).append("-").append(s.substr(4, 2)).append("-").append(s.substr(6, 2));
  out.append(" ").append(s.substr(9, 2)).append(":").append(s.substr(11, 2));
  return out;
}

// The fields have fixed widths, which detail_of, recovery_copy_pid and recovery_copy_time rely on
// when they cut a name by position.
std::string stamp(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The folder is listed after the work is done, so the reply already shows its effect.
RecoveryReply reply_with(const fs::path& folder, decltype(RecoveryReply::outcome) outcome) {
  return RecoveryReply{std::move(outcome), list_recovery_copies(folder)};
}

RecoveryReply store_copy(const fs::path& folder, RecoveryRequest& request, std::uint64_t& counter) {
  std::string id = request.id;
  // An empty id asks for a new copy; a given id overwrites that copy. The counter keeps names
  // apart when one worker makes several within a second.
  if (id.empty()) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    id = recovery_copy_name(request.label, std::chrono::duration_cast<std::chrono::seconds>(now).count(),
                            std::uint64_t(::getpid()), ++counter);
  }
  // The id becomes a file name, so it is checked before it is joined to the folder.
  if (!valid_recovery_id(id) || !request.document) return reply_with(folder, std::string("no such recovery copy"));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return reply_with(folder, folder.string() + ": " + ec.message());
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  const fs::path target = folder / id;
  // The copy is read back as the document was, names and dates included:
  // it never leaves the program, and its settings still ask the files the
  // document is saved to for their removal.
  auto bytes = tavix::write_docx_whole(*request.document);
  if (!bytes) return reply_with(folder, bytes.error().text());
  if (auto written = safe_write_file(target.string(), *bytes); !written)
    return reply_with(folder, target.string() + ": " + written.error().text);
  // The id goes back because the session doesn't know a newly made name yet.
  return reply_with(folder, StoredCopy{id});
}

RecoveryReply answer(const fs::path& folder, RecoveryRequest& request, std::uint64_t& counter) {
  using Kind = RecoveryRequest::Kind;
  switch (request.kind) {
    case Kind::refresh:
      return reply_with(folder, std::monostate{});
    case Kind::discard: {
      if (!valid_recovery_id(request.id)) return reply_with(folder, std::string("no such recovery copy"));
      std::error_code ec;
      // Removing a file that no longer exists is not an error here, so discarding a copy twice
      // succeeds.
      fs::remove(folder / request.id, ec);
      if (ec) return reply_with(folder, (folder / request.id).string() + ": " + ec.message());
      return reply_with(folder, std::monostate{});
    }
    case Kind::restore: {
      if (!valid_recovery_id(request.id)) return reply_with(folder, std::string("no such recovery copy"));
      // A copy that can't be read stays in the folder for another try.
      auto read = tavix::open_document_file((folder / request.id).string(), std::nullopt);
      if (!read) return reply_with(folder, request.id + ": " + read.error());
      // The generation and revision are returned untouched for the session to compare with its
      // current state.
      RestoredDocument restored{std::make_shared<Document>(std::move(read->document)), request.id,
                                label_of(request.id), request.generation, request.revision};
      return reply_with(folder, std::move(restored));
    }
    case Kind::store:
      return store_copy(folder, request, counter);
  }
  return reply_with(folder, std::monostate{});
}

void run_worker(std::shared_ptr<RecoveryChannel> channel, fs::path folder) {
  std::uint64_t counter = 0;
  while (std::optional<RecoveryRequest> request = channel->next_request()) channel->reply(answer(folder, *request, counter));
  // Wakes a session still waiting in `receive`, which then gets none instead of blocking.
  channel->close_worker();
}

}  // namespace

std::optional<fs::path> default_recovery_folder() {
  if (auto state = env_text("XDG_STATE_HOME")) return fs::path(*state) / "Tavix" / "recovery";
  if (auto home = env_text("HOME")) return fs::path(*home) / ".local" / "state" / "Tavix" / "recovery";
  return std::nullopt;
}

std::string recovery_copy_name(std::string_view label, std::int64_t unix_seconds, std::uint64_t pid,
                               std::uint64_t n) {
  // Letters, digits and a few marks stay; everything else (path separators,
  // control characters, bytes of other scripts) becomes "_"; at most 60.
  std::string name;
  // Works byte by byte, so a two-byte UTF-8 letter turns into two underscores. A tilde in the
  // label is replaced as well, which leaves the separator below as the only one.
  for (char c : label) {
    if (name.size() >= 60) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                       c == '-' || c == '_' || c == '(' || c == ')';
    name += plain ? c : '_';
  }
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  // Reached with an empty label or one of spaces only.
  if (name.empty()) name = "Document";
  // For example, label "Q1 Report", time 0, pid 77 and n 1 give "Q1 Report~19700101-000000-77-1"
  // followed by the suffix.
  return name + "~" + stamp(unix_seconds) + "-" + std::to_string(pid) + "-" + std::to_string(n) +
         std::string(kRecoverySuffix);
}

// Accepts only a plain file name with the recovery suffix, so that folder / id names an entry
// directly in the folder. The pid and time readers also rely on the tilde being there, as they
// look it up without a check.
bool valid_recovery_id(std::string_view id) {
  return id.size() > kRecoverySuffix.size() && id.size() <= 200 && id.ends_with(kRecoverySuffix) &&
         id.front() != '.' && id.find('/') == std::string_view::npos && id.find('\\') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos && id.find('~') != std::string_view::npos;
}

std::optional<std::uint64_t> recovery_copy_pid(std::string_view id) {
  if (!valid_recovery_id(id)) return std::nullopt;
  const std::size_t tilde = id.rfind('~');
  std::string_view rest = id.substr(tilde + 1);  // yyyymmdd-hhmmss-pid-n.recovery.docx
  // The stamp fills places 0 to 14, the hyphen sits at 15, and at least one more character must
  // follow.
  if (rest.size() < 17 || rest[15] != '-') return std::nullopt;
  rest.remove_prefix(16);
  std::uint64_t pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  // The digits must end at the hyphen before the counter: "77-1" gives 77. A number too large for
  // 64 bits gives none.
  if (ec != std::errc() || end == rest.data() || *end != '-') return std::nullopt;
  return pid;
}

std::optional<std::int64_t> recovery_copy_time(std::string_view id) {
  if (!valid_recovery_id(id)) return std::nullopt;
  const std::string_view rest = id.substr(id.rfind('~') + 1);  // yyyymmdd-hhmmss-...
  if (rest.size() < 15 || rest[8] != '-') return std::nullopt;
  // The whole width must be digits: "2a" stops early and is refused, and the sign check catches
  // "-1", which from_chars would accept.
  auto number = [&](std::size_t at, std::size_t size) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(rest.data() + at, rest.data() + at + size, value);
    if (ec != std::errc() || end != rest.data() + at + size || value < 0) return std::nullopt;
    return value;
  };
  const auto y = number(0, 4), mo = number(4, 2), d = number(6, 2), h = number(9, 2), mi = number(11, 2),
             s = number(13, 2);
  // Second 60 is let through, as a std::tm may hold a leap second; it simply adds up to the next
  // minute.
  if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(*y), std::chrono::month(unsigned(*mo)),
                                        std::chrono::day(unsigned(*d))};
  // Refuses dates that don't exist, such as month 13 or 30 February.
  if (!day.ok()) return std::nullopt;
  // The reverse of `stamp`, in UTC: "19700102-000001" gives 86401.
  const auto at = std::chrono::sys_days(day) + std::chrono::hours(*h) + std::chrono::minutes(*mi) +
                  std::chrono::seconds(*s);
  return std::int64_t(at.time_since_epoch().count());
}

// The pid alone is not enough, since the system reuses them; a copy stamped before this run began
// came from an earlier process with the same number. A name that can't be read counts as not made
// by this run.
bool made_by_run(std::string_view id, std::uint64_t pid, std::int64_t run_start) {
  const auto by = recovery_copy_pid(id);
  const auto at = recovery_copy_time(id);
  return by && at && *by == pid && *at >= run_start;
}

namespace {

// When this run of the program started, as the copies' stamps count it.
const std::int64_t run_started = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();

}  // namespace

// Keeps the order of the input, and also keeps copies whose names give no pid or time.
std::vector<RecoveryCopy> copies_of_earlier_runs(const std::vector<RecoveryCopy>& copies) {
  const std::uint64_t pid = std::uint64_t(::getpid());
  std::vector<RecoveryCopy> earlier;
  for (const RecoveryCopy& copy : copies)
    if (!made_by_run(copy.id, pid, run_started)) earlier.push_back(copy);
  return earlier;
}

std::vector<RecoveryCopy> list_recovery_copies(const fs::path& folder) {
  struct Found {
    RecoveryCopy copy;
    fs::file_time_type time;
  };
  std::vector<Found> found;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // A folder that can't be opened, for instance because it doesn't exist yet, sets `ec` and gives
  // an empty list.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Separate error codes keep trouble with one entry from ending the scan.
    std::error_code type_ec;
    if (!valid_recovery_id(name) || !it->is_regular_file(type_ec)) continue;
    std::error_code time_ec;
    const auto time = it->last_write_time(time_ec);
    found.push_back({{name, label_of(name), detail_of(name)}, time});
    if (found.size() >= 1000) break;
  }
  // Newest first; equal times fall back to the id, so the order doesn't depend on how the
  // directory happens to be read.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.time != b.time ? a.time > b.time : a.copy.id > b.copy.id;
  });
  std::vector<RecoveryCopy> copies;
  for (Found& f : found) copies.push_back(std::move(f.copy));
  return copies;
}

void connect_recovery(Session& session, const fs::path& folder) {
  auto channel = std::make_shared<RecoveryChannel>();
  RecoveryLink link(channel);
  // Read here, before the worker starts, so the list is filled without a first refresh.
  link.copies = list_recovery_copies(folder);
  link.enabled = true;
  link.worker = std::jthread(run_worker, channel, folder);
  // The move leaves the local link without a channel, so its destructor does nothing. A link
  // already in the session is destroyed first, which waits for its worker to end.
  session.state().recovery.emplace(std::move(link));
}

// Only decides and changes nothing, so autorecover_wait_ms can ask as well. A discard is
// considered before a store.
AutoRecoverStep autorecover_step(const Session& s, const AutoRecoverClock& clock, double now_ms) {
  if (!s.state().recovery || s.state().recovery->busy || !s.state().recovery->available) return AutoRecoverStep::none;
  const RecoveryLink& link = *s.state().recovery;
  // Saved, replaced or protected: the copy is no longer wanted.
  if (link.own_copy_id &&
      (!s.state().modified || link.tracked_generation != s.state().generation || s.state().save_password.has_value()))
    return AutoRecoverStep::discard;
  if (!s.state().modified || s.state().save_password) return AutoRecoverStep::none;
  // Either number differing means that the last stored copy is not of the present state.
  const bool changed = clock.stored_revision != s.state().change_counter || clock.stored_generation != s.state().generation;
  if (changed && now_ms - clock.last_store_ms >= kAutoRecoverIntervalMs) return AutoRecoverStep::store;
  return AutoRecoverStep::none;
}

// None means that no turn is needed until something changes; zero means there is work now.
std::optional<double> autorecover_wait_ms(const Session& s, const AutoRecoverClock& clock, double now_ms) {
  if (!s.state().recovery || !s.state().recovery->available) return std::nullopt;
  if (s.state().recovery->busy) return kAutoRecoverBusyPollMs;
  switch (autorecover_step(s, clock, now_ms)) {
    case AutoRecoverStep::store:
    case AutoRecoverStep::discard:
      return 0.0;
    case AutoRecoverStep::none:
      break;
  }
  if (!s.state().modified || s.state().save_password) return std::nullopt;
  if (clock.stored_revision == s.state().change_counter && clock.stored_generation == s.state().generation) return std::nullopt;
  // A clock not started yet starts with the next turn.
  const double since = clock.last_store_ms == 0 ? 0 : now_ms - clock.last_store_ms;
  // With the last store at 5000 and the time now 7000, the wait is the interval less 2000.
  return std::max(0.0, kAutoRecoverIntervalMs - since);
}

namespace {

// The first name available wins: the file name without its extension, the document's name, its
// title, then a fixed text.
std::string session_label(const Session& s) {
  if (s.state().file_path) return fs::path(*s.state().file_path).stem().string();
  if (s.document_name()) return *s.document_name();
  if (!s.state().document.core.title.empty()) return s.state().document.core.title;
  return "Document1";
}

}  // namespace

RecoveryNews recovery_tick(Session& s, AutoRecoverClock& clock, double now_ms) {
  RecoveryNews news;
  if (!s.state().recovery) return news;
  RecoveryLink& link = *s.state().recovery;
  // Zero marks a clock not yet started, so the first turn begins the interval and doesn't store at
  // once.
  if (clock.last_store_ms == 0) clock.last_store_ms = now_ms;
  while (std::optional<RecoveryReply> reply = link.poll()) {
    if (const auto* failure = std::get_if<std::string>(&reply->outcome)) news.failure = *failure;
    if (const auto* stored = std::get_if<StoredCopy>(&reply->outcome)) {
      // A copy kept for a document replaced meanwhile is not that document's.
      if (link.tracked_generation == s.state().generation && s.state().modified && !s.state().save_password) {
        link.own_copy_id = stored->id;
      } else {
        // `poll` has just cleared `busy`, so this can be sent; it sets `busy` again, and the step
        // below then waits for a later turn.
        RecoveryRequest drop;
        drop.kind = RecoveryRequest::Kind::discard;
        drop.id = stored->id;
        (void)link.send(std::move(drop));
      }
    }
    if (auto* restored = std::get_if<RestoredDocument>(&reply->outcome)) {
      // Only onto the document the request was made for, unchanged since.
      if (restored->generation != s.state().generation || restored->revision != s.state().change_counter) {
        news.failure = "the document changed while the copy was being read";
        continue;
      }
      s.load_document(std::move(*restored->document));
      s.state().file_path.reset();
      s.state().replace_save_password(std::nullopt);
      s.state().document_name = restored->label;
      // Must be set: with an own copy and an unmodified document, autorecover_step would discard
      // the copy just restored.
      s.state().modified = true;
      link.tracked_generation = s.state().generation;
      link.own_copy_id = restored->id;
      // Marks the restored text as already stored, so no new copy is written until the next edit.
      clock.stored_revision = s.state().change_counter;
      clock.stored_generation = s.state().generation;
      clock.last_store_ms = now_ms;
      news.restored = restored->label;
    }
  }
  switch (autorecover_step(s, clock, now_ms)) {
    case AutoRecoverStep::none:
      break;
    case AutoRecoverStep::discard: {
      RecoveryRequest request;
      request.kind = RecoveryRequest::Kind::discard;
      request.id = *link.own_copy_id;
      // `send` returns a failure text, so an empty result means success. Only then is the copy
      // forgotten; otherwise the next turn tries again.
      if (!link.send(std::move(request))) {
        link.own_copy_id.reset();
        link.tracked_generation.reset();
      }
      break;
    }
    case AutoRecoverStep::store: {
      RecoveryRequest request;
      request.kind = RecoveryRequest::Kind::store;
      // The same document overwrites its own copy, while another one starts a new file.
      request.id = link.tracked_generation == s.state().generation ? link.own_copy_id.value_or("") : "";
      // The worker gets its own copy of the document, so the session can go on editing while it is
      // written.
      request.document = std::make_shared<const Document>(s.state().document);
      request.label = session_label(s);
      if (!link.send(std::move(request))) {
        // Noted at sending, not at the reply: edits made during the write count as changes, and
        // the reply can be checked against the document it was for.
        link.tracked_generation = s.state().generation;
        clock.stored_revision = s.state().change_counter;
        clock.stored_generation = s.state().generation;
      }
      // Moves on even when sending failed, so the next attempt comes a full interval later.
      clock.last_store_ms = now_ms;
      break;
    }
  }
  return news;
}

}  // namespace tavix::word
