/*
 * Opens and creates password-protected packages, which are compound files holding an
 * EncryptionInfo stream and an EncryptedPackage stream. Opening reads both streams under size
 * limits, picks the scheme from the version, parses the description and only then asks for the
 * password; the shared crypto code decrypts, and its faults are reworded here. Creating always
 * uses the agile scheme: a random key encrypts the package in segments, and keys derived from the
 * password encrypt that random key. The integrity value is computed over the finished stream, so
 * the order of steps in the writer matters.
 */
#include "word/docx/encrypted_package.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "common/crypto/agile_description.h"
#include "common/crypto/compound_writer.h"
#include "common/crypto/package_decryption.h"
#include "word/docx/detail/package/agile_crypto.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

using docx_detail::decimal;

namespace {

DocxError encrypted(std::string d) { return DocxError::encrypted(std::move(d)); }

// The span borrows the text's memory, so the text must outlive it.
std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Lowest byte first: 104 becomes 68 00 00 00 in hexadecimal.
void put_le32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 0xFF));
}

// Callers may pass "/EncryptionInfo"; the lookup is made with the bare name.
std::string_view stream_name(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

}  // namespace

// Both streams must be there, since other kinds of file share the compound signature. A lookup can
// fail or succeed with nothing found, so each result is tested at both levels.
bool is_encrypted_package(std::string_view bytes) {
  if (bytes.size() < 8 || !bytes.starts_with(kCompoundSignature)) return false;
  const auto file = open_compound_file(bytes_of(bytes));
  if (!file) return false;
  const auto info = find_stream_entry(*file, "EncryptionInfo");
  const auto package = find_stream_entry(*file, "EncryptedPackage");
  return info && *info && package && *package;
}

// A failed lookup, a missing stream and a failed read are reported as `Encrypted`, while a stream
// over the limit is reported as `LimitExceeded`.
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
  // The bytes read are measured as well, so the limit doesn't rest on the declared size alone.
  if ((*content)->size() > limit) return std::unexpected(DocxError::limit_exceeded(name + " is too large"));
  return std::move(**content);
}

