// External data sources: the checks made before a connection, the
// passwords in the system key store, the one-line description of a source,
// the values read from a database, and the background job that lists the
// tables of a source or reads a table or query from it.
//
// Order of one job: validate_source -> (table read: the table-or-query
// check and the kind's quoted SELECT with limit + 1 rows) -> the kind's
// connector -> (read: no columns is a failure; rows past the limit are cut
// and `truncated` set; list: sorted and without duplicates) -> exactly one
// SourceJobResult sent -> a redraw asked for.
//
// Texts for the user come in the interface language chosen by `english`
// (the flag the application passes down; a job takes a copy when it
// starts). The database clients' own error texts are passed on as they
// come. A password never appears in a message, a log or the record.
//
// Every connector opens its own connection or file for one operation and
// closes it when the operation ends; a read never keeps more than limit + 1
// rows. Everything here but the key store may run on a job's thread; the
// key-store operations are for the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/doc/source.h"

namespace tavix::fonti {

using doc::Source;
using doc::SourceKind;

// --- the record (source_record.cpp)

// The kind's name as the interface shows it ("SQL Server", "MySQL / MariaDB",
// ..., "Altra fonte ODBC" translated).
std::string source_kind_display_name(SourceKind kind, bool english);

// The first failed check before a connection (server, file, user), or
// nothing when the source may be used. Never connects, never touches the
// key store; the port is not checked here (it is a number already).
std::optional<std::string> validate_source(const Source& source, bool english);

// Whether the kind asks for a password before a job starts: every kind but
// Access, SQLite and ODBC, and SQL Server or Oracle only without
// Windows authentication.
bool source_needs_password(const Source& source);

// The key-store account: kind|endpoint|database|user.
std::string source_key_store_account(const Source& source);

// "kind · endpoint · table-or-query", the empty parts left out; an ODBC
// connection string is shown without its password.
std::string source_summary(const Source& source, bool english);

// --- the password an ODBC connection string may carry ("PWD=…" or
// "Password=…", the key in any letter case, the value plain up to the next
// ";" or in braces with "}}" for a "}"). A string typed or read with one
// keeps it apart: the password goes to the password field or the key
// store, and every copy that is stored, shown or logged, and the key-store
// account, hold the string without it.

// Removes every password attribute (with the ";" that ends it) from
// `connection`, the bytes it leaves behind wiped; the value of the last
// one, its braces taken off, or none when there was none.
std::optional<std::string> take_connection_password(std::string& connection);
// `connection` without its password attributes.
std::string without_connection_password(std::string_view connection);

// --- the system key store (key_store.cpp): the kernel's key rings, under
// the service name "Tavix - fonti di dati" and the account above. The
// secret goes to the user's persistent key ring when the kernel offers one,
// else to the user key ring.

inline constexpr std::string_view kSourceKeyService = "Tavix - fonti di dati";

// Creates or replaces the stored password; the key store's error text on
// failure (never holding the password).
std::expected<void, std::string> store_source_password(const Source& source, std::string_view password);
// The stored password; none when there is none or the key store fails.
std::optional<std::string> load_source_password(const Source& source);
// Whether a password is stored, found without reading it (the window asks
// at every frame).
bool has_source_password(const Source& source);
// Deletes the stored password; a missing entry and failures are ignored.
void forget_source_password(const Source& source);

// --- values and tables (ext_values.cpp)

inline constexpr std::size_t kPreviewRowLimit = 20;
inline constexpr std::size_t kImportRowLimit = 20000;

struct ExtDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  bool operator==(const ExtDate&) const = default;
};
struct ExtDateTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  bool operator==(const ExtDateTime&) const = default;
};
// A binary value: only its length is kept.
struct ExtBytes {
  uint64_t length = 0;
  bool operator==(const ExtBytes&) const = default;
};

// One value read from a database; the alternatives in tag order: Empty
// (SQL NULL or unreadable), Int, Float, Text, Date, DateTime, Bool, Bytes.
// Producers give Date for a date-time at midnight.
using ExtValue = std::variant<std::monostate, int64_t, double, std::string, ExtDate, ExtDateTime, bool, ExtBytes>;

