// The text actions and the paragraph operations of the application.
//
// Every operation that changes a paragraph pushes its undo snapshot first
// and leaves a pending caret placement with the selection it acted on, so
// the editor keeps the caret where the user had it.
#include "src/textpage/text_actions.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <cfloat>

#include <imgui.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "common/text/utf8.h"
#include "common/text/hex.h"
#include "common/unicode/case_map.h"
#include "src/fonts/families.h"
#include "src/app/app.h"
#include "src/app/find.h"
#include "src/app/translate.h"
#include "src/ribbon/colour_menu.h"
#include "src/ribbon/font_group.h"
#include "src/ribbon/kit.h"
#include "src/shell/look.h"
#include "src/text/text_format.h"

namespace tavix {

namespace {

// Status message on_focused_paragraph shows when no paragraph has the text focus. It is kept in
// Italian and goes through translate_ui_text when shown, not here.
constexpr std::string_view kClickParagraph = "Fai clic in un paragrafo.";

// The engine takes colours as text: a hash and six hex digits, so 0x123456 becomes "#123456".
std::string hex_colour(doc::Colour c) {
  std::string out = "#";
  ascii::append_hex(out, c, 6);
  return out;
}

// The engine command and arguments of a font action on cells.
std::pair<std::string_view, JsonValue> cell_font_command(const FontAction& a) {
  using K = FontAction::Kind;
  // Bold to Subscript carry no argument, so nothing here says whether the attribute goes on or
  // off; the text path passes that in through all_set. A colour change without a colour is sent as
  // "auto". Color sets the font colour, while Highlight sets the cells' fill.
  switch (a.kind) {
    case K::Bold: return {"home.bold", JsonValue::object()};
    case K::Italic: return {"home.italic", JsonValue::object()};
    case K::Underline: return {"home.underline", JsonValue::object()};
    case K::Strike: return {"home.strikethrough", JsonValue::object()};
    case K::Superscript: return {"home.superscript", JsonValue::object()};
    case K::Subscript: return {"home.subscript", JsonValue::object()};
    case K::Color: return {"home.fontColor", JsonValue{{"color", a.colour ? hex_colour(*a.colour) : "auto"}}};
    case K::Highlight: return {"home.fillColor", JsonValue{{"color", a.colour ? hex_colour(*a.colour) : "auto"}}};
    case K::Size: return {"home.fontSize", JsonValue{{"size", a.value}}};
    case K::StepSize: return {a.grow ? "home.increaseFontSize" : "home.decreaseFontSize", JsonValue::object()};
    case K::Font:
      return {"home.fontName", JsonValue{{"name", std::string(fonts::family_name(a.value))}}};
    case K::Clear: return {"edit.clearFormats", JsonValue::object()};
  }
  return {"", JsonValue::object()};
}

// Whether the attribute a toggling change flips is set on every format.
bool all_set(const std::vector<doc::CharFmt>& formats, std::size_t s, std::size_t e, FontAction::Kind kind) {
  using K = FontAction::Kind;
  // The format list can be shorter than the range asked for, so the end is cut to it. An empty
  // range answers false instead of the "all of nothing" true, and so does a kind that isn't a
  // toggle, such as Size. In a range with one bold and one plain character, Bold is not set.
  e = std::min(e, formats.size());
  if (s >= e) return false;
  for (std::size_t i = s; i < e; ++i) {
    const doc::CharFmt& f = formats[i];
    const bool on = kind == K::Bold        ? f.bold
                    : kind == K::Italic    ? f.italic
                    : kind == K::Underline ? f.underline
                    : kind == K::Strike    ? f.strike
                    : kind == K::Superscript ? f.sup
                    : kind == K::Subscript   ? f.sub
                                             : false;
    if (!on) return false;
  }
  return true;
}

// Both conditions matter: callers dereference app.sheet_selection without another check once this
// has returned true. When it is false they fall back to the focused paragraph.
bool sheet_target(const Application& app) { return app.sheet_active && app.sheet_selection.has_value(); }

// Code points of a text.
std::vector<char32_t> code_points(std::string_view s) {
  // Selections count code points, not bytes, so text must be spread out like this before a
  // selection offset can index it. The byte count is an upper bound for the reservation, as a
  // UTF-8 code point takes at least one byte. In "perché" the last letter is element 5 although it
  // fills two bytes.
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const utf8::Decoded d = utf8::decode(s, pos);
    out.push_back(d.code);
    pos += d.length;
  }
  return out;
}

bool letter_or_digit(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c)); }
bool letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool sentence_end(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

// Builds the sort key of sort_paragraphs, so that capitals and small letters compare alike. The
// result can differ in length from the input and must not be indexed with offsets into it.
std::string lower_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : code_points(s)) append_full_case(out, c, false);
  return out;
}

