/*
 * Builds, draws and runs the context menu of the canvas. While the menu is open,
 * draw_canvas_context_menu builds the entries anew on each call, so they follow the caret and the
 * document, and hands a clicked one to run_context_entry. Spelling entries come from
 * misspelt_word_at_caret, which is asked once when the entries are built and again when a
 * suggestion is run. The menu's state lives in the editor's canvas, where an empty entry list, a
 * chosen entry, Escape or a press outside clears menu_open.
 */
#include "word/ui/menus.h"

#include "word/proof/language.h"
#include "word/proof/proof.h"
#include "word/ui/detail/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace proof = tavix::word::proof;

std::optional<MisspeltWord> misspelt_word_at_caret(const Session& session) {
  const tavix::word::Pos& caret = session.selection.focus;
  const auto* para = session.document.paragraph_at(caret);
  if (!para) return std::nullopt;
  for (const auto& [a, b] : proof::split_words(para->text)) {
    // Both ends belong to the word: for one from 4 to 9, a caret at 4 or at 9 still finds it. The
    // first word that touches the caret decides, and no later one is tried.
    if (caret.off < a || caret.off > b) continue;
    const std::string word = para->text.substr(a, b - a);
    // The language is that of the word's first character, even if it changes further on.
    const auto& props = para->char_props_at(a);
    const proof::ProofLanguage language =
        proof::language_from_tag(props.lang ? std::optional<std::string_view>(*props.lang) : std::nullopt);
    if (proof::skip_word(word, false, true) || proof::is_word_correct(word, language, {})) return std::nullopt;
    MisspeltWord out{caret, caret, word, proof::suggest_words(word, 5, language)};
    out.start.off = a;
    out.end.off = b;
    return out;
  }
  return std::nullopt;
}

std::vector<ContextEntry> context_menu_entries(const Editor& editor) {
  std::vector<ContextEntry> out;
  if (editor.no_document_open()) return out;
  const Session& s = *editor.session;
  if (s.view.proofing && s.selection.collapsed())
    if (auto miss = misspelt_word_at_caret(s)) {
      for (const auto& suggestion : miss->suggestions)
        out.push_back({suggestion, "spelling.replace", JsonValue{{"text", suggestion}}, false});
      if (miss->suggestions.empty()) out.push_back({"(No Spelling Suggestions)", "", JsonValue::object()});
    }
  // Cut gets a line above it only when spelling entries stand before it.
  const bool separator = !out.empty();
  out.push_back({"Cut", "edit.cut", JsonValue::object(), true, separator});
  out.push_back({"Copy", "edit.copy"});
  out.push_back({"Paste", "edit.paste"});
  out.push_back({"Font…", "ui.dialog", JsonValue{{"name", "font"}}, true, true});
  out.push_back({"Paragraph…", "ui.dialog", JsonValue{{"name", "paragraph"}}});
  // A selected picture: its own entries; its size and crop are on its tab.
  if (const auto* reset = s.commands->find("picture.reset"); reset && (!reset->available || !reset->available(s))) {
    out.push_back({"Change Picture…", "ui.changePicture", JsonValue::object(), true, true});
    out.push_back({"Reset Picture", "picture.reset"});
    out.push_back({"Size and Crop…", "ui.tab", JsonValue{{"tab", "Picture Format"}}});
    out.push_back({"Insert Caption…", "references.caption"});
  }
  return out;
}

void run_context_entry(Editor& editor, const ContextEntry& entry) {
  editor.canvas.menu_open = false;
  if (entry.command.empty()) return;
  // "spelling.replace" is a marker handled here and not passed to the editor: the word is
  // selected, and text.insert then puts the suggestion in its place.
  if (entry.command == "spelling.replace") {
    // Found again at the moment of the click: the document may have
    // changed since the menu was built.
    auto miss = misspelt_word_at_caret(*editor.session);
    if (!miss) return;
    editor.session->selection = {miss->start, miss->end};
    (void)editor.run_command("text.insert", entry.args);
    editor.canvas.focus_request = true;
    return;
  }
  (void)editor.run_command(entry.command, entry.args);
  if (!entry.command.starts_with("ui.")) editor.canvas.focus_request = true;
}

void draw_canvas_context_menu(Ui& ui, Editor& editor) {
  Canvas& canvas = editor.canvas;
  if (!canvas.menu_open || !canvas.menu_pos) return;
  const std::vector<ContextEntry> entries = context_menu_entries(editor);
  if (entries.empty()) {
    canvas.menu_open = false;
    return;
  }
  // Must add up to what the loop below uses: 4 above and below, 22 for an entry, 7 for a
  // separator. The five basic entries with the line before "Font…" give 8 + 110 + 7 = 125.
  float height = 8;
  for (const auto& e : entries) height += 22 + (e.separator_before ? 7 : 0);
  const ImVec2 at{canvas.menu_pos->first, canvas.menu_pos->second};
  const Rect panel{at, {at.x + 240, at.y + height}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  // The choice is run after the loop, when every entry is drawn and the cursor is back in place.
  std::optional<ContextEntry> chosen;
  for (const auto& e : entries) {
    if (e.separator_before) {
      ui.painter.line({panel.min.x + 8, ui.cursor.y + 3}, {panel.max.x - 8, ui.cursor.y + 3}, ui.palette.separator);
      ui.cursor.y += 7;
    }
    const std::string shortcut = e.command.empty() || e.command.starts_with("ui.") || e.command == "spelling.replace"
                                     ? std::string()
                                     : shortcut_text(editor, e.command);
    // A heading has no command and stays disabled; a suggestion is enabled without asking the
    // editor, which is not given that command name.
    const bool enabled = !e.command.empty() &&
                         (e.command == "spelling.replace" || editor.command_enabled(e.command));
    const std::string_view label = e.translate ? tr(e.label) : std::string_view(e.label);
    if (menu_item(ui, "ctx:" + e.label, label, shortcut, enabled, 232)) chosen = e;
  }
  ui.cursor = saved;
  if (chosen) {
    run_context_entry(editor, *chosen);
    return;
  }
  const bool outside = ui.input.primary_pressed && !contains(panel, ui.input.pointer);
  if (outside || ui.input.escape) canvas.menu_open = false;
}

}  // namespace tavix::word::ui
