// Password-protected documents: XOR obfuscation, RC4 and RC4 CryptoAPI.
// The password is checked against the verifier first; only then are the
// streams decrypted, in place, 512 bytes at a time.
#include <algorithm>
#include <array>
#include <cstring>

#include "common/crypto/crypto.h"
#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

namespace {

// Turns a password into key material and uses it to decrypt a stream held in memory. open_cipher
// picks a scheme from a flag bit or the version pair at the head of the table stream, and the
// chosen opener derives the key, tests it against the stored verifier and returns a DocCipher.
// decrypt_stream then needs only that DocCipher: the XOR scheme indexes a fixed 16-byte array by
// stream offset, while both RC4 schemes derive a fresh key for each 512-byte block through
// block_key. The openers use block 0 of that same derivation for the password check, so a change
// to block_key affects both steps.
constexpr std::uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                            0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::uint16_t kXorMatrix[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
constexpr std::uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                   0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

// Needs 1 to 15 bytes: the length picks the initial code, and each byte uses seven matrix entries,
// 15 * 7 = 105 in all. For the single byte 0x61, bits 6, 5 and 0 are set, so 0xE1F0 is XORed with
// 0x48C4, 0x2462 and 0x1021, giving 0x9D77.
std::uint16_t xor_key(Bytes pw) {
  std::uint16_t key = kInitialCode[pw.size() - 1];
  // Starts at the last entry, 104, and walks down along with the password, so the last character
  // always uses entries 98 to 104 whatever the length.
  unsigned element = 0x68;
  for (std::size_t i = pw.size(); i-- > 0;) {
    std::uint8_t c = pw[i];
    for (int j = 0; j < 7; ++j) {
      if (c & 0x40) key ^= kXorMatrix[element];
      c = static_cast<std::uint8_t>(c << 1);
      --element;
    }
  }
  return key;
}

// The RC4 key of one block: the base followed by the block number, low byte first, then hashed.
// The MD5 scheme returns all 16 digest bytes and ignores key_bytes; the SHA-1 scheme keeps the
// first key_bytes, which open_cryptoapi holds between 5 and 16.
SecretBytes block_key(const DocCipher& c, std::uint32_t block) {
  const std::uint8_t num[4] = {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8),
                               static_cast<std::uint8_t>(block >> 16), static_cast<std::uint8_t>(block >> 24)};
  if (!c.cryptoapi) {
    SecretBytes buf(c.base.begin(), c.base.end());
    buf.insert(buf.end(), num, num + 4);
    auto h = md5(Bytes(buf.data(), buf.size()));
    SecretBytes out(h.begin(), h.end());
    wipe_bytes(h.data(), h.size());
    return out;
  }
  const Bytes parts[] = {Bytes(c.base.data(), c.base.size()), Bytes(num, 4)};
  auto digest = sha1_of(parts);
  SecretBytes h(digest.begin(), digest.begin() + c.key_bytes);
  wipe_bytes(digest.data(), digest.size());
  // A 40-bit key is filled with zeros to 16 bytes. The RC4 key schedule repeats the key over its
  // length, so five bytes alone would give a different key stream.
  if (c.key_bytes == 5) h.resize(16, 0);
  return h;
}

// Low byte first, whatever the byte order of the machine. Units past the 255th are ignored, so
// longer passwords that share those units hash alike.
SecretBytes utf16le(std::u16string_view pw) {
  SecretBytes out;
  for (std::size_t i = 0; i < pw.size() && i < 255; ++i) {
    out.push_back(static_cast<std::uint8_t>(pw[i]));
    out.push_back(static_cast<std::uint8_t>(pw[i] >> 8));
  }
  return out;
}

// Collects the differences of all positions before deciding, so the number of steps does not
// depend on where the first mismatch lies.
bool same_bytes(Bytes a, Bytes b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

DocbinError truncated() { return DocbinError::malformed("the encryption header is truncated"); }

// Reduces the password to single bytes and compares the full 32-bit verifier with lkey. Units past
// the 15th are dropped, as xor_key's tables cover no more. An empty password yields no candidate
// and so ends as a wrong password.
std::expected<DocCipher, DocbinError> open_xor(std::int32_t lkey, std::u16string_view pw) {
  std::vector<SecretBytes> candidates;
  SecretBytes a;
  bool have_a = true;
  for (std::size_t i = 0; i < pw.size() && i < 15; ++i) {
    // Plain low bytes stand for the password only if no unit needs its high byte; a single larger
    // unit rules this candidate out.
    if (pw[i] >= 0x100) have_a = false;
    a.push_back(static_cast<std::uint8_t>(pw[i]));
  }
  SecretBytes b;
  for (std::size_t i = 0; i < pw.size() && i < 15; ++i) {
    const std::uint8_t lo = static_cast<std::uint8_t>(pw[i]);
    // Takes the low byte, or the high byte when the low one is zero: 0x0141 gives 0x41 and 0x0100
    // gives 0x01.
    b.push_back(lo != 0 ? lo : static_cast<std::uint8_t>(pw[i] >> 8));
  }
  if (have_a && !a.empty()) candidates.push_back(a);
  if (!b.empty() && !(have_a && b == a)) candidates.push_back(b);
  for (const auto& c : candidates) {
    Bytes cb(c.data(), c.size());
    if (xor_password_verifier(cb) == static_cast<std::uint32_t>(lkey)) {
      DocCipher cipher;
      cipher.xor_ = true;
      cipher.key = xor_array(cb);
      return cipher;
    }
  }
  return std::unexpected(DocbinError::wrong_password());
}

// Reads a fixed 52-byte header: version in bytes 0 to 3, salt in 4 to 19, encrypted verifier in 20
// to 35 and its encrypted MD5 in 36 to 51. The password is right when the MD5 of the decrypted
// verifier equals the decrypted hash.
std::expected<DocCipher, DocbinError> open_rc4(Bytes t, std::u16string_view pw) {
  if (t.size() < 52) return std::unexpected(truncated());
  const SecretBytes p = utf16le(pw);
  auto h0 = md5(Bytes(p.data(), p.size()));
  SecretBytes buf;
  // Sixteen rounds of 5 hash bytes and 16 salt bytes make a 336-byte input; only the first 5 bytes
  // of its MD5 become the base.
  for (int i = 0; i < 16; ++i) {
    buf.insert(buf.end(), h0.begin(), h0.begin() + 5);
    buf.insert(buf.end(), t.begin() + 4, t.begin() + 20);
  }
  auto h1 = md5(Bytes(buf.data(), buf.size()));
  DocCipher c;
  c.base.assign(h1.begin(), h1.begin() + 5);
  c.key_bytes = 16;
  c.clear_prefix = 52;
  wipe_bytes(h0.data(), h0.size());
  wipe_bytes(h1.data(), h1.size());
  SecretBytes key = block_key(c, 0);
  Rc4State rc4 = rc4_init(Bytes(key.data(), key.size()));
  SecretBytes verifier(t.begin() + 20, t.begin() + 36), hash(t.begin() + 36, t.begin() + 52);
  // Both calls share one state: the verifier takes key stream bytes 0 to 15 and the hash bytes 16
  // to 31. Swapping them or restarting the state would make the right password fail.
  rc4_apply(rc4, verifier);
  rc4_apply(rc4, hash);
  auto check = md5(Bytes(verifier.data(), verifier.size()));
  if (!same_bytes(Bytes(check.data(), check.size()), Bytes(hash.data(), hash.size()))) {
    return std::unexpected(DocbinError::wrong_password());
  }
  return c;
}

// Handles a header of variable size. The tests run in file order, so unsupported providers,
// ciphers and key sizes are reported as such before the password is hashed. The u16 and u32
// helpers return 0 past the end, which is why lengths are tested separately.
std::expected<DocCipher, DocbinError> open_cryptoapi(Bytes t, std::u16string_view pw) {
  const std::size_t l = t.size();
  if (l < 8) return std::unexpected(truncated());
  const std::uint32_t flags = u32(t, 4);
  if (flags & 0x10) return std::unexpected(DocbinError::encrypted("the document uses an external encryption provider"));
  if (flags & 0x20) return std::unexpected(DocbinError::encrypted("AES-encrypted .doc files are not supported"));
  if (!(flags & 0x04)) return std::unexpected(DocbinError::encrypted("unknown encryption header"));
  if (l < 12) return std::unexpected(truncated());
  const std::uint64_t hs = u32(t, 8);
  // The inner header starts at byte 12, and the fields read below end at byte 32. A size of at
  // least 32 that is no larger than the table keeps those reads inside it.
  if (hs < 32 || hs > l) return std::unexpected(DocbinError::malformed("the encryption header has a bad size"));
  const std::uint32_t alg = u32(t, 20), alg_hash = u32(t, 24);
  if (alg != 0 && alg != 0x6801) return std::unexpected(DocbinError::encrypted("encryption algorithm 0x" + hex(alg)));
  if (alg_hash != 0 && alg_hash != 0x8004) return std::unexpected(DocbinError::encrypted("hash algorithm 0x" + hex(alg_hash)));
  std::uint32_t key_size = u32(t, 28);
  // A stored size of 0 means 40 bits. The range test after it bounds key_bytes to 5 to 16, within
  // the 20 bytes of a SHA-1 digest.
  if (key_size == 0) key_size = 40;
  if (key_size < 40 || key_size > 128 || key_size % 8 != 0) {
    return std::unexpected(DocbinError::encrypted("a " + std::to_string(key_size) + "-bit key"));
  }
  // Offset of the verifier part: salt size, 16-byte salt, 16-byte verifier, hash size, 20-byte
  // hash. With hs = 126, v is 138, the salt starts at 142, the verifier at 158 and the hash at
  // 178, ending at 198, which is hs + 72.
  const std::size_t v = 12 + hs;
  if (hs + 16 > l || u32(t, v) != 16) return std::unexpected(DocbinError::malformed("the encryption salt has a bad size"));
  if (hs + 32 > l || hs + 48 > l) return std::unexpected(truncated());
  if (hs + 52 > l || u32(t, v + 36) != 20) return std::unexpected(DocbinError::encrypted("a verifier hash that is not SHA-1"));
  if (hs + 72 > l) return std::unexpected(truncated());
  const SecretBytes p = utf16le(pw);
  const Bytes parts[] = {t.subspan(v + 4, 16), Bytes(p.data(), p.size())};
  DocCipher c;
  auto h0 = sha1_of(parts);
  c.base.assign(h0.begin(), h0.end());
  wipe_bytes(h0.data(), h0.size());
  c.key_bytes = key_size / 8;
  // The length of the whole encryption header in the table stream. decrypt_stream does not read
  // this field; it takes the start of the encrypted bytes as an argument.
  c.clear_prefix = static_cast<std::uint32_t>(hs + 72);
  c.cryptoapi = true;
  SecretBytes key = block_key(c, 0);
  Rc4State rc4 = rc4_init(Bytes(key.data(), key.size()));
  SecretBytes verifier(t.begin() + v + 20, t.begin() + v + 36), hash(t.begin() + v + 40, t.begin() + v + 60);
  // Verifier first, then hash, on one running key stream, as in open_rc4.
  rc4_apply(rc4, verifier);
  rc4_apply(rc4, hash);
  const Bytes vparts[] = {Bytes(verifier.data(), verifier.size())};
  auto check = sha1_of(vparts);
  if (!same_bytes(Bytes(check.data(), check.size()), Bytes(hash.data(), hash.size()))) {
    wipe_bytes(c.base.data(), c.base.size());
    return std::unexpected(DocbinError::wrong_password());
  }
  return c;
}

}  // namespace

// Runs for each copy too, so a state passed or returned by value leaves no permutation behind in
// its own storage.
Rc4State::~Rc4State() { wipe_bytes(s.data(), s.size()); }

Rc4State rc4_init(Bytes key) {
  Rc4State st;
  for (unsigned k = 0; k < 256; ++k) st.s[k] = static_cast<std::uint8_t>(k);
  // An empty key leaves the identity permutation; going on would divide by zero in the modulo
  // below.
  if (key.empty()) return st;
  std::uint8_t j = 0;
  for (unsigned k = 0; k < 256; ++k) {
    // The cast keeps j modulo 256, so it is always a valid index into the permutation.
    j = static_cast<std::uint8_t>(j + st.s[k] + key[k % key.size()]);
    std::swap(st.s[k], st.s[j]);
  }
  return st;
}

// Encrypts and decrypts alike, since XOR undoes itself. The indices stay in the state, so
// successive calls continue the key stream where the last one stopped.
void rc4_apply(Rc4State& st, std::span<std::uint8_t> data) {
  for (auto& b : data) {
    st.i = static_cast<std::uint8_t>(st.i + 1);
    st.j = static_cast<std::uint8_t>(st.j + st.s[st.i]);
    std::swap(st.s[st.i], st.s[st.j]);
    b ^= st.s[static_cast<std::uint8_t>(st.s[st.i] + st.s[st.j])];
  }
}

std::array<std::uint8_t, 20> sha1_of(std::span<const Bytes> parts) {
  SecretBytes h = secret_digest(HashAlgorithm::Sha1, parts);
  std::array<std::uint8_t, 20> out{};
  // Bounded by both lengths: a shorter digest would leave the remaining bytes zero instead of
  // reading past its end.
  std::copy_n(h.begin(), std::min<std::size_t>(h.size(), out.size()), out.begin());
  return out;
}

// The high half is xor_key, the low half a rotating checksum over the length byte and the
// password, taken from the end. For the single byte 0x61 the checksum goes 0x61, then 0xC2 ^ 0x01
// = 0xC3, then 0xC3 ^ 0xCE4B = 0xCE88, so the result is 0x9D77CE88.
std::uint32_t xor_password_verifier(Bytes pw) {
  if (pw.empty()) return 0;
  std::uint16_t v = 0;
  std::vector<std::uint8_t> arr;
  arr.push_back(static_cast<std::uint8_t>(pw.size()));
  arr.insert(arr.end(), pw.begin(), pw.end());
  for (std::size_t i = arr.size(); i-- > 0;) {
    // Rotates left within 15 bits: bit 14 returns as bit 0, and bit 15 stays clear until the final
    // constant is XORed in.
    const std::uint16_t high = (v & 0x4000) ? 1 : 0;
    v = static_cast<std::uint16_t>((high | ((v << 1) & 0x7FFF)) ^ arr[i]);
  }
  v ^= 0xCE4B;
  return (std::uint32_t(xor_key(pw)) << 16) | v;
}

// Fills the password up to 16 bytes from kPad, XORs even positions with the key's low byte and odd
// ones with its high byte, then rotates each byte right by one. For the single byte 0x61 and key
// 0x9D77, the first byte is 0x61 ^ 0x77 = 0x16, rotated to 0x0B.
std::array<std::uint8_t, 16> xor_array(Bytes pw) {
  std::array<std::uint8_t, 16> out{};
  if (pw.empty()) return out;
  const std::uint16_t key = xor_key(pw);
  for (std::size_t i = 0; i < 16; ++i) {
    std::uint8_t b = i < pw.size() ? pw[i] : kPad[i - pw.size()];
    b ^= (i % 2) ? static_cast<std::uint8_t>(key >> 8) : static_cast<std::uint8_t>(key);
    out[i] = static_cast<std::uint8_t>((b >> 1) | (b << 7));
  }
  return out;
}

// The XOR flag is tested before the table is touched, because that scheme takes its verifier from
// lkey and needs no header there. Otherwise the version pair decides: 1.1 is the MD5 scheme, 2.2,
// 3.2 and 4.2 the CryptoAPI one.
std::expected<DocCipher, DocbinError> open_cipher(std::uint16_t flags, std::int32_t lkey, Bytes table,
                                                  std::u16string_view password) {
  if (flags & 0x8000) return open_xor(lkey, password);
  if (table.size() < 4) return std::unexpected(truncated());
  const unsigned major = u16(table, 0), minor = u16(table, 2);
  if (major == 1 && minor == 1) return open_rc4(table, password);
  if ((major == 2 || major == 3 || major == 4) && minor == 2) return open_cryptoapi(table, password);
  return std::unexpected(
      DocbinError::encrypted("unknown encryption version " + std::to_string(major) + "." + std::to_string(minor)));
}

// Bytes before `start` keep their values, but they still count towards key positions and block
// numbers, which run from the beginning of the stream. A `start` at or past the end changes
// nothing.
void decrypt_stream(const DocCipher& c, std::vector<std::uint8_t>& s, std::size_t start) {
  if (c.xor_) {
    for (std::size_t o = start; o < s.size(); ++o) {
      const std::uint8_t k = c.key[o % 16];
      // A zero byte and a byte equal to the key byte stay as they are: XOR would turn one into the
      // other.
      if (s[o] != 0 && s[o] != k) s[o] ^= k;
    }
    return;
  }
  // The key derivation takes a 32-bit block number, so the loop stops before that number could
  // wrap and repeat keys.
  for (std::size_t block = 0; block * 512 < s.size() && block <= 0xFFFFFFFFu; ++block) {
    const std::size_t begin = block * 512, end = std::min(s.size(), begin + 512);
    if (end <= start) continue;  // wholly clear: the key stream is not needed
    std::array<std::uint8_t, 512> saved{};
    // A block that is partly clear is decrypted whole, so the key stream lines up with its first
    // byte, and the clear bytes are put back afterwards. With start = 600, block 0 is skipped and
    // block 1 restores its first 88 bytes.
    const std::size_t keep = start > begin ? std::min(start, end) - begin : 0;
    std::memcpy(saved.data(), s.data() + begin, keep);
    SecretBytes key = block_key(c, static_cast<std::uint32_t>(block));
    Rc4State rc4 = rc4_init(Bytes(key.data(), key.size()));
    rc4_apply(rc4, std::span<std::uint8_t>(s.data() + begin, end - begin));
    std::memcpy(s.data() + begin, saved.data(), keep);
  }
}

// MD5 as published, over one contiguous buffer.
std::array<std::uint8_t, 16> md5(Bytes data) {
  static constexpr std::uint32_t k[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static constexpr unsigned r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                     5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                     4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                     6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const std::uint64_t bits = std::uint64_t(data.size()) * 8;
  // Leaves room for the 0x80 marker and the 8-byte length: 55 bytes of data still fit in one
  // 64-byte chunk, 56 need two.
  const std::size_t total = ((data.size() + 8) / 64 + 1) * 64;
  // Supplies the padded message on demand, so the input, which may hold password bytes, is not
  // copied into a second full buffer.
  auto byte_at = [&](std::size_t i) -> std::uint8_t {
    if (i < data.size()) return data[i];
    if (i == data.size()) return 0x80;
    if (i >= total - 8) return static_cast<std::uint8_t>(bits >> (8 * (i - (total - 8))));
    return 0;
  };
  for (std::size_t chunk = 0; chunk < total; chunk += 64) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
      m[i] = std::uint32_t(byte_at(chunk + 4 * i)) | (std::uint32_t(byte_at(chunk + 4 * i + 1)) << 8) |
             (std::uint32_t(byte_at(chunk + 4 * i + 2)) << 16) | (std::uint32_t(byte_at(chunk + 4 * i + 3)) << 24);
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (unsigned i = 0; i < 64; ++i) {
      std::uint32_t f;
      unsigned g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      const std::uint32_t tmp = d;
      // The registers shift before b changes, so c receives the old b. f was computed above from
      // the old values and must stay ahead of this shift.
      d = c;
      c = b;
      const std::uint32_t x = a + f + k[i] + m[g];
      // The shifts in r run from 4 to 23, so neither part of the rotation shifts by 0 or 32.
      b = b + ((x << r[i]) | (x >> (32 - r[i])));
      a = tmp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    // The words are a plain copy of the input chunk, which may be password or key material.
    wipe_bytes(m, sizeof m);
  }
  std::array<std::uint8_t, 16> out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (8 * j));
  }
  return out;
}

}  // namespace tavix::docbin
