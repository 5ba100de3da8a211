// Applying the data-source jobs' results, with job bodies of the tests' own.
#include "src/app/source_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/app/app.h"
#include "src/frame/frame.h"
#include "src/app/tests/quiet_app.h"

namespace tavix {
namespace {

using namespace std::chrono_literals;

// Builds a finished job by hand, so a test can hand a chosen result straight to apply_job_results
// with no thread running. No source is given, which is enough here because the one import passed
// through it fails.
FinishedJob finished(JobKind kind, JobResult result) { return FinishedJob{std::move(kind), std::move(result)}; }

TEST(JobResults, TablesAndFailuresGoToTheWindow) {
  Application app = test::quiet_app();
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("t" + std::to_string(i));
  apply_job_results(app, {finished(JobKind::tables(), JobReply{TableNames{twelve}})});
  EXPECT_EQ(app.source_window.tables, twelve);
  // The number in the message is the size of the list, twelve names here.
  EXPECT_EQ(app.source_window.message, (SourceNote{true, "Connessione riuscita: 12 tabelle e viste."}));

  // Failures of a connection test, a preview and an import: the message
  // line, not ok; the table list stays.
  for (JobKind kind : {JobKind::tables(), JobKind::preview(), JobKind::import(std::nullopt)}) {
    apply_job_results(app, {finished(kind, std::unexpected(std::string("Accesso negato")))});
    EXPECT_EQ(app.source_window.message, (SourceNote{false, "Accesso negato"}));
    EXPECT_EQ(app.source_window.tables.size(), 12u);
  }
  // The failure text belongs to the window alone; none of the three may leak into the status line.
  EXPECT_TRUE(app.status_text.find("Accesso") == std::string::npos);
}

TEST(JobResults, AResultOfTheWrongShapeIsDropped) {
  Application app = test::quiet_app();
  app.source_window.message = SourceNote{true, "prima"};
  // A preview job answered with table names: kind and reply disagree, so neither the message nor
  // the table list may change.
  apply_job_results(app, {finished(JobKind::preview(), JobReply{TableNames{{"x"}}})});
  EXPECT_EQ(app.source_window.message, (SourceNote{true, "prima"}));
  EXPECT_TRUE(app.source_window.tables.empty());
}

TEST(JobResults, AFailedRefreshShowsOnlyForASheetThatStillExists) {
  Application app = test::quiet_app();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Dati1"}, 5, 3));
  const std::string before = app.status_text;
  apply_job_results(app, {finished(JobKind::refresh("Sparito"), std::unexpected(std::string("timeout")))});
  EXPECT_EQ(app.status_text, before);
  EXPECT_TRUE(app.source_status.empty());

  apply_job_results(app, {finished(JobKind::refresh("Dati1"), std::unexpected(std::string("timeout")))});
  EXPECT_EQ(app.status_text, "Foglio Dati1: timeout");
  // The same failure lands in two places: the status line names the sheet, while source_status,
  // keyed by sheet, holds the bare text.
  EXPECT_EQ(app.source_status.at("Dati1"), (SourceNote{false, "timeout"}));
}

TEST(JobResults, ALostPreviewThreadShowsTheInterruptionInTheWindow) {
  Application app = test::quiet_app();
  // The body returns without sending anything, so the job ends with no result and polling has to
  // turn that into a failure.
  start_job(app.jobs, RedrawHandle(), JobKind::preview(), [](JobSender<JobResult>&) {});
  WindowCommands commands;
  // The bound of 2000 passes, 1 ms or more apart, makes a job that never ends fail the check below
  // instead of hanging the test.
  for (int i = 0; i < 2000 && !app.jobs.empty(); ++i) {
    apply_job_results(app, poll_jobs(app, commands));
    if (!app.jobs.empty()) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(app.jobs.empty());
  EXPECT_EQ(app.source_window.message, (SourceNote{false, "Il collegamento si è interrotto."}));
  EXPECT_EQ(commands.repaint_after, kJobRepaintDelay);
}

TEST(JobResults, ResultsApplyInTheOrderTheJobsStarted) {
  Application app = test::quiet_app();
  // Both results write the same message, so the later one must win; applied in reverse, "primo"
  // would remain.
  apply_job_results(app, {finished(JobKind::tables(), std::unexpected(std::string("primo"))),
                          finished(JobKind::tables(), JobReply{TableNames{{"a", "b"}}})});
  EXPECT_EQ(app.source_window.message, (SourceNote{true, "Connessione riuscita: 2 tabelle e viste."}));
}

}  // namespace
}  // namespace tavix
