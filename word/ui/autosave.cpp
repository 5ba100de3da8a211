// The AutoSave switch: when it may be on, and the file it may rewrite.
// AutoSave only ever rewrites a file the user saved the current document
// to in this editor, in a format that keeps the document whole.
#include <filesystem>

#include "word/formats/formats.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/autosave.h"
#include "word/ui/detail/file_paths.h"

namespace tavix::word::ui {

// Cuts the path at its last slash before looking for a dot, so /a.b/report has no extension and is
// refused. A name whose last dot comes first, such as .docx, is refused as well; x.tar.docx is
// judged by docx.
bool autosave_keeps_format(std::string_view path) {
  const std::string_view name = path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return tavix::is_native_extension(name.substr(dot + 1));
}

std::optional<std::string> autosave_blocker_text(const Editor& editor) {
  const auto& path = editor.session->file_path();
  if (!path) return std::string(tr("Save the document to turn on AutoSave"));
  if (!autosave_keeps_format(*path)) {
    const std::string name = std::filesystem::path(*path).filename().string();
    return tr_fill(tr("AutoSave only keeps .docx, .odt and .rtf files; {name} can't keep all formatting. Save as .docx "
                      "to turn on AutoSave."),
                   {{"name", name}});
  }
  // The target must name the current file. Opening a document doesn't set it here, so one that was
  // merely opened is blocked even in a native format.
  if (editor.autosave_target && same_file_path(*editor.autosave_target, *path)) return std::nullopt;
  return std::string(tr("Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you "
                        "save it)"));
}

std::optional<CommandAnswer> autosave_command(Editor& editor, std::string_view id, const JsonValue& args) {
  if (id != "file.autosave") return std::nullopt;
  // A flag that is on while a blocker stands counts as off, so a toggle without a boolean value
  // then asks for on and gets the blocker as its error.
  const bool effective = editor.autosave && !autosave_blocker_text(editor);
  const JsonValue& value = detail::member(args, "value");
  const bool wanted = value.is_boolean() ? value.get<bool>() : !effective;
  if (wanted) {
    // Refusing before either assignment leaves the editor's flag and the session's as they were.
    // Switching off skips this test.
    if (auto blocker = autosave_blocker_text(editor)) return CommandAnswer(std::unexpected(std::move(*blocker)));
  }
  editor.autosave = wanted;
  editor.session->set_autosave(wanted);
  return JsonValue{{"value", wanted}};
}

void keep_autosave_target(Editor& editor, std::string_view id, const CommandAnswer& result,
                          const std::optional<std::string>& path_before) {
  if (!result) return;
  const auto& now = editor.session->file_path();
  if ((id == "file.save" || id == "file.saveAs") && detail::member(*result, "saved").is_boolean() &&
      detail::member(*result, "saved").get<bool>()) {
    const JsonValue& p = detail::member(*result, "path");
    if (!now) {
      if (!p.is_string()) editor.autosave_target.reset();
    } else if (p.is_string() && same_file_path(p.get<std::string>(), *now)) {
      // A save that reports a path other than the document's current one leaves the target as it
      // was.
      editor.autosave_target = *now;
    }
  } else if (id == "file.rename") {
    const bool moved = path_before && keep_unless_same_path(path_before, now) == path_before;
    // A rename carries the target along if it pointed at the old path; a file without a matching
    // target gains none by being renamed.
    if (moved && editor.autosave_target && same_file_path(*editor.autosave_target, *path_before))
      editor.autosave_target = now;
  }
}

}  // namespace tavix::word::ui
