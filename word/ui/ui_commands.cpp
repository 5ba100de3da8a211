// The editor's own "ui." commands: the chrome switches, the theme, the
// interface size and language, dialogs and the Save Changes prompt.
#include <charconv>
#include <cmath>

#include "word/ui/objects/crop_view.h"
#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/objects/text_box_link.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/detail/ui_commands.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/detail/printing.h"
#include "word/ui/detail/prompts.h"

namespace tavix::word::ui {

using detail::ascii_lower;
using detail::member;
using detail::quote_text;
using detail::trim_ascii;

namespace {





std::string_view theme_name(ThemeMode mode) {
  return mode == ThemeMode::light ? "light" : mode == ThemeMode::dark ? "dark" : "system";
}
std::string_view animations_name(AnimationsMode mode) {
  return mode == AnimationsMode::on ? "on" : mode == AnimationsMode::off ? "off" : "system";
}

// A "value" text naming one of three modes (trimmed, any ASCII case) sets
// `mode`; another text fails with `what`; a value of another type keeps it.
template <class Mode>
std::optional<CommandAnswer> mode_command(Mode& mode, const JsonValue& args, const std::string_view (&names)[3],
                                          const Mode (&modes)[3], std::string_view what) {
  // An absent value looks up as null, so it too leaves the mode alone. The caller then answers
  // with the current setting, which lets the command serve as a query.
  const JsonValue& value = member(args, "value");
  if (!value.is_string()) return std::nullopt;
  std::string text = ascii_lower(trim_ascii(value.get<std::string>()));
  // The arrays run in parallel, so they must keep the same order: for the theme, " Dark " becomes
  // "dark", matches index 1 and picks ThemeMode::dark.
  for (int i = 0; i < 3; ++i)
    if (text == names[i]) {
      mode = modes[i];
      return std::nullopt;
    }
  // Only a failure is returned as a value; nullopt tells the caller to go on and build its answer.
  // The text is quoted as it was given, before trimming and lowering.
  return CommandAnswer(std::unexpected("unknown " + std::string(what) + " " + quote_text(value.get<std::string>()) +
                                       "; use " + std::string(names[0]) + ", " + std::string(names[1]) + " or " +
                                       std::string(names[2])));
}

// A boolean "value": set; missing: toggle or keep; other: the failure.
std::optional<CommandAnswer> flag_command(bool& flag, const JsonValue& args, bool toggle_when_missing,
                                          std::string_view failure, std::string_view key) {
  // The lookup gives null both for a missing key and for an explicit null, so the next branch asks
  // contains() to tell them apart: {} toggles or keeps the flag, while {"value": null} fails.
  const JsonValue& value = member(args, "value");
  if (value.is_boolean()) flag = value.get<bool>();
  else if (!args.is_object() || !args.contains("value")) {
    if (toggle_when_missing) flag = !flag;
  } else {
    return std::unexpected(std::string(failure));
  }
  return JsonValue{{std::string(key), flag}};
}

CommandAnswer interface_size_command(Editor& editor, const JsonValue& args) {
  // Stays null when neither key is given, and the call then only reports the size. `percent` wins
  // over `value` when both are there.
  const JsonValue* value = nullptr;
  if (args.is_object() && args.contains("percent")) value = &args["percent"];
  else if (args.is_object() && args.contains("value")) value = &args["value"];
  auto& size = editor.interface_size;
  if (value) {
    const std::string failure = "`percent` must be \"auto\" or a number from 50 to 300";
    double number = 0;
    if (value->is_number()) {
      number = value->get<double>();
    } else if (value->is_string()) {
      std::string text = std::string(trim_ascii(value->get<std::string>()));
      // "auto" drops only the explicit mark and leaves the stored percent alone. Clearing `value`
      // skips the number handling below.
      if (ascii_lower(text) == "auto") {
        size.explicit_size = false;
        value = nullptr;
      } else {
        while (!text.empty() && text.back() == '%') text.pop_back();
        // Trimmed a second time because a space may stand before the percent sign: "125 %" becomes
        // "125 " and then "125".
        text = std::string(trim_ascii(text));
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The number has to use up the whole text, so "120px" fails although 120 could be read
        // from it.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
          return std::unexpected(failure);
      }
    } else {
      return std::unexpected(failure);
    }
    if (value) {
      // from_chars also accepts "inf" and "nan", and a NaN has no defined conversion to an
      // integer.
      if (!std::isfinite(number)) return std::unexpected(failure);
      // Finite numbers outside the range are clamped, not refused: 20 gives 50, 1000 gives 300,
      // and 112.5 rounds to 113. Clamping first also keeps the cast within 16 bits.
      double rounded = std::round(number);
      rounded = std::min(std::max(rounded, 50.0), 300.0);
      size.percent = static_cast<std::uint16_t>(rounded);
      size.explicit_size = true;
    }
  }
  // In automatic mode the answer says 100, whatever percent is still stored.
  return JsonValue{{"auto", !size.explicit_size}, {"percent", size.explicit_size ? int(size.percent) : 100}};
}

JsonValue language_list() {
  JsonValue list = JsonValue::array();
  for (const auto& language : ui_languages())
    list.push_back({{"code", std::string(language.code)}, {"name", std::string(language.native_name)}});
  return list;
}

// Sets the language when `value` is a string and otherwise changes nothing; both ways the answer
// carries the setting, the language in effect and the choices.
CommandAnswer language_command(Editor& editor, const JsonValue& args) {
  const JsonValue& value = member(args, "value");
  if (value.is_string()) {
    auto canonical = canonical_language_setting(value.get<std::string>());
    if (!canonical) {
      std::string codes;
      // Built from the same list as the "available" answer, so the message keeps up with the
      // languages on offer.
      for (const auto& language : ui_languages()) codes += (codes.empty() ? "" : ", ") + std::string(language.code);
      return std::unexpected("unknown language `" + value.get<std::string>() + "`; use auto or one of " + codes);
    }
    editor.language = *canonical;
    // Must come before current_language() is read below, so that the answer's "effective" is taken
    // after the change.
    editor.apply_interface_language();
  }
  // The editor shows the application's language unless a language was chosen here.
  std::string effective(current_language().code);
  return JsonValue{{"language", editor.language}, {"effective", effective}, {"available", language_list()}};
}

// Settles the prompt that holds back another command: cancel drops that command, dontSave runs it
// at once, and save runs it only after the document has been saved with nothing left modified.
CommandAnswer save_changes_command(Editor& editor, const JsonValue& args) {
  const JsonValue& answer = member(args, "answer");
  // A missing or non-string answer becomes an empty text and fails the check below, before the
  // prompt is touched.
  std::string text = answer.is_string() ? answer.get<std::string>() : "";
  if (text != "save" && text != "dontSave" && text != "cancel")
    return std::unexpected(std::string("`answer` must be save, dontSave or cancel"));
  // Taken out of the editor before anything runs, so a dialog that the waiting command opens isn't
  // mistaken for this one or cleared with it.
  std::optional<EditorDialog> prompt = std::move(editor.dialog);
  editor.dialog.reset();
  if (!prompt || prompt->kind != "saveChanges") return std::unexpected(std::string("no Save Changes prompt is open"));
  SaveChangesPrompt asked = form::read_record<SaveChangesPrompt>(prompt->state);
  // The prompt recorded the session's generation. If it has moved on, saving or running the
  // waiting command would act on a different document from the one the user was asked about.
  if (asked.generation != JsonValue(editor.session->generation()))
    return std::unexpected(std::string("the document the prompt asked about has been replaced"));
  if (text == "cancel") return JsonValue{{"done", false}};
  const std::string command = asked.command;
  JsonValue waiting = std::move(asked.args);
  // Wraps the waiting command's result under "done", and passes a failure through unchanged.
  auto run_waiting = [&](JsonValue a) -> CommandAnswer {
    auto result = editor.execute_command(command, std::move(a));
    if (!result) return result;
    return JsonValue{{"done", true}, {"result", *result}};
  };
  if (text == "dontSave") {
    // Only file.close is given `force`; other commands run with the arguments they were held back
    // with. Arguments that aren't an object are replaced, since the key needs an object to go
    // into.
    if (command == "file.close") {
      if (waiting.is_object()) waiting["force"] = true;
      else waiting = JsonValue{{"force", true}};
    }
    return run_waiting(std::move(waiting));
  }
  // Save: in place when the document has a Word file of today's kind; else
  // through the Save As dialog.
  CommandAnswer saved;
  const auto& path = editor.session->file_path();
  // The text after the last dot, lowered below: "report.DOC" has its dot at 6, so the extension
  // starts at 7 and becomes "doc". With no dot, npos + 1 wraps to 0 and the whole path is taken.
  std::string ext = path ? std::string(std::string_view(*path).substr(std::min(path->size(), path->rfind('.') + 1))) : "";
  ext = ascii_lower(ext);
  // A document that has no file yet, or one in the old binary formats, needs a new .docx path from
  // the dialog.
  if (!path || ext == "doc" || ext == "dot") {
    std::optional<std::string> chosen;
    if (editor.host.dialogs) {
      std::vector<FileFilter> filters = {{std::string(tr("Word Document")), {"docx"}}};
      chosen = editor.host.dialogs->save_file(tr("Save As"), filters, editor.document_base_name() + ".docx");
    }
    // Reached when the user dismissed the dialog and also when the host offers none; the waiting
    // command isn't run.
    if (!chosen) return JsonValue{{"done", false}};
    saved = editor.execute_command_inner("file.save", JsonValue{{"path", *chosen}});
  } else {
    saved = editor.execute_command_inner("file.save", JsonValue::object());
  }
  if (!saved) {
    std::string message = tr_fill(tr("Couldn't save {name}, so it is still open and nothing was lost: {error}"),
                                  {{"name", editor.document_display_name()}, {"error", saved.error()}});
    editor.set_status(message);
    EditorDialog again("saveChanges");
    again.state = prompt->state;
    asked.error = message;
    form::write_record(asked, again.state);
    editor.dialog = std::move(again);
    return std::unexpected(message);
  }
  // Either sign counts as success: a true "saved", or a "downloaded" member whatever its value.
  bool ok = (member(*saved, "saved").is_boolean() && member(*saved, "saved").get<bool>()) || saved->contains("downloaded");
  // A save can succeed and still leave the session modified. Going on would then lose what the
  // format left out, so the waiting command is held back.
  if (ok && editor.session->modified()) {
    editor.set_status(tr("That format doesn't keep everything, so the document is still open. Save it as a Word "
                         "document (.docx) to go on."));
    ok = false;
  }
  if (!ok) return JsonValue{{"done", false}};
  return run_waiting(std::move(waiting));
}

// The prompt before a recovery copy is thrown away: raised with the copy's
// id, answered with discard or cancel.
CommandAnswer recovery_discard_command(Editor& editor, const JsonValue& args) {
  // One command serves both steps: with a string `answer` it settles the open prompt, without one
  // it raises the prompt for `id`.
  const JsonValue& answer = member(args, "answer");
  if (answer.is_string()) {
    if (!editor.dialog || editor.dialog->kind != "discardRecovery")
      return std::unexpected(std::string("no recovery discard is pending"));
    const std::string text = answer.get<std::string>();
    if (text == "cancel") {
      editor.dialog.reset();
      return JsonValue{{"discarded", false}};
    }
    if (text != "discard") return std::unexpected(std::string("`answer` must be discard or cancel"));
    // A copy, because a reference would point into the dialog's state while the command below runs
    // on the same editor.
    const JsonValue id = member(editor.dialog->state, "id");
    CommandAnswer outcome = editor.execute_command_inner("file.recover", JsonValue{{"discard", id}});
    // A failed discard leaves the prompt open, so it can be answered again.
    if (outcome) editor.dialog.reset();
    return outcome;
  }
  const JsonValue& id = member(args, "id");
  if (!id.is_string()) return std::unexpected(std::string("`id` is required"));
  // The id is checked against the copies that exist now, so no prompt appears for an unknown one.
  for (const tavix::word::RecoveryCopy& copy : tavix::word::recovery_copies(*editor.session)) {
    if (copy.id != id.get<std::string>()) continue;
    EditorDialog prompt("discardRecovery");
    // The answering step reads "id" back from here, so the key must match in both places.
    prompt.state = JsonValue{{"id", copy.id}, {"name", copy.label}};
    editor.dialog = std::move(prompt);
    return JsonValue{{"pending", "discardRecovery"}};
  }
  return std::unexpected(std::string("no such recovery copy"));
}

}  // namespace

// Runs one of the editor's own commands. nullopt means the id wasn't handled, which is different
// from a CommandAnswer that holds an error.
std::optional<CommandAnswer> run_ui_command(Editor& editor, std::string_view id, const JsonValue& args) {
  if (!id.starts_with("ui.")) return std::nullopt;
  if (id == "ui.tab") {
    std::string tab = member(args, "tab").is_string() ? member(args, "tab").get<std::string>() : "Home";
    // "File" isn't a ribbon tab: it opens the backstage and leaves ribbon_tab alone, so the answer
    // still names the tab beneath. Without a text `tab`, Home is chosen.
    if (tab == "File") editor.backstage_open = true;
    else {
      editor.ribbon_tab = tab;
      editor.backstage_open = false;
    }
    return JsonValue{{"tab", editor.ribbon_tab}};
  }
  if (id == "ui.backstage") {
    const JsonValue& value = member(args, "value");
    // Without a boolean `value` the backstage toggles, even when `page` or `pane` is given.
    editor.backstage_open = value.is_boolean() ? value.get<bool>() : !editor.backstage_open;
    if (member(args, "page").is_string()) editor.backstage_page = member(args, "page").get<std::string>();
    if (member(args, "pane").is_string()) editor.backstage_pane = member(args, "pane").get<std::string>();
    return JsonValue{{"backstage", editor.backstage_open}, {"page", editor.backstage_page}};
  }
  if (id == "ui.collapseRibbon") {
    editor.ribbon_collapsed = !editor.ribbon_collapsed;
    return JsonValue{{"collapsed", editor.ribbon_collapsed}};
  }
  if (id == "ui.quickAccessToolbar")
    return flag_command(editor.quick_access_toolbar, args, true, "`value` must be true or false", "quickAccessToolbar");
  // Like the switches below, this passes false for toggling, so a call without `value` only
  // reports the flag. The quick access toolbar above toggles instead.
  if (id == "ui.keytips") return flag_command(editor.keytips, args, false, "`value` must be a boolean", "enabled");
  if (id == "ui.caretAnimation")
    return flag_command(editor.caret_animation, args, false, "`value` must be true or false", "caretAnimation");
  if (id == "ui.alignmentGuides")
    return flag_command(editor.alignment_guides, args, false, "`value` must be true or false", "alignmentGuides");
  if (id == "ui.ctrlClickFollowsLinks")
    return flag_command(editor.ctrl_click_follows_links, args, false, "`value` must be true or false",
                        "ctrlClickFollowsLinks");
  if (id == "ui.startScreen")
    return flag_command(editor.start_screen, args, false, "`value` must be true or false", "startScreen");
  if (id == "ui.theme") {
    static constexpr std::string_view names[3] = {"light", "dark", "system"};
    static constexpr ThemeMode modes[3] = {ThemeMode::light, ThemeMode::dark, ThemeMode::system};
    if (auto failed = mode_command(editor.theme_mode, args, names, modes, "theme")) return failed;
    // "dark" is true only for the explicit dark mode; "system" answers false here, whatever the
    // system shows.
    return JsonValue{{"theme", theme_name(editor.theme_mode)}, {"dark", editor.theme_mode == ThemeMode::dark}};
  }
  if (id == "ui.dark") {
    const JsonValue& value = member(args, "value");
    if (value.is_boolean()) editor.theme_mode = value.get<bool>() ? ThemeMode::dark : ThemeMode::light;
    else editor.theme_mode = editor.theme_mode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
    // After a toggle the mode is explicit: from "system" it goes to dark, and from there to light
    // and back, never to "system" again.
    return JsonValue{{"dark", editor.theme_mode == ThemeMode::dark}, {"theme", theme_name(editor.theme_mode)}};
  }
  if (id == "ui.animations") {
    static constexpr std::string_view names[3] = {"system", "on", "off"};
    static constexpr AnimationsMode modes[3] = {AnimationsMode::system, AnimationsMode::on, AnimationsMode::off};
    if (auto failed = mode_command(editor.animations_mode, args, names, modes, "animations setting")) return failed;
    // "system" counts as enabled, since only an explicit "off" turns animations off here.
    return JsonValue{{"animations", animations_name(editor.animations_mode)},
                     {"enabled", editor.animations_mode != AnimationsMode::off},
                     {"system", nullptr}};
  }
  if (id == "ui.interfaceSize") return interface_size_command(editor, args);
  if (id == "ui.language") return language_command(editor, args);
  if (id == "ui.crop") return ui_crop(editor);
  if (id == "ui.linkTextBox") return ui_link_text_box(editor);
  if (id == "ui.dialog") {
    std::string name = member(args, "name").is_string() ? member(args, "name").get<std::string>() : "";
    // The result replaces whatever dialog was open, so when none comes back for the name, the open
    // one closes and the answer is null.
    editor.dialog = open_requested_dialog(name, args, editor);
    return JsonValue{{"dialog", editor.dialog ? JsonValue(editor.dialog->name()) : JsonValue(nullptr)}};
  }
  if (id == "ui.closeDialog") {
    editor.dialog.reset();
    return JsonValue::object();
  }
  if (id == "ui.contextMenu") {
    // Only flags are set here; the answer says "pending" because the menu isn't open yet when the
    // command returns.
    editor.canvas.context_menu_request = true;
    editor.canvas.focus_request = true;
    return JsonValue{{"pending", "contextMenu"}};
  }
  if (id == "ui.changePicture") {
    auto media = selected_picture_media(editor);
    if (!media) return CommandAnswer(std::unexpected(std::string("select a picture first")));
    // Stored before the ordinary insertPicture dialog is requested, to mark which picture the
    // chosen file is meant for.
    editor.picture_change_target = *media;
    editor.request_file_dialog("insertPicture");
    return JsonValue{{"pending", editor.picture_change_target.has_value()}};
  }
  if (id == "ui.openFileDialog") {
    editor.request_file_dialog("openFile");
    return JsonValue::object();
  }
  if (id == "ui.saveChanges") return save_changes_command(editor, args);
  if (id == "ui.recoveryDiscard") return recovery_discard_command(editor, args);
  if (id == "ui.fileBrowser") {
    const JsonValue& purpose = member(args, "purpose");
    start_file_browser(editor, purpose.is_string() ? purpose.get<std::string>() : "document", false);
    return JsonValue{{"pending", "fileBrowser"}};
  }
  if (id == "ui.print" || id == "ui.printSubmit") return print_submit(editor, args);
  if (id == "ui.printSettings") return print_settings(editor.print_state, args, editor.host.print);
  // Always refused with an explanation, so scripts get a clear reason instead of an unknown
  // command.
  if (id == "ui.makeDefaultApp")
    return CommandAnswer(std::unexpected(std::string(
        "making Pennavelo the default app needs a click in File › Options › General; scripts and agents can't "
        "change system defaults")));
  // An id that starts with "ui." but matches nothing above, such as "ui.zotero.status", ends here
  // as not handled.
  return std::nullopt;
}

}  // namespace tavix::word::ui
