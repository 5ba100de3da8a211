// The two containers of the data-source dialog's preview: a scroll area
// (both directions, at most 190 points high) and inside it a striped grid
// with 14 points between columns and 3 between rows. The dialog draws the
// header and the rows (ext_value_display, preview_cell_text) inside them.
#pragma once

#include <functional>

namespace tavix::fonti_ui {

inline constexpr float kPreviewMaxHeight = 190;
inline constexpr float kPreviewColumnSpacing = 14;
inline constexpr float kPreviewRowSpacing = 3;

// The scroll area "ext_preview" around `content`: as high as the space
// left, but never above 190 points.
void ext_preview_area(const std::function<void()>& content);

// The grid "ext_preview_grid" of `columns` columns around `content`, which
// moves to the next cell with ImGui::TableNextColumn. Nothing is drawn for
// no columns.
void ext_preview_grid(int columns, const std::function<void()>& content);

}  // namespace tavix::fonti_ui
