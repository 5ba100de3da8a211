// Session state and lifecycle, the selection queries and the session's
// cached layout.
#include "word/engine/session.h"

#include "word/engine/detail/connectors.h"
#include "word/engine/detail/session_state.h"

#include <cmath>
#include <ctime>

#include "common/crypto/crypto.h"
#include "word/doc/math_linear.h"
#include "word/engine/detail/citations.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/detail/protection.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// The display name of the built-in style a stored style name names.
std::optional<std::string> known_citation_style(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  if (const CitationStyle* style = find_citation_style(*name)) return std::string(style->display_name);
  return std::nullopt;
}

}  // namespace

// The document is the private state's first field, taken as it is given.
Session::Session(Document doc) : state_(std::make_unique<SessionState>(std::move(doc))) {
  // The command table is built once, for the first session, and shared read-only by all of them;
  // the initialisation of a local static is thread-safe.
  static const auto table = std::make_shared<const CommandTable>(build_command_table());
  state().commands = table;
  // A missing or unknown stored style name falls back to APA, here and in load_document().
  state().citation_style = known_citation_style(state().document.settings.bib_style).value_or("APA");
  state().selection = Selection::collapsed_at(state().document.story_start(StoryRef::body()));
  state().hooks.outline_upkeep = [](Session& s, const Selection& before) { s.refresh_outline(before); };
  state().hooks.reroute_connectors = reroute_glued_connectors;
  install_review_hooks(*this);
  settle_default_language();
}

// The password later saves encrypt with goes wiped with the session.
Session::~Session() {
  if (state_) state_->replace_save_password(std::nullopt);
}

// The old password is wiped before the assignment, which alone could leave its bytes in freed
// memory. Passing none wipes and clears, as the destructor does.
void SessionState::replace_save_password(std::optional<std::string> password) {
  if (save_password) wipe_text(*save_password);
  save_password = std::move(password);
}

// Accessors that return references point into the session's state: they show later changes and end
// with the session, so a caller that needs a value to stay as it is must copy it.
const FindState& Session::find_state() const { return state_->find; }
bool Session::clipboard_pane_visible() const { return state_->clipboard.pane_visible; }
bool Session::format_painter_held() const { return state_->format_painter.char_props.has_value(); }
const std::optional<Fragment>& Session::internal_clipboard() const { return state_->internal_clipboard; }
const SpeechControl& Session::speech() const { return state_->speech; }
const std::vector<DocumentVersion>& Session::versions() const { return state_->versions; }
const MergeState& Session::merge() const { return state_->merge; }
const MarkupOptions& Session::markup() const { return state_->markup; }
const std::string& Session::user_name() const { return state_->user_name; }
bool Session::autosave() const { return state_->autosave; }
const std::optional<std::string>& Session::document_name() const { return state_->document_name; }
void Session::set_user_name(std::string name) { state_->user_name = std::move(name); }
void Session::set_autosave(bool on) { state_->autosave = on; }
void Session::set_document_name(std::optional<std::string> name) { state_->document_name = std::move(name); }

