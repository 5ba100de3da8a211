// The built-in icon catalogue: 61 line-art icons on a 24 x 24 design grid,
// in table order (grouped by category); an icon's position is also the index
// of its parsed paths.
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "word/render/icons.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tavix::word::render {

// Builds the table on the first call, once even when threads race for it, and hands out the same
// vector from then on. It stays const and lives until the program ends, so pointers to its
// entries, as returned by icon_by_id and search_icons, can be kept. parsed_icon_paths walks it in
// the same order, so a row's position links an icon to its outlines.
const std::vector<IconDef>& icon_library() {
  // A row holds the id, the label, the keywords, the paths and the category. A path is a kind and
  // its data: parse_svg_path fills kind 1 and strokes the rest. Coordinates are absolute and y
  // grows downwards, which is why arrow-up ends at y 4. Beside M, L, Q, C and Z, the data has A
  // (centre, radius, start and end angle in degrees), R (x, y, width, height, corner radius) and O
  // (centre, radius). Ids and keywords must be written in lower case, because icon_matches_words
  // compares them without folding.
  static const std::vector<IconDef> table{
    {"arrow-right", "Arrow Right", {"next", "forward", "east"}, {{0, "M3.5 12 L20 12 M14 6 L20 12 L14 18"}}, IconCategory::Arrows},
    {"arrow-left", "Arrow Left", {"back", "previous", "west"}, {{0, "M20.5 12 L4 12 M10 6 L4 12 L10 18"}}, IconCategory::Arrows},
    {"arrow-up", "Arrow Up", {"north", "increase", "top"}, {{0, "M12 20.5 L12 4 M6 10 L12 4 L18 10"}}, IconCategory::Arrows},
    {"arrow-down", "Arrow Down", {"south", "decrease", "bottom", "download"}, {{0, "M12 3.5 L12 20 M6 14 L12 20 L18 14"}}, IconCategory::Arrows},
    {"refresh", "Refresh", {"reload", "repeat", "cycle", "rotate"}, {{0, "A12 12 7.5 -45 225"}, {0, "M2.7 6.7 L6.7 6.7 L6.7 10.7"}}, IconCategory::Arrows},
    {"swap", "Swap", {"exchange", "transfer", "trade"}, {{0, "M4 8 L19 8 M15 4 L19 8 L15 12 M20 16 L5 16 M9 12 L5 16 L9 20"}}, IconCategory::Arrows},
    {"mail", "Mail", {"email", "envelope", "letter", "message"}, {{0, "R2.5 5 19 14 2 M3.5 6.5 L12 13 L20.5 6.5"}}, IconCategory::Communication},
    {"chat", "Chat", {"speech", "bubble", "talk", "comment", "message"}, {{0, "M5 3.5 L19 3.5 Q21.5 3.5 21.5 6 L21.5 13.5 Q21.5 16 19 16 L11 16 L6 20.5 L6 16 L5 16 Q2.5 16 2.5 13.5 L2.5 6 Q2.5 3.5 5 3.5 Z M7 8 L17 8 M7 11.5 L14 11.5"}}, IconCategory::Communication},
    {"megaphone", "Megaphone", {"announce", "loud", "marketing", "news"}, {{0, "M3 9.5 L3 14.5 L7 14.5 L17 19.5 L17 4.5 L7 9.5 Z M7 9.5 L7 14.5 M7 14.5 L8.5 20.5 L11.5 20.5 L10.5 16 M20 9.5 Q21.5 12 20 14.5"}}, IconCategory::Communication},
    {"bell", "Bell", {"notification", "alert", "ring", "reminder"}, {{0, "M5 17 L19 17 M7 17 L7 11 Q7 5.5 12 5.5 Q17 5.5 17 11 L17 17 M12 3 L12 5.5 M10 20.5 L14 20.5"}}, IconCategory::Communication},
    {"inbox", "Inbox", {"tray", "receive", "messages"}, {{0, "M2.5 13 L2.5 19.5 L21.5 19.5 L21.5 13 L16 13 L15 15.5 L9 15.5 L8 13 Z M5.5 13 L7.5 4.5 L16.5 4.5 L18.5 13"}}, IconCategory::Communication},
    {"document", "Document", {"page", "file", "paper", "text"}, {{0, "M6 2.5 L14 2.5 L19 7.5 L19 21.5 L6 21.5 Z M14 2.5 L14 7.5 L19 7.5 M9 12 L16 12 M9 15 L16 15 M9 18 L13 18"}}, IconCategory::Office},
    {"folder", "Folder", {"directory", "files", "archive"}, {{0, "M2.5 5 L9 5 L11 7.5 L21.5 7.5 L21.5 19.5 L2.5 19.5 Z M2.5 10.5 L21.5 10.5"}}, IconCategory::Office},
    {"calendar", "Calendar", {"date", "schedule", "month", "event"}, {{0, "R3 5 18 16 2 M3 10 L21 10 M8 3 L8 7 M16 3 L16 7"}, {1, "O8 13.8 1.1 O12 13.8 1.1 O16 13.8 1.1 O8 17.4 1.1 O12 17.4 1.1"}}, IconCategory::Office},
    {"clipboard", "Clipboard", {"list", "tasks", "notes", "checklist"}, {{0, "R5 4.5 14 17 2 R9 2.5 6 4 1 M9 11 L15 11 M9 14.5 L15 14.5 M9 18 L13 18"}}, IconCategory::Office},
    {"pencil", "Pencil", {"edit", "write", "draw", "pen"}, {{0, "M4 20 L5 15 L15.5 4.5 Q16.5 3.5 17.5 4.5 L19.5 6.5 Q20.5 7.5 19.5 8.5 L9 19 Z M13.5 6.5 L17.5 10.5 M5 15 L9 19"}}, IconCategory::Office},
    {"briefcase", "Briefcase", {"work", "business", "job", "case"}, {{0, "R2.5 7 19 13 2 M9 7 L9 4.5 L15 4.5 L15 7 M2.5 13 L21.5 13"}, {1, "R10.5 11.5 3 3 0.5"}}, IconCategory::Office},
    {"bar-chart", "Bar Chart", {"graph", "statistics", "report", "data"}, {{0, "M3 21 L21 21"}, {1, "R5.5 12 3 7 0.5 R10.5 6 3 13 0.5 R15.5 9 3 10 0.5"}}, IconCategory::Office},
    {"person", "Person", {"user", "account", "profile", "human"}, {{0, "O12 7.5 4 M4 21 Q4 13.5 12 13.5 Q20 13.5 20 21"}}, IconCategory::People},
    {"group", "Group", {"team", "users", "people", "friends"}, {{0, "O9 8 3.5 M2.5 20 Q2.5 14 9 14 Q15.5 14 15.5 20 O16.5 7 3 M17 12.8 Q21.5 12.8 21.5 18"}}, IconCategory::People},
    {"smiley", "Smiley", {"face", "happy", "smile", "emotion"}, {{0, "O12 12 9.5 M8.2 14.2 Q12 18.5 15.8 14.2"}, {1, "O9 9.8 1.3 O15 9.8 1.3"}}, IconCategory::People},
    {"person-add", "Add Person", {"invite", "new user", "join"}, {{0, "O10 7.5 4 M3 20.5 Q3 13.5 10 13.5 Q12.8 13.5 14.6 14.6 M19 13 L19 19 M16 16 L22 16"}}, IconCategory::People},
    {"badge", "Name Badge", {"id", "identity", "card", "employee"}, {{0, "R4 2.5 16 19 2 O12 10 3 M8 17.5 Q12 13.5 16 17.5 M10 5.5 L14 5.5"}}, IconCategory::People},
    {"leaf", "Leaf", {"plant", "eco", "green", "growth"}, {{0, "M4.5 19.5 Q4.5 5 19.5 4.5 Q19.5 19.5 4.5 19.5 Z M4.5 19.5 L13 11 M3 21 L4.5 19.5"}}, IconCategory::Nature},
    {"tree", "Pine Tree", {"forest", "fir", "evergreen", "winter"}, {{0, "M12 2.5 L18 10 L15 10 L19.5 16.5 L4.5 16.5 L9 10 L6 10 Z M12 16.5 L12 21.5"}}, IconCategory::Nature},
    {"flower", "Tulip", {"flower", "spring", "garden", "bloom"}, {{0, "M7 5 L9.5 8 L12 4 L14.5 8 L17 5 L17 10 Q17 14.5 12 14.5 Q7 14.5 7 10 Z M12 14.5 L12 21.5 M12 18.5 Q8 18.5 6.5 15.5 M12 19.5 Q15.5 19.5 17 17"}}, IconCategory::Nature},
    {"mountain", "Mountain", {"landscape", "peak", "hiking", "outdoors"}, {{0, "M2 20 L9 8 L13 14 L16 10 L22 20 Z"}, {1, "O18.5 5 2"}}, IconCategory::Nature},
    {"paw", "Paw Print", {"pet", "animal", "dog", "cat"}, {{1, "O12 16.5 3.6 O6.5 11 1.9 O10 7 1.9 O14 7 1.9 O17.5 11 1.9"}}, IconCategory::Nature},
    {"sun", "Sun", {"sunny", "bright", "day", "summer"}, {{0, "O12 12 4 M12 3 L12 5.5 M12 18.5 L12 21 M3 12 L5.5 12 M18.5 12 L21 12 M5.64 5.64 L7.4 7.4 M16.6 16.6 L18.36 18.36 M5.64 18.36 L7.4 16.6 M16.6 7.4 L18.36 5.64"}}, IconCategory::Weather},
    {"cloud", "Cloud", {"cloudy", "overcast", "storage"}, {{0, "M7 18 A7 14.5 3.5 90 270 A12 11 5 180 360 A17 14.5 3.5 270 450 Z"}}, IconCategory::Weather},
    {"rain", "Rain", {"rainy", "shower", "storm", "wet"}, {{0, "M7 15 A7 11.5 3.5 90 270 A12 8 5 180 360 A17 11.5 3.5 270 450 Z M8 18 L7 21 M12 18 L11 21 M16 18 L15 21"}}, IconCategory::Weather},
    {"lightning", "Lightning", {"bolt", "thunder", "energy", "flash"}, {{0, "M13.5 2.5 L5 13.5 L11.5 13.5 L10.5 21.5 L19 10 L12.5 10 Z"}}, IconCategory::Weather},
    {"moon", "Moon", {"night", "crescent", "sleep", "dark"}, {{0, "M18 5.07 A14 12 8 -60 -300 A18 12 6.93 90 270 Z"}}, IconCategory::Weather},
    {"snowflake", "Snowflake", {"snow", "cold", "winter", "frozen"}, {{0, "M12 2.5 L12 21.5 M20.23 7.25 L3.77 16.75 M20.23 16.75 L3.77 7.25 M14.4 3.9 L12 6.5 L9.6 3.9 M20.21 10.03 L16.76 9.25 L17.81 5.87 M17.81 18.13 L16.76 14.75 L20.21 13.97 M9.6 20.1 L12 17.5 L14.4 20.1 M3.79 13.97 L7.24 14.75 L6.19 18.13 M6.19 5.87 L7.24 9.25 L3.79 10.03"}}, IconCategory::Weather},
    {"droplet", "Droplet", {"water", "drop", "liquid", "humidity"}, {{0, "M12 2.5 C12 2.5 18.5 10 18.5 14.5 C18.5 18.5 15.5 21.5 12 21.5 C8.5 21.5 5.5 18.5 5.5 14.5 C5.5 10 12 2.5 12 2.5 Z"}}, IconCategory::Weather},
    {"circle", "Circle", {"round", "ring", "dot"}, {{0, "O12 12 9"}}, IconCategory::Shapes},
    {"square", "Square", {"box", "rectangle"}, {{0, "R3.5 3.5 17 17 2.5"}}, IconCategory::Shapes},
    {"triangle", "Triangle", {"delta", "pyramid"}, {{0, "M12 3.5 L21 19.5 L3 19.5 Z"}}, IconCategory::Shapes},
    {"star", "Star", {"favorite", "rating", "award"}, {{0, "M12 3 L14.29 9.35 L21.04 9.56 L15.71 13.71 L17.58 20.19 L12 16.4 L6.42 20.19 L8.29 13.71 L2.96 9.56 L9.71 9.35 Z"}}, IconCategory::Shapes},
    {"hexagon", "Hexagon", {"polygon", "honeycomb", "cell"}, {{0, "M12 3 L19.79 7.5 L19.79 16.5 L12 21 L4.21 16.5 L4.21 7.5 Z"}}, IconCategory::Shapes},
    {"heart", "Heart", {"love", "like", "favorite", "health"}, {{0, "M12 20 C5 15 2.5 11.5 2.5 8.5 C2.5 5.8 4.7 3.8 7.3 3.8 C9.4 3.8 11 5 12 6.8 C13 5 14.6 3.8 16.7 3.8 C19.3 3.8 21.5 5.8 21.5 8.5 C21.5 11.5 19 15 12 20 Z"}}, IconCategory::Symbols},
    {"check", "Check Mark", {"done", "ok", "yes", "complete", "tick"}, {{0, "O12 12 9.5 M7.8 12.3 L10.8 15.3 L16.3 9.3"}}, IconCategory::Symbols},
    {"plus", "Plus", {"add", "new", "more", "positive"}, {{0, "M12 4.5 L12 19.5 M4.5 12 L19.5 12"}}, IconCategory::Symbols},
    {"info", "Information", {"info", "about", "help", "details"}, {{0, "O12 12 9.5 M12 10.5 L12 16.5"}, {1, "O12 7.5 1.25"}}, IconCategory::Symbols},
    {"warning", "Warning", {"caution", "alert", "danger", "attention"}, {{0, "M12 3 L21.5 20 L2.5 20 Z M12 9.5 L12 14"}, {1, "O12 17 1.2"}}, IconCategory::Symbols},
    {"question", "Question", {"help", "ask", "faq", "unknown"}, {{0, "O12 12 9.5 M9.3 9.3 Q9.3 6.8 12 6.8 Q14.7 6.8 14.7 9.3 Q14.7 11 12 12.3 L12 13.6"}, {1, "O12 16.8 1.2"}}, IconCategory::Symbols},
    {"flag", "Flag", {"goal", "milestone", "report", "country"}, {{0, "M5 21.5 L5 3 M5 4 L19 4 L15.5 8.5 L19 13 L5 13"}}, IconCategory::Symbols},
    {"lightbulb", "Light Bulb", {"idea", "tip", "insight", "innovation"}, {{0, "M9 17 L9 15.2 Q5.8 13.2 5.8 9.3 Q5.8 3 12 3 Q18.2 3 18.2 9.3 Q18.2 13.2 15 15.2 L15 17 Z M9.5 20.5 L14.5 20.5"}}, IconCategory::Symbols},
    {"laptop", "Laptop", {"computer", "notebook", "device"}, {{0, "R4.5 5 15 10.5 1.5 M2.5 19 L21.5 19 M4.5 15.5 L2.5 19 M19.5 15.5 L21.5 19"}}, IconCategory::Technology},
    {"mobile", "Mobile Phone", {"phone", "smartphone", "cell", "device"}, {{0, "R6.5 2.5 11 19 2 M11 18.5 L13 18.5"}}, IconCategory::Technology},
    {"wifi", "Wireless", {"wifi", "signal", "network", "internet"}, {{0, "A12 19.5 4.5 225 315"}, {0, "A12 19.5 9 225 315"}, {0, "A12 19.5 13.5 225 315"}, {1, "O12 19.5 1.4"}}, IconCategory::Technology},
    {"monitor", "Monitor", {"screen", "display", "desktop", "computer"}, {{0, "R2.5 3.5 19 13 1.5 M12 16.5 L12 20 M8 20.5 L16 20.5"}}, IconCategory::Technology},
    {"battery", "Battery", {"power", "charge", "energy"}, {{0, "R2.5 7 17 10 2 M21.5 10.5 L21.5 13.5"}, {1, "R5 9.5 8 5 0.6"}}, IconCategory::Technology},
    {"code", "Code", {"programming", "brackets", "developer", "html"}, {{0, "M8 7 L3 12 L8 17 M16 7 L21 12 L16 17 M14 4.5 L10 19.5"}}, IconCategory::Technology},
    {"power", "Power", {"on", "off", "switch", "shutdown"}, {{0, "A12 13 7.5 -60 240"}, {0, "M12 3 L12 11"}}, IconCategory::Technology},
    {"car", "Car", {"auto", "vehicle", "drive", "road"}, {{0, "M2.5 16 L2.5 11.5 L5.5 6 L18.5 6 L21.5 11.5 L21.5 16 Z M2.5 11.5 L21.5 11.5 M12 6 L12 11.5"}, {1, "O7 17.5 2.3 O17 17.5 2.3"}}, IconCategory::Transport},
    {"bicycle", "Bicycle", {"bike", "cycling", "ride"}, {{0, "O5.5 16 3.5 O18.5 16 3.5 M5.5 16 L9.5 9 L12 16 Z M9.5 9 L16 9 L12 16 M16 9 L18.5 16 M16 9 L15 6 L17.5 6 M9.5 9 L9 7 M7.5 7 L10.5 7"}}, IconCategory::Transport},
    {"airplane", "Airplane", {"plane", "flight", "travel", "airport"}, {{0, "M12 2.5 Q13.5 2.5 13.5 5 L13.5 9.5 L21 14 L21 16 L13.5 13.5 L13.5 18 L16 20 L16 21.5 L12 20.5 L8 21.5 L8 20 L10.5 18 L10.5 13.5 L3 16 L3 14 L10.5 9.5 L10.5 5 Q10.5 2.5 12 2.5 Z"}}, IconCategory::Transport},
    {"bus", "Bus", {"coach", "public transport", "transit"}, {{0, "R4 2.5 16 16.5 2.5 M4 11 L20 11 M7 19 L7 21.5 M17 19 L17 21.5 M8 5.5 L16 5.5"}, {1, "O8 15 1.3 O16 15 1.3"}}, IconCategory::Transport},
    {"sailboat", "Sailboat", {"boat", "ship", "sea", "sailing"}, {{0, "M3 16 L21 16 L18 20.5 L6 20.5 Z M12 2.5 L12 16 M12 4 L18.5 13.5 L12 13.5 M10 6 L5.5 13.5 L10 13.5 Z"}}, IconCategory::Transport},
    {"map-pin", "Map Pin", {"location", "place", "marker", "map", "travel"}, {{0, "M12 21.5 Q5 14 5 9.5 A12 9.5 7 180 360 Q19 14 12 21.5 Z O12 9.5 2.5"}}, IconCategory::Transport},
  };
  return table;
}