// An empty text counts as blank too, since the loop finds nothing to object to. sort_paragraphs
// relies on this to end a run at an empty paragraph.
bool blank(std::string_view s) {
  for (char32_t c : code_points(s))
    if (!u_isUWhiteSpace(static_cast<UChar32>(c))) return false;
  return true;
}

// Inserts `text` (which may hold line ends) at the selection of paragraph
// `index`: the first line joins the text before the selection, the last
// line the text after it, the lines between become paragraphs of their own.
// Returns the paragraph and caret where the inserted text ends.
std::pair<uint64_t, std::size_t> insert_lines(doc::CompositeDocument& d, std::size_t index, std::size_t s,
                                              std::size_t e, std::string_view text) {
  // Line ends are split on '\n' alone and '\r' is dropped, so a "\r\n" pair ends one line. There
  // is always at least one line, and a text ending in '\n' leaves an empty last one: "X\n" gives
  // "X" and "", which puts the caret at the start of a new paragraph.
  std::vector<std::string> lines;
  std::string current;
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(ch);
    }
  }
  lines.push_back(std::move(current));
  doc::TextBlock* t = d.blocks[index].text();
  // Replacing "bc" in "abcd" (s 1, e 3) with "X\nY\nZ" runs like this: the first line makes "aXd",
  // the split at 2 leaves "aX" and the tail "d", "Y" becomes a paragraph of its own, and "Z" joins
  // the tail as "Zd". The caret returned is 1, just after the "Z".
  t->replace_range(s, e, lines.front());
  if (lines.size() == 1) return {t->id, s + utf8::count(doc::make_well_formed(lines.front()))};
  // The length is counted on the well-formed text in code points, the unit of s, not in bytes of
  // the raw line. The split has to fall exactly between the inserted line and the text that
  // followed the selection.
  const std::size_t split_at = s + utf8::count(doc::make_well_formed(lines.front()));
  // The character format at the insertion point is taken before the split, while the paragraph is
  // still whole; the later lines are given this format.
  const doc::CharFmt tmpl = doc::extend_char_formats(t->formats, s, s + 1).front();
  doc::TextBlock tail = t->split_off(split_at);
  // Every pasted line takes the look of the paragraph it was pasted into.
  // (Copied first: inserting blocks moves the paragraph `t` points to.)
  const doc::ParaStyle kind = t->kind;
  const uint8_t indent = t->indent;
  const doc::ParaAlign align = t->align;
  const doc::ParaFmt look = t->para_fmt();
  const auto same_look = [&](doc::TextBlock& p) {
    p.kind = kind;
    p.indent = indent;
    p.align = align;
    p.set_para_fmt(look);
  };
  // `at` moves on with each insertion, so the lines keep their order and the last one lands after
  // the middle ones. From the first insertion on, `t` must not be used, which is why same_look
  // works on copies.
  std::size_t at = index + 1;
  for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
    doc::TextBlock p = doc::TextBlock::paragraph("");
    same_look(p);
    p.push_text(lines[k], tmpl);
    d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(at++), doc::DocBlock{std::move(p)});
  }
  // The last line joins the text that stood after the selection.
  doc::TextBlock last = doc::TextBlock::paragraph("");
  last.push_text(lines.back(), tmpl);
  // Measured before the tail is appended, so the caret stands between the pasted text and the old
  // text instead of at the end of the paragraph.
  const std::size_t caret = last.char_count();
  last.append(std::move(tail));
  same_look(last);
  // The id is read before `last` is moved into the document. Callers place the caret by id, which
  // does not depend on where the block sits in the list.
  const uint64_t last_id = last.id;
  d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(at), doc::DocBlock{std::move(last)});
  return {last_id, caret};
}

}  // namespace

// --- the focused paragraph

std::optional<std::size_t> Application::focused_paragraph() const {
  // Focus is stored as a paragraph id, not an index, so it survives blocks being inserted or
  // reordered. The price is this search, and an id that no longer matches any text block gives
  // none. An index returned here is good only until the block list changes.
  if (!text_focus) return std::nullopt;
  for (std::size_t i = 0; i < document.blocks.size(); ++i)
    if (const doc::TextBlock* t = document.blocks[i].text(); t != nullptr && t->id == *text_focus) return i;
  return std::nullopt;
}

