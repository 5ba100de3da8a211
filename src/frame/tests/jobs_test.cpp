// Background jobs with bodies of the tests' own: one result per channel, the
// loss of a thread, the order of collection, the window's wake-up and the
// repaint while jobs are pending.
#include "src/app/background_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "src/frame/frame.h"
#include "src/shell/shell.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kLost = "Il collegamento si è interrotto.";

// Polls as the frame does until nothing is pending (bounded, so a fault
// fails the test instead of hanging it).
std::vector<FinishedJob> poll_until_done(std::vector<BackgroundJob>& jobs) {
  std::vector<FinishedJob> all;
  for (int i = 0; i < 2000 && !jobs.empty(); ++i) {
    for (FinishedJob& f : take_finished_jobs(jobs)) all.push_back(std::move(f));
    if (!jobs.empty()) std::this_thread::sleep_for(1ms);
  }
  return all;
}

TEST(JobChannel, CarriesOneResultThenReadsLost) {
  auto [sender, receiver] = make_job_channel<int>();
  std::optional<int> out;
  EXPECT_EQ(receiver.try_take(out), JobStatus::Pending);
  EXPECT_TRUE(sender.send(7));
  EXPECT_FALSE(sender.send(8));  // one message per channel
  EXPECT_EQ(receiver.try_take(out), JobStatus::Ready);
  EXPECT_EQ(out, 7);
  out.reset();
  EXPECT_EQ(receiver.try_take(out), JobStatus::Lost);  // nothing more can come
  EXPECT_FALSE(out);
}

TEST(JobChannel, AValueSentBeforeTheSenderWentIsStillTaken) {
  auto [sender, receiver] = make_job_channel<std::string>();
  sender.send("righe");
  sender.close();
  std::optional<std::string> out;
  EXPECT_EQ(receiver.try_take(out), JobStatus::Ready);
  EXPECT_EQ(out, "righe");
}

TEST(JobChannel, ASenderGoneWithoutSendingReadsLostAndWakesAWaiter) {
  auto [sender, receiver] = make_job_channel<int>();
  std::thread t([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(20ms);
    s.close();
  });
  std::optional<int> out;
  EXPECT_EQ(receiver.wait_take(out, 10s), JobStatus::Lost);
  t.join();
}

TEST(RedrawHandle, CopiesShareOneConnectionThatDisconnectStops) {
  std::atomic<int> wakes = 0;
  RedrawHandle handle([&] { ++wakes; });
  RedrawHandle copy = handle;
  copy.request();
  handle.request();
  EXPECT_EQ(wakes, 2);
  handle.disconnect();
  copy.request();
  EXPECT_EQ(wakes, 2);
  RedrawHandle().request();  // connected to nothing: harmless
}

TEST(BackgroundJobs, EachJobSendsOneResultAndWakesTheWindow) {
  std::atomic<int> wakes = 0;
  RedrawHandle redraw([&] { ++wakes; });
  std::vector<BackgroundJob> jobs;
  start_job(jobs, redraw, JobKind::tables(), [](JobSender<JobResult>& out) {
    out.send(JobReply{TableNames{{"Clienti", "Ordini"}}});
  });
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<FinishedJob> done = poll_until_done(jobs);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].kind, JobKind::tables());
  ASSERT_TRUE(done[0].result.has_value());
  EXPECT_EQ(std::get<TableNames>(*done[0].result).names, (std::vector<std::string>{"Clienti", "Ordini"}));
  EXPECT_TRUE(jobs.empty());
  EXPECT_GE(wakes, 1);
}

// A thread that ends without a result, by returning or by throwing, is
// reported as an interrupted connection and leaves the list.
TEST(BackgroundJobs, AThreadEndingWithoutAResultReportsTheInterruptedConnection) {
  struct Case {
    const char* name;
    JobBody body;
  };
  Case cases[] = {
      {"returns without sending", [](JobSender<JobResult>&) {}},
      {"throws", [](JobSender<JobResult>&) { throw std::runtime_error("socket"); }},
      {"closes its sender", [](JobSender<JobResult>& out) { out.close(); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BackgroundJob> jobs;
    start_job(jobs, RedrawHandle(), JobKind::preview(), std::move(c.body));
    const std::vector<FinishedJob> done = poll_until_done(jobs);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].kind, JobKind::preview());
    ASSERT_FALSE(done[0].result.has_value());
    EXPECT_EQ(done[0].result.error(), kLost);
    EXPECT_TRUE(jobs.empty());
  }
}

