#include "sheet/xlsx/xlsx_reader.h"

#include "sheet/xlsx/detail/cell_pictures_reader.h"
#include "sheet/xlsx/detail/filter_password_reader.h"
#include "sheet/xlsx/kept/sheet_items.h"
#include "sheet/xlsx/kept/workbook_items.h"

#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/pivot/pivot_reader.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/detail/theme_part.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/detail/worksheet_reader.h"
#include "sheet/xlsx/detail/xml_tree.h"
#include "sheet/xlsx/detail/sheet_views_reader.h"

#include "common/memory/cores.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix {
namespace {

using Error = SpreadsheetFileError;
using Kind = SpreadsheetFileErrorKind;


Error invalid(std::string detail) { return Error{Kind::InvalidSpreadsheet, std::move(detail)}; }

void read_calc_settings(const SheetXmlElement& calc, CalcSettings& settings) {
  const auto mode = calc.attr_text("calcMode");
  settings.mode = mode == "autoNoTable" ? CalcMode::AutomaticExceptTables
                  : mode == "manual"    ? CalcMode::Manual
                                        : CalcMode::Automatic;
  if (calc.attr_flag("iterate").value_or(false)) settings.iterative = true;
  if (const auto count = calc.attr_u32("iterateCount")) settings.max_iterations = std::clamp<uint32_t>(*count, 1, 32767);
  if (const auto delta = calc.attr_f64("iterateDelta"); delta && std::isfinite(*delta)) settings.max_change = std::fabs(*delta);
  if (calc.attr_flag("fullPrecision") == std::optional<bool>(false)) settings.precision_as_displayed = true;
}

// The `si` element at `pos` when it is one plain text, as spreadsheet
// programs write nearly all of them: `<si><t>` (or `<t xml:space="preserve">`),
// character data, `</t></si>`, nothing in between. Gives the offset just
// past it and its text as the tree and string_item_text would give it;
// none for any other form, which the tree reads. A table of many short
// strings cost far more built as elements than the worksheet's rows.
// What a byte of an item's text asks of read_plain_string_item: kItemEnd
// ends the text, kItemEscape needs the text unescaped, kItemUnderscore may
// begin an _xHHHH_ escape. One table lookup a byte: a table holds hundreds
// of thousands of short items.
enum : uint8_t { kItemEnd = 1, kItemEscape = 2, kItemUnderscore = 4 };
constexpr std::array<uint8_t, 256> kItemBytes = [] {
  std::array<uint8_t, 256> t{};
  t[uint8_t('<')] = kItemEnd;
  t[uint8_t('&')] = kItemEscape;
  t[uint8_t('\r')] = kItemEscape;
  t[uint8_t('_')] = kItemUnderscore;
  return t;
}();

std::optional<std::size_t> read_plain_string_item(std::string_view doc, std::size_t pos, std::string& scratch,
                                                  Value& out) {
  static constexpr std::string_view kOpen = "<si><t>", kOpenPreserved = "<si><t xml:space=\"preserve\">",
                                    kClose = "</t></si>";
  const auto holds_at = [&](std::size_t at, std::string_view s) {
    return at <= doc.size() && doc.size() - at >= s.size() && std::memcmp(doc.data() + at, s.data(), s.size()) == 0;
  };
  std::size_t start = 0;
  if (holds_at(pos, kOpen)) start = pos + kOpen.size();
  else if (holds_at(pos, kOpenPreserved)) start = pos + kOpenPreserved.size();
  else return std::nullopt;
  uint8_t seen = 0;
  std::size_t lt = start;
  for (; lt < doc.size(); ++lt) {
    const uint8_t kind = kItemBytes[static_cast<unsigned char>(doc[lt])];
    if (kind & kItemEnd) break;
    seen |= kind;
  }
  if (!holds_at(lt, kClose)) return std::nullopt;
  std::string_view text(doc.data() + start, lt - start);
  if (seen & kItemEscape) {
    scratch.clear();
    append_xml_text(scratch, text);
    text = scratch;
    seen = kItemUnderscore;  // the unescaped text may hold one
  }
  out = (seen & kItemUnderscore) && text.find("_x") != std::string_view::npos
            ? Value::text_from_str(decode_underscore_escapes(text))
            : Value::text_from_str(text);
  return lt + kClose.size();
}

// The shared strings as values and the notices their parse gave.
struct SharedStringsRead {
  std::vector<Value> values;
  Notices notices;
  std::exception_ptr failure;
};

bool is_item_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The plain items of a large table read ahead, side by side, before the
// parse: the text is cut before `<si>` tags found from evenly spaced
// points, and each piece reads the plain items from its cut on, up to the
// next cut or the first item the tree has to read. Reading a plain item
// looks at nothing but its own text, so when the parse meets an item at a
// cut it takes the piece's strings as its own reading would give them; a
// cut the parse never meets at an item (inside a comment, say) is never
// taken.
struct StringsAhead {
  struct Piece {
    std::size_t cut = 0;
    std::size_t end = 0;  // just past its last item
    std::vector<Value> values;
  };
  std::vector<Piece> pieces;  // ascending
};

StringsAhead read_strings_ahead(std::string_view doc, std::size_t piece_bytes, unsigned workers) {
  StringsAhead ahead;
  const std::size_t piece = std::max<std::size_t>(piece_bytes == 0 ? std::size_t(256) << 10 : piece_bytes, 1);
  const std::size_t threads = workers == 0 ? usable_cores() : workers;
  if (threads <= 1 || doc.size() / piece < 2) return ahead;
  const std::size_t count = std::min<std::size_t>(doc.size() / piece, threads * 4);
  for (std::size_t k = 0, from = 0; k < count; ++k) {
    const std::size_t at = doc.find("<si>", std::max(from, std::size_t(double(doc.size()) * double(k) / double(count))));
    if (at == std::string_view::npos) break;
    ahead.pieces.push_back({at, at, {}});
    from = at + 1;
  }
  if (ahead.pieces.size() < 2) return StringsAhead{};
  for_each_on_cores(
      ahead.pieces.size(),
      [&](std::size_t k) {
        StringsAhead::Piece& p = ahead.pieces[k];
        const std::size_t limit = k + 1 < ahead.pieces.size() ? ahead.pieces[k + 1].cut : doc.size();
        try {
          std::string scratch;
          Value text;
          // Room for as many items as the piece can hold (the shortest takes
          // 16 bytes): only what is written of it is ever paged in.
          p.values.reserve((limit - p.cut) / 16 + 1);
          for (std::size_t start = p.cut; start < limit;) {
            const auto past = read_plain_string_item(doc, start, scratch, text);
            if (!past) break;
            p.values.push_back(std::move(text));
            p.end = start = *past;
            while (start < doc.size() && is_item_space(doc[start])) ++start;
          }
        } catch (...) {
          // The parse reads these items itself, and meets the trouble there.
          p.values.clear();
          p.end = p.cut;
        }
      },
      threads);
  return ahead;
}

// The shared strings part parsed, streamed one `si` at a time. It reads
// nothing but its bytes, so it runs beside the inflating of the worksheets.
void parse_shared_strings(std::string bytes, const XlsxReadOptions& options, SharedStringsRead& out) try {
  static constexpr std::array<std::string_view, 1> kStreamed{"si"};
  std::optional<std::size_t> ended_open_at;
  std::vector<Value>& values = out.values;
  StringsAhead ahead = read_strings_ahead(bytes, options.string_piece_bytes, options.workers);
  // The table ends up holding at least the items read ahead: one buffer
  // for them all, not a doubling one that moves them again and again.
  std::size_t read_ahead = 0;
  for (const StringsAhead::Piece& p : ahead.pieces) read_ahead += p.values.size();
  values.reserve(read_ahead);
  std::size_t next_piece = 0;  // the first piece whose cut the parse has not passed
  std::string scratch;
  // A run of plain items is read in one call, up to the first the tree
  // has to read (or the end of the table); the white space between items
  // is indentation. Pieces read ahead are taken when the run meets their
  // cuts, in the bytes they were read from.
  const SheetXmlRawReader plain = [&](std::string_view doc, std::size_t start) -> std::optional<std::size_t> {
    const bool same_bytes = doc.data() == bytes.data() && doc.size() == bytes.size();
    std::optional<std::size_t> end;
    Value text;
    while (true) {
      while (same_bytes && next_piece < ahead.pieces.size() && ahead.pieces[next_piece].cut < start) ++next_piece;
      if (same_bytes && next_piece < ahead.pieces.size() && ahead.pieces[next_piece].cut == start &&
          ahead.pieces[next_piece].end > start) {
        StringsAhead::Piece& p = ahead.pieces[next_piece++];
        values.insert(values.end(), std::make_move_iterator(p.values.begin()), std::make_move_iterator(p.values.end()));
        p.values = {};
        end = start = p.end;
      } else if (const auto past = read_plain_string_item(doc, start, scratch, text)) {
        values.push_back(std::move(text));
        end = start = *past;
      } else {
        break;
      }
      while (start < doc.size() && is_item_space(doc[start])) ++start;
    }
    return end;
  };
  auto parsed = parse_kept_sheet_xml_tree(
      bytes, kStreamed,
      [&](SheetXmlElement si) -> std::expected<void, Error> {
        values.push_back(Value::text_from_str(string_item_text(si)));
        return {};
      },
      &plain, &ended_open_at);
  // A part that breaks off between two items parses (the open elements are
  // closed at the end) but has lost the strings after the break: the user
  // is told, as for any other damage.
  if (parsed && ended_open_at)
    parsed = std::unexpected(Error{SpreadsheetFileErrorKind::InvalidXml,
                                   "the part ends inside an element at byte " + std::to_string(*ended_open_at)});
  if (!parsed)
    push_notice(out.notices, "shared strings are damaged (" + spreadsheet_file_error_message(parsed.error()) +
                                 "); kept " + std::to_string(values.size()) + " strings");
} catch (...) {
  out.failure = std::current_exception();
}

// The shared strings parse under way on its own thread; `finish` waits for
// it and hands its strings to the context, its notices where a read in
// order would have given them.
class SharedStringsParse {
 public:
  SharedStringsParse() = default;
  SharedStringsParse(const SharedStringsParse&) = delete;
  SharedStringsParse& operator=(const SharedStringsParse&) = delete;
  ~SharedStringsParse() {
    if (thread_.joinable()) thread_.join();
  }

