// The form dialogs of characters and paragraphs: Font, Paragraph (with its
// Asian Typography page), Tabs, Borders and Shading, Define New List, the
// Phonetic Guide, Enclose Characters and Language.
#include <algorithm>
#include <charconv>
#include <cctype>

#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/ui/colors/colour_grid.h"
#include "word/ui/dialogs/detail/define_list_dialogs.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/paragraph_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"
#include "word/ui/field_numbers.h"

namespace tavix::word::ui {

namespace form {
namespace {

// ---- font ---------------------------------------------------------------

// The font dialog's fields.
struct FontForm {
  // The text fields stay empty when the engine reports nothing for them, and font_dialog_props
  // leaves an empty one out. The size is text rather than a number for the same reason: an empty
  // field is a size not known, which no number could say.
  std::string font, east_asian_font, size, color;
  bool show_east_asian = false;
  double spacing = 0;
  int kern_mode = 2;  // 0 off, 1 from the threshold, 2 not set
  double kern_threshold = 12;
  bool bold = false, italic = false, underline = false, strike = false, superscript = false, subscript = false,
       small_caps = false, caps = false, hidden = false;
  // The names given here are the keys of the dialog's state. The controls, the change test and
  // font_after_set all get them through key(), so a rename here reaches them. A new member has to
  // be listed to be stored in the state and read back from it.
  static constexpr auto fields() {
    using F = FontForm;
    return std::tuple{field("font", &F::font),
                      field("eastAsianFont", &F::east_asian_font),
                      field("showEastAsian", &F::show_east_asian),
                      field("size", &F::size),
                      field("color", &F::color),
                      field("spacing", &F::spacing),
                      field("kernMode", &F::kern_mode),
                      field("kernThreshold", &F::kern_threshold),
                      field("bold", &F::bold),
                      field("italic", &F::italic),
                      field("underline", &F::underline),
                      field("strike", &F::strike),
                      field("superscript", &F::superscript),
                      field("subscript", &F::subscript),
                      field("smallCaps", &F::small_caps),
                      field("caps", &F::caps),
                      field("hidden", &F::hidden)};
  }
};

// Kept beside the font dialog's fields: the character properties it opened
// with, against which OK finds what changed.
struct OpenedFont {
  // Lives in the same state object as the FontForm fields, so its name must not match one of
  // theirs. It holds the output of font_dialog_props, not the raw answer of the engine, so that
  // both sides of the comparison in font_calls have been through the same conversion.
  JsonValue props;
  static constexpr auto fields() { return std::tuple{field("initialProps", &OpenedFont::props)}; }
};

// The font's switches: the field, its key, its label.
struct FontFlag {
  // Pointer to the member of FontForm, so that one loop can fill each switch in open_font and
  // another can build its check box in font_controls.
  bool FontForm::*member;
  std::string_view key, label;
};
// The order here is the order of the check boxes. The keys also serve to read the answer of
// format.state, so a switch must carry the same name there. font_dialog_props does not use this
// table but writes each switch by hand, so a new one needs a line there as well.
constexpr FontFlag kFontFlags[] = {
    {&FontForm::bold, key(&FontForm::bold), "Bold"},
    {&FontForm::italic, key(&FontForm::italic), "Italic"},
    {&FontForm::underline, key(&FontForm::underline), "Underline"},
    {&FontForm::strike, key(&FontForm::strike), "Strikethrough"},
    {&FontForm::superscript, key(&FontForm::superscript), "Superscript"},
    {&FontForm::subscript, key(&FontForm::subscript), "Subscript"},
    {&FontForm::small_caps, key(&FontForm::small_caps), "Small caps"},
    {&FontForm::caps, key(&FontForm::caps), "All caps"},
    {&FontForm::hidden, key(&FontForm::hidden), "Hidden"}};

// Tells whether a text holds at least one East Asian character, by decoding it one code point at a
// time and stopping at the first hit. An empty text gives false. open_font uses it to decide
// whether the field for the Asian font is worth showing.
bool east_asian(std::string_view t) {
  for (std::size_t off = 0; off < t.size();) {
    const auto [c, n] = utf8_at(t, off);
    // A decoded length of zero would leave the offset where it is and the loop would not end, so
    // the rest of the text is given up.
    if (n == 0) break;
    off += n;
    const auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
    // Besides ideographs, kana and Hangul, the ranges take in East Asian punctuation and the
    // full-width forms. The character あ is U+3042 and falls in 0x2E80 to 0x9FFF, so it counts; é
    // is U+00E9 and falls in none of them.
    if (in(0x1100, 0x11FF) || in(0x2E80, 0x9FFF) || in(0xA960, 0xA97F) || in(0xAC00, 0xD7FF) || in(0xF900, 0xFAFF) ||
        in(0xFE30, 0xFE4F) || in(0xFF00, 0xFFEF) || in(0x20000, 0x3FFFF))
      return true;
  }
  return false;
}

// The shortest decimal text of a size: 11 gives "11", 10.5 gives "10.5",
// "10,5" in the Italian interface, as its number fields write it.
std::string size_text(const JsonValue& v) {
  // Without a number there is no size to show, and the field starts empty. parse_dialog_number
  // then decides on OK whether the field holds a size to send.
  if (!v.is_number()) return {};
  char buf[32];
  // The cast to float matters: to_chars writes the fewest digits that give back the same value of
  // its type. A float 10.1 widened to double would print as 10.100000381469727, while as a float
  // it prints as 10.1. The buffer is ample for the shortest text of a float.
  const auto r = std::to_chars(buf, buf + sizeof buf, float(v.get<double>()));
  std::string text(buf, r.ptr);
  if (decimal_comma()) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Asks the engine for the formatting at the selection, turns the answer into a FontForm and stores
// beside it the properties that form stands for. The second argument, the variant, is not used,
// since the font dialog goes by a single name.
std::optional<EditorDialog> open_font(Editor& editor, std::size_t) {
  Session& s = *editor.session;
  auto read = s.execute("format.state", JsonValue::object());
  // If the command fails or answers with something other than an object, an empty object stands
  // in. The dialog still opens, with its fields built from missing values.
  const JsonValue f = read && read->is_object() ? *read : JsonValue::object();
  const std::string_view lang = current_language().code;
  std::string sample;
  // The sample is the selected text, or with a bare caret the whole text of the paragraph around
  // it. It serves only to look for East Asian characters.
  if (!s.selection().collapsed()) sample = s.selection_text();
  else if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) sample = p->text;
  const JsonValue& kern = detail::member(f, "kern");
  // Three cases come out of this value below. No number gives mode 2, not set; 0 gives mode 0,
  // off; 14 gives mode 1 with a threshold of 14. In the first two cases the threshold field is
  // preset to 12, ready for someone who turns kerning on.
  const double k = kern.is_number() ? kern.get<double>() : 0;
  FontForm r;
  r.font = font_display_name(editor.font_list, text(f, "font"));
  r.east_asian_font = font_display_name(editor.font_list, text(f, "fontEastAsia"));
  // One reason out of three is enough: an interface in Chinese, Japanese or Korean, an Asian font
  // already set, or East Asian characters in the sample. The result is stored in the state, so the
  // field does not come and go while the dialog is open.
  r.show_east_asian = lang.starts_with("zh") || lang.starts_with("ja") || lang.starts_with("ko") ||
                      !r.east_asian_font.empty() || east_asian(sample);
  r.size = size_text(detail::member(f, "size"));
  r.color = text(f, "color");
  r.spacing = double(float(finite_or(num(f, "spacing"), 0)));
  r.kern_mode = !kern.is_number() ? 2 : k > 0 ? 1 : 0;
  r.kern_threshold = k > 0 ? k : 12.0;
  for (const FontFlag& one : kFontFlags) r.*(one.member) = flag(f, one.key);
  JsonValue st = record_state(r);
  // The baseline is computed from the finished state by the same function that OK uses. Anything
  // the conversion rounds, trims or drops is then rounded, trimmed or dropped on both sides, and a
  // dialog closed untouched finds no difference.
  write_record(OpenedFont{font_dialog_props(st)}, st);
  return EditorDialog("font", 0, std::move(st));
}

std::vector<DialogControl> font_controls(const EditorDialog& d, const Editor&) {
  // The list depends on the state: the Asian font field follows show_east_asian, and the threshold
  // appears only while kerning is on. The two page names decide which tab a control lies on.
  const FontForm f = read_record<FontForm>(d.state);
  const std::string p0 = "Font", p1 = "Advanced";
  std::vector<DialogControl> out;
  out.push_back(simple(key(&FontForm::font), "Font", ControlKind::text, p0));
  if (f.show_east_asian) out.push_back(simple(key(&FontForm::east_asian_font), "Asian text font", ControlKind::text, p0));
  out.push_back(simple(key(&FontForm::size), "Size", ControlKind::text, p0));
  out.push_back(simple(key(&FontForm::color), "Font color", ControlKind::colour, p0));
  for (const FontFlag& one : kFontFlags) out.push_back(simple(one.key, std::string(one.label), ControlKind::check, p0));
  out.push_back(number(key(&FontForm::spacing), "Spacing", "pt", -1584, 1584, 0.1, p1));
  // The values are the numbers of kern_mode written as text, so they must stay in step with the
  // cases in font_dialog_props.
  out.push_back(choice(key(&FontForm::kern_mode), "Kerning for fonts", {{"2", "(not set)"}, {"1", "On"}, {"0", "Off"}}, p1));
  if (f.kern_mode == 1) out.push_back(number(key(&FontForm::kern_threshold), "Points and above", "pt", 1, 1638, 0.5, p1));
  return out;
}

// Sends only the properties that differ from those the dialog opened with. On a selection with
// mixed formatting, what was not touched is therefore not flattened to one value.
Answer font_calls(const EditorDialog& d, const Editor& editor) {
  // A key missing here is not visited by the loop below and so is not sent. Emptying the font or
  // size field thus means leave it as it is, and the kerning choice "(not set)" likewise sends no
  // kerning.
  JsonValue now = font_dialog_props(d.state);
  for (std::string_view k : {"font", "fontEa"})
    if (auto it = now.find(std::string(k)); it != now.end())
      *it = font_family_for_display(editor.font_list, it->get<std::string>());
  // These names are still the ones shown in the dialog, while the loop above has just turned the
  // names in `now` into font families. The test below therefore converts the old name too before
  // it calls a font changed; otherwise a font whose shown name differs from its family would be
  // sent on each OK.
  const JsonValue was = read_record<OpenedFont>(d.state).props;
  JsonValue props = JsonValue::object();
  for (auto it = now.begin(); it != now.end(); ++it) {
    const JsonValue& before = detail::member(was, it.key());
    if (before != *it && !(it.key().starts_with("font") && before.is_string() &&
                           font_family_for_display(editor.font_list, before.get<std::string>()) == *it))
      props[it.key()] = *it;
  }
  // With nothing changed there is no command at all, rather than a format.set with an empty
  // object.
  if (props.empty()) return Calls{};
  return Calls{{"format.set", JsonValue{{"props", std::move(props)}}}};
}

// Runs after a field was set, and acts only on the colour. An emptied colour becomes the word
// "auto", which font_dialog_props turns into the automatic colour; left empty, it would put no
// colour in the properties and OK would change nothing.
void font_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  if (path == key(&FontForm::color) && read_record<FontForm>(d.state).color.empty())
    d.state[std::string(key(&FontForm::color))] = "auto";  // the Automatic colour
}

// ---- paragraph ----------------------------------------------------------

// The paragraph dialog's fields: lengths in the session's unit, spacing in
// points.
struct ParagraphForm {
  // Index of the page shown, in the order of paragraph_controls: 0 indents and spacing, 1 line and
  // page breaks, 2 Asian typography. paragraph_dialog_props does not read it, so moving between
  // the pages does not count as a change.
  int page = 0;
  std::string align;
  bool bidi = false;
  // Left and right are the sides as seen on the page, also for a right-to-left paragraph.
  // paragraph_form_of swaps them on the way in, and paragraph_calls sends them apart from the rest
  // on the way out.
  double left = 0, right = 0, first_line = 0, space_before = 0, space_after = 0, line_multiple = 1;
  bool keep_next = false, keep_lines = false, page_break_before = false, widow_control = false,
       mirror_indents = false, contextual_spacing = false, suppress_line_numbers = false, suppress_hyphens = false,
       kinsoku = false, word_wrap = false, overflow_punct = false, top_line_punct = false, auto_space_de = false,
       auto_space_dn = false;
  // As with the font, these names are the keys of the state. Those of the switches are also the
  // property names sent to the engine, through kParaFlags, so renaming one changes the command as
  // well as the dialog.
  static constexpr auto fields() {
    using F = ParagraphForm;
    return std::tuple{field("page", &F::page),
                      field("align", &F::align),
                      field("bidi", &F::bidi),
                      field("left", &F::left),
                      field("right", &F::right),
                      field("firstLine", &F::first_line),
                      field("spaceBefore", &F::space_before),
                      field("spaceAfter", &F::space_after),
                      field("lineMultiple", &F::line_multiple),
                      field("keepNext", &F::keep_next),
                      field("keepLines", &F::keep_lines),
                      field("pageBreakBefore", &F::page_break_before),
                      field("widowControl", &F::widow_control),
                      field("mirrorIndents", &F::mirror_indents),
                      field("contextualSpacing", &F::contextual_spacing),
                      field("suppressLineNumbers", &F::suppress_line_numbers),
                      field("suppressHyphens", &F::suppress_hyphens),
                      field("kinsoku", &F::kinsoku),
                      field("wordWrap", &F::word_wrap),
                      field("overflowPunct", &F::overflow_punct),
                      field("topLinePunct", &F::top_line_punct),
                      field("autoSpaceDE", &F::auto_space_de),
                      field("autoSpaceDN", &F::auto_space_dn)};
  }
};

// Kept beside the paragraph dialog's fields: the properties of the first
// paragraph it opened on, those every selected paragraph shares, and the
// names of the others (their values differ between the paragraphs).
struct OpenedParagraphs {
  // `common` and `mixed` split the keys of `props` between them: each key of the first paragraph's
  // properties is in exactly one of the two. With a single paragraph `mixed` is an empty array.
  JsonValue props, common, mixed;
  static constexpr auto fields() {
    using F = OpenedParagraphs;
    return std::tuple{field("initialProps", &F::props), field("initialCommon", &F::common),
                      field("initialMixed", &F::mixed)};
  }
};

// The paragraph's switches: the dialog's field, the paragraph's property,
// the key both are sent under.
struct ParaFlag {
  bool ParagraphForm::*form;
  bool ResolvedPara::*para;
  std::string_view key;
};
// One table serves both directions: paragraph_form_of copies from the resolved paragraph into the
// form, and paragraph_dialog_props writes the form out under the key. A switch missing here would
// be neither read nor sent, even with its control in place. The check boxes themselves are listed
// separately in paragraph_controls.
constexpr ParaFlag kParaFlags[] = {
    {&ParagraphForm::keep_next, &ResolvedPara::keep_next, key(&ParagraphForm::keep_next)},
    {&ParagraphForm::keep_lines, &ResolvedPara::keep_lines, key(&ParagraphForm::keep_lines)},
    {&ParagraphForm::page_break_before, &ResolvedPara::page_break_before, key(&ParagraphForm::page_break_before)},
    {&ParagraphForm::widow_control, &ResolvedPara::widow_control, key(&ParagraphForm::widow_control)},
    {&ParagraphForm::mirror_indents, &ResolvedPara::mirror_indents, key(&ParagraphForm::mirror_indents)},
    {&ParagraphForm::contextual_spacing, &ResolvedPara::contextual_spacing, key(&ParagraphForm::contextual_spacing)},
    {&ParagraphForm::suppress_line_numbers, &ResolvedPara::suppress_line_numbers,
     key(&ParagraphForm::suppress_line_numbers)},
    {&ParagraphForm::suppress_hyphens, &ResolvedPara::suppress_hyphens, key(&ParagraphForm::suppress_hyphens)},
    {&ParagraphForm::kinsoku, &ResolvedPara::kinsoku, key(&ParagraphForm::kinsoku)},
    {&ParagraphForm::word_wrap, &ResolvedPara::word_wrap, key(&ParagraphForm::word_wrap)},
    {&ParagraphForm::overflow_punct, &ResolvedPara::overflow_punct, key(&ParagraphForm::overflow_punct)},
    {&ParagraphForm::top_line_punct, &ResolvedPara::top_line_punct, key(&ParagraphForm::top_line_punct)},
    {&ParagraphForm::auto_space_de, &ResolvedPara::auto_space_de, key(&ParagraphForm::auto_space_de)},
    {&ParagraphForm::auto_space_dn, &ResolvedPara::auto_space_dn, key(&ParagraphForm::auto_space_dn)}};

// Works on the resolved properties, those in force once the styles are applied, not just the ones
// set on the paragraph itself. Lengths are converted to the session's unit; the page is only
// passed through.
ParagraphForm paragraph_form_of(const Session& s, const Paragraph& p, int page) {
  const ResolvedPara r = s.document().styles->resolved_para_props_wrapper(*p.props);
  const float ppu = per_unit(s);
  ParagraphForm f;
  f.page = page;
  f.align = std::string(enum_name(r.align));
  // In a right-to-left paragraph the stored left and right are the reverse of what is seen, so
  // they trade names here. The second test must be an else: without it, "left" would become
  // "right" and at once "left" again. Centred and justified text stays as it is.
  if (r.bidi && f.align == "left") f.align = "right";
  else if (r.bidi && f.align == "right") f.align = "left";
  f.bidi = r.bidi;
  // The same exchange for the indents. A right-to-left paragraph with a stored left indent of 36
  // points and no right one shows 0 at the left and the 36 points, in the session's unit, at the
  // right.
  f.left = in_unit(r.bidi ? r.indent_right : r.indent_left, ppu);
  f.right = in_unit(r.bidi ? r.indent_left : r.indent_right, ppu);
  f.first_line = in_unit(r.indent_first, ppu);
  f.space_before = finite_or(r.space_before, 0);
  f.space_after = finite_or(r.space_after, 0);
  // The field can express a multiple only. Another line rule shows as 1, and since the stored
  // baseline is built from the same form, that 1 is not sent unless the field is changed.
  f.line_multiple = r.line_spacing.rule == LineRule::Multiple ? finite_or(r.line_spacing.value, 1) : 1.0;
  for (const ParaFlag& one : kParaFlags) f.*(one.form) = r.*(one.para);
  return f;
}

// Fills the fields from the first selected paragraph, then compares the others with it to find
// which properties they share. Gives no dialog when there is no paragraph to work on.
std::optional<EditorDialog> open_paragraph(Editor& editor, std::size_t variant) {
  const int page = variant == 1 ? 2 : 0;  // Asian Typography is the third page
  const Session& s = *editor.session;
  std::vector<const Paragraph*> paragraphs;
  // The paths are looked up in the story where the selection has its focus. A path that leads to
  // no paragraph is skipped, so the list holds no null pointers.
  for (const IndexPath& path : s.selected_paragraph_paths())
    if (const Paragraph* p = s.document().paragraph_at(Pos{s.selection().focus.story, path, 0})) paragraphs.push_back(p);
  // If the selection yielded no paragraph, the one at the focus is taken.
  if (paragraphs.empty())
    if (const Paragraph* p = s.document().paragraph_at(s.selection().focus)) paragraphs.push_back(p);
  if (paragraphs.empty()) return std::nullopt;
  const float ppu = per_unit(s);
  const ParagraphForm first = paragraph_form_of(s, *paragraphs.front(), page);
  EditorDialog d("paragraph", 0, record_state(first));
  const JsonValue props0 = paragraph_dialog_props(d.state, ppu);
  JsonValue common = props0;
  // Starts from all the first paragraph's properties and strikes out whatever a later paragraph
  // lacks or has with another value. It ends early once nothing is left in common. With left
  // indents of 0, 0 and 1, "left" survives the second paragraph and goes at the third.
  for (std::size_t i = 1; i < paragraphs.size() && !common.empty(); ++i) {
    const JsonValue props = paragraph_dialog_props(record_state(paragraph_form_of(s, *paragraphs[i], page)), ppu);
    // erase hands back the iterator that follows the removed entry. Advancing the old one after
    // the erase would use an iterator that is no longer valid.
    for (auto it = common.begin(); it != common.end();)
      it = props.contains(it.key()) && props[it.key()] == *it ? std::next(it) : common.erase(it);
  }
  JsonValue mixed = JsonValue::array();
  // What the first paragraph has but the others do not all share. In the example of three left
  // indents, this array holds "left".
  for (auto it = props0.begin(); it != props0.end(); ++it)
    if (!common.contains(it.key())) mixed.push_back(it.key());
  // Written into the same state as the fields, which is why it comes after the comparison: props0
  // was taken from the state while it held the form alone.
  write_record(OpenedParagraphs{props0, std::move(common), std::move(mixed)}, d.state);
  return d;
}

std::vector<DialogControl> paragraph_controls(const EditorDialog&, const Editor& editor) {
  using F = ParagraphForm;
  const Session& s = *editor.session;
  // The unit's label goes beside the length fields, and the last value bounds them on both sides,
  // so a negative indent can be entered.
  const auto [u, ppu, big] = Measure(s);
  const std::string p0 = "Indents and Spacing", p1 = "Line and Page Breaks", p2 = "Asian Typography";
  std::vector<DialogControl> out;
  out.push_back(choice(key(&F::align), "Alignment",
                       {{"left", "Left"}, {"center", "Centered"}, {"right", "Right"}, {"justify", "Justified"},
                        {"distribute", "Distributed"}},
                       p0));
  out.push_back(simple(key(&F::bidi), "Right-to-left", ControlKind::check, p0));
  out.push_back(number(key(&F::left), "Left", u, -big, big, 0.1, p0));
  out.push_back(number(key(&F::right), "Right", u, -big, big, 0.1, p0));
  out.push_back(number(key(&F::first_line), "First line", u, -big, big, 0.1, p0));
  out.push_back(simple(key(&F::mirror_indents), "Mirror indents", ControlKind::check, p0));
  out.push_back(number(key(&F::space_before), "Before", "pt", 0, 1584, 6, p0));
  out.push_back(number(key(&F::space_after), "After", "pt", 0, 1584, 6, p0));
  out.push_back(number(key(&F::line_multiple), "Line spacing", "", 0.06, 132, 0.5, p0));
  out.push_back(simple(key(&F::contextual_spacing), "Don't add space between paragraphs of the same style",
                       ControlKind::check, p0));
  // These are the switches of the second page and, in the loop after it, of the third. They are
  // listed by hand to give each its label and place; mirror indents and contextual spacing are on
  // the first page instead.
  for (auto [k, l] : {std::pair{key(&F::widow_control), "Widow/Orphan control"}, {key(&F::keep_next), "Keep with next"},
                      {key(&F::keep_lines), "Keep lines together"}, {key(&F::page_break_before), "Page break before"},
                      {key(&F::suppress_line_numbers), "Suppress line numbers"},
                      {key(&F::suppress_hyphens), "Don't hyphenate"}})
    out.push_back(simple(k, l, ControlKind::check, p1));
  for (auto [k, l] : {std::pair{key(&F::kinsoku), "Apply East Asian rules to first and last characters"},
                      {key(&F::word_wrap), "Allow Latin text to wrap in the middle of a word"},
                      {key(&F::overflow_punct), "Allow punctuation to extend past the border"},
                      {key(&F::top_line_punct), "Allow hanging punctuation at the start of a line"},
                      {key(&F::auto_space_de), "Space between Asian and Latin text"},
                      {key(&F::auto_space_dn), "Space between Asian text and numbers"}})
    out.push_back(simple(k, l, ControlKind::check, p2));
  return out;
}

// Compares the fields with the properties of the first paragraph alone. A property in which the
// paragraphs differ is not sent as long as its field is left as it was, so each paragraph keeps
// its own value.
Answer paragraph_calls(const EditorDialog& d, const Editor& editor) {
  const JsonValue now = paragraph_dialog_props(d.state, per_unit(*editor.session));
  const JsonValue was = read_record<OpenedParagraphs>(d.state).props;
  JsonValue props = JsonValue::object(), on_page = JsonValue::object();
  for (auto it = now.begin(); it != now.end(); ++it) {
    if (detail::member(was, it.key()) == *it) continue;
    const std::string& k = it.key();
    // The form holds these three as sides of the page, not as sides relative to the direction of
    // the text. They travel in a separate object, "onPage", so that the receiver can tell the two
    // meanings apart.
    if (k == "align" || k == "left" || k == "right") on_page[k] = *it;
    else props[k] = *it;
  }
  if (props.empty() && on_page.empty()) return Calls{};
  // "props" is present even when it is empty, as when only the alignment changed; "onPage" is
  // added only when it has something in it.
  JsonValue args{{"props", std::move(props)}};
  if (!on_page.empty()) args["onPage"] = std::move(on_page);
  return Calls{{"para.set", std::move(args)}};
}

// A page with grey lines as the paragraph would lie on it.
void paragraph_preview(Ui& ui, const EditorDialog& d, const Rect& r) {
  const ParagraphForm f = read_record<ParagraphForm>(d.state);
  const ImU32 grey = IM_COL32(190, 190, 190, 255), dark = IM_COL32(90, 90, 90, 255);
  const float x0 = r.min.x + 12, x1 = r.max.x - 12;
  // Indents are held between -2 and 6 units, so they move an edge by -12 to 36 pixels. An indent
  // of 1.5 shows as 9 pixels, and one of 20 as 36, which keeps the drawing legible whatever was
  // typed.
  const double scale = 6;  // pixels per unit
  const float left = x0 + float(std::clamp(f.left, -2.0, 6.0) * scale);
  const float right = x1 - float(std::clamp(f.right, -2.0, 6.0) * scale);
  const float first = float(std::clamp(f.first_line, -2.0, 6.0) * scale);
  // Half a pixel to the point, at most 24 points, so the paragraph moves down by 12 pixels at the
  // most.
  const float before = float(std::clamp(f.space_before, 0.0, 24.0)) / 2;
  const double mult = std::clamp(f.line_multiple, 0.5, 3.0);
  const std::string align = detail::member(d.state, key(&ParagraphForm::align)).is_string() ? f.align : "left";
  ui.painter.fill_rect({{x0, r.min.y + 8}, {x1, r.min.y + 11}}, grey, 0);
  float y = r.min.y + 18 + before;
  // Draws up to four lines and stops short of the closing grey bar. The step is 5 times the line
  // spacing plus 2: 7 pixels at single spacing, 12 at double, 17 at the limit of 3.
  for (int i = 0; i < 4 && y < r.max.y - 18; ++i, y += float(5 * mult + 2)) {
    const float a = i == 0 ? left + first : left;
    // The last line ends halfway, as the end of a paragraph does. It is the one that tells the
    // alignments apart, so the two corrections below move that line only; justified and
    // distributed text is drawn like left-aligned text.
    const float b = i == 3 ? (left + right) / 2 : right;
    float s = a, e = b;
    if (align == "right" && i == 3) {
      s = right - (b - a);
      e = right;
    }
    if (align == "center" && i == 3) {
      const float w = b - a;
      s = (left + right - w) / 2;
      e = s + w;
    }
    // A line is at least 4 pixels wide, so that large indents on both sides cannot turn the
    // rectangle inside out.
    ui.painter.fill_rect({{s, y}, {std::max(s + 4, e), y + 3}}, dark, 0);
  }
  ui.painter.fill_rect({{x0, r.max.y - 12}, {x1, r.max.y - 9}}, grey, 0);
}

// ---- tabs ---------------------------------------------------------------

// A tab stop of the list: its position in the session's unit, its
// alignment and its leader.
struct TabRow {
  // Converted from the engine's length by open_tabs and back by tabs_calls. It also serves as the
  // identity of a stop: two rows with the same position count as the same stop when tabs_calls
  // looks for those taken away.
  double pos = 0;
  std::string align, leader;
  static constexpr auto fields() {
    using F = TabRow;
    return std::tuple{field("pos", &F::pos), field("align", &F::align), field("leader", &F::leader)};
  }
};

// The tabs dialog's fields: the tab stops as rows of `TabRow`, the one
// selected, the default stops.
struct TabsForm {
  JsonValue tabs = JsonValue::array();
  // Null as long as the list has no rows, otherwise the index of a row. That is why it is a JSON
  // value and not an int.
  JsonValue selected;
  double default_tab = 0;
  static constexpr auto fields() {
    using F = TabsForm;
    return std::tuple{field("tabs", &F::tabs), field("selected", &F::selected), field("defaultTab", &F::default_tab)};
  }
};

std::optional<EditorDialog> open_tabs(Editor& editor, std::size_t) {
  const Session& s = *editor.session;
  // Without a tab state for the selection the dialog does not open.
  auto found = tabs_dialog_state(s);
  if (!found) return std::nullopt;
  const float ppu = per_unit(s);
  TabsForm f;
  for (const TabStop& t : found->tabs)
    f.tabs.push_back(record_state(TabRow{in_unit(t.pos, ppu), std::string(enum_name(t.align)), std::string(enum_name(t.leader))}));
  if (!found->tabs.empty()) f.selected = 0;
  f.default_tab = in_unit(s.document().settings.default_tab, ppu);
  // Stores the form together with a copy of its opening values, which Edit in tabs_calls compares
  // with the current ones.
  return with_initial("tabs", 0, f);
}

std::vector<DialogControl> tabs_controls(const EditorDialog& d, const Editor& editor) {
  using F = TabsForm;
  using T = TabRow;
  const Session& s = *editor.session;
  const auto [u, ppu, big] = Measure(s);
  const std::string list(key(&F::tabs));
  std::vector<DialogControl> out;
  // A new tab stop half a unit after the selected one.
  DialogControl tabs =
      rows(list, "Tab stop position", {std::string(key(&T::pos)), std::string(key(&T::align)), std::string(key(&T::leader))});
  // The fresh row has to be worked out each time the controls are built, as it depends on the row
  // selected now. After a stop at 1.5 the new one is offered at 2; in an empty list it is offered
  // at 0.5. It starts left-aligned with no leader.
  const JsonValue after = selected_or_last(d.state, list, key(&F::selected));
  const JsonValue& pos = detail::member(after, key(&T::pos));
  tabs.fresh = record_state(TabRow{pos.is_number() ? pos.get<double>() + 0.5 : 0.5, "left", "none"});
  out.push_back(std::move(tabs));
  // The three controls edit the selected row. Their keys are relative to a row, and row_controls
  // ties them to the one that `selected` points at.
  row_controls(out, d.state, list,
               {number(key(&T::pos), "Tab stop position", u, -big, big, 0.1),
                choice(key(&T::align), "Alignment",
                       {{"left", "Left"}, {"center", "Center"}, {"right", "Right"}, {"decimal", "Decimal"}, {"bar", "Bar"}}),
                choice(key(&T::leader), "Leader",
                       {{"none", "None"}, {"dot", "Dots"}, {"hyphen", "Dashes"}, {"underscore", "Line"},
                        {"middleDot", "Middle dots"}})},
               key(&F::selected));
  out.push_back(number(key(&F::default_tab), "Default tab stops", u, 0, big, 0.1));
  return out;
}

// The tab stops, those taken away cleared, when the list changed; the
// default stops when they changed.
Answer tabs_calls(const EditorDialog& d, const Editor& editor) {
  using F = TabsForm;
  const Edit<F> e(d.state);
  const float ppu = per_unit(*editor.session);
  Calls calls;
  if (e.changed(&F::tabs)) {
    // The full list goes out even if one stop changed, and the cleared stops are those of the
    // opening list whose position is gone. From stops at 1 and 2 changed to 1 and 3, "tabs" holds
    // 1 and 3 and "clear" holds 2, each multiplied by the points in a unit.
    const std::vector<TabRow> now = read_rows<TabRow>(e.now.tabs), was = read_rows<TabRow>(e.was.tabs);
    JsonValue tabs = JsonValue::array(), clear = JsonValue::array();
    for (const TabRow& t : now) tabs.push_back({{"pos", t.pos * ppu}, {"align", t.align}, {"leader", t.leader}});
    for (const TabRow& old : was) {
      bool kept = false;
      // Equality of doubles is enough here, since a row that was not edited still holds the very
      // number it was opened with. A stop with a new alignment or leader but the same position
      // counts as kept.
      for (const TabRow& t : now) kept = kept || t.pos == old.pos;
      if (!kept) clear.push_back(old.pos * ppu);
    }
    JsonValue args{{"tabs", std::move(tabs)}};
    if (!clear.empty()) args["clear"] = std::move(clear);
    calls.push_back({"para.tabs", std::move(args)});
  }
  // Sent as a call of its own, so changing just the default stops does not rewrite the list of
  // stops.
  if (e.changed(&F::default_tab)) calls.push_back({"para.tabs", JsonValue{{"default", e.now.default_tab * ppu}}});
  return calls;
}

// ---- borders and shading ------------------------------------------------

// The borders dialog's fields: the paragraph's box (with the line between
// paragraphs), the page's box, the shading; the page shown.
struct BordersForm {
  // 0 for the paragraph's borders, 1 for the page's, 2 for the shading. The order is that of the
  // row's names in kRows, since open_borders takes the variant for the page.
  int page = 0;
  std::string border_setting, border_style, border_color;  // colour "RRGGBB", empty for automatic
  double border_width = 0.5;
  bool border_top = false, border_bottom = false, border_left = false, border_right = false, border_between = false;
  std::string page_setting, page_style, page_color;
  double page_width = 0.5;
  bool page_top = false, page_bottom = false, page_left = false, page_right = false;
  std::string shading_color;
  static constexpr auto fields() {
    using F = BordersForm;
    return std::tuple{field("page", &F::page),
                      field("borderSetting", &F::border_setting),
                      field("borderStyle", &F::border_style),
                      field("borderColor", &F::border_color),
                      field("borderWidth", &F::border_width),
                      field("borderTop", &F::border_top),
                      field("borderBottom", &F::border_bottom),
                      field("borderLeft", &F::border_left),
                      field("borderRight", &F::border_right),
                      field("borderBetween", &F::border_between),
                      field("pageSetting", &F::page_setting),
                      field("pageStyle", &F::page_style),
                      field("pageColor", &F::page_color),
                      field("pageWidth", &F::page_width),
                      field("pageTop", &F::page_top),
                      field("pageBottom", &F::page_bottom),
                      field("pageLeft", &F::page_left),
                      field("pageRight", &F::page_right),
                      field("shadingColor", &F::shading_color)};
  }
};

using BoxText = std::string BordersForm::*;
using BoxFlag = bool BordersForm::*;

// A side of a box: its field, its key, the side the commands name, the
// label shown.
struct BoxSide {
  // One entry ties together what the control, the change test and the command need to know of a
  // side. `key` is the name in the dialog's state, `side` the name in the command: "borderTop" and
  // "pageTop" are both sent as "top".
  BoxFlag member;
  std::string_view key, side, label;
};

// A box of the dialog: its fields with their keys and the tab it is on.
struct Box {
  // Members are held as pointers, so the functions below work on either box without knowing which.
  // Each pointer has its key beside it, since the state is written by key while the form is read
  // by member.
  BoxText setting;
  std::string_view setting_key;
  BoxText style;
  std::string_view style_key;
  BoxText color;
  std::string_view color_key;
  double BordersForm::*width;
  std::string_view width_key;
  std::array<BoxSide, 5> sides;  // the line between paragraphs last; the page's box has none
  std::size_t side_count;
  std::string_view page;
};

using F = BordersForm;
// The order top, bottom, left, right, between is relied on elsewhere: box_fields fills the sides
// by position, and borders_preview draws them by index. Changing it here means changing both.
constexpr Box kParagraphBox{&F::border_setting, key(&F::border_setting), &F::border_style, key(&F::border_style),
                            &F::border_color, key(&F::border_color), &F::border_width, key(&F::border_width),
                            {BoxSide{&F::border_top, key(&F::border_top), "top", "Top"},
                             BoxSide{&F::border_bottom, key(&F::border_bottom), "bottom", "Bottom"},
                             BoxSide{&F::border_left, key(&F::border_left), "left", "Left"},
                             BoxSide{&F::border_right, key(&F::border_right), "right", "Right"},
                             BoxSide{&F::border_between, key(&F::border_between), "between", "Between"}},
                            5, "Borders"};
constexpr Box kPageBox{&F::page_setting, key(&F::page_setting), &F::page_style, key(&F::page_style),
                       &F::page_color, key(&F::page_color), &F::page_width, key(&F::page_width),
                       {BoxSide{&F::page_top, key(&F::page_top), "top", "Top"},
                        BoxSide{&F::page_bottom, key(&F::page_bottom), "bottom", "Bottom"},
                        BoxSide{&F::page_left, key(&F::page_left), "left", "Left"},
                        BoxSide{&F::page_right, key(&F::page_right), "right", "Right"}, BoxSide{}},
                       4, "Page Border"};
// The boxes borders_after_set goes through to find whose setting was changed.
constexpr const Box* kBoxes[] = {&kParagraphBox, &kPageBox};

// Cuts the array down to the sides in use. The page's box has an empty fifth entry with a null
// member pointer, and reading a form through that would be undefined, so loops over the sides
// should go through here. The span points into the box and must not outlive it.
std::span<const BoxSide> sides_of(const Box& box) { return std::span(box.sides).first(box.side_count); }

// Copies one of the engine's two border settings into that half of the form which the box
// describes. open_borders calls it once for each box.
void box_fields(const BorderBoxSetting& b, const Box& box, BordersForm& f) {
  constexpr std::string_view kSettings[] = {"none", "box", "shadow", "3d", "custom"};
  // The engine's number is an index into this list, so the list must keep the engine's order.
  // Numbers above 4 are treated as 4 and show as "custom", instead of reading past the end.
  f.*box.setting = std::string(kSettings[std::min<std::size_t>(b.setting, 4)]);
  f.*box.style = std::string(enum_name(b.style));
  f.*box.color = b.color;
  f.*box.width = b.width;
  const bool on[] = {b.top, b.bottom, b.left, b.right, b.between};
  // Stops at side_count, so for the page the engine's value for the line between paragraphs is not
  // used.
  for (std::size_t i = 0; i < box.side_count; ++i) f.*(box.sides[i].member) = on[i];
}

std::optional<EditorDialog> open_borders(Editor& editor, std::size_t variant) {
  const int page = int(variant);  // borders, page border, shading
  const Session& s = *editor.session;
  // The engine is asked with a page between 0 and 2, whatever the variant. If it has no state to
  // give, the dialog does not open.
  auto found = borders_dialog_state(s, std::uint8_t(std::clamp(page, 0, 2)));
  if (!found) return std::nullopt;
  BordersForm f;
  f.page = page;
  box_fields(found->paragraph, kParagraphBox, f);
  box_fields(found->page, kPageBox, f);
  f.shading_color = found->shading_color;
  return with_initial("borders", page, f);
}

void border_controls(std::vector<DialogControl>& out, const Box& box) {
  const std::string page(box.page);
  out.push_back(choice(box.setting_key, "Setting",
                       {{"none", "None"}, {"box", "Box"}, {"shadow", "Shadow"}, {"3d", "3-D"}, {"custom", "Custom"}}, page));
  out.push_back(choice(box.style_key, "Style", border_styles(), page));
  out.push_back(simple(box.color_key, "Color", ControlKind::colour, page));
  out.push_back(number(box.width_key, "Width", "pt", 0.25, 6, 0.25, page));
  for (const BoxSide& side : sides_of(box)) out.push_back(simple(side.key, std::string(side.label), ControlKind::check, page));
}

std::vector<DialogControl> borders_controls(const EditorDialog&, const Editor&) {
  std::vector<DialogControl> out;
  border_controls(out, kParagraphBox);
  border_controls(out, kPageBox);
  out.push_back(simple(key(&F::shading_color), "Fill", ControlKind::colour, "Shading"));
  return out;
}

// Each side of a box: its line, or null for none.
JsonValue border_sides(const BordersForm& f, const Box& box) {
  // Sides that are not drawn are named too, with null, so the command describes the whole box and
  // can take a line away. With just the top ticked, in red and 1 point wide, "top" carries style,
  // width and "FF0000", and the remaining sides are null.
  JsonValue sides = JsonValue::object();
  for (const BoxSide& side : sides_of(box)) {
    if (f.*(side.member)) {
      JsonValue one{{"style", f.*box.style}, {"width", f.*box.width}};
      // An empty colour means automatic and is expressed by leaving the key out.
      if (!(f.*box.color).empty()) one["color"] = f.*box.color;
      sides[std::string(side.side)] = std::move(one);
    } else {
      sides[std::string(side.side)] = nullptr;
    }
  }
  return sides;
}

bool box_changed(const Edit<BordersForm>& e, const Box& box) {
  // One changed field is enough to send the whole box, because border_sides repeats the style,
  // width and colour in each side.
  bool any = e.changed(box.setting) || e.changed(box.style) || e.changed(box.color) || e.changed(box.width);
  for (const BoxSide& side : sides_of(box)) any = any || e.changed(side.member);
  return any;
}

// Decides between the two forms of the command in borders_calls: a box without a single side is
// sent as the kind "none" rather than as a list of nulls.
bool any_side(const BordersForm& f, const Box& box) {
  for (const BoxSide& side : sides_of(box))
    if (f.*(side.member)) return true;
  return false;
}

Answer borders_calls(const EditorDialog& d, const Editor&) {
  const Edit<BordersForm> e(d.state);
  Calls calls;
  // The paragraph's box, the page's box and the shading are tested separately, so one OK can give
  // up to three calls, or none if nothing was changed.
  if (box_changed(e, kParagraphBox))
    calls.push_back({"para.borders", any_side(e.now, kParagraphBox) ? JsonValue{{"sides", border_sides(e.now, kParagraphBox)}}
                                                                    : JsonValue{{"kind", "none"}}});
  if (box_changed(e, kPageBox))
    calls.push_back({"design.pageBorders", any_side(e.now, kPageBox) ? JsonValue{{"sides", border_sides(e.now, kPageBox)}}
                                                                     : JsonValue{{"kind", "none"}}});
  if (e.changed(&F::shading_color)) {
    const std::string& c = e.now.shading_color;
    // An emptied colour is sent as null, so that removing the shading differs from not having
    // touched it.
    calls.push_back({"para.shading", JsonValue{{"color", c.empty() ? JsonValue() : JsonValue(c)}}});
  }
  return calls;
}

// A setting other than Custom draws every side (not the line between
// paragraphs) or none.
void borders_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  for (const Box* box : kBoxes) {
    if (path != box->setting_key) continue;
    const std::string setting = read_record<BordersForm>(d.state).*(box->setting);
    // Custom leaves the sides as they were ticked, as a starting point for choosing them one by
    // one. "box" ticks top, bottom, left and right and unticks the line between paragraphs; "none"
    // unticks them all, which borders_calls then sends as the kind "none".
    if (setting == "custom") break;
    for (const BoxSide& side : sides_of(*box)) d.state[std::string(side.key)] = setting != "none" && side.side != "between";
  }
}

// The box with the borders drawn and the shading filled.
void borders_preview(Ui& ui, const EditorDialog& d, const Rect& r) {
  const BordersForm f = read_record<BordersForm>(d.state);
  // The page tab shows the page's box; the borders tab and the shading tab show the paragraph's.
  const Box& box = f.page == 1 ? kPageBox : kParagraphBox;
  const float x0 = r.min.x + 12, x1 = r.max.x - 12;
  const Rect frame{{x0 + 40, r.min.y + 14}, {x1 - 40, r.max.y - 14}};
  preview_lines(ui, frame.min.x + 8, frame.max.x - 8, frame.min.y + 8, 5);
  const auto rgb = Rgb::parse_hex(f.*box.color);
  // A colour that does not parse as hexadecimal, such as the empty text of the automatic colour,
  // is drawn in black.
  const ImU32 ink = rgb ? to_imgui(*rgb) : IM_COL32(0, 0, 0, 255);
  // A width that is missing or not a number is drawn as 1. Others are kept between 0.5 and 6, so a
  // thin line stays visible and a thick one does not swamp the drawing.
  const float w = std::clamp(detail::member(d.state, box.width_key).is_number() ? float(f.*box.width) : 1.f, 0.5f, 6.f);
  // Indexes 0 to 3 are top, bottom, left and right, in the order of the box's table. The line
  // between paragraphs, index 4, is not drawn.
  const auto& s = box.sides;
  if (f.*(s[0].member)) ui.painter.line(frame.min, {frame.max.x, frame.min.y}, ink, w);
  if (f.*(s[1].member)) ui.painter.line({frame.min.x, frame.max.y}, frame.max, ink, w);
  if (f.*(s[2].member)) ui.painter.line(frame.min, {frame.min.x, frame.max.y}, ink, w);
  if (f.*(s[3].member)) ui.painter.line({frame.max.x, frame.min.y}, frame.max, ink, w);
  if (f.page == 2)
    if (auto fill = Rgb::parse_hex(f.shading_color)) ui.painter.fill_rect(frame, to_imgui(*fill), 0);
}

// ---- define new list ----------------------------------------------------

// A level of the list: its number (style, text with its font, start,
// restart), the style it is linked to, where the number and the text sit,
// what follows the number, and the number's emphasis.
struct ListLevelRow {
  // `text` is the number's pattern and `font` the one it is set in, which is why the control for
  // the text is given the level's font in define_list_controls.
  std::string format, text;
  double start = 1;
  bool restart = true;
  // Has a meaning only while `restart` is true. With `restart` false, define_list_calls sends 0 in
  // its place, whatever stands here.
  double restart_after = 1;
  std::string style, align;
  double aligned_at = 0, indent_at = 0;
  std::string follow;
  bool has_tab = false;
  // Counts only when `has_tab` is set. The value stays in the state while the switch is off, so
  // turning it on again brings the old position back.
  double tab_at = 0;
  std::string font;
  bool bold = false, italic = false, legal = false;
  static constexpr auto fields() {
    using F = ListLevelRow;
    return std::tuple{field("format", &F::format),      field("text", &F::text),
                      field("start", &F::start),        field("restart", &F::restart),
                      field("restartAfter", &F::restart_after), field("style", &F::style),
                      field("align", &F::align),        field("alignedAt", &F::aligned_at),
                      field("indentAt", &F::indent_at), field("follow", &F::follow),
                      field("hasTab", &F::has_tab),     field("tabAt", &F::tab_at),
                      field("font", &F::font),          field("bold", &F::bold),
                      field("italic", &F::italic),      field("legal", &F::legal)};
  }
};

// Define New List: the nine levels, the one shown, and the styles a level
// may be linked to (ids, the first none, and their names).
struct DefineListForm {
  // Counted from 0, while the dialog shows 1 to 9.
  int level = 0;
  JsonValue levels = JsonValue::array();
  // Two parallel lists: an id and its name share an index, so an entry must be added to both or to
  // neither.
  std::vector<std::string> styles, style_names;
  static constexpr auto fields() {
    using F = DefineListForm;
    return std::tuple{field("level", &F::level), field("levels", &F::levels), field("styles", &F::styles),
                      field("styleNames", &F::style_names)};
  }
};

// Takes over the engine's description of the list, tidies the lengths, and only then stores the
// opening values. The rounding therefore belongs to the baseline and does not make an untouched
// dialog look changed.
std::optional<EditorDialog> open_define_list(Editor& editor, std::size_t) {
  const JsonValue wrapped = define_list_dialog_json(define_list_state(*editor.session));
  const JsonValue& st = detail::member(wrapped, "defineListDialog");
  DefineListForm f;
  // The empty id comes first and pairs with the name "(no style)". define_list_calls turns that
  // empty id into a null style.
  f.styles.emplace_back();
  f.style_names.emplace_back(tr("(no style)"));
  for (const JsonValue& pair : detail::member(st, "styles"))
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      // Both lists grow together, and a pair that is not made of two texts is skipped as a whole,
      // so the indexes stay matched.
      f.styles.push_back(pair[0].get<std::string>());
      f.style_names.push_back(pair[1].get<std::string>());
    }
  read_value(detail::member(st, "selectedLevel"), f.level);
  if (const JsonValue& levels = detail::member(st, "levels"); levels.is_array()) f.levels = levels;
  // Lengths to four decimals, as every length of the dialogs shows.
  using L = ListLevelRow;
  // An indent of 0.33333333 becomes 0.3333. Lengths that are missing or not numbers, such as a tab
  // position that is not set, are left alone.
  for (JsonValue& l : f.levels)
    for (std::string_view k : {key(&L::aligned_at), key(&L::indent_at), key(&L::tab_at)})
      if (auto it = l.find(std::string(k)); it != l.end() && it->is_number())
        *it = std::round(it->get<double>() * 10000) / 10000;
  return with_initial("defineList", 0, f);
}

