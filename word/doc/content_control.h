// Content controls: labelled regions of a document of a given kind (rich or
// plain text, check box, combo box, drop-down list, date, picture, gallery,
// repeating section and its items).
//
// Inside a paragraph a control runs from a `ControlStart` object, which
// carries the record, to its `ControlEnd`; around whole tables, rows and
// cells a `ControlWrap` (table.h) lists the controls opening before the
// element and counts those closing after it.
//
// The markup fields (`rpr_xml`, `extra`, `end_pr_xml`) are DOCX pieces kept
// verbatim so a document read from DOCX is written back with them. Every
// record is a plain value: a copy copies everything, nothing is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/enum_names.h"

namespace tavix::word {

enum class ControlLock : std::uint8_t { Unlocked, SdtLocked, ContentLocked, SdtContentLocked };
TAVIX_WORD_ENUM_NAMES(ControlLock, "unlocked", "sdtLocked", "contentLocked", "sdtContentLocked");

struct ListItem {
  std::string display;
  std::string value;
  friend bool operator==(const ListItem&, const ListItem&) = default;
};

struct ControlKind {
  struct RichText {
    friend bool operator==(const RichText&, const RichText&) = default;
  };
  struct Text {
    bool multi_line = false;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct CheckBox {
    bool checked = false;
    char32_t checked_char = 0;
    std::string checked_font;
    char32_t unchecked_char = 0;
    std::string unchecked_font;
    friend bool operator==(const CheckBox&, const CheckBox&) = default;
  };
  struct ComboBox {
    std::vector<ListItem> items;
    std::string last_value;
    friend bool operator==(const ComboBox&, const ComboBox&) = default;
  };
  struct DropDown {
    std::vector<ListItem> items;
    std::string last_value;
    friend bool operator==(const DropDown&, const DropDown&) = default;
  };
  struct Date {
    std::string full_date;
    std::string format;
    std::string lid;
    std::string calendar;
    std::string store_as;
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct Picture {
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  struct Gallery {
    bool list = false;
    std::string gallery;
    std::string category;
    bool unique = false;
    friend bool operator==(const Gallery&, const Gallery&) = default;
  };
  struct RepeatingSection {
    std::string title;
    bool no_insert_delete = false;
    friend bool operator==(const RepeatingSection&, const RepeatingSection&) = default;
  };
  struct RepeatingSectionItem {
    friend bool operator==(const RepeatingSectionItem&, const RepeatingSectionItem&) = default;
  };

  std::variant<RichText, Text, CheckBox, ComboBox, DropDown, Date, Picture, Gallery, RepeatingSection,
               RepeatingSectionItem>
      v;

  friend bool operator==(const ControlKind&, const ControlKind&) = default;

  // The kind's JSON "type": "richText", "text", "checkBox", ...
  std::string_view type_name() const;
};

// The variant's names in index order.
inline constexpr std::string_view kControlKindNames[] = {
    "richText", "text", "checkBox", "comboBox", "dropDown", "date", "picture", "gallery", "repeatingSection",
    "repeatingSectionItem"};

struct ContentControl {
  std::optional<std::int64_t> id;
  std::string tag;
  std::string title;
  ControlLock lock = ControlLock::Unlocked;
  std::string placeholder;  // building block supplying the placeholder content
  bool showing_placeholder = false;
  bool temporary = false;
  ControlKind kind;
  std::string placeholder_text;  // the prompt shown with the placeholder
  bool block = false;            // encloses whole paragraphs
  std::string rpr_xml;
  std::optional<CharProps> run_props;
  std::vector<std::string> extra;
  std::string end_pr_xml;

  friend bool operator==(const ContentControl&, const ContentControl&) = default;

  // A control of the kind with its kind's prompt ("Type here.", "Pick an
  // option.", "Pick a date." or empty) and every other field at its default.
  static ContentControl make(ControlKind kind);
};

}  // namespace tavix::word
