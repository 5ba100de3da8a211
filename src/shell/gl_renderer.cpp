/*
 * Draws ImGui frames into a GLFW window with OpenGL and keeps the textures uploaded for it.
 * create_gl_renderer makes the context current and starts the ImGui backend before the renderer
 * exists; every later call, the destructor included, needs that context still current. A texture's
 * identifier is its GL name cast to ImTextureID, and textures_ records the size of each live one,
 * which lets updates and frees recognise identifiers that are not theirs.
 */
#include "src/shell/gl_renderer.h"

#include <cstdint>
#include <unordered_map>

#include <GLFW/glfw3.h>  // includes <GL/gl.h>: the GL 1.1 texture calls suffice here
#include <imgui_impl_opengl3.h>

namespace tavix {

namespace {

class GlRenderer final : public FrameRenderer {
 public:
  explicit GlRenderer(GLFWwindow* window) : window_(window) {}

  // The textures and the backend's objects are GL resources, so the window must outlive the
  // renderer.
  ~GlRenderer() override {
    for (const auto& [name, size] : textures_) glDeleteTextures(1, &name);
    ImGui_ImplOpenGL3_Shutdown();
  }

  void new_frame() override { ImGui_ImplOpenGL3_NewFrame(); }

  std::expected<void, std::string> rebuild_font_texture() override {
    // The old texture goes first, so after a failure there is no font texture to draw with.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    if (!ImGui_ImplOpenGL3_CreateFontsTexture()) return std::unexpected(std::string("the font texture could not be made"));
    return {};
  }

  std::expected<void, std::string> render(ImDrawData* draw_data, const std::array<float, 4>& clear) override {
    int width = 0;
    int height = 0;
    // The size is asked for in each frame, in pixels rather than screen coordinates, so a resize
    // or a scaled display is followed.
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(draw_data);
    glfwSwapBuffers(window_);
    return {};
  }

  std::expected<ImTextureID, std::string> upload_rgba(int width, int height,
                                                      std::span<const std::uint8_t> rgba) override {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
      return std::unexpected(std::string("texture: size and pixel data disagree"));
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    if (width > max_side || height > max_side) return std::unexpected(std::string("texture: too large"));
    // Clears errors left by earlier calls so the check below sees only ours;
    // bounded because a lost context keeps reporting.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // The binding found here is put back after the upload, so code that relies on its own bound
    // texture is not disturbed.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps; with only level 0 supplied, the texture would
    // be incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL_CLAMP_TO_EDGE is GL 1.2; <GL/gl.h> declares it on Linux.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Unpack settings persist in the context: a row length left by other code would make GL step
    // through `rgba` with the wrong stride and read past its end.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const GLenum error = glGetError();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // The name is recorded only after a successful upload, so a refused one leaves neither a GL
    // texture nor an entry behind.
    if (error != GL_NO_ERROR) {
      glDeleteTextures(1, &name);
      return std::unexpected(std::string("texture: OpenGL refused the upload"));
    }
    textures_.emplace(name, Size{width, height});
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
  }

  bool updates_in_place() const override { return true; }

  // Replaces whole rows of a texture made by upload_rgba. An unknown identifier, a range outside
  // the picture or a wrong byte count returns false before any GL call.
  bool update_rgba(ImTextureID id, int first_row, int rows, std::span<const std::uint8_t> rgba) override {
    const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
    const auto it = textures_.find(name);
    // Subtracting avoids overflow in first_row + rows. With height 100 and 30 rows, first row 70
    // passes and 71 does not; more rows than the height make the right side negative, which
    // refuses every first row.
    if (it == textures_.end() || first_row < 0 || rows <= 0 || first_row > it->second.height - rows ||
        rgba.size() != static_cast<std::size_t>(it->second.width) * static_cast<std::size_t>(rows) * 4)
      return false;
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, it->second.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const GLenum error = glGetError();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return error == GL_NO_ERROR;
  }

  void free_texture(ImTextureID id) override {
    const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
    // Erasing decides: a second free of the same identifier finds no entry and does nothing.
    if (textures_.erase(name) != 0) glDeleteTextures(1, &name);
  }

 private:
  struct Size {
    int width = 0, height = 0;
  };
  // Not owned: the destructor leaves the window alone.
  GLFWwindow* window_;
  std::unordered_map<GLuint, Size> textures_;
};

}  // namespace

std::expected<std::unique_ptr<FrameRenderer>, std::string> create_gl_renderer(GLFWwindow* window) {
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  // Loads GL functions and so needs the context made current above. On failure no GlRenderer is
  // built, and its destructor's shutdown does not run.
  if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
    return std::unexpected(std::string("OpenGL renderer could not start"));
  return std::make_unique<GlRenderer>(window);
}

}  // namespace tavix
