#include "sheet/model/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <memory>

#include "common/text/utf8.h"
#include "common/json/base64.h"

namespace tavix {

namespace {

constexpr std::string_view kDamaged = "the stored password hash is damaged";

// Calls `unit` on each UTF-16 code unit of the password in order: a
// character above U+FFFF gives a surrogate pair, and a byte that starts no
// well-formed UTF-8 character gives U+FFFD.
template <class Unit>
void for_each_utf16_unit(std::string_view password, Unit&& unit) {
  for (std::size_t i = 0; i < password.size();) {
    const utf8::Decoded d = utf8::decode(password, i);
    i += d.length;
    const uint32_t cp = d.valid ? d.code : utf8::kReplacement;
    if (cp > 0xFFFF) {
      const uint32_t v = cp - 0x10000;
      unit(static_cast<uint16_t>(0xD800 | (v >> 10)));
      unit(static_cast<uint16_t>(0xDC00 | (v & 0x3FF)));
    } else {
      unit(static_cast<uint16_t>(cp));
    }
  }
}

// Wipes a buffer that held password bytes or a digest when it goes out of
// scope, whichever way the function returns.
struct Wipe {
  std::vector<uint8_t>& buf;
  ~Wipe() {
    if (!buf.empty()) OPENSSL_cleanse(buf.data(), buf.size());
  }
};

struct CtxFree {
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};

std::vector<uint8_t> iterated_digest(const EVP_MD* md, std::string_view password, std::span<const uint8_t> salt,
                                     uint32_t spin_count) {
  std::vector<uint8_t> pw = password_utf16le(password);
  Wipe wipe_pw{pw};
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  std::vector<uint8_t> d(static_cast<std::size_t>(EVP_MD_get_size(md)));
  unsigned int len = 0;
  // OpenSSL reports failure only when it cannot allocate or the digest is
  // unavailable; both leave us without a result to give, as an exhausted
  // allocation ends the program anywhere else in the model.
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1 &&
            EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) == 1 &&
            EVP_DigestUpdate(ctx.get(), pw.data(), pw.size()) == 1 &&
            EVP_DigestFinal_ex(ctx.get(), d.data(), &len) == 1;
  for (uint32_t i = 0; ok && i < spin_count; ++i) {
    const uint8_t le[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16),
                           static_cast<uint8_t>(i >> 24)};
    // Re-initialising with no digest keeps the one already set and skips
    // OpenSSL's per-call algorithm lookup, which otherwise costs more than
    // the hashing itself.
    ok = EVP_DigestInit_ex2(ctx.get(), nullptr, nullptr) == 1 &&
         EVP_DigestUpdate(ctx.get(), d.data(), d.size()) == 1 &&
         EVP_DigestUpdate(ctx.get(), le, sizeof le) == 1 && EVP_DigestFinal_ex(ctx.get(), d.data(), &len) == 1;
  }
  if (!ok) std::abort();
  return d;
}

// The stored name, ASCII letters upper-cased and "_" read as "-".
std::string normalise_algorithm(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '_') c = '-';
  }
  return out;
}

std::string spin_count_message(uint32_t spins) {
  return "the password uses a spin count of " + std::to_string(spins) + ", more than the " +
         std::to_string(kMaxSpinCount) + " allowed";
}

