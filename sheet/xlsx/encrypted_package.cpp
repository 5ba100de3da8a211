#include "sheet/xlsx/encrypted_package.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "sheet/model/password_hash.h"
#include "common/crypto/agile.h"
#include "common/crypto/compound_file.h"

namespace tavix {
namespace {

using Error = EncryptedPackageError;
using Kind = DecryptionError::Kind;

std::unexpected<Error> damaged(std::string detail) { return std::unexpected(Error{Kind::Damaged, std::move(detail)}); }
std::unexpected<Error> unsupported(std::string detail) {
  return std::unexpected(Error{Kind::Unsupported, std::move(detail)});
}

uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::string decimal(uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// "0x" and at least four upper-case hexadecimal digits.
std::string hex4(uint32_t v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string digits(buf, r.ptr);
  for (char& c : digits) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "0x" + digits;
}

// Bytes that are wiped when they go.
struct Secret {
  std::vector<uint8_t> bytes;
  Secret() = default;
  explicit Secret(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() {
    if (!bytes.empty()) wipe_bytes(bytes.data(), bytes.size());
  }
};

std::expected<void, Error> aes_decrypt(std::span<const uint8_t> key, const uint8_t* iv, std::span<uint8_t> data) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    return damaged("a " + decimal(key.size()) + "-byte AES key");
  }
  if (data.size() % 16 != 0) return damaged("ciphertext isn't whole AES blocks");
  if (!aes_decrypt_blocks(key, iv, data)) return damaged("AES decryption failed");
  return {};
}

std::expected<std::vector<uint8_t>, Error> decrypt_standard(const StandardEncryptionInfo& info,
                                                            std::span<const uint8_t> package_stream,
                                                            std::span<const uint8_t> password) {
  const Secret h(iterated_password_hash(HashAlgorithm::Sha1, password, info.salt, 50'000));
  const uint8_t block[4] = {0, 0, 0, 0};
  const std::span<const uint8_t> final_parts[] = {h.bytes, block};
  const Secret h_final(hash_parts(HashAlgorithm::Sha1, final_parts));
  auto derive = [&](uint8_t fill) {
    std::array<uint8_t, 64> buf;
    buf.fill(fill);
    for (std::size_t i = 0; i < h_final.bytes.size(); ++i) buf[i] ^= h_final.bytes[i];
    const std::span<const uint8_t> parts[] = {buf};
    std::vector<uint8_t> x = hash_parts(HashAlgorithm::Sha1, parts);
    wipe_bytes(buf.data(), buf.size());
    return x;
  };
  // The key is the first key_len bytes of X1 followed by X2: with X1 alone
  // (20 bytes) a 192- or 256-bit key could not be made.
  Secret key(derive(0x36));
  {
    const Secret x2(derive(0x5C));
    key.bytes.insert(key.bytes.end(), x2.bytes.begin(), x2.bytes.end());
  }
  key.bytes.resize(info.key_len);
  Secret verifier(std::vector<uint8_t>(info.encrypted_verifier.begin(), info.encrypted_verifier.end()));
  Secret verifier_hash(
      std::vector<uint8_t>(info.encrypted_verifier_hash.begin(), info.encrypted_verifier_hash.end()));
  if (auto r = aes_ecb_decrypt(key.bytes, verifier.bytes); !r) return std::unexpected(r.error());
  if (auto r = aes_ecb_decrypt(key.bytes, verifier_hash.bytes); !r) return std::unexpected(r.error());
  const std::span<const uint8_t> verifier_parts[] = {verifier.bytes};
  const Secret digest(hash_parts(HashAlgorithm::Sha1, verifier_parts));
  if (!constant_time_equal(digest.bytes, std::span<const uint8_t>(verifier_hash.bytes).first(20))) {
    return std::unexpected(Error{Kind::WrongPassword, {}});
  }
  auto header = read_package_header(package_stream);
  if (!header) return std::unexpected(header.error());
  const uint64_t whole = (header->stream_size + 15) / 16 * 16;
  if (header->encrypted.size() < whole) return damaged("the package isn't whole AES blocks");
  std::vector<uint8_t> out(header->encrypted.begin(), header->encrypted.begin() + std::ptrdiff_t(whole));
  if (auto r = aes_ecb_decrypt(key.bytes, out); !r) return std::unexpected(r.error());
  out.resize(static_cast<std::size_t>(header->stream_size));
  return out;
}

std::expected<std::vector<uint8_t>, Error> decrypt_agile(const AgileEncryptionInfo& info,
                                                         std::span<const uint8_t> package_stream,
                                                         std::span<const uint8_t> password) {
  const AgileCipherParams& enc = info.key_encryptor;
  AgilePasswordKey password_key;
  password_key.hash = enc.hash;
  password_key.salt = enc.salt;
  password_key.key_bytes = enc.key_len;
  password_key.spin_count = info.spin_count;
  password_key.encrypted_verifier_hash_input = info.encrypted_verifier_hash_input;
  password_key.encrypted_verifier_hash_value = info.encrypted_verifier_hash_value;
  password_key.encrypted_key_value = info.encrypted_key_value;
  auto unwrapped = unwrap_agile_key(password_key, password, info.key_data.key_len);
  if (!unwrapped) {
    switch (unwrapped.error()) {
      // A verifier too short to hold the salt or a digest cannot match.
      case AgileKeyFault::WrongPassword:
      case AgileKeyFault::ShortVerifierInput:
      case AgileKeyFault::ShortVerifierHash: return std::unexpected(Error{Kind::WrongPassword, {}});
      case AgileKeyFault::BadKeyLength: return damaged("a " + decimal(enc.key_len) + "-byte AES key");
      case AgileKeyFault::NotWholeBlocks: return damaged("ciphertext isn't whole AES blocks");
      case AgileKeyFault::CipherFailed: return damaged("AES decryption failed");
      case AgileKeyFault::ShortKey: return damaged("a short encryptedKeyValue");
    }
  }
  const Secret key(std::vector<uint8_t>(unwrapped->begin(), unwrapped->end()));

  auto header = read_package_header(package_stream);
  if (!header) return std::unexpected(header.error());
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(header->stream_size));
  std::span<const uint8_t> rest = header->encrypted;
  uint64_t segment = 0;
  while (out.size() < header->stream_size && !rest.empty()) {
    if (segment > 0xFFFFFFFFull) return damaged("too many segments");
    const std::size_t n = std::min<std::size_t>(4096, rest.size());
    const std::size_t at = out.size();
    out.insert(out.end(), rest.begin(), rest.begin() + std::ptrdiff_t(n));
    rest = rest.subspan(n);
    const std::array<uint8_t, 16> iv = agile_segment_iv(info.key_data, uint32_t(segment));
    if (auto r = aes_cbc_decrypt(key.bytes, iv, std::span<uint8_t>(out).subspan(at, n)); !r) {
      return std::unexpected(r.error());
    }
    ++segment;
  }
  out.resize(std::min<std::size_t>(out.size(), static_cast<std::size_t>(header->stream_size)));
  return out;
}

struct ParsedDescription {
  EncryptionKind kind = EncryptionKind::Standard;
  StandardEncryptionInfo standard;
  AgileEncryptionInfo agile;
};

std::expected<ParsedDescription, Error> parse_description(std::span<const uint8_t> info) {
  auto version = read_encryption_version(info);
  if (!version) return std::unexpected(version.error());
  ParsedDescription d;
  d.kind = version->kind;
  if (d.kind == EncryptionKind::Standard) {
    auto s = parse_standard_encryption_info(version->rest);
    if (!s) return std::unexpected(s.error());
    d.standard = *s;
  } else {
    auto a = parse_agile_encryption_info(version->rest);
    if (!a) return std::unexpected(a.error());
    d.agile = std::move(*a);
  }
  return d;
}

}  // namespace

std::expected<EncryptedStreams, Error> read_encrypted_streams(std::span<const uint8_t> file) {
  auto cfb = open_compound_file(file);
  if (!cfb) return damaged(cfb.error());
  auto info = read_stream(*cfb, "EncryptionInfo");
  if (!info) return damaged(info.error());
  auto package = read_stream(*cfb, "EncryptedPackage");
  if (!package) return damaged(package.error());
  if (!*package) return damaged("no EncryptedPackage stream");
  if (!*info) return unsupported("rights-management");
  return EncryptedStreams{std::move(**info), std::move(**package)};
}

std::expected<EncryptionVersion, Error> read_encryption_version(std::span<const uint8_t> info) {
  if (info.size() < 4) return damaged("truncated EncryptionInfo");
  const uint16_t major = le16(info, 0);
  const uint16_t minor = le16(info, 2);
  if (major == 4 && minor == 4) {
    if (info.size() < 8) return damaged("truncated EncryptionInfo");
    return EncryptionVersion{EncryptionKind::Agile, info.subspan(8)};
  }
  if (minor == 2 && major >= 2 && major <= 4) return EncryptionVersion{EncryptionKind::Standard, info.subspan(4)};
  if (minor == 3 && (major == 3 || major == 4)) return unsupported("Extensible");
  return unsupported("version " + decimal(major) + "." + decimal(minor));
}

std::expected<StandardEncryptionInfo, Error> parse_standard_encryption_info(std::span<const uint8_t> body) {
  constexpr std::string_view kTruncated = "truncated Standard encryption header";
  if (body.size() < 4) return damaged(std::string(kTruncated));
  const uint32_t flags = le32(body, 0);
  if (flags & 0x10) return unsupported("external");
  if (!(flags & 0x04) || !(flags & 0x20)) return unsupported("RC4");
  if (body.size() < 8) return damaged(std::string(kTruncated));
  const uint64_t header_size = le32(body, 4);
  if (body.size() < 8 + header_size || header_size < 20) return damaged(std::string(kTruncated));
  const std::span<const uint8_t> header = body.subspan(8, static_cast<std::size_t>(header_size));
  const uint32_t alg = le32(header, 8);
  const uint32_t alg_hash = le32(header, 12);
  const uint32_t key_size = le32(header, 16);
  StandardEncryptionInfo info;
  if (key_size == 128 && (alg == 0 || alg == 0x660E)) {
    info.key_len = 16;
  } else if (key_size == 192 && alg == 0x660F) {
    info.key_len = 24;
  } else if (key_size == 256 && alg == 0x6610) {
    info.key_len = 32;
  } else if (alg == 0x660E || alg == 0x660F || alg == 0x6610) {
    return damaged("AES with a " + decimal(key_size) + "-bit key");
  } else {
    return unsupported("cipher " + hex4(alg));
  }
  if (alg_hash != 0 && alg_hash != 0x8004) return unsupported("hash " + hex4(alg_hash));
  const std::span<const uint8_t> verifier = body.subspan(8 + static_cast<std::size_t>(header_size));
  if (verifier.size() < 4 || le32(verifier, 0) != 16) return damaged("a Standard salt that isn't 16 bytes");
  if (verifier.size() < 72) return damaged(std::string(kTruncated));
  std::copy_n(verifier.begin() + 4, 16, info.salt.begin());
  std::copy_n(verifier.begin() + 20, 16, info.encrypted_verifier.begin());
  std::copy_n(verifier.begin() + 40, 32, info.encrypted_verifier_hash.begin());
  return info;
}

std::expected<HashAlgorithm, Error> parse_hash_algorithm(std::string_view name) {
  if (name == "SHA1" || name == "SHA-1") return HashAlgorithm::Sha1;
  if (name == "SHA256" || name == "SHA-256") return HashAlgorithm::Sha256;
  if (name == "SHA384" || name == "SHA-384") return HashAlgorithm::Sha384;
  if (name == "SHA512" || name == "SHA-512") return HashAlgorithm::Sha512;
  return unsupported(std::string(name) + " hash");
}

std::expected<std::vector<uint8_t>, Error> decode_agile_base64(std::string_view text) {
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
      continue;
    } else {
      return damaged("invalid base64");
    }
    bits = (bits << 6) | uint32_t(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(uint8_t(bits >> held));
    }
  }
  return out;
}

