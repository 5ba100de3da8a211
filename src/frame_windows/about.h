// The About window: the program's header, the tabs for the licence
// agreement, the open-source components and the legal notes, and the close
// button. The decisions live apart from the drawing so that they are
// checked without a display.
#pragma once

#include <cstddef>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "src/licenze/licenze.h"
#include "src/app/app.h"

namespace tavix {

// The program's version as the About header shows it.
inline constexpr std::string_view kTavixVersion = "0.1";

// The licence agreement in the interface language, and the file it is
// written to when opened as text.
std::string_view contract_text(bool english);
std::string_view contract_file_name(bool english);

// The legal notes: titles and paragraphs, Italian (translated when shown).
struct LegalNote {
  std::string_view title;
  std::string_view paragraph;
};
std::span<const LegalNote> legal_notes();

// The components tab's introduction with the component count, in the
// interface language (not through the translation table).
std::string components_intro(std::size_t count, bool english);

// The information grid's open-source line: the count and a fixed text of
// the interface language.
std::string open_source_line(std::size_t count, bool english);

// Whether a component is listed for a search already lower-cased: its
// lower-cased name contains it, or else its lower-cased licence does; an
// empty search lists everything.
bool component_listed(std::string_view lowered_search, const licenze::Component& component);

// A click on entry `index`: an unfolded entry folds, another unfolds (at
// most one is open) and its notice is looked up once.
void toggle_component(AboutState& about, std::size_t index, const std::vector<licenze::Component>& list);

// Draws the window's body; true when "Chiudi" was clicked.
bool draw_about_body(Application& app);

}  // namespace tavix
