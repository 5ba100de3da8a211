// Page layout of documents built from random model operations: each byte
// pair picks an operation (a paragraph of some text, a page or column
// break, keep and widow settings, a section with odd page sizes, margins,
// columns and note and page numbering, a table, a footnote or endnote, a
// floating picture, a header, a shape with a text box, maybe linked to the
// one before, a comment, a paragraph in a frame) and its
// argument; the last byte picks spelling marks and comment balloons. Every laid-out document must keep the page invariants: each
// top-level body paragraph shows all its lines once, in order, on one page
// or on consecutive pages; paragraphs follow each other in page order; no
// line starts outside its page. Every page also becomes a display list:
// every coordinate in it is finite, every glyph of the body text lies on its
// page, every run's text ranges lie within its text, and the runs of a
// fragment follow its lines from top to bottom. After one more edit, a
// layout through the same cache has the pages of a layout from scratch.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "word/layout/display.h"
#include "word/layout/pages.h"

using namespace tavix::word;
using namespace tavix::word::layout;
using tavix::fuzz::check;

namespace {

CharProps font(float size) {
  CharProps p;
  p.font = "DejaVu Serif";
  p.size = size;
  return p;
}

std::string words(std::uint8_t n) {
  static const char* w[] = {"alfa", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  std::string s;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += w[(i * 7 + n) % 8];
  }
  return s;
}

Document build(const std::uint8_t* data, std::size_t size) {
  Document doc;
  doc.body = StoryBlocks{};
  const auto para = [&](std::string text, float sz) { return Paragraph::from_text(text, font(sz)); };
  std::size_t ops = 0;
  for (std::size_t i = 0; i + 1 < size && ops < 400; i += 2, ++ops) {
    const std::uint8_t op = data[i] % 15, arg = data[i + 1];
    const auto last_para = [&]() -> Paragraph* {
      if (doc.body.empty() || !doc.body.back()->para()) doc.body.push_back(Block::shared(para("", 11)));
      return Block::make_private(doc.body.back()).para();
    };
    switch (op) {
      case 0:
      case 1: doc.body.push_back(Block::shared(para(words(arg), 6 + float(arg % 40)))); break;
      case 2: (void)last_para()->insert_text(last_para()->text.size(), arg % 2 ? "\f" : "\x0e", font(11)); break;
      case 3: {
        auto& pp = last_para()->props.mut();
        pp.keep_next = arg & 1;
        pp.keep_lines = (arg >> 1) & 1;
        pp.widow_control = (arg >> 2) & 1;
        pp.page_break_before = (arg >> 3) & 1;
        pp.space_before = float(arg % 50);
        pp.space_after = float((arg >> 4) * 7);
        // Now and then the paragraph stands in a frame: sized or not,
        // against the page, the margin or the text, wrapped one way or
        // another, anywhere (also off the page).
        if (arg % 11 == 5) {
          static const char* anchors[] = {"page", "margin", "text"};
          static const char* wraps[] = {"around", "none", "notBeside", "tight", "auto"};
          static const char* aligns[] = {"left", "center", "right", "inside", "outside"};
          TextFrame f;
          if (arg & 0x10) f.w = float(arg % 200);
          if (arg & 0x20) f.h = float(arg % 90);
          f.h_exact = arg & 0x40;
          f.x = float(arg) * 2 - 100;
          f.y = float(arg % 70) * 5 - 50;
          if (arg & 0x80) f.x_align = aligns[arg % 5];
          if (arg & 0x04) f.y_align = aligns[(arg / 5) % 5];
          f.h_anchor = anchors[arg % 3];
          f.v_anchor = anchors[(arg / 3) % 3];
          f.wrap = wraps[arg % 5];
          f.h_space = float(arg % 13);
          f.v_space = float(arg % 7);
          pp.frame = Boxed<TextFrame>::make(f);
        }
        break;
      }
      case 4: {
        SectionProps s;
        const float k = float(arg);
        s.page_w = arg % 5 == 0 ? 0 : 100 + 4 * k;
        s.page_h = arg % 7 == 0 ? 10 : 80 + 5 * k;
        s.margin_top = arg % 3 == 0 ? -20 : k / 4;
        s.margin_bottom = arg % 11 == 0 ? -30 : k / 3;
        s.margin_left = arg % 13 == 0 ? -10 : k / 5;
        s.columns.count = 1 + arg % 4;
        s.columns.separator = arg & 1;
        s.start = SectionStart(arg % 5);
        s.valign = PageVAlign(arg % 4);
        s.title_page = arg & 2;
        if (arg & 8) s.line_numbers = LineNumbering{1u + arg % 3, arg % 7, float(arg % 30), LineNumberRestart(arg % 3)};
        // Note and page numbering: restarts, starts and formats.
        s.footnote_pr.num_restart = NoteRestart(arg % 3);
        s.endnote_pr.num_restart = NoteRestart((arg / 3) % 3);
        if (arg & 16) s.footnote_pr.num_start = arg % 7 == 0 ? 0xffffffffu : arg;
        s.footnote_pr.num_fmt = NumFormat(arg % 62);
        s.page_num_format = NumFormat((arg / 2) % 62);
        if (arg & 32) s.page_num_start = arg % 5 == 0 ? 0xffffffffu : arg;
        // Now and then text that runs down or up the page.
        s.text_direction = arg % 17 == 0 ? TextDirection::Down : arg % 19 == 0 ? TextDirection::Up : TextDirection::Horizontal;
        last_para()->section = s;
        break;
      }
      case 5: {
        Table t = Table::new_grid(1 + arg % 9, 1 + (arg >> 4) % 5, 300);
        if (arg & 1) t.rows[0].props.header = true;
        for (auto& row : t.rows) {
          row.props.cant_split = arg & 4;
          for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para(words(arg % 30 + 1), 11))};
        }
        // The first column merged down the rows (the merged-over cells hold
        // nothing), and a picture in its cell set against the page.
        if (arg & 64)
          for (std::size_t r = 0; r < t.rows.size(); ++r) {
            t.rows[r].cells[0].props.mut().vmerge = r == 0 ? VMerge::Restart : VMerge::Continue;
            if (r > 0) t.rows[r].cells[0].blocks = BlockList{};
          }
        if (arg & 128) {
          InlineObject img;
          InlineObject::Image im;
          im.w = 20 + float(arg % 90);
          im.h = 20 + float(arg % 70);
          img.v = im;
          if (Float* f = img.float_anchor()) {
            f->wrap = WrapKind(1 + arg % 6);
            f->h_rel = arg & 1 ? RelativeFrom::Page : RelativeFrom::Margin;
            f->v_rel = arg & 4 ? RelativeFrom::Page : RelativeFrom::BottomMargin;
            f->outside_cell = true;
            f->x = float(arg % 300) - 50;
            f->y = float(arg % 400) - 50;
          }
          Paragraph& p = *Block::make_private(t.rows[0].cells[0].blocks[0]).para();
          (void)p.insert_object(p.text.size(), std::move(img), font(11));
        }
        if (arg & 2) {
          TableFloat f;
          f.h_rel = RelativeFrom(arg % 3);
          f.v_rel = RelativeFrom((arg / 3) % 4);
          if (arg & 8) f.h_align = FloatAlign(arg % 5);
          if (arg & 16) f.v_align = FloatAlign((arg / 5) % 5);
          f.x = float(arg) * 3 - 100;
          f.y = float(arg % 50) * 7 - 60;
          f.overlap = arg & 32;
          f.dist = {float(arg % 9), float(arg % 7), 3, float(arg % 5)};
          t.props.float_ = f;
        }
        doc.body.push_back(Block::shared(std::move(t)));
        break;
      }
      case 6: {
        BlockList note;
        for (int k = 0; k <= arg % 4; ++k) note.push_back(Block::shared(para(words(arg), 9)));
        const bool endnote = arg & 64;
        const std::uint32_t id = doc.add_part_id(endnote ? PartKind::endnote : PartKind::footnote, std::move(note));
        InlineObject ref;
        ref.v = InlineObject::NoteRef{endnote ? NoteKind::Endnote : NoteKind::Footnote, id, arg & 128 ? "*" : ""};
        Paragraph* p = last_para();
        (void)p->insert_object(p->text.size(), std::move(ref), font(11));
        break;
      }
      case 7: {
        InlineObject img;
        InlineObject::Image im;
        im.w = 10 + 20 * float(arg % 50);
        im.h = 10 + 30 * float(arg % 40);
        img.v = im;
        if (Float* f = img.float_anchor(); f && arg % 2) {
          f->wrap = WrapKind(1 + arg % 6);
          f->x = float(arg);
          f->y = float(arg % 17);
        }
        Paragraph* p = last_para();
        (void)p->insert_object(p->text.size() / 2, std::move(img), font(11));
        break;
      }
      case 8: {
        BlockList h;
        for (int k = 0; k <= arg % 30; ++k) h.push_back(Block::shared(para(words(arg % 9 + 1), 11)));
        const std::uint32_t id = doc.add_part_id(arg % 2 ? PartKind::header : PartKind::footer, std::move(h));
        SectionProps& s = doc.last_section;
        (arg % 2 ? s.headers : s.footers).default_ = id;
        break;
      }
      case 9: doc.settings.even_odd_headers = arg & 1; break;
      case 10: {
        Paragraph* p = last_para();
        (void)p->insert_text(0, words(arg) + " " + words(arg / 3), font(11));
        // A page number amid the text.
        if (arg & 1) {
          InlineObject::Field f;
          f.instr = arg & 2 ? "PAGE" : "NUMPAGES";
          (void)p->insert_object(p->text.size() / 2, InlineObject(f), font(11));
        }
        break;
      }
      case 11: {
        // Formatting that painting decorates: underlines, shading, borders,
        // revisions and text effects.
        Paragraph* p = last_para();
        if (p->text.empty()) break;
        CharProps c = font(6 + float(arg % 30));
        c.underline = Underline(arg % 11);
        if (arg & 0x10) c.shading = Rgb{arg, 0, 0};
        if (arg & 0x20) c.strike = true;
        if (arg & 0x40) c.border = Border{BorderStyle(arg % 9), float(arg % 5), std::nullopt, float(arg % 3)};
        if (arg & 0x80) c.outline = true;
        if (arg % 3 == 0) c.ins = arg % 4;
        if (arg % 5 == 0) c.del = arg % 3;
        if (doc.revisions.empty())
          doc.revisions = std::vector<Revision>{Revision{RevisionKind::insert, "A", "", std::nullopt},
                                                Revision{RevisionKind::remove, "B", "", std::string("m")}};
        const std::size_t a = arg % p->text.size();
        std::size_t b = std::min(p->text.size(), a + 1 + arg % 20);
        while (b < p->text.size() && (std::uint8_t(p->text[b]) & 0xC0) == 0x80) ++b;
        std::size_t a2 = a;
        while (a2 > 0 && (std::uint8_t(p->text[a2]) & 0xC0) == 0x80) --a2;
        (void)p->format_range(a2, b, [&](CharProps& into) { into = c; });
        break;
      }
      case 12: {
        // A shape showing a text box: inline or floating, tight around its
        // outline, vertical or stacked text, linked to the previous box.
        BlockList text;
        for (int k = 0; k <= arg % 3; ++k) text.push_back(Block::shared(para(words(arg), 6 + float(arg % 20))));
        const std::uint32_t id = doc.add_part_id(PartKind::textBox, std::move(text));
        TextBody& body = doc.parts[id].body;
        body.vert = TextVert(arg % 4);
        body.auto_fit = arg & 4;
        body.anchor = TextAnchor((arg >> 3) % 3);
        if (arg & 0x20)
          for (auto& [pid, part] : doc.parts)
            if (pid != id && part.kind == PartKind::textBox && !part.body.next) {
              part.body.next = id;
              break;
            }
        InlineObject::Shape sh;
        sh.kind = arg & 0x40 ? ShapeKind::Ellipse : ShapeKind::Rectangle;
        sh.w = 5 + 4 * float(arg % 60);
        sh.h = 5 + 3 * float(arg % 70);
        sh.story = id;
        InlineObject obj(sh);
        if (Float* f = obj.float_anchor(); f && arg & 0x80) {
          f->wrap = WrapKind(1 + arg % 6);
          f->x = float(arg % 90);
          f->y = float(arg % 23);
        }
        Paragraph* p = last_para();
        (void)p->insert_object(p->text.size() / 2, std::move(obj), font(11));
        break;
      }
      case 13: {
        // A comment (or a reply to the one before) from the start of the
        // last paragraph.
        const std::uint32_t part =
            doc.add_part_id(PartKind::comment, BlockList{Block::shared(para(words(arg % 40 + 1), 9))});
        Comment c;
        c.author = arg & 1 ? "A" : "B";
        c.part = part;
        const std::uint32_t cid = std::uint32_t(doc.comments.size()) + 1;
        if (arg & 2 && cid > 1) c.parent = cid - 1;
        doc.comments[cid] = c;
        Paragraph* p = last_para();
        (void)p->insert_object(arg % (p->text.size() + 1) == 0 ? 0 : p->text.size(),
                               InlineObject(InlineObject::CommentStart{cid}), font(11));
        break;
      }
      default: doc.body.push_back(Block::shared(para("", 11))); break;
    }
  }
  if (doc.body.empty()) doc.body.push_back(Block::shared(para("", 11)));
  doc.ensure_trailing_paragraph();
  return doc;
}