const Document& Session::document() const { return state_->document; }
const Selection& Session::selection() const { return state_->selection; }
const std::shared_ptr<const CommandTable>& Session::commands() const { return state_->commands; }
const std::vector<UndoHandle>& Session::undo() const { return state_->undo; }
const std::vector<UndoHandle>& Session::redo() const { return state_->redo; }
std::uint64_t Session::trimmed_steps() const { return state_->trimmed_steps; }
bool Session::typing_run() const { return state_->typing_run; }
std::uint64_t Session::change_counter() const { return state_->change_counter; }
std::uint64_t Session::generation() const { return state_->generation; }
bool Session::modified() const { return state_->modified; }
const std::optional<std::string>& Session::save_password() const { return state_->save_password; }
const std::string& Session::notice() const { return state_->notice; }
const std::optional<CharProps>& Session::typing_format() const { return state_->typing_format; }
const std::optional<BlockSelection>& Session::block_selection() const { return state_->block_selection; }
bool Session::column_mode() const { return state_->column_mode; }
std::uint64_t Session::pointer_page() const { return state_->pointer_page; }
const std::optional<Pos>& Session::equation_edit() const { return state_->equation_edit; }
const std::vector<Pos>& Session::go_back_list() const { return state_->go_back_list; }
const std::optional<std::uint32_t>& Session::pending_move() const { return state_->pending_move; }
const std::optional<AutoCorrectUndo>& Session::autocorrect_undo() const { return state_->autocorrect_undo; }
const ViewState& Session::view() const { return state_->view; }
const std::string& Session::citation_style() const { return state_->citation_style; }
const std::optional<std::string>& Session::default_language() const { return state_->default_language; }
const std::optional<std::string>& Session::file_path() const { return state_->file_path; }
const std::optional<RecoveryLink>& Session::recovery() const { return state_->recovery; }
const AutoCorrectState& Session::autocorrect() const { return state_->autocorrect; }
const EditorOptions& Session::options() const { return state_->options; }
const std::optional<MacroRecording>& Session::macro_recording() const { return state_->macro_recording; }
const std::optional<MacroStep>& Session::repeat_slot() const { return state_->repeat_slot.step(); }
const std::vector<JsonValue>& Session::ui_requests() const { return state_->ui_requests; }
const std::map<std::string, Fragment>& Session::autotext() const { return state_->autotext; }
const KeyboardCustomization& Session::keyboard() const { return state_->keyboard; }
const RibbonLayout& Session::ribbon() const { return state_->ribbon; }
const std::map<std::string, std::vector<MacroStep>>& Session::macros() const { return state_->macros; }
const std::optional<CellRectSelection>& Session::cell_rect() const { return state_->cell_rect; }
const std::optional<std::pair<Selection, Selection>>& Session::cell_extension() const { return state_->cell_extension; }
const MathPos& Session::equation_caret() const { return state_->equation_caret; }
bool Session::equation_latex_input() const { return state_->equation_latex_input; }
std::uint64_t Session::header_page() const { return state_->header_page; }
const std::vector<std::uint32_t>& Session::created_header_parts() const { return state_->created_header_parts; }
const InkState& Session::ink() const { return state_->ink; }
bool Session::detect_language() const { return state_->detect_language; }

void Session::join_next_undo_step() { state().merge_next = true; }
void Session::keep_next_undo_step_apart() { state().merge_next = false; }
void Session::set_typing_format(CharProps props) { state().typing_format = std::move(props); }
void Session::continue_typing_run() { state().typing_run = true; }
void Session::end_typing_run() { state().typing_run = false; }
void Session::forget_goal_x() { state().goal_x.reset(); }
void Session::set_pointer_page(std::uint64_t page) { state().pointer_page = page; }
// Stores the selection as given. Unlike set_focus() it leaves the typing format alone, and nothing
// is clamped, so the positions must already fit the document.
void Session::set_selection(const Selection& sel) { state().selection = sel; }
void Session::set_view_switch(bool ViewState::*field, bool on) { state().view.*field = on; }
void Session::set_web_layout_width(float width) { state().view.web_layout_width = width; }
void Session::set_overtype(bool on) { state().options.overtype = on; }
void Session::mark_saved() { state().modified = false; }
std::uint64_t Session::undo_depth() const { return state().undo.size() + state().trimmed_steps; }
void Session::set_zoom(float zoom, std::string fit) {
  state().view.zoom = zoom;
  state().view.fit = std::move(fit);
}
void Session::set_reading_page_size(float width, float height) {
  state().view.reading_page_width = width;
  state().view.reading_page_height = height;
}
void Session::set_locale_defaults(LocaleInfo locale, std::optional<std::string> language) {
  state().locale_defaults = std::move(locale);
  state().default_language = std::move(language);
}

void Session::search_from_navigation_pane(std::string text) {
  FindState& find = state_->find;
  find.text = std::move(text);
  find.highlight = !find.text.empty();
  find.highlight_cache.reset();
  // Empty text clears the matches and ends here, without a search.
  if (find.text.empty()) {
    find.matches.clear();
    return;
  }
  auto found = find_matches(StoryRef::body(), false);
  // A failed search leaves an empty list instead of the previous text's matches.
  find.matches = found ? std::move(*found) : std::vector<FindMatch>();
}

