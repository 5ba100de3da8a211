// The data-source jobs of the application: what each job does, its record in
// the application's `jobs` list, how one is started, and the first steps of
// the per-frame polling (collecting what finished).
//
// Order: start_job (thread started, record appended) -> frames poll with
// take_finished_jobs (never waiting; a repaint after kJobRepaintDelay while
// any is pending) -> the finished record leaves `jobs` with its result, or
// with "Il collegamento si è interrotto." when its thread ended without one.
// The job thread touches only its own copies and its sender; the main
// thread owns the list.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/app/job_channel.h"
#include "src/fonti/fonti.h"
#include "src/shell/redraw.h"

namespace tavix {

// While a job is pending the frame asks for a repaint this many seconds
// later, so a result shows without user input even if a wake-up is missed.
inline constexpr double kJobRepaintDelay = 0.2;

// What a job does, with its target sheet.
struct JobKind {
  enum class Type : uint8_t {
    Tables,   // connect and list the tables (the connection test)
    Preview,  // at most 20 rows
    Import,   // at most 20,000 rows, for a new sheet or the named one
    Refresh,  // at most 20,000 rows again, for the named sheet
  };
  Type type = Type::Tables;
  std::optional<std::string> sheet;  // Import: optional; Refresh: always

  static JobKind tables() { return {Type::Tables, std::nullopt}; }
  static JobKind preview() { return {Type::Preview, std::nullopt}; }
  static JobKind import(std::optional<std::string> sheet) { return {Type::Import, std::move(sheet)}; }
  static JobKind refresh(std::string sheet) { return {Type::Refresh, std::move(sheet)}; }

  // An import into or a refresh of `name` (byte for byte): such a job
  // already running keeps a second one for the same sheet from starting.
  bool targets_sheet(std::string_view name) const {
    return (type == Type::Import || type == Type::Refresh) && sheet && *sheet == name;
  }
  bool operator==(const JobKind&) const = default;
};

// The names of a source's tables and views.
struct TableNames {
  std::vector<std::string> names;
  bool operator==(const TableNames&) const = default;
};

// What a data-source job sends back: a reply (the table list of a
// connection test, the result table of a preview, an import or a refresh),
// or a failure text.
using JobReply = std::variant<TableNames, fonti::ExtTable>;
using JobResult = std::expected<JobReply, std::string>;

// One running job. No password is ever kept here: it goes to the thread only.
struct BackgroundJob {
  JobKind kind;
  JobReceiver<JobResult> receiver;
  fonti::Source source = {};  // what the job reads, for the sheet an import makes
};

// The body a job thread runs: sends at most one result.
using JobBody = std::move_only_function<void(JobSender<JobResult>&)>;

// Starts `body` on its own detached thread and appends the job's record to
// `jobs`. A thread the system refuses reads as a lost connection at the
// next poll, so the caller's window still gets its answer.
void start_job(std::vector<BackgroundJob>& jobs, const RedrawHandle& redraw, JobKind kind, JobBody body);

// Whether a job importing into or refreshing `sheet` is running.
bool job_targets_sheet(const std::vector<BackgroundJob>& jobs, std::string_view sheet);

// Starts the data-source library's job for `kind` on `source` with copies
// of the source and the password; the thread sends the library's one
// result as a JobResult.
void start_source_job(std::vector<BackgroundJob>& jobs, const RedrawHandle& redraw, JobKind kind,
                      const fonti::Source& source, std::string password, bool english);

struct FinishedJob {
  JobKind kind;
  JobResult result;
  fonti::Source source = {};
};

// Visits the jobs in start order without waiting: a job with its result, or
// whose thread ended without one (result: the translated "Il collegamento
// si è interrotto."), leaves the list; the others stay in order. Returns the
// finished ones in the order visited.
std::vector<FinishedJob> take_finished_jobs(std::vector<BackgroundJob>& jobs);

}  // namespace tavix
