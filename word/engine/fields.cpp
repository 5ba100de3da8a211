// Field instructions, the fields of a story and of the selection, and the
// date and time pictures that DATE and TIME fields show.
#include "word/engine/detail/fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <unicode/uchar.h>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "common/time/clock.h"
#include "word/doc/field_words.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

// Splits field instructions into a type, arguments and switches, finds the fields of a story or of
// the selection, and formats the dates that date fields show. An instruction goes through
// split_field_words into parse_field_instruction, and the update code reads the parts back with
// switch_arg and has_switch. story_fields merges object fields and field ranges into one list in
// document order, and selected_fields picks from that list. A date picture goes from
// date_picture_switch to format_date_time, with civil_day_number supplying the day count behind
// the weekday.
bool fields_is_switch(const FieldWord& w) { return !w.quoted && w.text.size() >= 2 && w.text[0] == '\\'; }

// Reading at index 1 is valid because fields_is_switch asks for at least two bytes. Only A to Z
// are lowered, so \H and \h are one switch; any other character is kept whole, and whatever
// follows the letter is dropped.
std::string fields_switch_letter(std::string_view word) {
  const auto [c, len] = utf8_at(word, 1);
  if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
  return std::string(word.substr(1, len));
}

constexpr std::array<std::string_view, 12> kFieldMonths = {"January", "February", "March",     "April",
                                                           "May",     "June",     "July",      "August",
                                                           "September", "October", "November", "December"};
// Day number 0 is 1 January 1970, a Thursday, so the table starts there and the day number modulo
// 7 indexes it directly.
constexpr std::array<std::string_view, 7> kFieldWeekdays = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                            "Monday",   "Tuesday", "Wednesday"};

// Pads with zeros up to width and never cuts digits: 7 at width 2 gives 07, while 2024 at width 2
// stays 2024. A minus sign goes ahead of the zeros and is not counted in width.
void fields_append_number(std::string& out, std::int64_t n, int width) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n < 0 ? -n : n);
  (void)ec;
  const std::string digits(buf, end);
  if (n < 0) out += '-';
  for (int k = static_cast<int>(digits.size()); k < width; ++k) out += '0';
  out += digits;
}

}  // namespace

// The first word becomes the type in upper case; the rest become arguments or switches in their
// order. TIME \@ "h:mm" x gives type TIME, switch @ with the argument h:mm, and the argument x.
// Without any words the type stays empty.
FieldInstruction parse_field_instruction(std::string_view instruction) {
  FieldInstruction out;
  const std::vector<FieldWord> words = split_field_words(instruction);
  if (words.empty()) return out;
  std::string_view type = words[0].text;
  while (!type.empty() && type.front() == '=') type.remove_prefix(1);
  out.field_type = ascii::uppered(type);
  for (std::size_t i = 1; i < words.size(); ++i) {
    const FieldWord& w = words[i];
    if (!fields_is_switch(w)) {
      out.args.push_back(w.text);
      continue;
    }
    FieldSwitch sw{fields_switch_letter(w.text), std::nullopt};
    // Nothing here knows which switches take an argument, so a switch takes the next word whenever
    // that word is quoted or does not start with a backslash. Stepping i past it keeps the word
    // out of args.
    if (i + 1 < words.size()) {
      const FieldWord& next = words[i + 1];
      if (next.quoted || next.text.empty() || next.text[0] != '\\') {
        sw.arg = next.text;
        ++i;
      }
    }
    out.switches.push_back(std::move(sw));
  }
  return out;
}

// Gives nullopt both for an absent switch and for one without an argument; has_switch tells the
// two apart. The first of repeated switches counts. The letter must be in lower case, as the
// parser stored it.
std::optional<std::string> FieldInstruction::switch_arg(std::string_view letter) const {
  for (const FieldSwitch& s : switches)
    if (s.letter == letter) return s.arg;
  return std::nullopt;
}

bool FieldInstruction::has_switch(std::string_view letter) const {
  return std::any_of(switches.begin(), switches.end(), [&](const FieldSwitch& s) { return s.letter == letter; });
}