// Returns an ordered range in code points, never past the end of the paragraph. The editor's
// selection wins when this paragraph has the focus and the editor's range belongs to it; otherwise
// a text_selection on this paragraph is used, and failing both, a collapsed caret at the end. An
// unknown id leaves n at 0 and so gives {0, 0}.
std::pair<std::size_t, std::size_t> Application::paragraph_selection(uint64_t id) const {
  std::size_t n = 0;
  for (const doc::DocBlock& b : document.blocks)
    if (const doc::TextBlock* t = b.text(); t != nullptr && t->id == id) n = t->char_count();
  // A stored range may run backwards or reach past a text that has since become shorter. With n =
  // 5, a range from 7 to 3 becomes {3, 5}.
  const auto limited = [n](const TextRange& r) {
    return std::pair{std::min(std::min(r.start, r.end), n), std::min(std::max(r.start, r.end), n)};
  };
  const bool editing = text_focus == id && editor_selection && editor_selection->block == id;
  if (!editing && text_selection && text_selection->block == id) return limited(*text_selection);
  if (editing) return limited(*editor_selection);
  return {n, n};
}

namespace {

// Runs `change` on the focused paragraph as one undo step, keeping the
// caret; without one, says so. True when it ran.
template <typename Change>
bool on_focused_paragraph(Application& app, Change&& change) {
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) {
    app.status_text = std::string(translate_ui_text(kClickParagraph));
    return false;
  }
  // The snapshot comes before `change` runs, so that undo finds the old paragraph. `change` may
  // set attributes but must not add or remove characters or blocks: `t` is a reference into the
  // block list, and the selection read here is reused as the caret afterwards.
  app.snapshot_for_edit();
  doc::TextBlock& t = *app.document.blocks[*index].text();
  const auto [s, e] = app.paragraph_selection(t.id);
  change(t);
  app.pending_cursor = TextRange{t.id, s, e};
  app.modified = true;
  return true;
}

}  // namespace

void Application::set_line_spacing(float factor) {
  if (!(factor > 0)) return;  // NaN or a factor of nothing: a wrong argument
  on_focused_paragraph(*this, [&](doc::TextBlock& t) { t.line = factor; });
}

void Application::set_no_spacing_style() {
  on_focused_paragraph(*this, [](doc::TextBlock& t) {
    // Only Normal has a counterpart without spacing, so headings, quotes and list items keep their
    // style.
    if (t.kind == doc::ParaStyle::Normal) t.kind = doc::ParaStyle::NoSpacing;
  });
}

void Application::set_paragraph_border(uint8_t kind) {
  // Checked before the cast, so that a number past Box, taken as the highest kind, never ends up
  // as a border value. This also returns before an undo step is made.
  if (kind > static_cast<uint8_t>(doc::ParaBorder::Box)) return;
  on_focused_paragraph(*this, [&](doc::TextBlock& t) { t.border = static_cast<doc::ParaBorder>(kind); });
}

void Application::set_paragraph_style(doc::ParaStyle style) {
  on_focused_paragraph(*this, [&](doc::TextBlock& t) { t.kind = style; });
}

void Application::toggle_bullet_list() {
  on_focused_paragraph(*this, [](doc::TextBlock& t) {
    // List membership is the paragraph's style, so a paragraph can't be bulleted and numbered at
    // once, and making a heading a list item replaces the heading. Switching off goes to Normal,
    // not back to the earlier style.
    t.kind = t.kind == doc::ParaStyle::Bullet ? doc::ParaStyle::Normal : doc::ParaStyle::Bullet;
  });
}

void Application::toggle_numbered_list() {
  on_focused_paragraph(*this, [](doc::TextBlock& t) {
    t.kind = t.kind == doc::ParaStyle::Numbered ? doc::ParaStyle::Normal : doc::ParaStyle::Numbered;
  });
}

void Application::set_paragraph_alignment(doc::ParaAlign align) {
  on_focused_paragraph(*this, [&](doc::TextBlock& t) { t.align = align; });
}

void Application::increase_indent() {
  // The sum is done in int and held at 8 before it is narrowed again.
  on_focused_paragraph(*this, [](doc::TextBlock& t) { t.indent = static_cast<uint8_t>(std::min(t.indent + 1, 8)); });
}

void Application::decrease_indent() {
  // The subtraction is done in int, so 0 - 1 is -1 and is held at 0; in uint8_t it would wrap to
  // 255.
  on_focused_paragraph(*this, [](doc::TextBlock& t) { t.indent = static_cast<uint8_t>(std::max(t.indent - 1, 0)); });
}

