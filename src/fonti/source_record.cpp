// The data-source record's checks, key-store account and description.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "sheet/core/text.h"
#include "common/json/enum_names.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

std::string_view pick(bool english, std::string_view italian, std::string_view english_text) {
  return english ? english_text : italian;
}

bool is_file_kind(SourceKind kind) { return kind == SourceKind::Access || kind == SourceKind::Sqlite; }

// A regular file that can be opened for reading: a folder, a missing path
// and one without read permission all fail.
bool readable_regular_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), R_OK) == 0;
}

// The last component of a path, or "" when it ends in a separator.
std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string source_kind_display_name(SourceKind kind, bool english) {
  switch (kind) {
    case SourceKind::SqlServer: return "SQL Server";
    case SourceKind::MySql: return "MySQL / MariaDB";
    case SourceKind::Oracle: return "Oracle";
    case SourceKind::Access: return "Microsoft Access";
    case SourceKind::Sqlite: return "SQLite";
    case SourceKind::Odbc: return std::string(pick(english, "Altra fonte ODBC", "Other ODBC source"));
  }
  return {};
}

std::optional<std::string> validate_source(const Source& source, bool english) {
  const SourceKind kind = source.kind;
  if (!is_file_kind(kind) && trim_unicode(source.server).empty()) {
    if (kind == SourceKind::Odbc)
      return std::string(pick(english, "Scrivi il nome DSN o la stringa di connessione.",
                              "Enter the DSN name or the connection string."));
    return std::string(pick(english, "Scrivi il nome o l'indirizzo del server.", "Enter the server's name or address."));
  }
  if (is_file_kind(kind)) {
    const std::string path(trim_unicode(source.file));
    if (path.empty()) return std::string(pick(english, "Scegli il file del database.", "Choose the database file."));
    if (!readable_regular_file(path))
      return english ? "The file " + path + " does not exist." : "Il file " + path + " non esiste.";
  }
  const bool user_optional = is_file_kind(kind) || kind == SourceKind::Odbc ||
                             ((kind == SourceKind::SqlServer || kind == SourceKind::Oracle) && source.windows_auth);
  if (!user_optional && trim_unicode(source.user).empty())
    return std::string(pick(english, "Scrivi il nome utente.", "Enter the user name."));
  return std::nullopt;
}

bool source_needs_password(const Source& source) {
  switch (source.kind) {
    case SourceKind::MySql: return true;
    case SourceKind::SqlServer:
    case SourceKind::Oracle: return !source.windows_auth;
    case SourceKind::Access:
    case SourceKind::Sqlite:
    case SourceKind::Odbc: return false;
  }
  return false;
}

std::string source_key_store_account(const Source& source) {
  std::string out(enum_name(source.kind));
  out += '|';
  if (is_file_kind(source.kind)) {
    out += source.file;
  } else {
    out += trim_unicode(source.server);
    out += ':';
    char digits[8];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, unsigned(source.port));
    out.append(digits, end);
  }
  out += '|';
  out += trim_unicode(source.database);
  out += '|';
  out += trim_unicode(source.user);
  return out;
}

std::string source_summary(const Source& source, bool english) {
  std::string parts[3];
  parts[0] = source_kind_display_name(source.kind, english);
  if (is_file_kind(source.kind)) {
    parts[1] = utf8_lossy(file_name_of(source.file));
  } else {
    parts[1] = source.database.empty() ? source.server : source.server + "/" + source.database;
  }
  parts[2] = trim_unicode(source.query).empty() ? source.table : std::string("query");
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += " \u00b7 ";
    out += part;
  }
  return out;
}

}  // namespace tavix::fonti
