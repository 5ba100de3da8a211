// Printing: the print state's guards, the print and print-settings
// commands, and the status texts of the pages written to a PDF.
#include "word/ui/detail/printing.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "word/engine/print.h"
#include "word/engine/session.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

using Answer = std::expected<JsonValue, std::string>;

constexpr std::uint64_t kMaxJobPages = 5000;

void log_line(std::string_view level, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", int(level.size()), level.data(), int(text.size()), text.data());
}

// A JSON integer (no fraction or exponent) from 1 to 999.
std::optional<std::uint32_t> copies_value(const JsonValue& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // The range test comes before the narrowing cast: 4294967297 would otherwise be cut to 1 and
    // pass for a valid count.
    return n >= 1 && n <= 999 ? std::optional<std::uint32_t>(std::uint32_t(n)) : std::nullopt;
  }
  const auto n = v.get<std::int64_t>();
  return n >= 1 && n <= 999 ? std::optional<std::uint32_t>(std::uint32_t(n)) : std::nullopt;
}

// The copies the arguments ask for, `current` when they name none; the
// refusal when their "copies" is no count.
std::expected<std::uint32_t, std::string> copies_from(const JsonValue& args, std::uint32_t current) {
  if (!args.contains("copies")) return current;
  if (auto n = copies_value(detail::member(args, "copies"))) return *n;
  return std::unexpected(std::string(tr("copies must be an integer from 1 to 999")));
}

// Compares against duplex_name, so the words accepted here are exactly those that snapshot
// reports.
std::optional<Duplex> duplex_from(std::string_view name) {
  for (Duplex d : {Duplex::printerDefault, Duplex::off, Duplex::longEdge, Duplex::shortEdge})
    if (duplex_name(d) == name) return d;
  return std::nullopt;
}

JsonValue snapshot(const PrintState& st) {
  JsonValue printers = JsonValue::array();
  for (const PrinterInfo& p : st.printers) printers.push_back(JsonValue{{"name", p.name}, {"default", p.is_default}});
  // The detail goes out only with the two outcomes of a submission; for other states the key is
  // still present, with an empty string.
  const bool detail = st.status.kind == PrintStatusKind::submitted || st.status.kind == PrintStatusKind::failed;
  return JsonValue{{"busy", st.submission != nullptr},
                   {"copies", st.copies},
                   {"detail", detail ? st.status.detail : std::string()},
                   {"discovering", st.discovery != nullptr},
                   {"duplex", std::string(duplex_name(st.duplex))},
                   {"grayscale", st.grayscale},
                   {"printer", st.printer},
                   {"printers", std::move(printers)},
                   {"ready", st.ready_to_submit()},
                   {"status", std::string(print_status_name(st.status.kind))}};
}

// A failure after the job was asked of the engine: logged and on the status line.
std::unexpected<std::string> print_failed(Editor& editor, std::string message) {
  log_line("error", "print failed: " + message);
  editor.set_status_owned(tr_fill(tr("Print failed: {error}"), {{"error", message}}));
  return std::unexpected(std::move(message));
}

}  // namespace

std::string_view duplex_name(Duplex d) {
  switch (d) {
    case Duplex::off: return "off";
    case Duplex::longEdge: return "longEdge";
    case Duplex::shortEdge: return "shortEdge";
    default: return "printerDefault";
  }
}

std::string_view print_status_name(PrintStatusKind kind) {
  static constexpr std::string_view kNames[] = {"idle",       "findingPrinters", "noPrinters", "discoveryFailed",
                                                "submitting", "submitted",       "failed",     "workerStopped"};
  // The enum value is the index, so the names must stay in the order of PrintStatusKind, and a new
  // kind needs its name in the same place.
  return kNames[std::size_t(kind)];
}

// True only when nothing is running and the chosen name is in the printer list, so a choice
// missing from the list holds back native printing.
bool PrintState::ready_to_submit() const {
  if (submission || discovery || printers.empty()) return false;
  for (const PrinterInfo& p : printers)
    if (p.name == printer) return true;
  return false;
}

bool PrintState::start_discovery(PrintServices& services) {
  // Discovery and submission both report through the one status field, so a search can't start
  // while either is active.
  if (discovery || submission) return false;
  discovery = services.start_discovery();
  // A non-null discovery is what marks a search as running, so an empty channel stands in when the
  // service returns none.
  if (!discovery) discovery = std::make_unique<PrintChannel>();
  status = {PrintStatusKind::findingPrinters, {}};
  return true;
}

// Takes over the receiver of a new job. An engaged result means refusal and hands the receiver
// back, because a job is already active; nullopt means it was accepted.
std::optional<PrintReceiver> PrintState::begin_submission(PrintReceiver receiver) {
  if (submission) return receiver;
  submission = receiver ? std::move(receiver) : std::make_unique<PrintChannel>();
  status = {PrintStatusKind::submitting, {}};
  return std::nullopt;
}

