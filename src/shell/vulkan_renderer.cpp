/*
 * Draws ImGui's draw lists into a GLFW window through Vulkan and keeps the textures they sample.
 * create_vulkan_renderer builds the object, and start() creates the Vulkan objects in dependency
 * order, ending with the swapchain and the font atlas. render() then waits for a frame slot,
 * acquires a swapchain image, copies the geometry into that slot's mapped buffers, records,
 * submits and presents. The counter submitted_ ties this together: it picks the slot and dates
 * freed textures, so that they are destroyed once the GPU has finished with them. Texture uploads
 * use the same queue and block until the copy is done.
 */
#include "src/shell/vulkan_renderer.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// SPIR-V compiled from shaders/ at build time.
#include "imgui_frag.h"
#include "imgui_vert.h"

namespace tavix {

namespace {

// Number of frame slots: the CPU can record one frame while the GPU still works on the one before.
// destroy_retired derives its waiting time from this constant, so a change here carries over to
// it.
constexpr std::uint32_t kFramesInFlight = 2;
// Capacity of one descriptor pool. A texture takes one set, so the 257th live texture makes
// allocate_set open a second pool.
constexpr std::uint32_t kSetsPerPool = 256;

// The returned views point at string literals and so stay valid for good. An empty view means the
// code is not in this list; failure() relies on that to print the number instead.
std::string_view result_name(VkResult result) {
  switch (result) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_INCOMPLETE: return "VK_INCOMPLETE";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_MEMORY_MAP_FAILED: return "VK_ERROR_MEMORY_MAP_FAILED";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_SURFACE_LOST_KHR: return "VK_ERROR_SURFACE_LOST_KHR";
    case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR: return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
    case VK_SUBOPTIMAL_KHR: return "VK_SUBOPTIMAL_KHR";
    case VK_ERROR_OUT_OF_DATE_KHR: return "VK_ERROR_OUT_OF_DATE_KHR";
    default: return {};
  }
}

// Builds the message text, for example "vkCreateDevice failed (VK_ERROR_DEVICE_LOST)". A code
// without a name gives its number: -13 becomes "(VkResult -13)".
std::string failure(std::string_view call, VkResult result) {
  std::string text(call);
  text += " failed (";
  std::string_view name = result_name(result);
  if (name.empty()) {
    // An int needs at most 11 characters ("-2147483648"), so 16 are enough. The digits are not
    // null-terminated, which is why the append below takes a start and an end.
    std::array<char, 16> digits{};
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<int>(result));
    text += "VkResult ";
    text.append(digits.data(), ec == std::errc() ? end : digits.data());
  } else {
    text += name;
  }
  text += ")";
  return text;
}

// Returns a bare std::unexpected rather than a std::expected, so one helper serves functions with
// different value types: it converts to expected<void>, expected<Buffer> and so on.
std::unexpected<std::string> fail(std::string_view call, VkResult result) {
  return std::unexpected(failure(call, result));
}

DeviceType device_type(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceType::Cpu;
    default: return DeviceType::Other;
  }
}

// A Vulkan buffer with its own memory, mapped from creation until destroy_buffer. An empty one has
// null handles and size 0, which ensure_buffer reads as "too small for anything". It is a plain
// handle bundle: copying it copies the handles, so one copy alone must be destroyed.
struct Buffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize size = 0;
  void* mapped = nullptr;
};

// `used` counts the sets currently allocated from the pool. allocate_set raises it and
// destroy_texture lowers it; Vulkan offers no query for it, so the two must stay paired or full
// pools would be taken for free ones.
struct DescriptorPool {
  VkDescriptorPool pool = VK_NULL_HANDLE;
  std::uint32_t used = 0;
};

// One sampled image and what it needs to be drawn. The handles are filled in step by step during
// upload_rgba, and destroy_texture skips the null ones, so a half-built record can be cleaned up
// as well.
struct Texture {
  std::uint32_t width = 0, height = 0;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  std::size_t pool = 0;  // index into the renderer's pools, valid when set is
};

// What one frame slot owns. `done` is signalled when the GPU finishes the slot's last submission;
// until then the command pool and both buffers must not be touched. `acquired` is signalled when
// the swapchain image may be written. `commands` is freed together with `pool`.
struct Frame {
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence done = VK_NULL_HANDLE;
  VkSemaphore acquired = VK_NULL_HANDLE;
  Buffer vertices;
  Buffer indices;
};

// The push constant block handed to the vertex shader: four floats, 16 bytes. Its layout must
// match the block the shader declares, since Vulkan copies the bytes as they are.
struct Transform {
  float scale[2];
  float offset[2];
};

// Owns the Vulkan objects it creates. The handles start out null and the destructor tests them, so
// an object whose start() stopped halfway can be destroyed like a complete one.
class VulkanRenderer final : public FrameRenderer {
 public:
  // Only stores the window; start() must succeed before anything is drawn or uploaded. The window
  // is not owned and has to outlive the renderer, because the surface is made from it.
  explicit VulkanRenderer(GLFWwindow* window) : window_(window) {}
  VulkanRenderer(const VulkanRenderer&) = delete;
  VulkanRenderer& operator=(const VulkanRenderer&) = delete;
  ~VulkanRenderer() override;

  std::expected<void, std::string> start(const AdapterHook& select);

  void new_frame() override {}
  std::expected<void, std::string> rebuild_font_texture() override;
  std::expected<void, std::string> render(ImDrawData* draw_data, const std::array<float, 4>& clear) override;
  std::expected<ImTextureID, std::string> upload_rgba(int width, int height,
                                                      std::span<const std::uint8_t> rgba) override;
  void free_texture(ImTextureID id) override;
  // Goes with update_rgba, which writes rows into the existing image: the id, the view and the
  // descriptor set stay the same.
  bool updates_in_place() const override { return true; }
  bool update_rgba(ImTextureID id, int first_row, int rows, std::span<const std::uint8_t> rgba) override;

 private:
  std::expected<void, std::string> create_instance();
  std::expected<void, std::string> choose_device(const AdapterHook& select);
  std::expected<void, std::string> create_device();
  std::expected<void, std::string> create_render_pass();
  std::expected<void, std::string> create_pipeline();
  std::expected<void, std::string> create_frames();
  std::expected<void, std::string> rebuild_swapchain();
  void destroy_swapchain_images();

