// The page setup window: margins, orientation, paper and page size of a
// working copy of the page geometry, which the window applies or drops by
// its answer; the length fields it edits them with; and the "Larghezza
// pagina" zoom.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/app/app.h"
#include "src/frame_windows/paper_sizes.h"

namespace tavix {

inline constexpr double kPixelsPerCm = 96.0 / 2.54;  // 37.7952755...

// A number typed into a length field as the interface's language writes it
// (the decimal comma and "." thousands in Italian, the point in English),
// blanks around it allowed. None for anything else, for a percent, currency
// or date, and for a number that is not finite or does not fit a double
// ("1e400", "nan", "inf"): a field never stores such a value.
std::optional<double> parse_length_number(std::string_view text, bool english);

// A length in pixels as the field shows it: centimetres (Italian, decimal
// comma) or inches (English), two decimals, without the unit.
std::string length_text(float pixels, bool english);

// The pixels of a typed length, limited to lo_cm..hi_cm; none when the text
// is no finite number.
std::optional<float> length_from_text(std::string_view text, float lo_cm, float hi_cm, bool english);

// A typed length field on `pixels` with its unit after it; the value
// changes only when an edit ends with a readable number; `tooltip`
// (Italian, shown translated) while the field is hovered. True when it
// changed.
bool length_field(const char* id, float& pixels, float lo_cm, float hi_cm, bool english,
                  std::string_view tooltip = {});

// The most a margin may be: a third of the shorter side of the page.
float margin_limit(const PageGeometry& page) noexcept;

// The margin rows into a four-column grid the caller opened: "Superiore:"
// and "Inferiore:", then "Sinistra:" and "Destro:", each a length field
// from 0 to a third of the page's shorter side.
void draw_margin_fields(PageGeometry& page, bool english);

// The page size rows into a two-column grid the caller opened: "Larghezza"
// and "Altezza", each a length field from 5 to 120 cm.
void draw_page_size_fields(PageGeometry& page, bool english);

enum class PageSetupAnswer : uint8_t { None, Confirm, Cancel };

// The window's body on the working copy: the margin rows, orientation,
// paper, page size; the margins limited after the size fields, in the same
// frame; "OK" and "Annulla" from the right end.
PageSetupAnswer draw_page_setup_body(PageGeometry& page, bool english);

// Opens the window on a copy of the document's page setup.
void open_page_setup(Application& app);

// The window while `page_setup_edit` is set: OK applies the copy, Annulla or
// closing the window drops it.
void page_setup_window(Application& app);

// "Larghezza pagina": the zoom at which the page and 48 points fill the
// central area's width, as a whole percentage within 50..300 %; applied.
void fit_page_width_zoom(Application& app);

}  // namespace tavix
