/*
 * Draws the connection form straight from the window's state and writes edits back into it, so a
 * value changed by one widget is already seen by the rows drawn after it in the same frame.
 * draw_source_form picks the rows with a switch on the source kind, then returns early where no
 * password is needed. Another kind goes through change_source_kind, which drops the results read
 * from the earlier source. The key store lookup and the file dialog are reached through
 * FormServices, where an empty function is tolerated. The form's rows need a grid that is already
 * open, while draw_source_preview_grid opens its own.
 */
#include "src/fonti_ui/source_form.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "src/app/translate.h"
#include "src/filedialog/file_dialog.h"
#include "src/fonti_ui/preview.h"
#include "src/shell/look.h"
#include "src/shell/password_field.h"

namespace tavix::fonti_ui {

namespace {

// The hover text of the last item.
void item_tooltip(const char* fmt, const char* text) {
  // Tests the item drawn just before, so the call must directly follow it; a disabled item still
  // shows its text.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip(fmt, text);
}

using fonti::SourceKind;

constexpr float kFieldWidth = 260;

// The example server of the hints: a company's own database host.
constexpr const char* kExampleHost = "db.azienda.local";

// Starts a row, writes the translated label and leaves the cursor in the second column, where the
// caller's next widget lands. The frame padding lowers the text to the baseline of the framed
// field beside it.
void label_cell(std::string_view italian) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  const std::string t(translate_ui_text(italian));
  ImGui::TextUnformatted(t.c_str());
  ImGui::TableNextColumn();
}

// The ids start with "##", so ImGui shows no label of its own. The edit goes directly into `text`,
// which is why the callers here can ignore the result.
bool text_field(const char* id, std::string& text, float width, const char* hint, ImGuiInputTextFlags flags = 0) {
  ImGui::SetNextItemWidth(width);
  return ImGui::InputTextWithHint(id, hint, &text, flags);
}

void draw_server_port_row(fonti::Source& source) {
  // Oracle extends the example host, giving "db.azienda.local  ·  alias TNS", since its server
  // field also takes an alias.
  std::string hint = source.kind == SourceKind::SqlServer ? "localhost\\SQLEXPRESS" : kExampleHost;
  if (source.kind == SourceKind::Oracle) hint += "  ·  alias TNS";
  text_field("##ext_server", source.server, kFieldWidth, hint.c_str());
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  const std::string porta(translate_ui_text("porta"));
  ImGui::TextUnformatted(porta.c_str());
  ImGui::SameLine();
  // DragInt needs an int while the source holds 16 bits, so a copy is edited and written back on a
  // change. AlwaysClamp also limits typed numbers, and the clamp to 0..65535 keeps the cast from
  // wrapping.
  int port = source.port;
  ImGui::SetNextItemWidth(90);
  if (ImGui::DragInt("##ext_port", &port, 1.0f, 0, 65535, "%d", ImGuiSliderFlags_AlwaysClamp))
    source.port = static_cast<uint16_t>(std::clamp(port, 0, 65535));
}

void draw_oracle_login_choice(fonti::Source& source) {
  const std::string own(translate_ui_text("Utente e password di Oracle"));
  const std::string os(translate_ui_text("Utente del sistema operativo"));
  // Both buttons show the same flag, one of them negated, so exactly one is lit and no separate
  // selection has to be kept in step.
  if (ImGui::RadioButton(own.c_str(), !source.windows_auth)) source.windows_auth = false;
  ImGui::SameLine();
  if (ImGui::RadioButton(os.c_str(), source.windows_auth)) source.windows_auth = true;
}

void draw_source_password_row(bool stored, SourceWindowState& state, const FormServices& services) {
  const char* hint = "";
  std::string hint_text;
  if (stored) {
    hint_text = translate_ui_text("salvata nel portachiavi");
  } else if (state.source.kind == SourceKind::Access) {
    hint_text = translate_ui_text("solo se il database è protetto");
  }
  // Taken after the last assignment to hint_text, which could move its characters; the string must
  // outlive the password field. With neither case above it is an empty hint.
  hint = hint_text.c_str();
  ImGui::SetNextItemWidth(kFieldWidth);
  password_field("##ext_password", hint, state.password);
  if (stored) {
    ImGui::SameLine();
    const std::string forget(translate_ui_text("Dimentica"));
    // The button comes first in the condition, so it is drawn even when the service is empty; a
    // click then does nothing.
    if (ImGui::Button(forget.c_str()) && services.forget_password) services.forget_password(state.source);
    item_tooltip("%s", translate_ui_text("Toglie la password dal portachiavi del sistema"));
  }
}

void draw_source_file_row(fonti::Source& source, const FormServices& services) {
  const bool access = source.kind == SourceKind::Access;
  text_field("##ext_file", source.file, 400, access ? "/home/utente/Documenti/Vendite.accdb" : "/home/utente/Documenti/archivio.sqlite");
  ImGui::SameLine();
  const std::string browse(translate_ui_text("Sfoglia…"));
  // As with the forget button, drawing does not depend on the service. A dialog that returns no
  // path leaves the typed file name as it was.
  if (ImGui::Button(browse.c_str()) && services.choose_file)
    if (std::optional<std::string> path = services.choose_file(access)) source.file = std::move(*path);
}

}  // namespace

