// The equations family: inserting equations and editing them in place.
//
// Every command that changes an equation materialises it first (an
// equation read only as linear text gets its node list parsed) and commits
// it afterwards: the linear text is written again from the nodes (or, in
// the linear form, is the text of its top-level runs) and the paragraph
// gets a fresh revision so that layout sees the change.
#include <algorithm>

#include "common/text/ascii.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"
#include "word/engine/detail/equations.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Result = CommandResult;
using Equation = InlineObject::Equation;

// An equation takes up three bytes of its paragraph's offsets: one at offset 10 ends at 13.
// Stepping over, selecting and deleting an equation all rely on this width.
constexpr std::uint64_t kEqMarkerBytes = 3;
// Limits what one equation.type call adds in normal text and in built-up input. The rest of a
// longer text is dropped without an error.
constexpr std::size_t kEqMaxTypedChars = 10000;

// Null for a null paragraph, for an offset without an object and for an object of another kind, so
// callers can pass the result of paragraph_at straight in. The pointer refers into the paragraph
// and is not owned.
const Equation* eq_in(const Paragraph* p, std::uint64_t off) {
  const InlineObject* obj = p ? p->object_at(static_cast<std::size_t>(off)) : nullptr;
  return obj ? obj->as<Equation>() : nullptr;
}

// The node list as a reader sees it: parsed from the linear text when the
// equation holds none.
MList eq_nodes(const Equation& eq) {
  // Works on a copy, so commands that only read can use it without changing the document. An
  // equation in linear form is not parsed, because its nodes are themselves the text.
  if (eq.math.empty() && !eq.linear.empty() && !eq.linear_form) return math_parse_linear(eq.linear);
  return eq.math;
}

// The storing twin of eq_nodes. The two conditions must stay the same: eq_structure and eq_move
// work out a position or a node list from the copy and then apply it to the stored nodes.
void eq_materialise(Equation& eq) {
  if (eq.math.empty() && !eq.linear.empty() && !eq.linear_form) eq.math = math_parse_linear(eq.linear);
}

// Has to follow a change to the nodes, with `p` the paragraph that holds `eq`. Without it the
// linear text and the saved markup would still describe the equation as it was before.
void eq_commit(Paragraph& p, Equation& eq) {
  if (eq.linear_form) {
    eq.linear.clear();
    for (const MNode& n : eq.math)
      if (const MRun* r = n.run()) eq.linear += r->text;
  } else {
    eq.linear = math_to_linear(eq.math);
  }
  // The file's markup shows the equation as it was read; a save must write
  // the edit instead.
  eq.omml.clear();
  p.renew_rev();
}

// Marks the top-level runs again after an insertion into a linear-form equation, which covers runs
// the insertion may have added. The numbering helpers further down pass over literal runs.
void eq_mark_literal(MList& nodes) {
  for (MNode& n : nodes)
    if (MRun* r = n.run()) r->lit = true;
}

SessionError eq_not_there() { return SessionError::failed("no equation there"); }
SessionError eq_not_editing() { return SessionError::not_available("not editing an equation"); }
SessionError eq_none_at_caret() { return SessionError::not_available("no equation at the caret"); }

// Both pointers are borrowed from the document. The paragraph travels with the equation because
// eq_commit needs it to renew the revision.
struct EqWritable {
  Paragraph* para = nullptr;
  Equation* eq = nullptr;
};

// The common way in for edits: finds the paragraph, then the equation, and fills in its nodes
// before handing them out, so that a caret can be resolved against them. The caller makes its
// change and then calls eq_commit. A lost paragraph reports the document's own error, and a
// position without an equation reports eq_not_there.
std::expected<EqWritable, SessionError> eq_for_writing(Session& s, const Pos& at) {
  auto para = s.state().document.paragraph_at_or_err(at);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
  Equation* eq = obj ? obj->as<Equation>() : nullptr;
  if (!eq) return std::unexpected(eq_not_there());
  eq_materialise(*eq);
  return EqWritable{*para, eq};
}

struct EqEditing {
  Pos at;
  MathPos pos;
};

// Hands out copies of the position and the caret, so a command can go on using them after it has
// changed or cleared the session's editing state. The stored caret means something only while
// equation_edit is set, which is checked first.
std::expected<EqEditing, SessionError> current_equation_editing(const Session& s) {
  if (!s.state().equation_edit) return std::unexpected(eq_not_editing());
  return EqEditing{*s.state().equation_edit, s.state().equation_caret};
}

// An empty path addresses the top-level list, so this is the caret place after its last node.
MathPos eq_end(const MList& nodes) { return MathPos{{}, static_cast<std::uint32_t>(math_caret_len(nodes))}; }

// Ends editing and puts the text caret beside the equation: for one at offset 10, at 10 when
// `before` is set and at 13 otherwise. The position is copied out before the reset clears it. When
// nothing is being edited, the selection is returned as it stands.
JsonValue leave_equation(Session& s, bool before) {
  if (s.state().equation_edit) {
    Pos to = *s.state().equation_edit;
    if (!before) to.off += kEqMarkerBytes;
    s.state().equation_edit.reset();
    s.state().selection = Selection::collapsed_at(to);
  }
  return s.selection_value();
}

