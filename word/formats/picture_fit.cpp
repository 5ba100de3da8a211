/*
 * Brings in-line pictures that are wider than the text down to its width. The document-wide call
 * takes one limit from the section breaks, reads through each body block, and asks for a writable
 * block only where a picture exceeds that limit. The paragraph call does the resizing and works
 * with whatever limit it is given.
 */
#include "word/formats/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace tavix {

float narrowest_text_width(const word::Document& document) {
  float limit = 4000.0f;
  bool any = false;
  for (const word::SectionBreak& b : document.section_breaks()) {
    const word::SectionProps& p = b.props;
    const float width = std::max(18.0f, p.page_w - p.margin_left - p.margin_right - p.gutter);
    // The first section's width replaces the starting 4000, later ones can only lower it. A page
    // 612 wide with margins of 72 and no gutter gives 468.
    limit = any ? std::min(limit, width) : width;
    any = true;
  }
  // A width that is no number (a page set up wrongly) leaves the pictures be.
  if (std::isnan(limit)) return 4000.0f;
  return std::clamp(limit, 36.0f, 4000.0f);
}

bool fit_inline_pictures(word::Paragraph& paragraph, float limit) {
  bool changed = false;
  for (word::InlineObject& o : paragraph.objects) {
    auto* image = o.as<word::InlineObject::Image>();
    if (!image || image->float_.wrap != word::WrapKind::Inline) continue;
    if (!std::isfinite(image->w) || image->w <= limit) continue;
    // The height must be worked out while the old width is still there: 936 x 600 at a limit of
    // 468 becomes 468 x 300.
    image->h = std::max(1.0f, image->h * limit / image->w);
    image->w = limit;
    changed = true;
  }
  if (changed) paragraph.renew_rev();
  return changed;
}

void fit_inline_pictures_to_text_width(word::Document& document) {
  const float limit = narrowest_text_width(document);
  for (word::SharedBlock& handle : document.body) {
    bool has_picture = false;
    word::Block::for_each_paragraph(*handle, [&](const word::Paragraph& p) {
      for (const word::InlineObject& o : p.objects)
        if (const auto* image = o.as<word::InlineObject::Image>();
            image && image->float_.wrap == word::WrapKind::Inline && std::isfinite(image->w) && image->w > limit)
          has_picture = true;
    });
    // Blocks without a picture to fit stay shared with the copies made of
    // the document before.
    if (!has_picture) continue;
    word::Block::for_each_paragraph_mut(word::Block::make_mut(handle),
                                        [&](word::Paragraph& p) { fit_inline_pictures(p, limit); });
  }
}

}  // namespace tavix
