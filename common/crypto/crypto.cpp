/*
 * Wraps OpenSSL for hashing, HMAC, AES and random bytes, and adds memory wiping, a comparison that
 * does not stop at the first difference, and a strict base64 codec. The functions keep no state
 * between calls; each hash or cipher run creates its own context. AES works in place on whole
 * blocks without padding: decryption passes through checks that name the fault, while encryption
 * goes straight to the shared block routine and reports only success or failure. A null IV pointer
 * selects ECB there, any other CBC.
 */
#include "common/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/err.h>

#include <array>

namespace tavix {
namespace {

// The fallback has to agree with the one in digest_size: buffers are sized by that function and
// filled by the digest chosen here.
const EVP_MD* md_of(HashAlgorithm hash) {
  switch (hash) {
    case HashAlgorithm::Sha1: return EVP_sha1();
    case HashAlgorithm::Sha256: return EVP_sha256();
    case HashAlgorithm::Sha384: return EVP_sha384();
    case HashAlgorithm::Sha512: return EVP_sha512();
  }
  return EVP_sha1();
}

// Lets unique_ptr release the context on every way out of a function.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Feeds the parts one after another, so the result is the hash of their concatenation: "ab" and
// "c" hash like "abc". `out` gets its full size first because the final step writes straight into
// it.
template <class Out>
void digest_into(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts, Out& out) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  out.assign(digest_size(hash), 0);
  unsigned int n = 0;
  EVP_DigestInit_ex(ctx.get(), md_of(hash), nullptr);
  for (const auto& p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  EVP_DigestFinal_ex(ctx.get(), out.data(), &n);
}

// Key sizes are in bytes. The null result for other sizes is what makes aes_blocks refuse such a
// key.
const EVP_CIPHER* aes_cipher(std::size_t key_size, bool cbc) {
  switch (key_size) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: return nullptr;
  }
}

// Transforms `data` in place. A non-null `iv` must point to 16 readable bytes, since its length is
// not known here. With padding off and whole blocks only, the update calls deliver all output and
// no final step is needed. After a failure, earlier slices may already be transformed.
bool aes_blocks(std::span<const uint8_t> key, const uint8_t* iv, std::span<uint8_t> data, bool encrypt) {
  const EVP_CIPHER* cipher = aes_cipher(key.size(), iv != nullptr);
  if (!cipher || data.size() % 16 != 0) return false;
  // Comes after the key check, so a key of wrong size fails even with no data.
  if (data.empty()) return true;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return false;
  }
  // OpenSSL counts in int: large data goes through in slices of whole
  // blocks, the chaining state carried over by the context.
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t n = std::min<std::size_t>(data.size() - at, std::size_t(1) << 30);
    int out = 0;
    if (EVP_CipherUpdate(ctx.get(), data.data() + at, &out, data.data() + at, int(n)) != 1) return false;
    at += n;
  }
  return true;
}

// The order must match the values sextet returns, or encoding and decoding drift apart.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes groups of base64 characters without padding; a final group of
// 2 or 3 characters must leave its unused bits zero.
std::optional<std::vector<uint8_t>> decode_groups(std::string_view text) {
  // A single leftover character carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    const int v = sextet(c);
    if (v < 0) return std::nullopt;
    // `acc` holds the bits not yet output, and every 8 collected leave as a byte. For "QUI" (16,
    // 20, 8), the first two give 1044, which outputs 65 and keeps 4; the third makes 4 * 64 + 8 =
    // 264, which outputs 66 and keeps 0.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // Refuses leftover bits that are set: "QQ" decodes to the byte 65, while "QR" leaves a 1 and
  // fails. Each byte sequence thus has one accepted unpadded spelling.
  if (acc != 0) return std::nullopt;
  return out;
}

}  // namespace

std::size_t digest_size(HashAlgorithm hash) noexcept {
  switch (hash) {
    case HashAlgorithm::Sha1: return 20;
    case HashAlgorithm::Sha256: return 32;
    case HashAlgorithm::Sha384: return 48;
    case HashAlgorithm::Sha512: return 64;
  }
  return 20;
}

void wipe_bytes(void* data, std::size_t size) noexcept {
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
  // again.
  if (data && size) OPENSSL_cleanse(data, size);
}

void wipe_text(std::string& text) noexcept {
  // Covers the capacity rather than the size, since characters of a longer earlier value can
  // remain beyond the current end.
  wipe_bytes(text.data(), text.capacity());
  text.clear();
}

SecretBytes digest_parts(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts) {
  SecretBytes out;
  digest_into(hash, parts, out);
  return out;
}

SecretBytes secret_digest(HashAlgorithm hash, std::span<const std::span<const uint8_t>> parts) {
  return digest_parts(hash, parts);
}

