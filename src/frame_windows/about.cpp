/*
 * Draws the body of the about window and supplies its texts, together with the two Application
 * methods that pass a text or an address on to the default program. draw_about_body is the entry
 * point for a frame: it draws the header, the information grid, the tab buttons, the tab chosen in
 * app.about and the close button, whose press it returns to the caller. The tabs share that state,
 * which holds the chosen tab, the search text, the one expanded component with its notice, and a
 * shortfall that lowers the heights. The scroll areas take their height from the content measured
 * in the previous frame, so a change of content settles one frame later. The text builders and the
 * component filter use no ImGui state and can be called outside a frame.
 */
#include "src/frame_windows/about.h"

#include <algorithm>

#include <imgui.h>

#include "common/text/decimal.h"
#include "src/shell/look.h"
#include "src/app/translate.h"

namespace tavix {

namespace {

// The maker's name, web site and contact addresses are supplied by the
// product owner; until they are, the rows that would show them stay out.
constexpr std::string_view kMakerName = "";
constexpr std::string_view kMakerSite = "";  // host name, without "https://"
constexpr std::string_view kMakerMail = "";
// A new contact string has to be added both to has_contacts and to draw_contact_links, which test
// the same set separately.
constexpr std::string_view kMakerPec = "";

// The tab and the text file both get this one string through contract_text. The line breaks inside
// it separate only titles and sections; long paragraphs rely on the wrapping set in contract_tab.
// Section 4 quotes the label of the components tab, so a renamed tab needs a change here too.
constexpr std::string_view kContractIt =
    "CONTRATTO DI LICENZA D'USO DI TAVIX\n"
    "\n"
    "1. Oggetto. Il presente contratto regola l'uso del programma Tavix (il \"Programma\"). Installando o usando il "
    "Programma accetti queste condizioni; se non le accetti, non installarlo e non usarlo.\n"
    "\n"
    "2. Licenza. Ti è concessa una licenza non esclusiva e non trasferibile per installare e usare il Programma sui "
    "tuoi computer, per scopi personali o professionali, anche commerciali.\n"
    "\n"
    "3. Limiti. Non puoi decompilare, disassemblare o modificare il Programma, salvo nei limiti consentiti dalla legge, "
    "né rimuovere gli avvisi di copyright o di licenza che contiene.\n"
    "\n"
    "4. Componenti open source. Il Programma contiene componenti open source, ciascuno regolato dalla propria licenza, "
    "elencati nella scheda «Componenti open source». Per quei componenti valgono le loro licenze, che prevalgono su "
    "questo contratto ove diverse.\n"
    "\n"
    "5. Documenti e dati. I documenti creati con il Programma appartengono a te. Il Programma non raccoglie e non "
    "trasmette dati personali né documenti.\n"
    "\n"
    "6. Garanzia. Il Programma è fornito nello stato in cui si trova. Nei limiti consentiti dalla legge, è esclusa ogni "
    "garanzia, espressa o implicita, di idoneità a uno scopo particolare. Conserva copie dei tuoi documenti.\n"
    "\n"
    "7. Responsabilità. Nei limiti consentiti dalla legge, il titolare dei diritti non risponde dei danni indiretti o "
    "della perdita di dati derivanti dall'uso del Programma. Restano salvi i diritti inderogabili del consumatore.\n"
    "\n"
    "8. Fattura elettronica. Il Programma prepara i file FatturaPA ma non li trasmette: l'invio al Sistema di "
    "Interscambio, la correttezza dei dati e la conservazione a norma restano a carico di chi emette la fattura.\n"
    "\n"
    "9. Legge applicabile. Il contratto è regolato dalla legge italiana.\n";

// The same nine sections as the Italian text, under the same numbers; a change to one language has
// to be carried over to the other.
constexpr std::string_view kContractEn =
    "TAVIX END-USER LICENSE AGREEMENT\n"
    "\n"
    "1. Subject. This agreement governs the use of the Tavix program (the \"Program\"). By installing or using the "
    "Program you accept these terms; if you do not accept them, do not install or use it.\n"
    "\n"
    "2. License. You are granted a non-exclusive, non-transferable license to install and use the Program on your "
    "computers, for personal or professional purposes, commercial ones included.\n"
    "\n"
    "3. Limits. You may not decompile, disassemble or modify the Program, except as far as the law allows, nor remove "
    "the copyright or license notices it contains.\n"
    "\n"
    "4. Open source components. The Program contains open source components, each under its own license, listed in "
    "the \"Open source components\" tab. Those components are governed by their licenses, which prevail over this "
    "agreement where they differ.\n"
    "\n"
    "5. Documents and data. The documents you create with the Program belong to you. The Program collects and "
    "transmits no personal data and no documents.\n"
    "\n"
    "6. Warranty. The Program is provided as is. As far as the law allows, every warranty, express or implied, of "
    "fitness for a particular purpose is excluded. Keep copies of your documents.\n"
    "\n"
    "7. Liability. As far as the law allows, the rights holder is not liable for indirect damages or for loss of data "
    "arising from the use of the Program. The mandatory rights of consumers remain unaffected.\n"
    "\n"
    "8. E-invoice. The Program prepares FatturaPA files but does not send them: sending them to the exchange system, "
    "the correctness of the data and the legal archiving remain the issuer's responsibility.\n"
    "\n"
    "9. Governing law. This agreement is governed by Italian law.\n";

// These Italian strings are exactly what legal_tab passes to translate_ui_text, so a changed
// wording here also changes what is looked up for the other language.
constexpr LegalNote kLegalNotes[] = {
    {"Marchi",
     "I nomi dei programmi per ufficio e dei sistemi di cui Tavix legge e scrive i formati di file sono marchi dei "
     "rispettivi titolari. Tavix non è affiliato né approvato da loro e usa quei nomi solo per indicare la "
     "compatibilità dei formati. Il nome e il logo di Tavix appartengono al suo autore."},
    {"Privacy",
     "Tavix non raccoglie e non trasmette dati personali né documenti. I documenti restano dove li salvi; le "
     "preferenze (file recenti, lingua) restano solo sul tuo computer."},
    {"Fattura elettronica",
     "L'esportazione XML FatturaPA crea il file ma non lo trasmette: l'invio al Sistema di Interscambio, la "
     "correttezza dei dati e la conservazione a norma restano a carico di chi emette la fattura."},
    {"Caratteri",
     "Tavix usa i caratteri installati nel sistema, ciascuno con la propria licenza; i caratteri che porta con sé "
     "sono elencati, con le loro licenze, tra i componenti open source."},
    {"Componenti senza garanzia",
     "I componenti open source sono forniti dai loro autori così come sono, senza garanzia, come dicono le loro "
     "licenze; la garanzia di Tavix è quella del suo contratto di licenza."},
};

// For the ImGui calls that take a plain C string. The length of the view is dropped, so the
// translated text has to end in a null character and must still exist when ImGui reads it.
const char* translated(std::string_view italian) { return translate_ui_text(italian).data(); }

// Passing both ends lets the view point into a longer string without a terminator, and a percent
// sign in the text is not taken as a format.
void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

// Without a loaded bold font the text is drawn in the current one. The same test guards the push
// and the pop, which keeps ImGui's font stack balanced.
void bold(std::string_view s) {
  const UiFonts& fonts = ui_fonts();
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  text(s);
  if (fonts.bold != nullptr) ImGui::PopFont();
}

// A link-style label: accent colour, the target as a tooltip, a click opens it.
void link(Application& app, std::string_view label, const std::string& target) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
  text(label);
  ImGui::PopStyleColor();
  // The hover and click tests refer to the last item drawn, so they must directly follow the
  // label. The link colour is already popped here, which keeps it out of the tooltip.
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("%s", target.c_str());
  }
  if (ImGui::IsItemClicked()) app.open_address(target);
}