FormServices FormServices::standard() {
  FormServices s;
  // Asked at every frame the window is drawn: the entry is looked up, the
  // password never read.
  s.has_stored_password = [](const fonti::Source& source) { return fonti::has_source_password(source); };
  s.forget_password = [](const fonti::Source& source) { fonti::forget_source_password(source); };
  // The specific filter is added before the one for all files, so it comes first in the list;
  // `access` chooses between accdb/mdb and the SQLite endings.
  s.choose_file = [](bool access) {
    std::vector<filedialog::FileFilter> filters;
    if (access) {
      filters.push_back({std::string(translate_ui_text("Database di Access")), {"accdb", "mdb"}});
    } else {
      filters.push_back({std::string(translate_ui_text("Database SQLite")), {"sqlite", "sqlite3", "db", "db3"}});
    }
    filters.push_back({std::string(translate_ui_text("Tutti i file")), {"*"}});
    return filedialog::open_file(translate_ui_text("Sfoglia…"), std::move(filters));
  };
  return s;
}

void change_source_kind(SourceWindowState& state, SourceKind kind) {
  // Choosing the current kind again must not discard a port typed by hand or the tables already
  // read.
  if (state.source.kind == kind) return;
  state.source.kind = kind;
  // Server, user, database and file texts are left alone. From MySQL on port 3307 to Oracle, the
  // port becomes 1521 and 3307 is lost.
  state.source.port = default_source_port(kind);
  // Other kinds keep the flag: SQL Server can use it, and the login test in draw_source_form
  // ignores it for the rest.
  if (kind == SourceKind::Oracle) state.source.windows_auth = false;
  state.tables.clear();
  state.preview.reset();
  state.message.reset();
}

