/*
 * Builds the opening states of the Tabs, Borders, manual hyphenation and Language dialogs from the
 * caret's paragraph, its section and the session, and writes them as JSON. Tabs and Borders keep
 * what they found beside the editable values. Manual hyphenation goes word by word: the start
 * function picks a position, the step function runs the command from there, and the answer
 * function selects the word found and fills the state. Except for Language, each state is wrapped
 * in a single member.
 */
#include "word/ui/dialogs/detail/paragraph_dialogs.h"

#include <cmath>
#include <limits>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/typing_format.h"
#include "word/geom/length.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/objects/object_search.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

// Reduces separate borders to one box: a setting number, one style, colour and width, and a flag
// for each side. Sides that are absent or not visible do not count, and with none visible the
// defaults of BorderBoxSetting are returned.
BorderBoxSetting border_box_setting(const tavix::word::Borders& b) {
  auto counts = [](const std::optional<tavix::word::Border>& side) { return side && side->visible(); };
  BorderBoxSetting out;
  const std::optional<tavix::word::Border>* order[] = {&b.top, &b.bottom, &b.left, &b.right, &b.between};
  const tavix::word::Border* rep = nullptr;
  // The first visible side in this order lends its style and colour to the whole box, even if the
  // other sides differ.
  for (const auto* side : order)
    if (counts(*side)) {
      rep = &**side;
      break;
    }
  if (rep == nullptr) return out;
  out.style = rep->style;
  out.color = rep->color ? rep->color->to_hex() : std::string();
  float width = rep->width;
  out.setting = 4;
  // Settings 1 to 3 need all four outer sides and no line between; only widths are compared. Top
  // and left 1 with bottom and right 3 give setting 2, the reverse gives 3, both with the thinner
  // width 1. Four equal widths give 1. Widths 1, 1, 1 and 2 match no case and stay 4.
  if (counts(b.top) && counts(b.left) && counts(b.bottom) && counts(b.right) && !counts(b.between)) {
    const float t = b.top->width, l = b.left->width, bo = b.bottom->width, r = b.right->width;
    if (t == l && bo == r && bo > t) {
      out.setting = 2;
      width = t;
    } else if (t == l && bo == r && bo < t) {
      out.setting = 3;
      width = bo;
    } else if (t == l && l == bo && bo == r) {
      out.setting = 1;
    }
  }
  // A width of 0 or less is shown as 0.5.
  out.width = width > 0 ? width : 0.5f;
  out.top = counts(b.top);
  out.bottom = counts(b.bottom);
  out.left = counts(b.left);
  out.right = counts(b.right);
  out.between = counts(b.between);
  return out;
}

namespace {

const tavix::word::Paragraph* caret_paragraph(const tavix::word::Session& s) {
  return s.document().paragraph_at(s.selection().focus);
}

// Resolves through the document's styles, so the dialogs do not depend on the paragraph's own
// properties alone.
tavix::word::ResolvedPara caret_resolved(const tavix::word::Session& s, const tavix::word::Paragraph& p) {
  return s.document().styles->resolved_para_props_wrapper(*p.props);
}

}  // namespace

std::optional<TabsDialogState> tabs_dialog_state(const tavix::word::Session& s) {
  const tavix::word::Paragraph* p = caret_paragraph(s);
  if (p == nullptr) return std::nullopt;
  TabsDialogState out;
  for (const auto& t : caret_resolved(s, *p).tabs) {
    // Entries that clear a tab and positions that are not finite are skipped before the limit of
    // 64 is tested, so they use up none of it.
    if (t.align == tavix::word::TabAlign::Clear || !std::isfinite(t.pos)) continue;
    if (out.tabs.size() == 64) break;
    out.tabs.push_back(t);
  }
  if (!out.tabs.empty()) out.selected = 0;
  // Taken after filtering, so the two lists start out equal.
  out.tabs_as_found = out.tabs;
  const float per_unit = tavix::word::points_per_unit(tavix::word::LengthUnit(s.units()));
  out.default_tab = out.default_tab_as_found = s.document().settings.default_tab / per_unit;
  return out;
}

std::optional<BordersDialogState> borders_dialog_state(const tavix::word::Session& s, std::uint8_t page_index) {
  const tavix::word::Paragraph* p = caret_paragraph(s);
  if (p == nullptr) return std::nullopt;
  const tavix::word::ResolvedPara para = caret_resolved(s, *p);
  BordersDialogState out;
  // Missing borders are read as an empty set, which border_box_setting answers with its defaults.
  out.paragraph = border_box_setting(para.borders.value_or(tavix::word::Borders{}));
  out.page = border_box_setting(s.caret_section_props().page_borders.value_or(tavix::word::Borders{}));
  out.shading_color = para.shading ? para.shading->to_hex() : std::string();
  // A page index above 2 opens page 2.
  out.page_index = std::min<std::uint8_t>(page_index, 2);
  // The copy is made before as_found is set, so the kept state has no earlier state of its own and
  // the chain ends after one step.
  BordersDialogState copy = out;
  out.as_found = std::make_shared<const BordersDialogState>(std::move(copy));
  return out;
}

namespace {

JsonValue tab_list(const std::vector<tavix::word::TabStop>& tabs) {
  JsonValue out = JsonValue::array();
  for (const auto& t : tabs) out.push_back(tab_stop_json(t));
  return out;
}

JsonValue box_json(const BorderBoxSetting& b) {
  return JsonValue{{"color", b.color},   {"width", b.width},   {"setting", b.setting},
                   {"style", std::string(enum_name(b.style))}, {"top", b.top},     {"bottom", b.bottom},
                   {"left", b.left},     {"right", b.right},   {"between", b.between}};
}

}  // namespace

