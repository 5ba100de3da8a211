// Pictures placed in cells, read through the whole workbook reader from
// small packages written here: the metadata part, the rich-value parts,
// their relationships and the image parts.
#include "sheet/xlsx/detail/cell_image.h"
#include "sheet/xlsx/detail/cell_pictures_reader.h"
#include "sheet/xlsx/xlsx_reader.h"

#include "sheet/formula/language.h"
#include "xlsx_fixture.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"
#include "sheet/xlsx/tests/xlsx_read_ok.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavix {
namespace {

using test::sheet_xml;
using test::XlsxFixture;

// The rich-value relationship types are built on this prefix, while the image and sheetMetadata
// types use the fixture's own one.
constexpr std::string_view kRichDataRels = "http://schemas.microsoft.com/office/2022/10/relationships";

std::string png(uint32_t width, uint32_t height, std::string_view tail = "pixels") {
  // The length is given because the literal contains zero bytes: 8 bytes of signature, 4 of chunk
  // length (13) and 4 of chunk name make 16.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width and then height are written with the high byte first, so 2 becomes 00 00 00 02.
  for (uint32_t v : {width, height})
    for (int k = 3; k >= 0; --k) b.push_back(char((v >> (8 * k)) & 0xFF));
  b += std::string("\x08\x06\0\0\0", 5) + "crc." + std::string(tail);
  return b;
}

std::string jpeg(uint16_t width, uint16_t height) {
  // After the start marker comes an E0 segment of length 4, which counts its own two length bytes.
  // The doubled FF before C0 is a fill byte that the reader has to pass over. The frame then
  // declares 17 bytes and starts with its precision, 8.
  std::string b("\xFF\xD8\xFF\xE0\x00\x04..\xFF\xFF\xC0\x00\x11\x08", 14);
  // A JPEG frame stores the height before the width, the reverse of PNG, and each takes two bytes
  // with the high one first.
  for (uint16_t v : {height, width}) {
    b.push_back(char(v >> 8));
    b.push_back(char(v & 0xFF));
  }
  // The zeros fill the frame up to the 17 bytes it declares, of which 7 are written by now, so
  // that the segment does not run past the end of the data.
  return b + std::string(12, '\0') + "\xFF\xD9";
}

// The parts of a workbook whose cells show pictures. Each member is the
// text of one part (or one list of relationships); a test changes the ones
// it is about before `add_to`.
struct PictureParts {
  // XLRICHVALUE is the second type listed, and types are counted from one, which is why the value
  // metadata below says t="2".
  std::string metadata_types = R"(<metadataTypes count="2"><metadataType name="XLDAPR"/>)"
                               R"(<metadataType name="XLRICHVALUE" minSupportedVersion="120000"/></metadataTypes>)";
  // Block i names rich value i, so with the default parts a position in this list equals a
  // position in the rich values.
  std::string future = R"(<futureMetadata name="XLRICHVALUE" count="3">)" + block(0) + block(1) + block(2) +
                       "</futureMetadata>";
  // Here v counts from zero into the future blocks, unlike t and the cells' vm, which count from
  // one.
  std::string value_metadata =
      R"(<valueMetadata count="3"><bk><rc t="2" v="0"/></bk><bk><rc t="2" v="1"/></bk><bk><rc t="2" v="2"/></bk></valueMetadata>)";
  // The v elements follow the order of the keys in the structure: the image's position in the
  // relationship list, the origin, the text. The first and third values are the same, so A1 and C1
  // show one picture, and B1 shows the other.
  std::string values = R"(<rvData count="3"><rv s="0"><v>0</v><v>5</v><v>Logo</v></rv>)"
                       R"(<rv s="0"><v>1</v><v>5</v><v>Photo</v></rv><rv s="0"><v>0</v><v>5</v><v>Logo</v></rv></rvData>)";
  // The s attribute of a rich value is a zero-based position in this list: 0 is the local image
  // that can be shown, 1 the web image, which is not supported.
  std::string structures = R"(<rvStructures count="2"><s t="_localImage"><k n="_rvRel:LocalImageIdentifier" t="i"/>)"
                           R"(<k n="CalcOrigin" t="i"/><k n="Text" t="s"/></s>)"
                           R"(<s t="_webimage"><k n="WebImageIdentifier" t="i"/></s></rvStructures>)";
  // A rich value's image number is a zero-based position here, and the r:id found there is looked
  // up in the relationships of this part. Number 1 thus leads to rId2 and image2.jpeg.
  std::string rels = R"(<richValueRels><rel r:id="rId1"/><rel r:id="rId2"/></richValueRels>)";
  std::string image_rels = relationship("rId1", "image", "../media/image1.png") +
                           relationship("rId2", "image", "../media/image2.jpeg");
  // The rich-value parts' relationships, from the workbook part.
  std::string workbook_rels = relationship("rIdM", "sheetMetadata", "metadata.xml") +
                              relationship("rIdV", "rdRichValue", "richData/rdrichvalue.xml", true) +
                              relationship("rIdS", "rdRichValueStructure", "richData/rdrichvaluestructure.xml", true) +
                              relationship("rIdR", "richValueRel", "richData/richValueRel.xml", true);
  std::string metadata_rels;  // from the metadata part
  // The sizes are small and differ between the two files, and the names match the targets in
  // image_rels.
  std::vector<test::ZipEntry> media{{"xl/media/image1.png", png(2, 3)}, {"xl/media/image2.jpeg", jpeg(4, 5)}};