void draw_source_form(SourceWindowState& state, bool english, const FormServices& services) {
  fonti::Source& source = state.source;
  // 1. The kind.
  label_cell("Tipo di fonte");
  ImGui::SetNextItemWidth(kFieldWidth);
  const std::string current = fonti::source_kind_display_name(source.kind, english);
  if (ImGui::BeginCombo("##ext_kind", current.c_str())) {
    // Access and Odbc are not in the list, yet a source of either kind still shows its name in the
    // closed box and gets its rows below.
    for (SourceKind k : kOfferedKinds) {
      const std::string name = fonti::source_kind_display_name(k, english);
      // `source` refers to state.source, so the switch below already draws the fields of the kind
      // just picked.
      if (ImGui::Selectable(name.c_str(), k == source.kind)) change_source_kind(state, k);
    }
    ImGui::EndCombo();
  }
  // 2. The connection fields of the kind.
  switch (source.kind) {
    case SourceKind::Odbc:
      label_cell("DSN o connessione");
      ImGui::SetNextItemWidth(480);
      // The connection string can carry a password, hence the secret field instead of text_field.
      // IsItemActive below asks about the last item, so nothing may be drawn between the two.
      secret_text_field("##ext_dsn", "Magazzino  ·  Driver={…};Server=…;Database=…", source.server);
      // Once the string is left, a password in it moves to the masked
      // field below.
      if (!ImGui::IsItemActive()) take_form_connection_password(state);
      break;
    case SourceKind::SqlServer:
    case SourceKind::MySql:
    case SourceKind::Oracle:
      label_cell("Server");
      draw_server_port_row(source);
      if (source.kind == SourceKind::Oracle) {
        label_cell("Servizio");
        text_field("##ext_database", source.database, kFieldWidth,
                   translate_ui_text("ORCLPDB1, XEPDB1…  (vuoto con un alias TNS)"));
        label_cell("Accesso");
        draw_oracle_login_choice(source);
      } else {
        label_cell("Database");
        text_field("##ext_database", source.database, kFieldWidth, "");
      }
      break;
    case SourceKind::Access:
    case SourceKind::Sqlite:
      label_cell("File");
      draw_source_file_row(source, services);
      if (source.kind == SourceKind::Access) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("");
        ImGui::TableNextColumn();
        ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0xC0392B));
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(translate_ui_text(
            "Su questo PC manca il driver ODBC di Access a 64 bit: installa «Microsoft Access Database Engine 2016 "
            "Redistributable» (versione a 64 bit) dal sito Microsoft, oppure Office a 64 bit."));
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
      }
      break;
  }
  // 3. User and password.
  if (source.kind == SourceKind::Sqlite) return;
  // The operating system signs the user on, so neither user nor password is shown. The kind is
  // tested too because the flag may still be set from an earlier kind, for example after SQL
  // Server was changed to MySQL.
  if ((source.kind == SourceKind::SqlServer || source.kind == SourceKind::Oracle) && source.windows_auth) return;
  // An Access file can have a password but gets no user row.
  if (source.kind != SourceKind::Access) {
    label_cell("Utente");
    text_field("##ext_user", source.user, kFieldWidth, "");
  }
  label_cell("Password");
  // Asked after the early returns, so kinds and sign-ons without a password row never cause a key
  // store lookup. An empty service counts as nothing stored.
  const bool stored = services.has_stored_password && services.has_stored_password(source);
  draw_source_password_row(stored, state, services);
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted("");
  ImGui::TableNextColumn();
  const std::string remember(translate_ui_text("Ricorda la password nel portachiavi del sistema"));
  // The box just sets the flag; nothing is stored here.
  ImGui::Checkbox(remember.c_str(), &state.remember_password);
}

void draw_source_preview_grid(const fonti::ExtTable& preview, bool english) {
  ext_preview_grid(static_cast<int>(preview.columns.size()), [&] {
    // The first TableNextColumn of a new table opens its first row, so the header needs no
    // TableNextRow.
    for (const std::string& name : preview.columns) {
      ImGui::TableNextColumn();
      ImGui::PushStyleColor(ImGuiCol_Text, ui_color(0x3B4A6B));
      ImGui::TextUnformatted(name.c_str());
      ImGui::PopStyleColor();
    }
    for (const auto& row : preview.rows) {
      ImGui::TableNextRow();
      // Stops at the shorter of the row and the header, and at the 64 columns ext_preview_grid
      // allows, because a cell beyond the last column would wrap onto a new row. A short row
      // leaves its remaining cells blank.
      for (std::size_t c = 0; c < row.size() && c < preview.columns.size() && c < 64; ++c) {
        ImGui::TableNextColumn();
        const std::string text = fonti::preview_cell_text(fonti::ext_value_display(row[c], english));
        // Decided by the stored type, not by the text: a string "12" stays on the left.
        const bool number = std::holds_alternative<int64_t>(row[c]) || std::holds_alternative<double>(row[c]);
        if (number) {
          const float w = ImGui::CalcTextSize(text.c_str()).x;
          const float avail = ImGui::GetContentRegionAvail().x;
          // Pushes the number to the right edge: with 80 points available and a text 30 wide, the
          // cursor moves 50. A text that fills the cell or is wider starts at the left.
          if (avail > w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + avail - w);
        }
        ImGui::TextUnformatted(text.c_str());
      }
    }
  });
}

}  // namespace tavix::fonti_ui
