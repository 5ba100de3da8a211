// The Flat OPC form of a package (one XML file, a pkg:part element per
// part, XML parts inline and the rest in base64) read into the same part
// map as a ZIP package and written from a part list; and the sniff that
// tells a Flat OPC file from a WordprocessingML 2003 one. XML parts are cut
// out of the input text, never parsed and rewritten, so their bytes stay as
// they were. The reader is bounded like the ZIP reader: 20000 parts, 256
// MiB a part, 512 MiB in all, 260 levels, 8,000,002 elements a part.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/docx/docx_error.h"
#include "word/docx/package.h"

namespace tavix {

enum class WordXmlKind : uint8_t { FlatOpc, WordprocessingMl2003, Other };

inline constexpr std::string_view kFlatOpcNamespace = "http://schemas.microsoft.com/office/2006/xmlPackage";

WordXmlKind sniff_word_xml(std::string_view bytes);

// The part map of a Flat OPC file, with a content-types part made from the
// parts' own content types when the file has none.
std::expected<Package, DocxError> read_flat_opc_package(std::string_view bytes, PackageWarnings* warnings = nullptr);

// The Flat OPC text of an ordered part list (names without "/"), its
// content-types part folded into the parts' attributes.
std::string write_flat_opc_parts(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace tavix