  static std::string block(int i) {
    // The uri is in lower case here, and the rvb element carries a prefix that the metadata
    // element declares in add_to.
    return R"(<bk><extLst><ext uri="{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}"><xlrd:rvb i=")" + std::to_string(i) +
           R"("/></ext></extLst></bk>)";
  }
  static std::string relationship(std::string_view id, std::string_view type, std::string_view target,
                                  bool rich = false, bool external = false) {
    // The flag rich selects the prefix of the type, and external adds the TargetMode attribute.
    // Nothing is escaped, so the arguments must already be valid in an XML attribute.
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" +
           std::string(rich ? kRichDataRels : std::string_view(test::kRelNs)) + "/" + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
  }
  static std::string relationships(const std::string& list) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + list +
           "</Relationships>";
  }

  void add_to(XlsxFixture& f) const {
    // The relationships are appended to those the fixture already has, so this must run before
    // build().
    f.workbook_rels += workbook_rels;
    f.entries.push_back({"xl/metadata.xml", "<metadata xmlns:xlrd=\"x\">" + metadata_types + future +
                                                value_metadata + "</metadata>"});
    // The metadata part gets a relationships part of its own only when a test has moved entries
    // there; by default the package has none.
    if (!metadata_rels.empty()) f.entries.push_back({"xl/_rels/metadata.xml.rels", relationships(metadata_rels)});
    f.entries.push_back({"xl/richData/rdrichvalue.xml", values});
    f.entries.push_back({"xl/richData/rdrichvaluestructure.xml", structures});
    f.entries.push_back({"xl/richData/richValueRel.xml", rels});
    f.entries.push_back({"xl/richData/_rels/richValueRel.xml.rels", relationships(image_rels)});
    for (const test::ZipEntry& m : media) f.entries.push_back(m);
  }
};

// Three cells show the blocks 1 to 3; A4 names a block that does not exist.
std::string picture_cells() {
  // The vm numbers count from one, so vm="1" is the first value metadata block. All four cells
  // store an error as their plain value, which is what remains when no picture is found.
  return R"(<row r="1"><c r="A1" t="e" vm="1"><v>#VALUE!</v></c><c r="B1" t="e" vm="2"><v>#VALUE!</v></c>)"
         R"(<c r="C1" t="e" vm="3"><v>#VALUE!</v></c><c r="D1" t="e" vm="4"><v>#VALUE!</v></c></row>)";
}

class CellPictures : public test::DefaultFormulaLanguage_<> {
 protected:
  static XlsxRead read(const PictureParts& parts) {
    XlsxFixture f;
    // The cells are the same in every test; what differs is the parts behind them. The read goes
    // through the whole workbook reader, so relationships and zip entries are tested along with
    // the lookups.
    f.sheets = {{"S", sheet_xml(picture_cells())}};
    parts.add_to(f);
    return test::read_xlsx_ok(f.build());
  }

  // "alt/mime" of the picture of each cell A1:D1, "-" for none.
  static std::vector<std::string> shown(const XlsxRead& r) {
    std::vector<std::string> out;
    // Without a sheet the result is an empty list, which differs from four dashes, so a lost sheet
    // cannot pass for missing pictures.
    if (r.workbook.sheets.empty()) return out;
    const Sheet& s = *r.workbook.sheets.front();
    for (uint32_t col = 0; col < 4; ++col) {
      // Pictures are keyed by zero-based row and column and kept apart from the cells, so a cell
      // without one is simply absent from the map.
      const auto it = s.cell_pictures.find(CellRef{0, col});
      out.push_back(it == s.cell_pictures.end() ? "-" : it->second->alt + "/" + it->second->mime);
    }
    return out;
  }

};

