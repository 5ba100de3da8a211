/*
 * Drives the import of received invoices from raw bytes and from files on disk: plain XML, signed
 * envelopes, base64 text, ZIP archives and the portal's CSV list. Each input ends in one
 * ReceivedImport, which gathers the invoices read, a count of skipped inputs and the error texts.
 * The tests check which of the three an input lands in, and that the limits on nesting and
 * inflated size hold. Inputs come from fixture files or are built in memory by the helpers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/package/zip_writer.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {
namespace {

const std::string kDir = TAVIX_RICEVUTE_FIXTURES;

std::string fixture(std::string_view name) {
  std::ifstream in(kDir + "/" + std::string(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // A file that could not be opened leaves the stream in a failed state without end-of-file, so a
  // missing fixture is reported here by name and not only as a puzzling parse result later.
  EXPECT_TRUE(in.good() || in.eof()) << name;
  return s.str();
}

// Starts from an empty result each time, so counts and errors of one input cannot leak into the
// next check.
ReceivedImport one(std::string_view name, std::string_view bytes) {
  ReceivedImport out;
  import_received_input(name, bytes, out);
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + "\n";
  return s;
}

TEST(ReceivedImport, EndingsPickTheRoad) {
  const std::string xml = fixture("IT01234567890_00101.xml");
  struct Case {
    std::string name;
    std::string bytes;
    std::size_t invoices;
    uint32_t skipped;
  } cases[] = {
      {"dir/A.XML", xml, 1, 0},         {"c:\\x\\a.xml.p7m", xml, 1, 0}, {"a.txt", xml, 0, 1},
      {"a.p7s", xml, 0, 1},             {"a.x", xml, 0, 1},              {"empty.xml", "", 0, 1},
      {"meta.xml", "<?xml version='1.0'?><FileMetadati/>", 0, 1},
  };
  // The ending decides, in either letter case, whether the bytes are looked at: the same XML is
  // read as A.XML but skipped as a.txt. Plain XML named .p7m is still read. Empty content, or XML
  // with no invoice in it, is counted as skipped and is not an error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceivedImport r = one(c.name, c.bytes);
    EXPECT_EQ(r.invoices.size(), c.invoices);
    EXPECT_EQ(r.skipped, c.skipped);
    EXPECT_TRUE(r.errors.empty()) << joined(r.errors);
  }
  ReceivedImport r = one("dir/A.XML", xml);
  ASSERT_EQ(r.invoices.size(), 1u);
  // The source keeps only the last part of the path, with its letter case unchanged.
  EXPECT_EQ(r.invoices[0].source, "A.XML");
  EXPECT_FALSE(r.invoices[0].signature_unchecked);
  EXPECT_EQ(r.invoices[0].number, "101");
  EXPECT_EQ(r.invoices[0].total, 122.0);
}

TEST(ReceivedImport, SignedEnvelopesAndBase64) {
  struct Case {
    std::string file;
    std::string number;
    bool envelope;
  } cases[] = {
      {"IT01234567890_00101.xml.p7m", "101", true},     // DER, OpenSSL CMS
      {"IT01234567890_00102b64.xml.p7m", "101", true},  // the same as base64 text
      {"IT01234567890_00102.xml.p7m", "102", true},     // BER, indefinite lengths, segments
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReceivedImport r = one(c.file, fixture(c.file));
    ASSERT_EQ(r.invoices.size(), 1u) << joined(r.errors);
    EXPECT_EQ(r.invoices[0].number, c.number);
    // The flag is set for an invoice taken out of an envelope, whose signature the import does not
    // verify. The plain invoices in this file expect it to be false.
    EXPECT_EQ(r.invoices[0].signature_unchecked, c.envelope);
    EXPECT_EQ(r.invoices[0].source, c.file);
  }
  // A plain invoice as base64 text: decoded, read, no envelope.
  std::string xml = fixture("IT09876543210_00201.xml");
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Three bytes form a 24-bit number that is cut into four 6-bit digits, and missing bytes become
  // '='. A lone trailing byte 0x41 gives n = 0x410000, digits 16 and 16, and so "QQ==".
  for (std::size_t i = 0; i < xml.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(xml[i]) << 16;
    if (i + 1 < xml.size()) n |= static_cast<unsigned char>(xml[i + 1]) << 8;
    if (i + 2 < xml.size()) n |= static_cast<unsigned char>(xml[i + 2]);
    b64 += abc[(n >> 18) & 63];
    b64 += abc[(n >> 12) & 63];
    b64 += i + 1 < xml.size() ? abc[(n >> 6) & 63] : '=';
    b64 += i + 2 < xml.size() ? abc[n & 63] : '=';
    // A group starts at every third byte, so i % 57 == 54 marks the 19th group of a line: 19 * 4 =
    // 76 characters, then a line break. The decoder therefore has to step over line ends.
    if (i % 57 == 54) b64 += "\r\n";
  }
  ReceivedImport r = one("f.xml", b64);
  ASSERT_EQ(r.invoices.size(), 1u) << joined(r.errors);
  EXPECT_FALSE(r.invoices[0].signature_unchecked);

  // A signed receipt has no invoice inside.
  ReceivedImport receipt = one("x/ricevuta.p7m", fixture("ricevuta-firmata.p7m"));
  EXPECT_EQ(joined(receipt.errors), "ricevuta.p7m: Busta firmata senza fattura\n");
}

// Builds DER: tag, definite length, content.
std::string der(unsigned char tag, std::string_view content) {
  std::string out(1, static_cast<char>(tag));
  if (content.size() < 0x80) {
    out += static_cast<char>(content.size());
  } else {
    // 0x82 announces two length bytes, high byte first: 300 bytes of content give 82 01 2C.
    // Content must stay below 65536 bytes, since higher bits of the length would be lost.
    out += static_cast<char>(0x82);
    out += static_cast<char>(content.size() >> 8);
    out += static_cast<char>(content.size() & 0xFF);
  }
  return out + std::string(content);
}

TEST(ReceivedImport, EnvelopeDepthAndHostileNesting) {
  const std::string xml = fixture("IT09876543210_00201.xml");
  auto wrapped = [&](int levels) {
    // The XML sits in an OCTET STRING (0x04) and each level adds a SEQUENCE (0x30) around it. With
    // 12 levels the string is at depth 12 and is still read; with 13 it is one too deep and the
    // envelope counts as holding no invoice.
    std::string e = der(0x04, xml);
    for (int i = 0; i < levels; ++i) e = der(0x30, e);
    return e;
  };
  EXPECT_EQ(one("a.p7m", wrapped(12)).invoices.size(), 1u);  // the outer one is depth 0
  EXPECT_EQ(joined(one("a.p7m", wrapped(13)).errors), "a.p7m: Busta firmata senza fattura\n");
  // A million nested indefinite lengths must not exhaust the stack.
  std::string deep;
  // Each pair opens a SEQUENCE of indefinite length that is never closed, so a reader that
  // recursed once per level without a limit would go 500000 calls deep.
  for (int i = 0; i < 500000; ++i) deep += "\x30\x80";
  ReceivedImport r = one("d.p7m", deep);
  EXPECT_EQ(joined(r.errors), "d.p7m: Busta firmata senza fattura\n");
}

TEST(ReceivedImport, ArchivesReportEveryUnreadMember) {
  ReceivedImport nested = one("in/fatture.zip", fixture("nested.zip"));
  ASSERT_EQ(nested.invoices.size(), 2u) << joined(nested.errors);
  EXPECT_EQ(nested.invoices[0].number, "201");
  EXPECT_EQ(nested.invoices[0].source, "IT09876543210_00201.xml");
  EXPECT_EQ(nested.invoices[1].number, "202");
  EXPECT_EQ(nested.skipped, 1u);  // leggimi.txt; the folder entry counts nowhere
  EXPECT_TRUE(nested.errors.empty()) << joined(nested.errors);

  // One damaged member costs only itself: the other invoice is still read. The error names the
  // archive and then the member, and just its beginning is compared.
  ReceivedImport damaged = one("d.zip", fixture("damaged-member.zip"));
  EXPECT_EQ(damaged.invoices.size(), 1u);
  ASSERT_EQ(damaged.errors.size(), 1u);
  EXPECT_EQ(damaged.errors[0].rfind("d.zip: rotto.xml: elemento illeggibile", 0), 0u) << damaged.errors[0];

  // A member that inflates past the cap is refused, not inflated whole.
  ReceivedImport bomb = one("bomb.zip", fixture("bomb.zip"));
  EXPECT_TRUE(bomb.invoices.empty());
  ASSERT_EQ(bomb.errors.size(), 1u);
  EXPECT_EQ(bomb.errors[0], "bomb.zip: bomba.xml: elemento oltre 64 MiB, non letto");

  ReceivedImport broken = one("x/rotto.zip", "PK not an archive");
  ASSERT_EQ(broken.errors.size(), 1u);
  EXPECT_EQ(broken.errors[0].rfind("x/rotto.zip: ", 0), 0u);
}

std::string zip_of(std::vector<std::pair<std::string, std::string>> members) {
  std::vector<ZipWriteEntry> entries;
  // Members keep the order given. The test of the inflated total relies on this, as its invoice
  // has to come after the members that use up the allowance.
  for (const auto& [name, bytes] : members) entries.push_back({.name = name, .bytes = bytes});
  return *write_zip_archive(entries);
}

TEST(ReceivedImport, ArchiveNestingAndInflatedTotalAreBounded) {
  // Eight archives deep is read; the ninth level is refused with a message.
  const std::string xml = fixture("IT09876543210_00201.xml");
  // The count includes the outermost archive: nest(1) is one ZIP holding f.xml, and nest(3) holds
  // l2.zip, which holds l1.zip, which holds f.xml.
  auto nest = [&](int levels) {
    std::string z = zip_of({{"f.xml", xml}});
    for (int i = 1; i < levels; ++i) z = zip_of({{"l" + std::to_string(i) + ".zip", z}});
    return z;
  };
  EXPECT_EQ(one("a.zip", nest(8)).invoices.size(), 1u);
  ReceivedImport deep = one("a.zip", nest(9));
  EXPECT_TRUE(deep.invoices.empty());
  ASSERT_EQ(deep.errors.size(), 1u);
  EXPECT_NE(deep.errors[0].find("archivi annidati oltre 8 livelli"), std::string::npos) << deep.errors[0];

  // Four members of 64 MiB each fill the 256 MiB one input may inflate:
  // the member after them is refused before it is inflated.
  const std::string zeros(64u << 20, '\0');
  ReceivedImport total =
      one("t.zip", zip_of({{"1.xml", zeros}, {"2.xml", zeros}, {"3.xml", zeros}, {"4.xml", zeros}, {"f.xml", xml}}));
  EXPECT_EQ(total.skipped, 4u);  // NUL bytes hold no invoice element
  EXPECT_TRUE(total.invoices.empty());
  ASSERT_EQ(total.errors.size(), 1u);
  EXPECT_EQ(total.errors[0], "t.zip: f.xml: l'archivio supera 256 MiB decompressi, elemento non letto");
}

TEST(ReceivedImport, FilesAndPortalList) {
  ReceivedImport r = import_received_files(
      {kDir + "/portale.csv", kDir + "/no-such-file.xml", kDir + "/IT01234567890_00101.xml"});
  // The CSV gives the first two invoices and the XML the third. The missing file between them adds
  // an error and does not stop the files after it.
  ASSERT_EQ(r.invoices.size(), 3u) << joined(r.errors);
  EXPECT_EQ(r.invoices[1].supplier_name, "Caffè Santà");  // ISO-8859-1
  EXPECT_EQ(r.invoices[1].taxable, 1234.56);
  EXPECT_EQ(r.invoices[1].document_type, "TD04");
  EXPECT_EQ(r.invoices[0].source, "Elenco portale AdE · SdI 111");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], kDir + "/no-such-file.xml: No such file or directory");
  // A byte-order mark before the header.
  ReceivedImport bom = one("b.csv", "\xEF\xBB\xBFNumero;Data emissione;Denominazione fornitore\n1;2;3\n");
  EXPECT_EQ(bom.invoices.size(), 1u);
}

}  // namespace
}  // namespace tavix::ricevute
