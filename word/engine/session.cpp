// Session state and lifecycle, the selection queries and the session's
// cached layout.
#include "word/engine/session.h"

#include "word/engine/detail/connectors.h"
#include "word/engine/detail/session_state.h"

#include <cmath>
#include <ctime>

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

Session::Session(Document doc) : document(std::move(doc)), state_(std::make_unique<SessionState>()) {
  static const auto table = std::make_shared<const CommandTable>(build_command_table());
  commands = table;
  citation_style = known_citation_style(document.settings.bib_style).value_or("APA");
  selection = Selection::collapsed_at(document.story_start(StoryRef::body()));
  hooks.outline_upkeep = [](Session& s, const Selection& before) { s.refresh_outline(before); };
  hooks.reroute_connectors = reroute_glued_connectors;
  install_review_hooks(*this);
  settle_default_language();
}

Session::~Session() = default;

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

void Session::search_from_navigation_pane(std::string text) {
  FindState& find = state_->find;
  find.text = std::move(text);
  find.highlight = !find.text.empty();
  find.highlight_cache.reset();
  if (find.text.empty()) {
    find.matches.clear();
    return;
  }
  auto found = find_matches(StoryRef::body(), false);
  find.matches = found ? std::move(*found) : std::vector<FindMatch>();
}

PreviewMark Session::begin_preview(std::uint64_t counter_offset) {
  PreviewMark mark{document, selection, typing_format, modified, change_counter, undo.size(), redo};
  change_counter += counter_offset;
  return mark;
}

void Session::end_preview(PreviewMark mark) {
  document = std::move(mark.document);
  selection = mark.selection;
  typing_format = std::move(mark.typing_format);
  modified = mark.modified;
  if (undo.size() > mark.undo_steps) undo.resize(mark.undo_steps);
  redo = std::move(mark.redo);
  // The document is the one it was, so its change count is too: what was
  // laid out and drawn for it holds again, and the window does not take it
  // for an edit.
  change_counter = mark.change_counter;
}

void Session::swap_page_background(PageBackground& background) {
  std::swap(document.settings.page_color, background.colour);
  std::swap(document.settings.page_picture, background.picture);
  invalidate_layout();
}

void Session::close_clipboard_pane() { state_->clipboard.pane_visible = false; }
void Session::drop_format_painter() { state_->format_painter = {}; }

std::string Session::take_notice() {
  std::string note = std::move(notice);
  notice.clear();
  return note;
}

std::vector<JsonValue> Session::take_ui_requests() {
  std::vector<JsonValue> requests = std::move(ui_requests);
  ui_requests.clear();
  return requests;
}

void Session::keep_first_ui_requests(std::size_t count) {
  if (ui_requests.size() > count) ui_requests.resize(count);
}

void Session::settle_default_language() {
  // The document's own default run language first, then the region the
  // options name, then the one the system gave the program.
  default_language = document_default_language(document);
  if (!default_language) default_language = options.region;
  if (!default_language) default_language = system_locale();
}

void Session::load_document(Document doc) {
  autocorrect_undo.reset();
  ++generation;
  citation_style = known_citation_style(doc.settings.bib_style).value_or("APA");
  document = std::move(doc);
  document.ensure_trailing_paragraph();
  settle_default_language();
  state_->document_name.reset();
  selection = Selection::collapsed_at(document.story_start(StoryRef::body()));
  typing_format.reset();
  typing_word.reset();
  state_->added_objects.clear();
  block_selection.reset();
  column_mode = false;
  go_back_list.clear();
  go_back_cursor = 0;
  view.outline.collapsed.clear();
  created_header_parts.clear();
  header_page = 0;
  clear_history();
  ++change_counter;
  modified = false;
  invalidate_layout();
}

Document Session::new_document() const {
  Document doc;
  const PaperSize paper = paper_for_locale(locale());
  doc.last_section.page_w = paper.width;
  doc.last_section.page_h = paper.height;
  // The language the session gives new documents: their proofing and their
  // language-dependent fields follow it.
  if (default_language) doc.styles.mut().default_chr.lang = *default_language;
  return doc;
}

