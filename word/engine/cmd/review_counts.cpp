// The word count and the thesaurus of the review family.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "word/doc/text_boundaries.h"
#include "word/doc/text_filters.h"
#include "word/engine/detail/review_commands.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Works out the figures of the word count and looks up synonyms. The count gathers text from the
// selection or from a list of stories, takes characters and paragraphs from count_text, words from
// a separate word counter, and pages and lines from the layout. The choice to include text boxes
// and notes is kept in the session between calls. The thesaurus lowers the given word, or the one
// at the focus, and searches a fixed table for an exact match.
struct ThesaurusEntry {
  std::string_view word;
  std::initializer_list<std::string_view> synonyms;
};

// Keys must be in lower case, because the lookup compares them with lowered text, and unique,
// because it stops at the first match. The table works one way only: "big" lists "large", but
// "large" finds nothing.
const ThesaurusEntry kThesaurus[] = {
    {"good", {"fine", "excellent", "decent", "solid", "worthy"}},
    {"bad", {"poor", "inferior", "faulty", "unpleasant"}},
    {"big", {"large", "huge", "sizable", "vast", "major"}},
    {"small", {"little", "tiny", "compact", "minor", "modest"}},
    {"fast", {"quick", "rapid", "swift", "speedy"}},
    {"slow", {"unhurried", "gradual", "leisurely", "sluggish"}},
    {"happy", {"glad", "cheerful", "content", "joyful", "pleased"}},
    {"sad", {"unhappy", "sorrowful", "downcast", "gloomy"}},
    {"important", {"significant", "key", "vital", "essential", "major"}},
    {"show", {"display", "reveal", "present", "demonstrate"}},
    {"make", {"create", "build", "produce", "craft", "form"}},
    {"use", {"employ", "apply", "utilize", "operate"}},
    {"help", {"assist", "aid", "support", "serve"}},
    {"start", {"begin", "launch", "open", "initiate"}},
    {"end", {"finish", "close", "conclude", "stop"}},
    {"say", {"state", "tell", "remark", "mention"}},
    {"think", {"believe", "consider", "reckon", "suppose"}},
    {"new", {"fresh", "novel", "recent", "modern"}},
    {"old", {"aged", "former", "ancient", "vintage"}},
    {"beautiful", {"lovely", "attractive", "gorgeous", "stunning"}},
    {"easy", {"simple", "effortless", "straightforward"}},
    {"hard", {"difficult", "tough", "demanding", "firm"}},
    {"work", {"labor", "effort", "job", "task", "operate"}},
    {"idea", {"concept", "notion", "thought", "plan"}},
    {"change", {"alter", "modify", "adjust", "shift"}},
    {"great", {"excellent", "superb", "terrific", "considerable"}},
    {"very", {"extremely", "highly", "truly", "really"}},
    {"shared", {"common", "joint", "communal", "mutual"}},
    {"community", {"group", "society", "collective", "circle"}},
};

// ICU does the lowering, so letters beyond ASCII are covered as well, by the rules of the default
// locale.
std::string review_lower_text(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

// Characters that are not white space, characters other than line feed
// and carriage return, and lines that hold a character besides white space.
struct TextCounts {
  std::uint64_t characters = 0, with_spaces = 0, paragraphs = 0;
};

// Goes through the text once, one code point at a time. For "a b\n\n c" it gives 3 characters, 5
// with spaces and 2 paragraphs, as the blank line in the middle isn't counted.
TextCounts count_text(std::string_view text) {
  TextCounts c;
  bool line_has_text = false;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 ch = 0;
    // U8_NEXT moves i past the whole sequence, which is why the loop header has no increment.
    // Malformed bytes give a negative value, which the next line turns into U+FFFD so that they
    // count as a character.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, text.size(), ch);
    if (ch < 0) ch = 0xFFFD;
    if (ch == '\n') {
      if (line_has_text) ++c.paragraphs;
      line_has_text = false;
      continue;
    }
    if (ch != '\r') ++c.with_spaces;
    if (!is_white_space(static_cast<char32_t>(ch))) {
      ++c.characters;
      line_has_text = true;
    }
  }
  // The last line often has no line feed after it and would otherwise be missed.
  if (line_has_text) ++c.paragraphs;
  return c;
}

