// Bibliography sources read from b:Sources XML.
#include "word/docx/detail/wml/bibliography.h"

#include <array>

#include "common/text/ascii.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"

namespace tavix {

namespace {

// Drops the namespace prefix, so "b:Title" and "Title" compare equal.
std::string_view local(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const XmlElement* first_child(const XmlElement& e, std::string_view local_name) {
  for (const XmlNode& n : e.children) {
    if (const XmlElement* c = n.element(); c && local(c->name) == local_name) return c;
  }
  return nullptr;
}

// A missing child and an empty one both give "", which is what the fallbacks in source_of test
// for.
std::string child_text(const XmlElement& e, std::string_view local_name) {
  const XmlElement* c = first_child(e, local_name);
  return c ? c->text() : std::string();
}

// Accepts null, so the result of a failed first_child can be passed straight in.
std::string names_of(const XmlElement* role) { return role ? format_person_names(role->children) : std::string(); }

word::Source source_of(const XmlElement& e) {
  word::Source s;
  s.tag = child_text(e, "Tag");
  s.kind = source_kind_from_type_name(child_text(e, "SourceType"));
  const XmlElement* outer = first_child(e, "Author");
  // The outer Author element is a container of roles, with the real authors in an Author element
  // inside it. If that yields no names, persons listed directly in the container count as authors.
  // An editor is looked for in the container first, then beside it.
  if (outer) {
    s.author = names_of(first_child(*outer, "Author"));
    if (s.author.empty()) s.author = names_of(outer);
    s.editor = names_of(first_child(*outer, "Editor"));
  }
  if (s.editor.empty()) s.editor = names_of(first_child(e, "Editor"));
  // The fields that are the text of one child each.
  using S = word::Source;
  static constexpr std::pair<std::string S::*, std::string_view> texts[] = {
      {&S::title, "Title"},     {&S::year, "Year"},   {&S::publisher, "Publisher"}, {&S::city, "City"},
      {&S::journal, "JournalName"}, {&S::volume, "Volume"}, {&S::pages, "Pages"}, {&S::url, "URL"},
      {&S::edition, "Edition"}, {&S::issue, "Issue"}, {&S::month, "Month"}, {&S::day, "Day"}, {&S::accessed, "Accessed"},
  };
  for (const auto& [field, name] : texts) s.*field = child_text(e, name);
  // Put together from the separate date fields only when no ready date exists. The parts are
  // joined unpadded: 2020, 5 and 3 give "2020-5-3". A day without a month is ignored, leaving the
  // year alone.
  if (s.accessed.empty()) {
    const std::string year = child_text(e, "YearAccessed"), month = child_text(e, "MonthAccessed"),
                      day = child_text(e, "DayAccessed");
    if (!year.empty() && !month.empty()) {
      s.accessed = year + "-" + month;
      if (!day.empty()) s.accessed += "-" + day;
    } else {
      s.accessed = year;
    }
  }
  s.doi = child_text(e, "DOI");
  // The standard number is only a fallback; a DOI takes precedence.
  if (s.doi.empty()) s.doi = child_text(e, "StandardNumber");
  return s;
}

}  // namespace

std::string source_kind_from_type_name(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> table = {{
      {"", "book"}, {"Book", "book"}, {"Case", "case"}, {"Film", "film"}, {"Misc", "other"}, {"Report", "report"},
      {"Patent", "patent"}, {"Thesis", "thesis"}, {"JournalArticle", "article"}, {"article", "article"},
      {"InternetSite", "website"}, {"DocumentFromInternetSite", "website"}, {"website", "website"},
      {"Standard", "standard"}, {"Interview", "interview"}, {"BookSection", "bookSection"},
      {"Performance", "performance"}, {"SoundRecording", "soundrecording"}, {"ElectronicSource", "electronicsource"},
      {"ArticleInAPeriodical", "periodical"}, {"ConferenceProceedings", "conference"},
  }};
  const std::string_view t = ascii::trim(type);
  for (const auto& [name, kind] : table) {
    // The name matches as written in the table or all in lower case, so "JournalArticle" and
    // "journalarticle" both give "article". A type the table lacks is returned in lower case.
    if (t == name || t == docx_detail::ascii_lowered(name)) return std::string(kind);
  }
  return docx_detail::ascii_lowered(t);
}

// The pointers lead into the given nodes, so the XML tree must outlive the result. Persons of
// several lists are joined in order.
std::vector<const XmlElement*> name_list_persons(std::span<const XmlNode> nodes) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& n : nodes) {
    const XmlElement* list = n.element();
    if (!list || local(list->name) != "NameList") continue;
    for (const XmlNode& p : list->children) {
      if (const XmlElement* person = p.element(); person && local(person->name) == "Person") out.push_back(person);
    }
  }
  return out;
}

