// Page Down and Page Up through a long document: every press reaches the
// next page until the last one, whatever the page starts with.
#include <gtest/gtest.h>

#include <string>

#include "word/engine/session.h"

namespace tavix::word {
namespace {

// Gives the page of the focus's caret box, or the largest 64-bit value when the layout has no box.
// That value fails the checks in both loops, because page is at least 1 before each Page Up.
std::uint64_t caret_page(Session& s) {
  auto layout = s.layout();
  auto box = layout->caret_box(s.state().selection.focus, s.state().pointer_page);
  return box ? box->page : ~std::uint64_t{0};
}

TEST(PageKeys, PageDownReachesEveryPageOfTheLongDocument) {
  for (const char* start : {"", "caret.end", "caret.wordRight", "caret.down"}) {
    SCOPED_TRACE(start);
    Session s;
    auto opened =
        s.execute("file.open", JsonValue{{"path", std::string(TAVIX_DOCX_FIXTURES) + "/long-300-pages.docx"}});
    ASSERT_TRUE(opened) << opened.error().display();
    // The empty start sends no command; each other start adds a word move, and all of them must
    // still leave the caret on page 0.
    if (*start) {
      ASSERT_TRUE(s.execute(start, JsonValue::object()));
      ASSERT_TRUE(s.execute("caret.wordRight", JsonValue::object()));
    }
    const std::size_t pages = s.layout()->pages.size();
    ASSERT_GT(pages, 100u);
    std::uint64_t page = caret_page(s);
    EXPECT_EQ(page, 0u);
    for (std::size_t i = 1; i < pages; ++i) {
      ASSERT_TRUE(s.execute("caret.pageDown", JsonValue::object()));
      const std::uint64_t now = caret_page(s);
      ASSERT_EQ(now, page + 1) << "press " << i;
      page = now;
    }
    // One press fewer than there are pages leads back to page 0. The check adds 1 to now, so
    // nothing unsigned is subtracted.
    for (std::size_t i = 1; i < pages; ++i) {
      ASSERT_TRUE(s.execute("caret.pageUp", JsonValue::object()));
      const std::uint64_t now = caret_page(s);
      ASSERT_EQ(now + 1, page) << "up press " << i;
      page = now;
    }
  }
}

}  // namespace
}  // namespace tavix::word
