// The numbering part: abstract list definitions with nine levels each, list
// instances on them with their overrides, the list templates the list
// commands offer, and the label walk that turns a paragraph's list
// membership into its label text.
//
// The label walk is stateful: one ListCounters per walk (a layout pass, an
// export), handed to `label_text` once per numbered paragraph in document
// order. All instances on one abstract definition share its counters; an
// instance's start overrides apply only the first time the walk meets it.
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/number_format.h"
#include "word/doc/para_props.h"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::word {

enum class LevelSuffix : std::uint8_t { Tab, Space, Nothing };
TAVIX_WORD_ENUM_NAMES(LevelSuffix, "tab", "space", "nothing");

struct Level {
  std::uint32_t start = 1;
  NumFormat format = NumFormat::Decimal;
  std::string text = "%1.";
  Align align = Align::Left;
  float indent = 36;
  float hanging = 18;
  LevelSuffix suffix = LevelSuffix::Tab;
  CharProps chr;
  bool restart = true;
  std::optional<std::uint8_t> restart_after;
  std::optional<float> tab;
  bool legal = false;
  std::optional<std::string> style;
  friend bool operator==(const Level&, const Level&) = default;

  static Level default_decimal() { return Level{}; }
  static Level bullet(std::uint32_t level, char32_t c);
};

struct AbstractNum {
  std::uint32_t id = 0;
  std::optional<std::string> name;
  std::vector<Level> levels;
  std::optional<std::string> nsid;
  std::optional<std::string> tmpl;
  std::optional<std::string> multi_level_type;
  friend bool operator==(const AbstractNum&, const AbstractNum&) = default;
};

struct Num {
  std::uint32_t id = 0;
  std::uint32_t abstract_id = 0;
  std::vector<std::pair<std::uint8_t, std::uint32_t>> start_overrides;
  std::vector<std::pair<std::uint8_t, Level>> level_overrides;
  friend bool operator==(const Num&, const Num&) = default;
};

// A list kind the list commands offer: a bullet character or a named kind.
struct ListTemplate {
  enum class Kind : std::uint8_t {
    Bullet, BulletChar, Numbered, NumberedParen, Outline, UpperLetter, LowerLetter,
    LowerLetterDot, LowerRoman, Legal
  };
  Kind kind = Kind::Bullet;
  char32_t bullet = 0;  // for BulletChar
  friend bool operator==(const ListTemplate&, const ListTemplate&) = default;

  static std::optional<ListTemplate> from_name(std::string_view name);
};

struct Numbering;

struct ListCounters {
  std::map<std::uint32_t, std::array<std::uint32_t, 9>> counters;  // by abstract id
  std::set<std::uint32_t> seen;                                     // list instance ids met

  std::optional<std::array<std::uint32_t, 9>> counters_for(const Numbering& numbering,
                                                           std::uint32_t num_id) const;
};

struct Numbering {
  std::vector<AbstractNum> abstracts;
  std::vector<Num> nums;
  friend bool operator==(const Numbering&, const Numbering&) = default;

  const Num* num(std::uint32_t id) const;
  const AbstractNum* abstract_for(std::uint32_t num_id) const;
  const Level* level(std::uint32_t num_id, std::uint32_t level) const;
  bool has_label(std::uint32_t num_id, std::uint32_t level) const;
  std::optional<std::pair<std::string, Level>> label_text(ListCounters& counters,
                                                          std::uint32_t num_id,
                                                          std::uint32_t level) const;

  // "no free list id" when an id cannot be allocated.
  std::expected<std::uint32_t, std::string> add(std::vector<Level> levels,
                                                std::optional<std::string> name);
  std::expected<std::uint32_t, std::string> add_list(const ListTemplate& t);
  std::uint32_t add_list_id(const ListTemplate& t);  // 0 on failure
  std::optional<std::uint32_t> find_list(const ListTemplate& t) const;
  std::optional<std::uint32_t> restart(std::uint32_t num_id);
  std::vector<std::pair<std::uint8_t, std::uint32_t>> level_starts(std::uint32_t num_id,
                                                                   std::uint8_t first,
                                                                   std::uint8_t end) const;
  std::vector<std::uint32_t> abstract_ids_from(std::uint32_t min) const;
  std::vector<std::uint32_t> num_ids_from(std::uint32_t min) const;
};

std::vector<Level> nine_levels(const ListTemplate& t);

// The next free id among `ids`, from `start`: the largest plus one, or the
// smallest free one at or above `start` once the largest is 4294967295;
// none when every id is taken. Part ids use the same rule.
std::optional<std::uint32_t> next_free_id(const std::vector<std::uint32_t>& ids,
                                          std::uint32_t start);

}  // namespace tavix::word