void about_header(Application& app) {
  const UiFonts& fonts = ui_fonts();
  if (fonts.heading != nullptr) ImGui::PushFont(fonts.heading);
  text("Tavix " + std::string(kTavixVersion));
  if (fonts.heading != nullptr) ImGui::PopFont();
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
  text("linux \u00B7 x86_64");
  ImGui::PopStyleColor();
  text(translate_ui_text("Documenti di testo e fogli di calcolo in un'unica app, collegati da formule."));
  if (!kMakerSite.empty()) link(app, kMakerSite, "https://" + std::string(kMakerSite));
  if (!kMakerName.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
    text("\u00A9 " + std::string(kMakerName));
    ImGui::PopStyleColor();
  }
}

// The maker's contact links in one row: mail, certified mail, web site;
// each shows its address while hovered and opens it on a click. A link
// whose address the product owner has not supplied yet stays out.
void draw_contact_links(Application& app) {
  struct Contact {
    std::string label, target;
  };
  std::vector<Contact> contacts;
  if (!kMakerMail.empty()) contacts.push_back({"\u2709 " + std::string(kMakerMail), "mailto:" + std::string(kMakerMail)});
  if (!kMakerPec.empty()) contacts.push_back({"PEC " + std::string(kMakerPec), "mailto:" + std::string(kMakerPec)});
  if (!kMakerSite.empty())
    contacts.push_back({"\U0001F310 " + std::string(kMakerSite), "https://" + std::string(kMakerSite)});
  // SameLine after each link keeps the next one in the row, 8 points further on. After the last
  // link the row is still open, and the NewLine below ends it.
  for (const Contact& c : contacts) {
    link(app, c.label, c.target);
    ImGui::SameLine(0, 8);
  }
  ImGui::NewLine();
}

