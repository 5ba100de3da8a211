/*
 * Collects the package parts that relationships lead to, within budgets shared over one read. The
 * keeper is first filled with the package's content types and the decision whether to keep
 * anything; each walk then looks up types in it and lowers its budgets, so earlier calls leave
 * less room for later ones. A walk gathers its parts locally and hands them over only once all its
 * starting relationships have succeeded. It does not look at `keep` itself, so that flag is for
 * the caller to honour.
 */
#include "sheet/xlsx/kept/part_keeper.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/xlsx/kept/kept_relationships.h"
#include "sheet/xlsx/detail/part_paths.h"

namespace tavix {
namespace {

// Every ISO/IEC 29500 Strict namespace starts with these 21 characters.
constexpr std::string_view kStrictPrefix = "http://purl.oclc.org/";

// Stops at the maximum, because a wrapped sum would look small and pass the budget check.
uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t saturating_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

// An override for the exact name wins over the default for its extension.
std::optional<std::string> PartKeeper::content_type(std::string_view part_name) const {
  const std::string name = normalize_part_name(part_name);
  if (const auto it = override_types.find(name); it != override_types.end()) return it->second;
  // The extension is sought in the last segment only, so the dot in "a.b/c" does not count and
  // that name has no default type.
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // The normal form is lower case already, so is the extension.
  if (const auto it = default_types.find(std::string(last.substr(dot + 1))); it != default_types.end())
    return it->second;
  return std::nullopt;
}

PartKeeper new_part_keeper(XlsxReadContext& context) {
  PartKeeper keeper;
  // A failed read of the root relationships is passed over here; the content types then decide
  // alone.
  if (auto root = read_part_relationships(context.package, "")) {
    for (const PackageRelationship& r : *root) {
      if (r.rel_type.starts_with(kStrictPrefix)) {
        keeper.strict = true;
        keeper.keep = false;
      }
    }
  }
  auto bytes = context.package.read_part("[Content_Types].xml", kMaxContentTypesBytes);
  // The outer result fails on a read error, the inner one is empty when the part is missing.
  if (!bytes || !*bytes) {
    keeper.keep = false;
    return keeper;
  }
  auto types = parse_sheet_xml_tree(**bytes);
  if (!types) {
    keeper.keep = false;
    return keeper;
  }
  for (const SheetXmlElement& e : types->children) {
    if (e.name == "Default") {
      const auto extension = e.attr_text("Extension");
      const auto type = e.attr_text("ContentType");
      // Keys are lower-cased to match the lookup in content_type. An entry lacking either
      // attribute is skipped, and a later duplicate replaces an earlier one.
      if (extension && type) keeper.default_types[ascii_lower(*extension)] = std::string(*type);
    } else if (e.name == "Override") {
      const auto name = e.attr_text("PartName");
      const auto type = e.attr_text("ContentType");
      if (name && type) keeper.override_types[normalize_part_name(*name)] = std::string(*type);
    }
  }
  return keeper;
}

std::expected<void, std::string> keep_related_parts(PartKeeper& keeper, XlsxReadContext& context, KeptParts& kept,
                                                    std::span<const PackageRelationship> top, PartNameSet& visited,
                                                    std::span<const std::string_view> allowed) {
  // The names this call adds; `visited` itself changes only on success, so
  // a failure leaves it as it was without copying it first.
  PartNameSet added;
  std::vector<KeptPart> found_all;
  for (const PackageRelationship& start : top) {
    // External targets have no part to copy, but the relationship itself is still recorded at the
    // end.
    if (start.external) continue;
    if (refers_to_modelled_part(allowed, start)) return std::unexpected("it refers to " + std::string(start.kind()));
    std::deque<std::pair<std::string, uint32_t>> queue;
    queue.emplace_back(start.target, 0);
    PartNameSet seen;
    uint64_t bytes_taken = 0;
    std::vector<KeptPart> found;
    while (!queue.empty()) {
      auto [name, depth] = std::move(queue.front());
      queue.pop_front();
      std::string normal = normalize_part_name(name);
      // The sets cover earlier calls, earlier starts of this call and this start. Parts that refer
      // to each other therefore end the walk instead of looping. The insert comes last because it
      // moves the name away.
      if (visited.contains(normal) || added.contains(normal) || !seen.insert(std::move(normal)).second) continue;
      // The starting target has depth 0, so a part at depth 16 is kept and a new one at 17 fails.
      // A link back to a part already taken never gets this far.
      if (depth > kMaxKeptDepth) return std::unexpected("its relationships are nested too deeply");
      if (found.size() >= keeper.part_budget) return std::unexpected("it has too many parts");
      std::optional<std::string> type = keeper.content_type(name);
      if (!type) return std::unexpected(name + " has no content type");
      auto bytes = context.package.read_part(name, kMaxKeptPartBytes);
      if (!bytes) return std::unexpected(spreadsheet_file_error_message(bytes.error()));
      if (!*bytes) return std::unexpected(name + " is missing");
      bytes_taken = saturating_add(bytes_taken, (*bytes)->size());
      // A total equal to the budget still passes.
      if (bytes_taken > keeper.byte_budget) return std::unexpected("it is too large");
      auto relationships = read_part_relationships(context.package, name);
      if (!relationships) return std::unexpected(std::move(relationships.error()));
      for (const PackageRelationship& r : *relationships) {
        if (r.external) continue;
        if (refers_to_modelled_part(allowed, r)) return std::unexpected("it refers to " + std::string(r.kind()));
        queue.emplace_back(r.target, depth + 1);
      }
      // The name, type and relationships are moved out here, so the targets must be queued before
      // this.
      found.push_back(KeptPart{std::move(name), std::move(*type), std::move(*relationships),
                               std::make_shared<const std::string>(std::move(**bytes))});
    }
    // Charged once per finished start: with 4,096 parts left, starts reaching 10 and 5 parts leave
    // 4,081. A start that fails is not charged.
    keeper.byte_budget = saturating_sub(keeper.byte_budget, bytes_taken);
    keeper.part_budget = saturating_sub(keeper.part_budget, found.size());
    for (KeptPart& part : found) {
      added.insert(normalize_part_name(part.name));
      found_all.push_back(std::move(part));
    }
  }
  // No error return follows this point, which is what keeps `kept` and `visited` unchanged on
  // failure.
  for (KeptPart& part : found_all) kept.parts.push_back(std::move(part));
  // A scan, not a set: the lists are short, and a set rebuilt on every
  // call would cost more than it saves over a workbook's many calls.
  for (const PackageRelationship& r : top) {
    const bool known = std::any_of(kept.relationships.begin(), kept.relationships.end(),
                                   [&](const PackageRelationship& k) { return k.id == r.id; });
    if (!known) kept.relationships.push_back(r);
  }
  visited.merge(added);
  return {};
}

}  // namespace tavix