// Modes are 0 for capitals, 1 for small letters, 2 for a capital at each word start and 3 for a
// capital at each sentence start. The new text is built completely from a decoded copy before the
// snapshot is taken and the paragraph touched.
void Application::change_case(uint8_t mode) {
  if (mode > 3) return;
  const std::optional<std::size_t> index = focused_paragraph();
  if (!index) return;
  doc::TextBlock& t = *document.blocks[*index].text();
  // Gives every character its format entry, which the slice of t.formats taken further down needs
  // to stay inside the vector.
  t.fill_formats();
  auto [s, e] = paragraph_selection(t.id);
  const std::vector<char32_t> chars = code_points(t.text);
  // With only a caret, the whole paragraph is converted, and the range left for the editor covers
  // all of it too.
  if (s == e) {
    s = 0;
    e = chars.size();
  }
  bool word_start = true;
  bool sentence_start = true;
  // A selection can begin in the middle of a word or sentence, so the starting state is read from
  // the text before it. With "ondo" selected in "Mondo", the "M" before it is a letter, so mode 2
  // does not capitalise the "o". For sentences the scan goes back over white space to the nearest
  // other character and asks whether it ends a sentence.
  if (s > 0) {
    word_start = !letter_or_digit(chars[s - 1]);
    sentence_start = false;
    for (std::size_t k = s; k-- > 0;) {
      if (u_isUWhiteSpace(static_cast<UChar32>(chars[k]))) continue;
      sentence_start = sentence_end(chars[k]);
      break;
    }
  }
  std::string replaced;
  for (std::size_t k = s; k < e; ++k) {
    const char32_t c = chars[k];
    bool upper = false;
    switch (mode) {
      case 0: upper = true; break;
      case 1: upper = false; break;
      case 2: upper = word_start; break;
      default: upper = sentence_start && letter(c); break;
    }
    append_full_case(replaced, c, upper);
    // Anything but a letter or digit starts a new word, the apostrophe included: mode 2 turns
    // "l'ora" into "L'Ora". For sentences only a letter uses up the pending capital, while spaces
    // and digits leave it waiting, so mode 3 turns "ciao. 2 gatti" into "Ciao. 2 Gatti".
    word_start = !letter_or_digit(c);
    if (letter(c))
      sentence_start = false;
    else if (sentence_end(c))
      sentence_start = true;
  }
  snapshot_for_edit();
  const std::vector<doc::CharFmt> old(t.formats.begin() + static_cast<std::ptrdiff_t>(s),
                                      t.formats.begin() + static_cast<std::ptrdiff_t>(e));
  t.replace_range(s, e, replaced);
  // Full case mapping can change the number of characters: "ß" in capitals is "SS". The old
  // formats are put back one for one only when the count is unchanged; otherwise they would no
  // longer line up with their characters, and the formats set by replace_range stay.
  if (utf8::count(replaced) == e - s)
    std::copy(old.begin(), old.end(), t.formats.begin() + static_cast<std::ptrdiff_t>(s));
  pending_cursor = TextRange{t.id, s, e};
  modified = true;
}

void Application::sort_paragraphs(bool descending) {
  const std::optional<std::size_t> index = focused_paragraph();
  if (!index) {
    status_text = std::string(translate_ui_text("Fai clic in un paragrafo dell'elenco da ordinare."));
    return;
  }
  const doc::ParaStyle style = document.blocks[*index].text()->kind;
  // A run is made of neighbouring text blocks with the focused paragraph's style. A table or other
  // non-text block, a different style or a blank paragraph ends it, so sorting never carries a
  // paragraph across one of these.
  const auto member = [&](std::size_t i) {
    const doc::TextBlock* t = document.blocks[i].text();
    return t != nullptr && t->kind == style && !blank(t->text);
  };
  std::size_t first = *index;
  std::size_t last = *index + 1;
  while (first > 0 && member(first - 1)) --first;
  while (last < document.blocks.size() && member(last)) ++last;
  const std::size_t count = last - first;
  if (count < 2) {
    status_text = std::string(translate_ui_text("C'è un solo paragrafo da ordinare."));
    return;
  }
  // Taken only once there are at least two paragraphs to sort, and before the blocks are moved out
  // below, since the snapshot must hold them intact.
  snapshot_for_edit();
  std::vector<std::pair<std::string, doc::DocBlock>> run;
  run.reserve(count);
  for (std::size_t i = first; i < last; ++i)
    run.emplace_back(lower_text(document.blocks[i].text()->text), std::move(document.blocks[i]));
  // The lowered keys are compared byte by byte, so "Bruno", "anna", "Carla" become "anna",
  // "Bruno", "Carla". Both directions use a strict comparison, so paragraphs with equal keys keep
  // their document order, even when descending.
  std::stable_sort(run.begin(), run.end(), [descending](const auto& a, const auto& b) {
    return descending ? a.first > b.first : a.first < b.first;
  });
  // Exactly `count` blocks were moved out and the same number go back into the same slots, so the
  // blocks around the run keep their indexes.
  for (std::size_t k = 0; k < count; ++k) document.blocks[first + k] = std::move(run[k].second);
  modified = true;
  status_text = format_ui_text("Ordinati {} paragrafi.", {std::to_string(count)});
}

