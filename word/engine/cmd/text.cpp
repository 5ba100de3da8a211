// The typing family (text.*): typed text with typographic quotes, overtype
// and AutoFormat as you type, the one-character commands, Enter, the
// deletions and Tab.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

#include "word/doc/text_boundaries.h"
#include "word/engine/command.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/support.h"
#include "word/engine/detail/typed_bodies.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

using Result = CommandResult;
using Done = std::expected<void, SessionError>;

// --- text.insert

std::expected<TextInsertArgs, SessionError> read_typed_text(const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  // `raw` makes text_insert_body skip typographic quotes and the formatting that follows a typed
  // character.
  return TextInsertArgs{std::move(*text), arg_true(args, "raw")};
}

// Tells whether a quote typed after `p` is an opening one: after space, an opening bracket, a
// dash, or an opening quotation mark such as a guillemet or a low quote.
bool opens_quote_after(char32_t p) {
  static constexpr std::u32string_view kOpeners = U"([{<\u2014\u2013\u00AB\u2039\u201E\u201A";
  return is_unicode_space(p) || kOpeners.find(p) != std::u32string_view::npos;
}

// The typographic form of a typed straight quote at the focus.
std::string smart_quote(const Session& s, char32_t typed) {
  const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
  std::string out;
  // Without a paragraph there is no context to judge by, so the straight quote is returned.
  if (!p) {
    append_utf8(out, typed);
    return out;
  }
  // The offset counts bytes and is held within the text before it is used as an index.
  const std::size_t off = static_cast<std::size_t>(std::min<std::uint64_t>(s.state().selection.focus.off, p->text.size()));
  char32_t result = typed;
  // At the start of a paragraph a quote has nothing to close.
  if (off == 0) {
    result = typed == U'"' ? 0x201C : 0x2018;
  } else if (utf8_boundary(p->text, off)) {
    const char32_t before = utf8_at(p->text, utf8_prev(p->text, off)).first;
    // Nested quotes: a single quote right after an opening double one opens as well, and the next
    // line does the same the other way round.
    bool opens = opens_quote_after(before) || (typed == U'\'' && before == 0x201C);
    if (typed == U'"' && before == 0x2018) opens = true;
    // After a letter the quote closes, so the ' in don't becomes U+2019, which is also the
    // apostrophe. An offset inside a character skips this branch and leaves the quote straight.
    if (typed == U'"') result = opens ? 0x201C : 0x201D;
    else result = opens ? 0x2018 : 0x2019;
  }
  append_utf8(out, result);
  return out;
}

// Moves the focus over as many characters as the typed text has, stopping
// at the paragraph end and before an object marker.
void select_overtyped(Session& s, std::string_view typed) {
  const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
  // An offset that isn't on a character boundary leaves the selection as it is.
  if (!p || !utf8_boundary(p->text, static_cast<std::size_t>(s.state().selection.focus.off))) return;
  std::size_t off = static_cast<std::size_t>(s.state().selection.focus.off);
  // Counts characters, not bytes, so one typed letter covers one é even though that takes two
  // bytes. Typing "ab" at the start of "xyz" selects "xy".
  for (std::size_t n = utf8_count(typed); n > 0 && off < p->text.size(); --n) {
    auto [c, len] = utf8_at(p->text, off);
    // U+FFFC holds the place of an inline object, which overtyping must not replace.
    if (c == 0xFFFC) break;
    off += len;
  }
  // The anchor stays behind, which turns the caret into a selection for the insertion to replace.
  s.state().selection.focus.off = off;
}

// " -- " and " - " become an en dash, "--" between words an em dash.
std::expected<void, SessionError> autoformat_dashes(Session& s) {
  // Runs after a space has been typed. It looks back from the caret for one of three dash
  // patterns, tried in a fixed order, and changes one place at most per call.
  const Pos caret = s.state().selection.focus;
  auto para = s.state().document.paragraph_at_or_err(caret);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  Paragraph& p = **para;
  const std::size_t c = static_cast<std::size_t>(caret.off);
  // Offsets here are bytes. The space before the caret shows that the word after the dash is
  // finished; without it nothing is done.
  if (c == 0 || c > p.text.size() || !utf8_boundary(p.text, c) || p.text[c - 1] != ' ') return {};
  std::string_view t = std::string_view(p.text).substr(0, c);
  // Cuts the spaces off the end, so `t` ends with the last word: "a -- b " leaves "a -- b".
  while (!t.empty()) {
    const std::size_t q = utf8_prev(t, t.size());
    if (!is_unicode_space(utf8_at(t, q).first)) break;
    t = t.substr(0, q);
  }
  // Swaps `len` bytes at `at` for the dash and puts the caret at `caret_off`, which the callers
  // correct for the dash's three UTF-8 bytes.
  auto replace = [&](std::size_t at, std::size_t len, char32_t dash, std::uint64_t caret_off) -> std::expected<void, SessionError> {
    // The formatting is read before the hyphens go, and a symbol font is left out so that the dash
    // isn't set in one.
    const CharProps props = CharProps::without_sym_font(p.char_props_at(at + 1));
    std::string d;
    append_utf8(d, dash);
    if (auto r = p.delete_range(at, at + len); !r) return std::unexpected(SessionError::from_edit(r.error()));
    if (auto r = p.insert_text(at, d, props); !r) return std::unexpected(SessionError::from_edit(r.error()));
    s.state().selection = Selection::collapsed_at(Pos{caret.story, caret.path, caret_off});
    return {};
  };
  // Tested before " - ". Just one word may follow the hyphens, so older text further back stays as
  // it is. In "a -- b " two bytes become three, so the caret goes from 7 to 8.
  if (std::size_t i = t.rfind(" -- "); i != std::string_view::npos) {
    std::string_view after = t.substr(i + 4);
    if (!after.empty() && after.find(' ') == std::string_view::npos) return replace(i + 1, 2, 0x2013, c + 1);
  }
  // One byte becomes three here, so the caret moves by 2: in "a - b " from 6 to 8.
  if (std::size_t i = t.rfind(" - "); i != std::string_view::npos) {
    std::string_view after = t.substr(i + 3);
    if (after.find(' ') == std::string_view::npos) return replace(i + 1, 1, 0x2013, c + 2);
  }
  // Needs something other than a space before the hyphens, so "--x" at the start of a paragraph is
  // kept. In "a--b " the caret goes from 5 to 6.
  if (std::size_t i = t.rfind("--"); i != std::string_view::npos && i > 0 && t[i - 1] != ' ') {
    return replace(i, 2, 0x2014, c + 1);
  }
  return {};
}

// List number 0 counts as no list: backspace_body writes it to switch a list off while the
// numbering value stays set.
bool is_list_item(const Paragraph& p) { return p.props->numbering && p.props->numbering->num != 0; }

