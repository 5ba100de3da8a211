// The SQL Server answers as the TDS client reads them: any bytes give
// events or one clear error, never a crash, a hang or memory beyond what
// the bytes carry. The first byte picks the reader:
//   0: the rest is a packet stream (headers included) of a tabular answer;
//   1: the rest is the answer's token stream, cut into packets of a size
//      taken from the second byte;
//   2: the rest is a pre-login answer;
//   3: the rest is an SQL Server Browser answer.
// Every row's values are turned into cell values as the connector does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "src/fonti/sqlserver_value.h"
#include "src/fonti/tds_protocol.h"

using namespace tavix::fonti;

namespace {

void read_answer(TdsPacketSource& source) {
  TdsTokenReader reader(source);
  size_t columns = 0;
  for (int events = 0; events < 100000; ++events) {
    auto event = reader.next();
    if (!event) {
      tavix::fuzz::check(!event.error().empty(), "an error without a text", "", "");
      return;
    }
    if (std::holds_alternative<TdsEndOfMessage>(*event)) return;
    if (auto* meta = std::get_if<TdsMetadata>(&*event)) columns = meta->columns.size();
    if (auto* row = std::get_if<TdsRow>(&*event)) {
      tavix::fuzz::check(row->values.size() == columns, "a row of another width than its metadata", "", "");
      for (const auto& v : row->values) {
        ExtValue cell = sqlserver_value(v);
        if (auto* d = std::get_if<ExtDate>(&cell))
          tavix::fuzz::check(d->month >= 1 && d->month <= 12 && d->day >= 1 && d->day <= 31, "an impossible date", "", "");
        if (auto* t = std::get_if<ExtDateTime>(&cell))
          tavix::fuzz::check(t->hour < 24 && t->minute < 60 && t->second < 60, "an impossible time", "", "");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      TdsMemorySource source(rest);
      read_answer(source);
      break;
    }
    case 1: {
      if (rest.empty()) return 0;
      size_t packet = 9 + rest[0] * 16;
      auto packets = tds_packets(kTdsTabularResult, rest.subspan(1), packet);
      TdsMemorySource source(packets);
      read_answer(source);
      break;
    }
    case 2: (void)tds_parse_prelogin(rest); break;
    case 3: (void)tds_browser_port(rest, "SQLEXPRESS"); break;
  }
  return 0;
}