  void start(std::string bytes, const XlsxReadOptions& options, std::size_t notices_at) {
    notices_at_ = notices_at;
    options_ = options;
    parsed_ = false;
    try {
      thread_ = std::thread([this, bytes = std::move(bytes)]() mutable {
        parse_shared_strings(std::move(bytes), options_, read_);
        announce();
      });
    } catch (const std::system_error&) {
      parse_shared_strings(std::move(bytes), options_, read_);  // no thread to be had
      announce();
    }
  }

  // The strings once parsed (none at all when the workbook has no table),
  // for readers of the worksheets that run before `finish`; null when the
  // parse failed.
  const std::vector<Value>* wait() {
    std::unique_lock lock(mutex_);
    parsed_cv_.wait(lock, [&] { return parsed_; });
    return read_.failure ? nullptr : &read_.values;
  }

  void finish(XlsxReadContext& context) {
    if (thread_.joinable()) thread_.join();
    if (read_.failure) std::rethrow_exception(std::exchange(read_.failure, nullptr));
    context.shared_string_values = std::move(read_.values);
    Notices& notices = context.notices;
    const auto at = notices.begin() + std::ptrdiff_t(std::min(notices_at_, notices.size()));
    notices.insert(at, std::make_move_iterator(read_.notices.begin()), std::make_move_iterator(read_.notices.end()));
    if (notices.size() > kMaxNotices) notices.resize(kMaxNotices);
    read_.notices.clear();
  }

