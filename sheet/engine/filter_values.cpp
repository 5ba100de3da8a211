#include "sheet/engine/filter_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"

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

struct ValueStyleKeyHash {
  std::size_t operator()(const ValueStyleKey& k) const noexcept {
    std::size_t h = std::hash<uint64_t>()(k.bits ^ (uint64_t(k.style) << 40) ^ (uint64_t(k.kind) << 60));
    if (!k.text.empty()) h ^= std::hash<std::string_view>()(k.text) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  }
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

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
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
    Value value;
    std::string text;
    std::optional<FilterDate> date;
  };
  std::vector<Entry> entries;
  std::unordered_map<ValueStyleKey, std::size_t, ValueStyleKeyHash> index;
  std::unordered_set<StyleId> styles_seen;
  std::unordered_set<uint64_t> fills_seen, fonts_seen;
  // Formula texts shown in place of values: every such cell is its own text.
  std::vector<std::string> formula_texts;

  for (uint32_t r = range.start.row + 1;; ++r) {
    const StyleId style = sheet.style_id_at(r, col);
    if (styles_seen.insert(style).second) {
      const Style& st = workbook.styles->get(style);
      if (st.fill.pattern != FillPattern::None) add_colour(out.fill_colours, fills_seen, st.fill.fg, workbook.theme);
      add_colour(out.font_colours, fonts_seen, st.font.color, workbook.theme);
    }
    const Value v = sheet.value_at(r, col);
    if (v.is_empty()) {
      out.has_blanks = true;
    } else if (sheet.show_formulas && sheet.cell_at(r, col) != nullptr && sheet.cell_at(r, col)->formula) {
      formula_texts.push_back(grid_cell_text(workbook, sheet, r, col));
    } else {
      const ValueStyleKey key = key_of(v, style);
      if (!index.contains(key)) {
        Entry e{v, {}, std::nullopt};
        e.text = cell_display_text(workbook, sheet, r, col);
        if (v.is_number()) {
          const Style& st = workbook.styles->get(style);
          if (has_date_section(*parsed_number_format(st.num_fmt.view()))) {
            if (std::optional<SerialDateTime> dt = serial_to_datetime(date1904, v.as_number()))
              e.date = FilterDate{dt->year, dt->month, dt->day};
          }
        }
        // The key's text view points into the value the entry now holds.
        const ValueStyleKey kept = key_of(e.value, style);
        entries.push_back(std::move(e));
        index.emplace(kept, entries.size() - 1);
      }
    }
    if (r == range.end.row) break;
  }

  // Sort by value (numbers, texts, booleans, errors), then by text; equal
  // texts merge into the first.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::string> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value.is_text()) keys[i] = fold_lower(entries[i].value.as_text());
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Value& x = entries[a].value;
    const Value& y = entries[b].value;
    if (x.is_text() && y.is_text()) {
      if (keys[a] != keys[b]) return keys[a] < keys[b];
    } else {
      const std::weak_ordering o = Value::sort_key_compare(x, y);
      if (o != 0) return o < 0;
    }
    return a < b;  // the first met first
  });
  // The filter compares texts ignoring ASCII case: texts equal that way are
  // one entry, spelled as first met.
  std::unordered_set<std::string> texts_seen;
  texts_seen.reserve(entries.size() + formula_texts.size());
  out.values.reserve(entries.size());
  for (std::size_t i : order) {
    if (!texts_seen.insert(lower_ascii(entries[i].text)).second) continue;
    out.values.push_back({entries[i].text, true, entries[i].date});
  }
  std::sort(formula_texts.begin(), formula_texts.end());
  for (std::string& t : formula_texts) {
    if (!texts_seen.insert(lower_ascii(t)).second) continue;
    out.values.push_back({std::move(t), true, std::nullopt});
  }

  // The ticks of the column's current values criterion.
  if (sheet.autofilter && sheet.autofilter->range == range && col >= range.start.col) {
    const auto it = sheet.autofilter->criteria.find(col - range.start.col);
    if (it != sheet.autofilter->criteria.end()) {
      if (const auto* c = std::get_if<filter::Values>(&it->second)) {
        // The filter compares ignoring ASCII case: so does the lookup.
        std::unordered_set<std::string> wanted;
        for (const std::string& w : c->values) wanted.insert(lower_ascii(w));
        const auto named = [&](std::string_view text) { return wanted.contains(lower_ascii(text)); };
        std::unordered_map<std::string_view, std::size_t> position;
        for (std::size_t i = 0; i < out.values.size(); ++i) {
          out.values[i].included = named(out.values[i].text);
          position.emplace(out.values[i].text, i);
        }
        // A value named by its plain text (a number stored as 1.5 shown
        // as 1,50 €) is ticked too.
        for (const Entry& e : entries) {
          const std::string plain = e.value.display_text();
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
    case ColorKind::Rgb: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string s = "#";
      for (int shift = 20; shift >= 0; shift -= 4) s.push_back(kHex[(color.rgb >> shift) & 0xF]);
      return JsonValue(s);
    }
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
