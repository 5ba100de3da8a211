/*
 * Checks the choice of a graphics adapter, the reading of the software preference and the line
 * that reports an adapter. The ranking is tested as a table: each row gives a list of adapters and
 * two flags, and one loop compares the chosen index, or the error text, with the row's
 * expectation. The adapters are plain values made here, so the tests need no graphics device.
 */
#include "src/shell/adapter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavix {
namespace {

using D = DeviceType;
using B = Backend;

// `draws` tells whether the adapter can draw on the window's surface; it defaults to true so that
// only the rows about surfaces need to mention it.
AdapterInfo adapter(const char* name, D type, B backend, bool draws = true) {
  return AdapterInfo{name, type, backend, draws};
}

struct Case {
  const char* what;
  std::vector<AdapterInfo> adapters;
  // When false, `draws` no longer counts: the discrete GPU marked false still wins over the CPU,
  // at index 1.
  bool has_surface;
  bool prefer_software;
  // A position in `adapters`, not a rank, so reordering a row's list changes the number expected
  // here.
  std::optional<std::size_t> expected;  // nullopt: no suitable adapter
};

// Device type is compared first, then the back end, then the position. In "device rank outweighs
// back end" the integrated adapter at 0 has the better back end, Dx12, yet the discrete one at 1
// wins on type. Most rows put the expected winner after the loser, so code that merely took the
// first adapter would fail them; the rows about ties expect index 0 instead.
TEST(PickAdapter, RanksDeviceTypeThenBackendThenListOrder) {
  const std::vector<Case> cases = {
      {"discrete beats CPU wherever it stands",
       {adapter("cpu", D::Cpu, B::Vulkan), adapter("gpu", D::DiscreteGpu, B::Vulkan)}, true, false, 1},
      {"software preference picks the CPU",
       {adapter("gpu", D::DiscreteGpu, B::Vulkan), adapter("cpu", D::Cpu, B::Vulkan)}, true, true, 1},
      {"integrated beats virtual and CPU",
       {adapter("cpu", D::Cpu, B::Vulkan), adapter("virt", D::VirtualGpu, B::Vulkan),
        adapter("igpu", D::IntegratedGpu, B::Vulkan)},
       true, false, 2},
      {"virtual beats CPU",
       {adapter("cpu", D::Cpu, B::Vulkan), adapter("virt", D::VirtualGpu, B::Vulkan)}, true, false, 1},
      {"software preference: virtual beats integrated and discrete",
       {adapter("gpu", D::DiscreteGpu, B::Vulkan), adapter("igpu", D::IntegratedGpu, B::Vulkan),
        adapter("virt", D::VirtualGpu, B::Vulkan)},
       true, true, 2},
      {"software preference: integrated beats discrete",
       {adapter("gpu", D::DiscreteGpu, B::Vulkan), adapter("igpu", D::IntegratedGpu, B::Vulkan)}, true, true, 1},
      {"virtual and other share a rank: list order decides",
       {adapter("other", D::Other, B::Vulkan), adapter("virt", D::VirtualGpu, B::Vulkan)}, true, false, 0},
      {"virtual and other share a rank with software preference too",
       {adapter("virt", D::VirtualGpu, B::Vulkan), adapter("other", D::Other, B::Vulkan)}, true, true, 0},
      {"same device rank: Vulkan beats another back end",
       {adapter("gl", D::IntegratedGpu, B::Other), adapter("vk", D::IntegratedGpu, B::Vulkan)}, true, false, 1},
      {"same device rank: DirectX 12 beats Vulkan",
       {adapter("vk", D::DiscreteGpu, B::Vulkan), adapter("dx", D::DiscreteGpu, B::Dx12)}, true, false, 1},
      {"device rank outweighs back end",
       {adapter("dx", D::IntegratedGpu, B::Dx12), adapter("gl", D::DiscreteGpu, B::Other)}, true, false, 1},
      {"identical candidates: the earlier one",
       {adapter("a", D::DiscreteGpu, B::Vulkan), adapter("b", D::DiscreteGpu, B::Vulkan),
        adapter("c", D::DiscreteGpu, B::Vulkan)},
       true, false, 0},
      {"an adapter that cannot draw on the surface is no candidate",
       {adapter("gpu", D::DiscreteGpu, B::Vulkan, false), adapter("cpu", D::Cpu, B::Vulkan)}, true, false, 1},
      {"without a surface every adapter is a candidate",
       {adapter("cpu", D::Cpu, B::Vulkan), adapter("gpu", D::DiscreteGpu, B::Vulkan, false)}, false, false, 1},
      {"no adapter at all", {}, true, false, std::nullopt},
      {"no adapter at all, no surface", {}, false, false, std::nullopt},
      {"none can draw on the surface",
       {adapter("gpu", D::DiscreteGpu, B::Vulkan, false), adapter("cpu", D::Cpu, B::Vulkan, false)}, true, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the row's description to a failure inside this iteration, as the assertions below are
    // shared by all rows.
    SCOPED_TRACE(c.what);
    auto chosen = rank_graphics_adapter(c.adapters, c.has_surface, c.prefer_software);
    if (c.expected) {
      // Must be fatal, because the next line dereferences `chosen`. The streamed error() is
      // evaluated only when the assertion fails, which is when an error exists. A failure here
      // ends the whole test, so later rows do not run.
      ASSERT_TRUE(chosen.has_value()) << chosen.error();
      EXPECT_EQ(*chosen, *c.expected) << c.adapters[*chosen].name;
    } else {
      ASSERT_FALSE(chosen.has_value());
      // An empty list and a list where no adapter can draw must give this same text.
      EXPECT_EQ(chosen.error(), "nessuna scheda video adatta");
    }
  }
}

// The match is exact, with no trimming or reading as a number: "1 " and "11" both leave the
// preference off.
TEST(PickAdapter, SoftwarePreferenceNeedsExactlyOne) {
  struct Env {
    const char* value;
    bool preferred;
  };
  for (const Env& e : {Env{"1", true}, Env{nullptr, false}, Env{"", false}, Env{"0", false}, Env{"true", false},
                       Env{"11", false}, Env{" 1", false}, Env{"1 ", false}}) {
    // Labels the null value, which stands for an unset variable, so that its failure can be told
    // from that of the empty string.
    SCOPED_TRACE(e.value == nullptr ? "(unset)" : e.value);
    EXPECT_EQ(software_preferred(e.value), e.preferred);
  }
}

// The name goes in unchanged, even with parentheses and commas of its own; the back end comes
// before the device type, and the line break is part of the result.
TEST(PickAdapter, ReportLineNamesAdapterBackendAndType) {
  EXPECT_EQ(adapter_report_line(adapter("llvmpipe (LLVM 15.0.6, 256 bits)", D::Cpu, B::Vulkan)),
            "Scheda video: llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan, Cpu)\n");
  EXPECT_EQ(adapter_report_line(adapter("Radeon", D::DiscreteGpu, B::Dx12)),
            "Scheda video: Radeon (Dx12, DiscreteGpu)\n");
}

}  // namespace
}  // namespace tavix
