#include "src/main/shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui_impl_glfw.h>

#include "src/main/frame_renderer.h"
#include "src/main/gl_renderer.h"
#include "src/main/vulkan_renderer.h"

namespace tavix {

namespace {

// How long the loop sleeps when nothing happens. Input wakes it at once.
constexpr double kIdleWait = 0.2;
// Frames drawn without waiting after an event: ImGui settles some state
// (hover, popups opening, windows fitting their contents) a frame or two after
// the input that caused it.
constexpr int kSettleFrames = 3;

// GLFW reports failures through a process-wide callback without a user
// pointer, so its latest description has to live at file level.
std::string glfw_error_text;

void on_glfw_error(int /*code*/, const char* description) {
  glfw_error_text = description != nullptr ? description : "";
}

RunError glfw_failure(RunError::Kind kind, std::string_view what) {
  std::string message(what);
  if (!glfw_error_text.empty()) {
    message += ": ";
    message += glfw_error_text;
  }
  return RunError{kind, std::move(message)};
}

// Everything one run creates, torn down in reverse order whatever stage the
// run reached, so that a failed GPU start leaves nothing behind for the
// OpenGL run that follows.
struct RunState {
  bool glfw = false;
  GLFWwindow* window = nullptr;
  bool imgui = false;
  bool imgui_glfw = false;
  std::unique_ptr<FrameRenderer> renderer;
  std::unique_ptr<App> app;

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  ~RunState() {
    app.reset();  // it may still free textures of the renderer
    renderer.reset();
    if (imgui_glfw) ImGui_ImplGlfw_Shutdown();
    if (imgui) ImGui::DestroyContext();
    if (window != nullptr) glfwDestroyWindow(window);
    if (glfw) glfwTerminate();
  }
};

}  // namespace

RunResult run_window(std::string_view app_name, NativeOptions options, AppCreator creator) {
  using Kind = RunError::Kind;
  const bool vulkan = options.renderer == Renderer::Vulkan;
  RunState state;

  glfw_error_text.clear();
  glfwSetErrorCallback(on_glfw_error);
  if (glfwInit() != GLFW_TRUE) return std::unexpected(glfw_failure(Kind::WindowSystem, "GLFW could not start"));
  state.glfw = true;

  glfwDefaultWindowHints();
  if (vulkan) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  // Hidden until the renderer works: a failed GPU start must not flash a
  // window before the OpenGL one.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  const std::string name(app_name);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, name.c_str());

  constexpr int kMaxSide = 32767;  // X11 window sizes and positions are 16-bit
  const int width = to_screen_units(options.inner_size.width, 1, kMaxSide);
  const int height = to_screen_units(options.inner_size.height, 1, kMaxSide);
  state.window = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
  if (state.window == nullptr)
    return std::unexpected(glfw_failure(vulkan ? Kind::WindowSystem : Kind::OpenGl, "the window could not be created"));
  glfwSetWindowSizeLimits(state.window, to_screen_units(options.min_inner_size.width, 1, kMaxSide),
                          to_screen_units(options.min_inner_size.height, 1, kMaxSide), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  if (options.position) {
    glfwSetWindowPos(state.window, to_screen_units(options.position->x, -kMaxSide, kMaxSide),
                     to_screen_units(options.position->y, -kMaxSide, kMaxSide));
  }
  if (options.icon) {
    GLFWimage icon{options.icon->width, options.icon->height, options.icon->pixels.data()};
    glfwSetWindowIcon(state.window, 1, &icon);
  }

  ImGui::CreateContext();
  state.imgui = true;
  ImGuiIO& io = ImGui::GetIO();
  // The program keeps nothing in ImGui's own files: placement and settings
  // have their own file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;

  if (vulkan) {
    auto renderer = create_vulkan_renderer(state.window, options.select_adapter ? options.select_adapter
                                                                                : AdapterHook(select_adapter));
    if (!renderer) return std::unexpected(RunError{Kind::Gpu, renderer.error()});
    state.renderer = std::move(*renderer);
    ImGui_ImplGlfw_InitForVulkan(state.window, true);
  } else {
    auto renderer = create_gl_renderer(state.window);
    if (!renderer) return std::unexpected(RunError{Kind::OpenGl, renderer.error()});
    state.renderer = std::move(*renderer);
    ImGui_ImplGlfw_InitForOpenGL(state.window, true);
  }
  state.imgui_glfw = true;

  CreationContext context{state.window, options.renderer, state.renderer.get()};
  auto app = creator(context);
  if (!app) return std::unexpected(RunError{Kind::AppCreation, app.error()});
  if (*app == nullptr) return std::unexpected(RunError{Kind::AppCreation, "no application object"});
  state.app = std::move(*app);
  if (auto fonts = state.renderer->rebuild_font_texture(); !fonts)
    return std::unexpected(RunError{vulkan ? Kind::Gpu : Kind::OpenGl, fonts.error()});

  glfwShowWindow(state.window);
  const bool app_decides_close = state.app->handles_close();
  int settle = kSettleFrames;
  while (app_decides_close || glfwWindowShouldClose(state.window) != GLFW_TRUE) {
    if (settle > 0) {
      glfwPollEvents();
      --settle;
    } else {
      const double before = glfwGetTime();
      glfwWaitEventsTimeout(kIdleWait);
      if (glfwGetTime() - before < kIdleWait * 0.9) settle = kSettleFrames;  // woken by an event
    }
    const bool close_requested = glfwWindowShouldClose(state.window) == GLFW_TRUE;
    if (close_requested && !app_decides_close) break;
    // A close request is answered even while the window is minimised.
    if (!close_requested && glfwGetWindowAttrib(state.window, GLFW_ICONIFIED) == GLFW_TRUE) continue;

    state.renderer->new_frame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    state.app->update();
    ImGui::Render();
    if (auto drawn = state.renderer->render(ImGui::GetDrawData(), state.app->clear_color()); !drawn)
      return std::unexpected(RunError{vulkan ? Kind::Gpu : Kind::OpenGl, drawn.error()});
    if (state.app->finished()) break;
    if (settle == 0 && state.app->wants_redraw()) settle = 1;
  }
  return {};
}

}  // namespace tavix
