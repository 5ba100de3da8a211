#include "src/app/source_jobs.h"

#include <charconv>
#include <utility>

#include "src/app/app.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

std::string count_text(std::size_t n) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  return ec == std::errc() ? std::string(digits, end) : std::string("?");
}

void apply_one(Application& app, FinishedJob& job) {
  SourceWindowState& window = app.source_window;
  switch (job.kind.type) {
    case JobKind::Type::Tables:
      if (!job.result) {
        window.message = SourceNote{false, std::move(job.result.error())};
        return;
      }
      if (TableNames* names = std::get_if<TableNames>(&*job.result)) {
        window.message =
            SourceNote{true, format_ui_text("Connessione riuscita: {} tabelle e viste.", {count_text(names->names.size())})};
        window.tables = std::move(names->names);
      }
      return;
    case JobKind::Type::Preview:
    case JobKind::Type::Import:
      if (!job.result) window.message = SourceNote{false, std::move(job.result.error())};
      return;
    case JobKind::Type::Refresh: {
      // A sheet deleted while its query ran: nothing changes, nothing shows.
      if (!job.kind.sheet || !app.document.find_sheet(*job.kind.sheet)) return;
      if (!job.result) {
        const std::string& sheet = *job.kind.sheet;
        app.status_text = format_ui_text("Foglio {}: {}", {sheet, job.result.error()});
        app.source_status[sheet] = SourceNote{false, std::move(job.result.error())};
      }
      return;
    }
  }
}

}  // namespace

void apply_job_results(Application& app, std::vector<FinishedJob> finished) {
  for (FinishedJob& job : finished) apply_one(app, job);
}

}  // namespace tavix
