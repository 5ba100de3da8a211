#include "sheet/xlsx/csv_import.h"

#include "sheet/core/input.h"
#include "common/text/utf8.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <span>

namespace tavix {
namespace {

// Windows-1252 for 0x80..0x9F; the five unassigned bytes stand for the
// control characters of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string utf8_replacing(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    if (d.valid) out.append(s.substr(i, d.length));
    else utf8::append(out, utf8::kReplacement);
    i += d.length;
  }
  return out;
}

std::string utf16_text(std::string_view s, bool little) {
  std::string out;
  out.reserve(s.size());
  const std::size_t units = s.size() / 2;
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(s[2 * k]), b = static_cast<unsigned char>(s[2 * k + 1]);
    return little ? (char32_t(b) << 8 | a) : (char32_t(a) << 8 | b);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else {
      utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? utf8::kReplacement : u);
    }
  }
  return out;
}

void append_cp1252(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) utf8::append(out, (c >= 0x80 && c < 0xA0) ? char32_t(kCp1252High[c - 0x80]) : char32_t(c));
}

// At most this many line numbers are named in the warning.
constexpr std::size_t kNamedLines = 10;

// A file that is UTF-8 but for some lines (one pasted from a Latin-1
// program): the UTF-8 lines keep their text, only the others are read as
// Windows-1252, and a warning names them. None when no line holds a UTF-8
// sequence of several bytes: the file is Windows-1252 throughout.
std::optional<std::string> decode_mixed_lines(std::string_view b, std::string& owned) {
  std::vector<std::size_t> bad;
  bool any_utf8 = false;
  std::size_t count = 0;
  for (std::size_t start = 0; start < b.size();) {
    const std::size_t nl = b.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? b.size() : nl + 1;
    const std::string_view line = b.substr(start, end - start);
    ++count;
    if (utf8::is_well_formed(line)) {
      any_utf8 = any_utf8 || std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    } else {
      bad.push_back(count);
    }
    start = end;
  }
  if (!any_utf8) return std::nullopt;
  owned.reserve(b.size() + b.size() / 8);
  std::size_t line_no = 0, next_bad = 0;
  for (std::size_t start = 0; start < b.size();) {
    const std::size_t nl = b.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? b.size() : nl + 1;
    ++line_no;
    if (next_bad < bad.size() && bad[next_bad] == line_no) {
      append_cp1252(owned, b.substr(start, end - start));
      ++next_bad;
    } else {
      owned.append(b.substr(start, end - start));
    }
    start = end;
  }
  std::string lines;
  for (std::size_t k = 0; k < bad.size() && k < kNamedLines; ++k) {
    if (k > 0) lines += ", ";
    lines += std::to_string(bad[k]);
  }
  if (bad.size() > kNamedLines) lines += ", ...";
  const bool one = bad.size() == 1;
  return std::string(one ? "line " : "lines ") + lines + (one ? " is" : " are") +
         " not UTF-8 like the rest of the file and " + (one ? "was" : "were") + " read as Windows-1252 (Latin-1)";
}

