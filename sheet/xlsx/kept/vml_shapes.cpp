/*
 * Finds shapes in VML drawing text, removes those of cell notes, and puts freshly generated note
 * shapes into a kept drawing. All of it searches for literal markers instead of parsing XML, so
 * bytes outside the edited spots are copied as they stand. Stripping and merging both rely on the
 * same shape finder, and merging renumbers the notes so that their ids do not clash with kept
 * shapes.
 */
#include "sheet/xlsx/kept/vml_shapes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "sheet/core/text.h"

namespace tavix {
namespace {

constexpr std::string_view kShapeOpen = "<v:shape";
constexpr std::string_view kShapeClose = "</v:shape>";
constexpr std::string_view kShapeIdMarker = "_x0000_s";

// Gives block * 1024 + count, so block 2 and count 1 make 2049; a result too large for 64 bits is
// held at the maximum instead of wrapping round.
uint64_t saturating_block_number(uint64_t block, uint64_t count) {
  if (block > UINT64_MAX / 1024) return UINT64_MAX;
  const uint64_t base = block * 1024;
  return base > UINT64_MAX - count ? UINT64_MAX : base + count;
}

}  // namespace

// Returns half-open offset pairs in text order, without overlaps. An unterminated shape ends the
// search, and those found before it are still returned.
std::vector<std::pair<std::size_t, std::size_t>> find_vml_shapes(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t start = text.find(kShapeOpen, pos);
    if (start == std::string_view::npos) break;
    const std::size_t after = start + kShapeOpen.size();
    const std::string_view rest = text.substr(after);
    // The name must end here, otherwise "<v:shapetype" would match as well.
    if (!(white_space_length_at(rest, 0) > 0 || rest.starts_with('/') || rest.starts_with('>'))) {
      pos = after;
      continue;
    }
    const std::size_t gt = text.find('>', start);
    if (gt == std::string_view::npos) break;
    std::size_t end;
    if (text[gt - 1] == '/') {
      end = gt + 1;
    } else {
      const std::size_t close = text.find(kShapeClose, gt + 1);
      if (close == std::string_view::npos) break;
      end = close + kShapeClose.size();
    }
    out.emplace_back(start, end);
    pos = end;
  }
  return out;
}

std::string strip_note_shapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // Text is copied up to each removed note; shapes that stay are picked up by the next copy or by
  // the final one.
  for (const auto& [start, end] : find_vml_shapes(text)) {
    if (text.substr(start, end - start).find("ObjectType=\"Note\"") == std::string_view::npos) continue;
    out.append(text.substr(copied, start - copied));
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string merge_note_shape_text(std::string_view kept, std::string_view generated) {
  const std::size_t last_xml = kept.rfind("</xml>");
  if (last_xml == std::string_view::npos) return std::string(generated);

  uint64_t highest = 0;
  bool any = false;
  for (std::size_t at = kept.find(kShapeIdMarker); at != std::string_view::npos;
       at = kept.find(kShapeIdMarker, at)) {
    at += kShapeIdMarker.size();
    // At most 18 digits are read, which always fit in 64 bits, so the conversion cannot overflow.
    std::size_t digits = 0;
    while (digits < 18 && at + digits < kept.size() && kept[at + digits] >= '0' && kept[at + digits] <= '9') ++digits;
    if (digits == 0) continue;
    uint64_t n = 0;
    std::from_chars(kept.data() + at, kept.data() + at + digits, n);
    highest = any ? std::max(highest, n) : n;
    any = true;
  }
  const uint64_t block = any ? highest / 1024 + 1 : 1;

  std::string inserted;
  if (kept.find("id=\"_x0000_t202\"") == std::string_view::npos) {
    const std::size_t type_start = generated.find("<v:shapetype");
    if (type_start != std::string_view::npos) {
      constexpr std::string_view kTypeClose = "</v:shapetype>";
      const std::size_t type_end = generated.find(kTypeClose, type_start);
      if (type_end != std::string_view::npos)
        inserted.append(generated.substr(type_start, type_end + kTypeClose.size() - type_start));
    }
  }
  uint64_t count = 0;
  for (const auto& [start, end] : find_vml_shapes(generated)) {
    const std::string_view shape = generated.substr(start, end - start);
    // Shapes without a usable id are counted too, which may leave gaps in the numbers but no
    // duplicates.
    ++count;
    constexpr std::string_view kIdMarker = "id=\"_x0000_s";
    const std::size_t marker = shape.find(kIdMarker);
    // Adding 4 skips past the opening quote, so this finds the quote that ends the id.
    const std::size_t close = marker == std::string_view::npos ? marker : shape.find('"', marker + 4);
    if (close == std::string_view::npos) {
      inserted.append(shape);
      continue;
    }
    inserted.append(shape.substr(0, marker));
    inserted += "id=\"_x0000_s";
    // A 64-bit number has at most 20 digits, so the conversion always fits.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, saturating_block_number(block, count));
    inserted.append(buf, r.ptr);
    inserted.append(shape.substr(close));
  }

  std::string head(kept.substr(0, last_xml));
  // Without an idmap or its data list the notes are still inserted; just the block entry is left
  // out.
  if (const std::size_t idmap = head.find("<o:idmap"); idmap != std::string::npos) {
    if (const std::size_t data = head.find("data=\"", idmap); data != std::string::npos) {
      if (const std::size_t quote = head.find('"', data + 6); quote != std::string::npos) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, block);
        head.insert(quote, "," + std::string(buf, r.ptr));
      }
    }
  }
  std::string out = std::move(head);
  out += inserted;
  out.append(kept.substr(last_xml));
  return out;
}

}  // namespace tavix
