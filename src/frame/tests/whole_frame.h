// The program's whole window drawn without a display, for the tests that
// drive it through its frames.
#pragma once

#include <gtest/gtest.h>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix::test {

// `run()` draws one whole frame with no input; the interface goes back to
// Italian after each test.
class WholeFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(FormulaLang::It); }

  void run() {
    FrameInput input;
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  }

  HeadlessUi ui_host;
  Application app = quiet_app();
  FrameUi ui;
};

}  // namespace tavix::test
