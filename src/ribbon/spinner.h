// The whole-number field with minus and plus buttons of the ribbon's
// dialogs (rows and columns of a new workbook).
#pragma once

#include <cstdint>
#include <string_view>

namespace tavix::ribbon {

// Keeps a value in 1..limit; a limit below 1 counts as 1.
uint32_t clamp_spinner(uint64_t value, uint32_t limit) noexcept;

// "−", a field dragged or typed, "+": edits `value` in place within
// 1..`limit`. `id` keeps several spinners apart; `tooltip` is the field's
// hover text, translated. True when the value changed.
bool number_spinner(std::string_view id, uint32_t& value, uint32_t limit, std::string_view tooltip);

}  // namespace tavix::ribbon
