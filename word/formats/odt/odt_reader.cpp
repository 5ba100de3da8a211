// The OpenDocument reader's frame: the package (or the flat document), its
// checks, the style, page-layout and meta passes, then the body pass, and
// the document built from the flow.
#include <algorithm>
#include <cmath>

#include "word/formats/flow_convert.h"
#include "word/formats/odt/detail/odt_numbers.h"
#include "word/formats/odt/detail/odt_pictures.h"
#include "word/formats/odt/detail/odt_reader.h"
#include "word/formats/odt/odt.h"

namespace tavix::formats {

namespace odt {

// Indexes the archive once, so later lookups go by name without scanning it. An entry whose info
// can't be read is left out and then counts as absent; of two entries with the same name, the
// first wins, because try_emplace doesn't overwrite.
OdtPackage::OdtPackage(ZipReader zip) : zip_(std::move(zip)) {
  const std::uint64_t count = zip_.entry_count();
  for (std::uint64_t i = 0; i < count; ++i) {
    auto info = zip_.entry_info(i);
    if (info) entries_.try_emplace(info->name, i, info->declared_size);
  }
}

// Answers from the index alone and unpacks nothing, so this is the size the archive states for the
// entry, not a measured one.
std::optional<std::uint64_t> OdtPackage::declared_size(std::string_view name) const {
  auto it = entries_.find(std::string(name));
  if (it == entries_.end()) return std::nullopt;
  return it->second.second;
}

std::optional<std::string> OdtPackage::read(std::string_view name, std::uint64_t limit) {
  auto it = entries_.find(std::string(name));
  // An entry that declares more than the limit is refused before any unpacking. The limit still
  // goes to read_entry below, since the declared size is only a statement.
  if (it == entries_.end() || it->second.second > limit) return std::nullopt;
  auto data = zip_.read_entry(it->second.first, limit, std::min<std::uint64_t>(it->second.second, kFirstPartBuffer));
  if (!data) return std::nullopt;
  return std::move(*data);
}

std::optional<std::string> read_odt_part(OdtPackage& package, std::string_view name) {
  return package.read(name, kOdtPartLimit);
}

// Returns the picture's bytes, or null when it is absent, unreadable or over the remaining budget,
// which all pictures of one import share. Each successful call hands out a fresh copy, so repeats
// are charged too: with a budget of 100, a picture of 60 loads once and leaves 40, and a second
// request for it gets null.
PictureBytes PackagePictures::load(std::string_view path) {
  const std::string key(path);
  if (auto it = cache_.find(key); it != cache_.end()) {
    // A null cache entry is a remembered failure; that path is not tried again.
    if (!it->second || it->second->size() > budget_) return nullptr;
    budget_ -= it->second->size();
    return std::make_shared<const std::vector<std::uint8_t>>(*it->second);
  }
  PictureBytes outcome;
  if (budget_ > 0) {
    if (auto size = package_.declared_size(path); size && *size <= budget_) {
      // Saved before the deduction below, because the size test must compare with the budget as it
      // stood before this picture was charged.
      const std::uint64_t old = budget_;
      auto data = package_.read(path, old);
      if (data) {
        // Clamped so that the subtraction can't go below zero. The bytes are charged even if the
        // picture then turns out too large to keep.
        budget_ -= std::min<std::uint64_t>(budget_, data->size());
        if (data->size() <= old)
          outcome = std::make_shared<const std::vector<std::uint8_t>>(data->begin(), data->end());
      }
    }
  }
  // Stored even when null, so a failed path costs at most one read.
  cache_.emplace(key, outcome);
  if (!outcome) return nullptr;
  return std::make_shared<const std::vector<std::uint8_t>>(*outcome);
}


namespace {

// The meta pass; `scoped`: only inside office:meta (the flat form, where
// dc:creator also stands in the change information of the body).
struct MetaPass {
  bool scoped = false;
  bool in_meta = false;
  // The element opened last, not a stack. Any end tag clears it, so whitespace between elements is
  // credited to none of them.
  std::optional<std::string> current;
  // Decided at the start tag of dc:creator, because its text may come in several events and the
  // first piece already makes flow.author non-empty. If an author was set before that tag,
  // dc:creator is ignored.
  bool author_was_empty = false;
  std::string keyword;
  bool in_keyword = false;
  FlowDocument& flow;
  std::vector<std::string> keywords;