void Application::delete_paragraph(std::size_t block_index) {
  if (block_index >= document.blocks.size() || document.blocks[block_index].text() == nullptr) return;
  snapshot_for_edit();
  // The document keeps at least one block: deleting the only one puts an empty paragraph in its
  // place.
  if (document.blocks.size() == 1) {
    document.blocks[0] = doc::DocBlock::paragraph("");
  } else {
    document.remove_block(block_index);
  }
  // Focus and both selections refer to paragraphs by id and may name the one just removed, so all
  // three are dropped, whichever paragraph they pointed to.
  text_focus.reset();
  text_selection.reset();
  editor_selection.reset();
  modified = true;
}

// --- the ribbon's actions

void apply_font_action(Application& app, const FontAction& action) {
  if (sheet_target(app)) {
    auto [command, args] = cell_font_command(action);
    if (action.kind == FontAction::Kind::Font && action.value >= fonts::kFamilyCount) return;
    app.run_on_sheet(command, std::move(args));
    return;
  }
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) return;
  doc::TextBlock& t = *app.document.blocks[*index].text();
  // Both all_set and common_char_format read the format list, so each character needs its entry
  // first.
  t.fill_formats();
  const auto [s, e] = app.paragraph_selection(t.id);
  const float default_size = text::style_look(t.kind).size;
  if (s == e) {
    // A collapsed caret: the change waits in the typing format.
    doc::TextBlock one = doc::TextBlock::paragraph("x");
    // The change builds on what is already waiting for this paragraph, so Bold and then Italic at
    // the same caret add up. Without a waiting format it starts from the format at the caret. A
    // scratch paragraph of one character lets apply_char_format do the work, so typing formats and
    // selected text follow the same rules.
    if (app.typing_format && app.typing_format->first == t.id)
      one.formats[0] = app.typing_format->second;
    else if (std::optional<doc::CharFmt> f = text::common_char_format(t.formats, s, s))
      one.formats[0] = *f;
    one.apply_char_format(0, 1, action, {all_set(one.formats, 0, 1, action.kind), default_size});
    // Stored with the paragraph's id, so that a format chosen here is not picked up in another
    // paragraph.
    app.typing_format = std::pair{t.id, one.formats[0]};
    app.pending_cursor = TextRange{t.id, s, e};
    return;
  }
  app.snapshot_for_edit();
  // all_set looks at the selection before the change, so a partly bold selection reports "not set"
  // and a fully bold one "set"; the block needs that to know which way a toggle goes.
  t.apply_char_format(s, e, action, {all_set(t.formats, s, e, action.kind), default_size});
  app.pending_cursor = TextRange{t.id, s, e};
  app.modified = true;
}

void ribbon_align_action(Application& app, uint8_t index) {
  // The order must match doc::ParaAlign, because the same index picks a command here and is cast
  // to an alignment below.
  static constexpr std::string_view kCommands[] = {"home.alignLeft", "home.alignCenter", "home.alignRight",
                                                   "home.justify"};
  if (index > 3) return;
  if (sheet_target(app)) {
    app.run_on_sheet(kCommands[index], JsonValue::object());
    return;
  }
  app.set_paragraph_alignment(static_cast<doc::ParaAlign>(index));
}

std::optional<ClipboardKind> clipboard_kind(std::string_view name) noexcept {
  if (name == "cut") return ClipboardKind::Cut;
  if (name == "copy") return ClipboardKind::Copy;
  if (name == "paste") return ClipboardKind::Paste;
  return std::nullopt;
}

