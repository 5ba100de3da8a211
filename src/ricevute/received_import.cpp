// The import of received files: endings pick the road (archive, portal
// list, invoice); an invoice may be base64 text and may sit inside a signed
// envelope, which is searched as plain BER without reading the CMS
// structure. Every failure of one input is one text in `errors`.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "common/package/zip_reader.h"
#include "src/ricevute/detail/text.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

namespace {

// The bare element name, so that a namespace prefix before it, as in "p:FatturaElettronica", does
// not matter. It is searched for as bytes, both in raw input and inside octet strings.
constexpr std::string_view kMarker = "FatturaElettronica";
// Indefinite lengths nest by recursion: deeper than this an element is
// unreadable, so a hostile envelope cannot exhaust the stack.
constexpr unsigned kMaxBerNesting = 64;

// Both separators end a folder, since archive member names may use either: "a\b/c.xml" gives
// "c.xml".
std::string_view base_name_of(std::string_view name) {
  auto at = name.find_last_of("/\\");
  return at == std::string_view::npos ? name : name.substr(at + 1);
}

// Shifting by 20 divides by 1048576 and drops the remainder: 5242880 bytes read "5".
std::string mib(uint64_t bytes) { return std::to_string(bytes >> 20); }

// One Budget goes by reference through all nested archives of an input, so an inner archive does
// not start with a fresh allowance.
struct Budget {
  uint64_t inflated = 0;  // bytes taken out of archives for this input
};

// --- base64, lenient: both alphabets, white space skipped, "=" ends it.
std::optional<std::string> decode_base64(std::string_view in) {
  std::string out;
  out.reserve(in.size() * 3 / 4);
  // `pending` counts the bits not yet written. It is below 8 after each character, so a character
  // completes at most one byte and old bits may fall off the top of `bits`. "QUI=" is 16, 20, 8:
  // 'A' comes out at the second character, 'B' at the third, and the two bits left at "=" are
  // dropped.
  uint32_t bits = 0;
  int pending = 0;
  for (char ch : in) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+' || ch == '-') v = 62;
    else if (ch == '/' || ch == '_') v = 63;
    else if (ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ') continue;
    else if (ch == '=') break;
    else return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<char>((bits >> pending) & 0xFF));
    }
  }
  return out;
}

// --- BER
struct BerElement {
  // A view into the bytes that were read, without the header and without the two zeros that close
  // an indefinite length. It must not outlive those bytes.
  std::string_view content;
  // Header, content and closing zeros together: the step to the next sibling.
  std::size_t size = 0;
  unsigned char tag = 0;
  bool constructed = false;
};

// Reads only the element at the front of `b`; the caller steps on by `size`. Input cut short gives
// nullopt.
std::optional<BerElement> ber_read_element(std::string_view b, unsigned nest = 0) {
  if (b.empty() || nest > kMaxBerNesting) return std::nullopt;
  BerElement e;
  e.tag = static_cast<unsigned char>(b[0]);
  e.constructed = (e.tag & 0x20) != 0;
  std::size_t i = 1;
  // Five low bits all set mean that the tag number follows in further bytes, each but the last
  // with its top bit set. The number is skipped and `tag` keeps the first byte, so such an element
  // is not mistaken for tag 4.
  if ((e.tag & 0x1F) == 0x1F) {
    for (;;) {
      if (i >= b.size()) return std::nullopt;
      bool more = (static_cast<unsigned char>(b[i]) & 0x80) != 0;
      ++i;
      if (!more) break;
    }
  }
  if (i >= b.size()) return std::nullopt;
  unsigned char first = static_cast<unsigned char>(b[i++]);
  if (first == 0x80) {
    std::size_t start = i;
    // With no stated length, the end is found by stepping over whole inner elements, so two zeros
    // within one of them do not count as the end. In 30 80 04 01 41 00 00 the content starts at 2,
    // the inner element takes 3 bytes, the zeros stand at 5 and `size` is 7.
    for (;;) {
      if (i + 2 <= b.size() && b[i] == 0 && b[i + 1] == 0) {
        e.content = b.substr(start, i - start);
        e.size = i + 2;
        return e;
      }
      if (i >= b.size()) return std::nullopt;
      auto inner = ber_read_element(b.substr(i), nest + 1);
      if (!inner) return std::nullopt;
      i += inner->size;
    }
  }
  uint64_t len = 0;
  if (first < 0x80) {
    len = first;
  } else if (first <= 0x84) {
    unsigned n = first - 0x80;
    if (i + n > b.size()) return std::nullopt;
    // The length is big-endian: 82 01 00 gives n = 2 and len = 256.
    for (unsigned k = 0; k < n; ++k) len = (len << 8) | static_cast<unsigned char>(b[i + k]);
    i += n;
  } else {
    return std::nullopt;
  }
  // `i` is at most b.size() here, so the subtraction cannot wrap. Without this test substr would
  // quietly shorten a length that runs past the input.
  if (len > b.size() - i) return std::nullopt;
  e.content = b.substr(i, len);
  e.size = i + len;
  return e;
}

