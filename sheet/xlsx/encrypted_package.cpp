/*
 * Opens a password-encrypted compound file in stages: the two streams are read out, the version at
 * the start of EncryptionInfo picks the Standard or the Agile parser for the rest, and the parsed
 * description goes with the password to the shared decryptor. Both check_ooxml_package and
 * decrypt_ooxml_package run the same first stages, so a file the check rejects gets the same error
 * from decryption before the password is touched. The shared parsers and decryptors report bare
 * fault codes, which are turned here into an error kind and a short text. No state is kept between
 * calls.
 */
#include "sheet/xlsx/encrypted_package.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "common/text/decimal.h"
#include "sheet/model/password_hash.h"
#include "common/crypto/agile.h"
#include "common/crypto/agile_description.h"
#include "common/crypto/compound_file.h"

namespace tavix {

using ascii::decimal_text;
namespace {

using Error = EncryptedPackageError;
using Kind = DecryptionError::Kind;

// The returned std::unexpected converts to a std::expected of whatever value type the caller
// returns, so stages with different results can share it.
std::unexpected<Error> damaged(std::string detail) { return std::unexpected(Error{Kind::Damaged, std::move(detail)}); }
std::unexpected<Error> unsupported(std::string detail) {
  return std::unexpected(Error{Kind::Unsupported, std::move(detail)});
}

// "0x" and at least four upper-case hexadecimal digits.
std::string hex4(uint32_t v) {
  // A 32-bit value has at most 8 hexadecimal digits, so the buffer cannot run out. std::to_chars
  // writes no terminator, which is why the string ends at r.ptr.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string digits(buf, r.ptr);
  for (char& c : digits) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Pads but never cuts: 0x1f becomes "1F", then "001F", and the result is "0x001F", while 0x12345
  // keeps its five digits.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "0x" + digits;
}

// The shared flow's faults in this reader's words.
Error decryption_fault(PackageDecryptFault fault, EncryptionKind kind, std::size_t key_len) {
  using F = PackageDecryptFault;
  const auto detail = [](std::string text) { return Error{Kind::Damaged, std::move(text)}; };
  switch (fault) {
    // A verifier too short to hold the salt or a digest cannot match.
    case F::WrongPassword:
    case F::ShortVerifierInput:
    case F::ShortVerifierHash: return Error{Kind::WrongPassword, {}};
    // This is the one fault that uses key_len.
    case F::BadKeyLength: return detail("a " + decimal_text(key_len) + "-byte AES key");
    case F::NotWholeBlocks: return detail("ciphertext isn't whole AES blocks");
    case F::CipherFailed: return detail("AES decryption failed");
    case F::ShortKey: return detail("a short encryptedKeyValue");
    case F::ShortIntegrityValue: return detail("a short encryptedHmacValue");
    case F::IntegrityMismatch: return detail("its integrity check failed");
    case F::TruncatedStream: return detail("truncated EncryptedPackage");
    case F::ShorterThanStated: return detail("the package is shorter than its stated size");
    case F::PartialBlock:
      return detail(kind == EncryptionKind::Standard ? "the package isn't whole AES blocks"
                                                     : "ciphertext isn't whole AES blocks");
    case F::TooManySegments: return detail("too many segments");
  }
  // Reached only by a fault value that has no case above, so the function returns an error
  // whatever it is given.
  return detail("AES decryption failed");
}

// Only the member that `kind` names is filled in; the other keeps its default values. Code that
// reads `standard` or `agile` must look at `kind` first.
struct ParsedDescription {
  EncryptionKind kind = EncryptionKind::Standard;
  StandardEncryptionInfo standard;
  AgileEncryptionInfo agile;
};

// Picks the parser by version and passes on the first error unchanged. version->rest is a view
// into `info`, so those bytes must stay alive until the parser has finished.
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

// Each read has two levels of result: an error when the reading fails, and an empty value when the
// compound file has no such stream. Both are tested before the value is moved out.
std::expected<EncryptedStreams, Error> read_encrypted_streams(std::span<const uint8_t> file) {
  auto cfb = open_compound_file(file);
  if (!cfb) return damaged(cfb.error());
  auto info = read_stream(*cfb, "EncryptionInfo");
  if (!info) return damaged(info.error());
  auto package = read_stream(*cfb, "EncryptedPackage");
  if (!package) return damaged(package.error());
  // Tested before the missing EncryptionInfo, so a file with neither stream is Damaged. Only a
  // file that has the package but no EncryptionInfo is reported as rights-management.
  if (!*package) return damaged("no EncryptedPackage stream");
  if (!*info) return unsupported("rights-management");
  return EncryptedStreams{std::move(**info), std::move(**package)};
}

std::expected<EncryptionVersion, Error> read_encryption_version(std::span<const uint8_t> info) {
  const std::optional<EncryptionInfoVersion> v = read_encryption_info_version(info);
  if (!v) return damaged("truncated EncryptionInfo");
  switch (v->scheme) {
    case EncryptionScheme::Agile:
      // The Agile XML starts at byte 8, and subspan(8) on a shorter span is undefined, so the size
      // is checked first. Exactly 8 bytes pass and give an empty XML text, which is left to the
      // XML parser to judge.
      if (info.size() < 8) return damaged("truncated EncryptionInfo");
      return EncryptionVersion{EncryptionKind::Agile, info.subspan(8)};
    case EncryptionScheme::Standard: return EncryptionVersion{EncryptionKind::Standard, info.subspan(4)};
    case EncryptionScheme::Extensible: return unsupported("Extensible");
    case EncryptionScheme::Unknown: break;
  }
  // The numbers come from the file, so major 5 and minor 1 would read "version 5.1".
  return unsupported("version " + decimal_text(v->major) + "." + decimal_text(v->minor));
}

std::expected<StandardEncryptionInfo, Error> parse_standard_encryption_info(std::span<const uint8_t> body) {
  auto d = parse_standard_description(body);
  if (d) return *d;
  // What the value means depends on the fault: a key size in bits, a cipher identifier or a hash
  // identifier. The faults whose text has no number ignore it.
  const uint32_t value = d.error().value;
  switch (d.error().fault) {
    case StandardFault::Truncated: break;
    case StandardFault::External: return unsupported("external");
    case StandardFault::NotAes: return unsupported("RC4");
    case StandardFault::AesKeySize: return damaged("AES with a " + decimal_text(value) + "-bit key");
    case StandardFault::UnsupportedCipher: return unsupported("cipher " + hex4(value));
    case StandardFault::UnsupportedHash: return unsupported("hash " + hex4(value));
    case StandardFault::SaltSize: return damaged("a Standard salt that isn't 16 bytes");
  }
  return damaged("truncated Standard encryption header");
}

namespace {

// The element and, `depth` levels down, its children, as the shared
// description reader takes them.
DescriptionElement description_element(const SheetXmlElement& e, std::size_t depth) {
  DescriptionElement d{e.name, {}, {}};
  d.attributes.reserve(e.attributes.size());
  for (const auto& [name, value] : e.attributes) d.attributes.emplace_back(name, value);
  // `depth` counts this element too: at 1 it is copied without children, at 3 with two levels
  // below it. It also bounds the recursion, so deeply nested XML cannot use up the stack here;
  // anything lower is dropped.
  if (depth > 1)
    for (const SheetXmlElement& c : e.children) d.children.push_back(description_element(c, depth - 1));
  return d;
}

// The shared reader's faults in this reader's words.
Error description_fault(const DescriptionError& e) {
  using F = DescriptionFault;
  const auto damaged_text = [](std::string text) { return Error{Kind::Damaged, std::move(text)}; };
  const auto unsupported_text = [](std::string text) { return Error{Kind::Unsupported, std::move(text)}; };
  switch (e.fault) {
    case F::NotEncryption: return damaged_text("no encryption element");
    case F::NoKeyData: return damaged_text("no keyData");
    // A description without a password entry can't be opened with a password, so both cases are
    // Unsupported rather than Damaged.
    case F::NoKeyEncryptors:
    case F::NoPasswordKey: return unsupported_text("certificate");
    case F::NoEncryptedKey: return damaged_text("no encryptedKey");
    case F::Cipher: return unsupported_text(std::string(e.text));
    case F::Chaining: return unsupported_text("AES " + std::string(e.text));
    case F::Hash: return unsupported_text(std::string(e.text) + " hash");
    case F::HashSize: return damaged_text("a hashSize that isn't the hash's digest length");
    case F::BlockSize: return damaged_text("an AES block size that isn't 16");
    // A keyBits text that could not be read as a number is shown as 0, since e.value holds nothing
    // useful then.
    case F::KeyBits: return damaged_text("AES with keyBits " + decimal_text(e.unreadable ? 0 : e.value));
    case F::NoSalt: return damaged_text("no saltValue");
    case F::SaltLength: return damaged_text("a salt that isn't 1 to 64 bytes");
    case F::SaltSize: return damaged_text("a salt that isn't saltSize bytes");
    case F::NoSpinCount: return damaged_text("no spinCount");
    case F::SpinCount:
      return damaged_text("a spin count of " + decimal_text(e.value) + ", more than the " +
                          decimal_text(kMaxAgileSpinCount) + " allowed");
    case F::MissingValue: return damaged_text("no " + std::string(e.text));
    case F::BadBase64: break;
  }
  return damaged_text("invalid base64");
}

}  // namespace

std::expected<AgileEncryptionInfo, Error> parse_agile_encryption_info(std::span<const uint8_t> xml) {
  auto root = parse_sheet_xml_tree(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
  // The XML error's full message, prefix included, becomes the detail of a Damaged error.
  if (!root) return damaged(spreadsheet_file_error_message(root.error()));
  auto info = read_agile_description(description_element(*root, kAgileDescriptionDepth));
  if (!info) return std::unexpected(description_fault(info.error()));
  return std::move(*info);
}

// Stops once the description has been parsed. The package stream is read out but not decrypted, so
// damage inside it can pass here and show only in decrypt_ooxml_package.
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
  std::vector<uint8_t> units = password_utf16le(password);
  // password_utf16le returns an ordinary vector, so the text is copied into SecretBytes and the
  // first buffer is then wiped. The wipe has to follow the copy, or the key would be derived from
  // wiped bytes.
  const SecretBytes utf16(units.begin(), units.end());
  if (!units.empty()) wipe_bytes(units.data(), units.size());
  const bool standard = description->kind == EncryptionKind::Standard;
  auto plain = standard ? decrypt_standard_package(description->standard, utf16, streams->package)
                        : decrypt_agile_package(description->agile, utf16, streams->package);
  if (!plain) {
    // For a Standard file the agile part was never filled in, so the key length passed here is
    // just its default.
    return std::unexpected(
        decryption_fault(plain.error(), description->kind, description->agile.key_encryptor.key_len));
  }
  return std::vector<uint8_t>(plain->begin(), plain->end());
}

}  // namespace tavix
