// Password-encrypted packages: a compound file whose "EncryptionInfo"
// stream says how the document key is protected and whose
// "EncryptedPackage" stream holds the ZIP package. Reading takes agile
// encryption (a password key encryptor, AES-CBC, SHA-1 or SHA-2) and
// Standard encryption (AES-ECB, SHA-1) through the shared flow of
// common/crypto/package_decryption.h: the password verifier and, when the
// file has one, the integrity code are checked before any package byte is
// decrypted. Writing always uses agile encryption with AES-256, SHA-512
// and fresh random salts and keys. All key material is wiped after use.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/compound_file.h"
#include "common/crypto/crypto.h"
#include "word/docx/docx_error.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr uint64_t kMaxEncryptionInfo = 1'048'576;
inline constexpr uint32_t kDefaultSpinCount = 100'000;

bool is_encrypted_package(std::string_view bytes);
// The plaintext package, exactly its stated size, in a wiped buffer.
std::expected<SecretBytes, DocxError> decrypt_package(std::string_view bytes, std::optional<std::string_view> password);

std::expected<std::vector<uint8_t>, DocxError> read_limited_stream(const CompoundFile& file, std::string_view path,
                                                                   uint64_t limit);

std::expected<std::string, DocxError> encrypt_package(std::string_view package, std::string_view password);
std::expected<std::string, DocxError> encrypt_package_with_spin_count(std::string_view package,
                                                                      std::string_view password, uint32_t spin_count);

// The fixed DataSpaces streams other readers look for.
std::string data_spaces_version_stream();
std::string data_space_map_stream();
std::string data_space_definition_stream();
std::string encryption_transform_info_stream();
// A 4-byte byte count, the UTF-16LE text, zero bytes to a multiple of 4.
void write_lp_p4_string(std::string& out, std::string_view text);

}  // namespace tavix
