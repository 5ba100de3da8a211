/*
 * Reads the pictures placed in cells by walking a chain of package parts: metadata, rich values,
 * their structures, the relationship list and at last the image bytes. The result has one entry
 * per value-metadata block, in order, null where a block leads to no picture. Damage along the
 * chain mostly becomes a notice and an empty or partial result, while oversized metadata and
 * unreadable relationship parts end the read with an error. The steps build on each other, since
 * each part's relationships may be needed to find the next.
 */
#include "sheet/xlsx/detail/cell_pictures_reader.h"
#include "sheet/xlsx/detail/cell_picture_blocks.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/cell_image.h"

#include <map>
#include <utility>

namespace tavix {
namespace {

using Error = SpreadsheetFileError;
using Kind = SpreadsheetFileErrorKind;

constexpr std::string_view kRichValueType = "XLRICHVALUE";
constexpr std::string_view kUnsupportedRichValue =
    "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell pictures may be "
    "missing)";
constexpr std::string_view kBadImageRelationship =
    "a cell picture has an external or invalid image relationship; kept its scalar fallback";
constexpr std::string_view kBadImage =
    "a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its "
    "scalar fallback";
constexpr std::string_view kOverBudget =
    "cell pictures exceed the 128 MiB workbook limit; remaining pictures kept their scalar fallbacks";

// A missing attribute and one that is no index give the same empty result, so callers need a
// single test.
std::optional<uint64_t> attr_unsigned(const SheetXmlElement& e, std::string_view name) {
  const auto raw = e.attr_text(name);
  return raw ? xml_index(trim_xml_space(*raw)) : std::nullopt;
}

// Holds the state of one read. resolve works on the members that run fills, so run has to set the
// structures, relationship entries and image relationships first.
class PictureChain {
 public:
  explicit PictureChain(XlsxReadContext& context) : context_(context) {}

  std::expected<CellPictureList, Error> run(const std::vector<RelationshipRecord>& workbook_relationships);

 private:
  void notice(std::string_view text) { push_notice(context_.notices, text); }

  std::expected<std::optional<SheetXmlElement>, Error> load(std::string_view part, std::string_view root);
  std::expected<std::vector<const SheetXmlElement*>, Error> collect(const SheetXmlElement& e, std::string_view name);
  std::expected<void, Error> append_relationships(std::string_view part);
  std::shared_ptr<const CellPicture> resolve(const SheetXmlElement& rv);