// Autocorrection of a control word, then the build-up of the typed input,
// at the caret; the new caret when either changed anything.
std::optional<MathPos> eq_build_up(const Session& s, MList& nodes, const MathPos& caret) {
  // Stays empty while neither step changes anything, which is how callers tell whether the trigger
  // had an effect. The build-up starts from the caret the autocorrection left, and its own result
  // replaces that one.
  std::optional<MathPos> moved;
  MathPos at = math_resolve_pos(nodes, caret);
  if (auto c = math_autocorrect_symbol(nodes, at)) {
    at = *c;
    moved = *c;
  }
  if (auto c = math_build_up(nodes, at, s.state().equation_latex_input)) moved = *c;
  return moved;
}

bool is_build_up_trigger(char32_t c) {
  // The space, the tab, the colon and the plain comparison signs. Letters, digits and operators
  // such as + do not trigger, so they gather until one of these or a relation or arrow from the
  // table arrives.
  if (c == ' ' || c == '\t' || c == ':' || c == '<' || c == '=' || c == '>' || c == 0x2A7D || c == 0x2A7E) return true;
  // Both ends of a range are included, so 0x2192 matches the first one, while 0x219B lies in a gap
  // and does not trigger. The ranges are scanned one by one, so their order does not affect the
  // result.
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD},
      {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB},
      {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x221D, 0x221D}, {0x2223, 0x2226}, {0x2234, 0x2237},
      {0x223A, 0x223C}, {0x2241, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A},
      {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B},
      {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5},
      {0x22B8, 0x22B8}, {0x22C8, 0x22C8}, {0x22D0, 0x22D1}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED},
      {0x27F5, 0x27FA}, {0x27FC, 0x27FC}};
  for (const auto& [lo, hi] : kRanges)
    if (c >= lo && c <= hi) return true;
  return false;
}

// The paragraph at `pos` holds only white space (or cannot be found).
bool paragraph_blank(const Session& s, const Pos& pos) {
  const Paragraph* p = s.state().document.paragraph_at(pos);
  return !p || trim_unicode_space(p->text).empty();
}

// --- the commands -------------------------------------------------------

std::optional<std::string_view> equation_available(const Session& s) {
  // Asks the same function the commands use to find their equation, so a command offered as
  // available looks at the same place when it runs.
  if (equation_at_caret(s)) return std::nullopt;
  return "no equation at the caret";
}

std::optional<std::string_view> editing_available(const Session& s) {
  if (s.state().equation_edit) return std::nullopt;
  return "not editing an equation";
}

Result eq_insert(Session& s, const JsonValue& args) {
  // Read before the insertion, which deletes the selection, so that selected text can become the
  // equation's content.
  const std::string selected = s.state().selection.collapsed() ? std::string() : s.selection_text();
  std::optional<MList> nodes = equation_source_from_args(args);
  if (!nodes) {
    // An empty result has two causes. An id or builtin that was given but not recognised is an
    // error; with no source given at all, the selected text is parsed, and a collapsed selection
    // yields an empty equation.
    if (arg(args, "id").is_string() || arg(args, "builtin").is_string()) {
      return std::unexpected(SessionError::bad_params("unknown equation"));
    }
    nodes = math_parse_linear(trim_unicode_space(selected));
  }
  return insert_equation_object(s, std::move(*nodes), args);
}

// Enters an equation without changing it, since the caret is resolved against a copy of the nodes.
// A missing or malformed `pos` puts the caret at the end.
Result eq_edit(Session& s, const JsonValue& args) {
  const std::optional<Pos> at = equation_at_caret(s);
  if (!at) return std::unexpected(eq_none_at_caret());
  const Equation* eq = eq_in(s.state().document.paragraph_at(*at), at->off);
  if (!eq) return std::unexpected(eq_not_there());
  const MList nodes = eq_nodes(*eq);
  const std::optional<MathPos> asked = mathpos_from_json(arg(args, "pos"));
  s.state().selection = Selection::collapsed_at(*at);
  s.state().equation_edit = *at;
  s.state().equation_caret = math_resolve_pos(nodes, asked.value_or(eq_end(nodes)));
  return equation_state_value(s);
}

Result eq_exit(Session& s, const JsonValue& args) {
  return leave_equation(s, arg(args, "before").is_boolean() && arg(args, "before").get<bool>());
}

// Has three modes. The linear form takes the text as literal characters, normal text is inserted
// in one piece, and otherwise the text is fed in stretches with a build-up tried at each trigger.
// The new caret is stored after the commit in all three.
Result eq_type(Session& s, const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  auto w = eq_for_writing(s, state->at);
  if (!w) return std::unexpected(w.error());
  MList& nodes = w->eq->math;
  MathPos caret = math_resolve_pos(nodes, state->pos);
  if (w->eq->linear_form) {
    caret = math_insert_text(nodes, caret, *text, false);
    eq_mark_literal(nodes);
  } else if (s.state().equation_normal_text) {
    caret = math_insert_text(nodes, caret, utf8_prefix(*text, kEqMaxTypedChars), true);
  } else {
    // Plain characters are inserted in stretches; a trigger builds up what
    // stands before it first.
    const std::string_view typed = utf8_prefix(*text, kEqMaxTypedChars);
    // Start of the typed text that has not been inserted yet. Text with no trigger, such as "x+1",
    // goes in with the single flush after the loop.
    std::size_t pending = 0;
    auto flush = [&](std::size_t to) {
      if (to > pending) caret = math_insert_text(nodes, caret, typed.substr(pending, to - pending), false);
    };
    for (std::size_t i = 0; i < typed.size();) {
      const auto [c, len] = utf8_at(typed, i);
      // A reported length of 0 still moves on by one byte, so the loop ends on any input.
      const std::size_t step = std::max<std::size_t>(len, 1);
      if (!is_build_up_trigger(c)) {
        i += step;
        continue;
      }
      // What stands before the trigger must be in the nodes before the build-up can work on it.
      // `pending` then skips the trigger, which is inserted separately or dropped.
      flush(i);
      pending = i + step;
      if (auto built = eq_build_up(s, nodes, caret)) {
        caret = *built;
        // A space that caused a build-up is used up; other triggers are still inserted after it.
        // For "a/b =", the space first flushes "a/b". If that builds up, the space disappears, and
        // the = that follows is tried as a trigger and then inserted.
        if (c != ' ') caret = math_insert_text(nodes, caret, typed.substr(i, step), false);
      } else {
        caret = math_insert_text(nodes, caret, typed.substr(i, step), false);
      }
      i += step;
    }
    flush(typed.size());
  }
  eq_commit(*w->para, *w->eq);
  s.state().equation_caret = caret;
  return equation_state_value(s);
}

