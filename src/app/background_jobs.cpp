#include "src/app/background_jobs.h"

#include <algorithm>
#include <utility>

#include "src/app/translate.h"

namespace tavix {

void start_job(std::vector<BackgroundJob>& jobs, const RedrawHandle& redraw, JobKind kind, JobBody body) {
  JobReceiver<JobResult> receiver = start_job_thread<JobResult>(redraw, std::move(body));
  jobs.push_back(BackgroundJob{std::move(kind), std::move(receiver)});
}

bool job_targets_sheet(const std::vector<BackgroundJob>& jobs, std::string_view sheet) {
  return std::any_of(jobs.begin(), jobs.end(), [&](const BackgroundJob& j) { return j.kind.targets_sheet(sheet); });
}

std::vector<FinishedJob> take_finished_jobs(std::vector<BackgroundJob>& jobs) {
  std::vector<FinishedJob> finished;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::optional<JobResult> result;
    switch (jobs[i].receiver.try_take(result)) {
      case JobStatus::Pending:
        if (kept != i) jobs[kept] = std::move(jobs[i]);
        ++kept;
        break;
      case JobStatus::Ready:
        finished.push_back({std::move(jobs[i].kind), std::move(*result)});
        break;
      case JobStatus::Lost:
        finished.push_back(
            {std::move(jobs[i].kind), std::unexpected(std::string(translate_ui_text("Il collegamento si è interrotto.")))});
        break;
    }
  }
  jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(kept), jobs.end());
  return finished;
}

}  // namespace tavix