// A list begun by typing its label and a space in a plain paragraph: the
// label goes and the paragraph becomes the first item of a list. False when
// the paragraph's text is no label, or its kind of list is switched off.
std::expected<bool, SessionError> autoformat_list(Session& s) {
  using K = ListTemplate::Kind;
  struct Label {
    std::string_view text;
    bool numbered;
    ListTemplate list;
  };
  // Each label includes its space. The comparison is with the whole paragraph, so "1. " begins a
  // list while "see 1. " doesn't.
  static const Label kLabels[] = {
      {"* ", false, {K::Bullet, 0}},          {"- ", false, {K::BulletChar, U'-'}},
      {"> ", false, {K::BulletChar, 0x27A2}}, {"-> ", false, {K::BulletChar, 0x2794}},
      {"=> ", false, {K::BulletChar, 0x21E8}}, {"1. ", true, {K::Numbered, 0}},
      {"1) ", true, {K::NumberedParen, 0}},   {"a. ", true, {K::LowerLetterDot, 0}},
      {"a) ", true, {K::LowerLetter, 0}},     {"A. ", true, {K::UpperLetter, 0}},
      {"i. ", true, {K::LowerRoman, 0}},      {"I. ", true, {K::Outline, 0}},
  };
  const Pos caret = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(caret);
  // The caret must be at the very end, so a space typed inside existing text doesn't start a list.
  if (!p || is_list_item(*p) || caret.off != p->text.size()) return false;
  const Label* label = nullptr;
  for (const Label& l : kLabels) {
    if (p->text == l.text) label = &l;
  }
  // Bullets and numbers have separate switches, and the label decides which one counts.
  if (!label || !(label->numbered ? s.state().autocorrect.numbering : s.state().autocorrect.bullets)) return false;
  std::uint32_t id = 0;
  // A bullet label joins a matching list that exists already. A numbered label gets a new list, so
  // its count doesn't run on from an earlier one.
  if (!label->numbered) {
    if (auto found = s.state().document.numbering->find_list(label->list)) id = *found;
  }
  // Id 0 means that nothing was found, which works because 0 stands for no list.
  if (id == 0) {
    auto added = s.state().document.numbering.mut().add_list(label->list);
    if (!added) return std::unexpected(SessionError::failed(added.error()));
    id = *added;
  }
  auto para = s.state().document.paragraph_at_or_err(caret);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  Paragraph& target = **para;
  // The label goes because the list draws its own; left in place, it would show twice.
  if (auto r = target.delete_range(0, target.text.size()); !r) return std::unexpected(SessionError::from_edit(r.error()));
  ParaProps& props = target.props.mut();
  props.numbering = NumRef{id, 0};
  // A paragraph with a style of its own, such as a heading, keeps it. backspace_body looks for
  // ListParagraph when it undoes a list.
  if (!props.style || *props.style == "Normal") props.style = "ListParagraph";
  s.state().selection = Selection::collapsed_at(Pos{caret.story, caret.path, 0});
  return true;
}

}  // namespace

// Typing in two phases: the text goes in as a normal insertion, then a character that ends a word
// may trigger a list, a correction or a dash. What the second phase changes gets its own undo
// state, so one undo takes back the formatting and keeps the typing.
std::expected<InsertOutcome, SessionError> text_insert_body(Session& s, const TextInsertArgs& typed) {
  const std::string& text = typed.text;
  const bool autoformat = !typed.raw;
  // With typing_replaces_selection off, the selected text stays and the new text goes in at its
  // start.
  if (!s.state().selection.collapsed() && !s.state().options.typing_replaces_selection) {
    s.state().selection = Selection::collapsed_at(s.state().selection.ordered().first);
  } else if (s.state().selection.collapsed() && s.state().options.overtype &&
             text.find_first_of("\r\n\v") == std::string::npos && text.find("\u2029") == std::string::npos) {
    // Text with a line or paragraph break doesn't overtype; it is just inserted.
    select_overtyped(s, text);
  }
  std::string inserted = text;
  // One character of whatever byte length: "é" counts, "ab" doesn't. Longer text therefore gets
  // neither typographic quotes nor formatting.
  const bool one_char = !text.empty() && utf8_at(text, 0).second == text.size();
  if (autoformat && one_char && (text == "\"" || text == "'") && s.state().autocorrect.enabled &&
      s.state().autocorrect.smart_quotes && s.state().document.paragraph_at(s.state().selection.focus)) {
    inserted = smart_quote(s, static_cast<char32_t>(text[0]));
  }
  if (auto r = s.insert_text(inserted, true); !r) return std::unexpected(r.error());
  // The characters listed end a word. The order of the tests matters too: `one_char` is false for
  // empty text, so text[0] is read only when there is a character.
  if (!autoformat || !one_char || std::string_view(" ,.;:!?").find(text[0]) == std::string_view::npos) {
    return InsertOutcome{};
  }
  const Pos caret = s.state().selection.focus;
  const Paragraph* typed_para = s.state().document.paragraph_at(caret);
  if (!typed_para) return InsertOutcome{};
  // A copy of the paragraph as typed, for the comparison and the undo state below; the pointer
  // would show the formatted text by then.
  const Paragraph as_typed = *typed_para;
  const Selection typed_selection = s.state().selection;
  bool listed = false;
  // The list comes first: when a label turns into a list its text is gone, and there is no word or
  // dash left for the later steps.
  if (text == " " && s.state().autocorrect.enabled) {
    auto made = autoformat_list(s);
    if (!made) return std::unexpected(made.error());
    listed = *made;
  }
  if (!listed && s.state().after_typing) {
    if (auto r = s.autocorrect_word(false); !r) {
      // A failed step must not leave behind a record of a correction for undo.
      s.state().autocorrect_undo.reset();
      return std::unexpected(r.error());
    }
  }
  if (!listed && text == " " && s.state().autocorrect.enabled && s.state().autocorrect.dashes) {
    if (auto r = autoformat_dashes(s); !r) {
      s.state().autocorrect_undo.reset();
      return std::unexpected(r.error());
    }
  }
  const Paragraph* now = s.state().document.paragraph_at(caret);
  // Compares content instead of asking the steps, so formatting that ends with the same paragraph
  // adds no undo state.
  const bool auto_formatted = now && !now->same_content(as_typed);
  if (auto_formatted) {
    // The undo state is the present document with this one paragraph put back as typed. Other
    // changes made since, such as a list added to the numbering, stay in it.
    Document before = s.state().document;
    if (auto slot = before.paragraph_at_or_err(caret)) {
      **slot = as_typed;
      (*slot)->renew_rev();
    }
    s.push_undo_state("AutoFormat", std::move(before), typed_selection);
    // A record without a depth has just been made by this keystroke. It is tied to the state
    // pushed above, so the depth must be read after the push.
    if (s.state().autocorrect_undo && !s.state().autocorrect_undo->undo_depth) s.state().autocorrect_undo->undo_depth = s.undo_depth();
  }
  // A record that still has no depth has no undo state to belong to, so it is dropped.
  if (s.state().autocorrect_undo && !s.state().autocorrect_undo->undo_depth) s.state().autocorrect_undo.reset();
  return InsertOutcome{auto_formatted, listed};
}

