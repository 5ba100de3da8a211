/*
 * Fills the table style dialog from the document's styles and writes the result as JSON. The style
 * at the caret decides which style is edited or built upon; that style is resolved and split into
 * thirteen regions, each turned into the texts and flags its controls show. The regions are stored
 * in the form's order, not the style sheet's, so an index must pass through form_region_of. The
 * seed holds the form twice, once to edit and once as it was at the start.
 */
#include "word/ui/dialogs/detail/table_style_dialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "word/ui/field_numbers.h"

namespace tavix::word::ui {

// The table only swaps places, so every region keeps a slot of its own: region 5 goes to 7 and 7
// to 5, 9 to 10 and 10 to 9. It is therefore its own inverse. A region of 13 or more falls back to
// slot 0.
std::uint32_t form_region_of(std::uint32_t region) {
  // The form lists the banded rows before the banded columns and the
  // left-hand corner cells before the right-hand ones.
  static constexpr std::uint32_t form[13] = {0, 1, 2, 3, 4, 7, 8, 5, 6, 10, 9, 12, 11};
  return region < 13 ? form[region] : 0;
}

std::string size_field_text(double points, bool comma) {
  // NaN has to be caught first, as it would pass none of the comparisons below.
  if (std::isnan(points)) return "0";
  const double rounded = std::round(points);
  // A size within a hundredth of a whole number is shown without decimals: 11.995 gives "12",
  // while 11.98 gives "12.0" and 10.46 gives "10.5".
  if (std::fabs(points - rounded) < 0.01) {
    // Converting a double outside the 64-bit range to an integer is undefined, so such sizes are
    // held to the nearest limit.
    if (rounded >= 9223372036854775807.0) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (rounded <= -9223372036854775808.0) return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(std::int64_t(rounded));
  }
  char buf[400];
  // to_chars writes a point whatever the locale, so the comma is put in afterwards when asked for.
  const auto r = std::to_chars(buf, buf + sizeof buf, points, std::chars_format::fixed, 1);
  std::string text(buf, r.ptr);
  if (comma) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

RegionFields table_style_region_fields(const CharProps& chr, const PartFormat& settings) {
  // The character settings combine the whole table's with the region's, so a region also shows
  // what it takes from the table. Fill, alignment and borders come from the region alone.
  const CharProps c = CharProps::merged(chr, settings.chr);
  RegionFields out;
  if (c.font) out.font = *c.font;
  if (c.size) out.size = size_field_text(*c.size, decimal_comma());
  // An automatic colour has no fixed value to show, so the field keeps its default.
  if (c.color && !c.color->is_auto) out.color = c.color->rgb.to_hex();
  if (settings.fill) out.fill = settings.fill->to_hex();
  // One axis is enough to name a cell; the unset one counts as top or left. Vertical centre alone
  // gives names[1][0], "centerLeft", and with neither set the field keeps its default.
  if (settings.v_align || settings.align) {
    static constexpr const char* names[3][3] = {{"topLeft", "topCenter", "topRight"},
                                                {"centerLeft", "center", "centerRight"},
                                                {"bottomLeft", "bottomCenter", "bottomRight"}};
    const int v = settings.v_align == CellVAlign::Center ? 1 : settings.v_align == CellVAlign::Bottom ? 2 : 0;
    const int h = settings.align == Align::Center ? 1 : settings.align == Align::Right ? 2 : 0;
    out.align = names[v][h];
  }
  if (settings.borders) {
    const auto sides = settings.borders->sides();
    for (std::size_t i = 0; i < 6; ++i) out.borders[i] = *sides[i];
  }
  out.bold = c.bold.value_or(false);
  out.italic = c.italic.value_or(false);
  // An underline explicitly set to none counts as off, the same as one not set.
  out.underline = c.underline && *c.underline != Underline::None;
  return out;
}

TableStyleForm table_style_form(const StyleSheet& sheet, std::string_view id) {
  TableStyleForm form;
  const auto resolved = sheet.resolved_table_style(id);
  // An unknown style gives a form with all regions at their defaults, not an error.
  if (!resolved) return form;
  for (std::uint32_t region = 0; region < 13; ++region)
    form[form_region_of(region)] = table_style_region_fields(resolved->chr, resolved->part_format(TableRegion(region)));
  return form;
}

std::optional<std::string> current_table_style(const Session& session) {
  // The moving end of the selection decides, so a selection that starts elsewhere and ends in a
  // table counts as in it.
  const Pos& caret = session.selection().focus;
  const auto cell = path_enclosing_cell(caret.path);
  if (!cell) return std::nullopt;
  const Table* table = session.document().table_at_path(caret.story, cell->table);
  if (table == nullptr || !table->props.style) return std::nullopt;
  const Style* style = session.document().styles->get(*table->props.style);
  // The id is checked against the style sheet, so callers can look up the returned style without
  // meeting a missing one or one of another kind.
  if (style == nullptr || style->kind != StyleKind::Table) return std::nullopt;
  return style->id;
}

std::optional<TableStyleSeed> table_style_dialog_seed(const Session& session, std::string_view dialog) {
  const StyleSheet& sheet = *session.document().styles;
  const std::optional<std::string> current = current_table_style(session);
  TableStyleSeed seed;
  if (dialog == "newTableStyle") {
    seed.based_on = current.value_or("TableGrid");
    // Takes the first free number: with "Table Style 1" and "Table Style 2" present the name is
    // "Table Style 3". If all 999 are taken the name stays at its default.
    for (int n = 1; n <= 999; ++n) {
      std::string name = "Table Style " + std::to_string(n);
      if (sheet.find(name) == nullptr) {
        seed.name = std::move(name);
        break;
      }
    }
  } else {
    // Any other dialog name means editing the style at the caret, which is impossible without one.
    if (!current) return std::nullopt;
    const Style* style = sheet.get(*current);
    seed.name = style->name;
    seed.based_on = style->based_on.value_or("");
    seed.editing = style->id;
  }
  // An edited style shows its own formatting, a new one that of the style it builds on.
  seed.form = std::make_shared<TableStyleForm>(table_style_form(sheet, seed.editing.value_or(seed.based_on)));
  // A second object, not a second pointer to the first, so edits to the form leave the starting
  // values as they were.
  seed.unedited = std::make_shared<TableStyleForm>(*seed.form);
  return seed;
}

namespace {

JsonValue form_json(const TableStyleForm& form) {
  JsonValue out = JsonValue::array();
  for (const RegionFields& f : form) {
    JsonValue borders = JsonValue::array();
    // Unset borders are kept as null so that a border's place in the array still tells its side; a
    // border without a colour has null there too.
    for (const auto& b : f.borders)
      borders.push_back(b ? JsonValue{{"style", std::string(enum_name(b->style))},
                                      {"width", b->width},
                                      {"color", b->color ? JsonValue(b->color->to_hex()) : JsonValue()}}
                          : JsonValue());
    out.push_back({{"font", f.font},     {"size", f.size},         {"color", f.color},
                   {"fill", f.fill},     {"align", f.align},       {"borders", std::move(borders)},
                   {"bold", f.bold},     {"italic", f.italic},     {"underline", f.underline}});
  }
  return out;
}

}  // namespace

// Both forms are dereferenced, so the seed must hold them, as table_style_dialog_seed ensures.
JsonValue table_style_seed_json(const TableStyleSeed& seed) {
  return JsonValue{{"tableStyleDialog",
                    {{"name", seed.name},
                     {"basedOn", seed.based_on},
                     {"text", seed.text},
                     {"number", seed.number},
                     {"flag", seed.flag},
                     {"editing", seed.editing ? JsonValue(*seed.editing) : JsonValue()},
                     {"form", form_json(*seed.form)},
                     {"unedited", form_json(*seed.unedited)},
                     {"region", seed.region}}}};
}

}  // namespace tavix::word::ui