// Moves the caret, but first builds up what was typed, as a trigger would. Left or right past an
// edge leaves the equation on that side.
Result eq_move(Session& s, const JsonValue& args) {
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  std::string dir = "right";
  if (arg(args, "dir").is_string()) dir = arg(args, "dir").get<std::string>();
  static constexpr std::string_view kDirs[] = {"left", "right", "up", "down", "home", "end", "next", "prev"};
  if (std::find(std::begin(kDirs), std::end(kDirs), dir) == std::end(kDirs)) {
    return std::unexpected(SessionError::bad_params("unknown direction " + dir));
  }
  const Pos at = state->at;
  MathPos caret = state->pos;
  // Literal and normal text are left as typed, so both modes skip the build-up.
  if (const Equation* eq = eq_in(s.state().document.paragraph_at(at), at.off); eq && !eq->linear_form && !s.state().equation_normal_text) {
    MList built = eq_nodes(*eq);
    const std::optional<MathPos> moved = eq_build_up(s, built, caret);
    // The build-up ran on a copy, and the comparison shows whether it did anything. A plain move
    // therefore records no undo step and does not mark the document as modified.
    if (built != eq_nodes(*eq)) {
      // Has to come before the equation is opened for writing, so that the undo step holds the
      // state before the build-up. The change counter and the modified flag are updated by hand
      // below for the same edit.
      s.push_undo("Build Up");
      auto w = eq_for_writing(s, at);
      if (!w) return std::unexpected(w.error());
      w->eq->math = std::move(built);
      eq_commit(*w->para, *w->eq);
      ++s.state().change_counter;
      s.state().modified = true;
      if (moved) caret = *moved;
      s.state().equation_caret = caret;
    }
  }
  // Looked up again because the build-up may have replaced the nodes, and the caret must be
  // resolved against the current ones.
  const Equation* eq = eq_in(s.state().document.paragraph_at(at), at.off);
  if (!eq) return std::unexpected(eq_not_there());
  const MList nodes = eq_nodes(*eq);
  caret = math_resolve_pos(nodes, caret);
  if (dir == "left" || dir == "right") {
    auto next = dir == "left" ? math_move_left(nodes, caret) : math_move_right(nodes, caret);
    // No further place in that direction means the edge was reached: left puts the text caret
    // before the equation, right puts it after.
    if (!next) return leave_equation(s, dir == "left");
    caret = *next;
  } else if (dir == "up" || dir == "down") {
    // With nowhere to go up or down, the caret stays and the equation remains open.
    if (auto next = math_move_vertical(nodes, caret, dir == "up")) caret = *next;
  } else if (dir == "home" || dir == "end") {
    caret = math_move_home_end(nodes, caret, dir == "end");
  } else if (auto next = math_next_placeholder(nodes, caret, dir == "next")) {
    caret = *next;
  }
  s.state().equation_caret = caret;
  return equation_state_value(s);
}

Result eq_delete(Session& s, bool back) {
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  const Equation* eq = eq_in(s.state().document.paragraph_at(state->at), state->at.off);
  if (!eq) return std::unexpected(eq_not_there());
  // Nothing is left to delete inside, so either key removes the equation itself. Editing ends
  // first, then the marker's three bytes are selected and deleted as ordinary text.
  if (eq_nodes(*eq).empty()) {
    s.state().equation_edit.reset();
    Pos end = state->at;
    end.off += kEqMarkerBytes;
    s.state().selection = Selection{state->at, end};
    auto at = s.delete_selection();
    if (!at) return std::unexpected(at.error());
    s.state().selection = Selection::collapsed_at(*at);
    return s.selection_value();
  }
  auto w = eq_for_writing(s, state->at);
  if (!w) return std::unexpected(w.error());
  const MathPos caret = math_resolve_pos(w->eq->math, state->pos);
  s.state().equation_caret = back ? math_delete_back(w->eq->math, caret) : math_delete_forward(w->eq->math, caret);
  eq_commit(*w->para, *w->eq);
  return equation_state_value(s);
}

Result eq_backspace(Session& s, const JsonValue&) { return eq_delete(s, true); }
Result eq_delete_forward(Session& s, const JsonValue&) { return eq_delete(s, false); }