// A constructed octet string holds its bytes in pieces, joined here in order so that a marker
// split between two of them is still found: 24 80 04 02 41 42 04 01 43 00 00 gives "ABC". An
// unreadable piece ends the joining, and what was gathered so far is returned.
std::string ber_octet_string(const BerElement& e, unsigned nest = 0) {
  if (!e.constructed) return std::string(e.content);
  std::string out;
  if (nest > kMaxBerNesting) return out;
  std::string_view rest = e.content;
  while (!rest.empty()) {
    auto inner = ber_read_element(rest);
    if (!inner) break;
    out += ber_octet_string(*inner, nest + 1);
    rest.remove_prefix(inner->size);
  }
  return out;
}

// Searches depth first and returns the first octet string that holds the marker. An unreadable
// element ends its level, because without its size the next sibling cannot be located.
std::optional<std::string> find_signed_invoice(std::string_view b, unsigned depth) {
  if (depth > 12) return std::nullopt;
  while (!b.empty()) {
    auto e = ber_read_element(b);
    if (!e) break;
    // The mask drops the class and constructed bits, so 04, 24 and 84 are all tried. One without
    // the marker is passed over, not searched for elements inside.
    if ((e->tag & 0x1F) == 4) {
      std::string s = ber_octet_string(*e);
      if (s.size() >= kMarker.size() && s.find(kMarker) != std::string::npos) return s;
    } else if (e->constructed) {
      if (auto found = find_signed_invoice(e->content, depth + 1)) return found;
    }
    // An element takes at least two bytes, tag and length, so every turn shortens `b`.
    b.remove_prefix(e->size);
  }
  return std::nullopt;
}

std::string_view without_bom(std::string_view b) {
  if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  return b;
}

// The choice rests on the bytes alone; an encoding declared in the XML is not consulted.
std::string as_text(std::string_view b) { return detail::valid_utf8(b) ? std::string(b) : latin1_to_text(b); }

void import_input(std::string_view name, std::string_view bytes, ReceivedImport& out, Budget& budget, unsigned nesting);

// A member that fails adds its own error and the loop goes on, so the other members are still
// imported. Only an archive that cannot be opened ends the work at once.
void import_archive(std::string_view name, std::string_view bytes, ReceivedImport& out, Budget& budget,
                    unsigned nesting) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) {
    out.errors.push_back(std::string(name) + ": " + zip.error().detail);
    return;
  }
  uint64_t count = zip->entry_count();
  for (uint64_t i = 0; i < count; ++i) {
    auto info = zip->entry_info(i);
    if (!info) {
      out.errors.push_back(detail::pick("{}: elemento {} illeggibile ({})", "{}: member {} unreadable ({})",
                                        {name, std::to_string(i + 1), info.error().detail}));
      continue;
    }
    std::string_view member = info->name;
    // Folder entries are passed over without an error and without counting in `skipped`.
    if (!member.empty() && (member.back() == '/' || member.back() == '\\')) continue;
    // Refused before anything is inflated: a member larger than one input
    // may be, or one that would take the input past its inflated total.
    uint64_t room = budget.inflated >= kMaxInflatedPerInput ? 0 : kMaxInflatedPerInput - budget.inflated;
    uint64_t limit = std::min(kMaxInvoiceInput, room);
    // A limit below kMaxInvoiceInput means that the remaining budget was the tighter cap, and the
    // message names the total instead of the member cap.
    auto too_large = [&] {
      if (limit < kMaxInvoiceInput)
        out.errors.push_back(detail::pick("{}: {}: l'archivio supera {} MiB decompressi, elemento non letto",
                                          "{}: {}: the archive inflates past {} MiB, member not read",
                                          {name, member, mib(kMaxInflatedPerInput)}));
      else
        out.errors.push_back(detail::pick("{}: {}: elemento oltre {} MiB, non letto",
                                          "{}: {}: member larger than {} MiB, not read",
                                          {name, member, mib(kMaxInvoiceInput)}));
    };
    if (info->declared_size > limit) {
      too_large();
      continue;
    }
    // The declared size is only the archive's word, so the limit goes into the read as well.
    auto data = zip->read_entry(i, limit, std::min<uint64_t>(info->declared_size, 1u << 20));
    if (!data) {
      if (data.error().fault == ZipEntryFault::PastLimit)
        too_large();
      else
        out.errors.push_back(detail::pick("{}: {}: elemento illeggibile ({})", "{}: {}: member unreadable ({})",
                                          {name, member, data.error().detail}));
      continue;
    }
    // Charged with the bytes really read, not the declared size. An inner archive is charged
    // itself, and its members on top of that.
    budget.inflated += data->size();
    // `nesting` counts the archives around this member less one: a member
    // archive here would be archive number nesting + 2.
    if (detail::ends_with_ci(member, ".zip") && nesting + 2 > kMaxArchiveNesting) {
      out.errors.push_back(detail::pick("{}: {}: archivi annidati oltre {} livelli",
                                        "{}: {}: archives nested deeper than {} levels",
                                        {name, member, std::to_string(kMaxArchiveNesting)}));
      continue;
    }
    import_input(member, *data, out, budget, nesting + 1);
  }
}