std::vector<DialogControl> define_list_controls(const EditorDialog& d, const Editor& editor) {
  using F = DefineListForm;
  using L = ListLevelRow;
  const Session& s = *editor.session;
  const auto [u, ppu, big] = Measure(s);
  std::vector<DialogControl> out;
  Choices levels;
  // The stored value runs from 0 to 8 and the label from 1 to 9, so level 3 on screen is "2" in
  // the state.
  for (int i = 0; i < 9; ++i) levels.emplace_back(std::to_string(i), std::to_string(i + 1));
  out.push_back(choice(key(&F::level), "Level", levels));
  // The path of the level shown, "levels/2/" for the third one. Each control below puts its own
  // key after it, so choosing another level makes the same controls edit another row. A negative
  // level falls back to the first.
  const std::string at =
      std::string(key(&F::levels)) + "/" + std::to_string(std::max(read_record<F>(d.state).level, 0)) + "/";
  const auto in_level = [&at](std::string_view k) { return at + std::string(k); };
  out.push_back(choice(in_level(key(&L::format)), "Number style",
                       {{"decimal", "1, 2, 3, ..."}, {"lowerLetter", "a, b, c, ..."}, {"upperLetter", "A, B, C, ..."},
                        {"lowerRoman", "i, ii, iii, ..."}, {"upperRoman", "I, II, III, ..."},
                        {"decimalZero", "01, 02, 03, ..."}, {"ordinal", "1st, 2nd, 3rd, ..."}, {"bullet", "Bullet"},
                        {"none", "(none)"}}));
  // The number text shows in the level's font (a symbol font's bullet as
  // the bullet the page shows).
  DialogControl number_text = simple(in_level(key(&L::text)), "Number format", ControlKind::text);
  // This is a path into the state, not the name of a font, so the field follows the level's font
  // when that is changed.
  number_text.font = in_level(key(&L::font));
  out.push_back(std::move(number_text));
  out.push_back(number(in_level(key(&L::start)), "Start at", "", 0, 32767, 1));
  out.push_back(simple(in_level(key(&L::restart)), "Restart list after", ControlKind::check));
  out.push_back(number(in_level(key(&L::restart_after)), "Level", "", 1, 8, 1));
  // The choices are not fixed in the code but taken from the state: the ids are the values, and
  // the names at the same positions are what is shown.
  out.push_back(pick(in_level(key(&L::style)), "Link level to style", std::string(key(&F::styles)), {},
                     std::string(key(&F::style_names))));
  out.push_back(choice(in_level(key(&L::align)), "Number alignment",
                       {{"left", "Left"}, {"center", "Centered"}, {"right", "Right"}}));
  out.push_back(number(in_level(key(&L::aligned_at)), "Aligned at", u, -big, big, 0.1));
  out.push_back(number(in_level(key(&L::indent_at)), "Text indent at", u, -big, big, 0.1));
  out.push_back(choice(in_level(key(&L::follow)), "Follow number with",
                       {{"tab", "Tab character"}, {"space", "Space"}, {"nothing", "Nothing"}}));
  out.push_back(simple(in_level(key(&L::has_tab)), "Add tab stop at", ControlKind::check));
  out.push_back(number(in_level(key(&L::tab_at)), "Tab stop at", u, -big, big, 0.1));
  out.push_back(simple(in_level(key(&L::font)), "Font", ControlKind::text));
  out.push_back(simple(in_level(key(&L::bold)), "Bold", ControlKind::check));
  out.push_back(simple(in_level(key(&L::italic)), "Italic", ControlKind::check));
  out.push_back(simple(in_level(key(&L::legal)), "Legal style numbering", ControlKind::check));
  return out;
}

