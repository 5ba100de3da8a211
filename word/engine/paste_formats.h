// The formats Paste Special offers: one table of ids and labels, in the
// order every list of paste formats keeps.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

struct PasteFormat {
  std::string_view id, label;
};

// formatted, rtf, html, picture, text.
std::span<const PasteFormat> paste_formats();

// One {"id", "label"} object per id, in the order given; an id the table
// does not hold is its own label.
JsonValue paste_format_entries(std::span<const std::string> ids);

// The ids of the formats that have data in the clipboard payload `args`
// ("text", "html", "rtf", "picture") or in the session's own clipboard, in
// the table's order.
std::vector<std::string> available_paste_formats(const Session& s, const JsonValue& args);

}  // namespace tavix::word
