#include "src/ricevute/key_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <keyutils.h>

#include "src/ricevute/detail/text.h"

namespace tavix::ricevute {

namespace {

std::string description(std::string_view service, std::string_view account) {
  return std::string(service) + ":" + std::string(account);
}

long find_key(const std::string& desc) {
  return keyctl_search(KEY_SPEC_USER_KEYRING, "user", desc.c_str(), 0);
}

}  // namespace

std::expected<void, std::string> key_store_put(std::string_view service, std::string_view account,
                                               std::string_view secret) {
  // The kernel refuses an empty payload; an empty secret counts as none on
  // reading, so storing one removes the entry.
  if (secret.empty()) {
    key_store_forget(service, account);
    return {};
  }
  // add_key replaces the payload of an existing key of the same description.
  key_serial_t key = add_key("user", description(service, account).c_str(), secret.data(), secret.size(),
                             KEY_SPEC_USER_KEYRING);
  if (key < 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::optional<std::string> key_store_get(std::string_view service, std::string_view account) {
  long key = find_key(description(service, account));
  if (key < 0) return std::nullopt;
  void* buffer = nullptr;
  long n = keyctl_read_alloc(static_cast<key_serial_t>(key), &buffer);
  if (n < 0 || !buffer) return std::nullopt;
  std::string secret(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
  // The copy in the library's buffer is wiped before it goes back.
  explicit_bzero(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  return secret;
}

void key_store_forget(std::string_view service, std::string_view account) {
  long key = find_key(description(service, account));
  if (key < 0) return;
  (void)keyctl_unlink(static_cast<key_serial_t>(key), KEY_SPEC_USER_KEYRING);
}

std::expected<void, std::string> store_pec_password(std::string_view address, std::string_view password) {
  return key_store_put(kPecKeyService, address, password);
}

std::optional<std::string> load_pec_password(std::string_view address) {
  auto secret = key_store_get(kPecKeyService, address);
  if (!secret || secret->empty()) return std::nullopt;
  return secret;
}

bool has_pec_password(std::string_view address) { return find_key(description(kPecKeyService, address)) >= 0; }

void forget_pec_password(std::string_view address) { key_store_forget(kPecKeyService, address); }

std::string pec_store_failed_text(std::string_view error) {
  return detail::pick("Password non salvata nel portachiavi: {}", "Password not saved in the keychain: {}", {error});
}

}  // namespace tavix::ricevute
