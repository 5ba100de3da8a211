// The value of one OpenDocument spreadsheet cell. A cell keeps its value in
// attributes (a value type and a typed value) and its displayed text in
// paragraphs; the import keeps saved values only, so a formula's cached
// result becomes the cell's value and the formula itself is never read.
// Percentages, dates and durations get a number format through a style;
// what cannot be converted keeps its displayed text (or raw value) as text,
// and the import says so once.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/model/style.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"

namespace tavix {

class OdsXmlReader;

inline constexpr std::string_view kOdsOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kOdsTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kOdsTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kOdsCalcextNs = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

inline constexpr std::string_view kOdsUnavailableFormula = "[Unavailable ODS formula result]";
inline constexpr std::string_view kOdsUnsupportedValue = "[Unsupported ODS value]";
inline constexpr std::string_view kOdsValueWarning =
    "Some ODS values or formula caches were unsupported or missing; their displayed text (or raw value) was kept "
    "as text. A formula without either is marked [Unavailable ODS formula result].";

// The value type a cell declares and the office attribute holding its raw
// value ("value", "date-value", ...).
struct OdsCellStart {
  std::optional<std::string> value_type;
  std::string_view value_attribute;
};

// What the content reader gathered of one finished cell.
struct OdsCellInput {
  const std::optional<std::string>& value_type;
  const std::optional<std::string>& raw_value;
  std::string_view text;
  uint32_t paragraph_count = 0;
  bool has_formula = false;
  // The format of the date style the cell's style leads to (ods_styles.h);
  // empty for none, when a date takes the format of its value's form.
  std::string_view date_format;
};

// Format codes already turned into styles during one import, searched by
// exact text.
using OdsFormatCache = std::vector<std::pair<std::string, StyleId>>;

struct OdsCellValue {
  Value value;
  StyleId style = 0;
};

// Reads the value-type attributes of the cell the reader stands on (a
// calcext "error" type first, else the office one); attribute errors are
// those of `ods_attribute`.
std::expected<OdsCellStart, SpreadsheetFileError> read_ods_cell_start(const OdsXmlReader& reader);

OdsCellValue finish_ods_cell(const OdsCellInput& cell, StyleTable& styles, OdsFormatCache& cache,
                             Notices& warnings);

struct OdsDate {
  double serial = 0;
  std::string_view format;  // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss.000"
};
// "2024-02-29" or "2024-01-01T12:30:15.5" in the 1900 date system; none for
// anything else (a time zone, a missing seconds field, a year before 1900).
std::optional<OdsDate> parse_ods_date(std::string_view text);

// An ISO 8601 duration as OpenDocument writes it ("PT36H", "-PT1H30M",
// "P2DT3H") in days; none for anything else or beyond 2,958,465 days.
std::optional<double> parse_ods_duration(std::string_view text);

// One or more ASCII digits, optionally followed by "." and one or more
// digits, as a finite number.
std::optional<double> is_plain_decimal(std::string_view text);

}  // namespace tavix
