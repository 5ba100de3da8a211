// The editor options a session keeps (the engine side of File › Options):
// units and region, the typing and overtype flags, the formatting marks,
// the proofing flags and the dictionaries folder. The spelling switch
// itself lives in the view (`ViewState::proofing`), the author and
// initials in the session's people fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::word {

enum class MeasureUnits : std::uint8_t { inches, centimeters, millimeters, points, picas };

// "inches", "centimeters", "millimeters", "points", "picas".
std::string_view measure_units_name(MeasureUnits units);
std::optional<MeasureUnits> measure_units_from_name(std::string_view name);

struct FormattingMarks {
  bool tabs = false;
  bool spaces = false;
  bool paragraphs = false;
  bool hidden = false;
  friend bool operator==(const FormattingMarks&, const FormattingMarks&) = default;
};

struct EditorOptions {
  std::optional<MeasureUnits> units;   // none: the region's
  std::optional<std::string> region;   // a locale tag such as "pl-PL"; none: the system's
  bool typing_replaces_selection = true;
  bool insert_key_overtype = false;    // the Insert key toggles overtype
  bool overtype = false;
  FormattingMarks marks;
  bool mark_grammar = true;
  bool ignore_uppercase = true;
  bool ignore_numbers = true;
  bool ignore_internet = true;
  std::optional<std::string> dictionaries_folder;  // searched first; none: the system locations only
};

}  // namespace tavix::word
