#include "sheet/xlsx/xls_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

#include "common/package/xml_text.h"
#include "common/text/utf8.h"
#include "sheet/formula/print.h"
#include "sheet/model/sheet_name.h"
#include "common/crypto/compound_file.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/xls/xls_internal.h"

namespace tavix {
namespace {
constexpr std::string_view kBiff5Message =
    "Excel 5.0/95 workbooks (BIFF5) are not supported; save the file as .xlsx in Excel and try again.";
constexpr std::string_view kBiff3Message =
    "Excel 3.0 workbooks (BIFF3) are not supported; save the file as .xlsx in Excel and try again.";
constexpr std::string_view kBiff4Message =
    "Excel 4.0 workbooks (BIFF4) are not supported; save the file as .xlsx in Excel and try again.";
constexpr std::string_view kBiff2Message =
    "Excel 2.x workbooks (BIFF2) are not supported; save the file as .xlsx in Excel and try again.";
constexpr std::size_t kMaxBoundSheets = 4096;
constexpr std::size_t kMaxNameRecords = 65'536;
constexpr std::size_t kMaxXfRecords = 65'536;
constexpr std::size_t kMaxExternalNames = 65'536;
constexpr uint32_t kMaxSharedStrings = 4'000'000;

constexpr std::array<std::string_view, 14> kBuiltinNames{
    "Consolidate_Area", "Auto_Open", "Auto_Close", "Extract",       "Database",        "Criteria",    "Print_Area",
    "Print_Titles",     "Recorder",  "Data_Form",  "Auto_Activate", "Auto_Deactivate", "Sheet_Title", "_FilterDatabase"};

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

struct NameRecord {
  std::string name;
  std::vector<uint8_t> formula;
  std::vector<uint8_t> extra;
  bool builtin = false;
  uint8_t builtin_code = 0;
  uint16_t sheet_index = 0;
  bool hidden = false;
  bool macro = false;
};

struct GlobalsRead {
  XlsGlobals globals;
  std::vector<NameRecord> names;
  std::map<uint32_t, std::string> custom_formats;
  bool date_1904 = false;
  bool precision_as_displayed = false;
};

NameRecord read_name_record(RecordCursor& c) {
  NameRecord n;
  const uint16_t options = c.read_u16();
  c.skip(1);  // keyboard shortcut
  const std::size_t length = c.read_u8();
  const std::size_t cce = c.read_u16();
  c.skip(2);
  n.sheet_index = c.read_u16();
  c.skip(4);
  const bool wide = (c.read_u8() & 0x01) != 0;
  n.name = c.read_xl_chars(length, wide);
  if (options & 0x0020) {
    n.builtin = true;
    // The built-in code is the name's first character.
    char32_t first = 0;
    if (!n.name.empty()) first = utf8::decode(n.name, 0).code;
    n.builtin_code = static_cast<uint8_t>(std::min<char32_t>(first, 255));
    // A known code takes its fixed name; another keeps the name's own text.
    const std::optional<std::string_view> fixed =
        n.builtin_code < kBuiltinNames.size() ? std::optional(kBuiltinNames[n.builtin_code]) : std::nullopt;
    n.name = text_or_copy(fixed, n.name);
  }
  std::vector<uint8_t> rest = c.read_rest();
  const std::size_t split = std::min(rest.size(), cce);
  n.extra.assign(rest.begin() + static_cast<std::ptrdiff_t>(split), rest.end());
  rest.resize(split);
  n.formula = std::move(rest);
  n.hidden = (options & 0x0001) != 0;
  n.macro = (options & 0x000A) != 0;
  return n;
}

std::optional<SpreadsheetFileError> read_shared_strings(RecordCursor& c, GlobalsRead& g, XlsBudget& budget) {
  c.skip(4);  // total count
  const uint32_t unique = c.read_u32();
  if (!c.ok()) return c.error();
  if (unique > kMaxSharedStrings) return xls_too_large("XLS: too many shared strings");
  std::vector<Value> strings;
  // Each string takes at least three bytes of the record.
  strings.reserve(std::min<std::size_t>(unique, c.remaining() / 3));
  for (uint32_t i = 0; i < unique && c.remaining() > 0; ++i) {
    std::string text = c.read_rich_xl_string();
    if (!c.ok()) return c.error();
    if (auto e = charge_xls_text(budget, text.size())) return e;
    strings.push_back(Value::text(std::move(text)));
  }
  g.globals.shared_strings = std::move(strings);
  return std::nullopt;
}

// One globals record; an error ends the import.
std::optional<SpreadsheetFileError> globals_record(const BiffRecord& r, GlobalsRead& g, XlsBudget& budget,
                                                   Notices& notices, std::set<uint32_t>& offsets) {
  RecordCursor c(r);
  BiffFormulaContext& f = g.globals.formula;
  switch (r.type) {
    case 0x000E: g.precision_as_displayed = c.read_u16() == 0; break;
    case 0x0017: {
      const std::size_t count = c.read_u16();
      const std::size_t n = std::min(count, c.remaining() / 6);
      for (std::size_t i = 0; i < n; ++i) {
        Xti x;
        x.supbook = c.read_u16();
        x.first_sheet = static_cast<int16_t>(c.read_u16());
        x.last_sheet = static_cast<int16_t>(c.read_u16());
        f.xti.push_back(x);
      }
      break;
    }
    case 0x0018: {
      if (g.names.size() >= kMaxNameRecords) break;
      NameRecord n = read_name_record(c);
      if (!c.ok()) return c.error();
      f.name_texts.push_back(n.name);
      g.names.push_back(std::move(n));
      break;
    }
    case 0x0022: g.date_1904 = c.read_u16() == 1; break;
    case 0x0023: {
      c.read_u16();
      c.skip(4);
      std::string name = c.read_short_xl_string();
      if (!c.ok()) return c.error();
      if (!f.supbooks.empty() && f.supbooks.back().external_names.size() < kMaxExternalNames) {
        f.supbooks.back().external_names.push_back(std::move(name));
      }
      break;
    }
    case 0x002F:
      return xls_error(
          "this .xls workbook is password-protected (encrypted). Tabellium can't open encrypted .xls files; remove "
          "the password in Excel and try again.");
    case 0x0085: {
      if (g.globals.bound_sheets.size() >= kMaxBoundSheets) return xls_too_large("XLS: too many sheets");
      BoundSheet b;
      b.stream_offset = c.read_u32();
      const uint8_t state = c.read_u8();
      b.sheet_type = c.read_u8();
      // The name as a saved workbook carries it (the writer drops what XML
      // cannot hold), so the name formulas read is the one the file keeps.
      b.name = xml_carried_text(c.read_short_xl_string());
      if (!c.ok()) return c.error();
      if (!offsets.insert(b.stream_offset).second) return xls_error("two sheets point at the same substream");
      switch (state & 3) {
        case 0: b.visibility = SheetVisibility::Visible; break;
        case 1: b.visibility = SheetVisibility::Hidden; break;
        default: b.visibility = SheetVisibility::VeryHidden; break;
      }
      f.sheet_names.push_back(b.name);
      g.globals.bound_sheets.push_back(std::move(b));
      break;
    }
    case 0x00E0:
      if (g.globals.xf_formats.size() >= kMaxXfRecords) break;
      c.read_u16();  // font
      g.globals.xf_formats.push_back(c.read_u16());
      break;
    case 0x00FC: return read_shared_strings(c, g, budget);
    case 0x01AE: {
      c.read_u16();
      const uint16_t marker = c.read_u16();
      if (!c.ok()) return c.error();
      SupBook s;
      s.is_self = marker == 0x0401;
      s.is_add_in = marker == 0x3A01;
      f.supbooks.push_back(std::move(s));
      break;
    }
    case 0x041E: {
      const uint16_t id = c.read_u16();
      std::size_t count = c.read_u16();
      const bool wide = (c.read_u8() & 0x01) != 0;
      if (!c.ok()) return c.error();
      const std::size_t available = wide ? c.remaining() / 2 : c.remaining();
      if (available < count) {
        push_notice(notices, std::string_view("Some number formats were shorter than their declared length; the characters present were kept."));
        count = available;
      }
      std::string code = c.read_xl_chars(count, wide);
      if (!c.ok()) return c.error();
      if (auto e = charge_xls_text(budget, code.size())) return e;
      g.custom_formats[id] = std::move(code);
      break;
    }
    default: break;
  }
  if (!c.ok()) return c.error();
  return std::nullopt;
}

bool is_general(std::string_view code) {
  static constexpr std::string_view kGeneral = "general";
  if (code.size() != kGeneral.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char ch = code[i];
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    if (ch != kGeneral[i]) return false;
  }
  return true;
}

// A bare worksheet stream of an older version is refused by the version its
// BOF record gives (is_bare_legacy_biff has checked the record's length).
std::string_view bare_biff_message(std::span<const uint8_t> bytes) {
  switch (bytes[1]) {
    case 0x00: return kBiff2Message;
    case 0x02: return kBiff3Message;
    case 0x04: return kBiff4Message;
    default: return kBiff5Message;
  }
}

std::expected<std::vector<uint8_t>, SpreadsheetFileError> workbook_stream(std::span<const uint8_t> bytes) {
  if (is_bare_legacy_biff(bytes)) return std::unexpected(xls_error(bare_biff_message(bytes)));
  auto file = open_compound_file(bytes);
  if (!file) return std::unexpected(xls_error(file.error()));
  auto stream = read_stream(*file, "Workbook");
  if (!stream) return std::unexpected(xls_error(stream.error()));
  if (*stream) return std::move(**stream);
  auto book = find_stream_entry(*file, "Book");
  if (!book) return std::unexpected(xls_error(book.error()));
  if (*book) return std::unexpected(xls_error(kBiff5Message));
  return std::unexpected(xls_error("the file has no Workbook stream, so it is not an Excel workbook"));
}

}  // namespace

std::expected<std::pair<uint16_t, uint16_t>, SpreadsheetFileError> read_bof(const BiffRecord& record) {
  if (record.type != kBiffBof) return std::unexpected(xls_error("a substream does not start with a BOF record"));
  RecordCursor c(record);
  const uint16_t version = c.read_u16();
  const uint16_t type = c.read_u16();
  if (!c.ok()) return std::unexpected(c.error());
  return std::pair{version, type};
}

std::expected<std::pair<uint16_t, uint16_t>, SpreadsheetFileError> read_first_bof(StreamCursor& cursor,
                                                                                   BiffRecord& record,
                                                                                   std::string_view missing) {
  auto first = read_biff_record(cursor, record);
  if (!first) return std::unexpected(std::move(first.error()));
  if (!*first) return std::unexpected(xls_error(missing));
  return read_bof(record);
}

std::optional<SpreadsheetFileError> count_xls_record(XlsBudget& budget) {
  budget.records = saturating_add(budget.records, 1);
  if (budget.records > budget.max_records) return xls_too_large("XLS: too many records");
  return std::nullopt;
}

std::optional<SpreadsheetFileError> count_xls_cell(XlsBudget& budget) {
  budget.cells = saturating_add(budget.cells, 1);
  if (budget.cells > kMaxXlsCells) return xls_too_large("XLS: more than 4 million cells");
  return std::nullopt;
}

std::optional<SpreadsheetFileError> charge_xls_text(XlsBudget& budget, std::size_t bytes) {
  budget.text_bytes = saturating_add(budget.text_bytes, bytes);
  if (budget.text_bytes > kMaxXlsTextBytes) return xls_too_large("XLS: more than 256 MB of text");
  return std::nullopt;
}

std::vector<StyleId> legacy_format_style_ids(const std::vector<uint16_t>& format_ids,
                                             const std::map<uint32_t, std::string>& custom, StyleTable& styles) {
  std::vector<StyleId> ids;
  ids.reserve(format_ids.size());
  for (const uint16_t id : format_ids) {
    std::optional<std::string_view> code;
    if (const auto it = custom.find(id); it != custom.end()) {
      code = it->second;
    } else {
      code = builtin_number_format(id);
    }
    if (!code || is_general(*code)) {
      ids.push_back(0);
      continue;
    }
    Style style;
    style.num_fmt = shared_str_from(*code);
    ids.push_back(styles.intern(std::move(style)));
  }
  return ids;
}

bool is_bare_legacy_biff(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return false;
  const auto u16 = [&](std::size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
  const uint16_t type = u16(0), length = u16(2);
  // BIFF2 BOF: version, document type; BIFF3 and BIFF4: version, type and
  // a build number.
  if (type == 0x0009) return length == 4;
  if (type == 0x0209 || type == 0x0409) return length == 6;
  return type == kBiffBof && length >= 4 && u16(4) == kBiff5Version;
}

bool probe_xls(std::span<const uint8_t> bytes) {
  auto file = open_compound_file(bytes);
  if (!file) return false;
  auto workbook = find_stream_entry(*file, "Workbook");
  if (workbook && *workbook) return true;
  auto book = find_stream_entry(*file, "Book");
  return book && *book;
}

std::expected<ImportedWorkbook, SpreadsheetFileError> read_xls_workbook(std::span<const uint8_t> bytes) {
  auto stream_bytes = workbook_stream(bytes);
  if (!stream_bytes) return std::unexpected(std::move(stream_bytes.error()));
  const std::span<const uint8_t> stream(*stream_bytes);

  StreamCursor cursor{stream, 0};
  BiffRecord record;
  {
    auto bof = read_first_bof(cursor, record, "empty Workbook stream");
    if (!bof) return std::unexpected(std::move(bof.error()));
    const auto [version, type] = *bof;
    if (version == kBiff5Version) return std::unexpected(xls_error(kBiff5Message));
    if (version != kBiff8Version) {
      return std::unexpected(xls_error("unsupported BIFF version (only Excel 97-2003 BIFF8 files are read)"));
    }
    if (type != kGlobalsSubstream) {
      return std::unexpected(xls_error("the Workbook stream does not start with the workbook globals"));
    }
  }

  ImportedWorkbook out;
  Notices& notices = out.notices;
  XlsBudget budget;
  GlobalsRead g;
  std::set<uint32_t> offsets;
  for (;;) {
    auto more = read_biff_record(cursor, record);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    if (auto e = count_xls_record(budget)) return std::unexpected(std::move(*e));
    if (record.type == kBiffEof) break;
    if (auto e = globals_record(record, g, budget, notices, offsets)) return std::unexpected(std::move(*e));
  }

  // Names whose own formula cannot be read are refused where cells use them,
  // and so are names the workbook will not define (not a valid name here,
  // such as "VAT17", a cell of the larger grid; the name of a sheet that is
  // skipped): a cell using one keeps its saved result rather than read a
  // cell of that name or give #NAME?.
  BiffFormulaContext& context = g.globals.formula;
  context.unusable_names.assign(g.names.size(), false);
  std::vector<bool> unusable(g.names.size(), false);
  const auto skipped_scope = [&](const NameRecord& n) {
    return n.sheet_index != 0 && (n.sheet_index > g.globals.bound_sheets.size() ||
                                  g.globals.bound_sheets[n.sheet_index - 1u].sheet_type != 0);
  };
  for (std::size_t i = 0; i < g.names.size(); ++i) {
    const NameRecord& n = g.names[i];
    if (!n.formula.empty()) {
      unusable[i] = !decode_biff_formula(n.formula, n.extra, 0, 0, BiffFormulaKind::DefinedName, context);
    }
    if (!n.builtin && !n.macro && (!is_valid_defined_name(n.name) || skipped_scope(n))) unusable[i] = true;
  }
  context.unusable_names = std::move(unusable);

  Workbook& wb = out.workbook;
  wb.sheets.clear();
  wb.date_system = g.date_1904 ? DateSystem::D1904 : DateSystem::D1900;
  const std::vector<StyleId> xf_styles = legacy_format_style_ids(g.globals.xf_formats, g.custom_formats, wb.styles.mut());

  std::vector<std::optional<std::size_t>> sheet_index(g.globals.bound_sheets.size());
  bool calc_taken = false;
  for (std::size_t i = 0; i < g.globals.bound_sheets.size(); ++i) {
    const BoundSheet& b = g.globals.bound_sheets[i];
    if (b.sheet_type == 1) {
      push_notice(notices, std::string_view("Excel 4.0 macro sheets were skipped."));
      continue;
    }
    if (b.sheet_type == 2) {
      push_notice(notices, std::string_view("Chart sheets in .xls files are not imported yet and were skipped."));
      continue;
    }
    if (b.sheet_type != 0) {
      push_notice(notices, std::string_view("VBA modules and other non-worksheet sheets were skipped."));
      continue;
    }
    const std::vector<std::string_view> names = wb.sheet_names();
    if (const auto refused = validate_sheet_name(names, b.name, false, 0)) {
      return std::unexpected(xls_error(*refused));
    }
    auto read = read_xls_sheet(stream, b, g.globals, xf_styles, budget, notices);
    if (!read) return std::unexpected(std::move(read.error()));
    if (!read->sheet) {
      push_notice(notices, std::string_view("Dialog sheets and unreadable sheets were skipped."));
      continue;
    }
    read->sheet.make_mut().visibility = b.visibility;
    sheet_index[i] = wb.sheets.size();
    wb.sheets.push_back(std::move(read->sheet));
    if (!calc_taken) {
      calc_taken = true;
      wb.calc.mode = read->calc.mode;
      wb.calc.iterative = read->calc.iterative;
      wb.calc.set_max_iterations(read->calc.max_iterations);
      wb.calc.max_change = read->calc.max_change;
    }
  }
  if (wb.sheets.empty()) return std::unexpected(xls_error("the workbook has no worksheets Tabellium can read"));
  wb.calc.precision_as_displayed = g.precision_as_displayed;

  // Defined names, after every sheet.
  std::vector<DefinedName>& defined = wb.names.mut();
  for (const NameRecord& n : g.names) {
    std::optional<uint64_t> scope;
    if (n.sheet_index != 0) {
      const std::size_t at = n.sheet_index - 1u;
      if (at >= sheet_index.size() || !sheet_index[at]) continue;
      scope = *sheet_index[at];
    }
    auto tree = decode_biff_formula(n.formula, n.extra, 0, 0, BiffFormulaKind::DefinedName, context);
    if (!tree) {
      if (!n.formula.empty()) {
        push_notice(notices, std::string("Some defined names use ") + std::string(tree.error()) + " and were skipped.");
      }
      continue;
    }
    std::string text = formula_to_text(*tree);
    if (n.builtin) {
      if (scope && (n.builtin_code == 6 || n.builtin_code == 7)) {
        apply_print_name(wb.sheet_mut(*scope)->print, n.builtin_code == 6, text);
      }
      continue;
    }
    if (n.macro) {
      push_notice(notices, std::string_view("Macro names were skipped."));
      continue;
    }
    if (!is_valid_defined_name(n.name)) {
      push_notice(notices, kInvalidNamesNotice);
      continue;
    }
    defined.push_back(DefinedName{n.name, scope, std::move(text), {}, n.hidden});
  }

  wb.active_sheet = 0;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    if (wb.sheets[i]->visibility == SheetVisibility::Visible) {
      wb.active_sheet = i;
      break;
    }
  }
  notices.insert(notices.begin(), std::string(kXlsImportNotice));
  return out;
}

}  // namespace tavix