Answer define_list_calls(const EditorDialog& d, const Editor& editor) {
  using F = DefineListForm;
  const Edit<F> e(d.state);
  const float ppu = per_unit(*editor.session);
  // Only the levels count. Looking through them changes `level`, and that alone sends nothing.
  if (!e.changed(&F::levels)) return Calls{};
  const std::vector<ListLevelRow> now = read_rows<ListLevelRow>(e.now.levels);
  const std::vector<ListLevelRow> was = read_rows<ListLevelRow>(e.was.levels);
  JsonValue levels = JsonValue::array();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const ListLevelRow& l = now[i];
    // The same level as it was at opening, needed to tell whether the restart was changed. A level
    // beyond the opening list is compared with a default row, that is one restarting after level
    // 1.
    const ListLevelRow before = i < was.size() ? was[i] : ListLevelRow{};
    JsonValue out{{"format", l.format},
                  {"text", l.text},
                  {"start", l.start},
                  {"align", l.align.empty() ? "left" : l.align},
                  {"alignedAt", l.aligned_at * ppu},
                  {"indentAt", l.indent_at * ppu},
                  {"follow", l.follow.empty() ? "tab" : l.follow},
                  {"tabAt", l.has_tab ? JsonValue(l.tab_at * ppu) : JsonValue()},
                  {"bold", l.bold},
                  {"italic", l.italic},
                  {"legal", l.legal}};
    // The restart is sent only when it was changed: left out, a level
    // restarts after the level above.
    if (!l.restart) out["restartAfter"] = 0;
    else if (l.restart_after != before.restart_after || l.restart != before.restart)
      out["restartAfter"] = l.restart_after;
    // Style and font are sent for each level, with null where the level has none, so an existing
    // link or font can be removed. The alignment and what follows the number get defaults above
    // instead, "left" and "tab".
    out["style"] = l.style.empty() ? JsonValue() : JsonValue(l.style);
    out["font"] = l.font.empty() ? JsonValue() : JsonValue(l.font);
    levels.push_back(std::move(out));
  }
  // All the levels go out together, changed or not, with lengths in points.
  return Calls{{"list.define", JsonValue{{"levels", std::move(levels)}, {"apply", true}}}};
}