namespace {

// The shared decryption flow's faults in this format's words.
DocxError decryption_fault(PackageDecryptFault fault, std::size_t encryptor_key_bytes) {
  using F = PackageDecryptFault;
  // There is no default case; a fault outside the list ends at the general message below the
  // switch.
  switch (fault) {
    case F::WrongPassword: return DocxError{DocxErrorKind::WrongPassword, {}};
    case F::BadKeyLength:
      // The length arrives in bytes and is shown in bits: 20 becomes 160.
      return encrypted("unsupported AES key length " + decimal(uint64_t(encryptor_key_bytes * 8)) + " bits");
    case F::NotWholeBlocks: return encrypted("encrypted data isn't a whole number of blocks");
    case F::CipherFailed: return encrypted("AES decryption failed");
    case F::ShortVerifierInput: return encrypted("the password verifier is too short");
    case F::ShortVerifierHash: return encrypted("the password verifier hash is too short");
    case F::ShortKey: return encrypted("the encrypted key is too short");
    case F::ShortIntegrityValue: return encrypted("the integrity check value is too short");
    case F::IntegrityMismatch: return encrypted("the document is damaged (its integrity check failed)");
    case F::TruncatedStream:
    case F::ShorterThanStated:
    case F::PartialBlock: return encrypted("the encrypted package is truncated");
    case F::TooManySegments: return encrypted("the encrypted package is too large");
  }
  return encrypted("AES decryption failed");
}

// "0x" and at least four upper-case hexadecimal digits.
std::string hex4(uint32_t v) {
  // 0xE gives "0x000E", and a value of more than four digits keeps them all.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string digits(buf, r.ptr);
  for (char& c : digits) c = docx_detail::ascii_upper(c);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "0x" + digits;
}

DocxError standard_fault(const StandardError& e) {
  switch (e.fault) {
    // Truncation shares the message after the switch, which also serves a fault outside the list.
    case StandardFault::Truncated: break;
    case StandardFault::External:
      return encrypted("this file uses external Standard encryption, which Pennavelo can't open");
    case StandardFault::NotAes: return encrypted("this file uses RC4 encryption, which Pennavelo can't open");
    case StandardFault::AesKeySize: return encrypted("unsupported AES key size " + decimal(uint64_t(e.value)));
    case StandardFault::UnsupportedCipher: return encrypted("the " + hex4(e.value) + " cipher isn't supported");
    case StandardFault::UnsupportedHash:
      return encrypted("the " + hex4(e.value) + " hash algorithm isn't supported");
    case StandardFault::SaltSize: return encrypted("the Standard encryption salt isn't 16 bytes");
  }
  return encrypted("the Standard encryption header is truncated");
}

// The element and, `depth` levels down, its child elements, as the shared
// description reader takes them: elements by their local name, attributes
// by their name in the file.
DescriptionElement description_element(const XmlElement& e, std::size_t depth) {
  DescriptionElement d{e.local_name(), {}, {}};
  d.attributes.reserve(e.attributes.size());
  for (const auto& [name, value] : e.attributes) d.attributes.emplace_back(name, value);
  // A depth of 1 copies the element and its attributes without children, so recursion ends at the
  // requested depth however deep the file nests. Text nodes are passed over.
  if (depth > 1)
    for (const XmlNode& n : e.children)
      if (const XmlElement* c = n.element()) d.children.push_back(description_element(*c, depth - 1));
  return d;
}

// The shared description reader's faults in this format's words.
DocxError description_fault(const DescriptionError& e) {
  using F = DescriptionFault;
  const std::string text(e.text);
  switch (e.fault) {
    case F::NotEncryption: return encrypted("EncryptionInfo has no <encryption> element");
    case F::NoKeyData: return encrypted("EncryptionInfo has no keyData");
    case F::NoKeyEncryptors: return encrypted("EncryptionInfo has no keyEncryptors");
    // Both cases mean that no password can open the file, so they share one message.
    case F::NoPasswordKey:
    case F::NoEncryptedKey:
      return encrypted("this file isn't protected with a password (only certificate encryption is listed)");
    case F::Cipher: return encrypted("the " + text + " cipher isn't supported");
    case F::Chaining: return encrypted("the " + text + " chaining mode isn't supported");
    case F::Hash: return encrypted("the " + text + " hash algorithm isn't supported");
    // Here and in the cases below, `unreadable` separates a value that couldn't be read as a
    // number from one that was read but isn't accepted.
    case F::HashSize: return encrypted(e.unreadable ? "bad hashSize" : "hashSize doesn't match the hash algorithm");
    case F::BlockSize:
      return encrypted(e.unreadable ? std::string("bad blockSize") : "AES needs a block size of 16, not " + decimal(e.value));
    case F::KeyBits:
      return encrypted(e.unreadable ? std::string("bad keyBits") : "unsupported AES key size " + decimal(e.value));
    case F::NoSalt: return encrypted("saltValue is missing");
    case F::SaltLength:
      // A zero value marks a salt that disagrees with its stated size; another value means the
      // salt is too long.
      return encrypted(e.value == 0 ? "the salt doesn't match saltSize" : "the salt is longer than 64 bytes");
    case F::SaltSize: return encrypted(e.unreadable ? "bad saltSize" : "the salt doesn't match saltSize");
    case F::NoSpinCount: return encrypted("bad spinCount");
    case F::SpinCount: return encrypted("spinCount " + decimal(e.value) + " is over the allowed maximum");
    case F::MissingValue: return encrypted(text + " is missing");
    case F::BadBase64: break;
  }
  return encrypted(text + " isn't valid base64");
}

// The agile descriptor (the EncryptionInfo bytes from offset 8) read into
// the shared description.
std::expected<AgileDescription, DocxError> read_agile_descriptor(std::string_view descriptor) {
  // A parse error passes through with its own kind, whereas description faults are turned into
  // `Encrypted` errors.
  auto root = parse_xml_tree(descriptor);
  if (!root) return std::unexpected(root.error());
  auto description = read_agile_description(description_element(*root, kAgileDescriptionDepth));
  if (!description) return std::unexpected(description_fault(description.error()));
  return std::move(*description);
}

}  // namespace

