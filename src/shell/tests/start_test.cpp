/*
 * Pins the choices made around starting the window: which renderer an environment value selects,
 * when a failed Vulkan run is followed by an OpenGL one, and how the command line is read. The
 * fallback tests drive run_with_fallback through FakeShell, whose callbacks log each renderer
 * tried and each line reported while handing back prepared results, so no real renderer has to
 * start. The other tests are mostly tables of inputs with the outcome expected for each.
 */
#include "src/shell/start.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavix {
namespace {

// The near misses " 1", "1\n" and "11" rule out trimming, prefix matching and number parsing.
TEST(RendererChoice, OnlyExactlyOneMeansOpenGl) {
  // An unset variable is a null pointer.
  expect_results<const char*, Renderer>(renderer_from_env, {
      {"1", Renderer::OpenGl},     {nullptr, Renderer::Vulkan}, {"", Renderer::Vulkan},
      {"0", Renderer::Vulkan},     {"true", Renderer::Vulkan},  {"11", Renderer::Vulkan},
      {" 1", Renderer::Vulkan},    {"1 ", Renderer::Vulkan},    {"1\n", Renderer::Vulkan},
  });
}

// A fake window shell: records which renderers were started and answers with
// the results given per renderer.
struct FakeShell {
  // The tests fill this aggregate by position, Vulkan's result first, so the order of these two
  // fields matters.
  RunResult vulkan_result;
  RunResult opengl_result;
  std::vector<Renderer> runs;
  std::vector<std::string> reports;

  RunResult start(Renderer first) {
    return run_with_fallback(
        first,
        [this](Renderer r) {
          // Logged before the result is chosen, so failed attempts count too and `runs` keeps
          // their order.
          runs.push_back(r);
          return r == Renderer::Vulkan ? vulkan_result : opengl_result;
        },
        [this](std::string_view line) { reports.emplace_back(line); });
  }
};

RunResult failed(RunError::Kind kind, const char* message) { return std::unexpected(RunError{kind, message}); }

TEST(Fallback, OpenGlFirstNeverRetries) {
  for (RunResult gl : {RunResult{}, failed(RunError::Kind::OpenGl, "no GLX")}) {
    // Vulkan is set to fail as well, though `runs` alone would already show a wrong attempt at it.
    FakeShell shell{failed(RunError::Kind::Gpu, "unused"), gl};
    RunResult result = shell.start(Renderer::OpenGl);
    EXPECT_EQ(shell.runs, std::vector<Renderer>{Renderer::OpenGl});
    EXPECT_TRUE(shell.reports.empty());
    EXPECT_EQ(result.has_value(), gl.has_value());
  }
}

TEST(Fallback, VulkanSuccessOrCreatorFailureIsFinal) {
  FakeShell ok{RunResult{}, failed(RunError::Kind::OpenGl, "unused")};
  EXPECT_TRUE(ok.start(Renderer::Vulkan).has_value());
  EXPECT_EQ(ok.runs, std::vector<Renderer>{Renderer::Vulkan});
  EXPECT_TRUE(ok.reports.empty());

  // OpenGL would succeed here, so a wrong retry would turn the expected error into a success.
  FakeShell creator{failed(RunError::Kind::AppCreation, "creator broke"), RunResult{}};
  RunResult result = creator.start(Renderer::Vulkan);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, RunError::Kind::AppCreation);
  EXPECT_EQ(result.error().message, "creator broke");
  EXPECT_EQ(creator.runs, std::vector<Renderer>{Renderer::Vulkan});
  EXPECT_TRUE(creator.reports.empty());
}

TEST(Fallback, OtherVulkanFailuresReportAndRetryWithOpenGl) {
  for (RunError::Kind kind : {RunError::Kind::Gpu, RunError::Kind::WindowSystem, RunError::Kind::OpenGl}) {
    for (bool gl_works : {true, false}) {
      // Gives each pair its own number: a kind of value 1 traces as 2 when OpenGL fails and 3 when
      // it works.
      SCOPED_TRACE(static_cast<int>(kind) * 2 + gl_works);
      FakeShell shell{failed(kind, "nessuna scheda video adatta"),
                      gl_works ? RunResult{} : failed(RunError::Kind::OpenGl, "no GLX visual")};
      RunResult result = shell.start(Renderer::Vulkan);
      // The extra parentheses keep the comma inside the braces from splitting the macro's
      // arguments.
      EXPECT_EQ(shell.runs, (std::vector<Renderer>{Renderer::Vulkan, Renderer::OpenGl}));
      EXPECT_EQ(shell.reports, std::vector<std::string>{
                                   "DirectX 12/Vulkan non disponibile (nessuna scheda video adatta), provo con OpenGL\n"});
      // Must stop the test on a mismatch, since error() may only be read when there is no value.
      ASSERT_EQ(result.has_value(), gl_works);
      // The first error is dropped: a failure is the OpenGL run's own.
      if (!gl_works) {
        EXPECT_EQ(result.error().message, "no GLX visual");
      }
    }
  }
}

}  // namespace
}  // namespace tavix

TEST(CommandLine, FirstArgumentIsAFileAndOptionsAreNever) {
  using Kind = tavix::CommandLine::Kind;
  struct Case {
    std::vector<const char*> args;
    Kind kind;
    std::optional<std::string> path;
    std::string option;
  };
  // The argument after the program name decides: "--help" counts there but not behind a file, "--"
  // makes the next argument a path, and a lone "-" is a path itself.
  const std::vector<Case> cases = {
      {{"tavix"}, Kind::Run, std::nullopt, ""},
      {{"tavix", "conti.xlsx", "ignored"}, Kind::Run, "conti.xlsx", ""},
      {{"tavix", "--help"}, Kind::Help, std::nullopt, ""},
      {{"tavix", "-h", "conti.xlsx"}, Kind::Help, std::nullopt, ""},
      {{"tavix", "--version"}, Kind::UnknownOption, std::nullopt, "--version"},
      {{"tavix", "--", "--help"}, Kind::Run, "--help", ""},
      {{"tavix", "-"}, Kind::Run, "-", ""},
      {{"tavix", "conti.xlsx", "--help"}, Kind::Run, "conti.xlsx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    // The array has no closing null pointer, unlike main's argv, so parsing has to stay within the
    // count.
    const tavix::CommandLine got = tavix::parse_command_line(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.start_path, c.path);
    EXPECT_EQ(got.option, c.option);
  }
  EXPECT_EQ(tavix::unknown_option_line("--x", false), "tavix: opzione sconosciuta: --x\n");
  EXPECT_TRUE(tavix::usage_text(false).starts_with("Uso: tavix [FILE]\n"));
  EXPECT_TRUE(tavix::usage_text(true).starts_with("Usage: tavix [FILE]\n"));
}