std::vector<const XmlElement*> direct_persons(std::span<const XmlNode> nodes) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& n : nodes) {
    if (const XmlElement* person = n.element(); person && local(person->name) == "Person") out.push_back(person);
  }
  return out;
}

std::string format_person_names(std::span<const XmlNode> nodes) {
  std::vector<const XmlElement*> persons = name_list_persons(nodes);
  // Direct persons count only when no name list holds any; the two are never mixed.
  if (persons.empty()) persons = direct_persons(nodes);
  std::string out;
  for (const XmlElement* p : persons) {
    const std::string last = child_text(*p, "Last"), first = child_text(*p, "First"), middle = child_text(*p, "Middle");
    // Gives "Last, First Middle", "Last, First" or "Last". A middle name without a first name is
    // left out, and a person left with no name adds no separator.
    std::string name = last;
    if (!first.empty() && !middle.empty()) {
      name = last + ", " + first + " " + middle;
    } else if (!first.empty()) {
      name = last + ", " + first;
    }
    if (name.empty()) continue;
    if (!out.empty()) out += "; ";
    out += name;
  }
  return out;
}

// The caller owns `state`, so passing the same one for several roots also drops duplicates between
// them, the first occurrence winning. `limit` counts the sources of this call alone.
BibliographyRead read_bibliography_sources(const XmlElement& root, BibliographyReadState& state, std::size_t limit,
                                           std::vector<std::string>* warnings) {
  BibliographyRead out;
  for (const auto& [name, value] : root.attributes) {
    if (local(name) != "StyleName") continue;
    if (!ascii::trim(value).empty()) out.style = strip_ascii_whitespace(value);
    // Only the first StyleName attribute is considered, even when it is blank and leaves the style
    // unset.
    break;
  }
  for (const XmlNode& n : root.children) {
    const XmlElement* e = n.element();
    if (!e || local(e->name) != "Source") continue;
    // Checked before duplicates are looked for, so one more Source element sets off the warning
    // even if it would have been skipped.
    if (out.sources.size() >= limit) {
      if (warnings) {
        warnings->push_back("docx: more than " + std::to_string(kMaxBibliographySources) +
                            " bibliography sources; the rest are dropped");
      }
      break;
    }
    word::Source s = source_of(*e);
    if (!s.tag.empty()) {
      // insert reports false for a tag already seen, which makes a later source with the same tag
      // drop out whatever its other fields say.
      if (!state.seen_tags.insert(s.tag).second) continue;
    } else {
      if (s.title.empty() && s.author.empty() && s.editor.empty()) continue;
      // Without a tag, title and author identify a source, with the editor standing in for a
      // missing author. Two such entries that differ only in year count as one. Those with neither
      // title nor names were dropped just before.
      if (!state.seen_untagged.emplace(s.title, s.author.empty() ? s.editor : s.author).second) continue;
    }
    // The move must stay last, as the duplicate checks above still read the fields.
    out.sources.push_back(std::move(s));
  }
  return out;
}

std::expected<BibliographyRead, DocxError> parse_bibliography_part(std::string_view bytes,
                                                                   std::vector<std::string>* warnings) {
  // Ties the 2004 bibliography namespace to the prefix "b", the one the root name is compared with
  // below.
  static constexpr NamespaceMapping office2004[] = {
      {"b", "http://schemas.microsoft.com/office/word/2004/10/bibliography"}};
  auto root = parse_xml_tree(bytes, office2004);
  if (!root) return std::unexpected(root.error());
  if (root->name != "b:Sources") return std::unexpected(DocxError::not_word_document("root element is " + root->name));
  // A fresh state for each part, so duplicates are found only within it.
  BibliographyReadState state;
  return read_bibliography_sources(*root, state, kMaxBibliographySources, warnings);
}

}  // namespace tavix
