// Just enough of the compound-file container (OLE2) to tell what a legacy
// binary file holds: the names of the streams directly under its root.
// Encrypted OOXML packages and Excel 97-2003 workbooks both arrive in this
// container; a full stream reader comes with the legacy-format readers.
//
// Hostile files stay cheap: every sector must lie wholly inside the bytes,
// sector chains stop after as many steps as the file has sectors (so a
// chain that loops ends), the directory is read up to kMaxProbedEntries
// entries, and the walk over the root's children visits each entry once.
// Nothing here fails: an answer that cannot be found is a no.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavix {

// The eight bytes every compound file starts with.
inline constexpr std::string_view kCompoundSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
// Sector numbers from here up are the format's markers (free, end of chain
// and the like), never a sector.
inline constexpr uint32_t kFirstSectorMarker = 0xFFFFFFFA;
inline constexpr std::size_t kMaxProbedEntries = 65'536;

// The 32-bit little-endian words of `buffer` at word positions first..last
// (last excluded) whose four bytes lie wholly inside it, in order.
std::vector<uint32_t> sector_words(std::span<const uint8_t> buffer, std::size_t first, std::size_t last);
// The same, keeping only real sector numbers (below the markers).
std::vector<uint32_t> difat_sector_ids(std::span<const uint8_t> buffer, std::size_t first, std::size_t last);
// The allocation-table sector numbers listed in the file header (slot i at
// byte 76 + 4 i, 109 slots), for slots first..last inside the buffer, markers
// skipped.
std::vector<uint32_t> header_difat_ids(std::span<const uint8_t> header, std::size_t first, std::size_t last);
// The UTF-16 code units of a 128-byte directory entry's name at unit
// positions first..last that lie inside the entry.
std::vector<uint16_t> dir_entry_name_units(std::span<const uint8_t> entry, std::size_t first, std::size_t last);

// The root's direct children that are streams: whether one is named
// `Workbook` or `Book` (an Excel 97-2003 or 5.0 workbook), and whether both
// `EncryptionInfo` and `EncryptedPackage` are there (an encrypted OOXML
// package). Names compare without regard to ASCII case, as the container
// itself compares them.
bool has_workbook_stream(std::span<const uint8_t> bytes);
bool is_encrypted_ooxml(std::span<const uint8_t> bytes);

}  // namespace tavix