  std::optional<std::uint32_t> memory_type(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const;
  std::expected<Buffer, std::string> create_buffer(VkDeviceSize size, VkBufferUsageFlags usage);
  void destroy_buffer(Buffer& buffer);
  std::expected<void, std::string> ensure_buffer(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage);
  std::expected<void, std::string> allocate_set(Texture& texture);
  void destroy_texture(Texture& texture);
  void destroy_retired(bool all);
  std::expected<void, std::string> submit_once(const std::function<void(VkCommandBuffer)>& record);
  void set_render_state(VkCommandBuffer commands, const ImDrawData* draw_data, const Frame& frame);

  GLFWwindow* window_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  // Memory types of the chosen adapter, read once in choose_device and searched by memory_type for
  // each allocation.
  VkPhysicalDeviceMemoryProperties memory_{};
  // Longest side of a 2D image the adapter accepts. upload_rgba checks against it, because
  // creating a larger image would be invalid use of the API rather than a reported error.
  VkDeviceSize max_image_side_ = 0;
  std::uint32_t queue_family_ = 0;
  VkDevice device_ = VK_NULL_HANDLE;
  // The one queue for drawing, presenting and uploads. Because they share it, barriers order an
  // upload against frames submitted earlier, and no image has to change queue family.
  VkQueue queue_ = VK_NULL_HANDLE;

  // Chosen once in create_device. Render pass, views and swapchains all use it, so the render pass
  // and the pipeline stay valid when the swapchain is rebuilt.
  VkSurfaceFormatKHR format_{};
  VkRenderPass render_pass_ = VK_NULL_HANDLE;
  VkSampler sampler_ = VK_NULL_HANDLE;
  VkDescriptorSetLayout set_layout_ = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;

  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  // Size in pixels of the current swapchain images. It can differ from built_width_ and
  // built_height_ when the surface dictates its own size, so viewport, render area and clipping
  // use this one.
  VkExtent2D extent_{};
  std::vector<VkImage> images_;
  std::vector<VkImageView> views_;
  std::vector<VkFramebuffer> framebuffers_;
  // One per swapchain image: presentation of an image waits on its own
  // semaphore, so a semaphore is never signalled again while a present that
  // waits on it may still be pending.
  std::vector<VkSemaphore> rendered_;
  // Framebuffer size the swapchain was built for; a different size from GLFW
  // means the window was resized.
  int built_width_ = -1;
  int built_height_ = -1;
  // Tells render() to rebuild the swapchain before it acquires an image. Set when acquire or
  // present reports the swapchain as out of date or suboptimal, cleared by rebuild_swapchain.
  bool stale_ = true;

  std::array<Frame, kFramesInFlight> frames_{};
  // Advances only after a successful vkQueueSubmit. A frame that is dropped earlier therefore uses
  // the same slot again, and the count stays a true measure of the work given to the GPU.
  std::uint64_t submitted_ = 0;  // frames submitted so far
  // Command buffers for submit_once. Kept apart from the frame pools because render() resets those
  // as a whole.
  VkCommandPool upload_pool_ = VK_NULL_HANDLE;

  // Grows but does not shrink before destruction, since Texture::pool holds an index into it;
  // removing an entry would make later indexes point at the wrong pool.
  std::vector<DescriptorPool> pools_;
  // Live textures, keyed by the address of the record itself. The unique_ptr keeps that address
  // fixed when the map rehashes or when the record moves on to retired_.
  std::unordered_map<ImTextureID, std::unique_ptr<Texture>> textures_;
  // Freed textures with the count of frames submitted when they were freed.
  std::vector<std::pair<std::uint64_t, std::unique_ptr<Texture>>> retired_;
  // Id of the current font atlas, null when there is none. The texture itself is owned by
  // textures_ like the others.
  ImTextureID font_ = nullptr;
};

// Tears down in reverse order of dependency: device children before the device, the swapchain
// before its surface, the surface before the instance.
VulkanRenderer::~VulkanRenderer() {
  // The ImGui context may already be gone, and GetIO() needs one. The atlas's texture id is
  // cleared only if it is still ours, so an id set by someone else survives.
  if (font_ != nullptr && ImGui::GetCurrentContext() != nullptr) {
    ImGuiIO& io = ImGui::GetIO();
    if (io.Fonts->TexID == font_) io.Fonts->SetTexID(nullptr);
    io.BackendRendererName = nullptr;
    io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  }
  if (device_ != VK_NULL_HANDLE) {
    // Nothing below may be destroyed while the GPU uses it. Once the device is idle, retired
    // textures can go regardless of their count, hence `true` on the next line.
    vkDeviceWaitIdle(device_);
    destroy_retired(true);
    // Textures go before the pools, because destroy_texture returns its set to
    // pools_[texture.pool]. With the pools destroyed first, that would use a dead handle.
    for (auto& [id, texture] : textures_) destroy_texture(*texture);
    textures_.clear();
    for (DescriptorPool& pool : pools_) vkDestroyDescriptorPool(device_, pool.pool, nullptr);
    for (Frame& frame : frames_) {
      destroy_buffer(frame.vertices);
      destroy_buffer(frame.indices);
      if (frame.acquired != VK_NULL_HANDLE) vkDestroySemaphore(device_, frame.acquired, nullptr);
      if (frame.done != VK_NULL_HANDLE) vkDestroyFence(device_, frame.done, nullptr);
      if (frame.pool != VK_NULL_HANDLE) vkDestroyCommandPool(device_, frame.pool, nullptr);
    }
    if (upload_pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(device_, upload_pool_, nullptr);
    destroy_swapchain_images();
    if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
    for (VkSemaphore semaphore : rendered_) vkDestroySemaphore(device_, semaphore, nullptr);
    if (pipeline_ != VK_NULL_HANDLE) vkDestroyPipeline(device_, pipeline_, nullptr);
    if (pipeline_layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(device_, pipeline_layout_, nullptr);
    if (set_layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device_, set_layout_, nullptr);
    if (sampler_ != VK_NULL_HANDLE) vkDestroySampler(device_, sampler_, nullptr);
    if (render_pass_ != VK_NULL_HANDLE) vkDestroyRenderPass(device_, render_pass_, nullptr);
    vkDestroyDevice(device_, nullptr);
  }
  if (surface_ != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance_, surface_, nullptr);
  if (instance_ != VK_NULL_HANDLE) vkDestroyInstance(instance_, nullptr);
}

// The order is fixed by what each step reads. The surface comes before the adapter, whose ability
// to present is tested against it; the render pass needs the format picked in create_device; the
// pipeline and the framebuffers need the render pass. The first failure stops the sequence and is
// returned, and what exists by then is left to the destructor.
std::expected<void, std::string> VulkanRenderer::start(const AdapterHook& select) {
  if (auto r = create_instance(); !r) return r;
  if (VkResult r = glfwCreateWindowSurface(instance_, window_, nullptr, &surface_); r != VK_SUCCESS)
    return fail("glfwCreateWindowSurface", r);
  if (auto r = choose_device(select); !r) return r;
  if (auto r = create_device(); !r) return r;
  if (auto r = create_render_pass(); !r) return r;
  if (auto r = create_pipeline(); !r) return r;
  if (auto r = create_frames(); !r) return r;
  if (auto r = rebuild_swapchain(); !r) return r;

  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "tavix_vulkan";
  // Lets ImGui put more than 65536 vertices in one draw list although its indices may be 16 bits
  // wide. It then sets VtxOffset on its commands, which render() adds to the base vertex.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // Last, because uploading the atlas needs the upload pool, the queue and the descriptor set
  // layout.
  return rebuild_font_texture();
}

// Also used by start() for the first atlas, when font_ is still null and nothing has to be
// retired. Afterwards ImGui's atlas holds the new id, which its draw commands carry back to
// render().
std::expected<void, std::string> VulkanRenderer::rebuild_font_texture() {
  ImGuiIO& io = ImGui::GetIO();
  if (font_ != nullptr) {
    // Frames in flight may still sample the old atlas: free_texture retires
    // it until they are done.
    free_texture(font_);
    font_ = nullptr;
  }
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  // The pixels belong to the atlas. upload_rgba copies them into a staging buffer before it
  // returns, so nothing here has to keep or free them. At 4 bytes per pixel, a 512 x 128 atlas is
  // a span of 262144 bytes.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  auto font = upload_rgba(width, height,
                          {pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4});
  if (!font) return std::unexpected("font atlas: " + font.error());
  font_ = *font;
  io.Fonts->SetTexID(font_);
  return {};
}

// Asks GLFW for the instance extensions that a window surface needs on this platform, and enables
// exactly those. The array belongs to GLFW and is not freed here.
std::expected<void, std::string> VulkanRenderer::create_instance() {
  if (glfwVulkanSupported() != GLFW_TRUE) return std::unexpected(std::string("no Vulkan loader or driver found"));
  std::uint32_t count = 0;
  const char** extensions = glfwGetRequiredInstanceExtensions(&count);
  if (extensions == nullptr)
    return std::unexpected(std::string("no Vulkan driver can draw in a window"));
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.pApplicationName = "Tavix";
  app.apiVersion = VK_API_VERSION_1_0;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = count;
  info.ppEnabledExtensionNames = extensions;
  if (VkResult r = vkCreateInstance(&info, nullptr, &instance_); r != VK_SUCCESS) {
    // A failed create call need not leave the handle null. Resetting it keeps the destructor from
    // destroying something that was not created; the other create steps do the same for their
    // members.
    instance_ = VK_NULL_HANDLE;
    return fail("vkCreateInstance", r);
  }
  return {};
}

// Describes each adapter, lets `select` pick one by index, and stores the pick together with its
// queue family and limits. The vectors devices, adapters and families run in parallel: index i
// means the same adapter in all three, so an adapter that cannot draw is still listed rather than
// skipped.
std::expected<void, std::string> VulkanRenderer::choose_device(const AdapterHook& select) {
  std::uint32_t count = 0;
  if (VkResult r = vkEnumeratePhysicalDevices(instance_, &count, nullptr); r != VK_SUCCESS)
    return fail("vkEnumeratePhysicalDevices", r);
  std::vector<VkPhysicalDevice> devices(count);
  // The first call gave the count, this one fills the array. If the number of devices grew in
  // between, Vulkan returns VK_INCOMPLETE with as many as fit, which is still a usable list. If it
  // shrank, `count` is lowered and the resize below drops the empty tail.
  if (VkResult r = vkEnumeratePhysicalDevices(instance_, &count, devices.data());
      r != VK_SUCCESS && r != VK_INCOMPLETE)
    return fail("vkEnumeratePhysicalDevices", r);
  devices.resize(count);

  std::vector<AdapterInfo> adapters;
  std::vector<std::uint32_t> families;  // per device: the family that draws and presents
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    AdapterInfo info;
    info.name = properties.deviceName;
    info.type = device_type(properties.deviceType);
    info.backend = Backend::Vulkan;

    std::uint32_t extension_count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &extension_count, nullptr);
    std::vector<VkExtensionProperties> extensions(extension_count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &extension_count, extensions.data());
    // Presenting needs the swapchain extension, and a device without a display output may lack it.
    // create_device enables the extension unconditionally, so it has to be checked here.
    const bool has_swapchain = std::any_of(extensions.begin(), extensions.end(), [](const auto& e) {
      return std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
    });

    std::uint32_t family_count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &family_count, nullptr);
    std::vector<VkQueueFamilyProperties> family_props(family_count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &family_count, family_props.data());
    // Means something only when draws_on_surface was set; otherwise the 0 is a filler that keeps
    // families in step with devices.
    std::uint32_t chosen_family = 0;
    // One queue both draws and presents: an adapter whose only presenting
    // family cannot draw counts as unable to draw on the window.
    for (std::uint32_t f = 0; has_swapchain && f < family_count && !info.draws_on_surface; ++f) {
      if ((family_props[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0 || family_props[f].queueCount == 0) continue;
      VkBool32 supported = VK_FALSE;
      if (vkGetPhysicalDeviceSurfaceSupportKHR(device, f, surface_, &supported) == VK_SUCCESS &&
          supported == VK_TRUE) {
        info.draws_on_surface = true;
        chosen_family = f;
      }
    }
    adapters.push_back(std::move(info));
    families.push_back(chosen_family);
  }

  auto chosen = select(adapters, true);
  if (!chosen) return std::unexpected(chosen.error());
  // The index comes from the caller's hook, so it is checked before it is used on the vectors.
  // Since a non-drawing adapter has no valid queue family, picking one is refused as well. This
  // also covers an empty adapter list, where no index is below the size.
  if (*chosen >= adapters.size() || !adapters[*chosen].draws_on_surface)
    return std::unexpected(std::string("the chosen adapter cannot draw on the window"));
  physical_ = devices[*chosen];
  queue_family_ = families[*chosen];
  vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);
  VkPhysicalDeviceProperties properties{};
  vkGetPhysicalDeviceProperties(physical_, &properties);
  max_image_side_ = properties.limits.maxImageDimension2D;
  return {};
}

