// A session whose body holds drawing objects, for the object command tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_runner.h"

namespace tavix::word::test {

inline JsonValue objects_json(std::string_view text) { return JsonValue::parse(text); }

// The document written as a Word file and read back; none when either fails.
inline std::optional<Document> docx_round_trip(const Document& doc) {
  auto bytes = write_docx(doc, DocxKind::Docx);
  if (!bytes) return std::nullopt;
  auto back = open_docx(*bytes);
  if (!back) return std::nullopt;
  return std::move(*back);
}

// The graphic object at `p` of a document, or null.
inline const InlineObject::Graphic* graphic_at(const Document& doc, const Pos& p) {
  const Paragraph* para = doc.paragraph_at(p);
  const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(p.off)) : nullptr;
  return obj ? obj->as<InlineObject::Graphic>() : nullptr;
}

// The graphic object at `p` once the document went through a Word file and
// back; none when the file was not written or read, or no graphic is there.
inline std::optional<InlineObject::Graphic> graphic_after_docx(const Document& doc, const Pos& p) {
  const std::optional<Document> back = docx_round_trip(doc);
  if (!back) return std::nullopt;
  const InlineObject::Graphic* found = graphic_at(*back, p);
  if (!found) return std::nullopt;
  return *found;
}

// The first 24 bytes of a PNG file of w x h pixels: enough for its size.
inline std::vector<std::uint8_t> png_header_bytes(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  for (std::uint8_t extra : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(extra);
  return b;
}

inline InlineObject picture_object(std::string media, float w, float h) {
  InlineObject::Image img;
  img.media = std::move(media);
  img.w = w;
  img.h = h;
  return InlineObject(std::move(img));
}

inline InlineObject shape_object(ShapeKind kind, float w, float h) {
  InlineObject::Shape sh;
  sh.kind = kind;
  sh.w = w;
  sh.h = h;
  return InlineObject(std::move(sh));
}

// A session over paragraphs of plain text; objects are put in with `add`.
struct ObjectDoc : CommandRunner {

  explicit ObjectDoc(std::string_view text = "ab\ncd") { s.load_document(Document::from_plain_text(text)); }

  static Pos at(std::uint32_t block, std::uint64_t off) { return Pos::body_start_of_block(block, off); }

  // Inserts the object at the position; answers its position.
  Pos add(const Pos& pos, InlineObject obj) {
    auto done = s.state().document.insert_object(pos, std::move(obj), CharProps{});
    EXPECT_TRUE(done);
    return pos;
  }
  // A picture with media of w x h pixels.
  Pos add_picture(const Pos& pos, std::uint32_t px_w, std::uint32_t px_h, float w, float h) {
    const std::string media = s.state().document.add_media(png_header_bytes(px_w, px_h), "png");
    return add(pos, picture_object(media, w, h));
  }

  void select(const Pos& obj) {
    Pos end = obj;
    end.off += 3;
    s.state().selection = Selection{obj, end};
  }
  void caret(const Pos& p) { s.state().selection = Selection::collapsed_at(p); }
  // A w x h rectangle in line with the text after the first character,
  // selected; answers its position.
  Pos add_selected_rectangle(float w, float h) {
    const Pos obj = add(at(0, 1), test::shape_object(ShapeKind::Rectangle, w, h));
    select(obj);
    return obj;
  }

  const InlineObject* object(const Pos& p) const {
    const Paragraph* para = s.document().paragraph_at(p);
    return para ? para->object_at(static_cast<std::size_t>(p.off)) : nullptr;
  }
  const Float& float_of(const Pos& p) const { return *object(p)->float_anchor(); }
  template <class T>
  const T& as(const Pos& p) const {
    return *object(p)->as<T>();
  }

};

}  // namespace tavix::word::test