// Decides whether the contacts row exists at all, so that the heading is not drawn beside an empty
// cell. It has to test the same strings as draw_contact_links.
bool has_contacts() { return !kMakerMail.empty() || !kMakerPec.empty() || !kMakerSite.empty(); }

// The information grid: the open-source line and the maker's contacts.
void draw_about_info_rows(Application& app, std::size_t component_count) {
  // EndTable may be called only when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("about_info", 2, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  bold("Open source");
  ImGui::TableNextColumn();
  // A wrap position of 0 means the right edge of the available space, here that of the stretched
  // second column.
  ImGui::PushTextWrapPos(0);
  text(open_source_line(component_count, app.english()));
  ImGui::PopTextWrapPos();
  if (has_contacts()) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    bold(translate_ui_text("Contatti"));
    ImGui::TableNextColumn();
    draw_contact_links(app);
  }
  ImGui::EndTable();
}

// A scroll area at most `max_height` high that fits shorter content: its
// height is the content's, measured in the last frame.
template <typename Content>
void fitted_scroll_area(const char* id, float max_height, Content&& content) {
  // Fetched before BeginChild on purpose: inside the child the current storage and the ID stack
  // are the child's own, and the height has to be found again before the child is begun.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id);
  const float last = storage->GetFloat(key, max_height);
  // The first frame has no measure yet and uses max_height. With max_height 300, content of 40
  // gives 64, content of 150 gives 150, and content of 500 gives 300 and scrolls. max_height must
  // not be below 64, or the clamp has no valid range; the callers pass at least 80.
  const float height = std::clamp(last, 64.0f, max_height);
  ImGui::BeginChild(id, ImVec2(0, height), false);
  content();
  // The cursor position counts from the top of the content whatever the scroll offset, so this is
  // the full content height even while the area is scrolled. The padding makes up for the bottom
  // margin.
  const float used = ImGui::GetCursorPosY() + ImGui::GetStyle().WindowPadding.y;
  ImGui::EndChild();
  storage->SetFloat(key, used);
}