using Shown = std::vector<std::string>;
// D1 is a dash even when all goes well, because its vm="4" is past the three blocks.
const Shown kAllShown{"Logo/image/png", "Photo/image/jpeg", "Logo/image/png", "-"};

TEST_F(CellPictures, EachValueMetadataBlockGivesItsPicture) {
  const XlsxRead r = read(PictureParts{});
  EXPECT_EQ(shown(r), kAllShown);
  const Sheet& s = *r.workbook.sheets.front();
  const auto& pictures = s.cell_pictures;
  // Three entries for four cells: D1 gets none, not an entry with a null picture. The ASSERT also
  // guards the at() calls below.
  ASSERT_EQ(pictures.size(), 3u);
  // The same image part with the same text is one picture object.
  EXPECT_EQ(pictures.at(CellRef{0, 0}).get(), pictures.at(CellRef{0, 2}).get());
  // The picture keeps the bytes of the image part unchanged, not a decoded or shortened form.
  const std::string first = png(2, 3);
  EXPECT_EQ(pictures.at(CellRef{0, 0})->data, std::vector<uint8_t>(first.begin(), first.end()));
  // The cell naming a missing block keeps its own value.
  ASSERT_NE(s.cell_at(0, 3), nullptr);
  EXPECT_TRUE(s.cell_at(0, 3)->value.is_error());
  // The count is used as a truth value, so the notice must appear at least once with exactly this
  // text.
  EXPECT_TRUE(std::count(r.notices.begin(), r.notices.end(),
                         "some cells have unsupported or missing value metadata; kept their scalar fallback (cell "
                         "pictures may be missing)"));
}

