/*
 * Speaks the client side of TDS, the SQL Server wire protocol, and finds an instance's port
 * through the SQL Server Browser. Outgoing messages are built whole as byte vectors, and
 * tds_packets cuts them into framed packets. Incoming packets flow from a source into
 * TdsMessageReader, which joins their payloads into one byte stream, and TdsTokenReader turns that
 * stream into one event per next() call. Column metadata must come before rows, because the stored
 * columns decide how the bytes of each row are cut up. Failures travel as strings in
 * std::expected, and a failed read may already have consumed bytes of the stream.
 */
#include "src/fonti/tds_protocol.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include "src/fonti/text_fill.h"

#include "sheet/core/text.h"
#include "common/text/utf8.h"

namespace tavix::fonti {

namespace {

using Error = std::unexpected<std::string>;

// Adds the "Protocol error" prefix once, where a fault is first noticed. Callers hand on an error
// from below with std::unexpected(x.error()) instead, so the prefix is not repeated.
Error fail(std::string_view what) { return std::unexpected(tds_protocol_error(what)); }

void put_u16le(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32le(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites bytes that already exist, so `out` must hold at least at + 2 of them. tds_login7 uses
// this to fill in its zeroed header while the texts are appended behind it.
void set_u16le(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set_u32le(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The single-byte or double-byte code page of a collation's locale id, for
// char, varchar and text columns. Locales not listed use Windows-1252.
const char* code_page_of(const std::array<uint8_t, 5>& collation) {
  // Bytes 0 and 1 are the low 16 bits of the locale id, and the low nibble of byte 2 gives bits 16
  // to 19. Bytes 09 04 00 give 0x0409, which no case lists, so it ends as windows-1252.
  uint32_t lcid = collation[0] | (collation[1] << 8) | ((collation[2] & 0x0F) << 16);
  // A sort id (the fifth byte) names a SQL collation whose code page follows it.
  uint8_t sort_id = collation[4];
  // A non-zero sort id decides alone and the locale is not consulted: 105 gives windows-1251
  // whatever the locale. An id outside the ranges gives windows-1252.
  if (sort_id != 0) {
    if (sort_id == 30 || sort_id == 31 || sort_id == 32 || sort_id == 33 || sort_id == 34) return "ibm-437";
    if (sort_id >= 40 && sort_id <= 49) return "ibm-850";
    if (sort_id >= 80 && sort_id <= 98) return "windows-1250";
    if (sort_id >= 104 && sort_id <= 108) return "windows-1251";
    if (sort_id >= 112 && sort_id <= 124) return "windows-1253";
    if (sort_id >= 128 && sort_id <= 130) return "windows-1254";
    if (sort_id >= 136 && sort_id <= 138) return "windows-1255";
    if (sort_id >= 144 && sort_id <= 146) return "windows-1256";
    if (sort_id >= 152 && sort_id <= 160) return "windows-1257";
    return "windows-1252";
  }
  // Only the low 16 bits are compared, so locale ids that differ just in bits 16 to 19 share a
  // code page.
  switch (lcid & 0xFFFF) {
    case 0x0405: case 0x040E: case 0x0415: case 0x0418: case 0x041A: case 0x041B: case 0x041C: case 0x0424:
    case 0x081A:
      return "windows-1250";
    case 0x0402: case 0x0419: case 0x0422: case 0x0423: case 0x042F: case 0x0C1A:
      return "windows-1251";
    case 0x0408:
      return "windows-1253";
    case 0x041F: case 0x042C: case 0x0443:
      return "windows-1254";
    case 0x040D:
      return "windows-1255";
    case 0x0401: case 0x0420: case 0x0429:
      return "windows-1256";
    case 0x0425: case 0x0426: case 0x0427:
      return "windows-1257";
    case 0x042A:
      return "windows-1258";
    case 0x041E:
      return "windows-874";
    case 0x0411:
      return "windows-932";
    case 0x0804: case 0x1004:
      return "windows-936";
    case 0x0412:
      return "windows-949";
    case 0x0404: case 0x0C04: case 0x1404:
      return "windows-950";
    default:
      return "windows-1252";
  }
}

// Types whose bytes are in the code page of their collation. Together with is_ntext_type this also
// tells which columns carry a collation in their type info; Xml is in neither group and is tested
// for separately.
bool is_text_type(uint8_t t) {
  using namespace tds_type;
  return t == BigVarChar || t == BigChar || t == VarChar || t == Char || t == Text;
}
bool is_ntext_type(uint8_t t) {
  using namespace tds_type;
  return t == NVarChar || t == NChar || t == NText;
}

}  // namespace

std::string tds_protocol_error(std::string_view what) { return fill("Protocol error: {}", what); }

// packet_size must be larger than the header, or `room` is zero or wraps. With a packet size of
// 4096 and a payload of 5000 bytes, the first packet carries 4088 bytes and the second 912, only
// the second being marked last. The loop tests its condition at the end, so an empty payload still
// gives one packet, marked last.
std::vector<uint8_t> tds_packets(uint8_t type, std::span<const uint8_t> payload, size_t packet_size) {
  std::vector<uint8_t> out;
  const size_t room = packet_size - kTdsHeaderSize;
  // Sized once: the payload may be a login record, and a buffer left behind
  // by growing would hold its password.
  out.reserve(payload.size() + (payload.size() / room + 1) * kTdsHeaderSize);
  size_t pos = 0;
  uint8_t id = 1;
  do {
    size_t n = std::min(room, payload.size() - pos);
    bool last = pos + n == payload.size();
    size_t length = n + kTdsHeaderSize;
    out.push_back(type);
    out.push_back(last ? 0x01 : 0x00);
    // The packet length is big-endian and counts the header, unlike the little-endian numbers
    // inside most messages: 912 payload bytes give 920, sent as 03 98.
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(0);
    out.push_back(0);
    // The packet number is one byte and wraps from 255 to 0 in long messages.
    out.push_back(id++);
    out.push_back(0);
    out.insert(out.end(), payload.begin() + pos, payload.begin() + pos + n);
    pos += n;
  } while (pos < payload.size());
  return out;
}

// The inverse of the length written by tds_packets. Bytes 00 25 mean 37 in all, so 29 bytes of
// payload. A length below the header size is refused first, since the subtraction would wrap to a
// huge value.
std::expected<size_t, std::string> tds_header_payload_length(std::span<const uint8_t, kTdsHeaderSize> header) {
  size_t length = (size_t{header[2]} << 8) | header[3];
  if (length < kTdsHeaderSize) return fail(fill("packet length {} is shorter than its header", length));
  return length - kTdsHeaderSize;
}

// Takes the packet that starts at `pos`, which must not be past the end of `bytes`, as the
// remaining size is found by unsigned subtraction. `pos` moves only on success, past header and
// payload together, so the next call starts at the following packet.
std::expected<TdsPacket, std::string> tds_take_packet(std::span<const uint8_t> bytes, size_t& pos) {
  if (bytes.size() - pos < kTdsHeaderSize) return fail("the connection ended inside a packet");
  auto header = bytes.subspan(pos).first<kTdsHeaderSize>();
  auto length = tds_header_payload_length(header);
  if (!length) return std::unexpected(length.error());
  if (bytes.size() - pos - kTdsHeaderSize < *length) return fail("the connection ended inside a packet");
  TdsPacket packet;
  packet.type = header[0];
  packet.last = (header[1] & 0x01) != 0;
  auto body = bytes.subspan(pos + kTdsHeaderSize, *length);
  packet.payload.assign(body.begin(), body.end());
  pos += kTdsHeaderSize + *length;
  return packet;
}

// Serves packets from bytes already in memory, with pos_ remembering where the next one starts.
// read_value uses such a source to read the inside of an sql_variant through the ordinary reader.
std::expected<TdsPacket, std::string> TdsMemorySource::next_packet() { return tds_take_packet(bytes_, pos_); }

// Makes sure at least one unread byte is in the buffer, and does nothing if there is one. It loops
// because a packet may have an empty payload and so leave nothing to read.
std::expected<void, std::string> TdsMessageReader::refill() {
  while (pos_ == buffer_.size()) {
    // Tested before the source is asked: after the last packet there is nothing more of this
    // message, and asking again would wait for, or take, a packet that belongs to something else.
    if (last_seen_) return fail("the message ended before its data did");
    auto packet = source_.next_packet();
    if (!packet) return std::unexpected(packet.error());
    if (packet->type != type_)
      return fail(fill("packet of type {:#04x} where type {:#04x} was expected", packet->type, type_));
    last_seen_ = packet->last;
    buffer_ = std::move(packet->payload);
    pos_ = 0;
  }
  return {};
}

// A value may straddle packets: with 3 bytes left in the buffer, a read of 8 takes those 3,
// refills, and takes 5 more. A read of zero bytes never touches the source, so it also succeeds at
// the end of the message.
std::expected<void, std::string> TdsMessageReader::read(uint8_t* out, size_t n) {
  while (n > 0) {
    if (auto r = refill(); !r) return r;
    size_t take = std::min(n, buffer_.size() - pos_);
    std::memcpy(out, buffer_.data() + pos_, take);
    pos_ += take;
    out += take;
    n -= take;
  }
  return {};
}

// Works like read but drops the bytes, holding one packet's payload at a time. The count is 64
// bits wide, so a large value can be passed over without memory for the whole of it.
std::expected<void, std::string> TdsMessageReader::skip(uint64_t n) {
  while (n > 0) {
    if (auto r = refill(); !r) return r;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, buffer_.size() - pos_));
    pos_ += take;
    n -= take;
  }
  return {};
}

// An empty buffer is not yet the end; it is the end only if its packet was marked last. Otherwise
// the next packet is fetched, so this call can wait on the source.
std::expected<bool, std::string> TdsMessageReader::at_end() {
  while (pos_ == buffer_.size()) {
    if (last_seen_) return true;
    if (auto r = refill(); !r) return std::unexpected(r.error());
  }
  return false;
}

// --- Pre-login ----------------------------------------------------------------

std::vector<uint8_t> tds_prelogin_request(uint8_t encryption) {
  // Options: version (6 bytes), encryption (1), instance (1: none), thread id (4), MARS (1).
  struct Option {
    uint8_t token;
    std::vector<uint8_t> data;
  };
  std::vector<Option> options = {{0x00, {0x09, 0x00, 0x00, 0x00, 0x00, 0x00}},
                                 {0x01, {encryption}},
                                 {0x02, {0x00}},
                                 {0x03, {0x00, 0x00, 0x00, 0x00}},
                                 {0x04, {0x00}}};
  std::vector<uint8_t> out;
  // Offsets count from the start of the payload, and the data begins after the option list: five
  // entries of 5 bytes and the 0xFF end mark make 26. The data then lies at 26, 32, 33, 34 and 38,
  // for 39 bytes in all.
  uint16_t offset = static_cast<uint16_t>(options.size() * 5 + 1);
  for (const auto& o : options) {
    out.push_back(o.token);
    // Offset and length are big-endian here. The high byte of the length is a constant zero, so an
    // option's data must stay below 256 bytes.
    out.push_back(static_cast<uint8_t>(offset >> 8));
    out.push_back(static_cast<uint8_t>(offset));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(o.data.size()));
    offset = static_cast<uint16_t>(offset + o.data.size());
  }
  out.push_back(0xFF);
  for (const auto& o : options) out.insert(out.end(), o.data.begin(), o.data.end());
  return out;
}

// Walks the 5-byte option entries up to the 0xFF mark, which is a single byte and is therefore
// tested before five bytes are asked for. Only the encryption option is used, but the bounds of
// the others are checked too.
std::expected<TdsPreloginReply, std::string> tds_parse_prelogin(std::span<const uint8_t> payload) {
  TdsPreloginReply reply;
  bool have_encryption = false;
  size_t pos = 0;
  while (true) {
    if (pos >= payload.size()) return fail("the pre-login answer has no end of its option list");
    uint8_t token = payload[pos];
    if (token == 0xFF) break;
    if (payload.size() - pos < 5) return fail("the pre-login answer is cut short");
    size_t offset = (size_t{payload[pos + 1]} << 8) | payload[pos + 2];
    size_t length = (size_t{payload[pos + 3]} << 8) | payload[pos + 4];
    // The offset is compared first, so that the subtraction in the second test cannot wrap.
    if (offset > payload.size() || length > payload.size() - offset)
      return fail("a pre-login option lies outside the answer");
    if (token == 0x01) {
      if (length < 1) return fail("the pre-login encryption option is empty");
      reply.encryption = payload[offset];
      have_encryption = true;
    }
    pos += 5;
  }
  // A server that leaves the option out is taken to have no encryption, the same as one that says
  // so.
  if (!have_encryption) reply.encryption = kEncryptNotSupported;
  return reply;
}

// --- Login ----------------------------------------------------------------------

std::vector<uint8_t> utf16le_from_utf8(std::string_view text) {
  std::vector<uint8_t> out;
  // Twice the input is an upper bound, so the vector does not grow: 1, 2 or 3 bytes of UTF-8 give
  // 2 bytes, 4 give 4, and a broken byte gives the 2 bytes of U+FFFD. tds_login7 sizes its own
  // buffer by the same bound.
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = static_cast<uint8_t>(text[i]);
    // The number of continuation bytes the lead byte announces; 9 marks a byte that cannot start a
    // character. 0xE2 shifted right by 4 is 14, so two bytes follow.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // A bad lead byte, or a sequence the text ends inside, becomes U+FFFD for this one byte. The
    // bytes after it are then looked at afresh.
    if (extra == 9 || i + extra >= text.size()) {
      c = 0xFFFD;
      extra = 0;
    } else {
      if (extra > 0) c &= (0x3F >> extra);
      for (size_t k = 1; k <= extra; ++k) {
        uint8_t b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
          // Only the bytes before the offending one are consumed, so that one gets its own turn as
          // a lead byte: E2 41 42 gives U+FFFD, then A, then B.
          c = 0xFFFD;
          extra = k - 1;
          break;
        }
        c = (c << 6) | (b & 0x3F);
      }
    }
    i += extra + 1;
    // Characters above U+FFFF need a surrogate pair. For U+1F600 the rest is 0xF600, whose upper
    // part 0x3D gives D83D and whose low ten bits 0x200 give DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      put_u16le(out, static_cast<uint16_t>(0xD800 + (c >> 10)));
      put_u16le(out, static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put_u16le(out, static_cast<uint16_t>(c));
    }
  }
  return out;
}

