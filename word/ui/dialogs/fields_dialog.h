// The field dialog's state: the field names sorted into kinds, what picking
// another name resets, and the field code the options build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word::ui {

enum class FieldKind { DateTime, Number, Reference, Sequence, MergeField, TableOfContents, StyleReference, Other };

struct FieldDialogState {
  std::string category = "(All)";
  std::string name = "DATE";
  std::string lang = "en-US";  // the document's language: its date and time patterns
  std::string date_format = "M/d/yyyy";
  std::string number_format;
  std::string argument;  // a bookmark, sequence identifier, merge field or style name
  std::string switches;  // letters of the chosen style-reference switches
  std::string code;
  std::vector<std::string> bookmarks;
  std::vector<std::string> merge_fields;
  std::vector<std::string> styles;
  bool preserve_formatting = true;
};

struct StyleRefSwitch {
  char letter;
  std::string_view description;
};
extern const std::vector<StyleRefSwitch> kStyleRefSwitches;

// The short date and time patterns of a language tag ("it-IT": "dd/MM/yyyy"
// and "HH:mm"); a language without its own has US English's.
std::string_view short_date_pattern(std::string_view lang);
std::string_view short_time_pattern(std::string_view lang);

// The initial state for a document in language `lang` and the editor's
// mail-merge field names.
FieldDialogState field_dialog_state(const Document& doc, const std::vector<std::string>& merge_fields,
                                    std::string_view lang = "en-US");
FieldKind field_kind(std::string_view name);
void set_field_name(FieldDialogState& state, std::string_view name);
std::string build_field_code(const FieldDialogState& state);

}  // namespace tavix::word::ui