// Typing a tab stop position turns the tab stop on.
void define_list_after_set(EditorDialog& d, const Editor&, std::string_view path) {
  const std::string_view tab = key(&ListLevelRow::tab_at);
  // Matches a path such as "levels/2/tabAt" and switches on "levels/2/hasTab". The slash is
  // checked so that a longer key that merely ends the same way does not match, and the size is
  // compared first so that the index before the key cannot run below zero.
  if (path.size() > tab.size() && path.ends_with(tab) && path[path.size() - tab.size() - 1] == '/')
    if (JsonValue* has = locate(d.state, std::string(path.substr(0, path.size() - tab.size())) +
                                             std::string(key(&ListLevelRow::has_tab))))
      *has = true;
}

// Each level's number and text where the levels put them.
void define_list_preview(Ui& ui, const EditorDialog& d, const Rect& r) {
  const DefineListForm f = read_record<DefineListForm>(d.state);
  const ImU32 grey = IM_COL32(190, 190, 190, 255), dark = IM_COL32(90, 90, 90, 255);
  const float x0 = r.min.x + 12, x1 = r.max.x - 12;
  const std::vector<ListLevelRow> levels = read_rows<ListLevelRow>(f.levels);
  float y = r.min.y + 8;
  // One row of 8 pixels for each level, stopping before the lower edge when the area is too low
  // for them all.
  for (std::size_t i = 0; i < levels.size() && y < r.max.y - 8; ++i, y += 8) {
    const double at = levels[i].aligned_at;
    const double indent = levels[i].indent_at;
    // Both positions are kept between 0 and 8 units at 14 pixels each, so a number aligned at 0.5
    // starts 7 pixels in and nothing starts more than 112 pixels in. Negative positions are drawn
    // at the left edge.
    const float a = x0 + float(std::clamp(at, 0.0, 8.0) * 14), b = x0 + float(std::clamp(indent, 0.0, 8.0) * 14);
    const bool chosen = f.level >= 0 && std::size_t(f.level) == i;
    ui.painter.fill_rect({{a, y}, {a + 8, y + 4}}, chosen ? ui.palette.accent : dark, 0);
    // The text begins no earlier than 12 pixels after the start of the number. As the number's
    // mark is 8 wide, a gap of 4 remains even when both sit at the same position.
    ui.painter.fill_rect({{std::max(b, a + 12), y}, {x1, y + 3}}, grey, 0);
  }
}