// Creates the logical device with one queue from the chosen family, then settles the pixel format
// of the window. The format has to be known before create_render_pass, which builds it into the
// attachment.
std::expected<void, std::string> VulkanRenderer::create_device() {
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{};
  queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queue.queueFamilyIndex = queue_family_;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  VkDeviceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = 1;
  info.ppEnabledExtensionNames = extensions;
  if (VkResult r = vkCreateDevice(physical_, &info, nullptr, &device_); r != VK_SUCCESS) {
    device_ = VK_NULL_HANDLE;
    return fail("vkCreateDevice", r);
  }
  vkGetDeviceQueue(device_, queue_family_, 0, &queue_);

  std::uint32_t count = 0;
  if (VkResult r = vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, nullptr); r != VK_SUCCESS)
    return fail("vkGetPhysicalDeviceSurfaceFormatsKHR", r);
  std::vector<VkSurfaceFormatKHR> formats(count);
  if (VkResult r = vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, formats.data());
      r != VK_SUCCESS && r != VK_INCOMPLETE)
    return fail("vkGetPhysicalDeviceSurfaceFormatsKHR", r);
  formats.resize(count);
  if (formats.empty()) return std::unexpected(std::string("the window surface offers no pixel format"));
  // ImGui's colours are meant to be stored as they are: a UNORM target keeps
  // them, an sRGB one would brighten every colour.
  format_ = formats.front();
  // A single entry of VK_FORMAT_UNDEFINED is how a surface says it has no preference. It is not a
  // format an image can be created with, so a concrete one is put in its place.
  if (formats.size() == 1 && formats.front().format == VK_FORMAT_UNDEFINED) {
    format_ = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  } else {
    // The order of the list is the order of preference. With a surface offering B8G8R8A8_SRGB and
    // R8G8B8A8_UNORM, the first round finds nothing and the second picks the UNORM entry. If
    // neither wanted format is offered, the surface's first format stays.
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
      auto it = std::find_if(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR& f) {
        return f.format == wanted && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
      });
      if (it != formats.end()) {
        format_ = *it;
        break;
      }
    }
  }
  return {};
}

// One colour attachment, cleared at the start and ready for presenting at the end. Framebuffers
// and pipeline are built against this pass, so a change to the format or sample count has to be
// made in them too.
std::expected<void, std::string> VulkanRenderer::create_render_pass() {
  VkAttachmentDescription attachment{};
  attachment.format = format_.format;
  attachment.samples = VK_SAMPLE_COUNT_1_BIT;
  attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // UNDEFINED lets the driver discard the previous content, which fits because the pass clears the
  // whole image. It also accepts a new swapchain image and a used one alike, without tracking
  // their layouts.
  attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  // The pass itself moves the image into the layout that vkQueuePresentKHR demands, so render()
  // needs no barrier before presenting.
  attachment.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &colour;
  // The image comes from the acquire semaphore, waited at the colour-output
  // stage: the layout change and the clear must wait for it there too.
  VkSubpassDependency dependency{};
  dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
  dependency.dstSubpass = 0;
  dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dependency.srcAccessMask = 0;
  dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  VkRenderPassCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  info.attachmentCount = 1;
  info.pAttachments = &attachment;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  info.dependencyCount = 1;
  info.pDependencies = &dependency;
  if (VkResult r = vkCreateRenderPass(device_, &info, nullptr, &render_pass_); r != VK_SUCCESS) {
    render_pass_ = VK_NULL_HANDLE;
    return fail("vkCreateRenderPass", r);
  }
  return {};
}

