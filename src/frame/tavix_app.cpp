#include "src/frame/tavix_app.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "common/text/utf8.h"
#include "src/access/access_bridge.h"
#include "src/frame/frame_ui.h"
#include "src/shell/dialog_window.h"
#include "src/shell/icon.h"
#include "src/shell/keyboard_layout.h"
#include "src/shell/look.h"
#include "src/shell/pictures.h"
#include "src/frame_tabs/shortcuts.h"
#include "src/app/desktop_open.h"
#include "src/app/translate.h"
#include "src/filedialog/editor_dialogs.h"
#include "src/shell/system_clipboard.h"
#include "word/ui/imgui_input.h"
#include "word/ui/interface_font.h"

namespace tavix {

namespace {

// A key is taken from the frame once the update has read it, so no widget
// acts on it as well.
void consume_key(int key) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = false;
  io.KeysDownDuration[key] = -1.0f;
}

bool pressed_now(int key) {
  const ImGuiIO& io = ImGui::GetIO();
  return key >= 0 && key < IM_ARRAYSIZE(io.KeysDown) && io.KeysDownDuration[key] == 0.0f;
}

// The character a key writes on the user's keyboard layout: "+" sits on
// different keys of an Italian and a US keyboard.
std::string_view layout_char(int key) {
  const char* name = glfwGetKeyName(key, 0);
  return name != nullptr ? std::string_view(name) : std::string_view();
}


// The key a press stands for: letters by the character they write on the
// user's layout (so Ctrl+Z is where the Z is printed), the others by their
// position.
std::optional<Key> shortcut_key(int code) {
  switch (code) {
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_F2: return Key::F2;
    case GLFW_KEY_F10: return Key::F10;
    case GLFW_KEY_MENU: return Key::Menu;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    default: break;
  }
  const std::string_view c = layout_char(code);
  if (c.size() != 1) return std::nullopt;
  switch (c[0]) {
    case 'b': return Key::B;
    case 'd': return Key::D;
    case 'e': return Key::E;
    case 'f': return Key::F;
    case 'h': return Key::H;
    case 'i': return Key::I;
    case 'j': return Key::J;
    case 'l': return Key::L;
    case 'n': return Key::N;
    case 'o': return Key::O;
    case 'p': return Key::P;
    case 'r': return Key::R;
    case 's': return Key::S;
    case 'u': return Key::U;
    case 'y': return Key::Y;
    case 'z': return Key::Z;
    default: return std::nullopt;
  }
}

// The interface fonts with the CJK face and the fallback faces added for
// characters typed so far; the Word editors then know which characters the
// fonts draw.
void install_interface_fonts() {
  // The window speaks Italian or English, neither of a CJK script: the face
  // for the Chinese, Japanese and Korean characters of names and cells is
  // the one the Japanese interface texts choose.
  const word::ui::InterfaceCjkFont* cjk = word::ui::interface_cjk_font(false, false);
  std::vector<FallbackFace> fallbacks;
  for (const word::ui::InterfaceFallbacks::Face& f : word::ui::interface_fallbacks().faces)
    fallbacks.push_back({f.face->data.bytes(), f.face->index, f.chars, f.face->family, f.face->style, f.face->id});
  install_ui_fonts(cjk != nullptr ? CjkFace{cjk->data, cjk->face_index, cjk->face_name} : CjkFace{}, fallbacks);
  // The toolkit's atlas holds the Basic Multilingual Plane only: a face for
  // a character beyond it would bring nothing.
  word::ui::set_interface_draws([](char32_t c) {
    const ImFont* font = ImGui::GetIO().FontDefault;
    return c > 0xFFFF || (font != nullptr && font->FindGlyphNoFallback(ImWchar(c)) != nullptr);
  });
}

class TavixApp final : public App {
 public:
  TavixApp(CreationContext& context, Application app) : window_(context.window), textures_(context.textures),
                                                        app_(std::move(app)) {
    ui_.editor_host.textures = textures_;
    ui_.editor_host.texts = &texts_;
    ui_.editor_host.clipboard = &clipboard_;
    ui_.editor_host.dialogs = &dialogs_;
    // The editor's Open and Insert Picture start in the document's folder.
    dialogs_.set_start_folder([this] { return app_.document_folder(); });
    ui_.editor_host.wake = [redraw = context.redraw] { redraw.request(); };
    // A link followed in a Word block opens in the desktop's browser or mail program.
    ui_.editor_host.open_url = [](const std::string& url) { open_with_default_program(url); };
    // Screen readers reach the Word documents through the accessibility
    // bridge, when the desktop has an accessibility bus.
    access_ = access::AccessBridge::start("Tavix", ui_.editor_host.wake);
    ui_.editor_host.accessibility = access_.get();
  }