void contract_tab(Application& app) {
  const bool english = app.english();
  // The shortfall is taken off the usual 300 points, but at least 80 remain: a shortfall of 100
  // gives 200, one of 250 gives 80.
  fitted_scroll_area("contract", std::max(80.0f, 300 - app.about.shortfall), [&] {
    ImGui::PushTextWrapPos(0);
    at_font_size(12.5f, [&] { text(contract_text(english)); });
    ImGui::PopTextWrapPos();
  });
  ImGui::Dummy(ImVec2(0, 4));
  if (ImGui::Button(translated("📄 Apri come file di testo")))
    app.open_in_viewer(contract_file_name(english), contract_text(english));
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", translated("Per leggerlo, stamparlo o salvarlo"));
}

void components_tab(Application& app) {
  const std::vector<licenze::Component>& list = licenze::components();
  ImGui::PushTextWrapPos(0);
  at_font_size(12.5f, [&] { text(components_intro(list.size(), app.english())); });
  ImGui::PopTextWrapPos();

  text("\U0001F50D");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(260);
  {
    // The search field edits the application's text directly.
    std::string& search = app.about.component_search;
    // ImGui edits a fixed buffer, so the stored search text is copied in for each frame, cut to
    // 255 bytes to leave room for the terminator. The string is replaced only when the field
    // reports an edit.
    char buffer[256];
    const std::size_t n = std::min(search.size(), sizeof buffer - 1);
    std::copy_n(search.data(), n, buffer);
    buffer[n] = '\0';
    if (ImGui::InputTextWithHint("##component_search", translated("Cerca un componente o una licenza"), buffer,
                                 sizeof buffer))
      search = buffer;
  }
  ImGui::SameLine();
  if (ImGui::Button(translated("📄 Apri il file completo")))
    app.open_in_viewer("THIRD-PARTY-NOTICES.txt", licenze::notices_text());

  // Lowered once per frame, after the field may have changed it, because component_listed expects
  // a search text already in lower case.
  const std::string lowered = licenze::lower_case(app.about.component_search);
  fitted_scroll_area("components", std::max(80.0f, 270 - app.about.shortfall), [&] {
    // i is the position in the full list and not among the rows shown, so the expanded component
    // and the row IDs stay with the same component while the search hides others.
    for (std::size_t i = 0; i < list.size(); ++i) {
      const licenze::Component& c = list[i];
      if (!component_listed(lowered, c)) continue;
      // Read before the row's click is handled, so the arrow and the notice below agree within the
      // frame; a click on this row shows its effect in the next one.
      const bool expanded = app.about.expanded_component == i;
      // The rows reuse the IDs "row" and "notice", which would collide without the index on the ID
      // stack.
      ImGui::PushID(static_cast<int>(i));
      const ImVec2 row_min = ImGui::GetCursorScreenPos();
      // Measured now because the button that follows needs the full width of the row; the max at
      // the call keeps it above zero, since ImGui does not accept an invisible button of zero
      // size.
      const float row_width = ImGui::GetContentRegionAvail().x;
      const float row_height = ImGui::GetTextLineHeightWithSpacing();
      // The whole row answers clicks; its labels are drawn over it.
      if (ImGui::InvisibleButton("row", ImVec2(std::max(1.0f, row_width), row_height))) toggle_component(app.about, i, list);
      if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      // Goes back to the row's start so that the labels land on top of the button. The button's
      // hover test has to come before this, as each label becomes the new last item.
      ImGui::SetCursorScreenPos(row_min);
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
      text(expanded ? "\u25BE" : "\u25B8");
      ImGui::PopStyleColor();
      ImGui::SameLine();
      bold(c.name);
      ImGui::SameLine();
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x666E7A));
      text(c.version);
      ImGui::PopStyleColor();
      // The licence at the right end of the row.
      const std::string_view licence = licenze::component_licence(c);
      at_font_size(11.5f, [&] {
        // Measured inside at_font_size so that the width belongs to the size in which the licence
        // is drawn. With the content's right edge at 580 and a width of 120, the text starts at x
        // = 460.
        const float w = ImGui::CalcTextSize(licence.data(), licence.data() + licence.size()).x;
        ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - w));
        ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x2B579A));
        text(licence);
        ImGui::PopStyleColor();
      });
      if (expanded) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ui_color(0xF7F8FA));
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6);
        // The colour, rounding and padding must be pushed before BeginChild, which reads them. A
        // child without a border ignores the window padding unless the AlwaysUseWindowPadding flag
        // is given.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
        ImGui::BeginChild("notice", ImVec2(0, 200), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        const UiFonts& fonts = ui_fonts();
        if (fonts.mono != nullptr) ImGui::PushFont(fonts.mono);
        // Draws the notice that toggle_component stored when the row was opened, so there is no
        // lookup per frame.
        at_font_size(11.0f, [&] { text(app.about.expanded_notice); });
        if (fonts.mono != nullptr) ImGui::PopFont();
        // EndChild is due whatever BeginChild returned, and it comes before the pops so that the
        // styles hold for the whole child.
        ImGui::EndChild();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
      }
      ImGui::PopID();
    }
  });
}