// Builds the objects that stay the same for every frame: sampler, set layout, pipeline layout and
// the pipeline. None depends on the window size, so a resize leaves them alone.
std::expected<void, std::string> VulkanRenderer::create_pipeline() {
  VkSamplerCreateInfo sampler{};
  sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  sampler.magFilter = VK_FILTER_LINEAR;
  sampler.minFilter = VK_FILTER_LINEAR;
  sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  // Clamped, so that a picture drawn at its edges does not bleed in the
  // opposite edge through linear filtering.
  sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.maxAnisotropy = 1.0f;
  sampler.maxLod = VK_LOD_CLAMP_NONE;
  if (VkResult r = vkCreateSampler(device_, &sampler, nullptr, &sampler_); r != VK_SUCCESS) {
    sampler_ = VK_NULL_HANDLE;
    return fail("vkCreateSampler", r);
  }

  VkDescriptorSetLayoutBinding binding{};
  binding.binding = 0;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
  // The sampler is baked into the layout, so a texture's descriptor write supplies just the image
  // view. In return the sampler must live as long as the layout, which is why the destructor
  // destroys the layout first.
  binding.pImmutableSamplers = &sampler_;
  VkDescriptorSetLayoutCreateInfo set_info{};
  set_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  set_info.bindingCount = 1;
  set_info.pBindings = &binding;
  if (VkResult r = vkCreateDescriptorSetLayout(device_, &set_info, nullptr, &set_layout_); r != VK_SUCCESS) {
    set_layout_ = VK_NULL_HANDLE;
    return fail("vkCreateDescriptorSetLayout", r);
  }

  // set_render_state pushes this same range and stage; the two must agree.
  VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(Transform)};
  VkPipelineLayoutCreateInfo layout_info{};
  layout_info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layout_info.setLayoutCount = 1;
  layout_info.pSetLayouts = &set_layout_;
  layout_info.pushConstantRangeCount = 1;
  layout_info.pPushConstantRanges = &push;
  if (VkResult r = vkCreatePipelineLayout(device_, &layout_info, nullptr, &pipeline_layout_); r != VK_SUCCESS) {
    pipeline_layout_ = VK_NULL_HANDLE;
    return fail("vkCreatePipelineLayout", r);
  }

  // Turns SPIR-V into a shader module. `bytes` is a size in bytes although the code is an array of
  // 32-bit words, so callers pass sizeof of the array and not its element count.
  auto make_module = [&](const std::uint32_t* code, std::size_t bytes) -> std::expected<VkShaderModule, std::string> {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = bytes;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    if (VkResult r = vkCreateShaderModule(device_, &info, nullptr, &module); r != VK_SUCCESS)
      return fail("vkCreateShaderModule", r);
    return module;
  };
  auto vertex = make_module(imgui_vert_spv, sizeof(imgui_vert_spv));
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = make_module(imgui_frag_spv, sizeof(imgui_frag_spv));
  // The vertex module is a local handle with no owner, so this early return has to release it by
  // hand.
  if (!fragment) {
    vkDestroyShaderModule(device_, *vertex, nullptr);
    return std::unexpected(fragment.error());
  }

  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = *vertex;
  stages[0].pName = "main";
  stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = *fragment;
  stages[1].pName = "main";

  VkVertexInputBindingDescription vertex_binding{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX};
  // Shader locations 0, 1 and 2. Offsets come from offsetof, so the layout follows ImDrawVert if
  // its fields move. The colour is four packed bytes that the UNORM format turns into floats: a
  // byte of 255 reaches the shader as 1.0.
  VkVertexInputAttributeDescription attributes[3] = {
      {0, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, pos))},
      {1, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, uv))},
      {2, 0, VK_FORMAT_R8G8B8A8_UNORM, static_cast<std::uint32_t>(offsetof(ImDrawVert, col))},
  };
  VkPipelineVertexInputStateCreateInfo input{};
  input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  input.vertexBindingDescriptionCount = 1;
  input.pVertexBindingDescriptions = &vertex_binding;
  input.vertexAttributeDescriptionCount = 3;
  input.pVertexAttributeDescriptions = attributes;

  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

  // Gives the counts but no rectangles: both are dynamic state, set during recording, so the
  // pipeline survives a change of window size.
  VkPipelineViewportStateCreateInfo viewport{};
  viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.cullMode = VK_CULL_MODE_NONE;  // ImGui emits triangles of both windings
  raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

  // Straight alpha over the frame; the frame's own alpha accumulates as
  // "over" too, which matters only on a translucent window.
  VkPipelineColorBlendAttachmentState blend{};
  blend.blendEnable = VK_TRUE;
  blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
  blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend.colorBlendOp = VK_BLEND_OP_ADD;
  blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
  blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend.alphaBlendOp = VK_BLEND_OP_ADD;
  blend.colorWriteMask =
      VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  VkPipelineColorBlendStateCreateInfo blending{};
  blending.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  blending.attachmentCount = 1;
  blending.pAttachments = &blend;

  // Left zeroed, so depth and stencil tests are off. The render pass has no depth attachment, and
  // what is drawn later covers what was drawn earlier.
  VkPipelineDepthStencilStateCreateInfo depth{};
  depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;

  VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{};
  dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamic_states;

  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depth;
  info.pColorBlendState = &blending;
  info.pDynamicState = &dynamic;
  info.layout = pipeline_layout_;
  info.renderPass = render_pass_;
  info.subpass = 0;
  VkResult r = vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline_);
  // The pipeline keeps what it needs from the shaders, so the modules can go now. This happens
  // before the result is tested, so that they are released on failure too.
  vkDestroyShaderModule(device_, *vertex, nullptr);
  vkDestroyShaderModule(device_, *fragment, nullptr);
  if (r != VK_SUCCESS) {
    pipeline_ = VK_NULL_HANDLE;
    return fail("vkCreateGraphicsPipelines", r);
  }
  return {};
}

// Makes the upload pool and, for each slot, a command pool with one command buffer, a fence and a
// semaphore. The slots' vertex and index buffers are left empty; ensure_buffer creates them on
// first use.
std::expected<void, std::string> VulkanRenderer::create_frames() {
  VkCommandPoolCreateInfo pool_info{};
  pool_info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // Hints that the buffers are short-lived. The flag for resetting single command buffers is not
  // needed: render() resets a frame's whole pool, and submit_once frees its buffer after use.
  pool_info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  pool_info.queueFamilyIndex = queue_family_;
  if (VkResult r = vkCreateCommandPool(device_, &pool_info, nullptr, &upload_pool_); r != VK_SUCCESS) {
    upload_pool_ = VK_NULL_HANDLE;
    return fail("vkCreateCommandPool", r);
  }
  for (Frame& frame : frames_) {
    if (VkResult r = vkCreateCommandPool(device_, &pool_info, nullptr, &frame.pool); r != VK_SUCCESS) {
      frame.pool = VK_NULL_HANDLE;
      return fail("vkCreateCommandPool", r);
    }
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = frame.pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (VkResult r = vkAllocateCommandBuffers(device_, &alloc, &frame.commands); r != VK_SUCCESS)
      return fail("vkAllocateCommandBuffers", r);
    // Signalled at birth, so the first wait on each frame returns at once.
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    if (VkResult r = vkCreateFence(device_, &fence, nullptr, &frame.done); r != VK_SUCCESS) {
      frame.done = VK_NULL_HANDLE;
      return fail("vkCreateFence", r);
    }
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    if (VkResult r = vkCreateSemaphore(device_, &semaphore, nullptr, &frame.acquired); r != VK_SUCCESS) {
      frame.acquired = VK_NULL_HANDLE;
      return fail("vkCreateSemaphore", r);
    }
  }
  return {};
}

// Framebuffers go before the views they refer to. The images belong to the swapchain and are only
// forgotten, not destroyed. The GPU must be done with them: both callers wait for the device to be
// idle first.
void VulkanRenderer::destroy_swapchain_images() {
  for (VkFramebuffer framebuffer : framebuffers_) vkDestroyFramebuffer(device_, framebuffer, nullptr);
  for (VkImageView view : views_) vkDestroyImageView(device_, view, nullptr);
  framebuffers_.clear();
  views_.clear();
  images_.clear();
}