bool finite_all(std::initializer_list<float> v) {
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

void check_items(const DisplayList& list) {
  for (const auto& item : list) {
    if (const auto* r = item.as<GlyphRun>()) {
      check(r->text_ranges.empty() || r->text_ranges.size() == r->glyphs.size(), "one text range per glyph");
      for (const auto& [a, b] : r->text_ranges) check(a <= b && b <= r->text.size(), "a text range lies in its text");
      for (const auto& g : r->glyphs) check(finite_all({g.x, g.y}), "a glyph sits at a finite place");
    } else if (const auto* f = item.as<FillRect>()) {
      check(finite_all({f->x, f->y, f->w, f->h}) && f->w >= 0 && f->h >= 0, "a filled rectangle is finite");
    } else if (const auto* l = item.as<display::Line>()) {
      check(finite_all({l->x0, l->y0, l->x1, l->y1, l->width}), "a line is finite");
    } else if (const auto* m = item.as<MarkGlyph>()) {
      check(finite_all({m->x, m->y, m->size}), "a mark is finite");
    }
    if (const auto* inner = group_items(item)) check_items(*inner);
  }
}

// A fragment in a cell of a table with a floating position: placed where
// the position puts it, on the page or off it.
bool positioned(const Document& doc, const IndexPath& path) {
  if (path.size() < 2 || path[0] >= doc.body.size()) return false;
  const Table* t = doc.body[path[0]]->table();
  return t && t->props.float_;
}

// A paragraph standing in a frame: placed where its frame puts it.
bool framed(const LinesItem& l) { return l.para && l.para->rp.frame; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Document doc = build(data, size);
  LayoutCache cache;
  LayoutOptions layout_options;
  const std::uint8_t flags = size ? data[size - 1] : 0;
  layout_options.check_spelling = flags & 1;
  layout_options.mark_grammar = flags & 2;
  layout_options.export_balloons = flags & 4;
  const DocumentLayout layout = layout_document(doc, cache, layout_options);
  check(!layout.pages.empty(), "a document lays out on at least one page");
  // No line starts outside its page.
  for (const auto& page : layout.pages) {
    const float lo = std::min(0.0f, page.body.y) - 1, hi = std::max(page.height, page.body.y + 36) + 1;
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (const auto& b : *list)
        if (const auto* l = b.as<LinesItem>()) {
          check(l->para && l->l0 < l->l1 && l->l1 <= l->para->lines.size(), "a fragment shows lines of its layout");
          check(std::isfinite(l->x) && std::isfinite(l->y), "a fragment sits at a finite place");
          // Lines of a turned section follow each other across the page's
          // width: that is where they must stay (along them, as along
          // upright lines, margins wider than the page may carry them off).
          if (framed(*l)) continue;
          if (list == &page.items && l->story.is_body() && !positioned(doc, l->path) && l->turn != 0)
            check(l->x >= std::min(0.0f, page.body.x) - 37 && l->x <= std::max(page.width, page.body.x + page.body.width) + 37,
                  "a turned line starts on its page", std::to_string(l->x), std::to_string(page.width));
          else if (list == &page.items && l->story.is_body() && !positioned(doc, l->path))
            check(l->y >= lo && l->y <= hi, "a line starts on its page", std::to_string(l->y), std::to_string(page.height));
        }
  }
  // Every top-level body paragraph: all its lines, in order, on one page or
  // consecutive pages; paragraphs in page order.
  std::uint64_t last_page = 0;
  for (std::uint32_t b = 0; b < doc.body.size(); ++b) {
    if (!doc.body[b]->para()) continue;
    const auto fragments = layout.body_fragments(IndexPath{b});
    check(!fragments.empty(), "every body paragraph is laid out", std::to_string(b));
    std::uint64_t next_line = 0, page = fragments.front().first, lines = 0;
    check(page >= last_page, "paragraphs follow in page order", std::to_string(b));
    for (const auto& [pi, ii] : fragments) {
      const auto* l = layout.pages[pi].items[ii].as<LinesItem>();
      lines = l->para->lines.size();
      check(l->l0 == next_line, "fragments continue where the last one stopped", std::to_string(b));
      check(pi == page || pi == page + 1, "a paragraph spans consecutive pages", std::to_string(b));
      next_line = l->l1;
      page = pi;
    }
    check(next_line == lines, "a paragraph shows all its lines", std::to_string(b));
    last_page = page;
  }

  // Display lists.
  RenderOptions options;
  const std::uint8_t o = size ? data[0] : 0;
  options.all_marks = o & 1;
  options.show_markup = !(o & 2);
  options.dim_back_lists = o & 4;
  options.dim_front_list = o & 8;
  options.changed_lines = ChangedLines(o % 4);
  for (const auto& page : layout.pages) {
    const DisplayList list = build_page_display_list(doc, page, options);
    check_items(list);
    const float lo = std::min(0.0f, page.body.y), hi = std::max(page.height, page.body.y + 36);
    const float left = std::min(0.0f, page.body.x), right = std::max(page.width, page.body.x + page.body.width);
    for (const auto& b : page.items) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->story.is_body() || l->turn != 0 || positioned(doc, l->path) || framed(*l)) continue;
      DisplayList one;
      paint_page_item(doc, b, options, {}, one, 1);
      // A line taller than the page (text set very large) starts on the
      // page but cannot end on it.
      // A word wider than a very narrow column runs past the column and the
      // page; a glyph must still lie within its line's content.
      float tallest = 0, line_left = left, line_right = right;
      for (auto k = l->l0; k < l->l1; ++k) {
        const Line& line = l->para->lines[k];
        tallest = std::max(tallest, line.height);
        for (const float x : line.xs) {
          line_left = std::min(line_left, l->x + x);
          line_right = std::max(line_right, l->x + x);
        }
      }
      const bool fits = tallest <= page.height;
      // A raised run (a note mark, a superscript) sits up to about the size
      // of the text around it above its line's baseline.
      float last_y = -1e30f, largest = 0;
      for (const auto& item : one) {
        const auto* run = item.as<GlyphRun>();
        if (!run || run->glyphs.empty()) continue;
        const float tol = 2 * run->size + 2;
        for (const auto& g : run->glyphs) {
          check(!fits || (g.y >= lo - tol && g.y <= hi + tol), "a glyph lies on its page", std::to_string(g.y), std::to_string(page.height));
          check(g.x >= line_left - tol && g.x <= line_right + tol, "a glyph lies on its page or its line", std::to_string(g.x), std::to_string(page.width));
        }
        largest = std::max(largest, run->size);
        check(run->glyphs.front().y >= last_y - largest - 1, "runs follow their lines", std::to_string(run->glyphs.front().y), std::to_string(last_y));
        last_y = std::max(last_y, run->glyphs.front().y);
      }
    }
  }

  // One more edit, laid out through the same cache (which takes over the
  // pages the edit left alone) and from scratch: the same pages.
  if (!doc.body.empty() && size >= 2) {
    Document edited = doc;
    const std::uint32_t at = std::uint32_t(data[1] % edited.body.size());
    if (data[1] & 0x80) {
      edited.body.erase(edited.body.begin() + at);
      if (edited.body.empty()) edited.body.push_back(Block::shared(Paragraph::from_text("", font(11))));
    } else if (edited.body[at]->para()) {
      (void)edited.insert_text(Pos::body_start_of_block(at, 0), words(std::uint8_t(1 + data[0] % 9)) + " ", font(11));
    } else {
      edited.body.insert(edited.body.begin() + at, Block::shared(Paragraph::from_text("\f", font(11))));
    }
    const DocumentLayout again = layout_document(edited, cache, layout_options);
    LayoutCache fresh;
    const DocumentLayout scratch = layout_document(edited, fresh, layout_options);
    check(again.pages.size() == scratch.pages.size(), "a relayout has the pages of a layout from scratch",
          std::to_string(again.pages.size()), std::to_string(scratch.pages.size()));
    for (std::size_t pi = 0; pi < again.pages.size(); ++pi) {
      const LayoutPage& x = again.pages[pi];
      const LayoutPage& y = scratch.pages[pi];
      check(x.number == y.number && x.first_block == y.first_block && x.items.size() == y.items.size() &&
                x.header_items.size() == y.header_items.size() && x.footer_items.size() == y.footer_items.size(),
            "a relayout's page is the page from scratch", std::to_string(pi));
      for (std::size_t i = 0; i < x.items.size(); ++i) {
        const auto* a = x.items[i].as<LinesItem>();
        const auto* b = y.items[i].as<LinesItem>();
        check((a == nullptr) == (b == nullptr), "a relayout's items are those from scratch", std::to_string(i));
        if (a)
          check(a->l0 == b->l0 && a->l1 == b->l1 && a->x == b->x && a->y == b->y && a->path == b->path &&
                    a->story == b->story,
                "a relayout's lines are those from scratch", std::to_string(pi), std::to_string(i));
      }
    }
    check(again.body_index == scratch.body_index, "a relayout finds paragraphs where a layout from scratch does");
  }
  return 0;
}