 private:
  void announce() {
    const std::lock_guard lock(mutex_);
    parsed_ = true;
    parsed_cv_.notify_all();
  }

  SharedStringsRead read_;
  XlsxReadOptions options_;
  std::size_t notices_at_ = 0;
  std::mutex mutex_;
  std::condition_variable parsed_cv_;
  bool parsed_ = true;
  std::thread thread_;
};

// Starts the parse of the shared strings part.
std::expected<void, Error> read_shared_strings(XlsxReadContext& context, const RelationshipRecord& r,
                                               const XlsxReadOptions& options, SharedStringsParse& parse) {
  auto bytes = context.package.read_part(r.target, kMaxPartBytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) {
    push_notice(context.notices, "missing part " + r.target);
    return {};
  }
  parse.start(std::move(**bytes), options, context.notices.size());
  return {};
}

std::string first_child_text(const SheetXmlElement& root, std::string_view name) {
  const SheetXmlElement* c = root.child(name);
  return c ? c->text : std::string();
}

void read_doc_props(XlsxReadContext& context, const std::vector<RelationshipRecord>& package_rels, DocProps& props) {
  if (const RelationshipRecord* core = find_relationship_by_kind(package_rels, "core-properties")) {
    if (auto root = context.package.read_xml_part(core->target); root && *root) {
      props.title = first_child_text(**root, "title");
      props.subject = first_child_text(**root, "subject");
      props.author = first_child_text(**root, "creator");
      props.keywords = first_child_text(**root, "keywords");
      props.description = first_child_text(**root, "description");
    }
  }
  if (const RelationshipRecord* app = find_relationship_by_kind(package_rels, "extended-properties")) {
    if (auto root = context.package.read_xml_part(app->target); root && *root)
      props.company = first_child_text(**root, "Company");
  }
}

std::expected<void, Error> read_vba_project(XlsxReadContext& context, const RelationshipRecord& r, Workbook& wb) {
  auto bytes = context.package.read_part(r.target, kMaxPartBytes);
  if (!bytes) {
    if (bytes.error().kind == Kind::TooLarge) return std::unexpected(bytes.error());
    push_notice(context.notices, "macros (VBA project) could not be read and were dropped: " +
                                     spreadsheet_file_error_message(bytes.error()));
    return {};
  }
  if (!*bytes) {
    push_notice(context.notices, std::string_view("macros (VBA project) reference a missing part and were dropped"));
    return {};
  }
  wb.vba_project.mut() = std::vector<uint8_t>((*bytes)->begin(), (*bytes)->end());
  push_notice(context.notices, std::string_view("macros (VBA project) were kept but not executed"));
  return {};
}

void read_defined_names(const SheetXmlElement& root, const std::vector<std::optional<size_t>>& sheet_map, Workbook& wb,
                        Notices& notices) {
  const SheetXmlElement* names = root.child("definedNames");
  if (!names) return;
  for (const SheetXmlElement& e : names->children) {
    if (e.name != "definedName") continue;
    const auto name = e.attr_text("name");
    if (!name) continue;
    std::optional<uint64_t> scope;
    if (e.attr_text("localSheetId")) {
      const auto position = e.attr_u32("localSheetId");
      if (!position || *position >= sheet_map.size() || !sheet_map[*position]) continue;
      scope = *sheet_map[*position];
    }
    const std::string_view formula = trim_xml_space(e.text);
    std::string lower(*name);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lower == "_xlnm._filterdatabase" || lower.starts_with("_xlchart.")) continue;
    if (lower == "_xlnm.print_area" || lower == "_xlnm.print_titles") {
      if (!scope) continue;
      Sheet* sheet = wb.sheet_mut(*scope);
      if (!sheet) continue;
      apply_print_name(sheet->print, lower == "_xlnm.print_area", formula);
      continue;
    }
    if (!is_valid_defined_name(*name)) {
      push_notice(notices, kInvalidNamesNotice);
      continue;
    }
    DefinedName defined;
    defined.name = std::string(*name);
    defined.scope = scope;
    defined.formula = normalise_file_formula(formula);
    defined.comment = std::string(e.attr_text("comment").value_or(""));
    defined.hidden = e.attr_flag("hidden").value_or(false);
    wb.names.mut().push_back(std::move(defined));
  }
}

}  // namespace

