// The plain-text reader of the document converters, with the text decoding
// behind it: the first byte picks an encoding label, the rest are the file's
// bytes. Read, write as text and as a web page, read the text back.
// Properties: no crash or hang, every decoded text is valid UTF-8, and text
// written from a read document reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "word/formats/flow_convert.h"
#include "word/formats/html/html_writer.h"
#include "word/formats/plain_text.h"
#include "word/formats/text_decoding.h"

using namespace tavix;
using namespace tavix::formats;

namespace {

constexpr std::string_view kLabels[] = {"utf-8", "latin1", "utf-16le", "utf-16be", "shift_jis", "gbk", "big5",
                                        "euc-kr", "koi8-r", "windows-1251", "iso-2022-jp", "x-user-defined",
                                        "replacement", "macintosh", "euc-jp", "nothing"};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view label = kLabels[data[0] % std::size(kLabels)];
  fuzz::check(fuzz::valid_utf8(decode_text_bytes(bytes)), "decode_text_bytes gave invalid UTF-8");
  if (auto labelled = decode_with_label(bytes, label)) fuzz::check(fuzz::valid_utf8(*labelled), "decode_with_label", label);
  (void)looks_like_text(bytes);

  const word::Document doc = document_from_text_bytes(bytes);
  const std::string text = document_to_plain_text(doc);
  fuzz::check(fuzz::valid_utf8(text), "written text is not UTF-8");
  (void)write_html(flow_from_document(doc, false), "en");
  // A leading U+FEFF reads as a byte-order mark: compare without it.
  std::string_view expected = text;
  if (expected.starts_with("\xEF\xBB\xBF")) expected.remove_prefix(3);
  const std::string again = document_to_plain_text(document_from_text_bytes(text));
  if (again != expected && !text.starts_with("\xEF\xBB\xBF")) fuzz::fail("text round trip", text, again);
  return 0;
}