struct ExtTable {
  std::vector<std::string> columns;         // unique; never empty in a delivered table
  std::vector<std::vector<ExtValue>> rows;  // at most the row limit
  bool truncated = false;                   // the source had more rows than the limit
  bool operator==(const ExtTable&) const = default;
};

// The names to use for raw column names: trimmed; an empty one becomes
// "Colonna{i}"; one equal to an earlier output (ASCII case ignored) becomes
// "{name}_{i}" (i counted from 1).
std::vector<std::string> unique_column_names(const std::vector<std::string>& raw);

// An ISO date ("yyyy-mm-dd") or date-time ("yyyy-mm-dd hh:mm[:ss]" or with
// "T", then nothing or "+", "." or "Z"...) as Date or DateTime (Date at
// midnight); any other text as Text, unchanged.
ExtValue ext_value_from_text(std::string_view text);

// The preview's text of a value ("05/03/2024", "[1024 byte]", "VERO", ...).
// Numbers with the decimal comma unless `english`.
std::string ext_value_display(const ExtValue& value, bool english);
// The cut of a display text the preview grid shows: at most 40 characters,
// then "…".
std::string preview_cell_text(std::string_view display);
// The spreadsheet day serial of a Date or DateTime (1899-12-30 is 0); none
// for an invalid calendar date or another kind of value.
std::optional<double> ext_value_serial(const ExtValue& value);

// --- the job and the dispatch (dispatch.cpp)

struct ListTablesJob {
  bool operator==(const ListTablesJob&) const = default;
};
struct PreviewJob {
  bool operator==(const PreviewJob&) const = default;
};
struct ImportJob {
  std::optional<std::string> sheet;  // the sheet to replace, else a new one
  bool operator==(const ImportJob&) const = default;
};
struct RefreshJob {
  std::string sheet;
  bool operator==(const RefreshJob&) const = default;
};
using SourceJob = std::variant<ListTablesJob, PreviewJob, ImportJob, RefreshJob>;

// The row limit of a job: none for a table list, 20 for a preview, 20,000
// for an import or a refresh.
std::size_t source_job_row_limit(const SourceJob& job);

struct SourceTables {
  std::vector<std::string> names;  // sorted, without duplicates
  bool operator==(const SourceTables&) const = default;
};
struct SourceFailed {
  std::string message;
  bool operator==(const SourceFailed&) const = default;
};
using SourceJobResult = std::variant<SourceTables, ExtTable, SourceFailed>;

// The SQL that reads the source: the trimmed query less its trailing
// semicolons, used as written; else the kind's SELECT of the quoted table
// with limit + 1 rows; else the table-or-query message. Access and ODBC
// sources get an empty text (the dispatch refuses them).
std::expected<std::string, std::string> source_read_sql(const Source& source, std::size_t limit, bool english);

// Lists the tables and views: validated, dispatched, sorted by the Unicode
// lower-case form (stable), exact duplicates removed.
std::expected<std::vector<std::string>, std::string> list_source_tables(const Source& source,
                                                                        const std::string& password, bool english);
// Reads the table or query with at most `limit` rows.
std::expected<ExtTable, std::string> fetch_source_table(const Source& source, const std::string& password,
                                                        std::size_t limit, bool english);

// The work of one job, without the channel.
SourceJobResult run_source_job(const SourceJob& job, const Source& source, const std::string& password, bool english);

// What a job's thread owns: its request, copies of the source and the
// password, the interface language, the sending end of its channel and the
// window's redraw request (both safe to call from the job's thread).
struct SourceJobRecord {
  SourceJob job;
  Source source;
  std::string password;
  bool english = false;
  std::function<void(SourceJobResult)> send;
  std::function<void()> request_redraw;
};

// The thread's whole work: runs the job, wipes the password copy, sends its
// one result, asks for a redraw and releases the record.
void source_job_body(SourceJobRecord record);

}  // namespace tavix::fonti
