// Drawing, text-effect and content-control records: defaults, copies and
// value equality.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/doc/content_control.h"
#include "word/doc/drawing.h"
#include "word/doc/inline_object.h"
#include "word/doc/text_effects.h"
#include "word/doc/wrap.h"

namespace tavix::word {
namespace {

// Compares unequal to itself under IEEE rules, which is what the copy check on an item with a NaN
// coordinate relies on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

GraphicItem shape_item() {
  GraphicItem::Shape s;
  s.rect = {1, 2, 3, 4};
  s.kind = ShapeKind::Ellipse;
  s.fill = Rgb{1, 2, 3};
  return {s};
}

TEST(GraphicRecord, EqualityByValue) {
  Graphic a;
  a.kind = GraphicKind::Diagram;
  a.w = 10;
  a.h = 20;
  Graphic b = a;
  EXPECT_EQ(a, b);  // no items on either side

  // Only a gets the item at first, so the records differ in the length of their lists. Once b gets
  // an item built separately by the same helper they are equal again, which shows that items
  // compare by content.
  a.items.push_back(shape_item());
  EXPECT_NE(a, b);
  b.items.push_back(shape_item());
  EXPECT_EQ(a, b);

  // A path without colours is a valid item and equals its copy.
  GraphicItem::Path path;
  path.segs = {{PathSeg::Move{0, 0}}, {PathSeg::Cubic{1, 2, 3, 4, 5, 6}}, {PathSeg::Close{}}};
  a.items.push_back({path});
  b.items.push_back({path});
  EXPECT_EQ(a, b);

  // A NaN coordinate makes an item unequal even to its copy.
  GraphicItem nan_item = shape_item();
  std::get<GraphicItem::Shape>(nan_item.v).rect[0] = kNaN;
  const GraphicItem nan_copy = nan_item;
  EXPECT_NE(nan_item, nan_copy);
}

TEST(GraphicRecord, SharedPartsCompareByValue) {
  Graphic a;
  a.smart_art = SharedBox<SmartArtSpec>::make(SmartArtSpec::sample(SmartArtLayout::Cycle));
  // The copy takes over the handle, so both get() calls return the same address. The later
  // comparison with c has two different addresses and must look at the models themselves.
  Graphic b = a;  // shares the handle
  EXPECT_EQ(a.smart_art.get(), b.smart_art.get());
  EXPECT_EQ(a, b);
  Graphic c;
  c.smart_art = SharedBox<SmartArtSpec>::make(SmartArtSpec::sample(SmartArtLayout::Cycle));
  EXPECT_EQ(a, c);  // separate but identical models
  // The change reaches c's own model and leaves the one held by a and b as it was, so the
  // inequality comes from the contents.
  c.smart_art.make_mut().colors = SmartArtColors::Colorful;
  EXPECT_NE(a, c);
  Graphic none;
  EXPECT_NE(a, none);

  Embedded e{"<c:chart/>", {{"rId1", "chart", "charts/chart1.xml", false}}};
  a.source = SharedBox<Embedded>::make(e);
  b.source = SharedBox<Embedded>::make(e);
  EXPECT_EQ(a, b);
  e.refs[0].external = true;
  // The box in a was made before external was flipped and keeps the old value, so one flag in one
  // reference is enough to make the sources differ.
  b.source = SharedBox<Embedded>::make(e);
  EXPECT_NE(a, b);
}

TEST(ShapeExtraRecord, EmptyOnlyAtEveryDefault) {
  EXPECT_TRUE(ShapeExtra{}.is_empty());
  // Starts from a fresh ShapeExtra for each call and applies one change, so a failing line below
  // points at a single field.
  const auto changed = [](auto change) {
    ShapeExtra x;
    change(x);
    return x.is_empty();
  };
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.id = 1; }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.warp = TextWarp::from_preset("textPlain"); }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.start = ConnEnd{1, 0}; }));
  // A default ConnEnd still counts as content, because the end is now present. The same holds
  // further down for a corner of 0.0 and for a custom dash without stops: being set matters, not
  // the value.
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.end = ConnEnd{}; }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.arrow_start = true; }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.arrow_end = true; }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.corner = 0.0f; }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.dash = LineDash::from_preset_name("dot"); }));
  EXPECT_FALSE(changed([](ShapeExtra& x) { x.dash = LineDash::custom({}); }));
}

TEST(ContentControlRecord, NewGivesTheKindsPrompt) {
  struct Case {
    ControlKind kind;
    std::string prompt;
  };
  const Case cases[] = {
      {{ControlKind::RichText{}}, "Type here."},
      {{ControlKind::Text{}}, "Type here."},
      {{ControlKind::Gallery{}}, "Type here."},
      {{ControlKind::ComboBox{}}, "Pick an option."},
      {{ControlKind::DropDown{}}, "Pick an option."},
      {{ControlKind::Date{}}, "Pick a date."},
      {{ControlKind::CheckBox{}}, ""},
      {{ControlKind::Picture{}}, ""},
      {{ControlKind::RepeatingSection{}}, ""},
      {{ControlKind::RepeatingSectionItem{}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.type_name()));
    const ContentControl cc = ContentControl::make(c.kind);
    EXPECT_EQ(cc.placeholder_text, c.prompt);
    EXPECT_EQ(cc.kind, c.kind);
    // Puts the kind and the prompt back to their defaults and compares what is left with a default
    // record. This proves that make() touches no other compared field, whichever kind it is given.
    ContentControl rest = cc;
    rest.kind = {};
    rest.placeholder_text.clear();
    EXPECT_EQ(rest, ContentControl{});
  }
  // The default record is an unlocked rich-text control with no prompt.
  const ContentControl d;
  EXPECT_EQ(d.kind.v.index(), 0u);
  EXPECT_EQ(d.lock, ControlLock::Unlocked);
  EXPECT_TRUE(d.placeholder_text.empty());
}

TEST(ContentControlRecord, CopyIsDeep) {
  ContentControl a = ContentControl::make({ControlKind::DropDown{{{"One", "1"}, {"Two", "2"}}, "1"}});
  // The optional must hold a value before the next line reaches into it.
  a.run_props = CharProps{};
  a.run_props->bold = true;
  a.extra = {"<w:alias/>"};
  ContentControl b = a;
  EXPECT_EQ(a, b);
  // Changes a value inside the list inside the kind of the copy. The original must still read "2",
  // so the copy may not share its items.
  std::get<ControlKind::DropDown>(b.kind.v).items[1].value = "3";
  EXPECT_NE(a, b);
  EXPECT_EQ(std::get<ControlKind::DropDown>(a.kind.v).items[1].value, "2");
  // Makes the two equal again first, so that the next inequality can come from bold alone.
  b = a;
  b.run_props->bold = false;
  EXPECT_NE(a, b);
  EXPECT_EQ(enum_name(ControlLock::SdtContentLocked), "sdtContentLocked");
  EXPECT_EQ(ControlKind{ControlKind::RepeatingSectionItem{}}.type_name(), "repeatingSectionItem");
}

TEST(TextEffectsRecord, HeldByCharProps) {
  CharProps a;
  TextEffects fx;
  fx.glow = Glow{};
  a.text_effects = Boxed<TextEffects>::make(fx);
  CharProps b = a;
  EXPECT_EQ(a, b);
  // Writes through the box of the copy. The original keeps the default glow size of 5, which the
  // last check reads back.
  b.text_effects->glow->size = 7;
  EXPECT_NE(a, b);  // the copy was deep
  EXPECT_EQ(a.text_effects->glow->size, 5.0f);
}

}  // namespace
}  // namespace tavix::word
