// The Envelopes dialog's opening state (word/ui/dialogs/detail/mailing_dialogs.h).
#include "word/ui/dialogs/detail/mailing_dialogs.h"

#include "word/engine/text_helpers.h"

namespace tavix::word::ui {

EnvelopeDialog envelopes_dialog_state(const Session& session) {
  EnvelopeDialog d;
  const bool collapsed = session.selection().anchor == session.selection().focus;
  // A bare caret leaves the address empty, but a rectangular selection counts even when its anchor
  // equals its focus.
  if (collapsed && !session.rect_selection()) return d;
  const std::string selected = session.selection_text();
  const std::string_view text = trim_unicode_space(selected);
  // Carriage-return line-feed pairs and lone carriage returns become line feeds.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      d.delivery += text[i];
      continue;
    }
    d.delivery += '\n';
    // Steps over the line feed of a pair so that it yields one line break, not two; the bound
    // check covers a carriage return at the very end.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return d;
}

JsonValue envelope_dialog_json(const EnvelopeDialog& dialog) { return form::record_state(dialog); }

LabelsDialog labels_dialog_state(const Session& session) {
  LabelsDialog d;
  // Reuses the envelope's text, so line breaks are already unified and a bare caret gives none.
  d.text = envelopes_dialog_state(session).delivery;
  d.from_recipients = !session.merge().all_records.empty();
  return d;
}

JsonValue labels_dialog_json(const LabelsDialog& dialog) { return form::record_state(dialog); }

}  // namespace tavix::word::ui