  void operator()(const OdtEvent& e) {
    if (e.kind == OdtEventKind::Start) {
      // Set before the scope test below, or a scoped pass would never get inside office:meta.
      if (e.name == "office:meta") in_meta = true;
      if (scoped && !in_meta) return;
      current = std::string(e.name);
      if (e.name == "dc:creator") author_was_empty = flow.author.empty();
      if (e.name == "meta:keyword") {
        in_keyword = true;
        keyword.clear();
      }
      return;
    }
    if (e.kind == OdtEventKind::End) {
      if (in_keyword) {
        keywords.push_back(std::move(keyword));
        keyword.clear();
        in_keyword = false;
      }
      if (e.name == "office:meta") in_meta = false;
      current.reset();
      return;
    }
    if (!current || (scoped && !in_meta)) return;
    const std::string& name = *current;
    if (name == "dc:title") flow.title += e.text;
    else if (name == "dc:subject") flow.subject += e.text;
    else if (name == "dc:description") flow.description += e.text;
    else if (name == "meta:initial-creator") flow.author += e.text;
    else if (name == "dc:creator") {
      if (author_was_empty) flow.author += e.text;
    } else if (name == "meta:keyword") keyword += e.text;
    else if (name == "meta:creation-date") flow.created += e.text;
  }
};

void read_meta(std::string_view part, bool scoped, FlowDocument& flow) {
  // Positional initialisation: the values must follow the order of MetaPass's fields, so adding or
  // moving a field means changing this line too.
  MetaPass pass{scoped, false, std::nullopt, false, {}, false, flow, {}};
  walk_xml_events(part, [&pass](const OdtEvent& e) { pass(e); });
  std::string joined;
  for (std::size_t i = 0; i < pass.keywords.size(); ++i) {
    if (i) joined += ", ";
    joined += pass.keywords[i];
  }
  flow.keywords = std::move(joined);
  std::string& created = flow.created;
  // A time with neither a closing Z nor a plus sign loses its fraction and gains a Z, with no
  // conversion of the hour: one ending in 10:20:30.125 becomes 10:20:30Z. Other values stay as
  // they are, fraction included.
  if (!created.empty() && !created.ends_with('Z') && created.find('+') == std::string::npos) {
    if (auto dot = created.find('.'); dot != std::string::npos) created.resize(dot);
    created += 'Z';
  }
}

OdtImport finish_import(FlowDocument flow, OdtBody body, const OdtStyleSheet& sheet) {
  OdtImport out;
  flow.blocks = std::move(body.blocks);
  flow.comments = std::move(body.comments);
  out.flow = std::move(flow);
  out.final_section = std::move(body.final_section);
  out.track_changes = body.track_changes;
  // The font of the named style "Standard" takes precedence over the sheet's default font. An
  // automatic style of that name doesn't count.
  if (auto it = sheet.styles.find("Standard"); it != sheet.styles.end() && !it->second.automatic && it->second.font)
    out.default_font = it->second.font;
  else
    out.default_font = sheet.default_font;
  out.default_space_before = sheet.default_spacing.before.value_or(0);
  out.default_space_after = sheet.default_spacing.after.value_or(0);
  // Without a line spacing in the sheet, the value OdtImport starts with is kept, whereas the two
  // paragraph spaces above fall back to 0.
  out.default_line_spacing = sheet.default_spacing.line.value_or(out.default_line_spacing);
  return out;
}

}  // namespace
}  // namespace odt

using namespace odt;

std::expected<OdtImport, std::string> flow_from_odt(std::string_view bytes) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) return std::unexpected("ODT: not a valid package (" + zip.error().detail + ")");
  OdtPackage package(std::move(*zip));
  // A package without this entry is accepted; only one that is present and names another type is
  // rejected. The test is on the prefix, so longer types that begin with the text type pass as
  // well.
  if (auto mimetype = read_odt_part(package, "mimetype")) {
    const std::string text(trim_space(utf8_replaced(*mimetype)));
    if (!text.starts_with(kOdtTextMediaType))
      return std::unexpected("ODT: not a text document (" + text + ")");
  }
  std::optional<std::string> content = read_odt_part(package, "content.xml");
  if (!content) return std::unexpected(std::string("ODT: content.xml is missing"));
  OdtStyleSheet sheet;
  OdtPageInfo pages;
  // Optional: without it, the sheet holds only what content.xml adds and the page info stays at
  // its defaults.
  if (auto styles = read_odt_part(package, "styles.xml")) {
    collect_styles(*styles, false, sheet);
    pages = collect_page_info(*styles);
  }
  const SectionProps first = pages.first_section.value_or(SectionProps{});
  // Adds to the sheet already filled from styles.xml. Both passes must be done before
  // read_odt_body, which takes the sheet and the pages as input.
  collect_styles(*content, true, sheet);
  FlowDocument flow;
  if (auto meta = read_odt_part(package, "meta.xml")) read_meta(*meta, false, flow);
  PackagePictures pictures(package);
  // Holds a reference to pictures, which in turn works on package, so both must outlive the body
  // pass.
  const PictureLoader loader = [&pictures](std::string_view path) { return pictures.load(path); };
  OdtBody body = read_odt_body(*content, sheet, pages, loader, first, false);
  return finish_import(std::move(flow), std::move(body), sheet);
}

