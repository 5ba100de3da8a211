// Reading a dictionary file pair and decoding it by the affix file's SET
// line before it is parsed.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "common/text/hex.h"
#include "word/proof/detail/text.h"
#include "word/proof/hunspell.h"

namespace tavix::word::proof {
namespace {

#include "word/proof/dict/charsets.inc"

// Loads a dictionary from disk in three stages: read both files whole, convert both to UTF-8, and
// hand the texts to HunspellDictionary::parse. The character set named in the affix file governs
// the word list as well. Each stage returns its error as text, and load_hunspell_dictionary stops
// at the first one. Files over the size limit here are refused before memory is set aside for
// them.
constexpr std::uint64_t kMaxFileBytes = 67108864;

std::vector<char32_t> table_of(const char* utf8) { return text::decode(utf8); }

std::string decode_high_half(std::string_view bytes, const std::vector<char32_t>& table) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The table starts at byte 0x80, so byte 0xC0 reads entry 0x40. A byte beyond the table's end
    // becomes U+FFFD instead of failing the load.
    if (b < 0x80) out += ch;
    else text::append(out, std::size_t(b - 0x80) < table.size() ? table[b - 0x80] : char32_t(0xFFFD));
  }
  return out;
}

std::string decode_iso8859_2(std::string_view bytes) {
  static const std::vector<char32_t> table = table_of(kIso8859_2);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes below 0xA0 equal their code points, so the table starts at 0xA0. It must hold 96
    // characters, as the index is not checked.
    if (b < 0xA0) text::append(out, b);
    else text::append(out, table[b - 0xA0]);
  }
  return out;
}

std::string decode_latin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // In Latin-1 the byte value is the code point, so no table is needed.
  for (char ch : bytes) text::append(out, static_cast<unsigned char>(ch));
  return out;
}

std::string hex_byte(unsigned char b) {
  std::string out;
  ascii::append_hex(out, b, 2);
  return out;
}

std::expected<std::string, std::string> require_utf8(std::string_view bytes, std::string_view label) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t at = i;
    const char32_t c = text::next(bytes, i);
    // text::next gives U+FFFD for a broken byte, but the text may also contain that character
    // itself. The real one takes three bytes, so any other width marks an error.
    if (c == 0xFFFD && i - at != 3)
      return std::unexpected(text::fmt("{}: not UTF-8: invalid byte 0x{} at offset {}", label,
                                         hex_byte(static_cast<unsigned char>(bytes[at])), std::uint64_t(at)));
  }
  return std::string(bytes);
}

// The character set named by the first "SET " line in the affix file's
// first 8,192 bytes, "UTF-8" when there is none.
std::string charset_name(std::string_view aff) {
  // The charset is not known yet and the cut may split a character, so the bytes are decoded
  // leniently; the ASCII text of the SET line survives that.
  const std::string window = text::lossy(aff.substr(0, 8192));
  for (std::string_view line : text_lines(window)) {
    while (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line.size() >= 4 && line.starts_with("SET ")) return text::trim_space(line.substr(4));
  }
  return "UTF-8";
}

}  // namespace

std::expected<std::string, std::string> read_dictionary_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(text::fmt("{}: {}", path, std::strerror(errno)));
  if (std::uint64_t(st.st_size) > kMaxFileBytes)
    return std::unexpected(text::fmt("{}: too large ({} bytes)", path, std::uint64_t(st.st_size)));
  std::ifstream in(path, std::ios::binary);
  // A stream failure need not set errno, so EIO stands in when it is zero.
  if (!in) return std::unexpected(text::fmt("{}: {}", path, std::strerror(errno ? errno : EIO)));
  std::string bytes(std::size_t(st.st_size), '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // Fewer bytes than stat reported, for example because the file shrank in between, is an error
  // rather than a shortened dictionary.
  if (in.gcount() != std::streamsize(bytes.size()))
    return std::unexpected(text::fmt("{}: {}", path, std::strerror(errno ? errno : EIO)));
  return bytes;
}

std::expected<std::pair<std::string, std::string>, std::string> decode_dictionary_texts(std::string_view aff,
                                                                                        std::string_view dic) {
  // Upper case makes "utf-8" and "UTF-8" compare equal in the tests below.
  const std::string name = text::upper(charset_name(aff));
  if (name == "UTF8" || name == "UTF-8") {
    auto a = require_utf8(aff, ".aff");
    if (!a) return std::unexpected(a.error());
    auto d = require_utf8(dic, ".dic");
    if (!d) return std::unexpected(d.error());
    return std::make_pair(std::move(*a), std::move(*d));
  }
  if (name == "KOI8R" || name == "KOI8-R") {
    // Decoded once, on the first file that needs it, and reused by later calls.
    static const auto table = table_of(kKoi8r);
    return std::make_pair(decode_high_half(aff, table), decode_high_half(dic, table));
  }
  if (name == "CP1251" || name == "WINDOWS-1251" || name == "MICROSOFT-CP1251") {
    static const auto table = table_of(kCp1251);
    return std::make_pair(decode_high_half(aff, table), decode_high_half(dic, table));
  }
  if (name == "ISO8859-1" || name == "ISO-8859-1") return std::make_pair(decode_latin1(aff), decode_latin1(dic));
  if (name == "ISO8859-2" || name == "ISO-8859-2") return std::make_pair(decode_iso8859_2(aff), decode_iso8859_2(dic));
  return std::unexpected("unsupported encoding " + name);
}

std::expected<HunspellDictionary, std::string> load_hunspell_dictionary(const std::string& aff_path,
                                                                         const std::string& dic_path) {
  auto aff = read_dictionary_file(aff_path);
  if (!aff) return std::unexpected(aff.error());
  auto dic = read_dictionary_file(dic_path);
  if (!dic) return std::unexpected(dic.error());
  auto texts = decode_dictionary_texts(*aff, *dic);
  if (!texts) return std::unexpected(texts.error());
  // The raw bytes are released before parsing, which works on the decoded copies alone.
  aff->clear();
  aff->shrink_to_fit();
  dic->clear();
  dic->shrink_to_fit();
  return HunspellDictionary::parse(texts->first, texts->second, {"Hunspell dictionary " + dic_path});
}

}  // namespace tavix::word::proof