// Enter first tries to finish the equation by building up typed input and wrapping a numbered one.
// If either changed something, the key is used up and editing goes on; otherwise it leaves the
// equation and starts a new paragraph.
Result eq_enter(Session& s, const JsonValue&) {
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  auto w = eq_for_writing(s, state->at);
  if (!w) return std::unexpected(w.error());
  bool changed = false;
  MathPos caret = math_resolve_pos(w->eq->math, state->pos);
  if (!w->eq->linear_form) {
    if (auto built = eq_build_up(s, w->eq->math, caret)) {
      caret = *built;
      changed = true;
    }
    if (math_wrap_numbered(w->eq->math)) {
      // The wrap replaces the top-level nodes, so the old path no longer fits. The caret goes to
      // offset 1 of the top-level list.
      caret = MathPos{{}, 1};
      changed = true;
    }
  }
  eq_commit(*w->para, *w->eq);
  if (changed) {
    s.state().equation_caret = caret;
    return equation_state_value(s);
  }
  s.state().equation_edit.reset();
  Pos after = state->at;
  // The paragraph is split behind the marker, so the equation stays in the first half and the
  // caret goes to the position the split returns.
  after.off += kEqMarkerBytes;
  auto split = s.break_paragraph(after, false);
  if (!split) return std::unexpected(split.error());
  s.state().selection = Selection::collapsed_at(*split);
  return s.selection_value();
}

Result eq_insert_structure(Session& s, const JsonValue& args) {
  std::optional<MList> content = equation_source_from_args(args);
  if (!content) return std::unexpected(SessionError::bad_params("give an id, linear or latex"));
  // Outside an equation the content becomes a new one. The empty arguments leave its display and
  // edit settings to the defaults of insert_equation_object.
  if (!s.state().equation_edit) return insert_equation_object(s, std::move(*content), JsonValue::object());
  auto w = eq_for_writing(s, *s.state().equation_edit);
  if (!w) return std::unexpected(w.error());
  MathPos caret = math_resolve_pos(w->eq->math, s.state().equation_caret);
  // A linear-form equation holds text and no structures, so the content is written as linear text
  // and marked literal.
  if (w->eq->linear_form) {
    caret = math_insert_text(w->eq->math, caret, math_to_linear(*content), false);
    eq_mark_literal(w->eq->math);
  } else {
    caret = math_insert_nodes(w->eq->math, caret, std::move(*content));
  }
  eq_commit(*w->para, *w->eq);
  s.state().equation_caret = caret;
  return equation_state_value(s);
}

// Inside an equation the character goes in as it is, with no build-up even if it is a trigger.
// Outside, it is parsed and becomes a new equation.
Result eq_insert_symbol(Session& s, const JsonValue& args) {
  auto ch = required_text(args, "char");
  if (!ch) return std::unexpected(ch.error());
  if (ch->empty()) return std::unexpected(SessionError::bad_params("empty char"));
  if (!s.state().equation_edit) return insert_equation_object(s, math_parse_linear(*ch), JsonValue::object());
  auto w = eq_for_writing(s, *s.state().equation_edit);
  if (!w) return std::unexpected(w.error());
  const MathPos caret = math_resolve_pos(w->eq->math, s.state().equation_caret);
  s.state().equation_caret = math_insert_text(w->eq->math, caret, *ch, s.state().equation_normal_text);
  if (w->eq->linear_form) eq_mark_literal(w->eq->math);
  eq_commit(*w->para, *w->eq);
  return equation_state_value(s);
}

// Switches an equation between its built-up and its linear form.
void convert_math_form(Equation& eq, bool to_linear, bool latex) {
  // Does nothing when the equation already has the wanted form. The nodes must be filled in
  // beforehand, as eq_for_writing does, because an equation known only by its linear text would
  // otherwise convert to an empty one. `latex` picks the notation for both directions.
  if (!to_linear && eq.linear_form) {
    std::string text;
    for (const MNode& n : eq.math)
      if (const MRun* r = n.run()) text += r->text;
    eq.math = latex ? math_from_latex(text) : math_parse_linear(text);
    eq.linear_form = false;
  } else if (to_linear && !eq.linear_form) {
    MRun run = MRun::make(latex ? math_to_latex(eq.math) : math_to_linear(eq.math));
    run.lit = true;
    // The whole equation becomes one literal run, which is the shape eq_commit reads back as the
    // linear text.
    eq.math = MList{MNode(std::move(run))};
    eq.linear_form = true;
  }
}