// Maps a paper name to its IPP media keyword. The match is exact, so "letter" gives nothing.
std::optional<std::string_view> ipp_media_name(std::string_view paper) {
  static constexpr std::pair<std::string_view, std::string_view> kMedia[] = {
      {"Letter", "na_letter_8.5x11in"},        {"Legal", "na_legal_8.5x14in"},
      {"Executive", "na_executive_7.25x10.5in"}, {"A3", "iso_a3_297x420mm"},
      {"A4", "iso_a4_210x297mm"},              {"A5", "iso_a5_148x210mm"},
      {"B4 (JIS)", "jis_b4_257x364mm"},        {"B5 (JIS)", "jis_b5_182x257mm"},
      {"Tabloid", "na_ledger_11x17in"},        {"Statement", "na_invoice_5.5x8.5in"},
      {"Envelope #10", "na_number-10_4.125x9.5in"}, {"Envelope DL", "iso_dl_110x220mm"}};
  for (const auto& [name, media] : kMedia)
    if (name == paper) return media;
  return std::nullopt;
}

// Builds the document's PDF and hands it to the native print service if there is one, otherwise to
// the system dialog. Refusals before the build are only returned; later ones go through
// print_failed.
Answer print_submit(Editor& editor, const JsonValue& args) {
  PrintServices* services = editor.host.print;
  const bool native = services && services->has_native();
  const bool dialog = services && services->has_dialog();
  PrintState& st = editor.print_state;
  // 1-2.
  if (!native && !dialog)
    return std::unexpected(std::string(tr("printing to the system print dialog isn't available here; export a PDF instead")));
  if (native && !st.ready_to_submit())
    return std::unexpected(std::string(tr("Select an available printer in File > Print before submitting.")));
  // 3-5.
  JsonValue work = args;
  std::uint32_t copies = st.copies;
  bool collate = editor.print_options.collate;
  // Checked on both paths, though only a native job carries the value.
  if (const JsonValue& c = detail::member(args, "collate"); !c.is_null()) {
    if (!c.is_boolean()) return std::unexpected(std::string(tr("collate must be a boolean")));
    collate = c.get<bool>();
  }
  if (native) {
    if (!args.is_object()) return std::unexpected(std::string(tr("print settings must be an object")));
    auto n = copies_from(args, copies);
    if (!n) return std::unexpected(n.error());
    copies = *n;
    // The count travels in out.copies, so the PDF is built with a single set; otherwise 3 copies
    // could come out as 9.
    work["copies"] = 1;
  }
  Session& s = *editor.session;
  // 6.
  if (editor.print_options.update_fields)
    if (auto r = s.execute("references.updateFields", JsonValue{{"all", true}}); !r)
      log_line("warning", "updating fields before printing: " + r.error().display());
  // 7-9. Without the background option the page colour and fill stay off the paper.
  const auto& settings = s.document().settings;
  const bool hide_background = !editor.print_options.background && (settings.page_color || settings.page_picture);
  PageBackground background;
  // Keeps the document's own background in the local variable, so nothing between here and the
  // second swap may return early.
  if (hide_background) s.swap_page_background(background);
  auto job = build_print_job(s, work);
  // Restores the document before job is checked, so a failed build also leaves the page colour and
  // picture in place.
  if (hide_background) s.swap_page_background(background);
  // 10.
  if (!job) return print_failed(editor, job.error().display());
  if (native) {
    // 11.
    const std::uint64_t pages = job->pages;
    // Dividing first refuses a huge page count before the product could overflow; copies must be
    // at least 1 here. With 3 copies, 5000 / 3 is 1666: 1666 pages make 4998 and pass, 1667 would
    // make 5001 and are refused.
    if (pages > kMaxJobPages / copies || pages * copies > kMaxJobPages)
      return print_failed(editor, "the selected pages and copies exceed the print-job page limit");
    const JsonValue& o = detail::member(args, "orientation");
    // An orientation in the arguments wins over the stored option. With a value other than
    // landscape or portrait, the first page's shape decides.
    const std::string orientation = o.is_string() ? o.get<std::string>() : editor.print_options.orientation;
    bool landscape = false;
    if (orientation == "landscape") landscape = true;
    else if (orientation != "portrait") {
      // The pages as they print, not as the window lays them out (read
      // mode sizes them to the window).
      auto layout = s.layout_uncached_default();
      // The test is strict, so a square page or an empty layout prints as portrait.
      landscape = !layout->pages.empty() && layout->pages[0].width > layout->pages[0].height;
    }
    PrintJob out;
    // A paper that can't be parsed, isn't given or has no IPP name only leaves media out; the job
    // is still sent.
    if (auto paper = parse_paper_option(work); paper && *paper)
      if (auto media = ipp_media_name((*paper)->name)) out.attributes.emplace_back("media", std::string(*media));
    if (landscape) {
      // In IPP, orientation 4 is landscape and 3 is portrait.
      out.attributes.emplace_back("orientation-requested", "4");
      out.attributes.emplace_back("landscape", "true");
    } else {
      out.attributes.emplace_back("orientation-requested", "3");
    }
    // Read before the buffer moves to out, since the answer still reports the size.
    const std::size_t bytes = job->bytes.size();
    out.pdf = std::move(job->bytes);
    out.printer = st.printer;
    out.copies = copies;
    out.grayscale = st.grayscale;
    out.duplex = st.duplex;
    out.collate = collate;
    if (auto refused = st.begin_submission(services->submit(std::move(out))))
      return print_failed(editor, "A print job is already being submitted.");
    editor.set_status(tr("Submitting print job…"));
    // Pending is true because the job has only been handed over. Its receiver stays in submission,
    // and ready_to_submit refuses further native jobs while it's there.
    return JsonValue{{"printing", true}, {"bytes", bytes}, {"pending", true}};
  }
  // 12.
  if (auto error = services->show_print_dialog(job->bytes)) return print_failed(editor, std::move(*error));
  editor.set_status(tr("Opening print dialog…"));
  return JsonValue{{"printing", true}, {"bytes", job->bytes.size()}, {"pending", false}};
}

