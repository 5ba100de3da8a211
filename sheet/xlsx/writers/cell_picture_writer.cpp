/*
 * Turns the pictures collected in `package.cell_pictures` into package parts, in two passes over
 * the list. The first pass checks each picture and notes its file type; the second writes one
 * media part, one relationship and one rich value per picture. The structure, relationship and
 * metadata parts then follow. All these lists point at each other by position, so they must keep
 * the order of `pictures`. The worksheets must be done collecting before the call, and the
 * workbook's relationships can only be written out after it.
 */
#include "sheet/xlsx/writers/cell_picture_writer.h"

#include <string>
#include <string_view>

#include "sheet/model/objects.h"
#include "sheet/xlsx/detail/cell_image.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {

namespace {

SpreadsheetFileError too_large(std::string detail) {
  return SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, std::move(detail)};
}

// Serves both the per-picture and the total limit. The figures repeat kMaxWrittenCellPictureBytes
// and kMaxWrittenCellPictureTotal, so change them together.
constexpr std::string_view kSizeMessage = "cell pictures exceed the 16 MiB image or 128 MiB workbook limit";
constexpr std::string_view kImageMessage =
    "cell pictures must be PNG/JPEG with at most 8192 pixels per side and 16 million pixels";

// Begins with a space because it is appended straight after the `name` attribute. Both metadata
// types share it; what differs, `coerce` and `cellMeta`, is added after it.
constexpr std::string_view kMetadataTypeFlags =
    " minSupportedVersion=\"120000\" copy=\"1\" pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" "
    "rowColShift=\"1\" clearFormats=\"1\" clearComments=\"1\" assign=\"1\"";

// Builds the workbook's metadata part. In the `rc` records `t` counts the metadata types from 1,
// while `v` counts the blocks of that type from 0.
std::string metadata_part(std::size_t pictures, bool dynamic_arrays) {
  std::string out(kXmlPartHeader);
  append_root_start(out, "metadata",
                    {{"", xlsx_names::kSpreadsheetMl}, {"rv", xlsx_names::kRichData}, {"xda", xlsx_names::kDynamicArray}});
  out += "><metadataTypes count=\"";
  // Must equal the number of `metadataType` elements that follow.
  out += dynamic_arrays ? "2" : "1";
  out += "\">";
  // Written first so that XLDAPR is type 1, the number the `cellMetadata` record below relies on.
  if (dynamic_arrays) {
    out += "<metadataType name=\"XLDAPR\"";
    out += kMetadataTypeFlags;
    out += " coerce=\"1\" cellMeta=\"1\"/>";
  }
  out += "<metadataType name=\"XLRICHVALUE\"";
  out += kMetadataTypeFlags;
  out += " cellMeta=\"0\"/></metadataTypes>";
  if (dynamic_arrays) {
    out +=
        "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext uri=\"{BDBB8CDC-FA1E-496E-A857-3C3F30C029C3}\">"
        "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>";
  }
  // Block i names rich value i, which the part writer below emits in the same order.
  out += "<futureMetadata name=\"XLRICHVALUE\" count=\"" + std::to_string(pictures) + "\">";
  for (std::size_t i = 0; i < pictures; ++i) {
    out += "<bk><extLst><ext uri=\"{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}\"><rv:rvb i=\"" + std::to_string(i) +
           "\"/></ext></extLst></bk>";
  }
  out += "</futureMetadata>";
  if (dynamic_arrays) out += "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>";
  // The rich-value type is the last of the types: 1, or 2 after XLDAPR.
  const std::string type = dynamic_arrays ? "2" : "1";
  // A cell's `vm` is the 1-based position in this list. With dynamic arrays, `vm` 2 finds the
  // record t=2 v=1, that leads to future block 1 and rich value 1, the second picture.
  out += "<valueMetadata count=\"" + std::to_string(pictures) + "\">";
  for (std::size_t i = 0; i < pictures; ++i) {
    out += "<bk><rc t=\"" + type + "\" v=\"" + std::to_string(i) + "\"/></bk>";
  }
  out += "</valueMetadata></metadata>";
  return out;
}

}  // namespace

