#include "sheet/engine/cmd/edit_find.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/memory_reuse.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

bool is_ascii(std::string_view s) noexcept {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<char32_t> scalars(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  int32_t i = 0;
  const int32_t n = int32_t(s.size());
  while (i < n) {
    UChar32 c = 0;
    U8_NEXT(s.data(), i, n, c);
    out.push_back(c < 0 ? 0xFFFD : char32_t(c));
  }
  return out;
}

// Every occurrence of `what` (exact bytes), left to right without overlap.
std::string replace_exact(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}

bool is_boundary(std::string_view s, std::size_t at) noexcept {
  return at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80;
}

// A match's place in the search order of its sheet: (row, column) along
// the rows, (column, row) down the columns, packed into one number.
uint64_t search_key(uint32_t row, uint32_t col, bool by_columns) noexcept {
  return by_columns ? uint64_t(col) << 32 | row : uint64_t(row) << 32 | col;
}

// One match of next mode: the first of the search, or the first after the
// active cell. Only the best so far is kept, so a search with a million
// matches holds two texts, not a million.
struct FindMatch {
  bool found = false;
  std::size_t sheet = 0;
  uint64_t key = 0;
  uint32_t row = 0;
  uint32_t col = 0;
  std::string text;

  // Sheets are searched in ascending order, so a match on a later sheet
  // never comes before one already kept.
  void offer(std::size_t si, uint64_t k, uint32_t r, uint32_t c, std::string_view t) {
    if (found && (si != sheet || k >= key)) return;
    found = true;
    sheet = si;
    key = k;
    row = r;
    col = c;
    text.assign(t);
  }
};

// The matches of list mode, kept compact while the sheets are searched: the
// JSON result list is built once the count is known, so its memory is
// prepared in one step. Texts sit end to end in one buffer.
struct CompactMatches {
  struct Entry {
    uint64_t key = 0;        // place in the search order of its sheet, row and column in it
    uint64_t text_from = 0;  // the text's place in `texts`
    uint32_t text_size = 0;
    uint32_t sheet = 0;
  };
  std::vector<Entry> entries;
  std::string texts;
  bool by_columns = false;

  void add(std::size_t sheet, uint64_t key, std::string_view text) {
    entries.push_back({key, texts.size(), uint32_t(text.size()), uint32_t(sheet)});
    texts.append(text);
  }
  CellRef cell(const Entry& e) const {
    const auto high = uint32_t(e.key >> 32), low = uint32_t(e.key);
    return by_columns ? CellRef{low, high} : CellRef{high, low};
  }
  std::string_view text(const Entry& e) const { return std::string_view(texts).substr(e.text_from, e.text_size); }
};

// Heap bytes of one result object ({"cell", "sheet", "value"}: the object,
// three members, three strings) with glibc's block sizes, before texts too
// long to sit inside their string.
constexpr std::size_t kResultEntryBytes = 64 + 3 * 96 + 3 * 48;

// The searched text of each visited cell, built into one reused buffer: a
// formula's own text ("=" and the formula) unless the search looks at values
// or the formula is hidden, else the text the grid shows. A sheet is
// searched cell by cell in the millions, so the number format of each style
// is looked up once per search, not once per cell.
class SearchedText {
public:
  SearchedText(const Workbook& book, bool values) : book_(book), values_(values) {}

  std::string_view of(const Sheet& sheet, const CellEntry& e) {
    const bool hidden = e.cell.formula && is_formula_hidden(book_, sheet, e.row, e.col);
    if (e.cell.formula && !hidden && (!values_ || sheet.show_formulas)) {
      text_.assign("=");
      text_.append(e.cell.formula->text);
      return text_;
    }
    // The value the cell shows: its own, none for a formula not yet
    // calculated, or a spilled value over a style-only cell.
    const Value* value = &e.cell.value;
    if (value->is_empty() && !e.cell.formula) {
      if (const Value* spill = sheet.spills.find(CellRef{e.row, e.col})) value = spill;
    }
    buffer_.clear();
    const FormatInfo info =
        format_value_to(buffer_, *value, format_of(e.cell.style), book_.date_system == DateSystem::D1904);
    text_.assign(buffer_.view());
    // As the grid shows it: one blank where the format repeats its fill.
    if (info.fill && is_boundary(text_, info.fill->position) && info.fill->position <= text_.size()) {
      text_.insert(info.fill->position, 1, ' ');
    }
    return text_;
  }

private:
  const ParsedFormat& format_of(StyleId style) {
    if (style >= formats_.size()) formats_.resize(std::size_t(style) + 1);
    Shared<ParsedFormat>& f = formats_[style];
    if (!f) f = parsed_number_format(book_.styles->get(style).num_fmt.view());
    return *f;
  }

  const Workbook& book_;
  bool values_;
  std::vector<Shared<ParsedFormat>> formats_;  // by style id, filled as met
  FormatBuffer buffer_;
  std::string text_;
};

}  // namespace

