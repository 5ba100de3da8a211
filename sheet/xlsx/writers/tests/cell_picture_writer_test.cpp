// The parts of pictures placed in cells: exact texts, media names and types,
// the limits, and a read back through the cell-picture reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sheet/model/objects.h"
#include "sheet/xlsx/detail/cell_pictures_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"
#include "sheet/xlsx/writers/cell_picture_writer.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// Builds just enough of a PNG to carry its size: the 8-byte signature, the length and name of the
// IHDR chunk, then width and height as four big-endian bytes each, so 8193 becomes 00 00 20 01.
// The rest is zeros, with no real checksum or pixel data. The explicit length 16 is needed because
// the literal holds NUL bytes that would otherwise end it early.
std::vector<uint8_t> png(uint32_t width, uint32_t height, std::size_t size = 40) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width goes before height here; the JPEG helper below needs them the other way round.
  for (uint32_t v : {width, height})
    for (int k = 3; k >= 0; --k) b.push_back(char((v >> (8 * k)) & 0xFF));
  // The 24 bytes so far plus 9 cover the five remaining IHDR bytes and its checksum, so a small
  // size cannot cut the header short. Larger sizes pad with zeros, which is how the limit tests
  // reach an exact byte count.
  b.resize(std::max(size, b.size() + 9), '\0');
  return std::vector<uint8_t>(b.begin(), b.end());
}

