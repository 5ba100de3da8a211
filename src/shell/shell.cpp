#include "src/shell/shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui_impl_glfw.h>
#include <imgui_internal.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "src/shell/detail/input_method.h"
#include "src/shell/detail/keyboard_layout.h"
#include "src/shell/password_field.h"
#include "src/shell/dialog_window.h"
#include "src/shell/frame_renderer.h"
#include "src/shell/gl_renderer.h"
#include "src/shell/input_queue.h"
#include "src/shell/look.h"
#include "src/shell/vulkan_renderer.h"
#include "src/shell/zoom.h"

namespace tavix {

namespace {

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
  // Job threads may outlive the run: their wake-ups must stop before the
  // window system goes.
  RedrawHandle redraw;
  // The desktop's input-method framework, when one answers; its waker
  // stops before the window system goes.
  std::unique_ptr<WindowInputMethod> input_method;

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  ~RunState() {
    input_method.reset();
    redraw.disconnect();
    app.reset();  // it may still free textures of the renderer
    renderer.reset();
    if (imgui_glfw) ImGui_ImplGlfw_Shutdown();
    if (imgui) ImGui::DestroyContext();
    if (window != nullptr) glfwDestroyWindow(window);
    if (glfw) glfwTerminate();
  }
};

// The window's key and text events wait in the queue until the frame that
// hands them to the toolkit (input_queue.h); with an input-method
// framework, a key goes to it first.
struct WindowInput {
  InputQueue* queue = nullptr;
  WindowInputMethod* input_method = nullptr;
  const App* app = nullptr;  // once created
  bool key_taken = false;  // the framework took the last key: its character is dropped
  KeyboardLayoutReader layout;
};

WindowInput* input_of(GLFWwindow* window) { return static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

InputQueue* queue_of(GLFWwindow* window) {
  WindowInput* input = input_of(window);
  return input != nullptr ? input->queue : nullptr;
}

void queue_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  WindowInput* input = input_of(window);
  if (input == nullptr) return;
  // Read on every event, so that the reader follows AltGr going up and down.
  const std::optional<LayoutKey> layout = input->layout.read(scancode, action, mods);
  // The keys typed into a password field go past the input method: it would
  // see, compose and may learn the password (a release still goes, so that
  // a key it saw go down is not left down in it).
  const bool masked = password_field_active() || (input->app != nullptr && input->app->masked_field_has_keys());
  const bool to_method = input->input_method != nullptr && (action == GLFW_RELEASE || !masked);
  input->key_taken = to_method && input->input_method->key(key, scancode, action, mods);
  // A release still reaches the toolkit, which saw the press.
  if (input->key_taken && action != GLFW_RELEASE) return;
  input->queue->push({QueuedInput::Kind::Key, key, action, 0, mods, 0, 0, layout});
}

void queue_char(GLFWwindow* window, unsigned int character) {
  WindowInput* input = input_of(window);
  if (input == nullptr || input->key_taken) return;
  input->queue->push({QueuedInput::Kind::Text, -1, 0, static_cast<char32_t>(character)});
}

// The pointer's moves are queued from the window's own motion events, in
// their order with the buttons: asking the window system would give where
// the pointer is now, maybe past a later move.
void track_pointer(GLFWwindow* window, double x, double y) {
  if (InputQueue* q = queue_of(window)) q->pointer_moved(static_cast<float>(x), static_cast<float>(y));
}

void queue_button(GLFWwindow* window, int button, int action, int mods) {
  if (action != GLFW_PRESS && action != GLFW_RELEASE) return;
  if (InputQueue* q = queue_of(window)) q->push_button(button, action, mods);
}

// With TAVIX_FRAME_LOG naming a file: a line a frame, when it began and
// when its picture went to the window system (the steady clock, in
// nanoseconds) and how many typed characters it took in, so that a
// measurement from outside (tools/measure-typing) can tell in which frame
// a key showed. Written as each frame ends: a killed program loses none.
class FrameLog {
 public:
  FrameLog() {
    const char* path = std::getenv("TAVIX_FRAME_LOG");
    if (path != nullptr && path[0] != '\0') fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  ~FrameLog() {
    if (fd_ >= 0) ::close(fd_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  static std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool on() const { return fd_ >= 0; }
  void frame(std::int64_t began, std::int64_t shown, std::size_t keys) {
    if (fd_ < 0) return;
    char line[80];
    char* at = line;
    for (const std::int64_t v : {began, shown, std::int64_t(keys)}) {
      at = std::to_chars(at, line + sizeof line - 2, v).ptr;
      *at++ = ' ';
    }
    at[-1] = '\n';
    if (::write(fd_, line, std::size_t(at - line)) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

IdleState toolkit_idle_state(const InputQueue& queue, std::optional<double> repaint_in) {
  IdleState idle;
  idle.repaint_in = repaint_in;
  idle.input_queued = !queue.empty();
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (text_field_active()) idle.caret_time = g.InputTextState.CursorAnim;
  if (g.HoveredId != 0) idle.hover_time = g.HoveredIdTimer;
  // SetKeyboardFocusHere submits a move request that the next frame
  // resolves into an activation of the widget.
  idle.focus_moving = g.NavMoveSubmitted || g.NavMoveForwardToNextFrame || g.NavNextActivateId != 0;
  for (const bool down : g.IO.MouseDown) idle.pointer_down = idle.pointer_down || down;
  for (int i = 0; i < IM_ARRAYSIZE(g.IO.MouseDown); ++i)
    idle.pointer_changed = idle.pointer_changed || g.IO.MouseClicked[i] || g.IO.MouseReleased[i];
  // The toolkit's own measure of a window's contents, as the next frame's
  // fitting will read it.
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active || (w->Flags & ImGuiWindowFlags_AlwaysAutoResize) == 0 || w->Collapsed || w->Hidden) continue;
    if (w->ContentSizeExplicit.x != 0 || w->ContentSizeExplicit.y != 0) continue;
    const float used_x = IM_FLOOR(ImMax(w->DC.CursorMaxPos.x, w->DC.IdealMaxPos.x) - w->DC.CursorStartPos.x);
    const float used_y = IM_FLOOR(ImMax(w->DC.CursorMaxPos.y, w->DC.IdealMaxPos.y) - w->DC.CursorStartPos.y);
    if (used_x != w->ContentSizeIdeal.x || used_y != w->ContentSizeIdeal.y) idle.fitting = true;
  }
  return idle;
}

std::optional<double> FramePacer::after_frame(IdleState state, bool app_wants_redraw) noexcept {
  if (settle_ > 0) --settle_;
  if (settle_ == 0 && app_wants_redraw) settle_ = 1;
  state.settling = settle_ > 0;
  if (!state.focus_moving)
    focus_frames_ = 0;
  else if (++focus_frames_ > kSettleFrames)
    state.focus_moving = false;
  if (!state.fitting)
    fit_frames_ = 0;
  else if (++fit_frames_ > kSettleFrames)
    state.fitting = false;
  return idle_wait(state);
}

std::optional<double> idle_wait(const IdleState& state) {
  if (state.input_queued || state.settling || state.focus_moving || state.pointer_down || state.pointer_changed ||
      state.fitting)
    return 0.0;
  std::optional<double> wait;
  auto due_in = [&wait](double seconds) {
    seconds = std::max(0.0, seconds);
    wait = wait ? std::min(*wait, seconds) : seconds;
  };
  if (state.caret_time) {
    // The next switch of the caret, a little after it so that the frame
    // sees the new state: it hides at 0.8 s of each 1.2 s cycle and shows
    // again at the cycle's end; below zero it is shown until zero.
    constexpr double kCycle = 1.2;
    constexpr double kShown = 0.8;
    constexpr double kAfter = 0.01;
    const double t = *state.caret_time;
    if (t < 0) {
      due_in(-t + kShown + kAfter);
    } else {
      const double in_cycle = std::fmod(t, kCycle);
      due_in((in_cycle <= kShown ? kShown - in_cycle : kCycle - in_cycle) + kAfter);
    }
  }
  if (state.hover_time && *state.hover_time < kTooltipDelay) due_in(kTooltipDelay - *state.hover_time);
  if (state.repaint_in) due_in(*state.repaint_in);
  return wait;
}

WindowPos inner_position_for(WindowPos outer, int frame_left, int frame_top) {
  return WindowPos{outer.x + static_cast<float>(frame_left), outer.y + static_cast<float>(frame_top)};
}

RunResult run_window(std::string_view app_name, NativeOptions options, AppCreator creator) {
  using Kind = RunError::Kind;
  const bool vulkan = options.renderer == Renderer::Vulkan;
  RunState state;

  glfw_error_text.clear();
  glfwSetErrorCallback(on_glfw_error);
  state.input_method = WindowInputMethod::connect(ime::Environment::of_process());
  {
    std::optional<WindowInputMethod::QuietWindowSystemMethod> quiet;
    if (state.input_method) quiet.emplace();
    if (glfwInit() != GLFW_TRUE) return std::unexpected(glfw_failure(Kind::WindowSystem, "GLFW could not start"));
  }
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
  glfwWindowHint(GLFW_MAXIMIZED, options.maximized ? GLFW_TRUE : GLFW_FALSE);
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
    // The saved position is the outer corner, frame included; the window
    // system places the inner area. Without adding the frame back the window
    // crept up by its title bar at every start. A hidden window learns its
    // frame by asking the window manager (none without one: no frame).
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(state.window, &left, &top, &right, &bottom);
    const WindowPos inner = inner_position_for(*options.position, left, top);
    glfwSetWindowPos(state.window, to_screen_units(inner.x, -kMaxSide, kMaxSide),
                     to_screen_units(inner.y, -kMaxSide, kMaxSide));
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
  // Keys, typed text and pointer buttons go through the queue; the
  // toolkit's own callbacks for them (installed above) would lose a chord
  // pressed and released between two frames, and let a click overtake the
  // keys typed before it.
  InputQueue input;
  if (state.input_method && !state.input_method->attach(state.window, [] { glfwPostEmptyEvent(); }))
    state.input_method.reset();
  WindowInput window_input{&input, state.input_method.get()};
  glfwSetWindowUserPointer(state.window, &window_input);
  glfwSetKeyCallback(state.window, queue_key);
  glfwSetCharCallback(state.window, queue_char);
  double pointer_x = 0;
  double pointer_y = 0;
  glfwGetCursorPos(state.window, &pointer_x, &pointer_y);
  input.pointer_moved(static_cast<float>(pointer_x), static_cast<float>(pointer_y));
  input.take_frame(false);  // the toolkit starts where the pointer is
  glfwSetCursorPosCallback(state.window, track_pointer);
  glfwSetMouseButtonCallback(state.window, queue_button);

  // The empty event wakes glfwWaitEvents; GLFW lets any thread post it.
  state.redraw = RedrawHandle([] { glfwPostEmptyEvent(); });
  CreationContext context{state.window, options.renderer, state.renderer.get(), state.redraw};
  auto app = creator(context);
  if (!app) return std::unexpected(RunError{Kind::AppCreation, app.error()});
  if (*app == nullptr) return std::unexpected(RunError{Kind::AppCreation, "no application object"});
  state.app = std::move(*app);
  window_input.app = state.app.get();
  if (auto fonts = state.renderer->rebuild_font_texture(); !fonts)
    return std::unexpected(RunError{vulkan ? Kind::Gpu : Kind::OpenGl, fonts.error()});

  glfwShowWindow(state.window);
  const bool app_decides_close = state.app->handles_close();
  FramePacer pacer;
  FrameLog frame_log;
  std::optional<double> wait = 0.0;
  while (app_decides_close || glfwWindowShouldClose(state.window) != GLFW_TRUE) {
    if (wait && *wait <= 0) {
      glfwPollEvents();
    } else {
      const double before = glfwGetTime();
      if (wait)
        glfwWaitEventsTimeout(*wait);
      else
        glfwWaitEvents();
      // Woken by an event rather than by the time running out.
      if (!wait || glfwGetTime() - before < *wait * 0.9) pacer.woken();
    }
    const bool close_requested = glfwWindowShouldClose(state.window) == GLFW_TRUE;
    if (close_requested && !app_decides_close) break;
    // A close request is answered even while the window is minimised.
    if (!close_requested && glfwGetWindowAttrib(state.window, GLFW_ICONIFIED) == GLFW_TRUE) {
      wait.reset();
      continue;
    }

    ImGuiIO& io = ImGui::GetIO();
    const std::int64_t frame_began = frame_log.on() ? FrameLog::now() : 0;
    if (state.input_method) state.input_method->take_events(input, *state.app);
    const InputEvents events = input.take_frame(io.WantTextInput);
    for (const QueuedInput& event : events) feed_toolkit(io, event);
    state.renderer->new_frame();
    ImGui_ImplGlfw_NewFrame();
    input.apply_pointer(io);
    apply_interface_zoom(io, interface_zoom());
    ImGui::NewFrame();
    state.app->update();
    forget_password_field_traces();
    ImGui::Render();
    if (auto drawn = state.renderer->render(ImGui::GetDrawData(), state.app->clear_color()); !drawn)
      return std::unexpected(RunError{vulkan ? Kind::Gpu : Kind::OpenGl, drawn.error()});
    if (frame_log.on())
      frame_log.frame(frame_began, FrameLog::now(),
                      std::size_t(std::count_if(events.begin(), events.end(), [](const QueuedInput& e) {
                        return e.kind == QueuedInput::Kind::Text;
                      })));
    if (state.app->rebuild_fonts())
      if (auto fonts = state.renderer->rebuild_font_texture(); !fonts)
        return std::unexpected(RunError{vulkan ? Kind::Gpu : Kind::OpenGl, fonts.error()});
    if (state.input_method) state.input_method->after_frame(*state.app);
    if (state.app->finished()) break;
    wait = pacer.after_frame(toolkit_idle_state(input, state.app->repaint_after()), state.app->wants_redraw());
  }
  glfwSetWindowUserPointer(state.window, nullptr);
  window_input.app = nullptr;
  return {};
}

}  // namespace tavix
