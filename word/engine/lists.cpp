// Level objects, default and preset level sets, and list-kind matching.
#include "word/engine/detail/lists.h"

#include <algorithm>
#include <cmath>

#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

// An index past 8 gives the ninth level. The set is built once, on the first call, and the caller
// gets a copy it may change.
Level default_list_level(std::uint32_t index) {
  static const std::vector<Level> levels = nine_levels(ListTemplate{ListTemplate::Kind::Numbered, 0});
  return levels[std::min<std::uint32_t>(index, 8)];
}

// Gives nine levels for a list that exists, filling each one the numbering does not define with
// the default of the same index; none for an unknown list.
std::optional<std::vector<Level>> effective_list_levels(const Numbering& numbering, std::uint32_t num) {
  if (!numbering.num(num)) return std::nullopt;
  std::vector<Level> out;
  out.reserve(9);
  for (std::uint32_t i = 0; i < 9; ++i) {
    const Level* level = numbering.level(num, i);
    out.push_back(level ? *level : default_list_level(i));
  }
  return out;
}

// Writes the keys that merge_level_json reads. Unset bold and italic come out as false, so merging
// the result back stores an explicit false.
JsonValue level_to_json(const Level& l, std::uint32_t index) {
  (void)index;
  JsonValue out = JsonValue::object();
  out["format"] = std::string(num_format_name(l.format));
  out["text"] = l.text;
  out["start"] = l.start;
  // Three states share one key: 0 for a level that never restarts, a number for a chosen level,
  // null for the ordinary restart.
  if (!l.restart) out["restartAfter"] = 0;
  else if (l.restart_after) out["restartAfter"] = *l.restart_after;
  else out["restartAfter"] = nullptr;
  out["style"] = l.style ? JsonValue(*l.style) : JsonValue();
  out["align"] = l.align == Align::Right ? "right" : l.align == Align::Center ? "center" : "left";
  // JSON holds two absolute positions where the level holds an indent and a hanging distance:
  // indent 36 with hanging 18 gives alignedAt 18 and indentAt 36.
  out["alignedAt"] = l.indent - l.hanging;
  out["indentAt"] = l.indent;
  out["follow"] = std::string(enum_name(l.suffix));
  out["tabAt"] = l.tab ? JsonValue(*l.tab) : JsonValue();
  out["font"] = l.chr.font ? JsonValue(*l.chr.font) : JsonValue();
  out["bold"] = l.chr.bold.value_or(false);
  out["italic"] = l.chr.italic.value_or(false);
  // An automatic colour is written as null, just like an unset one.
  out["color"] = l.chr.color && !l.chr.color->is_auto ? JsonValue(l.chr.color->rgb.to_hex()) : JsonValue();
  out["legal"] = l.legal;
  return out;
}

