// The e-invoice actions and the certified-mail reading, from the
// application's side: status texts, undo, the register page and the
// password's way through the key store; the reading runs on a fake reader.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "src/app/app.h"
#include "src/app/tests/quiet_app.h"
#include "src/ricevute/register.h"

namespace tavix {
namespace {

ricevute::ReceivedInvoice invoice(std::string number) {
  ricevute::ReceivedInvoice inv;
  inv.supplier_name = "Fornitore Srl";
  inv.supplier_id = "IT01234567890";
  inv.document_type = "TD01";
  inv.number = std::move(number);
  inv.date = "2026-11-30";
  inv.source = "IT01234567890_" + inv.number + ".xml";
  inv.taxable = 100;
  inv.tax = 22;
  inv.total = 122;
  return inv;
}

struct InvoiceWorld {
  std::vector<std::string> chosen_files;
  ricevute::ReceivedImport read;
  std::optional<std::string> export_answer;
  std::map<std::string, std::string> key_store;
  int settings_saved = 0;
  // What the fake reading does: its messages in order.
  std::vector<ricevute::PecMessage> reading;
  std::vector<std::string> passwords_used;

  AppServices services() {
    AppServices s;
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [this](const AppSettings&) { ++settings_saved; };
    s.choose_open_paths = [this](const filedialog::FileFilter& filter) {
      EXPECT_EQ(filter.extensions, (std::vector<std::string>{"xml", "p7m", "zip"}));
      return chosen_files;
    };
    s.read_invoice_files = [this](const std::vector<std::string>&) { return read; };
    s.choose_export_path = [this](const filedialog::FileFilter&, std::string_view) { return export_answer; };
    s.dialog_failed = [] { return false; };
    s.load_pec_password = [this](std::string_view address) -> std::optional<std::string> {
      auto it = key_store.find(std::string(address));
      if (it == key_store.end()) return std::nullopt;
      return it->second;
    };
    s.store_pec_password = [this](std::string_view address,
                                  std::string_view password) -> std::expected<void, std::string> {
      key_store[std::string(address)] = std::string(password);
      return {};
    };
    s.read_pec_mailbox = [this](const ricevute::MailboxConfig&, std::string password,
                                const std::function<bool(ricevute::PecMessage)>& send, const std::function<void()>&) {
      passwords_used.push_back(password);
      for (const ricevute::PecMessage& m : reading) send(m);
    };
    return s;
  }
};

// Polls until the reading has handed over its final message.
void finish_reading(Application& app) {
  for (int i = 0; i < 500 && app.poll_pec_job(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(app.pec_job.has_value());
}

TEST(InvoiceActions, ImportsIntoTheRegisterAndSaysWhatHappened) {
  InvoiceWorld world;
  world.chosen_files = {"/tmp/a.xml", "/tmp/b.xml"};
  world.read.invoices = {invoice("1"), invoice("2")};
  world.read.skipped = 1;
  Application app = Application::create(world.services(), std::nullopt);
  const std::size_t undo_before = app.undo_stack.size();
  app.import_received_invoices();
  EXPECT_EQ(app.status_text, "Fatture ricevute importate: 2 · file non fattura saltati: 1");
  ASSERT_LT(app.document.active_page, app.document.pages.size());
  EXPECT_EQ(app.document.pages[app.document.active_page].name, ricevute::kRegisterPage);
  EXPECT_EQ(app.undo_stack.size(), undo_before + 1);
  // The same files again: nothing new, still a step to undo.
  world.read.skipped = 0;
  world.read.errors = {"c.zip: archivio danneggiato"};
  app.import_received_invoices();
  EXPECT_EQ(app.status_text, "Fatture ricevute importate: 0 · già presenti: 2 · errori: c.zip: archivio danneggiato");
  EXPECT_EQ(app.undo_stack.size(), undo_before + 2);
}

TEST(InvoiceActions, NothingImportedChangesNothing) {
  struct Case {
    const char* name;
    ricevute::ReceivedImport read;
    std::string status;
  };
  ricevute::ReceivedImport only_skipped;
  only_skipped.skipped = 3;
  ricevute::ReceivedImport only_errors;
  only_errors.errors = {"a.p7m: busta illeggibile", "b.xml: XML non valido"};
  for (const Case& c : {Case{"not invoices", only_skipped, "Nei file scelti non ci sono fatture elettroniche."},
                        Case{"errors", only_errors, "Nessuna fattura importata: a.p7m: busta illeggibile · b.xml: XML non valido"}}) {
    SCOPED_TRACE(c.name);
    InvoiceWorld world;
    world.chosen_files = {"/tmp/x"};
    world.read = c.read;
    Application app = Application::create(world.services(), std::nullopt);
    const std::size_t pages = app.document.pages.size();
    app.import_received_invoices();
    EXPECT_EQ(app.status_text, c.status);
    EXPECT_TRUE(app.undo_stack.empty());
    EXPECT_EQ(app.document.pages.size(), pages);
    EXPECT_FALSE(app.modified);
  }
  // A cancelled dialog does nothing at all.
  InvoiceWorld world;
  Application app = Application::create(world.services(), std::nullopt);
  const std::string before = app.status_text;
  app.import_received_invoices();
  EXPECT_EQ(app.status_text, before);
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST(InvoiceActions, AnInvoiceNeedsItsSheets) {
  InvoiceWorld world;
  world.export_answer = "/tmp/never-written.xml";
  Application app = Application::create(world.services(), std::nullopt);
  app.create_einvoice();
  EXPECT_TRUE(app.status_text.starts_with("Fattura elettronica non creata: ")) << app.status_text;
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.xml"));

  // In English the checks' own messages are English too, not only the lead-in.
  app.set_language(FormulaLang::En);
  app.create_einvoice();
  EXPECT_TRUE(app.status_text.starts_with("E-invoice not created: Invalid seller VAT number: “”")) << app.status_text;
  EXPECT_NE(app.status_text.find("The invoice has no lines (sheet Righe)."), std::string::npos) << app.status_text;
  app.set_language(FormulaLang::It);
  app.create_einvoice();
  EXPECT_TRUE(app.status_text.starts_with("Fattura elettronica non creata: Partita IVA del cedente non valida"))
      << app.status_text;
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.xml"));
}

// The invoice example through the window's road: a price typed the Italian
// way into "Righe", then "Crea XML" to a file. The file holds the invoice in
// the published element order, amounts with two decimals and a point
// whatever the interface language, the VAT summary per rate rounded once.
TEST(InvoiceActions, TheInvoiceExampleExportsWhatItsSheetsHold) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavix-einvoice-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "fattura.xml").string();
  std::filesystem::remove(path);
  std::string proposed;
  filedialog::FileFilter filter;
  std::optional<std::string> answer = path;
  AppServices services = test::quiet_services();
  services.choose_export_path = [&](const filedialog::FileFilter& f, std::string_view name) {
    filter = f;
    proposed = std::string(name);
    return answer;
  };
  Application app = Application::create(std::move(services), std::nullopt);
  app.request_file_action(PendingAction::example(4));
  ASSERT_EQ(app.document.pages[0].name, "Fattura");
  app.sheet_selection = ActiveSelection{"Righe", 1, 3, 1, 3};
  app.cell_edit.edit("1.234,56");
  // The edit still open in the cell is committed first.
  app.create_einvoice();
  ASSERT_TRUE(app.document.find_sheet("Righe")->value_at(1, 3).is_number());
  EXPECT_DOUBLE_EQ(app.document.find_sheet("Righe")->value_at(1, 3).as_number(), 1234.56);
  EXPECT_EQ(app.status_text, "Fattura elettronica salvata in " + path + ": pronta da trasmettere allo SDI.");
  EXPECT_EQ(proposed, "IT02817341205_00001.xml");
  EXPECT_EQ(filter.name, "Fattura elettronica (XML FatturaPA)");
  EXPECT_EQ(filter.extensions, (std::vector<std::string>{"xml"}));
  const auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string xml = read();
  // UTF-8 without a byte-order mark, the declaration first, a line feed last.
  ASSERT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\" "))
      << xml.substr(0, 80);
  EXPECT_TRUE(xml.ends_with("</FatturaElettronicaBody>\n</p:FatturaElettronica>\n"));
  EXPECT_EQ(xml.find('\r'), std::string::npos);
  // These lines, in this order (other lines may stand between them).
  const char* lines[] = {
      "      <ProgressivoInvio>00001</ProgressivoInvio>",
      "      <CodiceDestinatario>ABC1234</CodiceDestinatario>",
      "    </DatiTrasmissione>",
      "          <IdCodice>02817341205</IdCodice>",
      "        <CodiceFiscale>02817341205</CodiceFiscale>",
      "          <Denominazione>Varazarivud Urodi V.u.r.</Denominazione>",
      "        <RegimeFiscale>RF01</RegimeFiscale>",
      "        <Indirizzo>Via dell&apos;Artigianato 14</Indirizzo>",
      "        <CAP>40013</CAP>",
      "        <Provincia>BO</Provincia>",
      "          <IdCodice>03745198634</IdCodice>",
      "          <Denominazione>Edilcostruzioni Bianchi Spa</Denominazione>",
      "        <CAP>40133</CAP>",
      "        <Data>2026-10-17</Data>",
      "        <Numero>2026/118</Numero>",
      "        <ImportoTotaleDocumento>5101.52</ImportoTotaleDocumento>",
      "        <PrezzoUnitario>1234.56</PrezzoUnitario>",
      "        <PrezzoTotale>1234.56</PrezzoTotale>",
      "        <Quantita>18.50</Quantita>",
      "        <UnitaMisura>m2</UnitaMisura>",
      "        <PrezzoTotale>888.00</PrezzoTotale>",
      "        <NumeroLinea>5</NumeroLinea>",
      // 1234.56 + 888 + 1120 + 380 at 22 %, then 620 at 10 %.
      "        <ImponibileImporto>3622.56</ImponibileImporto>",
      "        <Imposta>796.96</Imposta>",
      "        <AliquotaIVA>10.00</AliquotaIVA>",
      "        <ImponibileImporto>620.00</ImponibileImporto>",
      "        <Imposta>62.00</Imposta>",
      "      <CondizioniPagamento>TP02</CondizioniPagamento>",
      "        <ModalitaPagamento>MP05</ModalitaPagamento>",
      "        <DataScadenzaPagamento>2026-11-30</DataScadenzaPagamento>",
      "        <ImportoPagamento>5101.52</ImportoPagamento>",
      "        <IBAN>IT60X0542811101000000123456</IBAN>",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::size_t found = xml.find("\n" + std::string(line) + "\n", at);
    ASSERT_NE(found, std::string::npos) << xml;
    at = found + 1;
  }
  EXPECT_EQ(xml.find("<PECDestinatario>"), std::string::npos);
  EXPECT_EQ(xml.find("<Natura>"), std::string::npos);
  EXPECT_EQ(xml.find("<NumeroLinea>6</NumeroLinea>"), std::string::npos);

