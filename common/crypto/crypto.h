// The cryptographic primitives of password-encrypted packages and of
// protection hashes: SHA-1 and SHA-2 digests, HMAC, AES (CBC and ECB, no
// padding), base64, the system's secure random source, and a byte buffer
// that wipes itself. Both engines' readers and writers of encrypted files
// use these; the error wording stays with each format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

enum class HashAlgorithm : uint8_t { Sha1, Sha256, Sha384, Sha512 };

// 20, 32, 48 or 64.
std::size_t digest_size(HashAlgorithm hash) noexcept;

// Overwrites the bytes with zeros in a way the compiler cannot drop.
void wipe_bytes(void* data, std::size_t size) noexcept;
// Empties a text that held a secret (a typed password), its whole buffer
// zeroed first: the bytes past its length still hold what editing left.
void wipe_text(std::string& text) noexcept;

// An allocator that zeroes a block before it gives it back, so that every
// capacity a buffer ever had is wiped, not only its used length.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    wipe_bytes(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

// Key material: hashes, derived keys, verifiers, plaintext copies.
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

// The digest of the parts' concatenation, fed part by part, into a wiped
// buffer.
SecretBytes digest_parts(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts);
// The same; the older name some readers still call.
SecretBytes secret_digest(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts);
// H0 = hash(salt, password); then H = hash(n as 4 bytes little-endian, H)
// for n from 0 to rounds - 1, one digest context for every round.
// `password` is the UTF-16LE bytes.
SecretBytes iterated_password_hash(HashAlgorithm hash, std::span<const uint8_t> password,
                                   std::span<const uint8_t> salt, uint32_t rounds);
// HMAC (RFC 2104) of `data` under `key`.
SecretBytes hmac_digest(HashAlgorithm hash, std::span<const uint8_t> key, std::span<const uint8_t> data);

// Why an AES operation refused its input; the format words it.
enum class AesFault : uint8_t {
  BadKeyLength,    // a key that is not 16, 24 or 32 bytes
  NotWholeBlocks,  // data that is not a whole number of 16-byte blocks
  BadIv,           // an IV that is not 16 bytes
  CipherFailed,    // the cipher itself failed
};

// AES decryption in place of whole 16-byte blocks, no padding removed; the
// key length chooses AES-128, -192 or -256. The checks come in this order:
// the key length, the whole blocks, then (CBC) the IV. Empty data is
// accepted.
std::expected<void, AesFault> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                              std::span<uint8_t> data);
std::expected<void, AesFault> aes_ecb_decrypt(std::span<const uint8_t> key, std::span<uint8_t> data);
// AES encryption in place over whole blocks, no padding; the IV 16 bytes
// (none: ECB). False when the key, the IV or the length does not fit, or
// the cipher fails; the caller words the error.
bool aes_encrypt_blocks(std::span<const uint8_t> key, const uint8_t* iv, std::span<uint8_t> data);

// Equal length and equal bytes, looking at every byte whatever differs.
bool constant_time_equal(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept;

// Bytes from the system's secure random source, or its error text.
std::expected<void, std::string> random_bytes(std::span<uint8_t> out);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64_encode(std::span<const uint8_t> bytes);
// Canonical standard base64 only: length a multiple of 4, padding only at
// the end, unused trailing bits zero, no white space. None otherwise.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);
// The same alphabet without any padding: a length of 4n + 1 is refused, and
// so are unused trailing bits that are not zero.
std::optional<std::vector<uint8_t>> base64_decode_unpadded(std::string_view text);

}  // namespace tavix
