/*
 * Flattens a read Word document into plain strings and numbers, then writes that summary as one
 * JSON object. A single Walker goes through the body in document order, and its list counters run
 * on through paragraphs and table cells alike, so a list label depends on what was visited before
 * it. The document's other parts are read afterwards as bare text, without styles or labels. On
 * the JSON side small append helpers nest inside each other and add to one output string passed by
 * reference.
 */
#include "word/docx/detail/read/docx_text_summary.h"

#include <charconv>

#include "common/json/json_write.h"
#include "word/doc/symbol_fonts.h"

namespace tavix {

namespace {

// U+E000..U+F8FF: three-byte sequences led by EE, or by EF below A4.
bool has_private_use(std::string_view s) {
  // Lead EE covers U+E000..U+EFFF, and EF followed by 80..A3 covers U+F000..U+F8FF. U+F0B7 is EF
  // 82 B7 and matches; U+FEFF is EF BB BF and does not. Continuation bytes end at BF, so in
  // well-formed UTF-8 they are never taken for a lead.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const auto next = static_cast<unsigned char>(s[i + 1]);
    if (lead == 0xEE || (lead == 0xEF && next >= 0x80 && next < 0xA4)) return true;
  }
  return false;
}

std::string paragraph_text(const word::Paragraph& p) { return p.visible_text_excluding(p.deleted_ranges()); }

std::string blocks_text(const word::BlockList& blocks) {
  std::string out;
  for (const auto& b : blocks) {
    word::Block::for_each_paragraph(*b, [&](const word::Paragraph& p) {
      // The break is tied to the text so far, not to the paragraph count: paragraphs "", "a", "",
      // "b" give "a\n\nb", with no line for the empty one in front.
      if (!out.empty()) out.push_back('\n');
      out += paragraph_text(p);
    });
  }
  return out;
}

// Holds references, so the document and the summary must outlive it. One instance has to serve the
// whole body, or numbering would start afresh.
struct Walker {
  const word::Document& doc;
  word::ListCounters counters;
  DocumentTextSummary& out;

  TextSummaryParagraph paragraph(const word::Paragraph& p) {
    TextSummaryParagraph s;
    s.text = paragraph_text(p);
    s.style = p.props->style.value_or("Normal");
    word::ParaProps effective = doc.styles->effective_para_props(p.props, nullptr);
    // Stored levels count from 0, the summary from 1: 0 becomes 1 and 8 becomes 9. A level of 9 or
    // none leaves the default 0, body text.
    if (effective.outline_level && *effective.outline_level < 9) s.outline = *effective.outline_level + 1u;
    // Number 0 means no list here, so such a paragraph gets no label and does not reach the
    // counters.
    if (effective.numbering && effective.numbering->num != 0) {
      if (auto label = doc.numbering->label_text(counters, effective.numbering->num, effective.numbering->level)) {
        s.list = label->first;
        const word::Level& level = label->second;
        // The font's mapping has to come before the private-use test below, which is meant for
        // characters the mapping left unchanged.
        if (level.chr.font) s.list = word::symbol_font_text(*level.chr.font, s.list);
        // A bullet drawn from a private-use character of a font without a
        // Unicode table reads as the plain bullet.
        if (level.format == word::NumFormat::Bullet && has_private_use(s.list)) s.list = "\xE2\x80\xA2";
      }
    }
    return s;
  }

  void table(const word::Table& t) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : t.rows) {
      std::vector<std::string> cells;
      for (const auto& cell : row.cells) {
        std::string text;
        // The summaries returned here are dropped. Without this pass, a numbered paragraph after
        // the table would get a label that ignores the items in its cells.
        for (const auto& b : cell.blocks) {
          if (const word::Paragraph* p = b->para()) {
            paragraph(*p);  // counts list items inside cells
          }
        }
        text = blocks_text(cell.blocks);
        cells.push_back(std::move(text));
      }
      rows.push_back(std::move(cells));
    }
    out.tables.push_back(std::move(rows));
  }
};

void collect_pictures(const word::BlockList& blocks, std::vector<std::array<float, 2>>& out) {
  for (const auto& b : blocks) {
    word::Block::for_each_paragraph(*b, [&](const word::Paragraph& p) {
      for (const auto& o : p.objects) {
        // Sizes are taken as the model holds them, one entry per image object in reading order;
        // other kinds of object are passed over.
        if (const auto* image = o.as<word::InlineObject::Image>()) out.push_back({image->w, image->h});
      }
    });
  }
}

