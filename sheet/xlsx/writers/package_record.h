// The XLSX package under construction: the parts written so far, their
// content types, the relationship lists and the package-wide tables
// (shared strings, differential formats, persons, counters) that the part
// writers fill while the package writer drives them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/package/relationships.h"
#include "common/package/zip_writer.h"
#include "sheet/model/style.h"
#include "sheet/xlsx/kept/kept_names.h"
#include "sheet/xlsx/writers/cell_picture_state.h"

namespace tavix {

// Distinct texts in first-use order; a text's position is its index.
struct SharedStringTable {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> strings;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> index;
  uint64_t count = 0;  // every interning, duplicates included
};

struct XlsxPackage {
  // (part name without the leading '/', bytes), in the order added.
  std::vector<std::pair<std::string, std::string>> parts;
  // Parts added by add_spliced_part, by name.
  std::unordered_map<std::string, SplicedText> spliced_parts;
  // ('/' + part name, content type), one per part added with a type.
  ContentTypeOverrides overrides;
  // Extension -> content type, sorted by extension; the first wins.
  DefaultContentTypes default_types;

  SharedStringTable shared_strings;
  // The workbook's differential formats, in the order the worksheet
  // writers first met them: a position is a written dxfId.
  std::vector<Style> dxfs;

  bool needs_dynamic_array_metadata = false;
  bool full_calc_on_load = false;
  CellPictureState cell_pictures;
  std::vector<std::string> persons;
  std::vector<std::string> chart_name_formulas;

  // Package-wide counters, raised before each use so numbers run 1, 2, 3
  // over all worksheets.
  uint32_t image_count = 0;
  uint32_t chart_count = 0;
  uint32_t drawing_count = 0;
  uint32_t comments_count = 0;
  uint32_t table_part_count = 0;
  uint32_t table_id_count = 0;
  // Names handed out to parts carried over from the file read.
  KeptNameRegistry kept_names;

  // With a content type the part gets an Override entry; without one it
  // relies on the default type of its extension.
  void add_part(std::string name, std::optional<std::string_view> content_type, std::string bytes);
  // The same for a part made of shared runs: its entry in `parts` keeps
  // its place in the archive and holds no bytes; its text is in
  // `spliced_parts`. Without shared runs it is an ordinary part.
  void add_spliced_part(std::string name, std::optional<std::string_view> content_type, SplicedText text);
  // Registers the pair unless the extension has a type already.
  void add_default_type(std::string_view extension, std::string_view content_type);
};

std::string write_content_types_xml(const XlsxPackage& package);

// The text's index in the package's shared string table (byte equality);
// counts every call.
uint32_t intern_shared_string(XlsxPackage& package, std::string_view text);

}  // namespace tavix