Result eq_convert(Session& s, const JsonValue& args) {
  // Only "linear", in either case, selects the linear form. A missing or different value converts
  // to the built-up form.
  const bool to_linear = arg(args, "to").is_string() && ascii::iequal(arg(args, "to").get<std::string>(), "linear");
  if (arg_true(args, "all")) {
    std::uint64_t converted = 0;
    // The body comes first, then each part of the document, so equations outside the body are
    // converted as well.
    std::vector<StoryRef> stories{StoryRef::body()};
    for (const auto& entry : s.state().document.parts) stories.push_back(StoryRef::of_part(entry.first));
    for (const StoryRef story : stories) {
      for (const IndexPath& path : s.state().document.paragraph_paths(story)) {
        const Pos where{story, path, 0};
        const Paragraph* p = s.state().document.paragraph_at(where);
        if (!p) continue;
        // The offsets are gathered before the first write, so the walk over the paragraph's
        // objects is finished by the time they change. They stay valid through the loop because
        // converting replaces an equation's content and not its marker.
        std::vector<std::size_t> offsets;
        for (std::size_t off : p->object_offsets())
          if (eq_in(p, off)) offsets.push_back(off);
        for (std::size_t off : offsets) {
          auto w = eq_for_writing(s, Pos{story, path, off});
          if (!w) return std::unexpected(w.error());
          convert_math_form(*w->eq, to_linear, s.state().equation_latex_input);
          eq_commit(*w->para, *w->eq);
          // Counts the equations visited, including those that already had the wanted form.
          ++converted;
        }
      }
    }
    // A caret path into the old nodes may not exist in the new ones, so the caret returns to the
    // start. The conversion of a single equation below puts it at the end instead.
    if (s.state().equation_edit) s.state().equation_caret = MathPos{};
    s.revalidate();
    return JsonValue{{"converted", converted}};
  }
  const std::optional<Pos> at = equation_at_caret(s);
  if (!at) return std::unexpected(eq_none_at_caret());
  auto w = eq_for_writing(s, *at);
  if (!w) return std::unexpected(w.error());
  convert_math_form(*w->eq, to_linear, s.state().equation_latex_input);
  eq_commit(*w->para, *w->eq);
  if (s.state().equation_edit) s.state().equation_caret = eq_end(w->eq->math);
  return equation_state_value(s);
}

Result eq_input_format(Session& s, const JsonValue& args) {
  // Without a format this only reports the current setting. A string other than "latex" selects
  // the unicode input.
  if (arg(args, "format").is_string()) s.state().equation_latex_input = ascii::iequal(arg(args, "format").get<std::string>(), "latex");
  return JsonValue{{"format", s.state().equation_latex_input ? "latex" : "unicode"}};
}

Result eq_normal_text(Session& s, const JsonValue& args) {
  // Toggles when no value is given. The setting belongs to the session and not to an equation, so
  // it carries over to the next one edited.
  s.state().equation_normal_text = arg_bool(args, "value").value_or(!s.state().equation_normal_text);
  return JsonValue{{"normalText", s.state().equation_normal_text}};
}

// The equation at the caret, for writing.
std::expected<EqWritable, SessionError> eq_at_caret_for_writing(Session& s) {
  const std::optional<Pos> at = equation_at_caret(s);
  if (!at) return std::unexpected(eq_none_at_caret());
  return eq_for_writing(s, *at);
}

Result eq_display(Session& s, const JsonValue& args) {
  auto w = eq_at_caret_for_writing(s);
  if (!w) return std::unexpected(w.error());
  w->eq->display = arg_bool(args, "value").value_or(!w->eq->display);
  eq_commit(*w->para, *w->eq);
  return equation_state_value(s);
}

Result eq_justify(Session& s, const JsonValue& args) {
  auto w = eq_at_caret_for_writing(s);
  if (!w) return std::unexpected(w.error());
  // A missing or unknown value falls back to centerGroup without an error.
  MathJc jc = MathJc::centerGroup;
  if (auto given = optional_text(args, "jc")) {
    if (*given == "center") jc = MathJc::center;
    else if (*given == "left") jc = MathJc::left;
    else if (*given == "right") jc = MathJc::right;
  }
  w->eq->jc = jc;
  // Setting a justification also turns an inline equation into a display one.
  w->eq->display = true;
  eq_commit(*w->para, *w->eq);
  return equation_state_value(s);
}

// Whether the node list is a single equation array with a row numbered by
// a "#" in a plain run.
bool eq_numbered(const MList& nodes) {
  if (nodes.size() != 1) return false;
  const auto* arr = nodes[0].as<MNode::EqArr>();
  if (!arr) return false;
  return std::any_of(arr->rows.begin(), arr->rows.end(), [](const MList& row) {
    return std::any_of(row.begin(), row.end(), [](const MNode& n) {
      const MRun* r = n.run();
      // A # in a normal-text or literal run is ordinary text and does not count as a number.
      return r && !r->nor && !r->lit && r->text.find('#') != std::string::npos;
    });
  });
}

// A row cut at the first "#" of its first run that holds one outside
// literal text.
MList strip_equation_number(MList row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    MRun* r = row[i].run();
    if (!r || r->lit) continue;
    const std::size_t hash = r->text.find('#');
    if (hash == std::string::npos) continue;
    r->text.resize(hash);
    // Drops what follows the # and also the run itself if nothing stood before it. A row of "x=1"
    // and "#(2)" keeps just the first run, while a single run "E=mc#(1)" is shortened to "E=mc".
    row.resize(r->text.empty() ? i : i + 1);
    break;
  }
  return row;
}

