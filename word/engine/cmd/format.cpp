// The character-format family: where a character change lands (the block
// ranges, the selected text, the word around the caret, or the pending
// typing format), the toggle rule, and the toggle commands. The other
// format and font commands register with their handlers as they come.
#include <array>

#include <unicode/uchar.h>

#include "word/doc/text_boundaries.h"
#include "word/engine/char_format.h"
#include "word/engine/command.h"
#include "word/engine/detail/format_commands.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/typing_format.h"

namespace tavix::word {

// Decides what counts as part of a word when format_target_range looks at the characters on both
// sides of the caret. Letters and anything with a numeric type (digits, but also signs such as ½)
// qualify, and so do the straight apostrophe and the underscore, so a caret inside "don't" or
// "my_name" is still inside a word.
bool is_format_word_char(char32_t c) {
  if (c == U'\'' || c == U'_') return true;
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

namespace {

using Result = CommandResult;

}  // namespace

// Picks the text a character change acts on: the selection as it stands, or the word around a
// collapsed caret. An empty result is not an error; callers take it to mean that the change goes
// to the pending typing format. Both selection_char_props and apply_char_format call this, so the
// state that is read and the text that is changed agree.
std::optional<std::pair<Pos, Pos>> format_target_range(const Session& s) {
  auto [start, end] = s.state().selection.ordered();
  if (!(start == end)) return std::pair{start, end};
  const Paragraph* p = s.state().document.paragraph_at(start);
  const std::size_t off = static_cast<std::size_t>(start.off);
  // Offsets count bytes of UTF-8, so one that is past the end or splits a multi-byte character
  // cannot be decoded from and gives no word.
  if (!p || off > p->text.size() || !utf8_boundary(p->text, off)) return std::nullopt;
  // At either end of the paragraph one neighbour is missing. This also covers the empty paragraph
  // and keeps the two reads below within the text.
  if (off == 0 || off >= p->text.size()) return std::nullopt;
  // Both neighbours must be word characters. In "big cat" a caret at 2 sits between "i" and "g"
  // and passes; a caret at 3 has a space after it and gives no word.
  if (!is_format_word_char(utf8_at(p->text, utf8_prev(p->text, off)).first) ||
      !is_format_word_char(utf8_at(p->text, off).first)) {
    return std::nullopt;
  }
  auto [a, b] = word_range_at(p->text, off);
  std::size_t e = b;
  // Drops spaces from the end of the word range so that they are not formatted with the word. If
  // word_range_at gives 0 to 4 for "big cat", e moves back to 3. The bound on a stops the walk at
  // the word's start.
  while (e > a) {
    const std::size_t q = utf8_prev(p->text, e);
    if (!is_unicode_space(utf8_at(p->text, q).first)) break;
    e = q;
  }
  return std::pair{Pos{start.story, start.path, a}, Pos{start.story, start.path, e}};
}

// Collects one resolved entry per run touched, not per character, in the same order of cases as
// apply_char_format. The list is never empty: each path either adds an entry or falls through to
// one that does, and the callers that read the first element depend on that.
std::vector<ResolvedChar> selection_char_props(const Session& s) {
  std::vector<ResolvedChar> out;
  const StyleSheet& styles = *s.state().document.styles;
  // A block selection of whole cells is not handled here; it goes on to the ordinary selection
  // below.
  if (const BlockSelection* b = s.rect_selection(); b && !b->whole_cells) {
    for (const auto& [x, y] : b->ranges) {
      auto [start, end] = Pos::ordered(x, y);
      const Paragraph* p = s.state().document.paragraph_at(start);
      if (!p) continue;
      // An empty line of the block may have no run to report, so the paragraph mark's format is
      // entered for a collapsed range.
      if (start == end) out.push_back(styles.resolved_char_props_wrapper(p->props->style, *p->mark));
      std::uint64_t pos = 0;
      // Only the paragraph at the start of the range is read, so a range ending in another
      // paragraph is measured to the end of this text.
      const std::uint64_t to = end.path == start.path ? end.off : p->text.size();
      for (const Run& run : p->runs) {
        // Half-open overlap test: for runs 0 to 4 and 4 to 9 and a range 4 to 6, the first run
        // fails (4 > 4) and the second passes.
        if (pos + run.len > start.off && pos < to) out.push_back(styles.resolved_char_props_wrapper(p->props->style, *run.props));
        pos += run.len;
      }
      // Limits the work on huge selections. The check comes between ranges, so the list can end
      // somewhat above 10000, and later ranges are then not consulted.
      if (out.size() > 10000) break;
    }
    if (!out.empty()) return out;
  }
  auto add_runs = [&](const Paragraph& p, std::uint64_t from, std::uint64_t to) {
    std::uint64_t pos = 0;
    for (const Run& run : p.runs) {
      if (pos + run.len > from && pos < to) out.push_back(styles.resolved_char_props_wrapper(p.props->style, *run.props));
      pos += run.len;
    }
  };
  auto target = format_target_range(s);
  if (!target) {
    // With nothing to format, the single entry is the format the next typed text would get.
    out.push_back(resolved_typing_format(s));
    return out;
  }
  const auto& [start, end] = *target;
  for (const IndexPath& path : s.state().document.paragraphs_in_range(start, end)) {
    const Paragraph* p = s.state().document.paragraph_at_path(start.story, path);
    if (!p) continue;
    const std::uint64_t from = path == start.path ? start.off : 0;
    const std::uint64_t to = path == end.path ? end.off : p->text.size();
    add_runs(*p, from, to);
    if (out.size() > 10000) break;
  }
  // A selection that touches no run, such as one over empty paragraphs, still needs an entry, so
  // the caret's properties are resolved against the style of the first paragraph.
  if (out.empty()) {
    const Paragraph* p = s.state().document.paragraph_at(start);
    out.push_back(styles.resolved_char_props_wrapper(p ? p->props->style : std::nullopt, s.caret_char_props()));
  }
  return out;
}

// Runs the change over the block ranges, the target range or the pending typing format, and
// returns the selection value. The first failing range ends the call with its error; ranges
// formatted before it are not rolled back here.
std::expected<JsonValue, SessionError> apply_char_format(Session& s, const CharChange& change) {
  if (const BlockSelection* b = s.rect_selection(); b && !b->whole_cells) {
    const auto ranges = b->ranges;
    for (const auto& [x, y] : ranges) {
      auto [start, end] = Pos::ordered(x, y);
      if (auto r = s.state().document.format_range(start, end, change); !r) return std::unexpected(SessionError::from_edit(r.error()));
      if (start == end) {
        auto p = s.state().document.paragraph_at_or_err(start);
        if (!p) return std::unexpected(SessionError::from_edit(p.error()));
        (*p)->renew_rev();
      }
    }
    return s.selection_value();
  }
  auto target = format_target_range(s);
  if (!target) {
    // The change is laid over the caret's current properties, so the other attributes carry on
    // into the pending format.
    CharProps pending = s.caret_char_props();
    change(pending);
    s.state().typing_format = pending;
    // An empty paragraph has no text to hold the format, so its mark takes the change as well. The
    // mark of a paragraph with text is left alone.
    if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus); p && p->text.empty()) {
      if (auto para = s.state().document.paragraph_at_or_err(s.state().selection.focus)) {
        change((*para)->mark.mut());
        (*para)->renew_rev();
      }
    }
    return s.selection_value();
  }
  if (auto r = s.state().document.format_range(target->first, target->second, change); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  return s.selection_value();
}

namespace {

// The toggle rule: "value" when it is a boolean, else on unless every
// entry of the selection already has the attribute.
template <class Test>
bool toggle_state(const Session& s, const JsonValue& args, Test has) {
  // An explicit value skips the look at the selection, which makes the command repeatable with the
  // same outcome.
  if (auto v = arg_bool(args, "value")) return *v;
  for (const ResolvedChar& c : selection_char_props(s)) {
    if (!has(c)) return true;
  }
  // Reaching this point means every entry has the attribute. A half-bold selection therefore
  // becomes all bold on the first call and plain on the second.
  return false;
}

// The arguments are pasted into lambda bodies and must name their parameter c: a ResolvedChar in
// the test, a CharProps in the two changes. A change with several assignments or commas needs its
// own parentheses to pass as one macro argument.
#define TAVIX_TOGGLE(fn, test, on_change, off_change)                                   \
  Result fn(Session& s, const JsonValue& args) {                                         \
    const bool on = toggle_state(s, args, [](const ResolvedChar& c) { return test; });    \
    if (on) return apply_char_format(s, [](CharProps& c) { on_change; });                 \
    return apply_char_format(s, [](CharProps& c) { off_change; });                        \
  }

// Bold and italic write the plain and the _cs field together, though the test reads only the plain
// one. Subscript and superscript share vert_align, so turning one on replaces the other and
// turning either off gives the baseline.
TAVIX_TOGGLE(format_bold, c.bold, (c.bold = true, c.bold_cs = true), (c.bold = false, c.bold_cs = false))
TAVIX_TOGGLE(format_italic, c.italic, (c.italic = true, c.italic_cs = true), (c.italic = false, c.italic_cs = false))
TAVIX_TOGGLE(format_strikethrough, c.strike, c.strike = true, c.strike = false)
TAVIX_TOGGLE(format_double_strikethrough, c.double_strike, c.double_strike = true, c.double_strike = false)
TAVIX_TOGGLE(format_border, c.border.has_value(), (c.border = Border{BorderStyle::Single, 0.5f, std::nullopt, 0}),
             c.border.reset())
TAVIX_TOGGLE(format_subscript, c.vert_align == VertAlign::Subscript, c.vert_align = VertAlign::Subscript,
             c.vert_align = VertAlign::Baseline)
TAVIX_TOGGLE(format_superscript, c.vert_align == VertAlign::Superscript, c.vert_align = VertAlign::Superscript,
             c.vert_align = VertAlign::Baseline)
TAVIX_TOGGLE(format_all_caps, c.caps, c.caps = true, c.caps = false)
TAVIX_TOGGLE(format_small_caps, c.small_caps, c.small_caps = true, c.small_caps = false)
TAVIX_TOGGLE(format_hidden, c.hidden, c.hidden = true, c.hidden = false)
TAVIX_TOGGLE(format_outline, c.outline, c.outline = true, c.outline = false)
TAVIX_TOGGLE(format_shadow, c.shadow, c.shadow = true, c.shadow = false)
TAVIX_TOGGLE(format_emboss, c.emboss, c.emboss = true, c.emboss = false)
TAVIX_TOGGLE(format_engrave, c.engrave, c.engrave = true, c.engrave = false)

#undef TAVIX_TOGGLE

}  // namespace

void register_format_commands(std::vector<CommandSpec>& out) {
  namespace f = format_cmd;
  constexpr std::string_view kValue = R"({"value"?: bool})";
  constexpr std::string_view kFont = "Home › Font";
  constexpr std::string_view kFontDialog = "Home › Font › Font";
  constexpr std::string_view kAdvanced = "Home › Font › Font › Advanced";
  // The size must follow the list: one record too many does not compile, while one too few leaves
  // a blank record that would be registered too. Fields are positional, so a handler must stay in
  // its place.
  const std::array<CommandSpec, 37> records{{
      {"format.bold", "Bold", kFont, "Mod+B", kValue, nullptr, format_bold, true},
      {"format.italic", "Italic", kFont, "Mod+I", kValue, nullptr, format_italic, true},
      {"format.underline", "Underline", kFont, "Mod+U",
       R"({"value"?: bool, "style"?: "single|double|thick|dotted|dash|dotDash|dotDotDash|wave|words"})", nullptr,
       f::underline, true},
      {"format.doubleUnderline", "Double Underline", "Home › Font › Underline", "Mod+Shift+D", "{}", nullptr,
       f::double_underline, true},
      {"format.wordUnderline", "Underline Words Only", "Home › Font › Underline", "Mod+Shift+W", "{}", nullptr,
       f::word_underline, true},
      {"format.strikethrough", "Strikethrough", kFont, "Mod+Shift+X", kValue, nullptr, format_strikethrough, true},
      {"format.border", "Character Border", kFont, "", kValue, nullptr, format_border, true},
      {"format.doubleStrikethrough", "Double Strikethrough", kFontDialog, "", "{}", nullptr,
       format_double_strikethrough, true},
      {"format.subscript", "Subscript", kFont, "Mod+=", "{}", nullptr, format_subscript, true},
      {"format.superscript", "Superscript", kFont, "Mod+Shift+=", "{}", nullptr, format_superscript, true},
      {"format.allCaps", "All Caps", kFontDialog, "Mod+Shift+A", "{}", nullptr, format_all_caps, true},
      {"format.smallCaps", "Small Caps", kFontDialog, "Mod+Shift+K", "{}", nullptr, format_small_caps, true},
      {"format.hidden", "Hidden", kFontDialog, "Mod+Shift+H", "{}", nullptr, format_hidden, true},
      {"format.outline", "Outline", "Home › Font › Text Effects", "", "{}", nullptr, format_outline, true},
      {"format.shadow", "Shadow", "Home › Font › Text Effects", "", "{}", nullptr, format_shadow, true},
      {"format.emboss", "Emboss", kFontDialog, "", "{}", nullptr, format_emboss, true},
      {"format.engrave", "Engrave", kFontDialog, "", "{}", nullptr, format_engrave, true},
      {"format.font", "Font", kFont, "Mod+Shift+F", R"({"name"?: string, "eastAsia"?: string})", nullptr, f::font, true},
      {"format.size", "Font Size", kFont, "Mod+Shift+P", R"({"size": number})", nullptr, f::size, true},
      {"format.growFont", "Increase Font Size", kFont, "Mod+Shift+. / Mod+Shift+>", "{}", nullptr, f::grow_font, true},
      {"format.shrinkFont", "Decrease Font Size", kFont, "Mod+Shift+, / Mod+Shift+<", "{}", nullptr, f::shrink_font,
       true},
      {"format.growFont1", "Grow Font 1 Point", kFont, "Mod+]", "{}", nullptr, f::grow_font1, true},
      {"format.shrinkFont1", "Shrink Font 1 Point", kFont, "Mod+[", "{}", nullptr, f::shrink_font1, true},
      {"format.color", "Font Color", kFont, "", R"({"color": "RRGGBB" | "auto"})", nullptr, f::color, true},
      {"format.highlight", "Text Highlight Color", kFont, "Mod+Alt+H",
       R"({"color": "yellow|brightGreen|turquoise|pink|blue|red|darkBlue|teal|green|violet|darkRed|darkYellow|gray50|gray25|black|none"})",
       nullptr, f::highlight, true},
      {"format.shading", "Character Shading", kFont, "", R"({"color": "RRGGBB" | null})", nullptr, f::shading, true},
      {"format.changeCase", "Change Case", kFont, "Shift+F3", R"({"mode"?: "sentence|lower|upper|title|toggle"})",
       nullptr, f::change_case, true},
      {"format.clear", "Clear All Formatting", kFont, "", "{}", nullptr, f::clear, true},
      {"format.resetChar", "Reset Character Formatting", kFont, "Mod+Space", "{}", nullptr, f::reset_char, true},
      {"format.spacing", "Character Spacing", kAdvanced, "", R"({"points": number})", nullptr, f::spacing, true},
      {"format.scale", "Character Scale", kAdvanced, "", R"({"percent": number})", nullptr, f::scale, true},
      {"format.position", "Character Position", kAdvanced, "", R"({"points": number})", nullptr, f::position, true},
      {"format.charStyle", "Apply Character Style", "Home › Styles", "", R"({"style": string})", nullptr,
       f::char_style, true},
      {"format.set", "Set Character Formatting", kFontDialog, "", R"({"props": CharProps})", nullptr, f::set, true},
      {"format.fontDialog", "Font Dialog", kFont, "Mod+D", "{}", nullptr, f::font_dialog, false},
      {"format.enclose", "Enclose Characters", kFont, "",
       R"({"shape": "circle|square|triangle|diamond" | null, "style"?: "shrink|enlarge", "text"?: string})", nullptr,
       f::enclose, true},
      {"format.state", "Formatting at Selection", kFont, "", "{}", nullptr, f::state, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