// The text of the data as UTF-8: `owned` holds it when it had to be decoded;
// valid UTF-8 without a byte-order mark is used where it lies. A warning
// goes to `warning` when only some lines were decoded otherwise.
std::string_view decode_text(std::string_view b, std::string& owned, std::optional<std::string>& warning) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(b[k]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    const std::string_view rest = b.substr(3);
    if (utf8::is_well_formed(rest)) return rest;
    return owned = utf8_replacing(rest);
  }
  if (b.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return owned = utf16_text(b.substr(2), true);
  if (b.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return owned = utf16_text(b.substr(2), false);
  if (utf8::is_well_formed(b)) return b;
  if ((warning = decode_mixed_lines(b, owned))) return owned;
  owned.clear();
  owned.reserve(b.size() + b.size() / 2);
  append_cp1252(owned, b);
  return owned;
}

std::string encoded(uint8_t code) {
  std::string s;
  utf8::append(s, code);
  return s;
}

// The delimiter and quote are one byte, or two for codes from U+0080 up.
inline bool at(std::string_view text, std::size_t i, std::string_view what) {
  if (what.size() == 1) return i < text.size() && text[i] == what[0];
  return i + 1 < text.size() && text[i] == what[0] && text[i + 1] == what[1];
}

uint8_t detect_delimiter(std::string_view text, std::string_view quote) {
  uint8_t choice = ',';
  uint64_t best_min = 0, best_total = 0;
  for (const uint8_t candidate : {uint8_t(','), uint8_t(';'), uint8_t('\t')}) {
    const std::string cand = encoded(candidate);
    std::vector<uint64_t> lines;
    bool inside = false, blank = true;
    uint64_t count = 0;
    std::size_t chars = 0, i = 0;
    while (i < text.size() && chars < 65536 && lines.size() < 20) {
      if (at(text, i, quote)) {
        inside = !inside;
        blank = false;
        i += quote.size();
      } else if (text[i] == '\n' && !inside) {
        if (!blank) lines.push_back(count);
        count = 0;
        blank = true;
        ++i;
      } else {
        if (!inside && at(text, i, cand)) ++count;
        if (text[i] != '\r') blank = false;
        i += utf8::decode(text, i).length;
      }
      ++chars;
    }
    if (lines.size() < 20 && !blank) lines.push_back(count);
    if (lines.empty()) continue;
    uint64_t lo = lines[0], total = 0;
    for (uint64_t n : lines) lo = std::min(lo, n), total += n;
    if (lo == 0) continue;
    if (lo > best_min || (lo == best_min && total > best_total)) {
      choice = candidate;
      best_min = lo;
      best_total = total;
    }
  }
  return choice;
}

}  // namespace

std::string windows_1252_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  append_cp1252(out, bytes);
  return out;
}

std::optional<double> csv_plain_number(std::string_view f) noexcept {
  // An optional minus, 1 to 15 digits without a leading zero (or a single
  // zero), then optionally a point and 1 to 15 digits: the decimal forms
  // whose reading no format, grouping or date rule can change.
  std::size_t i = f.size() > 0 && f[0] == '-' ? 1 : 0;
  const std::size_t int_start = i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  const std::size_t int_digits = i - int_start;
  if (int_digits == 0 || int_digits > 15 || (int_digits > 1 && f[int_start] == '0')) return std::nullopt;
  if (i < f.size()) {
    if (f[i] != '.') return std::nullopt;
    const std::size_t frac_start = ++i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    if (i != f.size() || i == frac_start || i - frac_start > 15) return std::nullopt;
  }
  double d = 0;
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), d);
  if (ec != std::errc() || end != f.data() + f.size()) return std::nullopt;
  return d == 0 ? 0.0 : d;  // no negative zero in a cell
}

