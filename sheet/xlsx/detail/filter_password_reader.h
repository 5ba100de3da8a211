// Two self-contained readers: an `autoFilter` element (of a worksheet or a
// table part) into the model's AutoFilter, and the password attributes of a
// protection element into a PasswordHash. Neither fails; what they cannot
// use is dropped. The password attributes are only ever copied into the
// hash record, never into a notice.
#pragma once

#include "sheet/model/password_hash.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// None without a usable `ref`. Only a date filter pushes a notice.
std::optional<AutoFilter> read_auto_filter(XlsxReadContext& context, const SheetXmlElement& element);

// A `customFilter`'s (comparison, value): "lessThan" gives "<", ...; any
// other operator "=".
filter::Comparison read_custom_filter_condition(const SheetXmlElement& element);

// The attribute name under a prefix: ("workbook", "algorithmName") gives
// "workbookAlgorithmName"; an empty prefix gives the name unchanged.
std::string prefixed_attribute_name(std::string_view prefix, std::string_view name);

// The iterated attributes win over a legacy `password`; an unreadable legacy
// value gives an iterated record with empty fields, which no password
// matches. None when the element carries no password at all.
std::optional<PasswordHash> read_password_hash(const SheetXmlElement& element, std::string_view prefix);

}  // namespace tavix