// Works on the raw instruction, not on parsed words. The picture runs to the closing quote, or to
// the next space when unquoted: "d MMMM" is taken whole, but d MMMM without quotes gives d. An
// unclosed quote runs to the end, and an empty picture counts as none, so fields_date_result uses
// its default.
std::optional<std::string> date_picture_switch(std::string_view instruction) {
  const std::size_t at = instruction.find("\\@");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + 2;
  while (i < instruction.size()) {
    auto [c, len] = utf8_at(instruction, i);
    if (!is_unicode_space(c)) break;
    i += len;
  }
  if (i >= instruction.size()) return std::nullopt;
  std::string picture;
  if (instruction[i] == '"') {
    const std::size_t close = instruction.find('"', i + 1);
    picture.assign(instruction.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
  } else {
    std::size_t j = i;
    while (j < instruction.size()) {
      auto [c, len] = utf8_at(instruction, j);
      if (is_unicode_space(c)) break;
      j += len;
    }
    picture.assign(instruction.substr(i, j - i));
  }
  if (picture.empty()) return std::nullopt;
  return picture;
}

// The text runs from the bookmark's start to the first end marker of that name later in the same
// paragraph, or to the paragraph's end when there is none. The first bookmark with the name
// decides.
std::optional<std::string> bookmark_text(const Document& doc, std::string_view name) {
  for (const Bookmark& b : doc.bookmarks()) {
    if (b.name != name) continue;
    const Paragraph* p = doc.paragraph_at(b.pos);
    if (!p) return std::nullopt;
    std::uint64_t end = p->text.size();
    for (std::size_t off : p->object_offsets()) {
      // Passing over earlier offsets keeps an end marker that stands before the start from turning
      // the range backwards.
      if (off <= b.pos.off) continue;
      const InlineObject* o = p->object_at(off);
      if (const auto* e = o ? o->as<InlineObject::BookmarkEnd>() : nullptr; e && e->name == name) {
        end = off;
        break;
      }
    }
    const Pos to{b.pos.story, b.pos.path, end};
    return std::string(trim_unicode_space(fragment_plain_text(doc.copy_range(b.pos, to))));
  }
  return std::nullopt;
}

// The letter must be followed by the end of the text or by something other than a letter or digit,
// so \p \h counts and \page does not.
bool has_p_switch(std::string_view instruction) {
  for (std::size_t i = 0; i < instruction.size(); ++i) {
    if (instruction[i] != '\\') continue;
    if (i + 1 >= instruction.size()) continue;
    const char c = instruction[i + 1];
    if (c != 'p' && c != 'P') continue;
    if (i + 2 >= instruction.size()) return true;
    const auto [next, len] = utf8_at(instruction, i + 2);
    (void)len;
    if (!u_isalnum(static_cast<UChar32>(next))) return true;
  }
  return false;
}

// Heading 2, Heading2 and Heading +2 all give 2. The rest of the name must be a number from 1 to
// 9, so Heading 10, Heading 2 Char and plain Heading give nullopt. update_sequence_fields indexes
// a nine-entry array with the level minus one and relies on this range.
std::optional<std::uint8_t> heading_level(const Paragraph& paragraph) {
  const std::optional<std::string>& style = paragraph.props->style;
  if (!style || style->size() < 7 || !style->starts_with("Heading")) return std::nullopt;
  std::string_view rest = trim_unicode_space(std::string_view(*style).substr(7));
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint8_t level = 0;
  auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), level);
  if (ec != std::errc() || ptr != rest.data() + rest.size()) return std::nullopt;
  if (level < 1 || level > 9) return std::nullopt;
  return level;
}

// Reads the picture in runs of one repeated letter, whose length picks the form: for 5 March 2024,
// d/M/yy gives 5/3/24 and dd MMM yyyy gives 05 Mar 2024. Case matters, as M is the month and m the
// minute, H the 24-hour clock and h the 12-hour one. Other characters are copied.
std::string format_date_time(std::string_view picture, std::int64_t year, std::uint32_t month, std::uint32_t day,
                             std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                             std::int64_t day_number) {
  std::string out;
  const std::string_view month_name = month >= 1 && month <= 12 ? kFieldMonths[month - 1] : kFieldMonths[0];
  // The second remainder keeps the index in 0 to 6 for days before 1970: -1 % 7 is -1, and adding
  // 7 gives 6, Wednesday.
  const std::string_view weekday = kFieldWeekdays[static_cast<std::size_t>(((day_number % 7) + 7) % 7)];
  const std::uint32_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
  std::size_t i = 0;
  while (i < picture.size()) {
    // Tested before the runs, which would otherwise take the a as a marker of its own and the m as
    // minutes.
    if (picture.size() - i >= 5) {
      const std::string five = ascii::lowered(picture.substr(i, 5));
      if (five == "am/pm") {
        out += hour < 12 ? "AM" : "PM";
        i += 5;
        continue;
      }
    }
    const char c = picture[i];
    std::size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    i += n;
    switch (c) {
      case 'y':
        if (n <= 3) fields_append_number(out, ((year % 100) + 100) % 100, 2);
        else fields_append_number(out, year, 4);
        break;
      case 'M':
        if (n <= 2) fields_append_number(out, month, static_cast<int>(n));
        else out += n == 3 ? month_name.substr(0, 3) : month_name;
        break;
      case 'd':
        if (n <= 2) fields_append_number(out, day, static_cast<int>(n));
        else out += n == 3 ? weekday.substr(0, 3) : weekday;
        break;
      case 'H': fields_append_number(out, hour, n >= 2 ? 2 : 1); break;
      case 'h': fields_append_number(out, hour12, n >= 2 ? 2 : 1); break;
      case 'm': fields_append_number(out, minute, n >= 2 ? 2 : 1); break;
      case 's': fields_append_number(out, second, n >= 2 ? 2 : 1); break;
      case 'A':
      case 'a': out += hour < 12 ? "AM" : "PM"; break;
      default: out.append(n, c);
    }
  }
  return out;
}

