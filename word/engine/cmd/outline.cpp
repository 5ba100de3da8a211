// The outline family: heading levels, moving headings with their content,
// expanding and collapsing, show levels, the display flags and the outline
// report. The commands that only change what is shown need outline view.
#include <algorithm>

#include "common/text/ascii.h"
#include "word/engine/detail/outline_view.h"
#include "word/engine/params.h"
#include "word/layout/outline.h"

namespace tavix::word {

namespace {

using namespace outline_view;
using Result = CommandResult;

// An empty result means the command is available; otherwise the text is the reason it isn't. It
// points at a literal, so it stays valid after the return.
std::optional<std::string_view> outline_view_only(const Session& s) {
  if (s.state().view.mode == ViewMode::Outline) return std::nullopt;
  return std::string_view("only in Outline view");
}

// A JSON integer that is not negative; fractions and signs are refused.
std::optional<std::uint64_t> json_whole_index(const JsonValue& v) {
  // Parsed JSON holds whole numbers without a sign as unsigned, while values built in code from a
  // signed integer arrive in the next branch. A float such as 3.0 matches neither and is refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

// The first argument of set_outline_level says whether a heading level is meant and the second
// gives it; body text is passed as false with 0.
Result promote_to_heading1(Session& s, const JsonValue&) { return s.set_outline_level(true, 1); }
Result demote_to_body(Session& s, const JsonValue&) { return s.set_outline_level(false, 0); }

Result outline_level_command(Session& s, const JsonValue& args) {
  constexpr std::string_view sig = R"~({"level": 1-9 | "body"})~";
  const JsonValue& v = arg(args, "level");
  if (v.is_null()) return std::unexpected(SessionError::bad_params("`level` is required: " + std::string(sig)));
  if (v.is_string() && ascii::iequal(v.get_ref<const std::string&>(), "body")) return s.set_outline_level(false, 0);
  // The range is tested on the full 64-bit number before it is narrowed. Cast first, 257 would
  // turn into level 1 and be accepted.
  if (const auto n = json_whole_index(v); n && *n >= 1 && *n <= 9) return s.set_outline_level(true, std::uint8_t(*n));
  return std::unexpected(SessionError::bad_params("`level` must be 1–9 or \"body\": " + std::string(sig)));
}

// Runs a paragraph command under an outline name. The id is a template argument, so each use is a
// plain function that fits a record; that needs named arrays like those below, as a string literal
// can't be a template argument. The ids must match those in register_paragraph_commands.
template <const char* Inner>
Result nested_para_command(Session& s, const JsonValue&) {
  // Set before the call so that the flag is already on when the nested command runs.
  s.state().merge_next = true;
  return s.execute(Inner, JsonValue::object());
}
constexpr char kPromote[] = "para.promote";
constexpr char kDemote[] = "para.demote";
constexpr char kMoveUp[] = "para.moveUp";
constexpr char kMoveDown[] = "para.moveDown";

// The headings an expand, collapse or toggle acts on.
std::vector<std::uint64_t> outline_targets(const Session& s, const JsonValue& args,
                                           const std::vector<std::uint8_t>& levels) {
  // A given block is taken alone: when it isn't a heading or lies past the end, the result is
  // empty and the selection is not used instead. Levels 1 to 9 mark headings, and anything above 9
  // is not one.
  if (const auto b = json_whole_index(arg(args, "block"))) {
    if (*b < levels.size() && levels[*b] <= 9) return {*b};
    return {};
  }
  const auto range = s.selected_body_range();
  if (!range || levels.empty()) return {};
  // Both ends are held inside the level list, which was just found not to be empty, so the
  // subtraction can't wrap.
  const std::uint64_t first = std::min<std::uint64_t>(range->first, levels.size() - 1);
  const std::uint64_t last = std::min<std::uint64_t>(range->second, levels.size() - 1);
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = first; i <= last; ++i) {
    if (levels[i] <= 9) out.push_back(i);
  }
  if (!out.empty()) return out;
  // The selection holds no heading, so the nearest one above it is taken. The test runs before the
  // decrement, so a first of 2 visits 2, 1 and 0 and stops without the unsigned index wrapping.
  for (std::uint64_t i = first + 1; i-- > 0;) {
    if (levels[i] <= 9) return {i};
  }
  return {};
}

// Expand and Collapse move one step per call, while Toggle opens or closes a heading's whole
// subtree.
enum class Fold { Expand, Collapse, Toggle };

// Works on a copy of the set of collapsed headings, identified by block index, and stores it once
// at the end. One template serves three commands, with F fixed for each.
template <Fold F>
Result outline_fold(Session& s, const JsonValue& args) {
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(s.state().document);
  std::set<std::uint64_t> set = s.outline_collapsed_set();
  const std::vector<std::uint64_t> targets = outline_targets(s, args, levels);
  if (F == Fold::Toggle) {
    // The first target decides for all of them, so a mixed selection ends up in one state instead
    // of each heading flipping on its own.
    const bool expand = !targets.empty() && set.contains(targets.front());
    for (const std::uint64_t t : targets) {
      if (expand) {
        // Also clears collapsed headings further down, so the subtree opens completely and not
        // just by one level.
        for (std::uint64_t j = t; j < subtree_end(levels, t); ++j) set.erase(j);
      } else if (layout::outline_has_children(levels, t)) {
        // A heading with nothing under it is never entered, since there would be nothing to hide.
        set.insert(t);
      }
    }
  }
  // Toggle has finished by now and gets an empty list, so this loop runs only for Expand and
  // Collapse.
  for (const std::uint64_t t : F == Fold::Toggle ? std::vector<std::uint64_t>{} : targets) {
    if (F == Fold::Expand) {
      // If the heading itself was collapsed, opening it is the whole step; collapsed headings
      // below it stay closed until the next call.
      if (set.erase(t)) continue;
      // Worked out again for each target, because an earlier one may have changed the set. The 0
      // means no level limit, so only collapsing counts as hiding here.
      const std::vector<std::uint8_t> hidden = hidden_flags(levels, set, 0);
      std::vector<std::uint64_t> candidates;
      std::uint8_t best = 255;
      for (std::uint64_t j = t + 1; j < subtree_end(levels, t); ++j) {
        // Only headings that are collapsed and can be seen qualify; one inside another collapsed
        // heading has to wait for its parent.
        if (!set.contains(j) || hidden[j]) continue;
        candidates.push_back(j);
        best = std::min(best, levels[j]);
      }
      for (const std::uint64_t j : candidates) {
        // Opens just the shallowest candidates: with collapsed headings of levels 2 and 3 in view,
        // this call opens the level 2 ones and the next call goes on from there.
        if (levels[j] == best) set.erase(j);
      }
    } else {
      // A heading that is already collapsed, or has nothing beneath it, can't be folded any
      // further.
      if (!layout::outline_has_children(levels, t) || set.contains(t)) continue;
      const std::vector<std::uint8_t> hidden = hidden_flags(levels, set, 0);
      std::vector<std::uint64_t> candidates;
      std::uint8_t best = 0;
      for (std::uint64_t j = t + 1; j < subtree_end(levels, t); ++j) {
        // Candidates are headings still open, visible and with content of their own; body text
        // never is.
        if (levels[j] > 9 || !layout::outline_has_children(levels, j) || set.contains(j) || hidden[j]) continue;
        candidates.push_back(j);
        // Collapsing starts from the deepest level. Under a level 1 heading with open levels 2 and
        // 3, the first call folds the 3s, the second the 2s, and the third finds no candidate and
        // folds the heading itself.
        best = std::max(best, levels[j]);
      }
      if (candidates.empty()) set.insert(t);
      for (const std::uint64_t j : candidates) {
        if (levels[j] == best) set.insert(j);
      }
    }
  }
  store_set(s, set);
  return s.selection_value();
}

Result select_subtree(Session& s, const JsonValue& args) {
  std::uint64_t start = 0;
  // An explicit block wins over the selection and need not be a heading.
  if (const auto b = json_whole_index(arg(args, "block"))) {
    start = *b;
  } else if (const auto range = s.selected_body_range()) {
    start = range->first;
  } else {
    return std::unexpected(SessionError::failed("put the caret in the body text"));
  }
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(s.state().document);
  // Has to come before the level list is indexed. It also catches an empty document, where even
  // start 0 is past the end.
  if (start >= levels.size()) return std::unexpected(SessionError::bad_params("`block` is past the end of the document"));
  // Guarantees at least the starting block, so last below never falls before start.
  const std::uint64_t end = std::max(subtree_end(levels, start), start + 1);
  // The block may be something other than a paragraph, so the position is clamped to one the
  // document accepts.
  const Pos anchor = s.state().document.clamp_position(Pos::body_start_of_block(static_cast<std::uint32_t>(start), 0));
  const std::uint64_t last = end - 1;
  Pos focus;
  if (const Paragraph* p = s.state().document.body[last]->para()) {
    focus = Pos::body_start_of_block(static_cast<std::uint32_t>(last), p->text.size());
  } else {
    // A last block without text of its own has no end offset to use, so the focus goes to the
    // start of the following block, clamped when there is none.
    focus = s.state().document.clamp_position(Pos::body_start_of_block(static_cast<std::uint32_t>(last + 1), 0));
  }
  s.state().selection = Selection{anchor, focus};
  return s.selection_value();
}

// Gives each shortcut record its own function without arguments; N of 0 lifts the limit and serves
// Show All.
template <std::uint8_t N>
Result show_level_n(Session& s, const JsonValue&) {
  return s.show_outline_level(N);
}

Result show_level_command(Session& s, const JsonValue& args) {
  const JsonValue& v = arg(args, "level");
  if (v.is_null()) return std::unexpected(SessionError::bad_params("`level` is required: 1–9 or \"all\""));
  if (v.is_string() && ascii::iequal(v.get_ref<const std::string&>(), "all")) return s.show_outline_level(0);
  // Zero is refused here although it means "all" inside, so callers have to write the word.
  if (const auto n = json_whole_index(v); n && *n >= 1 && *n <= 9) return s.show_outline_level(std::uint8_t(*n));
  return std::unexpected(SessionError::bad_params("`level` must be 1–9 or \"all\""));
}

Result first_line_only_command(Session& s, const JsonValue& args) {
  // A reference into the view state, so the assignment below is the stored change. Without `value`
  // the flag flips.
  bool& f = s.state().view.outline.first_line_only;
  f = arg_bool(args, "value").value_or(!f);
  s.invalidate_layout();
  return JsonValue{{"value", f}};
}

Result show_formatting_command(Session& s, const JsonValue& args) {
  // Stored the other way round from the command: the state says hide, while the argument and the
  // result say show. Hence the negations on the way in and out.
  bool& hide = s.state().view.outline.hide_formatting;
  if (const auto v = arg_bool(args, "value")) {
    hide = !*v;
  } else {
    hide = !hide;
  }
  s.invalidate_layout();
  return JsonValue{{"value", !hide}};
}

// Goes to print layout whichever view was active before outline view.
Result outline_close(Session& s, const JsonValue&) { return s.execute("view.printLayout", JsonValue::object()); }

Result outline_state(Session& s, const JsonValue&) {
  const std::vector<std::uint8_t> levels = layout::outline_block_levels(s.state().document);
  const std::set<std::uint64_t> set = stored_set(s.state().view.outline);
  // Unlike the folding commands, this applies the current level limit too, so `show` lists the
  // blocks that pass both the limit and the collapsed headings.
  const std::vector<std::uint8_t> hidden = hidden_flags(levels, set, s.state().view.outline.show_level);
  JsonValue lv = JsonValue::array(), show = JsonValue::array(), collapsed = JsonValue::array();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // One entry per block, so positions in `levels` are the block indexes that `show` and
    // `collapsed` refer to.
    lv.push_back(levels[i]);
    if (!hidden[i]) show.push_back(i);
  }
  // A std::set is walked in ascending order, so the indexes come out sorted.
  for (const std::uint64_t i : set) collapsed.push_back(i);
  return JsonValue{{"levels", std::move(lv)},
                   {"show", std::move(show)},
                   {"collapsed", std::move(collapsed)},
                   {"showLevel", s.state().view.outline.show_level},
                   {"firstLineOnly", s.state().view.outline.first_line_only},
                   {"showFormatting", !s.state().view.outline.hide_formatting}};
}

}  // namespace

