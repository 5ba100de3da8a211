// The starting states of the reference and templates dialogs.
#include "word/ui/dialogs/detail/references_dialogs.h"

#include <charconv>
#include <cmath>

#include "word/engine/envelopes.h"
#include "word/engine/text_helpers.h"
#include "word/ui/dialogs/detail/caption_source_dialogs.h"
#include "word/ui/dialogs/detail/caret_dialogs.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/detail/mailing_dialogs.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// A decimal unsigned number with an optional leading "+", the whole text.
template <class T>
std::optional<T> references_unsigned(std::string_view text) {
  // std::from_chars takes no plus sign, so one is stripped first; a text of "+" alone is then
  // empty and refused below, and "++3" fails at its second plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  T n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end check makes the number fill the whole text: "3a" is refused, and so is "300" when T is
  // an 8-bit type, since from_chars reports it as out of range.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Only the ASCII letters are folded. Bytes of other letters must match exactly, so the lengths can
// be compared before the letters.
bool references_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A dot leader and any leader without a case of its own both read as "dot".
std::string_view references_leader_name(TabLeader leader) {
  switch (leader) {
    case TabLeader::None: return "none";
    case TabLeader::Hyphen: return "hyphen";
    case TabLeader::Underscore: return "underscore";
    default: return "dot";
  }
}

// The upper bound of an "a-b" level range, 0 read as 1 and above 9 as 9.
std::optional<std::uint8_t> references_upper_level(std::string_view range) {
  // Both sides must be numbers although only the upper one is used: "1-3" gives 3, "1-12" gives 9
  // and "2-0" gives 1, while "3", "x-3" and "1-300" give nothing, the last because 300 does not
  // fit the 8-bit type.
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto low = references_unsigned<std::uint8_t>(trim_unicode_space(range.substr(0, dash)));
  const auto high = references_unsigned<std::uint8_t>(trim_unicode_space(range.substr(dash + 1)));
  if (!low || !high) return std::nullopt;
  return std::clamp<std::uint8_t>(*high, 1, 9);
}

using detail::member_flag;
using detail::member_text_or_number;

// A number field: a number, or the text of one as typed.
std::optional<double> references_number(const JsonValue& state, std::string_view key) {
  // Another kind of value, or a text that is no number, gives nothing, so each caller picks its
  // own default or reports an error.
  const JsonValue& v = detail::member(state, key);
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return parse_dialog_number(std::string(trim_unicode_space(v.get<std::string>())));
  return std::nullopt;
}

// Halves round away from zero, so 2.5 becomes 3. The result is a JSON integer even when the state
// held a floating-point number.
JsonValue references_whole(double v) { return JsonValue(static_cast<std::int64_t>(std::llround(v))); }

}  // namespace

// Builds the single table of contents command from the state alone. references_toc_part_runs calls
// it on two states and compares the answers, so the result must depend on nothing but the state
// and the interface language.
Runs references_toc_runs(const JsonValue& st) {
  using F = TocForm;
  using L = StyleLevelRow;
  using form::key;
  JsonValue args{{"levels", references_whole(references_number(st, key(&F::levels)).value_or(3))},
                 {"tabLeader", member_text_or_number(st, key(&F::tab_leader))},
                 {"pageNumbers", member_flag(st, key(&F::page_numbers))},
                 {"rightAlign", member_flag(st, key(&F::right_align))},
                 {"hyperlinks", member_flag(st, key(&F::hyperlinks))},
                 {"headingStyles", member_flag(st, key(&F::heading_styles))},
                 {"outlineLevels", member_flag(st, key(&F::outline_levels))},
                 {"tcFields", member_flag(st, key(&F::tc_fields))},
                 // The table's heading is a word of the interface's language.
                 {"title", std::string(tr("Contents"))}};
  JsonValue levels = JsonValue::object();
  // Each row pairs a style with its level. An object keyed by style name is built from them, so of
  // two rows with one style the later wins.
  if (const JsonValue& list = detail::member(st, key(&F::style_levels)); list.is_array())
    for (const JsonValue& e : list) {
      const std::string style = member_text_or_number(e, key(&L::style));
      const double level = references_number(e, key(&L::level)).value_or(0);
      // Level 0 is how toc_dialog_state marks a style that is not in the table, and such rows are
      // left out. The range is tested before rounding: 0.7 is dropped, though it would round to 1.
      if (!style.empty() && level >= 1 && level <= 9) levels[style] = references_whole(level);
    }
  // With no style given a level, the argument is left out altogether instead of being sent as an
  // empty object.
  if (!levels.empty()) args["styleLevels"] = std::move(levels);
  return std::vector<DialogRun>{{"references.toc", std::move(args)}};
}

