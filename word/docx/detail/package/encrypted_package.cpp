#include "word/docx/encrypted_package.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "common/crypto/compound_writer.h"
#include "word/docx/detail/package/agile_crypto.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

using docx_detail::decimal;

namespace {

DocxError encrypted(std::string d) { return DocxError::encrypted(std::move(d)); }

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

const XmlElement* first_child_local(const XmlElement& e, std::string_view local) {
  for (const XmlNode& n : e.children) {
    if (const XmlElement* c = n.element(); c && c->local_name() == local) return c;
  }
  return nullptr;
}

uint64_t le64(std::span<const uint8_t> b) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | b[std::size_t(k)];
  return v;
}

void put_le32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 0xFF));
}

std::string_view stream_name(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

}  // namespace

bool is_encrypted_package(std::string_view bytes) {
  if (bytes.size() < 8 || !bytes.starts_with(kCompoundSignature)) return false;
  const auto file = open_compound_file(bytes_of(bytes));
  if (!file) return false;
  const auto info = find_stream_entry(*file, "EncryptionInfo");
  const auto package = find_stream_entry(*file, "EncryptedPackage");
  return info && *info && package && *package;
}

std::expected<std::vector<uint8_t>, DocxError> read_limited_stream(const CompoundFile& file, std::string_view path,
                                                                   uint64_t limit) {
  const std::string name(stream_name(path));
  const auto entry = find_stream_entry(file, name);
  if (!entry) return std::unexpected(encrypted("can't read " + name + " (" + entry.error() + ")"));
  if (!*entry) return std::unexpected(encrypted("can't read " + name + " (no such stream)"));
  // The declared size is refused before anything is read.
  if ((*entry)->size > limit) return std::unexpected(DocxError::limit_exceeded(name + " is too large"));
  auto content = read_stream(file, name);
  if (!content) return std::unexpected(encrypted("can't read " + name + " (" + content.error() + ")"));
  if (!*content) return std::unexpected(encrypted("can't read " + name + " (no such stream)"));
  if ((*content)->size() > limit) return std::unexpected(DocxError::limit_exceeded(name + " is too large"));
  return std::move(**content);
}

std::expected<AgileKeyParams, DocxError> parse_agile_key_params(const XmlElement& e) {
  const auto text = [&](std::string_view name) { return std::string(e.attr(name).value_or("")); };
  const std::string cipher = text("cipherAlgorithm");
  if (!docx_detail::equals_ignore_ascii_case(cipher, "AES")) {
    return std::unexpected(encrypted("the " + cipher + " cipher isn't supported"));
  }
  const std::string chaining = text("cipherChaining");
  if (chaining != "ChainingModeCBC") {
    return std::unexpected(encrypted("the " + chaining + " chaining mode isn't supported"));
  }
  const std::string hash_name = text("hashAlgorithm");
  const auto hash = parse_agile_hash_algorithm(hash_name);
  if (!hash) return std::unexpected(encrypted("the " + hash_name + " hash algorithm isn't supported"));
  AgileKeyParams p;
  p.hash_algorithm = *hash;
  const auto hash_size = parse_uint_attr(e, "hashSize");
  if (!hash_size) return std::unexpected(hash_size.error());
  if (*hash_size != digest_size(*hash)) return std::unexpected(encrypted("hashSize doesn't match the hash algorithm"));
  const auto block_size = parse_uint_attr(e, "blockSize");
  if (!block_size) return std::unexpected(block_size.error());
  if (*block_size != 16) {
    return std::unexpected(encrypted("AES needs a block size of 16, not " + decimal(*block_size)));
  }
  const auto key_bits = parse_uint_attr(e, "keyBits");
  if (!key_bits) return std::unexpected(key_bits.error());
  if (*key_bits != 128 && *key_bits != 192 && *key_bits != 256) {
    return std::unexpected(encrypted("unsupported AES key size " + decimal(*key_bits)));
  }
  p.key_bytes = std::size_t(*key_bits / 8);
  auto salt = decode_base64_attr(e, "saltValue");
  if (!salt) return std::unexpected(salt.error());
  const auto salt_size = parse_uint_attr(e, "saltSize");
  if (!salt_size) return std::unexpected(salt_size.error());
  if (salt->empty() || salt->size() != *salt_size) return std::unexpected(encrypted("the salt doesn't match saltSize"));
  p.salt = std::move(*salt);
  p.salt_size = *salt_size;
  return p;
}

