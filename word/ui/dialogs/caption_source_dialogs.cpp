// The starting states of the caption, source and organizer dialogs.
#include "word/ui/dialogs/detail/caption_source_dialogs.h"

#include <algorithm>

#include "word/engine/sources.h"
#include "word/engine/text_helpers.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// A member's key.
template <class R, class T>
consteval std::string_view k(T R::*member) {
  return form::key(member);
}

JsonValue caption_json(const CaptionDialogState& c) {
  using F = CaptionForm;
  // Keys come from the form's members, values from the state. The names differ once: `numbering`
  // is stored under the key of `format`.
  return JsonValue{{k(&F::label), c.label},
                   {k(&F::labels), c.labels},
                   {k(&F::text), c.text},
                   {k(&F::position), c.position},
                   {k(&F::format), c.numbering},
                   {k(&F::separator), c.separator},
                   {k(&F::chapter), c.chapter},
                   {k(&F::exclude_label), c.exclude_label},
                   {k(&F::include_chapter), c.include_chapter},
                   {k(&F::update_fields), c.update_fields}};
}

JsonValue create_source_json(const CreateSourceState& c) {
  JsonValue out = form::record_state(c);
  // Texts are matched to keys by position. An index past the end of `c.fields` gives an empty
  // string, so every key of `kCreateSourceFields` is present in the result.
  for (std::size_t i = 0; i < std::size(kCreateSourceFields); ++i)
    out[std::string(kCreateSourceFields[i])] = i < c.fields.size() ? c.fields[i] : std::string();
  return out;
}

JsonValue toc_json(const TocDialog& t) {
  using F = TocForm;
  using L = StyleLevelRow;
  // Created as an array up front, so a dialog without style levels still yields an empty list.
  JsonValue levels = JsonValue::array();
  for (const auto& [name, level] : t.style_levels) levels.push_back(JsonValue{{k(&L::style), name}, {k(&L::level), level}});
  return JsonValue{{k(&F::tab_leader), t.tab_leader},       {k(&F::style_levels), std::move(levels)},
                   {k(&F::page_numbers), t.page_numbers},   {k(&F::right_align), t.right_align},
                   {k(&F::hyperlinks), t.hyperlinks},       {k(&F::heading_styles), t.heading_styles},
                   {k(&F::outline_levels), t.outline_levels}, {k(&F::tc_fields), t.tc_fields},
                   {k(&F::levels), t.levels}};
}

JsonValue index_json(const IndexDialog& d) {
  using F = IndexForm;
  return JsonValue{{k(&F::entry_layout), d.entry_layout}, {k(&F::tab_leader), d.tab_leader}, {k(&F::columns), d.columns},
                   {k(&F::right_align), d.right_align},   {k(&F::headings), d.headings}};
}

JsonValue mark_entry_json(const MarkEntryDialog& d) {
  using F = MarkEntryForm;
  return JsonValue{{k(&F::entry), d.main_entry},
                   {k(&F::subentry), d.subentry},
                   {k(&F::option), d.option},
                   {k(&F::cross_reference), d.cross_reference},
                   {k(&F::bookmark), d.bookmark},
                   {k(&F::bookmarks), d.bookmarks},
                   {"note", d.note},
                   {"count", d.count}};
}

JsonValue cross_reference_json(const CrossReferenceDialog& d) {
  using F = CrossReferenceForm;
  JsonValue out{{k(&F::to), d.kind}, {k(&F::show), d.show}, {k(&F::targets), d.targets}};
  // The target is sent as its text, not its index. No selection, or an index past the list (3 with
  // three targets), gives an empty string.
  out[std::string(k(&F::target))] =
      d.selected && *d.selected < d.targets.size() ? JsonValue(d.targets[*d.selected]) : JsonValue("");
  return out;
}

// Edit Source opens on the source's own texts and replaces it on OK
// instead of citing it again.
std::optional<CreateSourceState> edit_source_state(const Session& s) {
  const std::optional<Source> source = cited_source_at_selection(s);
  if (!source) return std::nullopt;
  CreateSourceState out;
  out.tag = source->tag;
  // A source without a kind keeps the default one of `CreateSourceState`.
  if (!source->kind.empty()) out.kind = source->kind;
  // The order must match `kCreateSourceFields`, because `create_source_json` pairs texts and keys
  // by index. The assertion below checks only the count: swapping two pointers would still compile
  // and show one text under the other's key.
  const std::string* texts[] = {&source->author,  &source->title,   &source->year,  &source->publisher,
                                &source->city,    &source->journal, &source->volume, &source->pages,
                                &source->url,     &source->editor,  &source->edition, &source->issue,
                                &source->month,   &source->day,     &source->accessed, &source->doi};
  static_assert(std::size(texts) == std::size(kCreateSourceFields));
  for (std::size_t i = 0; i < std::size(texts); ++i) out.fields[i] = *texts[i];
  out.insert_citation = false;
  return out;
}

}  // namespace

