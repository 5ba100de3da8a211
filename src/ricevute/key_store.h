// Secrets in the system key store: the kernel's key rings (keyutils), in the
// user's key ring, as "user" keys described "<service>:<account>". A secret
// never goes to a file, a log or an error text; the error texts here are the
// kernel's own.
//
// The mailbox password is filed under the service "Tavix PEC" with the
// mailbox address, exactly as stored in the settings (not trimmed, letter
// case kept), as the account. Main thread only, like every key-store use.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::ricevute {

inline constexpr std::string_view kPecKeyService = "Tavix PEC";

// Creates the entry or replaces its secret; the key store's error text.
std::expected<void, std::string> key_store_put(std::string_view service, std::string_view account,
                                               std::string_view secret);
// The secret; none for a missing entry and for any failure.
std::optional<std::string> key_store_get(std::string_view service, std::string_view account);
// Deletes the entry; a missing entry and failures are ignored.
void key_store_forget(std::string_view service, std::string_view account);

std::expected<void, std::string> store_pec_password(std::string_view address, std::string_view password);
// An empty stored password counts as none.
std::optional<std::string> load_pec_password(std::string_view address);
// Whether a password is stored, found without reading it (the window asks
// at every frame). An empty one is never stored.
bool has_pec_password(std::string_view address);
void forget_pec_password(std::string_view address);

// "Password non salvata nel portachiavi: {}" in the interface language.
std::string pec_store_failed_text(std::string_view key_store_error);

}  // namespace tavix::ricevute