namespace {

// A missing key yields a shared static null, so callers can hold the result by reference. It looks
// the same as an explicit null; where null means "clear", the caller must also ask contains().
const JsonValue& member(const JsonValue& object, std::string_view key) {
  static const JsonValue null;
  const auto it = object.find(std::string(key));
  return it == object.end() ? null : *it;
}

// The check comes after narrowing, because a finite double such as 1e300 becomes infinite as a
// float.
std::optional<float> finite_float(const JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  const float f = static_cast<float>(v.get<double>());
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

bool blank(std::string_view text) { return trim_unicode_space(text).empty(); }

}  // namespace

// Applies only the keys present in the object; a missing key or a value of the wrong type leaves
// that property as it was. A null clears style, tabAt, font and color.
void merge_level_json(Level& level, std::uint32_t index, const JsonValue& object) {
  if (!object.is_object()) return;
  if (const JsonValue& v = member(object, "format"); v.is_string()) {
    // An unknown format name sets Decimal instead of keeping the old format.
    level.format = enum_from_name<NumFormat>(v.get<std::string>()).value_or(NumFormat::Decimal);
  }
  if (const JsonValue& v = member(object, "text"); v.is_string()) {
    level.text = std::string(utf8_prefix(v.get<std::string>(), 64));
  }
  if (auto n = count_value(member(object, "start"))) level.start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 32767));
  // Null counts only when the key is really there; otherwise every object without restartAfter
  // would reset the level to the ordinary restart.
  if (const JsonValue& v = member(object, "restartAfter"); v.is_null() && object.contains("restartAfter")) {
    level.restart = true;
    level.restart_after.reset();
  } else if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    const std::uint64_t n = v.get<std::uint64_t>();
    const auto capped = static_cast<std::uint8_t>(std::min<std::uint64_t>(n, 8));
    // Zero turns restarting off. A number equal to the level's own index is stored as unset, the
    // same state as null: at index 2, a 2 clears restart_after while a 1 is kept.
    level.restart = n != 0;
    if (n == 0 || capped == index) level.restart_after.reset();
    else level.restart_after = capped;
  }
  if (object.contains("style")) {
    if (const JsonValue& v = member(object, "style"); v.is_null()) {
      level.style.reset();
    } else if (v.is_string()) {
      std::string text(utf8_prefix(v.get<std::string>(), 253));
      if (text.empty()) level.style.reset();
      else level.style = std::move(text);
    }
  }
  if (const JsonValue& v = member(object, "align"); v.is_string()) {
    const std::string a = v.get<std::string>();
    level.align = a == "right" ? Align::Right : a == "center" ? Align::Center : Align::Left;
  }
  // The label position is taken before indent changes, so that giving only indentAt leaves the
  // label in place: indent 36 and hanging 18 put it at 18, and indentAt 54 then makes hanging 36.
  float label = level.indent - level.hanging;
  if (auto f = finite_float(member(object, "alignedAt"))) label = std::clamp(*f, -1584.0f, 1584.0f);
  if (auto f = finite_float(member(object, "indentAt"))) level.indent = std::clamp(*f, -1584.0f, 1584.0f);
  level.hanging = level.indent - label;
  if (const JsonValue& v = member(object, "follow"); v.is_string()) {
    const std::string a = v.get<std::string>();
    level.suffix = a == "nothing" ? LevelSuffix::Nothing : a == "space" ? LevelSuffix::Space : LevelSuffix::Tab;
  }
  if (object.contains("tabAt")) {
    const JsonValue& v = member(object, "tabAt");
    if (v.is_null()) level.tab.reset();
    else if (auto f = finite_float(v)) level.tab = std::clamp(*f, -1584.0f, 1584.0f);
  }
  if (object.contains("font")) {
    if (const JsonValue& v = member(object, "font"); v.is_null()) {
      level.chr.font.reset();
    } else if (v.is_string()) {
      std::string text(utf8_prefix(v.get<std::string>(), 64));
      if (blank(text)) level.chr.font.reset();
      else level.chr.font = std::move(text);
    }
  }
  if (const JsonValue& v = member(object, "bold"); v.is_boolean()) level.chr.bold = v.get<bool>();
  if (const JsonValue& v = member(object, "italic"); v.is_boolean()) level.chr.italic = v.get<bool>();
  if (object.contains("color")) {
    if (const JsonValue& v = member(object, "color"); v.is_null()) {
      level.chr.color.reset();
    } else if (v.is_string()) {
      // Text that is no hex colour keeps the present colour; only null clears it.
      if (auto rgb = Rgb::parse_hex(v.get<std::string>())) level.chr.color = Color::of(*rgb);
    }
  }
  if (const JsonValue& v = member(object, "legal"); v.is_boolean()) level.legal = v.get<bool>();
}