  ~TavixApp() override {
    for (ImTextureID id : owned_textures_) textures_->free_texture(id);
  }

  // Characters typed into a Word editor that the fonts lacked brought
  // fallback faces: the fonts are built again with them.
  bool rebuild_fonts() override {
    const std::uint64_t generation = word::ui::interface_fallbacks().generation;
    if (generation == fonts_generation_) return false;
    fonts_generation_ = generation;
    install_interface_fonts();
    return true;
  }

  // The desktop's input method: its composition goes to the Word editor
  // that has the keys, and that editor's caret is where its candidate
  // window goes.
  void input_method_composition(std::string text) override {
    word::ui::set_input_method_composition(std::move(text));
  }
  bool masked_field_has_keys() const override {
    return word::ui::masked_field_has_keys(std::uint64_t(ImGui::GetFrameCount()));
  }
  std::optional<InputMethodCaret> input_method_caret() const override {
    const std::optional<word::ui::InputMethodArea> area = word::ui::input_method_area();
    if (!area) return std::nullopt;
    const word::ui::Rect& r = area->cursor;
    return InputMethodCaret{r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y};
  }

  void load_pictures() {
    if (textures_ == nullptr) return;
    ui_.page_view.figures.textures.uploader = textures_;
    // One cache of Word page pictures, rendered in the background:
    // scrolling onto a page does not wait for it.
    ui_.word_pictures = std::make_unique<word::ui::PageTextureCache>(textures_, ui_.editor_host.wake);
    ui_.page_view.word_pages.shared_pictures = ui_.word_pictures.get();
    ui_.page_view.word_blocks.pictures = ui_.word_pictures.get();
    ui_.page_view.word_canvas.shared = ui_.word_pictures.get();
    app_.sheet_picture_texture = [this](const Image& picture) {
      return reinterpret_cast<uintptr_t>(sheet_picture_texture(ui_.page_view.figures.textures, picture));
    };
    auto upload = [&](PictureSet set, int size) -> ImTextureID {
      const auto png = builtin_picture(set, size);
      if (!png) return nullptr;
      const std::optional<ImTextureID> id = load_picture_texture(*textures_, *png);
      if (!id) return nullptr;  // a picture that does not decode is left out
      owned_textures_.push_back(*id);
      return *id;
    };
    ui_.logo = upload(PictureSet::Logo, 48);
    ui_.logo_big = upload(PictureSet::Logo, 256);
    for (const BuiltinPicture& p : builtin_pictures()) {
      const auto size = static_cast<uint32_t>(p.size);
      if (p.set == PictureSet::Logo && p.size == 48) {
        if (ui_.logo != nullptr) ui_.logo_icons.push_back({size, ui_.logo});
        continue;
      }
      if (p.set == PictureSet::Logo && p.size == 256) continue;
      if (ImTextureID id = upload(p.set, p.size))
        (p.set == PictureSet::Logo ? ui_.logo_icons : ui_.maker_icons).push_back({size, id});
    }
  }

