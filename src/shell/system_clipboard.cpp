#include "src/shell/system_clipboard.h"

#include <string>
#include <string_view>

#include <imgui.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// GLFW's X11 access (its native header needs the XRandR headers, which
// nothing else here does).
extern "C" {
void* glfwGetX11Display(void);
unsigned long glfwGetX11Window(GLFWwindow* window);
}

#include "src/shell/detail/x11_selection.h"

namespace tavix {

SystemClipboard::SystemClipboard() = default;
SystemClipboard::~SystemClipboard() = default;

X11Selection* SystemClipboard::selection() {
  if (tried_) return selection_.get();
  // The toolkit's GLFW backend keeps its window as the clipboard's user
  // data; without it (a headless frame) there is no X window to share.
  if (!ImGui::GetCurrentContext()) return nullptr;
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.BackendPlatformName || std::string_view(io.BackendPlatformName) != "imgui_impl_glfw") return nullptr;
  auto* window = static_cast<GLFWwindow*>(io.ClipboardUserData);
  if (!window) return nullptr;
  tried_ = true;
  // GLFW on X connects to $DISPLAY, as the client does with no name.
  if (!glfwGetX11Display()) return nullptr;
  selection_ = X11Selection::open(nullptr, std::uint32_t(glfwGetX11Window(window)));
  return selection_.get();
}

word::ui::ClipboardData SystemClipboard::read() {
  if (X11Selection* x = selection())
    if (auto data = x->read_unless_toolkit()) return std::move(*data);
  word::ui::ClipboardData data;
  // The toolkit's clipboard is the window's (the shell's backend sets it).
  if (const char* text = ImGui::GetClipboardText()) data.text = text;
  return data;
}

void SystemClipboard::write(const word::ui::ClipboardData& data) {
  if (X11Selection* x = selection()) return x->write(data);
  // The toolkit takes a NUL-terminated text: a NUL inside the text ends it
  // there, as any program reading the clipboard would see it.
  ImGui::SetClipboardText(data.text.c_str());
}

}  // namespace tavix
