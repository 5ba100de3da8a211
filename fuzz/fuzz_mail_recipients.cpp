// The mail merge's recipient-list reader over file bytes: the first byte
// picks the file name the bytes come with (no name, a text list or a
// workbook of each kind) and whether the first row names the fields.
// Properties: no crash; a list keeps within 1,000 fields and 100,000
// records and every record has one text per field; delimited text gives at
// most a header row and 100,000 records, none of them blank.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/recipients.h"

namespace {

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_mail_recipients", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix::word;
  if (size == 0) return 0;
  static constexpr std::string_view kNames[] = {"", "list.csv", "list.txt", "list.xlsx", "list.ods", "list.xls", "LIST.XLSM", "list"};
  const std::string_view name = kNames[data[0] % std::size(kNames)];
  tavix::JsonValue args = tavix::JsonValue::object();
  if (data[0] & 0x08) args["headers"] = false;
  if (data[0] & 0x10) args["sheet"] = 1 + (data[0] >> 5);
  if ((data[0] & 0xE0) == 0xE0) args["encoding"] = "windows-1252";
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const RecipientRows rows = read_delimited_text(bytes);
  if (rows.size() > kMaxMergeRecords + 1) fail("too many delimited rows");
  for (const auto& row : rows) {
    bool blank = true;
    for (const auto& f : row) blank = blank && f.empty();
    if (blank) fail("a blank row");
  }

  const auto read = read_recipient_bytes(bytes, name, args);
  if (!read || !read->list) return 0;
  const RecipientList& list = *read->list;
  if (list.fields.size() > kMaxMergeFields) fail("too many fields");
  if (list.records.size() > kMaxMergeRecords) fail("too many records");
  for (const MergeRecord& r : list.records)
    if (r.size() != list.fields.size()) fail("a record without one text per field");
  return 0;
}
