// The Manage Styles filter, the paragraph flag setters and the text-edge
// trimmers.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/autocorrect.h"
#include "word/engine/styles.h"

namespace tavix::word {
namespace {

// The id doubles as the name. It is copied into `id` first and moved into `name` afterwards; the
// other way round, `id` would be taken from a moved-from string.
Style filter_style(std::string id, StyleKind kind, std::optional<std::string> linked = std::nullopt) {
  Style st;
  st.id = id;
  st.name = std::move(id);
  st.kind = kind;
  st.linked = std::move(linked);
  return st;
}

TEST(StyleListFilter, LinkedPairsAndKinds) {
  StyleSheet sheet;
  sheet.styles = {
      filter_style("P", StyleKind::Paragraph, "PChar"),  filter_style("PChar", StyleKind::Character, "P"),
      filter_style("Q", StyleKind::Paragraph, "Other"),  filter_style("QChar", StyleKind::Character, "Q"),
      filter_style("R", StyleKind::Paragraph),           filter_style("RChar", StyleKind::Character, "R"),
      filter_style("ToChar", StyleKind::Character, "PChar"), filter_style("ToTable", StyleKind::Character, "T"),
      filter_style("ToNothing", StyleKind::Character, "Missing"), filter_style("T", StyleKind::Table),
      filter_style("N", StyleKind::Numbering),           filter_style("Plain", StyleKind::Character),
  };
  // Two styles are filtered out: N, a numbering style, and PChar, the character half of a pair
  // whose links point at each other. A one-way link isn't enough: QChar names Q, but Q names
  // Other, so QChar stays. ToChar stays too, as its target PChar links to P and not back.
  expect_results<const char*, bool>(
      [&](const char* id) { return style_list_filter(sheet, *sheet.get(id)); },
      {{"P", true},      {"PChar", false},  {"Q", true},        {"QChar", true},
       {"R", true},      {"RChar", true},   {"ToChar", true},   {"ToTable", true},
       {"ToNothing", true}, {"T", true},    {"N", false},       {"Plain", true}});
}

TEST(StyleListFilter, FlagSettersTouchOneField) {
  using Setter = void (*)(ParaProps&, std::optional<bool>);
  // Pairs a setter with a pointer to the member it should write, so one loop can check every
  // setter against its own field.
  struct Case {
    Setter set;
    std::optional<bool> ParaProps::*field;
  };
  const Case cases[] = {{set_para_keep_next, &ParaProps::keep_next},
                        {set_para_keep_lines, &ParaProps::keep_lines},
                        {set_para_page_break_before, &ParaProps::page_break_before},
                        {set_para_widow_control, &ParaProps::widow_control}};
  for (const Case& c : cases) {
    for (std::optional<bool> v : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
      ParaProps p;
      // All four flags start as true, so a setter that writes false or an empty value to the wrong
      // field makes `p` differ from `want`. The true round leaves `p` as it was; the false and
      // empty rounds prove that the right field is written.
      p.keep_next = p.keep_lines = p.page_break_before = p.widow_control = true;
      p.space_after = 4;
      ParaProps want = p;
      want.*c.field = v;
      c.set(p, v);
      EXPECT_EQ(p, want);
    }
  }
}

TEST(TextEdgeTrimming, Sets) {
  using Trim = std::string_view (*)(std::string_view);
  expect_calls<Trim, const char*, const char*>([](Trim trim, const char* text) { return trim(text); }, {
      {trim_closing_quotes, "word.\u201D)", "word."},
      {trim_closing_quotes, "it's'", "it's"},
      {trim_closing_quotes, "\"')]", ""},
      {trim_closing_quotes, "caf\u00E9", "caf\u00E9"},
      {trim_opening_quotes, "(\u201Cword", "word"},
      {trim_opening_quotes, "[\u2018'x", "x"},
      {trim_opening_quotes, "\u00ABx", "\u00ABx"},
      {trim_sentence_end, "end.\u201D", "end"},
      {trim_sentence_end, "wait\u2026", "wait\u2026"},
      {trim_sentence_end, "what?!)];:,", "what"},
      {trim_sentence_end, "", ""},
      // A character that ends in the byte of a closing mark is not one.
      {trim_sentence_end, "x\u0129", "x\u0129"},
  });
}

}  // namespace
}  // namespace tavix::word