CaptionDialogState caption_dialog_defaults(const Editor& editor) {
  const Session& s = *editor.session;
  CaptionDialogState out;
  // The built-in labels are words of the interface's language: the label is
  // the text the caption starts with ("Figura 1" in Italian).
  const std::string figure(tr("Figure")), table(tr("Table")), equation(tr("Equation"));
  // The selected object is tested first, so an object selected inside a table cell still gets the
  // figure label.
  if (s.selected_object()) out.label = figure;
  else if (s.selection().focus.path.size() > 1) out.label = table;  // the focus lies in a table cell
  else out.label = figure;
  out.labels = {equation, figure, table};
  // The comparison is exact and runs against the list as it grows. A label equal to a translated
  // built-in one, or repeated in `caption_labels`, is added once, while one differing only in case
  // gets its own entry.
  for (const std::string& label : editor.caption_labels)
    if (std::find(out.labels.begin(), out.labels.end(), label) == out.labels.end()) out.labels.push_back(label);
  return out;
}

ReferenceDialogState source_dialog_state(const Editor& editor, bool edit) {
  if (!edit) return CreateSourceState{};
  // Both outcomes of an edit have `insert_citation` off; only the plain new source above keeps the
  // default.
  if (auto edited = edit_source_state(*editor.session)) return *edited;
  // Without a citation at the selection it opens empty, as a new source.
  CreateSourceState empty;
  empty.insert_citation = false;
  return empty;
}

OrganizerState open_style_organizer(const Editor& editor, std::optional<OrganizerChoice> choice) {
  OrganizerState state;
  std::string path;
  // No choice at all means the document's attached template; a choice brings its own path text and
  // browser state.
  if (!choice) {
    path = editor.session->document().settings.attached_template.value_or("");
  } else {
    // Text made only of spaces becomes an empty path. Nothing is loaded then, and the organizer
    // opens without styles or an error.
    path = std::string(trim_unicode_space(choice->text));
    // Set before loading, which never touches `browser`, so it survives a file that fails to load.
    state.browser = std::move(choice->browser);
  }
  if (!path.empty()) load_style_organizer_file(state, editor, path);
  return state;
}

void load_style_organizer_file(OrganizerState& state, const Editor& editor, const std::string& path) {
  auto answer = editor.session->execute("styles.organizer", JsonValue{{"path", path}});
  // On failure only the error text changes: the path, styles and selections of the file loaded
  // before stay as they were.
  if (!answer) {
    state.error = answer.error().display();
    return;
  }
  // Collected apart from the state, which is changed only once the whole answer has been read.
  std::vector<OrganizerStyle> styles;
  // An answer without a well-formed `file` object or `styles` array is not treated as an error: it
  // leads to an empty style list. The pointer refers into `answer`, which has to stay alive
  // through the loop.
  const JsonValue* file = answer->is_object() && answer->contains("file") ? &(*answer)["file"] : nullptr;
  if (file && file->is_object() && file->contains("styles") && (*file)["styles"].is_array()) {
    for (const JsonValue& e : (*file)["styles"]) {
      if (!e.is_object()) continue;
      // A missing key or a value that is not a string reads as empty, so an incomplete entry is
      // still listed.
      auto text = [&](const char* key) {
        return e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : std::string();
      };
      // Only a JSON `true` marks a style as built in; a number such as 1 or a missing key counts
      // as false.
      styles.push_back({text("id"), text("name"), text("type"), e.contains("builtIn") && e["builtIn"].is_boolean() &&
                                                                    e["builtIn"].get<bool>()});
    }
  }
  state.styles = std::move(styles);
  state.path = path;
  // Both selections are dropped with the old list, so a choice made before the load does not carry
  // over to the new styles.
  state.selected_document.reset();
  state.selected_file.reset();
  state.error.clear();
}

JsonValue reference_dialog_json(const ReferenceDialogState& state) {
  // One overload for each kind of dialog state and no catch-all, so `std::visit` makes the
  // compiler ask for an overload when a kind is added to the variant.
  struct Visit {
    JsonValue operator()(const TocDialog& d) const { return toc_json(d); }
    JsonValue operator()(const IndexDialog& d) const { return index_json(d); }
    JsonValue operator()(const CaptionDialogState& d) const { return caption_json(d); }
    JsonValue operator()(const MarkEntryDialog& d) const { return mark_entry_json(d); }
    JsonValue operator()(const CreateSourceState& d) const { return create_source_json(d); }
    // The source manager contributes no values here, but the caller still gets an object.
    JsonValue operator()(const SourceManagerState&) const { return JsonValue::object(); }
    JsonValue operator()(const CrossReferenceDialog& d) const { return cross_reference_json(d); }
  };
  return std::visit(Visit{}, state);
}

JsonValue organizer_dialog_json(const OrganizerState& state) {
  // The style keys are the ones `load_style_organizer_file` reads. The browser state and the two
  // selections are left out of the result.
  JsonValue styles = JsonValue::array();
  for (const OrganizerStyle& st : state.styles)
    styles.push_back(JsonValue{{"id", st.id}, {"name", st.name}, {"type", st.type}, {"builtIn", st.built_in}});
  return JsonValue{{"path", state.path}, {"styles", std::move(styles)}, {"error", state.error}};
}

}  // namespace tavix::word::ui