// Replaces the swapchain with one that fits the window now, along with its views and framebuffers.
// It runs on the first start and whenever render() finds the size changed or the swapchain stale.
// The wait at the top lets the old objects be destroyed directly instead of being retired like
// textures.
std::expected<void, std::string> VulkanRenderer::rebuild_swapchain() {
  if (VkResult r = vkDeviceWaitIdle(device_); r != VK_SUCCESS) return fail("vkDeviceWaitIdle", r);
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  VkSurfaceCapabilitiesKHR caps{};
  if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_, surface_, &caps); r != VK_SUCCESS)
    return fail("vkGetPhysicalDeviceSurfaceCapabilitiesKHR", r);
  VkExtent2D extent = caps.currentExtent;
  // The largest 32-bit value is Vulkan's mark for "no size of its own". Any other value has to be
  // taken as it is, even where GLFW reports something different.
  if (extent.width == std::numeric_limits<std::uint32_t>::max()) {
    // The surface takes its size from the swapchain: use the framebuffer's.
    extent.width = std::clamp(static_cast<std::uint32_t>(std::max(width, 0)), caps.minImageExtent.width,
                              caps.maxImageExtent.width);
    extent.height = std::clamp(static_cast<std::uint32_t>(std::max(height, 0)), caps.minImageExtent.height,
                               caps.maxImageExtent.height);
  }
  // Records what GLFW reported and not the extent. render() compares against GLFW's value, and
  // storing an extent that differs from it would cause a rebuild on each frame.
  built_width_ = width;
  built_height_ = height;
  stale_ = false;
  destroy_swapchain_images();
  if (extent.width == 0 || extent.height == 0) {
    // A minimised window: no swapchain until it has an area again.
    if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
    swapchain_ = VK_NULL_HANDLE;
    extent_ = extent;
    return {};
  }

  // One image more than the minimum, so that acquiring need not wait for the driver to release
  // one. A maximum of 0 means no limit: a minimum of 2 gives 3 images, but 2 if the maximum is 2
  // as well.
  std::uint32_t image_count = caps.minImageCount + 1;
  if (caps.maxImageCount != 0) image_count = std::min(image_count, caps.maxImageCount);
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  // Opaque is preferred, so the alpha in the frame does not let the desktop show through. A
  // surface that lacks it still offers at least one mode, and the first one found in the list is
  // taken.
  if ((caps.supportedCompositeAlpha & alpha) == 0) {
    for (VkCompositeAlphaFlagBitsKHR bit :
         {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
          VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
      if ((caps.supportedCompositeAlpha & bit) != 0) {
        alpha = bit;
        break;
      }
    }
  }
  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = surface_;
  info.minImageCount = image_count;
  info.imageFormat = format_.format;
  info.imageColorSpace = format_.colorSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = alpha;
  info.presentMode = VK_PRESENT_MODE_FIFO_KHR;  // the one mode every driver offers
  info.clipped = VK_TRUE;
  // Handing over the old swapchain lets the driver reuse its resources. The call retires it even
  // when creation fails, so it is destroyed below in either case and swapchain_ is null until a
  // new one exists.
  info.oldSwapchain = swapchain_;
  VkSwapchainKHR fresh = VK_NULL_HANDLE;
  VkResult created = vkCreateSwapchainKHR(device_, &info, nullptr, &fresh);
  if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
  swapchain_ = VK_NULL_HANDLE;
  if (created != VK_SUCCESS) return fail("vkCreateSwapchainKHR", created);
  swapchain_ = fresh;
  extent_ = extent;

  std::uint32_t count = 0;
  if (VkResult r = vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr); r != VK_SUCCESS)
    return fail("vkGetSwapchainImagesKHR", r);
  images_.resize(count);
  if (VkResult r = vkGetSwapchainImagesKHR(device_, swapchain_, &count, images_.data()); r != VK_SUCCESS)
    return fail("vkGetSwapchainImagesKHR", r);
  // Entry i of views_ and framebuffers_ belongs to image i, so the index that acquire returns
  // selects the right framebuffer. Each handle is stored as soon as it exists, so a failure later
  // in the loop leaves it where destroy_swapchain_images finds it.
  for (VkImage image : images_) {
    VkImageViewCreateInfo view_info{};
    view_info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view_info.image = image;
    view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = format_.format;
    view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (VkResult r = vkCreateImageView(device_, &view_info, nullptr, &view); r != VK_SUCCESS)
      return fail("vkCreateImageView", r);
    views_.push_back(view);
    VkFramebufferCreateInfo fb_info{};
    fb_info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    fb_info.renderPass = render_pass_;
    fb_info.attachmentCount = 1;
    fb_info.pAttachments = &view;
    fb_info.width = extent_.width;
    fb_info.height = extent_.height;
    fb_info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (VkResult r = vkCreateFramebuffer(device_, &fb_info, nullptr, &framebuffer); r != VK_SUCCESS)
      return fail("vkCreateFramebuffer", r);
    framebuffers_.push_back(framebuffer);
  }
  // Semaphores outlive the swapchain and only missing ones are added. Going from 3 images to 4
  // creates one; going back to 3 leaves the fourth unused until it is needed again.
  while (rendered_.size() < images_.size()) {
    VkSemaphoreCreateInfo semaphore_info{};
    semaphore_info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (VkResult r = vkCreateSemaphore(device_, &semaphore_info, nullptr, &semaphore); r != VK_SUCCESS)
      return fail("vkCreateSemaphore", r);
    rendered_.push_back(semaphore);
  }
  return {};
}