Result eq_number(Session& s, const JsonValue& args) {
  auto w = eq_at_caret_for_writing(s);
  if (!w) return std::unexpected(w.error());
  MList& nodes = w->eq->math;
  const bool numbered = eq_numbered(nodes);
  // Toggles when no value is given. Asking for the state the equation already has changes neither
  // the nodes nor the caret.
  const bool wanted = arg_bool(args, "value").value_or(!numbered);
  bool changed = false;
  if (numbered && !wanted) {
    std::vector<MList> rows;
    for (MList& row : nodes[0].as<MNode::EqArr>()->rows) rows.push_back(strip_equation_number(std::move(row)));
    // An array with a single row is unwrapped to the bare row; one with several rows stays an
    // array, since the rows still need it.
    if (rows.size() == 1) {
      nodes = std::move(rows[0]);
    } else {
      MNode::EqArr arr;
      arr.rows = std::move(rows);
      nodes = MList{MNode(std::move(arr))};
    }
    changed = true;
  } else if (!numbered && wanted) {
    // Appends the # and wraps everything as the one row of a new array, the shape that eq_numbered
    // looks for on the next call.
    nodes.push_back(MNode(MRun::make("#")));
    MNode::EqArr arr;
    arr.rows.push_back(std::move(nodes));
    nodes = MList{MNode(std::move(arr))};
    w->eq->display = true;
    changed = true;
  }
  eq_commit(*w->para, *w->eq);
  // Wrapping or unwrapping shifts the paths of the nodes, so an open caret goes back to the start.
  if (changed && s.state().equation_edit) s.state().equation_caret = MathPos{};
  return equation_state_value(s);
}

Result eq_set(Session& s, const JsonValue& args) {
  auto w = eq_at_caret_for_writing(s);
  if (!w) return std::unexpected(w.error());
  std::optional<MList> content = equation_source_from_args(args);
  if (!content) return std::unexpected(SessionError::bad_params("give linear or latex"));
  w->eq->math = std::move(*content);
  // The new content comes as built-up nodes, so the linear flag must be cleared; otherwise
  // eq_commit would collect only the text of the top-level runs.
  w->eq->linear_form = false;
  eq_commit(*w->para, *w->eq);
  if (s.state().equation_edit) s.state().equation_caret = eq_end(w->eq->math);
  return equation_state_value(s);
}

Result eq_get(Session& s, const JsonValue&) {
  const std::optional<Pos> at = equation_at_caret(s);
  if (!at) return std::unexpected(eq_none_at_caret());
  const Equation* eq = eq_in(s.state().document.paragraph_at(*at), at->off);
  if (!eq) return std::unexpected(eq_not_there());
  // The linear text is the stored one, while the LaTeX is generated from a copy of the nodes.
  // `pos` is null unless the equation is being edited.
  return JsonValue{{"linear", eq->linear},
                   {"latex", math_to_latex(eq_nodes(*eq))},
                   {"display", eq->display},
                   {"linearFormat", eq->linear_form},
                   {"editing", s.state().equation_edit.has_value()},
                   {"pos", s.state().equation_edit ? mathpos_to_json(s.state().equation_caret) : JsonValue()},
                   {"at", pos_to_json(*at)}};
}

// Lists what can be inserted. A template's id is what equation.insertStructure takes as `id`, and
// a builtin's id is what insert.equation takes as `builtin`.
Result eq_gallery(Session&, const JsonValue&) {
  JsonValue structures = JsonValue::array();
  for (const GalleryTab& tab : equation_gallery_tabs()) {
    std::string label = tab.label;
    // Tab labels may contain line breaks, which become spaces in the reply. The change is made on
    // a copy.
    std::replace(label.begin(), label.end(), '\n', ' ');
    JsonValue sections = JsonValue::array();
    for (const GallerySection& section : tab.sections) {
      JsonValue templates = JsonValue::array();
      for (const StructureTemplate& t : section.templates) {
        templates.push_back(JsonValue{{"id", t.id}, {"label", t.name}, {"linear", t.linear}});
      }
      sections.push_back(JsonValue{{"name", section.name}, {"templates", std::move(templates)}});
    }
    structures.push_back(JsonValue{{"id", tab.id}, {"label", label}, {"sections", std::move(sections)}});
  }
  JsonValue symbols = JsonValue::array();
  for (const SymbolGroup& g : equation_symbol_groups()) symbols.push_back(JsonValue{{"name", g.name}, {"chars", g.chars}});
  JsonValue builtins = JsonValue::array();
  for (const BuiltinEquation& b : builtin_equations()) {
    builtins.push_back(JsonValue{{"id", b.id}, {"label", b.label}, {"linear", b.linear}});
  }
  return JsonValue{{"structures", std::move(structures)}, {"symbols", std::move(symbols)}, {"builtins", std::move(builtins)}};
}

Result eq_structure_actions(Session& s, const JsonValue&) {
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  const Equation* eq = eq_in(s.state().document.paragraph_at(state->at), state->at.off);
  if (!eq) return std::unexpected(eq_not_there());
  const MList nodes = eq_nodes(*eq);
  JsonValue actions = JsonValue::array();
  for (const MathAction& a : math_structure_actions(nodes, math_resolve_pos(nodes, state->pos))) {
    // `level` is meant to be sent back with the action, so that equation.structure can tell apart
    // the same action offered at different levels.
    actions.push_back(JsonValue{{"action", a.id}, {"label", a.label}, {"level", a.level}});
  }
  return JsonValue{{"actions", std::move(actions)}};
}