void clipboard_action(Application& app, ClipboardKind kind) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  if (sheet_target(app)) {
    if (kind == ClipboardKind::Paste) {
      // ImGui may return null when the clipboard holds no text; the sheet then gets an empty text.
      const char* clip = ImGui::GetClipboardText();
      app.paste_text_on_sheet(clip != nullptr ? clip : "");
      return;
    }
    JsonValue result;
    bool ran = false;
    if (kind == ClipboardKind::Copy) {
      // A copy changes nothing: no undo step.
      app.commit_cell_edit();
      // Copied after the commit, so the command runs on the selection as it stands once the open
      // cell edit has been closed.
      const ActiveSelection sel = *app.sheet_selection;
      CommandResult r = app.document.run_sheet_command(sel.sheet, sel.row, sel.col, sel.range(), "edit.copy",
                                                       JsonValue::object());
      if (r) {
        result = std::move(*r);
        ran = true;
      } else {
        app.status_text = r.error();
      }
    } else {
      ran = app.run_on_sheet("edit.cut", JsonValue::object(), &result);
    }
    // Only a command that ran and returned a "text" string replaces the clipboard. After a failure
    // the user's earlier clipboard content stays.
    if (ran && result.is_object() && result.contains("text") && result["text"].is_string())
      ImGui::SetClipboardText(result["text"].get<std::string>().c_str());
    return;
  }
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) return;
  doc::TextBlock& t = *app.document.blocks[*index].text();
  const auto [s, e] = app.paragraph_selection(t.id);
  if (kind != ClipboardKind::Paste) {
    if (s == e) return;
    const std::vector<char32_t> chars = code_points(t.text);
    std::string selected;
    // s and e are code point offsets, so the selection is encoded again from the decoded
    // characters; cutting the UTF-8 string at those numbers could split a character.
    for (std::size_t k = s; k < e; ++k) utf8::append(selected, chars[k]);
    ImGui::SetClipboardText(selected.c_str());
    if (kind == ClipboardKind::Copy) return;
    app.snapshot_for_edit();
    t.replace_range(s, e, "");
    app.pending_cursor = TextRange{t.id, s, s};
    app.modified = true;
    return;
  }
  const char* clip = ImGui::GetClipboardText();
  // Nothing to paste means no snapshot either, so undo gains no empty step.
  if (clip == nullptr || *clip == '\0') return;
  app.snapshot_for_edit();
  // insert_lines may insert blocks, after which `t` can dangle. The caret therefore uses the id
  // returned, which for several lines belongs to the last pasted paragraph and not to `t`.
  const auto [id, caret] = insert_lines(app.document, *index, s, e, doc::make_well_formed(clip));
  app.pending_cursor = TextRange{id, caret, caret};
  app.modified = true;
}

std::optional<doc::CharFmt> current_char_format(const Application& app) {
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) return std::nullopt;
  const doc::TextBlock& t = *app.document.blocks[*index].text();
  if (app.typing_format && app.typing_format->first == t.id) return app.typing_format->second;
  const auto [s, e] = app.paragraph_selection(t.id);
  return text::common_char_format(t.formats, s, e);
}

void format_painter_action(Application& app) {
  // Comes before the target is looked at, so a held format can be put down with neither a sheet
  // nor a paragraph active. Past this point both holders are empty, and only one of them gets
  // filled.
  if (app.format_painter || app.text_format_painter) {
    app.format_painter = false;
    app.text_format_painter.reset();
    return;
  }
  if (sheet_target(app)) {
    app.commit_cell_edit();
    const ActiveSelection sel = *app.sheet_selection;
    // Picking up changes nothing in the workbook: no undo step.
    const CommandResult picked = app.document.run_sheet_command(sel.sheet, sel.row, sel.col, sel.range(),
                                                                "edit.formatPainter", JsonValue::object());
    if (!picked) {
      app.status_text = picked.error();
      return;
    }
    app.format_painter = true;
    app.status_text = std::string(translate_ui_text("Seleziona le celle a cui dare il formato."));
    return;
  }
  const std::optional<std::size_t> index = app.focused_paragraph();
  if (!index) {
    app.status_text = std::string(translate_ui_text("Fai clic in un paragrafo."));
    return;
  }
  std::optional<doc::CharFmt> format = current_char_format(app);
  if (!format) {
    // A selection of mixed formats gives the format of its first character.
    const doc::TextBlock& t = *app.document.blocks[*index].text();
    const std::size_t start = app.paragraph_selection(t.id).first;
    // The format list may be shorter than the text, and a caret at the end has no character after
    // it; both cases give the default format.
    format = start < t.formats.size() ? t.formats[start] : doc::CharFmt{};
  }
  app.text_format_painter = *format;
  app.status_text = std::string(translate_ui_text("Seleziona il testo a cui dare il formato."));
}

void toggle_formatting_marks(Application& app) { app.show_formatting_marks = !app.show_formatting_marks; }

// --- menus