// Gets only the shortfall, since the notes are constant and the tab changes nothing in the
// application. The height follows the same rule as in contract_tab.
void legal_tab(float shortfall) {
  fitted_scroll_area("legal", std::max(80.0f, 300 - shortfall), [] {
    ImGui::PushTextWrapPos(0);
    for (const LegalNote& note : kLegalNotes) {
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x1F242B));
      bold(translate_ui_text(note.title));
      ImGui::PopStyleColor();
      at_font_size(12.5f, [&] { text(translate_ui_text(note.paragraph)); });
      ImGui::Dummy(ImVec2(0, 6));
    }
    ImGui::PopTextWrapPos();
  });
}

}  // namespace

std::string_view contract_text(bool english) { return english ? kContractEn : kContractIt; }
std::string_view contract_file_name(bool english) { return english ? "Tavix-EULA-en.txt" : "Tavix-EULA-it.txt"; }
std::span<const LegalNote> legal_notes() { return kLegalNotes; }

// The caller passes the size of the component list, so the number in the sentence follows the
// list. Both wordings are kept here in full because the count stands in the middle of the
// sentence.
std::string components_intro(std::size_t count, bool english) {
  if (english)
    return "Tavix uses " + ascii::decimal_text(count) +
           " open source components. Their licenses are permissive: they allow commercial use and selling the app, "
           "provided the copyright notices and license texts are kept, which you find here.";
  return "Tavix usa " + ascii::decimal_text(count) +
         " componenti open source. Le loro licenze sono permissive: consentono l'uso commerciale e la vendita "
         "dell'app, a condizione di riportare gli avvisi di copyright e i testi delle licenze, che trovi qui.";
}

// The sentence ends by quoting the label of the components tab, which has to stay the same as the
// one in draw_about_body.
std::string open_source_line(std::size_t count, bool english) {
  if (english)
    return ascii::decimal_text(count) +
           " third-party components under permissive licenses (MIT, Apache-2.0, BSD, Zlib\u2026), which allow "
           "commercial use: see \u201COpen source components\u201D.";
  return ascii::decimal_text(count) +
         " componenti di terze parti con licenze permissive (MIT, Apache-2.0, BSD, Zlib\u2026), che consentono l'uso "
         "commerciale: vedi \u00ABComponenti open source\u00BB.";
}

// lowered_search must already be in lower case, as only the component's side is lowered here:
// "mit" finds a licence "MIT", but "MIT" would find nothing. An empty search lists every
// component, and the version is not searched.
bool component_listed(std::string_view lowered_search, const licenze::Component& component) {
  if (lowered_search.empty()) return true;
  if (licenze::lower_case(component.name).find(lowered_search) != std::string::npos) return true;
  return licenze::lower_case(licenze::component_licence(component)).find(lowered_search) != std::string::npos;
}