// ---- phonetic guide -----------------------------------------------------

struct PhoneticForm {
  // The alignment has a default because the engine may report none. The base text is shown but
  // cannot be edited, so phonetic_calls does not look at it.
  std::string base, ruby, align = "center";
  double size = 0, offset = 0;
  bool existing = false;
  static constexpr auto fields() {
    using F = PhoneticForm;
    return std::tuple{field("base", &F::base),   field("ruby", &F::ruby),     field("align", &F::align),
                      field("size", &F::size),   field("offset", &F::offset), field("existing", &F::existing)};
  }
};

// The guide over the selection as the engine reads it; the query's own
// request to open this dialog is dropped, the dialog being what opens.
std::optional<EditorDialog> open_phonetic(Editor& editor, std::size_t) {
  Session& s = *editor.session;
  // The number of requests waiting before the query. Cutting the list back to it afterwards
  // removes what the query added and keeps the earlier ones, so the count has to be taken before
  // the command runs.
  const std::size_t requests = s.ui_requests().size();
  auto read = s.execute("format.phonetic", JsonValue::object());
  s.keep_first_ui_requests(requests);
  const JsonValue g = read && read->is_object() ? *read : JsonValue::object();
  PhoneticForm f;
  f.base = text(g, "base");
  f.ruby = text(g, "ruby");
  // An empty answer leaves the form's "center" in place, so the choice has a valid value from the
  // start.
  if (!text(g, "align").empty()) f.align = text(g, "align");
  f.size = double(float(finite_or(num(g, "size"), 0)));
  f.offset = double(float(finite_or(num(g, "offset"), 0)));
  f.existing = flag(g, "existing");
  return with_initial("phonetic", 0, f);
}