std::expected<AgileCipherParams, Error> parse_agile_cipher_params(const SheetXmlElement& element) {
  const std::string_view algorithm = element.attr_text("cipherAlgorithm").value_or("AES");
  if (algorithm != "AES") return unsupported(std::string(algorithm));
  const std::string_view chaining = element.attr_text("cipherChaining").value_or("ChainingModeCBC");
  if (chaining != "ChainingModeCBC") return unsupported("AES " + std::string(chaining));
  if (element.attr_u32("blockSize") != 16u) return damaged("an AES block size that isn't 16");
  const uint32_t key_bits = element.attr_u32("keyBits").value_or(0);
  if (key_bits != 128 && key_bits != 192 && key_bits != 256) return damaged("AES with keyBits " + decimal(key_bits));
  auto hash = parse_hash_algorithm(element.attr_text("hashAlgorithm").value_or("SHA1"));
  if (!hash) return std::unexpected(hash.error());
  const std::optional<std::string_view> salt_text = element.attr_text("saltValue");
  if (!salt_text) return damaged("no saltValue");
  auto salt = decode_agile_base64(*salt_text);
  if (!salt) return std::unexpected(salt.error());
  if (salt->empty() || salt->size() > 64) return damaged("a salt that isn't 1 to 64 bytes");
  return AgileCipherParams{std::move(*salt), key_bits / 8, *hash};
}

