#include "sheet/engine/filter_values.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "common/text/utf8.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/queries.h"
#include "sheet/model/style.h"
#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

// A value and the style it is shown with: equal keys show equal texts.
struct ValueStyleKey {
  ValueKind kind = ValueKind::Empty;
  StyleId style = 0;
  uint64_t bits = 0;      // a number's bits, a boolean or an error code
  std::string_view text;  // a text's bytes (owned by the cell)
  friend bool operator==(const ValueStyleKey&, const ValueStyleKey&) = default;
};

std::size_t hash_of(const ValueStyleKey& k) noexcept {
  uint64_t h = k.bits * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.style) << 32 | uint64_t(k.kind));
  if (!k.text.empty()) h ^= std::hash<std::string_view>()(k.text) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 29;
  return std::size_t(h);
}

// A second, independent hash of a text (FNV-1a).
uint64_t second_hash(std::string_view t) noexcept {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : t) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// The distinct keys met so far: open addressing, each slot holding the
// whole key but a text's bytes, which the length and two independent
// hashes (64 and 32 bits) stand for. A probe then never reads another
// cell's text: a column of a million cells costs a million probes of one
// slot each, not a million cache misses on texts met long before; and a
// slot fills half a cache line. (Two texts agreeing in both hashes and the
// length would share one line of the list; by chance that is far less
// likely than a failing memory chip.)
class KeyIndex {
 public:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Probe {
    uint64_t hash2 = 0;  // a text's second hash
    uint64_t bits = 0;   // a number's bits, a boolean, an error code or a text's length
    uint32_t hash = 0;   // also the place in the table
    StyleId style = 0;
    ValueKind kind = ValueKind::Empty;
  };
  static Probe probe_of(const ValueStyleKey& k) {
    const bool text = k.kind == ValueKind::Text;
    return {text ? second_hash(k.text) : 0, text ? uint64_t(k.text.size()) : k.bits, uint32_t(hash_of(k)), k.style,
            k.kind};
  }
  uint32_t find(const Probe& p) const {
    if (slots_.empty()) return kEmpty;
    for (std::size_t i = p.hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.entry == kEmpty) return kEmpty;
      if (s.hash2 == p.hash2 && s.bits == p.bits && s.hash == p.hash && s.style == p.style && s.kind == p.kind)
        return s.entry;
    }
  }
  // Asks the memory for the slot a probe starts at, ahead of find.
  void prefetch(const Probe& p) const noexcept {
    if (!slots_.empty()) __builtin_prefetch(&slots_[p.hash & mask_]);
  }
  void insert(const Probe& p, uint32_t entry) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{p.hash2, p.bits, p.hash, p.style, entry, p.kind});
    ++count_;
  }

 private:
  // A probe and its entry, in half a cache line.
  struct alignas(32) Slot {
    uint64_t hash2 = 0;
    uint64_t bits = 0;
    uint32_t hash = 0;
    StyleId style = 0;
    uint32_t entry = kEmpty;
    ValueKind kind = ValueKind::Empty;
  };
  static_assert(sizeof(Slot) == 32);
  void place(const Slot& slot) {
    std::size_t i = slot.hash & mask_;
    while (slots_[i].entry != kEmpty) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.entry != kEmpty) place(s);
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

ValueStyleKey key_of(const Value& v, StyleId style) {
  ValueStyleKey k;
  k.kind = v.kind();
  k.style = style;
  switch (v.kind()) {
    case ValueKind::Number: {
      double d = v.as_number();
      if (d == 0) d = 0;  // -0 shows as 0
      k.bits = std::bit_cast<uint64_t>(d);
      break;
    }
    case ValueKind::Bool: k.bits = v.as_bool() ? 1 : 0; break;
    case ValueKind::Error: k.bits = uint64_t(v.as_error()); break;
    case ValueKind::Text: k.text = v.as_text(); break;
    default: break;
  }
  return k;
}

// The first eight bytes of `s` as one big-endian number, zeros past its
// end: two such numbers order as the texts' first eight bytes do.
uint64_t big_endian_prefix(std::string_view s) noexcept {
  uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (i < s.size() ? uint64_t(static_cast<unsigned char>(s[i])) : 0);
  return v;
}

void add_colour(std::vector<FilterColour>& list, std::unordered_set<uint64_t>& seen, const Color& c,
                const Theme& theme) {
  if (c.is_auto()) return;
  const uint64_t id = uint64_t(c.kind) << 56 | uint64_t(c.theme_index) << 48 | uint64_t(uint16_t(c.tint)) << 32 | c.rgb;
  if (!seen.insert(id).second) return;
  const std::optional<Rgb8> rgb = c.to_rgb(theme);
  if (!rgb) return;
  list.push_back({c, uint32_t(rgb->r) << 16 | uint32_t(rgb->g) << 8 | rgb->b});
}

}  // namespace