void append_fold_lower(std::string& out, std::string_view text) {
  if (is_ascii(text)) {
    // ASCII letters alone change, as the full mapping changes them.
    for (char c : text) out += ascii::lower(c);
    return;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
}

std::string fold_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_fold_lower(out, text);
  return out;
}

bool find_wildcard_match(std::string_view text_utf8, std::string_view pattern) {
  const std::vector<char32_t> text = scalars(text_utf8);
  struct Token {
    char32_t c;
    bool escaped;
  };
  std::vector<Token> tokens;
  const std::vector<char32_t> raw = scalars(pattern);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == U'~') {
      if (i + 1 < raw.size()) tokens.push_back({raw[++i], true});
    } else {
      tokens.push_back({raw[i], false});
    }
  }
  std::size_t t = 0, p = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;
  while (t < text.size()) {
    if (p < tokens.size() && !tokens[p].escaped && tokens[p].c == U'?') {
      ++t;
      ++p;
    } else if (p < tokens.size() && !tokens[p].escaped && tokens[p].c == U'*') {
      star = {p, t};
      ++p;
    } else if (p < tokens.size() && tokens[p].c == text[t]) {
      ++t;
      ++p;
    } else {
      if (!star) return false;
      t = ++star->second;
      p = star->first + 1;
    }
  }
  while (p < tokens.size() && !tokens[p].escaped && tokens[p].c == U'*') ++p;
  return p == tokens.size();
}

CellTextMatcher::CellTextMatcher(std::string_view what, bool match_case, bool whole_cell)
    : what_(match_case ? std::string(what) : fold_lower(what)), match_case_(match_case), whole_cell_(whole_cell) {
  wildcard_ = what_.find_first_of("*?") != std::string::npos;
  if (wildcard_ && !whole_cell_) what_ = "*" + what_ + "*";
  ascii_ = is_ascii(what_);
}

bool cell_text_matches(std::string_view text, const CellTextMatcher& prepared) {
  std::string folded;
  if (!prepared.match_case_) {
    if (!prepared.wildcard_ && prepared.ascii_ && is_ascii(text)) {
      // ASCII folds to ASCII of the same length: compare in place.
      auto same = [](char a, char b) { return ascii_lower_char(a) == b; };
      const std::string& what = prepared.what_;
      if (prepared.whole_cell_) return text.size() == what.size() && std::equal(text.begin(), text.end(), what.begin(), same);
      return what.empty() || std::search(text.begin(), text.end(), what.begin(), what.end(), same) != text.end();
    }
    folded = fold_lower(text);
    text = folded;
  }
  if (prepared.wildcard_) return find_wildcard_match(text, prepared.what_);
  return prepared.whole_cell_ ? text == prepared.what_ : text.find(prepared.what_) != std::string_view::npos;
}

bool cell_text_matches(std::string_view text, std::string_view what, bool match_case, bool whole_cell) {
  return cell_text_matches(text, CellTextMatcher(what, match_case, whole_cell));
}

