// The style routines other command families call: applying a style to the
// selection (the run of `para.style`, also used by `para.normal`,
// `para.heading1` to `para.heading3` and `styles.create`).
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "word/engine/command.h"

namespace tavix::word {

// Finds the style by exact id, else by name compared ASCII case-insensitively
// (BadParams "no style `{}`" when there is none) and applies it: a character
// style to the selected text (with a caret, to the typing format), every other
// kind as the paragraph style of the selected paragraphs. Answers what
// `para.style` answers: the selection report, or the character-format answer.
CommandResult apply_paragraph_style(Session& s, std::string_view style_id_or_name);
// The run function of `para.style`: reads the required text `style` and
// applies it as above.
CommandResult para_style_run(Session& s, const JsonValue& args);

// The longest style name, in characters, that the style commands store.
inline constexpr std::size_t kMaxStyleNameChars = 253;

}  // namespace tavix::word
