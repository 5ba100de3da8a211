/*
 * Runs work on threads and brings the outcomes back through a list of jobs that the caller owns.
 * Starting a job appends an entry with the receiving end of its channel; work on a data source is
 * first wrapped in a body that turns its answers into the common result type. Finished entries
 * leave the list only when take_finished_jobs polls it.
 */
#include "src/app/background_jobs.h"

#include <algorithm>
#include <variant>
#include <utility>

#include "src/app/translate.h"

namespace tavix {

void start_job(std::vector<BackgroundJob>& jobs, const RedrawHandle& redraw, JobKind kind, JobBody body) {
  JobReceiver<JobResult> receiver = start_job_thread<JobResult>(redraw, std::move(body));
  jobs.push_back(BackgroundJob{std::move(kind), std::move(receiver)});
}

void start_source_job(std::vector<BackgroundJob>& jobs, const RedrawHandle& redraw, JobKind kind,
                      const fonti::Source& source, std::string password, bool english) {
  fonti::SourceJob job;
  switch (kind.type) {
    case JobKind::Type::Tables: job = fonti::ListTablesJob{}; break;
    case JobKind::Type::Preview: job = fonti::PreviewJob{}; break;
    case JobKind::Type::Import: job = fonti::ImportJob{kind.sheet}; break;
    case JobKind::Type::Refresh: job = fonti::RefreshJob{kind.sheet.value_or(std::string())}; break;
  }
  // The switch above has to read `kind.sheet` first, because `kind` is moved away here. The body
  // owns its copies, as it runs on another thread after this call returns.
  start_job(jobs, redraw, std::move(kind),
            [job = std::move(job), source, password = std::move(password), english](JobSender<JobResult>& sender) mutable {
              fonti::SourceJobRecord record{std::move(job), source, std::move(password), english, {}, {}};
              // `sender` is held by reference, so `send` may be called only while this body runs.
              record.send = [&sender](fonti::SourceJobResult result) {
                if (auto* tables = std::get_if<fonti::SourceTables>(&result)) {
                  sender.send(JobResult(TableNames{std::move(tables->names)}));
                } else if (auto* table = std::get_if<fonti::ExtTable>(&result)) {
                  sender.send(JobResult(std::move(*table)));
                } else {
                  sender.send(std::unexpected(std::move(std::get<fonti::SourceFailed>(result).message)));
                }
              };
              // The thread's end asks for the redraw (start_job).
              fonti::source_job_body(std::move(record));
            });
  // Relies on start_job appending the new job last.
  jobs.back().source = source;
}

bool job_targets_sheet(const std::vector<BackgroundJob>& jobs, std::string_view sheet) {
  return std::any_of(jobs.begin(), jobs.end(), [&](const BackgroundJob& j) { return j.kind.targets_sheet(sheet); });
}

std::vector<FinishedJob> take_finished_jobs(std::vector<BackgroundJob>& jobs) {
  std::vector<FinishedJob> finished;
  // Pending jobs slide down in order over the finished ones: with pending, ready, pending, the
  // third moves to slot 1, `kept` ends at 2 and the tail is erased.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::optional<JobResult> result;
    switch (jobs[i].receiver.try_take(result)) {
      case JobStatus::Pending:
        if (kept != i) jobs[kept] = std::move(jobs[i]);
        ++kept;
        break;
      case JobStatus::Ready:
        finished.push_back({std::move(jobs[i].kind), std::move(*result), std::move(jobs[i].source)});
        break;
      // A lost job is reported as a failure, so it too leaves the list.
      case JobStatus::Lost:
        finished.push_back(
            {std::move(jobs[i].kind), std::unexpected(std::string(translate_ui_text("Il collegamento si è interrotto."))),
             std::move(jobs[i].source)});
        break;
    }
  }
  jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(kept), jobs.end());
  return finished;
}

}  // namespace tavix