// The layout and leader go to the command as the state holds them. Only the column count has a
// fallback here: 2 when the state holds no number.
Runs references_index_runs(const JsonValue& st) {
  using F = IndexForm;
  using form::key;
  return std::vector<DialogRun>{
      {"references.index",
       JsonValue{{"type", member_text_or_number(st, key(&F::entry_layout))},
                 {"columns", references_whole(references_number(st, key(&F::columns)).value_or(2))},
                 {"rightAlign", member_flag(st, key(&F::right_align))},
                 {"tabLeader", member_text_or_number(st, key(&F::tab_leader))},
                 {"headings", member_flag(st, key(&F::headings))}}}};
}

Runs references_mark_entry_runs(const JsonValue& st) {
  using F = MarkEntryForm;
  using form::key;
  // The entry always goes with it: without one the command would ask for the dialog again.
  JsonValue args{{"entry", member_text_or_number(st, key(&F::entry))}};
  // An empty subentry is left out, so the command can tell an entry without one.
  if (const std::string sub = member_text_or_number(st, key(&F::subentry)); !sub.empty()) args["subentry"] = sub;
  const std::string option = member_text_or_number(st, key(&F::option));
  // The state may hold both a cross-reference text and a bookmark, but only the one the chosen
  // option uses is sent. Any other option sends neither.
  if (option == "crossReference") args["crossReference"] = member_text_or_number(st, key(&F::cross_reference));
  else if (option == "pageRange") args["bookmark"] = member_text_or_number(st, key(&F::bookmark));
  return std::vector<DialogRun>{{"references.markEntry", std::move(args)}};
}

Runs references_cross_reference_runs(const JsonValue& st) {
  using F = CrossReferenceForm;
  using form::key;
  return std::vector<DialogRun>{{"insert.crossReference", JsonValue{{"to", member_text_or_number(st, key(&F::to))},
                                                                    {"target", member_text_or_number(st, key(&F::target))},
                                                                    {"show", member_text_or_number(st, key(&F::show))}}}};
}

// Works out the fewest commands from what changed between the "before" members and the current
// ones, both of which templates_dialog_state sets to the same values at the start.
Runs references_templates_runs(const JsonValue& st) {
  using F = TemplatesDialog;
  using form::key;
  const std::string path(trim_unicode_space(member_text_or_number(st, key(&F::template_path))));
  const bool link = member_flag(st, key(&F::link_styles));
  const bool link_before = member_flag(st, key(&F::link_styles_before));
  std::vector<DialogRun> runs;
  // Both paths are trimmed before the comparison, so spaces typed around an unchanged path do not
  // attach the template again.
  if (path != trim_unicode_space(member_text_or_number(st, key(&F::template_before)))) {
    // An emptied path detaches the template. That command carries no link setting, so a changed
    // one needs a command of its own; the attach command below takes the setting along.
    if (path.empty()) {
      runs.push_back({"tools.detachTemplate", JsonValue::object()});
      if (link != link_before) runs.push_back({"tools.linkStyles", JsonValue{{"value", link}}});
    } else {
      runs.push_back({"tools.attachTemplate", JsonValue{{"path", path}, {"linkStyles", link}}});
    }
  } else if (link != link_before) {
    runs.push_back({"tools.linkStyles", JsonValue{{"value", link}}});
  }
  // With nothing changed the list is empty, which is a success: confirm_reference_dialog then
  // closes the dialog and runs no command.
  return runs;
}

