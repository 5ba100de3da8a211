// Proofing languages: the eleven values every proofing call carries, the
// mapping from language tags, and the normalisation of BCP 47 tags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::word::proof {

enum class ProofLanguage : std::uint8_t {
  English = 0,
  Polish = 1,
  Bulgarian = 2,
  Portuguese = 3,
  Italian = 4,
  Croatian = 5,
  Turkish = 6,
  Russian = 7,
  Czech = 8,
  Indonesian = 9,
  None = 10,
};

// "en-US", "EN", "eng" and no tag give English; "pt_BR" Portuguese;
// unknown tags (and "x-en") give None.
ProofLanguage language_from_tag(std::optional<std::string_view> tag);

// A well-formed tag in its conventional case ("EN_us" gives "en-US"), or
// nothing.
std::optional<std::string> normalize_language_tag(std::string_view tag);

}  // namespace tavix::word::proof
