// The reader's entry and its pipeline: streams, decryption, the file
// information block, the fixed tables, then the stories in a fixed order
// (text boxes, headers and footers, notes, the main text), finished into
// one document. Any error ends the read at once; nothing partial is given.
#include <algorithm>
#include <unordered_map>

#include "common/crypto/compound_file.h"
#include "common/crypto/crypto.h"
#include "word/docbin/detail/docbin_internal.h"

namespace tavix {

using namespace docbin;

std::string DocbinError::fmt() const {
  switch (kind) {
    case DocbinErrorKind::NotCompoundFile: return "not a Word document (compound file): " + text;
    case DocbinErrorKind::NotWordDocument: return "not a Word 97-2003 document: " + text;
    case DocbinErrorKind::PasswordRequired: return "this document is protected with a password";
    case DocbinErrorKind::WrongPassword: return "the password is incorrect";
    case DocbinErrorKind::Encrypted: return "encrypted document: " + text;
    case DocbinErrorKind::LimitExceeded: return "limit exceeded: " + text;
    case DocbinErrorKind::Malformed: return "malformed document: " + text;
  }
  return text;
}

namespace {

constexpr std::size_t kMaxParts = 50'000;

std::optional<std::vector<std::uint8_t>> stream(const CompoundFile& file, std::string_view name) {
  auto s = read_stream(file, name);
  if (!s || !*s) return std::nullopt;
  return std::move(**s);
}

std::u16string utf16_of(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      n = 4;
    } else {
      cp = 0xFFFD;
      n = 1;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

bool encrypted_base(Bytes w) { return w.size() >= 68 && u16(w, 0) == 0xA5EC && (w[11] & 1) != 0; }

}  // namespace

bool is_encrypted_doc(std::span<const std::uint8_t> bytes) {
  auto file = open_compound_file(bytes);
  if (!file) return false;
  auto w = stream(*file, "WordDocument");
  if (!w || w->size() > kMaxStream) return false;
  return encrypted_base(*w);
}

std::expected<word::Document, DocbinError> open_doc_without_password(std::span<const std::uint8_t> bytes) {
  return open_doc(bytes, std::nullopt);
}

std::expected<word::Document, DocbinError> open_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password) {
  return open_doc(bytes, password, nullptr);
}

std::expected<word::Document, DocbinError> open_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password,
                                                    std::vector<std::string>* warnings) {
  auto file = open_compound_file(bytes);
  if (!file) return std::unexpected(DocbinError::not_compound(file.error()));
  auto word_stream = stream(*file, "WordDocument");
  if (!word_stream) return std::unexpected(DocbinError::not_word("no WordDocument stream"));
  std::vector<std::uint8_t> wd = std::move(*word_stream);
  if (wd.size() > kMaxStream) return std::unexpected(DocbinError::limit("WordDocument stream is " + std::to_string(wd.size()) + " bytes"));
  const bool encrypted = encrypted_base(wd);
  bool table_1;
  if (encrypted) {
    table_1 = (wd[11] & 2) != 0;
  } else {
    auto fib = parse_fib(wd);
    if (!fib) return std::unexpected(fib.error());
    table_1 = fib->table_1;
  }
  auto tbl = stream(*file, table_1 ? "1Table" : "0Table");
  if (!tbl) tbl = stream(*file, table_1 ? "0Table" : "1Table");
  std::vector<std::uint8_t> table = tbl ? std::move(*tbl) : std::vector<std::uint8_t>{};
  if (table.size() > kMaxStream) return std::unexpected(DocbinError::limit("Table stream is " + std::to_string(table.size()) + " bytes"));
  auto dat = stream(*file, "Data");
  std::vector<std::uint8_t> data = dat ? std::move(*dat) : std::vector<std::uint8_t>{};
  if (data.size() > kMaxStream) return std::unexpected(DocbinError::limit("Data stream is " + std::to_string(data.size()) + " bytes"));
  if (encrypted) {
    if (!password) return std::unexpected(DocbinError::password_required());
    std::u16string pw = utf16_of(*password);
    auto cipher = open_cipher(u16(wd, 10), s32(wd, 14), table, pw);
    wipe_bytes(pw.data(), pw.size() * sizeof(char16_t));
    if (!cipher) return std::unexpected(cipher.error());
    decrypt_stream(*cipher, wd, 68);
    decrypt_stream(*cipher, table, cipher->xor_ ? 0 : cipher->clear_prefix);
    decrypt_stream(*cipher, data, 0);
    wipe_bytes(cipher->base.data(), cipher->base.size());
    wipe_bytes(cipher->key.data(), cipher->key.size());
  }
  auto parsed = parse_fib(wd);
  if (!parsed) return std::unexpected(parsed.error());
  const Fib& fib = *parsed;
  if (fib.fc_lcb.size() < 68 || fib.fc_lcb[67] == 0) {
    return std::unexpected(DocbinError::malformed("the FIB has no piece table (Clx)"));
  }
  auto pieces = read_piece_table(table, fib.fc_lcb[66], fib.fc_lcb[67]);
  if (!pieces) return std::unexpected(pieces.error());
  std::vector<std::string> fonts;
  if (auto p = fib.pair(15)) fonts = read_font_table(table, p->first, p->second);
  std::vector<RawStyle> raw;
  if (auto p = fib.pair(1)) {
    auto s = read_stsh(table, p->first, p->second);
    if (!s) return std::unexpected(s.error());
    raw = std::move(*s);
  }
  BinTable chpx, papx;
  if (auto p = fib.pair(12)) {
    auto b = read_bin_table(table, p->first, p->second);
    if (!b) return std::unexpected(b.error());
    chpx = std::move(*b);
  }
  if (auto p = fib.pair(13)) {
    auto b = read_bin_table(table, p->first, p->second);
    if (!b) return std::unexpected(b.error());
    papx = std::move(*b);
  }
  // From here on nothing fails.
  word::Document doc;
  if (auto core = read_summary_information(*file)) doc.core = std::move(*core);
  doc.body.clear();
  doc.styles = word::Cow<word::StyleSheet>(build_style_sheet(raw, fonts));
  doc.numbering = word::Cow<word::Numbering>(read_numbering(table, fib, fonts));
  std::vector<SectionRecord> sections = read_sections(wd, table, fib);
  const auto headers = read_header_ranges(table, fib);

  const std::uint32_t ftn_start = fib.ccp_text;
  const std::uint32_t hdd_start = ftn_start + fib.ccp_ftn;
  const std::uint32_t atn_start = hdd_start + fib.ccp_hdd;
  const std::uint32_t edn_start = atn_start + fib.ccp_atn;
  const std::uint32_t txbx_start = edn_start + fib.ccp_edn;
  std::uint64_t budget = std::min<std::uint64_t>(2 * std::uint64_t(wd.size()), 0x4000000);

  MediaContext media;
  media.warnings = warnings;

  StoryContext plain;
  plain.word = wd;
  plain.data = data;
  plain.pieces = &*pieces;
  plain.chpx = &chpx;
  plain.papx = &papx;
  plain.fonts = &fonts;
  plain.styles = &raw;
  plain.budget = &budget;
  plain.media = &media;
  auto story = [&](const StoryContext& ctx, std::uint32_t a, std::uint32_t b) {
    return build_tables(read_story(ctx, a, b));
  };

  OfficeArtContent art;
  if (auto p = fib.pair(50); p && fits(p->first, p->second, table.size())) {
    art = read_officeart_content(Bytes(table).subspan(p->first, p->second));
  }

  // Text boxes of the main document, then of the headers: one part a shape.
  std::unordered_map<std::int32_t, std::uint32_t> text_box_parts;
  auto read_text_boxes = [&](std::size_t pair, std::uint32_t length, std::uint32_t base) {
    for (const TextBoxRange& r : read_text_box_ranges(table, fib.pair(pair))) {
      const std::uint32_t end = std::min(r.end, length);
      if (r.start >= end || doc.parts.size() >= kMaxParts || text_box_parts.contains(r.lid)) continue;
      word::BlockList blocks = story(plain, base + r.start, base + end);
      text_box_parts.emplace(r.lid, doc.add_part_id(word::PartKind::textBox, std::move(blocks)));
    }
  };
  read_text_boxes(56, fib.ccp_txbx, txbx_start);
  read_text_boxes(58, fib.ccp_hdr_txbx, txbx_start + fib.ccp_txbx);

  DrawingSources sources{&art.blip_store, wd, &text_box_parts};
  std::vector<AnchoredObject> drawn = read_anchored_objects(table, fib.pair(40), 0, art.main_drawings, sources, media);
  for (auto& a : read_anchored_objects(table, fib.pair(41), ftn_start + fib.ccp_ftn, art.header_drawings, sources, media)) {
    drawn.push_back(std::move(a));
  }
  std::stable_sort(drawn.begin(), drawn.end(), [](const AnchoredObject& a, const AnchoredObject& b) { return a.cp < b.cp; });
  StoryContext with_drawings = plain;
  with_drawings.drawn = std::move(drawn);

  // Headers and footers: six slots a section after the six note separators.
  struct HeaderEntry {
    std::size_t section;
    unsigned slot;
    std::uint32_t part;
  };
  std::vector<HeaderEntry> header_parts;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    for (unsigned k = 0; k < 6; ++k) {
      const std::size_t index = 6 + 6 * i + k;
      if (index >= headers.size()) break;
      auto [a, b] = headers[index];
      b = std::min(b, fib.ccp_hdd);
      if (a >= b || doc.parts.size() >= kMaxParts) continue;
      word::BlockList blocks = story(with_drawings, hdd_start + a, hdd_start + b);
      if (blocks.empty()) continue;
      const bool header = k == 0 || k == 1 || k == 4;
      const std::uint32_t id = doc.add_part_id(header ? word::PartKind::header : word::PartKind::footer, std::move(blocks));
      header_parts.push_back({i, k, id});
    }
  }

  std::vector<NoteMark> notes;
  auto read_notes = [&](std::size_t ref_pair, std::size_t text_pair, std::uint32_t length, std::uint32_t base,
                        bool endnote) {
    for (const NoteRange& r : read_note_ranges(table, fib, ref_pair, text_pair)) {
      const std::uint32_t end = std::min(r.end, length);
      if (r.start >= end) continue;
      word::BlockList blocks = story(with_drawings, base + r.start, base + end);
      if (blocks.empty() || doc.parts.size() >= kMaxParts) continue;
      const std::uint32_t id =
          doc.add_part_id(endnote ? word::PartKind::endnote : word::PartKind::footnote, std::move(blocks));
      notes.push_back({r.ref_cp, endnote, id});
    }
  };
  read_notes(2, 3, fib.ccp_ftn, ftn_start, false);
  read_notes(46, 47, fib.ccp_edn, edn_start, true);
  std::stable_sort(notes.begin(), notes.end(), [](const NoteMark& a, const NoteMark& b) { return a.ref_cp < b.ref_cp; });

  StoryContext main = std::move(with_drawings);
  main.notes = std::move(notes);
  main.bookmarks = read_bookmarks(table, fib);
  for (const auto& s : sections) main.section_ends.push_back(s.end_cp);
  std::sort(main.section_ends.begin(), main.section_ends.end());
  std::vector<StoryParagraph> body = read_story(main, 0, fib.ccp_text);

  for (std::size_t i = 0; i < sections.size(); ++i) {
    word::SectionProps& props = sections[i].props;
    for (const auto& h : header_parts) {
      if (h.section != i) continue;
      switch (h.slot) {
        case 0: props.headers.even = h.part; break;
        case 1: props.headers.default_ = h.part; break;
        case 2: props.footers.even = h.part; break;
        case 3: props.footers.default_ = h.part; break;
        case 4: props.headers.first = h.part; break;
        case 5: props.footers.first = h.part; break;
        default: break;
      }
    }
    if (i + 1 == sections.size()) {
      doc.last_section = props;
    } else if (sections[i].end_cp < fib.ccp_text) {
      for (auto& sp : body) {
        if (sp.end_cp == sections[i].end_cp) {
          sp.paragraph.section = word::CowOptional<word::SectionProps>(props);
          break;
        }
      }
    }
  }
  doc.body = build_tables(std::move(body));
  doc.ensure_trailing_paragraph();
  for (auto& [name, bytes] : media.media_map) doc.media[name] = std::move(bytes);
  return doc;
}

}  // namespace tavix