// Hashes salt then password, then `rounds` times hashes the round number followed by the previous
// digest. Zero rounds return the first hash. The order of the inputs and the counter starting at 0
// determine the result, so changing either breaks agreement with hashes made elsewhere. The
// password bytes are used as given; any text encoding is up to the caller.
SecretBytes iterated_password_hash(HashAlgorithm hash, std::span<const uint8_t> password,
                                   std::span<const uint8_t> salt, uint32_t rounds) {
  // One context serves every round.
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  const EVP_MD* md = md_of(hash);
  SecretBytes h(digest_size(hash));
  unsigned int n = 0;
  EVP_DigestInit_ex(ctx.get(), md, nullptr);
  EVP_DigestUpdate(ctx.get(), salt.data(), salt.size());
  EVP_DigestUpdate(ctx.get(), password.data(), password.size());
  EVP_DigestFinal_ex(ctx.get(), h.data(), &n);
  for (uint32_t i = 0; i < rounds; ++i) {
    // Little-endian whatever the machine: round 258 gives the bytes 2, 1, 0, 0.
    const uint8_t counter[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    EVP_DigestUpdate(ctx.get(), counter, 4);
    EVP_DigestUpdate(ctx.get(), h.data(), h.size());
    // Writing over `h` works because the update above has already taken in the old digest.
    EVP_DigestFinal_ex(ctx.get(), h.data(), &n);
  }
  return h;
}

SecretBytes hmac_digest(HashAlgorithm hash, std::span<const uint8_t> key, std::span<const uint8_t> data) {
  // Starts at the largest digest size OpenSSL has and is cut to the length HMAC reports.
  SecretBytes out(EVP_MAX_MD_SIZE, 0);
  unsigned int n = 0;
  // An empty span may have a null data pointer; this gives HMAC a valid one, while the length
  // stays 0.
  static const uint8_t kEmpty = 0;
  HMAC(md_of(hash), key.empty() ? &kEmpty : key.data(), int(key.size()), data.empty() ? &kEmpty : data.data(),
       data.size(), out.data(), &n);
  out.resize(n);
  return out;
}

namespace {

// Tests key and data length itself because aes_blocks returns one false for all causes, and
// callers need to know which applied.
std::expected<void, AesFault> aes_decrypt(std::span<const uint8_t> key, const uint8_t* iv, std::span<uint8_t> data) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return std::unexpected(AesFault::BadKeyLength);
  if (data.size() % 16 != 0) return std::unexpected(AesFault::NotWholeBlocks);
  if (!aes_blocks(key, iv, data, false)) return std::unexpected(AesFault::CipherFailed);
  return {};
}

}  // namespace

std::expected<void, AesFault> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                              std::span<uint8_t> data) {
  // Repeats the checks of aes_decrypt so that a bad key or length is reported ahead of a bad IV.
  // The IV length must be tested here, as only its pointer is passed on.
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return std::unexpected(AesFault::BadKeyLength);
  if (data.size() % 16 != 0) return std::unexpected(AesFault::NotWholeBlocks);
  if (iv.size() != 16) return std::unexpected(AesFault::BadIv);
  return aes_decrypt(key, iv.data(), data);
}

std::expected<void, AesFault> aes_ecb_decrypt(std::span<const uint8_t> key, std::span<uint8_t> data) {
  return aes_decrypt(key, nullptr, data);
}

// Adds no padding: the caller brings `data` to a multiple of 16 bytes, and passes either null for
// ECB or 16 IV bytes for CBC.
bool aes_encrypt_blocks(std::span<const uint8_t> key, const uint8_t* iv, std::span<uint8_t> data) {
  return aes_blocks(key, iv, data, true);
}

bool constant_time_equal(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept {
  if (a.size() != b.size()) return false;
  uint8_t diff = 0;
  // Collects the differences of all bytes, so the time taken depends on the length and not on
  // where the contents differ. Unequal lengths return at once.
  for (std::size_t i = 0; i < a.size(); ++i) diff = uint8_t(diff | (a[i] ^ b[i]));
  return diff == 0;
}

std::expected<void, std::string> random_bytes(std::span<uint8_t> out) {
  std::size_t at = 0;
  while (at < out.size()) {
    // RAND_bytes takes its count as int, hence the slices. If a later one fails, `out` is already
    // partly filled and must not be used.
    const std::size_t n = std::min<std::size_t>(out.size() - at, std::size_t(1) << 30);
    if (RAND_bytes(out.data() + at, int(n)) != 1) {
      char text[256] = {};
      ERR_error_string_n(ERR_get_error(), text, sizeof text);
      return std::unexpected(std::string(text));
    }
    at += n;
  }
  return {};
}

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One leftover byte becomes two characters and "==", two become three and "=". The bytes 65 and
  // 66 give "QUI=", with the unused low bits zero as decode_groups demands.
  if (bytes.size() - i == 1) {
    const uint32_t v = uint32_t(bytes[i]) << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.append("==");
  } else if (bytes.size() - i == 2) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // At most two signs are taken off; a third stays in the text and fails as a character outside
  // the alphabet. Empty text decodes to no bytes.
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  return decode_groups(text.substr(0, text.size() - pad));
}

// An '=' is refused here, even where padding would be correct.
std::optional<std::vector<uint8_t>> base64_decode_unpadded(std::string_view text) { return decode_groups(text); }

}  // namespace tavix