std::string replace_text_caseless(std::string_view text, std::string_view what, std::string_view with) {
  const std::string lower_text = fold_lower(text);
  const std::string lower_what = fold_lower(what);
  if (lower_text.size() != text.size() || lower_what.empty()) return replace_exact(text, what, with);
  std::string out;
  std::size_t from = 0;
  bool found = false;
  auto piece = [&](std::size_t a, std::size_t b) {
    if (is_boundary(text, a) && is_boundary(text, b)) out.append(text.substr(a, b - a));
  };
  for (std::size_t at = lower_text.find(lower_what); at != std::string::npos; at = lower_text.find(lower_what, from)) {
    found = true;
    piece(from, at);
    out.append(with);
    from = at + lower_what.size();
  }
  if (!found) return std::string(text);
  piece(from, text.size());
  return out;
}

namespace {

// The JSON list of list mode, in the order of `matches`. Each object's keys
// go in their byte order, each placed at the end without a lookup.
JsonValue results_list(const Workbook& book, const CompactMatches& matches) {
  std::size_t bytes = matches.entries.size() * kResultEntryBytes;
  for (const auto& m : matches.entries) {
    if (m.text_size >= 16) bytes += m.text_size + 16;
  }
  prepare_heap_for_small_blocks(bytes);
  JsonValue results = JsonValue::array();
  auto& list = results.get_ref<JsonValue::array_t&>();
  list.reserve(matches.entries.size());
  for (const auto& m : matches.entries) {
    auto& entry = list.emplace_back(JsonValue::value_t::object).get_ref<JsonValue::object_t&>();
    entry.emplace_hint(entry.end(), "cell", matches.cell(m).to_a1());
    entry.emplace_hint(entry.end(), "sheet", book.sheet(m.sheet)->name);
    entry.emplace_hint(entry.end(), "value", matches.text(m));
  }
  return results;
}

}  // namespace

CommandResult find_command(EngineState& state, const JsonValue& params) {
  auto what = require_str(params, "what", "edit.find");
  if (!what) return std::unexpected(std::move(what.error()));
  const bool match_case = param_bool(params, "matchCase").value_or(false);
  const bool whole_cell = param_bool(params, "wholeCell").value_or(false);
  const bool values = param_str(params, "lookIn") == std::optional<std::string_view>("values");
  const bool by_columns = param_bool(params, "byColumns").value_or(false);
  const bool all = param_bool(params, "all").value_or(false);
  const bool workbook_wide = param_str(params, "within") == std::optional<std::string_view>("workbook");
  const std::string wanted(*what);
  state.last_find = params;

  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const Workbook& book = *w->workbook;
  const std::size_t active_sheet = book.active_sheet;
  const CellTextMatcher matcher(wanted, match_case, whole_cell);
  SearchedText searched(book, values);
  const std::size_t first = workbook_wide ? 0 : active_sheet;
  const std::size_t last = workbook_wide ? book.sheets.size() : active_sheet + 1;

  // Next mode keeps only the first match and the first after the active cell;
  // list mode keeps every match, compactly, until the count is known.
  const CellRef at = w->active_cell;
  const uint64_t at_key = search_key(at.row, at.col, by_columns);
  FindMatch first_match, next_match;
  CompactMatches matches;
  matches.by_columns = by_columns;
  if (all) {
    // Room for every visited cell: only the pages the matches reach are
    // ever written, on prepared memory, and the list never moves as it grows.
    std::size_t visited = 0;
    for (std::size_t si = first; si < last; ++si) {
      if (const Sheet* sheet = book.sheet(si)) visited += sheet->cells.len();
    }
    prepare_heap_for_small_blocks(visited * (sizeof(CompactMatches::Entry) + 8));
    matches.entries.reserve(visited);
    matches.texts.reserve(visited * 4);
  }

  std::size_t count = 0;
  for (std::size_t si = first; si < last; ++si) {
    const Sheet* sheet = book.sheet(si);
    if (sheet == nullptr) continue;
    const std::size_t sheet_start = matches.entries.size();
    for (CellEntry e : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      const std::string_view text = searched.of(*sheet, e);
      if (!cell_text_matches(text, matcher)) continue;
      ++count;
      const uint64_t key = search_key(e.row, e.col, by_columns);
      if (all) {
        matches.add(si, key, text);
        continue;
      }
      first_match.offer(si, key, e.row, e.col, text);
      if (si > active_sheet || (si == active_sheet && key > at_key)) next_match.offer(si, key, e.row, e.col, text);
    }
    // Column order within the sheet, on the matches only.
    if (all && by_columns) {
      std::sort(matches.entries.begin() + std::ptrdiff_t(sheet_start), matches.entries.end(),
                [](const CompactMatches::Entry& x, const CompactMatches::Entry& y) { return x.key < y.key; });
    }
  }
  if (count == 0) return command_message("We couldn't find what you were looking for: " + wanted);

  JsonValue out = JsonValue::object();
  out["count"] = count;
  if (all) {
    out["results"] = results_list(book, matches);
    return out;
  }
  // No match after the active cell: the search wraps around to the first.
  const FindMatch& hit = next_match.found ? next_match : first_match;
  w->activate_sheet(hit.sheet);
  const CellRef cell{hit.row, hit.col};
  w->set_selection({RangeRef::single(cell)}, cell, cell);
  out["cell"] = cell.to_a1();
  out["sheet"] = hit.sheet;
  out["value"] = hit.text;
  return out;
}

