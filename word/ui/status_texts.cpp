// What the engine says reaches the status line in the interface language:
// its notes and the failures of commands. Texts with a count or a name in
// them are matched by their fixed parts; a failure that names a command's
// arguments is told in words, never with the argument names.
#include <charconv>

#include "word/ui/dialogs/find_dialog.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/status_texts.h"

namespace tavix::word::ui {

namespace {

bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::string status_text(std::string_view text) {
  std::string_view rest = text;
  if (take_prefix(rest, "All done. We made ")) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (ec == std::errc() && std::string_view(end, std::size_t(rest.data() + rest.size() - end)).starts_with(" replacement"))
      return replaced_text(n);
  }
  rest = text;
  if (take_prefix(rest, "Added ")) return tr_fill(tr("Added {name}"), {{"name", rest}});
  if (take_prefix(rest, "Removed ")) return tr_fill(tr("Removed {name}"), {{"name", rest}});
  // In English the engine's own words are shown.
  if (&current_language() == &english()) return std::string(text);
  // A font file refused: the families it brings, its size, or the reason.
  rest = text;
  if (take_prefix(rest, "already available: ")) return tr_fill(tr("already available: {families}"), {{"families", rest}});
  if (take_prefix(rest, "the font file is too large (")) {
    const std::string_view n = rest.substr(0, rest.find(' '));
    if (!n.empty() && rest.substr(n.size()) == " MB; at most 50 MB)")
      return tr_fill(tr("the font file is too large ({n} MB; at most 50 MB)"), {{"n", n}});
  }
  for (std::string_view prefix : {"the font couldn't be read: ", "the web font couldn't be read: "}) {
    rest = text;
    if (!take_prefix(rest, prefix)) continue;
    const std::string templ = std::string(prefix) + "{reason}";
    return tr_fill(tr(templ), {{"reason", tr(rest)}});
  }
  // Zotero's link: the system's reason after it stays out.
  rest = text;
  if (take_prefix(rest, "Zotero isn't running (start Zotero and try again): "))
    return std::string(tr("Zotero isn't running (start Zotero and try again)."));
  // A failure: its kind, then the reason when the catalogue knows it.
  for (auto [prefix, kind] : {std::pair{"bad parameters: ", "This command can't run with these values."},
                              std::pair{"not available: ", "This command isn't available now."},
                              std::pair{"unknown command ", "This command doesn't exist."}}) {
    rest = text;
    if (!take_prefix(rest, prefix)) continue;
    if (rest.find('`') != std::string_view::npos || tr(rest) == rest) return std::string(tr(kind));
    return tr_fill(tr("{reason}."), {{"reason", tr(rest)}});
  }
  return std::string(tr(text));
}

}  // namespace tavix::word::ui
