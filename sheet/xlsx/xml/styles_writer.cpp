#include "sheet/xlsx/xml/styles_writer.h"

#include <cstdio>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/xml/xml_text.h"

namespace tavix {

std::string write_color_attributes(const Color& color) {
  switch (color.kind) {
    case ColorKind::Auto: return "auto=\"1\"";
    case ColorKind::Rgb: {
      char buf[24];
      std::snprintf(buf, sizeof buf, "rgb=\"FF%06X\"", static_cast<unsigned>(color.rgb & 0xFFFFFFu));
      return buf;
    }
    case ColorKind::Theme: {
      std::string out = "theme=\"" + std::to_string(static_cast<unsigned>(color.theme_index)) + "\"";
      if (color.tint != 0) {
        out += " tint=\"";
        append_xml_number_text(out, static_cast<double>(color.tint) / 1000.0);
        out += '"';
      }
      return out;
    }
  }
  return "auto=\"1\"";
}

uint32_t intern_dxf(std::vector<Style>& dxfs, const Style& style) {
  // Differential formats are few (one per rule or colour filter): a linear
  // search keeps first-met order without a second index.
  for (std::size_t i = 0; i < dxfs.size(); ++i)
    if (dxfs[i] == style) return static_cast<uint32_t>(i);
  dxfs.push_back(style);
  return static_cast<uint32_t>(dxfs.size() - 1);
}

}  // namespace tavix