  void update() override {
    FrameInput input;
    input.viewport = read_viewport();
    read_frame_keys(window_, input.keys, input.shortcuts);
    ImGuiIO& io = ImGui::GetIO();
    // The frame gives the zoom to a Word canvas under the pointer, or to the
    // application, which then takes the wheel (nothing scrolls as well).
    if ((io.KeyCtrl || io.KeySuper) && io.MouseWheel != 0.0f) input.zoom_factor = std::pow(1.1f, io.MouseWheel);

    WindowCommands commands;
    draw_frame(app_, input, commands, ui_);

    if (commands.maximize) glfwMaximizeWindow(window_);
    if (commands.full_screen != full_screen_) set_full_screen(commands.full_screen);
    if (commands.cancel_close) glfwSetWindowShouldClose(window_, GLFW_FALSE);
    if (commands.close) finished_ = true;
    if (commands.title) glfwSetWindowTitle(window_, commands.title->c_str());
    if (access_) {
      if (commands.title) access_->set_window_title(*commands.title);
      access_->step();
    }
    if (commands.clipboard) glfwSetClipboardString(window_, commands.clipboard->c_str());
    consume_taken_presses(input.shortcuts);
    redraw_ = commands.maximize || commands.title.has_value() || commands.cancel_close;
    repaint_after_ = commands.repaint_after;
  }

  std::array<float, 4> clear_color() const override {
    return {0xE6 / 255.0f, 0xE8 / 255.0f, 0xEC / 255.0f, 1.0f};
  }
  bool handles_close() const override { return true; }
  bool finished() const override { return finished_; }
  bool wants_redraw() const override { return redraw_; }
  std::optional<double> repaint_after() const override { return repaint_after_; }

 private:
  // The window over the whole primary monitor, or back where it was.
  void set_full_screen(bool on) {
    full_screen_ = on;
    if (on) {
      glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
      glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
      if (mode != nullptr) glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
      glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], std::max(windowed_[2], 200),
                           std::max(windowed_[3], 150), GLFW_DONT_CARE);
    }
  }

  ViewportInfo read_viewport() const {
    ViewportInfo vp;
    vp.close_requested = glfwWindowShouldClose(window_) == GLFW_TRUE;
    vp.maximized = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE;
    int x = 0, y = 0, w = 0, h = 0, left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowPos(window_, &x, &y);
    glfwGetWindowSize(window_, &w, &h);
    // Asked of a window that is not shown, the toolkit waits for the window
    // manager to tell the frame's extents, which it may never do (a window
    // being restored from the task bar): the frame is read only when shown.
    if (glfwGetWindowAttrib(window_, GLFW_VISIBLE) == GLFW_TRUE &&
        glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == GLFW_FALSE)
      glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
    if (w > 0 && h > 0) {
      vp.outer_pos = WindowPos{static_cast<float>(x - left), static_cast<float>(y - top)};
      vp.inner_size = WindowSize{static_cast<float>(w), static_cast<float>(h)};
    }
    return vp;
  }

  GLFWwindow* window_;
  Textures* textures_;
  Application app_;
  std::uint64_t fonts_generation_ = 0;  // of the interface fallbacks the fonts were built with
  // The window's side of the Word editors (ui_.editor_host points here).
  InterfaceTexts texts_;
  SystemClipboard clipboard_;
  filedialog::EditorFileDialogs dialogs_;
  // The accessibility bridge (none without a bus); the editors' host points at it.
  std::unique_ptr<access::AccessBridge> access_;
  FrameUi ui_;
  std::vector<ImTextureID> owned_textures_;
  bool finished_ = false;
  bool redraw_ = false;
  bool full_screen_ = false;
  int windowed_[4] = {0, 0, 1280, 800};  // the window's place and size before full screen
  std::optional<double> repaint_after_;
};

}  // namespace

