// The session's services over the editor options: the locale and units in
// use, and the upkeep of the custom dictionary file.
#include "word/engine/editor_options.h"

#include <array>
#include <cstdio>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/proof/proof.h"

namespace tavix::word {

namespace {

// Indexed by the enumerator's value in both directions, so the order must match MeasureUnits.
constexpr std::array<std::string_view, 5> kUnitNames{"inches", "centimeters", "millimeters", "points", "picas"};

}  // namespace

std::string_view measure_units_name(MeasureUnits units) { return kUnitNames[static_cast<std::size_t>(units)]; }

// The match is exact and case-sensitive; "Inches" gives none.
std::optional<MeasureUnits> measure_units_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kUnitNames.size(); ++i) {
    if (kUnitNames[i] == name) return static_cast<MeasureUnits>(i);
  }
  return std::nullopt;
}

// The region option wins over the session's default locale and is parsed anew on each call, so a
// changed option takes effect at once.
LocaleInfo Session::locale() const { return state().options.region ? parse_locale(*state().options.region) : state().locale_defaults; }

// Chosen units win; otherwise the locale decides between centimeters and inches, and the other
// units come only from the option.
MeasureUnits Session::units() const {
  if (state().options.units) return *state().options.units;
  return locale_uses_metric(locale()) ? MeasureUnits::centimeters : MeasureUnits::inches;
}

// Does nothing without a custom dictionary. A failed save is only reported on stderr, so the
// caller carries on and is not told.
void Session::add_dictionary_words(const std::vector<std::string>& removed) {
  if (!state().custom_dictionary) return;
  if (auto r = proof::save_custom_dictionary(*state().custom_dictionary, removed); !r) {
    std::fprintf(stderr, "warning: custom dictionary: save failed: %s\n", r.error().message().c_str());
  }
}

}  // namespace tavix::word
