/*
 * Recovers the plaintext of a password-encrypted package and parses the binary structures that
 * describe it. The version pair tells which scheme applies, and each scheme has its own
 * description and its own decrypt function. Both decrypt functions go the same way: they derive a
 * key from the password, have it proved against the stored verifier, then bound the ciphertext
 * with read_package_header, decrypt a copy in place and trim it. Faults of the AES and key layers
 * are translated into PackageDecryptFault on the way out. No state is kept between calls.
 */
#include "common/crypto/package_decryption.h"

#include <algorithm>

#include "common/crypto/agile.h"

namespace tavix {

namespace {

// Does no bounds check: the caller must have made sure that at + 4 bytes exist. Each byte is
// widened before its shift, so a top byte of 0x80 or more does not land in the sign bit of an int.
// Bytes 78 56 34 12 give 0x12345678.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::unexpected<PackageDecryptFault> fault(PackageDecryptFault f) { return std::unexpected(f); }

// PackageDecryptFault has no value for a bad IV, so BadIv shares CipherFailed. The IVs used here
// are computed, not read from the description.
PackageDecryptFault aes_fault(AesFault f) {
  switch (f) {
    case AesFault::BadKeyLength: return PackageDecryptFault::BadKeyLength;
    case AesFault::NotWholeBlocks: return PackageDecryptFault::NotWholeBlocks;
    case AesFault::BadIv:
    case AesFault::CipherFailed: break;
  }
  return PackageDecryptFault::CipherFailed;
}

std::expected<SecretBytes, PackageDecryptFault> cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                            std::span<const uint8_t> data) {
  // aes_cbc_decrypt works in place and the input is read-only, so the ciphertext is copied first,
  // into a buffer that is wiped when freed.
  SecretBytes out(data.begin(), data.end());
  if (auto ok = aes_cbc_decrypt(key, iv, out); !ok) return fault(aes_fault(ok.error()));
  return out;
}

PackageDecryptFault key_fault(AgileKeyFault f) {
  switch (f) {
    case AgileKeyFault::WrongPassword: return PackageDecryptFault::WrongPassword;
    case AgileKeyFault::BadKeyLength: return PackageDecryptFault::BadKeyLength;
    case AgileKeyFault::NotWholeBlocks: return PackageDecryptFault::NotWholeBlocks;
    case AgileKeyFault::CipherFailed: return PackageDecryptFault::CipherFailed;
    case AgileKeyFault::ShortVerifierInput: return PackageDecryptFault::ShortVerifierInput;
    case AgileKeyFault::ShortVerifierHash: return PackageDecryptFault::ShortVerifierHash;
    case AgileKeyFault::ShortKey: return PackageDecryptFault::ShortKey;
  }
  return PackageDecryptFault::CipherFailed;
}

// Decrypts the stored HMAC key and value with the document key, then recomputes the HMAC over the
// whole stream, its 8 size bytes included. The two IVs come from the same salt and differ only by
// block key, so swapping them would garble both values.
std::expected<void, PackageDecryptFault> check_integrity(const AgileCipher& key_data, const AgileIntegrity& integrity,
                                                         std::span<const uint8_t> document_key,
                                                         std::span<const uint8_t> package_stream) {
  const SecretBytes key_iv = derive_agile_iv(key_data.hash, key_data.salt, kHmacKeyBlockKey, 16);
  const SecretBytes value_iv = derive_agile_iv(key_data.hash, key_data.salt, kHmacValueBlockKey, 16);
  auto hmac_key = cbc_decrypt(document_key, key_iv, integrity.encrypted_hmac_key);
  if (!hmac_key) return std::unexpected(hmac_key.error());
  auto hmac_value = cbc_decrypt(document_key, value_iv, integrity.encrypted_hmac_value);
  if (!hmac_value) return std::unexpected(hmac_value.error());
  const std::size_t digest = digest_size(key_data.hash);
  if (hmac_value->size() < digest) return fault(PackageDecryptFault::ShortIntegrityValue);
  // The decrypted values can be longer than a digest because they fill whole AES blocks: a 20-byte
  // SHA-1 value takes 32 bytes. Only the first digest bytes count. A shorter key is used as it is,
  // while a shorter value was refused above, since the comparison needs a full digest.
  const auto mac_key = std::span<const uint8_t>(*hmac_key).first(std::min(hmac_key->size(), digest));
  const SecretBytes mac = hmac_digest(key_data.hash, mac_key, package_stream);
  if (!constant_time_equal(mac, std::span<const uint8_t>(*hmac_value).first(digest))) {
    return fault(PackageDecryptFault::IntegrityMismatch);
  }
  return {};
}

}  // namespace