// Checks the arguments into local copies and stores them only at the end, so a refused call
// changes none of the four settings.
Answer print_settings(PrintState& st, const JsonValue& args, PrintServices* services) {
  if (!args.is_object()) return std::unexpected(std::string(tr("print settings must be an object")));
  for (auto it = args.begin(); it != args.end(); ++it) {
    const std::string& k = it.key();
    if (k != "printer" && k != "copies" && k != "duplex" && k != "grayscale" && k != "refresh")
      return std::unexpected(std::string(tr("unknown print setting; use printer, copies, duplex, grayscale or refresh")));
  }
  // An empty object passes even during a submission, so a caller can go on reading the state while
  // it waits.
  if (st.submission && !args.empty())
    return std::unexpected(std::string(tr("wait for the active print submission before changing settings")));
  std::string printer = st.printer;
  std::uint32_t copies = st.copies;
  Duplex duplex = st.duplex;
  bool grayscale = st.grayscale;
  if (args.contains("printer")) {
    const JsonValue& p = args["printer"];
    bool found = false;
    if (p.is_string())
      for (const PrinterInfo& info : st.printers) found = found || info.name == p.get_ref<const std::string&>();
    if (!found) return std::unexpected(std::string(tr("printer must be a name from the discovered list")));
    printer = p.get<std::string>();
  }
  auto n = copies_from(args, copies);
  if (!n) return std::unexpected(n.error());
  copies = *n;
  if (args.contains("duplex")) {
    const JsonValue& d = args["duplex"];
    // Null resets to printerDefault, a string must match a duplex name exactly, and other types
    // are refused.
    std::optional<Duplex> value = d.is_null() ? std::optional<Duplex>(Duplex::printerDefault)
                                  : d.is_string() ? duplex_from(d.get_ref<const std::string&>())
                                                  : std::nullopt;
    if (!value) return std::unexpected(std::string(tr("duplex must be printerDefault, off, longEdge or shortEdge")));
    duplex = *value;
  }
  if (args.contains("grayscale")) {
    if (!args["grayscale"].is_boolean()) return std::unexpected(std::string(tr("grayscale must be a boolean")));
    grayscale = args["grayscale"].get<bool>();
  }
  if (args.contains("refresh")) {
    if (!args["refresh"].is_boolean()) return std::unexpected(std::string(tr("refresh must be a boolean")));
    // Comes after the other checks because starting a discovery is a lasting effect: a bad value
    // elsewhere has to be refused before it. Nothing after this point can refuse the call.
    if (args["refresh"].get<bool>()) {
      if (!services || !services->has_discovery())
        return std::unexpected(std::string(tr("native printer discovery is unavailable here")));
      if (!st.start_discovery(*services))
        return std::unexpected(std::string(tr("printer discovery or submission is already active")));
    }
  }
  st.printer = std::move(printer);
  st.copies = copies;
  st.duplex = duplex;
  st.grayscale = grayscale;
  return snapshot(st);
}

std::string printed_pages_text(std::uint64_t pages, std::string_view path) {
  const std::string n = std::to_string(pages);
  // Only exactly 1 takes the singular text; 0 pages gives the plural, "Printed 0 pages to" and the
  // path.
  return pages == 1 ? tr_fill(tr("Printed 1 page to {path}"), {{"path", path}})
                    : tr_fill(tr("Printed {count} pages to {path}"), {{"count", n}, {"path", path}});
}

std::string exported_pages_text(std::uint64_t pages, std::string_view path) {
  const std::string n = std::to_string(pages);
  // Each case looks up a whole sentence instead of joining parts, because word order and plural
  // forms differ between languages.
  return pages == 1 ? tr_fill(tr("Exported 1 page to {path}"), {{"path", path}})
                    : tr_fill(tr("Exported {count} pages to {path}"), {{"count", n}, {"path", path}});
}

}  // namespace tavix::word::ui