const XmlElement* find_password_key_encryptor(const XmlElement& key_encryptors) {
  for (const XmlNode& n : key_encryptors.children) {
    const XmlElement* ke = n.element();
    if (!ke || ke->local_name() != "keyEncryptor") continue;
    for (const XmlNode& m : ke->children) {
      const XmlElement* k = m.element();
      if (k && k->local_name() == "encryptedKey" && k->attr("spinCount")) return k;
    }
  }
  return nullptr;
}

std::expected<SecretBytes, DocxError> decrypt_package(std::string_view bytes, std::optional<std::string_view> password) {
  const auto file = open_compound_file(bytes_of(bytes));
  if (!file) return std::unexpected(encrypted("not a readable compound file (" + file.error() + ")"));
  const auto info = read_limited_stream(*file, "/EncryptionInfo", kMaxEncryptionInfo);
  if (!info) return std::unexpected(info.error());
  const auto stream = read_limited_stream(*file, "/EncryptedPackage", bytes.size());
  if (!stream) return std::unexpected(stream.error());
  if (info->size() < 4) return std::unexpected(encrypted("EncryptionInfo is truncated"));
  const uint32_t major = uint32_t((*info)[0] | (*info)[1] << 8), minor = uint32_t((*info)[2] | (*info)[3] << 8);
  if (!(major == 4 && minor == 4)) {
    if (minor == 2 && major >= 2 && major <= 4) {
      return std::unexpected(encrypted("this file uses Standard encryption (Office 2007), which Pennavelo can't open yet"));
    }
    if (minor == 3 && (major == 3 || major == 4)) {
      return std::unexpected(encrypted("this file uses extensible encryption, which Pennavelo can't open"));
    }
    return std::unexpected(encrypted("unknown encryption version " + decimal(uint64_t(major)) + "." + decimal(uint64_t(minor))));
  }
  const std::string_view descriptor =
      info->size() < 8 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(info->data()) + 8, info->size() - 8);
  auto root = parse_xml_tree(descriptor);
  if (!root) return std::unexpected(root.error());
  if (root->local_name() != "encryption") return std::unexpected(encrypted("EncryptionInfo has no <encryption> element"));
  const XmlElement* key_data = first_child_local(*root, "keyData");
  if (!key_data) return std::unexpected(encrypted("EncryptionInfo has no keyData"));
  const auto doc = parse_agile_key_params(*key_data);
  if (!doc) return std::unexpected(doc.error());
  const XmlElement* integrity = first_child_local(*root, "dataIntegrity");
  std::vector<uint8_t> hmac_key_enc, hmac_value_enc;
  if (integrity) {
    auto k = decode_base64_attr(*integrity, "encryptedHmacKey");
    if (!k) return std::unexpected(k.error());
    auto v = decode_base64_attr(*integrity, "encryptedHmacValue");
    if (!v) return std::unexpected(v.error());
    hmac_key_enc = std::move(*k);
    hmac_value_enc = std::move(*v);
  }
  const XmlElement* encryptors = first_child_local(*root, "keyEncryptors");
  if (!encryptors) return std::unexpected(encrypted("EncryptionInfo has no keyEncryptors"));
  const XmlElement* key = find_password_key_encryptor(*encryptors);
  if (!key) {
    return std::unexpected(
        encrypted("this file isn't protected with a password (only certificate encryption is listed)"));
  }
  const auto pw = parse_agile_key_params(*key);
  if (!pw) return std::unexpected(pw.error());
  uint32_t spin = 0;
  {
    std::string_view t = docx_detail::trim_unicode(key->attr("spinCount").value_or(""));
    if (t.starts_with('+')) t.remove_prefix(1);
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), spin);
    if (t.empty() || t[0] == '-' || ec != std::errc() || p != t.data() + t.size()) {
      return std::unexpected(encrypted("bad spinCount"));
    }
    if (spin > kMaxSpinCount) {
      return std::unexpected(encrypted("spinCount " + decimal(uint64_t(spin)) + " is over the allowed maximum"));
    }
  }
  const auto vin = decode_base64_attr(*key, "encryptedVerifierHashInput");
  if (!vin) return std::unexpected(vin.error());
  const auto vhash = decode_base64_attr(*key, "encryptedVerifierHashValue");
  if (!vhash) return std::unexpected(vhash.error());
  const auto kvalue = decode_base64_attr(*key, "encryptedKeyValue");
  if (!kvalue) return std::unexpected(kvalue.error());
  if (!password) return std::unexpected(DocxError{DocxErrorKind::PasswordRequired, {}});

  const SecretBytes units = utf16le_bytes(*password);
  AgilePasswordKey password_key;
  password_key.hash = pw->hash_algorithm;
  password_key.salt = pw->salt;
  password_key.key_bytes = pw->key_bytes;
  password_key.spin_count = spin;
  password_key.encrypted_verifier_hash_input = *vin;
  password_key.encrypted_verifier_hash_value = *vhash;
  password_key.encrypted_key_value = *kvalue;
  auto unwrapped = unwrap_agile_key(password_key, units, doc->key_bytes);
  if (!unwrapped) {
    switch (unwrapped.error()) {
      case AgileKeyFault::WrongPassword: return std::unexpected(DocxError{DocxErrorKind::WrongPassword, {}});
      case AgileKeyFault::BadKeyLength:
        return std::unexpected(encrypted("unsupported AES key length " + decimal(uint64_t(pw->key_bytes * 8)) + " bits"));
      case AgileKeyFault::NotWholeBlocks: return std::unexpected(encrypted("encrypted data isn't a whole number of blocks"));
      case AgileKeyFault::CipherFailed: return std::unexpected(encrypted("AES decryption failed"));
      case AgileKeyFault::ShortVerifierInput: return std::unexpected(encrypted("the password verifier is too short"));
      case AgileKeyFault::ShortVerifierHash: return std::unexpected(encrypted("the password verifier hash is too short"));
      case AgileKeyFault::ShortKey: return std::unexpected(encrypted("the encrypted key is too short"));
    }
  }
  const SecretBytes doc_key = std::move(*unwrapped);

  const HashAlgorithm dh = doc->hash_algorithm;
  if (integrity) {
    const SecretBytes key_iv = derive_agile_iv(dh, doc->salt, kHmacKeyBlockKey, doc->block_size);
    const SecretBytes value_iv = derive_agile_iv(dh, doc->salt, kHmacValueBlockKey, doc->block_size);
    auto hmac_key = aes_cbc_decrypt(doc_key, key_iv, hmac_key_enc);
    if (!hmac_key) return std::unexpected(hmac_key.error());
    auto hmac_value = aes_cbc_decrypt(doc_key, value_iv, hmac_value_enc);
    if (!hmac_value) return std::unexpected(hmac_value.error());
    const std::size_t dd = digest_size(dh);
    if (hmac_value->size() < dd) return std::unexpected(encrypted("the integrity check value is too short"));
    const std::span<const uint8_t> mac_key = std::span<const uint8_t>(*hmac_key).first(std::min(hmac_key->size(), dd));
    const SecretBytes mac = hmac_digest(dh, mac_key, *stream);
    if (!constant_time_equal(mac, std::span<const uint8_t>(*hmac_value).first(dd))) {
      return std::unexpected(encrypted("the document is damaged (its integrity check failed)"));
    }
  }

  if (stream->size() < 8) return std::unexpected(encrypted("the encrypted package is truncated"));
  const uint64_t size = le64(*stream);
  const uint64_t available = stream->size() - 8;
  if (size > available || size > UINT64_MAX - 15 || (size + 15) / 16 * 16 > available) {
    return std::unexpected(encrypted("the encrypted package is truncated"));
  }
  const uint64_t padded = (size + 15) / 16 * 16;
  SecretBytes out;
  out.reserve(std::size_t(padded));
  for (uint64_t at = 0, segment = 0; at < padded; at += 4096, ++segment) {
    if (segment >= (uint64_t(1) << 32)) return std::unexpected(encrypted("the encrypted package is too large"));
    const SecretBytes seg_iv = agile_segment_iv(dh, doc->salt, uint32_t(segment));
    const std::size_t n = std::size_t(std::min<uint64_t>(4096, padded - at));
    auto plain = aes_cbc_decrypt(doc_key, seg_iv, std::span<const uint8_t>(*stream).subspan(std::size_t(8 + at), n));
    if (!plain) return std::unexpected(plain.error());
    out.insert(out.end(), plain->begin(), plain->end());
  }
  out.resize(std::size_t(size));
  return out;
}