Result eq_structure(Session& s, const JsonValue& args) {
  auto state = current_equation_editing(s);
  if (!state) return std::unexpected(state.error());
  auto action = required_text(args, "action");
  if (!action) return std::unexpected(action.error());
  const Equation* eq = eq_in(s.state().document.paragraph_at(state->at), state->at.off);
  if (!eq) return std::unexpected(eq_not_there());
  const MList nodes = eq_nodes(*eq);
  const MathPos caret = math_resolve_pos(nodes, state->pos);
  // Built once for the two ways an action can turn out not to apply: it is not among those
  // offered, or applying it fails.
  const SessionError not_here = SessionError::bad_params(*action + " doesn't apply here");
  std::uint32_t level = 0;
  // A given level skips the search and is left for math_apply_structure_action to judge. Without
  // one, the first offered action with that id supplies the level.
  if (auto given = count_value(arg(args, "level"))) {
    level = static_cast<std::uint32_t>(std::min<std::uint64_t>(*given, UINT32_MAX));
  } else {
    const std::vector<MathAction> offered = math_structure_actions(nodes, caret);
    auto it = std::find_if(offered.begin(), offered.end(), [&](const MathAction& a) { return a.id == *action; });
    if (it == offered.end()) return std::unexpected(not_here);
    level = it->level;
  }
  auto w = eq_for_writing(s, state->at);
  if (!w) return std::unexpected(w.error());
  auto moved = math_apply_structure_action(w->eq->math, caret, level, *action);
  // Returns before the commit, so the linear text and the caret keep their values when the action
  // is refused.
  if (!moved) return std::unexpected(not_here);
  eq_commit(*w->para, *w->eq);
  s.state().equation_caret = *moved;
  return equation_state_value(s);
}

}  // namespace

// --- shared steps ---------------------------------------------------------

JsonValue mathpos_to_json(const MathPos& pos) {
  // The form that mathpos_from_json reads back: each step is a pair of node and child, as in a
  // path of [[2, 0]] with an offset of 1.
  JsonValue path = JsonValue::array();
  for (const MathStep& step : pos.path) path.push_back(JsonValue::array({step.node, step.child}));
  return JsonValue{{"path", std::move(path)}, {"off", pos.off}};
}

// Checks the shape only: an object with an array `path`, a valid `off` and steps of exactly two
// counts, up to kMathMaxPathSteps of them. Whether the place exists in an equation is for
// math_resolve_pos to settle.
std::optional<MathPos> mathpos_from_json(const JsonValue& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonValue& path = arg(value, "path");
  const std::optional<std::uint64_t> off = count_value(arg(value, "off"));
  if (!path.is_array() || !off) return std::nullopt;
  MathPos out;
  // Clamped because a plain cast would wrap: 4294967296 would turn into 0 and point at the start.
  // The step values below are treated the same way.
  out.off = static_cast<std::uint32_t>(std::min<std::uint64_t>(*off, UINT32_MAX));
  for (const JsonValue& step : path) {
    if (!step.is_array() || step.size() != 2) return std::nullopt;
    const auto node = count_value(step[0]);
    const auto child = count_value(step[1]);
    if (!node || !child) return std::nullopt;
    if (out.path.size() >= kMathMaxPathSteps) return std::nullopt;
    out.path.push_back({static_cast<std::uint32_t>(std::min<std::uint64_t>(*node, UINT32_MAX)),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(*child, UINT32_MAX))});
  }
  return out;
}

std::optional<Pos> equation_at_caret(const Session& s) {
  // The equation being edited takes precedence over the selection. The position is returned
  // unchecked, so callers still look the equation up there.
  if (s.state().equation_edit) return s.state().equation_edit;
  const Pos& focus = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(focus);
  if (!p) return std::nullopt;
  // An equation that starts at the caret wins over one that ends there. With equations at 10 and
  // 13 and the caret at 13, the second is chosen.
  if (eq_in(p, focus.off)) return focus;
  // The comparison comes first because the offsets are unsigned and the subtraction would wrap
  // near the start of a paragraph.
  if (focus.off >= kEqMarkerBytes && eq_in(p, focus.off - kEqMarkerBytes)) {
    return Pos{focus.story, focus.path, focus.off - kEqMarkerBytes};
  }
  auto [start, end] = s.state().selection.ordered();
  if (start.story == end.story && start.path == end.path && end.off == start.off + kEqMarkerBytes &&
      eq_in(p, start.off)) {
    return start;
  }
  return std::nullopt;
}

// Looks for id, builtin, latex and linear in that order. An unknown id or builtin ends the search
// even if a later source is present. The result is also empty when no source is given, so callers
// that care must check the arguments themselves, as eq_insert does.
std::optional<MList> equation_source_from_args(const JsonValue& args) {
  if (const JsonValue& id = arg(args, "id"); id.is_string()) {
    const StructureTemplate* entry = structure_catalogue_lookup(id.get<std::string>());
    if (!entry) return std::nullopt;
    return structure_template_nodes(*entry);
  }
  if (const JsonValue& builtin = arg(args, "builtin"); builtin.is_string()) {
    const std::string name = builtin.get<std::string>();
    for (const BuiltinEquation& b : builtin_equations())
      if (b.id == name) return math_parse_linear(b.linear);
    return std::nullopt;
  }
  if (const JsonValue& latex = arg(args, "latex"); latex.is_string()) return math_from_latex(latex.get<std::string>());
  if (const JsonValue& linear = arg(args, "linear"); linear.is_string()) return math_parse_linear(linear.get<std::string>());
  return std::nullopt;
}

JsonValue equation_state_value(const Session& s) {
  if (!s.state().equation_edit) return s.selection_value();
  // If the stored position no longer holds an equation, the reply still says `editing`, with empty
  // text and display off.
  const Equation* eq = eq_in(s.state().document.paragraph_at(*s.state().equation_edit), s.state().equation_edit->off);
  return JsonValue{{"editing", true},
                   {"linear", eq ? eq->linear : std::string()},
                   {"display", eq ? eq->display : false},
                   {"pos", mathpos_to_json(s.state().equation_caret)}};
}