// The frame's key presses, read in one pass: the keys the update handles
// itself (zoom, F1, Enter and Escape of the save prompt), the shortcut
// presses, and the clipboard and typing events.
void read_frame_keys(GLFWwindow* window, FrameKeys& keys, ShortcutInput& in) {
  ImGuiIO& io = ImGui::GetIO();
  const bool ctrl = io.KeyCtrl || io.KeySuper;
  const bool plain = !io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper;
  // The toolkit's flag says a text field held the keyboard in the last
  // frame; a field that let go of it since (Enter in a cell) holds nothing.
  // A dialog window with the focus keeps the typing and the cell keys away
  // from the grid behind it, whatever of it was clicked last.
  in.widget_has_focus = (io.WantTextInput && ImGui::GetActiveID() != 0) || dialog_window_has_keyboard();
  for (int code = GLFW_KEY_SPACE; code <= GLFW_KEY_LAST && code < IM_ARRAYSIZE(io.KeysDown); ++code) {
    if (!pressed_now(code)) continue;
    if (ctrl && !io.KeyAlt) {
      const bool keypad = code >= GLFW_KEY_KP_0 && code <= GLFW_KEY_KP_EQUAL;
      std::string_view c = keypad ? std::string_view() : layout_char(code);
      // What the press typed with the Shift held: "=" is Shift+0 on an
      // Italian keyboard, a zoom in rather than the 0 of the reset. A
      // character typed with AltGr is that character alone: AltGr with the
      // Italian "+" key is "]", no zoom (the toolkit may not see AltGr as
      // an Alt at all).
      const std::optional<LayoutKey> layout = keypad ? std::nullopt : layout_key(code);
      const char32_t typed = layout ? layout->typed : 0;
      const bool alt_graph = layout && layout->took_alt_graph;
      if (alt_graph) c = std::string_view();
      // The zoom keys accept Shift ("+" is shifted on many layouts) and reach
      // no widget.
      bool zoom = true;
      if (code == GLFW_KEY_KP_ADD || typed == U'+' || typed == U'=' || c == "+" || c == "=")
        keys.zoom_in = true;
      else if (code == GLFW_KEY_KP_SUBTRACT || typed == U'-' || c == "-")
        keys.zoom_out = true;
      else if (code == GLFW_KEY_KP_0 || (code == GLFW_KEY_0 && !alt_graph) || c == "0")
        keys.zoom_reset = true;
      else
        zoom = false;
      if (zoom) {
        consume_key(code);
        continue;
      }
      if (c == "c" || c == "x") {
        in.events.push_back({c == "c" ? InputEvent::Kind::Copy : InputEvent::Kind::Cut, {}});
        continue;
      }
      if (c == "v") {
        const char* text = glfwGetClipboardString(window);
        if (text != nullptr) in.events.push_back({InputEvent::Kind::Paste, text});
        continue;
      }
    }
    if (plain && code == GLFW_KEY_F1) {
      keys.f1 = true;
      consume_key(code);
      continue;
    }
    if (plain && (code == GLFW_KEY_ENTER || code == GLFW_KEY_KP_ENTER)) keys.enter = true;
    if (plain && code == GLFW_KEY_ESCAPE) keys.escape = true;
    if (std::optional<Key> key = shortcut_key(code))
      in.presses.push_back({*key, ctrl, io.KeyShift, io.KeyAlt, false, code});
  }
  if (!ctrl && !io.InputQueueCharacters.empty()) {
    std::string typed;
    for (ImWchar c : io.InputQueueCharacters) {
      if (c < 0x20 || c == 0x7F) continue;
      utf8::append(typed, static_cast<char32_t>(c));
    }
    if (!typed.empty()) in.events.push_back({InputEvent::Kind::Text, std::move(typed)});
  }
}

void consume_taken_presses(const ShortcutInput& in) {
  for (const KeyPress& p : in.presses)
    if (p.consumed) consume_key(p.code);
}

std::expected<std::unique_ptr<App>, std::string> create_tavix_app(CreationContext& context,
                                                                  const std::optional<std::string>& start_path,
                                                                  AppServices services) {
  // 1. Fonts and look; the toolkit's own Ctrl+wheel scaling stays off, the
  // update handles the zoom keys itself.
  apply_light_style();
  install_interface_fonts();
  ImGui::GetIO().FontAllowUserScaling = false;
  // 4 to 10: settings, language, document, status line, the start file.
  Application application = Application::create(std::move(services), start_path);
  application.redraw = context.redraw;
  auto app = std::make_unique<TavixApp>(context, std::move(application));
  // 2. The pictures.
  app->load_pictures();
  return app;
}

}  // namespace tavix