// Copies what end_preview() puts back. The undo list is recorded by its length only, since steps
// added at its end can be cut off again; the redo list is copied whole, because a length couldn't
// bring back entries that were dropped.
PreviewMark Session::begin_preview(std::uint64_t counter_offset) {
  PreviewMark mark{state().document, state().selection, state().typing_format, state().modified, state().change_counter, state().undo.size(), state().redo};
  // The counter is part of the layout key, so an offset above zero keeps layout() from returning
  // the pages cached before the preview. The mark was taken first and holds the old value.
  state().change_counter += counter_offset;
  return mark;
}

void Session::end_preview(PreviewMark mark) {
  state().document = std::move(mark.document);
  state().selection = mark.selection;
  state().typing_format = std::move(mark.typing_format);
  state().modified = mark.modified;
  // Only steps past the recorded length are dropped. A list that has become shorter is left alone,
  // since resizing it upwards would add empty entries.
  if (state().undo.size() > mark.undo_steps) state().undo.resize(mark.undo_steps);
  state().redo = std::move(mark.redo);
  // The document is the one it was, so its change count is too: what was
  // laid out and drawn for it holds again, and the window does not take it
  // for an edit.
  state().change_counter = mark.change_counter;
}

// The caller's object receives the old background, so a second call with the same object restores
// it. The change counter doesn't move, so the layout is dropped explicitly; layout() would
// otherwise find the old pages under an unchanged key.
void Session::swap_page_background(PageBackground& background) {
  std::swap(state().document.settings.page_color, background.colour);
  std::swap(state().document.settings.page_picture, background.picture);
  invalidate_layout();
}

void Session::close_clipboard_pane() { state_->clipboard.pane_visible = false; }
void Session::drop_format_painter() { state_->format_painter = {}; }

std::string Session::take_notice() {
  std::string note = std::move(state().notice);
  state().notice.clear();
  return note;
}

std::vector<JsonValue> Session::take_ui_requests() {
  std::vector<JsonValue> requests = std::move(state().ui_requests);
  state().ui_requests.clear();
  return requests;
}

// Keeps the oldest requests: with five queued and a count of two, the last three go. A count above
// the size changes nothing.
void Session::keep_first_ui_requests(std::size_t count) {
  if (state().ui_requests.size() > count) state().ui_requests.resize(count);
}

void Session::settle_default_language() {
  // The document's own default run language first, then the region the
  // options name, then the one the system gave the program.
  state().default_language = document_default_language(state().document);
  if (!state().default_language) state().default_language = state().options.region;
  if (!state().default_language) state().default_language = system_locale();
}

// Replaces the document and resets what referred to the old one, such as the history, the typing
// state, the go-back positions and the collapsed headings. The options, the user name and the rest
// of the view carry over.
void Session::load_document(Document doc) {
  state().autocorrect_undo.reset();
  ++state().generation;
  // Read before the next line moves the document away; afterwards the contents of `doc` can't be
  // relied on.
  state().citation_style = known_citation_style(doc.settings.bib_style).value_or("APA");
  state().document = std::move(doc);
  // Done before the caret is placed, so that the start of the story is looked up in the completed
  // body.
  state().document.ensure_trailing_paragraph();
  settle_default_language();
  state_->document_name.reset();
  state().selection = Selection::collapsed_at(state().document.story_start(StoryRef::body()));
  state().typing_format.reset();
  state().typing_word.reset();
  state_->added_objects.clear();
  state().block_selection.reset();
  state().column_mode = false;
  state().go_back_list.clear();
  state().go_back_cursor = 0;
  state().view.outline.collapsed.clear();
  state().created_header_parts.clear();
  state().header_page = 0;
  clear_history();
  // The counter rises even though a loaded document counts as unmodified, so a layout key made for
  // the old document no longer matches.
  ++state().change_counter;
  state().modified = false;
  invalidate_layout();
}

