// Reading a table style part object, and the mailing label presets.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/label_presets.h"
#include "word/engine/detail/table_style_part.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word {
namespace {

using test::J;

Border line(BorderStyle style, float width, std::optional<Rgb> color = std::nullopt) { return {style, width, color, 0}; }
// A border switched off, which isn't the same as no border given: the latter is an empty optional
// and inherits.
const Border kNone{BorderStyle::None, 0, std::nullopt, 0};

// The same border on all edges, the inner ones included.
Borders all_six(const Border& b) { return Borders{b, b, b, b, b, b}; }

// Starts from empty parts, so the returned format holds just what the JSON set. A refusal is
// recorded as a failure but doesn't stop the test; the format is returned all the same.
PartFormat applied(std::string_view json, TableRegion region = TableRegion::FirstRow) {
  TableStyleParts parts;
  auto r = apply_style_part(parts, region, J(json));
  EXPECT_TRUE(r) << json << ": " << (r ? "" : r.error().display());
  return parts.part_format(region);
}

TEST(TableStylePart, ReadsEachKey) {
  {
    const PartFormat f = applied(R"({"size": 0.5, "bold": true, "italic": false, "color": "#00FF00", "fill": "112233"})");
    // 0.5 is raised to the smallest size, 1, as 5000 below is lowered to the largest, 1638. Size,
    // bold and italic are also written to their `_cs` twins, which must stay in step.
    EXPECT_EQ(f.chr.size, 1.0f);
    EXPECT_EQ(f.chr.size_cs, 1.0f);
    EXPECT_EQ(f.chr.bold, true);
    EXPECT_EQ(f.chr.bold_cs, true);
    EXPECT_EQ(f.chr.italic, false);
    EXPECT_EQ(f.chr.italic_cs, false);
    EXPECT_EQ(f.chr.color, Color::of(Rgb{0, 0xFF, 0}));
    EXPECT_EQ(f.fill, (Rgb{0x11, 0x22, 0x33}));
  }
  EXPECT_EQ(applied(R"({"size": 5000})").chr.size, 1638.0f);
  // A size or bold value of the wrong type is skipped without an error, unlike a bad alignment,
  // font or colour, which is refused.
  EXPECT_EQ(applied(R"({"size": "12", "bold": "yes"})"), PartFormat{});
  EXPECT_EQ(applied(R"({"font": "  Aptos Display  "})").chr.font, "Aptos Display");
  // Nothing is left after trimming, so the font stays unset instead of becoming an empty name.
  EXPECT_EQ(applied(R"({"font": "   "})").chr.font, std::nullopt);
  // Long names are cut to 256 characters, not refused.
  EXPECT_EQ(applied(JsonValue{{"font", std::string(300, 'f')}}.dump()).chr.font, std::string(256, 'f'));
  EXPECT_EQ(applied(R"({"underline": true})").chr.underline, Underline::Single);
  // False means an explicit "no underline" that overrides what would be inherited; null, tested
  // below, is what clears the setting.
  EXPECT_EQ(applied(R"({"underline": false})").chr.underline, Underline::None);
  EXPECT_EQ(applied(R"({"underline": "wave"})").chr.underline, Underline::Wave);
  EXPECT_EQ(applied(R"({"vAlign": "middle"})").v_align, CellVAlign::Center);
  for (auto [name, align] : {std::pair{"start", Align::Left}, std::pair{"end", Align::Right},
                             std::pair{"both", Align::Justify}, std::pair{"center", Align::Center}}) {
    EXPECT_EQ(applied(JsonValue{{"align", name}}.dump()).align, align) << name;
  }
  // One corner name sets both directions at once.
  const PartFormat corner = applied(R"({"cellAlign": "bottomRight"})");
  EXPECT_EQ(corner.v_align, CellVAlign::Bottom);
  EXPECT_EQ(corner.align, Align::Right);
  // Alignment names compare without regard to ASCII case.
  for (std::string_view name : {"BOTTOMRIGHT", "bottomright", "BottomRight"}) {
    const PartFormat f = applied(JsonValue{{"cellAlign", name}}.dump());
    EXPECT_EQ(f.v_align, CellVAlign::Bottom) << name;
    EXPECT_EQ(f.align, Align::Right) << name;
  }
}

// Null takes a setting back out, so that the part inherits it again. The second call has no
// `align` key, yet the alignment goes too, because a null `cellAlign` clears both directions.
TEST(TableStylePart, NullInheritsAgain) {
  TableStyleParts parts;
  ASSERT_TRUE(apply_style_part(parts, TableRegion::LastRow,
                               J(R"({"fill": "FF0000", "color": "00FF00", "font": "Aptos", "underline": "double",
                                     "align": "center", "cellAlign": "topLeft", "borders": true})")));
  ASSERT_TRUE(apply_style_part(parts, TableRegion::LastRow,
                               J(R"({"fill": null, "color": null, "font": null, "underline": null, "cellAlign": null,
                                     "borders": null})")));
  EXPECT_EQ(parts.part_format(TableRegion::LastRow), PartFormat{});
}

TEST(TableStylePart, Borders) {
  Borders top_red = Borders{};
  top_red.top = line(BorderStyle::Dotted, 1.5f, Rgb{0xFF, 0, 0});
  // The width of 10 asked for in the case below is limited to 6.
  Borders outside_then_inside = all_six(line(BorderStyle::Double, 6));
  // "inside" stands for the two inner edges, `between` and `inside_v`; the outer four keep the
  // double line.
  outside_then_inside.between = outside_then_inside.inside_v = kNone;
  // True and an empty object both give a single line of 0.5 pt on all edges. Widths are held
  // between 0.25 and 6. With false, or with style "none", the colour isn't looked at, so a bad one
  // passes. The objects of a list apply in order, the later over the earlier, and `edges` "none"
  // clears all edges whatever style comes with it.
  expect_results<std::string_view, std::optional<Borders>>(
      [&](std::string_view json) { return applied(json).borders; }, {
      {R"({"borders": true})", all_six(line(BorderStyle::Single, 0.5f))},
      {R"({"borders": true, "borderWidth": 10, "borderColor": "0000FF"})",
       all_six(line(BorderStyle::Single, 6, Rgb{0, 0, 0xFF}))},
      {R"({"borders": true, "borderWidth": 0})", all_six(line(BorderStyle::Single, 0.25f))},
      {R"({"borders": false, "borderColor": "nonsense"})", all_six(kNone)},
      {R"({"borders": null})", std::nullopt},
      {R"({"borders": {"edges": "top", "style": "DOTTED", "width": 1.5, "color": "FF0000"}})", top_red},
      {R"({"borders": {}})", all_six(line(BorderStyle::Single, 0.5f))},
      {R"({"borders": [{"style": "double", "width": 10}, {"edges": "inside", "style": "none", "color": 7}]})",
       outside_then_inside},
      {R"({"borders": [{"style": "thick"}, {"edges": "none", "style": "single"}]})", all_six(kNone)},
  });
}

TEST(TableStylePart, FailuresLeaveThePartAlone) {
  // A refusal is a bad-parameters one and leaves the parts as they were.
  const auto refused = [](std::string_view json) -> std::string {
    // Begins with a size and a fill already set, so that a part wiped or half changed by a refused
    // call shows up in the comparison.
    TableStyleParts parts;
    EXPECT_TRUE(apply_style_part(parts, TableRegion::WholeTable, J(R"({"size": 9, "fill": "ABCDEF"})")));
    const TableStyleParts before = parts;
    auto r = apply_style_part(parts, TableRegion::WholeTable, J(json));
    EXPECT_EQ(parts, before) << json;
    // An unexpected success becomes a text that matches no case, and `error()` isn't called on a
    // result without one.
    if (r) return "(succeeded)";
    EXPECT_EQ(r.error().kind(), SessionError::Kind::bad_params) << json;
    return r.error().message();
  };
  // The case with `bold` ahead of a bad `align` shows that a call applies wholly or not at all:
  // the valid key must not stick. "Center" and "Top" fail because `align` and border `edges`
  // compare by case, though `cellAlign` and border styles don't.
  expect_results<std::string_view, std::string_view>(refused, {
      {R"(5)", "a part is an object"},
      {R"({"bold": true, "align": "Center"})", "unknown alignment `Center`"},
      {R"({"align": 3})", "`align` is a name or null"},
      {R"({"vAlign": "mid"})", "unknown vertical alignment `mid`"},
      {R"({"vAlign": []})", "`vAlign` is a name or null"},
      {R"({"cellAlign": "left"})", "unknown cell alignment `left`"},
      {R"({"cellAlign": true})", "`cellAlign` is a name or null"},
      {R"({"underline": 1})", "`underline` is a bool or a style name"},
      {R"({"underline": "squiggle"})", "unknown underline `squiggle`"},
      {R"({"font": 12})", "`font` is a name or null"},
      {R"({"fill": "orange"})", "`fill`: bad colour `orange`"},
      {R"({"color": 255})", R"(`color` is "RRGGBB" or null)"},
      {R"({"borders": true, "borderColor": 1})", R"(`borderColor` is "RRGGBB" or null)"},
      {R"({"borders": "all"})", R"(`borders` is true, false, null or {"edges", "style", "width", "color"})"},
      {R"({"borders": {"style": "zigzag"}})", "unknown border style `zigzag`"},
      {R"({"borders": {"style": 2}})", "border `style` is a name"},
      {R"({"borders": {"edges": 2}})", "border `edges` is a name"},
      {R"({"borders": {"edges": "Top"}})", "unknown border edges `Top`"},
      {R"({"borders": {"color": "xyz"}})", "`color`: bad colour `xyz`"},
      {R"({"borders": [{"edges": "top"}, 3]})", R"(`borders` is true, false, null or {"edges", "style", "width", "color"})"},
  });
  // The 65th edges object of a list is not read.
  JsonValue many = JsonValue::array();
  // 64 valid objects fill the limit. The number pushed after them would be refused if it were
  // read, so success proves that reading stops there.
  for (int i = 0; i < 64; ++i) many.push_back(J(R"({"edges": "top", "width": 2})"));
  many.push_back(5);
  EXPECT_TRUE(applied(JsonValue{{"borders", many}}.dump()).borders);
}

TEST(LabelPresets, LookupAndGeometry) {
  const LabelPreset* p = label_preset("letter-3x10");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->columns, 3u);
  EXPECT_EQ(p->rows, 10u);
  EXPECT_EQ(p->width, 189.0f);
  EXPECT_EQ(p->height, 72.0f);
  EXPECT_EQ(p->paper, "Letter");
  EXPECT_EQ(p->kind, "address");
  // The lookup wants the exact name: a different case, a trailing space, an empty name or just the
  // beginning finds nothing.
  for (std::string_view name : {"Letter-3x10", "a4-3x7 ", "", "letter"}) EXPECT_EQ(label_preset(name), nullptr) << name;
  const LabelPreset* a4 = label_preset("a4-2x4");
  ASSERT_NE(a4, nullptr);
  // These sizes are millimetres turned into points: 99.1 x 72 / 25.4 = 280.913. The result isn't
  // exact in a float, hence the tolerance.
  EXPECT_NEAR(a4->width, 280.91339f, 1e-4);
  EXPECT_NEAR(a4->height, 191.90550f, 1e-4);
  EXPECT_NEAR(a4->top, 37.133862f, 1e-4);
  EXPECT_NEAR(a4->left, 13.181103f, 1e-4);
  EXPECT_NEAR(a4->pitch_x, 288.0f, 1e-4);
  // Pins the number of presets, so adding or removing one means changing this line too.
  ASSERT_EQ(label_presets().size(), 9u);
  for (const LabelPreset& l : label_presets()) {
    SCOPED_TRACE(l.name);
    // Compares addresses: the lookup returns the list's own entry, and two presets with the same
    // name would fail here.
    EXPECT_EQ(label_preset(l.name), &l);
    // Page sizes in points. A paper other than "A4" is measured as Letter, so a preset for a third
    // size needs its own branch here.
    const float paper_w = l.paper == "A4" ? 595.28f : 612.0f;
    const float paper_h = l.paper == "A4" ? 841.89f : 792.0f;
    // The right edge of the last label in a row: left margin, one pitch for each label before it,
    // then its width. With two columns and the A4 figures above that is 13.18 + 288 + 280.91 =
    // 582.09, inside 595.28.
    EXPECT_LE(l.left + static_cast<float>(l.columns - 1) * l.pitch_x + l.width, paper_w);
    EXPECT_LE(l.top + static_cast<float>(l.rows - 1) * l.pitch_y + l.height, paper_h);
    // The pitch runs from one label's start to the next one's, so a pitch below the label's size
    // would make neighbours overlap.
    EXPECT_GE(l.pitch_x, l.width);
    EXPECT_GE(l.pitch_y, l.height);
  }
}

}  // namespace
}  // namespace tavix::word