std::expected<PackageHeader, PackageDecryptFault> read_package_header(std::span<const uint8_t> stream) {
  if (stream.size() < 8) return fault(PackageDecryptFault::TruncatedStream);
  // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
  // undefined.
  const uint64_t size = le32(stream, 0) | uint64_t{le32(stream, 4)} << 32;
  const uint64_t available = stream.size() - 8;
  if (size > available) return fault(PackageDecryptFault::ShorterThanStated);
  // Rounds up to whole AES blocks. A size of 100 needs 112 bytes: with 100 available it passes the
  // check above and ends as PartialBlock. A size of 0 gives an empty span and no fault.
  const uint64_t padded = (size + 15) / 16 * 16;  // size <= available: no overflow
  if (padded > available) return fault(PackageDecryptFault::PartialBlock);
  // The span points into the caller's stream, which must outlive the header.
  return PackageHeader{size, stream.subspan(8, std::size_t(padded))};
}

std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view name) {
  // Hyphens are dropped wherever they stand, so "Sha-5-1-2" matches SHA512, but "SHA-3-512" folds
  // to "SHA3512" and matches nothing.
  std::string folded;
  for (const char c : name) {
    if (c == '-') continue;
    folded.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
  }
  if (folded == "SHA1") return HashAlgorithm::Sha1;
  if (folded == "SHA256") return HashAlgorithm::Sha256;
  if (folded == "SHA384") return HashAlgorithm::Sha384;
  if (folded == "SHA512") return HashAlgorithm::Sha512;
  return std::nullopt;
}

std::optional<EncryptionInfoVersion> read_encryption_info_version(std::span<const uint8_t> info) {
  if (info.size() < 4) return std::nullopt;
  // An unlisted pair is still returned, as Unknown with its numbers, so the caller can tell it
  // from a stream that is too short.
  EncryptionInfoVersion v{le16(info, 0), le16(info, 2), EncryptionScheme::Unknown};
  if (v.major == 4 && v.minor == 4) {
    v.scheme = EncryptionScheme::Agile;
  } else if (v.minor == 2 && v.major >= 2 && v.major <= 4) {
    v.scheme = EncryptionScheme::Standard;
  } else if (v.minor == 3 && (v.major == 3 || v.major == 4)) {
    v.scheme = EncryptionScheme::Extensible;
  }
  return v;
}

