// Protection password hashes.
//
// The model never keeps a protection password, only a PasswordHash made
// when the password is set and checked when it is given back. Two forms are
// read:
//  - Iterated: the salted SHA-2 hash repeated `spin_count` times, as sheet
//    and workbook protection records of Office Open XML files carry it;
//  - Legacy: the 16-bit hash of older files.
//
// Only the Iterated form is ever made: SHA-512, 100000 spins and 16 random
// bytes of salt from the system's secure generator. A salt derived from any
// text (the password, the sheet name) would make equal passwords hash alike
// across files and help precomputed attacks, so no such helper exists here.
// The Legacy form is verified only.
//
// Digests are compared in constant time, password bytes and digests are
// wiped after use, and a stored spin count above kMaxSpinCount is refused
// before any digest is computed, so a hostile file cannot stall a check.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json/enum_names.h"

namespace tavix {

inline constexpr uint32_t kNewHashSpinCount = 100000;
inline constexpr uint32_t kMaxSpinCount = 10000000;
inline constexpr std::size_t kPasswordSaltSize = 16;

struct IteratedPasswordHash {
  std::string algorithm;  // written "SHA-512"; "SHA-384", "SHA-256" also read
  std::string hash;       // base64 of the final digest
  std::string salt;       // base64 of the salt bytes
  uint32_t spin_count = 0;

  friend bool operator==(const IteratedPasswordHash&, const IteratedPasswordHash&) = default;
};

enum class PasswordHashKind : uint8_t { Legacy = 0, Iterated = 1 };
template <> struct EnumNames<PasswordHashKind> {
  static constexpr std::array<std::string_view, 2> names{"Legacy", "Iterated"};
};

class PasswordHash {
public:
  // A legacy 16-bit hash as read from a file (verify only).
  static PasswordHash legacy(uint16_t value) noexcept { return PasswordHash(value); }
  // A record as read from a file (verify only).
  static PasswordHash iterated(IteratedPasswordHash record) { return PasswordHash(std::move(record)); }

  // SHA-512 with kNewHashSpinCount spins over the given salt. Never fails.
  static PasswordHash new_iterated(std::string_view password, std::span<const uint8_t> salt);

  // What protection commands call: new_iterated with kPasswordSaltSize
  // fresh random bytes. Fails only when the system's random generator does.
  static std::expected<PasswordHash, std::string> make(std::string_view password);

  // Whether `password` matches. An error text only for an Iterated record
  // whose stored fields are unusable (damaged, unknown algorithm, spin count
  // above kMaxSpinCount); a wrong password is `false`.
  std::expected<bool, std::string> verify(std::string_view password) const;

  PasswordHashKind kind() const noexcept { return static_cast<PasswordHashKind>(v_.index()); }
  // Payloads; each requires the matching kind.
  uint16_t legacy_value() const noexcept { return std::get<0>(v_); }
  const IteratedPasswordHash& iterated_record() const noexcept { return std::get<1>(v_); }

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;

private:
  explicit PasswordHash(uint16_t v) noexcept : v_(std::in_place_index<0>, v) {}
  explicit PasswordHash(IteratedPasswordHash r) : v_(std::in_place_index<1>, std::move(r)) {}

  std::variant<uint16_t, IteratedPasswordHash> v_;
};

// kPasswordSaltSize bytes from the system's secure random generator.
std::expected<std::array<uint8_t, kPasswordSaltSize>, std::string> random_password_salt();

// The iterated hash: D = H(salt + UTF-16LE(password)), then `spin_count`
// times D = H(D + i as 32-bit little-endian). The caller bounds the spin
// count (verify refuses more than kMaxSpinCount).
std::vector<uint8_t> iterated_sha256(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count);
std::vector<uint8_t> iterated_sha384(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count);
std::vector<uint8_t> iterated_sha512(std::string_view password, std::span<const uint8_t> salt, uint32_t spin_count);

// The 16-bit legacy hash of a password (what a Legacy record stores).
uint16_t legacy_password_hash(std::string_view password) noexcept;

// Password text as UTF-16 little-endian code units without terminator;
// characters above U+FFFF become surrogate pairs, invalid UTF-8 bytes
// U+FFFD. The caller wipes the result.
std::vector<uint8_t> password_utf16le(std::string_view password);

// Constant-time equality of two byte strings (the lengths are not secret).
bool bytes_equal_const_time(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept;

}  // namespace tavix
