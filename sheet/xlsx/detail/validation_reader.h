// Data validations and the threshold values of conditional formats as the
// worksheet part stores them. Formula texts come out in the model's form;
// a literal list keeps its quotes.
#pragma once

#include "sheet/model/cond_format.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <optional>
#include <string_view>

namespace tavix {

// None when the element names no usable cell. The cells come from `sqref`
// or, in the extension form, from an `sqref` child; a formula from the
// `formula1`/`formula2` text or its `f` child.
std::optional<Validation> read_data_validation(const SheetXmlElement& element);

// "notBetween", "equal", ... (letter case counts); anything else Between.
CompareOp read_comparison_operator(std::optional<std::string_view> text);

// A `cfvo` with a `val` attribute.
CfValueKind read_cf_value(const SheetXmlElement& element);

// A `cfvo` of a colour scale, data bar or icon set: its `val`, or failing
// that the text of its `f` child (the extension form).
CfValueKind decode_cfvo(const SheetXmlElement& element);

// The `dataValidations` element: each usable `dataValidation` appended.
void read_data_validations(Sheet& sheet, const SheetXmlElement& element);

}  // namespace tavix
