// The fictional parties of the management examples (names, addresses and
// VAT numbers made up; the VAT numbers carry valid check digits so the
// electronic-invoice export accepts them).
#pragma once

#include <string_view>

namespace tavix::examples {

inline constexpr std::string_view kFirmStreet = "Via dell'Artigianato 14";
inline constexpr std::string_view kFirmPostCode = "40013";
inline constexpr std::string_view kFirmCity = "Castel Maggiore";
inline constexpr std::string_view kFirmProvince = "BO";
inline constexpr std::string_view kFirmVat = "02817341205";
inline constexpr std::string_view kFirmRea = "BO-512873";
inline constexpr std::string_view kFirmIban = "IT60X0542811101000000123456";

inline constexpr std::string_view kCustomerName = "Edilcostruzioni Bianchi Spa";
inline constexpr std::string_view kCustomerStreet = "Via Emilia Ponente 221";
inline constexpr std::string_view kCustomerPostCode = "40133";
inline constexpr std::string_view kCustomerCity = "Bologna";
inline constexpr std::string_view kCustomerProvince = "BO";
inline constexpr std::string_view kCustomerVat = "03745198634";

}  // namespace tavix::examples
