// How long the toolkit's hovered item waits before its tooltip shows: one
// delay for every tooltip of the window, so that passing over a row of
// buttons does not cover its neighbours. Needs a current ImGui context.
#pragma once

namespace tavix {

inline constexpr float kTooltipDelay = 0.5f;

// The item under the pointer has been hovered for kTooltipDelay; an item
// without an identity (plain text) keeps no hover time and is due at once.
// Says nothing of whether the last item is the hovered one.
bool hover_delay_passed();

}  // namespace tavix
