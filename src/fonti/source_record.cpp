// The data-source record's checks, key-store account and description.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "sheet/core/text.h"
#include "common/crypto/crypto.h"
#include "common/json/enum_names.h"
#include "common/text/ascii.h"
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

// One "key=value" attribute of a connection string: where it starts, where
// its key ends, where its value starts and ends, and where the attribute
// ends (past its ";").
struct Attribute {
  std::size_t start = 0, key_end = 0, value_start = 0, value_end = 0, end = 0;
};

// The attribute that starts at `at`.
Attribute attribute_at(std::string_view text, std::size_t at) {
  Attribute a;
  a.start = at;
  const std::size_t eq = text.find('=', at);
  const std::size_t semi = text.find(';', at);
  if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
    a.key_end = a.value_start = a.value_end = semi == std::string_view::npos ? text.size() : semi;
    a.end = semi == std::string_view::npos ? text.size() : semi + 1;
    return a;
  }
  a.key_end = eq;
  std::size_t v = eq + 1;
  while (v < text.size() && text[v] == ' ') ++v;
  a.value_start = v;
  std::size_t after = v;
  if (v < text.size() && text[v] == '{') {
    // A braced value may hold ";" and "=": it ends at a "}" that is not
    // the first of "}}".
    std::size_t i = v + 1;
    while (i < text.size() && !(text[i] == '}' && (i + 1 >= text.size() || text[i + 1] != '}'))) i += text[i] == '}' ? 2 : 1;
    after = std::min(i + 1, text.size());
  }
  const std::size_t end_semi = text.find(';', after);
  a.value_end = end_semi == std::string_view::npos ? text.size() : end_semi;
  a.end = end_semi == std::string_view::npos ? text.size() : end_semi + 1;
  return a;
}

bool is_password_key(std::string_view key) {
  key = ascii::trim(key);
  return ascii::iequal(key, "PWD") || ascii::iequal(key, "Password");
}

// A value as the driver reads it: braces taken off, "}}" read as "}".
std::string unbraced(std::string_view value) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::string(value);
  value = value.substr(1, value.size() - 2);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == '}' && i + 1 < value.size() && value[i + 1] == '}') ++i;
  }
  return out;
}

}  // namespace

std::optional<std::string> take_connection_password(std::string& connection) {
  std::optional<std::string> password;
  const std::size_t before = connection.size();
  std::size_t at = 0;
  while (at < connection.size()) {
    const Attribute a = attribute_at(connection, at);
    if (!is_password_key(std::string_view(connection).substr(a.start, a.key_end - a.start))) {
      at = std::max(a.end, at + 1);
      continue;
    }
    if (password) wipe_text(*password);
    password = unbraced(std::string_view(connection).substr(a.value_start, a.value_end - a.value_start));
    connection.erase(a.start, a.end - a.start);
  }
  // The erase moved the tail forward: what stood past the new end still
  // holds the end of the old string.
  if (connection.size() < before) wipe_bytes(connection.data() + connection.size(), before - connection.size());
  return password;
}

std::string without_connection_password(std::string_view connection) {
  std::string out(connection);
  if (std::optional<std::string> password = take_connection_password(out)) wipe_text(*password);
  return out;
}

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
    // An ODBC source has the same entry whether or not its string still
    // carries the password.
    out += trim_unicode(source.kind == SourceKind::Odbc ? without_connection_password(source.server) : source.server);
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
    const std::string server =
        source.kind == SourceKind::Odbc ? without_connection_password(source.server) : source.server;
    parts[1] = source.database.empty() ? server : server + "/" + source.database;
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