std::vector<DialogControl> phonetic_controls(const EditorDialog&, const Editor&) {
  using F = PhoneticForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::base), "Base text", ControlKind::info));
  out.push_back(simple(key(&F::ruby), "Ruby text", ControlKind::text));
  out.push_back(choice(key(&F::align), "Alignment",
                       {{"center", "Center"}, {"distributeLetter", "Distributed"}, {"distributeSpace", "Distributed space"},
                        {"left", "Left"}, {"right", "Right"}, {"rightVertical", "Right vertical"}}));
  out.push_back(number(key(&F::size), "Size", "pt", 1, 1638, 0.5));
  out.push_back(number(key(&F::offset), "Offset", "pt", -1584, 1584, 0.5));
  return out;
}

Answer phonetic_calls(const EditorDialog& d, const Editor&) {
  using F = PhoneticForm;
  const Edit<F> e(d.state);
  if (!e.changed(&F::ruby) && !e.changed(&F::align) && !e.changed(&F::size) && !e.changed(&F::offset)) return Calls{};
  // The ruby text goes along even when something else was changed. The arguments are then not the
  // empty object with which open_phonetic merely reads the guide. The other three are added only
  // if they were changed.
  JsonValue args{{"ruby", e.now.ruby}};
  if (e.changed(&F::align)) args["align"] = e.now.align;
  if (e.changed(&F::size)) args["size"] = e.now.size;
  if (e.changed(&F::offset)) args["offset"] = e.now.offset;
  return Calls{{"format.phonetic", std::move(args)}};
}