// Takes the layers off in order: base64, envelope, byte order mark, text encoding. `b` may point
// into `owned` or `inner`, which is why both are declared outside the blocks that fill them.
void import_invoice(std::string_view base, std::string_view bytes, ReceivedImport& out) {
  std::string owned;
  std::string_view b = bytes;
  if (!(b.size() >= kMarker.size() && b.find(kMarker) != std::string_view::npos)) {
    // When decoding fails, `b` keeps the original bytes. An envelope whose marker is split between
    // pieces gets through this way, as a byte like 0x80 is not in the alphabet.
    if (auto decoded = decode_base64(b)) {
      owned = std::move(*decoded);
      b = owned;
    }
  }
  bool envelope = false;
  std::string inner;
  // 0x30 is the tag of a BER SEQUENCE, the outermost element of a signed envelope. XML text does
  // not start with that byte.
  if (!b.empty() && static_cast<unsigned char>(b[0]) == 0x30) {
    auto found = find_signed_invoice(b, 0);
    if (!found) {
      out.errors.push_back(std::string(base) + ": " +
                           std::string(detail::fixed_text("Busta firmata senza fattura",
                                                          "Signed envelope without an invoice")));
      return;
    }
    inner = std::move(*found);
    b = inner;
    envelope = true;
  }
  std::string text = as_text(without_bom(b));
  FatturaRead read = read_fattura_xml(text, base);
  if (auto* list = std::get_if<std::vector<ReceivedInvoice>>(&read)) {
    for (auto& inv : *list) {
      // Invoices read from the same file share its envelope, so they share the flag.
      inv.signature_unchecked = envelope;
      out.invoices.push_back(std::move(inv));
    }
  } else if (std::holds_alternative<NotAnInvoice>(read)) {
    ++out.skipped;
  } else {
    out.errors.push_back(std::string(base) + ": " + std::get<ReadError>(read).message);
  }
}

void import_input(std::string_view name, std::string_view bytes, ReceivedImport& out, Budget& budget,
                  unsigned nesting) {
  std::string_view base = base_name_of(name);
  // A shorter name cannot hold any of the endings tested below.
  if (name.size() < 4) {
    ++out.skipped;
    return;
  }
  if (detail::ends_with_ci(name, ".zip")) {
    import_archive(name, bytes, out, budget, nesting);
  } else if (detail::ends_with_ci(name, ".csv")) {
    std::string text = as_text(without_bom(bytes));
    auto read = read_portal_csv(text, base);
    if (auto* list = std::get_if<std::vector<ReceivedInvoice>>(&read))
      for (auto& inv : *list) out.invoices.push_back(std::move(inv));
    else
      out.errors.push_back(std::string(base) + ": " + std::get<std::string>(read));
  } else if (detail::ends_with_ci(name, ".xml") || detail::ends_with_ci(name, ".p7m")) {
    import_invoice(base, bytes, out);
  } else {
    ++out.skipped;
  }
}

}  // namespace

// Each call starts a fresh budget at nesting 0 and adds to `out` without clearing it, so results
// of several inputs collect there.
void import_received_input(std::string_view name, std::string_view bytes, ReceivedImport& out) {
  Budget budget;
  import_input(name, bytes, out, budget, 0);
}

ReceivedImport import_received_files(const std::vector<std::string>& paths) {
  ReceivedImport out;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      out.errors.push_back(path + ": " + std::strerror(errno));
      continue;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A received file is never this large; refusing it keeps the import
    // from holding an arbitrary file in memory.
    bool archive = detail::ends_with_ci(path, ".zip");
    uint64_t cap = archive ? kMaxInflatedPerInput : kMaxInvoiceInput;
    // tellg gives -1 on failure. The sign is tested before the cast, which would turn -1 into a
    // huge number.
    if (size < 0 || static_cast<uint64_t>(size) > cap) {
      out.errors.push_back(detail::pick("{}: file oltre {} MiB, non letto", "{}: file larger than {} MiB, not read",
                                        {path, mib(cap)}));
      continue;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) {
      // A short read need not set errno, and the text for 0 would report success; EIO stands in
      // then.
      out.errors.push_back(path + ": " + std::strerror(errno ? errno : EIO));
      continue;
    }
    import_received_input(path, bytes, out);
  }
  return out;
}

}  // namespace tavix::ricevute
