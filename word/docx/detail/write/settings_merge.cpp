/*
 * Splices two versions of a Word settings part into one by copying byte ranges. merge_settings has
 * scan_settings outline both texts as the ranges of the root's direct children, picks by child
 * name which side's bytes to take, then slots in written children that the stored text lacks.
 * w:compat is the exception: merge_compat mixes both sides inside that one child.
 * settings_needs_keeping answers beforehand whether a stored part holds anything worth merging,
 * using the same name tables, so a change to a table moves both decisions. Input that cannot be
 * outlined yields nullopt or false, not a partial result.
 */
#include "word/docx/detail/write/settings_merge.h"

#include <algorithm>
#include <array>

#include "common/text/ascii.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"

namespace tavix {
namespace {

// Position in this table is the rank settings_rank returns, and merge_settings uses it to place
// added children. Moving an entry therefore changes where that child lands in the output.
constexpr std::array<std::string_view, 98> kOrder{
    "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
    "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
    "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
    "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
    "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
    "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign", "w:attachedTemplate",
    "w:linkStyles", "w:stylePaneFormatFilter", "w:stylePaneSortMethod", "w:documentType", "w:mailMerge",
    "w:revisionView", "w:trackRevisions", "w:doNotTrackMoves", "w:doNotTrackFormatting", "w:documentProtection",
    "w:autoFormatOverride", "w:styleLockTheme", "w:styleLockQFSet", "w:defaultTabStop", "w:autoHyphenation",
    "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:showEnvelope", "w:summaryLength",
    "w:clickAndTypeStyle", "w:defaultTableStyle", "w:evenAndOddHeaders", "w:bookFoldRevPrinting",
    "w:bookFoldPrinting", "w:bookFoldPrintingSheets", "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing", "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
    "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin", "w:drawingGridVerticalOrigin",
    "w:doNotShadeFormData", "w:noPunctuationKerning", "w:characterSpacingControl", "w:printTwoOnOne",
    "w:strictFirstAndLastChars", "w:noLineBreaksAfter", "w:noLineBreaksBefore", "w:savePreviewPicture",
    "w:doNotValidateAgainstSchema", "w:saveInvalidXml", "w:ignoreMixedContent", "w:alwaysShowPlaceholderText",
    "w:doNotDemarcateInvalidXml", "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt",
    "w:showXMLTags", "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
    "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
    "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade",
    "w:captions", "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
    "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator"};

// For these names the written part decides even by silence: a stored child with no unclaimed
// written counterpart is dropped, so a setting the writer no longer emits does not survive from
// the old file.
constexpr std::array<std::string_view, 19> kWriterOwned{
    "w:removePersonalInformation", "w:removeDateAndTime", "w:mirrorMargins", "w:attachedTemplate", "w:linkStyles",
    "w:trackRevisions", "w:doNotTrackMoves", "w:documentProtection", "w:defaultTabStop", "w:autoHyphenation",
    "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:evenAndOddHeaders",
    "w:drawingGridHorizontalSpacing", "w:drawingGridVerticalSpacing", "w:characterSpacingControl", "w:footnotePr",
    "w:endnotePr"};

// Here the stored child wins when both sides have one; the written child is used only when the
// stored part has none.
constexpr std::array<std::string_view, 2> kStoredPreferred{"m:mathPr", "w:displayBackgroundShape"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& set, std::string_view name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

bool writer_owned(std::string_view n) { return in(kWriterOwned, n); }
bool stored_preferred(std::string_view n) { return in(kStoredPreferred, n); }
// Names that may be added from the written part when the stored one lacks them. Each must also be
// in kOrder: an unlisted name would rank 98, no entry could rank higher, and it would go to the
// end.
bool insertable(std::string_view n) { return writer_owned(n) || stored_preferred(n) || n == "w:compat"; }

bool is_utf8(std::string_view s) { return docx_detail::invalid_utf8_at(s) == std::string_view::npos; }

using ascii::is_xml_space;

std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr std::string_view kCompatMode = "w:name=\"compatibilityMode\"";

// The span of the compatibility-mode setting inside a compat text.
std::optional<std::pair<std::size_t, std::size_t>> compat_mode_span(std::string_view text) {
  const std::size_t at = text.find(kCompatMode);
  if (at == std::string_view::npos) return std::nullopt;
  // The match sits on an attribute, so the search goes back to the '<' that opens its tag and then
  // forward to the next '>'. The second offset is one past that '>', ready for substr.
  const std::size_t open = text.rfind('<', at);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  return std::pair{open, close + 1};
}

}  // namespace

std::size_t settings_rank(std::string_view name) {
  // A miss leaves the iterator at the end, so the distance is the table's size and unknown names
  // sort after every known one.
  const auto it = std::find(kOrder.begin(), kOrder.end(), name);
  return std::size_t(it - kOrder.begin());
}

// Makes one forward pass with a depth counter and records a child each time the depth is back at
// 0. The offsets index into the given text and mean nothing for another string. End tags are only
// counted, not matched by name.
std::optional<SettingsOutline> scan_settings(std::string_view text) {
  const std::size_t open = text.find("<w:settings");
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t gt = text.find('>', open);
  // A self-closing root has no content range to fill, so it is refused like a missing one.
  if (gt == std::string_view::npos || text[gt - 1] == '/') return std::nullopt;
  SettingsOutline out;
  out.content_start = gt + 1;
  const std::size_t close = text.rfind("</w:settings>");
  if (close == std::string_view::npos) return std::nullopt;
  out.close_start = close;
  // An empty root such as <w:settings></w:settings> is valid: both offsets are equal and the child
  // list stays empty.
  if (close <= out.content_start) return out;
  std::size_t depth = 0, i = out.content_start;
  SettingsChild pending;
  while (i < close) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos || lt >= close) break;
    // Comments are tested before the general "<!" case because they begin with the same two
    // characters. They are skipped whole, so tags inside them do not disturb the depth.
    if (text.compare(lt, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", lt + 4);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 3;
      continue;
    }
    // Other "<!" constructs, such as CDATA, may contain '<' that is not a tag and would upset the
    // count, so the scan gives up.
    if (text.compare(lt, 2, "<!") == 0) return std::nullopt;
    if (text.compare(lt, 2, "<?") == 0) {
      const std::size_t end = text.find("?>", lt + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
      continue;
    }
    const std::size_t tag_end = text.find('>', lt);
    if (tag_end == std::string_view::npos) return std::nullopt;
    if (text.compare(lt, 2, "</") == 0) {
      if (depth == 0) return std::nullopt;
      // For <w:compat><w:x/></w:compat> the start tag sets depth 1, the self-closing tag leaves it
      // alone, and the end tag brings it to 0, recording the span from the saved start to just
      // past this '>'.
      if (--depth == 0) out.children.push_back({pending.name, pending.start, tag_end + 1});
    } else {
      const std::string name = tag_name_prefix(text.substr(lt + 1, tag_end - lt - 1));
      if (text[tag_end - 1] == '/') {
        if (depth == 0) out.children.push_back({name, lt, tag_end + 1});
      } else if (depth == 0) {
        // The end is unknown until the matching end tag, so name and start wait in pending; nested
        // tags only raise the depth.
        pending = {name, lt, 0};
        depth = 1;
      } else {
        ++depth;
      }
    }
    i = tag_end + 1;
  }
  if (depth != 0) return std::nullopt;
  return out;
}

// True when the stored part has a child the writer would not produce itself. Text that
// merge_settings would refuse as unreadable gives false.
bool settings_needs_keeping(std::string_view bytes) {
  if (!is_utf8(bytes)) return false;
  const auto outline = scan_settings(bytes);
  if (!outline) return false;
  for (const SettingsChild& c : outline->children) {
    if (c.name == "w:compat") {
      const std::string_view text = bytes.substr(c.start, c.end - c.start);
      const std::size_t m = text.find(kCompatMode) != std::string_view::npos ? 1 : 0;
      // A compat holding just the mode setting has two "<w:" matches, its own tag and the setting,
      // and 2 > 1 + 1 is false. One more setting makes three, so the part is kept. End tags begin
      // "</w:" and are not counted.
      if (count_of(text, "<w:") > m + 1) return true;
      continue;
    }
    if (c.name == "w:zoom" || insertable(c.name)) continue;
    return true;
  }
  return false;
}

// Keeps the stored compat text and takes only the compatibility mode from the written one. Without
// a written mode the stored text is returned unchanged.
std::optional<std::string> merge_compat(std::string_view stored, std::string_view written) {
  const auto s = compat_mode_span(stored);
  const auto w = compat_mode_span(written);
  if (!w) return std::string(stored);
  const std::string_view setting = written.substr(w->first, w->second - w->first);
  if (s) {
    std::string out(stored.substr(0, s->first));
    out.append(setting);
    out.append(stored.substr(s->second));
    return out;
  }
  if (const std::size_t end = stored.rfind("</w:compat>"); end != std::string_view::npos) {
    std::string out(stored.substr(0, end));
    out.append(setting);
    out.append(stored.substr(end));
    return out;
  }
  // With neither a mode nor an end tag, the element should be self-closing and has to be opened
  // up: <w:compat /> loses "/>" and the space before it, then gains '>', the setting and an end
  // tag.
  const std::size_t slash = stored.rfind("/>");
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view head = stored.substr(0, slash);
  while (!head.empty() && is_xml_space(head.back())) head.remove_suffix(1);
  std::string out(head);
  out.push_back('>');
  out.append(setting);
  out.append("</w:compat>");
  return out;
}

std::optional<std::string> merge_settings(std::string_view stored, std::string_view written) {
  if (!is_utf8(stored) || !is_utf8(written)) return std::nullopt;
  const auto so = scan_settings(stored);
  const auto wo = scan_settings(written);
  if (!so || !wo) return std::nullopt;
  // The generated children (and what a later write adds) may use any
  // prefix the generated root declares: the kept root must declare it too.
  const std::string_view head = stored.substr(0, so->content_start);
  const std::string_view written_head = written.substr(0, wo->content_start);
  for (const std::string_view prefix : {"w", "m", "r"}) {
    const std::string declaration = "xmlns:" + std::string(prefix) + "=";
    if (written_head.find(declaration) != std::string_view::npos && head.find(declaration) == std::string_view::npos)
      return std::nullopt;
  }
  // Each written child can be used once. What remains unclaimed after the stored children are
  // walked is what the second loop may insert.
  std::vector<bool> claimed(wo->children.size(), false);
  const auto claim = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < wo->children.size(); ++i) {
      if (!claimed[i] && wo->children[i].name == name) {
        claimed[i] = true;
        return i;
      }
    }
    return std::nullopt;
  };
  const auto text_of = [](std::string_view t, const SettingsChild& c) { return t.substr(c.start, c.end - c.start); };
  struct Entry {
    std::string name;
    std::string text;
  };
  std::vector<Entry> entries;
  for (const SettingsChild& c : so->children) {
    const std::string_view text = text_of(stored, c);
    if (stored_preferred(c.name)) {
      // The result is ignored on purpose: claiming marks the written twin as used, so the second
      // loop does not add it beside the stored one.
      claim(c.name);
      entries.push_back({c.name, std::string(text)});
    } else if (writer_owned(c.name)) {
      if (const auto w = claim(c.name)) entries.push_back({c.name, std::string(text_of(written, wo->children[*w]))});
    } else if (c.name == "w:compat") {
      if (const auto w = claim(c.name)) {
        auto merged = merge_compat(text, text_of(written, wo->children[*w]));
        if (!merged) return std::nullopt;
        entries.push_back({c.name, std::move(*merged)});
      } else {
        entries.push_back({c.name, std::string(text)});
      }
    } else if (text.find("r:id=") == std::string_view::npos) {
      entries.push_back({c.name, std::string(text)});
    }
  }
  for (std::size_t i = 0; i < wo->children.size(); ++i) {
    const SettingsChild& c = wo->children[i];
    if (claimed[i] || !insertable(c.name)) continue;
    const std::size_t rank = settings_rank(c.name);
    // Inserts before the first entry of higher rank and leaves the stored order otherwise alone.
    // With w:zoom (2) and w:compat present, w:removeDateAndTime (4) goes between them; names of
    // rank 98 always count as higher.
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return settings_rank(e.name) > rank; });
    entries.insert(at, Entry{c.name, std::string(text_of(written, c))});
  }
  std::string out;
  out.reserve(stored.size() + 256);
  out.append(head);
  // Only the children's own bytes are joined, so whitespace and comments that stood between them
  // in the stored part are not carried over.
  for (const Entry& e : entries) out.append(e.text);
  out.append(stored.substr(so->close_start));
  return out;
}

}  // namespace tavix