// Sends one command for footnotes and one for endnotes, changed or not. When
// confirm_reference_dialog runs them, the second joins the first one's undo step, so one undo
// takes back both.
Runs references_note_options_runs(const JsonValue& st) {
  using F = NoteOptionsDialog;
  using form::key;
  // Each kind of note: its place, number format, first number and restart.
  struct Kind {
    // These hold state keys, not values. The keys are found at compile time, so the views point at
    // text that outlives the call and one loop can read either kind.
    std::string_view name, pos, num_fmt, num_start, num_restart;
  };
  constexpr Kind kinds[] = {
      {"footnote", key(&F::footnote_pos), key(&F::footnote_num_fmt), key(&F::footnote_num_start),
       key(&F::footnote_num_restart)},
      {"endnote", key(&F::endnote_pos), key(&F::endnote_num_fmt), key(&F::endnote_num_start), key(&F::endnote_num_restart)}};
  // The scope is shared by both kinds; the dialog keeps no separate one for each.
  const std::string scope = member_flag(st, key(&F::whole_document)) ? "document" : "section";
  std::vector<DialogRun> runs;
  for (const Kind& kind : kinds)
    runs.push_back({"references.noteOptions",
                    JsonValue{{"kind", kind.name},
                              {"pos", member_text_or_number(st, kind.pos)},
                              {"numFmt", member_text_or_number(st, kind.num_fmt)},
                              {"numStart", references_whole(references_number(st, kind.num_start).value_or(1))},
                              {"numRestart", member_text_or_number(st, kind.num_restart)},
                              {"scope", scope}}});
  return runs;
}

// Can fail, unlike most of its neighbours: a bad chapter gives an error text instead of commands,
// and confirm_reference_dialog shows it with the dialog still open.
Runs references_caption_runs(const JsonValue& st) {
  using F = CaptionForm;
  using form::key;
  JsonValue args{{"label", member_text_or_number(st, key(&F::label))},
                 {"text", member_text_or_number(st, key(&F::text))},
                 {"position", member_text_or_number(st, key(&F::position))},
                 {"format", member_text_or_number(st, key(&F::format))},
                 {"separator", member_text_or_number(st, key(&F::separator))},
                 {"excludeLabel", member_flag(st, key(&F::exclude_label))}};
  if (member_flag(st, key(&F::include_chapter))) {
    // The chapter is looked at only when it is to be included, so a bad number left in a
    // switched-off field does not block OK.
    const auto chapter = references_number(st, key(&F::chapter));
    // Whole numbers from 1 to 9 pass; 0, 2.5 and a text that is no number are refused. Testing
    // before references_whole keeps 9.4 from being rounded into range.
    if (!chapter || *chapter < 1 || *chapter > 9 || *chapter != std::floor(*chapter))
      return std::unexpected(tr_fill(tr("{field} must be a number from {min} to {max}."),
                                     {{"field", tr("Chapter")}, {"min", "1"}, {"max", "9"}}));
    args["chapter"] = references_whole(*chapter);
  }
  return std::vector<DialogRun>{{"references.caption", std::move(args)}};
}

Runs references_source_runs(const JsonValue& st) {
  using F = CreateSourceState;
  using form::key;
  // The kind is sent even when empty, while the tag and the texts below go only when they have
  // content.
  JsonValue source{{"kind", member_text_or_number(st, key(&F::kind))}};
  // An edited source keeps its tag, so OK replaces it.
  if (std::string tag = member_text_or_number(st, key(&F::tag)); !tag.empty()) source["tag"] = std::move(tag);
  // The names in kCreateSourceFields serve both as state keys and as argument names, so a name
  // added there is carried over without a change here.
  for (std::string_view name : kCreateSourceFields)
    if (std::string value = member_text_or_number(st, name); !value.empty()) source[std::string(name)] = std::move(value);
  // The same source goes either into a citation or into the list of sources, never as two
  // commands.
  if (member_flag(st, key(&F::insert_citation)))
    return std::vector<DialogRun>{{"references.citation", JsonValue{{"source", std::move(source)}}}};
  return std::vector<DialogRun>{{"references.sources", JsonValue{{"add", std::move(source)}}}};
}