bool looks_like_flat_odt(std::string_view bytes) {
  // Only the first 4096 bytes are searched, so a root tag that starts after a longer prologue
  // isn't recognised.
  std::string_view head = bytes.substr(0, 4096);
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n')) head.remove_prefix(1);
  if (!head.starts_with('<')) return false;
  // The character after the name is part of the match, which keeps out longer names such as
  // office:document-content.
  return head.find("<office:document ") != std::string_view::npos ||
         head.find("<office:document>") != std::string_view::npos;
}

std::expected<OdtImport, std::string> flow_from_flat_odt(std::string_view bytes) {
  if (bytes.size() > kOdtPartLimit) return std::unexpected(std::string("ODT: the file is larger than 256 MiB"));
  if (!looks_like_flat_odt(bytes)) return std::unexpected(std::string("ODT: not a Flat ODT document"));
  // The root's office:mimetype, when it says something, must say text.
  bool root_checked = false;
  std::optional<std::string> wrong;
  // The walk covers at most the first 65536 bytes, enough to reach a root found by the sniff
  // above. After the first office:document, root_checked makes the callback ignore the remaining
  // events.
  walk_xml_events(bytes.substr(0, 1 << 16), [&](const OdtEvent& e) {
    if (root_checked || e.kind != OdtEventKind::Start || e.name != "office:document") return;
    root_checked = true;
    if (auto type = find_xml_attr(*e.attributes, "office:mimetype")) {
      const std::string text(trim_space(*type));
      if (!text.starts_with(kOdtTextMediaType)) wrong = text;
    }
  });
  if (wrong) return std::unexpected("ODT: not a text document (" + *wrong + ")");
  OdtStyleSheet sheet;
  // One file holds everything here, so the style, page, meta and body passes each walk the same
  // bytes.
  collect_styles(bytes, true, sheet);
  OdtPageInfo pages = collect_page_info(bytes);
  const SectionProps first = pages.first_section.value_or(SectionProps{});
  FlowDocument flow;
  read_meta(bytes, true, flow);
  // Pictures stand inline as base64; a package path names nothing here.
  const PictureLoader loader = [](std::string_view) { return PictureBytes{}; };
  OdtBody body = read_odt_body(bytes, sheet, pages, loader, first, true);
  return finish_import(std::move(flow), std::move(body), sheet);
}

std::expected<word::Document, std::string> read_odt(std::string_view bytes) {
  auto imported = looks_like_flat_odt(bytes) ? flow_from_flat_odt(bytes) : flow_from_odt(bytes);
  if (!imported) return std::unexpected(std::move(imported.error()));
  word::Document doc = document_from_flow(imported->flow, SectionProps{});
  // The imported defaults are written after document_from_flow has built the document, over
  // whatever defaults it set. Without an imported font, its font stays.
  if (imported->default_font) doc.styles.mut().default_chr.font = *imported->default_font;
  word::ParaProps& defaults = doc.styles.mut().default_para;
  defaults.space_before = imported->default_space_before;
  defaults.space_after = imported->default_space_after;
  defaults.line_spacing = imported->default_line_spacing;
  doc.last_section = imported->final_section;
  // Three states: 1 turns tracking on, 2 leaves the setting as document_from_flow made it, and any
  // other value turns it off.
  if (imported->track_changes != 2) doc.settings.track_changes = imported->track_changes == 1;
  return doc;
}

}  // namespace tavix::formats