// Finds the first memory type that a resource may use and that has all the wanted properties. Bit
// i of `allowed` stands for type i. With allowed = 0b0110, type 0 is skipped, type 1 is tested
// next and then type 2. Wanting 0 accepts the first allowed type. Vulkan lists faster types first
// among equals, so the first match is a good one.
std::optional<std::uint32_t> VulkanRenderer::memory_type(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
  for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
    if ((allowed & (1u << i)) != 0 && (memory_.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
  }
  return std::nullopt;
}

// Creates a buffer, gives it memory and maps it. The result is owned by the caller, who must pass
// it to destroy_buffer. `size` must be above 0, as Vulkan has no empty buffers.
std::expected<Buffer, std::string> VulkanRenderer::create_buffer(VkDeviceSize size, VkBufferUsageFlags usage) {
  Buffer buffer;
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (VkResult r = vkCreateBuffer(device_, &info, nullptr, &buffer.buffer); r != VK_SUCCESS)
    return fail("vkCreateBuffer", r);
  VkMemoryRequirements needs{};
  vkGetBufferMemoryRequirements(device_, buffer.buffer, &needs);
  // Host-visible and coherent: written by the CPU every frame, no flush needed.
  auto type = memory_type(needs.memoryTypeBits,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
  if (!type) {
    destroy_buffer(buffer);
    return std::unexpected(std::string("no host-visible memory for a buffer"));
  }
  VkMemoryAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = *type;
  VkResult r = vkAllocateMemory(device_, &alloc, nullptr, &buffer.memory);
  // Each step runs only if the one before succeeded, so a single test below covers all three
  // calls.
  if (r == VK_SUCCESS) r = vkBindBufferMemory(device_, buffer.buffer, buffer.memory, 0);
  if (r == VK_SUCCESS) r = vkMapMemory(device_, buffer.memory, 0, VK_WHOLE_SIZE, 0, &buffer.mapped);
  if (r != VK_SUCCESS) {
    destroy_buffer(buffer);
    return fail("allocating buffer memory", r);
  }
  // Stores the size asked for, not needs.size, which may be larger because of alignment.
  // ensure_buffer compares against the usable size of the buffer.
  buffer.size = size;
  return buffer;
}

void VulkanRenderer::destroy_buffer(Buffer& buffer) {
  if (buffer.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device_, buffer.buffer, nullptr);
  // Freeing the memory unmaps it.
  if (buffer.memory != VK_NULL_HANDLE) vkFreeMemory(device_, buffer.memory, nullptr);
  // Back to the empty state, so a second call does nothing and ensure_buffer sees a size of 0.
  buffer = Buffer{};
}

// Makes sure the buffer holds at least `size` bytes. Growing throws the old content away and
// changes `mapped`, so pointers must be fetched after the call. The old buffer is destroyed at
// once, so the GPU must have finished with it; render() has waited on the slot's fence by then.
std::expected<void, std::string> VulkanRenderer::ensure_buffer(Buffer& buffer, VkDeviceSize size,
                                                               VkBufferUsageFlags usage) {
  if (buffer.size >= size) return {};
  // Grown by doubling so that a frame slightly larger than the last does not
  // reallocate every time.
  VkDeviceSize capacity = std::max<VkDeviceSize>(buffer.size, 64 * 1024);
  while (capacity < size) capacity *= 2;
  // Destroyed before the new one is made, so both never take memory at the same time. If creation
  // then fails, the buffer is left empty and the next call starts over.
  destroy_buffer(buffer);
  auto fresh = create_buffer(capacity, usage);
  if (!fresh) return std::unexpected(fresh.error());
  buffer = *fresh;
  return {};
}

// Records commands through `record`, submits them and blocks until the GPU has run them. `record`
// is called before this returns, so it may capture locals by reference, and after success the
// caller can destroy what the commands used, such as a staging buffer.
std::expected<void, std::string> VulkanRenderer::submit_once(const std::function<void(VkCommandBuffer)>& record) {
  VkCommandBufferAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  alloc.commandPool = upload_pool_;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (VkResult r = vkAllocateCommandBuffers(device_, &alloc, &commands); r != VK_SUCCESS)
    return fail("vkAllocateCommandBuffers", r);
  VkFence fence = VK_NULL_HANDLE;
  // Releases what this call made. It reads `fence` when it runs, so the paths before the fence
  // exists can use it too.
  auto cleanup = [&] {
    if (fence != VK_NULL_HANDLE) vkDestroyFence(device_, fence, nullptr);
    vkFreeCommandBuffers(device_, upload_pool_, 1, &commands);
  };
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  VkResult r = vkBeginCommandBuffer(commands, &begin);
  if (r == VK_SUCCESS) {
    record(commands);
    r = vkEndCommandBuffer(commands);
  }
  if (r != VK_SUCCESS) {
    cleanup();
    return fail("recording an upload", r);
  }
  VkFenceCreateInfo fence_info{};
  fence_info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  r = vkCreateFence(device_, &fence_info, nullptr, &fence);
  if (r != VK_SUCCESS) {
    fence = VK_NULL_HANDLE;
    cleanup();
    return fail("vkCreateFence", r);
  }
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  r = vkQueueSubmit(queue_, 1, &submit, fence);
  // Waits for this submission without a time limit. The command buffer and the fence may not be
  // released while the GPU still uses them, so cleanup() comes after the wait.
  if (r == VK_SUCCESS) r = vkWaitForFences(device_, 1, &fence, VK_TRUE, std::numeric_limits<std::uint64_t>::max());
  cleanup();
  if (r != VK_SUCCESS) return fail("submitting an upload", r);
  return {};
}

// Takes a set from the first pool with room, or opens a new pool. With pool 0 full (256 used) a
// new texture gets pool 1; once a texture from pool 0 is destroyed, `used` falls to 255 and the
// next one goes there again. The set's content is still undefined: upload_rgba writes it.
std::expected<void, std::string> VulkanRenderer::allocate_set(Texture& texture) {
  // Starts one past the end as the sign for "no pool found". If a pool is then added, it lands at
  // exactly this index.
  std::size_t index = pools_.size();
  for (std::size_t i = 0; i < pools_.size(); ++i) {
    if (pools_[i].used < kSetsPerPool) {
      index = i;
      break;
    }
  }
  if (index == pools_.size()) {
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kSetsPerPool};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Without this flag sets cannot be returned one by one, and destroy_texture does just that.
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    info.maxSets = kSetsPerPool;
    info.poolSizeCount = 1;
    info.pPoolSizes = &size;
    DescriptorPool pool;
    if (VkResult r = vkCreateDescriptorPool(device_, &info, nullptr, &pool.pool); r != VK_SUCCESS)
      return fail("vkCreateDescriptorPool", r);
    pools_.push_back(pool);
  }
  VkDescriptorSetAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  alloc.descriptorPool = pools_[index].pool;
  alloc.descriptorSetCount = 1;
  alloc.pSetLayouts = &set_layout_;
  if (VkResult r = vkAllocateDescriptorSets(device_, &alloc, &texture.set); r != VK_SUCCESS) {
    texture.set = VK_NULL_HANDLE;
    return fail("vkAllocateDescriptorSets", r);
  }
  ++pools_[index].used;
  texture.pool = index;
  return {};
}

// Destroys at once, so no unfinished frame may still use the texture. For a texture that may have
// been drawn, free_texture is the way here, by way of destroy_retired.
void VulkanRenderer::destroy_texture(Texture& texture) {
  if (texture.set != VK_NULL_HANDLE) {
    vkFreeDescriptorSets(device_, pools_[texture.pool].pool, 1, &texture.set);
    --pools_[texture.pool].used;
  }
  if (texture.view != VK_NULL_HANDLE) vkDestroyImageView(device_, texture.view, nullptr);
  if (texture.image != VK_NULL_HANDLE) vkDestroyImage(device_, texture.image, nullptr);
  if (texture.memory != VK_NULL_HANDLE) vkFreeMemory(device_, texture.memory, nullptr);
  texture = Texture{};
}

void VulkanRenderer::destroy_retired(bool all) {
  // Frame n waits for frame n - kFramesInFlight before it is recorded, so when
  // `submitted_` frames were submitted, every frame before
  // submitted_ - (kFramesInFlight - 1) has completed. A texture retired when
  // `t` frames had been submitted was read at most by frame t - 1.
  std::erase_if(retired_, [&](auto& entry) {
    // With two slots, a texture retired at count 5 was last read by frame 4. When frame 5 is about
    // to be recorded, 5 + 1 > 5 keeps it. At frame 6 the slot's fence has shown that frame 4 is
    // done, and 6 > 6 is false, so it is destroyed.
    if (!all && entry.first + (kFramesInFlight - 1) > submitted_) return false;
    destroy_texture(*entry.second);
    return true;
  });
}

// Records the copy of a staging buffer into rows first .. first + count of a
// texture, every column: the image leaves `from` once the work before that
// reads it (`stage`, `access`) is done, and returns to shader reading.
void record_rows_copy(VkCommandBuffer commands, VkBuffer staging, const Texture& texture, std::uint32_t first,
                      std::uint32_t count, VkImageLayout from, VkPipelineStageFlags stage, VkAccessFlags access) {
  // First barrier: earlier work finishes and the image becomes a copy target. Queue families are
  // ignored because the same queue does all the work.
  VkImageMemoryBarrier to_copy{};
  to_copy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  to_copy.srcAccessMask = access;
  to_copy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  to_copy.oldLayout = from;
  to_copy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_copy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_copy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_copy.image = texture.image;
  to_copy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(commands, stage, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &to_copy);
  // Row length and image height stay 0, which means the buffer's rows are packed without padding.
  // For a 512 wide texture with first = 100 and count = 20, 512 * 20 * 4 = 40960 bytes go to rows
  // 100 to 119.
  VkBufferImageCopy region{};
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageOffset = {0, static_cast<std::int32_t>(first), 0};
  region.imageExtent = {texture.width, count, 1};
  vkCmdCopyBufferToImage(commands, staging, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  // Second barrier: the written rows become visible to fragment shaders before those sample them.
  // It is a copy of the first, so image and range carry over and only the access masks and layouts
  // are replaced.
  VkImageMemoryBarrier to_read = to_copy;
  to_read.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  to_read.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
  to_read.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_read.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                       0, nullptr, 1, &to_read);
}

// Creates a texture from tightly packed RGBA rows: image, memory, view, a copy through a staging
// buffer, then the descriptor set. The record enters textures_ only once everything has worked, so
// a failure leaves no trace in the renderer. The caller releases the id with free_texture.
std::expected<ImTextureID, std::string> VulkanRenderer::upload_rgba(int width, int height,
                                                                    std::span<const std::uint8_t> rgba) {
  // The signs are tested first, because a negative int cast to size_t would turn into a huge
  // number. A 2 x 3 picture must bring exactly 24 bytes; the memcpy and the copy below rely on it.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return std::unexpected(std::string("texture: size and pixel data disagree"));
  if (static_cast<VkDeviceSize>(width) > max_image_side_ || static_cast<VkDeviceSize>(height) > max_image_side_)
    return std::unexpected(std::string("texture: too large for the graphics card"));

  auto texture = std::make_unique<Texture>();
  texture->width = static_cast<std::uint32_t>(width);
  texture->height = static_cast<std::uint32_t>(height);
  Buffer staging;
  // The single way out after a failure: it frees whatever exists so far. Null handles are skipped,
  // so it works at any step. The texture was not drawn yet, so it can be destroyed without being
  // retired.
  auto give_up = [&](std::string message) -> std::unexpected<std::string> {
    destroy_buffer(staging);
    destroy_texture(*texture);
    return std::unexpected("texture: " + message);
  };

  VkImageCreateInfo image_info{};
  image_info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  image_info.imageType = VK_IMAGE_TYPE_2D;
  image_info.format = VK_FORMAT_R8G8B8A8_UNORM;
  image_info.extent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
  image_info.mipLevels = 1;
  image_info.arrayLayers = 1;
  image_info.samples = VK_SAMPLE_COUNT_1_BIT;
  image_info.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Sampled for drawing, and a copy target both for the first upload here and for later ones from
  // update_rgba.
  image_info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  image_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  image_info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (VkResult r = vkCreateImage(device_, &image_info, nullptr, &texture->image); r != VK_SUCCESS) {
    texture->image = VK_NULL_HANDLE;
    return give_up(failure("vkCreateImage", r));
  }
  VkMemoryRequirements needs{};
  vkGetImageMemoryRequirements(device_, texture->image, &needs);
  // Device-local memory is the fast choice for sampling. If no allowed type has that property, any
  // allowed one will do, because the CPU does not write to the image directly.
  auto type = memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  if (!type) type = memory_type(needs.memoryTypeBits, 0);
  if (!type) return give_up("no memory type for an image");
  VkMemoryAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = *type;
  if (VkResult r = vkAllocateMemory(device_, &alloc, nullptr, &texture->memory); r != VK_SUCCESS) {
    texture->memory = VK_NULL_HANDLE;
    return give_up(failure("vkAllocateMemory", r));
  }
  if (VkResult r = vkBindImageMemory(device_, texture->image, texture->memory, 0); r != VK_SUCCESS)
    return give_up(failure("vkBindImageMemory", r));
  VkImageViewCreateInfo view_info{};
  view_info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  view_info.image = texture->image;
  view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  view_info.format = VK_FORMAT_R8G8B8A8_UNORM;
  view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  if (VkResult r = vkCreateImageView(device_, &view_info, nullptr, &texture->view); r != VK_SUCCESS) {
    texture->view = VK_NULL_HANDLE;
    return give_up(failure("vkCreateImageView", r));
  }

  auto buffer = create_buffer(rgba.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
  if (!buffer) return give_up(buffer.error());
  staging = *buffer;
  std::memcpy(staging.mapped, rgba.data(), rgba.size());
  auto copied = submit_once([&](VkCommandBuffer commands) {
    // UNDEFINED drops the image's old content, which is fine since all rows are overwritten.
    // Nothing has used the image before, so there is no earlier stage or access to wait for.
    record_rows_copy(commands, staging.buffer, *texture, 0, texture->height, VK_IMAGE_LAYOUT_UNDEFINED,
                     VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0);
  });
  if (!copied) return give_up(copied.error());
  // submit_once has waited for the copy, so the buffer is free. It is empty from here on, and
  // give_up may safely see it again below.
  destroy_buffer(staging);

  if (auto r = allocate_set(*texture); !r) return give_up(r.error());
  // The sampler field stays empty because the set layout holds an immutable one. The layout named
  // here is the one record_rows_copy leaves the image in.
  VkDescriptorImageInfo image_desc{};
  image_desc.imageView = texture->view;
  image_desc.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  VkWriteDescriptorSet write{};
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstSet = texture->set;
  write.dstBinding = 0;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  write.pImageInfo = &image_desc;
  vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);

  // The record's address is the id: stable for its life and never null.
  auto id = static_cast<ImTextureID>(texture.get());
  textures_.emplace(id, std::move(texture));
  return id;
}

// Overwrites whole rows of a live texture and keeps the rest. Unknown ids, empty or outlying
// ranges and a wrong byte count return false before the image is touched. The call blocks until
// the copy has run.
bool VulkanRenderer::update_rgba(ImTextureID id, int first_row, int rows, std::span<const std::uint8_t> rgba) {
  const auto it = textures_.find(id);
  if (it == textures_.end() || first_row < 0 || rows <= 0) return false;
  Texture& texture = *it->second;
  const auto first = static_cast<std::uint32_t>(first_row), count = static_cast<std::uint32_t>(rows);
  // Written as a subtraction so that first + count cannot wrap around; the first test keeps the
  // subtraction itself from going below zero. With a height of 256 and first = 250, a count of 6
  // passes and a count of 10 is refused.
  if (first > texture.height || count > texture.height - first ||
      rgba.size() != static_cast<std::size_t>(texture.width) * count * 4)
    return false;
  auto buffer = create_buffer(rgba.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
  if (!buffer) return false;
  Buffer staging = *buffer;
  std::memcpy(staging.mapped, rgba.data(), rgba.size());
  // The frames already submitted sample the texture: the copy waits for
  // their fragment shaders, and later frames wait for the copy.
  auto copied = submit_once([&](VkCommandBuffer commands) {
    // The old layout is the real one here, not UNDEFINED, so the rows outside the range keep their
    // pixels.
    record_rows_copy(commands, staging.buffer, texture, first, count, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                     VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
  });
  destroy_buffer(staging);
  return copied.has_value();
}

// Takes the texture out of use but leaves its Vulkan objects alive, since submitted frames may
// still read them. A draw command that still names the id is skipped by render(). An unknown id,
// such as one freed before, is ignored.
void VulkanRenderer::free_texture(ImTextureID id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  // The record is moved out before its map entry is erased; the other way round, the unique_ptr
  // would delete the record and lose its Vulkan handles.
  retired_.emplace_back(submitted_, std::move(it->second));
  textures_.erase(it);
  if (id == font_) font_ = nullptr;
}

// Binds what ImGui's draws share: pipeline, this slot's buffers, viewport and transform. Needed at
// the start of a frame and again when ImGui asks for a reset. The scissor is missing on purpose of
// order: render() sets it before each draw. Both buffers must exist and DisplaySize must be above
// 0, which has_geometry and ensure_buffer see to.
void VulkanRenderer::set_render_state(VkCommandBuffer commands, const ImDrawData* draw_data, const Frame& frame) {
  vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
  VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(commands, 0, 1, &frame.vertices.buffer, &offset);
  vkCmdBindIndexBuffer(commands, frame.indices.buffer, 0,
                       sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
  VkViewport viewport{0.0f, 0.0f, static_cast<float>(extent_.width), static_cast<float>(extent_.height),
                      0.0f, 1.0f};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  // Maps ImGui's coordinates to Vulkan's -1 to 1 range as position * scale + offset. With
  // DisplayPos.x = 100 and DisplaySize.x = 800, scale is 0.0025 and offset -1.25: x = 100 gives -1
  // and x = 900 gives 1. Vulkan's y points down as ImGui's does, so y needs no flip.
  Transform transform{};
  transform.scale[0] = 2.0f / draw_data->DisplaySize.x;
  transform.scale[1] = 2.0f / draw_data->DisplaySize.y;
  transform.offset[0] = -1.0f - draw_data->DisplayPos.x * transform.scale[0];
  transform.offset[1] = -1.0f - draw_data->DisplayPos.y * transform.scale[1];
  vkCmdPushConstants(commands, pipeline_layout_, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(transform), &transform);
}

// Draws and presents one frame. A window without area, or an outdated swapchain on acquire, counts
// as success with nothing shown. Null or empty draw data still gives a frame in the clear colour.
// The draw lists are only read during the call.
std::expected<void, std::string> VulkanRenderer::render(ImDrawData* draw_data, const std::array<float, 4>& clear) {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return {};
  if (stale_ || width != built_width_ || height != built_height_) {
    if (auto r = rebuild_swapchain(); !r) return r;
  }
  if (swapchain_ == VK_NULL_HANDLE) return {};

  // Frames 0, 2, 4 use slot 0 and frames 1, 3, 5 use slot 1. Waiting for the slot's fence means
  // its previous frame is finished, so its buffers and commands may be overwritten.
  // destroy_retired depends on this wait having happened.
  Frame& frame = frames_[submitted_ % kFramesInFlight];
  if (VkResult r = vkWaitForFences(device_, 1, &frame.done, VK_TRUE, std::numeric_limits<std::uint64_t>::max());
      r != VK_SUCCESS)
    return fail("vkWaitForFences", r);
  destroy_retired(false);

  std::uint32_t image = 0;
  VkResult acquired = vkAcquireNextImageKHR(device_, swapchain_, std::numeric_limits<std::uint64_t>::max(),
                                            frame.acquired, VK_NULL_HANDLE, &image);
  // An out-of-date result signals no semaphore, and the slot's fence has not been reset yet, so
  // the slot can be used again as it is.
  if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
    stale_ = true;  // this frame is dropped; the next one rebuilds first
    return {};
  }
  // Unlike the case above, the image was acquired and the semaphore will be signalled. The frame
  // has to go on, so that the submit consumes both.
  if (acquired == VK_SUBOPTIMAL_KHR) {
    stale_ = true;  // still presentable: draw this frame, rebuild for the next
  } else if (acquired != VK_SUCCESS) {
    return fail("vkAcquireNextImageKHR", acquired);
  }

  // The display size is tested because set_render_state divides by it. When this is false, copying
  // and drawing are skipped but the clearing pass still runs.
  const bool has_geometry = draw_data != nullptr && draw_data->TotalVtxCount > 0 &&
                            draw_data->DisplaySize.x > 0.0f && draw_data->DisplaySize.y > 0.0f;
  if (has_geometry) {
    const VkDeviceSize vertex_bytes = static_cast<VkDeviceSize>(draw_data->TotalVtxCount) * sizeof(ImDrawVert);
    const VkDeviceSize index_bytes = static_cast<VkDeviceSize>(draw_data->TotalIdxCount) * sizeof(ImDrawIdx);
    if (auto r = ensure_buffer(frame.vertices, vertex_bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT); !r) return r;
    // At least 4 bytes: asking for 0 would let ensure_buffer return at once for an empty buffer,
    // and set_render_state would then bind a null handle.
    if (auto r = ensure_buffer(frame.indices, std::max<VkDeviceSize>(index_bytes, 4),
                               VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        !r)
      return r;
    auto* vertices = static_cast<ImDrawVert*>(frame.vertices.mapped);
    auto* indices = static_cast<ImDrawIdx*>(frame.indices.mapped);
    // Packs the lists one behind the other into the slot's two buffers. Indices are copied
    // unchanged and still count from the start of their own list; the draw loop makes up for it
    // with first_vertex. Both loops must walk the lists in the same order.
    for (int n = 0; n < draw_data->CmdListsCount; ++n) {
      const ImDrawList* list = draw_data->CmdLists[n];
      std::memcpy(vertices, list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      std::memcpy(indices, list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
      vertices += list->VtxBuffer.Size;
      indices += list->IdxBuffer.Size;
    }
  }

  // Recycles the slot's command buffer, which is allowed because its fence has been waited for.
  if (VkResult r = vkResetCommandPool(device_, frame.pool, 0); r != VK_SUCCESS) return fail("vkResetCommandPool", r);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (VkResult r = vkBeginCommandBuffer(frame.commands, &begin); r != VK_SUCCESS)
    return fail("vkBeginCommandBuffer", r);
  VkClearValue clear_value{};
  clear_value.color = {{clear[0], clear[1], clear[2], clear[3]}};
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = render_pass_;
  pass.framebuffer = framebuffers_[image];
  pass.renderArea = {{0, 0}, extent_};
  pass.clearValueCount = 1;
  pass.pClearValues = &clear_value;
  vkCmdBeginRenderPass(frame.commands, &pass, VK_SUBPASS_CONTENTS_INLINE);

  if (has_geometry) {
    set_render_state(frame.commands, draw_data, frame);
    const ImVec2 origin = draw_data->DisplayPos;
    const ImVec2 scale = draw_data->FramebufferScale;
    const float max_x = static_cast<float>(extent_.width);
    const float max_y = static_cast<float>(extent_.height);
    // The texture whose set is bound now, so that runs of commands with the same texture, such as
    // text, bind it once.
    const Texture* bound = nullptr;
    std::uint32_t first_index = 0;
    std::int32_t first_vertex = 0;
    for (int n = 0; n < draw_data->CmdListsCount; ++n) {
      const ImDrawList* list = draw_data->CmdLists[n];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback != nullptr) {
          // This value is a marker that ImGui defines and not a function, so it must not be
          // called. Clearing `bound` makes the next draw bind its texture anew.
          if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
            set_render_state(frame.commands, draw_data, frame);
            bound = nullptr;
          } else {
            cmd.UserCallback(list, &cmd);
          }
          continue;
        }
        // The clip rectangle in framebuffer pixels, cut to the framebuffer:
        // Vulkan rejects a scissor with a negative offset.
        const float x0 = std::max((cmd.ClipRect.x - origin.x) * scale.x, 0.0f);
        const float y0 = std::max((cmd.ClipRect.y - origin.y) * scale.y, 0.0f);
        const float x1 = std::min((cmd.ClipRect.z - origin.x) * scale.x, max_x);
        const float y1 = std::min((cmd.ClipRect.w - origin.y) * scale.y, max_y);
        // Skips draws that are clipped away, and must come before the casts below, which cannot
        // take a negative width. A clip from 900 to 950 on an 800 wide target gives x0 = 900 and
        // x1 = 800. Written as a negation so that NaN is skipped as well.
        if (!(x1 > x0 && y1 > y0)) continue;
        auto found = textures_.find(cmd.GetTexID());
        if (found == textures_.end()) continue;  // freed or never ours: nothing to sample
        const Texture* texture = found->second.get();
        if (texture != bound) {
          vkCmdBindDescriptorSets(frame.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_layout_, 0, 1,
                                  &texture->set, 0, nullptr);
          bound = texture;
        }
        // With a framebuffer scale of 2 and an origin of 0, a clip from x = 10 to 60 becomes
        // offset 20 and width 100.
        VkRect2D scissor{};
        scissor.offset = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)};
        scissor.extent = {static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)};
        vkCmdSetScissor(frame.commands, 0, 1, &scissor);
        // Adds the list's place in the shared buffers to the command's own offsets. If list 0 has
        // 600 indices and 400 vertices, a command in list 1 with IdxOffset 30 and VtxOffset 0
        // starts at index 630, and 400 is added to each index it reads.
        vkCmdDrawIndexed(frame.commands, cmd.ElemCount, 1, first_index + cmd.IdxOffset,
                         first_vertex + static_cast<std::int32_t>(cmd.VtxOffset), 0);
      }
      // Advances for each list after its commands, whether or not some of them were skipped,
      // because the copy loop stored every list in full.
      first_index += static_cast<std::uint32_t>(list->IdxBuffer.Size);
      first_vertex += list->VtxBuffer.Size;
    }
  }

  vkCmdEndRenderPass(frame.commands);
  if (VkResult r = vkEndCommandBuffer(frame.commands); r != VK_SUCCESS) return fail("vkEndCommandBuffer", r);

  // Reset as late as possible: a return before this point leaves the fence signalled, so the next
  // wait on the slot does not hang.
  if (VkResult r = vkResetFences(device_, 1, &frame.done); r != VK_SUCCESS) return fail("vkResetFences", r);
  // Only writing colour has to wait for the image; vertex work may start before it is available.
  // The stage matches the one in the render pass dependency.
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &frame.acquired;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &frame.commands;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &rendered_[image];
  if (VkResult r = vkQueueSubmit(queue_, 1, &submit, frame.done); r != VK_SUCCESS) return fail("vkQueueSubmit", r);
  // Counted before presenting: the GPU has the frame even if showing it fails, so the next frame
  // must take the other slot.
  ++submitted_;

  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &rendered_[image];
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain_;
  present.pImageIndices = &image;
  VkResult presented = vkQueuePresentKHR(queue_, &present);
  // The frame was submitted, so this is no error; the next render() call rebuilds the swapchain.
  if (presented == VK_ERROR_OUT_OF_DATE_KHR || presented == VK_SUBOPTIMAL_KHR) {
    stale_ = true;
  } else if (presented != VK_SUCCESS) {
    return fail("vkQueuePresentKHR", presented);
  }
  return {};
}

}  // namespace

// The way in from outside: the class itself is local to this file. The renderer is held by a
// unique_ptr while it starts, so on failure its destructor releases what start() had created, and
// the caller gets just the message.
std::expected<std::unique_ptr<FrameRenderer>, std::string> create_vulkan_renderer(GLFWwindow* window,
                                                                                  const AdapterHook& select) {
  auto renderer = std::make_unique<VulkanRenderer>(window);
  if (auto started = renderer->start(select); !started) return std::unexpected(started.error());
  return renderer;
}

}  // namespace tavix
