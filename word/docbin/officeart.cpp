// OfficeArt drawings: the drawing group of the Table stream split into its
// records, the BLIP store kept as the FBSE records in file order, and the
// shape trees of up to eight drawings kept by shape id, one map for the
// main document and one for the headers. Every loop draws on one record
// budget, so a hostile drawing group cannot make the reader run long.
#include <algorithm>
#include <cmath>
#include <limits>

#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

namespace {

constexpr std::size_t kMaxBlips = 10'000;
constexpr unsigned kMaxDrawings = 8;
constexpr unsigned kMaxGroupDepth = 12;

ArtRect rect_at(Bytes b) { return {s32(b, 0), s32(b, 4), s32(b, 8), s32(b, 12)}; }

// A colour property, unless it names a palette, scheme or system colour.
std::optional<word::Rgb> colour_of(std::uint32_t op) {
  const std::uint8_t flags = static_cast<std::uint8_t>(op >> 24);
  if (flags & (0x01 | 0x08 | 0x10)) return std::nullopt;
  return word::Rgb{static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(op >> 8),
                   static_cast<std::uint8_t>(op >> 16)};
}

float crop_of(std::uint32_t op) {
  return std::clamp(static_cast<float>(static_cast<std::int32_t>(op)) / 65536.0f, 0.0f, 0.99f);
}

void read_properties(const ArtRecord& rec, ShapeRecord& shape) {
  const std::size_t count = std::min<std::size_t>(rec.instance, rec.body.size() / 6);
  std::size_t complex = count * 6;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t opid = u16(rec.body, 6 * i);
    const std::uint32_t op = u32(rec.body, 6 * i + 2);
    const std::uint16_t pid = opid & 0x3FFF;
    if (opid & 0x8000) {
      const std::size_t start = std::min(complex, rec.body.size());
      std::size_t len = std::min<std::uint64_t>(rec.body.size() - start, op);
      len &= ~std::size_t(1);
      if (pid == 0x0381) shape.description = read_utf16z(rec.body.subspan(start, len), 4096);
      complex = op > std::numeric_limits<std::size_t>::max() - complex ? std::numeric_limits<std::size_t>::max()
                                                                        : complex + op;
      continue;
    }
    switch (pid) {
      case 0x0004: shape.rotation = static_cast<float>(static_cast<std::int32_t>(op)) / 65536.0f; break;
      case 0x0100: shape.crop[1] = crop_of(op); break;
      case 0x0101: shape.crop[3] = crop_of(op); break;
      case 0x0102: shape.crop[0] = crop_of(op); break;
      case 0x0103: shape.crop[2] = crop_of(op); break;
      case 0x0104: shape.pib = op; break;
      case 0x0181:
        if (auto c = colour_of(op)) shape.fill_color = c;
        break;
      case 0x01BF:
        if (op & (1u << 20)) shape.filled = (op & (1u << 4)) ? TriState::True : TriState::False;
        break;
      case 0x01C0:
        if (auto c = colour_of(op)) shape.line_color = c;
        break;
      case 0x01CB: shape.line_width = op; break;
      case 0x01FF:
        if (op & (1u << 19)) shape.stroked = (op & (1u << 3)) ? TriState::True : TriState::False;
        break;
      case 0x0384: shape.wrap_dist[0] = op; break;
      case 0x0385: shape.wrap_dist[1] = op; break;
      case 0x0386: shape.wrap_dist[2] = op; break;
      case 0x0387: shape.wrap_dist[3] = op; break;
      case 0x038F: shape.posh = op; break;
      case 0x0390: shape.posrelh = op; break;
      case 0x0391: shape.posv = op; break;
      case 0x0392: shape.posrelv = op; break;
      default: break;
    }
  }
}

std::uint32_t node_id(const ShapeNode& node) { return node.shape.spid; }

}  // namespace

std::string read_utf16z(Bytes bytes, std::size_t max_units) {
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i + 2 <= bytes.size() && units.size() < max_units; i += 2) {
    const std::uint16_t u = u16(bytes, i);
    if (u == 0) break;
    units.push_back(u);
  }
  return utf16_to_string(units);
}

