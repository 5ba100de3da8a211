// The Word writers given a model no reader made: paragraph texts taken
// byte for byte (invalid UTF-8, object markers with or without their
// objects, objects past the markers) with runs of fuzzed lengths, saved
// as every Word format. Each save ends, and a package that saves opens.
//
// Input: paragraphs split at "\n"; each paragraph's first byte picks its
// objects (low two bits: how many; the next bits: their kinds) and how its
// runs are cut, the rest is its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/document.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"

using namespace tavix;

namespace {

word::InlineObject object_of_kind(unsigned kind) {
  switch (kind % 6) {
    case 0: return word::InlineObject{word::InlineObject::BookmarkStart{"b"}};
    case 1: return word::InlineObject{word::InlineObject::BookmarkEnd{"b"}};
    case 2: return word::InlineObject{word::InlineObject::ControlStart{}};
    case 3: return word::InlineObject{word::InlineObject::ControlEnd{}};
    case 4: return word::InlineObject{word::InlineObject::Field{"PAGE", "1"}};
    default: return word::InlineObject{word::InlineObject::FieldEnd{}};
  }
}

word::Paragraph paragraph_of(std::string_view line) {
  word::Paragraph p;
  if (line.empty()) return p;
  const unsigned head = static_cast<unsigned char>(line[0]);
  p.text = std::string(line.substr(1));
  for (unsigned k = 0; k < (head & 3); ++k) p.objects.push_back(object_of_kind(head >> (2 + k)));
  // Runs of a few bytes each, bold and plain by turns, cut anywhere (inside
  // a character too): the model's own rule mends what it must.
  const std::uint64_t step = 1 + (head >> 5);
  word::CharProps bold;
  bold.bold = true;
  for (std::uint64_t at = 0, n = 0; at < p.text.size(); at += step, ++n) {
    word::Run r;
    r.len = step;
    if (n % 2 == 1) r.props = bold;
    p.runs.push_back(std::move(r));
  }
  p.normalize_runs();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  word::BlockList blocks;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    blocks.push_back(word::Block::shared(paragraph_of(input.substr(start, end - start))));
    start = end + 1;
  }
  word::Document document;
  document.body = std::move(blocks);
  for (const std::string_view name : {"fuzz.docx", "fuzz.docm", "fuzz.dotx", "fuzz.xml"}) {
    SaveOptions options;
    options.wordml2003 = name == "fuzz.xml";
    auto saved = encode_document(name, document, std::nullopt, options);
    if (!saved || name != "fuzz.docx") continue;
    auto read = read_document(name, *saved, ReadOptions{});
    fuzz::check(bool(read), "a package the writer made does not open", read ? "" : read.error().text);
  }
  return 0;
}
