// Writes Agile-encrypted packages in memory (AES-256, SHA-512, the key
// derivation of the reader under test): the segment tests and the
// decryption benchmark use it. The committed fixtures, made by another
// implementation, are what pin the derivation itself.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sheet/model/password_hash.h"
#include "common/crypto/agile.h"
#include "sheet/xlsx/encrypted_package.h"
#include "sheet/xlsx/tests/xls_fixture.h"

namespace tavix::test {

// Encrypts whole 16-byte blocks: the data is first filled with zero bytes to the next multiple of
// 16, so 20 bytes give 32 and an empty string stays empty. The cipher is AES-256-CBC, so key must
// hold 32 bytes and iv 16; only bare pointers are passed on.
inline std::string aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv, std::string data) {
  data.resize((data.size() + 15) / 16 * 16, '\0');
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0;
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  // With padding off the output is as long as the input and the update call writes every block, so
  // no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(data.size(), '\0');
  EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  return out;
}

inline std::string base64_of(const std::string& bytes) {
  // Three bytes become four characters and EncodeBlock adds a NUL, hence the extra byte: 16 bytes
  // need 4 * 6 + 1 = 25, and the resize to the returned 24 drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(std::size_t(n));
  return out;
}

struct AgileFile {
  std::string plain;          // the package
  std::string password = "pw";
  uint32_t spin_count = 1000;
  // The StreamSize written and the encrypted bytes kept (none: the real
  // size and every encrypted byte).
  std::optional<uint64_t> stream_size;
  std::optional<std::size_t> encrypted_bytes;
};

// Derives h from the password, uses it to wrap the verifier, its hash and the package key, then
// encrypts the package with that package key. Salts and keys are fixed, so the same input gives
// the same encrypted bytes.
inline std::string make_agile_file(const AgileFile& a) {
  const std::vector<uint8_t> key_salt(16, 0x11), encryptor_salt(16, 0x22);
  const std::vector<uint8_t> package_key(32, 0x33);
  const std::vector<uint8_t> pw = password_utf16le(a.password);
  const SecretBytes h = iterated_password_hash(HashAlgorithm::Sha512, pw, encryptor_salt, a.spin_count);
  // Each value gets its own key, because block is hashed after h; the 64-byte SHA-512 digest is
  // cut to the 32 bytes AES-256 takes. The encryptor salt serves as the IV for all three values.
  auto value = [&](std::vector<uint8_t> block, const std::string& v) {
    const std::span<const uint8_t> parts[] = {h, block};
    SecretBytes key = digest_parts(HashAlgorithm::Sha512, parts);
    key.resize(32);
    return aes_cbc_encrypt(key, encryptor_salt, v);
  };
  const std::string verifier(16, 'v');
  const std::span<const uint8_t> verifier_parts[] = {
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(verifier.data()), verifier.size())};
  const SecretBytes verifier_hash = digest_parts(HashAlgorithm::Sha512, verifier_parts);
  const std::string input = value({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}, verifier);
  const std::string hash_value =
      value({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}, std::string(verifier_hash.begin(), verifier_hash.end()));
  const std::string key_value =
      value({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}, std::string(package_key.begin(), package_key.end()));
  std::string encrypted;
  // Each 4096-byte segment is encrypted on its own with an IV made from its number. A 5000-byte
  // package gives 4096 bytes and then 904 filled to 912, 5008 in all, so the real size has to be
  // stored as well.
  for (std::size_t at = 0, segment = 0; at < a.plain.size(); at += 4096, ++segment) {
    const SecretBytes iv = agile_segment_iv(HashAlgorithm::Sha512, key_salt, uint32_t(segment));
    encrypted += aes_cbc_encrypt(package_key, iv, a.plain.substr(at, 4096));
  }
  // Runs after encryption: a smaller count cuts the ciphertext, a larger one adds zero bytes.
  if (a.encrypted_bytes) encrypted.resize(*a.encrypted_bytes, '\0');
  const std::string cipher = R"(blockSize="16" keyBits="256" hashAlgorithm="SHA512" cipherAlgorithm="AES" )"
                             R"(cipherChaining="ChainingModeCBC" saltValue=")";
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><encryption><keyData " + cipher +
      base64_of(std::string(key_salt.begin(), key_salt.end())) +
      "\"/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<p:encryptedKey spinCount=\"" + std::to_string(a.spin_count) + "\" " + cipher +
      base64_of(std::string(encryptor_salt.begin(), encryptor_salt.end())) + "\" encryptedVerifierHashInput=\"" +
      base64_of(input) + "\" encryptedVerifierHashValue=\"" + base64_of(hash_value) + "\" encryptedKeyValue=\"" +
      base64_of(key_value) + "\"/></keyEncryptor></keyEncryptors></encryption>";
  // The size goes in front of the ciphertext as two 32-bit halves, low half first.
  const uint64_t size = a.stream_size.value_or(a.plain.size());
  return make_cfb({{"EncryptionInfo", le16(4) + le16(4) + le32(0x40) + xml},
                   {"EncryptedPackage", le32(uint32_t(size)) + le32(uint32_t(size >> 32)) + encrypted}},
                  encrypted.size() > 6'000'000 ? 12 : 9);
}

}  // namespace tavix::test