void Session::revalidate() {
  selection.anchor = document.clamp_position(selection.anchor);
  selection.focus = document.clamp_position(selection.focus);
  if (equation_edit) {
    const Paragraph* p = document.paragraph_at(*equation_edit);
    const InlineObject* obj = p ? p->object_at(equation_edit->off) : nullptr;
    const auto* eq = obj ? obj->as<InlineObject::Equation>() : nullptr;
    if (!eq) {
      equation_edit.reset();
    } else {
      const bool unparsed = eq->math.empty() && !eq->linear.empty() && !eq->linear_form;
      equation_caret = math_resolve_pos(unparsed ? math_parse_linear(eq->linear) : eq->math, equation_caret);
    }
  }
}

void Session::stamp_for_save() {
  const float z = view.zoom;
  std::uint32_t percent = 100;
  if (std::isfinite(z)) {
    const double p = std::round(static_cast<double>(z) * 100.0);
    percent = static_cast<std::uint32_t>(std::clamp(p, 10.0, 500.0));
  }
  std::optional<ZoomFit> fit;
  if (view.fit == "onePage") fit = ZoomFit::onePage;
  else if (view.fit == "pageWidth") fit = ZoomFit::pageWidth;
  else if (view.fit == "textWidth") fit = ZoomFit::textWidth;
  if (percent == 100 && !fit) document.settings.zoom.reset();
  else document.settings.zoom = Zoom{percent, fit};
  const std::string now = now_utc_iso8601();
  document.core.modified = now;
  if (document.core.created.empty()) document.core.created = now;
  document.core.last_modified_by = user_name();
  if (document.core.revision != UINT32_MAX) ++document.core.revision;
}