  // The English interface writes the same bytes.
  app.set_language(FormulaLang::En);
  std::filesystem::remove(path);
  app.create_einvoice();
  EXPECT_EQ(app.status_text, "E-invoice saved to " + path + ": ready to send to the SDI.");
  EXPECT_EQ(filter.name, "E-invoice (FatturaPA XML)");
  EXPECT_EQ(read(), xml);
  app.set_language(FormulaLang::It);

  // A rate typed as the fraction 0,22 leaves the sheet's summary at 22 %,
  // while the export reads it as 22: the file stays the same.
  app.sheet_selection = ActiveSelection{"Righe", 2, 4, 2, 4};
  app.cell_edit.edit("0,22");
  app.commit_cell_edit();
  EXPECT_NEAR(app.document.find_sheet("RiepilogoIVA")->value_at(1, 1).as_number(), 3622.56 - 888, 1e-9);
  std::filesystem::remove(path);
  app.create_einvoice();
  EXPECT_EQ(read(), xml);

  // A cancelled dialog changes nothing; a folder that is a file is the
  // system's error in the status line.
  std::filesystem::remove(path);
  answer.reset();
  app.status_text = "prima";
  app.create_einvoice();
  EXPECT_EQ(app.status_text, "prima");
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ofstream(dir / "un-file") << "x";
  answer = (dir / "un-file" / "fattura.xml").string();
  app.create_einvoice();
  EXPECT_TRUE(app.status_text.starts_with("Esportazione non riuscita: ")) << app.status_text;
  EXPECT_GT(app.status_text.size(), std::string_view("Esportazione non riuscita: ").size());
  std::filesystem::remove_all(dir);
}

TEST(PecReading, ProgressThenTheOutcome) {
  InvoiceWorld world;
  world.reading = {ricevute::PecProgress{"Accesso…"}, ricevute::PecProgress{"Messaggi: 2"},
                   ricevute::PecDone{ricevute::ReceivedImport{{invoice("7")}, {}, 0}}};
  Application app = Application::create(world.services(), std::nullopt);
  app.settings.pec.user = "azienda@pec.it";
  app.pec_password = "s3gr\"eto";
  app.start_pec_reading();
  EXPECT_EQ(app.pec_status, "Collegamento alla PEC…");
  EXPECT_TRUE(app.pec_password.empty()) << "the typed password leaves the window";
  EXPECT_EQ(world.settings_saved, 1);
  finish_reading(app);
  EXPECT_EQ(world.passwords_used, (std::vector<std::string>{"s3gr\"eto"}));
  EXPECT_TRUE(world.key_store.empty()) << "not remembered unless asked";
  EXPECT_EQ(app.status_text, "Fatture ricevute importate: 1");
  EXPECT_EQ(app.pec_status, app.status_text);
}

// The password typed in the window goes to the reading and leaves no byte
// behind in the window's text, short (kept inside the text itself) or long.
TEST(PecReading, TheTypedPasswordLeavesNoCopyInTheWindow) {
  for (const std::string typed : {"c0rt4pw", "una password abbastanza lunga da stare fuori"}) {
    InvoiceWorld world;
    world.reading = {ricevute::PecDone{ricevute::ReceivedImport{}}};
    Application app = Application::create(world.services(), std::nullopt);
    app.settings.pec.user = "azienda@pec.it";
    app.pec_password = typed;
    app.start_pec_reading();
    finish_reading(app);
    EXPECT_EQ(world.passwords_used, (std::vector<std::string>{typed}));
    const std::string_view buffer(app.pec_password.data(), app.pec_password.capacity());
    EXPECT_EQ(buffer.find(typed.substr(1)), std::string_view::npos) << typed;
  }
}

TEST(PecReading, PasswordsAndEmptyOrFailedReadings) {
  // No typed and no stored password: nothing starts, nothing is saved.
  {
    InvoiceWorld world;
    Application app = Application::create(world.services(), std::nullopt);
    app.settings.pec.user = "azienda@pec.it";
    app.start_pec_reading();
    EXPECT_EQ(app.pec_status, "Scrivi la password della PEC.");
    EXPECT_FALSE(app.pec_job.has_value());
    EXPECT_EQ(world.settings_saved, 0);
  }
  // A remembered password goes to the key store; the next reading finds it.
  {
    InvoiceWorld world;
    world.reading = {ricevute::PecDone{ricevute::ReceivedImport{}}};
    Application app = Application::create(world.services(), std::nullopt);
    app.settings.pec.user = "azienda@pec.it";
    app.settings.pec.days = 60;
    app.pec_password = "uno";
    app.pec_remember = true;
    app.start_pec_reading();
    finish_reading(app);
    EXPECT_EQ(world.key_store.at("azienda@pec.it"), "uno");
    EXPECT_EQ(app.pec_status, "Nessuna fattura nella PEC negli ultimi 60 giorni.");
    EXPECT_EQ(app.status_text, app.pec_status);
    app.pec_remember = false;
    app.start_pec_reading();
    finish_reading(app);
    EXPECT_EQ(world.passwords_used, (std::vector<std::string>{"uno", "uno"}));
  }
  // A failure shows in the window and in the status line.
  {
    InvoiceWorld world;
    world.reading = {ricevute::PecProgress{"Accesso…"},
                     ricevute::PecDone{std::unexpected(std::string("Accesso rifiutato dal server."))}};
    Application app = Application::create(world.services(), std::nullopt);
    app.pec_password = "x";
    app.start_pec_reading();
    finish_reading(app);
    EXPECT_EQ(app.pec_status, "Accesso rifiutato dal server.");
    EXPECT_EQ(app.status_text, "Accesso rifiutato dal server.");
  }
  // A reading that stops without its outcome keeps being polled.
  {
    InvoiceWorld world;
    world.reading = {ricevute::PecProgress{"Messaggi: 5"}};
    Application app = Application::create(world.services(), std::nullopt);
    app.pec_password = "x";
    app.start_pec_reading();
    for (int i = 0; i < 100 && app.pec_status != "Messaggi: 5"; ++i) {
      EXPECT_TRUE(app.poll_pec_job());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(app.pec_status, "Messaggi: 5");
    EXPECT_TRUE(app.poll_pec_job());
  }
}

}  // namespace
}  // namespace tavix