JsonValue tabs_dialog_json(const TabsDialogState& st) {
  JsonValue out{{"tabs", tab_list(st.tabs)},
                {"tabsAsFound", tab_list(st.tabs_as_found)},
                {"toClear", JsonValue::array()},
                {"defaultTab", st.default_tab},
                {"defaultTabAsFound", st.default_tab_as_found},
                {"changed", st.changed}};
  // No selected tab is written as null, so the member is present either way.
  out["selected"] = st.selected ? JsonValue(*st.selected) : JsonValue();
  // Kept in one member: the dialog's confirmation sends no field of it as an argument.
  return JsonValue{{"tabsDialog", std::move(out)}};
}

JsonValue borders_dialog_json(const BordersDialogState& st) {
  auto plain = [](const BordersDialogState& b) {
    return JsonValue{{"paragraph", box_json(b.paragraph)}, {"page", box_json(b.page)},
                     {"shading", b.shading_color},         {"pageIndex", b.page_index},
                     {"selection", {b.first_selection, b.second_selection}}};
  };
  JsonValue out = plain(st);
  if (st.as_found) out["asFound"] = plain(*st.as_found);
  return JsonValue{{"bordersDialog", std::move(out)}};
}

// A bare caret starts at the beginning, block 0 and offset 0; a selection starts at whichever of
// its ends comes first in the document.
ManualHyphenationDialog manual_hyphenation_start(Editor& editor) {
  const tavix::word::Selection& sel = editor.session->selection();
  JsonValue start{{"block", 0}, {"off", 0}};
  if (!(sel.anchor == sel.focus)) start = tavix::word::pos_to_json(sel.ordered().first);
  return manual_hyphenation_step(editor, start);
}

namespace {

// JSON may hold a non-negative integer as signed or unsigned, so both are accepted. Negative
// numbers, fractions and other kinds give nothing.
std::optional<std::uint64_t> unsigned_member(const JsonValue& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return std::uint64_t(v.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

ManualHyphenationDialog manual_hyphenation_step(Editor& editor, const JsonValue& start) {
  auto ran = editor.session->execute("layout.manualHyphenation", JsonValue{{"from", start}});
  // A failed command is treated as an answer that says done, which ends the run.
  return manual_hyphenation_answer(editor, ran ? *ran : JsonValue{{"done", true}});
}

ManualHyphenationDialog manual_hyphenation_answer(Editor& editor, const JsonValue& answer) {
  Session& session = *editor.session;
  ManualHyphenationDialog out;
  const JsonValue& points = detail::member(answer, "points");
  if (points.is_array())
    for (const JsonValue& p : points)
      if (auto n = unsigned_member(p)) out.points.push_back(std::uint32_t(std::min<std::uint64_t>(*n, UINT32_MAX)));
  const JsonValue& word = detail::member(answer, "word");
  const bool has_pos = answer.contains("pos");
  if (has_pos && word.is_string()) {
    const JsonValue& pos = answer.at("pos");
    const std::uint64_t off = unsigned_member(detail::member(pos, "off")).value_or(0);
    const std::uint64_t len = word.get<std::string>().size();
    // The end is the offset plus the word's length in bytes: offset 5 and "hyphen" give 11. A sum
    // that would overflow stops at the largest value.
    const std::uint64_t end = off > std::numeric_limits<std::uint64_t>::max() - len
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : off + len;
    (void)session.execute("select.range", JsonValue{{"anchor", pos}, {"focus", position_with_offset(pos, end)}});
  }
  if (word.is_string()) out.word = word.get<std::string>();
  if (has_pos) out.pos = answer.at("pos");
  // Without a suggestion in the answer, the last hyphenation point is used; without points too,
  // the default stays.
  if (auto suggest = unsigned_member(detail::member(answer, "suggest")))
    out.suggestion = std::uint32_t(std::min<std::uint64_t>(*suggest, UINT32_MAX));
  else if (!out.points.empty())
    out.suggestion = out.points.back();
  const JsonValue& done = detail::member(answer, "done");
  // An answer without a word also ends the run, whatever its "done" member says.
  out.done = (done.is_boolean() && done.get<bool>()) || !answer.contains("word");
  return out;
}

JsonValue manual_hyphenation_json(const ManualHyphenationDialog& st) {
  JsonValue points = JsonValue::array();
  for (const std::uint32_t p : st.points) points.push_back(p);
  JsonValue out{{"word", st.word}, {"points", std::move(points)}, {"suggestion", st.suggestion}, {"done", st.done}};
  out["pos"] = st.pos;
  // Kept in one member: confirming the dialog sends none of it as an argument.
  return JsonValue{{"manualHyphenationDialog", std::move(out)}};
}

LanguageDialog language_dialog_state(const tavix::word::Session& s) {
  // Text without a language opens as "en-US".
  const tavix::word::ResolvedChar props = tavix::word::resolved_typing_format(s);
  return LanguageDialog{props.lang.value_or("en-US"), props.no_proof, s.detect_language()};
}

JsonValue language_dialog_json(const LanguageDialog& st) {
  return JsonValue{{"lang", st.lang}, {"noProof", st.no_proof}, {"detect", st.detect}};
}

}  // namespace tavix::word::ui
