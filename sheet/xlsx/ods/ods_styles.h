// The date formats of an OpenDocument spreadsheet's cell styles.
//
// A date cell names a cell style (`table:style-name`), the cell style names
// a data style (`style:data-style-name`), and the data style is a date or
// time style, or a style whose conditional maps (`style:map`) lead to one.
// The styles may sit in styles.xml or in content.xml's automatic styles;
// both are read, content.xml last.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class OdsDateStyles {
 public:
  // Takes the styles of one part; a part that is not well-formed adds what
  // was read before the fault.
  void read_part(std::string_view xml);

  // The number-format code of the date or time style a cell style leads
  // to; none when it leads to no such style.
  std::optional<std::string> format_of_cell_style(std::string_view cell_style) const;

 private:
  struct DataStyle {
    std::optional<std::string> code;  // set for date and time styles
    std::vector<std::string> maps;    // the styles its maps apply
  };
  std::map<std::string, DataStyle, std::less<>> data_styles_;
  std::map<std::string, std::string, std::less<>> cell_styles_;  // cell style -> data style
};

}  // namespace tavix