Document Session::new_document() const {
  Document doc;
  const PaperSize paper = paper_for_locale(locale());
  doc.last_section.page_w = paper.width;
  doc.last_section.page_h = paper.height;
  // The language the session gives new documents: their proofing and their
  // language-dependent fields follow it.
  if (state().default_language) doc.styles.mut().default_chr.lang = *state().default_language;
  return doc;
}

// Brings stored positions back into a document that has changed under them. Anchor and focus are
// clamped separately, so a selection may shrink or collapse.
void Session::revalidate() {
  state().selection.anchor = state().document.clamp_position(state().selection.anchor);
  state().selection.focus = state().document.clamp_position(state().selection.focus);
  // The equation being edited may be gone. The paragraph, the object or the equation lookup then
  // yields null, and equation editing ends.
  if (state().equation_edit) {
    const Paragraph* p = state().document.paragraph_at(*state().equation_edit);
    const InlineObject* obj = p ? p->object_at(state().equation_edit->off) : nullptr;
    const auto* eq = obj ? obj->as<InlineObject::Equation>() : nullptr;
    if (!eq) {
      state().equation_edit.reset();
    } else {
      // An equation that has linear text but no structure yet is parsed only to give the caret
      // something to be resolved against; the equation in the document stays as it is.
      const bool unparsed = eq->math.empty() && !eq->linear.empty() && !eq->linear_form;
      state().equation_caret = math_resolve_pos(unparsed ? math_parse_linear(eq->linear) : eq->math, state().equation_caret);
    }
  }
}

// Updates the zoom and the core properties kept in the document. They are written directly, so
// neither the change counter nor the modified flag moves here.
void Session::stamp_for_save() {
  const float z = state().view.zoom;
  std::uint32_t percent = 100;
  // A zoom that isn't finite is stored as 100. NaN would pass through the clamp, and converting it
  // to an integer is undefined.
  if (std::isfinite(z)) {
    // A zoom of 1.25 gives 125; 0.05 gives 5 and is raised to 10, and 7 gives 700 and is cut to
    // 500.
    const double p = std::round(static_cast<double>(z) * 100.0);
    percent = static_cast<std::uint32_t>(std::clamp(p, 10.0, 500.0));
  }
  std::optional<ZoomFit> fit;
  if (state().view.fit == "onePage") fit = ZoomFit::onePage;
  else if (state().view.fit == "pageWidth") fit = ZoomFit::pageWidth;
  else if (state().view.fit == "textWidth") fit = ZoomFit::textWidth;
  // Plain 100 percent is expressed by having no zoom setting. A fit keeps the setting even at 100,
  // and a name other than the three above counts as no fit.
  if (percent == 100 && !fit) state().document.settings.zoom.reset();
  else state().document.settings.zoom = Zoom{percent, fit};
  const std::string now = now_utc_iso8601();
  state().document.core.modified = now;
  if (state().document.core.created.empty()) state().document.core.created = now;
  state().document.core.last_modified_by = user_name();
  // Stops at the largest value, because an unsigned increment would wrap to zero.
  if (state().document.core.revision != UINT32_MAX) ++state().document.core.revision;
}

// The initials from the options win once white space is trimmed off. If nothing is left, the first
// character of each word of the user name is taken with its case kept, so "one two" gives "ot".
std::string Session::user_initials() const {
  std::string_view s = state().user_initials_option;
  while (!s.empty() && is_unicode_space(utf8_at(s, 0).first)) s.remove_prefix(utf8_at(s, 0).second);
  while (!s.empty() && is_unicode_space(utf8_at(s, utf8_prev(s, s.size())).first)) s.remove_suffix(s.size() - utf8_prev(s, s.size()));
  if (!s.empty()) return std::string(s);
  std::string out;
  bool at_word_start = true;
  const std::string& name = user_name();
  for (std::size_t i = 0; i < name.size();) {
    auto [c, len] = utf8_at(name, i);
    if (is_unicode_space(c)) at_word_start = true;
    else if (at_word_start) {
      out.append(name, i, len);
      at_word_start = false;
    }
    i += len;
  }
  return out;
}