namespace {

// One item of a drop-down: a button as wide as the menu; a click closes it.
bool menu_item(std::string_view label, bool translate = true) {
  const std::string text(translate ? translate_ui_text(label) : label);
  // As wide as the menu, and never narrower than its label: a drop-down
  // sized to its contents would otherwise shrink its buttons to nothing.
  const float fit = ImGui::CalcTextSize(text.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
  // Returns true only in the frame of the click, so callers can run the action straight away. The
  // label is also the button's ImGui id, so two items of one menu need different texts.
  if (!ImGui::Button(text.c_str(), ImVec2(std::max(fit, ImGui::GetContentRegionAvail().x), 0))) return false;
  ImGui::CloseCurrentPopup();
  return true;
}

void bold_heading(std::string_view label) {
  const std::string text(translate_ui_text(label));
  ImGui::TextUnformatted(text.c_str());
}

// The stored factor is the label divided by roughly 1.15, which makes "1,15" the neutral 1.0: for
// "2,0", 2.0 / 1.15 is about 1.74. A new entry has to be scaled the same way.
constexpr SpacingChoice kSpacings[] = {{"1,0", 0.87f}, {"1,15", 1.0f}, {"1,5", 1.3f},
                                       {"2,0", 1.74f}, {"2,5", 2.17f}, {"3,0", 2.6f}};

}  // namespace

std::span<const SpacingChoice> line_spacing_choices() { return kSpacings; }

void draw_paragraph_sort_menu(Application& app) {
  if (menu_item("Ordina dalla A alla Z")) app.sort_paragraphs(false);
  if (menu_item("Ordina dalla Z alla A")) app.sort_paragraphs(true);
}

void draw_line_spacing_menu(Application& app) {
  bold_heading("Interlinea");
  for (const SpacingChoice& c : kSpacings)
    if (menu_item(c.label, false)) app.set_line_spacing(c.factor);
  ImGui::Separator();
  if (menu_item("Nessuno spazio dopo il paragrafo")) app.set_no_spacing_style();
}

void draw_paragraph_border_menu(Application& app) {
  // The numbers are ParaBorder values as set_paragraph_border casts them, listed in the menu's
  // order and not in numeric order.
  static constexpr std::pair<std::string_view, uint8_t> kBorders[] = {{"Bordo inferiore", 1},
                                                                      {"Bordo superiore", 2},
                                                                      {"Bordo superiore e inferiore", 3},
                                                                      {"Bordi esterni", 4},
                                                                      {"Nessun bordo", 0}};
  for (const auto& [label, kind] : kBorders)
    if (menu_item(label)) app.set_paragraph_border(kind);
}

void draw_case_menu(Application& app) {
  // The numbers are the modes of change_case and have to stay in step with its switch.
  if (menu_item("MAIUSCOLO")) app.change_case(0);
  if (menu_item("minuscolo", false)) app.change_case(1);
  if (menu_item("Iniziali Maiuscole")) app.change_case(2);
  if (menu_item("Come una frase")) app.change_case(3);
}

void draw_character_menu(Application& app) {
  const std::pair<std::string_view, FontAction> kEntries[] = {
      {"Grassetto (Ctrl+B)", FontAction::bold()},      {"Corsivo (Ctrl+I)", FontAction::italic()},
      {"Sottolineato (Ctrl+U)", FontAction::underline()}, {"Barrato", FontAction::strike()},
      {"Ingrandisci", FontAction::step_size(true)},     {"Riduci", FontAction::step_size(false)},
      {"Cancella formattazione", FontAction::clear()},
  };
  for (const auto& [label, action] : kEntries)
    if (menu_item(label)) apply_font_action(app, action);
}

void font_colour_submenus(Application& app) {
  const std::string family_title(translate_ui_text("Tt  Tipo di carattere"));
  if (ImGui::BeginMenu(family_title.c_str())) {
    const DocumentFaces& faces = document_faces();
    ribbon::FamilyFonts family_faces{};
    // Each family is represented in the list by the first of its faces.
    for (std::size_t f = 0; f < fonts::kFamilyCount; ++f) family_faces[f] = faces[f][0];
    if (const std::optional<std::size_t> f =
            ribbon::draw_font_family_menu(ribbon::listed_families(fonts::loaded_faces()), family_faces))
      apply_font_action(app, FontAction::font(static_cast<uint8_t>(*f)));
    ImGui::EndMenu();
  }
  // The cells have no highlighter of their own: on a sheet both the fill
  // and the highlighter colour the cells' background, as the ribbon's
  // marker button does.
  struct ColourMenu {
    std::string_view title, first_entry;
    bool highlight;
  };
  // The last two menus differ only in their title: both send a highlight change, for text as well
  // as for cells.
  constexpr ColourMenu kMenus[] = {{"🎨  Colore carattere", "Automatico", false},
                                   {"▧  Colore riempimento", "Nessun colore", true},
                                   {"🖍  Colore evidenziatore", "Nessun colore", true}};
  for (const ColourMenu& m : kMenus) {
    const std::string title(translate_ui_text(m.title));
    // ImGui wants EndMenu only after a BeginMenu that returned true, so a closed menu skips
    // straight to the next one.
    if (!ImGui::BeginMenu(title.c_str())) continue;
    ribbon::ColourChoice choice;
    ribbon::color_palette_menu(translate_ui_text(m.first_entry), choice);
    ImGui::EndMenu();
    // `choice` is created anew for each menu and frame, and the action is applied after EndMenu,
    // outside the menu's drawing. Without a pick there is no action.
    if (const std::optional<FontAction> action = ribbon::colour_action(choice, m.highlight))
      apply_font_action(app, *action);
  }
}

void draw_paragraph_style_menu(Application& app) {
  static constexpr std::pair<std::string_view, doc::ParaStyle> kStyles[] = {
      {"Normale", doc::ParaStyle::Normal},     {"Nessuna spaziatura", doc::ParaStyle::NoSpacing},
      {"Titolo", doc::ParaStyle::Title},       {"Titolo 1", doc::ParaStyle::Heading1},
      {"Titolo 2", doc::ParaStyle::Heading2},  {"Titolo 3", doc::ParaStyle::Heading3},
      {"Citazione", doc::ParaStyle::Quote},
  };
  for (const auto& [label, style] : kStyles)
    if (menu_item(label)) app.set_paragraph_style(style);
}

void draw_paragraph_menu(Application& app) {
  if (menu_item("• Elenco puntato")) app.toggle_bullet_list();
  if (menu_item("1. Elenco numerato")) app.toggle_numbered_list();
  ImGui::Separator();
  static constexpr std::pair<std::string_view, doc::ParaAlign> kAligns[] = {
      {"Allinea a sinistra", doc::ParaAlign::Left},
      {"Centra", doc::ParaAlign::Center},
      {"Allinea a destra", doc::ParaAlign::Right},
      {"Giustifica", doc::ParaAlign::Justify},
  };
  for (const auto& [label, align] : kAligns)
    if (menu_item(label)) app.set_paragraph_alignment(align);
  ImGui::Separator();
  if (menu_item("⇥ Aumenta rientro")) app.increase_indent();
  if (menu_item("⇤ Riduci rientro")) app.decrease_indent();
}

// Only the delete entry uses block_index. The other actions go to the active sheet selection or
// the focused paragraph, so the caller has to have put the focus on this paragraph if they are
// meant to act on it.
void paragraph_menu(Application& app, std::size_t block_index, MenuContents insert_here) {
  const auto entry = [](std::string_view icon, std::string_view label) {
    return ribbon::menu_entry(icon, translate_ui_text(label));
  };
  if (entry("✂", "Taglia")) clipboard_action(app, ClipboardKind::Cut);
  if (entry("⎘", "Copia")) clipboard_action(app, ClipboardKind::Copy);
  if (entry("📋", "Incolla")) clipboard_action(app, ClipboardKind::Paste);
  ImGui::Separator();
  const auto submenu = [&](std::string_view label, auto&& draw) {
    const std::string text(translate_ui_text(label));
    if (ImGui::BeginMenu(text.c_str())) {
      draw(app);
      ImGui::EndMenu();
    }
  };
  submenu("A  Carattere", draw_character_menu);
  font_colour_submenus(app);
  submenu("Aa  Maiuscole/minuscole", draw_case_menu);
  submenu("¶  Stile", draw_paragraph_style_menu);
  submenu("☰  Paragrafo", draw_paragraph_menu);
  // The labels' words are translated, their symbols kept.
  const auto symbol_submenu = [&](std::string_view symbol, std::string_view label, void (*draw)(Application&)) {
    // Only the words go to the translation, and the symbol is put in front afterwards.
    const std::string text = std::string(symbol) + "  " + std::string(translate_ui_text(label));
    if (ImGui::BeginMenu(text.c_str())) {
      draw(app);
      ImGui::EndMenu();
    }
  };
  symbol_submenu("A↓Z", "Ordina", draw_paragraph_sort_menu);
  symbol_submenu("↕", "Interlinea", draw_line_spacing_menu);
  symbol_submenu("▣", "Bordi", draw_paragraph_border_menu);
  ImGui::Separator();
  if (insert_here != nullptr) submenu("+  Inserisci qui", insert_here);
  if (entry("🔍", "Trova e sostituisci…")) open_find(app, true);
  ImGui::Separator();
  // Kept last because deleting shifts the blocks behind it, after which block_index would name a
  // different one.
  if (entry("✖", "Elimina paragrafo")) app.delete_paragraph(block_index);
}

void caret_to_page_text(Application& app, std::size_t first, std::size_t end) {
  end = std::min(end, app.document.blocks.size());
  // Walks backwards with i one past the block examined, so the unsigned counter never drops below
  // zero: with first 2 and end 5 it looks at blocks 4, 3 and 2. If first is not below end, the
  // loop does not run.
  for (std::size_t i = end; i > first; --i) {
    const doc::TextBlock* t = app.document.blocks[i - 1].text();
    if (t == nullptr) continue;
    // An open cell edit is committed before the focus leaves the grid. Clearing sheet_active
    // afterwards makes sheet_target false, so the next ribbon action goes to this paragraph even
    // though a cell selection may still be stored.
    app.commit_cell_edit();
    const std::size_t n = t->char_count();
    app.pending_cursor = TextRange{t->id, n, n};
    app.text_focus = t->id;
    app.sheet_active = false;
    app.current_block = i - 1;
    app.redraw.request();
    return;
  }
}

}  // namespace tavix