namespace {

bool white_space(char32_t c) { return utf8::is_unicode_space(c); }

// One UTF-8 character at `at` (an invalid byte counts as one character).
char32_t next_char(std::string_view s, std::size_t& at) {
  const utf8::Decoded d = utf8::decode(s, at);
  // Moving `at` by the decoded length is what drives the loop in split_white, so that length has
  // to be at least 1 for the scan to end.
  at += d.length;
  return d.code;
}

// Pieces of `s` between runs of white space.
std::vector<std::string_view> split_white(std::string_view s) {
  // The pieces are views into `s`, not copies, so the caller must keep the text alive as long as
  // it uses them. No piece is empty; text that is blank throughout gives an empty vector.
  std::vector<std::string_view> out;
  std::size_t at = 0, start = 0;
  bool in_word = false;
  while (at < s.size()) {
    // next_char moves `at` past the character, so its first byte is remembered beforehand: it is
    // the end of a word if the character is white space, and the start of one if it is not.
    const std::size_t here = at;
    const bool ws = white_space(next_char(s, at));
    // For " ab  c" the space at 3 ends the word begun at 1 and pushes "ab"; the space at 4 finds
    // in_word already false and pushes nothing, so a run of spaces yields no empty pieces.
    if (ws && in_word) out.push_back(s.substr(start, here - start)), in_word = false;
    if (!ws && !in_word) start = here, in_word = true;
  }
  // A word that reaches the end of the text has no white space after it to push it in the loop,
  // such as the "c" at 5 in " ab  c".
  if (in_word) out.push_back(s.substr(start));
  return out;
}

// Takes the span from the start of the first word to the end of the last, so white space inside
// the text survives: " a  b " becomes "a  b". The result is a view into `s` and lives no longer
// than that text.
std::string_view trim(std::string_view s) {
  const auto words = split_white(s);
  // Empty or blank text has no words, and front() and back() must not be called on an empty
  // vector.
  if (words.empty()) return {};
  const char* b = words.front().data();
  // Both pointers lie in the buffer behind `s`, since split_white returns views of it, and so
  // their difference is a valid length.
  const char* e = words.back().data() + words.back().size();
  return std::string_view(b, std::size_t(e - b));
}

// Lower-cases through ICU's UTF-16 string, so letters outside ASCII fold too. The result may
// differ in byte length from the input, so offsets into one don't carry over to the other.
std::string lower(std::string_view s) {
  std::string out;
  // ICU takes the length as a signed 32-bit number, so the text has to be shorter than 2 GiB.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), std::int32_t(s.size())));
  // The root locale keeps the result independent of the user's language. Under Turkish rules "I"
  // would become a dotless i, and a query such as "INBOX" would no longer find "inbox".
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

// An empty `word` is found in any text, at position 0. search_icons passes none, because
// split_white yields no empty pieces.
bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace

// The names are listed in the order of the enum's values, and icon_category_from_name turns the
// same positions back into categories. A new category therefore needs its name at the matching
// place here, and the count of 10 changed in both functions.
std::string_view icon_category_name(IconCategory c) {
  static constexpr std::string_view names[] = {"Arrows", "Communication", "Office", "People", "Nature",
                                               "Weather", "Shapes", "Symbols", "Technology", "Transport"};
  // The remainder keeps the index inside the ten names even for a value cast from elsewhere: 12
  // gives index 2, "Office". The view refers to a string literal and does not expire.
  return names[std::size_t(c) % 10];
}

// Reverses icon_category_name, ignoring outer white space and ASCII case: " oFFice " is trimmed to
// six letters and matches at i = 2.
std::optional<IconCategory> icon_category_from_name(std::string_view text) {
  const std::string_view t = trim(text);
  // Folding A to Z is enough because the ten names are plain ASCII; a byte of any other letter in
  // the input is left as it is and matches nothing.
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (int i = 0; i < 10; ++i) {
    const std::string_view name = icon_category_name(IconCategory(i));
    // The sizes must be compared first: std::equal reads as many characters from `t` as `name`
    // has, and would run past the end of a shorter `t`.
    if (name.size() == t.size() &&
        std::equal(name.begin(), name.end(), t.begin(), [&](char a, char b) { return fold(a) == fold(b); }))
      return IconCategory(i);
  }
  // Blank input ends here as well, since no category name has length zero.
  return std::nullopt;
}

// Scans the table for an exact id after trimming. Case matters: " mail " finds the mail icon,
// while "Mail" gives a null pointer, which the caller must check for. A pointer that is found
// refers to the table entry itself, so it is not to be freed.
const IconDef* icon_by_id(std::string_view id) {
  const std::string_view t = trim(id);
  for (const IconDef& icon : icon_library())
    if (icon.id == t) return &icon;
  return nullptr;
}

// True when each word occurs somewhere in the icon, as part of a longer word too, and different
// words may hit different fields: "arr" and "next" both fit arrow-right, one through its id and
// the other through a keyword. The words must already be in lower case, as search_icons makes
// them. An empty list matches any icon.
bool icon_matches_words(const std::vector<std::string>& words, const IconDef& icon) {
  for (const std::string& w : words) {
    // The id goes in unfolded because the table has it in lower case, while labels and category
    // names carry capitals. The tests run from cheap to costly, and a hit in the id spares both
    // conversions.
    if (contains(icon.id, w) || contains(lower(icon.label), w) || contains(lower(icon_category_name(icon.category)), w))
      continue;
    // Keywords with a space, such as "new user", are still reachable: the query is split into
    // "new" and "user", and both are found inside that one keyword.
    if (std::any_of(icon.keywords.begin(), icon.keywords.end(), [&](std::string_view k) { return contains(k, w); }))
      continue;
    // One word without a hit rules the icon out, so adding words to a query can narrow the result
    // but not widen it.
    return false;
  }
  return true;
}

// Returns matches in table order, without ranking. A blank query produces no words and so lists
// the whole table, or the whole category if one is given. "Book comp" finds the laptop, through
// "notebook" and "computer".
std::vector<const IconDef*> search_icons(std::string_view query, std::optional<IconCategory> category) {
  std::vector<std::string> words;
  // The words are folded once here, before the loop over the icons, which also meets the
  // lower-case rule of icon_matches_words.
  for (std::string_view piece : split_white(query)) words.push_back(lower(piece));
  std::vector<const IconDef*> out;
  for (const IconDef& icon : icon_library()) {
    // The category is tested first, so icons outside it cost no text comparison.
    if (category && icon.category != *category) continue;
    // The address stays valid after the call because `icon` is a reference into the static table,
    // not a copy.
    if (icon_matches_words(words, icon)) out.push_back(&icon);
  }
  return out;
}

}  // namespace tavix::word::render
