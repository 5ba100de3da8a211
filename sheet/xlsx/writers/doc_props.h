// The small parts every package carries beside the workbook and its
// sheets: the document properties, the shared string table, and, when
// needed, the persons of threaded comments, the feature property bag of
// checkbox cells and the metadata of dynamic-array formulas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// docProps/core.xml: title, subject, creator, keywords and description,
// each only when set. No dates: a save must not make two equal workbooks
// differ.
std::string write_core_properties_xml(const DocProps& props);
// docProps/app.xml: the application name and the company when set.
std::string write_app_properties_xml(const DocProps& props);

// xl/sharedStrings.xml: every interned text in index order, with the count
// of references and of distinct texts.
std::string write_shared_strings_xml(const SharedStringTable& table);

// "{00000000-0000-4000-8002-" + k as 12 upper-case hex digits + "}": the id
// threaded comments and the persons part give the k-th author (0-based).
std::string person_id_text(std::size_t k);
// xl/persons/person.xml.
std::string write_persons_xml(const std::vector<std::string>& persons);

// xl/featurePropertyBag/featurePropertyBag.xml: the one bag set every
// checkbox style points at (the first bag is the checkbox).
std::string feature_property_bag_xml();
// xl/metadata.xml for dynamic-array formulas without cell pictures.
std::string dynamic_array_metadata_xml();

}  // namespace tavix