void write_lp_p4_string(std::string& out, std::string_view text) {
  const SecretBytes units = utf16le_bytes(text);
  put_le32(out, uint32_t(units.size()));
  out.append(reinterpret_cast<const char*>(units.data()), units.size());
  while (out.size() % 4 != 0) out.push_back('\0');
}

std::string data_spaces_version_stream() {
  std::string out;
  write_lp_p4_string(out, "Microsoft.Container.DataSpaces");
  put_le32(out, 1);
  put_le32(out, 1);
  put_le32(out, 1);
  return out;
}

std::string data_space_map_stream() {
  std::string out;
  put_le32(out, 8);
  put_le32(out, 1);
  put_le32(out, 104);
  put_le32(out, 1);
  put_le32(out, 0);
  write_lp_p4_string(out, "EncryptedPackage");
  write_lp_p4_string(out, "StrongEncryptionDataSpace");
  return out;
}

std::string data_space_definition_stream() {
  std::string out;
  put_le32(out, 8);
  put_le32(out, 1);
  write_lp_p4_string(out, "StrongEncryptionTransform");
  return out;
}

std::string encryption_transform_info_stream() {
  std::string out;
  put_le32(out, 88);
  put_le32(out, 1);
  write_lp_p4_string(out, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  write_lp_p4_string(out, "Microsoft.Container.EncryptionTransform");
  for (const uint32_t v : {1u, 1u, 1u, 0u, 16u, 0u, 4u}) put_le32(out, v);
  return out;
}

std::expected<std::string, DocxError> encrypt_package(std::string_view package, std::string_view password) {
  return encrypt_package_with_spin_count(package, password, kDefaultSpinCount);
}

std::expected<std::string, DocxError> encrypt_package_with_spin_count(std::string_view package,
                                                                      std::string_view password, uint32_t spin_count) {
  if (auto ok = validate_password(password); !ok) return std::unexpected(ok.error());
  const uint32_t spin = std::min(spin_count, kMaxSpinCount);
  auto key_salt = random_secret(16);
  if (!key_salt) return std::unexpected(key_salt.error());
  auto pw_salt = random_secret(16);
  if (!pw_salt) return std::unexpected(pw_salt.error());
  auto doc_key = random_secret(32);
  if (!doc_key) return std::unexpected(doc_key.error());
  auto verifier = random_secret(16);
  if (!verifier) return std::unexpected(verifier.error());
  auto hmac_key = random_secret(64);
  if (!hmac_key) return std::unexpected(hmac_key.error());
  constexpr HashAlgorithm h = HashAlgorithm::Sha512;

  // The package, segment by segment.
  std::string stream;
  stream.reserve(8 + (package.size() + 15) / 16 * 16);
  const uint64_t size = package.size();
  for (int k = 0; k < 8; ++k) stream.push_back(char((size >> (8 * k)) & 0xFF));
  for (uint64_t at = 0, segment = 0; at < size; at += 4096, ++segment) {
    if (segment >= (uint64_t(1) << 32)) return std::unexpected(encrypted("the document is too large to encrypt"));
    const SecretBytes iv = agile_segment_iv(h, *key_salt, uint32_t(segment));
    const std::size_t n = std::size_t(std::min<uint64_t>(4096, size - at));
    const SecretBytes padded = pad_to_aes_block(bytes_of(package.substr(std::size_t(at), n)));
    auto cipher = aes_cbc_encrypt(*doc_key, iv, padded);
    if (!cipher) return std::unexpected(cipher.error());
    stream.append(reinterpret_cast<const char*>(cipher->data()), cipher->size());
  }

  const SecretBytes hash = agile_password_hash(h, *pw_salt, password, spin);
  const SecretBytes pw_iv = derive_agile_iv(h, *pw_salt, std::nullopt, 16);
  const SecretBytes vin_key = derive_agile_key(h, hash, kVerifierInputBlockKey, 32);
  const SecretBytes vhash_key = derive_agile_key(h, hash, kVerifierValueBlockKey, 32);
  const SecretBytes kv_key = derive_agile_key(h, hash, kKeyValueBlockKey, 32);
  auto vin = aes_cbc_encrypt(vin_key, pw_iv, pad_to_aes_block(*verifier));
  if (!vin) return std::unexpected(vin.error());
  const std::span<const uint8_t> verifier_parts[] = {*verifier};
  auto vhash = aes_cbc_encrypt(vhash_key, pw_iv, digest_parts(h, verifier_parts));
  if (!vhash) return std::unexpected(vhash.error());
  auto kvalue = aes_cbc_encrypt(kv_key, pw_iv, *doc_key);
  if (!kvalue) return std::unexpected(kvalue.error());
  const SecretBytes hk_iv = derive_agile_iv(h, *key_salt, kHmacKeyBlockKey, 16);
  const SecretBytes hv_iv = derive_agile_iv(h, *key_salt, kHmacValueBlockKey, 16);
  auto hmac_key_enc = aes_cbc_encrypt(*doc_key, hk_iv, *hmac_key);
  if (!hmac_key_enc) return std::unexpected(hmac_key_enc.error());
  const SecretBytes mac = hmac_digest(h, *hmac_key, bytes_of(stream));
  auto hmac_value_enc = aes_cbc_encrypt(*doc_key, hv_iv, mac);
  if (!hmac_value_enc) return std::unexpected(hmac_value_enc.error());

  const std::string params =
      "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
      "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"";
  const std::string pw_ns = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
  std::string info("\x04\x00\x04\x00\x40\x00\x00\x00", 8);
  info += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  info += "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" xmlns:p=\"" + pw_ns + "\">";
  info += "<keyData " + params + " saltValue=\"" + base64_encode(*key_salt) + "\"/>";
  info += "<dataIntegrity encryptedHmacKey=\"" + base64_encode(*hmac_key_enc) + "\" encryptedHmacValue=\"" +
          base64_encode(*hmac_value_enc) + "\"/>";
  info += "<keyEncryptors><keyEncryptor uri=\"" + pw_ns + "\"><p:encryptedKey spinCount=\"" + decimal(uint64_t(spin)) +
          "\" " + params + " saltValue=\"" + base64_encode(*pw_salt) + "\" encryptedVerifierHashInput=\"" +
          base64_encode(*vin) + "\" encryptedVerifierHashValue=\"" + base64_encode(*vhash) + "\" encryptedKeyValue=\"" +
          base64_encode(*kvalue) + "\"/></keyEncryptor></keyEncryptors></encryption>";

  CompoundFileWriter cf;
  const auto fail = [](const std::string& e) { return std::unexpected(encrypted("couldn't write the compound file (" + e + ")")); };
  const std::string ds = "\x06" "DataSpaces";
  struct Item {
    std::string path;
    std::string bytes;
  };
  std::vector<Item> items;
  items.push_back({ds + "/Version", data_spaces_version_stream()});
  items.push_back({ds + "/DataSpaceMap", data_space_map_stream()});
  items.push_back({ds + "/DataSpaceInfo/StrongEncryptionDataSpace", data_space_definition_stream()});
  items.push_back({ds + "/TransformInfo/StrongEncryptionTransform/\x06Primary", encryption_transform_info_stream()});
  items.push_back({"EncryptionInfo", std::move(info)});
  items.push_back({"EncryptedPackage", std::move(stream)});
  std::vector<std::string> made;
  for (Item& item : items) {
    // Every storage on the path that does not exist yet, outermost first.
    for (std::size_t slash = item.path.find('/'); slash != std::string::npos; slash = item.path.find('/', slash + 1)) {
      const std::string storage = item.path.substr(0, slash);
      if (std::find(made.begin(), made.end(), storage) != made.end()) continue;
      if (auto ok = cf.add_storage(storage); !ok) return fail(ok.error());
      made.push_back(storage);
    }
    if (auto ok = cf.add_stream(item.path, std::move(item.bytes)); !ok) return fail(ok.error());
  }
  auto out = cf.finish();
  if (!out) return fail(out.error());
  return std::move(*out);
}

}  // namespace tavix