  XlsxReadContext& context_;
  std::vector<RelationshipRecord> relationships_;
  std::vector<RelationshipRecord> image_relationships_;
  // These point into element trees that are locals of run, so they are usable just while run is
  // working.
  std::vector<const SheetXmlElement*> structures_, rels_;
  // Keyed by normalized part name and alternative text: the same image with the same text is
  // shared, while another text makes a new picture that counts against the budget again.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const CellPicture>> cache_;
  uint64_t total_ = 0;
};

std::expected<std::optional<SheetXmlElement>, Error> PictureChain::load(std::string_view part,
                                                                       std::string_view root) {
  auto bytes = context_.package.read_part(part, kMaxCellPicturePartBytes);
  if (!bytes) {
    // Only an oversized part stops the whole read; other failures leave a notice and an empty
    // optional, which run turns into an empty list.
    if (bytes.error().kind == Kind::TooLarge) return std::unexpected(bytes.error());
    notice("missing or damaged cell-picture part " + std::string(part) + ": " +
           spreadsheet_file_error_message(bytes.error()));
    return std::optional<SheetXmlElement>();
  }
  if (!*bytes) {
    notice("missing or damaged cell-picture part " + std::string(part) + ": ");
    return std::optional<SheetXmlElement>();
  }
  auto tree = parse_owned_sheet_xml_tree(std::move(**bytes));
  if (!tree || tree->name != root) {
    notice("invalid cell-picture part " + std::string(part));
    return std::optional<SheetXmlElement>();
  }
  return std::optional<SheetXmlElement>(std::move(*tree));
}

// Keeps document order, because the position of a record in the result is the index other records
// refer to it by. The pointers reach into e, which has to outlive them.
std::expected<std::vector<const SheetXmlElement*>, Error> PictureChain::collect(const SheetXmlElement& e,
                                                                                std::string_view name) {
  std::vector<const SheetXmlElement*> out;
  for (const SheetXmlElement& c : e.children) {
    if (c.name != name) continue;
    // Tested before the push, so exactly kMaxCellPictureRecords records pass and one more is an
    // error.
    if (out.size() == kMaxCellPictureRecords)
      return std::unexpected(Error{Kind::TooLarge, "too many cell-picture metadata records"});
    out.push_back(&c);
  }
  if (e.attr_text("count")) {
    // A wrong or unreadable count is merely reported; the records actually found are what counts.
    const auto count = attr_unsigned(e, "count");
    if (!count || *count != out.size()) notice("cell-picture " + e.name + " count does not match its records");
  }
  return out;
}

// Adds to the list instead of replacing it, so a later lookup finds a part whether the workbook or
// one of the parts read so far refers to it.
std::expected<void, Error> PictureChain::append_relationships(std::string_view part) {
  auto more = read_relationships_part(context_.package, part);
  if (!more) return std::unexpected(more.error());
  relationships_.insert(relationships_.end(), std::make_move_iterator(more->begin()),
                        std::make_move_iterator(more->end()));
  return {};
}

// The structure chosen by attribute s names the values of rv by position. With the keys
// _rvRel:LocalImageIdentifier (type i) and Text (type s), the values 2 and "cat" select rels_[2]
// and the alternative text "cat". Null means no picture, and run then adds its general notice.
std::shared_ptr<const CellPicture> PictureChain::resolve(const SheetXmlElement& rv) {
  const auto s = attr_unsigned(rv, "s");
  if (!s || *s >= structures_.size()) return nullptr;
  const SheetXmlElement& structure = *structures_[*s];
  if (structure.attr_text("t") != std::optional<std::string_view>("_localImage")) return nullptr;
  std::vector<const SheetXmlElement*> keys, values;
  for (const SheetXmlElement& k : structure.children)
    if (k.name == "k") keys.push_back(&k);
  for (const SheetXmlElement& v : rv.children)
    if (v.name == "v") values.push_back(&v);
  // Keys and values are paired by position, so with unequal counts no pairing can be relied on.
  if (keys.size() != values.size()) return nullptr;
  // The value of the one key named `name` of type `type`; none when that key
  // is missing, repeated or of another type.
  const auto value_of = [&](std::string_view name, std::string_view type) -> const SheetXmlElement* {
    const SheetXmlElement* found = nullptr;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i]->attr_text("n") != std::optional<std::string_view>(name)) continue;
      // Counted before the type is looked at, so a second key of the same name spoils the lookup
      // even when its type differs.
      ++seen;
      if (keys[i]->attr_text("t") == std::optional<std::string_view>(type)) found = values[i];
    }
    return seen == 1 ? found : nullptr;
  };
  const SheetXmlElement* image = value_of("_rvRel:LocalImageIdentifier", "i");
  if (!image) return nullptr;
  const auto position = xml_index(trim_xml_space(image->text));
  if (!position || *position >= rels_.size()) return nullptr;

  const auto id = rels_[*position]->attr_text("id");
  const RelationshipRecord* target = nullptr;
  std::size_t matches = 0;
  if (id) {
    // Runs through the whole list instead of stopping at the first hit, so that a repeated id
    // shows up as more than one match.
    for (const RelationshipRecord& r : image_relationships_) {
      if (r.id != *id) continue;
      ++matches;
      target = &r;
    }
  }
  // The match count has to be tested first: with no match target is null and must not be read.
  if (matches != 1 || target->kind() != "image" || target->external) {
    notice(kBadImageRelationship);
    return nullptr;
  }
  // The text is optional; without a usable one the picture gets an empty alternative text and is
  // still loaded.
  const SheetXmlElement* text_value = value_of("Text", "s");
  std::string text = text_value ? text_value->text : std::string();

  auto key = std::make_pair(normalize_part_name(target->target), text);
  // A hit costs neither a read nor budget. Failed pictures are not stored, so another rich value
  // naming the same part tries it again.
  if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;

  auto bytes = context_.package.read_part(target->target, kMaxCellPicturePartBytes);
  // Unlike in load, an oversized part here costs just this one picture and not the whole read.
  if (!bytes || !*bytes) {
    notice("missing, damaged or oversized cell picture " + target->target + ": " +
           (bytes ? std::string() : spreadsheet_file_error_message(bytes.error())) + "; kept its scalar fallback");
    return nullptr;
  }
  const std::string& data = **bytes;
  const auto kind = sniff_cell_image(data);
  if (!kind) {
    notice(kBadImage);
    return nullptr;
  }
  // Written as a subtraction because total_ never passes the limit, so nothing can wrap. With 128
  // MiB allowed and 120 MiB taken, a picture of 8 MiB still fits and one of 9 MiB does not. A
  // refusal leaves total_ as it was, so a smaller picture later may still be taken.
  if (data.size() > kMaxCellPictureTotalBytes - total_) {
    notice(kOverBudget);
    return nullptr;
  }
  total_ += data.size();
  auto picture = std::make_shared<CellPicture>();
  picture->data.assign(data.begin(), data.end());
  picture->mime = std::string(kind->mime);
  picture->alt = std::move(text);
  std::shared_ptr<const CellPicture> shared = std::move(picture);
  cache_.emplace(std::move(key), shared);
  return shared;
}