void append_number(std::string& out, double v) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // with a point whatever the locale: 612.0 gives "612". Floats are widened first, so 0.1f comes
  // out as 0.10000000149011612.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// `[a, b]`, each item written by `each`.
template <class List, class Each> void append_list(std::string& out, const List& list, Each each) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    each(list[i]);
  }
  out.push_back(']');
}

void append_strings(std::string& out, const std::vector<std::string>& list) {
  append_list(out, list, [&](const std::string& s) { append_json_string(out, s); });
}

}  // namespace

DocumentTextSummary summarize_document_text(const word::Document& doc) {
  DocumentTextSummary out;
  Walker w{doc, {}, out};
  for (const auto& b : doc.body) {
    if (const word::Paragraph* p = b->para()) {
      out.paragraphs.push_back(w.paragraph(*p));
      // A section's properties sit on the paragraph that ends it, so entries are added in the
      // order the sections close.
      if (p->section.has_value()) {
        const word::SectionProps& s = *p->section;
        out.sections.push_back({s.page_w, s.page_h, s.landscape, s.columns.count});
      }
    } else if (const word::Table* t = b->table()) {
      w.table(*t);
    }
  }
  // The final section has no closing paragraph and is kept on the document. Two paragraphs with
  // section properties thus give three entries, and a document with none still gives one.
  const word::SectionProps& last = doc.last_section;
  out.sections.push_back({last.page_w, last.page_h, last.landscape, last.columns.count});
  for (const auto& [id, part] : doc.parts) {
    std::string text = blocks_text(part.blocks);
    switch (part.kind) {
      case word::PartKind::footnote: out.footnotes.push_back(std::move(text)); break;
      case word::PartKind::endnote: out.endnotes.push_back(std::move(text)); break;
      case word::PartKind::comment: out.comments.push_back(std::move(text)); break;
      case word::PartKind::header: out.headers.push_back(std::move(text)); break;
      case word::PartKind::footer: out.footers.push_back(std::move(text)); break;
      case word::PartKind::textBox: break;
    }
  }
  // Body pictures come first, then those of each part. Text boxes are included here although their
  // text was left out above.
  collect_pictures(doc.body, out.pictures);
  for (const auto& [id, part] : doc.parts) collect_pictures(part.blocks, out.pictures);
  return out;
}

std::string document_text_json(const DocumentTextSummary& s) {
  std::string out = "{\"paragraphs\": ";
  append_list(out, s.paragraphs, [&](const TextSummaryParagraph& p) {
    out += "{\"text\": ";
    append_json_string(out, p.text);
    out += ", \"style\": ";
    append_json_string(out, p.style);
    out += ", \"outline\": ";
    append_number(out, p.outline);
    out += ", \"list\": ";
    append_json_string(out, p.list);
    out += "}";
  });
  out += ", \"tables\": ";
  append_list(out, s.tables, [&](const std::vector<std::vector<std::string>>& table) {
    append_list(out, table, [&](const std::vector<std::string>& row) { append_strings(out, row); });
  });
  // Each key carries its own leading comma, which holds because "paragraphs" and "tables" are
  // already written. The pointers refer to the caller's summary, so no list is copied.
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {", \"footnotes\": ", &s.footnotes}, {", \"endnotes\": ", &s.endnotes}, {", \"comments\": ", &s.comments},
      {", \"headers\": ", &s.headers},     {", \"footers\": ", &s.footers},
  };
  for (const auto& [key, list] : lists) {
    out += key;
    append_strings(out, *list);
  }
  out += ", \"pictures\": ";
  append_list(out, s.pictures, [&](const std::array<float, 2>& size) {
    append_list(out, size, [&](float v) { append_number(out, v); });
  });
  out += ", \"sections\": ";
  append_list(out, s.sections, [&](const TextSummarySection& sec) {
    out += "{\"page\": [";
    append_number(out, sec.page_w);
    out += ", ";
    append_number(out, sec.page_h);
    out += "], \"orientation\": ";
    append_json_string(out, sec.landscape ? "landscape" : "portrait");
    out += ", \"columns\": ";
    append_number(out, sec.columns);
    out += "}";
  });
  out += "}";
  return out;
}

}  // namespace tavix