// ---- enclose characters -------------------------------------------------

constexpr std::string_view kEncloseShapes[] = {"circle", "square", "triangle", "diamond"};

struct EncloseForm {
  // These defaults are what the dialog offers when the selection has no enclosed characters: a
  // circle with the text shrunk to fit, and no text of its own.
  std::string text, style = "shrink", shape = "circle";
  bool existing = false;
  static constexpr auto fields() {
    using F = EncloseForm;
    return std::tuple{field("text", &F::text), field("style", &F::style), field("shape", &F::shape),
                      field("existing", &F::existing)};
  }
};

std::optional<EditorDialog> open_enclose(Editor& editor, std::size_t) {
  const auto found = enclosed_chars_at_selection(*editor.session);
  EncloseForm f;
  if (found) {
    f.text = found->text;
    f.style = found->style == EncloseStyle::enlarge ? "enlarge" : "shrink";
    // The engine's shape is used as an index, so kEncloseShapes must list the shapes in the
    // engine's order. The remainder keeps the index within the four entries.
    f.shape = std::string(kEncloseShapes[std::size_t(found->shape) % 4]);
    f.existing = true;
  }
  return with_initial("enclose", 0, f);
}

std::vector<DialogControl> enclose_controls(const EditorDialog&, const Editor&) {
  using F = EncloseForm;
  std::vector<DialogControl> out;
  out.push_back(simple(key(&F::text), "Text", ControlKind::text));
  out.push_back(choice(key(&F::style), "Style", {{"none", "None"}, {"shrink", "Shrink text"}, {"enlarge", "Enlarge symbol"}}));
  out.push_back(choice(key(&F::shape), "Enclosure",
                       {{"circle", "Circle"}, {"square", "Square"}, {"triangle", "Triangle"}, {"diamond", "Diamond"}}));
  return out;
}

Answer enclose_calls(const EditorDialog& d, const Editor&) {
  using F = EncloseForm;
  const Edit<F> e(d.state);
  const bool any = e.changed(&F::text) || e.changed(&F::style) || e.changed(&F::shape);
  // Only an existing enclosure can be left alone. For a new one, OK without touching a field is a
  // request for the shape and style shown, so the call is made even though nothing changed.
  if (e.now.existing && !any) return Calls{};
  // The style None takes the enclosure away.
  if (e.now.style == "none") return Calls{{"format.enclose", JsonValue{{"shape", nullptr}}}};
  JsonValue args{{"shape", e.now.shape}, {"style", e.now.style}};
  // The text is sent without its outer spaces, and left out altogether when nothing but spaces
  // remains.
  if (const std::string t(trim_unicode_space(e.now.text)); !t.empty()) args["text"] = t;
  return Calls{{"format.enclose", std::move(args)}};
}

// ---- styles -------------------------------------------------------------

// New Style's fields, the arguments of its command.
struct NewStyleForm {
  // The values a new style starts with. open_new_style writes them to the state as they are,
  // without reading the document.
  std::string name = "Style1", based_on = "Normal";
  int setting = 0;
  static constexpr auto fields() {
    using F = NewStyleForm;
    return std::tuple{field("name", &F::name), field("basedOn", &F::based_on), field("setting", &F::setting)};
  }
};

std::optional<EditorDialog> open_new_style(Editor& editor, std::size_t) {
  // The name field takes the typing from the start (a dialog drawn from its
  // state names its fields by their keys).
  editor.chrome.focused_field = std::string(key(&NewStyleForm::name));
  return opened("newStyle", 0, record_state(NewStyleForm{}));
}

// Starts from an empty state. Its row in kRows names neither controls nor calls.
std::optional<EditorDialog> open_modify_style(Editor&, std::size_t) {
  return opened("modifyStyle", 0, JsonValue::object());
}

// ---- language -----------------------------------------------------------

