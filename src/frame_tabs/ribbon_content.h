// The ribbon panel: the tab strip with the indicator of what the commands
// act on, and the current tab's command groups. A group shows once the
// actions of its controls exist; the others wait for their commands.
//
// Needs a current ImGui frame inside the ribbon panel; main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "src/frame_windows/page_setup_window.h"

namespace tavix::word::ui {
class Editor;
}

namespace tavix {

// The ribbon tabs' ids, as stored in Application::ribbon_tab.
inline constexpr uint8_t kFileTab = 0;
inline constexpr uint8_t kHomeTab = 1;

// The captions of the groups a tab shows now, in order (Italian), for the
// application's state. Kept beside the drawing so the two never disagree.
std::vector<std::string_view> shown_ribbon_groups(const Application& app, uint8_t tab);

// The tab strip, the indicator and the current tab's groups; with `word`
// (the Word editor the page shows) that editor's own ribbon instead.
void draw_ribbon(Application& app, word::ui::Editor* word = nullptr);

// The current tab's groups in a row that scrolls sideways when the window
// is narrower than they are; as high as the row (and its bar, when shown).
void ribbon_groups_area(Application& app);

// "I comandi agiscono su" and "▦ Celle" or "¶ Testo", at the right end of
// the tab strip.
void ribbon_target_indicator(bool sheet_active, const std::optional<ActiveSelection>& selection);

// The command groups of the current tab.
void ribbon_tab_content(Application& app);

// Whether an interface-size button for `size` shows as selected: the
// interface size lies within 0.01 of it.
bool interface_size_selected(float zoom, float size);

// The page margins of a preset, kept to a third of the page's shorter side.
void set_page_margins(Application& app, float margin);

}  // namespace tavix