std::string Session::user_initials() const {
  std::string_view s = user_initials_option;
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

std::optional<Pos> Session::go_back() {
  const std::size_t n = go_back_list.size();
  if (n == 0) return std::nullopt;
  if (n == 1) {
    ++go_back_cursor;
    return document.clamp_position(go_back_list[0]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Pos candidate = document.clamp_position(go_back_list[n - 1 - (go_back_cursor % n)]);
    ++go_back_cursor;
    if (!(candidate == selection.focus)) return candidate;
  }
  return document.clamp_position(go_back_list[n - 1]);
}

SessionError Session::fail_with_notice(std::string message) {
  notice = message;
  return SessionError::failed(std::move(message));
}

// --- selection queries

JsonValue Session::selection_value() const {
  JsonValue v = JsonValue::object();
  v["anchor"] = pos_to_json(selection.anchor);
  v["focus"] = pos_to_json(selection.focus);
  return v;
}

namespace {

void drop_note_reference_style(CharProps& props) {
  if (props.style && (*props.style == "EndnoteReference" || *props.style == "FootnoteReference")) props.style.reset();
}

void drop_link(CharProps& props) {
  if (!props.link) return;
  props.link.reset();
  if (props.style && *props.style == "Hyperlink") props.style.reset();
}

}  // namespace

CharProps Session::caret_format() const {
  if (typing_format) return *typing_format;
  const Paragraph* p = document.paragraph_at(selection.focus);
  if (!p) return CharProps{};
  const std::size_t off = static_cast<std::size_t>(std::min<std::uint64_t>(selection.focus.off, p->text.size()));
  CharProps props = p->char_props_at(off);
  if (props.link) {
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

CharProps Session::caret_char_props() const {
  auto [start, end] = selection.ordered();
  const Paragraph* p = document.paragraph_at(start);
  CharProps out;
  if (p && !typing_format && !(start == end) && start.off < p->text.size()) {
    std::uint64_t pos = 0;
    bool found = false;
    for (const Run& run : p->runs) {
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
  return out;
}

const BlockSelection* Session::rect_selection() const {
  if (block_selection && block_selection->made_for == selection) return &*block_selection;
  return nullptr;
}

std::string Session::selection_text() const {
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells) {
    std::string out;
    for (std::size_t i = 0; i < b->ranges.size(); ++i) {
      if (i) out += '\n';
      out += fragment_text(document.copy_range(b->ranges[i].first, b->ranges[i].second));
    }
    return out;
  }
  auto [start, end] = selection.ordered();
  return fragment_text(document.copy_range(start, end));
}

std::vector<IndexPath> Session::selected_paragraphs() const {
  if (const BlockSelection* b = rect_selection(); b && !b->whole_cells) {
    std::vector<IndexPath> out;
    for (const auto& [a, z] : b->ranges) {
      for (auto& path : document.paragraphs_in_range(a, z)) out.push_back(std::move(path));
    }
    return out;
  }
  auto [start, end] = selection.ordered();
  return document.paragraphs_in_range(start, end);
}

bool Session::selection_is_whole_story() const {
  auto [start, end] = selection.ordered();
  return start == document.story_start(selection.focus.story) && end == document.story_end(selection.focus.story);
}

void Session::set_focus(const Pos& pos, bool extend) {
  if (!extend) selection.anchor = pos;
  selection.focus = pos;
  typing_format.reset();
}

// --- layout

LayoutOptions Session::layout_options() const {
  LayoutOptions o;
  const auto mode = static_cast<std::uint8_t>(view.mode);
  if (view.read_mode || view.mode == ViewMode::Read) {
    o.view_mode = 3;
    o.view_width = view.reading_page_width;
    o.view_height = view.read_mode ? view.reading_page_height : 0.0f;
    if (view.read_mode) o.reading_line_spacing = view.reading_line_spacing;
  } else if (view.mode == ViewMode::Web) {
    o.view_mode = 1;
    o.view_width = view.web_layout_width;
  } else {
    o.view_mode = mode;
    o.view_width = 800;
  }
  o.show_hidden = view.marks || options.marks.hidden;
  o.hide_markup = !view.show_markup;
  o.check_spelling = view.proofing;
  o.mark_grammar = options.mark_grammar;
  o.ignore_uppercase = options.ignore_uppercase;
  o.ignore_numbers = options.ignore_numbers;
  o.ignore_internet = options.ignore_internet;
  o.show_field_codes = view.field_codes;
  o.numeral_mode = static_cast<std::uint8_t>(view.numeral);
  if (view.mode == ViewMode::Outline) {
    OutlineView outline;
    for (const auto& entry : view.outline.collapsed) outline.collapsed.push_back(entry.first);
    std::sort(outline.collapsed.begin(), outline.collapsed.end());
    // 1 to 9 shows the headings up to that level; 0 (any other value) every level.
    outline.show_level = view.outline.show_level;
    outline.first_line_only = view.outline.first_line_only;
    outline.show_formatting = !view.outline.hide_formatting;
    o.outline = std::move(outline);
  }
  if (file_path) o.file_name = *file_path;
  return o;
}

std::shared_ptr<const DocumentLayout> Session::layout_uncached() const {
  LayoutOptions options;
  if (file_path) options.file_name = *file_path;
  LayoutCache cache;
  return std::make_shared<const DocumentLayout>(layout_document(document, cache, options));
}

std::shared_ptr<const DocumentLayout> Session::layout() {
  std::optional<LayoutFocus> hint;
  if (typing_word) {
    bool valid = selection.collapsed() && selection.focus.story == typing_word->paragraph.story &&
                 selection.focus.path == typing_word->paragraph.path && selection.focus.off == typing_word->paragraph.off;
    const Paragraph* p = valid ? document.paragraph_at(selection.focus) : nullptr;
    if (p) {
      auto w = word_before_offset(p->text, static_cast<std::size_t>(selection.focus.off));
      valid = w && w->first == typing_word->start && w->second == typing_word->end;
      if (valid) hint = LayoutFocus{p->rev, typing_word->start, typing_word->end};
    }
    if (!hint) typing_word.reset();
  }
  LayoutOptions options = layout_options();
  options.focus = hint;
  LayoutKey key;
  key.change_counter = change_counter;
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
  if (cached_layout) {
    const LayoutKey& k = cached_layout->second;
    const bool same = k.change_counter == key.change_counter && k.kind == key.kind && k.width == key.width &&
                      k.height == key.height && k.reading_line_spacing == key.reading_line_spacing &&
                      k.hide_markup == key.hide_markup && k.hide_deletions == key.hide_deletions &&
                      k.hide_moves == key.hide_moves && k.balloons == key.balloons && k.proofing == key.proofing &&
                      k.numeral == key.numeral && k.typing_word == key.typing_word;
    if (same) return cached_layout->first;
  }
  auto laid = std::make_shared<const DocumentLayout>(layout_document(document, layout_cache, options));
  cached_layout = std::pair{laid, key};
  return laid;
}

void Session::invalidate_layout() {
  cached_layout.reset();
  layout_cache.clear();
}

std::string now_utc_iso8601() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[24];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace tavix::word