namespace {

Result text_insert(Session& s, const JsonValue& args) {
  auto typed = read_typed_text(args);
  if (!typed) return std::unexpected(typed.error());
  // The outcome says whether formatting happened; this command passes on just errors and answers
  // with the selection.
  if (auto done = text_insert_body(s, *typed); !done) return std::unexpected(done.error());
  return s.selection_value();
}

// --- one-character commands

template <char32_t C>
Result insert_char(Session& s, const JsonValue&) {
  // The character is a template argument, so each instance is a plain function that fits the
  // command table. It goes straight to insert_text, without the quotes and formatting of
  // text_insert_body.
  std::string text;
  append_utf8(text, C);
  if (auto r = s.insert_text(text, true); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// --- Enter

// "=rand(P,L)" and "=lorem(P,L)" at a paragraph's end: P paragraphs of L
// sample sentences (5 and 3 when not given or not within 1..200). None when
// the text is no such formula.
std::optional<std::string> sample_text(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kRand{
      "A blank page leaves room for a new idea.", "The morning light falls across a notebook on the desk.",
      "Small changes in spacing can give a story a different rhythm."};
  static constexpr std::array<std::string_view, 3> kLorem{
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
      "Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.",
      "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat."};
  if (text.size() <= 5) return std::nullopt;
  const std::array<std::string_view, 3>* sentences = nullptr;
  std::string_view rest;
  if (text.starts_with("=rand(")) {
    sentences = &kRand;
    // Skips the six characters of "=rand(", so `rest` starts with the arguments.
    rest = text.substr(6);
  } else if (text.size() > 6 && text.starts_with("=lorem(")) {
    sentences = &kLorem;
    rest = text.substr(7);
  } else {
    return std::nullopt;
  }
  if (!rest.ends_with(")")) return std::nullopt;
  rest.remove_suffix(1);
  // A further parenthesis means that this is some other formula, so it is left as text.
  if (rest.find_first_of("()") != std::string_view::npos) return std::nullopt;
  // Reads one argument, with spaces around it allowed. Three digits at most keep `n` small before
  // the range check: "200" passes, while "0", "201" and "1000" give none.
  const auto number = [](std::string_view v) -> std::optional<std::uint32_t> {
    while (!v.empty() && is_unicode_space(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && is_unicode_space(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    std::uint32_t n = 0;
    if (v.empty() || v.size() > 3) return std::nullopt;
    for (char c : v) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n < 1 || n > 200) return std::nullopt;
    return n;
  };
  std::uint32_t paragraphs = 5, count = 3;
  if (!rest.empty()) {
    // With a comma both numbers must be good or both defaults stand: "=rand(2,x)" gives 5
    // paragraphs of 3 sentences, as "=rand()" does. "=rand(2)" gives 2 paragraphs of 3.
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
      const auto p = number(rest.substr(0, comma)), l = number(rest.substr(comma + 1));
      if (p && l) {
        paragraphs = *p;
        count = *l;
      }
    } else if (const auto p = number(rest)) {
      paragraphs = *p;
    }
  }
  std::string out;
  for (std::uint32_t i = 0; i < paragraphs; ++i) {
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k > 0) out += ' ';
      // The three sentences repeat in turn, so with "=rand(1,4)" the fourth sentence is the first
      // again.
      out += (*sentences)[k % 3];
    }
    // Each paragraph ends in a carriage return, the last one too, so the caret ends up in a fresh
    // paragraph after the sample.
    out += '\r';
  }
  return out;
}

// The line a paragraph of three or more of one line character stands for.
std::optional<Border> typed_border_line(std::string_view text) {
  struct Line {
    char c;
    BorderStyle style;
    float width;
  };
  static constexpr Line kLines[] = {{'-', BorderStyle::Single, 0.75f}, {'=', BorderStyle::Double, 0.75f},
                                    {'_', BorderStyle::Thick, 1.5f},   {'*', BorderStyle::Dotted, 2.25f},
                                    {'#', BorderStyle::Triple, 0.75f}, {'~', BorderStyle::Wave, 0.75f}};
  if (text.size() < 3) return std::nullopt;
  for (const Line& l : kLines) {
    // Each character must be the same: "---" gives a single line, "--a" gives none.
    if (text.find_first_not_of(l.c) == std::string_view::npos) return Border{l.style, l.width, std::nullopt, 1};
  }
  return std::nullopt;
}

// The dash counts of a "+--+----+" paragraph: at most 63 pieces of dashes
// only.
std::optional<std::vector<std::uint32_t>> typed_table_columns(std::string_view text) {
  // The length test keeps a lone "+" from serving as both the first and the last character.
  if (text.size() < 2 || text.front() != '+' || text.back() != '+') return std::nullopt;
  std::vector<std::uint32_t> counts;
  std::string_view inner = text.substr(1, text.size() - 2);
  for (;;) {
    const std::size_t plus = inner.find('+');
    const std::string_view piece = inner.substr(0, plus);
    // An empty piece refuses the whole text, so neither "++" nor "+--++" makes a table.
    if (piece.empty() || piece.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
    // "+--+----+" has the inner part "--+----", which gives the counts 2 and 4.
    counts.push_back(static_cast<std::uint32_t>(piece.size()));
    if (counts.size() > 63) return std::nullopt;
    if (plus == std::string_view::npos) break;
    // Drops the piece and its plus. The last piece has no plus after it and has left the loop
    // already.
    inner.remove_prefix(plus + 1);
  }
  return counts;
}

// The paragraph at `q` becomes a horizontal line: the bottom border of the
// paragraph before it, or its own when none comes before.
std::expected<void, SessionError> autoformat_border(Session& s, const Pos& q, const Border& border) {
  // Set only when the block just before is a paragraph. A table there, or no block at all, leaves
  // it empty, and the line then goes on the paragraph itself.
  std::optional<IndexPath> before;
  if (!q.path.empty() && q.path.back() > 0) {
    IndexPath r = q.path;
    --r.back();
    if (const Block* b = s.state().document.block_at_path(q.story, r); b && b->para()) before = r;
  }
  auto para = s.state().document.paragraph_at_or_err(q);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  if (auto r = (*para)->delete_range(0, (*para)->text.size()); !r) return std::unexpected(SessionError::from_edit(r.error()));
  const auto set_bottom = [&border](Paragraph& p) {
    ParaProps& props = p.props.mut();
    // Borders are created only where there are none, so other sides already set stay.
    if (!props.borders) props.borders = Borders{};
    props.borders->bottom = border;
    p.renew_rev();
  };
  // The emptied paragraph is already below the line, so it takes the caret and no paragraph is
  // added.
  if (before) {
    auto above = s.state().document.paragraph_at_or_err(Pos{q.story, *before, 0});
    if (!above) return std::unexpected(SessionError::from_edit(above.error()));
    set_bottom(**above);
    s.state().selection = Selection::collapsed_at(Pos{q.story, q.path, 0});
    return {};
  }
  set_bottom(**para);
  // The line is now this paragraph's own bottom border, so the caret needs a new paragraph beneath
  // it.
  auto next = s.break_paragraph(Pos{q.story, q.path, 0}, true);
  if (!next) return std::unexpected(next.error());
  // The new paragraph has its borders removed, or the line could appear a second time under it.
  auto below = s.state().document.paragraph_at_or_err(*next);
  if (!below) return std::unexpected(SessionError::from_edit(below.error()));
  (*below)->props.mut().borders.reset();
  (*below)->renew_rev();
  s.state().selection = Selection::collapsed_at(*next);
  return {};
}

// The paragraph at `q` gives way to a one-row table whose columns share the
// text width as the dash counts do.
std::expected<void, SessionError> autoformat_table(Session& s, const Pos& q, const std::vector<std::uint32_t>& counts) {
  std::uint64_t sum = 0;
  for (std::uint32_t c : counts) sum += c;
  // Guards the division below against a zero sum.
  if (sum == 0) sum = 1;
  const SectionProps section = s.caret_section_props();
  // The room for text between the margins, less the gutter.
  float width = section.page_w - section.margin_left - section.margin_right - section.gutter;
  // Odd page settings must not spoil the table: a width that isn't a finite number becomes 468,
  // and anything under 36 is raised to 36.
  if (!std::isfinite(width)) width = 468;
  width = std::max(width, 36.0f);
  Table table = Table::new_grid(1, static_cast<std::uint32_t>(counts.size()), width);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // Counts 2 and 4 over a width of 468 give 2 * 468 / 6 = 156 and 4 * 468 / 6 = 312. Each column
    // gets at least 6, so many narrow columns together can exceed the text width.
    const float w = std::max(6.0f, static_cast<float>(counts[i]) * width / static_cast<float>(sum));
    if (i < table.grid.size()) table.grid[i] = w;
    // The cell's own width is set along with the grid, so the two agree.
    if (!table.rows.empty() && i < table.rows[0].cells.size()) table.rows[0].cells[i].props.mut().width = w;
  }
  auto para = s.state().document.paragraph_at_or_err(q);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  if (auto r = (*para)->delete_range(0, (*para)->text.size()); !r) return std::unexpected(SessionError::from_edit(r.error()));
  // The table takes the paragraph's path and pushes it down, so the emptied paragraph follows the
  // table.
  if (auto r = s.state().document.insert_block(q.story, q.path, Block(std::move(table))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  IndexPath first = q.path;
  // Row 0, cell 0 and its first paragraph.
  first.insert(first.end(), {0, 0, 0});
  s.state().selection = Selection::collapsed_at(Pos{q.story, first, 0});
  return {};
}

// Enter tries its special cases in order: controls that take no break, sample text, a typed line
// or table, then word correction and the plain break. The selection is deleted after the sample
// check but before the others, which look at the text as it then stands.
Done new_paragraph_body(Session& s) {
  // A single-line text control, a check box or a drop-down list takes no
  // paragraph break; the guard refuses locked and picture controls.
  if (const auto c = s.state().document.control_at(s.state().selection.focus)) {
    const auto& kind = c->control.kind.v;
    const auto* text = std::get_if<ControlKind::Text>(&kind);
    if ((text && !text->multi_line) || std::holds_alternative<ControlKind::CheckBox>(kind) ||
        std::holds_alternative<ControlKind::DropDown>(kind)) {
      return {};
    }
  }
  // Has to succeed before anything below edits the text; an error ends the key here.
  if (auto r = prepare_typing_in_controls(s); !r) return std::unexpected(r.error());
  if (s.state().selection.collapsed()) {
    const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
    if (p && s.state().selection.focus.off == p->text.size()) {
      // The whole paragraph has to be the formula, not just the part before the caret.
      if (auto sample = sample_text(p->text)) {
        // Moving the anchor to the paragraph's start selects the formula, so the sample replaces
        // it.
        s.state().selection.anchor.off = 0;
        if (auto r = s.insert_text(*sample, false); !r) return std::unexpected(r.error());
        return {};
      }
    }
  }
  if (auto r = s.delete_selection(); !r) return std::unexpected(r.error());
  if (s.state().autocorrect.enabled) {
    const Pos q = s.state().selection.focus;
    const Paragraph* p = s.state().document.paragraph_at(q);
    std::optional<Border> line;
    std::optional<std::vector<std::uint32_t>> columns;
    // The caret must be at the end of the text, and list items are left out.
    if (p && q.off == p->text.size() && !is_list_item(*p)) {
      if (s.state().autocorrect.border_lines) line = typed_border_line(p->text);
      // Tables are made only from paragraphs directly in the body, so one typed inside a cell
      // doesn't nest. A text that matches a border line isn't tried as a table.
      if (!line && q.story.is_body() && q.path.size() == 1) columns = typed_table_columns(p->text);
    }
    if (line || columns) {
      // Undo gives the plain Enter, the typed characters kept.
      Document document = s.state().document;
      const Selection selection = s.state().selection;
      // The break is made on the live document to get the plain result. That result is moved aside
      // for undo, the copy goes back in place, and the formatting then works on the unsplit
      // paragraph.
      auto at = s.break_paragraph(q, true);
      if (!at) return std::unexpected(at.error());
      Document plain = std::move(s.state().document);
      const Selection plain_selection = Selection::collapsed_at(*at);
      s.state().document = std::move(document);
      s.state().selection = selection;
      // Both functions expect the paragraph at `q` with its typed characters still there, so the
      // document has to be restored first.
      auto made = line ? autoformat_border(s, q, *line) : autoformat_table(s, q, *columns);
      if (!made) return std::unexpected(made.error());
      s.state().goal_x.reset();
      s.push_undo_state("AutoFormat", std::move(plain), plain_selection);
      return {};
    }
  }
  // At offset 0 there is no word before the caret to correct.
  if (s.state().selection.collapsed() && s.state().selection.focus.off != 0 && s.state().after_typing) {
    if (auto r = s.autocorrect_word(true); !r) return std::unexpected(r.error());
    // A correction made by Enter has no step of its own to learn from.
    if (s.state().autocorrect_undo && !s.state().autocorrect_undo->undo_depth) s.state().autocorrect_undo.reset();
  }
  // The focus is read again here, because a correction may have moved it.
  auto at = s.break_paragraph(s.state().selection.focus, true);
  if (!at) return std::unexpected(at.error());
  s.state().selection = Selection::collapsed_at(*at);
  s.state().goal_x.reset();
  return {};
}

// --- deletions

Done delete_range_selected(Session& s, const Pos& a, const Pos& b) {
  // Deletes by way of the selection, so single characters, words and tracked joins follow the same
  // path as a selected range.
  s.state().selection = Selection{a, b};
  if (auto r = s.delete_selection(); !r) return std::unexpected(r.error());
  return {};
}

// What Backspace and Delete do first: a selection goes as a whole, and a
// caret outside any paragraph stays; none when the key acts at the caret.
std::optional<Done> deletion_start(Session& s) {
  // The remembered column for vertical movement and the pending typing format belong to the old
  // caret, so both go before the text changes.
  s.state().goal_x.reset();
  s.state().typing_format.reset();
  if (!s.state().selection.collapsed()) return delete_range_selected(s, s.state().selection.anchor, s.state().selection.focus);
  if (!s.state().document.paragraph_at(s.state().selection.focus)) return {};
  return std::nullopt;
}

// In front of text, each press takes away one layer: first the list numbering, then the
// ListParagraph style with its indents, then a first-line indent, and at last the border to the
// block before. Each step returns, so the next one waits for another press.
Done backspace_body(Session& s) {
  if (auto done = deletion_start(s)) return std::move(*done);
  const Pos caret = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(caret);
  if (caret.off > 0) {
    const std::size_t b = prev_delete_boundary(p->text, static_cast<std::size_t>(caret.off));
    return delete_range_selected(s, Pos{caret.story, caret.path, b}, caret);
  }
  auto para = s.state().document.paragraph_at_or_err(caret);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  Paragraph& mp = **para;
  const bool list_paragraph_style = mp.props->style && *mp.props->style == "ListParagraph";
  // The first layer: numbering goes while text and style stay.
  if (is_list_item(mp)) {
    ParaProps& props = mp.props.mut();
    // An explicit zero is written only where the paragraph has no first-line indent of its own, so
    // an indent set by hand is kept.
    if (list_paragraph_style && !props.indent_first && (!props.indent_first_chars || *props.indent_first_chars == 0)) {
      props.indent_first = 0.0f;
    }
    // Number 0 is an explicit "no list", which is_list_item reads as such; clearing the value
    // would instead say nothing about lists.
    props.numbering = NumRef{0, 0};
    mp.renew_rev();
    return {};
  }
  // Reached by a ListParagraph that is no longer a list item, such as after the press that removed
  // its number. Style, numbering and indents are cleared together, so no list indent is left over.
  if (list_paragraph_style) {
    ParaProps& props = mp.props.mut();
    props.style.reset();
    props.numbering.reset();
    props.indent_left.reset();
    props.indent_first.reset();
    props.indent_left_chars.reset();
    props.indent_first_chars.reset();
    mp.renew_rev();
    return {};
  }
  // Either unit counts, and both are set to zero so that one can't keep the indent alive.
  if ((mp.props->indent_first && *mp.props->indent_first > 0) ||
      (mp.props->indent_first_chars && *mp.props->indent_first_chars > 0)) {
    ParaProps& props = mp.props.mut();
    props.indent_first = 0.0f;
    props.indent_first_chars = 0.0f;
    mp.renew_rev();
    return {};
  }
  // The first block of the body or of a cell has nothing before it to join.
  if (caret.path.empty() || caret.path.back() == 0) return {};
  const IndexPath prev_path = path_with_last(caret.path, caret.path.back() - 1);
  const Block* prev = s.state().document.block_at_path(caret.story, prev_path);
  if (prev && prev->is_para()) {
    // The end of the previous paragraph; deleting from there to the caret removes just the
    // paragraph mark between them.
    const Pos end{caret.story, prev_path, prev->para()->text.size()};
    // Tracked changes need the deletion to go through the session. Otherwise the document joins
    // the two directly and says where the caret belongs.
    if (s.state().document.settings.track_changes) return delete_range_selected(s, end, caret);
    auto r = s.state().document.delete_range(end, caret);
    if (!r) return std::unexpected(SessionError::from_edit(r.error()));
    s.state().selection = Selection::collapsed_at(*r);
    return {};
  }
  // A table before the paragraph: go to its last paragraph.
  std::optional<IndexPath> last;
  // Keeps the last path that begins with the table's path: for a table at {3}, {3, 1, 0, 0}
  // matches and {4} doesn't.
  for (const IndexPath& path : s.state().document.paragraph_paths(caret.story)) {
    if (path.size() > prev_path.size() && std::equal(prev_path.begin(), prev_path.end(), path.begin())) last = path;
  }
  if (!last) return {};
  // An empty paragraph after the table is removed on the way, but only if another paragraph
  // follows it.
  if (mp.text.empty() && s.has_next_paragraph(caret.story, caret.path)) {
    if (auto r = s.state().document.remove_block(caret.story, caret.path); !r) return std::unexpected(SessionError::from_edit(r.error()));
  }
  // `last` lies before the removed block, so its path still holds. `mp` may not be used from here
  // on.
  const Paragraph* lp = s.state().document.paragraph_at_path(caret.story, *last);
  s.state().selection = Selection::collapsed_at(Pos{caret.story, *last, lp ? lp->text.size() : 0});
  return {};
}

// Deletes the character after the caret, or at the end of a paragraph joins the next one. Unlike
// backspace_body, it doesn't touch lists or indents.
Done delete_body(Session& s) {
  if (auto done = deletion_start(s)) return std::move(*done);
  const Pos caret = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(caret);
  if (caret.off < p->text.size()) {
    // Goes to the next cluster boundary, so a letter and its combining marks are deleted together.
    const std::size_t b = next_cluster_boundary(p->text, static_cast<std::size_t>(caret.off));
    return delete_range_selected(s, caret, Pos{caret.story, caret.path, b});
  }
  if (caret.path.empty()) return {};
  const IndexPath next_path = path_with_last(caret.path, caret.path.back() + 1);
  // Null when no block follows, which the last case below relies on.
  const Block* next = s.state().document.block_at_path(caret.story, next_path);
  if (next && next->is_para()) {
    const Pos start{caret.story, next_path, 0};
    // With tracking, a deleted paragraph mark may stay in the document with a deletion recorded on
    // it, so the caret has to be placed by what really happened.
    if (s.state().document.settings.track_changes) {
      // The number of blocks before and after shows whether the paragraphs were joined.
      const BlockList* container = s.state().document.container_blocks(caret.story, caret.path);
      const std::size_t count = container ? container->size() : 0;
      auto r = delete_range_selected(s, caret, start);
      if (!r) return r;
      const BlockList* after = s.state().document.container_blocks(caret.story, caret.path);
      const Paragraph* here = s.state().document.paragraph_at(caret);
      // Same count and a mark flagged as deleted: nothing was joined, so the caret steps over to
      // the next paragraph. Left where it was, a second Delete would meet the same mark again.
      if (after && after->size() == count && here && here->mark->del) s.state().selection = Selection::collapsed_at(start);
      return {};
    }
    auto r = s.state().document.delete_range(caret, start);
    if (!r) return std::unexpected(SessionError::from_edit(r.error()));
    s.state().selection = Selection::collapsed_at(*r);
    return {};
  }
  if (next) {  // a table
    // An empty paragraph before a table is removed, unless it is the first block of its container.
    // Text before a table is never joined to it.
    if (p->text.empty() && caret.path.back() > 0) {
      if (auto r = s.state().document.remove_block(caret.story, caret.path); !r) return std::unexpected(SessionError::from_edit(r.error()));
      IndexPath cell = caret.path;
      // With the paragraph gone the table has moved up into its path, so adding row 0, cell 0,
      // paragraph 0 reaches the table's first cell.
      cell.insert(cell.end(), {0, 0, 0});
      s.state().selection = Selection::collapsed_at(Pos{caret.story, cell, 0});
    }
    return {};
  }
  // No block follows. A section break is looked at only for a paragraph directly in the body, and
  // not while changes are tracked.
  if (caret.story.is_body() && caret.path.size() == 1 && !s.state().document.settings.track_changes) {
    s.state().document.remove_section_break(caret.path[0]);
  }
  return {};
}

// Every deletion ends by giving a control it emptied its placeholder back.
Done with_placeholder_back(Session& s, Done done) {
  // After a failed deletion the error is passed on and the controls aren't touched.
  if (!done) return done;
  if (auto r = restore_empty_control_placeholder(s); !r) return std::unexpected(r.error());
  return {};
}

// A body's answer as a command's: the selection it leaves.
Result selection_after(Session& s, const Done& done) {
  if (!done) return std::unexpected(done.error());
  return s.selection_value();
}

// Enter doesn't go through with_placeholder_back, unlike the deletions below.
Result text_new_paragraph(Session& s, const JsonValue&) { return selection_after(s, new_paragraph_body(s)); }
Result text_backspace(Session& s, const JsonValue&) { return selection_after(s, with_placeholder_back(s, backspace_body(s))); }
Result text_delete(Session& s, const JsonValue&) { return selection_after(s, with_placeholder_back(s, delete_body(s))); }

}  // namespace

// The same bodies as the commands for these keys, for callers that need just success or error and
// not the selection as JSON.
std::expected<void, SessionError> edit_key_body(Session& s, EditKey key) {
  switch (key) {
    case EditKey::backspace: return with_placeholder_back(s, backspace_body(s));
    case EditKey::delete_forward: return with_placeholder_back(s, delete_body(s));
    case EditKey::new_paragraph: return new_paragraph_body(s);
  }
  return {};
}

namespace {

Result text_delete_word_back(Session& s, const JsonValue& args) {
  // A selection is deleted as plain Backspace would, not widened to whole words.
  if (!s.state().selection.collapsed()) return text_backspace(s, args);
  const Pos caret = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(caret);
  if (!p) return s.selection_value();
  // At the start of a paragraph there is no word to delete, so the key acts as Backspace, with its
  // steps for lists, indents and joining.
  if (caret.off == 0) return text_backspace(s, args);
  const std::size_t w = prev_word_start(p->text, static_cast<std::size_t>(caret.off));
  return selection_after(s, with_placeholder_back(s, delete_range_selected(s, Pos{caret.story, caret.path, w}, caret)));
}

// The mirror of text_delete_word_back: with a selection, or at the end of the paragraph, it acts
// as plain Delete.
Result text_delete_word_forward(Session& s, const JsonValue& args) {
  if (!s.state().selection.collapsed()) return text_delete(s, args);
  const Pos caret = s.state().selection.focus;
  const Paragraph* p = s.state().document.paragraph_at(caret);
  if (!p) return s.selection_value();
  if (caret.off >= p->text.size()) return text_delete(s, args);
  const std::size_t w = next_word_start(p->text, static_cast<std::size_t>(caret.off));
  return selection_after(s, with_placeholder_back(s, delete_range_selected(s, caret, Pos{caret.story, caret.path, w})));
}

// --- Tab and Shift+Tab

// The whole content of a cell selected: from the start of its first
// paragraph to the end of its last.
void select_cell_content(Session& s, const StoryRef story, const IndexPath& table, std::uint32_t row,
                         std::uint32_t cell) {
  // Paths below the cell start with the table's path, the row and the cell; the loop finds them by
  // that prefix.
  IndexPath cell_path = table;
  cell_path.insert(cell_path.end(), {row, cell});
  IndexPath first = cell_path;
  first.push_back(0);
  std::optional<IndexPath> last;
  for (const IndexPath& p : s.state().document.paragraph_paths(story)) {
    // Overwritten at each match, so the last one stays. A nested table's paragraphs match too,
    // since only the start of the path is compared.
    if (p.size() > cell_path.size() && std::equal(cell_path.begin(), cell_path.end(), p.begin())) last = p;
  }
  // A cell without paragraphs gives just a caret at the place where its first one would be.
  if (!last) {
    s.state().selection = Selection::collapsed_at(Pos{story, first, 0});
    return;
  }
  const Paragraph* end = s.state().document.paragraph_at_path(story, *last);
  s.state().selection = Selection{Pos{story, first, 0}, Pos{story, *last, end ? end->text.size() : 0}};
}

// Tab in a table: the next cell's content selected (the first cell of the
// next row after a row's last), a row like the last one added after the
// very last cell.
Result tab_in_table(Session& s, const EnclosingCell& at) {
  const StoryRef story = s.state().selection.focus.story;
  const Table* t = s.state().document.table_at_path(story, at.table);
  // The path doesn't lead to a table after all, so Tab types a tab character.
  if (!t) {
    if (auto r = s.insert_text("\t", true); !r) return std::unexpected(r.error());
    return s.selection_value();
  }
  std::uint32_t row = at.row, cell = at.cell + 1;
  // Past the row's last cell: on to the first cell of the next row.
  if (row >= t->rows.size() || t->rows[row].cells.size() <= cell) {
    row = at.row + 1;
    cell = 0;
  }
  // Only the last row leads here. After the insertion `row` is the new row's number, so the
  // selection below needs no change, but `t` must not be read again.
  if (row >= t->rows.size()) {
    auto table = s.state().document.table_at_or_err(story, at.table);
    if (!table) return std::unexpected(SessionError::from_edit(table.error()));
    (*table)->insert_row(at.row + 1, at.row);
  }
  select_cell_content(s, story, at.table, row, cell);
  return s.selection_value();
}

Result text_tab(Session& s, const JsonValue&) {
  const Selection sel = s.state().selection;
  // Tables come first, so in a cell Tab moves on even when several paragraphs are selected or the
  // cell holds a list.
  if (const auto at = path_enclosing_cell(sel.focus.path)) return tab_in_table(s, *at);
  // A selection over several paragraphs is indented; a tab character would replace it.
  if (sel.focus.story == sel.anchor.story && sel.focus.path != sel.anchor.path) {
    return s.execute("para.indent", JsonValue::object());
  }
  // Only a caret at the very start of a list item changes its level; further in, Tab types a tab.
  if (sel.collapsed() && sel.focus.off == 0) {
    if (const Paragraph* p = s.state().document.paragraph_at(sel.focus); p && is_list_item(*p)) {
      auto para = s.state().document.paragraph_at_or_err(sel.focus);
      if (!para) return std::unexpected(SessionError::from_edit(para.error()));
      NumRef n = *(*para)->props->numbering;
      // Levels run from 0 to 8, and a further Tab on level 8 leaves it there.
      n.level = static_cast<std::uint8_t>(std::min<int>(n.level + 1, 8));
      (*para)->props.mut().numbering = n;
      (*para)->renew_rev();
      return s.selection_value();
    }
  }
  if (auto r = s.insert_text("\t", true); !r) return std::unexpected(r.error());
  return s.selection_value();
}

Result text_back_tab(Session& s, const JsonValue&) {
  if (const auto at = path_enclosing_cell(s.state().selection.focus.path)) {
    // The caret goes to the start of the cell before (the last cell of the
    // row above from a row's first); nothing moves in the very first cell.
    if (at->cell == 0 && at->row == 0) return s.selection_value();
    std::uint32_t row = at->row, cell = at->cell;
    if (cell > 0) {
      --cell;
    } else {
      // The row is above 0 here, because the very first cell has returned already, so this can't
      // wrap.
      --row;
      const Table* t = s.state().document.table_at_path(s.state().selection.focus.story, at->table);
      // The row above may have fewer or more cells, so its own last cell is looked up; 0 serves
      // when there is none.
      cell = t && row < t->rows.size() && !t->rows[row].cells.empty()
                 ? static_cast<std::uint32_t>(t->rows[row].cells.size() - 1)
                 : 0;
    }
    IndexPath first = at->table;
    first.insert(first.end(), {row, cell, 0});
    s.state().selection = Selection::collapsed_at(Pos{s.state().selection.focus.story, first, 0});
    return s.selection_value();
  }
  // Lowers the level with the caret anywhere in the item, while text_tab raises it only from the
  // start.
  if (const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus); p && is_list_item(*p)) {
    auto para = s.state().document.paragraph_at_or_err(s.state().selection.focus);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    NumRef n = *(*para)->props->numbering;
    // An item on level 0 stays a list item on level 0.
    if (n.level > 0) --n.level;
    (*para)->props.mut().numbering = n;
    (*para)->renew_rev();
    return s.selection_value();
  }
  return s.execute("para.outdent", JsonValue::object());
}

// --- character codes

constexpr bool is_code_char(char32_t c) {
  // Leaves out control characters, including U+007F to U+009F, and U+FFFC, which stands for an
  // inline object.
  return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFC;
}

// Capital hexadecimal digits, at least four: U+00E9 gives "00E9" and U+1F600 gives "1F600".
std::string code_text(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Takes the lowest four bits each time and puts the digit in front, so the digits end up in
  // reading order.
  for (std::uint32_t v = c; v > 0; v >>= 4) out.insert(out.begin(), kHex[v & 15]);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

// Alt+X: the hexadecimal code before the caret (or selected) becomes its
// character, and a character becomes its code.
Result text_toggle_unicode(Session& s, const JsonValue&) {
  auto selected = selection_in_one_paragraph(s, "select a character code in one paragraph", "no paragraph at the caret");
  if (!selected) return std::unexpected(std::move(selected.error()));
  // `p` and `t` point into the document, so the replacement is worked out in full before
  // insert_text changes the paragraph.
  const auto& [start, end, p] = *selected;
  const std::string& t = p->text;
  std::string replacement;
  std::size_t from = 0;
  const std::size_t to = static_cast<std::size_t>(end.off);
  if (start.off != end.off) {
    // Offsets are bytes; cutting inside a character would yield broken UTF-8.
    if (end.off > t.size() || !utf8_boundary(t, static_cast<std::size_t>(start.off)) || !utf8_boundary(t, to)) {
      return std::unexpected(SessionError::failed("the caret isn't on a character boundary"));
    }
    from = static_cast<std::size_t>(start.off);
    std::string_view sel = std::string_view(t).substr(from, to - from);
    std::string_view code = sel;
    if (code.size() >= 2 && (code[0] == 'U' || code[0] == 'u') && code[1] == '+') code.remove_prefix(2);
    // A selection is read as a code first. Only when that fails is it taken as a character, and
    // then it must be exactly one.
    if (auto c = parse_hex_code_point(code)) {
      append_utf8(replacement, *c);
    } else {
      auto [c1, len] = utf8_at(sel, 0);
      if (len != sel.size() || !is_code_char(c1)) {
        return std::unexpected(SessionError::failed("select a character code (like 00E9) or one character"));
      }
      replacement = code_text(c1);
    }
  } else {
    if (to > t.size() || !utf8_boundary(t, to)) {
      return std::unexpected(SessionError::failed("the caret isn't on a character boundary"));
    }
    std::vector<std::size_t> starts;  // starts[k-1]: the offset k characters back
    // Goes back six characters at most, the number of digits in the highest code point, 10FFFF.
    for (std::size_t at = to; at > 0 && starts.size() < 6;) {
      at = utf8_prev(t, at);
      starts.push_back(at);
    }
    // The longest run is tried first, so "00E9" is read whole and not as the "E9" at its end.
    for (std::size_t k = starts.size(); k >= 1; --k) {
      const std::size_t a = starts[k - 1];
      if (auto c = parse_hex_code_point(std::string_view(t).substr(a, to - a))) {
        append_utf8(replacement, *c);
        from = a;
        // A "U+" in front of the code belongs to it and is replaced too.
        if (a >= 2 && (t[a - 2] == 'U' || t[a - 2] == 'u') && t[a - 1] == '+') from = a - 2;
        break;
      }
    }
    // No code ends at the caret, so the one character before it is turned into its code.
    if (replacement.empty()) {
      if (starts.empty() || !is_code_char(utf8_at(t, starts[0]).first)) {
        return std::unexpected(SessionError::failed("no character or code before the caret"));
      }
      from = starts[0];
      replacement = code_text(utf8_at(t, from).first);
    }
  }
  // Selects exactly the piece to be replaced, so insert_text puts the new text in its place.
  s.state().selection = Selection{Pos{start.story, start.path, from}, Pos{start.story, start.path, to}};
  s.state().typing_format.reset();
  if (auto r = s.insert_text(replacement, true); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// The OEM code page of a locale tag: 850 for the Western European
// languages (and English outside the US), else 437.
std::uint16_t oem_page_for_locale(const std::optional<std::string>& tag) {
  if (!tag) return 437;
  // Starts with one empty part, so back() has something to add to from the first character on.
  std::vector<std::string> parts{""};
  for (char c : *tag) {
    if (c == '-' || c == '_' || c == '.' || c == '@') parts.emplace_back();
    else parts.back().push_back(c);
  }
  std::string lang = parts[0];
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string region;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& q = parts[i];
    // The first part of two letters after the language is the region: "en_GB.UTF-8" splits into
    // en, GB, UTF and 8, and GB is taken. A longer part, such as a script name, is passed over.
    if (q.size() == 2 && std::isalpha(static_cast<unsigned char>(q[0])) && std::isalpha(static_cast<unsigned char>(q[1]))) {
      region = {static_cast<char>(std::toupper(static_cast<unsigned char>(q[0]))),
                static_cast<char>(std::toupper(static_cast<unsigned char>(q[1])))};
      break;
    }
  }
  static constexpr std::array<std::string_view, 18> kWestern{"ca", "da", "de", "es", "eu", "fi", "fo", "fr", "ga",
                                                             "gl", "is", "it", "nb", "nl", "nn", "no", "pt", "sv"};
  for (std::string_view w : kWestern) {
    if (lang == w) return 850;
  }
  // "en_GB" gives 850 and "en_US" 437; a plain "en" without a region gives 850.
  return lang == "en" && region != "US" ? 850 : 437;
}

// Reads an optional code page: a missing or non-numeric value gives the fallback, while a number
// must be in `pages` or the caller's message is returned as an error. The fallback itself isn't
// checked against the list.
std::expected<std::uint16_t, SessionError> code_page_arg(const JsonValue& args, std::string_view key,
                                                         std::span<const std::uint16_t> pages, std::uint16_t fallback,
                                                         std::string_view message) {
  const JsonValue& v = arg(args, key);
  if (!v.is_number()) return fallback;
  double d = v.get<double>();
  // Written as a negation so that NaN is caught along with negative numbers. Both become 0, which
  // neither list used here contains.
  if (!(d >= 0)) d = 0;
  // A fraction is dropped before the comparison, so 1252.9 is taken as 1252.
  const double whole = std::floor(d);
  for (std::uint16_t p : pages) {
    if (whole == p) return p;
  }
  return std::unexpected(SessionError::bad_params(std::string(message)));
}

Result text_type_code(Session& s, const JsonValue& args) {
  auto code = required_text(args, "code");
  if (!code) return std::unexpected(code.error());
  static constexpr std::array<std::uint16_t, 10> kAnsi{874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  static constexpr std::array<std::uint16_t, 6> kOem{437, 737, 850, 852, 857, 866};
  auto ansi = code_page_arg(args, "ansi", kAnsi, 1252,
                            "ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]");
  if (!ansi) return std::unexpected(ansi.error());
  // oem_page_for_locale gives 437 or 850, and both are in the list of allowed pages.
  auto oem = code_page_arg(args, "oem", kOem, oem_page_for_locale(system_locale()),
                           "oem must be one of [437, 737, 850, 852, 857, 866]");
  if (!oem) return std::unexpected(oem.error());
  auto c = char_from_keypad_code(*code, *ansi, *oem);
  // dump() puts the code in quotes and escapes it, so odd characters stay readable in the message.
  if (!c) return std::unexpected(SessionError::failed(JsonValue(*code).dump() + " isn't a character code"));
  std::string ch;
  append_utf8(ch, *c);
  // Goes in as typed text without `raw`, so a quote entered by its code is turned like one typed
  // on the keyboard.
  auto r = text_insert(s, JsonValue{{"text", ch}});
  // The answer is the usual selection, with the character that was made added to it.
  if (r && r->is_object()) (*r)["char"] = ch;
  return r;
}

}  // namespace

void register_text_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view none;
  // The size must match the number of entries: with a larger one the array would end in blank
  // commands, and these would be registered too.
  const std::array<CommandSpec, 21> records{{
      {"text.insert", "Type Text", "Editing", none, R"({"text": string})", nullptr, text_insert, true},
      {"text.newParagraph", "New Paragraph", "Editing", "Enter", "{}", nullptr, text_new_paragraph, true},
      {"text.lineBreak", "Line Break", "Editing", "Shift+Enter", "{}", nullptr, insert_char<0x0A>, true},
      {"text.pageBreak", "Page Break", "Insert › Pages", "Mod+Enter", "{}", nullptr, insert_char<0x0C>, true},
      {"text.columnBreak", "Column Break", "Layout › Breaks", "Mod+Shift+Enter", "{}", nullptr, insert_char<0x0E>, true},
      {"text.tab", "Tab", "Editing", "Tab", "{}", nullptr, text_tab, true},
      {"text.backTab", "Shift+Tab", "Editing", "Shift+Tab", "{}", nullptr, text_back_tab, true},
      {"text.backspace", "Backspace", "Editing", "Backspace", "{}", nullptr, text_backspace, true},
      {"text.delete", "Delete", "Editing", "Delete", "{}", nullptr, text_delete, true},
      {"text.deleteWordBack", "Delete Previous Word", "Editing", "Mod+Backspace / Alt+Backspace", "{}", nullptr,
       text_delete_word_back, true},
      {"text.deleteWordForward", "Delete Next Word", "Editing", "Mod+Delete / Alt+Delete", "{}", nullptr,
       text_delete_word_forward, true},
      {"text.nbsp", "Nonbreaking Space", "Insert › Symbols", "Mod+Shift+Space", "{}", nullptr, insert_char<0xA0>, true},
      {"text.nbHyphen", "Nonbreaking Hyphen", "Insert › Symbols", "Mod+Shift+-", "{}", nullptr, insert_char<0x2011>, true},
      {"text.optionalHyphen", "Optional Hyphen", "Insert › Symbols", "Mod+-", "{}", nullptr, insert_char<0xAD>, true},
      {"text.toggleUnicode", "Toggle Unicode Character", "Editing", "Alt+X", "{}", nullptr, text_toggle_unicode, true},
      {"text.typeCode", "Type Character Code", "Editing", none,
       R"({"code": string (decimal digits as typed on the keypad, e.g. "0233"), "ansi"?: 874 | 1250–1258 (the leading-0 code page, default 1252), "oem"?: 437 | 737 | 850 | 852 | 857 | 866 (default from the locale)})",
       nullptr, text_type_code, true},
      {"text.emDash", "Em Dash", "Insert › Symbols", "Mod+Alt+-", "{}", nullptr, insert_char<0x2014>, true},
      {"text.copyright", "Copyright Sign", "Insert › Symbols", "Mod+Alt+C", "{}", nullptr, insert_char<0xA9>, true},
      {"text.registered", "Registered Sign", "Insert › Symbols", "Mod+Alt+R", "{}", nullptr, insert_char<0xAE>, true},
      {"text.trademark", "Trademark Sign", "Insert › Symbols", "Mod+Alt+T", "{}", nullptr, insert_char<0x2122>, true},
      {"text.ellipsis", "Ellipsis", "Insert › Symbols", "Mod+Alt+.", "{}", nullptr, insert_char<0x2026>, true},
  }};
  // Added at the end, so commands already in `out` keep their places.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
