#include "src/fonti/oracle_client.h"

#include <dlfcn.h>

#include <cstdlib>
#include "src/fonti/text_fill.h"
#include <mutex>

namespace tavix::fonti {

namespace {

class RuntimeClient : public OracleClient {
 public:
  std::expected<void, OracleError> initialise(std::string_view) override {
    std::call_once(once_, [this] { load(); });
    if (!library_) return std::unexpected(OracleError{load_error_});
    return {};
  }

  std::expected<std::unique_ptr<OracleConnection>, OracleError> connect(const OracleCredentials&) override {
    return std::unexpected(OracleError{
        "DPI-1050: this program cannot drive the Oracle client library it found; install Oracle Instant Client 19 "
        "or later"});
  }

 private:
  void load() {
    std::string tried;
    for (const auto& name : oracle_library_names()) {
      library_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (library_) return;
      if (!tried.empty()) tried += "; ";
      const char* e = dlerror();
      tried += e ? e : name.c_str();
    }
    load_error_ = fill("DPI-1047: Cannot locate a 64-bit Oracle Client library: \"{}\"", tried);
  }

  std::once_flag once_;
  void* library_ = nullptr;
  std::string load_error_;
};

}  // namespace

std::vector<std::string> oracle_library_names() {
  std::vector<std::string> names;
  if (const char* home = std::getenv("ORACLE_HOME"); home && *home) names.push_back(std::string(home) + "/lib/libclntsh.so");
  names.push_back("libclntsh.so");
  return names;
}

OracleClient& oracle_runtime_client() {
  static RuntimeClient client;
  return client;
}

}  // namespace tavix::fonti
