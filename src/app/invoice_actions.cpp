// The e-invoice actions of the File tab and the certified-mail reading:
// the FatturaPA XML written from the invoice sheets, received invoices read
// from files or from the mailbox into the register "Fatture ricevute", and
// the reading's progress and outcome in the mailbox window and the status
// line.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/crypto/crypto.h"
#include "src/app/app.h"
#include "src/app/translate.h"
#include "src/ricevute/fattura_export.h"
#include "src/ricevute/register.h"

namespace tavix {

namespace {

// Puts the separator only between entries: "a" and "b" give "a · b", and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += " · ";
    out += t;
  }
  return out;
}

}  // namespace

// The open cell edit is committed first so that the XML includes it. The XML is built before the
// path is asked for, so an invoice that cannot be written reports its errors without opening a
// dialog.
void Application::create_einvoice() {
  commit_cell_edit();
  std::expected<std::string, std::vector<std::string>> xml = ricevute::write_fattura_xml(document);
  if (!xml) {
    status_text = std::string(translate_ui_text("Fattura elettronica non creata:")) + " " + joined(xml.error());
    return;
  }
  if (!services_.choose_export_path) return;
  const filedialog::FileFilter filter{std::string(translate_ui_text("Fattura elettronica (XML FatturaPA)")), {"xml"}};
  std::optional<std::string> chosen = services_.choose_export_path(filter, ricevute::fattura_file_name(document));
  // No value may mean that the dialog itself failed, which tell_if_dialog_failed handles; an empty
  // path just ends the action.
  if (!chosen) tell_if_dialog_failed();
  if (!chosen || chosen->empty()) return;
  if (auto written = write_file_replacing(*chosen, *xml); !written) {
    status_text = format_ui_text("Esportazione non riuscita: {e}", {written.error()});
    return;
  }
  status_text = format_ui_text("Fattura elettronica salvata in {path}: pronta da trasmettere allo SDI.", {*chosen});
}

// Only gathers the files; the register, the undo step and the messages belong to
// apply_invoice_import, which poll_pec_job uses as well. Without both services the action does
// nothing.
void Application::import_received_invoices() {
  if (!services_.choose_open_paths || !services_.read_invoice_files) return;
  const filedialog::FileFilter filter{std::string(translate_ui_text("Fatture elettroniche (XML, P7M, ZIP)")),
                                      {"xml", "p7m", "zip"}};
  const std::vector<std::string> paths = services_.choose_open_paths(filter);
  if (paths.empty()) {
    tell_if_dialog_failed();
    return;
  }
  commit_cell_edit();
  apply_invoice_import(services_.read_invoice_files(paths));
}

// Shared end of the file import and the mailbox reading. The cell edit is committed before the
// snapshot, so undoing the import keeps what the user had just typed. The status line is set on
// every path.
void Application::apply_invoice_import(const ricevute::ReceivedImport& result) {
  commit_cell_edit();
  if (result.invoices.empty()) {
    status_text = result.errors.empty()
                      ? std::string(translate_ui_text("Nei file scelti non ci sono fatture elettroniche."))
                      : std::string(translate_ui_text("Nessuna fattura importata:")) + " " + joined(result.errors);
    return;
  }
  // Taken before the register is written, since afterwards the earlier state could no longer be
  // captured, but pushed only once the writing has succeeded.
  doc::DocSnapshot before = document_snapshot();
  std::expected<ricevute::RegisterCounts, std::string> counts =
      ricevute::register_received_invoices(document, result.invoices);
  if (!counts) {
    // Nothing was written: there is nothing to undo.
    status_text = std::string(translate_ui_text("Nessuna fattura importata:")) + " " + counts.error();
    return;
  }
  push_undo(std::move(before));
  // Shows the register page, found by name; if no page has that name, the current one stays.
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    if (document.pages[i].name == ricevute::kRegisterPage) {
      switch_page(i);
      break;
    }
  }
  // Only the written count is always shown; the other parts appear when they are not zero or
  // empty. With 3 written, 1 already present and nothing else: "Fatture ricevute importate: 3 ·
  // già presenti: 1".
  std::string text = format_ui_text("Fatture ricevute importate: {}", {std::to_string(counts->written)});
  if (counts->already_present != 0) {
    text += format_ui_text(" · già presenti: {}", {std::to_string(counts->already_present)});
  }
  if (result.skipped != 0) text += format_ui_text(" · file non fattura saltati: {}", {std::to_string(result.skipped)});
  if (!result.errors.empty()) text += format_ui_text(" · errori: {}", {joined(result.errors)});
  status_text = std::move(text);
}