Runs references_envelope_runs(const JsonValue& st) {
  // The state keeps the envelope size as an index into this list, while the command takes the
  // size's name.
  const std::span<const std::string_view> sizes = envelope_size_names();
  using F = EnvelopeDialog;
  using form::key;
  const double index = references_number(st, key(&F::size)).value_or(0);
  // The range test is written as a negation so that NaN, for which every comparison is false, is
  // refused too. It must come before the cast to an array index below.
  if (!(index >= 0 && index < static_cast<double>(sizes.size())) || index != std::floor(index))
    return std::unexpected(tr_fill(tr("{field} must be a number from {min} to {max}."),
                                   {{"field", tr("Size")}, {"min", "0"}, {"max", std::to_string(sizes.size() - 1)}}));
  return std::vector<DialogRun>{{"mailings.envelopes", JsonValue{{"delivery", member_text_or_number(st, key(&F::delivery))},
                                                                 {"return", member_text_or_number(st, key(&F::return_address))},
                                                                 {"size", sizes[static_cast<std::size_t>(index)]},
                                                                 {"add", member_flag(st, key(&F::add))}}}};
}

Runs references_labels_runs(const JsonValue& st) {
  using F = LabelsDialog;
  using form::key;
  JsonValue args{{"product", member_text_or_number(st, key(&F::product))},
                 {"fromRecipients", member_flag(st, key(&F::from_recipients))}};
  // An empty text is left out. A single label's row and column are sent only when one label is
  // asked for, each counting as 1 when it holds no number.
  if (const std::string text = member_text_or_number(st, key(&F::text)); !text.empty()) args["text"] = text;
  if (member_flag(st, key(&F::single)))
    args["single"] = JsonValue{{"row", references_whole(references_number(st, key(&F::row)).value_or(1))},
                               {"col", references_whole(references_number(st, key(&F::col)).value_or(1))}};
  return std::vector<DialogRun>{{"mailings.labels", std::move(args)}};
}


// Gives the parsed instruction when the object is a field of exactly this type, and nothing for
// other objects.
std::optional<FieldInstruction> find_field(std::string_view type, const InlineObject& item) {
  const auto* f = item.as<InlineObject::Field>();
  if (!f) return std::nullopt;
  FieldInstruction parsed = parse_field_instruction(f->instr);
  if (parsed.field_type != type) return std::nullopt;
  // A TOC field with the \c switch lists captions, such as a table of figures, so it does not
  // count as the table of contents.
  if (type == "TOC" && parsed.has_switch("c")) return std::nullopt;
  return parsed;
}

// Returns the first match in document order. Only paragraphs directly in the body are searched;
// other blocks, such as tables, are passed over with what they contain.
std::optional<FieldInstruction> find_body_field(const Document& doc, std::string_view type) {
  for (const SharedBlock& block : doc.body) {
    const Paragraph* p = block->para();
    if (!p) continue;
    for (const InlineObject& item : p->objects)
      if (auto found = find_field(type, item)) return found;
  }
  return std::nullopt;
}

