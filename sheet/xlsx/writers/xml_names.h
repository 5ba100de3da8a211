// Namespace and relationship-type URIs written by the XLSX writers. One
// place, so that every part names them the same way.
#pragma once

#include <string_view>

#include "common/package/relationships.h"

namespace tavix::xlsx_names {

// Namespaces are compared character by character, so a single changed letter names a different
// vocabulary and readers no longer recognise the elements.
inline constexpr std::string_view kSpreadsheetMl = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The aliases of package_names constants keep the sheet writers and the shared package code on one
// value.
inline constexpr std::string_view kRelationships = package_names::kRelationships;
// The strict form of Office Open XML uses this URI where the transitional form uses
// kRelationships; as strings the two never match.
inline constexpr std::string_view kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view kPackageRelationships = package_names::kPackageRelationships;
inline constexpr std::string_view kContentTypes = package_names::kContentTypes;
// Root vocabulary of the core properties part, whose title, creator and date elements come from
// the Dublin Core namespaces below.
inline constexpr std::string_view kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view kExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
// Typed values, such as the vectors and strings inside the extended properties.
inline constexpr std::string_view kVariantTypes = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
// Home of the Ignorable attribute, which lists the prefixes a reader may skip when it does not
// know them; each listed prefix must also be declared.
inline constexpr std::string_view kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kDublinCoreElements = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kDublinCoreTerms = "http://purl.org/dc/terms/";
inline constexpr std::string_view kDublinCoreTypes = "http://purl.org/dc/dcmitype/";
// Supplies the type attribute that the date elements of the core properties need.
inline constexpr std::string_view kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kDrawingMl = "http://schemas.openxmlformats.org/drawingml/2006/main";

// SpreadsheetML extension namespaces.
inline constexpr std::string_view kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
// The formula and cell range elements inside x14 extension elements belong to this namespace and
// not to kX14.
inline constexpr std::string_view kXm = "http://schemas.microsoft.com/office/excel/2006/main";
inline constexpr std::string_view kRevision = "http://schemas.microsoft.com/office/spreadsheetml/2014/revision";
// Qualifies the properties in the metadata part that mark a formula as a dynamic array.
inline constexpr std::string_view kDynamicArray = "http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray";
inline constexpr std::string_view kRichData = "http://schemas.microsoft.com/office/spreadsheetml/2017/richdata";
inline constexpr std::string_view kRichValueRelationships =
    "http://schemas.microsoft.com/office/spreadsheetml/2022/richvaluerel";
// This names the elements of a threaded comments part; the relationship that leads to the part has
// its own URI, kThreadedCommentRelationship.
inline constexpr std::string_view kThreadedComments =
    "http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments";
inline constexpr std::string_view kFeaturePropertyBag =
    "http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag";
inline constexpr std::string_view kCalcFeatures = "http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures";

// Relationship types outside the transitional relationships namespace.
inline constexpr std::string_view kPersonRelationship = "http://schemas.microsoft.com/office/2017/10/relationships/person";
inline constexpr std::string_view kThreadedCommentRelationship =
    "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment";
inline constexpr std::string_view kRichValueRelationship =
    "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValue";
inline constexpr std::string_view kRichValueStructureRelationship =
    "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueStructure";
// Differs from the two rich value types above in its version segment as well as its last word, so
// it cannot be built from their common prefix.
inline constexpr std::string_view kRichValueRelRelationship =
    "http://schemas.microsoft.com/office/2022/10/relationships/richValueRel";
inline constexpr std::string_view kFeaturePropertyBagRelationship =
    "http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag";
inline constexpr std::string_view kChartExRelationship = package_names::kChartExRelationship;
inline constexpr std::string_view kChartStyleRelationship =
    "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
inline constexpr std::string_view kChartColorStyleRelationship =
    "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
inline constexpr std::string_view kVbaProjectRelationship = package_names::kVbaProjectRelationship;

// Content types of parts that more than one writer adds.
inline constexpr std::string_view kVmlDrawingType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
// Ends in +xml as XML parts usually do, while the VML type above has no such suffix.
inline constexpr std::string_view kSheetMetadataType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml";

}  // namespace tavix::xlsx_names