// Builds the nine levels of a named preset, each tied to the style "Heading1" to "Heading9" by its
// position; none for an unknown name. Each branch must supply nine rows, since the loop at the end
// reads all of them.
std::optional<std::vector<Level>> preset_list_levels(std::string_view preset) {
  using F = NumFormat;
  struct Row {
    F format;
    std::string_view text;
    float at;
  };
  std::vector<Row> rows;
  if (preset == "headings") {
    static constexpr std::string_view texts[9] = {"%1", "%1.%2", "%1.%2.%3", "%1.%2.%3.%4", "%1.%2.%3.%4.%5",
                                                  "%1.%2.%3.%4.%5.%6", "%1.%2.%3.%4.%5.%6.%7",
                                                  "%1.%2.%3.%4.%5.%6.%7.%8", "%1.%2.%3.%4.%5.%6.%7.%8.%9"};
    // Text positions run from 21.6 in steps of 7.2 up to 79.2, making room for the longer numbers.
    for (int i = 0; i < 9; ++i) rows.push_back({F::Decimal, texts[i], 21.6f + 7.2f * static_cast<float>(i)});
  } else if (preset == "article") {
    rows = {{F::UpperRoman, "Article %1.", 0}, {F::DecimalZero, "Section %1.%2", 0}, {F::LowerLetter, "(%3)", 0},
            {F::LowerRoman, "(%4)", 0},        {F::Decimal, "%5)", 0},               {F::LowerLetter, "%6)", 0},
            {F::LowerRoman, "%7)", 0},         {F::LowerLetter, "%8.", 0},           {F::LowerRoman, "%9.", 0}};
    // The first two levels keep 0; the others run from 36 to 79.2.
    for (int i = 2; i < 9; ++i) rows[i].at = 36.0f + 7.2f * static_cast<float>(i - 2);
  } else if (preset == "outlineHeadings") {
    rows = {{F::UpperRoman, "%1.", 0}, {F::UpperLetter, "%2.", 0}, {F::Decimal, "%3.", 0},
            {F::LowerLetter, "%4)", 0}, {F::Decimal, "(%5)", 0},    {F::LowerLetter, "(%6)", 0},
            {F::LowerRoman, "(%7)", 0}, {F::LowerLetter, "(%8)", 0}, {F::LowerRoman, "(%9)", 0}};
    for (int i = 0; i < 9; ++i) rows[i].at = 36.0f * static_cast<float>(i + 1);
  } else if (preset == "chapter") {
    rows.push_back({F::Decimal, "Chapter %1", 0});
    // Only the first level shows a number; the other eight are there to fill the set.
    for (int i = 1; i < 9; ++i) rows.push_back({F::None, "", 0});
  } else {
    return std::nullopt;
  }
  std::vector<Level> out;
  out.reserve(9);
  for (std::uint32_t i = 0; i < 9; ++i) {
    Level l = Level::default_decimal();
    l.format = rows[i].format;
    l.text = std::string(rows[i].text);
    // Equal indent and hanging put the label at 0 and the text at `at`: the third "headings" level
    // has both at 36.
    l.indent = rows[i].at;
    l.hanging = rows[i].at;
    l.style = "Heading" + std::to_string(i + 1);
    l.legal = preset == "article" && i == 1;
    out.push_back(std::move(l));
  }
  return out;
}

// Judges a list by its first level alone. Without kind_given it is enough that both are bullets or
// both are not; with it the level text must be equal too. An unknown list never matches.
bool list_kind_matches(const Numbering& numbering, std::uint32_t num, const ListTemplate& kind, bool kind_given) {
  const Level* level = numbering.level(num, 0);
  if (!level) return false;
  const Level want = nine_levels(kind).front();
  if ((level->format == NumFormat::Bullet) != (want.format == NumFormat::Bullet)) return false;
  return !kind_given || level->text == want.text;
}

std::optional<std::uint32_t> read_list_id(const JsonValue& v) {
  // Larger values are capped, not wrapped: 5000000000 becomes 4294967295 and not 705032704.
  if (auto n = count_value(v)) return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 4294967295u));
  return std::nullopt;
}

}  // namespace tavix::word
