// The background jobs of a test's application run to their end: frames
// without a window apply what each job sends until none is left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/frame/frame.h"

namespace tavix::test {

inline void finish_jobs(Application& app) {
  WindowCommands commands;
  for (int i = 0; i < 5000 && !app.jobs.empty(); ++i) {
    apply_job_results(app, poll_jobs(app, commands));
    if (!app.jobs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(app.jobs.empty());
}

}  // namespace tavix::test
