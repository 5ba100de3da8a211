#include "common/pdf/pdf_syntax.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace tavix {
namespace {

std::string inflate(const std::string& packed, size_t size) {
  std::string out(size, '\0');
  uLongf n = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()),
            Z_OK);
  out.resize(n);
  return out;
}

TEST(PdfSyntax, DeflateRoundTrips) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "0 0 1 rg 10 20 30 40 re f\n";
  const std::string packed = pdf_deflate(text);
  ASSERT_FALSE(packed.empty());
  EXPECT_LT(packed.size(), text.size() / 10);
  EXPECT_EQ(inflate(packed, text.size()), text);
}

TEST(PdfSyntax, WholeTextStringKeepsLongTextsAndMarksBadBytes) {
  EXPECT_EQ(pdf_text_string_whole(std::string(2000, 'x')).size(), 2002u);
  EXPECT_EQ(pdf_text_string_whole("a\xFF"), "<FEFF0061FFFD>");
  EXPECT_EQ(pdf_text_string_whole("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>");
}

// The cross-reference table points at every object written, a gap is free,
// and compressed streams carry the filter and the packed length.
TEST(PdfSyntax, FileOffsetsAndStreams) {
  PdfFile file;
  const uint64_t a = file.reserve(), gap = file.reserve(), b = file.reserve();
  EXPECT_EQ(gap, 2u);
  file.begin(a);
  file.out() += "<< /Type /Catalog >>";
  file.end();
  std::string data(1000, 'q');
  file.stream(b, "/Type /Test", data, true);
  const std::string pdf = file.finish("/Root 1 0 R");
  const size_t obj1 = pdf.find("1 0 obj"), obj3 = pdf.find("3 0 obj");
  ASSERT_NE(obj1, std::string::npos);
  ASSERT_NE(obj3, std::string::npos);
  const size_t xref = pdf.find("xref\n0 4\n");
  ASSERT_NE(xref, std::string::npos);
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 n \n", obj1);
  EXPECT_NE(pdf.find(line, xref), std::string::npos);
  std::snprintf(line, sizeof line, "%010zu 00000 n \n", obj3);
  EXPECT_NE(pdf.find(line, xref), std::string::npos);
  EXPECT_NE(pdf.find("0000000000 00001 f \n", xref), std::string::npos);
  EXPECT_NE(pdf.find("/Type /Test /Filter /FlateDecode /Length "), std::string::npos);
  EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
  // Short or incompressible data stays as it is.
  PdfFile small;
  small.stream(small.reserve(), "", "abc", true);
  const std::string s = small.finish("");
  EXPECT_NE(s.find("<< /Length 3 >>\nstream\nabc\nendstream"), std::string::npos);
}

// Streams deflated later, many side by side, land where they were given:
// the table points at each object, each stream inflates to its data, and
// plain objects written between them keep their places; past 64 MB the
// pending streams are packed in more than one batch. Every run makes the
// same bytes.
TEST(PdfSyntax, DeferredStreamsKeepTheirPlaces) {
  const auto build = [](size_t streams, size_t size) {
    PdfFile file;
    std::vector<std::string> data;
    for (size_t k = 0; k < streams; ++k) {
      std::string d;
      while (d.size() < size) d += std::to_string(k) + " 0 0 1 rg " + std::to_string(d.size() % 977) + " re f\n";
      const uint64_t plain = file.reserve(), stream = file.reserve();
      file.begin(plain);
      file.out() += "<< /Plain " + std::to_string(k) + " >>";
      file.end();
      file.stream(stream, "/Kind /Test", d, true);
      data.push_back(std::move(d));
    }
    return std::pair{file.finish("/Root 1 0 R"), data};
  };
  for (const size_t size : {size_t(100), size_t(40'000), size_t(1'700'000)}) {
    const auto [pdf, data] = build(40, size);
    const size_t xref = pdf.find("xref\n0 81\n");
    ASSERT_NE(xref, std::string::npos) << size;
    for (uint64_t n = 1; n <= 80; ++n) {
      const uint64_t offset = std::stoull(pdf.substr(xref + 10 + 20 * n, 10));
      ASSERT_EQ(pdf.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
      if (n % 2 == 1) continue;
      const std::string& d = data[n / 2 - 1];
      const size_t length_at = pdf.find("/Length ", offset) + 8;
      const size_t length = std::stoull(pdf.substr(length_at, 12));
      const size_t body = pdf.find(">>\nstream\n", offset) + 10;
      EXPECT_EQ(inflate(pdf.substr(body, length), d.size()), d) << n;
      EXPECT_EQ(pdf.compare(body + length, 10, "\nendstream"), 0) << n;
    }
    EXPECT_EQ(build(40, size).first, pdf) << "the same bytes on every run";
  }
}

}  // namespace
}  // namespace tavix
