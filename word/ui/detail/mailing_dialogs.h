// The opening state of the Envelopes dialog: the delivery address taken
// from the selected text, no return address, the first envelope size and
// a new document (not added to this one). Confirming the dialog runs
// `mailings.envelopes` with {"delivery", "return", "size", "add"}.
#pragma once

#include <cstdint>
#include <string>

#include "word/engine/session.h"

namespace tavix::word::ui {

struct EnvelopeDialog {
  std::string delivery;
  std::string return_address;
  std::uint32_t size = 0;  // index into the envelope sizes, "Envelope #10" first
  bool add = false;        // put the envelope in front of this document
};

EnvelopeDialog envelopes_dialog_state(const Session& session);
// {"delivery", "return", "size", "add"}.
JsonValue envelope_dialog_json(const EnvelopeDialog& dialog);

}  // namespace tavix::word::ui
