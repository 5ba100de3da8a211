/*
 * Turns a tree of XML elements into an AgileDescription and stops at the first fault.
 * read_agile_description picks the elements and sends both the package's and the password key's
 * cipher attributes through parse_agile_cipher_params; numbers and base64 values have one reader
 * each. The text of an error is a view of an attribute value or of a literal, so the strings
 * behind the tree must outlive the error.
 */
#include "common/crypto/agile_description.h"

#include <charconv>
#include <string>

#include "common/crypto/agile.h"
#include "common/text/ascii.h"
#include "common/text/white_space.h"

namespace tavix {

// The first of several equal names wins. An attribute that is present but empty gives an empty
// view, which callers can tell from an absent one.
std::optional<std::string_view> DescriptionElement::attr(std::string_view attribute) const {
  for (const auto& [name, value] : attributes)
    if (name == attribute) return value;
  return std::nullopt;
}

// Looks at direct children and returns the first match. The pointer leads into the children vector
// and is valid only while that vector is unchanged.
const DescriptionElement* DescriptionElement::child(std::string_view child_name) const {
  for (const DescriptionElement& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

// Gathers 6 bits per character and emits a byte once 8 are held. "TWE=" has the values 19, 22 and
// 4: after two characters 12 bits are held and 77 comes out, after the third 10 are held and 97
// comes out, and the last 2 bits are dropped.
std::optional<std::vector<uint8_t>> decode_agile_base64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=') {
      // An "=" neither ends the data nor realigns the bits: characters after it carry on with the
      // bits still held.
      continue;
    } else {
      return std::nullopt;
    }
    // At most 6 bits wait here, so at most 12 are held after the shift. Bits already emitted stay
    // above them and are removed by the cast to uint8_t.
    bits = (bits << 6) | uint32_t(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(uint8_t(bits >> held));
    }
  }
  return out;
}

namespace {

std::optional<uint64_t> parse_number(std::string_view text) {
  // Unicode white space at both ends.
  std::size_t begin = text.size(), end = 0, i = 0;
  // One pass finds both ends: begin keeps text.size() until the first character that is not white
  // space, and end moves behind the latest one. Space inside the number therefore stays and is
  // refused below.
  while (i < text.size()) {
    const utf8::Decoded c = utf8::decode(text, i);
    // Invalid UTF-8 counts as text, not as space, so it makes the number fail instead of being
    // trimmed away.
    if (!(c.valid && utf8::is_unicode_space(c.code))) {
      if (begin == text.size()) begin = i;
      end = i + c.length;
    }
    i += c.length;
  }
  if (begin >= end) return std::nullopt;
  std::string_view t = text.substr(begin, end - begin);
  // from_chars takes no plus sign, so one is removed here; "++1" then fails the digit test. " +16
  // " gives 16.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t[0] < '0' || t[0] > '9') return std::nullopt;
  uint64_t value = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The error code catches values over 64 bits, the end pointer catches trailing text as in
  // "16px".
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return value;
}

using Fault = DescriptionFault;

// The text is kept as a view, so callers pass literals or views of the tree, not temporaries.
std::unexpected<DescriptionError> fail(Fault fault, std::string_view text = {}, uint64_t value = 0,
                                       bool unreadable = false) {
  return std::unexpected(DescriptionError{fault, text, value, unreadable});
}

}  // namespace

// Absent and malformed both give none; a caller that must tell them apart asks attr() first, as is
// done for hashSize.
std::optional<uint64_t> parse_uint_attr(const DescriptionElement& element, std::string_view name) {
  const std::optional<std::string_view> text = element.attr(name);
  return text ? parse_number(*text) : std::nullopt;
}

// An empty attribute is no fault here and gives an empty vector.
std::expected<std::vector<uint8_t>, DescriptionError> decode_base64_attr(const DescriptionElement& element,
                                                                         std::string_view name) {
  const std::optional<std::string_view> text = element.attr(name);
  if (!text) return fail(Fault::MissingValue, name);
  std::optional<std::vector<uint8_t>> bytes = decode_agile_base64(*text);
  if (!bytes) return fail(Fault::BadBase64, name);
  return std::move(*bytes);
}

