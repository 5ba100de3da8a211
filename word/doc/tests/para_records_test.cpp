// The record headers stand alone, and the records copy and compare as values.
#include "word/doc/block_ref.h"
#include "word/doc/char_props.h"
#include "word/doc/inline_object.h"
#include "word/doc/number_format.h"
#include "word/doc/numbering.h"
#include "word/doc/para.h"
#include "word/doc/para_props.h"
#include "word/doc/section_props.h"
#include "word/doc/styles.h"
#include "word/doc/table.h"
#include "word/doc/table_style.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavix::word {
namespace {

TEST(ParaRecords, NestedChangeRecordsCopyDeeply) {
  CharProps p;
  p.bold = true;
  PropChange<CharProps> ch{7, p};
  ch.old.fmt_change = Boxed<PropChange<CharProps>>::make(PropChange<CharProps>{3, CharProps{}});
  CharProps q;
  q.fmt_change = Boxed<PropChange<CharProps>>::make(ch);
  CharProps copy = q;
  EXPECT_EQ(copy, q);
  // The write goes two boxes down. If copying shared either box, q would change too and its rev
  // would no longer be 3.
  copy.fmt_change->old.fmt_change->rev = 4;
  EXPECT_NE(copy, q);
  EXPECT_EQ(q.fmt_change->old.fmt_change->rev, 3u);
}

TEST(ParaRecords, FloatsCompareAsNumbers) {
  InlineObject::Shape s;
  // NaN is not equal to itself, so a shape with such a width differs even from its own copy.
  s.stroke_width = std::nanf("");
  InlineObject a{s};
  InlineObject b = a;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(InlineObject{InlineObject::FieldEnd{}}, InlineObject{InlineObject::FieldEnd{}});
  // Neither alternative has data here, so the kind alone must tell them apart.
  EXPECT_NE(InlineObject{InlineObject::FieldEnd{}}, InlineObject{InlineObject::ControlEnd{}});
}

TEST(ParaRecords, EnumNames) {
  EXPECT_EQ(enum_name(InlineObject::Kind::PositionalTab), "positionalTab");
  EXPECT_EQ(enum_name(NumFormat::DollarText), "dollarText");
  // Pins the numeric value too, so an enumerator added ahead of it fails here.
  EXPECT_EQ(static_cast<int>(num_format_from_name("dollarText")), 61);
  // num_format_from_name returns a plain NumFormat and accepts this capital, whereas
  // ruby_align_from_name matches case and reports a miss as nullopt.
  EXPECT_EQ(num_format_from_name("Decimal"), NumFormat::Decimal);
  EXPECT_EQ(ruby_align_from_name("Center"), std::nullopt);
  EXPECT_EQ(table_region_parse("firstRow"), TableRegion::FirstRow);
}

}  // namespace
}  // namespace tavix::word