TEST_F(CellPictures, FlawsCostOnlyThePicturesConcerned) {
  struct Case {
    std::string_view what;
    // A plain function pointer is enough because the lambdas capture nothing; each one changes the
    // parts it is handed.
    void (*change)(PictureParts&);
    Shown shown;
    std::vector<std::string_view> notices;  // about cell pictures, in order
  };
  constexpr std::string_view kUnsupported =
      "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell pictures may be "
      "missing)";
  // The default picture parts are changed in one respect per case. A flaw in one image or value
  // costs the cells that use it: a wide image1.png empties both A1 and C1 but leaves B1. A flaw in
  // a shared part empties all four, since no cell can be resolved without it. A wrong count or a
  // repeated relationship costs nothing. The expanded size in the 20 MiB notice is 20,971,520
  // zeros plus the 32 bytes of the small JPEG.
  const std::vector<Case> cases{
      {"no metadata relationship", [](PictureParts& p) { p.workbook_rels = p.workbook_rels.substr(p.workbook_rels.find("/><") + 2); },
       {"-", "-", "-", "-"}, {}},
      {"only dynamic-array metadata",
       [](PictureParts& p) { p.metadata_types = R"(<metadataTypes><metadataType name="XLDAPR"/></metadataTypes>)"; },
       {"-", "-", "-", "-"}, {}},
      {"two rich-value types",
       [](PictureParts& p) {
         // With two types of this name a t number no longer says which one is meant, so no picture
         // is loaded at all.
         p.metadata_types = R"(<metadataTypes><metadataType name="XLRICHVALUE"/><metadataType name="XLRICHVALUE"/></metadataTypes>)";
       },
       {"-", "-", "-", "-"}, {"duplicate XLRICHVALUE metadata types; cell pictures were not loaded"}},
      {"rich-value parts named by the metadata part",
       [](PictureParts& p) {
         // The first relationship, the one to the metadata part, stays with the workbook, and the
         // rest move to the metadata part. Both parts lie in the xl folder, so the relative
         // targets still lead to the same files.
         const std::string own = p.workbook_rels.substr(0, p.workbook_rels.find("/><") + 2);
         p.metadata_rels = p.workbook_rels.substr(own.size());
         p.workbook_rels = own;
       },
       kAllShown, {}},
      {"a wrong count", [](PictureParts& p) { p.values.replace(p.values.find("count=\"3\""), 9, "count=\"7\""); },
       kAllShown, {"cell-picture rvData count does not match its records"}},
      {"a web image",
       [](PictureParts& p) { p.values.replace(p.values.find("<rv s=\"0\"><v>1<"), 10, "<rv s=\"1\">"); },
       {"Logo/image/png", "-", "Logo/image/png", "-"}, {kUnsupported}},
      {"a picture too wide", [](PictureParts& p) { p.media[0].data = png(10000, 10); },
       {"-", "Photo/image/jpeg", "-", "-"},
       {"a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its "
        "scalar fallback",
        kUnsupported}},
      {"a picture of 20 MiB",
       [](PictureParts& p) { p.media[1].data = jpeg(4, 5) + std::string(20u << 20, '\0'); },
       {"Logo/image/png", "-", "Logo/image/png", "-"},
       {"missing, damaged or oversized cell picture xl/media/image2.jpeg: the file is too large: "
        "xl/media/image2.jpeg expands to 20971552 bytes; kept its scalar fallback",
        kUnsupported}},
      {"a missing picture", [](PictureParts& p) { p.media.pop_back(); },
       {"Logo/image/png", "-", "Logo/image/png", "-"},
       {"missing, damaged or oversized cell picture xl/media/image2.jpeg: ; kept its scalar fallback", kUnsupported}},
      {"an external image",
       [](PictureParts& p) {
         // Only the second relationship becomes external, so B1 loses its picture while A1 and C1
         // keep theirs.
         p.image_rels = PictureParts::relationship("rId1", "image", "../media/image1.png") +
                        PictureParts::relationship("rId2", "image", "https://example.com/a.jpeg", false, true);
       },
       {"Logo/image/png", "-", "Logo/image/png", "-"},
       {"a cell picture has an external or invalid image relationship; kept its scalar fallback", kUnsupported}},
      {"an external metadata part",
       [](PictureParts& p) {
         // The first "/>" closes the sheetMetadata entry. With that part out of reach the search
         // for pictures ends there, so one notice is expected and none about the rich-value parts.
         p.workbook_rels.replace(p.workbook_rels.find("/>"), 2, " TargetMode=\"External\"/>");
       },
       {"-", "-", "-", "-"}, {"external sheetMetadata relationship is unsupported; cell pictures may be missing"}},
      {"two rich-value parts",
       [](PictureParts& p) {
         // Two different targets for one type are a conflict, and neither is chosen. The data part
         // then counts as missing, which explains the second notice.
         p.workbook_rels += PictureParts::relationship("rIdV2", "rdRichValue", "richData/other.xml", true);
       },
       {"-", "-", "-", "-"},
       {"conflicting rdRichValue relationships; cell pictures may be missing",
        "missing rich-value data relationship; cell pictures were not loaded"}},
      {"the same rich-value part twice",
       [](PictureParts& p) {
         // A leading slash means the package root and the case of part names does not matter, so
         // this target is the same part as the relative one and no conflict arises.
         p.workbook_rels += PictureParts::relationship("rIdV2", "rdRichValue", "/XL/richData/rdrichvalue.xml", true);
       },
       kAllShown, {}},
      {"no rich-value structures",
       [](PictureParts& p) { p.workbook_rels.erase(p.workbook_rels.find("<Relationship Id=\"rIdS\"")); },
       {"-", "-", "-", "-"},
       {"missing rich-value structure or image relationships; cell pictures were not loaded"}},
      {"a damaged rich-value part", [](PictureParts& p) { p.values = "<other/>"; }, {"-", "-", "-", "-"},
       {"invalid cell-picture part xl/richData/rdrichvalue.xml"}},
      {"no future metadata", [](PictureParts& p) { p.future.clear(); }, {"-", "-", "-", "-"},
       {"missing XLRICHVALUE future metadata; cell pictures were not loaded"}},
      {"blocks of another type or out of range",
       [](PictureParts& p) {
         // The first block names type 1 instead of 2, and the third asks for future block 3 when
         // the list ends at 2. Only B1's block is still whole.
         p.value_metadata = R"(<valueMetadata><bk><rc t="1" v="0"/></bk><bk><rc t="2" v="1"/></bk>)"
                            R"(<bk><rc t="2" v="3"/></bk></valueMetadata>)";
       },
       {"-", "Photo/image/jpeg", "-", "-"}, {}},
      {"the same image with two texts",
       [](PictureParts& p) { p.values.replace(p.values.rfind("Logo"), 4, "Other"); },
       {"Logo/image/png", "Photo/image/jpeg", "Other/image/png", "-"}, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh default parts, so no change carries over into the next one.
    PictureParts parts;
    c.change(parts);
    const XlsxRead r = read(parts);
    EXPECT_EQ(shown(r), c.shown) << c.what;
    std::vector<std::string_view> about_pictures;
    // The general notice about value metadata is left out, as D1 can raise it whatever the case is
    // about. The views point into r.notices, so r has to live until the comparison.
    for (const std::string& n : r.notices)
      if (n.find("picture") != std::string::npos && !n.starts_with("some cells have unsupported"))
        about_pictures.push_back(n);
    // The whole list is compared, so an extra, missing or reordered notice fails the case.
    EXPECT_EQ(about_pictures, c.notices) << c.what;
  }
  // Two texts for one image part give two picture objects.
  PictureParts parts;
  // The last "Logo" belongs to the third rich value, so C1 gets another text while its image stays
  // the one A1 uses.
  parts.values.replace(parts.values.rfind("Logo"), 4, "Other");
  const XlsxRead r = read(parts);
  const auto& pictures = r.workbook.sheets.front()->cell_pictures;
  // The text is part of the picture object, so cells can share one object only when both image and
  // text agree.
  EXPECT_NE(pictures.at(CellRef{0, 0}).get(), pictures.at(CellRef{0, 2}).get());
}

TEST_F(CellPictures, TooManyRecordsEndTheReadOfPicturesOnly) {
  PictureParts parts;
  parts.value_metadata = "<valueMetadata>";
  // The blocks are empty, so it is their number alone that stops the read, not anything in them.
  for (int i = 0; i < 100'001; ++i) parts.value_metadata += "<bk/>";
  parts.value_metadata += "</valueMetadata>";
  const XlsxRead r = read(parts);
  // Even A1 to C1 lose their pictures, as the error gives up the picture data as a whole, but the
  // workbook itself still loads.
  EXPECT_EQ(shown(r), (Shown{"-", "-", "-", "-"}));
  EXPECT_TRUE(std::count(r.notices.begin(), r.notices.end(),
                         "cell-picture data could not be read (the file is too large: too many cell-picture metadata "
                         "records); scalar fallbacks were retained"));
  // The cells keep their values.
  EXPECT_TRUE(r.workbook.sheets.front()->cell_at(0, 0)->value.is_error());
}

TEST(CellImage, KindAndSizeFromTheFirstBytes) {
  struct Case {
    std::string bytes;
    std::string_view mime;  // empty: refused
    // The sizes default to zero so that refused cases can leave them out; they are not compared
    // there.
    uint32_t width = 0, height = 0;
  };
  const std::string frame = jpeg(640, 480);
  // Both limits are tried at their edges. 8192 by 1953 is 15,998,976 pixels and passes, while 4001
  // by 4000 is 16,004,000 and fails although each side is allowed. The 32-byte PNG is one byte
  // short of its 33-byte header. A restart marker such as D0 has no length field, so the reader
  // must step over it without taking the next bytes as a length; substr(2) drops the frame's own
  // start marker to make room for the new beginning.
  const std::vector<Case> cases{
      {png(1, 1), "image/png", 1, 1},
      {png(8192, 1953), "image/png", 8192, 1953},
      {png(8193, 1), ""},
      {png(4001, 4000), ""},  // more than 16 million pixels
      {png(0, 5), ""},
      {png(2, 3).substr(0, 32), ""},  // too short to hold its header
      {frame, "image/jpeg", 640, 480},
      {std::string("\xFF\xD8\xFF\xFF\xD0", 5) + frame.substr(2), "image/jpeg", 640, 480},  // fill byte, restart marker
      {std::string("\xFF\xD8\xFF\xDA\x00\x04..", 8) + frame.substr(2), ""},  // scan data before any frame
      {std::string("\xFF\xD8\xFF\xE0\x00\x40", 6), ""},                      // a segment running past the end
      {std::string("\xFF\xD8\xFF\xC0\x00\x06\x08\x00\x01\x00", 10), ""},    // a frame too short to hold the size
      {"GIF89a" + std::string(40, '\0'), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const auto kind = sniff_cell_image(c.bytes);
    // A refused case ends here, because there is no kind to read a size from.
    if (c.mime.empty()) {
      EXPECT_FALSE(kind.has_value()) << c.bytes.size();
      continue;
    }
    // ASSERT stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(kind.has_value()) << c.mime << " " << c.width;
    EXPECT_EQ(kind->mime, c.mime);
    EXPECT_EQ(kind->width, c.width);
    EXPECT_EQ(kind->height, c.height);
  }
}

}  // namespace
}  // namespace tavix