// Walks the list from the newest entry to the oldest and round again: with three entries, cursors
// 0, 1, 2 and 3 pick indexes 2, 1, 0 and 2. Entries are clamped because the text may have changed
// since they were recorded. The caret isn't moved here; the caller gets the position.
std::optional<Pos> Session::go_back() {
  const std::size_t n = state().go_back_list.size();
  if (n == 0) return std::nullopt;
  if (n == 1) {
    ++state().go_back_cursor;
    return state().document.clamp_position(state().go_back_list[0]);
  }
  // At most one full round, so the loop ends even when each entry equals the caret's position.
  // Skipped entries still advance the cursor.
  for (std::size_t k = 0; k < n; ++k) {
    const Pos candidate = state().document.clamp_position(state().go_back_list[n - 1 - (state().go_back_cursor % n)]);
    ++state().go_back_cursor;
    if (!(candidate == state().selection.focus)) return candidate;
  }
  return state().document.clamp_position(state().go_back_list[n - 1]);
}

SessionError Session::fail_with_notice(std::string message) {
  state().notice = message;
  return SessionError::failed(std::move(message));
}

// --- selection queries

JsonValue Session::selection_value() const {
  JsonValue v = JsonValue::object();
  v["anchor"] = pos_to_json(state().selection.anchor);
  v["focus"] = pos_to_json(state().selection.focus);
  return v;
}

namespace {

void drop_note_reference_style(CharProps& props) {
  if (props.style && (*props.style == "EndnoteReference" || *props.style == "FootnoteReference")) props.style.reset();
}

// The Hyperlink style goes only together with a link. It stays on text that has none, and another
// style on linked text stays too.
void drop_link(CharProps& props) {
  if (!props.link) return;
  props.link.reset();
  if (props.style && *props.style == "Hyperlink") props.style.reset();
}

}  // namespace

CharProps Session::caret_format() const {
  if (state().typing_format) return *state().typing_format;
  const Paragraph* p = state().document.paragraph_at(state().selection.focus);
  if (!p) return CharProps{};
  const std::size_t off = static_cast<std::size_t>(std::min<std::uint64_t>(state().selection.focus.off, p->text.size()));
  CharProps props = p->char_props_at(off);
  if (props.link) {
    // Decides whether text typed here continues the link. That needs a caret inside the
    // paragraph's text and the same link one whole character further on, so typing at the end of a
    // link doesn't extend it.
    bool keep = off > 0 && off < p->text.size();
    if (keep) {
      const std::size_t next = off + utf8_at(p->text, off).second;
      const CharProps& after = p->char_props_at(next);
      keep = after.link && *after.link == *props.link;
    }
    if (!keep) drop_link(props);
  }
  props.sym_font.reset();
  drop_note_reference_style(props);
  return props;
}

// Gives the formatting for content added at the selection. A real selection without a pending
// typing format supplies the properties of its first character; in the other cases caret_format()
// decides.
CharProps Session::caret_char_props() const {
  auto [start, end] = state().selection.ordered();
  const Paragraph* p = state().document.paragraph_at(start);
  CharProps out;
  if (p && !state().typing_format && !(start == end) && start.off < p->text.size()) {
    std::uint64_t pos = 0;
    bool found = false;
    for (const Run& run : p->runs) {
      // The strict comparison picks the run that begins at the offset: with runs of 5 and 3 and a
      // start of 5, the first run ends at 5 and is passed over, and the second is taken.
      if (pos + run.len > start.off) {
        out = *run.props;
        found = true;
        break;
      }
      pos += run.len;
    }
    if (!found) out = *p->mark;
    drop_link(out);
    drop_note_reference_style(out);
  } else {
    out = caret_format();
  }
  out.rtl.reset();
  // The tracked changes of the text around are no formatting of what is
  // added: it is a tracked insertion only while changes are tracked.
  out.del.reset();
  out.fmt_change = {};
  if (!state().document.settings.track_changes) out.ins.reset();
  return out;
}

// A block selection counts only while the ordinary selection is still the one it was made for, so
// moving the caret retires it without any clearing. The pointer leads into the session's state and
// must not be kept across changes to it.
const BlockSelection* Session::rect_selection() const {
  if (state().block_selection && state().block_selection->made_for == state().selection) return &*state().block_selection;
  return nullptr;
}