// Starts a mailbox reading whose messages poll_pec_job later collects. A typed password wins over
// a stored one, and the stored one is looked up only when the field was empty.
void Application::start_pec_reading() {
  ricevute::MailboxConfig config{settings.pec.host, settings.pec.port, settings.pec.user, settings.pec.days};
  // A copy goes on to the reading; the window's own text is wiped (a move
  // would leave a short password's bytes behind in it).
  std::string password = pec_password;
  wipe_text(pec_password);
  if (!password.empty()) {
    if (pec_remember && services_.store_pec_password) {
      // Failing to store the password does not stop the reading, which goes on with the typed one.
      if (auto stored = services_.store_pec_password(config.user, password); !stored) {
        pec_status = format_ui_text("Password non salvata nel portachiavi: {}", {stored.error()});
      }
    }
  } else if (services_.load_pec_password) {
    if (std::optional<std::string> stored = services_.load_pec_password(config.user); stored && !stored->empty()) {
      password = std::move(*stored);
    }
  }
  if (password.empty()) {
    pec_status = translate_ui_text("Scrivi la password della PEC.");
    return;
  }
  // Reached only with a password in hand; the settings are written even if the reading then fails
  // to start.
  write_settings();
  // The previous reading is dropped before the new one starts. If the start fails, no job is left
  // and poll_pec_job has nothing to do.
  pec_job.reset();
  std::expected<PecReading, std::string> reading =
      PecReading::start(services_.read_pec_mailbox, std::move(config), std::move(password), redraw);
  if (!reading) {
    pec_status = format_ui_text("Lettura della PEC non avviata: {}", {reading.error()});
    status_text = pec_status;
    return;
  }
  pec_status = translate_ui_text("Collegamento alla PEC…");
  pec_job = std::move(*reading);
}

bool Application::pec_password_stored() const {
  // Asked at every frame the window is drawn: the entry is looked up, the
  // password never read.
  return !settings.pec.user.empty() && services_.has_pec_password && services_.has_pec_password(settings.pec.user);
}

// The entry is found by the user name now in the settings, so it must be called before that name
// changes, or the old user's entry stays.
void Application::forget_stored_pec_password() {
  if (!settings.pec.user.empty() && services_.forget_pec_password) services_.forget_pec_password(settings.pec.user);
}

// True while the reading is still running, false when there is none or it has just finished. Each
// call takes the waiting messages; of several progress texts the last one stays visible.
bool Application::poll_pec_job() {
  if (!pec_job) return false;
  std::optional<ricevute::PecDone> done;
  for (ricevute::PecMessage& m : pec_job->take()) {
    if (auto* progress = std::get_if<ricevute::PecProgress>(&m)) {
      pec_status = std::move(progress->text);
    } else {
      // Moved out into a local because the job is destroyed before the outcome is used.
      done = std::move(std::get<ricevute::PecDone>(m));
    }
  }
  if (!done) return true;
  pec_job.reset();
  if (!done->result) {
    pec_status = done->result.error();
    status_text = pec_status;
  } else if (done->result->invoices.empty() && done->result->errors.empty()) {
    // Chosen only when there are neither invoices nor errors. A result with errors alone goes to
    // apply_invoice_import, which lists them.
    pec_status = format_ui_text("Nessuna fattura nella PEC negli ultimi {} giorni.", {std::to_string(settings.pec.days)});
    status_text = pec_status;
  } else {
    apply_invoice_import(*done->result);
    // apply_invoice_import reports through status_text, so the mailbox window copies its message
    // from there.
    pec_status = status_text;
  }
  return false;
}

}  // namespace tavix
