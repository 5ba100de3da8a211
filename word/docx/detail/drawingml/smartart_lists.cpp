/*
 * Small helpers that walk their input once and return a new list in the same order. An entry that
 * does not qualify is dropped without a placeholder, so a result can be shorter than its input and
 * its positions need not line up with it.
 */
#include "word/docx/detail/drawingml/smartart_lists.h"

namespace tavix {

std::vector<std::string> diagram_model_ids(std::span<const XmlElement* const> points) {
  std::vector<std::string> out;
  // A null point or one without the attribute is skipped, so a caller notices the gap by comparing
  // sizes.
  for (const XmlElement* p : points)
    if (const auto id = p ? p->attr("modelId") : std::nullopt) out.emplace_back(*id);
  return out;
}

std::vector<CollectedShape> drawing_shape_transforms(std::span<const CollectedShape> shapes) {
  std::vector<CollectedShape> out;
  for (const CollectedShape& s : shapes) {
    const XmlElement* sp_pr = s.shape ? s.shape->child("dsp:spPr") : nullptr;
    const XmlElement* xfrm = sp_pr ? sp_pr->child("a:xfrm") : nullptr;
    const auto rect = xfrm ? read_xfrm(*xfrm) : std::nullopt;
    if (!rect) continue;
    CollectedShape kept = s;
    kept.rect = *rect;
    out.push_back(kept);
  }
  return out;
}

std::vector<std::string> accent_colour_names(int first, int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back("accent" + std::to_string(n));
  return out;
}

std::vector<std::size_t> top_level_item_indices(std::span<const word::SmartArtItem> items) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].level == 0) out.push_back(i);
  return out;
}

std::vector<std::size_t> radial_spoke_indices(std::span<const std::optional<std::size_t>> parents, std::size_t count) {
  std::vector<std::size_t> out;
  // count may exceed the list: with 3 parents and a count of 5, items 3 and 4 are not picked.
  for (std::size_t i = 1; i < count; ++i)
    if (i < parents.size() && (!parents[i] || *parents[i] == 0)) out.push_back(i);
  return out;
}

}  // namespace tavix
