/*
 * Decides which parts and XML elements of one worksheet are carried through to saving although the
 * model has no place for them. scan_sheet_objects walks the sheet's XML and fills a
 * SheetObjectScan with relationship ids, namespace declarations and whole elements.
 * keep_sheet_items later matches those ids with the sheet's relationships and lets the PartKeeper
 * collect the target parts into one KeptParts. Its steps share one visited set and the keeper's
 * budgets, so their order decides which item meets an exhausted budget. A failure becomes a notice
 * for the item concerned and the read goes on.
 */
#include "sheet/xlsx/kept/sheet_items.h"

#include <algorithm>
#include <array>

#include "sheet/core/text.h"

#include "common/text/utf8.h"
#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/kept/kept_xml.h"
#include "sheet/xlsx/kept/vml_shapes.h"
#include "sheet/xlsx/detail/xml_encoding.h"
#include "sheet/xlsx/writers/xml_names.h"

namespace tavix {
namespace {

// This list decides both whether a sheet is scanned and whether keep_sheet_objects runs. If the
// two differed, a sheet could arrive there unscanned and lose its objects. vmlDrawing is not in
// it, so a drawing alone does not cause a scan.
constexpr std::array<std::string_view, 6> kObjectKinds{"printerSettings", "oleObject", "ctrlProp",
                                                       "control",         "image",     "package"};
// These parts are kept from the sheet's relationships alone, so they do not depend on the scan
// having succeeded.
constexpr std::array<std::string_view, 2> kTableKinds{"queryTable", "tableSingleCells"};
constexpr std::array<std::string_view, 1> kPrinterSettings{"printerSettings"};

std::string sheet_prefix(std::string_view sheet_name) {
  std::string out = "sheet \"";
  out += sheet_name;
  out += "\": ";
  return out;
}

// The worksheet text: a UTF-8 byte-order mark dropped, UTF-16 converted;
// `storage` holds a converted text.
std::string_view decode_sheet_text(std::string_view b, std::string& storage) {
  // The result is a view into the caller's bytes or into `storage`, so both must outlive its use.
  if (b.starts_with("\xEF\xBB\xBF")) return b.substr(3);
  if (std::optional<std::string> converted = utf16_document_as_utf8(b)) return storage = std::move(*converted);
  return b;
}

// Returns false when the reader reports damage or a child is cut off. Whatever was put into `scan`
// before that stays there, and the caller has to clear it.
bool scan_text(std::string_view text, SheetObjectScan& scan) {
  using Kind = StrictXmlEvent::Kind;
  StrictXmlReader reader(text);
  bool in_root = false;
  while (true) {
    auto event = reader.next();
    if (!event) return false;
    if (!*event) return true;
    const StrictXmlEvent& e = **event;
    if (!in_root) {
      if (e.kind == Kind::Start) {
        in_root = true;
        // Kept elements are cut out of the root that declares their prefixes, so the declarations
        // are collected for them. A bare "xmlns:" (6 characters) and a value holding a double
        // quote are skipped; attributes that cannot be parsed count as none.
        for (const RawXmlAttribute& a : raw_xml_attributes(e.attrs).value_or(std::vector<RawXmlAttribute>{}))
          if (a.name.size() > 6 && a.name.starts_with("xmlns:") && a.value.find('"') == std::string_view::npos)
            scan.declarations.emplace_back(std::string(a.name.substr(6)), std::string(a.value));
      } else if (e.kind == Kind::Empty || e.kind == Kind::End) {
        // An empty root such as <worksheet/> has no children, which is a successful scan with
        // nothing found.
        return true;
      }
      continue;
    }
    if (e.kind == Kind::End) return true;  // the root's end
    if (e.kind != Kind::Start && e.kind != Kind::Empty) continue;
    const std::string_view name = local_part(e.name);
    const std::string_view tag = text.substr(e.begin, e.end - e.begin);
    if (name == "legacyDrawing") scan.legacy_drawing_id = element_relationship_id(tag);
    else if (name == "pageSetup") scan.page_setup_id = element_relationship_id(tag);
    // Of the childless elements just picture matters: its relationship id sits on its own tag,
    // while controls and oleObjects hold theirs in children.
    if (e.kind == Kind::Empty) {
      if (name == "picture") keep_sheet_element(scan.elements, tag, name, scan.declarations);
      continue;
    }
    // The child's content is passed over whole, up to its end tag.
    std::size_t end = e.end;
    // Depth is 2 after a child's start tag and returns to 1 at its end tag. For
    // <controls><control/></controls> the loop reads the inner element, then the end tag, and
    // leaves `end` just past it. An end event in the outer loop can therefore belong to the root
    // alone.
    while (reader.depth() > 1) {
      auto inner = reader.next();
      if (!inner || !*inner) return false;
      end = (*inner)->end;
    }
    // AlternateContent is taken as a whole because controls may be wrapped in it. An element over
    // 4 MiB (4,194,304 bytes) is left out and the scan goes on.
    if ((name == "picture" || name == "controls" || name == "oleObjects" || name == "AlternateContent") &&
        end - e.begin <= kMaxKeptElementBytes)
      keep_sheet_element(scan.elements, text.substr(e.begin, end - e.begin), name, scan.declarations);
  }
}

// The result points into `list` and is valid as long as the list is unchanged. With internal_only,
// an external match is passed over and the search continues.
const PackageRelationship* first_with_id(const std::vector<PackageRelationship>& list, std::string_view id,
                                         bool internal_only) {
  for (const PackageRelationship& r : list)
    if (r.id == id && (!internal_only || !r.external)) return &r;
  return nullptr;
}

// The legacy VML drawing of the sheet's kept controls and objects, without
// its note shapes, with the parts its shapes use; the reason when it cannot
// be kept.
std::expected<void, std::string> keep_vml_drawing(PartKeeper& keeper, XlsxReadContext& context, KeptParts& kept,
                                                  PartNameSet& visited,
                                                  const std::vector<PackageRelationship>& relationships,
                                                  const SheetObjectScan& scan) {
  const PackageRelationship* r =
      scan.legacy_drawing_id ? first_with_id(relationships, *scan.legacy_drawing_id, true) : nullptr;
  if (!r) return std::unexpected(std::string("the sheet has no VML drawing"));
  if (keeper.byte_budget == 0) return std::unexpected(std::string("it is too large"));
  // The read is limited by whichever is smaller, the bytes left in the budget or 16 MiB.
  auto bytes = context.package.read_part(r->target, std::min(keeper.byte_budget, kMaxKeptVmlBytes));
  if (!bytes) {
    if (bytes.error().kind == SpreadsheetFileErrorKind::TooLarge) return std::unexpected(std::string("it is too large"));
    return std::unexpected(spreadsheet_file_error_message(bytes.error()));
  }
  if (!*bytes) return std::unexpected(r->target + " is missing");
  // The bytes are charged before the remaining checks, so a drawing refused below has still used
  // its share. The min keeps the unsigned budget from wrapping below zero.
  keeper.byte_budget -= std::min<uint64_t>(keeper.byte_budget, (*bytes)->size());
  if (!utf8::is_well_formed(**bytes)) return std::unexpected(std::string("the VML drawing is not UTF-8"));
  // Notes are written from the model's comments, so shapes kept for them here would come back a
  // second time.
  std::string filtered = strip_note_shapes(**bytes);
  auto vml_relationships = read_part_relationships(context.package, r->target);
  if (!vml_relationships) return std::unexpected(std::move(vml_relationships.error()));
  // The drawing numbers its relationships separately: its rId1 may be an image while the sheet's
  // rId1 is printer settings. The scratch set takes the drawing's relationships, and just the
  // parts move on to `kept`.
  KeptParts scratch;
  if (auto done = keep_related_parts(keeper, context, scratch, *vml_relationships, visited); !done)
    return std::unexpected(std::move(done.error()));
  for (KeptPart& p : scratch.parts) kept.parts.push_back(std::move(p));
  // The relationships are moved out here, so this has to come after keep_related_parts has used
  // them.
  kept.vml_drawing = std::make_shared<const KeptPart>(KeptPart{r->target, std::string(xlsx_names::kVmlDrawingType),
                                                               std::move(*vml_relationships),
                                                               std::make_shared<const std::string>(std::move(filtered))});
  return {};
}

// Printer settings go first, so a missing or refused drawing does not cost them. The drawing comes
// before the elements because controls and objects are of no use without their shapes.
void keep_sheet_objects(PartKeeper& keeper, XlsxReadContext& context, std::string_view sheet_name,
                        const std::vector<PackageRelationship>& relationships, KeptParts& kept, PartNameSet& visited,
                        const SheetObjectScan& scan) {
  const std::string prefix = sheet_prefix(sheet_name);
  if (scan.state != SheetObjectScan::State::Read) {
    push_notice(context.notices, prefix + "controls and embedded objects could not be read and were dropped");
    return;
  }
  if (scan.page_setup_id && !relationships.empty()) {
    for (const PackageRelationship& r : relationships) {
      if (r.id != *scan.page_setup_id || !relationship_kind_in(r, kPrinterSettings)) continue;
      const std::array<PackageRelationship, 1> one{r};
      // The second field holds the relationship id here, not XML. The element loop below does not
      // parse it, since it runs over the local list and not over kept.elements.
      if (auto done = keep_related_parts(keeper, context, kept, one, visited))
        kept.elements.push_back(KeptElement{"pageSetup", r.id});
      else
        push_notice(context.notices, prefix + "printer settings were dropped: " + done.error());
      break;
    }
  }
  // The scan is const, while this list may be filtered and its elements moved from.
  std::vector<KeptElement> elements = scan.elements;
  const bool needs_drawing =
      std::any_of(elements.begin(), elements.end(), [](const KeptElement& e) { return e.name != "picture"; });
  if (needs_drawing) {
    if (auto done = keep_vml_drawing(keeper, context, kept, visited, relationships, scan); !done) {
      push_notice(context.notices, prefix + "controls and embedded objects were dropped: " + done.error());
      keep_background_picture(elements);
    }
  }
  for (KeptElement& element : elements) {
    std::string reason;
    // Three steps can fail: finding the ids in the text, matching each with a relationship, and
    // keeping the targets. An empty reason afterwards means that all passed.
    if (const auto ids = relationship_ids_in(element.text); !ids) {
      reason = "its XML is damaged";
    } else if (const auto targets = resolve_relationship_ids(*ids, relationships); !targets) {
      reason = "it refers to a missing relationship";
    } else if (auto done = keep_related_parts(keeper, context, kept, *targets, visited); !done) {
      reason = std::move(done.error());
    }
    if (reason.empty()) kept.elements.push_back(std::move(element));
    else push_notice(context.notices, prefix + element.name + " were dropped: " + reason);
  }
  // Asked of what was really kept, not of the scan: if each control and object failed above, the
  // drawing has nothing left to carry and is released.
  const bool objects = std::any_of(kept.elements.begin(), kept.elements.end(), [](const KeptElement& e) {
    return e.name == "controls" || e.name == "oleObjects";
  });
  if (objects) push_notice(context.notices, prefix + "embedded objects and form controls are not shown; they are kept for saving");
  else kept.vml_drawing.reset();
}

}  // namespace

bool sheet_needs_object_scan(const std::vector<RelationshipRecord>& relationships) {
  for (const RelationshipRecord& r : relationships)
    for (std::string_view k : kObjectKinds)
      if (equals_ascii_caseless(r.kind(), k)) return true;
  return false;
}

SheetObjectScan scan_sheet_objects(std::string_view bytes) {
  SheetObjectScan scan;
  std::string storage;
  const std::string_view text = decode_sheet_text(bytes, storage);
  // The UTF-8 check comes first, so the XML reader is not run on malformed text.
  scan.state = utf8::is_well_formed(text) && scan_text(text, scan) ? SheetObjectScan::State::Read
                                                                    : SheetObjectScan::State::Failed;
  // Elements found before the damage are discarded. Ids may remain, but keep_sheet_objects stops
  // at the state before it looks at them.
  if (scan.state == SheetObjectScan::State::Failed) scan.elements.clear();
  return scan;
}

std::shared_ptr<const KeptParts> keep_sheet_items(PartKeeper& keeper, XlsxReadContext& context,
                                                  std::string_view part_name, std::string_view sheet_name,
                                                  const SheetObjectScan& scan) {
  if (!keeper.keep) return nullptr;
  auto relationships = read_part_relationships(context.package, part_name);
  if (!relationships) {
    push_notice(context.notices, "sheet \"" + std::string(sheet_name) + "\": relationships could not be read (" +
                                     relationships.error() + "); unmodelled content was dropped");
    return nullptr;
  }
  KeptParts kept;
  PartNameSet visited;
  // Each table gets its own call, so that one refused table does not take the others with it.
  for (const PackageRelationship& r : *relationships) {
    if (!relationship_kind_in(r, kTableKinds)) continue;
    const std::array<PackageRelationship, 1> one{r};
    if (auto done = keep_related_parts(keeper, context, kept, one, visited); !done)
      push_notice(context.notices, sheet_prefix(sheet_name) + std::string(r.kind()) +
                                       " was dropped: " + done.error());
  }
  const bool objects = std::any_of(relationships->begin(), relationships->end(),
                                   [](const PackageRelationship& r) { return relationship_kind_in(r, kObjectKinds); });
  if (objects) keep_sheet_objects(keeper, context, sheet_name, *relationships, kept, visited, scan);
  // Null stands for "nothing kept", so callers need not tell an empty set from a missing one.
  if (kept.empty()) return nullptr;
  return std::make_shared<const KeptParts>(std::move(kept));
}

void keep_background_picture(std::vector<KeptElement>& elements) {
  std::erase_if(elements, [](const KeptElement& e) { return e.name != "picture"; });
}

}  // namespace tavix
