// Choice of the graphics adapter for the GPU renderer.
//
// The ranking is a pure function (rank_graphics_adapter) so that every tie
// and the software preference are tested without a GPU; select_adapter adds
// the two effects around it: reading TAVIX_SOFTWARE and reporting the choice
// on standard error.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tavix {

enum class DeviceType { DiscreteGpu, IntegratedGpu, VirtualGpu, Cpu, Other };
enum class Backend { Dx12, Vulkan, Other };

struct AdapterInfo {
  std::string name;
  DeviceType type = DeviceType::Other;
  Backend backend = Backend::Other;
  // Whether the adapter can draw on the window's surface; not consulted when
  // the choice is made without a surface.
  bool draws_on_surface = false;
};

inline constexpr std::string_view kNoSuitableAdapter = "nessuna scheda video adatta";

// Returns the index of the chosen adapter. Lower device rank wins (discrete,
// integrated, virtual and other, CPU; reversed in pairs when `prefer_software`),
// then lower back-end rank (DirectX 12, Vulkan, anything else), then the
// earlier position in the list. Error kNoSuitableAdapter when no adapter is a
// candidate.
std::expected<std::size_t, std::string> rank_graphics_adapter(std::span<const AdapterInfo> adapters,
                                                              bool has_surface, bool prefer_software);

// Value of TAVIX_SOFTWARE (null when unset): only the exact text "1" prefers a
// software adapter.
bool software_preferred(const char* tavix_software);

std::string_view device_type_name(DeviceType type);
std::string_view backend_name(Backend backend);

// "Scheda video: <name> (<back end>, <device type>)" and a line break.
std::string adapter_report_line(const AdapterInfo& adapter);

// The hook the GPU renderer calls when it creates its device.
using AdapterHook =
    std::function<std::expected<std::size_t, std::string>(std::span<const AdapterInfo>, bool has_surface)>;

// rank_graphics_adapter with the preference read from TAVIX_SOFTWARE; writes
// the report line of the chosen adapter to standard error.
std::expected<std::size_t, std::string> select_adapter(std::span<const AdapterInfo> adapters,
                                                       bool has_surface);

}  // namespace tavix
