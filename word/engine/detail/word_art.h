// Text effects as command arguments: what format.textEffects reads, and the
// per-run update it applies.
#pragma once

#include <expected>
#include <optional>

#include "word/doc/char_props.h"
#include "word/doc/text_effects.h"
#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// One effect of the arguments: none to leave it, an empty inner value to
// remove it, or the value to set.
template <class T>
using TextEffectChange = std::optional<std::optional<T>>;

struct TextEffectsArgs {
  std::optional<TextEffects> style;
  bool clear = false;
  TextEffectChange<TextFill> fill;
  TextEffectChange<TextOutline> outline;
  TextEffectChange<Shadow> shadow;
  TextEffectChange<Glow> glow;
  TextEffectChange<Reflection> reflection;
};

// Reads the arguments in their order; the first bad one is the error.
std::expected<TextEffectsArgs, SessionError> read_text_effects_args(const JsonValue& args, std::span<const Rgb> theme);
// The change applied to one run: from its effects (none when the change
// clears first), a style replacing them all, then each effect the change
// sets or removes; normalised, and no effects when nothing is left.
void merge_text_effects(CharProps& run, const TextEffectsArgs& change);

}  // namespace tavix::word
