/*
 * Chooses a graphics adapter by comparing two small ranks, device type first and back end second,
 * where lower is better. select_adapter reads the environment, passes the preference to
 * rank_graphics_adapter and, on success, writes a line about the winner to standard error. The
 * ranking itself has no side effects, and the result is an index into the caller's span, so it
 * holds only for that same list.
 */
#include "src/shell/adapter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavix {

namespace {

// With software preferred the ranks become CPU 0, virtual and other 1, integrated 2, discrete 3.
int device_rank(DeviceType type, bool prefer_software) {
  int rank = 2;
  switch (type) {
    case DeviceType::DiscreteGpu: rank = 0; break;
    case DeviceType::IntegratedGpu: rank = 1; break;
    case DeviceType::VirtualGpu: rank = 2; break;
    case DeviceType::Other: rank = 2; break;
    case DeviceType::Cpu: rank = 3; break;
  }
  // Turned around: CPU first, discrete last, with virtual and other GPUs
  // still sharing one rank.
  return prefer_software ? 3 - rank : rank;
}

int backend_rank(Backend backend) {
  switch (backend) {
    case Backend::Dx12: return 0;
    case Backend::Vulkan: return 1;
    case Backend::Other: return 2;
  }
  return 2;
}

}  // namespace

// For integrated Vulkan (1, 1), discrete Vulkan (0, 1) and discrete Dx12 (0, 0), in that order,
// each replaces the one before and index 2 is returned. An empty list, or one whose adapters are
// all skipped, gives the error.
std::expected<std::size_t, std::string> rank_graphics_adapter(std::span<const AdapterInfo> adapters,
                                                              bool has_surface, bool prefer_software) {
  bool found = false;
  std::size_t best = 0;
  int best_device = 0;
  int best_backend = 0;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const AdapterInfo& a = adapters[i];
    // Skipped before ranking, so an adapter that cannot draw on the surface never displaces one
    // that can.
    if (has_surface && !a.draws_on_surface) continue;
    const int device = device_rank(a.type, prefer_software);
    const int backend = backend_rank(a.backend);
    // Strictly smaller only: among equals the earlier adapter stays.
    if (!found || device < best_device || (device == best_device && backend < best_backend)) {
      found = true;
      best = i;
      best_device = device;
      best_backend = backend;
    }
  }
  if (!found) return std::unexpected(std::string(kNoSuitableAdapter));
  return best;
}

bool software_preferred(const char* tavix_software) {
  return tavix_software != nullptr && std::strcmp(tavix_software, "1") == 0;
}

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::DiscreteGpu: return "DiscreteGpu";
    case DeviceType::IntegratedGpu: return "IntegratedGpu";
    case DeviceType::VirtualGpu: return "VirtualGpu";
    case DeviceType::Cpu: return "Cpu";
    case DeviceType::Other: return "Other";
  }
  // Reached only by a value outside the enumerators.
  return "Other";
}

std::string_view backend_name(Backend backend) {
  switch (backend) {
    case Backend::Dx12: return "Dx12";
    case Backend::Vulkan: return "Vulkan";
    case Backend::Other: return "Other";
  }
  return "Other";
}

std::string adapter_report_line(const AdapterInfo& adapter) {
  std::string line = "Scheda video: ";
  line += adapter.name;
  line += " (";
  line += backend_name(adapter.backend);
  line += ", ";
  line += device_type_name(adapter.type);
  line += ")\n";
  return line;
}

std::expected<std::size_t, std::string> select_adapter(std::span<const AdapterInfo> adapters,
                                                       bool has_surface) {
  // The variable is read again at each call, so nothing is remembered between choices.
  auto chosen = rank_graphics_adapter(adapters, has_surface, software_preferred(std::getenv("TAVIX_SOFTWARE")));
  if (chosen) {
    const std::string line = adapter_report_line(adapters[*chosen]);
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return chosen;
}

}  // namespace tavix
