// The mailbox reader's side of the IMAP dialogue: any bytes from a server
// give responses or an error, never a line or a literal past the limits,
// and any literal goes through the MIME parser without a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "src/ricevute/mailbox.h"

using namespace tavix;
using namespace tavix::ricevute;

namespace {
class Bytes final : public ImapStream {
 public:
  explicit Bytes(std::string_view in) : in_(in) {}
  std::expected<std::size_t, std::string> read_some(char* buf, std::size_t size) override {
    std::size_t n = std::min(size, in_.size() - pos_);
    std::memcpy(buf, in_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::expected<void, std::string> write_all(std::string_view) override { return {}; }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Bytes stream(bytes);
  ImapConnection imap(stream);
  for (int i = 0; i < 8; ++i) {
    auto r = imap.command("NOOP");
    if (!r) {
      fuzz::check(!r.error().empty(), "empty error text", bytes);
      break;
    }
    uint64_t total = 0;
    for (const ImapResponse& resp : *r) {
      fuzz::check(resp.line.size() <= kMaxImapLine, "line past the limit", bytes);
      for (const std::string& lit : resp.literals) {
        total += lit.size();
        (void)invoice_attachments(lit);
      }
    }
    fuzz::check(total <= kMaxImapResponse, "literals past the limit", bytes);
  }
  ReceivedImport out;
  if (auto list = invoice_attachments(bytes))
    for (const Attachment& a : *list) {
      fuzz::check(!a.name.empty(), "attachment without a name", bytes);
      import_received_input(a.name, a.bytes, out);
    }
  return 0;
}