// An empty list means the workbook has no usable cell pictures, which is not an error. The errors
// passed on come from load, collect and the relationship reads.
std::expected<CellPictureList, Error> PictureChain::run(const std::vector<RelationshipRecord>& workbook_relationships) {
  relationships_ = workbook_relationships;
  const auto metadata_part = find_cell_picture_relationship(context_.notices, relationships_, "sheetMetadata");
  if (!metadata_part) return CellPictureList{};
  auto metadata = load(*metadata_part, "metadata");
  if (!metadata) return std::unexpected(metadata.error());
  if (!*metadata) return CellPictureList{};

  const SheetXmlElement* types = (*metadata)->child("metadataTypes");
  if (!types) return CellPictureList{};
  auto type_records = collect(*types, "metadataType");
  if (!type_records) return std::unexpected(type_records.error());
  // One-based, as the value blocks count their types, with 0 for not found. If XLRICHVALUE is the
  // second type, i is 1 and rich_type 2, and a record with t="2" matches.
  uint64_t rich_type = 0;
  for (std::size_t i = 0; i < type_records->size(); ++i) {
    if ((*type_records)[i]->attr_text("name") != std::optional<std::string_view>(kRichValueType)) continue;
    if (rich_type != 0) {
      notice("duplicate XLRICHVALUE metadata types; cell pictures were not loaded");
      return CellPictureList{};
    }
    rich_type = i + 1;
  }
  if (rich_type == 0) return CellPictureList{};

  // Has to come before the next lookup, which may depend on a relationship of the metadata part;
  // the same holds for the rich-value part below.
  if (auto done = append_relationships(*metadata_part); !done) return std::unexpected(done.error());
  const auto values_part = find_cell_picture_relationship(context_.notices, relationships_, "rdRichValue");
  if (!values_part) {
    notice("missing rich-value data relationship; cell pictures were not loaded");
    return CellPictureList{};
  }
  if (auto done = append_relationships(*values_part); !done) return std::unexpected(done.error());
  const auto structures_part =
      find_cell_picture_relationship(context_.notices, relationships_, "rdRichValueStructure");
  const auto rels_part = find_cell_picture_relationship(context_.notices, relationships_, "richValueRel");
  if (!structures_part || !rels_part) {
    notice("missing rich-value structure or image relationships; cell pictures were not loaded");
    return CellPictureList{};
  }

  auto values = load(*values_part, "rvData");
  if (!values) return std::unexpected(values.error());
  auto structures = load(*structures_part, "rvStructures");
  if (!structures) return std::unexpected(structures.error());
  auto rels = load(*rels_part, "richValueRels");
  if (!rels) return std::unexpected(rels.error());
  if (!*values || !*structures || !*rels) return CellPictureList{};
  // Kept apart from relationships_, because relationship ids are unique just within one part and
  // an id from another part could match by chance.
  auto images = read_relationships_part(context_.package, *rels_part);
  if (!images) return std::unexpected(images.error());
  image_relationships_ = std::move(*images);

  auto s = collect(**structures, "s");
  if (!s) return std::unexpected(s.error());
  structures_ = std::move(*s);
  auto r = collect(**rels, "rel");
  if (!r) return std::unexpected(r.error());
  rels_ = std::move(*r);
  auto rv = collect(**values, "rv");
  if (!rv) return std::unexpected(rv.error());

  CellPictureList resolved;
  resolved.reserve(rv->size());
  for (const SheetXmlElement* value : *rv) {
    // Nulls are stored too: the position in this list is the rich-value index, and leaving one out
    // would shift the pictures after it.
    resolved.push_back(resolve(*value));
    if (!resolved.back()) notice(kUnsupportedRichValue);
  }

  const SheetXmlElement* future = nullptr;
  for (const SheetXmlElement& c : (*metadata)->children) {
    if (c.name == "futureMetadata" && c.attr_text("name") == std::optional<std::string_view>(kRichValueType)) {
      future = &c;
      break;
    }
  }
  if (!future) {
    notice("missing XLRICHVALUE future metadata; cell pictures were not loaded");
    return CellPictureList{};
  }
  auto blocks = collect(*future, "bk");
  if (!blocks) return std::unexpected(blocks.error());
  std::vector<std::optional<uint32_t>> block_values;
  block_values.reserve(blocks->size());
  // A block without an index keeps an empty slot for the same reason. If block 0 holds index 3, a
  // value record with v="0" leads to resolved[3].
  for (const SheetXmlElement* bk : *blocks) block_values.push_back(rich_value_index(*bk));

  CellPictureList out;
  const SheetXmlElement* value_metadata = (*metadata)->child("valueMetadata");
  if (!value_metadata) return out;
  auto value_blocks = collect(*value_metadata, "bk");
  if (!value_blocks) return std::unexpected(value_blocks.error());
  out.reserve(value_blocks->size());
  for (const SheetXmlElement* bk : *value_blocks) {
    out.push_back(value_block_picture(*bk, static_cast<uint32_t>(rich_type), block_values, resolved));
  }
  return out;
}

}  // namespace