std::expected<void, SpreadsheetFileError> write_cell_picture_parts(XlsxPackage& package,
                                                                   RelationshipList& workbook_relationships) {
  const auto& pictures = package.cell_pictures.pictures;
  // Exactly 100,000 pictures still pass. An empty list passes too, and its parts are written with
  // counts of 0.
  if (pictures.size() > kMaxWrittenCellPictures) return std::unexpected(too_large("too many cell pictures"));

  // Every picture is checked before any part is added, so that a refused
  // picture leaves the package as it was.
  struct Media {
    // Views only, so the text they name must outlive the `kind` they are taken from.
    std::string_view extension;
    std::string_view mime;
  };
  std::vector<Media> media;
  media.reserve(pictures.size());
  // The sum cannot overflow, since the loop returns as soon as it passes the limit. Eight pictures
  // of 16 MiB just fit; one more byte is refused.
  uint64_t total = 0;
  for (const auto& picture : pictures) {
    // A null picture counts as 0 bytes and is then refused for having no image kind, so the second
    // loop can dereference every entry.
    const uint64_t size = picture ? picture->data.size() : 0;
    total += size;
    if (size > kMaxWrittenCellPictureBytes || total > kMaxWrittenCellPictureTotal) {
      return std::unexpected(too_large(std::string(kSizeMessage)));
    }
    const std::optional<CellImageKind> kind =
        picture ? sniff_cell_image(std::string_view(reinterpret_cast<const char*>(picture->data.data()), size))
                : std::nullopt;
    if (!kind) {
      return std::unexpected(
          SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet, std::string(kImageMessage)});
    }
    media.push_back({kind->extension, kind->mime});
  }

  RelationshipList rich_value_rels;
  std::string values;
  std::string rels;
  // File names count from 1 and rich values from 0: the first picture is `cellImage1` with index
  // 0.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string file = "cellImage" + n + "." + std::string(media[i].extension);
    package.add_default_type(media[i].extension, media[i].mime);
    const std::vector<uint8_t>& data = pictures[i]->data;
    package.add_part("xl/media/" + file, std::nullopt, std::string(data.begin(), data.end()));
    // The target is relative to `xl/richData/`, where the part owning these relationships lies.
    const std::string id = add_relationship(rich_value_rels, "image", "../media/" + file);
    rels += "<rel r:id=\"" + id + "\"/>";
    // The three values follow the key order of the `_localImage` structure written below: image
    // position in richValueRel.xml, `CalcOrigin`, then the alt text.
    values += "<rv s=\"0\"><v>" + std::to_string(i) + "</v><v>5</v><v>";
    append_escaped_xml_text(values, pictures[i]->alt);
    values += "</v></rv>";
  }

  const std::string count = std::to_string(pictures.size());
  std::string rich_values(kXmlPartHeader);
  rich_values += "<rvData xmlns=\"";
  rich_values += xlsx_names::kRichData;
  rich_values += "\" count=\"" + count + "\">" + values + "</rvData>";
  package.add_part("xl/richData/rdrichvalue.xml", "application/vnd.ms-excel.rdRichValue+xml", std::move(rich_values));
  add_relationship_of_type(workbook_relationships, xlsx_names::kRichValueRelationship, "richData/rdrichvalue.xml");

  std::string structures(kXmlPartHeader);
  structures += "<rvStructures xmlns=\"";
  structures += xlsx_names::kRichData;
  structures +=
      "\" count=\"1\"><s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/><k n=\"CalcOrigin\" t=\"i\"/>"
      "<k n=\"Text\" t=\"s\"/></s></rvStructures>";
  package.add_part("xl/richData/rdrichvaluestructure.xml", "application/vnd.ms-excel.rdRichValueStructure+xml",
                   std::move(structures));
  add_relationship_of_type(workbook_relationships, xlsx_names::kRichValueStructureRelationship,
                           "richData/rdrichvaluestructure.xml");

  std::string rel_part(kXmlPartHeader);
  append_root_start(rel_part, "richValueRels",
                    {{"", xlsx_names::kRichValueRelationships}, {"r", xlsx_names::kRelationships}});
  rel_part += ">" + rels + "</richValueRels>";
  package.add_part("xl/richData/richValueRel.xml", "application/vnd.ms-excel.richvaluerel+xml", std::move(rel_part));
  add_relationship_of_type(workbook_relationships, xlsx_names::kRichValueRelRelationship,
                           "richData/richValueRel.xml");

  package.add_part("xl/richData/_rels/richValueRel.xml.rels", std::nullopt, write_relationships_xml(rich_value_rels));

  package.add_part("xl/metadata.xml", xlsx_names::kSheetMetadataType,
                   metadata_part(pictures.size(), package.needs_dynamic_array_metadata));
  add_relationship(workbook_relationships, "sheetMetadata", "metadata.xml");
  return {};
}

}  // namespace tavix
