/*
 * Derives the keys and IVs of agile encryption from a password hash or a salt and unwraps the
 * document key. unwrap_agile_key spins the password hash once, derives one key per purpose from it
 * and decrypts the two verifier values before the document key. Digests and salts reach their
 * final length through one helper, and AES faults are translated into AgileKeyFault. Nothing is
 * kept between calls.
 */
#include "common/crypto/agile.h"

#include <algorithm>
#include <array>

namespace tavix {

namespace {

// These bytes are hashed after the password hash or the salt, so one password gives a separate key
// for each purpose. A changed byte gives another key, and existing packages no longer decrypt.
constexpr std::array<uint8_t, 8> kVerifierInput{0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::array<uint8_t, 8> kVerifierValue{0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::array<uint8_t, 8> kKeyValue{0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
constexpr std::array<uint8_t, 8> kHmacKey{0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
constexpr std::array<uint8_t, 8> kHmacValue{0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// A 20-byte SHA-1 digest loses its last 4 bytes for a 16-byte key and gains 12 bytes of 0x36 for a
// 32-byte key.
SecretBytes fit(SecretBytes v, std::size_t size) {
  if (v.size() > size) {
    // The tail is wiped while it still belongs to the vector; after the resize, size() no longer
    // covers it.
    wipe_bytes(v.data() + size, v.size() - size);
    v.resize(size);
  } else {
    v.resize(size, 0x36);
  }
  return v;
}

std::expected<SecretBytes, AgileKeyFault> cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                      std::span<const uint8_t> data) {
  // The cipher works in place, so the caller's read-only bytes are copied first.
  SecretBytes out(data.begin(), data.end());
  if (auto ok = aes_cbc_decrypt(key, iv, out); !ok) {
    switch (ok.error()) {
      case AesFault::BadKeyLength: return std::unexpected(AgileKeyFault::BadKeyLength);
      case AesFault::NotWholeBlocks: return std::unexpected(AgileKeyFault::NotWholeBlocks);
      // The IVs used here are fitted to 16 bytes beforehand, so a bad one is no fault of the file
      // and is reported as a cipher failure.
      case AesFault::BadIv:
      case AesFault::CipherFailed: break;
    }
    return std::unexpected(AgileKeyFault::CipherFailed);
  }
  return out;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; the arrays they
// point into live as long as the program.
const std::span<const uint8_t> kVerifierInputBlockKey{kVerifierInput};
const std::span<const uint8_t> kVerifierValueBlockKey{kVerifierValue};
const std::span<const uint8_t> kKeyValueBlockKey{kKeyValue};
const std::span<const uint8_t> kHmacKeyBlockKey{kHmacKey};
const std::span<const uint8_t> kHmacValueBlockKey{kHmacValue};

SecretBytes agile_password_hash_of_units(HashAlgorithm hash, std::span<const uint8_t> salt,
                                         std::span<const uint8_t> utf16_password, uint32_t spin_count) {
  // A larger count is cut silently and so gives a different hash; read_agile_description reports
  // such a count as a fault instead.
  return iterated_password_hash(hash, utf16_password, salt, std::min(spin_count, kMaxAgileSpinCount));
}

SecretBytes derive_agile_key(HashAlgorithm hash, std::span<const uint8_t> password_hash,
                             std::span<const uint8_t> block_key, std::size_t key_bytes) {
  const std::span<const uint8_t> parts[] = {password_hash, block_key};
  return fit(digest_parts(hash, parts), key_bytes);
}

SecretBytes derive_agile_iv(HashAlgorithm hash, std::span<const uint8_t> salt,
                            std::optional<std::span<const uint8_t>> block_key, std::size_t block_size) {
  // No block key differs from an empty one: an empty span would still send the salt through the
  // digest.
  if (!block_key) return fit(SecretBytes(salt.begin(), salt.end()), block_size);
  const std::span<const uint8_t> parts[] = {salt, *block_key};
  return fit(digest_parts(hash, parts), block_size);
}

SecretBytes agile_segment_iv(HashAlgorithm hash, std::span<const uint8_t> key_data_salt, uint32_t segment) {
  // Segment 258 becomes the bytes 02 01 00 00.
  const uint8_t counter[4] = {uint8_t(segment), uint8_t(segment >> 8), uint8_t(segment >> 16), uint8_t(segment >> 24)};
  return derive_agile_iv(hash, key_data_salt, std::span<const uint8_t>(counter), 16);
}

SecretBytes pad_to_aes_block(std::span<const uint8_t> data) {
  SecretBytes out;
  // Reserving the padded length first keeps the resize from moving the data to a second buffer. 20
  // bytes become 35 / 16 * 16 = 32; 16 and 0 stay as they are.
  out.reserve((data.size() + 15) / 16 * 16);
  out.assign(data.begin(), data.end());
  out.resize((data.size() + 15) / 16 * 16, 0);
  return out;
}

std::expected<SecretBytes, AgileKeyFault> unwrap_agile_key(const AgilePasswordKey& key,
                                                          std::span<const uint8_t> utf16_password,
                                                          std::size_t document_key_bytes) {
  const HashAlgorithm h = key.hash;
  const SecretBytes hash = agile_password_hash_of_units(h, key.salt, utf16_password, key.spin_count);
  const SecretBytes input_key = derive_agile_key(h, hash, kVerifierInputBlockKey, key.key_bytes);
  const SecretBytes value_key = derive_agile_key(h, hash, kVerifierValueBlockKey, key.key_bytes);
  const SecretBytes iv = derive_agile_iv(h, key.salt, std::nullopt, 16);
  const auto input = cbc_decrypt(input_key, iv, key.encrypted_verifier_hash_input);
  if (!input) return std::unexpected(input.error());
  // The verifier input is as long as the salt, while the decrypted value may carry padding up to a
  // whole block. The check must come before first(), which requires that many bytes.
  if (input->size() < key.salt.size()) return std::unexpected(AgileKeyFault::ShortVerifierInput);
  const auto value = cbc_decrypt(value_key, iv, key.encrypted_verifier_hash_value);
  if (!value) return std::unexpected(value.error());
  const std::size_t digest_length = digest_size(h);
  // A SHA-1 digest of 20 bytes fills 32 encrypted bytes; the 12 after it are ignored.
  if (value->size() < digest_length) return std::unexpected(AgileKeyFault::ShortVerifierHash);
  const std::span<const uint8_t> verifier[] = {std::span<const uint8_t>(*input).first(key.salt.size())};
  const SecretBytes computed = digest_parts(h, verifier);
  if (!constant_time_equal(computed, std::span<const uint8_t>(*value).first(digest_length))) {
    return std::unexpected(AgileKeyFault::WrongPassword);
  }
  const SecretBytes key_value_key = derive_agile_key(h, hash, kKeyValueBlockKey, key.key_bytes);
  auto key_value = cbc_decrypt(key_value_key, iv, key.encrypted_key_value);
  if (!key_value) return std::unexpected(key_value.error());
  // Without this check the resize would lengthen a short key with zero bytes. A 24-byte key comes
  // out of two blocks as 32 bytes and is cut.
  if (key_value->size() < document_key_bytes) return std::unexpected(AgileKeyFault::ShortKey);
  key_value->resize(document_key_bytes);
  return std::move(*key_value);
}

}  // namespace tavix