TEST(BackgroundJobs, PollingNeverWaitsAndKeepsPendingJobsInOrder) {
  std::promise<void> release_first, release_third;
  // Held by the threads too: a body may still be inside set_value when the
  // test goes on.
  auto first_done = std::make_shared<std::promise<void>>();
  auto third_done = std::make_shared<std::promise<void>>();
  std::future<void> first_ended = first_done->get_future();
  std::future<void> third_ended = third_done->get_future();
  std::shared_future<void> first_gate = release_first.get_future().share();
  std::shared_future<void> third_gate = release_third.get_future().share();
  std::vector<BackgroundJob> jobs;
  start_job(jobs, RedrawHandle(), JobKind::refresh("Vendite"), [first_done, first_gate](JobSender<JobResult>& out) {
    first_gate.wait();
    out.send(std::unexpected(std::string("rifiutato")));
    first_done->set_value();
  });
  start_job(jobs, RedrawHandle(), JobKind::import(std::nullopt),
            [](JobSender<JobResult>& out) { out.send(JobReply{TableNames{}}); });
  start_job(jobs, RedrawHandle(), JobKind::import("Dati1"), [third_done, third_gate](JobSender<JobResult>& out) {
    third_gate.wait();
    out.close();
    third_done->set_value();
  });

  // Only the second can finish: the first and third stay, in order.
  std::vector<FinishedJob> done;
  for (int i = 0; i < 2000 && done.empty(); ++i) {
    done = take_finished_jobs(jobs);
    if (done.empty()) std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].kind, JobKind::import(std::nullopt));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].kind, JobKind::refresh("Vendite"));
  EXPECT_EQ(jobs[1].kind, JobKind::import("Dati1"));
  EXPECT_TRUE(job_targets_sheet(jobs, "Vendite"));
  EXPECT_TRUE(job_targets_sheet(jobs, "Dati1"));
  EXPECT_FALSE(job_targets_sheet(jobs, "vendite"));  // sheet views match byte for byte

  // Both end before one poll: it hands them over in start order, the third
  // finishing first notwithstanding.
  release_third.set_value();
  third_ended.wait();
  release_first.set_value();
  first_ended.wait();
  done = take_finished_jobs(jobs);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(done[0].kind, JobKind::refresh("Vendite"));
  EXPECT_EQ(done[0].result, JobResult(std::unexpected(std::string("rifiutato"))));
  EXPECT_EQ(done[1].kind, JobKind::import("Dati1"));
  EXPECT_EQ(done[1].result.error(), kLost);
}

TEST(BackgroundJobs, OnlyImportsAndRefreshesTargetASheet) {
  const auto targets_dati = [](const JobKind& kind) { return kind.targets_sheet("Dati"); };
  expect_results<JobKind, bool>(targets_dati, {
      {JobKind::tables(), false},
      {JobKind::preview(), false},
      {JobKind::import(std::nullopt), false},
      {JobKind::import("Dati"), true},
      {JobKind::refresh("Dati"), true},
      {JobKind::refresh("Dati2"), false},
  });
}

TEST(BackgroundJobs, TheLostTextFollowsTheInterfaceLanguage) {
  set_ui_language(FormulaLang::En);
  std::vector<BackgroundJob> jobs;
  start_job(jobs, RedrawHandle(), JobKind::tables(), [](JobSender<JobResult>&) {});
  const std::vector<FinishedJob> done = poll_until_done(jobs);
  set_ui_language(FormulaLang::It);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].result.error(), "The connection was interrupted.");
}

// The frame asks for a repaint 0.2 s later while a job is pending, and not
// once none is; the window loop then sleeps at most that long.
TEST(BackgroundJobs, PendingJobsKeepTheFrameRepainting) {
  Application app = test::quiet_app();
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  start_job(app.jobs, app.redraw, JobKind::tables(), [gate](JobSender<JobResult>& out) {
    gate.wait();
    out.send(JobReply{TableNames{}});
  });
  WindowCommands pending;
  EXPECT_TRUE(poll_jobs(app, pending).empty());
  EXPECT_EQ(pending.repaint_after, kJobRepaintDelay);
  EXPECT_EQ(idle_wait(IdleState{.repaint_in = pending.repaint_after}), kJobRepaintDelay);

  release.set_value();
  std::vector<FinishedJob> done;
  for (int i = 0; i < 2000 && done.empty(); ++i) {
    WindowCommands commands;
    done = poll_jobs(app, commands);
    if (done.empty()) std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(done.size(), 1u);
  WindowCommands idle;
  EXPECT_TRUE(poll_jobs(app, idle).empty());
  EXPECT_FALSE(idle.repaint_after);
  EXPECT_EQ(idle_wait(IdleState{.repaint_in = idle.repaint_after}), std::nullopt);
}

}  // namespace
}  // namespace tavix