// The sixth field is the availability test: null leaves a command open in every view, while the
// display commands pass outline_view_only. The last field is true for the records that edit
// paragraphs and false for those that change the view or the selection or just report.
void register_outline_commands(std::vector<CommandSpec>& out) {
  const std::string_view tools = "Outlining › Outline Tools";
  const std::string_view block_args = R"~({"block"?: body paragraph index (default: the selection)})~";
  const Availability only = outline_view_only;
  out.push_back({"outline.promoteToHeading1", "Promote to Heading 1", tools, "", "{}", nullptr, promote_to_heading1, true});
  out.push_back({"outline.promote", "Promote", tools, "", "{}", nullptr, nested_para_command<kPromote>, true});
  out.push_back({"outline.demote", "Demote", tools, "", "{}", nullptr, nested_para_command<kDemote>, true});
  out.push_back({"outline.demoteToBody", "Demote to Body Text", tools, "", "{}", nullptr, demote_to_body, true});
  out.push_back({"outline.level", "Outline Level", tools, "", R"~({"level": 1-9 | "body"})~", nullptr, outline_level_command, true});
  out.push_back({"outline.moveUp", "Move Up", tools, "", "{}", nullptr, nested_para_command<kMoveUp>, true});
  out.push_back({"outline.moveDown", "Move Down", tools, "", "{}", nullptr, nested_para_command<kMoveDown>, true});
  out.push_back({"outline.expand", "Expand", tools, "Alt+Shift+=", block_args, only, outline_fold<Fold::Expand>, false});
  out.push_back({"outline.collapse", "Collapse", tools, "Alt+Shift+-", block_args, only, outline_fold<Fold::Collapse>, false});
  out.push_back({"outline.toggle", "Expand or Collapse Heading", tools, "", block_args, only, outline_fold<Fold::Toggle>,
                 false});
  out.push_back({"outline.selectSubtree", "Select Heading and Content", tools, "", block_args, only, select_subtree, false});
  out.push_back({"outline.showLevel", "Show Level", tools, "", R"~({"level": 1-9 | "all"})~", only, show_level_command, false});
  out.push_back({"outline.showLevel1", "Show Level 1", tools, "Alt+Shift+1", "{}", only, show_level_n<1>, false});
  out.push_back({"outline.showLevel2", "Show Level 2", tools, "Alt+Shift+2", "{}", only, show_level_n<2>, false});
  out.push_back({"outline.showLevel3", "Show Level 3", tools, "Alt+Shift+3", "{}", only, show_level_n<3>, false});
  out.push_back({"outline.showLevel4", "Show Level 4", tools, "Alt+Shift+4", "{}", only, show_level_n<4>, false});
  out.push_back({"outline.showLevel5", "Show Level 5", tools, "Alt+Shift+5", "{}", only, show_level_n<5>, false});
  out.push_back({"outline.showLevel6", "Show Level 6", tools, "Alt+Shift+6", "{}", only, show_level_n<6>, false});
  out.push_back({"outline.showLevel7", "Show Level 7", tools, "Alt+Shift+7", "{}", only, show_level_n<7>, false});
  out.push_back({"outline.showLevel8", "Show Level 8", tools, "Alt+Shift+8", "{}", only, show_level_n<8>, false});
  out.push_back({"outline.showLevel9", "Show Level 9", tools, "Alt+Shift+9", "{}", only, show_level_n<9>, false});
  // Shares the template of the numbered levels, with 0 for no limit.
  out.push_back({"outline.showAll", "Show All Levels", tools, "Alt+Shift+A", "{}", only, show_level_n<0>, false});
  out.push_back({"outline.firstLineOnly", "Show First Line Only", tools, "Alt+Shift+L", R"~({"value"?: bool})~", only,
                 first_line_only_command, false});
  out.push_back({"outline.showFormatting", "Show Text Formatting", tools, "", R"~({"value"?: bool})~", only,
                 show_formatting_command, false});
  out.push_back({"outline.close", "Close Outline View", "Outlining › Close", "", "{}", only, outline_close, false});
  // Has no availability test, so the report can be read from any view.
  out.push_back({"outline.state", "Outline State", "Outlining", "", "{}", nullptr, outline_state, false});
}

}  // namespace tavix::word