CommandResult insert_equation_object(Session& s, MList nodes, const JsonValue& args) {
  // Editing of a previous equation ends before the selection is deleted, so its stored position
  // cannot outlive the text it refers to.
  s.state().equation_edit.reset();
  // Taken before the deletion, so the equation gets the character formatting of the place as it
  // was with the selected text still there.
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  // Judged after the deletion: replacing the whole text of a paragraph leaves it blank, and the
  // equation then becomes a display one unless `display` says otherwise.
  const bool display = arg_bool(args, "display").value_or(paragraph_blank(s, *at));
  // Worked out while `nodes` still holds the content, which is moved into the equation below. The
  // caret goes to the first placeholder if there is one, otherwise to the end.
  MathPos start = eq_end(nodes);
  if (!nodes.empty()) {
    if (auto first = math_next_placeholder(nodes, MathPos{}, true)) start = *first;
  }
  Equation eq;
  eq.linear = math_to_linear(nodes);
  eq.math = std::move(nodes);
  eq.display = display;
  auto after = s.state().document.insert_object(*at, InlineObject(std::move(eq)), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  if (arg_bool(args, "edit").value_or(true)) {
    s.state().selection = Selection::collapsed_at(*at);
    s.state().equation_edit = *at;
    s.state().equation_caret = start;
  } else {
    s.state().selection = Selection::collapsed_at(*after);
  }
  return equation_state_value(s);
}

// The three availability values group the commands: no condition, an equation at the caret, or an
// equation open for editing. The handlers check again and return their own errors, so they do not
// depend on the condition having been tested.
void register_equation_commands(std::vector<CommandSpec>& out) {
  constexpr Availability always = nullptr;
  constexpr Availability equation = equation_available;
  constexpr Availability editing = editing_available;
  out.push_back({"insert.equation", "Equation", "Insert › Symbols", "Alt+=",
                 R"({"linear"?: string, "latex"?: string, "builtin"?: "pythagoras|area|quadratic|binomial|expansion|euler|derivative|taylor|gaussian|fourier|trig1|trig2|normal|bayes", "display"?: bool, "edit"?: bool (default true)})",
                 always, eq_insert, true});
  out.push_back({"equation.edit", "Edit Equation", "Equation", "", R"({"pos"?: {"path": [[node, child]…], "off": n}})",
                 equation, eq_edit, false});
  out.push_back({"equation.exit", "Leave Equation", "Equation", "", R"({"before"?: bool})", editing, eq_exit, false});
  out.push_back({"equation.type", "Type in Equation", "Equation", "", R"({"text": string})", editing, eq_type, true});
  out.push_back({"equation.insertStructure", "Insert Structure", "Equation › Structures", "",
                 R"({"id"?: string (see equation.gallery), "linear"?: string, "latex"?: string})", always,
                 eq_insert_structure, true});
  out.push_back({"equation.insertSymbol", "Insert Symbol", "Equation › Symbols", "", R"({"char": string})", always,
                 eq_insert_symbol, true});
  // The last field is false here, unlike for the typing and deleting commands, and eq_move records
  // its own undo step when a move happens to build something up.
  out.push_back({"equation.move", "Move in Equation", "Equation", "",
                 R"({"dir": "left|right|up|down|home|end|next|prev"})", editing, eq_move, false});
  out.push_back({"equation.backspace", "Delete Back in Equation", "Equation", "", "{}", editing, eq_backspace, true});
  out.push_back({"equation.delete", "Delete in Equation", "Equation", "", "{}", editing, eq_delete_forward, true});
  out.push_back({"equation.enter", "Enter in Equation", "Equation", "", "{}", editing, eq_enter, true});
  out.push_back({"equation.convert", "Convert", "Equation › Conversions", "",
                 R"({"to": "professional|linear", "all"?: bool})", always, eq_convert, true});
  out.push_back({"equation.inputFormat", "Input Format", "Equation › Conversions", "",
                 R"({"format": "unicode|latex"})", always, eq_input_format, false});
  out.push_back({"equation.normalText", "Normal Text", "Equation › Tools", "", R"({"value"?: bool})", always,
                 eq_normal_text, false});
  out.push_back({"equation.display", "Change to Display", "Equation", "", R"({"value"?: bool})", equation, eq_display,
                 true});
  out.push_back({"equation.justify", "Justification", "Equation", "", R"({"jc": "centerGroup|center|left|right"})",
                 equation, eq_justify, true});
  out.push_back({"equation.number", "Equation Number", "Equation", "", R"({"value"?: bool})", equation, eq_number,
                 true});
  out.push_back({"equation.set", "Set Equation", "Equation", "", R"({"linear"?: string, "latex"?: string})", equation,
                 eq_set, true});
  out.push_back({"equation.get", "Equation Info", "Equation", "", "{}", equation, eq_get, false});
  out.push_back({"equation.gallery", "Equation Gallery", "Equation › Structures", "", "{}", always, eq_gallery, false});
  out.push_back({"equation.structureActions", "Structure Actions", "Equation", "", "{}", editing,
                 eq_structure_actions, false});
  out.push_back({"equation.structure", "Change Structure", "Equation", "",
                 R"({"action": string (see equation.structureActions), "level"?: n})", editing, eq_structure, true});
}

}  // namespace tavix::word
