// PDF export of documents built from random model operations: paragraphs
// in several faces and sizes, headings of any outline level, links to
// bookmarks and addresses, bookmarks, tables, pictures of random bytes,
// headers, a watermark, a page colour and metadata of random bytes, then
// export options (tagging, compression, page selection, paper). Every
// export must succeed or fail with a page-selection error, and every file
// must hold together: the cross-reference table points at each object,
// startxref at the table, and with compression off every content stream
// balances its save and restore, text and marked-content operators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/pdf_file_check.h"
#include "word/pdf/pdf_export.h"

using namespace tavix::word;
using tavix::fuzz::check;

namespace {

// Gives one to forty words. Stepping by 7 through eight entries uses each word once before any
// repeats, so longer texts mix left-to-right and right-to-left scripts. For n = 3 the indices are
// 3, 2, 1, 0: "delta γάμμα beta alfa".
std::string words(std::uint8_t n) {
  static const char* w[] = {"alfa", "beta", "γάμμα", "delta", "שלום", "zeta", "مرحبا", "theta"};
  std::string s;
  for (std::uint32_t i = 0; i <= n % 40; ++i) {
    if (i) s += ' ';
    s += w[(i * 7 + n) % 8];
  }
  return s;
}

// One byte sets every property, so they vary together: 200 gives DejaVu Sans, size 24, bold and
// italic. Sizes run from 4 to 63.
CharProps font(std::uint8_t arg) {
  static const char* faces[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Nonexistent"};
  CharProps p;
  p.font = faces[arg % 5];
  p.size = 4 + float(arg % 60);
  p.bold = arg & 0x40;
  p.italic = arg & 0x80;
  return p;
}

// Stops at the end of the input, so the result may be shorter than n or empty. The bytes are raw
// and need not be valid UTF-8.
std::string bytes_at(const std::uint8_t* data, std::size_t size, std::size_t i, std::size_t n) {
  std::string s;
  for (std::size_t k = 0; k < n && i + k < size; ++k) s += char(data[i + k]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Document doc;
  doc.body = StoryBlocks{};
  pdf::PdfExportOptions options;
  std::size_t ops = 0;
  std::uint32_t pages_wanted = 0;
  // Each operation takes two bytes; an odd last byte starts none. Bytes that an operation borrows
  // as text or picture data are not skipped, and later rounds read them again as operations.
  for (std::size_t i = 0; i + 1 < size && ops < 200; i += 2, ++ops) {
    const std::uint8_t op = data[i] % 12, arg = data[i + 1];
    // Appends an empty paragraph when the body is empty or ends in a table, so the result can be
    // used unchecked. Blocks are held shared, hence make_private before the caller edits.
    const auto last_para = [&]() -> Paragraph* {
      if (doc.body.empty() || !doc.body.back()->para()) doc.body.push_back(Block::shared(Paragraph::from_text("", {})));
      return Block::make_private(doc.body.back()).para();
    };
    switch (op) {
      case 0:
      case 1: doc.body.push_back(Block::shared(Paragraph::from_text(words(arg), font(arg)))); break;
      case 2: last_para()->props.mut().outline_level = std::uint8_t(arg % 12); break;
      case 3: {
        Paragraph* p = last_para();
        CharProps c = font(arg);
        // The link is "#b0" to "#b3", whose bookmark may not exist, or 1, 4 or 7 raw bytes, or an
        // address padded with spaces.
        c.link = arg % 3 == 0 ? "#b" + std::to_string(arg % 4)
                 : arg % 3 == 1 ? bytes_at(data, size, i + 2, arg % 9)
                                : "  https://example.org/" + std::to_string(arg) + "  ";
        (void)p->insert_text(p->text.size(), words(arg), c);
        break;
      }
      case 4: {
        Paragraph* p = last_para();
        (void)p->insert_object(p->text.size() / 2, InlineObject{InlineObject::BookmarkStart{"B" + std::to_string(arg % 4)}},
                               {});
        break;
      }
      case 5: (void)last_para()->insert_text(0, arg % 2 ? "\f" : words(arg), font(arg)); break;
      case 6: {
        InlineObject img;
        InlineObject::Image im;
        im.w = 5 + float(arg);
        im.h = 5 + float(arg % 70);
        im.media = "media/p" + std::to_string(arg % 3);
        img.v = im;
        // Only three names exist, so a later picture with the same name replaces the bytes that
        // earlier images refer to.
        doc.media[im.media] = std::make_shared<const std::vector<std::uint8_t>>(data + i, data + size);
        Paragraph* p = last_para();
        (void)p->insert_object(p->text.size(), std::move(img), {});
        break;
      }
      case 7: {
        Watermark w;
        w.text = arg % 4 == 0 ? "   " : bytes_at(data, size, i + 2, 1 + arg % 300);
        w.font = arg & 1 ? "DejaVu Sans" : "Liberation Serif";
        w.diagonal = arg & 2;
        w.semitransparent = arg & 4;
        doc.settings.watermark = w;
        break;
      }
      // The products wrap at 256: arg 100 gives 100, 44, 188.
      case 8: doc.settings.page_color = Rgb{arg, std::uint8_t(arg * 3), std::uint8_t(arg * 7)}; break;
      case 9:
        doc.core.title = bytes_at(data, size, i + 2, arg % 20);
        doc.core.keywords = bytes_at(data, size, i + 3, arg % 30);
        doc.core.created = bytes_at(data, size, i + 4, arg % 25);
        break;
      case 10: {
        Table t = Table::new_grid(1 + arg % 4, 1 + (arg >> 4) % 3, 300);
        for (auto& row : t.rows)
          for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(Paragraph::from_text(words(arg), font(arg)))};
        doc.body.push_back(Block::shared(std::move(t)));
        break;
      }
      case 11:
        // Each round overwrites these two flags, while paper and pages_wanted keep their earlier
        // values unless their bits are set.
        options.tagged = arg & 1;
        options.compress = arg & 2;
        if (arg & 4) options.paper = std::pair{arg & 8 ? 595.28f : 100.0f + arg, 841.89f};
        if (arg & 16) pages_wanted = 1 + arg % 5;
        break;
    }
  }
  if (doc.body.empty()) doc.body.push_back(Block::shared(Paragraph::from_text("", {})));
  if (pages_wanted) {
    options.pages.emplace();
    // Gives 0, 2, 0, 2, 0 for five pages: repeats are intended input, and 2 may lie past the end
    // of a short document, which is why one error kind is accepted below.
    for (std::uint32_t k = 0; k < pages_wanted; ++k) options.pages->push_back(k * 2 % 4);
  }
  const auto pdf = pdf::export_document_pdf(doc, options);
  if (!pdf) {
    check(pdf.error().kind == pdf::PdfExportError::Kind::PageOutOfRange, "export failed", pdf.error().display());
    return 0;
  }
  tavix::fuzz::check_pdf_file(*pdf, options.compress);
  return 0;
}