// Without a password the result is `PasswordRequired`, but only once the description has been
// accepted, so an unsupported file is reported as such before the user is asked for anything. The
// password isn't put through `validate_password` here: an empty or very long one is simply tried.
std::expected<SecretBytes, DocxError> decrypt_package(std::string_view bytes, std::optional<std::string_view> password) {
  const auto file = open_compound_file(bytes_of(bytes));
  if (!file) return std::unexpected(encrypted("not a readable compound file (" + file.error() + ")"));
  const auto info = read_limited_stream(*file, "/EncryptionInfo", kMaxEncryptionInfo);
  if (!info) return std::unexpected(info.error());
  // A stream can't be longer than the file that holds it, so the file's own size is the limit.
  const auto stream = read_limited_stream(*file, "/EncryptedPackage", bytes.size());
  if (!stream) return std::unexpected(stream.error());
  const std::optional<EncryptionInfoVersion> version = read_encryption_info_version(*info);
  if (!version) return std::unexpected(encrypted("EncryptionInfo is truncated"));
  switch (version->scheme) {
    case EncryptionScheme::Agile: break;
    case EncryptionScheme::Standard: {
      // The description starts after the four version bytes. `subspan(4)` needs at least that
      // many, so the version must have been read first.
      const auto standard = parse_standard_description(std::span<const uint8_t>(*info).subspan(4));
      if (!standard) return std::unexpected(standard_fault(standard.error()));
      if (!password) return std::unexpected(DocxError{DocxErrorKind::PasswordRequired, {}});
      auto plain = decrypt_standard_package(*standard, utf16le_bytes(*password), *stream);
      if (!plain) return std::unexpected(decryption_fault(plain.error(), standard->key_len));
      return std::move(*plain);
    }
    case EncryptionScheme::Extensible:
      return std::unexpected(encrypted("this file uses extensible encryption, which Pennavelo can't open"));
    case EncryptionScheme::Unknown:
      return std::unexpected(encrypted("unknown encryption version " + decimal(uint64_t(version->major)) + "." +
                                       decimal(uint64_t(version->minor))));
  }
  // Fewer than eight bytes give an empty descriptor, which goes on to the XML parser; subtracting
  // 8 from a smaller unsigned size would wrap to a huge length.
  const std::string_view descriptor =
      info->size() < 8 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(info->data()) + 8, info->size() - 8);
  const auto description = read_agile_descriptor(descriptor);
  if (!description) return std::unexpected(description.error());
  if (!password) return std::unexpected(DocxError{DocxErrorKind::PasswordRequired, {}});
  auto plain = decrypt_agile_package(*description, utf16le_bytes(*password), *stream);
  if (!plain) return std::unexpected(decryption_fault(plain.error(), description->key_encryptor.key_len));
  return std::move(*plain);
}

// Writes a length in bytes, the UTF-16LE text and zero padding up to a multiple of four.
// "StrongEncryptionDataSpace" has 25 characters, so the length says 50 and two zero bytes follow
// that it doesn't count. The padding is measured on the whole of `out`, which must therefore be at
// a multiple of four when the call is made.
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

// The 104 is the size of the single map entry, its own length field included: three numbers take
// 12 bytes, the first name 4 + 32 and the second 4 + 50 + 2. Changing either name means working it
// out again. The second name must match the stream written under DataSpaceInfo.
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

// The name must match the storage under TransformInfo that `encrypt_package_with_spin_count`
// creates.
std::string data_space_definition_stream() {
  std::string out;
  put_le32(out, 8);
  put_le32(out, 1);
  write_lp_p4_string(out, "StrongEncryptionTransform");
  return out;
}