std::expected<bool, std::string> verify_iterated(const IteratedPasswordHash& r, std::string_view password) {
  // Cheap checks first: nothing here computes a digest before the spin count
  // is known to be bounded.
  if (r.algorithm.empty()) return std::unexpected(std::string(kDamaged));
  if (r.spin_count > kMaxSpinCount) return std::unexpected(spin_count_message(r.spin_count));
  const auto stored = bytes_from_base64(r.hash);
  const auto salt = bytes_from_base64(r.salt);
  if (!stored || !salt) return std::unexpected(std::string(kDamaged));
  const std::string alg = normalise_algorithm(r.algorithm);
  std::vector<uint8_t> (*hash)(std::string_view, std::span<const uint8_t>, uint32_t) = nullptr;
  if (alg == "SHA-512") hash = iterated_sha512;
  else if (alg == "SHA-384") hash = iterated_sha384;
  else if (alg == "SHA-256") hash = iterated_sha256;
  else return std::unexpected("passwords hashed with " + r.algorithm + " aren't supported");

  std::vector<uint8_t> d = hash(password, *salt, r.spin_count);
  Wipe wipe_d{d};
  return bytes_equal_const_time(d, *stored);
}

}  // namespace

std::vector<uint8_t> password_utf16le(std::string_view password) {
  std::vector<uint8_t> out;
  // Every UTF-8 byte gives at most two output bytes, so the buffer never
  // reallocates and leaves no unwiped copy of the password behind.
  out.reserve(password.size() * 2);
  for_each_utf16_unit(password, [&out](uint16_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  });
  return out;
}

bool bytes_equal_const_time(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::vector<uint8_t> iterated_sha256(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count) {
  return iterated_digest(EVP_sha256(), password, salt, spin_count);
}
std::vector<uint8_t> iterated_sha384(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count) {
  return iterated_digest(EVP_sha384(), password, salt, spin_count);
}
std::vector<uint8_t> iterated_sha512(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count) {
  return iterated_digest(EVP_sha512(), password, salt, spin_count);
}

uint16_t legacy_password_hash(std::string_view password) noexcept {
  auto rot = [](uint32_t x) -> uint32_t { return ((x >> 14) & 1) | ((x << 1) & 0x7FFF); };
  // Code units gathered first: the hash runs from the last unit to the first.
  std::vector<uint16_t> units;
  units.reserve(password.size());  // no reallocation leaves a stray copy
  for_each_utf16_unit(password, [&units](uint16_t u) { units.push_back(u); });
  uint32_t h = 0;
  for (auto it = units.rbegin(); it != units.rend(); ++it) h = rot(h) ^ *it;
  h = (rot(h) ^ static_cast<uint32_t>(units.size()) ^ 0xCE4B) & 0xFFFF;
  if (!units.empty()) OPENSSL_cleanse(units.data(), units.size() * sizeof(uint16_t));
  return static_cast<uint16_t>(h);
}

std::expected<std::array<uint8_t, kPasswordSaltSize>, std::string> random_password_salt() {
  std::array<uint8_t, kPasswordSaltSize> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return std::unexpected(std::string("the system could not provide random bytes for the password salt"));
  }
  return salt;
}

PasswordHash PasswordHash::new_iterated(std::string_view password, std::span<const uint8_t> salt) {
  std::vector<uint8_t> d = iterated_sha512(password, salt, kNewHashSpinCount);
  Wipe wipe_d{d};
  IteratedPasswordHash r;
  r.algorithm = "SHA-512";
  r.hash = bytes_to_base64(d);
  r.salt = bytes_to_base64(salt);
  r.spin_count = kNewHashSpinCount;
  return PasswordHash(std::move(r));
}

std::expected<PasswordHash, std::string> PasswordHash::make(std::string_view password) {
  auto salt = random_password_salt();
  if (!salt) return std::unexpected(std::move(salt.error()));
  return new_iterated(password, *salt);
}

std::expected<bool, std::string> PasswordHash::verify(std::string_view password) const {
  if (const auto* r = std::get_if<IteratedPasswordHash>(&v_)) return verify_iterated(*r, password);
  const uint16_t stored = std::get<uint16_t>(v_);
  const uint16_t computed = legacy_password_hash(password);
  const uint8_t a[2] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8)};
  const uint8_t b[2] = {static_cast<uint8_t>(computed), static_cast<uint8_t>(computed >> 8)};
  return bytes_equal_const_time(a, b);
}

}  // namespace tavix