std::expected<StandardDescription, StandardError> parse_standard_description(std::span<const uint8_t> body) {
  const auto error = [](StandardFault f, uint32_t value = 0) { return std::unexpected(StandardError{f, value}); };
  if (body.size() < 4) return error(StandardFault::Truncated);
  const uint32_t flags = le32(body, 0);
  // The flags are judged before the header size is read, so a body of 4 to 7 bytes can still be
  // reported as External or NotAes instead of Truncated.
  if (flags & 0x10) return error(StandardFault::External);
  if (!(flags & 0x04) || !(flags & 0x20)) return error(StandardFault::NotAes);
  if (body.size() < 8) return error(StandardFault::Truncated);
  // Held in 64 bits so that adding 8 cannot wrap: 0xFFFFFFFF + 8 in 32 bits would be 7 and pass
  // the check. The minimum of 20 covers the last header field read below, at bytes 16 to 19.
  const uint64_t header_size = le32(body, 4);
  if (body.size() < 8 + header_size || header_size < 20) return error(StandardFault::Truncated);
  const std::span<const uint8_t> header = body.subspan(8, std::size_t(header_size));
  const uint32_t alg = le32(header, 8);
  const uint32_t alg_hash = le32(header, 12);
  const uint32_t key_size = le32(header, 16);
  StandardDescription d;
  // An algorithm of 0 is taken only with 128 bits. 0x660E with 256 bits reports AesKeySize with
  // 256, while 0 with 256 bits falls through to UnsupportedCipher with 0.
  if (key_size == 128 && (alg == 0 || alg == 0x660E)) {
    d.key_len = 16;
  } else if (key_size == 192 && alg == 0x660F) {
    d.key_len = 24;
  } else if (key_size == 256 && alg == 0x6610) {
    d.key_len = 32;
  } else if (alg == 0x660E || alg == 0x660F || alg == 0x6610) {
    return error(StandardFault::AesKeySize, key_size);
  } else {
    return error(StandardFault::UnsupportedCipher, alg);
  }
  if (alg_hash != 0 && alg_hash != 0x8004) return error(StandardFault::UnsupportedHash, alg_hash);
  const std::span<const uint8_t> verifier = body.subspan(8 + std::size_t(header_size));
  if (verifier.size() < 4 || le32(verifier, 0) != 16) return error(StandardFault::SaltSize);
  // 72 is the 4-byte salt size, 16 of salt, 16 of verifier, 4 bytes that are not read here, and 32
  // of encrypted hash; hence the jump from offset 20 to 40 below.
  if (verifier.size() < 72) return error(StandardFault::Truncated);
  std::copy_n(verifier.begin() + 4, 16, d.salt.begin());
  std::copy_n(verifier.begin() + 20, 16, d.encrypted_verifier.begin());
  std::copy_n(verifier.begin() + 40, 32, d.encrypted_verifier_hash.begin());
  return d;
}

std::expected<SecretBytes, PackageDecryptFault> decrypt_agile_package(const AgileDescription& description,
                                                                      std::span<const uint8_t> utf16_password,
                                                                      std::span<const uint8_t> package_stream) {
  // The password side uses the key encryptor's salt, hash and key length; the unwrapped key's
  // length, the IVs and the HMAC use those of key_data. The two sets may differ and must not be
  // mixed.
  const AgileCipher& enc = description.key_encryptor;
  AgilePasswordKey password_key;
  password_key.hash = enc.hash;
  password_key.salt = enc.salt;
  password_key.key_bytes = enc.key_len;
  password_key.spin_count = description.spin_count;
  password_key.encrypted_verifier_hash_input = description.encrypted_verifier_hash_input;
  password_key.encrypted_verifier_hash_value = description.encrypted_verifier_hash_value;
  password_key.encrypted_key_value = description.encrypted_key_value;
  auto unwrapped = unwrap_agile_key(password_key, utf16_password, description.key_data.key_len);
  if (!unwrapped) return fault(key_fault(unwrapped.error()));
  const SecretBytes key = std::move(*unwrapped);

  // Runs before the size field is read, so with an integrity code a damaged StreamSize shows up as
  // IntegrityMismatch.
  if (description.integrity) {
    if (auto ok = check_integrity(description.key_data, *description.integrity, key, package_stream); !ok) {
      return std::unexpected(ok.error());
    }
  }

  const auto package = read_package_header(package_stream);
  if (!package) return std::unexpected(package.error());
  // The segment number enters the IV as 32 bits. Exactly 2^32 segments still pass, the last being
  // number 2^32 - 1; one more would wrap to 0 and repeat an IV.
  if ((package->encrypted.size() + 4095) / 4096 > (uint64_t(1) << 32)) {
    return fault(PackageDecryptFault::TooManySegments);
  }
  SecretBytes out(package->encrypted.begin(), package->encrypted.end());
  // Each segment is a CBC chain of its own with an IV made from its number. 10,000 encrypted bytes
  // give segments of 4096, 4096 and 1808 bytes, all whole blocks because the total is a multiple
  // of 16.
  for (std::size_t at = 0, segment = 0; at < out.size(); at += 4096, ++segment) {
    const SecretBytes iv = agile_segment_iv(description.key_data.hash, description.key_data.salt, uint32_t(segment));
    const std::size_t n = std::min<std::size_t>(4096, out.size() - at);
    if (auto ok = aes_cbc_decrypt(key, iv, std::span<uint8_t>(out).subspan(at, n)); !ok) {
      return fault(aes_fault(ok.error()));
    }
  }
  // Can only shrink: the encrypted length is stream_size rounded up to a block.
  out.resize(std::size_t(package->stream_size));
  return out;
}

