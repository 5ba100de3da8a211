// Data-source passwords in the kernel's key rings (keyutils).
//
// An entry is a "user" key described as "{service}:{account}". It lives in
// the user's persistent key ring, which outlasts the login session (the
// kernel ends it after some days without use), or, where the kernel has no
// persistent key rings, in the user key ring. Lookups search that same
// ring, so a password stored in one session is found in the next.
#include <keyutils.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "src/fonti/fonti.h"

namespace tavix::fonti {

namespace {

std::string key_description(const Source& source) {
  std::string out(kSourceKeyService);
  out += ':';
  out += source_key_store_account(source);
  return out;
}

// The ring the entries go to; on failure the key store's error text.
std::expected<key_serial_t, std::string> password_ring() {
  const key_serial_t persistent = keyctl_get_persistent(-1, KEY_SPEC_PROCESS_KEYRING);
  if (persistent >= 0) return persistent;
  // No persistent rings in this kernel (or refused): the user key ring.
  const key_serial_t user = keyctl_get_keyring_ID(KEY_SPEC_USER_KEYRING, 1);
  if (user >= 0) return user;
  return std::unexpected(std::string("key store: ") + std::strerror(errno));
}

std::optional<key_serial_t> find_key(key_serial_t ring, const std::string& description) {
  const long id = keyctl_search(ring, "user", description.c_str(), 0);
  if (id < 0) return std::nullopt;
  return key_serial_t(id);
}

}  // namespace

std::expected<void, std::string> store_source_password(const Source& source, std::string_view password) {
  auto ring = password_ring();
  if (!ring) return std::unexpected(ring.error());
  // add_key replaces the payload of an entry with the same description.
  const key_serial_t id = add_key("user", key_description(source).c_str(), password.data(), password.size(), *ring);
  if (id < 0) return std::unexpected(std::string("key store: ") + std::strerror(errno));
  return {};
}

std::optional<std::string> load_source_password(const Source& source) {
  auto ring = password_ring();
  if (!ring) return std::nullopt;
  const auto id = find_key(*ring, key_description(source));
  if (!id) return std::nullopt;
  void* buffer = nullptr;
  const long size = keyctl_read_alloc(*id, &buffer);
  if (size < 0) return std::nullopt;
  std::string password(static_cast<const char*>(buffer), std::size_t(size));
  // The copy keyutils made is wiped before it is freed.
  explicit_bzero(buffer, std::size_t(size));
  std::free(buffer);
  return password;
}

bool has_source_password(const Source& source) {
  auto ring = password_ring();
  return ring && find_key(*ring, key_description(source)).has_value();
}

void forget_source_password(const Source& source) {
  auto ring = password_ring();
  if (!ring) return;
  if (const auto id = find_key(*ring, key_description(source))) {
    if (keyctl_invalidate(*id) < 0) keyctl_unlink(*id, *ring);
  }
}

}  // namespace tavix::fonti
