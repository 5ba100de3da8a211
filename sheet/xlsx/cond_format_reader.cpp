/*
 * Turns a worksheet's conditional formatting elements into the sheet's list of formats, in two
 * steps that share state. The main step builds one format per supported rule and notes, for a rule
 * with an extension id, the position its format takes in the list. The extension step looks those
 * ids up and changes the data bars already stored, so it has to run after the main step of the
 * same sheet. Rules of an unknown type are left out with a notice and reading goes on.
 */
#include "sheet/xlsx/detail/cond_format_reader.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"
#include "sheet/xlsx/detail/validation_reader.h"

#include <algorithm>

namespace tavix {

using sheet_elements::flag_false;
using sheet_elements::flag_true;

namespace {

// The extension id a main rule carries: the text of the `id` child of the
// first `ext` of its `extLst` that has one.
std::optional<std::string> rule_extension_id(const SheetXmlElement& rule) {
  const SheetXmlElement* list = rule.child("extLst");
  if (!list) return std::nullopt;
  for (const SheetXmlElement& ext : list->children) {
    if (ext.name != "ext") continue;
    if (const SheetXmlElement* id = ext.child("id")) {
      const std::string_view text = trim_unicode(id->text);
      // An `id` that is blank after trimming ends the search; a later `ext` is not tried.
      if (text.empty()) return std::nullopt;
      return std::string(text);
    }
  }
  return std::nullopt;
}

// The rule's variant; none when it is dropped (the notice pushed here).
std::optional<CfRule> read_rule(XlsxReadContext& context, const SheetXmlElement& rule) {
  // Without a `dxfId`, or with one past the end of the differential formats, the style stays
  // default and the rule is still read.
  Style style;
  if (auto dxf = rule.attr_u32("dxfId"); dxf && *dxf < context.differential_formats.size()) {
    style = context.differential_formats[*dxf];
  }
  // Kept in file order, since the position gives the role: for `cellIs` the first formula is the
  // first operand and the second the upper one of a pair. A missing first formula reads as an
  // empty string.
  std::vector<std::string> formulas;
  for (const SheetXmlElement& c : rule.children) {
    if (c.name == "formula") formulas.push_back(normalise_file_formula(trim_unicode(c.text)));
  }
  auto first_formula = [&] { return formulas.empty() ? std::string() : formulas.front(); };
  std::string text(rule.attr_text("text").value_or(""));

  const std::string_view type = rule.attr_text("type").value_or("");
  if (type == "cellIs") {
    cf::CellIs out{read_comparison_operator(rule.attr_text("operator")), first_formula(), std::nullopt, style};
    if (formulas.size() >= 2) out.b = formulas[1];
    return out;
  }
  if (type == "expression") return cf::Expression{first_formula(), style};
  if (type == "containsText") return cf::ContainsText{text, style};
  if (type == "notContainsText") return cf::NotContainsText{text, style};
  if (type == "beginsWith") return cf::BeginsWith{text, style};
  if (type == "endsWith") return cf::EndsWith{text, style};
  if (type == "containsBlanks") return cf::Blanks{style};
  if (type == "notContainsBlanks") return cf::NoBlanks{style};
  if (type == "containsErrors") return cf::Errors{style};
  if (type == "notContainsErrors") return cf::NoErrors{style};
  if (type == "duplicateValues") return cf::Duplicate{style};
  if (type == "uniqueValues") return cf::Unique{style};
  if (type == "top10") {
    return cf::Top10{flag_true(rule, "bottom"), flag_true(rule, "percent"), rule.attr_u32("rank").value_or(10), style};
  }
  if (type == "aboveAverage") {
    // The cap comes before the narrowing to eight bits: 258 becomes 3, where a bare cast would
    // wrap it to 2.
    const auto std_dev = static_cast<uint8_t>(std::min<uint32_t>(rule.attr_u32("stdDev").value_or(0), 3));
    return cf::AboveAverage{flag_false(rule, "aboveAverage"), flag_true(rule, "equalAverage"), std_dev, style};
  }
  if (type == "timePeriod") return cf::TimePeriod{std::string(rule.attr_text("timePeriod").value_or("today")), style};
  if (type == "colorScale") {
    const SheetXmlElement* scale = rule.child("colorScale");
    // A colour scale without its body element is dropped with no notice; data bars and icon sets
    // below do the same.
    if (!scale) return std::nullopt;
    std::vector<CfValueKind> values;
    std::vector<Color> colors;
    for (const SheetXmlElement& c : scale->children) {
      if (c.name == "cfvo") values.push_back(decode_cfvo(c));
      if (c.name == "color") colors.push_back(sheet_elements::read_color(c, context.palette));
    }
    cf::ColorScale out;
    // Thresholds and colours are separate runs of children, matched by position. The surplus of
    // the longer run is ignored: three `cfvo` and two `color` give two stops.
    const size_t n = std::min(values.size(), colors.size());
    for (size_t i = 0; i < n; ++i) out.stops.emplace_back(std::move(values[i]), colors[i]);
    return out;
  }
  if (type == "dataBar") {
    const SheetXmlElement* bar = rule.child("dataBar");
    if (!bar) return std::nullopt;
    cf::DataBar out{CfValueKind::min(), CfValueKind::max(), Color::automatic(), true, !flag_false(*bar, "showValue")};
    // The first `cfvo` sets the minimum, the second the maximum, and later ones are ignored. A bar
    // with fewer keeps the defaults set above for the ends it does not name.
    int seen = 0;
    for (const SheetXmlElement& c : bar->children) {
      if (c.name != "cfvo" || seen >= 2) continue;
      (seen == 0 ? out.min : out.max) = decode_cfvo(c);
      ++seen;
    }
    if (const SheetXmlElement* color = bar->child("color")) out.color = sheet_elements::read_color(*color, context.palette);
    return out;
  }
  if (type == "iconSet") {
    const SheetXmlElement* icons = rule.child("iconSet");
    if (!icons) return std::nullopt;
    cf::IconSet out;
    out.set = std::string(icons->attr_text("iconSet").value_or("3TrafficLights1"));
    for (const SheetXmlElement& c : icons->children) {
      if (c.name == "cfvo") out.thresholds.push_back(decode_cfvo(c));
    }
    out.reverse = flag_true(*icons, "reverse");
    out.show_value = !flag_false(*icons, "showValue");
    return out;
  }
  push_notice(context.notices, "conditional format type \"" + std::string(type) + "\" is not supported");
  return std::nullopt;
}

// The position of the first pair holding `id`, indexing the pairs added
// since the last call.
std::optional<size_t> extension_target(const XlsxReadContext& context, WorksheetWalk& walk, std::string_view id) {
  const auto& ids = context.cf_extension_ids;
  // More pairs indexed than the list now holds means the list was shortened, so the stored
  // positions no longer fit and the index is rebuilt from the start.
  if (walk.cf_extension_indexed > ids.size()) {
    walk.cf_extension_index.clear();
    walk.cf_extension_indexed = 0;
  }
  for (; walk.cf_extension_indexed < ids.size(); ++walk.cf_extension_indexed) {
    // `try_emplace` leaves an existing key alone, so of several rules with the same id the first
    // one wins.
    walk.cf_extension_index.try_emplace(ids[walk.cf_extension_indexed].first, walk.cf_extension_indexed);
  }
  const auto it = walk.cf_extension_index.find(std::string(id));
  if (it == walk.cf_extension_index.end()) return std::nullopt;
  // The index gives the place in the id list; the pair there holds the position in the sheet's
  // formats, which is what callers need.
  return ids[it->second].second;
}

}  // namespace

// Adds one format for each readable `cfRule` of the element, all with the element's ranges. An
// element whose `sqref` yields no range adds nothing.
void read_conditional_formatting(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                                 WorksheetWalk& walk) {
  const std::vector<RangeRef> ranges = sheet_elements::parse_range_list(element.attr_text("sqref").value_or(""));
  if (ranges.empty()) return;
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "cfRule") continue;
    auto rule = read_rule(context, c);
    if (!rule) continue;
    // Each rule stores its own copy of the ranges, so the limit counts copies: 100 ranges with 3
    // rules use up 300. A rule that does not fit leaves the total unchanged, so a later element
    // with fewer ranges may still fit.
    if (walk.cf_range_copies + ranges.size() > kMaxCondFormatRanges) {
      push_notice(context.notices, "sheet \"" + sheet.name + "\": conditional formats past " +
                                       std::to_string(kMaxCondFormatRanges) + " ranges were dropped");
      continue;
    }
    walk.cf_range_copies += ranges.size();
    // Must come before the `push_back`: the size at this point is the index the new format is
    // about to get.
    if (auto id = rule_extension_id(c)) context.cf_extension_ids.emplace_back(std::move(*id), sheet.cond_formats.size());
    sheet.cond_formats.push_back(
        CondFormat{ranges, std::move(*rule), c.attr_u32("priority").value_or(0), flag_true(c, "stopIfTrue")});
  }
}