std::expected<AgileEncryptionInfo, Error> parse_agile_encryption_info(std::span<const uint8_t> xml) {
  auto root = parse_sheet_xml_tree(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
  if (!root) return damaged(spreadsheet_file_error_message(root.error()));
  AgileEncryptionInfo info;
  const SheetXmlElement* key_data = root->child("keyData");
  if (!key_data) return damaged("no keyData");
  auto data_params = parse_agile_cipher_params(*key_data);
  if (!data_params) return std::unexpected(data_params.error());
  info.key_data = std::move(*data_params);
  const SheetXmlElement* password_encryptor = nullptr;
  if (const SheetXmlElement* encryptors = root->child("keyEncryptors")) {
    for (const SheetXmlElement& e : encryptors->children) {
      if (e.name == "keyEncryptor" &&
          e.attr_text("uri") == "http://schemas.microsoft.com/office/2006/keyEncryptor/password") {
        password_encryptor = &e;
        break;
      }
    }
  }
  if (!password_encryptor) return unsupported("certificate");
  const SheetXmlElement* key = password_encryptor->child("encryptedKey");
  if (!key) return damaged("no encryptedKey");
  auto key_params = parse_agile_cipher_params(*key);
  if (!key_params) return std::unexpected(key_params.error());
  info.key_encryptor = std::move(*key_params);
  const std::optional<uint32_t> spin = key->attr_u32("spinCount");
  if (!spin) return damaged("no spinCount");
  if (*spin > kMaxSpinCount) {
    return damaged("a spin count of " + decimal(*spin) + ", more than the " + decimal(kMaxSpinCount) + " allowed");
  }
  info.spin_count = *spin;
  const std::pair<std::string_view, std::vector<uint8_t>*> values[] = {
      {"encryptedVerifierHashInput", &info.encrypted_verifier_hash_input},
      {"encryptedVerifierHashValue", &info.encrypted_verifier_hash_value},
      {"encryptedKeyValue", &info.encrypted_key_value},
  };
  for (const auto& [attr, target] : values) {
    const std::optional<std::string_view> text = key->attr_text(attr);
    if (!text) return damaged("no " + std::string(attr));
    auto bytes = decode_agile_base64(*text);
    if (!bytes) return std::unexpected(bytes.error());
    *target = std::move(*bytes);
  }
  return info;
}

std::expected<PackageHeader, Error> read_package_header(std::span<const uint8_t> package) {
  if (package.size() < 8) return damaged("truncated EncryptedPackage");
  const uint64_t size = le32(package, 0) | uint64_t{le32(package, 4)} << 32;
  if (size > package.size() - 8) return damaged("the package is shorter than its stated size");
  return PackageHeader{size, package.subspan(8)};
}

std::array<uint8_t, 16> agile_segment_iv(const AgileCipherParams& key_data, uint32_t segment) {
  const SecretBytes iv = tavix::agile_segment_iv(key_data.hash, key_data.salt, segment);
  std::array<uint8_t, 16> out;
  std::copy_n(iv.begin(), 16, out.begin());
  return out;
}

std::expected<void, Error> aes_ecb_decrypt(std::span<const uint8_t> key, std::span<uint8_t> data) {
  return aes_decrypt(key, nullptr, data);
}

std::expected<void, Error> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<uint8_t> data) {
  if (iv.size() != 16) return damaged("an IV that isn't one AES block");
  return aes_decrypt(key, iv.data(), data);
}

std::expected<void, Error> check_ooxml_package(std::span<const uint8_t> file) {
  auto streams = read_encrypted_streams(file);
  if (!streams) return std::unexpected(streams.error());
  auto description = parse_description(streams->info);
  if (!description) return std::unexpected(description.error());
  return {};
}

std::expected<std::vector<uint8_t>, Error> decrypt_ooxml_package(std::span<const uint8_t> file,
                                                                 std::string_view password) {
  auto streams = read_encrypted_streams(file);
  if (!streams) return std::unexpected(streams.error());
  auto description = parse_description(streams->info);
  if (!description) return std::unexpected(description.error());
  const Secret utf16(password_utf16le(password));
  if (description->kind == EncryptionKind::Standard) {
    return decrypt_standard(description->standard, streams->package, utf16.bytes);
  }
  return decrypt_agile(description->agile, streams->package, utf16.bytes);
}

}  // namespace tavix
