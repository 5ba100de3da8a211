// The document JSON form's reader on arbitrary text: a read either fails
// with one message or gives a record that writes, reads back equal and
// writes again to the same bytes. The first byte picks the record; a whole
// document (which has no equality of its own) must read back from its text
// and write the same bytes again. The command-argument readers get the text
// parsed as a value tree: a read fails with one message without a position,
// or gives a record whose value form reads back equal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

using namespace tavix;
using namespace tavix::word;

namespace {

template <class T>
void round_trip(std::string_view text) {
  const auto first = read_doc_json<T>(text);
  if (!first) {
    fuzz::check(!first.error().message.empty(), "a failed read has a message");
    return;
  }
  const auto written = write_doc_json(*first);
  if (!written) return;  // a number read as finite never fails; other records hold none
  const auto again = read_doc_json<T>(*written);
  fuzz::check(again.has_value(), "written text reads back", *written, again ? "" : again.error().text());
  fuzz::check(*again == *first, "read back equal", *written);
  const auto rewritten = write_doc_json(*again);
  fuzz::check(rewritten.has_value() && *rewritten == *written, "writes the same bytes", *written,
              rewritten ? *rewritten : "");
}

// Whether a message ends in " at line L column C" (a message may quote
// such a text inside the value it describes, never at its end).
bool ends_with_position(std::string_view m) {
  const auto digits_before = [&](std::size_t end) {
    std::size_t i = end;
    while (i > 0 && m[i - 1] >= '0' && m[i - 1] <= '9') --i;
    return i < end ? i : std::string_view::npos;
  };
  std::size_t at = digits_before(m.size());
  if (at == std::string_view::npos || at < 8 || m.substr(at - 8, 8) != " column ") return false;
  at = digits_before(at - 8);
  return at != std::string_view::npos && at >= 9 && m.substr(at - 9, 9) == " at line ";
}

template <class T>
void value_round_trip(std::string_view text) {
  JsonValue value = JsonValue::parse(text, nullptr, false);
  if (value.is_discarded()) return;
  const auto first = record_from_json_value<T>(std::move(value));
  if (!first) {
    fuzz::check(!first.error().empty() && !ends_with_position(first.error()),
                "a failed value read has one message without a position", first.error());
    return;
  }
  const auto written = serialize_value(*first);
  if (!written) return;
  const auto again = record_from_json_value<T>(*written);
  fuzz::check(again.has_value(), "written value reads back", written->dump(), again ? "" : again.error());
  fuzz::check(*again == *first, "value read back equal", written->dump());
}

void document_round_trip(std::string_view text) {
  const auto first = document_from_json(text);
  if (!first) {
    fuzz::check(!first.error().empty(), "a failed read has a message");
    return;
  }
  const auto written = document_to_json(*first);
  if (!written) return;
  const auto again = document_from_json(*written);
  fuzz::check(again.has_value(), "written document reads back", *written, again ? "" : again.error());
  const auto rewritten = document_to_json(*again);
  fuzz::check(rewritten.has_value() && *rewritten == *written, "document writes the same bytes", *written,
              rewritten ? *rewritten : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 20) {
    case 0: round_trip<Settings>(text); break;
    case 1: round_trip<CoreProps>(text); break;
    case 2: round_trip<TextBody>(text); break;
    case 3: round_trip<Source>(text); break;
    case 4: round_trip<CustomProp>(text); break;
    case 5: round_trip<LineSpacing>(text); break;
    case 6: round_trip<Border>(text); break;
    case 7: round_trip<EastAsianLayout>(text); break;
    case 8: round_trip<Color>(text); break;
    case 9: round_trip<Watermark>(text); break;
    case 11: value_round_trip<CharProps>(text); break;
    case 12: value_round_trip<ParaProps>(text); break;
    case 13: value_round_trip<SectionProps>(text); break;
    case 14: value_round_trip<PropChange<CharProps>>(text); break;
    case 15: value_round_trip<Pos>(text); break;
    case 16: value_round_trip<MathPos>(text); break;
    case 17: value_round_trip<TextEffects>(text); break;
    case 18: value_round_trip<Borders>(text); break;
    default: document_round_trip(text); break;
  }
  return 0;
}
