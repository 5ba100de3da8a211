// Helpers the layout tests share: character properties in DejaVu Serif
// (installed wherever the tests run), paragraphs and documents on small
// pages, areas lines keep clear of, the items of a painted display list,
// and PNG pictures of a given transparency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/image/png_encode.h"
#include "word/doc/char_props.h"
#include "word/layout/display.h"
#include "word/layout/layout.h"
#include "word/layout/pages.h"

namespace tavix::word::layout::test {

inline CharProps serif(float size = 11) {
  CharProps p;
  p.font = "DejaVu Serif";
  p.size = size;
  return p;
}

// A paragraph of `text` in serif() with no space before or after.
inline Paragraph para(std::string_view text, float size = 11) {
  Paragraph p = Paragraph::from_text(text, serif(size));
  p.mark = serif(size);
  p.props.mut().space_before = 0;
  p.props.mut().space_after = 0;
  return p;
}

// n words: "Parola parola parola ...".
inline std::string words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " parola" : "Parola";
  return s;
}

// A document of the given paragraphs on pages of `side` x `side` points
// with margins of `margin`.
inline Document square_pages(std::vector<Paragraph> paragraphs, float side, float margin) {
  Document doc;
  doc.body = StoryBlocks{};
  for (auto& p : paragraphs) doc.body.push_back(Block::shared(std::move(p)));
  SectionProps& s = doc.last_section;
  s.page_w = s.page_h = side;
  s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = margin;
  return doc;
}

// Small pages (200 x 200 points, margins of 20): 160 points of text height.
inline Document small_pages(std::vector<Paragraph> paragraphs) { return square_pages(std::move(paragraphs), 200, 20); }

// Pages of 300 x 300 points, margins of 30.
inline Document pages_of(std::vector<Paragraph> paragraphs) { return square_pages(std::move(paragraphs), 300, 30); }

// The area from `top` to `bottom` and `left` to `right` that lines keep
// clear of, text beside it on both sides.
inline Exclusion kept_clear(float top, float bottom, float left, float right) {
  return Exclusion{.top = top, .bottom = bottom, .left = left, .right = right};
}

// Every item of a list and its nested lists, depth first.
inline void walk(const DisplayList& list, const std::function<void(const DisplayItem&)>& f) {
  for (const auto& item : list) {
    f(item);
    if (const auto* inner = group_items(item)) walk(*inner, f);
  }
}

// Copies of every item of one kind, so the painted list may go.
template <class T>
std::vector<T> all_of(const DisplayList& list) {
  std::vector<T> out;
  walk(list, [&](const DisplayItem& i) {
    if (const auto* t = i.as<T>()) out.push_back(*t);
  });
  return out;
}

inline std::string run_text(const DisplayList& list) {
  std::string s;
  for (const auto& g : all_of<GlyphRun>(list)) s += g.text;
  return s;
}

// A PNG of w x h pixels whose alpha is `alpha(x, y)`.
inline std::vector<std::uint8_t> png_with_alpha(
    std::uint32_t w, std::uint32_t h, const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& alpha) {
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) pixels[(std::size_t{y} * w + x) * 4 + 3] = alpha(x, y);
  std::vector<std::uint8_t> out = encode_png(pixels, w, h);
  EXPECT_FALSE(out.empty());
  return out;
}

}  // namespace tavix::word::layout::test