// At most one component is open: a second click on it closes it, and a click on another moves the
// expansion there. The index and the notice are changed together, so the notice drawn belongs to
// the open row.
void toggle_component(AboutState& about, std::size_t index, const std::vector<licenze::Component>& list) {
  if (about.expanded_component == index) {
    about.expanded_component.reset();
    about.expanded_notice = {};
    return;
  }
  about.expanded_component = index;
  // An index past the end of the list gets an empty notice instead of reading outside it.
  about.expanded_notice = index < list.size() ? licenze::find_notice(list[index].name, list[index].version)
                                              : std::string_view();
}

// Whatever message the viewer helper returns becomes the status text and replaces the previous
// one.
void Application::open_in_viewer(std::string_view file_name, std::string_view text) {
  status_text = licenze::open_text_in_viewer(file_name, text, english(), services_.open_with_default_program);
}

void Application::open_address(const std::string& address) {
  // The service may be unset, and calling an empty function object would throw; the click then
  // does nothing. Unlike open_in_viewer, this leaves the status text as it was.
  if (services_.open_with_default_program) services_.open_with_default_program(address);
}

bool draw_about_body(Application& app) {
  about_header(app);
  draw_about_info_rows(app, licenze::components().size());
  ImGui::Dummy(ImVec2(0, 8));

  struct TabButton {
    AboutTab tab;
    std::string_view label;
  };
  // The order here is the order of the buttons. A new tab also needs a case in the switch below,
  // or its content area stays blank.
  constexpr TabButton kTabs[] = {
      {AboutTab::Contract, "Contratto d'uso (EULA)"},
      {AboutTab::Components, "Componenti open source"},
      {AboutTab::Legal, "Note legali"},
  };
  const UiFonts& fonts = ui_fonts();
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    if (i > 0) ImGui::SameLine();
    // Kept in a variable because the button may change the tab between the push and the pop;
    // testing app.about.tab again afterwards would unbalance the colour stack.
    const bool current = app.about.tab == kTabs[i].tab;
    if (current) ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0xE3ECF7));
    if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
    if (ImGui::Button(translated(kTabs[i].label), ImVec2(0, 26))) app.about.tab = kTabs[i].tab;
    if (fonts.bold != nullptr) ImGui::PopFont();
    if (current) ImGui::PopStyleColor();
  }
  ImGui::Separator();

  ImGui::BeginGroup();
  const float top = ImGui::GetCursorPosY();
  // Runs after the buttons, so a click on a tab already shows its content in the same frame.
  switch (app.about.tab) {
    case AboutTab::Contract: contract_tab(app); break;
    case AboutTab::Components: components_tab(app); break;
    case AboutTab::Legal: legal_tab(app.about.shortfall); break;
  }
  // The content area keeps at least 340 points, so switching tabs does not
  // make the window jump.
  const float used = ImGui::GetCursorPosY() - top;
  // The minimum gives way to the shortfall as the scroll areas do, down to 120: a shortfall of 100
  // keeps 240 points, one of 300 keeps 120. If the tab used 180 of 240, the dummy below adds 60,
  // and its width holds the area at 600 less the padding on both sides.
  const float keep = std::max(120.0f, 340 - app.about.shortfall);
  if (used < keep) ImGui::Dummy(ImVec2(600 - 2 * ImGui::GetStyle().WindowPadding.x, keep - used));
  ImGui::EndGroup();

  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_Button, ui_color(0x2B579A));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ui_color(0x3A68AD));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ui_color(0x1F4580));
  ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xFFFFFF));
  if (fonts.bold != nullptr) ImGui::PushFont(fonts.bold);
  const bool close = ImGui::Button(translated("Chiudi"), ImVec2(90, 28));
  if (fonts.bold != nullptr) ImGui::PopFont();
  // The count must match the four colours pushed for this button. The press is kept in close until
  // then, so that the style stack is restored before returning.
  ImGui::PopStyleColor(4);
  return close;
}

}  // namespace tavix
