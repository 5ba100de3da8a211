// The window shell: one GLFW window, Dear ImGui, and a renderer (our Vulkan
// renderer or ImGui's OpenGL3 backend) behind one frame loop.
//
// A run: create the window and the renderer, call the application creator
// once, then loop (wait for events, start an ImGui frame, let the application
// draw, render, present) until the window is asked to close. The close
// request from the window manager ends the run normally.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "src/shell/options.h"
#include "src/shell/redraw.h"
#include "src/shell/start.h"
#include "word/ui/host.h"

struct GLFWwindow;

namespace tavix {

// Pictures that ImGui draws (ImGui::Image and draw-list calls) live on the
// renderer; an ImTextureID is valid for the renderer that made it, until freed.
// The interface is the one the editor asks of the window: each renderer
// serves the program's pages and the editor's canvas alike.
using Textures = word::ui::Textures;

// A picture the program carries (PNG bytes) as a texture: decoded to 8-bit
// RGBA with straight alpha and uploaded at its own size. None when the bytes
// do not decode or the upload fails; the error is dropped.
std::optional<ImTextureID> load_picture_texture(Textures& textures, std::span<const unsigned char> png);

// Where the caret that takes the input method's text is, in the toolkit's
// coordinates: its top-left and size.
struct InputMethodCaret {
  float x = 0, y = 0, width = 1, height = 0;
};

// What the shell asks of the program's application object.
class App {
 public:
  virtual ~App() = default;
  // Submits one frame of ImGui widgets; called between NewFrame and Render.
  virtual void update() = 0;
  // RGBA in 0..1; the window is cleared with it before the frame is drawn.
  virtual std::array<float, 4> clear_color() const = 0;
  // An application that decides about close requests itself: the shell then
  // keeps drawing after the window manager asks to close, and the
  // application cancels the request (glfwSetWindowShouldClose false) or
  // reports `finished`.
  virtual bool handles_close() const { return false; }
  // The run ends after the current frame.
  virtual bool finished() const { return false; }
  // Another frame is due at once (a title or a window state just changed,
  // or a dialog settles) without waiting for input.
  virtual bool wants_redraw() const { return false; }
  // A frame is due this many seconds from now even without input (a
  // background job is pending); none when nothing is due.
  virtual std::optional<double> repaint_after() const { return std::nullopt; }
  // Called after each frame is drawn, outside the frame: builds the
  // toolkit's fonts again when they must change (faces added for new
  // characters); true when it did, and the shell then uploads the font
  // texture again before the next frame.
  virtual bool rebuild_fonts() { return false; }
  // The desktop's input method composes `text` (empty: the composition
  // ended); called before the frame whose input follows it.
  virtual void input_method_composition(std::string text) { (void)text; }
  // After the frame: where the caret that draws the composition is, none
  // when no place of this frame draws one (the input method then shows
  // its composition in a window of its own).
  virtual std::optional<InputMethodCaret> input_method_caret() const { return std::nullopt; }
  // A masked field the application draws itself (not the toolkit's, which
  // the shell knows) had the keys in the last frame: the keys typed into
  // it go past the input method, as a password field's do.
  virtual bool masked_field_has_keys() const { return false; }
};

// What the window loop waits for after a frame. An idle window must cost
// nothing: with nothing due it sleeps until input arrives; a blinking caret
// or a tooltip about to show wake it only when they are due.
struct IdleState {
  bool input_queued = false;  // key or text events still to hand over
  bool settling = false;      // the frames right after an event, or a redraw the application asked for
  // While a text field has the keyboard: its caret's animation time (below
  // zero it stays shown after typing; then it blinks, shown 0.8 s of each
  // 1.2 s).
  std::optional<float> caret_time;
  // How long the item under the pointer has been hovered.
  std::optional<float> hover_time;
  // A repaint the application asked for, this many seconds from now.
  std::optional<double> repaint_in;
  // The toolkit is moving the keyboard to a widget: a focus request made in
  // this frame takes hold in the next. That frame must come before the next
  // key, or the key goes where the keyboard was (the first letter typed
  // into a new page's name was lost).
  bool focus_moving = false;
  // A pointer button is down. A press and release that arrive together
  // show as a press for one frame and the release only in the next, so
  // that frame must come even when nothing else wakes the loop (a click
  // on the save prompt's button was lost when the wake-up was taken for
  // the end of a timed wait).
  bool pointer_down = false;
  // A pointer button went down or up in this frame. What the click did
  // happened while the frame was being drawn, so that frame still shows
  // the state before it (the save prompt stayed on screen after "Annulla"
  // when the wake-up had been taken for the end of a timed wait): one more
  // frame shows the outcome.
  bool pointer_changed = false;
  // A window sized to its contents had other contents in this frame than
  // its size was made for (a result or error line appeared): the toolkit
  // fits it only in the next frame, which must come, or the window stays
  // cut off until the next input.
  bool fitting = false;
};

// Seconds until the next frame is due without input: 0 draws at once; none
// waits for input alone.
std::optional<double> idle_wait(const IdleState& state);

class InputQueue;

// The state the current ImGui context left after a frame (caret, hover,
// focus in flight), with the queued input and the application's repaint;
// `settling` is the pacer's to set.
IdleState toolkit_idle_state(const InputQueue& queue, std::optional<double> repaint_in);

// The window loop's pacing: after an event the toolkit gets a few frames to
// settle (hover, popups opening, windows fitting their contents, a focus
// request); then the loop sleeps until something is due (idle_wait).
class FramePacer {
 public:
  static constexpr int kSettleFrames = 3;

  // An event ended the wait, rather than its timeout.
  void woken() noexcept { settle_ = kSettleFrames; }
  // After a frame: the wait before the next one. A focus move is waited
  // for at most kSettleFrames frames in a row, so a widget that asks for
  // the keyboard in every frame cannot keep an idle window busy; so is a
  // window's fitting to its contents, which a window that changes every
  // frame would otherwise ask for without end.
  std::optional<double> after_frame(IdleState state, bool app_wants_redraw) noexcept;

 private:
  int settle_ = kSettleFrames;
  int focus_frames_ = 0;
  int fit_frames_ = 0;
};

// Where to ask the window system to put a window's inner area so that its
// outer corner (frame included, as the placement is saved) lands on `outer`:
// the frame's left and top widths are added back.
WindowPos inner_position_for(WindowPos outer, int frame_left, int frame_top);

struct CreationContext {
  GLFWwindow* window = nullptr;
  Renderer renderer = Renderer::Vulkan;
  Textures* textures = nullptr;
  // Wakes the window loop from any thread; does nothing once the run ends.
  RedrawHandle redraw;
};

// Called once, after the window, the renderer and ImGui are ready. An error
// ends the run with RunError::Kind::AppCreation. The creator may replace
// ImGui's fonts: the shell makes the font texture again after it returns.
using AppCreator = std::move_only_function<std::expected<std::unique_ptr<App>, std::string>(CreationContext&)>;

// Runs one window with `options` until it closes. Everything the run created
// (window, renderer, ImGui context, the application object) is gone when it
// returns, so a second run may follow in the same process.
RunResult run_window(std::string_view app_name, NativeOptions options, AppCreator creator);

}  // namespace tavix