// Reads the dialog's options back from the document's table of contents field, so that the dialog
// opens on what is there. The row levels and the tab leader come from other places than the
// switches: the style list and the first table entry.
TocDialog toc_dialog_state(const Session& s) {
  const Document& doc = s.document();
  // Without a table in the document, this instruction stands in for one and goes through the same
  // code: three levels, heading styles, hyperlinks and outline levels on, TC fields off.
  const FieldInstruction instr =
      find_body_field(doc, "TOC").value_or(parse_field_instruction("TOC \\o \"1-3\" \\h \\z \\u"));
  TocDialog out;
  // An argument that is no range counts as three levels; without an argument the dialog's own
  // default stays.
  if (const auto o = instr.switch_arg("o")) out.levels = references_upper_level(*o).value_or(3);
  std::vector<std::pair<std::string, std::uint8_t>> pairs;
  // The \t argument is a flat list of style names and levels by turns: "Title, 1,Quote,2" splits
  // into four trimmed pieces and gives the pairs Title 1 and Quote 2.
  if (const auto t = instr.switch_arg("t")) {
    std::vector<std::string> pieces;
    std::string_view rest = *t;
    while (true) {
      const std::size_t comma = rest.find(',');
      // At the last piece comma is npos, and substr then takes all that is left, so the piece is
      // stored before the loop ends.
      pieces.emplace_back(trim_unicode_space(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    // Stepping by two while a partner exists drops a name left without a level at the end. A pair
    // whose level is unreadable is dropped as well, and a level such as 12 becomes 9.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
      if (const auto level = references_unsigned<std::uint8_t>(pieces[i + 1]))
        pairs.emplace_back(pieces[i], std::clamp<std::uint8_t>(*level, 1, 9));
  }
  for (const Style& style : doc.styles->styles) {
    // The table's own entry styles and the built-in headings get no row here; hidden and locked
    // styles are not offered either.
    if (style.hidden || style.locked || style.id.starts_with("TOC") || style.id.starts_with("Heading")) continue;
    std::uint8_t level = 0;
    // The first pair that names the style decides, whatever the case of its ASCII letters. A style
    // named by none keeps level 0, and references_toc_runs leaves it out again.
    for (const auto& [name, l] : pairs)
      if (references_iequal(name, style.name)) {
        level = l;
        break;
      }
    out.style_levels.emplace_back(style.name, level);
  }
  // The switches do not tell the leader, so it is taken from the last tab stop of the first entry
  // paragraph. The search ends at that paragraph even if it has no tabs of its own, and the
  // default leader then stays.
  for (const SharedBlock& block : doc.body) {
    const Paragraph* p = block->para();
    if (!p || !p->props->style || !p->props->style->starts_with("TOC") || *p->props->style == "TOCHeading") continue;
    if (p->props->tabs && !p->props->tabs->empty()) out.tab_leader = references_leader_name(p->props->tabs->back().leader);
    break;
  }
  // The \n switch leaves page numbers out, so its absence means they are shown.
  out.page_numbers = !instr.has_switch("n");
  const auto p = instr.switch_arg("p");
  // The \p switch sets what stands between an entry and its page number. Without it that is a tab,
  // so the numbers are right-aligned; with it they are only when the given separator contains a
  // tab, so \p " " turns the option off.
  out.right_align = !instr.has_switch("p") || (p && p->find('\t') != std::string::npos);
  out.hyperlinks = instr.has_switch("h");
  out.heading_styles = instr.has_switch("o");
  out.outline_levels = instr.has_switch("u");
  out.tc_fields = instr.has_switch("f");
  return out;
}

IndexDialog index_dialog_state(const Session& s) {
  IndexDialog out;
  const auto instr = find_body_field(s.document(), "INDEX");
  // Without an index in the body the dialog opens on its own defaults; the values below describe
  // an existing field.
  if (!instr) return out;
  out.entry_layout = instr->has_switch("r") ? "runIn" : "indented";
  // A field without \c has one column, so this replaces the dialog's default before the switch is
  // read. A count of 7 is held to 4, 0 to 1, and an unreadable one leaves 1.
  out.columns = 1;
  if (const auto c = instr->switch_arg("c"))
    if (const auto n = references_unsigned<std::uint32_t>(trim_unicode_space(*c))) out.columns = std::clamp<std::uint32_t>(*n, 1, 4);
  const auto e = instr->switch_arg("e");
  // Here a missing separator means no right alignment, the reverse of the \p test in
  // toc_dialog_state.
  out.right_align = e && e->find('\t') != std::string::npos;
  out.headings = instr->has_switch("h");
  return out;
}

MarkEntryDialog mark_entry_dialog_state(const Session& s) {
  MarkEntryDialog out;
  for (const Bookmark& b : s.document().bookmarks())
    if (!b.name.starts_with('_')) out.bookmarks.push_back(b.name);
  out.main_entry = std::string(trim_unicode_space(s.selection_text()));
  // The space is added outside the translated word, so every language gets one before the text
  // that follows.
  out.cross_reference = std::string(tr("See")) + " ";
  if (!out.bookmarks.empty()) out.bookmark = out.bookmarks.front();
  return out;
}

CrossReferenceDialog cross_reference_dialog_state(const Session& s, std::string_view kind) {
  CrossReferenceDialog out;
  out.kind = std::string(kind);
  out.targets = s.cross_reference_target_texts(kind);
  // The first target is preselected only when there is one, so the index never points into an
  // empty list.
  if (!out.targets.empty()) out.selected = 0;
  return out;
}

// Also clears the caller's picked template, so a file picked earlier does not carry over into the
// newly opened dialog.
TemplatesDialog templates_dialog_state(const Session& s, std::optional<std::string>& picked_template) {
  picked_template.reset();
  TemplatesDialog out;
  out.template_path = s.document().settings.attached_template.value_or("");
  // The starting values are kept beside the editable ones; references_templates_runs compares the
  // two to find what changed.
  out.template_before = out.template_path;
  out.link_styles = out.link_styles_before = s.document().settings.link_styles;
  return out;
}

// Writes the members under the keys that references_templates_runs reads, both taken from the
// record's field list.
JsonValue templates_dialog_json(const TemplatesDialog& d) { return form::record_state(d); }

// The options and styles of the table of contents rebuild it with them;
// unchanged, OK only closes them.
Runs references_toc_part_runs(const JsonValue& st) {
  // The commands are compared, not the states, so two states that differ only in how they write
  // the same value count as unchanged. The starting state is kept under "initial" inside the
  // current one.
  Runs now = references_toc_runs(st);
  if (now && references_toc_runs(detail::member(st, "initial")) == now) return Runs(std::vector<DialogRun>{});
  return now;
}

// The source manager changes the list as it goes; OK only closes it.
Runs references_no_runs(const JsonValue&) { return Runs(std::vector<DialogRun>{}); }

// Gives nothing when no dialog is open or reference_dialog_runs has no answer for it, an error
// when a field or a command fails, and otherwise the last command's answer. The dialog closes
// before the first command runs and comes back if one fails.
std::optional<std::expected<JsonValue, std::string>> confirm_reference_dialog(Editor& editor) {
  if (!editor.dialog) return std::nullopt;
  auto runs = reference_dialog_runs(*editor.dialog);
  if (!runs) return std::nullopt;
  // A field error is reported before anything is closed or run, so the dialog stays open as the
  // user left it.
  if (!*runs) {
    editor.set_status(runs->error());
    return std::unexpected(runs->error());
  }
  // The copy has to be taken before the reset, since it is what a failed command brings back. The
  // commands themselves were already built from the dialog above.
  EditorDialog kept = editor.dialog->clone();
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
  Session& session = *editor.session;
  // The number of undo steps before the first command. A larger count later shows that a command
  // of this dialog has added a step to join or take back.
  const std::size_t steps = session.undo().size();
  // An empty object is the answer when the dialog has no commands to run.
  JsonValue last = JsonValue::object();
  for (DialogRun& run : **runs) {
    // The commands after the first join its undo step.
    if (session.undo().size() > steps) session.join_next_undo_step();
    auto answer = editor.run_command(run.command, std::move(run.args));
    // Called before the answer is looked at, so a failed command also ends the joining and the
    // user's next edit is not drawn into this step.
    session.keep_next_undo_step_apart();
    // One undo is enough because the earlier commands share a step. If the first command fails
    // without adding one, the count is unchanged and the user's own last step is left alone.
    if (!answer) {
      // Nothing of a half-run dialog stays: the step of the commands before is taken back.
      if (session.undo().size() > steps) (void)session.execute("edit.undo", JsonValue::object());
      // A dialog that the failed command opened itself is kept; the copy returns only when none is
      // open.
      if (!editor.dialog) editor.dialog = std::move(kept);
      editor.set_status(answer.error());
      return std::unexpected(answer.error());
    }
    last = std::move(*answer);
  }
  return last;
}

}  // namespace tavix::word::ui
