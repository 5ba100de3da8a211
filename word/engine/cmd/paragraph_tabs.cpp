// Tab stops, paragraph borders, shading and the East Asian line-breaking
// flags of the paragraph family.
//
// Tab stops: a paragraph's direct list is edited against the stops it
// inherits from its style chain; a `clear` stop in the direct list cancels
// an inherited stop at that position. Two positions within half a point of
// each other are the same tab position.
#include <algorithm>
#include <cmath>

#include "word/engine/detail/paragraph_commands.h"
#include "word/engine/params.h"
#include "word/json/doc_json_records.h"

namespace tavix::word::para_cmd {

namespace {

// Each command here reads and checks its arguments first, then passes one closure to
// for_each_selected_paragraph, so a rejected argument leaves the paragraphs untouched. Tab edits
// build a working list per paragraph from its direct stops, apply the clears and then the
// additions, and sort the result before storing it. Borders are either replaced whole or toggled
// side by side, and the typography flags are written as direct values but reported as resolved
// ones.
constexpr std::size_t kMaxTabStops = 64;
constexpr float kMaxTabPos = 1584;

// The comparison is strict: 36 and 36.4 are one position, 36 and 36.5 are two.
bool same_tab_position(float a, float b) { return std::fabs(a - b) < 0.5f; }

void remove_stops_at(std::vector<TabStop>& stops, float pos) {
  std::erase_if(stops, [pos](const TabStop& t) { return same_tab_position(t.pos, pos); });
}

// A missing `clear` gives an empty list, which the caller treats as nothing to clear. Positions
// have to be finite but are not held to the ±1584 range that applies to new stops.
std::expected<std::vector<float>, SessionError> read_clear_positions(const JsonValue& args) {
  const JsonValue& v = arg(args, "clear");
  std::vector<float> out;
  if (v.is_null()) return out;
  if (!v.is_array()) return std::unexpected(SessionError::bad_params("`clear`: expected a list of numbers"));
  const std::string too_many = "`clear` is at most " + std::to_string(kMaxTabStops) + " positions in points";
  if (v.size() > kMaxTabStops) return std::unexpected(SessionError::bad_params(too_many));
  for (const JsonValue& e : v) {
    if (!e.is_number()) return std::unexpected(SessionError::bad_params("`clear`: expected a number"));
    const float f = static_cast<float>(e.get<double>());
    if (!std::isfinite(f)) return std::unexpected(SessionError::bad_params(too_many));
    out.push_back(f);
  }
  return out;
}

Borders border_none() { return Borders{}; }

}  // namespace

// Tells a missing key (nullopt) from an empty list, which matters for `tabs`: the first keeps the
// paragraph's direct stops, the second replaces them with none. One bad entry rejects the whole
// list.
std::expected<std::optional<std::vector<TabStop>>, SessionError> read_tab_stop_list(const JsonValue& args,
                                                                                    std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (v.is_null()) return std::nullopt;
  const std::string prefix = "`" + std::string(key) + "`: ";
  if (!v.is_array()) return std::unexpected(SessionError::bad_params(prefix + "expected a list"));
  if (v.size() > kMaxTabStops) {
    return std::unexpected(SessionError::bad_params("at most " + std::to_string(kMaxTabStops) + " tab stops"));
  }
  std::vector<TabStop> out;
  out.reserve(v.size());
  for (const JsonValue& e : v) {
    auto stop = record_from_json_value<TabStop>(e);
    if (!stop) return std::unexpected(SessionError::bad_params(prefix + stop.error()));
    if (!std::isfinite(stop->pos) || std::fabs(stop->pos) > kMaxTabPos) {
      return std::unexpected(SessionError::bad_params("tab positions are points within ±1584"));
    }
    out.push_back(*stop);
  }
  return out;
}

CommandResult tabs(Session& s, const JsonValue& args) {
  auto replace = read_tab_stop_list(args, "tabs");
  if (!replace) return std::unexpected(replace.error());
  auto set = read_tab_stop_list(args, "set");
  if (!set) return std::unexpected(set.error());
  auto clear = read_clear_positions(args);
  if (!clear) return std::unexpected(clear.error());
  const bool clear_all = arg_bool(args, "clearAll").value_or(false);
  // Reached only after all three lists have parsed, so a bad list cannot leave the default
  // changed. This is a document setting, not a paragraph property, which is why a call with only
  // `default` can return below without visiting a paragraph.
  if (auto d = arg_points(args, "default")) s.state().document.settings.default_tab = std::clamp(*d, 1.0f, kMaxTabPos);
  const std::vector<TabStop> to_set = set->value_or(std::vector<TabStop>{});
  // Tests whether `tabs` was given, not whether it has entries, so an empty `tabs` list still
  // counts as an edit.
  if (!*replace && to_set.empty() && !clear_all && clear->empty()) return s.selection_value();

  // The styles as they were before the first paragraph changes.
  const StyleSheet styles = *s.state().document.styles;
  const std::optional<std::vector<TabStop>> given = *replace;
  const std::vector<float> cleared = *clear;
  return s.for_each_selected_paragraph([&](ParaProps& p) {
    ParaProps without = p;
    // Dropping the direct stops before resolving leaves just what the style chain supplies. With
    // them left in, a direct stop would look inherited and get a needless clear stop.
    without.tabs.reset();
    const std::vector<TabStop> inherited = styles.resolved_para_props_wrapper(without).tabs;
    std::vector<TabStop> work = given ? *given : p.tabs.value_or(std::vector<TabStop>{});
    // Runs after `tabs` has been taken into the working list, so clearAll empties that too and
    // only `set` adds stops afterwards. Each inherited position then gets a clear stop, because an
    // empty direct list would let the inherited ones show through.
    if (clear_all) {
      work.clear();
      for (const TabStop& t : inherited) {
        remove_stops_at(work, t.pos);
        work.push_back(TabStop{t.pos, TabAlign::Clear, TabLeader::None});
      }
    }
    for (const float c : cleared) {
      remove_stops_at(work, c);
      // A clear stop is stored only where there is something inherited to cancel; a purely direct
      // stop is simply removed. With 36 inherited and 100 direct, clearing both leaves one clear
      // stop at 36.
      const bool inherited_here =
          std::any_of(inherited.begin(), inherited.end(), [c](const TabStop& t) { return same_tab_position(t.pos, c); });
      if (inherited_here) work.push_back(TabStop{c, TabAlign::Clear, TabLeader::None});
    }
    // Additions come last so they override a clear at the same position: setting 36.3 after
    // clearing 36 removes the clear stop and leaves a real stop at 36.3. Within `set` itself, the
    // later of two near-equal positions wins.
    for (const TabStop& t : to_set) {
      remove_stops_at(work, t.pos);
      work.push_back(t);
    }
    std::stable_sort(work.begin(), work.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
    // The list is already sorted, so the stops dropped beyond 64 are the rightmost ones.
    if (work.size() > kMaxTabStops) work.resize(kMaxTabStops);
    p.tabs = std::move(work);
  });
}

namespace {

// Width defaults to 0.5 and is held between 0.25 and 6 points. A missing or unknown style name
// gives a single line. The space is chosen by the caller because it depends on the side.
Border border_from_args(const JsonValue& spec, float space) {
  Border b;
  const std::optional<float> width = arg_points(spec, "width");
  b.width = std::clamp(width.value_or(0.5f), 0.25f, 6.0f);
  if (auto color = optional_text(spec, "color")) b.color = Rgb::parse_hex(*color);
  b.style = BorderStyle::Single;
  if (auto name = optional_text(spec, "style")) b.style = enum_from_name<BorderStyle>(*name).value_or(BorderStyle::Single);
  b.space = space;
  return b;
}

}  // namespace

std::expected<Borders, SessionError> read_border_sides(const JsonValue& sides, float space_top_bottom,
                                                       float space_left_right) {
  if (!sides.is_object()) return std::unexpected(SessionError::bad_params("`sides` is an object"));
  Borders out;
  // A side that is absent or not an object stays unset, and since the caller stores the result
  // whole, that side loses any direct border it had.
  auto side = [&](std::string_view key, float space) -> std::optional<Border> {
    const JsonValue& v = arg(sides, key);
    if (!v.is_object()) return std::nullopt;
    return border_from_args(v, space);
  };
  out.top = side("top", space_top_bottom);
  out.left = side("left", space_left_right);
  out.bottom = side("bottom", space_top_bottom);
  out.right = side("right", space_left_right);
  out.between = side("between", space_top_bottom);
  return out;
}

// `sides` takes precedence: when it is present, `kind` and the top-level width, color and style
// are not read. Otherwise `kind` picks the sides, with bottom as the default.
CommandResult borders(Session& s, const JsonValue& args) {
  if (args.is_object() && args.contains("sides")) {
    auto sides = read_border_sides(args["sides"], 1, 4);
    if (!sides) return std::unexpected(sides.error());
    const Borders set = *sides;
    return s.for_each_selected_paragraph([&](ParaProps& p) { p.borders = set; });
  }
  const std::string kind = optional_text(args, "kind").value_or("bottom");
  const Border border = border_from_args(args, kind == "left" || kind == "right" ? 4.0f : 1.0f);
  if (kind == "horizontalLine") {
    Borders line;
    // The rule has a fixed width of 1.5 points, taking only style and color from the arguments,
    // and it replaces the paragraph's other borders.
    line.bottom = Border{border.style, 1.5f, border.color, 1.0f};
    return s.for_each_selected_paragraph([&](ParaProps& p) { p.borders = line; });
  }
  return s.for_each_selected_paragraph([&](ParaProps& p) {
    Borders b = p.borders.value_or(border_none());
    // Works on the paragraph's direct borders. A side that exists but is not visible counts as
    // off, so the first use draws it and the next removes it. The group kinds further down assign
    // without toggling.
    auto toggle = [&](std::optional<Border>& side) {
      if (!side || !side->visible()) side = border;
      else side.reset();
    };
    if (kind == "top") toggle(b.top);
    else if (kind == "left") toggle(b.left);
    else if (kind == "bottom") toggle(b.bottom);
    else if (kind == "right") toggle(b.right);
    else if (kind == "all") b.top = b.left = b.bottom = b.right = b.between = b.inside_v = border;
    else if (kind == "outside") b.top = b.left = b.bottom = b.right = border;
    else if (kind == "inside") b.between = border;
    else if (kind == "none") b = border_none();
    // Toggling off the last visible side can leave invisible ones behind; this reduces them to the
    // same value that `none` stores.
    if (!b.any_visible()) b = border_none();
    p.borders = b;
  });
}

CommandResult shading(Session& s, const JsonValue& args) {
  // Without a `color` argument this stays empty, and storing it takes the direct shading off.
  std::optional<Rgb> color;
  if (auto text = optional_text(args, "color")) color = Rgb::parse_hex(*text);
  return s.for_each_selected_paragraph([=](ParaProps& p) { p.shading = color; });
}

// Serves as both setter and query: with no flag in the arguments no paragraph changes, and the
// answer still carries the current flags.
CommandResult asian_typography(Session& s, const JsonValue& args) {
  // Pairs each argument name with the optional direct field it writes and the plain resolved field
  // it is reported from, so the two loops and the answer share one table.
  struct Flag {
    std::string_view key;
    std::optional<bool> ParaProps::*field;
    bool ResolvedPara::*resolved;
  };
  static constexpr std::array<Flag, 6> kFlags{{
      {"kinsoku", &ParaProps::kinsoku, &ResolvedPara::kinsoku},
      {"wordWrap", &ParaProps::word_wrap, &ResolvedPara::word_wrap},
      {"overflowPunct", &ParaProps::overflow_punct, &ResolvedPara::overflow_punct},
      {"topLinePunct", &ParaProps::top_line_punct, &ResolvedPara::top_line_punct},
      {"autoSpaceDE", &ParaProps::auto_space_de, &ResolvedPara::auto_space_de},
      {"autoSpaceDN", &ParaProps::auto_space_dn, &ResolvedPara::auto_space_dn},
  }};
  std::array<std::optional<bool>, 6> given;
  bool any = false;
  for (std::size_t i = 0; i < kFlags.size(); ++i) {
    given[i] = arg_bool(args, kFlags[i].key);
    any = any || given[i].has_value();
  }
  JsonValue answer = s.selection_value();
  if (any) {
    auto r = s.for_each_selected_paragraph([&](ParaProps& p) {
      for (std::size_t i = 0; i < kFlags.size(); ++i) {
        if (given[i]) p.*kFlags[i].field = *given[i];
      }
    });
    if (!r) return r;
    answer = std::move(*r);
  }
  if (answer.is_object()) {
    // Read after the edit, so the answer shows the new values, including flags the caret's
    // paragraph gets from its style rather than directly.
    const ResolvedPara caret = s.caret_para_props();
    JsonValue flags = JsonValue::object();
    for (const Flag& f : kFlags) flags[std::string(f.key)] = caret.*f.resolved;
    answer["asianTypography"] = std::move(flags);
  }
  return answer;
}

}  // namespace tavix::word::para_cmd