// True when the selection is exactly one drawn object.
bool selection_is_one_object(const Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  // An object takes 3 offsets in the paragraph's text, so 7 to 10 can be a single object while 7
  // to 11 can't.
  if (!(start.story == end.story) || start.path != end.path || end.off != start.off + 3) return false;
  const Paragraph* p = s.state().document.paragraph_at(start);
  const InlineObject* o = p ? p->object_at(static_cast<std::size_t>(start.off)) : nullptr;
  return o && o->float_anchor() != nullptr;
}

}  // namespace

CommandResult review_word_count(Session& s, const JsonValue& args) {
  // Without the argument, the choice from the last call stands.
  if (auto flag = arg_bool(args, "includeTextBoxes")) s.state().word_count_text_boxes = *flag;
  const bool boxes = s.state().word_count_text_boxes;
  // The flag is the dialog's "text boxes, footnotes and endnotes": the notes
  // the body refers to count with it as the text boxes do.
  std::vector<StoryRef> stories{StoryRef::body()};
  if (boxes) {
    for (StoryRef story : s.state().document.parts_reachable_from_body()) {
      const auto it = s.state().document.parts.find(story.part);
      if (story.kind == 0 || it == s.state().document.parts.end()) continue;
      const PartKind kind = it->second.kind;
      // Parts of other kinds are passed over even when they can be reached from the body.
      if (kind == PartKind::textBox || kind == PartKind::footnote || kind == PartKind::endnote) stories.push_back(story);
    }
  }
  std::string text;
  std::uint64_t words = 0;
  // A selected drawn object counts as no selection, so the figures then cover the stories. With a
  // real selection, the words, characters and paragraphs are those of the selected text.
  if (!s.state().selection.collapsed() && !selection_is_one_object(s)) {
    text = s.selection_text();
    words = count_words(text);
  } else {
    for (std::size_t i = 0; i < stories.size(); ++i) {
      // The line feed keeps the last line of one story and the first of the next from merging into
      // one paragraph. It adds nothing to either character count.
      if (i > 0) text += '\n';
      text += s.state().document.story_text(stories[i]);
      words += s.state().document.word_count(stories[i]);
    }
  }
  const TextCounts counts = count_text(text);
  // Holding the shared pointer keeps the pages alive during the loop. Pages and lines come from
  // the laid-out document, whether or not text is selected.
  const std::shared_ptr<const DocumentLayout> layout = s.layout();
  std::uint64_t lines = 0;
  for (const layout::LayoutPage& page : layout->pages) {
    for (const layout::LayoutBlock& item : page.items) {
      const auto* li = item.as<layout::LinesItem>();
      // The range is half open: 3 to 7 is 4 lines. A reversed range is skipped, as its negative
      // difference would spoil the unsigned total.
      if (!li || li->l1 < li->l0) continue;
      if (std::find(stories.begin(), stories.end(), li->story) != stories.end()) lines += li->l1 - li->l0;
    }
  }
  return JsonValue{{"pages", layout->pages.size()},
                   {"words", words},
                   {"characters", counts.characters},
                   {"charactersWithSpaces", counts.with_spaces},
                   {"paragraphs", counts.paragraphs},
                   {"lines", lines},
                   {"includeTextBoxes", boxes}};
}

// A word the table doesn't hold is no failure; it returns an empty list. The command fails only
// when no word is given and there is no paragraph at the focus.
CommandResult review_thesaurus(Session& s, const JsonValue& args) {
  std::string word;
  if (const std::optional<std::string> given = optional_text(args, "word")) {
    word = review_lower_text(*given);
  } else {
    const Paragraph* p = s.state().document.paragraph_at(s.state().selection.focus);
    if (!p) return std::unexpected(SessionError::failed("no word"));
    const auto [a, b] = word_range_at(p->text, static_cast<std::size_t>(s.state().selection.focus.off));
    // The range is checked before the cut: substr throws when it starts past the end, and a cut
    // inside a character would break the UTF-8. If the check fails, the word stays empty and
    // matches nothing.
    if (a <= b && b <= p->text.size() && p->is_boundary(a) && p->is_boundary(b)) {
      word = review_lower_text(trim_whitespace(std::string_view(p->text).substr(a, b - a)));
    }
  }
  JsonValue synonyms = JsonValue::array();
  for (const ThesaurusEntry& e : kThesaurus) {
    if (e.word != word) continue;
    for (std::string_view w : e.synonyms) synonyms.push_back(std::string(w));
    break;
  }
  return JsonValue{{"word", word}, {"synonyms", std::move(synonyms)}};
}

}  // namespace tavix::word
