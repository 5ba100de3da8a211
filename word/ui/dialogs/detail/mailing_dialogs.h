// The opening state of the Envelopes dialog: the delivery address taken
// from the selected text, no return address, the first envelope size and
// a new document (not added to this one). Confirming the dialog runs
// `mailings.envelopes` with {"delivery", "return", "size", "add"}.
#pragma once

#include <cstdint>
#include <string>

#include "word/engine/session.h"
#include "word/ui/dialogs/records.h"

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

// The Labels dialog: the label text from the selected text as for an
// envelope, the first label product, labels from the recipient list when
// one is open, and a whole sheet rather than one label at a row and column.
// Confirming it runs `mailings.labels`.
struct LabelsDialog {
  std::string text;
  std::string product = "letter-3x10";
  bool from_recipients = false;
  bool single = false;  // one label, at `row` and `col`
  std::uint32_t row = 1;
  std::uint32_t col = 1;
};

LabelsDialog labels_dialog_state(const Session& session);
// {"text", "product", "fromRecipients", "single", "row", "col"}.
JsonValue labels_dialog_json(const LabelsDialog& dialog);

}  // namespace tavix::word::ui

namespace tavix::word::ui::form {

// The two dialogs' fields under the keys their states keep and their
// commands take.
template <>
struct RecordFields<EnvelopeDialog> {
  static constexpr auto fields() {
    using F = EnvelopeDialog;
    return std::tuple{field("delivery", &F::delivery), field("return", &F::return_address), field("size", &F::size),
                      field("add", &F::add)};
  }
};

template <>
struct RecordFields<LabelsDialog> {
  static constexpr auto fields() {
    using F = LabelsDialog;
    return std::tuple{field("text", &F::text),     field("product", &F::product), field("fromRecipients", &F::from_recipients),
                      field("single", &F::single), field("row", &F::row),         field("col", &F::col)};
  }
};

}  // namespace tavix::word::ui::form
