// Password-encrypted OOXML packages (ECMA-376 document encryption), read
// only: a compound file whose "EncryptionInfo" stream says how the package
// was encrypted and whose "EncryptedPackage" stream holds it. Standard
// encryption (AES-ECB, SHA-1, 50,000 rounds) and Agile encryption (an XML
// description, SHA-1 or SHA-2, AES-CBC over 4096-byte segments, the
// package's integrity code checked when the file has one) are read; the
// result is the package's bytes, which open as an ordinary XLSX file.
//
// The password bytes, the derived hashes and keys are wiped once used, and
// verifiers are compared in constant time. The spin count a file may ask
// for is bounded (10,000,000 rounds).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/crypto/package_decryption.h"
#include "sheet/model/password_hash.h"
#include "sheet/xlsx/open_messages.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

using EncryptedPackageError = DecryptionError;


enum class EncryptionKind : uint8_t { Standard, Agile };
using StandardEncryptionInfo = StandardDescription;
using AgileCipherParams = AgileCipher;
using AgileEncryptionInfo = AgileDescription;

// The password Excel encrypts read-only recommended workbooks with; every
// reader tries it before asking the user for one.
inline constexpr std::string_view kDefaultOpenPassword = "VelvetSweatshop";

// Success: a supported encrypted package whose description reads, so that
// asking for a password makes sense. Never WrongPassword.
std::expected<void, EncryptedPackageError> check_ooxml_package(std::span<const uint8_t> file);
// The decrypted package, exactly its stated size.
std::expected<std::vector<uint8_t>, EncryptedPackageError> decrypt_ooxml_package(std::span<const uint8_t> file,
                                                                                  std::string_view password);

struct EncryptedStreams {
  std::vector<uint8_t> info;
  std::vector<uint8_t> package;
};
std::expected<EncryptedStreams, EncryptedPackageError> read_encrypted_streams(std::span<const uint8_t> file);

struct EncryptionVersion {
  EncryptionKind kind;
  std::span<const uint8_t> rest;  // the Standard body, or the Agile XML
};
std::expected<EncryptionVersion, EncryptedPackageError> read_encryption_version(std::span<const uint8_t> info);

std::expected<StandardEncryptionInfo, EncryptedPackageError> parse_standard_encryption_info(
    std::span<const uint8_t> body);
std::expected<AgileEncryptionInfo, EncryptedPackageError> parse_agile_encryption_info(std::span<const uint8_t> xml);
// The smaller steps (the cipher parameters of one element, hash names, the
// description's base64 and numbers, the package header, AES, the key and
// IV derivation) are the shared ones of common/crypto, with their faults
// worded by this reader.

}  // namespace tavix