// Applies the extension's gradient setting to data bars the main step stored, and creates no
// formats of its own.
void read_conditional_formatting_extension(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                                           WorksheetWalk& walk) {
  bool skipped = false;
  for (const SheetXmlElement& formatting : element.children) {
    if (formatting.name != "conditionalFormatting") continue;
    for (const SheetXmlElement& rule : formatting.children) {
      if (rule.name != "cfRule") continue;
      const auto id = rule.attr_text("id");
      const auto index = id ? extension_target(context, walk, *id) : std::nullopt;
      const SheetXmlElement* bar = rule.child("dataBar");
      cf::DataBar* target = nullptr;
      // `get_if` gives null when the id belongs to a rule of another kind, so only a stored data
      // bar can be changed.
      if (index && *index < sheet.cond_formats.size()) target = std::get_if<cf::DataBar>(&sheet.cond_formats[*index].rule);
      if (!bar || !target) {
        skipped = true;
        continue;
      }
      target->gradient = !flag_false(*bar, "gradient");
      // `all_of` holds for an empty list, so a bar with no attributes and no children counts as
      // fully read. Any other attribute or child marks the extension as skipped, though the
      // gradient has been applied by then.
      const bool only_gradient = std::all_of(bar->attributes.begin(), bar->attributes.end(),
                                             [](const auto& a) { return a.first == "gradient"; });
      const bool only_cfvo = std::all_of(bar->children.begin(), bar->children.end(),
                                         [](const SheetXmlElement& c) { return c.name == "cfvo"; });
      if (!only_gradient || !only_cfvo) skipped = true;
    }
  }
  // One notice covers the whole element, however many rules were affected.
  if (skipped) push_notice(context.notices, std::string_view("some Excel 2010 conditional format extensions were skipped"));
}

}  // namespace tavix