// The 88 covers everything before the transform's name: two numbers take 8 bytes, and the
// identifier takes 4 for its length and 76 for its 38 characters. A change to the identifier's
// length changes it.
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
  // A larger request is lowered to the maximum without an error, and the lowered count is the one
  // written to the descriptor.
  const uint32_t spin = std::min(spin_count, kMaxSpinCount);
  // All five secrets are drawn afresh on every call. `key_salt` serves the package segments and
  // the integrity values, while `pw_salt` serves what is derived from the password. The sizes must
  // agree with the attributes in `params` below.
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
  // Room for the eight size bytes and the padded data: 5000 bytes of package reserve 8 + 5008.
  stream.reserve(8 + (package.size() + 15) / 16 * 16);
  const uint64_t size = package.size();
  // The true length goes first, unencrypted, so that a reader can cut off the padding of the last
  // segment.
  for (int k = 0; k < 8; ++k) stream.push_back(char((size >> (8 * k)) & 0xFF));
  // Each 4096-byte segment is encrypted separately, with an initialization vector made from its
  // index. A package of 5000 bytes gives segments of 4096 and 904 bytes, the second padded to 912.
  // An empty package leaves just the size field.
  for (uint64_t at = 0, segment = 0; at < size; at += 4096, ++segment) {
    // The index is narrowed to 32 bits for the vector, and going past that would repeat earlier
    // ones.
    if (segment >= (uint64_t(1) << 32)) return std::unexpected(encrypted("the document is too large to encrypt"));
    const SecretBytes iv = agile_segment_iv(h, *key_salt, uint32_t(segment));
    const std::size_t n = std::size_t(std::min<uint64_t>(4096, size - at));
    const SecretBytes padded = pad_to_aes_block(bytes_of(package.substr(std::size_t(at), n)));
    auto cipher = aes_cbc_encrypt(*doc_key, iv, padded);
    if (!cipher) return std::unexpected(cipher.error());
    stream.append(reinterpret_cast<const char*>(cipher->data()), cipher->size());
  }

  // The slow, repeated hashing is done once; the three keys below come from its result and differ
  // by their block keys alone.
  const SecretBytes hash = agile_password_hash(h, *pw_salt, password, spin);
  const SecretBytes pw_iv = derive_agile_iv(h, *pw_salt, std::nullopt, 16);
  const SecretBytes vin_key = derive_agile_key(h, hash, kVerifierInputBlockKey, 32);
  const SecretBytes vhash_key = derive_agile_key(h, hash, kVerifierValueBlockKey, 32);
  const SecretBytes kv_key = derive_agile_key(h, hash, kKeyValueBlockKey, 32);
  // The verifier and its hash are stored under different keys. On opening, decrypting both and
  // hashing the first again shows whether the password is right before the package is touched.
  auto vin = aes_cbc_encrypt(vin_key, pw_iv, pad_to_aes_block(*verifier));
  if (!vin) return std::unexpected(vin.error());
  const std::span<const uint8_t> verifier_parts[] = {*verifier};
  // A SHA-512 digest is 64 bytes, four whole blocks, so it needs no padding.
  auto vhash = aes_cbc_encrypt(vhash_key, pw_iv, digest_parts(h, verifier_parts));
  if (!vhash) return std::unexpected(vhash.error());
  // The key that encrypts the package is random; the password protects just this copy of it.
  auto kvalue = aes_cbc_encrypt(kv_key, pw_iv, *doc_key);
  if (!kvalue) return std::unexpected(kvalue.error());
  const SecretBytes hk_iv = derive_agile_iv(h, *key_salt, kHmacKeyBlockKey, 16);
  const SecretBytes hv_iv = derive_agile_iv(h, *key_salt, kHmacValueBlockKey, 16);
  auto hmac_key_enc = aes_cbc_encrypt(*doc_key, hk_iv, *hmac_key);
  if (!hmac_key_enc) return std::unexpected(hmac_key_enc.error());
  // The code covers the size field and all the segments, so it must come after the last append and
  // before `stream` is moved into the item list.
  const SecretBytes mac = hmac_digest(h, *hmac_key, bytes_of(stream));
  auto hmac_value_enc = aes_cbc_encrypt(*doc_key, hv_iv, mac);
  if (!hmac_value_enc) return std::unexpected(hmac_value_enc.error());

  // Used for both keyData and encryptedKey. These values describe the steps above: 16-byte salts,
  // a 32-byte key and a 64-byte hash.
  const std::string params =
      "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
      "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"";
  const std::string pw_ns = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
  // Eight header bytes come before the XML, which is why `decrypt_package` takes the descriptor
  // from offset 8. The explicit length is needed because the literal contains zero bytes and would
  // otherwise end at the first.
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
  // The literal is split because a hexadecimal escape takes in all hexadecimal digits after it,
  // and "D" and "a" are such digits.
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
  // Storages already added. Several items lie under the same ones, and each is to be created once.
  std::vector<std::string> made;
  for (Item& item : items) {
    // Every storage on the path that does not exist yet, outermost first.
    for (std::size_t slash = item.path.find('/'); slash != std::string::npos; slash = item.path.find('/', slash + 1)) {
      // For the DataSpaceInfo item this yields the DataSpaces storage, then DataSpaceInfo inside
      // it. A path without a slash skips the loop and lands in the root.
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