// Strict, unlike the encoder above: an odd byte count or an unpaired surrogate is an error and
// nothing is replaced. An empty input gives an empty string.
std::expected<std::string, std::string> utf8_from_utf16le(std::span<const uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return std::unexpected(std::string("UTF-16 error"));
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t c = bytes[i] | (bytes[i + 1] << 8);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 4 > bytes.size()) return std::unexpected(std::string("UTF-16 error"));
      uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
      if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(std::string("UTF-16 error"));
      // Joins the pair and steps over its second half: D83D and DE00 give 0x10000 + 0xF400 +
      // 0x200, which is U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::unexpected(std::string("UTF-16 error"));
    }
    utf8::append(out, static_cast<char32_t>(c));
  }
  return out;
}

std::vector<uint8_t> tds_login7(const TdsLogin& login) {
  // Sized once for every field (a UTF-8 byte gives at most two UTF-16
  // bytes): growing past the password would free a buffer holding it.
  std::vector<uint8_t> out;
  // The application name counts twice because it is written twice, at header positions 48 and 60.
  // A text field added below must be added to this sum as well.
  out.reserve(94 + 2 * (login.host_name.size() + login.user.size() + login.password.size() +
                        2 * login.app_name.size() + login.server_name.size() + login.database.size()));
  out.resize(94, 0);
  set_u32le(out, 4, 0x74000004);  // TDS 7.4
  set_u32le(out, 8, kTdsPacketSize);
  set_u32le(out, 12, 0x00000001);  // client program version
  out[24] = 0xE0;                  // USE_DB_ON, INIT_DB_FATAL, SET_LANG_ON
  out[25] = 0x03;                  // INIT_LANG_FATAL, ODBC_ON
  set_u32le(out, 32, 0x0409);      // client locale

  // Appends a text and writes its place into the header at `at`: first the byte offset from the
  // start of the record, then the length in UTF-16 units, not bytes. A host name "pc" gets offset
  // 94 and length 2, and the next text starts at 98. Both numbers are 16 bits wide, so the whole
  // record has to stay below 64 KiB.
  auto text_field = [&](size_t at, std::string_view text, bool scramble) {
    auto bytes = utf16le_from_utf8(text);
    // Swaps the two halves of each byte, then XORs it with 0xA5: 0x61 becomes 0x16 and then 0xB3.
    // The order matters, as tds_unscramble_password undoes the steps in reverse.
    if (scramble)
      for (auto& b : bytes) b = static_cast<uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
    set_u16le(out, at, static_cast<uint16_t>(out.size()));
    set_u16le(out, at + 2, static_cast<uint16_t>(bytes.size() / 2));
    out.insert(out.end(), bytes.begin(), bytes.end());
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  };
  text_field(36, login.host_name, false);
  text_field(40, login.user, false);
  text_field(44, login.password, true);
  text_field(48, login.app_name, false);
  text_field(52, login.server_name, false);
  // An unused field gets only an offset, the current end of the record. Its length keeps the zero
  // from the resize, and the same goes for the fields at 78, 82 and 86.
  set_u16le(out, 56, static_cast<uint16_t>(out.size()));  // no extension
  text_field(60, login.app_name, false);                   // client interface name
  text_field(64, "", false);                               // language: the login's default
  text_field(68, login.database, false);
  // client id (6 bytes at 72) stays zero
  set_u16le(out, 78, static_cast<uint16_t>(out.size()));  // no SSPI
  set_u16le(out, 82, static_cast<uint16_t>(out.size()));  // no database file to attach
  set_u16le(out, 86, static_cast<uint16_t>(out.size()));  // no password change
  // The total length comes last, when no more text will be appended.
  set_u32le(out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

// Undoes the scrambling of tds_login7, XOR first and then the swap: 0xB3 becomes 0x16 and then
// 0x61. Bytes that are not valid UTF-16 give an empty string, which a caller cannot tell from an
// empty password.
std::string tds_unscramble_password(std::span<const uint8_t> scrambled) {
  std::vector<uint8_t> plain(scrambled.begin(), scrambled.end());
  for (auto& b : plain) {
    b ^= 0xA5;
    b = static_cast<uint8_t>((b << 4) | (b >> 4));
  }
  return utf8_from_utf16le(plain).value_or("");
}

std::vector<uint8_t> tds_sql_batch(std::string_view sql) {
  std::vector<uint8_t> out;
  // ALL_HEADERS with the one transaction descriptor header: auto-commit, one request.
  put_u32le(out, 22);
  // Both lengths include themselves: 4 (this length) + 2 (type) + 8 (descriptor) + 4 (request
  // count) make 18, and the 4 bytes of the total length before it make 22. The SQL text that
  // follows has no length of its own and runs to the end of the message.
  put_u32le(out, 18);
  put_u16le(out, 2);
  for (int i = 0; i < 8; ++i) out.push_back(0);
  put_u32le(out, 1);
  auto text = utf16le_from_utf8(sql);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// --- Type info -----------------------------------------------------------------------

namespace {

// A UTF-16 text after its length in characters, of the width `Length`.
template <class Length>
std::expected<std::string, std::string> read_varchar(TdsMessageReader& in) {
  // The prefix counts UTF-16 units, so a length of 3 is followed by 6 bytes. Its width caps the
  // buffer: at most 510 bytes for a one-byte prefix and 131070 for a two-byte one.
  auto n = in.le<Length>();
  if (!n) return std::unexpected(n.error());
  std::vector<uint8_t> bytes(size_t{*n} * 2);
  if (auto r = in.read(bytes.data(), bytes.size()); !r) return std::unexpected(r.error());
  return utf8_from_utf16le(bytes);
}

std::expected<std::string, std::string> read_b_varchar(TdsMessageReader& in) { return read_varchar<uint8_t>(in); }

std::expected<std::string, std::string> read_us_varchar(TdsMessageReader& in) { return read_varchar<uint16_t>(in); }

// A name in `parts` short pieces and a long last one (an XML schema
// collection's, a user type's), read over.
std::expected<void, std::string> skip_name(TdsMessageReader& in, int parts) {
  // The pieces are decoded and then dropped, so broken UTF-16 in a name fails here even though the
  // name is not used.
  for (int i = 0; i < parts; ++i)
    if (auto s = read_b_varchar(in); !s) return std::unexpected(s.error());
  if (auto s = read_us_varchar(in); !s) return std::unexpected(s.error());
  return {};
}

// The length in bytes of a fixed-length type, 0 for the others.
size_t fixed_size(uint8_t t) {
  using namespace tds_type;
  switch (t) {
    case Null: return 0;
    case Int1: case Bit: return 1;
    case Int2: return 2;
    case Int4: case DateTim4: case Flt4: case Money4: return 4;
    case Money: case DateTime: case Flt8: case Int8: return 8;
    default: return 0;
  }
}

// Null has the size 0 that fixed_size also returns for types it does not know, hence the separate
// test.
bool is_fixed(uint8_t t) {
  using namespace tds_type;
  return t == Null || fixed_size(t) > 0;
}

// The count of units in a day sets the width. At scale 2 a day has 8,640,000 units, which fit 3
// bytes; at scale 4 it has 864,000,000, which fit 4; scale 7 needs 5. Callers must have checked
// that the scale is at most 7.
size_t time_bytes(uint8_t scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

// The column's largest length, sent in the width `Length`.
template <class Length>
std::expected<void, std::string> read_max_length(TdsMessageReader& in, TdsTypeInfo& info) {
  auto n = in.le<Length>();
  if (!n) return std::unexpected(n.error());
  info.max_length = *n;
  return {};
}

}  // namespace

// Reads exactly the bytes that describe one column type. They have no common length in front, so a
// type that took one byte too many or too few would shift everything after it, and an unknown type
// has to be an error. The result is what read_value later needs to measure the column's values.
std::expected<TdsTypeInfo, std::string> tds_read_type_info(TdsMessageReader& in) {
  using namespace tds_type;
  TdsTypeInfo info;
  auto t = in.le<uint8_t>();
  if (!t) return std::unexpected(t.error());
  info.type = *t;
  if (is_fixed(info.type)) {
    info.max_length = static_cast<uint32_t>(fixed_size(info.type));
    return info;
  }
  switch (info.type) {
    case Guid: case IntN: case BitN: case FltN: case MoneyN: case DateTimN: case Char: case VarChar: case Binary:
    case VarBinary: {
      if (auto n = read_max_length<uint8_t>(in, info); !n) return std::unexpected(n.error());
      return info;
    }
    case DecimalN: case NumericN: case Decimal: case Numeric: {
      uint8_t b[3];
      if (auto r = in.read(b, 3); !r) return std::unexpected(r.error());
      info.max_length = b[0];
      info.precision = b[1];
      info.scale = b[2];
      // 17 bytes are the sign and a 16-byte magnitude, the most that TdsU128 and the buffer in
      // read_value can take.
      if (info.max_length > 17 || info.scale > 38) return fail("a decimal column has an impossible size");
      return info;
    }
    case DateN: return info;
    case TimeN: case DateTime2N: case DateTimeOffsetN: {
      auto s = in.le<uint8_t>();
      if (!s) return std::unexpected(s.error());
      if (*s > 7) return fail(fill("a time column has the scale {}", *s));
      info.scale = *s;
      return info;
    }
    case BigVarBinary: case BigBinary: case BigVarChar: case BigChar: case NVarChar: case NChar: {
      if (auto n = read_max_length<uint16_t>(in, info); !n) return std::unexpected(n.error());
      // Binary columns have no collation; reading five bytes for them would eat into the column's
      // name.
      if (is_text_type(info.type) || is_ntext_type(info.type))
        if (auto r = in.read(info.collation.data(), 5); !r) return std::unexpected(r.error());
      return info;
    }
    case Text: case NText: case Image: {
      if (auto n = read_max_length<uint32_t>(in, info); !n) return std::unexpected(n.error());
      if (info.type != Image)
        if (auto r = in.read(info.collation.data(), 5); !r) return std::unexpected(r.error());
      return info;
    }
    case Xml: {
      auto present = in.le<uint8_t>();
      if (!present) return std::unexpected(present.error());
      if (*present)
        if (auto s = skip_name(in, 2); !s) return std::unexpected(s.error());
      // Xml sends no largest length. This value is the mark of the (max) types and makes
      // read_value take the chunked form; Udt below sets it for the same reason, after dropping
      // the length it was sent.
      info.max_length = 0xFFFF;
      return info;
    }
    case Udt: {
      auto n = in.le<uint16_t>();
      if (!n) return std::unexpected(n.error());
      if (auto s = skip_name(in, 3); !s) return std::unexpected(s.error());
      info.max_length = 0xFFFF;
      return info;
    }
    case Variant: {
      if (auto n = read_max_length<uint32_t>(in, info); !n) return std::unexpected(n.error());
      return info;
    }
    default: return fail(fill("unknown column type {:#04x}", info.type));
  }
}

// --- Tokens ------------------------------------------------------------------------

std::string tds_token_error_text(const TdsServerError& e) {
  return fill("Token error: '{}' on server {} executing {} on line {} (code: {}, state: {}, class: {})", e.message,
                     e.server, e.procedure, e.line, e.number, e.state, e.severity);
}

// Checks an amount and charges it to the running total kept_. Nothing here lowers that total, so
// the limit covers all text of the answer and not just the current row.
std::expected<void, std::string> TdsTokenReader::keep(uint64_t bytes) {
  if (auto r = room(bytes); !r) return r;
  kept_ += bytes;
  return {};
}

// Only checks, without charging: first the limit for one value, then what is left of the total.
// keep adds only amounts admitted here, which stops the subtraction below from wrapping.
std::expected<void, std::string> TdsTokenReader::room(uint64_t bytes) const {
  if (bytes > kMaxTextValueBytes)
    return fail(fill("a value of {} bytes is larger than the {} bytes a cell may take", bytes,
                            kMaxTextValueBytes));
  if (bytes > kMaxKeptBytes - kept_)
    return fail(fill("the answer holds more than {} bytes of text", kMaxKeptBytes));
  return {};
}

// Turns the bytes of a text value into UTF-8. NVarChar, NChar, NText and Xml arrive as UTF-16; the
// others go through ICU with the code page of their collation.
std::expected<std::string, std::string> TdsTokenReader::decode_text(std::string bytes, const TdsTypeInfo& type) {
  if (is_ntext_type(type.type) || type.type == tds_type::Xml)
    return utf8_from_utf16le({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  // Plain ASCII is returned unchanged, without opening a converter. Double-byte characters start
  // with a byte of 0x80 or more, so text that holds one does not take this way.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return bytes;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* from = ucnv_open(code_page_of(type.collation), &status);
  if (U_FAILURE(status)) return std::unexpected(fill("Encoding error: {}", u_errorName(status)));
  // By default ICU replaces bytes it cannot map. With this callback it stops instead, so damaged
  // text is reported as an error and not silently altered.
  ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Room for one UTF-16 unit per byte and the terminator. If the conversion needed more, ICU would
  // set an error status, which is returned below.
  std::u16string wide(bytes.size() + 1, u'\0');
  int32_t n = ucnv_toUChars(from, wide.data(), static_cast<int32_t>(wide.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  // Closed before the status is tested, so a failed conversion releases the converter too.
  ucnv_close(from);
  if (U_FAILURE(status)) return std::unexpected(fill("Encoding error: {}", u_errorName(status)));
  std::vector<uint8_t> utf16;
  utf16.reserve(static_cast<size_t>(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    utf16.push_back(static_cast<uint8_t>(wide[i]));
    utf16.push_back(static_cast<uint8_t>(wide[i] >> 8));
  }
  return utf8_from_utf16le(utf16);
}

// The length comes from the server, so it is held against the limits before memory of that size is
// allocated.
std::expected<std::string, std::string> TdsTokenReader::read_text_bytes(uint64_t length, const TdsTypeInfo& type) {
  if (auto k = keep(length); !k) return std::unexpected(k.error());
  std::string bytes(static_cast<size_t>(length), '\0');
  if (auto r = message_.read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()); !r)
    return std::unexpected(r.error());
  return decode_text(std::move(bytes), type);
}

// Joins the chunks first and decodes once at the end, because a character may be split between two
// chunks. Before each resize, room is asked about the size reached so far plus the new chunk; keep
// charges the total once when all have arrived. Charging inside the loop would count early chunks
// again and again.
std::expected<std::string, std::string> TdsTokenReader::read_plp_text(const TdsTypeInfo& type) {
  // The total length was read by the caller; chunks follow up to a zero one.
  std::string bytes;
  while (true) {
    auto chunk = message_.le<uint32_t>();
    if (!chunk) return std::unexpected(chunk.error());
    if (*chunk == 0) break;
    if (auto k = room(uint64_t{bytes.size()} + *chunk); !k) return std::unexpected(k.error());
    size_t at = bytes.size();
    bytes.resize(at + *chunk);
    if (auto r = message_.read(reinterpret_cast<uint8_t*>(bytes.data() + at), *chunk); !r)
      return std::unexpected(r.error());
  }
  if (auto k = keep(bytes.size()); !k) return std::unexpected(k.error());
  return decode_text(std::move(bytes), type);
}

// Passes over a chunked value and returns its size. No limit applies, as none of the bytes are
// kept.
std::expected<uint64_t, std::string> TdsTokenReader::skip_plp() {
  uint64_t total = 0;
  while (true) {
    auto chunk = message_.le<uint32_t>();
    if (!chunk) return std::unexpected(chunk.error());
    if (*chunk == 0) return total;
    if (auto r = message_.skip(*chunk); !r) return std::unexpected(r.error());
    total += *chunk;
  }
}

// Reads one value in two steps. The first switch finds the length and returns at once for nulls,
// fixed Null columns and the long text and binary types. What remains is at most 17 bytes, read
// into a small array and interpreted by the last switch. The type must be the one the server
// described, as the bytes alone do not tell their form.
std::expected<TdsValue, std::string> TdsTokenReader::read_value(const TdsTypeInfo& type) {
  using namespace tds_type;
  auto& in = message_;
  auto bytes_of = [&](size_t n) -> std::expected<std::array<uint8_t, 17>, std::string> {
    std::array<uint8_t, 17> b{};
    if (auto r = in.read(b.data(), n); !r) return std::unexpected(r.error());
    return b;
  };
  auto le_of = [](const std::array<uint8_t, 17>& b, size_t from, size_t n) {
    uint64_t v = 0;
    // Starts at the highest byte and works down, so 34 12 becomes 0x1234 on a host of either byte
    // order.
    for (size_t i = n; i-- > 0;) v = (v << 8) | b[from + i];
    return v;
  };
  auto sign_extend = [](uint64_t v, size_t n) {
    // Copies the sign bit into the unused upper bytes: FE FF with n = 2 is 0xFFFE and becomes -2.
    // Eight bytes need nothing, and a shift by 64 would be undefined.
    if (n < 8 && (v >> (8 * n - 1)) & 1) v |= ~uint64_t{0} << (8 * n);
    return static_cast<int64_t>(v);
  };
  // A text of `n` bytes; binary data of `n` bytes, read over.
  auto text_value = [&](uint64_t n, const TdsTypeInfo& info) -> std::expected<TdsValue, std::string> {
    auto text = read_text_bytes(n, info);
    if (!text) return std::unexpected(text.error());
    return TdsText{std::move(*text)};
  };
  auto binary_value = [&](uint64_t n) -> std::expected<TdsValue, std::string> {
    if (auto r = in.skip(n); !r) return std::unexpected(r.error());
    return TdsBinary{n};
  };

  // The length of the value: fixed, or a prefix whose "null" mark depends on the type.
  size_t length = 0;
  uint8_t t = type.type;
  switch (t) {
    case Null: return TdsNull{};
    case Guid: case IntN: case BitN: case FltN: case MoneyN: case DateTimN: case DecimalN: case NumericN:
    case Decimal: case Numeric: case DateN: case TimeN: case DateTime2N: case DateTimeOffsetN: case Char:
    case VarChar: case Binary: case VarBinary: {
      auto n = in.le<uint8_t>();
      if (!n) return std::unexpected(n.error());
      // With a one-byte prefix, zero is the null mark; the two-byte prefix further down uses
      // 0xFFFF, so a zero there is an empty value and not null.
      if (*n == 0) return TdsNull{};
      length = *n;
      break;
    }
    case BigVarBinary: case BigBinary: case BigVarChar: case BigChar: case NVarChar: case NChar: case Xml:
    case Udt: {
      if (type.max_length == 0xFFFF) {  // (max) types: partially length-prefixed
        auto total = in.le<uint64_t>();
        if (!total) return std::unexpected(total.error());
        // All ones mean null, and one less means that the total is unknown. Otherwise the number
        // is the declared size, used only for the early check; the chunks decide where the value
        // ends.
        if (*total == ~uint64_t{0}) return TdsNull{};
        if (is_text_type(t) || is_ntext_type(t) || t == Xml) {
          // A declared length is refused before anything is read; an unknown one as the chunks come.
          if (*total != ~uint64_t{0} - 1)
            if (auto k = room(*total); !k) return std::unexpected(k.error());
          auto text = read_plp_text(type);
          if (!text) return std::unexpected(text.error());
          if (t == Xml) return TdsXml{std::move(*text)};
          return TdsText{std::move(*text)};
        }
        auto skipped = skip_plp();
        if (!skipped) return std::unexpected(skipped.error());
        return TdsBinary{*skipped};
      }
      auto n = in.le<uint16_t>();
      if (!n) return std::unexpected(n.error());
      if (*n == 0xFFFF) return TdsNull{};
      if (is_text_type(t) || is_ntext_type(t)) return text_value(*n, type);
      return binary_value(*n);
    }
    case Text: case NText: case Image: {
      auto pointer = in.le<uint8_t>();
      if (!pointer) return std::unexpected(pointer.error());
      if (*pointer == 0) return TdsNull{};
      // A pointer of 16 bytes, for example, makes this skip 24. Only then comes the length of the
      // data itself.
      if (auto r = in.skip(uint64_t{*pointer} + 8); !r) return std::unexpected(r.error());  // text pointer, timestamp
      auto n = in.le<uint32_t>();
      if (!n) return std::unexpected(n.error());
      if (t == Image) return binary_value(*n);
      return text_value(*n, type);
    }
    case Variant: {
      auto n = in.le<uint32_t>();
      if (!n) return std::unexpected(n.error());
      if (*n == 0) return TdsNull{};
      // The outer length covers the type byte, the count of property bytes, the properties and the
      // data. An Int4 has n = 6 and no properties, which leaves 6 - 2 - 0 = 4 bytes of data.
      if (*n < 2) return fail("an sql_variant value is shorter than its header");
      uint8_t head[2];
      if (auto r = in.read(head, 2); !r) return std::unexpected(r.error());
      TdsTypeInfo inner;
      inner.type = head[0];
      uint8_t props = head[1];
      if (props > *n - 2) return fail("an sql_variant value's properties pass its end");
      std::array<uint8_t, 8> p{};
      if (props > p.size()) return fail("an sql_variant value has too many properties");
      if (auto r = in.read(p.data(), props); !r) return std::unexpected(r.error());
      uint64_t data_length = *n - 2 - props;
      // The inner value comes without its own length prefix: read it as the
      // fixed-size form of its type.
      switch (inner.type) {
        case Int1: case Bit: case Int2: case Int4: case Int8: case Flt4: case Flt8: case Money: case Money4:
        case DateTime: case DateTim4:
          // Checked before the nested read, which takes fixed_size bytes from the same stream. A
          // different size would leave the stream in the middle of this value or beyond it.
          if (data_length != fixed_size(inner.type)) return fail("an sql_variant value has the wrong size");
          return read_value(inner);
        case Guid: case DateN: case TimeN: case DateTime2N: case DateTimeOffsetN: case DecimalN: case NumericN: {
          if (inner.type == TimeN || inner.type == DateTime2N || inner.type == DateTimeOffsetN) {
            if (props < 1 || p[0] > 7) return fail("an sql_variant time value has no valid scale");
            inner.scale = p[0];
          }
          if (inner.type == DecimalN || inner.type == NumericN) {
            if (props < 2 || p[1] > 38) return fail("an sql_variant decimal value has no valid scale");
            inner.precision = p[0];
            inner.scale = p[1];
          }
          if (data_length > 17) return fail("an sql_variant value has the wrong size");
          // Re-read as a value whose one-byte length prefix is the data length.
          std::array<uint8_t, 18> buffer{};
          // In a column these types have a length byte in front, but inside a variant it is
          // missing. It is put back, and the bytes are wrapped as a packet of their own and read
          // by a second reader: a Guid becomes the byte 16 and its 16 bytes. The main stream has
          // by then moved past the value.
          buffer[0] = static_cast<uint8_t>(data_length);
          if (auto r = in.read(buffer.data() + 1, data_length); !r) return std::unexpected(r.error());
          std::vector<uint8_t> packet = tds_packets(kTdsTabularResult, std::span(buffer.data(), data_length + 1));
          TdsMemorySource source(packet);
          TdsTokenReader inner_reader(source);
          return inner_reader.read_value(inner);
        }
        case BigVarChar: case BigChar: case NVarChar: case NChar: {
          // Seven property bytes: five of collation, which are copied, and two for the largest
          // length, which are not needed.
          if (props < 7) return fail("an sql_variant text value has no collation");
          std::copy(p.begin(), p.begin() + 5, inner.collation.begin());
          return text_value(data_length, inner);
        }
        case BigVarBinary: case BigBinary:
          return binary_value(data_length);
        default: return fail(fill("an sql_variant value of unknown type {:#04x}", inner.type));
      }
    }
    default: length = fixed_size(t); break;
  }

  // Types whose value has been sized by now.
  switch (t) {
    case Char: case VarChar: return text_value(length, type);
    case Binary: case VarBinary:
      return binary_value(length);
    default: break;
  }
  // Keeps bytes_of inside its 17-byte array, since a length byte from the server can be up to 255.
  if (length > 17) return fail(fill("a value of type {:#04x} has the impossible length {}", t, length));
  auto b = bytes_of(length);
  if (!b) return std::unexpected(b.error());
  switch (t) {
    case Int1: return TdsInt{static_cast<int64_t>((*b)[0])};
    case Int2: case Int4: case Int8: return TdsInt{sign_extend(le_of(*b, 0, length), length)};
    case IntN:
      // A one-byte integer is unsigned, 0 to 255, so it is not sign-extended as the wider ones
      // are.
      if (length == 1) return TdsInt{static_cast<int64_t>((*b)[0])};
      if (length == 2 || length == 4 || length == 8) return TdsInt{sign_extend(le_of(*b, 0, length), length)};
      return fail(fill("an integer of {} bytes", length));
    case Bit: case BitN:
      if (length != 1) return fail("a bit value of more than one byte");
      return TdsBit{(*b)[0] != 0};
    case Flt4: case Flt8: case FltN: {
      if (length == 4) {
        float f;
        // The bits are put together as an integer and then copied into the float, which gives the
        // same value on a host of either byte order.
        uint32_t v = static_cast<uint32_t>(le_of(*b, 0, 4));
        std::memcpy(&f, &v, 4);
        return TdsFloat{static_cast<double>(f)};
      }
      if (length == 8) {
        double d;
        uint64_t v = le_of(*b, 0, 8);
        std::memcpy(&d, &v, 8);
        return TdsFloat{d};
      }
      return fail(fill("a float of {} bytes", length));
    }
    case Money4: case Money: case MoneyN:
      if (length == 4) return TdsMoney{sign_extend(le_of(*b, 0, 4), 4)};
      // The eight-byte form sends its high half first, each half little-endian. 00 00 00 00 10 27
      // 00 00 is 0x2710, or 10000, which stands for 1.0000.
      if (length == 8) return TdsMoney{static_cast<int64_t>((le_of(*b, 0, 4) << 32) | le_of(*b, 4, 4))};
      return fail(fill("a money value of {} bytes", length));
    case DateTim4: case DateTime: case DateTimN:
      // The four-byte form counts minutes and the eight-byte form counts 1/300 seconds, so minutes
      // are multiplied by 18000: 90 minutes become 1,620,000. Its days are unsigned, while those
      // of the eight-byte form can be negative.
      if (length == 4) return TdsLegacyDateTime{static_cast<int64_t>(le_of(*b, 0, 2)),
                                                static_cast<int64_t>(le_of(*b, 2, 2)) * 60 * 300};
      if (length == 8)
        return TdsLegacyDateTime{sign_extend(le_of(*b, 0, 4), 4), static_cast<int64_t>(le_of(*b, 4, 4))};
      return fail(fill("a datetime of {} bytes", length));
    case DecimalN: case NumericN: case Decimal: case Numeric: {
      if (length < 2) return fail("a decimal value without digits");
      TdsU128 m = 0;
      // Byte 0 is the sign, with zero for negative, and the magnitude follows with its lowest byte
      // first. 01 39 30 00 00 gives 0x3039 = 12345, which at scale 2 is 123.45.
      for (size_t i = length; i-- > 1;) m = (m << 8) | (*b)[i];
      return TdsDecimal{(*b)[0] == 0, m, type.scale};
    }
    case Guid: {
      if (length != 16) return fail("a uniqueidentifier of other than 16 bytes");
      TdsGuid g;
      // The bytes stay in the order in which they were sent; nothing is rearranged here.
      std::copy(b->begin(), b->begin() + 16, g.bytes.begin());
      return g;
    }
    case DateN:
      if (length != 3) return fail("a date of other than 3 bytes");
      return TdsDate{static_cast<int64_t>(le_of(*b, 0, 3))};
    case TimeN:
      if (length != time_bytes(type.scale)) return fail("a time value of the wrong size");
      return TdsTime{le_of(*b, 0, length), type.scale};
    case DateTime2N: {
      // The time comes first and the three-byte day count after it, so the split depends on the
      // scale: at scale 7 the value has 5 + 3 = 8 bytes.
      size_t tb = time_bytes(type.scale);
      if (length != tb + 3) return fail("a datetime2 value of the wrong size");
      return TdsDateTime2{static_cast<int64_t>(le_of(*b, tb, 3)), le_of(*b, 0, tb), type.scale};
    }
    case DateTimeOffsetN: {
      size_t tb = time_bytes(type.scale);
      if (length != tb + 5) return fail("a datetimeoffset value of the wrong size");
      // The last two bytes are the offset in minutes, signed: C4 FF is 0xFFC4, or -60. At scale 7
      // the value has 5 + 3 + 2 = 10 bytes.
      return TdsDateTimeOffset{static_cast<int64_t>(le_of(*b, tb, 3)), le_of(*b, 0, tb), type.scale,
                               static_cast<int16_t>(le_of(*b, tb + 3, 2))};
    }
    default: return fail(fill("values of type {:#04x} cannot be read", t));
  }
}

std::expected<TdsMetadata, std::string> TdsTokenReader::read_metadata() {
  auto count = message_.le<uint16_t>();
  if (!count) return std::unexpected(count.error());
  TdsMetadata meta;
  // New metadata replaces that of an earlier result, and the rows that follow are read by it. The
  // count 0xFFFF means that no columns are described, so the list stays empty and a row after it
  // is refused.
  have_metadata_ = true;
  columns_.clear();
  if (*count == 0xFFFF) return meta;
  if (*count > kMaxColumns) return fail(fill("a result of {} columns", *count));
  for (size_t i = 0; i < *count; ++i) {
    if (auto r = message_.skip(4 + 2); !r) return std::unexpected(r.error());  // user type, flags
    auto type = tds_read_type_info(message_);
    if (!type) return std::unexpected(type.error());
    // These three types have the parts of their table name in front of the column name. They must
    // be read past, or the column name would start at the wrong byte.
    if (type->type == tds_type::Text || type->type == tds_type::NText || type->type == tds_type::Image) {
      auto parts = message_.le<uint8_t>();
      if (!parts) return std::unexpected(parts.error());
      for (size_t p = 0; p < *parts; ++p)
        if (auto s = read_us_varchar(message_); !s) return std::unexpected(s.error());
    }
    auto name = read_b_varchar(message_);
    if (!name) return std::unexpected(name.error());
    columns_.push_back({std::move(*name), *type});
  }
  // The caller gets a copy; columns_ stays here, because read_row needs it for each row that
  // follows.
  meta.columns = columns_;
  return meta;
}

// Reads the values in column order, as nothing in a row separates them. With the bitmap, one bit
// per column marks the nulls, rounded up to whole bytes: 10 columns take 2 bytes, and the last
// column is bit 1 of byte 1.
std::expected<TdsRow, std::string> TdsTokenReader::read_row(bool null_bitmap) {
  if (!have_metadata_ || columns_.empty()) return fail("a row arrived before its column metadata");
  std::vector<uint8_t> nulls;
  if (null_bitmap) {
    nulls.resize((columns_.size() + 7) / 8);
    if (auto r = message_.read(nulls.data(), nulls.size()); !r) return std::unexpected(r.error());
  }
  TdsRow row;
  row.values.reserve(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    // A column marked null has no bytes in the row at all, not even a length, so read_value must
    // not be called for it.
    if (null_bitmap && (nulls[i / 8] >> (i % 8)) & 1) {
      row.values.push_back(TdsNull{});
      continue;
    }
    auto v = read_value(columns_[i].type);
    if (!v) return std::unexpected(v.error());
    row.values.push_back(std::move(*v));
  }
  return row;
}

// Returns the next event the caller needs and loops past tokens that carry nothing for it. The end
// of the message is looked for only between tokens; inside one, running out of bytes is an error.
// Each case must consume its token completely, or the next byte would be mistaken for a token.
std::expected<TdsEvent, std::string> TdsTokenReader::next() {
  while (true) {
    auto end = message_.at_end();
    if (!end) return std::unexpected(end.error());
    if (*end) return TdsEndOfMessage{};
    auto token = message_.le<uint8_t>();
    if (!token) return std::unexpected(token.error());
    switch (*token) {
      case 0x81: {
        auto meta = read_metadata();
        if (!meta) return std::unexpected(meta.error());
        return std::move(*meta);
      }
      case 0xD1: case 0xD2: {
        auto row = read_row(*token == 0xD2);
        if (!row) return std::unexpected(row.error());
        return std::move(*row);
      }
      case 0xFD: case 0xFE: case 0xFF: {
        auto status = message_.le<uint16_t>();
        if (!status) return std::unexpected(status.error());
        // The two bytes after the status are the current command, which is not used; the row count
        // follows.
        if (auto r = message_.skip(2); !r) return std::unexpected(r.error());
        auto count = message_.le<uint64_t>();
        if (!count) return std::unexpected(count.error());
        if (*token != 0xFD) continue;  // the end of a statement inside a procedure
        return TdsDone{*status, *count};
      }
      case 0xAA: case 0xAB: {
        auto length = message_.le<uint16_t>();
        if (!length) return std::unexpected(length.error());
        if (*token == 0xAB) {
          // An informational message has the layout of an error but does not stop the reading, so
          // it is skipped by its length.
          if (auto r = message_.skip(*length); !r) return std::unexpected(r.error());
          continue;
        }
        TdsServerError e;
        auto number = message_.le<uint32_t>();
        // Each read runs only if the one before it succeeded and otherwise carries its error on,
        // so the single test of `severity` covers all three.
        auto state = number ? message_.le<uint8_t>() : std::unexpected(number.error());
        auto severity = state ? message_.le<uint8_t>() : std::unexpected(state.error());
        if (!severity) return std::unexpected(severity.error());
        auto text = read_us_varchar(message_);
        if (!text) return std::unexpected(text.error());
        auto server = read_b_varchar(message_);
        if (!server) return std::unexpected(server.error());
        auto procedure = read_b_varchar(message_);
        if (!procedure) return std::unexpected(procedure.error());
        auto line = message_.le<uint32_t>();
        if (!line) return std::unexpected(line.error());
        e.number = *number;
        e.state = *state;
        e.severity = *severity;
        e.message = std::move(*text);
        e.server = std::move(*server);
        e.procedure = std::move(*procedure);
        e.line = *line;
        // A server error ends the call in the same way as a broken stream, but its text starts
        // with "Token error".
        return std::unexpected(tds_token_error_text(e));
      }
      case 0xAD: {
        auto length = message_.le<uint16_t>();
        if (!length) return std::unexpected(length.error());
        if (auto r = message_.skip(*length); !r) return std::unexpected(r.error());
        return TdsLoginAck{};
      }
      case 0xE3: {
        auto length = message_.le<uint16_t>();
        if (!length) return std::unexpected(length.error());
        std::vector<uint8_t> body(*length);
        // Taken out of the stream as a whole, so the next token is in place whatever the kind of
        // change, and the checks below concern only `body`.
        if (auto r = message_.read(body.data(), body.size()); !r) return std::unexpected(r.error());
        if (body.empty()) return fail("an empty environment change");
        if (body[0] == 20) {  // routing
          // routing data length (2), protocol (1), port (2), server (US_VARCHAR)
          if (body.size() < 8) return fail("a routing change is cut short");
          // Bytes 1 to 3 hold the data length and the protocol and are passed over. The port is
          // little-endian: 99 05 is 0x0599, or 1433. The host name starts at byte 8 and has two
          // bytes per character.
          uint16_t port = static_cast<uint16_t>(body[4] | (body[5] << 8));
          size_t chars = body[6] | (body[7] << 8);
          if (body.size() < 8 + chars * 2) return fail("a routing change is cut short");
          auto host = utf8_from_utf16le(std::span(body).subspan(8, chars * 2));
          if (!host) return std::unexpected(host.error());
          return TdsRouting{std::move(*host), port};
        }
        if (body[0] == 4 && body.size() >= 2) {  // packet size, as text
          size_t chars = body[1];
          if (body.size() < 2 + chars * 2) return fail("a packet size change is cut short");
          auto text = utf8_from_utf16le(std::span(body).subspan(2, chars * 2));
          if (!text) return std::unexpected(text.error());
          uint32_t size = 0;
          for (char c : *text) {
            // The size is tested before the multiplication, so it cannot overflow: the largest
            // value that goes on, 100000, gives at most 1,000,009.
            if (c < '0' || c > '9' || size > 100000) return std::unexpected(fill("Error parsing an integer: {}", *text));
            size = size * 10 + static_cast<uint32_t>(c - '0');
          }
          return TdsPacketSizeChange{size};
        }
        continue;
      }
      case 0xA9: case 0xA5: case 0xA4: case 0xED: {  // ORDER, COLINFO, TABNAME, SSPI
        auto length = message_.le<uint16_t>();
        if (!length) return std::unexpected(length.error());
        if (auto r = message_.skip(*length); !r) return std::unexpected(r.error());
        continue;
      }
      case 0x79:  // RETURNSTATUS
        if (auto r = message_.skip(4); !r) return std::unexpected(r.error());
        continue;
      case 0xAE: {  // FEATUREEXTACK
        // Each entry is an id and a 4-byte length with its data, up to the id 0xFF. The list has
        // no total length, so it has to be walked.
        while (true) {
          auto id = message_.le<uint8_t>();
          if (!id) return std::unexpected(id.error());
          if (*id == 0xFF) break;
          auto length = message_.le<uint32_t>();
          if (!length) return std::unexpected(length.error());
          if (auto r = message_.skip(*length); !r) return std::unexpected(r.error());
        }
        continue;
      }
      // Without knowing the token there is no telling how long it is, so the rest of the stream
      // cannot be read.
      default: return fail(fill("unknown token {:#04x}", *token));
    }
  }
}

// --- Browser -----------------------------------------------------------------------

std::vector<uint8_t> tds_browser_request(std::string_view instance) {
  // A request about one named instance: the byte 0x04, the name as it was given, and a closing
  // zero byte.
  std::vector<uint8_t> out{0x04};
  out.insert(out.end(), instance.begin(), instance.end());
  out.push_back(0);
  return out;
}

// Looks up the TCP port of one instance, comparing names without regard to ASCII case. The answer
// is the byte 0x05, a little-endian length and the text; bytes beyond that length are ignored.
std::expected<uint16_t, std::string> tds_browser_port(std::span<const uint8_t> reply, std::string_view instance) {
  if (reply.size() < 3 || reply[0] != 0x05) return fail("the SQL Server Browser sent an answer of an unknown kind");
  size_t length = reply[1] | (reply[2] << 8);
  if (length > reply.size() - 3) return fail("the SQL Server Browser's answer is cut short");
  std::string_view text(reinterpret_cast<const char*>(reply.data() + 3), length);
  // Instances are lists of "key;value;" pairs, each list ending with ";;".
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(";;", pos);
    std::string_view entry = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 2;
    std::vector<std::string_view> fields;
    size_t f = 0;
    // Running up to and including the size keeps an empty last field, so "tcp;" gives "tcp" and
    // "". The empty port is then refused below as a number.
    while (f <= entry.size()) {
      size_t semi = entry.find(';', f);
      if (semi == std::string_view::npos) semi = entry.size();
      fields.push_back(entry.substr(f, semi - f));
      f = semi + 1;
    }
    std::optional<std::string_view> name, tcp;
    // Steps over key and value together, so a value that happens to read "tcp" is not taken for a
    // key. A last key without a value is ignored.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
      if (equals_ascii_caseless(fields[i], "InstanceName")) name = fields[i + 1];
      if (equals_ascii_caseless(fields[i], "tcp")) tcp = fields[i + 1];
    }
    if (!name || !equals_ascii_caseless(*name, instance)) continue;
    if (!tcp) return fail(fill("the instance {} does not accept TCP connections", instance));
    uint32_t port = 0;
    if (tcp->empty()) return std::unexpected(fill("Error parsing an integer: {}", *tcp));
    for (char c : *tcp) {
      // As the range is tested before each multiplication, the number stays below 655,360 and
      // cannot overflow. "700000" fails here at its sixth digit; "70000" passes the loop and is
      // refused by the check after it.
      if (c < '0' || c > '9' || port > 65535) return std::unexpected(fill("Error parsing an integer: {}", *tcp));
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::unexpected(fill("Error parsing an integer: {}", *tcp));
    return static_cast<uint16_t>(port);
  }
  return fail(fill("the SQL Server Browser does not know the instance {}", instance));
}

}  // namespace tavix::fonti
