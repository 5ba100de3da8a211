// The recovery worker of the desktop program: it keeps copies of documents
// with unsaved changes in a folder of its own, lists them, reads one back and
// deletes one, on a thread of its own behind the session's `RecoveryLink`.
//
// Copies live only in the recovery folder, never beside or over the user's
// file. Each is written to a temporary file in that folder and renamed into
// place, so a crash while writing leaves the previous copy whole. A copy is
// named "{name}~{yyyymmdd-hhmmss}-{pid}-{n}.recovery.docx", {name} the
// document's name made safe for a file name; ids are these file names. A copy
// that cannot be read back is reported and stays where it is: only the user's
// discard removes a copy.
//
// AutoRecover: a document with unsaved changes is copied once a minute while
// it keeps changing; its copy is discarded once it is saved, replaced or
// protected with a password (a protected document never gets an unprotected
// copy).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/recovery.h"

namespace tavix::word {

inline constexpr std::string_view kRecoverySuffix = ".recovery.docx";
inline constexpr double kAutoRecoverIntervalMs = 60'000;

// The folder of the copies: $XDG_STATE_HOME/Tavix/recovery, else
// $HOME/.local/state/Tavix/recovery; none when neither is set (or empty).
std::optional<std::filesystem::path> default_recovery_folder();

// A copy's file name for a document named `label`, kept at `unix_seconds`
// (UTC) by process `pid`, its `n`th copy.
std::string recovery_copy_name(std::string_view label, std::int64_t unix_seconds, std::uint64_t pid,
                               std::uint64_t n);
// Whether `id` is a name this worker makes: a plain file name (no folder, not
// hidden) with the copies' suffix.
bool valid_recovery_id(std::string_view id);
// The process that made a copy, read from its name.
std::optional<std::uint64_t> recovery_copy_pid(std::string_view id);
// When a copy was kept (UTC seconds), read from its name.
std::optional<std::int64_t> recovery_copy_time(std::string_view id);
// Whether the copy `id` was made by the run of process `pid` that started at
// `run_start` (UTC seconds): an earlier run that had the same process id
// left copies with older stamps.
bool made_by_run(std::string_view id, std::uint64_t pid, std::int64_t run_start);
// The copies that earlier runs of the program left behind, in their order:
// those this run keeps of its own documents are left out.
std::vector<RecoveryCopy> copies_of_earlier_runs(const std::vector<RecoveryCopy>& copies);
// The copies in `folder`, newest first; an unreadable or missing folder has
// none. Half-written temporary files are not copies.
std::vector<RecoveryCopy> list_recovery_copies(const std::filesystem::path& folder);

// Links `session` to a new worker on `folder`; the link lists the folder's
// copies at once (`enabled`), and stops its worker when it goes.
void connect_recovery(Session& session, const std::filesystem::path& folder);

// What AutoRecover does next for the session at `now_ms`.
struct AutoRecoverClock {
  double last_store_ms = 0;            // when the session was last copied (or first seen)
  std::uint64_t stored_revision = 0;   // the edit revision copied last
  std::uint64_t stored_generation = 0;
};
enum class AutoRecoverStep : std::uint8_t { none, store, discard };
AutoRecoverStep autorecover_step(const Session& session, const AutoRecoverClock& clock, double now_ms);
// How long from `now_ms` until AutoRecover has a step to take for the
// session, so an idle window can sleep until then: none while nothing is to
// be copied or dropped (no change since the last copy), 0 when a step is due
// now. While the worker is busy its reply is looked for again shortly.
inline constexpr double kAutoRecoverBusyPollMs = 200;
std::optional<double> autorecover_wait_ms(const Session& session, const AutoRecoverClock& clock, double now_ms);

// One turn of the session's side, each frame: replies taken (a restored copy
// becomes the session's document, untitled and modified), then the AutoRecover
// step. Says what the user should hear of.
struct RecoveryNews {
  std::optional<std::string> restored;  // the name of the copy now open
  std::optional<std::string> failure;   // the worker's failure text
};
RecoveryNews recovery_tick(Session& session, AutoRecoverClock& clock, double now_ms);

}  // namespace tavix::word