std::string Session::selection_text() const {
  // The ranges of a rectangle are joined by line feeds, so an empty range still gives its line:
  // "ab", "" and "cd" become three lines. A block of whole cells takes the ordinary path below.
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells) {
    std::string out;
    for (std::size_t i = 0; i < b->ranges.size(); ++i) {
      if (i) out += '\n';
      out += fragment_text(state().document.copy_range(b->ranges[i].first, b->ranges[i].second));
    }
    return out;
  }
  auto [start, end] = state().selection.ordered();
  return fragment_text(state().document.copy_range(start, end));
}

std::vector<IndexPath> Session::selected_paragraphs() const {
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells) {
    std::vector<IndexPath> out;
    for (const auto& [a, z] : b->ranges) {
      for (auto& path : state().document.paragraphs_in_range(a, z)) out.push_back(std::move(path));
    }
    return out;
  }
  auto [start, end] = state().selection.ordered();
  return state().document.paragraphs_in_range(start, end);
}

// Both ends must match exactly. In an empty story, where start and end coincide, a plain caret
// counts as the whole story.
bool Session::selection_is_whole_story() const {
  auto [start, end] = state().selection.ordered();
  return start == state().document.story_start(state().selection.focus.story) && end == state().document.story_end(state().selection.focus.story);
}

// With `extend` the anchor stays and the selection reaches to `pos`; without it the selection
// collapses there. The typing format was pending for the old place, so it is dropped.
void Session::set_focus(const Pos& pos, bool extend) {
  if (!extend) state().selection.anchor = pos;
  state().selection.focus = pos;
  state().typing_format.reset();
}

// --- layout

LayoutOptions Session::layout_options() const {
  LayoutOptions o;
  const auto mode = static_cast<std::uint8_t>(state().view.mode);
  // Tested first, so the reading switch overrides the Web view. Only the switch brings a page
  // height and a line spacing; the Read mode alone passes a height of 0.
  if (state().view.read_mode || state().view.mode == ViewMode::Read) {
    o.view_mode = 3;
    o.view_width = state().view.reading_page_width;
    o.view_height = state().view.read_mode ? state().view.reading_page_height : 0.0f;
    if (state().view.read_mode) o.reading_line_spacing = state().view.reading_line_spacing;
  } else if (state().view.mode == ViewMode::Web) {
    o.view_mode = 1;
    o.view_width = state().view.web_layout_width;
  } else {
    // The remaining modes pass their enum value on unchanged, so reordering ViewMode would change
    // what the layout receives.
    o.view_mode = mode;
    o.view_width = 800;
  }
  o.show_hidden = state().view.marks || state().options.marks.hidden;
  o.hide_markup = !state().view.show_markup;
  o.check_spelling = state().view.proofing;
  o.mark_grammar = state().options.mark_grammar;
  o.ignore_uppercase = state().options.ignore_uppercase;
  o.ignore_numbers = state().options.ignore_numbers;
  o.ignore_internet = state().options.ignore_internet;
  o.show_field_codes = state().view.field_codes;
  // "System" digits follow the language the system gave the program, not
  // the document's: they are the reader's digits, whatever the text's.
  const std::optional<std::string> language = system_locale();
  o.numeral_mode = layout::resolve_numeral_mode(static_cast<std::uint8_t>(state().view.numeral),
                                                language ? std::optional<std::string_view>(*language) : std::nullopt);
  if (state().view.mode == ViewMode::Outline) {
    OutlineView outline;
    for (const auto& entry : state().view.outline.collapsed) outline.collapsed.push_back(entry.first);
    std::sort(outline.collapsed.begin(), outline.collapsed.end());
    // 1 to 9 shows the headings up to that level; 0 (any other value) every level.
    outline.show_level = state().view.outline.show_level;
    outline.first_line_only = state().view.outline.first_line_only;
    outline.show_formatting = !state().view.outline.hide_formatting;
    o.outline = std::move(outline);
  }
  if (state().file_path) o.file_name = *state().file_path;
  return o;
}