std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string bytes) {
  return read_xlsx_workbook(std::move(bytes), XlsxReadOptions{});
}

std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string bytes, const XlsxReadOptions& options) {
  auto package = ZipPackage::open(std::move(bytes));
  if (!package) return std::unexpected(package.error());
  package->set_inflate_options({options.workers, options.inflate_piece_bytes, options.inflate_pieces_from});
  XlsxReadContext context(std::move(*package));
  context.palette = default_indexed_palette();

  auto package_rels = read_relationships_part(context.package, "");
  if (!package_rels) return std::unexpected(package_rels.error());
  std::string workbook_part = "xl/workbook.xml";
  if (const RelationshipRecord* office = find_relationship_by_kind(*package_rels, "officeDocument"))
    workbook_part = office->target;

  auto root = context.package.read_xml_part(workbook_part);
  if (!root) return std::unexpected(root.error());
  if (!*root) {
    if (!context.package.contains("xl/workbook.xml") || normalize_part_name(workbook_part) == "xl/workbook.xml") {
      if (context.package.contains("content.xml")) return std::unexpected(invalid("this is an OpenDocument file, not XLSX"));
      return std::unexpected(invalid("no workbook part"));
    }
    workbook_part = "xl/workbook.xml";
    root = context.package.read_xml_part(workbook_part);
    if (!root) return std::unexpected(root.error());
    if (!*root) return std::unexpected(invalid("no workbook part"));
  }
  const SheetXmlElement& book = **root;
  if (book.name != "workbook") return std::unexpected(invalid("unexpected root element " + book.name + " in workbook part"));

  auto rels = read_relationships_part(context.package, workbook_part);
  if (!rels) return std::unexpected(rels.error());
  // Set up before any worksheet is read: the worksheets draw on the
  // budgets first, the workbook level takes what is left.
  PartKeeper keeper = new_part_keeper(context);

  Workbook wb;
  wb.sheets.clear();
  PivotReadContext pivots = read_pivot_cache_ids(book, *rels);

  CheckboxFlags checkbox_flags;
  if (const RelationshipRecord* bags = find_relationship_by_kind(*rels, "FeaturePropertyBag")) {
    auto part = read_optional_xml_part(context, bags->target);
    if (!part) return std::unexpected(part.error());
    if (*part) checkbox_flags = read_checkbox_complements(**part);
  }

  if (const RelationshipRecord* styles = find_relationship_by_kind(*rels, "styles")) {
    auto part = read_optional_xml_part(context, styles->target);
    if (!part) return std::unexpected(part.error());
    if (*part) {
      StylesPartContents contents = read_styles_part(**part, checkbox_flags);
      if (!contents.cell_formats.empty()) {
        Style first;
        first.font = contents.cell_formats.front().font;
        context.column_width_scale = column_width_scale(contents.normal_font, first.font);
        wb.styles = StyleTable::with_default(std::move(first));
        context.style_ids = file_style_ids(contents.cell_formats, wb.styles.mut());
      }
      context.palette = std::move(contents.palette);
      context.differential_formats = std::move(contents.dxfs);
      pivots.custom_formats = std::move(contents.custom_formats);
      wb.cell_styles = std::move(contents.named_styles);
    }
  } else {
    push_notice(context.notices, std::string_view("no styles part"));
  }

  if (const RelationshipRecord* theme = find_relationship_by_kind(*rels, "theme")) {
    auto part = read_optional_xml_part(context, theme->target);
    if (!part) return std::unexpected(part.error());
    if (*part) wb.theme = read_theme_part(**part);
  }

  SharedStringsParse strings_parse;
  if (const RelationshipRecord* strings = find_relationship_by_kind(*rels, "sharedStrings")) {
    if (auto done = read_shared_strings(context, *strings, options, strings_parse); !done) return std::unexpected(done.error());
  }

  if (auto pictures = read_cell_pictures(context, *rels)) {
    context.value_metadata = std::move(*pictures);
  } else {
    push_notice(context.notices, "cell-picture data could not be read (" +
                                     spreadsheet_file_error_message(pictures.error()) +
                                     "); scalar fallbacks were retained");
  }

  if (const RelationshipRecord* persons = find_relationship_by_kind(*rels, "person")) {
    if (auto part = context.package.read_xml_part(persons->target); part && *part) {
      for (const SheetXmlElement& p : (*part)->children) {
        const auto id = p.attr_text("id");
        const auto name = p.attr_text("displayName");
        if (p.name == "person" && id && name) context.persons.emplace(std::string(*id), std::string(*name));
      }
    }
  }

  if (const SheetXmlElement* pr = book.child("workbookPr"); pr && pr->attr_flag("date1904").value_or(false)) {
    context.date1904 = true;
    wb.date_system = DateSystem::D1904;
  }
  if (const SheetXmlElement* calc = book.child("calcPr")) read_calc_settings(*calc, wb.calc);
  if (const SheetXmlElement* protection = book.child("workbookProtection");
      protection && protection->attr_flag("lockStructure").value_or(false)) {
    wb.protected_structure = true;
    wb.structure_password = read_password_hash(*protection, "workbook");
  }
  uint32_t active_tab = 0;
  if (const SheetXmlElement* views = book.child("bookViews")) {
    if (const SheetXmlElement* view = views->child("workbookView")) active_tab = view->attr_u32("activeTab").value_or(0);
  }

  // The sheets in three passes. First, in order, each worksheet's part and
  // relationships come out of the package and its sheet gets its place
  // and name. Then the rows of every worksheet are parsed, side by side
  // when there are several: the parse reads nothing but the context, which
  // stays as it is meanwhile. Last, in order again, the rest of each sheet
  // is read and every notice is given, as a read of one sheet after the
  // other gives them.
  struct SheetEntry {
    const SheetXmlElement* element = nullptr;
    std::string raw_name;
    std::string name;
    const RelationshipRecord* rel = nullptr;  // none: no part
    bool worksheet = false;
    size_t index = 0;  // in wb.sheets
    std::optional<SpreadsheetFileError> error;
    WorksheetPart part;
    SheetObjectScan objects;
    WorksheetRows rows;
    std::exception_ptr failure;
  };
  std::vector<SheetEntry> entries;
  size_t position = 0;
  // A large worksheet's rows are read while it inflates, once the shared
  // strings are there.
  const SharedStringsWait strings_ready = [&strings_parse] { return strings_parse.wait(); };
  if (const SheetXmlElement* sheets = book.child("sheets")) {
    for (const SheetXmlElement& e : sheets->children) {
      if (e.name != "sheet") continue;
      SheetEntry& entry = entries.emplace_back();
      entry.element = &e;
      entry.raw_name = decode_underscore_escapes(e.attr_text("name").value_or(""));
      entry.name = make_unique_sheet_name(wb, entry.raw_name, position++);
      const auto id = e.attr_text("id");
      entry.rel = id ? find_relationship_by_id(*rels, *id) : nullptr;
      if (!entry.rel || entry.rel->kind() != "worksheet") continue;
      entry.worksheet = true;
      auto part =
          read_worksheet_part(context, entry.rel->target, keeper.keep ? &entry.objects : nullptr, &strings_ready);
      if (part) {
        entry.part = std::move(*part);
      } else {
        if (part.error().kind == Kind::TooLarge) return std::unexpected(part.error());
        entry.error = std::move(part.error());
      }
      entry.index = wb.sheets.size();
      wb.sheets.push_back(Shared<Sheet>::make(entry.name));
    }
  }

  strings_parse.finish(context);
  std::vector<SheetEntry*> to_parse;
  for (SheetEntry& entry : entries) {
    if (entry.worksheet && !entry.error) to_parse.push_back(&entry);
  }
  // The threads go to the sheets first; what is left over reads the rows
  // of each sheet ahead in pieces (all of them, for a workbook of one).
  const unsigned threads = options.workers == 0 ? usable_cores() : options.workers;
  const RowsAheadOptions ahead{std::max(1u, unsigned(threads / std::max<size_t>(to_parse.size(), 1))),
                               options.row_piece_bytes};
  const auto parse = [&](SheetEntry& entry) {
    try {
      entry.rows =
          read_worksheet_rows(context, std::move(entry.part.bytes), entry.name, ahead, std::move(entry.part.ahead));
    } catch (...) {
      entry.failure = std::current_exception();
    }
  };
  const unsigned workers = unsigned(std::min<size_t>(threads, to_parse.size()));
  for_each_on_cores(to_parse.size(), [&](size_t i) { parse(*to_parse[i]); }, std::max(workers, 1u));
  // A part whose text lacks rows the parse could not take is read again,
  // whole, here: the package serves one thread at a time.
  for (SheetEntry* entry : to_parse) {
    if (entry->failure || !entry->rows.unwritten) continue;
    entry->rows = WorksheetRows{};
    entry->part.ahead = RowsReadAhead{};
    auto bytes = context.package.read_part(entry->rel->target, kMaxPartBytes);
    if (bytes && *bytes) {
      entry->part.bytes = std::move(**bytes);
      parse(*entry);
    } else if (!bytes) {
      if (bytes.error().kind == Kind::TooLarge) return std::unexpected(bytes.error());
      entry->error = std::move(bytes.error());
    } else {
      entry->error = SpreadsheetFileError{Kind::InvalidSpreadsheet, "missing part " + entry->rel->target};
    }
  }

  std::vector<std::optional<size_t>> sheet_map;
  std::vector<bool> worksheet_flags;
  std::vector<std::vector<CellRef>> dynamic_formulas;
  bool formulas = false;
  for (SheetEntry& entry : entries) {
    worksheet_flags.push_back(false);
    const std::string& name = entry.name;
    const RelationshipRecord* r = entry.rel;
    if (!r) {
      push_notice(context.notices, "sheet \"" + entry.raw_name + "\" has no part; skipped");
      sheet_map.emplace_back();
      continue;
    }
    if (r->kind() == "chartsheet") {
      sheet_map.emplace_back();
      continue;
    }
    if (r->kind() != "worksheet") {
      push_notice(context.notices, "sheet \"" + entry.raw_name + "\" is a " + std::string(r->kind()) + " and was skipped");
      sheet_map.emplace_back();
      continue;
    }
    if (entry.failure) std::rethrow_exception(entry.failure);
    if (dynamic_formulas.size() <= entry.index) dynamic_formulas.resize(entry.index + 1);
    dynamic_formulas[entry.index] = std::move(entry.rows.dynamic_formulas);
    formulas = formulas || entry.rows.formulas;
    std::expected<Shared<Sheet>, SpreadsheetFileError> read =
        entry.error ? std::expected<Shared<Sheet>, SpreadsheetFileError>(std::unexpected(std::move(*entry.error)))
                    : finish_worksheet(context, std::move(entry.rows), entry.part.relationships);
    Shared<Sheet> sheet;
    if (read) {
      sheet = std::move(*read);
      if (auto tables = read_sheet_pivot_tables(context, pivots, name, r->target)) {
        sheet.make_mut().pivots = std::move(*tables);
      } else {
        push_notice(context.notices, "PivotTables on sheet \"" + name +
                                         "\" could not be read: " + spreadsheet_file_error_message(tables.error()));
      }
    } else {
      if (read.error().kind == Kind::TooLarge) return std::unexpected(read.error());
      push_notice(context.notices, "sheet \"" + name + "\" could not be read: " + spreadsheet_file_error_message(read.error()));
      sheet = Shared<Sheet>::make(name);
    }
    const auto state = entry.element->attr_text("state");
    sheet.make_mut().visibility = state == "veryHidden" ? SheetVisibility::VeryHidden
                                  : state == "hidden"   ? SheetVisibility::Hidden
                                                        : SheetVisibility::Visible;
    sheet.make_mut().kept_parts = keep_sheet_items(keeper, context, r->target, name, entry.objects);
    worksheet_flags.back() = true;
    sheet_map.emplace_back(entry.index);
    wb.sheets[entry.index] = std::move(sheet);
  }
  if (wb.sheets.empty()) {
    push_notice(context.notices, std::string_view("the workbook has no worksheets; added an empty sheet"));
    wb.sheets.push_back(Shared<Sheet>::make("Sheet1"));
  }
  wb.active_sheet = active_tab < sheet_map.size() && sheet_map[active_tab] ? *sheet_map[active_tab] : 0;

  wb.kept_parts = keep_workbook_items(keeper, context, workbook_part, book, worksheet_flags);
  read_defined_names(book, sheet_map, wb, context.notices);
  read_doc_props(context, *package_rels, wb.props);
  if (const RelationshipRecord* vba = find_relationship_by_kind(*rels, "vbaProject")) {
    if (auto done = read_vba_project(context, *vba, wb); !done) return std::unexpected(done.error());
  }
  // Every sheet and name is in place: calls of LAMBDA names take the
  // spelling of their definitions.
  wb.respell_all_lambda_calls();
  return XlsxRead{std::move(wb), std::move(context.notices), std::move(dynamic_formulas), formulas};
}

}  // namespace tavix