CommandResult replace_command(EngineState& state, const JsonValue& params) {
  auto what_param = require_str(params, "what", "edit.replace");
  if (!what_param) return std::unexpected(std::move(what_param.error()));
  const std::string what(*what_param);
  const std::string with(param_str(params, "with").value_or(""));
  const bool match_case = param_bool(params, "matchCase").value_or(false);
  const bool whole_cell = param_bool(params, "wholeCell").value_or(false);
  const bool all = param_bool(params, "all").value_or(true);
  const bool workbook_wide = param_str(params, "within") == std::optional<std::string_view>("workbook");
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const CellRef active = w->active_cell;

  int32_t replaced = 0;
  auto body = [&](EditSession& s) -> CommandResult {
    const std::size_t active_sheet = s.workbook.active_sheet;
    const std::size_t first = workbook_wide ? 0 : active_sheet;
    const std::size_t last = workbook_wide ? s.workbook.sheets.size() : active_sheet + 1;
    for (std::size_t si = first; si < last; ++si) {
      const Sheet* sheet = s.workbook.sheet(si);
      if (sheet == nullptr) continue;
      struct Candidate {
        uint32_t row, col;
        std::string text;
      };
      std::vector<Candidate> candidates;
      const CellTextMatcher matcher(what, match_case, whole_cell);
      auto consider = [&](uint32_t row, uint32_t col) {
        std::string text = sheet->input_text_at(row, col);
        if (cell_text_matches(text, matcher)) candidates.push_back({row, col, std::move(text)});
      };
      if (all) {
        for (CellEntry e : sheet->cells.iter_range(RangeRef::whole_sheet())) consider(e.row, e.col);
      } else if (sheet->cell_at(active.row, active.col) != nullptr) {
        consider(active.row, active.col);
      }
      for (const Candidate& c : candidates) {
        std::string text = whole_cell   ? with
                           : match_case ? replace_exact(c.text, what, with)
                                        : replace_text_caseless(c.text, what, with);
        ParsedEntry entry;
        if (auto parsed = parse_cell_entry(text, si, c.row, c.col, s.workbook)) {
          entry = std::move(*parsed);
        } else {
          entry.cell = Cell::from_value(Value::text(std::move(text)), kDefaultStyleId);
        }
        Sheet* out = s.sheet_mut(si);
        if (entry.remove) {
          out->take_cell(c.row, c.col);
        } else {
          out->set_cell(c.row, c.col, std::move(entry.cell));
        }
        s.mark_changed(si, c.row, c.col);
        ++replaced;
      }
    }
    return JsonValue();
  };
  auto done = run_edit(state, body);
  if (!done) return done;
  JsonValue out = JsonValue::object();
  out["replaced"] = replaced;
  return out;
}

}  // namespace tavix