bool csv_plain_text(std::string_view f) noexcept {
  if (f.empty()) return false;
  const auto first = static_cast<unsigned char>(f[0] | 0x20);
  if (first < 'a' || first > 'z' || first == 't' || first == 'f') return false;
  return std::none_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

class CsvSink {
 public:
  CsvSink(Workbook& book, const CsvOptions& options) : book_(book), options_(options) {}

  // Stores one record; false once reading must stop.
  std::expected<bool, SpreadsheetFileError> record(std::span<const std::string> fields, bool too_wide) {
    if (row_ >= kCsvMaxRows) {
      warnings_.push_back("the file has more than 1048576 rows; the rows after that were not imported");
      return false;
    }
    if (too_wide && !wide_warned_) {
      wide_warned_ = true;
      warnings_.push_back("some rows have more than 16384 fields; the fields after that were not imported");
    }
    Sheet* sheet = book_.sheet_mut(0);
    const std::size_t n = std::min<std::size_t>(fields.size(), kCsvMaxFields);
    for (std::size_t col = 0; col < n; ++col) {
      const std::string& f = fields[col];
      if (f.empty()) continue;
      if (++cells_ > kCsvMaxCells) {
        return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge,
                                                    "the file holds more than " + std::to_string(kCsvMaxCells) +
                                                        " cells"});
      }
      if (may_repeat(f)) {
        // The same text always reads as the same value.
        if (const Cell* seen = repeated(f)) {
          appender_.append(sheet->cells, row_, static_cast<uint32_t>(col), Cell(*seen));
          continue;
        }
      }
      appender_.append(sheet->cells, row_, static_cast<uint32_t>(col), read_field(f));
    }
    ++row_;
    return true;
  }

  std::vector<std::string> take_warnings() { return std::move(warnings_); }

 private:
  // Texts that start with a letter (names, categories, labels, booleans)
  // often repeat down a column; their cells then share one value instead of
  // allocating a text each. So do dates and times (a day recurs on many
  // rows), whose general reading tries every date form: a repeat costs a
  // lookup instead. Numbers are rarely worth the lookup.
  static constexpr std::size_t kMaxRepeated = 1u << 16;
  static constexpr std::size_t kLongestRepeated = 64;
  static constexpr std::size_t kLongestDate = 24;
  static bool may_repeat(std::string_view f) {
    const auto c = static_cast<unsigned char>(f[0]);
    if (c >= '0' && c <= '9') {
      return f.size() <= kLongestDate && f.find_first_of("-/:") != std::string_view::npos;
    }
    return f.size() <= kLongestRepeated && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80);
  }

  Cell read_field(std::string_view f) {
    if (!options_.parse_values) return Cell::from_value(Value::text_from_str(f), 0);
    if (const auto n = csv_plain_number(f)) return Cell::from_value(Value::number(*n), 0);
    if (csv_plain_text(f)) return Cell::from_value(Value::text_from_str(f), 0);
    CellInput in = parse_cell_input(f, options_.date_system == 1);
    return Cell::from_value(std::move(in.value), in.format.empty() ? 0 : format_styles_.style_for(book_, in.format));
  }

  // The cell a repeating text reads as, read and kept at its first sight;
  // null once the table is full and the text is new. The table is open
  // addressing over flat slots, each the text's hash (high half) and its
  // entry (low half): a lookup mostly costs one slot's cache line and one
  // comparison, where a node-based map chased a bucket, a node and the
  // node's key through three.
  const Cell* repeated(std::string_view f) {
    // At most half full: a miss ends at a free slot soon.
    if (2 * entries_.size() >= slots_.size()) {
      if (entries_.size() >= kMaxRepeated) return find_repeated(f);
      grow_repeated();
    }
    if (const Cell* seen = find_repeated(f)) return seen;
    place_repeated(std::hash<std::string_view>{}(f), entries_.size());
    entries_.push_back({std::string(f), read_field(f)});
    return &entries_.back().cell;
  }
  const Cell* find_repeated(std::string_view f) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const uint64_t h = std::hash<std::string_view>{}(f);
    const auto tag = static_cast<uint32_t>(h >> 32);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const uint64_t slot = slots_[i];
      if (slot == kFree) return nullptr;
      if (static_cast<uint32_t>(slot >> 32) == tag) {
        const Repeated& e = entries_[static_cast<uint32_t>(slot)];
        if (e.text == f) return &e.cell;
      }
    }
  }
  void place_repeated(uint64_t h, std::size_t entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i] != kFree) i = (i + 1) & mask;
    slots_[i] = ((h >> 32) << 32) | entry;
  }
  void grow_repeated() {
    slots_.assign(slots_.empty() ? 256 : 2 * slots_.size(), kFree);
    for (std::size_t k = 0; k < entries_.size(); ++k) place_repeated(std::hash<std::string_view>{}(entries_[k].text), k);
  }

  Workbook& book_;
  const CsvOptions& options_;
  CellAppender appender_;
  uint32_t row_ = 0;
  uint64_t cells_ = 0;
  bool wide_warned_ = false;
  FormatCodeStyles format_styles_;
  std::vector<std::string> warnings_;
  static constexpr uint64_t kFree = UINT64_MAX;
  struct Repeated {
    std::string text;
    Cell cell;
  };
  std::vector<uint64_t> slots_;
  std::vector<Repeated> entries_;
};

}  // namespace