std::expected<AgileCipher, DescriptionError> parse_agile_cipher_params(const DescriptionElement& e) {
  const std::string_view cipher = e.attr("cipherAlgorithm").value_or("AES");
  // The cipher name is compared without regard to ASCII case, the chaining mode exactly.
  if (!ascii::iequal(cipher, "AES")) return fail(Fault::Cipher, cipher);
  const std::string_view chaining = e.attr("cipherChaining").value_or("ChainingModeCBC");
  if (chaining != "ChainingModeCBC") return fail(Fault::Chaining, chaining);
  const std::string_view hash_name = e.attr("hashAlgorithm").value_or("SHA1");
  const std::optional<HashAlgorithm> hash = parse_hash_algorithm(hash_name);
  if (!hash) return fail(Fault::Hash, hash_name);
  // An optional size may be left out, but once present it must be readable and agree: SHA-1 needs
  // 20.
  if (e.attr("hashSize")) {
    const std::optional<uint64_t> size = parse_uint_attr(e, "hashSize");
    if (!size) return fail(Fault::HashSize, {}, 0, true);
    if (*size != digest_size(*hash)) return fail(Fault::HashSize, {}, *size);
  }
  const std::optional<uint64_t> block = parse_uint_attr(e, "blockSize");
  // There is no default for blockSize or keyBits, so an absent one is reported as unreadable.
  if (!block) return fail(Fault::BlockSize, {}, 0, true);
  if (*block != 16) return fail(Fault::BlockSize, {}, *block);
  const std::optional<uint64_t> key_bits = parse_uint_attr(e, "keyBits");
  if (!key_bits) return fail(Fault::KeyBits, {}, 0, true);
  if (*key_bits != 128 && *key_bits != 192 && *key_bits != 256) return fail(Fault::KeyBits, {}, *key_bits);
  // Tested before decoding, because decode_base64_attr would report an absent salt as
  // MissingValue.
  if (!e.attr("saltValue")) return fail(Fault::NoSalt);
  auto salt = decode_base64_attr(e, "saltValue");
  if (!salt) return std::unexpected(salt.error());
  // Measured after decoding: a value of only "=" or white space is present and valid, yet gives 0
  // bytes.
  if (salt->empty() || salt->size() > 64) return fail(Fault::SaltLength, {}, salt->size());
  if (e.attr("saltSize")) {
    const std::optional<uint64_t> size = parse_uint_attr(e, "saltSize");
    if (!size) return fail(Fault::SaltSize, {}, 0, true);
    if (*size != salt->size()) return fail(Fault::SaltSize, {}, *size);
  }
  return AgileCipher{std::move(*salt), std::size_t(*key_bits / 8), *hash};
}

namespace {

const DescriptionElement* password_key_encryptor(const DescriptionElement& encryptors) {
  for (const DescriptionElement& e : encryptors.children) {
    if (e.name != "keyEncryptor") continue;
    const std::optional<std::string_view> uri = e.attr("uri");
    // The uri alone decides here, even when the element holds no "encryptedKey"; the caller then
    // reports NoEncryptedKey and does not search on. An absent uri equals neither constant and
    // falls through to the spin count test.
    if (uri == kPasswordKeyEncryptorUri) return &e;
    if (uri == kCertificateKeyEncryptorUri) continue;
    for (const DescriptionElement& key : e.children)
      if (key.name == "encryptedKey" && key.attr("spinCount")) return &e;
  }
  return nullptr;
}

// The key of the password key encryptor: the first "encryptedKey" that
// carries a spin count, else the first one.
const DescriptionElement* password_key(const DescriptionElement& encryptor) {
  const DescriptionElement* first = nullptr;
  for (const DescriptionElement& key : encryptor.children) {
    if (key.name != "encryptedKey") continue;
    if (key.attr("spinCount")) return &key;
    // Falling back to a key without a spin count lets its cipher attributes be checked first,
    // after which NoSpinCount is reported.
    if (first == nullptr) first = &key;
  }
  return first;
}

}  // namespace

std::expected<AgileDescription, DescriptionError> read_agile_description(const DescriptionElement& root) {
  if (root.name != "encryption") return fail(Fault::NotEncryption);
  const DescriptionElement* key_data = root.child("keyData");
  if (key_data == nullptr) return fail(Fault::NoKeyData);
  AgileDescription d;
  auto data_cipher = parse_agile_cipher_params(*key_data);
  if (!data_cipher) return std::unexpected(data_cipher.error());
  d.key_data = std::move(*data_cipher);
  // Without the element d.integrity keeps its default; with it, both values must be present and
  // decode.
  if (const DescriptionElement* integrity = root.child("dataIntegrity")) {
    auto key = decode_base64_attr(*integrity, "encryptedHmacKey");
    if (!key) return std::unexpected(key.error());
    auto value = decode_base64_attr(*integrity, "encryptedHmacValue");
    if (!value) return std::unexpected(value.error());
    d.integrity = AgileIntegrity{std::move(*key), std::move(*value)};
  }
  const DescriptionElement* encryptors = root.child("keyEncryptors");
  if (encryptors == nullptr) return fail(Fault::NoKeyEncryptors);
  const DescriptionElement* encryptor = password_key_encryptor(*encryptors);
  if (encryptor == nullptr) return fail(Fault::NoPasswordKey);
  const DescriptionElement* key = password_key(*encryptor);
  if (key == nullptr) return fail(Fault::NoEncryptedKey);
  auto key_cipher = parse_agile_cipher_params(*key);
  if (!key_cipher) return std::unexpected(key_cipher.error());
  d.key_encryptor = std::move(*key_cipher);
  const std::optional<uint64_t> spin = parse_uint_attr(*key, "spinCount");
  if (!spin) return fail(Fault::NoSpinCount);
  // Compared as 64 bits before narrowing: 4294967297 would otherwise become a spin count of 1.
  if (*spin > kMaxAgileSpinCount) return fail(Fault::SpinCount, {}, *spin);
  d.spin_count = uint32_t(*spin);
  // The order of the rows decides which missing or malformed value is reported first. The lengths
  // are not checked here; unwrap_agile_key does that when it decrypts.
  const std::pair<std::string_view, std::vector<uint8_t>*> values[] = {
      {"encryptedVerifierHashInput", &d.encrypted_verifier_hash_input},
      {"encryptedVerifierHashValue", &d.encrypted_verifier_hash_value},
      {"encryptedKeyValue", &d.encrypted_key_value},
  };
  for (const auto& [name, target] : values) {
    auto bytes = decode_base64_attr(*key, name);
    if (!bytes) return std::unexpected(bytes.error());
    *target = std::move(*bytes);
  }
  return d;
}

}  // namespace tavix
