// Printing from the editor: the print state each editor keeps (the chosen
// printer, copies, grayscale, two-sided printing, the printers found and the
// search or submission under way), the three print commands ("ui.print",
// "ui.printSubmit", "ui.printSettings") and the print services a host may
// give the editor. The application gives none, so printing answers that the
// system print dialog isn't available and offers the PDF.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

class Editor;

// The receiving end of what a host's search or submission reports later.
// Nothing in this program reads it; while the editor holds one, that
// activity counts as running.
struct PrintChannel {
  virtual ~PrintChannel() = default;
};
using PrintReceiver = std::unique_ptr<PrintChannel>;

enum class Duplex : std::uint8_t { printerDefault, off, longEdge, shortEdge };
std::string_view duplex_name(Duplex d);

enum class PrintStatusKind : std::uint8_t {
  idle, findingPrinters, noPrinters, discoveryFailed, submitting, submitted, failed, workerStopped
};
struct PrintStatus {
  PrintStatusKind kind = PrintStatusKind::idle;
  std::string detail;  // only "submitted" and "failed" carry one
};
std::string_view print_status_name(PrintStatusKind kind);

struct PrinterInfo {
  std::string name;
  bool is_default = false;
};

struct PrintJob {
  std::string pdf;  // one copy
  std::string printer;
  std::uint32_t copies = 1;
  bool grayscale = false;
  Duplex duplex = Duplex::printerDefault;
  bool collate = true;
  std::vector<std::pair<std::string, std::string>> attributes;  // IPP attributes, in order
};

// The print services of a host; each is used only when present.
struct PrintServices {
  virtual ~PrintServices() = default;
  virtual bool has_discovery() const { return false; }
  virtual bool has_native() const { return false; }
  virtual bool has_dialog() const { return false; }
  virtual PrintReceiver start_discovery() { return nullptr; }
  virtual PrintReceiver submit(PrintJob) { return nullptr; }
  // Shows the system print dialog for the PDF; the error text on failure.
  virtual std::optional<std::string> show_print_dialog(const std::string&) { return std::nullopt; }
};

struct PrintState {
  PrintReceiver discovery;
  PrintReceiver submission;
  PrintStatus status;
  std::string printer;
  std::uint32_t copies = 1;
  bool grayscale = false;
  Duplex duplex = Duplex::printerDefault;
  std::vector<PrinterInfo> printers;

  // No search and no submission running, and the printer is one of those found.
  bool ready_to_submit() const;
  // Starts a search unless one or a submission runs; true when it did.
  bool start_discovery(PrintServices& services);
  // Keeps the receiver unless a submission is held; a refused one comes back.
  std::optional<PrintReceiver> begin_submission(PrintReceiver receiver);
};

// The editor's print options; nothing in the program changes them.
struct PrintOptions {
  bool collate = true;
  std::string orientation = "auto";
  bool update_fields = false;
  bool background = false;
};

// The media name of the printing protocol for a paper of the page setup.
std::optional<std::string_view> ipp_media_name(std::string_view paper);

// "ui.print" and "ui.printSubmit".
std::expected<JsonValue, std::string> print_submit(Editor& editor, const JsonValue& args);
// "ui.printSettings".
std::expected<JsonValue, std::string> print_settings(PrintState& state, const JsonValue& args, PrintServices* services);

// The status line after a PDF was written: "Printed 1 page to …",
// "Exported 150 pages to …", in the interface language.
std::string printed_pages_text(std::uint64_t pages, std::string_view path);
std::string exported_pages_text(std::uint64_t pages, std::string_view path);

}  // namespace tavix::word::ui