std::optional<EditorDialog> open_language(Editor& editor, std::size_t) {
  // The state comes ready-made from the engine's description, so the keys written by
  // language_dialog_json have to match the names in LanguageForm, by which language_controls finds
  // them.
  return opened("language", 0, language_dialog_json(language_dialog_state(*editor.session)));
}

// The language the selection is marked with, whether it is left out of
// proofing, and whether the language is detected.
struct LanguageForm {
  // A language tag such as "it-IT", or empty when there is none to show.
  std::string lang;
  bool no_proof = false, detect = false;
  static constexpr auto fields() {
    using F = LanguageForm;
    return std::tuple{field("lang", &F::lang), field("noProof", &F::no_proof), field("detect", &F::detect)};
  }
};

// The languages offered by name (the interface's), in the order of their
// names; a language the text already has outside the list is offered by
// its tag, so that OK never changes it unasked.
Choices language_choices(std::string_view current) {
  // Each tag is paired with the name's English text, which tr() translates for the interface. The
  // order written here does not show, as the list is sorted after translation.
  static constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
      {"it-IT", "Italian (Italy)"},          {"it-CH", "Italian (Switzerland)"},
      {"en-US", "English (United States)"},  {"en-GB", "English (United Kingdom)"},
      {"fr-FR", "French (France)"},          {"de-DE", "German (Germany)"},
      {"de-CH", "German (Switzerland)"},     {"es-ES", "Spanish (Spain)"},
      {"pt-PT", "Portuguese (Portugal)"},    {"pt-BR", "Portuguese (Brazil)"},
      {"nl-NL", "Dutch (Netherlands)"},      {"pl-PL", "Polish (Poland)"},
      {"ro-RO", "Romanian (Romania)"},       {"sl-SI", "Slovenian (Slovenia)"}};
  Choices out;
  bool listed = false;
  for (const auto& [tag, name] : kLanguages) {
    out.emplace_back(std::string(tag), std::string(tr(name)));
    // Remembers whether the current language was met, since an exact match of the tag decides if
    // it needs an entry of its own.
    listed = listed || tag == current;
  }
  // Sorted on the translated names, so the order differs from one interface language to another.
  // The comparison is by bytes, not by the alphabet of the language.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  // Added after the sorting and so at the end of the list. With "sv-SE" as the current language,
  // that tag appears last, under its own text; an empty tag adds nothing.
  if (!listed && !current.empty()) out.emplace_back(std::string(current), std::string(current));
  return out;
}

std::vector<DialogControl> language_controls(const EditorDialog& d, const Editor&) {
  using F = LanguageForm;
  std::vector<DialogControl> out;
  // Read straight from the state, since the value may be something other than a text. In that case
  // an empty tag is passed, and the list holds just the languages known by name.
  const JsonValue lang = state_value(d.state, key(&F::lang));
  out.push_back(choice(key(&F::lang), "Mark selected text as", language_choices(lang.is_string() ? lang.get<std::string>() : "")));
  out.push_back(simple(key(&F::no_proof), "Do not check spelling or grammar", ControlKind::check));
  out.push_back(simple(key(&F::detect), "Detect language automatically", ControlKind::check));
  return out;
}

// Each row binds the names of a dialog to the functions that serve it. The position of a name is
// the variant its open function receives: "asianTypography" is 1 and opens the third page, and
// "pageBorders" and "shading" open pages 1 and 2. Reordering the names would therefore open the
// wrong page. Where a row has several names, its commands follow the same order.
const Row kRows[] = {
    {.names = {"font"}, .open = open_font, .controls = font_controls, .calls = font_calls, .after_set = font_after_set, .commands = {"format.set"}},
    {.names = {"paragraph", "asianTypography"},
     .open = open_paragraph,
     .controls = paragraph_controls,
     .calls = paragraph_calls,
     .preview = paragraph_preview,
     .next = "tabs",
     .next_label = "Tabs\u2026",
     .commands = {"para.indents", "para.indents"}},
    {.names = {"tabs"}, .open = open_tabs, .controls = tabs_controls, .calls = tabs_calls, .commands = {"para.tabs"}},
    {.names = {"borders", "pageBorders", "shading"},
     .open = open_borders,
     .controls = borders_controls,
     .calls = borders_calls,
     .after_set = borders_after_set,
     .preview = borders_preview,
     .commands = {"para.borders", "design.pageBorders", "para.shading"}},
    {.names = {"defineList"},
     .open = open_define_list,
     .controls = define_list_controls,
     .calls = define_list_calls,
     .after_set = define_list_after_set,
     .preview = define_list_preview,
     .commands = {"list.define"},
     .titles = {"Define New List"}},
    {.names = {"phonetic"}, .open = open_phonetic, .controls = phonetic_controls, .calls = phonetic_calls, .commands = {"format.phonetic"}, .titles = {"Phonetic Guide"}},
    {.names = {"enclose"}, .open = open_enclose, .controls = enclose_controls, .calls = enclose_calls, .commands = {"format.enclose"}, .titles = {"Enclose Characters"}},
    {.names = {"language"}, .open = open_language, .controls = language_controls, .commands = {"review.language"}},
    {.names = {"newStyle"}, .open = open_new_style, .commands = {"styles.create"}, .titles = {"Create New Style"}},
    {.names = {"modifyStyle"}, .open = open_modify_style, .commands = {"styles.modify"}},
};

}  // namespace

// The span points at a constant array that lasts as long as the program, so callers may keep it.
std::span<const Row> text_rows() { return kRows; }

}  // namespace form

// The character properties of a font dialog's state.
JsonValue font_dialog_props(const JsonValue& state) {
  using namespace form;
  // Used twice for each dialog, once when it opens for the baseline and once on OK for the new
  // values. Keys that are left out below are those for which the state gives no usable value.
  const FontForm f = read_record<FontForm>(state);
  JsonValue out = JsonValue::object();
  out["bold"] = f.bold;
  out["italic"] = f.italic;
  out["strike"] = f.strike;
  out["underline"] = f.underline ? "single" : "none";
  // Three possible positions come from two switches. If both are ticked, superscript wins; if
  // neither is, the text is sent back to the baseline.
  out["vertAlign"] = f.superscript ? "superscript" : f.subscript ? "subscript" : "baseline";
  out["smallCaps"] = f.small_caps;
  out["caps"] = f.caps;
  out["hidden"] = f.hidden;
  out["spacing"] = f.spacing;
  // Mode 2 writes no key at all, which keeps "not set" apart from "off". A threshold is kept
  // between 1 and 1638, the same limits as its control.
  if (f.kern_mode == 0) out["kern"] = 0;
  else if (f.kern_mode == 1) out["kern"] = std::clamp(finite_or(f.kern_threshold, 12), 1.0, 1638.0);
  // The name typed, without outer spaces. It is still the name as displayed, and font_calls turns
  // it into a font family afterwards.
  if (const std::string name(trim_unicode_space(f.font)); !name.empty()) out["font"] = name;
  if (const std::string name(trim_unicode_space(f.east_asian_font)); !name.empty()) out["fontEa"] = name;
  // Read as the number fields read: the Italian interface takes "10,5" too.
  if (const auto size = parse_dialog_number(f.size); size && std::isfinite(float(*size))) out["size"] = float(*size);
  // Accepts six hexadecimal digits with or without "#", or the word "auto" in upper or lower case.
  // "#FF0000" loses its sign and becomes {"Rgb": [255, 0, 0]}. Any other text, such as one still
  // half typed, gives no colour.
  const std::string colour(trim_unicode_space(f.color));
  const std::string_view hex = colour.starts_with("#") ? std::string_view(colour).substr(1) : std::string_view(colour);
  // The length and the digits are checked before the parser is called, as its result is used
  // without a further test. The cast to unsigned char is needed because isxdigit is undefined for
  // negative values, which a byte of non-ASCII text can be.
  if (hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit((unsigned char)c); })) {
    const Rgb rgb = *Rgb::parse_hex(hex);
    out["color"] = {{"Rgb", {rgb.r, rgb.g, rgb.b}}};
  } else if (colour.size() == 4 && detail::ascii_lower(colour) == "auto") {
    out["color"] = "Auto";
  }
  return out;
}

// The paragraph properties of a paragraph dialog's state, lengths in points.
JsonValue paragraph_dialog_props(const JsonValue& state, float ppu) {
  using namespace form;
  // Called for the baseline, for each further selected paragraph and again on OK, each time with
  // the session's points per unit. At 72 points to the unit, a left indent of 0.5 comes out as 36.
  const ParagraphForm f = read_record<ParagraphForm>(state);
  JsonValue out = JsonValue::object();
  out["bidi"] = f.bidi;
  out["align"] = f.align;
  out["left"] = f.left * ppu;
  out["right"] = f.right * ppu;
  out["indentFirst"] = f.first_line * ppu;
  out["spaceBefore"] = f.space_before;
  out["spaceAfter"] = f.space_after;
  // The rule is a multiple in every case, as that is the one kind of spacing the form holds. The
  // spacing before and after is already in points and is not converted.
  out["lineSpacing"] = {{"rule", "multiple"}, {"value", f.line_multiple}};
  for (const ParaFlag& one : kParaFlags) out[std::string(one.key)] = f.*(one.form);
  return out;
}

}  // namespace tavix::word::ui
