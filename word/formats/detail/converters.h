// The converters behind the table's rows of the formats they read and
// write (formats.cpp holds the rows; entry_points.cpp the converters).
#pragma once

#include "word/formats/formats.h"

namespace tavix::formats {

extern const FormatConverter kOdtConverter;       // ".odt" the package, ".fodt" the flat XML
extern const FormatConverter kRtfConverter;
extern const FormatConverter kHtmlConverter;
extern const FormatConverter kMarkdownConverter;
extern const FormatConverter kLatexConverter;
extern const FormatConverter kMathMlConverter;
extern const FormatConverter kTextConverter;

}  // namespace tavix::formats