std::shared_ptr<const DocumentLayout> Session::layout_uncached(bool markup) const {
  // Starts from default options and not from layout_options(), so the view mode, widths and
  // proofing of the window have no influence on these pages.
  LayoutOptions options;
  options.export_balloons = markup && state().markup.comments;
  options.leaves_program = true;
  // Without markup the pages show the document as its changes leave it:
  // deleted text takes no room, as it is not painted either.
  options.hide_markup = !markup;
  if (state().file_path) options.file_name = *state().file_path;
  // A cache of its own keeps results made with these options out of the window's layout_cache.
  LayoutCache cache;
  return std::make_shared<const DocumentLayout>(layout_document(state().document, cache, options));
}

// Returns the cached pages while the key matches and lays the document out otherwise. Ownership is
// shared, so a layout already handed out stays valid after it is replaced here.
std::shared_ptr<const DocumentLayout> Session::layout() {
  std::optional<LayoutFocus> hint;
  if (state().typing_word) {
    // The recorded word counts only while a bare caret stands at the recorded place; moving it or
    // selecting text ends that.
    bool valid = state().selection.collapsed() && state().selection.focus.story == state().typing_word->paragraph.story &&
                 state().selection.focus.path == state().typing_word->paragraph.path && state().selection.focus.off == state().typing_word->paragraph.off;
    const Paragraph* p = valid ? state().document.paragraph_at(state().selection.focus) : nullptr;
    if (p) {
      // The text may have changed around the same offset, so the word before the caret must still
      // have the recorded bounds too.
      auto w = word_before_offset(p->text, static_cast<std::size_t>(state().selection.focus.off));
      valid = w && w->first == state().typing_word->start && w->second == state().typing_word->end;
      if (valid) hint = LayoutFocus{p->rev, state().typing_word->start, state().typing_word->end};
    }
    if (!hint) state().typing_word.reset();
  }
  LayoutOptions options = layout_options();
  options.focus = hint;
  // The key holds the change counter and those options that are compared below. A change to
  // something else the layout reads, such as show_hidden, isn't noticed here, so it takes a raised
  // counter or invalidate_layout() to get new pages.
  LayoutKey key;
  key.change_counter = state().change_counter;
  key.kind = options.view_mode;
  key.width = options.view_width;
  key.height = options.view_height;
  key.reading_line_spacing = options.reading_line_spacing;
  key.hide_markup = options.hide_markup;
  key.hide_deletions = options.hide_deletions;
  key.hide_moves = options.hide_moves;
  key.balloons = options.revision_balloons != 0;
  key.proofing = options.check_spelling;
  key.numeral = options.numeral_mode;
  if (hint) key.typing_word = std::tuple{hint->rev, hint->start, hint->end};
  if (state().cached_layout) {
    const LayoutKey& k = state().cached_layout->second;
    const bool same = k.change_counter == key.change_counter && k.kind == key.kind && k.width == key.width &&
                      k.height == key.height && k.reading_line_spacing == key.reading_line_spacing &&
                      k.hide_markup == key.hide_markup && k.hide_deletions == key.hide_deletions &&
                      k.hide_moves == key.hide_moves && k.balloons == key.balloons && k.proofing == key.proofing &&
                      k.numeral == key.numeral && k.typing_word == key.typing_word;
    if (same) return state().cached_layout->first;
  }
  auto laid = std::make_shared<const DocumentLayout>(layout_document(state().document, state().layout_cache, options));
  state().cached_layout = std::pair{laid, key};
  return laid;
}

// Both caches go: if only cached_layout were dropped, the next layout() would still be handed the
// old entries of layout_cache.
void Session::invalidate_layout() {
  state().cached_layout.reset();
  state().layout_cache.clear();
}

std::string now_utc_iso8601() {
  // The time has whole seconds. gmtime_r converts it to UTC, which the trailing Z states, and
  // fills a local struct, so threads don't share a buffer.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The text takes 20 characters with a four-digit year, plus the terminator, so it fits.
  char buf[24];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace tavix::word