// Counts days from 1 January 1970, using years that begin in March so that a leap day comes last
// and one formula covers the month lengths. For 1 January 1970, y is 1969, era 4, yoe 369, doy 306
// and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t civil_day_number(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  // Proleptic Gregorian.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Division rounds toward zero, so a negative year is first lowered by 399 to get the floor: -1
  // belongs to era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (static_cast<std::int64_t>(month) + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string format_current_date_time(std::string_view picture) {
  // The user's wall clock, not UTC: a date field typed just after midnight
  // shows the user's day. A clock before 1970 reads as its first moment.
  const LocalDateTime now = local_date_time_now().value_or(LocalDateTime{1970, 1, 1, 0, 0, 0});
  const std::int64_t days = std::max<std::int64_t>(0, civil_day_number(now.year, now.month, now.day));
  return format_date_time(picture, now.year, now.month, now.day, now.hour, now.minute, now.second, days);
}

// ---------------------------------------------------------------------------
// Finding fields

std::vector<FieldRef> Session::story_fields(StoryRef story) const {
  std::vector<FieldRef> out;
  visit_story_objects(state().document, story, [&](const Paragraph&, const Pos& at, const InlineObject& o) {
    if (const auto* f = o.as<InlineObject::Field>()) out.push_back({at, f->instr, std::nullopt, f->locked, f->code});
  });
  for (const FieldRange& r : state().document.field_ranges(story)) out.push_back({r.start, r.instr, r.end, r.locked, false});
  // The two sources were collected one after the other; sorting puts them in document order, which
  // the backward walk in selected_fields depends on.
  std::stable_sort(out.begin(), out.end(),
                   [](const FieldRef& a, const FieldRef& b) { return compare_pos(a.start, b.start) < 0; });
  return out;
}

// Tries four answers in turn: fields starting inside the selection, the object field at its start,
// the object field just before it, and the innermost field range around it. A bare caret therefore
// finds one field or none.
std::vector<FieldRef> Session::selected_fields() const {
  const auto [start, end] = state().selection.ordered();
  std::vector<FieldRef> all = story_fields(start.story);
  std::vector<FieldRef> out;
  if (start != end) {
    for (const FieldRef& f : all)
      if (compare_pos(f.start, start) >= 0 && compare_pos(f.start, end) < 0) out.push_back(f);
    if (!out.empty()) return out;
  }
  const auto same_place = [&](const FieldRef& f, std::uint64_t off) {
    return !f.end && f.start.path == start.path && f.start.off == off;
  };
  for (const FieldRef& f : all)
    if (same_place(f, start.off)) return {f};
  // An inline object takes three bytes of the text, so this finds the field that ends at the
  // caret. The test keeps the unsigned offset from wrapping below zero.
  if (start.off >= 3)
    for (const FieldRef& f : all)
      if (same_place(f, start.off - 3)) return {f};
  // Walking backwards meets the range that starts latest first, which is the innermost one when
  // ranges nest.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->end && compare_pos(it->start, start) < 0 && compare_pos(*it->end, start) >= 0) return {*it};
  return {};
}

// Only a flag changes, not the text, so the positions collected before the loop stay valid
// throughout it. Field ranges carry code as false and are passed over.
std::expected<void, SessionError> Session::clear_selected_field_codes() {
  for (const FieldRef& f : selected_fields()) {
    if (!f.code) continue;
    auto p = state().document.paragraph_at_or_err(f.start);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    if (auto* field = (*p)->object_at_mut(f.start.off) ? (*p)->object_at_mut(f.start.off)->as<InlineObject::Field>()
                                                       : nullptr)
      field->code = false;
    (*p)->renew_rev();
  }
  return {};
}

std::expected<void, SessionError> replace_selection_with_field(Session& s, std::string instr, std::string result) {
  // Read before the deletion, since the text these properties come from may be gone afterwards.
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  InlineObject::Field field;
  field.instr = std::move(instr);
  field.result = std::move(result);
  auto after = s.state().document.insert_object(*at, InlineObject(std::move(field)), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection::collapsed_at(*after);
  return {};
}

}  // namespace tavix::word
