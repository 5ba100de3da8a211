// Pictures that a file placed wider than the page's text: a document read
// from a format that sizes its pictures by their pixels, or a pasted one,
// shows each in-line picture at most as wide as the narrowest text column,
// its height scaled alike. Floating pictures and other objects keep their
// size.
#pragma once

#include "word/doc/document.h"

namespace tavix {

// The narrowest text width of the body's sections (page width less the
// margins and the gutter, at least 18 pt), within 36 to 4,000 pt; 4,000 pt
// when there is no section.
float narrowest_text_width(const word::Document& document);
// The paragraph's in-line pictures wider than `limit` brought down to it,
// heights in proportion (at least 1 pt); a changed paragraph gets a new
// revision. True when one changed.
bool fit_inline_pictures(word::Paragraph& paragraph, float limit);
// Every body paragraph's, table cells included, against the body's
// narrowest text width.
void fit_inline_pictures_to_text_width(word::Document& document);

}  // namespace tavix