// Looks at the matching relationships past the first one, so a conflict is noticed. Repeats that
// name the same part after normalization are accepted and the first target is returned as written;
// an external match or a second target gives nothing and a notice. A plain absence gives no notice
// here, so the caller decides whether it matters.
std::optional<std::string> find_cell_picture_relationship(Notices& notices,
                                                          const std::vector<RelationshipRecord>& relationships,
                                                          std::string_view kind) {
  const RelationshipRecord* found = nullptr;
  for (const RelationshipRecord& r : relationships) {
    if (r.kind() != kind) continue;
    if (r.external) {
      push_notice(notices, "external " + std::string(kind) + " relationship is unsupported; cell pictures may be missing");
      return std::nullopt;
    }
    if (found && normalize_part_name(found->target) != normalize_part_name(r.target)) {
      push_notice(notices, "conflicting " + std::string(kind) + " relationships; cell pictures may be missing");
      return std::nullopt;
    }
    if (!found) found = &r;
  }
  if (!found) return std::nullopt;
  return found->target;
}

std::expected<CellPictureList, SpreadsheetFileError> read_cell_pictures(
    XlsxReadContext& context, const std::vector<RelationshipRecord>& workbook_relationships) {
  PictureChain chain(context);
  return chain.run(workbook_relationships);
}

}  // namespace tavix