ColumnFilterList column_filter_values(const Workbook& workbook, const Sheet& sheet, const RangeRef& range,
                                      uint32_t col) {
  ColumnFilterList out;
  if (range.end.row <= range.start.row) return out;
  const bool date1904 = workbook.date_system == DateSystem::D1904;

  // One entry per distinct (value, style); then one per distinct text.
  struct Entry {
    const Value* value;  // the cell's (or the spill's): the sheet does not change meanwhile
    std::string text;
    std::optional<FilterDate> date;
  };
  std::vector<Entry> entries;
  KeyIndex index;
  std::unordered_map<StyleId, Shared<ParsedFormat>> formats;
  std::unordered_set<StyleId> styles_seen;
  std::optional<StyleId> last_style;
  std::unordered_set<uint64_t> fills_seen, fonts_seen;
  // Formula texts shown in place of values: every such cell is its own text.
  std::vector<std::string> formula_texts;
  // The stored values the entries point at (a look at a cell lasts while it
  // is held; a copy shares a text's string).
  std::deque<Value> stored;

  // The column is read in runs of rows: first each row's cell, style and
  // key, asking for the key's slot of the index; then the keys are looked
  // up in row order, their slots by then on their way from memory. With
  // 100,000 distinct values the index outgrows the caches, and waiting for
  // one slot at a time would cost most of the time.
  struct Pending {
    const Value* value = nullptr;
    StyleId style = 0;
    uint32_t row = 0;
    bool formula_text = false;
    KeyIndex::Probe probe;
  };
  constexpr uint32_t kRun = 32;
  Pending pending[kRun];
  static const Value kEmptyValue;
  const Band* band = nullptr;
  uint32_t band_number = UINT32_MAX;
  constexpr std::size_t kReadBand = 8 * detail::kBandRows;  // cells of up to about eight columns
  bool band_read = false;
  CellPtr band_cells[detail::kBandRows];
  const uint32_t first = range.start.row + 1;
  const uint32_t last = range.end.row;
  for (uint32_t run = first;; run += kRun) {
    const uint32_t run_end = last - run < kRun ? last : run + kRun - 1;
    uint32_t count = 0;
    for (uint32_t r = run;; ++r) {
      // The row's cell: its band is looked up once per band of rows; a
      // band of a narrow table is read through once for the column's cells.
      if ((r >> detail::kBandShift) != band_number) {
        band_number = r >> detail::kBandShift;
        band = sheet.cells.band(band_number);
        band_read = band != nullptr && band->size() <= kReadBand;
        if (band_read) {
          std::fill(std::begin(band_cells), std::end(band_cells), nullptr);
          for (std::size_t i = 0; i < band->size(); ++i)
            if (band->col(i) == col) band_cells[band->row_in_band(i)] = band->cell(i);
        }
      }
      const uint32_t row_in_band = r & (detail::kBandRows - 1);
      const CellPtr cell = band == nullptr ? CellPtr()
                           : band_read     ? band_cells[row_in_band]
                                           : band->find(row_in_band, col);
      const StyleId style = cell != nullptr ? cell->style : sheet.style_id_at(r, col);
      if (style != last_style && styles_seen.insert(style).second) {
        const Style& st = workbook.styles->get(style);
        if (st.fill.pattern != FillPattern::None) add_colour(out.fill_colours, fills_seen, st.fill.fg, workbook.theme);
        add_colour(out.font_colours, fonts_seen, st.font.color, workbook.theme);
      }
      last_style = style;
      const Value* shown = nullptr;
      if (cell != nullptr && !cell->value.is_empty()) {
        shown = &stored.emplace_back(cell->value);
      } else if (cell == nullptr || !cell->formula) {
        shown = sheet.spills.find({r, col});
      }
      const Value& v = shown != nullptr ? *shown : kEmptyValue;
      if (v.is_empty()) {
        out.has_blanks = true;
      } else {
        Pending& p = pending[count++];
        p.value = &v;
        p.style = style;
        p.row = r;
        p.formula_text = sheet.show_formulas && cell != nullptr && cell->formula;
        if (!p.formula_text) {
          p.probe = KeyIndex::probe_of(key_of(v, style));
          index.prefetch(p.probe);
        }
      }
      if (r == run_end) break;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const Pending& p = pending[i];
      if (p.formula_text) {
        formula_texts.push_back(grid_cell_text(workbook, sheet, p.row, col));
        continue;
      }
      if (index.find(p.probe) != KeyIndex::kEmpty) continue;
      const Value& v = *p.value;
      const StyleId style = p.style;
      Entry e{&v, {}, std::nullopt};
      // The text the cell shows, as cell_display_text makes it, with the
      // style's parsed format looked up once per style.
      auto f = formats.find(style);
      if (f == formats.end())
        f = formats.emplace(style, parsed_number_format(workbook.styles->get(style).num_fmt.view())).first;
      FormattedValue formatted = format_value(v, *f->second, date1904);
      if (formatted.fill && utf8::is_boundary(formatted.text, formatted.fill->position))
        formatted.text.insert(formatted.fill->position, 1, ' ');
      e.text = std::move(formatted.text);
      if (v.is_number()) {
        if (has_date_section(*f->second)) {
          if (std::optional<SerialDateTime> dt = serial_to_datetime(date1904, v.as_number()))
            e.date = FilterDate{dt->year, dt->month, dt->day};
        }
      }
      entries.push_back(std::move(e));
      index.insert(p.probe, uint32_t(entries.size() - 1));
    }
    if (run_end == last) break;
  }

  // Sort by value (numbers, texts, booleans, errors), then by text; equal
  // texts merge into the first. Texts sort by their lower-cased form, whose
  // first eight bytes, read as one big-endian number, settle most
  // comparisons without reaching the texts.
  struct SortItem {
    uint64_t prefix = 0;
    uint32_t index = 0;
    bool text = false;
  };
  std::vector<std::string> keys(entries.size());
  std::vector<SortItem> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    order[i].index = uint32_t(i);
    if (!entries[i].value->is_text()) continue;
    keys[i] = fold_lower(entries[i].value->as_text());
    order[i].text = true;
    order[i].prefix = big_endian_prefix(keys[i]);
  }
  std::sort(order.begin(), order.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.text && b.text) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      if (const int c = keys[a.index].compare(keys[b.index]); c != 0) return c < 0;
    } else {
      const std::weak_ordering o = Value::sort_key_compare(*entries[a.index].value, *entries[b.index].value);
      if (o != 0) return o < 0;
    }
    return a.index < b.index;  // the first met first
  });
  // The filter compares texts ignoring ASCII case: texts equal that way are
  // one entry, spelled as first met.
  // Texts equal but for ASCII case have one lower-cased key, so they stand
  // together in the order: each is checked against its group only. Other
  // values (numbers shown alike by different styles) go through a set.
  std::unordered_set<std::string> texts_seen;
  std::vector<const std::string*> group;  // the shown texts of the group so far
  const std::string* group_key = nullptr;
  uint64_t group_prefix = 0;
  out.values.reserve(entries.size());
  for (const SortItem& item : order) {
    const Entry& e = entries[item.index];
    if (item.text) {
      // (The prefixes tell most groups apart without reading the keys.)
      if (group_key == nullptr || group_prefix != item.prefix || *group_key != keys[item.index]) group.clear();
      group_key = &keys[item.index];
      group_prefix = item.prefix;
      const auto same = [&](const std::string* t) { return equals_ascii_caseless(*t, e.text); };
      if (std::find_if(group.begin(), group.end(), same) != group.end()) continue;
      group.push_back(&e.text);
    } else if (!texts_seen.insert(ascii_lower(e.text)).second) {
      continue;
    }
    out.values.push_back({e.text, true, e.date});
  }
  std::sort(formula_texts.begin(), formula_texts.end());
  for (std::string& t : formula_texts) {
    if (!texts_seen.insert(ascii_lower(t)).second) continue;
    out.values.push_back({std::move(t), true, std::nullopt});
  }

  // The ticks of the column's current values criterion.
  if (sheet.autofilter && sheet.autofilter->range == range && col >= range.start.col) {
    const auto it = sheet.autofilter->criteria.find(col - range.start.col);
    if (it != sheet.autofilter->criteria.end()) {
      if (const auto* c = std::get_if<filter::Values>(&it->second)) {
        // The filter compares ignoring ASCII case: so does the lookup.
        std::unordered_set<std::string> wanted;
        for (const std::string& w : c->values) wanted.insert(ascii_lower(w));
        const auto named = [&](std::string_view text) { return wanted.contains(ascii_lower(text)); };
        std::unordered_map<std::string_view, std::size_t> position;
        for (std::size_t i = 0; i < out.values.size(); ++i) {
          out.values[i].included = named(out.values[i].text);
          position.emplace(out.values[i].text, i);
        }
        // A value named by its plain text (a number stored as 1.5 shown
        // as 1,50 €) is ticked too.
        for (const Entry& e : entries) {
          const std::string plain = e.value->display_text();
          if (plain == e.text || !named(plain)) continue;
          if (auto p = position.find(e.text); p != position.end()) out.values[p->second].included = true;
        }
        out.blanks_included = c->blanks;
      }
    }
  }
  return out;
}

std::optional<JsonValue> filter_colour_json(const Color& color) {
  switch (color.kind) {
    case ColorKind::Auto: return std::nullopt;
    case ColorKind::Rgb: return JsonValue(rgb_to_hex(color.rgb));
    case ColorKind::Theme: {
      // The reader truncates tint × 1000: a value a little past the whole
      // thousandth reads back as exactly that thousandth.
      const double t = color.tint == 0 ? 0.0 : (double(color.tint) + (color.tint > 0 ? 0.25 : -0.25)) / 1000.0;
      return JsonValue{{"theme", color.theme_index}, {"tint", t}};
    }
  }
  return std::nullopt;
}

}  // namespace tavix