std::expected<SecretBytes, PackageDecryptFault> decrypt_standard_package(const StandardDescription& description,
                                                                         std::span<const uint8_t> utf16_password,
                                                                         std::span<const uint8_t> package_stream) {
  const SecretBytes h = iterated_password_hash(HashAlgorithm::Sha1, utf16_password, description.salt, 50'000);
  const uint8_t block[4] = {0, 0, 0, 0};
  // The iterated hash is hashed once more, followed by block number 0 as four bytes.
  const std::span<const uint8_t> final_parts[] = {h, block};
  const SecretBytes h_final = digest_parts(HashAlgorithm::Sha1, final_parts);
  // XORs the 20-byte hash into the front of 64 fill bytes and hashes the result; the other 44
  // bytes stay at the fill value.
  const auto derive = [&](uint8_t fill) {
    SecretBytes buf(64, fill);
    for (std::size_t i = 0; i < h_final.size(); ++i) buf[i] ^= h_final[i];
    const std::span<const uint8_t> parts[] = {buf};
    return digest_parts(HashAlgorithm::Sha1, parts);
  };
  // The key is the first key_len bytes of X1 followed by X2: with X1 alone
  // (20 bytes) a 192- or 256-bit key could not be made.
  SecretBytes key = derive(0x36);
  {
    const SecretBytes x2 = derive(0x5C);
    key.insert(key.end(), x2.begin(), x2.end());
  }
  // Cuts the 40 bytes of X1 and X2 to 16, 24 or 32; a 16-byte key comes from X1 alone.
  key.resize(description.key_len);
  SecretBytes verifier(description.encrypted_verifier.begin(), description.encrypted_verifier.end());
  SecretBytes verifier_hash(description.encrypted_verifier_hash.begin(), description.encrypted_verifier_hash.end());
  if (auto ok = aes_ecb_decrypt(key, verifier); !ok) return fault(aes_fault(ok.error()));
  if (auto ok = aes_ecb_decrypt(key, verifier_hash); !ok) return fault(aes_fault(ok.error()));
  const std::span<const uint8_t> verifier_parts[] = {verifier};
  const SecretBytes digest = digest_parts(HashAlgorithm::Sha1, verifier_parts);
  // The stored hash fills two AES blocks, 32 bytes, but a SHA-1 digest has 20, so the last 12 are
  // ignored. The package stream is not looked at until this matches.
  if (!constant_time_equal(digest, std::span<const uint8_t>(verifier_hash).first(20))) {
    return fault(PackageDecryptFault::WrongPassword);
  }
  const auto package = read_package_header(package_stream);
  if (!package) return std::unexpected(package.error());
  SecretBytes out(package->encrypted.begin(), package->encrypted.end());
  // ECB needs no IV, so the package is decrypted in one call without segments.
  if (auto ok = aes_ecb_decrypt(key, out); !ok) return fault(aes_fault(ok.error()));
  out.resize(std::size_t(package->stream_size));
  return out;
}

}  // namespace tavix