// A start marker followed by one baseline frame header, whose fields are its length, the sample
// precision, then height before width. jpeg(30, 40) therefore stores 00 28 00 1E.
std::vector<uint8_t> jpeg(uint16_t width, uint16_t height) {
  std::string b("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
  for (uint16_t v : {height, width}) {
    b.push_back(char(v >> 8));
    b.push_back(char(v & 0xFF));
  }
  // The declared segment length of 17 includes its own two bytes, the precision and the four size
  // bytes, which leaves 10; the 12 zeros cover those before the end marker.
  b += std::string(12, '\0') + "\xFF\xD9";
  return std::vector<uint8_t>(b.begin(), b.end());
}

// The declared type is image/png whatever the bytes are. Tests that pass JPEG or GIF data thus
// show that the writer goes by the content and not by this label.
std::shared_ptr<const CellPicture> picture(std::vector<uint8_t> data, std::string alt = "Logo") {
  return std::make_shared<const CellPicture>(CellPicture{std::move(data), "image/png", std::move(alt)});
}

// Returns the first part with this exact name, or null when there is none. The pointer leads into
// the package's own list, so it must not be kept across a change to that list.
const std::string* part(const XlsxPackage& package, std::string_view name) {
  for (const auto& [n, bytes] : package.parts)
    if (n == name) return &bytes;
  return nullptr;
}

TEST(CellPictureWriter, OnePngWithoutDynamicArrays) {
  XlsxPackage package;
  package.cell_pictures.pictures = {picture(png(10, 20), "a<b & c")};
  RelationshipList workbook_rels;
  // An entry that is already there takes rId1, so the checks at the end can show that the writer
  // appends and continues the numbering.
  add_relationship(workbook_rels, "worksheet", "worksheets/sheet1.xml");
  ASSERT_TRUE(write_cell_picture_parts(package, workbook_rels));

  std::vector<std::string> names;
  for (const auto& p : package.parts) names.push_back(p.first);
  EXPECT_EQ(names, (std::vector<std::string>{"xl/media/cellImage1.png", "xl/richData/rdrichvalue.xml",
                                             "xl/richData/rdrichvaluestructure.xml", "xl/richData/richValueRel.xml",
                                             "xl/richData/_rels/richValueRel.xml.rels", "xl/metadata.xml"}));
  const std::vector<uint8_t> bytes = png(10, 20);
  EXPECT_EQ(*part(package, "xl/media/cellImage1.png"), std::string(bytes.begin(), bytes.end()));
  // The content type is registered once per file extension, not per part.
  EXPECT_EQ(package.default_types.at("png"), "image/png");

  const std::string header(kXmlPartHeader);
  const std::string rich(xlsx_names::kRichData);
  // The three values follow the key order of the structure part checked next: the zero-based index
  // of the picture's relationship, the CalcOrigin number, and the escaped alt text. Changing the
  // order in one part without the other would break the pairing.
  EXPECT_EQ(*part(package, "xl/richData/rdrichvalue.xml"),
            header + "<rvData xmlns=\"" + rich +
                "\" count=\"1\"><rv s=\"0\"><v>0</v><v>5</v><v>a&lt;b &amp; c</v></rv></rvData>");
  EXPECT_EQ(*part(package, "xl/richData/rdrichvaluestructure.xml"),
            header + "<rvStructures xmlns=\"" + rich +
                "\" count=\"1\"><s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/>"
                "<k n=\"CalcOrigin\" t=\"i\"/><k n=\"Text\" t=\"s\"/></s></rvStructures>");
  EXPECT_EQ(*part(package, "xl/richData/richValueRel.xml"),
            header + "<richValueRels xmlns=\"" + std::string(xlsx_names::kRichValueRelationships) +
                "\" xmlns:r=\"" + std::string(xlsx_names::kRelationships) + "\"><rel r:id=\"rId1\"/></richValueRels>");
  // The target climbs one folder because it is resolved from xl/richData, where the part owning
  // this relationship list lies.
  EXPECT_NE(part(package, "xl/richData/_rels/richValueRel.xml.rels")
                ->find("Id=\"rId1\" Type=\"" + std::string(xlsx_names::kRelationships) +
                       "/image\" Target=\"../media/cellImage1.png\""),
            std::string::npos)
      << *part(package, "xl/richData/_rels/richValueRel.xml.rels");
  const std::string& metadata = *part(package, "xl/metadata.xml");
  // In the last record t is the one-based position of the metadata type and v the zero-based index
  // of its block. With pictures alone, XLRICHVALUE is the first type, hence t is 1.
  EXPECT_NE(metadata.find("<metadataTypes count=\"1\"><metadataType name=\"XLRICHVALUE\" minSupportedVersion=\"120000\""
                          " copy=\"1\" pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\""
                          " clearFormats=\"1\" clearComments=\"1\" assign=\"1\" cellMeta=\"0\"/></metadataTypes>"
                          "<futureMetadata name=\"XLRICHVALUE\" count=\"1\"><bk><extLst>"
                          "<ext uri=\"{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}\"><rv:rvb i=\"0\"/></ext></extLst></bk>"
                          "</futureMetadata><valueMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk>"
                          "</valueMetadata></metadata>"),
            std::string::npos)
      << metadata;
  EXPECT_EQ(metadata.find("XLDAPR"), std::string::npos);

  // The workbook's list gains the three rich-data parts, then the metadata.
  ASSERT_EQ(workbook_rels.size(), 5u);
  EXPECT_EQ(workbook_rels[1].rel_type, xlsx_names::kRichValueRelationship);
  EXPECT_EQ(workbook_rels[1].target, "richData/rdrichvalue.xml");
  EXPECT_EQ(workbook_rels[2].rel_type, xlsx_names::kRichValueStructureRelationship);
  EXPECT_EQ(workbook_rels[3].rel_type, xlsx_names::kRichValueRelRelationship);
  EXPECT_EQ(workbook_rels[3].target, "richData/richValueRel.xml");
  EXPECT_EQ(workbook_rels[4].rel_type, std::string(xlsx_names::kRelationships) + "/sheetMetadata");
  EXPECT_EQ(workbook_rels[4].id, "rId5");
  EXPECT_EQ(workbook_rels[4].target, "metadata.xml");
}

// With both kinds of metadata XLDAPR must keep position 1, since formula cells written as dynamic
// arrays refer to the first cell metadata record with cm="1". The pictures' records move to type 2
// instead.
TEST(CellPictureWriter, DynamicArraysComeFirstAndJpegKeepsItsName) {
  XlsxPackage package;
  package.needs_dynamic_array_metadata = true;
  package.cell_pictures.pictures = {picture(jpeg(30, 40), ""), picture(png(1, 1))};
  RelationshipList workbook_rels;
  ASSERT_TRUE(write_cell_picture_parts(package, workbook_rels));
  // One counter runs across both image formats, so the PNG after the JPEG is number 2, not a first
  // PNG.
  EXPECT_TRUE(part(package, "xl/media/cellImage1.jpeg"));
  EXPECT_TRUE(part(package, "xl/media/cellImage2.png"));
  EXPECT_EQ(package.default_types.at("jpeg"), "image/jpeg");
  // An empty alt text still gets its value element; leaving it out would give the record fewer
  // values than its structure has keys.
  EXPECT_NE(part(package, "xl/richData/rdrichvalue.xml")
                ->find("<rv s=\"0\"><v>0</v><v>5</v><v></v></rv><rv s=\"0\"><v>1</v><v>5</v><v>Logo</v></rv>"),
            std::string::npos);
  const std::string& metadata = *part(package, "xl/metadata.xml");
  const std::size_t dapr = metadata.find("<metadataType name=\"XLDAPR\"");
  const std::size_t rich = metadata.find("<metadataType name=\"XLRICHVALUE\"");
  ASSERT_NE(dapr, std::string::npos);
  EXPECT_LT(dapr, rich);
  EXPECT_NE(metadata.find("<metadataTypes count=\"2\">"), std::string::npos);
  EXPECT_NE(metadata.find(" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/>"), std::string::npos);
  EXPECT_NE(metadata.find("<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>"
                          "<valueMetadata count=\"2\"><bk><rc t=\"2\" v=\"0\"/></bk><bk><rc t=\"2\" v=\"1\"/></bk>"
                          "</valueMetadata>"),
            std::string::npos)
      << metadata;
  EXPECT_NE(metadata.find("<futureMetadata name=\"XLDAPR\" count=\"1\">"), std::string::npos);
}

TEST(CellPictureWriter, Limits) {
  const std::string image = "the file is not a valid spreadsheet: cell pictures must be PNG/JPEG with at most 8192 "
                            "pixels per side and 16 million pixels";
  const std::string size = "the file is too large: cell pictures exceed the 16 MiB image or 128 MiB workbook limit";
  struct Case {
    std::string name;
    std::vector<std::shared_ptr<const CellPicture>> pictures;
    std::string error;  // "" when the save passes
  };
  // The padded image is exactly at the size limit, and sharing one object keeps the test's memory
  // low.
  const auto big = picture(png(10, 10, kMaxWrittenCellPictureBytes));
  std::vector<std::shared_ptr<const CellPicture>> eight(8, big);
  std::vector<std::shared_ptr<const CellPicture>> nine = eight;
  // Eight entries of 16 MiB make exactly 128 MiB, so even this 40-byte picture crosses the total.
  // The expected refusal also shows that an object listed several times counts each time.
  nine.push_back(picture(png(1, 1)));
  const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  // Pairs sit on both sides of a limit: a side of 8192 passes and 8193 fails, while 4000 by 4000
  // is exactly 16 million pixels and 5000 by 4000 fails though both sides are allowed. The last
  // case puts the bad picture second, so checks made while adding parts would leave the first one
  // behind.
  const Case cases[] = {
      {"gif", {picture(gif)}, image},
      {"8193 wide", {picture(png(8193, 10))}, image},
      {"20 million pixels", {picture(png(5000, 4000))}, image},
      {"16 million pixels", {picture(png(4000, 4000))}, ""},
      {"no pixels", {picture(png(0, 10))}, image},
      {"jpeg 8192", {picture(jpeg(8192, 1))}, ""},
      {"exactly 16 MiB", {big}, ""},
      {"one byte more", {picture(png(10, 10, kMaxWrittenCellPictureBytes + 1))}, size},
      {"nine crossing 128 MiB", nine, size},
      {"a bad one after good ones", {picture(png(1, 1)), picture(gif)}, image},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlsxPackage package;
    package.cell_pictures.pictures = c.pictures;
    RelationshipList rels;
    auto done = write_cell_picture_parts(package, rels);
    if (c.error.empty()) {
      EXPECT_TRUE(done);
    } else {
      ASSERT_FALSE(done);
      EXPECT_EQ(spreadsheet_file_error_message(done.error()), c.error);
      EXPECT_TRUE(package.parts.empty());  // nothing of a refused set is added
      EXPECT_TRUE(rels.empty());
    }
  }
  XlsxPackage many;
  // One tiny object repeated is enough, because the limit is on list entries.
  many.cell_pictures.pictures.assign(kMaxWrittenCellPictures + 1, picture(png(1, 1)));
  RelationshipList rels;
  auto done = write_cell_picture_parts(many, rels);
  ASSERT_FALSE(done);
  EXPECT_EQ(spreadsheet_file_error_message(done.error()), "the file is too large: too many cell pictures");
}

TEST(CellPictureWriter, ReadsBackThroughTheMetadataChain) {
  XlsxPackage package;
  const auto logo = picture(png(10, 20), "Logo & co");
  const auto photo = picture(jpeg(30, 40), "Photo");
  const auto same_bytes = picture(png(10, 20), "Logo & co");
  package.cell_pictures.pictures = {logo, photo, same_bytes};
  package.needs_dynamic_array_metadata = true;
  RelationshipList rels;
  ASSERT_TRUE(write_cell_picture_parts(package, rels));
  EXPECT_TRUE(part(package, "xl/media/cellImage3.png"));  // equal bytes, another object: another part

  std::vector<test::ZipEntry> entries;
  for (const auto& [name, bytes] : package.parts) entries.push_back({name, bytes});
  std::vector<RelationshipRecord> records;
  for (const PackageRelationship& r : rels) {
    // The reader takes the last segment of the type and a path from the package root, so
    // "metadata.xml" becomes "xl/metadata.xml". A type without a slash would stay whole, since
    // npos plus 1 is 0.
    records.push_back({r.id, r.rel_type.substr(r.rel_type.rfind('/') + 1), "xl/" + r.target, false});
  }
  XlsxReadContext context(test::package_of(entries));
  auto read = read_cell_pictures(context, records);
  ASSERT_TRUE(read) << read.error().detail;
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(context.notices.empty()) << context.notices.front();
  ASSERT_EQ(read->size(), 3u);
  const std::shared_ptr<const CellPicture> originals[] = {logo, photo, same_bytes};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Stops before the dereferences below if an entry came back null.
    ASSERT_TRUE((*read)[i]);
    // Only bytes and alt text are compared, as the photo was declared image/png but written as a
    // JPEG.
    EXPECT_EQ((*read)[i]->data, originals[i]->data);
    EXPECT_EQ((*read)[i]->alt, originals[i]->alt);
  }
}

}  // namespace
}  // namespace tavix
