// What a compound file (OLE2) holds, asked before anything is parsed: the
// format sniffing tells legacy workbooks and encrypted OOXML packages apart
// by the names of the streams directly under the root storage. The walk is
// the compound-file reader's lenient one (cfb/compound_file.h): bounded,
// and an answer that cannot be found is a no.
#pragma once

#include <cstdint>
#include <span>

#include "common/crypto/compound_file.h"

namespace tavix {

// The root's direct children that are streams: whether one is named
// `Workbook` or `Book` (an Excel 97-2003 or 5.0 workbook), and whether both
// `EncryptionInfo` and `EncryptedPackage` are there (an encrypted OOXML
// package). Names compare without regard to ASCII case, as the container
// itself compares them.
bool has_workbook_stream(std::span<const uint8_t> bytes);
bool is_encrypted_ooxml(std::span<const uint8_t> bytes);

}  // namespace tavix
