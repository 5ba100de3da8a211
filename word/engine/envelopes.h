// The envelope sizes the Envelopes command knows ("size" of
// `mailings.envelopes`), in the order the Envelopes dialog lists them.
#pragma once

#include <span>
#include <string_view>

namespace tavix::word {

std::span<const std::string_view> envelope_size_names();

}  // namespace tavix::word