std::vector<ArtRecord> read_art_records(Bytes body, std::size_t& budget) {
  std::vector<ArtRecord> out;
  std::size_t at = 0;
  while (at <= body.size() && body.size() - at >= 8 && budget > 0) {
    const std::size_t remaining = body.size() - at;
    const std::uint16_t ver_inst = u16(body, at);
    ArtRecord rec;
    rec.instance = ver_inst >> 4;
    rec.rec_type = u16(body, at + 2);
    const std::size_t len = std::min<std::uint64_t>(u32(body, at + 4), remaining - 8);
    rec.body = body.subspan(at + 8, len);
    out.push_back(rec);
    --budget;
    at += 8 + len;
  }
  return out;
}

ShapeRecord read_shape(Bytes body, std::size_t& budget) {
  ShapeRecord shape;
  for (const ArtRecord& rec : read_art_records(body, budget)) {
    switch (rec.rec_type) {
      case 0xF009:
        if (rec.body.size() >= 16) shape.group_rect = rect_at(rec.body);
        break;
      case 0xF00F:
        if (rec.body.size() >= 16) shape.child_anchor = rect_at(rec.body);
        break;
      case 0xF00A:
        shape.spt = rec.instance;
        shape.spid = u32(rec.body, 0);
        shape.flags = u32(rec.body, 4);
        break;
      case 0xF00D: shape.has_client_textbox = true; break;
      case 0xF00B:
      case 0xF121:
      case 0xF122: read_properties(rec, shape); break;
      default: break;
    }
  }
  return shape;
}

std::optional<ShapeNode> read_shape_group(Bytes body, unsigned depth, std::size_t& budget) {
  const std::vector<ArtRecord> records = read_art_records(body, budget);
  auto first = std::find_if(records.begin(), records.end(), [](const ArtRecord& r) { return r.rec_type == 0xF004; });
  if (first == records.end()) return std::nullopt;
  ShapeNode group;
  group.group = true;
  group.shape = read_shape(first->body, budget);
  for (auto it = std::next(first); it != records.end(); ++it) {
    if (it->rec_type == 0xF003) {
      if (depth + 1 < kMaxGroupDepth) {
        if (auto child = read_shape_group(it->body, depth + 1, budget)) group.children.push_back(std::move(*child));
      }
    } else if (it->rec_type == 0xF004) {
      ShapeNode child;
      child.shape = read_shape(it->body, budget);
      if (!(child.shape.flags & 0x8)) group.children.push_back(std::move(child));
    }
  }
  return group;
}

OfficeArtContent read_officeart_content(Bytes bytes) {
  OfficeArtContent out;
  if (bytes.size() < 8) return out;
  std::size_t budget = kArtRecordBudget;
  const std::size_t first_len = std::min<std::uint64_t>(u32(bytes, 4), bytes.size() - 8);
  if (u16(bytes, 2) == 0xF000) {
    for (const ArtRecord& child : read_art_records(bytes.subspan(8, first_len), budget)) {
      if (child.rec_type != 0xF001) continue;
      std::vector<Bytes> store;
      for (const ArtRecord& entry : read_art_records(child.body, budget)) {
        if (entry.rec_type == 0xF007 && store.size() < kMaxBlips) store.push_back(entry.body);
      }
      out.blip_store = std::move(store);
    }
  }
  std::size_t at = 8 + first_len;
  for (unsigned drawing = 0; drawing < kMaxDrawings && at <= bytes.size() && bytes.size() - at >= 9; ++drawing) {
    const std::uint8_t dgglbl = bytes[at];
    const std::size_t left = bytes.size() - at - 9;
    const std::uint16_t type = u16(bytes, at + 3);
    const std::size_t len = std::min<std::uint64_t>(u32(bytes, at + 5), left);
    const Bytes body = bytes.subspan(at + 9, len);
    at += 9 + len;
    if (type != 0xF002) continue;
    DrawingMap& map = dgglbl == 0 ? out.main_drawings : out.header_drawings;
    for (const ArtRecord& child : read_art_records(body, budget)) {
      if (child.rec_type != 0xF003) continue;
      auto top = read_shape_group(child.body, 0, budget);
      if (!top) continue;
      for (ShapeNode& node : top->children) {
        const std::uint32_t id = node_id(node);
        map.try_emplace(id, std::move(node));
      }
    }
  }
  return out;
}

}  // namespace tavix::docbin