std::expected<CsvImport, SpreadsheetFileError> import_csv(std::string_view bytes, const CsvOptions& options) {
  std::string decoded;
  std::optional<std::string> encoding_warning;
  const std::string_view text = decode_text(bytes, decoded, encoding_warning);
  const uint8_t quote_code = options.quote == 0 ? uint8_t('"') : options.quote;
  const std::string quote = encoded(quote_code);
  const uint8_t delim_code = options.delimiter == 0 ? detect_delimiter(text, quote) : options.delimiter;
  if (delim_code == quote_code) {
    return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                                "the delimiter and quote character must differ"});
  }
  const std::string delim = encoded(delim_code);

  CsvImport result;
  result.workbook.date_system = options.date_system == 1 ? DateSystem::D1904 : DateSystem::D1900;
  result.workbook.csv_delimiter = delim_code;
  CsvSink sink(result.workbook, options);

  // Field buffers are kept from record to record, so a record allocates
  // nothing once the first ones have grown.
  std::vector<std::string> buffers(1);
  std::size_t used = 0;  // fields of the current record before the open one
  bool quoted_before = false;  // the field held a quoted section
  bool inside = false;
  bool too_wide = false;  // the record had fields past the last column
  const auto end_field = [&] {
    // Fields past the last column are read into one scratch buffer and
    // dropped, so a hostile line of separators costs no memory.
    if (used < kCsvMaxFields) {
      ++used;
      if (buffers.size() == used) buffers.emplace_back();
    } else {
      too_wide = true;
    }
    buffers[used].clear();
    quoted_before = false;
  };
  // Bytes that end a run of ordinary characters: the first byte of the
  // quote and of the delimiter, and the line ends. Runs between them are
  // appended whole.
  std::array<bool, 256> special{};
  special[static_cast<unsigned char>(quote[0])] = true;
  special[static_cast<unsigned char>(delim[0])] = true;
  special['\n'] = special['\r'] = true;
  const auto run_end = [&](std::size_t from, bool quoted) {
    const unsigned char q = static_cast<unsigned char>(quote[0]);
    while (from < text.size()) {
      const auto c = static_cast<unsigned char>(text[from]);
      if (quoted ? c == q : special[c]) break;
      ++from;
    }
    return from;
  };
  std::size_t i = 0;
  bool stop = false;
  const auto end_record = [&]() -> std::expected<void, SpreadsheetFileError> {
    end_field();
    auto r = sink.record(std::span<const std::string>(buffers.data(), used), too_wide);
    used = 0;
    too_wide = false;
    buffers[0].clear();
    if (!r) return std::unexpected(std::move(r.error()));
    stop = !*r;
    return {};
  };
  while (i < text.size() && !stop) {
    std::string& field = buffers[used];
    if (inside) {
      if (at(text, i, quote)) {
        i += quote.size();
        if (at(text, i, quote)) {
          field += quote;
          i += quote.size();
        } else {
          inside = false;
        }
      } else {
        const std::size_t j = std::max(run_end(i, true), i + 1);
        field.append(text, i, j - i);
        i = j;
      }
      continue;
    }
    if (at(text, i, quote) && field.empty() && !quoted_before) {
      inside = quoted_before = true;
      i += quote.size();
    } else if (at(text, i, delim)) {
      end_field();
      i += delim.size();
    } else if (text[i] == '\n' || text[i] == '\r') {
      const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      i += crlf ? 2 : 1;
      if (auto r = end_record(); !r) return std::unexpected(std::move(r.error()));
    } else {
      const std::size_t j = std::max(run_end(i, false), i + 1);
      field.append(text, i, j - i);
      i = j;
    }
  }
  if (!stop && (!buffers[used].empty() || quoted_before || used > 0)) {
    if (auto r = end_record(); !r) return std::unexpected(std::move(r.error()));
  }
  result.warnings = sink.take_warnings();
  if (encoding_warning) result.warnings.insert(result.warnings.begin(), std::move(*encoding_warning));
  return result;
}

}  // namespace tavix
