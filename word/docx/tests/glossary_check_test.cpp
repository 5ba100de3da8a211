/*
 * Checks how a document's glossary is compared with its recorded fingerprint, and how value lists
 * are written with unknown values left out. The first test records the fingerprint once and then
 * edits copies of that document, so each edit is judged against the same record. The second
 * compares the exact text written.
 */
#include "word/docx/detail/write/glossary_check.h"

#include <gtest/gtest.h>

#include "word/doc/block.h"

namespace tavix {
namespace {

word::BuildingBlock entry(const std::string& name) {
  word::BuildingBlock b;
  b.name = name;
  b.gallery = "coverPg";
  b.types = {"bbPlcHdr"};
  b.blocks.push_back(word::Block::shared(word::Paragraph::from_text("body", {})));
  return b;
}

TEST(GlossaryCheck, FingerprintFollowsEveryField) {
  word::Document doc;
  // With no entries and nothing recorded, the glossary counts as unchanged; the first entry alone
  // makes it changed.
  EXPECT_FALSE(glossary_changed(doc));
  doc.glossary.push_back(entry("Cover"));
  EXPECT_TRUE(glossary_changed(doc));
  record_glossary_fingerprint(doc);
  EXPECT_FALSE(glossary_changed(doc));
  EXPECT_EQ(glossary_fingerprint(doc.glossary).size(), 16u);

  const auto changed_after = [&](const std::function<void(word::BuildingBlock&)>& edit) {
    word::Document copy = doc;
    edit(copy.glossary[0]);
    return glossary_changed(copy);
  };
  EXPECT_TRUE(changed_after([](auto& e) { e.name += "x"; }));
  EXPECT_TRUE(changed_after([](auto& e) { e.description = "d"; }));
  EXPECT_TRUE(changed_after([](auto& e) { e.types.push_back("normal"); }));
  EXPECT_TRUE(changed_after([](auto& e) { e.behaviors.push_back("p"); }));
  EXPECT_TRUE(changed_after([](auto& e) { e.guid = "{1}"; }));
  EXPECT_TRUE(changed_after([](auto& e) { word::Block::make_mut(e.blocks[0]).para()->text = "other"; }));
  // Only formatting differs here, so a fingerprint over the text alone would miss it.
  EXPECT_TRUE(changed_after([](auto& e) {
    word::Block::make_mut(e.blocks[0]).para()->runs[0].props.mut().bold = true;
  }));
  // Moving text between two fields must not look unchanged.
  EXPECT_TRUE(changed_after([](auto& e) {
    // Joined without a boundary, both versions read "CovercoverPg", so the fingerprint has to mark
    // where each field ends.
    e.name = "Cove";
    e.gallery = "rcoverPg";
  }));
  word::Document removed = doc;
  removed.glossary.clear();
  EXPECT_TRUE(glossary_changed(removed));
  word::Document added = doc;
  added.glossary.push_back(entry("Second"));
  EXPECT_TRUE(glossary_changed(added));
}

TEST(GlossaryCheck, FilteredValueLists) {
  static constexpr std::string_view kTypes[] = {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"};
  struct Case {
    std::vector<std::string> values;
    std::string written;
  };
  // Values keep their own order and duplicates, not the order of kTypes. When none is left, the
  // container is not written either.
  const Case cases[] = {
      {{"bbPlcHdr", "custom", "normal"}, "<w:types><w:type w:val=\"bbPlcHdr\"/><w:type w:val=\"normal\"/></w:types>"},
      {{"custom"}, ""},
      {{}, ""},
      {{"x", "normal", "normal"}, "<w:types><w:type w:val=\"normal\"/><w:type w:val=\"normal\"/></w:types>"},
  };
  for (const Case& c : cases) {
    std::string out;
    write_filtered_vals(out, "w:types", "w:type", c.values, kTypes);
    EXPECT_EQ(out, c.written);
  }
  std::string out;
  const std::vector<std::string> values{"p"};
  // An empty list of allowed values lets nothing through; it does not mean that everything is
  // allowed.
  write_filtered_vals(out, "w:behaviors", "w:behavior", values, {});
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tavix
